/*
 * Checks how a kiosk turns a scanned string of digits into a ten-digit code and a result number,
 * and how a pupil's user file is read. The scan tests pass FindUserByBarcode a scan with settings
 * and compare its result and the ScanValues it fills, while ParseUserId is tried on full codes
 * with its own refusal numbers. The file tests must write a user file into the fixture's tree
 * before ReadKioskUserFile can find one. SplitNameReading is tried on plain strings, without a
 * file.
 */
#include <gtest/gtest.h>

#include "kiosk/KioskScan.h"
#include "kiosk/tests/KioskFixture.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class KioskScanTest : public testing::KioskFixture {
protected:
    // The school is given twice, as the number 12 and as the text 012. Both must change together,
    // and the expected codes below with them, since they carry 012 after their first digit.
    ScanSettings Settings(int bookMode = 0, int userMode = 0) const
    {
        return ScanSettings{12, u"012", bookMode, userMode};
    }
    // A pupil's user file of the given lines (CR LF after each), CP932.
    void PutUserFile(UnicodeStringView number, const std::vector<UnicodeString>& lines) const
    {
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(users::UserFilePath(1, number), text);
    }
};

// A short scan is widened with the school's digits: 1234 is padded to 001234 and put after 0 and
// 012, giving 0012001234. Seven digits keep their first one as the kind, so 1190042 becomes 1,
// 012, 190042. In user mode 2, 919042 loses its 9, and the rest, 19 and 042, becomes 1012190042
// with the serial padded to four digits.
TEST_F(KioskScanTest, ScansAreWidenedAndClassifiedRowByRow)
{
    const struct {
        const char16_t* scan;
        int bookMode, userMode;
        const char16_t* code; // the normalised code
        int result;
        const char* what;
    } cases[] = {
        {u"", 0, 0, u"", -9, "empty"},
        {u"12a4", 0, 0, u"", -9, "a non-digit"},
        {u"9999999999", 0, 0, u"", 9, "command 9 before normalising"},
        {u"8888888888", 0, 0, u"", 8, "command 8"},
        {u"99999999999", 0, 0, u"", -200, "eleven nines are no command"},
        {u"1012190042", 0, 0, u"1012190042", 1, "pupil of this school"},
        {u"1000190042", 0, 0, u"1000190042", 1, "school 000 counts as this school"},
        {u"1013190042", 0, 0, u"1013190042", 4, "another school's pupil"},
        {u"0012001234", 0, 0, u"0012001234", 5, "book of this school"},
        {u"0099001234", 0, 0, u"0099001234", 6, "another school's book"},
        {u"2012000007", 0, 0, u"2012000007", 2, "staff with 00"},
        {u"3012000007", 0, 0, u"3012000007", 3, "general user with 00"},
        {u"2012190007", 0, 0, u"", -200, "staff without 00"},
        {u"4012001234", 2, 0, u"0012001234", 5, "book mode 2: old first digit"},
        {u"4012101234", 2, 0, u"", -200, "book mode 2 needs char 5 zero"},
        {u"4012001234", 0, 0, u"", -200, "another book mode"},
        {u"2012090007", 2, 0, u"0012090007", 5, "book mode 2 follows its row after staff's"},
        {u"0001234", 0, 0, u"0012001234", 5, "seven-digit book"},
        {u"1190042", 0, 0, u"1012190042", 1, "seven-digit pupil"},
        {u"2000007", 0, 0, u"", -200, "seven digits of staff"},
        {u"919042", 0, 2, u"1012190042", 1, "user mode 2"},
        {u"988042", 0, 2, u"", -200, "user mode 2 refuses 88"},
        {u"989042", 0, 2, u"", -200, "user mode 2 refuses 89"},
        {u"012345", 3, 0, u"0012012345", 5, "book mode 3"},
        {u"012345", 0, 0, u"", -200, "six digits outside the modes"},
        {u"1234", 0, 0, u"0012001234", 5, "four digits"},
        {u"7", 0, 0, u"0012000007", 5, "one digit"},
        {u"12345678", 0, 0, u"", -200, "eight digits"},
        {u"5012001234", 0, 0, u"", -200, "first digit 5 without book mode 2"},
    };
    for (const auto& c : cases) {
        // Fresh values for each row, so a code left by the row before cannot pass for this one's.
        ScanValues values;
        EXPECT_EQ(FindUserByBarcode(c.scan, Settings(c.bookMode, c.userMode), values), c.result) << c.what;
        // The code is not compared for commands and for -9. A scan refused with -200 is compared,
        // and must leave the code empty.
        if (c.result != 9 && c.result != 8 && c.result != -9) {
            EXPECT_EQ(U8(values.code), U8(c.code)) << c.what;
        }
    }
}

TEST_F(KioskScanTest, CodesGiveTheirParts)
{
    ScanValues book;
    ASSERT_EQ(FindUserByBarcode(u"1234", Settings(), book), kScanBook);
    EXPECT_EQ(book.accession, 1234);
    EXPECT_EQ(U8(book.accessionText), "001234");
    ScanValues pupil;
    ASSERT_EQ(FindUserByBarcode(u"1012190042", Settings(), pupil), kScanPupil);
    EXPECT_EQ(pupil.number, 1012190042u);
    EXPECT_EQ(pupil.year, 19);
    // 1012190042 reads as 1, 012, 19, 0042: kind, school, year and serial.
    EXPECT_EQ(pupil.serial, 42);
}

