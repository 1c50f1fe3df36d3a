// Several PCs race for one lock, round after round: forked processes, each
// with its own terminal number, on the same tree. Every holder notes
// "enter n" and "leave n" in a shared file (appended with O_APPEND) around a
// short hold; the notes must show the holds one after another.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRacers = 6;
constexpr int kRounds = 60;
constexpr int kTakes = 10;           // each racer's holds a round
// Bounds a round should the protocol ever stall: far beyond any hold a busy
// machine's scheduler stretches, so a racer kept out that long is kept out for good.
constexpr std::chrono::seconds kStall{60};
const char16_t* const kLock = u"BKkasi7";
const char16_t* const kNotes = u"\\SHELVXGYO\\notes.txt";

// What a racer tells of its round.
struct RacerTally {
    int taken = 0;
    int fileErrors = 0; // takes that ended as a file error
    int linkless = 0;   // 1: the lock folder was taken for one without hard links
};

struct Racer {
    pid_t pid = -1;
    int toRacer = -1;
    int fromRacer = -1;
};

// An empty lock file as a crash leaves it behind (written a while ago),
// put in place whole by rename; no sync, as nothing of it needs to last.
void LeaveEmptyLock()
{
    const fs::path path = plat::ResolvePath(sx::LockFilePath(kLock));
    const fs::path temp = path.string() + ".empty" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
    std::error_code ec;
    fs::last_write_time(temp, fs::file_time_type::clock::now() - std::chrono::minutes(1), ec);
    fs::rename(temp, path, ec);
}

// The racer's life: at each go, takes of one check each until it held the
// lock a few times; a holder notes its hold, then releases, or in an 'e'
// round leaves the lock empty behind it as a crash would, so that every take
// of the round meets an empty lock file while the others keep trying. In a
// 'p' round the share answers EPERM where a name is taken, as sshfs does.
[[noreturn]] void Race(int terminal, int in, int out)
{
    sx::Ui() = {};
    sx::Locking().showWaitMark = false;
    sx::Locking().logTimeOut = false;
    const std::string enter = "enter " + std::to_string(terminal) + "\n";
    const std::string leave = "leave " + std::to_string(terminal) + "\n";
    char go;
    while (::read(in, &go, 1) == 1) {
        plat::SimulateEpermForTakenNames(go == 'p');
        RacerTally tally;
        int& taken = tally.taken;
        const auto stalled = std::chrono::steady_clock::now() + kStall;
        for (int attempt = 0; taken < kTakes && std::chrono::steady_clock::now() < stalled; ++attempt) {
            if (const int result = sx::LockSharedFile(kLock, terminal, 1); result != 1) {
                tally.fileErrors += result == sx::kLockFileError ? 1 : 0;
                // The pause of a real wait does not sleep here: give way now
                // and then, so that few cores still let the holder on.
                if (attempt % 4 == 3)
                    ::sched_yield();
                continue;
            }
            ++taken;
            plat::AppendToFile(kNotes, enter);
            ::usleep(100);
            plat::AppendToFile(kNotes, leave);
            if (go == 'e')
                LeaveEmptyLock();
            else
                sx::LockSharedFile(kLock, terminal, 9);
        }
        tally.linkless = plat::ExclusiveCreateFallsBackIn(sx::LockFilePath(kLock)) ? 1 : 0;
        (void)!::write(out, &tally, sizeof tally);
    }
    ::_exit(0);
}

