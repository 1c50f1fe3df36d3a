// What a commit could not write, or could not know it wrote, is mended: the
// counters file a first loan of the year could not make is made under its
// lock with the year's loans from the histories; a count the share could not
// reach on a return is named, never taken for a missing one; a record whose
// write the share did not answer is settled from the record once the share
// answers; and the running program's next commit mends what it noted, as
// the next start does.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/SchoolSettings.h"
#include "lending/BookLoanRecords.h"
#include "lending/CommitMends.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tests/LendingFixture.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

namespace sx::lending {
namespace {

class CommitMendsTest : public fixture::LendingFixture {
protected:
    CommitMendsTest()
    {
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        size.lockMode = 3;
        EXPECT_EQ(MakeLendingTree(size), 0);
        SetLocking(3, 0);
        // The tree's school: a count file is known by its user's number.
        sx::SchoolEnv().schoolNumber3 = u"123";
    }

    int I16(const UnicodeString& path, std::size_t at) const
    {
        const std::string b = tree.Read(path);
        return b.size() >= at + 2 ? plat::GetI16(b, at) : 0;
    }
    int PupilCount() const { return I16(UserRemainingCountPath(1, pupil), 0); }
    int PupilLoans() const { return CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(pupil))); }
    const UnicodeString& Counters() const { return DeskLending().files.countersFile; }

    // History B's loans and returns (of today: the only day the tests lend on).
    std::pair<int, int> HistoryEvents() const
    {
        const std::string b = tree.Read(DeskLending().files.historyB);
        int loans = 0, returns = 0;
        for (std::size_t at = 0; at + kLendingLogRecordBytes <= b.size(); at += kLendingLogRecordBytes)
            (plat::GetI16(b, at + 16) == 1 ? loans : returns) += 1;
        return {loans, returns};
    }

    // A year of no loan yet: no counters file, no history, no loan record, no count.
    void NewYear()
    {
        lostLoans = lostReturns = 0;
        const DeskLendingState& s = DeskLending();
        for (const UnicodeString& path : {s.files.countersFile, s.files.historyA, s.files.historyB,
                                          s.files.bookLoanPrefix + u"0", UserRemainingCountPath(1, pupil)})
            plat::DeleteFile(path);
    }

    // A loan of n to the pupil today whose record's answer was lost, its
    // history marked at `mark`.
    UnknownOutcome TodaysLoan(int n, std::int64_t mark) const
    {
        UnknownOutcome o;
        o.event = 1;
        o.n = n;
        o.user = pupil;
        o.date = Today().today;
        o.dayIndex = Today().dayIndex;
        o.mark = mark;
        return o;
    }

    // The desk's loan of n to the pupil, its history appended as the desk
    // appends it once the record stands.
    LoanCommitResult Lend(int n)
    {
        const LoanCommitResult r = RecordLoan(n, 1, pupil, 0, 0, Lines());
        if (BookLendingRecordWritten(r.written))
            Append(1, n);
        return r;
    }
    ReturnCommitResult Return(int n)
    {
        const ReturnCommitResult r = RecordReturn(n, nullptr, nullptr, Lines());
        if (BookLendingRecordWritten(r.written) && r.written != kLoanRecordWasNotLent)
            Append(0, n);
        return r;
    }
    // A history line appended as the desk appends it: one that failed is
    // named to the staff, and may or may not stand (its answer lost).
    void Append(int event, int n)
    {
        if (AppendLendingLogs(event, plat::IntToStr(n), pupil, Today().dayIndex, 0, 3, 2) != 0)
            ++(event == 1 ? lostLoans : lostReturns);
    }
    static CommitLines Lines()
    {
        CommitLines lines;
        lines.grade = 3;
        lines.classNumber = 2;
        lines.known = true;
        lines.statistics = false;
        return lines;
    }

    // This PC's next lending start: the leftovers freed and what they guarded mended.
    static void NextStart()
    {
        sx::testing::EndThisProcessNormally();
        MendStoppedCommits(ReleaseOwnLendingLeftovers());
    }

