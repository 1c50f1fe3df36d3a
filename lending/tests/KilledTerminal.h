#pragma once
// kill -9 of a lending terminal at random moments of its commits (the desk's
// and the kiosk's tests): what each kill left standing, whether another
// terminal's loan got through it at once, and the killed terminal's restart
// freeing what it left once no live take can be that old.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "lending/LoanCommit.h"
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
    int refused = 0;          // another terminal's loan not recorded
    int refusedUnlocked = 0;  // ... with no loan record's lock standing
    int freed = 0;            // locks the restarts released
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

// Forks `killed(k)` (which commits on and on, never returning) `kills` times
// and kills it with SIGKILL 80 to 160 ms in, a different moment each time;
// then notes the lending locks standing, runs `otherLoan(k)` (another
// terminal's loan, true when it was recorded), and starts terminal
// `terminal` again (program `ownMutex`): afterwards no lending lock of its own stands.
template <class Killed, class OtherLoan>
KillFigures KillAtRandomMoments(int kills, int terminal, UnicodeStringView ownMutex, Killed killed,
                                OtherLoan otherLoan)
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
        const bool recorded = otherLoan(k);
        f.refused += recorded ? 0 : 1;
        f.refusedUnlocked += !recorded && !record ? 1 : 0;

        TerminalEnv().terminalNumber = terminal;
        // A restart at once frees nothing: a lock that young may be another
        // PC's live take of the same number. One later than any live take
        // frees what the kill left.
        EXPECT_TRUE(ReleaseOwnLendingLeftovers(ownMutex).empty()) << "kill " << k;
        for (const UnicodeString& lock : StandingLocks()) {
            if (!IsLendingLockName(lock) || LockFileOwner(lock) != terminal)
                continue;
            std::error_code ec;
            std::filesystem::last_write_time(plat::ResolvePath(LockFilePath(lock)),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::minutes(3), ec);
        }
        f.freed += static_cast<int>(ReleaseOwnLendingLeftovers(ownMutex).size());
        for (const UnicodeString& lock : StandingLocks())
            EXPECT_TRUE(!IsLendingLockName(lock) || LockFileOwner(lock) != terminal)
                << "kill " << k << ": " << plat::ToUtf8(lock) << " stands after the restart";
    }
    return f;
}

inline void PrintKillFigures(const char* who, const KillFigures& f)
{
    std::printf("%d kills of %s: %d left a lending lock (%d a loan record's, %d the counters', %d a count's), "
                "%d refused another terminal's loan, the restarts freed %d locks\n",
                f.kills, who, f.leftLocks, f.leftRecordLocks, f.leftCounterLocks, f.leftCountLocks, f.refused,
                f.freed);
}

} // namespace sx::lending::testing
