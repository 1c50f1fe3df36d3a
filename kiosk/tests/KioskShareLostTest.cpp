// A kiosk loan with the share lost at each file-layer call in turn, before
// the call and with its answer lost: the commit ends within the lock wait
// and a second, every box names the lost share, and once the share answers,
// after the pupil scans the book again and after the next start, every
// record, count, counter and history line agree (a line the staff were told
// was not written aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "kiosk/KioskLending.h"
#include "kiosk/tests/SelfLendingFixture.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tests/StaffReports.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

namespace sx::kiosk {
namespace {

using namespace sx::kiosk::testing;

// Seconds of lock wait. The time limit of each case is built from it: (1 + 1) * 1000 = 2000 ms.
constexpr int kWait = 1;

class KioskShareLostTest : public SelfLendingFixture {
protected:
    KioskShareLostTest() { SetLocking(3, kWait); }

    // The 16-bit number at byte `at`; a file too short to hold both bytes counts as 0, so a
    // counter not yet written compares as zero.
    int I16(const UnicodeString& path, std::size_t at) const
    {
        const std::string b = tree.Read(path);
        return b.size() >= at + 2 ? plat::GetI16(b, at) : 0;
    }
    int Lent() const { return lending::CountLoansOf(pupil.number); }
    // Walks the history in whole records, so a cut-off tail is not counted. The number at byte 16
    // of a record tells a loan (1) from a return (anything else).
    std::pair<int, int> HistoryB() const
    {
        const std::string b = tree.Read(kHistoryB);
        int loans = 0, returns = 0;
        for (std::size_t at = 0; at + lending::kLendingLogRecordBytes <= b.size(); at += lending::kLendingLogRecordBytes)
            ++(plat::GetI16(b, at + 16) == 1 ? loans : returns);
        return {loans, returns};
    }
    // Takes the lending records as the truth and lists whatever does not match them; an empty
    // string means that all agree. History lines the staff were told about widen the allowed
    // range: with 5 loans and 4 returns in the file and one loan line told as lost, 1 to 2 records
    // may be lent.
    std::string Disagreements() const
    {
        std::string out;
        const int lent = Lent();
        const auto [loans, returns] = HistoryB();
        const auto differs = [&](const std::string& what, int found, int low, int high) {
            lending::testing::NoteDisagreement(out, what, found, low, high);
        };
        differs("pupil's count", I16(kRemaining, 0), lent, lent);
        differs("items on loan", I16(kCounters, 4), lent, lent);
        differs("loans of the year", I16(kCounters, 0), loans, loans + lost.loans);
        // The day counters start at byte 8, two bytes each, so dayIndex 3 is read at byte 14.
        differs("loans today", I16(kCounters, static_cast<std::size_t>(8 + 2 * Today().dayIndex)), loans,
                loans + lost.loans);
        differs("records lent", lent, loans - returns - lost.returns, loans - returns + lost.loans);
        for (const UnicodeString& name : GuardedToMend())
            if (IsLendingLockName(name))
                out += "still noted: " + plat::ToUtf8(name) + "; ";
        if (!StandingLocks().empty())
            out += "a lock stands: " + plat::ToUtf8(StandingLocks().front()) + "; ";
        return out;
    }
    // Commits with a copy, so that whatever happens to the scan in hand, the next call starts from
    // the same one.
    int Lend()
    {
        ScanInHand inHand = scan;
        return CommitKioskLending(pupil, inHand);
    }
    // Does nothing unless the book's record reads 1, so it can run at the head of a case whether
    // or not the last one left a loan.
    void ReturnIt()
    {
        ScanInHand inHand = scan;
        if (ReadBookLendingRecord(kBook) == 1)
            CommitKioskReturn(ReturnKind::Plain, kBook, pupil.number, inHand);
    }
    // The leftovers must be released first, since the mending works from what that release
    // reports.
    static void NextStart()
    {
        sx::testing::EndThisProcessNormally();
        lending::MendStoppedCommits(lending::ReleaseOwnLendingLeftovers());
    }

    // Kept over all cases and never reset: the history file grows over all of them too, so a line
    // lost in an early case still has to be allowed for in a late one.
    lending::testing::LostHistoryLines lost;
};

TEST_F(KioskShareLostTest, ALoanWithTheShareLostAtAnyCallEndsNamesItAndAgreesOnceTheShareAnswers)
{
    // A loan without faults tells how many share calls there are to break. With 20 calls the sweep
    // runs k from 1 to 21, once for each way of losing the share: 42 cases.
    const long before = plat::ShareCallsMade();
    ASSERT_EQ(Lend(), 0);
    const long calls = plat::ShareCallsMade() - before;
    ASSERT_GT(calls, 10);
    ASSERT_EQ(Disagreements(), "");
    int cases = 0, passes = 0;
    unsigned long long longestMs = 0;
    for (const bool answerLost : {false, true}) {
        for (long k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE(std::string(answerLost ? "answer lost at call " : "share gone at call ") +
                         std::to_string(k) + " of " + std::to_string(calls));
            // Expectations do not stop the loop, so the count of recorded parts is compared again
            // at the end of the case to tell whether this case added one.
            const int failures = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            // Done before the fault is armed, so the return itself is not disturbed and each case
            // begins with the book free.
            ReturnIt();
            ASSERT_EQ(Lent(), 0);
            boxes.clear();
            plat::SimulateShareLost(static_cast<int>(k), answerLost);
            const unsigned long long start = plat::TickCountMs();
            // The result is not checked: depending on the call that fails, the loan may stand or
            // not. Time, boxes and the later agreement are what count.
            Lend();
            const unsigned long long took = plat::TickCountMs() - start;
            plat::SimulateShareLost(0);
            longestMs = std::max(longestMs, took);
            EXPECT_LE(took, static_cast<unsigned long long>((kWait + 1) * 1000)) << "the commit outlasted the wait";
            for (const auto& box : boxes)
                EXPECT_TRUE(lending::testing::NamesTheLostShare(box.text)) << "a box not naming the lost share: "
                                                         << plat::ToUtf8(box.text);
            // Must come before the boxes are cleared; otherwise Disagreements would not know of
            // the lines told as lost and would report them.
            lost.Tally(boxes);
            // The share answers: the pupil scans the book again.
            boxes.clear();
            const int lines = HistoryB().first;
            const bool lentBefore = Lent() == 1;
            EXPECT_EQ(Lend(), 0);
            lost.Tally(boxes);
            EXPECT_EQ(Lent(), 1);
            // The first commit may have lent the book and failed only at its history line. The
            // second scan may then add that one line, but no more.
            if (lentBefore) {
                EXPECT_LE(HistoryB().first, lines + 1) << "the loan recorded twice";
            }
            EXPECT_EQ(Disagreements(), "") << "after the scan again";
            NextStart();
            EXPECT_EQ(Disagreements(), "") << "after the next start";
            // A lock left standing (failed above) is taken away, so each case is judged on its own.
            for (const UnicodeString& lock : StandingLocks())
                plat::DeleteFile(LockFilePath(lock));
            ++cases;
            if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == failures)
                ++passes;
        }
    }
    std::printf("kiosk loan: %d cases, %d passed, the longest %llu ms\n", cases, passes, longestMs);
    EXPECT_EQ(passes, cases);
}

} // namespace
} // namespace sx::kiosk