class LockRaceTest : public sx::testing::ProgramFixture {
protected:
    LockRaceTest()
    {
        SetLocking(3, 0);
        for (int terminal = 1; terminal <= kRacers; ++terminal) {
            int down[2], up[2];
            if (::pipe(down) != 0 || ::pipe(up) != 0)
                break;
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(down[1]);
                ::close(up[0]);
                for (const Racer& other : racers) {
                    ::close(other.toRacer);
                    ::close(other.fromRacer);
                }
                Race(terminal, down[0], up[1]);
            }
            ::close(down[0]);
            ::close(up[1]);
            racers.push_back({pid, down[1], up[0]});
        }
    }
    ~LockRaceTest() override
    {
        for (const Racer& r : racers) {
            ::close(r.toRacer);
            ::waitpid(r.pid, nullptr, 0);
            ::close(r.fromRacer);
        }
    }

    // One round: every racer goes at once ('e': holders leave the lock empty,
    // 'm': they release it; 'p': as 'm' on a share that says EPERM for a
    // taken name); the number of takes, and the other tallies summed.
    int Round(char kind, RacerTally* sum = nullptr)
    {
        for (const Racer& r : racers)
            (void)!::write(r.toRacer, &kind, 1);
        int taken = 0;
        for (const Racer& r : racers) {
            RacerTally tally;
            if (::read(r.fromRacer, &tally, sizeof tally) != sizeof tally)
                ADD_FAILURE() << "a racer died";
            taken += tally.taken;
            if (sum) {
                sum->fileErrors += tally.fileErrors;
                sum->linkless += tally.linkless;
            }
        }
        return taken;
    }

    // The first overlap in the notes, or "" when every hold ended before the next began.
    std::string FirstOverlap(int& holds) const
    {
        std::istringstream notes(tree.Read(kNotes));
        std::string word, inside;
        int terminal = 0;
        holds = 0;
        while (notes >> word >> terminal) {
            const std::string who = std::to_string(terminal);
            if (word == "enter") {
                if (!inside.empty())
                    return who + " entered while " + inside + " held the lock";
                inside = who;
                ++holds;
            } else if (inside != who) {
                return who + " left while " + (inside.empty() ? std::string("nobody") : inside) + " held the lock";
            } else {
                inside.clear();
            }
        }
        return inside.empty() ? std::string() : inside + " never left";
    }

    std::vector<Racer> racers;
};

TEST_F(LockRaceTest, OneHolderAtATimeWhetherTheLockStartsEmptyOrMissing)
{
    ASSERT_EQ(racers.size(), static_cast<std::size_t>(kRacers));
    int takes = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds start from an empty lock file and keep leaving one; odd
        // rounds start from none (the empty file goes) and release as usual.
        const bool empty = round % 2 == 0;
        if (empty)
            LeaveEmptyLock();
        else
            plat::DeleteFile(sx::LockFilePath(kLock));
        takes += Round(empty ? 'e' : 'm');
    }
    int holds = 0;
    EXPECT_EQ(FirstOverlap(holds), "");
    EXPECT_EQ(holds, takes);
    EXPECT_EQ(takes, kRounds * kRacers * kTakes) << "no racer was kept out for good";

    // Nothing left behind: no lock, no guard, no temporary or moved-aside file.
    const std::vector<std::string> left = tree.LockFolderEntries();
    EXPECT_TRUE(left.empty()) << left.size() << " files, the first " << (left.empty() ? "" : left.front());
}

// sshfs answers EPERM, not EEXIST, to the link() or exclusive create of a
// take that lost its race: every such take is one refused, never a file
// error, and the lock folder is never taken for one without hard links.
TEST_F(LockRaceTest, OnAShareThatSaysEpermForATakenNameALostRaceIsARefusal)
{
    ASSERT_EQ(racers.size(), static_cast<std::size_t>(kRacers));
    constexpr int kEpermRounds = 30;
    int takes = 0;
    RacerTally sum;
    for (int round = 0; round < kEpermRounds; ++round)
        takes += Round('p', &sum);
    int holds = 0;
    EXPECT_EQ(FirstOverlap(holds), "");
    EXPECT_EQ(holds, takes);
    EXPECT_EQ(takes, kEpermRounds * kRacers * kTakes);
    EXPECT_EQ(sum.fileErrors, 0);
    EXPECT_EQ(sum.linkless, 0);
}

} // namespace
