#include "lending/LendingCounters.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/LockFiles.h"
#include "lending/LoanCommit.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::lending;

constexpr const char16_t* kInfo = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026";
constexpr const char16_t* kZan = u"\\SHELVXGYO\\KASIKOZIN41\\S19\\190042_zan";
constexpr const char16_t* kNendo = u"\\SHELVXGYO\\KASIKOZIN41\\2026\\S19\\190042_nendo";
constexpr const char16_t* kDay = u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S24\\KASI_toukei.9";
constexpr const char16_t* kTbook = u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_0";
constexpr const char16_t* kPupil = u"1123190042";

std::string WithCounts(std::size_t size, std::initializer_list<std::pair<std::size_t, int>> counts)
{
    std::string b(size, '\0');
    for (const auto& [at, value] : counts)
        plat::PutI16(b, at, static_cast<std::int16_t>(value));
    return b;
}

class LendingCountersTest : public fixture::LendingFixture {};

TEST_F(LendingCountersTest, ALoanWritesTheseCounterFiles)
{
    // A pupil of grade 3, class 2, 190042 of the year 19, an item of class group 9, number 42.
    ASSERT_EQ(UpdateLendingInfo(1), 0);
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 1), 0);
    ASSERT_EQ(UpdateUserYearCount(1, kPupil, 1), 0);
    ASSERT_EQ(UpdateLendingStatistics(1, 9, 9, 3, 2), 0);
    ASSERT_EQ(UpdateBookLendingCount(42, 4), 0);

    // Loans of the year, items on loan now, and today's day index 9 (10 April).
    EXPECT_EQ(tree.Read(kInfo), WithCounts(808, {{0, 1}, {4, 1}, {8 + 9 * 2, 1}}));
    EXPECT_EQ(tree.Read(kZan), WithCounts(8, {{0, 1}}));
    EXPECT_EQ(tree.Read(kNendo), WithCounts(32, {{3 * 2, 1}})); // April: entry 3
    // Grade 3 in school year 2026 entered in 2024; cell [9][2].
    EXPECT_EQ(tree.Read(kDay), WithCounts(464, {{0, 1}, {2 + (9 * 21 + 2) * 2, 1}}));
    std::string tbook(28000, '\0');
    plat::PutI16(tbook, 41 * 28 + 3 * 2, 1);
    EXPECT_EQ(tree.Read(kTbook), tbook);

    const ShownCounters& shown = DeskLending().shown;
    EXPECT_EQ(shown.itemsOnLoan, 1);
    EXPECT_EQ(shown.loansToday, 1);
    EXPECT_EQ(shown.userOnLoan, 1);
}

TEST_F(LendingCountersTest, AReturnNeverCountsBelowZero)
{
    ASSERT_EQ(UpdateLendingInfo(0), 0);
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 0), 0);
    EXPECT_EQ(tree.Read(kInfo), std::string(808, '\0'));
    EXPECT_EQ(tree.Read(kZan), std::string(8, '\0'));
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 1), 0);
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 1), 0);
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 0), 0);
    EXPECT_EQ(tree.Read(kZan), WithCounts(8, {{0, 1}}));
}

TEST_F(LendingCountersTest, StaffAndGeneralUsersHaveTheirOwnFolders)
{
    ASSERT_EQ(UpdateUserRemainingCount(2, u"2123000005", 1), 0);
    ASSERT_EQ(UpdateUserYearCount(3, u"3123000007", 1), 0);
    ASSERT_EQ(UpdateLendingStatistics(2, 9, 4, 3, 5), 0);
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASIKOZIN41\\T\\000005_zan"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASIKOZIN41\\2026\\E\\000007_nendo"));
    // Staff count in class 0 whatever their class.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.9"),
              WithCounts(464, {{0, 1}, {2 + 4 * 21 * 2, 1}}));
}

