#pragma once
// kill -9 of a lending terminal at random moments of its commits (the desk's
// and the kiosk's tests): what each kill left standing, whether another
// terminal's loan got through it at once, and the killed terminal's restart
// at once freeing what it left and mending what it guarded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/UnicodeString.h"

namespace sx::lending::testing {

// Programs of other tests running meanwhile are no lending programs of this
// "PC": the instance markers live in a folder of the test's own.
class OwnRuntimeFolder {
public:
    explicit OwnRuntimeFolder(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_had = true;
            m_old = old;
        }
        ::setenv("XDG_RUNTIME_DIR", folder.string().c_str(), 1);
    }
    ~OwnRuntimeFolder()
    {
        if (m_had)
            ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

struct KillFigures {
    int kills = 0;
    int leftLocks = 0;        // kills after which a lending lock stood
    int leftRecordLocks = 0;  // ... a loan record's ("BKkasi")
    int leftCounterLocks = 0; // ... the library counters' ("kasiinfo")
    int leftCountLocks = 0;   // ... a user's count ("userkasi")
    int leftovers = 0;        // the killed terminal's lending locks standing after the kills
    int refused = 0;          // another terminal's loan not recorded
    int refusedUnlocked = 0;  // ... with no loan record's lock standing
    int freed = 0;            // locks the restarts at once released
    int countsRight = 0;      // restarts after whose loans every count and the counter agreed with the records
};

inline bool StartsWith(UnicodeStringView name, UnicodeStringView start)
{
    return name.substr(0, start.size()) == start;
}

// How often a kill lands inside the record's own file operation depends on
// the machine's load; a loan refused with no record lock left, or a record
// lock left by most kills, is a lock held beyond its file operation.
inline void ExpectOnlyTheRecordsOwnLockRefuses(const KillFigures& f)
{
    EXPECT_EQ(f.refusedUnlocked, 0);
    EXPECT_LE(f.leftRecordLocks, f.kills / 2);
}

// The lending locks holding `terminal`'s number that stand now.
inline int LendingLocksOf(int terminal)
{
    int n = 0;
    for (const UnicodeString& lock : StandingLocks())
        n += IsLendingLockName(lock) && LockFileOwner(lock) == terminal ? 1 : 0;
    return n;
}

// Runs `body` in a forked process and returns what it returns (-1 when it
// did not end so).
template <class Body>
int InOwnProcess(Body body)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::close(out[0]);
        const int result = body();
        (void)!::write(out[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(out[1]);
    int result = -1;
    if (::read(out[0], &result, sizeof result) != sizeof result)
        result = -1;
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : -1;
}

// Forks `killed(k)` (which commits on and on, never returning) `kills` times
// and kills it with SIGKILL 80 to 160 ms in, a different moment each time;
// then notes the lending locks standing and runs `otherLoan(k)` (another
// terminal's loan at once, true when it was recorded). Then terminal
// `terminal` starts again at once, in a process of its own on the killed
// one's drive C: `restart(k)` starts the program, lends on and returns the
// locks its start released. Afterwards no lending lock of the terminal
// stands, and `disagreeing(k)` (what of the counts and the counter disagrees
// with the records; empty when nothing) is empty.
template <class Killed, class OtherLoan, class Restart, class Disagreeing>
KillFigures KillAtRandomMoments(int kills, int terminal, Killed killed, OtherLoan otherLoan, Restart restart,
                                Disagreeing disagreeing)
{
    KillFigures f;
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = ::fork();
        EXPECT_GE(pid, 0);
        if (pid < 0)
            return f;
        if (pid == 0) {
            killed(k);
            ::_exit(1);
        }
        ::usleep(static_cast<useconds_t>(80000 + (k * 7919) % 80000));
        ::kill(pid, SIGKILL);
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the terminal ended before the kill " << k;
        ++f.kills;

        bool any = false, record = false, counter = false, count = false;
        for (const UnicodeString& lock : StandingLocks()) {
            if (!IsLendingLockName(lock))
                continue;
            any = true;
            record = record || StartsWith(lock, u"BKkasi");
            counter = counter || StartsWith(lock, u"kasiinfo");
            count = count || StartsWith(lock, u"userkasi");
        }
        f.leftLocks += any;
        f.leftRecordLocks += record;
        f.leftCounterLocks += counter;
        f.leftCountLocks += count;
        const int left = LendingLocksOf(terminal);
        f.leftovers += left;
        const bool recorded = otherLoan(k);
        f.refused += recorded ? 0 : 1;
        f.refusedUnlocked += !recorded && !record ? 1 : 0;

        const int freed = InOwnProcess([&] { return restart(k); });
        EXPECT_EQ(freed, left) << "kill " << k << ": the restart at once frees every leftover";
        f.freed += std::max(freed, 0);
        for (const UnicodeString& lock : StandingLocks())
            EXPECT_TRUE(!IsLendingLockName(lock) || LockFileOwner(lock) != terminal)
                << "kill " << k << ": " << plat::ToUtf8(lock) << " stands after the restart";
        const std::string wrong = disagreeing(k);
        EXPECT_EQ(wrong, "") << "kill " << k;
        f.countsRight += wrong.empty() ? 1 : 0;
    }
    return f;
}

inline void PrintKillFigures(const char* who, const KillFigures& f)
{
    std::printf("%d kills of %s: %d left a lending lock (%d a loan record's, %d the counters', %d a count's), "
                "%d leftovers in all; %d refused another terminal's loan; the restarts at once freed %d, and "
                "after %d of them every count and the counter agreed with the records\n",
                f.kills, who, f.leftLocks, f.leftRecordLocks, f.leftCounterLocks, f.leftCountLocks, f.leftovers,
                f.refused, f.freed, f.countsRight);
}

// Each user's books-on-loan count and the counters' items on loan against
// the book-loan records (the lending files as DeskLending() names them):
// what disagrees, empty when nothing.
inline std::string CountsAgainstRecords(const std::vector<UnicodeString>& users)
{
    std::string wrong;
    for (const UnicodeString& number : users) {
        std::string zan;
        const int kind = number[0] - u'0';
        const int stored = plat::ReadWholeFile(UserRemainingCountPath(kind, number), zan) == 0 && zan.size() == 8
                               ? plat::GetI16(zan, 0)
                               : 0;
        const int lent = CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(number)));
        if (stored != lent)
            wrong += plat::ToUtf8(number) + " counts " + std::to_string(stored) + " of " + std::to_string(lent) + "; ";
    }
    std::string counters;
    const int items = RecountLending().itemsOnLoan;
    if (plat::ReadAt(DeskLending().files.countersFile, 4, 2, counters) != 0 || counters.size() != 2)
        wrong += "no counters; ";
    else if (plat::GetI16(counters, 0) != items)
        wrong += "the counter says " + std::to_string(plat::GetI16(counters, 0)) + " on loan of " +
                 std::to_string(items) + "; ";
    return wrong;
}

} // namespace sx::lending::testing
