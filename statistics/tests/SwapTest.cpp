/*
 * Exercises the exchange of the live statistics and person folders with their provisional k_
 * counterparts, and the checks that come before it. The usual path is RunRebuild, which fills the
 * provisional folders and notes how far it read, then CheckBeforeSwap, which measures what the
 * histories gained since, then RefreshAndSwap, which brings the provisional counts up to date and
 * renames. SwapStatisticsFolders is also called directly to test the renames alone. The tests lay
 * real folders and files below a temporary tree and judge the outcome by result code, message box,
 * daily log and where the folders' contents ended up.
 */
#include "statistics/StatisticsSwap.h"

#include <cerrno>

#include "StatisticsFixture.h"
#include "common/DailyLog.h"
#include "statistics/StatisticsRebuild.h"
#include "lending/LendingHistories.h"

namespace {

using namespace sx::statistics;

// Each folder gets a which.txt whose text travels with it through a rename, so reading it
// afterwards tells which folder now stands at a given name.
class SwapTest : public fixture::StatisticsFixture {
protected:
    void Lay(UnicodeStringView folder, UnicodeStringView marker) const
    {
        plat::ForceDirectories(folder);
        tree.Write(UnicodeString(folder) + u"\\which.txt", plat::ToUtf8(marker));
    }
    std::string Which(UnicodeStringView folder) const { return tree.Read(UnicodeString(folder) + u"\\which.txt"); }
};

TEST_F(SwapTest, FolderRenameRefusesAnExistingTarget)
{
    plat::ForceDirectories(u"\\SHELVXGYO\\a\\inner");
    plat::ForceDirectories(u"\\SHELVXGYO\\b");
    // A refused rename must leave the source whole, because the swap relies on it never merging
    // into or replacing a folder that is already there.
    EXPECT_EQ(plat::RenameFolderNoReplace(u"\\SHELVXGYO\\a", u"\\SHELVXGYO\\b"), EEXIST);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\a\\inner"));
    EXPECT_EQ(plat::RenameFolderNoReplace(u"\\SHELVXGYO\\a", u"\\SHELVXGYO\\c"), 0);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\c\\inner"));
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\a"));
}

TEST_F(SwapTest, BothPairsSwapAndSwapBack)
{
    Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
    Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
    Lay(u"\\SHELVXGYO\\k_KASITOUKEI41", u"rebuilt stats");
    Lay(u"\\SHELVXGYO\\k_KASIKOZIN41", u"rebuilt persons");
    EXPECT_EQ(SwapStatisticsFolders(), kSwapDone);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "rebuilt persons");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\k_KASITOUKEI41"), "live stats");
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\t_KASITOUKEI41"));
    EXPECT_EQ(boxes.back().text, u"フォルダーを置き換えました。\n再度置き換えると、元に戻ります。");
    EXPECT_NE(Log().find(u"貸出統計フォルダー置換成功"), UnicodeString::npos);

    // The swap is an exchange, so a second run brings the first state back; this is what the
    // message box promises the user.
    EXPECT_EQ(SwapStatisticsFolders(), kSwapDone);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "live stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\k_KASIKOZIN41"), "rebuilt persons");
}

TEST_F(SwapTest, AMissingPairFailsAloneAndALeftoverTemporaryFolderStopsTheSwap)
{
    Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
    Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
    Lay(u"\\SHELVXGYO\\k_KASITOUKEI41", u"rebuilt stats");
    // The two pairs are swapped independently: without k_KASIKOZIN41 the person pair fails, while
    // the statistics pair has already been exchanged and stays so.
    EXPECT_EQ(SwapStatisticsFolders(), kSwapPersonsFailed);
    EXPECT_EQ(boxes.back().text, u"KASIKOZIN41 フォルダーの置換に失敗しました！");
    EXPECT_NE(Log().find(u"114"), UnicodeString::npos);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "live persons");

    // A temporary folder left by a stopped swap: the check names it, and the renames move nothing over it.
    Lay(u"\\SHELVXGYO\\k_KASIKOZIN41", u"rebuilt persons");
    Lay(u"\\SHELVXGYO\\t_KASITOUKEI41", u"left by a stopped swap");
    EXPECT_EQ(CheckBeforeSwap().leftover, u"\\SHELVXGYO\\t_KASITOUKEI41");
    // Now the person pair is complete and only the statistics pair fails, because its temporary
    // name is taken. The leftover may be the sole copy of a folder, so it must survive untouched.
    EXPECT_EQ(SwapStatisticsFolders(), kSwapStatisticsFailed);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\t_KASITOUKEI41"), "left by a stopped swap");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
}