TEST_F(LendingCountersTest, PathBuildersTakeTheFolderTheyRead)
{
    EXPECT_EQ(LendingCountersPath(2026), kInfo);
    EXPECT_EQ(UserRemainingCountPath(1, kPupil), kZan);
    EXPECT_EQ(UserYearCountPath(1, kPupil), kNendo);
    const char16_t* provisional = u"\\SHELVXGYO\\k_KASIKOZIN41";
    EXPECT_EQ(LendingCountersPath(2019, u"\\SHELVXGYO\\k_KASITOUKEI41"), u"\\SHELVXGYO\\k_KASITOUKEI41\\kasi_info.2019");
    EXPECT_EQ(UserRemainingCountPath(2, u"2123000005", provisional), u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000005_zan");
    EXPECT_EQ(UserYearCountPath(1, kPupil, provisional, 2024), u"\\SHELVXGYO\\k_KASIKOZIN41\\2024\\S19\\190042_nendo");
    EXPECT_EQ(UserYearCountPath(4, kPupil, provisional, 2024), u"");
}

TEST_F(LendingCountersTest, TheReadingModeShowsTheCountAndCreatesNothing)
{
    DeskLending().shown.userOnLoan = 9;
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 2), 0);
    EXPECT_EQ(DeskLending().shown.userOnLoan, 0);
    EXPECT_FALSE(std::filesystem::exists(tree.DataRoot() / "SHELVXGYO" / "KASIKOZIN41" / "S19"));
    tree.Write(kZan, WithCounts(8, {{0, 4}}));
    ASSERT_EQ(UpdateUserRemainingCount(1, kPupil, 2), 0);
    EXPECT_EQ(DeskLending().shown.userOnLoan, 4);
}

TEST_F(LendingCountersTest, RefusedLocksChangeNothingAndTellTheCaller)
{
    SetLocking(3, 1);
    tree.Write(kZan, WithCounts(8, {{0, 2}}));
    HoldLock(u"kasiinfo2026", 7);
    HoldLock(u"userkasizanS19", 7);
    HoldLock(u"userkasinenS19", 7);
    EXPECT_EQ(UpdateLendingInfo(1), -999);
    EXPECT_EQ(UpdateUserRemainingCount(1, kPupil, 1), kCountLockRefused);
    EXPECT_EQ(UpdateUserYearCount(1, kPupil, 1), kCountLockRefused);
    EXPECT_EQ(tree.Read(kZan), WithCounts(8, {{0, 2}}));
    EXPECT_EQ(tree.Read(kInfo), std::string(808, '\0')); // created before the lock, never counted
    EXPECT_EQ(tree.Read(kNendo), std::string(32, '\0'));
}

TEST_F(LendingCountersTest, AFileThatCannotBeHadGivesItsOwnCode)
{
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASIKOZIN41" / "S19" / "190042_zan");
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASIKOZIN41" / "2026" / "S19" /
                                        "190042_nendo");
    // A folder at the count's name is no missing count: only a name the file
    // system says is not there is missing.
    EXPECT_EQ(UpdateUserRemainingCount(1, kPupil, 1), kCountUnopened);
    EXPECT_EQ(UpdateUserRemainingCount(1, kPupil, 2), kCountUnopened);
    EXPECT_EQ(UpdateUserYearCount(1, kPupil, 1), kCountUnopened);
    EXPECT_EQ(UpdateUserRemainingCount(4, kPupil, 1), kCountBadKind);
    EXPECT_EQ(UpdateUserYearCount(0, kPupil, 1), kCountBadNumber);
}

TEST_F(LendingCountersTest, GradesOutsideOneToTwelveWriteNothing)
{
    struct Case {
        int grade, result;
    };
    const Case cases[] = {{13, -13}, {0, kStatisticsNoGrade}, {-2, kStatisticsNoGrade}, {99, -99}};
    for (const Case& c : cases)
        EXPECT_EQ(UpdateLendingStatistics(1, 9, 9, c.grade, 2), c.result) << c.grade;
    EXPECT_EQ(UpdateLendingStatistics(4, 9, 9, 3, 2), -1);
    EXPECT_EQ(UpdateLendingStatistics(1, 9, 9, 12, 2), 0); // entered in 2015
    std::vector<UnicodeString> names;
    plat::ListDirectory(u"\\SHELVXGYO\\KASITOUKEI41\\2026", names, plat::EntryKind::Folders);
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"E", u"S15", u"T"}));
}