    // Every record, count, counter and history line agree (a line the staff
    // were told was not written aside); "" when so.
    std::string Disagreements() const
    {
        std::string out;
        const int lent = PupilLoans();
        const auto [loans, returns] = HistoryEvents();
        const auto differs = [&](const char* what, int found, int low, int high) {
            if (found < low || found > high)
                out += std::string(what) + " " + std::to_string(found) + " (records/histories " +
                       std::to_string(low) + (high != low ? ".." + std::to_string(high) : std::string()) + "); ";
        };
        differs("pupil's count", PupilCount(), lent, lent);
        differs("items on loan", I16(Counters(), 4), lent, lent);
        differs("loans of the year", I16(Counters(), 0), loans, loans + lostLoans);
        differs("loans today", I16(Counters(), static_cast<std::size_t>(8 + 2 * Today().dayIndex)), loans,
                loans + lostLoans);
        differs("records lent", lent, loans - returns - lostReturns, loans - returns + lostLoans);
        for (const UnicodeString& name : GuardedToMend())
            if (IsLendingLockName(name))
                out += "still noted: " + plat::ToUtf8(name) + "; ";
        for (const UnicodeString& name : StandingLocks())
            out += "a lock stands: " + plat::ToUtf8(name) + "; ";
        return out;
    }

    const UnicodeString pupil = TreePupilNumber(0);
    int lostLoans = 0, lostReturns = 0;
};

// The first loan of a year with each call of its files failing in turn, as
// a write the disk refuses, a share that stops answering before the call,
// and one whose answer to the call is lost: right after the next start, the
// counters file stands and agrees with the records and the histories.
TEST_F(CommitMendsTest, TheFirstLoanOfAYearIsCountedRightAfterTheNextStartWhateverCallOfItFailed)
{
    NewYear();
    const long before = plat::ShareCallsMade();
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    const long calls = plat::ShareCallsMade() - before;
    ASSERT_GT(calls, 5);
    ASSERT_EQ(Disagreements(), "");

    enum class Fault { DiskRefuses, ShareGone, AnswerLost };
    int cases = 0, counterFailed = 0;
    for (const Fault fault : {Fault::DiskRefuses, Fault::ShareGone, Fault::AnswerLost}) {
        for (long k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE(std::string(fault == Fault::DiskRefuses ? "write " : fault == Fault::ShareGone
                                                                                  ? "share gone at call "
                                                                                  : "answer lost at call ") +
                         std::to_string(k));
            NewYear();
            if (fault == Fault::DiskRefuses)
                plat::InjectWriteFault(static_cast<int>(k), ENOSPC);
            else
                plat::SimulateShareLost(static_cast<int>(k), fault == Fault::AnswerLost);
            const unsigned long long start = plat::TickCountMs();
            const LoanCommitResult r = Lend(1);
            EXPECT_LE(plat::TickCountMs() - start, 1000u) << "the commit outlasted the lock wait and a second";
            plat::InjectWriteFault(0);
            plat::SimulateShareLost(0);
            counterFailed += r.counterResult != 0 ? 1 : 0;
            NextStart();
            EXPECT_EQ(Disagreements(), "");
            ++cases;
        }
    }
    EXPECT_GT(counterFailed, 0) << "no case failed the counter";
    std::printf("%d cases of the first loan of a year, %d with the counter not written\n", cases, counterFailed);
}

// The kiosk's first loan of the year, the counters lock held by another
// terminal past the wait: the loan stands without the counter, and the next
// start makes the counters file from the records and the histories.
TEST_F(CommitMendsTest, TheKiosksFirstLoanOfAYearWithTheCounterLockRefusedIsCountedAfterTheNextStart)
{
    DeskLending().options = LendingOptions::Kiosk();
    NewYear();
    HoldLock(LendingCountersLockName(), 7);
    const LoanCommitResult r = Lend(1);
    ASSERT_TRUE(BookLendingRecordWritten(r.written));
    EXPECT_EQ(r.counterResult, -999);
    EXPECT_FALSE(plat::FileExists(Counters()));
    // Another terminal's commit ends; no other writes the counter meanwhile.
    plat::DeleteFile(LockFilePath(LendingCountersLockName()));
    NextStart();
    ASSERT_TRUE(plat::FileExists(Counters()));
    EXPECT_EQ(Disagreements(), "");
    EXPECT_EQ(I16(Counters(), 0), 1);
}

// A counter that could not be written stays noted while the recount cannot
// prove it (a loan under way: another terminal's record lock standing), and
// goes once it can.
TEST_F(CommitMendsTest, ACounterNoteStaysUntilItsMendIsWritten)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    HoldLock(LendingCountersLockName(), 7);
    ASSERT_EQ(Lend(2).counterResult, -999);
    plat::DeleteFile(LockFilePath(LendingCountersLockName()));
    HoldLock(BookLoanLockName(15), 7);
    NextStart();
    EXPECT_EQ(GuardedToMend().count(LendingCountersLockName()), 1u) << "let go before its mend was written";
    plat::DeleteFile(LockFilePath(BookLoanLockName(15)));
    NextStart();
    EXPECT_EQ(Disagreements(), "");
}

