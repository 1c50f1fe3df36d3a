// The recount racing the commits: a desk (terminal 1) and a kiosk (terminal
// 2, the kiosk's options) lend and return books to the same pupils as fast
// as they can or paced, while a third terminal recounts in a loop. The
// recount mends a count only under the lock the commits hold over that
// user's record and count, and the counter only by a difference no commit
// was under way for: afterwards every count and the on-loan counter are
// what the records show, with no recount after the commits.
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
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {

using namespace sx::lending;

constexpr int kBooks = 24;
// Pupils of two years of entry: two count locks.
const char16_t* const kPupils[] = {u"1123190001", u"1123190002", u"1123190003",
                                   u"1123200004", u"1123200005", u"1123200006"};

void Terminal(int terminal)
{
    sx::Ui() = {};
    sx::Locking().showWaitMark = false;
    sx::TerminalEnv().terminalNumber = terminal;
    // A refused check waits a moment for real (thirty of them at most), so the others get on.
    plat::SetPauseHook([](int) { ::usleep(3000); });
}

class RecountRaceTest : public fixture::LendingFixture {
protected:
    void Race(int pauseMicroseconds, int rounds)
    {
        SetLocking(3, 30);
        sx::SchoolEnv().schoolNumber3 = u"123";
        auto* stop = new (::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0)) std::atomic<int>(0);
        std::vector<pid_t> lenders;
        for (int terminal = 1; terminal <= 2; ++terminal) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                Terminal(terminal);
                if (terminal == 2)
                    DeskLending().options = LendingOptions::Kiosk();
                bool ok = true;
                for (int i = 0; i < rounds && ok; ++i) {
                    const int n = 1 + (i * 7 + terminal * 5) % kBooks;
                    const UnicodeString pupil = kPupils[(i + terminal * 3) % 6];
                    // Every lock is had in the end: what is counted is what was written.
                    if (i % 3 == 2) {
                        const ReturnCommitResult r = RecordReturn(n);
                        ok = BookLendingRecordWritten(r.written) && r.countResult == 0 && r.counterResult == 0;
                    } else {
                        const LoanCommitResult r = RecordLoan(n, 1, pupil, 0, 0);
                        ok = BookLendingRecordWritten(r.written) && r.countResult == 0 && r.counterResult == 0;
                        for (const LoanCommitResult::Closed& closed : r.closed)
                            ok = ok && closed.countResult == 0 && closed.counterResult == 0;
                    }
                    if (pauseMicroseconds > 0)
                        ::usleep(static_cast<useconds_t>(pauseMicroseconds));
                }
                ::_exit(ok ? 0 : 1);
            }
            lenders.push_back(pid);
        }
        const pid_t recounter = ::fork();
        ASSERT_GE(recounter, 0);
        if (recounter == 0) {
            Terminal(3);
            int recounts = 0;
            while (stop->load() == 0) {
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

        int onLoan = 0;
        for (const char16_t* pupil : kPupils) {
            const int books = CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(pupil)));
            onLoan += books;
            const std::string zan = tree.Read(UserRemainingCountPath(1, pupil));
            EXPECT_EQ(zan.size() == 8 ? plat::GetI16(zan, 0) : 0, books) << plat::ToUtf8(pupil);
        }
        const std::string counters = tree.Read(DeskLending().files.countersFile);
        ASSERT_EQ(counters.size(), 808u);
        EXPECT_EQ(plat::GetI16(counters, 4), onLoan);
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