TEST_F(LendingCountersTest, OutOfRangeValuesAndDamagedCountsAreClamped)
{
    // Class group 12 counts in group 10, class 25 in class 0; a cell above 1000 starts again at 10.
    tree.Write(kDay, WithCounts(464, {{2 + 210 * 2, 1001}}));
    ASSERT_EQ(UpdateLendingStatistics(1, 200, 12, 3, 25), 0);
    EXPECT_EQ(tree.Read(kDay), WithCounts(464, {{0, 1}, {2 + 210 * 2, 11}}));

    // The 361st loan of an item in a month is taken for damage.
    std::string tbook(28000, '\0');
    plat::PutI16(tbook, 41 * 28 + 3 * 2, 360);
    tree.Write(kTbook, tbook);
    ASSERT_EQ(UpdateBookLendingCount(42, 4), 0);
    EXPECT_EQ(plat::GetI16(tree.Read(kTbook), 41 * 28 + 3 * 2), 10);
    EXPECT_NE(Log().find(u"009,706,図書貸出回数異常値：BKtoukei[0].kasi_count,42/4"), UnicodeString::npos);
}

TEST_F(LendingCountersTest, YearCountersWrapPastTheirSixteenBits)
{
    tree.Write(kInfo, WithCounts(808, {{0, 32767}, {4, 5}}));
    ASSERT_EQ(UpdateLendingInfo(1), 0);
    EXPECT_EQ(plat::GetI16(tree.Read(kInfo), 0), -32768);
    EXPECT_EQ(plat::GetI16(tree.Read(kInfo), 4), 6);
}

TEST_F(LendingCountersTest, NoCountersFileNameCountsNothing)
{
    DeskLending().files.countersFile.clear();
    EXPECT_EQ(UpdateLendingInfo(1), -1);
    EXPECT_FALSE(tree.Exists(kInfo));
}

// The update lock of a day statistics or item count file another terminal
// holds, on a share as on the disk of the PC that holds the share: the
// update is refused (-3) and the staff's follow-up names the lock and its
// holder, as it names a refused count or counter lock.
TEST_F(LendingCountersTest, ARefusedUpdateLockIsNamedWithItsHolderInTheFollowUp)
{
    SetLocking(3, 0);
    const struct {
        const char16_t* file;
        std::function<int()> update;
        const char16_t* part;
    } cases[] = {{kDay, [] { return UpdateLendingStatistics(1, 9, 9, 3, 2); }, u"貸出統計(-3)"},
                 {kTbook, [] { return UpdateBookLendingCount(42, 4); }, u"資料貸出統計(-3)"}};
    for (const auto& c : cases) {
        for (bool share : {false, true}) {
            // A share whose client keeps the file's own lock to itself, or this PC's own disk.
            plat::SimulateClientOnlyFileLocks(share);
            SCOPED_TRACE(plat::ToUtf8(c.file) + (share ? " on a share" : " on a local disk"));
            const UnicodeString lock = sx::FileUpdateLockName(c.file);
            HoldLock(lock, 7);
            boxes.clear();
            EXPECT_EQ(c.update(), -3);
            ReportPartsNotWritten(u"貸出", {c.part}, {}, u"004");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, u"貸出の記録に失敗したものがあります：" + UnicodeString(c.part) + u"\n（端末7が排他「" +
                                         lock + u"」を使用中です。しばらくしてから、もう一度やり直して下さい。）");
            // Told once: the next follow-up names it no more.
            ReportPartsNotWritten(u"貸出", {c.part}, {}, u"004");
            EXPECT_EQ(boxes.back().text, u"貸出の記録に失敗したものがあります：" + UnicodeString(c.part));
            plat::DeleteFile(sx::LockFilePath(lock));
            EXPECT_EQ(c.update(), 0);
        }
    }
}

} // namespace