// A return whose count file the share does not answer for is not one whose
// count is missing: the count is said not written, noted, and mended once
// the share answers, by the program's next commit.
TEST_F(CommitMendsTest, AReturnWhoseCountCannotBeReachedIsNamedAndMendedByTheNextCommit)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    ASSERT_TRUE(BookLendingRecordWritten(Lend(2).written));
    ASSERT_EQ(PupilCount(), 2);
    const long before = plat::ShareCallsMade();
    ASSERT_TRUE(BookLendingRecordWritten(Return(2).written));
    const long calls = plat::ShareCallsMade() - before;
    int unreached = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("share gone at call " + std::to_string(k));
        if (PupilLoans() < 2) {
            ASSERT_TRUE(BookLendingRecordWritten(Lend(2).written));
        }
        plat::SimulateShareLost(static_cast<int>(k));
        const ReturnCommitResult r = Return(2);
        plat::SimulateShareLost(0);
        EXPECT_NE(r.countResult, kCountMissing) << "an unreachable count taken for a missing one";
        if (BookLendingRecordWritten(r.written) && r.countResult != 0) {
            ++unreached;
            std::vector<UnicodeString> named;
            NameCountsNotWritten(r.counterResult, r.countResult, true, named);
            EXPECT_FALSE(named.empty()) << "the count is not named";
            EXPECT_EQ(GuardedToMend().count(UserRemainingCountLockName(1, pupil)), 1u);
        }
        // The program's next commit mends first what this one noted.
        ASSERT_TRUE(BookLendingRecordWritten(Lend(3).written));
        EXPECT_EQ(PupilCount(), PupilLoans());
        ASSERT_TRUE(BookLendingRecordWritten(Return(3).written));
        EXPECT_EQ(Disagreements(), "");
    }
    EXPECT_GT(unreached, 0) << "no case left the count unreached";
}

// A loan given up (its record lock held by another terminal) whose count
// could not be taken back shows the pupil's count one too high: the next
// scan of the pupil (which mends what was noted before it reads the count)
// shows it right, without a restart.
TEST_F(CommitMendsTest, ACountLeftHighByALostLoanIsRightAtTheNextScan)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    HoldLock(BookLoanLockName(2), 7);
    bool leftHigh = false;
    for (int step = 1; step <= 12 && !leftHigh; ++step) {
        plat::InjectWriteFault(step);
        const LoanCommitResult r = Lend(2);
        plat::InjectWriteFault(0);
        ASSERT_FALSE(BookLendingRecordWritten(r.written));
        leftHigh = r.takeBackResult != 0;
    }
    ASSERT_TRUE(leftHigh) << "no step failed the take-back";
    EXPECT_EQ(PupilCount(), PupilLoans() + 1);
    // The next scan of the pupil.
    MendNoted();
    ASSERT_EQ(UpdateUserRemainingCount(1, pupil, 2), 0);
    EXPECT_EQ(DeskLending().shown.userOnLoan, PupilLoans());
    EXPECT_EQ(PupilCount(), PupilLoans());
}

// A loan whose record write the share took without answering: told as one
// that may have been recorded, and settled by the record once the share
// answers. Standing, it gets its history line, count and counter then;
// not, nothing of it is written.
TEST_F(CommitMendsTest, ALoanWhoseRecordAnswerWasLostIsSettledByTheRecord)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    ASSERT_EQ(Disagreements(), "");
    const long before = plat::ShareCallsMade();
    ASSERT_TRUE(BookLendingRecordWritten(Lend(2).written));
    const long calls = plat::ShareCallsMade() - before;
    ASSERT_TRUE(BookLendingRecordWritten(Return(2).written));
    int unknown = 0, stood = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("answer lost at call " + std::to_string(k));
        plat::SimulateShareLost(static_cast<int>(k), true);
        const LoanCommitResult r = Lend(2);
        plat::SimulateShareLost(0);
        // The share answers again: the program's next step mends what was noted.
        if (r.written == kLoanRecordUnanswered) {
            ++unknown;
            const UnicodeString text = RecordFaultText(u"貸出", 2, r.written, r.refused, r.recordError);
            EXPECT_NE(text.find(u"記録されたかもしれません"), UnicodeString::npos) << plat::ToUtf8(text);
            EXPECT_NE(text.find(u"もう一度読み取って下さい"), UnicodeString::npos);
            UnknownOutcome o;
            EXPECT_EQ(SettleUnknownOutcomes(2, &o), Settled::Stood);
            stood += TakeStoodOutcome(2, o) && o.event == 1 && o.user == pupil ? 1 : 0;
        }
        MendNoted();
        EXPECT_EQ(Disagreements(), "");
        if (PupilLoans() == 2) {
            ASSERT_TRUE(BookLendingRecordWritten(Return(2).written));
        }
    }
    // The write of the record, and the close that answers it.
    EXPECT_GE(unknown, 1);
    EXPECT_EQ(stood, unknown);
}

