/*
 * Tests how the stored lending counters are compared with the loan files and put right.
 * CheckLendingCounters reads the year's record and gives the count held there; the caller keeps
 * that figure and passes it to ScanAndCheckLoans, which counts the lent records, tries to write a
 * differing count back and updates the caller's figure. A scan that could not read every file must
 * change neither. Faults are injected just before the call under test and cleared before the files
 * are looked at again.
 */
#include "StatusFixture.h"

#include <cerrno>
#include <functional>

#include "overdue/LoanScan.h"
#include "platform/FileIO.h"

using namespace sx::overdue;
using namespace sx::overdue::fixture;

namespace {

class CountersCheckTest : public StatusFixture {
protected:
    // `count` lent records of unknown borrowers, from accession 1 on.
    void PutLoans(int count) const
    {
        // Each file takes up to 1000 records, and the inner loop counts down the total: 5001 loans
        // make five full files and a sixth with one record.
        for (int k = 0; count > 0; ++k) {
            std::vector<std::pair<int, std::string>> records;
            for (int s = 0; s < 1000 && count > 0; ++s, --count)
                records.emplace_back(s, LoanRecord(1005260009, 1, 1, 20260420));
            PutLoanFile(k, records);
        }
    }
    // Every field set, the day counts adding up to the yearly total.
    static std::string Patterned()
    {
        // 57 full rounds of 0 to 6 give 57 x 21 = 1197, and the last day adds 0. Varied values
        // make a byte that was moved or lost visible.
        std::vector<int> days;
        int sum = 0;
        for (int i = 0; i < 400; ++i) {
            days.push_back(i % 7);
            sum += i % 7;
        }
        return Counters(sum, 118, 4, days);
    }
};

TEST_F(CountersCheckTest, TheCheckShowsTheRecordAndLogsADaySumThatDiffers)
{
    tree.Write(kCounters, Counters(7, 118, 4, {3, 4}));
    CountersCheck check = CheckLendingCounters(u"2026");
    EXPECT_EQ(check.result, 0);
    EXPECT_EQ(check.yearlyTotal, 7);
    EXPECT_EQ(check.currentLoans, 118);
    EXPECT_EQ(Log(), u"");

    // 3 + 4 - 1 + 1 = 7 against the stored 10; leaving out the -1 would have given 8. A differing
    // sum is only logged, so the result stays 0.
    tree.Write(kCounters, Counters(10, 118, 4, {3, 4, -1, 1}));
    check = CheckLendingCounters(u"2026");
    EXPECT_EQ(check.result, 0);
    EXPECT_EQ(Log(), u",52,001,713,年度内貸出累計:不一致,7/10,,\r\n");
    EXPECT_EQ(tree.Read(kCounters), Counters(10, 118, 4, {3, 4, -1, 1})) << "the check writes nothing";
}

TEST_F(CountersCheckTest, AMissingOrShortRecordIsNotShownAndItsHeldCountIsCompared)
{
    CountersCheck check = CheckLendingCounters(u"2026");
    EXPECT_EQ(check.result, -1);
    EXPECT_EQ(check.currentLoans, 0);
    EXPECT_EQ(check.record, std::string(808, '\0'));

    // The count takes bytes 4 and 5, and five bytes hold only the first of them.
    tree.Write(kCounters, Counters(10, 118, 4, {}).substr(0, 5));
    check = CheckLendingCounters(u"2026");
    EXPECT_EQ(check.result, -2);
    EXPECT_EQ(check.currentLoans, 0) << "too short to hold the count";

    // 100 bytes do hold the count, so it is taken for the comparison although the record as a
    // whole is refused and the yearly total stays 0.
    tree.Write(kCounters, Counters(10, 118, 4, {9}).substr(0, 100));
    check = CheckLendingCounters(u"2026");
    EXPECT_EQ(check.result, -2);
    EXPECT_EQ(check.currentLoans, 118);
    EXPECT_EQ(check.yearlyTotal, 0) << "not shown";
    EXPECT_EQ(Log(), u"") << "no day-sum check on a short record";
}

TEST_F(CountersCheckTest, ACorrectionChangesOnlyTheCurrentLoanCount)
{
    PutLoans(120);
    const std::string before = Patterned();
    tree.Write(kCounters, before);
    // The variable goes into the scan as the count on record and comes out as the count scanned.
    int remembered = CheckLendingCounters(u"2026").currentLoans;
    const ScanOutcome outcome = ScanAndCheckLoans(kStem, 20260410, u"2026", remembered);
    EXPECT_TRUE(outcome.corrected);
    EXPECT_EQ(outcome.writeResult, 0);
    EXPECT_EQ(outcome.scan.rows.size(), 120u);
    EXPECT_EQ(remembered, 120);
    EXPECT_EQ(Log(), u",52,002,714,貸出状況取得：不一致自動修正,120/118,,\r\n");
    std::string expected = before;
    plat::PutI16(expected, 4, 120);
    EXPECT_EQ(tree.Read(kCounters), expected);

    // A second scan compares with the remembered count, not the file's.
    plat::PutI16(expected, 4, 50);
    // The file now says 50 but the remembered figure is 120, equal to the scan, so nothing is
    // corrected and the 50 stays.
    tree.Write(kCounters, expected);
    EXPECT_FALSE(ScanAndCheckLoans(kStem, 20260410, u"2026", remembered).corrected);
    EXPECT_EQ(tree.Read(kCounters), expected);
}

TEST_F(CountersCheckTest, AMissingFileIsMadeOnlyWhenLoansAreFound)
{
    int remembered = CheckLendingCounters(u"2026").currentLoans;
    // No loans against a remembered 0 is no difference, so there is no reason to make a file.
    EXPECT_FALSE(ScanAndCheckLoans(kStem, 20260410, u"2026", remembered).corrected);
    EXPECT_FALSE(tree.Exists(kCounters));

    PutLoans(3);
    EXPECT_TRUE(ScanAndCheckLoans(kStem, 20260410, u"2026", remembered).corrected);
    std::string expected(808, '\0');
    plat::PutI16(expected, 4, 3);
    EXPECT_EQ(tree.Read(kCounters), expected);
}

TEST_F(CountersCheckTest, AShortFileKeepsWhatItHeldAndGetsZerosForTheRest)
{
    const std::string held = Patterned().substr(0, 100);
    tree.Write(kCounters, held);
    ASSERT_EQ(WriteLendingCounters(u"2026", 3), 0);
    // 100 bytes held plus 708 zeros make the full record of 808; only bytes 4 and 5 of the held
    // part change.
    std::string expected = held + std::string(708, '\0');
    plat::PutI16(expected, 4, 3);
    EXPECT_EQ(tree.Read(kCounters), expected);
}

TEST_F(CountersCheckTest, AForeignLockInLockModeThreeWritesAndLogsNothing)
{
    PutLoans(2);
    tree.Write(kCounters, Patterned());
    SetLocking(3, 1);
    sx::Locking().logTimeOut = false;
    HoldLock(u"kasiinfo2026", 5);
    int remembered = 118;
    const ScanOutcome outcome = ScanAndCheckLoans(kStem, 20260410, u"2026", remembered);
    // This flag says that a difference was found, not that it was written; writeResult tells that.
    // As the remembered figure is already 2, the next scan that finds two loans will not try the
    // write again.
    EXPECT_TRUE(outcome.corrected);
    EXPECT_EQ(outcome.writeResult, kCountersLockRefused);
    EXPECT_EQ(remembered, 2) << "the scan's figure stands";
    EXPECT_EQ(tree.Read(kCounters), Patterned());
    EXPECT_EQ(Log(), u",52,002,714,貸出状況取得：不一致自動修正,2/118,,\r\n") << "no lock or failure line";
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\HAITA41\\kasiinfo2026_H.txt")) << "the other terminal's lock stays";
}

TEST_F(CountersCheckTest, ACountersFileThatCannotBeWrittenIsLogged)
{
    PutLoans(2);
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASITOUKEI41" / "kasi_info.2026");
    int remembered = 0;
    const ScanOutcome outcome = ScanAndCheckLoans(kStem, 20260410, u"2026", remembered);
    EXPECT_NE(outcome.writeResult, 0);
    EXPECT_EQ(remembered, 2);
    EXPECT_NE(Log().find(u",52,002,716,貸出状況取得：自動修正失敗,"), UnicodeString::npos) << plat::ToUtf8(Log());
}

TEST_F(CountersCheckTest, MoreThanFiveThousandLoansAreCountedWholeAndTheListIsCut)
{
    PutLoans(5001);
    tree.Write(kCounters, Counters(0, 5000, 0, {}));
    int remembered = 5000;
    const ScanOutcome outcome = ScanAndCheckLoans(kStem, 20260410, u"2026", remembered);
    EXPECT_TRUE(outcome.cut);
    // The count goes on past the cut: 5001 lent records, 5000 rows. Counting the rows instead
    // would store a figure one too low.
    EXPECT_EQ(outcome.scan.lentRecords, 5001);
    ASSERT_EQ(outcome.scan.rows.size(), 5000u);
    EXPECT_EQ(outcome.scan.rows.back().Column(2), u"005000") << "the first 5000 in file and slot order";
    EXPECT_EQ(remembered, 5001);
    EXPECT_EQ(plat::GetI16(tree.Read(kCounters), 4), 5001);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kListCutMessage);
    EXPECT_NE(Log().find(u",52,002,715,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u",52,002,714,貸出状況取得：不一致自動修正,5001/5000,"), UnicodeString::npos);
}

TEST_F(CountersCheckTest, AScanThatCouldNotReadEveryLoanFileIsToldAndCorrectsNothing)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const std::vector<Case> cases{
        {"share lost before the listing", [] { plat::SimulateShareLost(1); }},
        {"a loan file's read unanswered", [] { plat::SimulateReadFailure(ENOTCONN); }},
        {"a loan file's read failed", [] { plat::SimulateReadFailure(EIO); }},
    };
    // 1200 loans spread over two files, so a scan that breaks off could come to a lower count and
    // overwrite a good one.
    PutLoans(1200);
    const std::string before = Patterned();
    tree.Write(kCounters, before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        int remembered = 118;
        // Set after the files are written and right before the scan, so no other access uses the
        // fault up.
        c.fault();
        const ScanOutcome outcome = ScanAndCheckLoans(kStem, 20260410, u"2026", remembered);
        plat::ClearFaults();
        EXPECT_FALSE(outcome.corrected);
        EXPECT_NE(outcome.scan.readError, 0);
        EXPECT_EQ(remembered, 118);
        EXPECT_EQ(tree.Read(kCounters), before);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(u"開けません"), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        EXPECT_EQ(Log().find(u",714,"), UnicodeString::npos);
    }

    // Read whole again, the count is corrected; a loan folder that is not
    // there still counts no loans, as before.
    int remembered = 118;
    EXPECT_TRUE(ScanAndCheckLoans(kStem, 20260410, u"2026", remembered).corrected);
    EXPECT_EQ(remembered, 1200);
    std::filesystem::remove_all(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU41");
    boxes.clear();
    // A missing folder is a true count of zero, not a read error, so 1200 is corrected to 0
    // without a box.
    const ScanOutcome none = ScanAndCheckLoans(kStem, 20260410, u"2026", remembered);
    EXPECT_TRUE(none.corrected);
    EXPECT_EQ(none.scan.readError, 0);
    EXPECT_EQ(remembered, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CountersCheckTest, ALoanFolderThatCouldNotBeLookedAtIsStillScanned)
{
    StatusSettings settings;
    MakeLocalFolders(settings);
    EXPECT_EQ(settings.loanStem, kStem);

    // When the share is lost the folder's state is unknown, which must not be taken for a missing
    // folder.
    plat::SimulateShareLost(1);
    StatusSettings lost;
    MakeLocalFolders(lost);
    plat::ClearFaults();
    EXPECT_EQ(lost.loanStem, kStem) << "so the scan tells the failure instead of counting no loans";

    // A file where the folder should be: no loan folder, as before.
    std::filesystem::remove_all(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41", "x");
    StatusSettings blocked;
    MakeLocalFolders(blocked);
    EXPECT_EQ(blocked.loanStem, u"");
}

} // namespace
