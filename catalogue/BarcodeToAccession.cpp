#include "catalogue/BarcodeToAccession.h"

#include "common/SchoolSettings.h"

namespace sx {
namespace {

constexpr int kHighestNumber = 999999;

// Characters `start`..`start + length - 1` counted from 1; what lies beyond the code is left out.
UnicodeString Part(UnicodeStringView code, int start, int length)
{
    if (start < 1 || length <= 0 || static_cast<std::size_t>(start) > code.size())
        return {};
    return UnicodeString(code.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

UnicodeString LastCharacters(UnicodeStringView code, std::size_t count)
{
    return UnicodeString(code.size() <= count ? code : code.substr(code.size() - count));
}

// A number below 1 or above the highest accession number cannot be catalogued.
int Checked(long long n)
{
    return n >= 1 && n <= kHighestNumber ? static_cast<int>(n) : 0;
}

// The parts of a code that has the form of a book mode (mode 4: the custom
// layout's). False when the code does not have the form.
bool TakeForm(int mode, UnicodeStringView code, const BarcodeReading& reading, UnicodeString& schoolPart,
              UnicodeString& numberPart)
{
    const std::size_t length = code.size();
    const BookBarcodeLayout& layout = reading.layout;
    switch (mode) {
    case 0:
        if (length == 10 && code[0] == u'0') {
            schoolPart = Part(code, 2, 3);
            numberPart = Part(code, 5, 6);
            return true;
        }
        break;
    case 1:
        if (length == 7 && code[0] == u'0') {
            schoolPart = reading.schoolNumberText;
            numberPart = Part(code, 2, 6);
            return true;
        }
        break;
    case 2:
        if (length == 10 && code[4] == u'0') {
            schoolPart = Part(code, 2, 3);
            numberPart = Part(code, 6, 5);
            return true;
        }
        break;
    case 3:
        if (length == 6 && code[0] == u'0') {
            schoolPart = reading.schoolNumberText;
            numberPart = Part(code, 2, 5);
            return true;
        }
        break;
    case 4:
        if (layout.totalDigits >= 0 && length == static_cast<std::size_t>(layout.totalDigits)) {
            schoolPart = Part(code, layout.schoolStart, layout.schoolLength);
            numberPart = Part(code, layout.itemStart, layout.itemLength);
            return true;
        }
        break;
    default: break;
    }
    return false;
}

// ---- the desk's fields

// The number of the leading ASCII digits (no sign, no blanks); 0 without any.
// Bounded well below overflow: the desk adds a million to it.
long long DigitsValue(UnicodeStringView text)
{
    constexpr long long kBound = 1000000000000000LL;
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        if (value < kBound)
            value = value * 10 + (c - u'0');
    }
    return value;
}

// n + 1000000 without its first digit: 123 gives "000123".
UnicodeString SixDigitForm(long long n)
{
    return plat::IntToStr(n + 1000000).substr(1);
}

// The last k characters after padding on the left with ten zeros.
UnicodeString LastDigits(UnicodeStringView code, std::size_t k)
{
    const UnicodeString padded = UnicodeString(10, u'0') + UnicodeString(code);
    return padded.substr(padded.size() - k);
}

bool IsKindDigit(char16_t c)
{
    return c == u'1' || c == u'2' || c == u'3';
}

// A code laid out as a user card of the user barcode mode, as scanned.
bool LooksLikeUserCard(UnicodeStringView code, int userMode)
{
    if (code.empty())
        return false;
    switch (userMode) {
    case 0: return code.size() == 10 && IsKindDigit(code[0]);
    case 1: return code.size() == 7 && IsKindDigit(code[0]);
    case 2: return code.size() == 6 && code[0] == u'9';
    default: return false;
    }
}

// A custom layout's code rebuilt as "0", its school part and its six-digit number.
UnicodeString RebuildCustomCode(UnicodeStringView code, const BookBarcodeLayout& layout)
{
    const UnicodeString number = layout.itemStart >= 1
                                     ? SixDigitForm(DigitsValue(Part(code, layout.itemStart, layout.itemLength)))
                                     : UnicodeString();
    const UnicodeString school =
        layout.schoolStart >= 1 ? Part(code, layout.schoolStart, layout.schoolLength) : UnicodeString();
    return u"0" + school + number;
}

int DeskBarcodeToAccessionNumber(UnicodeStringView scanned, const BarcodeReading& reading, int& scannedSchoolNumber,
                                 DeskBarcodeDecision& decision)
{
    decision = {};
    scannedSchoolNumber = reading.schoolNumber;
    const DeskScanRules& desk = reading.desk;
    const int mode = reading.layout.mode;
    const bool bookField = desk.field == kDeskBookField;
    decision.userLike = bookField && LooksLikeUserCard(scanned, desk.userMode);
    const bool userLike = decision.userLike;

    UnicodeString code(scanned);
    if (mode == 4 && reading.layout.totalDigits >= 0 &&
        code.size() == static_cast<std::size_t>(reading.layout.totalDigits))
        code = RebuildCustomCode(code, reading.layout);
    const std::size_t length = code.size();

    long long value = 0;
    const auto accept = [&](UnicodeStringView digits) {
        value = DigitsValue(digits);
        decision.book = true;
        decision.accessionText = SixDigitForm(value);
    };
    // Another school's code is declined with a notice; true when it is this school's.
    const auto ownSchool = [&] {
        scannedSchoolNumber = static_cast<int>(DigitsValue(Part(code, 2, 3)));
        if (Part(code, 2, 3) == desk.schoolNumber3)
            return true;
        decision.otherSchool = true;
        return false;
    };
    // The forms of the book modes, as the window reads them.
    const auto form = [&](int formMode) {
        UnicodeString school, number;
        if (!TakeForm(formMode, code, reading, school, number))
            return false;
        accept(number);
        return true;
    };

    if (!bookField) {
        if (length == 10) {
            // A rebuilt custom code may name another school; other ten-character
            // codes reach here only when they name this one.
            if (!ownSchool())
                return 0;
            form(0);
        } else if ((mode == 1 && length == 7) || (mode == 3 && length == 6)) {
            form(mode);
        }
        // What no rule took is read by its last digits.
        if (!decision.book)
            accept(LastDigits(code, desk.forcedTail == 5 ? 5 : 6));
        return Checked(value);
    }

    if (length < 6) {
        accept(code);
    } else if (!userLike && (desk.forcedTail == 6 || desk.forcedTail == 5)) {
        // The forced tail takes every code that is no user card, whatever school it names.
        accept(LastCharacters(code, static_cast<std::size_t>(desk.forcedTail)));
    } else if (!userLike && length == 10) {
        if (code[0] == u'0' && ownSchool())
            form(0);
    } else if (mode == 1 && length == 7) {
        form(1);
    } else if (mode == 2 && length == 10) {
        // Reached only by a code laid out as a user card of the standard ten digits.
        if (code[4] == u'0' && ownSchool())
            form(2);
    } else if (mode == 3 && length == 6) {
        form(3);
    }
    return decision.book ? Checked(value) : 0;
}

} // namespace

BarcodeReading CurrentBarcodeReading(int otherSchoolRule)
{
    BarcodeReading reading;
    reading.layout = SystemEnv().book;
    reading.schoolNumber = SchoolEnv().schoolNumber;
    reading.schoolNumberText = SchoolEnv().schoolNumberText;
    reading.otherSchoolRule = otherSchoolRule;
    return reading;
}

BarcodeReading CurrentDeskBarcodeReading(int field)
{
    BarcodeReading reading = CurrentBarcodeReading(kOtherSchoolNone);
    reading.desk.field = field;
    reading.desk.userMode = SystemEnv().user.mode;
    reading.desk.forcedTail = SystemEnv().trailingDigitsRule;
    reading.desk.schoolNumber3 = SchoolEnv().schoolNumber3;
    return reading;
}

int BarcodeToAccessionNumber(UnicodeStringView code, const BarcodeReading& reading, int& scannedSchoolNumber,
                             DeskBarcodeDecision* decision)
{
    if (reading.desk.field == kDeskUserField || reading.desk.field == kDeskBookField) {
        DeskBarcodeDecision local;
        return DeskBarcodeToAccessionNumber(code, reading, scannedSchoolNumber, decision ? *decision : local);
    }
    if (decision)
        *decision = {};
    scannedSchoolNumber = 0;
    const std::size_t length = code.size();
    const int rule = reading.otherSchoolRule;

    UnicodeString schoolPart, numberPart;
    const bool hasForm = TakeForm(reading.layout.mode, code, reading, schoolPart, numberPart);

    if (hasForm && !numberPart.empty()) {
        scannedSchoolNumber = plat::LeadingInt(schoolPart);
        long long n = plat::LeadingInt64(numberPart);
        if (rule == kOtherSchoolLastFive) {
            n %= 100000;
            scannedSchoolNumber = reading.schoolNumber;
        } else if (rule == kOtherSchoolLastSix) {
            n %= 1000000;
            scannedSchoolNumber = reading.schoolNumber;
        }
        return Checked(n);
    }

    if (length <= 6) {
        long long n = plat::LeadingInt64(code);
        if (rule == kOtherSchoolLastFive)
            n %= 100000;
        scannedSchoolNumber = reading.schoolNumber;
        return Checked(n);
    }
    if (rule == kOtherSchoolCheck)
        return 0;
    const std::size_t keep = rule == kOtherSchoolLastFive ? 5 : 6;
    scannedSchoolNumber = reading.schoolNumber;
    return Checked(plat::LeadingInt64(LastCharacters(code, keep)));
}

bool AcceptsDecodedBarcode(int accessionNumber, int scannedSchoolNumber, const BarcodeReading& reading)
{
    if (accessionNumber == 0)
        return false;
    return reading.otherSchoolRule != kOtherSchoolCheck || scannedSchoolNumber == reading.schoolNumber;
}

UnicodeString AccessionNumberText(int accessionNumber)
{
    return plat::IntToStrZ(accessionNumber, 6);
}

} // namespace sx