constexpr const char16_t* kHistoryA4 = u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4";
constexpr const char16_t* kHistoryB4 = u"\\SHELVXGYO\\KASIKIROKU_B\\2026\\kasikirokuB.4";
// A line of 39 characters including its line end, so 78 bytes in UTF-16LE. The fourth field, 14,
// is the day index that picks the day file KASI_toukei.14.
const UnicodeString kStaffLoan = u"1,000012,20260415,14,2123000002,0,0,9\r\n";

TEST_F(SwapTest, LoansRecordedAfterTheReadingStopTheSwapWithTheirCount)
{
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    tree.Write(kHistoryA4, plat::Utf16ToUtf16Le(kStaffLoan));
    RebuildOutcome outcome;
    ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, outcome), 0);
    // Straight after the rebuild the reading list matches the history files, so nothing counts as
    // new.
    SwapCheck check = CheckBeforeSwap();
    EXPECT_TRUE(check.readListed);
    EXPECT_FALSE(check.HistoriesGrew());
    EXPECT_FALSE(check.historyNewer);

    // Two loans after the reading: one in the month read, one in a month file that was not there.
    plat::AppendToFile(kHistoryA4, plat::Utf16ToUtf16Le(kStaffLoan));
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.5", plat::Utf16ToUtf16Le(kStaffLoan));
    check = CheckBeforeSwap();
    // One line beyond the 78 bytes read from the April file, plus the whole of a month file the
    // reading list does not name, makes two.
    EXPECT_EQ(check.newRecords, 2);
    EXPECT_TRUE(check.HistoriesGrew());
    EXPECT_EQ(check.source, HistorySource::TextA);
    EXPECT_NE(HistoriesGrewQuestion(check).find(u"貸出記録が 2 件追加されています。"), UnicodeString::npos);

    // Nothing is swapped over them.
    Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
    Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
    // The refusal comes before any rename, so the live markers stay in place and the log has no
    // line about a swap, neither success nor failure.
    EXPECT_EQ(RefreshAndSwap(check), kSwapHistoriesGrew);
    EXPECT_EQ(check.newRecords, 2);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "live stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "live persons");
    EXPECT_EQ(Log().find(u"貸出統計フォルダー置換"), UnicodeString::npos);

    // Rebuilt again, all three are in and the swap goes ahead.
    ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, outcome), 0);
    EXPECT_EQ(outcome.counted, 3);
    check = CheckBeforeSwap();
    EXPECT_FALSE(check.HistoriesGrew());
    EXPECT_EQ(RefreshAndSwap(check), kSwapDone);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\k_KASITOUKEI41"), "live stats");
    // The first 16-bit value of a day file is the day's total. All three loans carry day index 14,
    // including the one in the .5 file, so they add up here.
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.14"), 0), 3);
}

TEST_F(SwapTest, WhatCameInIsMeasuredInTheHistoryTheRebuildRead)
{
    // Records of history B: whole records count, a torn one is on its way; a history cut shorter is changed.
    const std::string record = sx::lending::LendingLogRecord({1, u"12", u"2123000002", 20260415, 14, 0, 0, 9});
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_B\\2026");
    tree.Write(kHistoryB4, record + record);
    RebuildOutcome outcome;
    ASSERT_EQ(RunRebuild(HistorySource::RecordsB, {}, outcome), 0);
    // Text history A is not what this rebuild read.
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    tree.Write(kHistoryA4, plat::Utf16ToUtf16Le(kStaffLoan));
    // Loans in text history A must not count, since this rebuild read the records of history B.
    EXPECT_FALSE(CheckBeforeSwap().HistoriesGrew());

    // Each case is measured against the two records read. A third record is one new loan, and 16
    // bytes of a fourth add nothing to that count. Those 16 bytes straight after the two give no
    // new loan but mark the history as changed, as does a history cut to one record.
    struct Case {
        std::string history;
        long long newRecords;
        bool changed;
    } cases[] = {
        {record + record + record, 1, false},
        {record + record + record + record.substr(0, 16), 1, false},
        {record + record + record.substr(0, 16), 0, true},
        {record, 0, true},
    };
    for (const Case& c : cases) {
        // The whole file is replaced and no rebuild runs in the loop, so the cases do not build on
        // one another.
        tree.Write(kHistoryB4, c.history);
        const SwapCheck check = CheckBeforeSwap();
        EXPECT_EQ(check.source, HistorySource::RecordsB);
        EXPECT_EQ(check.newRecords, c.newRecords) << c.history.size();
        EXPECT_EQ(check.historyChanged, c.changed) << c.history.size();
    }
    // A history that was read and is now gone counts as changed, not as one without new loans.
    plat::DeleteFile(kHistoryB4);
    EXPECT_TRUE(CheckBeforeSwap().historyChanged);
    EXPECT_NE(HistoriesGrewQuestion(CheckBeforeSwap()).find(u"貸出記録が変更されています。"), UnicodeString::npos);
}

