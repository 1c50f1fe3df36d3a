/*
 * Classifies what is typed or scanned into the lending page's field and reads the user file behind
 * a pupil's number. A scan is checked for digits, compared with the two command codes, widened to
 * ten digits and then sorted by first digit and school. ParseUserId takes a number that already
 * has ten digits and does no widening. Both fill the same ScanValues, and fields that belong to
 * the other kind of code keep what they held before.
 */
#include "kiosk/KioskScan.h"

#include <array>

#include "platform/StringList.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

// Characters from..to counted from 1, as the layouts name them.
UnicodeString Chars(UnicodeStringView text, std::size_t from, std::size_t to)
{
    // Chars(code, 2, 4) of "1012190034" is substr(1, 3), "012". The text must reach at least to
    // the first character asked for, so callers check the length beforehand.
    return UnicodeString(text.substr(from - 1, to - from + 1));
}

// Needs ten digits: "1012190034" gives kind 1, school 12, year 19 and serial 34. The whole number
// is read as 64 bits because it can exceed a signed 32-bit int.
void FillUserValues(UnicodeStringView code, ScanValues& values)
{
    values.number = static_cast<std::uint64_t>(plat::LeadingInt64(code));
    values.kind = code[0] - u'0';
    values.schoolText = Chars(code, 2, 4);
    values.school = plat::LeadingInt(values.schoolText);
    values.yearText = Chars(code, 5, 6);
    values.year = plat::LeadingInt(values.yearText);
    values.serial = plat::LeadingInt(Chars(code, 7, 10));
}

} // namespace

