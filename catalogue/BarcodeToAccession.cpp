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

int BarcodeToAccessionNumber(UnicodeStringView code, const BarcodeReading& reading, int& scannedSchoolNumber)
{
    scannedSchoolNumber = 0;
    const std::size_t length = code.size();
    const int rule = reading.otherSchoolRule;
    const BookBarcodeLayout& layout = reading.layout;

    bool hasForm = false;
    UnicodeString schoolPart, numberPart;
    switch (layout.mode) {
    case 0:
        if (length == 10 && code[0] == u'0') {
            hasForm = true;
            schoolPart = Part(code, 2, 3);
            numberPart = Part(code, 5, 6);
        }
        break;
    case 1:
        if (length == 7 && code[0] == u'0') {
            hasForm = true;
            schoolPart = reading.schoolNumberText;
            numberPart = Part(code, 2, 6);
        }
        break;
    case 2:
        if (length == 10 && code[4] == u'0') {
            hasForm = true;
            schoolPart = Part(code, 2, 3);
            numberPart = Part(code, 6, 5);
        }
        break;
    case 3:
        if (length == 6 && code[0] == u'0') {
            hasForm = true;
            schoolPart = reading.schoolNumberText;
            numberPart = Part(code, 2, 5);
        }
        break;
    case 4:
        if (layout.totalDigits >= 0 && length == static_cast<std::size_t>(layout.totalDigits)) {
            hasForm = true;
            schoolPart = Part(code, layout.schoolStart, layout.schoolLength);
            numberPart = Part(code, layout.itemStart, layout.itemLength);
        }
        break;
    default:
        break;
    }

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