TEST_F(SwapTest, AMarkerWithoutItsReadingListFallsBackOnTheTimes)
{
    // With no marker there is no time of a rebuild to compare with, so the check takes the history
    // as newer and warns.
    EXPECT_TRUE(CheckBeforeSwap().historyNewer); // no marker
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    tree.Write(kHistoryA4, plat::Utf16ToUtf16Le(kStaffLoan));
    plat::ForceDirectories(u"\\SHELVXGYO\\k_KASITOUKEI41");
    const UnicodeString markerPath = u"\\SHELVXGYO\\k_KASITOUKEI41\\再集計A_20260410.txt";
    const UnicodeString listPath = u"\\SHELVXGYO\\k_KASITOUKEI41\\読込履歴A_20260410.txt";
    // An older tree's marker alone, and a reading list cut short.
    struct Case {
        const char* name;
        UnicodeString list; // empty: no list file
    } cases[] = {
        {"the marker alone", u""},
        {"a list cut short", UnicodeString(u"読込履歴,2\r\n") + kHistoryA4 + u",78\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.WriteCp932(markerPath, u"記録Aから再集計\r\n");
        if (c.list.empty())
            plat::DeleteFile(listPath);
        else
            tree.WriteCp932(listPath, c.list);
        const std::filesystem::path history = plat::ResolvePath(kHistoryA4);
        const std::filesystem::path written = plat::ResolvePath(markerPath);
        // The history's time is set relative to the marker's own, an hour before and then an hour
        // after, so the result does not hang on the clock or on how fast the test runs.
        std::filesystem::last_write_time(history, std::filesystem::last_write_time(written) - std::chrono::hours(1));
        SwapCheck check = CheckBeforeSwap();
        EXPECT_FALSE(check.readListed);
        EXPECT_FALSE(check.historyNewer);
        std::filesystem::last_write_time(history, std::filesystem::last_write_time(written) + std::chrono::hours(1));
        check = CheckBeforeSwap();
        EXPECT_TRUE(check.historyNewer);
        EXPECT_FALSE(check.HistoriesGrew()); // the question warns; nothing is counted
    }

    // A tree whose marker carries the list after its line is measured by it.
    plat::DeleteFile(listPath);
    // The list announces one file and names it with 78 bytes, the length of one loan line. The
    // line appended next takes the file to 156 bytes, which gives one new record.
    tree.WriteCp932(markerPath, UnicodeString(u"記録Aから再集計\r\n読込履歴,1\r\n") + kHistoryA4 + u",78\r\n");
    plat::AppendToFile(kHistoryA4, plat::Utf16ToUtf16Le(kStaffLoan));
    const SwapCheck check = CheckBeforeSwap();
    EXPECT_TRUE(check.readListed);
    EXPECT_EQ(check.newRecords, 1);
}

// A pair without its provisional folder fails alone in the swap: the refresh
// writes nothing where there is no folder, and the outcome is told.
TEST_F(SwapTest, AMissingProvisionalFolderLeavesItsPairToFailInTheSwap)
{
    // A loan on file gives the refresh a person balance to write. Without it, the check below that
    // no T folder appears would prove nothing.
    std::string loans(32, '\0');
    plat::PutU64(loans, 0, 2123000007ULL);
    loans[23] = 1;
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", loans);
    struct Case {
        const char* name;
        bool statistics; // the provisional statistics folder is there
        int result;
        UnicodeString box;
        UnicodeString logPlace;
    } cases[] = {
        {"person folder missing", true, kSwapPersonsFailed, u"KASIKOZIN41 フォルダーの置換に失敗しました！", u"114"},
        {"neither folder", false, kSwapBothFailed, u"フォルダーの置換に失敗しました！", u"112"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have exchanged folders, so all four are cleared and laid again.
        for (const char16_t* folder : {u"\\SHELVXGYO\\KASITOUKEI41", u"\\SHELVXGYO\\KASIKOZIN41",
                                       u"\\SHELVXGYO\\k_KASITOUKEI41", u"\\SHELVXGYO\\k_KASIKOZIN41"})
            plat::RemoveTree(folder);
        Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
        Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
        tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\x05'));
        if (c.statistics)
            Lay(u"\\SHELVXGYO\\k_KASITOUKEI41", u"rebuilt stats");
        boxes.clear();
        // The log is looked up by its text, so the earlier case's lines must be gone for a match
        // to belong to this one.
        plat::DeleteFile(sx::DailyLogPath(plat::IntToStr(plat::Now().YyyyMmDd())));
        // There is no rebuild marker here, so no new loans can be counted and the swap is not
        // refused on their account.
        SwapCheck check = CheckBeforeSwap();
        EXPECT_EQ(RefreshAndSwap(check), c.result);
        // Had the refresh created the missing provisional person folder, the swap would have put a
        // nearly empty folder live in place of the real one.
        EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\k_KASIKOZIN41\\T"));
        // One box tells the whole outcome, even when both pairs fail.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_NE(Log().find(u"," + c.logPlace + u",807,貸出統計フォルダー置換失敗,"), UnicodeString::npos) << plat::ToUtf8(Log());
        EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "live persons");
        EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\k_KASIKOZIN41"));
        if (c.statistics) {
            EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
            EXPECT_EQ(Which(u"\\SHELVXGYO\\k_KASITOUKEI41"), "live stats");
            // These counters were laid in the old live folder. They are found in the new one only
            // because the refresh copied them across before the renames.
            EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), std::string(808, '\x05'));
        } else {
            EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "live stats");
            EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\k_KASITOUKEI41"));
        }
    }
}

