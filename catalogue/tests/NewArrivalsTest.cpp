/*
 * Tests the two files that new registrations add to: a binary list of 32-byte entries and a text
 * list of items to recheck. The tests append through the library calls and compare the stored
 * bytes, the summary lines handed back and the log line left by a failure. The last test loads the
 * recheck list and checks which lines count and how their digits turn into words. The log date set
 * up by the fixture has to match the one Log() reads.
 */
#include "catalogue/NewArrivals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/DailyLog.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

class NewArrivalsTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // Writing a placeholder puts the data folder in place, so that an append can begin a list
        // that is not there yet.
        tree.Write(u"\\SHELVXDAT\\.keep", "");
        sx::CurrentLogState() = {};
        sx::CurrentLogState().fieldFlags = u"11111111";
        sx::CurrentLogState().recordLevel = 3;
        sx::CurrentLogState().logDate = u"20260410";
    }
    std::string Log() const { return tree.Read(sx::DailyLogPath(u"20260410")); }
    ino_t Inode(UnicodeStringView path) const
    {
        struct stat st {};
        ::stat(plat::ResolvePath(path).c_str(), &st);
        return st.st_ino;
    }
};

TEST_F(NewArrivalsTest, EntryIsThirtyTwoLittleEndianBytes)
{
    EXPECT_EQ(sx::AppendNewArrival(1234, 9, 0, 3, 2018, 2019), 0);
    EXPECT_EQ(sx::AppendNewArrival(1235, 10, 12, 0, 0, 0), 0);
    // Little-endian: 1234 is 04D2 in four bytes, then 2018 (07E2) and 2019 (07E3) in two bytes
    // each, then 9, 0 and 3. The length 14 is given because the text contains zero bytes; 18 more
    // zeros fill the entry to 32.
    const std::string first("\xD2\x04\x00\x00\xE2\x07\xE3\x07\x09\x00\x00\x00\x03\x00", 14);
    const std::string second("\xD3\x04\x00\x00\x00\x00\x00\x00\x0A\x00\x0C\x00\x00\x00", 14);
    EXPECT_EQ(tree.Read(sx::kNewArrivalsPath), first + std::string(18, '\0') + second + std::string(18, '\0'));

    sx::NewArrivalRecord record;
    ASSERT_TRUE(sx::DecodeNewArrivalRecord(first + std::string(18, '\0'), record));
    EXPECT_EQ(record.accessionNumber, 1234);
    EXPECT_EQ(record.publicationYear, 2018);
    EXPECT_EQ(record.acceptanceYear, 2019);
    EXPECT_EQ(record.mainClass, 9);
    EXPECT_EQ(record.materialKindCode, 3);
    // The first 14 bytes hold each value decoded above, yet a piece shorter than a whole entry is
    // refused.
    EXPECT_FALSE(sx::DecodeNewArrivalRecord(first, record));
}

TEST_F(NewArrivalsTest, FailedAppendWritesNothingAndIsLogged)
{
    plat::InjectWriteFault(1);
    EXPECT_EQ(sx::AppendNewArrival(1234, 9, 0, 3, 2018, 2019), -1);
    plat::ClearFaults();
    // The list did not exist before, so the failed append must not leave an empty one behind.
    EXPECT_FALSE(tree.Exists(sx::kNewArrivalsPath));
    EXPECT_NE(Log().find(Cp932(u",003,626,新着記録失敗,0,1234/9,")), std::string::npos) << Log();
}

TEST_F(NewArrivalsTest, RecheckLineOfAnItemWithoutDateAndClass)
{
    sx::RecheckItem item{u"近刊図書（予定）", u"", u"978-4-00-000000-0", u"4000000000000"};
    std::vector<UnicodeString> hidden;
    EXPECT_EQ(sx::SaveRecheckEntry(1234, 101, 0, item, &hidden), 0);
    // The file keeps the number unpadded and the key without hyphens. The 100 comes from 近刊 in the
    // item's first text.
    EXPECT_EQ(tree.Read(sx::kRecheckListPath), "1234,101,100,9784000000000,0\r\n");
    // The summary pads the number to six digits and spells the digits out: in 101 the hundreds
    // give 受入日不明 and the units 分類不明.
    EXPECT_EQ(hidden, std::vector<UnicodeString>{u"001234,/受入日不明/分類不明/近刊/,101,100,9784000000000,0"});
}

