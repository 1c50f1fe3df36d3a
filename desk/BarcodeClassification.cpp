#include "desk/BarcodeClassification.h"

#include <algorithm>

#include "common/UiHooks.h"

namespace sx::desk {
namespace {

// Characters `start`..`start + length - 1` counted from 1, cut at the code's end.
UnicodeString Chars(UnicodeStringView code, std::size_t start, std::size_t length)
{
    if (start < 1 || start > code.size())
        return {};
    return UnicodeString(code.substr(start - 1, length));
}

int KindOf(char16_t c)
{
    return c == u'1' || c == u'2' || c == u'3' ? c - u'0' : 0;
}

// A user card of the standard 7 digits: kind, then the rest of the number without the school.
ScanClassification SevenDigitUser(UnicodeStringView code, const UnicodeString& school)
{
    return {KindOf(code[0]), UnicodeString(1, code[0]) + school + Chars(code, 2, 6), false};
}

// A user card of the earlier 6 digits: "9", the year (88 staff, 89 general users) and the serial's last three.
ScanClassification SixDigitUser(UnicodeStringView code, const UnicodeString& school)
{
    const UnicodeString year = Chars(code, 2, 2);
    int kind = 1;
    UnicodeString entryYear = year;
    if (year == u"88") {
        kind = 2;
        entryYear = u"00";
    } else if (year == u"89") {
        kind = 3;
        entryYear = u"00";
    }
    return {kind, plat::IntToStr(kind) + school + entryYear + u"0" + Chars(code, 4, 3), false};
}

// A code laid out as a user card of the mode (the caller checked the layout).
ScanClassification UserCard(UnicodeStringView code, int userMode, const UnicodeString& school)
{
    if (userMode == 1)
        return SevenDigitUser(code, school);
    if (userMode == 2)
        return SixDigitUser(code, school);
    return {KindOf(code[0]), UnicodeString(code), false};
}

ScanClassification BookOrNothing(UnicodeStringView code, const BarcodeReading& reading)
{
    DeskBarcodeDecision decision;
    int scannedSchool = 0;
    BarcodeToAccessionNumber(code, reading, scannedSchool, &decision);
    ScanClassification c;
    c.otherSchoolNotice = decision.otherSchool;
    if (decision.book) {
        c.result = kScanBook;
        c.itemResultId = decision.accessionText;
        return c;
    }
    if (decision.userLike) {
        // A user card scanned in a book field: the user, without the school check.
        const ScanClassification user = UserCard(code, reading.desk.userMode, reading.desk.schoolNumber3);
        c.result = user.result;
        c.itemResultId = user.itemResultId;
    }
    return c;
}

// Two cards run together (or a publisher's code) in the user field would be
// read as a book by their last digits: without the tail option a code longer
// than every layout is refused there. The tail option (5 or 6, and 8 and 9,
// which cut six in this field) is chosen for book labels of any length, and in
// the book fields the rules already decline what is too long for them.
bool RefusedInUserField(UnicodeStringView code, const BarcodeReading& reading)
{
    if (reading.desk.field != kDeskUserField)
        return false;
    const int tail = reading.desk.forcedTail;
    if (tail == 5 || tail == 6 || tail == 8 || tail == 9)
        return false;
    const std::size_t longest =
        reading.layout.mode == 4 ? std::max<std::size_t>(10, static_cast<std::size_t>(std::max(0, reading.layout.totalDigits)))
                                 : 10;
    return code.size() > longest;
}

} // namespace

ScanClassification ClassifyScan(UnicodeStringView code, const BarcodeReading& reading)
{
    if (code == u"9999999999")
        return {kScanCommand9, {}, false};
    if (code == u"8888888888")
        return {kScanCommand8, {}, false};
    if (code.empty() || RefusedInUserField(code, reading))
        return {};

    if (reading.desk.field == kDeskBookField)
        return BookOrNothing(code, reading);

    BarcodeReading asUserField = reading;
    asUserField.desk.field = kDeskUserField;
    const UnicodeString& school = reading.desk.schoolNumber3;
    const int userMode = reading.desk.userMode;
    if (code.size() == 10) {
        // Whatever the user barcode mode: a ten-character code of another school is refused outright.
        if (Chars(code, 2, 3) != school)
            return {};
        if (const int kind = KindOf(code[0]))
            return {kind, UnicodeString(code), false};
    } else if (userMode == 1 && code.size() == 7 && KindOf(code[0]) != 0) {
        return SevenDigitUser(code, school);
    } else if (userMode == 2 && code.size() == 6 && code[0] == u'9') {
        return SixDigitUser(code, school);
    }
    return BookOrNothing(code, asUserField);
}

int ClassifyBarcode(UnicodeStringView code, int field, UnicodeString& itemResultId)
{
    const ScanClassification c =
        ClassifyScan(code, CurrentDeskBarcodeReading(field == 0 ? kDeskUserField : kDeskBookField));
    if (c.otherSchoolNotice)
        ShowMessage(kOtherSchoolNotice);
    itemResultId = c.itemResultId;
    return c.result;
}

} // namespace sx::desk