TEST_F(SwapTest, TheRefreshTakesTheLiveCountsAndAnUnreadableLoanFileStopsTheSwap)
{
    RebuildOutcome outcome;
    // No history is laid, so the rebuild reads nothing and the later check finds no growth that
    // could stop the swap first.
    ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, outcome), 0);
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\x05'));
    // A balance for a person with no loan on file; the refresh has to remove it, or it would go
    // live as a loan still out.
    tree.Write(u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000009_zan", std::string(8, '\x01'));
    std::string loans(32, '\0');
    plat::PutU64(loans, 0, 2123000002ULL);
    loans[23] = 1;
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", loans);
    EXPECT_EQ(RefreshBeforeSwap(), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\kasi_info.2026"), std::string(808, '\x05'));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000009_zan"));
    std::string one(8, '\0');
    plat::PutI16(one, 0, 1);
    // The balance is made from the loan file: the one loan of 2123000002 becomes a count of 1
    // under the number's last six digits.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000002_zan"), one);

    // A book-loan file that cannot be read: nothing is swapped, and the user is told which.
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1");
    Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
    Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
    SwapCheck check = CheckBeforeSwap();
    ASSERT_FALSE(check.HistoriesGrew());
    boxes.clear();
    // The message names the file that failed, and the log records the swap as called off, with no
    // success line beside it.
    EXPECT_EQ(RefreshAndSwap(check), kSwapRefreshFailed);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "live stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "live persons");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, UnicodeString(kRefreshFailedMessage) + u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1");
    EXPECT_NE(Log().find(u"貸出統計フォルダー置換中止"), UnicodeString::npos);
    EXPECT_EQ(Log().find(u"貸出統計フォルダー置換成功"), UnicodeString::npos);
}

// A live counters file that is there but cannot be read is never left out of
// the copy as if missing: the old copy would go live with the swap.
TEST_F(SwapTest, ACountersFileThatCannotBeReadStopsTheSwap)
{
    const UnicodeString first = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2000";
    struct Case {
        const char* name;
        bool folderAtName;
        UnicodeString box;
    };
    // Both faults must end the same way, with only the reason in the box differing. Error 107 is
    // ENOTCONN on Linux, the fault simulated below.
    const Case cases[] = {
        {"its read not answered", false,
         u"共有フォルダーに接続できません！\nファイル \"" + first +
             u"\" を仮統計に写せません。統計フォルダーは置き換えていません。\nネットワークの接続が切れています。（エラー 107）"},
        {"a folder at its name", true,
         u"ファイル \"" + first + u"\" を仮統計に写せません。統計フォルダーは置き換えていません。\n同じ名前のフォルダーがあります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildOutcome outcome;
        ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, outcome), 0);
        // The provisional copy holds bytes of 3 and the live file bytes of 5, so the check after
        // the swap attempt can tell whether the copy was overwritten.
        tree.Write(u"\\SHELVXGYO\\k_KASITOUKEI41\\kasi_info.2026", std::string(808, '\x03'));
        tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\x05'));
        if (c.folderAtName)
            plat::ForceDirectories(first);
        else
            tree.Write(first, std::string(808, '\x01'));
        Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
        Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
        SwapCheck check = CheckBeforeSwap();
        ASSERT_FALSE(check.HistoriesGrew());
        boxes.clear();
        // The look at the provisional folder answers; the counters file's does not.
        if (!c.folderAtName)
            plat::SimulateReadFailure(ENOTCONN, 1, 1);
        EXPECT_EQ(RefreshAndSwap(check), kSwapRefreshFailed);
        // The fault is lifted before the checks, which read files themselves.
        plat::ClearFaults();
        EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "live stats");
        // The live 2026 file could be read, yet its copy is unchanged: the failure over the 2000
        // file ends the refresh without writing the other year.
        EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\kasi_info.2026"), std::string(808, '\x03'));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_NE(Log().find(u"貸出統計フォルダー置換中止"), UnicodeString::npos);
        // The first case leaves a file at this name and the second needs a folder there, so
        // whatever stands at it is removed.
        plat::RemoveTree(first);
    }
}

} // namespace
