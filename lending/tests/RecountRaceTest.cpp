// The recount racing the commits: a desk (terminal 1) and a kiosk (terminal
// 2, the kiosk's options) lend and return books to the same pupils as fast
// as they can or paced, while a third terminal recounts in a loop. The
// recount mends a count only under the lock the commits hold over that
// user's record and count, and the counter only by a difference no commit
// was under way for: afterwards every count and the on-loan counter are
// what the records show, with no recount after the commits, but for the
// counts a commit said it did not write (a lock held past its whole wait).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <sys/mman.h>

#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tests/LendingFixture.h"
#include "lending/tests/StaffReports.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/testing/RacePause.h"

namespace {

using namespace sx::lending;
using sx::lending::testing::AsTheRecordsSave;

constexpr int kBooks = 24;
// Pupils of two years of entry: two count locks.
const char16_t* const kPupils[] = {u"1123190001", u"1123190002", u"1123190003",
                                   u"1123200004", u"1123200005", u"1123200006"};

constexpr int kPupilCount = sizeof kPupils / sizeof kPupils[0];

void Terminal(int terminal)
{
    sx::Ui() = {};
    sx::Locking().showWaitMark = false;
    sx::TerminalEnv().terminalNumber = terminal;
    plat::testing::RacePause::Use();
}

// What one lender's commits said they did not write, per pupil.
struct Unwritten {
    int notRaised[kPupilCount] = {};  // a loan's count
    int notLowered[kPupilCount] = {}; // a closed loan's count
    int counterNotRaised = 0;
    int counterNotLowered = 0;
    int refused = 0; // commits that wrote no record, a lock refused
    int faults = 0;  // results no commit may give
};

int PupilIndex(UnicodeStringView number)
{
    for (int p = 0; p < kPupilCount; ++p)
        if (number == kPupils[p])
            return p;
    return -1;
}

// Tallies a closed loan's count and counter; false for a borrower of no pupil.
bool NoteClosed(const LoanValues& loan, int countResult, int counterResult, Unwritten& u)
{
    const int p = PupilIndex(loan.borrowerText);
    if (p < 0)
        return false;
    u.notLowered[p] += countResult != 0 ? 1 : 0;
    u.counterNotLowered += counterResult != 0 ? 1 : 0;
    return true;
}

// One commit's word on what it wrote; false for a result no commit may give.
bool Note(const LoanCommitResult& r, int pupil, Unwritten& u)
{
    bool known = true;
    for (const LoanCommitResult::Closed& closed : r.closed)
        known = NoteClosed(closed.loan, closed.countResult, closed.counterResult, u) && known;
    if (!BookLendingRecordWritten(r.written)) {
        ++u.refused;
        return known && r.written == kLoanRecordLockRefused && r.refused.Refused();
    }
    u.notRaised[pupil] += r.countResult != 0 ? 1 : 0;
    u.counterNotRaised += r.counterResult != 0 ? 1 : 0;
    return known;
}

bool Note(const ReturnCommitResult& r, Unwritten& u)
{
    if (!BookLendingRecordWritten(r.written)) {
        ++u.refused;
        return r.written == kLoanRecordLockRefused && r.refused.Refused();
    }
    return r.written == kLoanRecordWasNotLent || NoteClosed(r.closed, r.countResult, r.counterResult, u);
}

class RecountRaceTest : public fixture::LendingFixture {
protected:
    void Race(int pauseMicroseconds, int rounds)
    {
        SetLocking(3, 30);
        sx::SchoolEnv().schoolNumber3 = u"123";
        auto* stop = new (::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0)) std::atomic<int>(0);
        auto* unwritten = new (::mmap(nullptr, 2 * sizeof(Unwritten), PROT_READ | PROT_WRITE,
                                      MAP_SHARED | MAP_ANONYMOUS, -1, 0)) Unwritten[2]();
        std::vector<pid_t> lenders;
        for (int terminal = 1; terminal <= 2; ++terminal) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                Terminal(terminal);
                if (terminal == 2)
                    DeskLending().options = LendingOptions::Kiosk();
                Unwritten& mine = unwritten[terminal - 1];
                for (int i = 0; i < rounds; ++i) {
                    const int n = 1 + (i * 7 + terminal * 5) % kBooks;
                    const int pupil = (i + terminal * 3) % kPupilCount;
                    plat::testing::RacePause::Begin();
                    const bool known = i % 3 == 2 ? Note(RecordReturn(n), mine)
                                                  : Note(RecordLoan(n, 1, kPupils[pupil], 0, 0), pupil, mine);
                    mine.faults += known ? 0 : 1;
                    if (pauseMicroseconds > 0)
                        ::usleep(static_cast<useconds_t>(pauseMicroseconds));
                }
                ::_exit(0);
            }
            lenders.push_back(pid);
        }
        const pid_t recounter = ::fork();
        ASSERT_GE(recounter, 0);
        if (recounter == 0) {
            Terminal(3);
            int recounts = 0;
            while (stop->load() == 0) {
                plat::testing::RacePause::Begin();
                CountLendingAndReservations();
                ++recounts;
            }
            ::_exit(recounts > 0 ? 0 : 1);
        }
        for (pid_t pid : lenders) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        stop->store(1);
        int status = 0;
        ASSERT_EQ(::waitpid(recounter, &status, 0), recounter);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::munmap(stop, sizeof(std::atomic<int>));
        Unwritten told;
        for (const Unwritten& u : {unwritten[0], unwritten[1]}) {
            for (int p = 0; p < kPupilCount; ++p) {
                told.notRaised[p] += u.notRaised[p];
                told.notLowered[p] += u.notLowered[p];
            }
            told.counterNotRaised += u.counterNotRaised;
            told.counterNotLowered += u.counterNotLowered;
            told.refused += u.refused;
            told.faults += u.faults;
        }
        ::munmap(unwritten, 2 * sizeof(Unwritten));
        EXPECT_EQ(told.faults, 0) << "commits with a result none may give";
        int notWritten = told.counterNotRaised + told.counterNotLowered;
        for (int p = 0; p < kPupilCount; ++p)
            notWritten += told.notRaised[p] + told.notLowered[p];
        std::printf("%d commits refused, %d counts or counters said not written\n", told.refused, notWritten);

        int onLoan = 0;
        for (int p = 0; p < kPupilCount; ++p) {
            const int books = CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(kPupils[p])));
            onLoan += books;
            const std::string zan = tree.Read(UserRemainingCountPath(1, kPupils[p]));
            EXPECT_TRUE(AsTheRecordsSave(plat::ToUtf8(kPupils[p]).c_str(), zan.size() == 8 ? plat::GetI16(zan, 0) : 0,
                                         books, told.notRaised[p], told.notLowered[p]));
        }
        const std::string counters = tree.Read(DeskLending().files.countersFile);
        ASSERT_EQ(counters.size(), 808u);
        EXPECT_TRUE(AsTheRecordsSave("books on loan now", plat::GetI16(counters, 4), onLoan, told.counterNotRaised,
                                     told.counterNotLowered));
        EXPECT_TRUE(sx::StandingLocks().empty());
    }
};

TEST_F(RecountRaceTest, CountsEqualTheRecordsAtFullSpeed)
{
    Race(0, 400);
}

TEST_F(RecountRaceTest, CountsEqualTheRecordsWhenPaced)
{
    Race(20000, 60);
}

} // namespace