// Marks are decimal digits added up: 1000 for the flag, 100 for 近刊, 10 for 書誌なし and 1 for NDL再検索,
// hence 1111. The key is taken from the first filled text after the title, in their order, keeping
// digits and X, with x raised to X.
TEST_F(NewArrivalsTest, RecheckKeyAndMarks)
{
    EXPECT_EQ(sx::RecheckMarks(1, u"書誌なし図書 NDL再検索 近刊図書"), 1111);
    EXPECT_EQ(sx::RecheckMarks(0, u""), 0);
    EXPECT_EQ(sx::RecheckKey({u"", u"4-00-000000-x", u"", u"9784000000000"}), u"400000000X");
    EXPECT_EQ(sx::RecheckKey({u"", u"", u"", u"9784000000000"}), u"9784000000000");
    EXPECT_EQ(sx::RecheckKey({u"", u"9784061234567", u"4-00-000000-x", u""}), u"9784061234567");
    EXPECT_EQ(sx::RecheckKey({u"", u"97840\r\n9,0,0,x,0", u"", u""}), u"97840900X0") << "fetched text stays one field";
}

TEST_F(NewArrivalsTest, EntryIsAppendedAsOneLineKeepingOtherTerminalsLines)
{
    tree.Write(sx::kRecheckListPath, "7,1,0,,0\r\n8,10,0,,1");
    const ino_t before = Inode(sx::kRecheckListPath);
    EXPECT_EQ(sx::SaveRecheckEntry(9, 100, 1, {}), 0);
    EXPECT_EQ(tree.Read(sx::kRecheckListPath), "7,1,0,,0\r\n8,10,0,,1\r\n9,100,1000,,0\r\n");
    EXPECT_EQ(Inode(sx::kRecheckListPath), before);
}

// To know whether a line end is needed, the append must look at the end of the list. If that look
// fails, it writes nothing and returns -1 rather than guess.
TEST_F(NewArrivalsTest, ARecheckListThatCouldNotBeLookedAtGetsNoLineGluedToItsLast)
{
    const std::string held = "7,1,0,,0\r\n8,10,0,,1";
    tree.Write(sx::kRecheckListPath, held);
    for (int err : {ENOTCONN, EIO}) {
        SCOPED_TRACE(err);
        plat::SimulateReadFailure(err);
        EXPECT_EQ(sx::SaveRecheckEntry(9, 100, 1, {}), -1);
        plat::ClearFaults();
        EXPECT_EQ(tree.Read(sx::kRecheckListPath), held);
    }
    // A list not there is begun, as before.
    std::filesystem::remove(plat::ResolvePath(sx::kRecheckListPath));
    EXPECT_EQ(sx::SaveRecheckEntry(9, 100, 1, {}), 0);
    EXPECT_EQ(tree.Read(sx::kRecheckListPath), "9,100,1000,,0\r\n");
}

TEST_F(NewArrivalsTest, FailedRecheckAppendIsLogged)
{
    std::vector<UnicodeString> hidden;
    plat::InjectWriteFault(1);
    EXPECT_EQ(sx::SaveRecheckEntry(9, 100, 1, {}, &hidden), -1);
    plat::ClearFaults();
    EXPECT_FALSE(tree.Exists(sx::kRecheckListPath));
    // The caller's summaries get an entry only when the line reached the file, so list and display
    // stay in step.
    EXPECT_TRUE(hidden.empty());
    EXPECT_NE(Log().find(Cp932(u",005,628,再登録記録失敗,0,9/5,")), std::string::npos) << Log();
}

TEST_F(NewArrivalsTest, LoadedListSummarisesItsValidLines)
{
    std::vector<UnicodeString> summaries{u"old"};
    // A missing list gives -9 and still clears what the caller passed in.
    EXPECT_EQ(sx::LoadRecheckList(summaries), -9);
    EXPECT_TRUE(summaries.empty());

    // Valid lines have exactly five fields: the blank line, 57 with four and 59 with six are
    // skipped, which leaves three. For 56 the final 1 replaces the reasons with 再登録済み.
    tree.WriteCp932(sx::kRecheckListPath,
                    u"55,110,1001,4000000000,0\r\n\r\n56,1,0,,1\r\n57,1,0,0\r\n58,1111,1111,x,0\r\n59,0,0,,0,0\r\n");
    EXPECT_EQ(sx::LoadRecheckList(summaries), 3);
    EXPECT_EQ(summaries, (std::vector<UnicodeString>{
                             u"000055,/費目不明/受入日不明/個別館不足/NDL再検索/,110,1001,4000000000,0",
                             u"000056,再登録済み,1,0,,1",
                             u"000058,/登録番号不在/費目不明/受入日不明/分類不明/個別館不足/近刊/書誌なし/NDL再検索/,"
                             u"1111,1111,x,0",
                         }));
}

} // namespace