bool IsAllDigits(UnicodeStringView text)
{
    // An empty text passes, so callers test for that themselves; full-width digits do not pass.
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

UnicodeString NormalizeKioskBarcode(UnicodeStringView scan, const ScanSettings& s)
{
    const std::size_t length = scan.size();
    if (length == 0 || !IsAllDigits(scan))
        return {};
    const char16_t first = scan[0];
    // Must be exactly three digits: the short layouts count on it to reach ten, and
    // FindUserByBarcode refuses any other length.
    const UnicodeString school = s.schoolNumber3;
    // The rows of the layout table, in order: the first that fits decides.
    if (length == 10) {
        if (first == u'1' || first == u'0')
            return UnicodeString(scan);
        if ((first == u'2' || first == u'3') && Chars(scan, 5, 6) == u"00")
            return UnicodeString(scan);
        // Reached only by codes the rows above did not take. The first digit is replaced by 0,
        // making a book code: "5012012345" becomes "0012012345".
        if (s.bookMode == 2 && scan[4] == u'0')
            return u"0" + UnicodeString(scan.substr(1));
        return {};
    }
    if (length == 7) {
        // With school "012", "1190034" becomes "1012190034" and "0012345" becomes "0012012345".
        if (first == u'1' || first == u'0')
            return UnicodeString(1, first) + school + Chars(scan, 2, 7);
        return {};
    }
    if (length == 6) {
        if (s.userMode == 2 && first == u'9') {
            const UnicodeString pair = Chars(scan, 2, 3);
            if (pair == u"88" || pair == u"89")
                return {};
            // The 9 gives way to 1 and the school, and a 0 widens the serial to four digits:
            // "919034" becomes "1012190034" for school "012".
            return u"1" + school + pair + u"0" + Chars(scan, 4, 6);
        }
        // The five digits after the leading 0 are padded to a six-digit accession number: "012345"
        // becomes "0012012345" for school "012".
        if (s.bookMode == 3 && first == u'0')
            return u"0" + school + u"0" + Chars(scan, 2, 6);
        return {};
    }
    if (length <= 5)
        return u"0" + school + UnicodeString(6 - length, u'0') + UnicodeString(scan);
    return {};
}

int FindUserByBarcode(UnicodeStringView scan, const ScanSettings& settings, ScanValues& values)
{
    if (scan.empty() || !IsAllDigits(scan))
        return kScanNoDigits;
    // Compared before widening, which has no row for these two codes.
    if (scan == kCommandCode9)
        return kScanCommand9;
    if (scan == kCommandCode8)
        return kScanCommand8;
    values.code = NormalizeKioskBarcode(scan, settings);
    const UnicodeString& code = values.code;
    if (code.size() != 10)
        return kScanNotNormalised;
    const int school = plat::LeadingInt(Chars(code, 2, 4));
    // A school part of 000 is accepted as this school's.
    const bool otherSchool = school != 0 && school != settings.schoolNumber;
    if (code[0] >= u'1' && code[0] <= u'3') {
        if (otherSchool)
            return kScanOtherSchoolUser;
        FillUserValues(code, values);
        // The first digit is itself the answer: 1 to 3 are the values of kScanPupil, kScanStaff
        // and kScanGeneral.
        return values.kind;
    }
    if (code[0] == u'0') {
        if (otherSchool)
            return kScanOtherSchoolBook;
        values.schoolText = Chars(code, 2, 4);
        values.school = school;
        values.accessionText = Chars(code, 5, 10);
        values.accession = plat::LeadingInt(values.accessionText);
        return kScanBook;
    }
    return kScanBadFirstDigit;
}

int ParseUserId(UnicodeStringView number, int schoolNumber, ScanValues& values)
{
    if (number.size() != 10)
        return -1;
    if (number[0] < u'1' || number[0] > u'3')
        return -2;
    // Only digits become a number and a path.
    if (!IsAllDigits(number))
        return -1;
    values.code = UnicodeString(number);
    // Filled before the school is compared, so after -3 the values already hold the other school's
    // number.
    FillUserValues(number, values);
    if (values.school != schoolNumber)
        return -3;
    return values.kind;
}

UnicodeString SplitNameReading(UnicodeStringView field, UnicodeString& reading)
{
    // A full-width slash wins even when a half-width one stands earlier: "A/B／C" gives the name
    // "A/B" and the reading "C".
    std::size_t at = field.find(u'／');
    if (at == UnicodeStringView::npos)
        at = field.find(u'/');
    if (at == UnicodeStringView::npos)
        return UnicodeString(field);
    reading = UnicodeString(field.substr(at + 1, 30));
    return UnicodeString(field.substr(0, at));
}

int ReadKioskUserFile(PupilTarget target, UnicodeStringView userNumber, bool showReading, PupilValues& pupil)
{
    if (userNumber.size() != 10)
        return -1;
    // Cleared once the length fits, so a later failure cannot leave the last pupil's name showing;
    // the number, state and seat are not cleared.
    pupil.account.clear();
    pupil.name.clear();
    pupil.reading.clear();
    if (target == PupilTarget::Chosen) {
        pupil.gradeNumber = 0;
        pupil.classNumber = 0;
    }
    if (!users::IsUserNumber(userNumber))
        return -1;
    const UnicodeString path = users::UserFilePath(1, userNumber);
    plat::TStringList lines;
    if (users::LoadUserFileLines(path, lines) != 0)
        return -4;
    if (lines.Count() <= 7)
        return -5;

    // Lines are found by their key, not their position, and a repeated key replaces the earlier
    // line. Key 81 lies outside the table and is taken on its own.
    std::array<std::vector<UnicodeString>, 15> keys;
    for (const UnicodeString& line : lines.Lines()) {
        std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.empty() || fields[0].empty())
            continue;
        const int key = plat::LeadingInt(fields[0]);
        if (key == 81) {
            pupil.account = fields.size() > 1 ? fields[1] : UnicodeString();
            continue;
        }
        if (key < 0 || key > 14)
            continue;
        keys[static_cast<std::size_t>(key)] = std::move(fields);
    }
    const auto second = [&](int key) {
        const std::vector<UnicodeString>& f = keys[static_cast<std::size_t>(key)];
        return f.size() > 1 ? f[1] : UnicodeString();
    };
    pupil.numberText = UnicodeString(userNumber);
    pupil.number = static_cast<std::uint64_t>(plat::LeadingInt64(userNumber));
    pupil.state = second(0);
    // Grade, class, seat and name have not been read yet at this point.
    if (pupil.state == u"0")
        return -6;
    pupil.grade = second(4);
    pupil.gradeNumber = static_cast<std::int16_t>(plat::LeadingInt(pupil.grade));
    pupil.className = second(5);
    pupil.classNumber = static_cast<std::int16_t>(plat::LeadingInt(pupil.className));
    pupil.seat = second(6);
    pupil.name = SplitNameReading(second(7), pupil.reading);
    if (showReading && !pupil.reading.empty())
        pupil.name = pupil.reading;
    return pupil.state == u"2" ? 8 : 0;
}

} // namespace sx::kiosk
