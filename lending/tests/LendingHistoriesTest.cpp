/*
 * Checks the two monthly lending histories that one call appends to: A, a UTF-16 text line per
 * event, and B, a 32-byte binary record. The tests compare exact bytes, then show that the
 * histories fail independently: one that cannot be opened or has no path does not keep the other
 * from being written.
 */
#include "lending/LendingHistories.h"

#include <gtest/gtest.h>

#include "lending/tests/LendingFixture.h"

namespace {

using namespace sx::lending;
using sx::lending::fixture::Hex;

// The year folder and the suffix 4 follow from the fixture's fixed day, 10 April 2026.
constexpr const char16_t* kA = u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4";
constexpr const char16_t* kB = u"\\SHELVXGYO\\KASIKIROKU_B\\2026\\kasikirokuB.4";

class LendingHistoriesTest : public fixture::LendingFixture {};

TEST_F(LendingHistoriesTest, OneEventIsOneLineAndOneRecord)
{
    ASSERT_EQ(AppendLendingLogs(1, u"001234", u"1123190042", 9, 9, 3, 2), 0);
    // Of the seven digits 1234567 both histories keep the last six, 234567.
    ASSERT_EQ(AppendLendingLogs(0, u"1234567", u"3123999999", 9, 10, 0, 0), 0);

    // UTF-16LE without a byte-order mark, ASCII digits as UTF-16 units, CR LF.
    EXPECT_EQ(tree.Read(kA), plat::Utf16ToUtf16Le(u"1,001234,20260410,9,1123190042,3,2,9\r\n"
                                                  u"0,234567,20260410,9,3123999999,0,0,10\r\n"));
    // Little-endian: d2040000 is 1234, 3a263501 is 20260410, then an eight-byte user number, since
    // 3123999999 exceeds a signed 32-bit value. Event, day index, grade, class and class group
    // follow as 16-bit values, and six zero bytes fill up to 32.
    EXPECT_EQ(tree.Read(kB), Hex("d2040000 3a263501 1a85f24200000000 0100 0900 0300 0200 0900 000000000000"
                                 "47940300 3a263501 ff7434ba00000000 0000 0900 0000 0000 0a00 000000000000"));
}

TEST_F(LendingHistoriesTest, AnEmptyAccessionTextWritesNothing)
{
    EXPECT_EQ(AppendLendingLogs(1, u"", u"1123190042", 9, 9, 3, 2), -1);
    EXPECT_FALSE(tree.Exists(kA));
    EXPECT_FALSE(tree.Exists(kB));
}

TEST_F(LendingHistoriesTest, ARecordTornByAnEarlierAppendIsCompletedFirst)
{
    // The 20 bytes are padded with 12 zeros so the new record starts at 32; otherwise it and its
    // successors would sit off the 32-byte grid.
    tree.Write(kB, std::string(20, '\x01'));
    ASSERT_EQ(AppendLendingLogs(1, u"000042", u"1123190042", 9, 4, 1, 1), 0);
    const std::string b = tree.Read(kB);
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(b.substr(20, 12), std::string(12, '\0'));
    EXPECT_EQ(b.substr(32, 4), Hex("2a000000"));
}

TEST_F(LendingHistoriesTest, AHistoryThatCannotBeOpenedIsLoggedAndTheOtherStillWritten)
{
    // A folder under the file's name makes opening history A fail.
    std::filesystem::create_directory(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU_A" / "2026" / "kasikirokuA.4");
    DeskLending().failureDetail = u"42/1123190042/3年2組";
    ASSERT_EQ(AppendLendingLogs(1, u"000042", u"1123190042", 9, 4, 1, 1), -2) << "the caller reports it";
    EXPECT_EQ(tree.Read(kB).size(), 32u);
    EXPECT_NE(Log().find(u"006,908,貸出記録A保存失敗,42/1123190042/3年2組"), UnicodeString::npos);
}

TEST_F(LendingHistoriesTest, AMissingFolderSkipsThatHistory)
{
    // An empty path counts as nothing to write: the result stays 0 and nothing is logged, unlike
    // the failed open with its -2.
    DeskLending().files.historyA.clear();
    ASSERT_EQ(AppendLendingLogs(1, u"000042", u"1123190042", 9, 4, 1, 1), 0);
    EXPECT_FALSE(tree.Exists(kA));
    EXPECT_EQ(tree.Read(kB).size(), 32u);
    EXPECT_EQ(Log(), u"");
}

} // namespace