TEST_F(KioskScanTest, ParseUserIdRefusesOtherSchoolsAndShapes)
{
    ScanValues v;
    EXPECT_EQ(ParseUserId(u"1012190042", 12, v), 1);
    // FindUserByBarcode takes this same code as a pupil of this school, so the two functions must
    // not be made to share one school check.
    EXPECT_EQ(ParseUserId(u"1000190042", 12, v), -3) << "000 is refused here";
    EXPECT_EQ(ParseUserId(u"1000190042", 0, v), 1) << "unless this school is 0";
    EXPECT_EQ(ParseUserId(u"101219004", 12, v), -1);
    EXPECT_EQ(ParseUserId(u"4012190042", 12, v), -2);
    EXPECT_EQ(ParseUserId(u"2012000007", 12, v), 2);
}

TEST_F(KioskScanTest, PupilFilesRefusedWhenMissingShortOrOff)
{
    const UnicodeString pupil = u"1012190042";
    PupilValues values;
    EXPECT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, false, values), -4);
    EXPECT_EQ(ReadKioskUserFile(PupilTarget::Chosen, u"10121900", false, values), -1);
    // Ten characters, but not all digits. The answer is -1 and not the -4 of a missing file, so
    // the number's shape is judged before the file's absence.
    EXPECT_EQ(ReadKioskUserFile(PupilTarget::Chosen, u"1012../042", false, values), -1);

    // State 1 and sound fields, so only the number of lines can be the reason for the refusal.
    PutUserFile(pupil, {u"0,1", u"3,1", u"4,3", u"5,2", u"6,15", u"7,山田花子", u"8,x"});
    EXPECT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, false, values), -5) << "seven lines";

    // Eight lines are enough, which leaves the state 0 in the first line as the only fault.
    const std::vector<UnicodeString> lines{u"0,0", u"3,1", u"4,3", u"5,2", u"6,15", u"7,山田花子", u"8,x", u"9,y"};
    PutUserFile(pupil, lines);
    EXPECT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, false, values), -6);
    auto on = lines;
    on[0] = u"0,2";
    PutUserFile(pupil, on);
    // The 8 belongs to state 2 and is not a count of lines: the next test reads an eight-line file
    // with state 1 and gets 0.
    EXPECT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, false, values), 8) << "state 2 is accepted";
}

TEST_F(KioskScanTest, PupilFileGivesGradeClassNameReadingAndAccount)
{
    const UnicodeString pupil = u"1012190042";
    // The grade comes from the line keyed 4, not from the 1 under key 3, and the class number
    // stops at the colon.
    PutUserFile(pupil, {u"0,1", u"3,1", u"4,3", u"5,2:さくら", u"6,15", u"7,山田花子／やまだはなこ", u"8,x",
                        u"81,hanako", u"99,ignored", u"15,skipped"});
    PupilValues values;
    ASSERT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, false, values), 0);
    EXPECT_EQ(U8(values.name), "山田花子");
    EXPECT_EQ(U8(values.reading), "やまだはなこ");
    EXPECT_EQ(U8(values.account), "hanako");
    EXPECT_EQ(values.gradeNumber, 3);
    EXPECT_EQ(values.classNumber, 2);
    EXPECT_EQ(U8(values.seat), "15");
    EXPECT_EQ(values.number, 1012190042u);
    ASSERT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, true, values), 0);
    EXPECT_EQ(U8(values.name), "やまだはなこ") << "the reading shown";

    PutUserFile(pupil, {u"0,1", u"3,1", u"4,3", u"5,2", u"6,15", u"7,山田花子/", u"8,x", u"9,y"});
    ASSERT_EQ(ReadKioskUserFile(PupilTarget::Chosen, pupil, true, values), 0);
    EXPECT_EQ(U8(values.name), "山田花子") << "nothing after the slash keeps the name";
    EXPECT_TRUE(values.account.empty());
}

TEST_F(KioskScanTest, NameAndReadingSplitAtTheFullWidthSlashFirst)
{
    UnicodeString reading;
    // The half-width slash stands first but stays in the name, because a full-width one is
    // present.
    EXPECT_EQ(U8(SplitNameReading(u"a/b／c", reading)), "a/b");
    EXPECT_EQ(U8(reading), "c");
    // Filled beforehand to show that a name without a slash leaves the caller's reading untouched.
    reading = u"kept";
    EXPECT_EQ(U8(SplitNameReading(u"山田", reading)), "山田");
    EXPECT_EQ(U8(reading), "kept");
    // With no full-width slash the half-width one splits, and the 40 characters after it are cut
    // to 30.
    SplitNameReading(u"x/" + UnicodeString(40, u'あ'), reading);
    EXPECT_EQ(reading.size(), 30u);
}

} // namespace
} // namespace sx::kiosk