// A loan found standing at a settle before its book's next scan, and the
// book returned in between (at another terminal): the scan is a new loan,
// never answered from the old settle as recorded.
TEST_F(CommitMendsTest, ALoanFoundStandingAnswersTheScanOnlyWhileTheRecordStillHoldsIt)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    ASSERT_TRUE(BookLendingRecordWritten(Lend(2).written));
    UnknownOutcome o = TodaysLoan(2, -1);
    o.linesKnown = true;
    NoteUnknownOutcome(o);
    EXPECT_EQ(SettleUnknownOutcomes(0), Settled::Stood) << "settled with every book, not at the scan";
    ASSERT_TRUE(BookLendingRecordWritten(Return(2).written));
    UnknownOutcome found;
    EXPECT_FALSE(TakeStoodOutcome(2, found)) << "the record no longer holds the loan";

    // Standing still at the scan: answered as recorded.
    ASSERT_TRUE(BookLendingRecordWritten(Lend(2).written));
    NoteUnknownOutcome(o);
    EXPECT_EQ(SettleUnknownOutcomes(2), Settled::Stood);
    EXPECT_TRUE(TakeStoodOutcome(2, found));
    EXPECT_EQ(found.user, pupil);
}

// The same write, its answer lost, and another terminal's write over the
// record before the share answers (the write did not land): nothing of the
// loan is written, and the next scan is a new loan.
TEST_F(CommitMendsTest, ALoanWhoseRecordDidNotLandIsNotWritten)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    UnknownOutcome o = TodaysLoan(2, MarkLendingHistory().end);
    NoteUnknownOutcome(o);
    NoteGuardedToMend(UserRemainingCountLockName(1, pupil));
    NoteGuardedToMend(LendingCountersLockName());
    // The count as the commit left it: raised for the loan.
    tree.Write(UserRemainingCountPath(1, pupil), [&] {
        std::string b(kUserRemainingBytes, '\0');
        plat::PutI16(b, 0, 2);
        return b;
    }());
    MendNoted();
    EXPECT_EQ(Disagreements(), "");
    EXPECT_FALSE(TakeStoodOutcome(2, o));
    const LoanCommitResult r = Lend(2);
    ASSERT_TRUE(BookLendingRecordWritten(r.written));
    EXPECT_EQ(Disagreements(), "");
}

// An outcome noted by a program that ended is carried by the next start and
// settled there, or stays noted while the share does not answer.
TEST_F(CommitMendsTest, AnUnknownOutcomeOutlivesAStartTheShareDoesNotAnswer)
{
    ASSERT_TRUE(BookLendingRecordWritten(Lend(1).written));
    const long before = plat::ShareCallsMade();
    ASSERT_TRUE(BookLendingRecordWritten(Lend(2).written));
    const long calls = plat::ShareCallsMade() - before;
    ASSERT_TRUE(BookLendingRecordWritten(Return(2).written));
    LoanCommitResult r;
    for (long k = 1; k <= calls && r.written != kLoanRecordUnanswered; ++k) {
        plat::SimulateShareLost(static_cast<int>(k), true);
        r = Lend(2);
        plat::SimulateShareLost(0);
        if (r.written == kLoanRecordUnanswered)
            break;
        MendNoted();
        if (PupilLoans() == 2) {
            ASSERT_TRUE(BookLendingRecordWritten(Return(2).written));
        }
    }
    ASSERT_EQ(r.written, kLoanRecordUnanswered);
    // The next start: its leftovers freed, then the share gone before its mends.
    sx::testing::EndThisProcessNormally();
    const std::vector<UnicodeString> released = ReleaseOwnLendingLeftovers();
    plat::SimulateShareLost(1);
    MendStoppedCommits(released);
    plat::SimulateShareLost(0);
    bool noted = false;
    for (const UnicodeString& name : GuardedToMend())
        noted = noted || IsUnknownOutcomeNote(name);
    EXPECT_TRUE(noted) << "let go while the share did not answer";
    NextStart();
    EXPECT_EQ(Disagreements(), "");
}

} // namespace
} // namespace sx::lending
