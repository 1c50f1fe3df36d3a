#include "common/LockFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockOwnership.h"
#include "common/UiHooks.h"
#include "common/testing/PcProcesses.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another PC on the same tree: a forked process with its own terminal number.
// The body runs in the child and talks to the test over two pipes.
class OtherTerminal {
public:
    using Body = std::function<void(int fromTest, int toTest)>;

    explicit OtherTerminal(const Body& body)
    {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(down[1]);
            close(up[0]);
            sx::Ui() = {};
            sx::Locking().showWaitMark = false;
            body(down[0], up[1]);
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        m_toChild = down[1];
        m_fromChild = up[0];
    }
    ~OtherTerminal()
    {
        if (m_toChild >= 0)
            close(m_toChild); // end of input: a holding child releases and ends
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        if (m_fromChild >= 0)
            close(m_fromChild);
    }
    bool Started() const { return m_pid > 0; }
    void Send()
    {
        const char c = 'g';
        (void)!write(m_toChild, &c, 1);
    }
    int Receive()
    {
        int value = -12345;
        return read(m_fromChild, &value, sizeof value) == sizeof value ? value : -12345;
    }

    static void Put(int fd, int value) { (void)!write(fd, &value, sizeof value); }
    static void Await(int fd)
    {
        char c;
        (void)!read(fd, &c, 1);
    }

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
};

// The other PC takes the lock at once, holds it until told, then releases it.
class Holder {
public:
    Holder(const UnicodeString& lockName, int terminal)
        : m_proc([lockName, terminal](int in, int out) {
              OtherTerminal::Put(out, sx::LockSharedFile(lockName, terminal, 1));
              OtherTerminal::Await(in);
              OtherTerminal::Put(out, sx::LockSharedFile(lockName, terminal, 9));
          })
    {
        m_taken = m_proc.Started() ? m_proc.Receive() : -12345;
    }
    int TakeResult() const { return m_taken; }
    int Release()
    {
        m_proc.Send();
        return m_proc.Receive();
    }

private:
    OtherTerminal m_proc;
    int m_taken;
};

class LockFilesTest : public sx::testing::ProgramFixture {
protected:
    LockFilesTest()
    {
        SetLocking(3, 5);
        auto& log = sx::CurrentLogState();
        log.loggingOn = true;
        log.recordLevel = 3;
        log.fieldFlags = u"001111000"; // place, code, message, detail
        log.logDate = u"20260410";
        sx::Ui().lockWaitMark = [this](bool visible) { marks.push_back(visible); };
    }

    std::string LockBytes(UnicodeStringView name) const { return tree.Read(sx::LockFilePath(name)); }
    fs::path LockFolderPath() const { return tree.DataRoot() / "SHELVXGYO" / "HAITA41"; }
    static bool IsSource(const fs::path& name) { return name.string().rfind(".sxtmp-src-", 0) == 0; }
    std::vector<fs::path> LockFolder() const
    {
        std::vector<fs::path> entries;
        for (const std::string& name : tree.LockFolderEntries())
            entries.push_back(name);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    std::vector<bool> marks;
};

TEST_F(LockFilesTest, LockFileNameAndContent)
{
    EXPECT_EQ(sx::LockFilePath(u"kidoumenu"), u"\\SHELVXGYO\\HAITA41\\kidoumenu_H.txt");
    ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 12, 1), 1);
    EXPECT_EQ(LockBytes(u"kidoumenu"), "12\r\n");
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 12, 9), 0);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kidoumenu")));
    EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 12, 9), 0) << "release of a lock already gone";
}

struct TimeOutCase {
    int waitSetting;
    int pauses;
    const char16_t* detail;
};

class LockTimeOutTest : public LockFilesTest, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(LockTimeOutTest, ForeignLockOfAnotherProcessTimesOut)
{
    const TimeOutCase& c = GetParam();
    Holder other(u"kidoumenu", 2);
    ASSERT_EQ(other.TakeResult(), 1);
    ASSERT_EQ(LockBytes(u"kidoumenu"), "2\r\n");

    sx::Locking().wait = c.waitSetting;
    EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 1, 1), -1);
    EXPECT_EQ(tree.pauses, c.pauses); // one pause after each failed check
    EXPECT_EQ(tree.pausedMs, c.pauses * 1000);
    EXPECT_EQ(Log(), u",,002,803,排他制御タイムオーバー," + UnicodeString(c.detail) + u",,\r\n");
    EXPECT_EQ(LockBytes(u"kidoumenu"), "2\r\n") << "the foreign lock stays untouched";
    EXPECT_TRUE(boxes.empty());

    // The mark appears after the first failed check that goes on waiting, and goes at the end.
    std::vector<bool> expectedMarks(static_cast<size_t>(c.pauses - 1), true);
    if (!expectedMarks.empty())
        expectedMarks.push_back(false);
    EXPECT_EQ(marks, expectedMarks);
    EXPECT_EQ(other.Release(), 0);
}

INSTANTIATE_TEST_SUITE_P(LockWaits, LockTimeOutTest,
                         ::testing::Values(TimeOutCase{5, 6, u"kidoumenu/5"}, TimeOutCase{0, 1, u"kidoumenu/0"},
                                           TimeOutCase{1, 2, u"kidoumenu/1"}, TimeOutCase{30, 31, u"kidoumenu/30"},
                                           TimeOutCase{45, 31, u"kidoumenu/30"}, TimeOutCase{-3, 1, u"kidoumenu/0"}));

TEST_F(LockFilesTest, TimeOutWithoutLogWhenTheProgramOnlyReports)
{
    tree.WriteCp932(sx::LockFilePath(u"wsysenv"), u"7\r\n");
    sx::Locking().logTimeOut = false;
    sx::Locking().showWaitMark = false;
    EXPECT_EQ(sx::LockSharedFile(u"wsysenv", 1, 1), -1);
    EXPECT_EQ(tree.pauses, 6);
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(marks.empty());
}

TEST_F(LockFilesTest, TheTimeOutLineCanComeFromTheProgramsPlaceWithTheWaitAlone)
{
    tree.WriteCp932(sx::LockFilePath(u"kidoutanmatu"), u"7\r\n");
    sx::Locking().timeOutPlace = u"003";
    sx::Locking().timeOutDetailWaitOnly = true;
    sx::Locking().showWaitMark = false;
    EXPECT_EQ(sx::LockSharedFile(u"kidoutanmatu", 1, 1), -1);
    EXPECT_EQ(tree.pauses, 6);
    EXPECT_EQ(Log(), u",,003,803,排他制御タイムオーバー,5,,\r\n");
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(LockBytes(u"kidoutanmatu"), "7\r\n");
}

TEST_F(LockFilesTest, TakenWhenTheOtherProcessReleasesDuringTheWait)
{
    Holder other(u"school", 2);
    ASSERT_EQ(other.TakeResult(), 1);
    sx::Ui().lockWaitMark = [&](bool visible) {
        marks.push_back(visible);
        if (visible && marks.size() == 2) {
            EXPECT_EQ(other.Release(), 0);
        }
    };
    EXPECT_EQ(sx::LockSharedFile(u"school", 1, 1), 1);
    EXPECT_EQ(tree.pauses, 2);
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(LockBytes(u"school"), "1\r\n");
    EXPECT_EQ(Log(), u"");
}

// A lock of this terminal's number is this process's only when it took it:
// another program of this PC and another PC given the same number (a drive C
// of its own) are waited on and refused, each named as what it is.
TEST_F(LockFilesTest, TheSameNumberTakenElsewhereIsWaitedOnAndRefused)
{
    const fs::path otherDriveC = tree.DriveC().parent_path() / "otherpc";
    fs::create_directories(otherDriveC);
    struct Case {
        const char* what;
        const fs::path* driveC; // nullptr: this PC's
        sx::LockHolder::Kind named;
    };
    for (const Case& c : {Case{"another program of this PC", nullptr, sx::LockHolder::Kind::OtherProgramHere},
                          Case{"another PC of the same number", &otherDriveC, sx::LockHolder::Kind::OtherPcSameNumber}}) {
        SCOPED_TRACE(c.what);
        const fs::path* driveC = c.driveC;
        OtherTerminal other([driveC](int in, int out) {
            if (driveC)
                ::setenv("SHELVIX_DRIVE_C", driveC->c_str(), 1);
            OtherTerminal::Put(out, sx::LockSharedFile(u"kasienv", 1, 1));
            OtherTerminal::Await(in);
            OtherTerminal::Put(out, sx::LockSharedFile(u"kasienv", 1, 9));
        });
        ASSERT_EQ(other.Receive(), 1);
        tree.pauses = 0;
        sx::Locking().wait = 2;
        EXPECT_EQ(sx::LockSharedFile(u"kasienv", 1, 1), -1);
        EXPECT_EQ(tree.pauses, 3) << "waited on as another terminal's lock";
        int err = 0;
        EXPECT_EQ(sx::TryLockSharedFile(u"kasienv", 1, err), -1);
        EXPECT_EQ(sx::LockSharedFile(u"kasienv", 1, 9), 0);
        EXPECT_EQ(LockBytes(u"kasienv"), "1\r\n") << "a release leaves a lock it did not take";
        const sx::LockHolder holder = sx::DescribeLockHolder(u"kasienv", 1);
        EXPECT_EQ(holder.kind, c.named);
        EXPECT_EQ(holder.terminal, 1);
        EXPECT_FALSE(holder.leftoverAge);
        EXPECT_TRUE(sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 1).empty())
            << "a start frees no live lock";

        other.Send();
        EXPECT_EQ(other.Receive(), 0);
        EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kasienv")));
        EXPECT_EQ(sx::LockSharedFile(u"kasienv", 1, 1), 1);
        EXPECT_EQ(sx::LockSharedFile(u"kasienv", 1, 9), 0);
    }
}

struct FreeCase {
    const char* content; // nullptr: no lock file
    const char* what;
};

class LockTakenAtOnceTest : public LockFilesTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(LockTakenAtOnceTest, FreeOrOwnLockIsTakenWithoutWaiting)
{
    const FreeCase& c = GetParam();
    if (c.content) {
        tree.Write(sx::LockFilePath(u"ebase"), c.content);
        tree.Age(sx::LockFilePath(u"ebase"), 1min); // left behind by a crash
    }
    EXPECT_EQ(sx::LockSharedFile(u"ebase", 1, 1), 1) << c.what;
    EXPECT_EQ(tree.pauses, 0) << c.what;
    EXPECT_TRUE(marks.empty()) << c.what;
    EXPECT_EQ(LockBytes(u"ebase"), "1\r\n") << c.what;
    EXPECT_EQ(Log(), u"") << c.what;
    EXPECT_EQ(LockFolder(), std::vector<fs::path>{"ebase_H.txt"}) << c.what << ": no guard or temporary file left";
}

INSTANTIATE_TEST_SUITE_P(LockContents, LockTakenAtOnceTest,
                         ::testing::Values(FreeCase{nullptr, "absent"}, FreeCase{"", "empty"}));

// A file of this terminal's number that this process did not take may be
// another PC's of the same number: held, however the number is written.
TEST_F(LockFilesTest, ALockOfTheOwnNumberThisProcessDidNotTakeIsHeld)
{
    sx::Locking().wait = 1;
    for (const char* content : {"1\r\n", "1", "01\r\n2\r\n"}) {
        tree.Write(sx::LockFilePath(u"ebase"), content);
        tree.Age(sx::LockFilePath(u"ebase"), 1min);
        tree.pauses = 0;
        EXPECT_EQ(sx::LockSharedFile(u"ebase", 1, 1), -1) << content;
        EXPECT_EQ(tree.pauses, 2) << content;
        EXPECT_EQ(LockBytes(u"ebase"), content) << content;
        EXPECT_EQ(sx::LockSharedFile(u"ebase", 1, 9), 0) << content;
        EXPECT_EQ(LockBytes(u"ebase"), content) << content << ": not this process's to release";
    }
}

TEST_F(LockFilesTest, ModesOtherThanReleaseTake)
{
    EXPECT_EQ(sx::LockSharedFile(u"mise", 4, 0), 1);
    EXPECT_EQ(LockBytes(u"mise"), "4\r\n");
    EXPECT_EQ(sx::LockSharedFile(u"mise", 4, 2), 1);
    EXPECT_EQ(sx::LockSharedFile(u"mise", 5, 9), 0) << "another terminal's release";
    EXPECT_EQ(LockBytes(u"mise"), "4\r\n") << "leaves the lock to its holder";
    EXPECT_EQ(sx::LockSharedFile(u"mise", 4, 9), 0);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"mise")));
}

struct ReleaseCase {
    const char* content;
    bool deleted;
    const char* what;
};

TEST_F(LockFilesTest, AReleaseDeletesOnlyALockHoldingItsOwnNumber)
{
    // Each taken by this process first, then (but for the first) rewritten
    // as another PC or a hand would leave it: even its own number in another
    // file is no longer this take.
    for (const ReleaseCase& c :
         {ReleaseCase{nullptr, true, "taken here"},
          ReleaseCase{"03", false, "its own number by the leading integer, in another file"},
          ReleaseCase{"5\r\n", false, "another terminal's"},
          ReleaseCase{"", false, "empty: free, or a lock being created"}, ReleaseCase{"x\r\n", false, "no number"}}) {
        ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 3, 1), 1) << c.what;
        if (c.content)
            tree.Write(sx::LockFilePath(u"kidoumenu"), c.content);
        EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 3, 9), 0) << c.what;
        EXPECT_EQ(tree.Exists(sx::LockFilePath(u"kidoumenu")), !c.deleted) << c.what;
        if (!c.deleted) {
            EXPECT_EQ(LockBytes(u"kidoumenu"), c.content) << c.what;
        }
        plat::DeleteFile(sx::LockFilePath(u"kidoumenu"));

        ASSERT_EQ(sx::LockBookNumber(12, 3, 1), 1) << c.what;
        if (c.content)
            tree.Write(sx::LockFilePath(u"ZN12"), c.content);
        EXPECT_EQ(sx::LockBookNumber(12, 3, 9), 0) << c.what;
        EXPECT_EQ(tree.Exists(sx::LockFilePath(u"ZN12")), !c.deleted) << c.what;
        plat::DeleteFile(sx::LockFilePath(u"ZN12"));
    }
    // Written with this number by someone else: not this process's to release.
    tree.Write(sx::LockFilePath(u"kidoumenu"), "3\r\n");
    EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 3, 9), 0);
    EXPECT_EQ(LockBytes(u"kidoumenu"), "3\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LockFilesTest, AWriteProtectedDriveAnswersOneAndTouchesNothing)
{
    sx::Locking().readOnlyDrive = true;
    struct Case {
        const char* content; // nullptr: no lock file
        int mode;
        const char* what;
    } cases[] = {
        {nullptr, 1, "take a free lock"},       {"5\r\n", 1, "take another terminal's lock"},
        {"3\r\n", 9, "release the own lock"},   {"5\r\n", 9, "release another terminal's lock"},
        {nullptr, 9, "release a missing lock"},
    };
    for (const Case& c : cases) {
        plat::DeleteFile(sx::LockFilePath(u"kidoumenu"));
        if (c.content)
            tree.Write(sx::LockFilePath(u"kidoumenu"), c.content);
        EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 3, c.mode), 1) << c.what;
        EXPECT_EQ(tree.Exists(sx::LockFilePath(u"kidoumenu")), c.content != nullptr) << c.what;
        if (c.content) {
            EXPECT_EQ(LockBytes(u"kidoumenu"), c.content) << c.what;
        }
        EXPECT_FALSE(tree.Exists(sx::LockGuardPath(u"kidoumenu"))) << c.what;
    }
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_TRUE(marks.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Log(), u"");
    EXPECT_EQ(sx::LockSharedFile(u"..", 3, 1), -1) << "an unsafe name is still refused";
}

// A terminal's locks share one file: each stands and goes on its own, and
// retaking one (replaced whole under its guard) writes through to none.
TEST_F(LockFilesTest, LocksOfOneTerminalStandAndGoOneByOne)
{
    ASSERT_EQ(sx::LockSharedFile(u"alpha", 1, 1), 1);
    ASSERT_EQ(sx::LockSharedFile(u"beta", 1, 1), 1);
    ASSERT_EQ(sx::LockSharedFile(u"gamma", 2, 1), 1);
    EXPECT_EQ(sx::LockSharedFile(u"beta", 1, 1), 1) << "an own lock is taken again";
    EXPECT_EQ(sx::LockSharedFile(u"alpha", 1, 9), 0);
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{"beta_H.txt", "gamma_H.txt"}));
    EXPECT_EQ(LockBytes(u"beta"), "1\r\n");
    EXPECT_EQ(LockBytes(u"gamma"), "2\r\n");
    ASSERT_EQ(sx::LockSharedFile(u"delta", 1, 1), 1);
    EXPECT_EQ(LockBytes(u"delta"), "1\r\n");

    // Another PC's clean-up removed the source files: a take still takes, whole.
    for (const auto& e : fs::directory_iterator(LockFolderPath()))
        if (IsSource(e.path().filename()))
            fs::remove(e.path());
    ASSERT_EQ(sx::LockSharedFile(u"alpha", 1, 1), 1);
    EXPECT_EQ(LockBytes(u"alpha"), "1\r\n");
    EXPECT_EQ(LockBytes(u"beta"), "1\r\n");
    EXPECT_EQ(sx::LockFileOwner(u"delta"), 1);
    for (const char16_t* name : {u"alpha", u"beta", u"delta"})
        EXPECT_EQ(sx::LockSharedFile(name, 1, 9), 0) << plat::ToUtf8(name);
    EXPECT_EQ(sx::LockSharedFile(u"gamma", 2, 9), 0);
    EXPECT_TRUE(LockFolder().empty());
    EXPECT_EQ(tree.pauses, 0);
}

// An own lock taken again once the source its take linked from has been
// renewed: the take's file is still the one it made, so it is had at once.
TEST_F(LockFilesTest, AnOwnLockIsTakenAgainAfterItsSourceWasRenewed)
{
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 1, 1), 1);
    // The source is due for renewal; the lock, the same file, keeps the time
    // the server gave it (the seam sets the source's time back as well).
    const std::string lock = (LockFolderPath() / "BKkasi0_H.txt").string();
    struct stat made;
    ASSERT_EQ(::stat(lock.c_str(), &made), 0);
    plat::AgeLinkSources(3);
    const timespec times[2] = {made.st_atim, made.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 1, 1), 1) << "an own lock is taken again";
    EXPECT_EQ(tree.pauses, 0) << "no wait on its own lock";
    EXPECT_EQ(sx::LastLockRefused(), u"");
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 1, 9), 0);
    EXPECT_TRUE(LockFolder().empty());
}

// A start frees at once what this PC's record says an ended process of it
// held, whatever its age, and leaves what a live one holds. A lock of the
// number that no record names goes by its age: freed once no live take can
// have made it (older than a minute, the lock source's renewal, and twice
// the lock wait, or with a time ahead of the folder's clock).
TEST_F(LockFilesTest, AStartFreesWhatItsPcsEndedProcessesHeldAndByAgeWhatNoRecordNames)
{
    struct Case {
        const char16_t* name;
        const char* content;     // written by hand; nullptr: taken by a process of this PC
        std::chrono::seconds age;
        bool freed;
        const char* what;
    };
    for (int wait : {5, 30}) {
        SetLocking(3, wait);
        const std::chrono::seconds live = 60s + std::chrono::seconds(2 * wait);
        const Case cases[] = {
            {u"crashed", nullptr, 0s, true, "taken by a process of this PC that ended"},
            {u"running", nullptr, 0s, false, "held by a live program of this PC"},
            {u"fresh", "3\r\n", 0s, false, "no record, just taken"},
            {u"young", "3\r\n", live - 2s, false, "no record, younger than a live take can be"},
            {u"old", "3\r\n", live + 5s, true, "no record, older than any live take"},
            {u"ahead", "3\r\n", -1h, true, "no record, its time ahead of the folder's clock"},
            {u"foreign", "5\r\n", live + 60s, false, "another terminal's"},
            {u"other", "3\r\n", live + 60s, false, "a name not asked for"},
        };
        OtherTerminal crashed([](int, int out) {
            OtherTerminal::Put(out, sx::LockSharedFile(u"crashed", 3, 1));
            ::_exit(0); // no release, as a kill leaves it
        });
        ASSERT_EQ(crashed.Receive(), 1);
        Holder running(u"running", 3);
        ASSERT_EQ(running.TakeResult(), 1);
        for (const Case& c : cases) {
            if (c.content)
                tree.Write(sx::LockFilePath(c.name), c.content);
            tree.Age(sx::LockFilePath(c.name), c.age);
        }
        // The child that ended is reaped: its record's lock has gone with it.
        while (sx::DescribeLockHolder(u"crashed", 3).kind != sx::LockHolder::Kind::EndedProgramHere)
            std::this_thread::sleep_for(10ms);
        const std::vector<UnicodeString> released =
            sx::ReleaseOwnLocks([](UnicodeStringView name) { return name != u"other"; }, 3);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", wait " + std::to_string(wait));
            EXPECT_EQ(tree.Exists(sx::LockFilePath(c.name)), !c.freed);
            EXPECT_EQ(std::count(released.begin(), released.end(), UnicodeString(c.name)), c.freed ? 1 : 0);
        }
        EXPECT_TRUE(sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3).size() == 1)
            << "the ended process's record is settled: only the name not asked for before goes now";
        EXPECT_EQ(running.Release(), 0);
        for (const Case& c : cases)
            plat::DeleteFile(sx::LockFilePath(c.name));
    }
    EXPECT_EQ(tree.pauses, 0);
}

// This process's own takes, left as a crash leaves them, are the next start's
// to free at once: a start in the same process is another process of the PC.
TEST_F(LockFilesTest, TheTakesOfAProcessEndedAsCrashedAreFreedByTheNextStart)
{
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    ASSERT_EQ(sx::LockSharedFile(u"wsysenv", 3, 1), 1);
    ASSERT_EQ(sx::LockSharedFile(u"wsysenv", 3, 9), 0);
    sx::testing::EndThisProcessAsCrashed();
    EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi0", 3).kind, sx::LockHolder::Kind::EndedProgramHere);
    int err = 0;
    EXPECT_EQ(sx::TryLockSharedFile(u"BKkasi0", 3, err), -1) << "never taken on without the start's mend";
    EXPECT_EQ(sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3), std::vector<UnicodeString>{u"BKkasi0"});
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    const sx::ThisPcTakes left = sx::OtherProcessesOfThisPc();
    EXPECT_TRUE(left.endedLocks.empty() && left.liveLocks.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.DriveC() / "SX41LENV" / "HAITA"), fs::directory_iterator()), 1)
        << "the settled record is removed; the one left is this process's own";
}

// An update lock guards one update of milliseconds, but a holder stalled
// past that (a suspended PC, a hung share) comes back and writes: any taker
// breaks one only once no live take can have made it (a minute and twice
// the lock wait by the folder's clock), and asks for a younger one again
// within milliseconds until the wait is over; its refusal names it.
TEST_F(LockFilesTest, AnUpdateLockIsBrokenOnlyAsALeftoverAndAskedForAgainWithinMilliseconds)
{
    const UnicodeString name = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    struct Case {
        const char* content;
        std::chrono::seconds age;
        bool taken;
        const char* what;
    };
    sx::Locking().wait = 2; // a leftover once 64 s old
    for (const Case& c : {Case{"7\r\nA1\r\n", 3s, false, "another terminal's, in use"},
                          Case{"7\r\nA1\r\n", 30s, false, "another terminal's, stalled half a minute"},
                          Case{"7\r\nA1\r\n", 63s, false, "another terminal's, just short of a leftover"},
                          Case{"7\r\nA1\r\n", 65s, true, "another terminal's, older than any live take"},
                          Case{"3\r\nB2\r\n", 65s, true, "this number's, not this process's, old"},
                          Case{"7\r\n", -1h, true, "its time ahead of the folder's clock"}}) {
        SCOPED_TRACE(c.what);
        tree.Write(sx::LockFilePath(name), c.content);
        tree.Age(sx::LockFilePath(name), c.age);
        tree.pauses = 0;
        tree.pausedMs = 0;
        EXPECT_EQ(sx::LockSharedFile(name, 3, 1), c.taken ? 1 : -1);
        EXPECT_EQ(sx::LastLockRefused(), c.taken ? UnicodeString() : name);
        EXPECT_FALSE(tree.Exists(sx::LockGuardPath(name)));
        if (c.taken) {
            EXPECT_EQ(LockBytes(name).substr(0, 3), "3\r\n");
            EXPECT_NE(LockBytes(name), c.content);
            EXPECT_EQ(tree.pauses, 0);
            EXPECT_EQ(sx::LockSharedFile(name, 3, 9), 0);
            EXPECT_FALSE(tree.Exists(sx::LockFilePath(name)));
        } else {
            EXPECT_EQ(LockBytes(name), c.content);
            // As long as a long lock's wait in all, in pauses of milliseconds.
            EXPECT_EQ(tree.pausedMs, 3000);
            EXPECT_GT(tree.pauses, 30);
            EXPECT_EQ(sx::DescribeLockHolder(name, 3).kind, sx::LockHolder::Kind::OtherTerminal);
            EXPECT_FALSE(sx::DescribeLockHolder(name, 3).leftoverAge);
        }
    }
}

// Each take of an update lock is a file of its own, dated by the folder at
// the take (never by a source file made earlier, nor by this PC's clock),
// holding what tells it from every other take, also of the same number: a
// holder whose lock was broken and taken anew finds it no longer its own,
// and its release leaves the new taker's lock standing.
TEST_F(LockFilesTest, EachUpdateLockTakeIsDatedByTheFolderAndToldFromEveryOther)
{
    const UnicodeString name = sx::FileUpdateLockName(u"\\SHELVXDAT\\KASIKAISU\\kaisu0");
    // This process's lock source, made a while ago (as a build renewing it
    // once a minute has it), then linked from.
    ASSERT_EQ(sx::LockSharedFile(u"alpha", 3, 1), 1);
    ASSERT_EQ(sx::LockSharedFile(u"alpha", 3, 9), 0);
    for (const auto& e : fs::directory_iterator(LockFolderPath()))
        if (IsSource(e.path().filename()))
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) - 50s);
    ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 3, 1), 1);
    ASSERT_EQ(sx::LockSharedFile(name, 3, 1), 1);
    const fs::path lock = plat::ResolvePath(sx::LockFilePath(name));
    EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(lock), 5s);
    EXPECT_GT(fs::last_write_time(lock), fs::last_write_time(plat::ResolvePath(sx::LockFilePath(u"kidoumenu"))));
    EXPECT_EQ(fs::hard_link_count(lock), 1u);
    EXPECT_TRUE(sx::LockStandsAsTaken(name, 3));
    const std::string first = LockBytes(name);
    ASSERT_EQ(sx::LockSharedFile(name, 3, 9), 0);
    ASSERT_EQ(sx::LockSharedFile(name, 3, 1), 1);
    const std::string second = LockBytes(name);
    EXPECT_EQ(first.substr(0, 3), "3\r\n");
    EXPECT_EQ(second.substr(0, 3), "3\r\n");
    EXPECT_NE(first, second);
    EXPECT_EQ(sx::LockFileOwner(name), 3);

    // Broken as a leftover while this process stalled, and taken by another
    // PC given the same number: no longer this take.
    const std::string others = "3\r\nanother-take\r\n";
    tree.Write(sx::LockFilePath(name), others);
    EXPECT_FALSE(sx::LockStandsAsTaken(name, 3));
    EXPECT_EQ(sx::LockSharedFile(name, 3, 9), 0);
    EXPECT_EQ(LockBytes(name), others);
    // A lending lock is still linked from the source of its number.
    EXPECT_TRUE(sx::LockStandsAsTaken(u"kidoumenu", 3));
    EXPECT_EQ(LockBytes(u"kidoumenu"), "3\r\n");
}

TEST_F(LockFilesTest, AHeldLockRewrittenEmptyIsFreeAtOnce)
{
    Holder other(u"school", 2);
    ASSERT_EQ(other.TakeResult(), 1);
    tree.Write(sx::LockFilePath(u"school"), "");
    sx::Locking().wait = 0;
    EXPECT_EQ(sx::LockSharedFile(u"school", 1, 1), 1);
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(LockBytes(u"school"), "1\r\n");
    EXPECT_EQ(LockFolder(), std::vector<fs::path>{"school_H.txt"});
    EXPECT_EQ(other.Release(), 0);
    EXPECT_EQ(LockBytes(u"school"), "1\r\n") << "the other's release leaves our lock";
}

TEST_F(LockFilesTest, OnAShareWithoutHardLinksAnEmptyLockJustCreatedCountsAsHeldUntilItSettles)
{
    // There another PC's take stands empty for a moment between its
    // exclusive create and its write.
    plat::SimulateNoHardLinks(true);
    tree.Write(sx::LockFilePath(u"school"), "");
    sx::Locking().wait = 0;
    EXPECT_EQ(sx::LockSharedFile(u"school", 1, 1), -1);
    EXPECT_EQ(LockBytes(u"school"), "");
    EXPECT_EQ(LockFolder(), std::vector<fs::path>{"school_H.txt"});

    tree.Age(sx::LockFilePath(u"school"), 3s);
    EXPECT_EQ(sx::LockSharedFile(u"school", 1, 1), 1);
    EXPECT_EQ(LockBytes(u"school"), "1\r\n");
}

// sshfs answers EPERM, not EEXIST, to a link() or an exclusive create whose
// name another PC made first: that is a lock held, not a file error, and the
// folder keeps its links.
TEST_F(LockFilesTest, ARaceLostUnderEpermCountsAsHeldAndLeavesTheFolderLinked)
{
    plat::SimulateEpermForTakenNames(true);
    sx::Locking().wait = 0;
    plat::LoseNextExclusiveCreate("2\r\n");
    EXPECT_EQ(sx::LockSharedFile(u"school", 1, 1), -1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LockBytes(u"school"), "2\r\n");
    EXPECT_FALSE(plat::ExclusiveCreateFallsBackIn(sx::LockFilePath(u"school")));

    // Released: the next take links its lock, whole from the start.
    ASSERT_EQ(plat::DeleteFile(sx::LockFilePath(u"school")), 0);
    EXPECT_EQ(sx::LockSharedFile(u"school", 1, 1), 1);
    EXPECT_EQ(LockBytes(u"school"), "1\r\n");
    EXPECT_EQ(LockFolder(), std::vector<fs::path>{"school_H.txt"});
    EXPECT_FALSE(plat::ExclusiveCreateFallsBackIn(sx::LockFilePath(u"school")));
}

TEST_F(LockFilesTest, AGuardLeftBehindByACrashIsClearedByTheNextTaker)
{
    tree.Write(sx::LockFilePath(u"himoku"), "");
    tree.Age(sx::LockFilePath(u"himoku"), 1h);
    tree.Write(sx::LockGuardPath(u"himoku"), "2\r\n.sxtmp-crashed\r\n");
    tree.Age(sx::LockGuardPath(u"himoku"), 20s);

    EXPECT_EQ(sx::LockSharedFile(u"himoku", 1, 1), 1);
    EXPECT_EQ(tree.pauses, 1) << "the check that cleared the guard counts as refused";
    EXPECT_EQ(LockBytes(u"himoku"), "1\r\n");
    EXPECT_EQ(LockFolder(), std::vector<fs::path>{"himoku_H.txt"});
}

TEST_F(LockFilesTest, ALiveGuardKeepsEveryOtherTakerOut)
{
    // Another PC is replacing the empty lock at this moment.
    tree.Write(sx::LockFilePath(u"himoku"), "");
    tree.Age(sx::LockFilePath(u"himoku"), 1h);
    tree.Write(sx::LockGuardPath(u"himoku"), "2\r\n.sxtmp-live\r\n");
    tree.Age(sx::LockGuardPath(u"himoku"), 5s);
    sx::Locking().wait = 2;

    EXPECT_EQ(sx::LockSharedFile(u"himoku", 1, 1), -1);
    EXPECT_EQ(tree.pauses, 3);
    EXPECT_EQ(LockBytes(u"himoku"), "");
    EXPECT_EQ(tree.Read(sx::LockGuardPath(u"himoku")), "2\r\n.sxtmp-live\r\n");
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{".himoku_H.guard", "himoku_H.txt"}));
}

// Anyone who can write the shared folder can plant anything under a lock's
// name: it never blocks the take, never is taken for free, and is never replaced.
TEST_F(LockFilesTest, SpecialAndOversizedLockFilesCountAsHeld)
{
    const fs::path folder = tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    ASSERT_EQ(::mkfifo((folder / "fifo_H.txt").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", folder / "zero_H.txt");
    fs::create_symlink(folder / "nowhere", folder / "dangling_H.txt");
    // A link to a file of this PC that holds the taker's own number.
    std::ofstream(tree.DriveC() / "own.txt") << "1\r\n";
    fs::create_symlink(tree.DriveC() / "own.txt", folder / "own_H.txt");
    fs::create_directory(folder / "folder_H.txt");
    tree.Write(sx::LockFilePath(u"huge"), std::string(1 << 20, '\0'));
    sx::Locking().wait = 0;
    sx::Locking().logTimeOut = false;

    for (const char16_t* name : {u"fifo", u"zero", u"dangling", u"own", u"folder", u"huge"}) {
        tree.pauses = 0;
        EXPECT_EQ(sx::LockSharedFile(name, 1, 1), -1) << plat::ToUtf8(name);
        EXPECT_EQ(tree.pauses, 1) << plat::ToUtf8(name);
        EXPECT_EQ(sx::LockSharedFile(name, 1, 9), 0) << plat::ToUtf8(name);
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "fifo_H.txt")));
    EXPECT_EQ(fs::read_symlink(folder / "zero_H.txt"), "/dev/zero");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "dangling_H.txt")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "own_H.txt")));
    EXPECT_EQ(tree.Read(u"C:\\own.txt"), "1\r\n");
    EXPECT_TRUE(fs::is_directory(folder / "folder_H.txt"));
    EXPECT_EQ(fs::file_size(folder / "huge_H.txt"), 1u << 20);
    EXPECT_TRUE(boxes.empty());
}

// Every user can write in the lock folder, so the source a take links its
// lock name from may be replaced under its name: the take then holds only
// when the lock file holds the taker's number, and its release leaves nothing.
TEST_F(LockFilesTest, ATakeFromAReplacedSourceHoldsItsOwnNumberAndItsReleaseLeavesNothing)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& source)> replace;
    };
    auto holding = [](std::string bytes) {
        return [bytes](const fs::path& source) {
            std::ofstream(source.string() + ".new", std::ios::binary) << bytes;
            fs::rename(source.string() + ".new", source);
        };
    };
    const Case cases[] = {
        {"another terminal's number", holding("2\r\n")},
        {"an empty file", holding("")},
        {"a FIFO", [](const fs::path& source) { fs::remove(source), ::mkfifo(source.c_str(), 0666); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 1, 1), 1) << c.name;
        ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 1, 9), 0) << c.name;
        // Terminal 2's take below makes a source of its own.
        std::vector<fs::path> sources;
        for (const fs::directory_entry& entry : fs::directory_iterator(LockFolderPath()))
            if (IsSource(entry.path().filename()) && tree.Read(plat::FromUtf8(entry.path().string())) == "1\r\n")
                sources.push_back(entry.path());
        ASSERT_EQ(sources.size(), 1u) << c.name;
        c.replace(sources[0]);

        ASSERT_EQ(sx::LockSharedFile(u"BKkasi3", 1, 1), 1) << c.name;
        EXPECT_EQ(LockBytes(u"BKkasi3"), "1\r\n") << c.name;
        EXPECT_EQ(sx::LockFileOwner(u"BKkasi3"), 1) << c.name;
        int err = 0;
        EXPECT_EQ(sx::TryLockSharedFile(u"BKkasi3", 2, err), -1) << c.name << ": the lock is held";
        EXPECT_EQ(sx::LockSharedFile(u"BKkasi3", 1, 9), 0) << c.name;
        EXPECT_EQ(LockFolder(), std::vector<fs::path>{}) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

// The lock of an update that no lock of the table guards is named after its
// file, alike for every spelling the programs give the path.
TEST_F(LockFilesTest, AFileUpdateLockIsNamedAfterTheFile)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S24\\KASI_toukei.73",
         u"kousin_SHELVXGYO_KASITOUKEI41_2026_S24_KASI_TOUKEI.73"},
        {u"\\shelvxgyo\\kasitoukei41\\2026\\s24\\kasi_TOUKEI.73",
         u"kousin_SHELVXGYO_KASITOUKEI41_2026_S24_KASI_TOUKEI.73"},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_0", u"kousin_SHELVXGYO_KASITOUKEI41_2026_TBOOK_0"},
        {u"C:\\a b/c..d\u3000e*f", u"kousinC__A_B_C._D_E_F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sx::FileUpdateLockName(c.path), c.name) << plat::ToUtf8(c.path);
        EXPECT_TRUE(sx::IsSafeLockName(sx::FileUpdateLockName(c.path))) << plat::ToUtf8(c.path);
    }
}

// The check succeeded but the lock file cannot be written (here a full disk):
// the file error is shown with the disk's reason and the caller gets its own
// code, not a refusal, without a lock file.
enum class Unwritable { FolderMissing, CreateFails, GuardFails, OwnRewriteFails };

class LockUnwritableTest : public LockFilesTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(LockUnwritableTest, ShowsTheFileErrorAndFails)
{
    const Unwritable fault = GetParam();
    const bool own = fault == Unwritable::GuardFails || fault == Unwritable::OwnRewriteFails;
    const std::string ownBefore = own ? "1\r\n" : "";
    if (fault == Unwritable::FolderMissing)
        fs::remove_all(tree.DataRoot() / "SHELVXGYO" / "HAITA41");
    if (own) {
        ASSERT_EQ(sx::LockSharedFile(u"tana", 1, 1), 1); // retaken below
    }
    if (fault != Unwritable::FolderMissing)
        plat::InjectWriteFault(fault == Unwritable::OwnRewriteFails ? 2 : 1, ENOSPC); // the guard is the first write

    EXPECT_EQ(sx::LockSharedFile(u"tana", 1, 1), sx::kLockFileError);
    plat::ClearFaults();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"\\SHELVXGYO\\HAITA41\\tana_H.txt"), UnicodeString::npos);
    if (fault != Unwritable::FolderMissing) {
        EXPECT_NE(boxes[0].text.find(u"ディスクに十分な空き領域がありません。"), UnicodeString::npos);
    }
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(Log(), u"");
    EXPECT_EQ(tree.Exists(sx::LockFilePath(u"tana")), !ownBefore.empty());
    EXPECT_EQ(LockBytes(u"tana"), ownBefore) << "a failed rewrite leaves the old file";
    EXPECT_FALSE(tree.Exists(sx::LockGuardPath(u"tana")));
    if (fault != Unwritable::FolderMissing) {
        EXPECT_EQ(LockFolder().size(), own ? 1u : 0u) << "no temporary file left";
    }
}

INSTANTIATE_TEST_SUITE_P(LockFaults, LockUnwritableTest,
                         ::testing::Values(Unwritable::FolderMissing, Unwritable::CreateFails, Unwritable::GuardFails,
                                           Unwritable::OwnRewriteFails));

// Both PCs take and release the same lock as fast as they can; a counter
// updated only under the lock must see every increment.
TEST_F(LockFilesTest, TwoProcessesNeverHoldTheLockTogether)
{
    constexpr int kRounds = 100;
    const UnicodeString counter = u"\\SHELVXGYO\\counter.txt";
    tree.Write(counter, "0");
    sx::Locking().wait = 30;
    sx::Locking().logTimeOut = false;
    sx::Locking().showWaitMark = false;

    const auto rounds = [counter](int terminal) {
        int taken = 0;
        for (int i = 0; i < kRounds; ++i) {
            if (sx::LockSharedFile(u"BKkasi1", terminal, 1) != 1)
                continue;
            std::string bytes;
            plat::ReadWholeFile(counter, bytes);
            sched_yield();
            plat::WriteWholeFile(counter, std::to_string(std::stoi(bytes) + 1));
            ++taken;
            sx::LockSharedFile(u"BKkasi1", terminal, 9);
        }
        return taken;
    };
    OtherTerminal other([&](int in, int out) {
        OtherTerminal::Await(in);
        OtherTerminal::Put(out, rounds(2));
    });
    ASSERT_TRUE(other.Started());
    other.Send();
    const int mine = rounds(1);
    const int theirs = other.Receive();
    ASSERT_GE(theirs, 0);
    EXPECT_GT(mine + theirs, 0);
    EXPECT_EQ(tree.Read(counter), std::to_string(mine + theirs));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi1")));
}

TEST_F(LockFilesTest, ALockFileOfAnotherSpellingHoldsNothingAndIsLeftAlone)
{
    // Left by hand or a tool: another terminal's number, and one of our own.
    const auto leave = [this](const char* name, const char* bytes) {
        std::ofstream(tree.DataRoot() / "SHELVXGYO" / "HAITA41" / name, std::ios::binary) << bytes;
    };
    leave("bkkasi3_H.txt", "7\r\n");
    leave("BKKASI3_h.TXT", "1\r\n");
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi3", 1, 1), 1);
    EXPECT_TRUE(marks.empty()) << "taken without waiting";
    EXPECT_EQ(LockBytes(u"BKkasi3"), "1\r\n");
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi3", 1, 9), 0);
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{"BKKASI3_h.TXT", "bkkasi3_H.txt"}));
    leave("zn4_H.txt", "7\r\n");
    EXPECT_EQ(sx::LockBookNumber(4, 1, 2), 1) << "the take by force deletes only its own spelling";
    EXPECT_EQ(sx::LockBookNumber(4, 1, 9), 0);
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{"BKKASI3_h.TXT", "bkkasi3_H.txt", "zn4_H.txt"}));
}

TEST_F(LockFilesTest, UnsafeLockNamesAreRefusedWithoutTouchingAnything)
{
    tree.Write(u"\\SHELVXGYO\\victim_H.txt", "3\r\n");
    const UnicodeString names[] = {
        u"",       u"..\\victim", u"../victim", u"..",  u"a\\b", u"a/b", u"12345 6789", u"1234\u30005678",
        u"12\t34", u"12\r\n",     u"a:b",       u"a*b", u"a?b",  u"a|b", u"a\"b",       u"a<b",
        u"a>b",    u"x\x7f",
    };
    for (const UnicodeString& name : names) {
        EXPECT_FALSE(sx::IsSafeLockName(name)) << plat::ToUtf8(name);
        for (int mode : {1, 9})
            EXPECT_EQ(sx::LockSharedFile(name, 1, mode), -1) << plat::ToUtf8(name) << " mode " << mode;
    }
    EXPECT_TRUE(LockFolder().empty());
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\victim_H.txt"), "3\r\n");
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(tree.pauses, 0);
    for (UnicodeStringView fine : {u"kidoumenu", u"index123", u"userkasizanS19", u"1234567890", u"a.b"})
        EXPECT_TRUE(sx::IsSafeLockName(fine)) << plat::ToUtf8(fine);
}

TEST_F(LockFilesTest, UserNumberLockNameTakesOnlyTenDigits)
{
    struct Case {
        const char16_t* scanned;
        bool valid;
    };
    const Case cases[] = {
        {u"1234567890", true},
        {u"0000000001", true},
        {u"123456789", false},
        {u"12345678901", false},
        {u"", false},
        {u"12345 7890", false},
        {u"1234567890 ", false},
        {u"123456789\r", false},
        {u"１２３４５６７８９０", false},
        {u"..\\4567890", false},
        {u"1234/67890", false},
        {u"-123456789", false},
    };
    for (const Case& c : cases) {
        UnicodeString name = u"left over";
        EXPECT_EQ(sx::UserNumberLockName(c.scanned, name), c.valid) << plat::ToUtf8(c.scanned);
        EXPECT_EQ(name, c.valid ? UnicodeString(c.scanned) : UnicodeString()) << plat::ToUtf8(c.scanned);
    }

    UnicodeString name;
    ASSERT_TRUE(sx::UserNumberLockName(u"2019000123", name));
    EXPECT_EQ(sx::LockSharedFile(name, 1, 1), 1);
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{"2019000123_H.txt"}));
}

struct BookTimeOutCase {
    int waitSetting;
    const char16_t* detail;
};

class BookLockTimeOutTest : public LockFilesTest, public ::testing::WithParamInterface<BookTimeOutCase> {};

TEST_P(BookLockTimeOutTest, SixChecksWhateverTheWaitSetting)
{
    tree.WriteCp932(sx::LockFilePath(u"ZN1234"), u"2\r\n");
    sx::Locking().wait = GetParam().waitSetting;
    EXPECT_EQ(sx::LockBookNumber(1234, 1, 1), -1);
    EXPECT_EQ(tree.pauses, 6);
    EXPECT_EQ(Log(), u",,001,803,排他制御タイムオーバー," + UnicodeString(GetParam().detail) + u",,\r\n");
    EXPECT_EQ(LockBytes(u"ZN1234"), "2\r\n");
}

INSTANTIATE_TEST_SUITE_P(LockBookWaits, BookLockTimeOutTest,
                         ::testing::Values(BookTimeOutCase{0, u"ZN1234/0"}, BookTimeOutCase{5, u"ZN1234/5"},
                                           BookTimeOutCase{30, u"ZN1234/30"}));

TEST_F(LockFilesTest, BookLockTakeForceAndRelease)
{
    EXPECT_EQ(sx::LockBookNumber(1234, 1, 1), 1);
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{"ZN1234_H.txt"}));
    EXPECT_EQ(LockBytes(u"ZN1234"), "1\r\n");
    EXPECT_EQ(sx::LockBookNumber(1234, 1, 9), 0);
    EXPECT_TRUE(LockFolder().empty());

    tree.WriteCp932(sx::LockFilePath(u"ZN77"), u"2\r\n");
    EXPECT_EQ(sx::LockBookNumber(77, 1, 2), 1) << "forced take over a foreign lock";
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(LockBytes(u"ZN77"), "1\r\n");

    EXPECT_EQ(sx::LockBookNumber(-5, 1, 1), -1);
    EXPECT_EQ(sx::LockBookNumber(-5, 1, 2), -1);
    EXPECT_EQ(LockFolder(), (std::vector<fs::path>{"ZN77_H.txt"}));
    EXPECT_EQ(Log(), u"");
}

} // namespace

namespace {

// The file error box names the reason in words for the faults the shared
// folder can really show, and the number for any other.
TEST_F(LockFilesTest, FileErrorNamesTheReason)
{
    struct Case {
        int err;
        bool writing;
        const char16_t* text;
    } cases[] = {
        {ENOENT, false, u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を開けません。\n指定されたパスが見つかりません。"},
        {EACCES, true, u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を作成できません。\nアクセスが拒否されました。"},
        {EISDIR, false, u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を開けません。\n同じ名前のフォルダーがあります。"},
        {plat::kErrNotRegular, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を開けません。\n通常のファイルではありません。"},
        {plat::kErrDanglingLink, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" "
         u"を開けません。\nリンク先が見つかりません。ネットワークドライブの接続を確認して下さい。"},
        {plat::kErrTooLarge, false, u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を開けません。\nファイルが大きすぎます。"},
        {ELOOP, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を開けません。\nリンクが循環しています。フォルダーのリンクを確認して下さい。"},
        {EXDEV, true, u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" を作成できません。\nエラー 18"},
        {plat::kErrLinkAtName, true,
         u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" "
         u"を作成できません。\nファイルの名前にリンクが置かれています。共有フォルダーを確認して下さい。"},
        {plat::kErrHardLinked, true,
         u"ファイル \"\\SHELVXGYO\\SXI\\x.txt\" "
         u"を作成できません。\nファイルに別の名前（ハードリンク）が付いています。共有フォルダーを確認して下さい。"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        sx::ShowFileError(u"\\SHELVXGYO\\SXI\\x.txt", c.err, c.writing);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text) << c.err;
        EXPECT_EQ(boxes[0].caption, u"エラー");
    }
}

} // namespace

namespace {

// A release whose delete fails leaves the lock this process's: every later
// release tries it again, the end of the process leaves it named in the
// PC's record, and the next start frees it at once without calling it
// another PC's. Each kind of lock, each way a delete fails.
TEST_F(LockFilesTest, ALockWhoseDeleteFailedStaysThisProcessesUntilItIsGone)
{
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    for (const UnicodeString& name : {UnicodeString(u"BKkasi0"), UnicodeString(u"userkasizanS26"), update,
                                      UnicodeString(u"kidoumenu")}) {
        for (const int err : {ENOTCONN, EIO, EPERM}) {
            SCOPED_TRACE(plat::ToUtf8(name) + " errno " + std::to_string(err));
            ASSERT_EQ(sx::LockSharedFile(name, 3, 1), 1);
            const std::string taken = LockBytes(name);
            const int pausesBefore = tree.pauses;
            plat::SimulateDeleteFailure(err);
            EXPECT_EQ(sx::LockSharedFile(name, 3, 9), 0);
            EXPECT_EQ(LockBytes(name), taken) << "the lock stands";
            EXPECT_TRUE(sx::TakenByThisProcess(name, 3));
            EXPECT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{name});
            // Refused for a moment (EPERM) is asked again within the wait.
            if (err == EPERM)
                EXPECT_GT(tree.pauses, pausesBefore);
            else
                EXPECT_EQ(tree.pauses, pausesBefore);
            // Still this process's: its own take has it at once.
            plat::SimulateDeleteFailure(0);
            ASSERT_EQ(sx::LockSharedFile(name, 3, 1), 1);
            // The process ends with the share lost again.
            plat::SimulateDeleteFailure(err);
            EXPECT_EQ(sx::LockSharedFile(name, 3, 9), 0);
            sx::ReleaseKeptLocks();
            sx::testing::EndThisProcessNormally();
            plat::SimulateDeleteFailure(0);
            EXPECT_EQ(sx::OtherProcessesOfThisPc().endedLocks, std::set<UnicodeString>{name});
            EXPECT_TRUE(sx::SameNumberLocksInUse(3).empty()) << "no notice of another PC";
            EXPECT_EQ(sx::DescribeLockHolder(name, 3).kind, sx::LockHolder::Kind::EndedProgramHere);
            EXPECT_EQ(sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3), std::vector<UnicodeString>{name});
            EXPECT_FALSE(tree.Exists(sx::LockFilePath(name)));
            EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty());
        }
    }
}

TEST_F(LockFilesTest, AKeptLockIsDeletedAtTheNextReleaseOrTheEndOnceItCanBe)
{
    // Busy for a moment (a server that has the lock open for another PC's read): asked again.
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    plat::SimulateDeleteFailure(EBUSY, 3);
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    EXPECT_TRUE(sx::KeptLocks().empty());

    // The share lost, then back: the next release of any lock takes the kept one along.
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    plat::SimulateDeleteFailure(ENOTCONN);
    sx::LockSharedFile(u"BKkasi0", 3, 9);
    plat::SimulateDeleteFailure(0);
    ASSERT_EQ(sx::LockSharedFile(u"kasiinfo2026", 3, 1), 1);
    sx::LockSharedFile(u"kasiinfo2026", 3, 9);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    EXPECT_FALSE(sx::TakenByThisProcess(u"BKkasi0", 3));
    EXPECT_TRUE(sx::KeptLocks().empty());

    // Back by the end: the end deletes it and leaves no record.
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    plat::SimulateDeleteFailure(ENOTCONN);
    sx::LockSharedFile(u"BKkasi0", 3, 9);
    plat::SimulateDeleteFailure(0);
    sx::ReleaseKeptLocks();
    sx::testing::EndThisProcessNormally();
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    const sx::ThisPcTakes left = sx::OtherProcessesOfThisPc();
    EXPECT_TRUE(left.endedLocks.empty() && left.liveLocks.empty());

    // Another PC's take since (the lock broken and taken anew) is not deleted and ends the keeping.
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    plat::SimulateDeleteFailure(ENOTCONN);
    sx::LockSharedFile(u"BKkasi0", 3, 9);
    plat::SimulateDeleteFailure(0);
    fs::remove(LockFolderPath() / "BKkasi0_H.txt");
    tree.Write(sx::LockFilePath(u"BKkasi0"), "7\r\n");
    sx::ReleaseKeptLocks();
    EXPECT_EQ(LockBytes(u"BKkasi0"), "7\r\n");
    EXPECT_TRUE(sx::KeptLocks().empty());
    EXPECT_FALSE(sx::TakenByThisProcess(u"BKkasi0", 3));
}

// The guard of a lock replaced under it is a lock of its own: one whose
// delete failed is deleted at the next release, not left for the others'
// fifteen seconds.
TEST_F(LockFilesTest, AGuardWhoseDeleteFailedIsDeletedAtTheNextRelease)
{
    ASSERT_EQ(sx::LockSharedFile(u"wsysenv", 3, 1), 1);
    plat::SimulateDeleteFailure(ENOTCONN);
    ASSERT_EQ(sx::LockSharedFile(u"wsysenv", 3, 1), 1) << "its own lock, replaced under the guard";
    EXPECT_TRUE(tree.Exists(sx::LockGuardPath(u"wsysenv")));
    plat::SimulateDeleteFailure(0);
    EXPECT_EQ(sx::LockSharedFile(u"wsysenv", 3, 9), 0);
    EXPECT_FALSE(tree.Exists(sx::LockGuardPath(u"wsysenv")));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"wsysenv")));
}

// A lending lock links from this process's source, whose time it carries:
// whatever was taken before it (an update lock's take, which writes a file
// of its own), it is born young by the folder's clock.
TEST_F(LockFilesTest, ALendingLockIsBornYoungWhateverWasTakenBeforeIt)
{
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    const auto ageOf = [&](UnicodeStringView name) {
        const fs::path lock = LockFolderPath() / (plat::ToUtf8(name) + "_H.txt");
        const fs::path probe = LockFolderPath() / "probe";
        std::ofstream(probe).put('x');
        const auto age = fs::last_write_time(probe) - fs::last_write_time(lock);
        fs::remove(probe);
        return std::chrono::duration_cast<std::chrono::seconds>(age);
    };
    for (const bool updateFirst : {true, false}) {
        SCOPED_TRACE(updateFirst ? "an update lock first" : "a lending lock first");
        ASSERT_EQ(sx::LockSharedFile(u"kasiinfo2026", 3, 1), 1);
        sx::LockSharedFile(u"kasiinfo2026", 3, 9);
        // The source made a minute and a half ago, as a desk at work for long has it.
        plat::AgeLinkSources(90);
        if (updateFirst) {
            ASSERT_EQ(sx::LockSharedFile(update, 3, 1), 1);
            sx::LockSharedFile(update, 3, 9);
        }
        for (const char16_t* name : {u"userkasizanS26", u"kasiinfo2026", u"BKkasi0"}) {
            ASSERT_EQ(sx::LockSharedFile(name, 3, 1), 1);
            EXPECT_LT(ageOf(name), 5s) << plat::ToUtf8(name);
            EXPECT_EQ(sx::DescribeLockHolder(name, 4).leftoverAge, false);
            sx::LockSharedFile(name, 3, 9);
        }
    }
}

} // namespace

namespace {

// A create whose answer the share lost may have made the lock all the same.
// Its look answered, the lock it made is the take's at once; unanswered too,
// the take ends at once (no pause of the lock wait) as the lost share, and
// what it may have made stays this process's and named in its record, so
// neither this program nor its next start takes the lock for another PC's.
TEST_F(LockFilesTest, ATakeWhoseAnswerTheShareLostIsKeptAsThisProcesses)
{
    struct Case {
        bool made;         // the create made the lock before its answer was lost
        bool lookAnswered; // the look after it answered
        int result;
        const char* what;
    };
    const Case cases[] = {
        {true, false, sx::kLockFileError, "made, the look unanswered too"},
        {false, false, sx::kLockFileError, "not made, the look unanswered too"},
        {true, true, 1, "made, the look found it"},
        {false, true, sx::kLockFileError, "not made, the look found nothing"},
    };
    for (const Case& c : cases) {
        for (const bool restart : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (restart ? ", freed by the next start" : ", taken again by this program"));
            if (c.made)
                plat::InjectLostAnswer(1, ENOTCONN);
            else
                plat::InjectWriteFault(1, ENOTCONN);
            if (!c.lookAnswered)
                plat::SimulateReadFailure(ENOTCONN, 1);
            boxes.clear();
            const int pausesBefore = tree.pauses;
            EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), c.result);
            EXPECT_EQ(tree.pauses, pausesBefore) << "no wait";
            EXPECT_EQ(sx::LastLockRefused(), u"") << "no time-out";
            plat::ClearFaults();
            EXPECT_EQ(tree.Exists(sx::LockFilePath(u"BKkasi0")), c.made);
            EXPECT_TRUE(sx::TakenByThisProcess(u"BKkasi0", 3));
            if (c.result == sx::kLockFileError) {
                EXPECT_TRUE(sx::LockShareLost(sx::LastLockError()));
                EXPECT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{u"BKkasi0"});
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].text.find(sx::FileErrorReason(ENOTCONN)), UnicodeString::npos);
            } else {
                EXPECT_TRUE(sx::KeptLocks().empty());
            }
            if (restart) {
                sx::testing::EndThisProcessAsCrashed();
                EXPECT_TRUE(sx::SameNumberLocksInUse(3).empty()) << "no notice of another PC";
                EXPECT_EQ(sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3),
                          c.made ? std::vector<UnicodeString>{u"BKkasi0"} : std::vector<UnicodeString>{});
            } else {
                ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
                EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
                EXPECT_TRUE(sx::KeptLocks().empty());
            }
            EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
            EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty());
        }
    }
}

} // namespace

namespace {

// The identity of the file at a lock's name, as a test compares it.
ino_t InodeOf(const fs::path& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Another PC given the same number (a drive C of its own): its start frees
// the leftovers of the number (the age rule), then it takes the lock and
// holds it until told.
class OtherPcOfTheNumber {
public:
    OtherPcOfTheNumber(const fs::path& driveC, const UnicodeString& lock, int terminal)
        : m_proc([driveC, lock, terminal](int in, int out) {
              ::setenv("SHELVIX_DRIVE_C", driveC.c_str(), 1);
              const std::vector<UnicodeString> freed = sx::ReleaseOwnLocks(sx::IsLendingLockName, terminal);
              OtherTerminal::Put(out, static_cast<int>(freed.size()));
              OtherTerminal::Put(out, sx::LockSharedFile(lock, terminal, 1));
              OtherTerminal::Await(in);
              OtherTerminal::Put(out, sx::LockSharedFile(lock, terminal, 9));
          })
    {
        m_freed = m_proc.Receive();
        m_taken = m_proc.Receive();
    }
    int Freed() const { return m_freed; }
    int Taken() const { return m_taken; }
    int Release()
    {
        m_proc.Send();
        return m_proc.Receive();
    }

private:
    OtherTerminal m_proc;
    int m_freed = -1, m_taken = -1;
};

// PC A keeps BKkasi0 (its delete answered by no share); 75 s later PC B,
// given the same number, starts: it frees A's lock as a leftover of the
// number and takes it. A's kept take is A's no more: once its share answers
// A neither deletes nor takes B's lock, nor writes under it, whether A is
// still running then or its next start comes first; that start leaves it
// and tells of the other PC at work.
TEST_F(LockFilesTest, AKeptTakeMetByAnotherPcsTakeOfItsNumberIsNeverDeletedNorWrittenUnder)
{
    const fs::path otherDriveC = tree.DriveC().parent_path() / "pc-b";
    fs::create_directories(otherDriveC);
    const fs::path lock = LockFolderPath() / "BKkasi0_H.txt";
    for (const bool shareBackFirst : {true, false}) {
        SCOPED_TRACE(shareBackFirst ? "the share answers while A runs" : "A ends first, its next start comes");
        ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
        plat::SimulateDeleteFailure(ENOTCONN);
        EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
        ASSERT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{u"BKkasi0"});
        tree.Age(sx::LockFilePath(u"BKkasi0"), 75s);
        plat::SimulateDeleteFailure(0); // B's share answers; A's is not asked meanwhile

        OtherPcOfTheNumber pcB(otherDriveC, u"BKkasi0", 3);
        ASSERT_EQ(pcB.Freed(), 1) << "the age rule freed A's lock";
        ASSERT_EQ(pcB.Taken(), 1);
        const ino_t theirs = InodeOf(lock);

        if (shareBackFirst) {
            sx::ReleaseKeptLocks();
            EXPECT_TRUE(sx::KeptLocks().empty());
            EXPECT_FALSE(sx::TakenByThisProcess(u"BKkasi0", 3));
            EXPECT_FALSE(sx::LockStandsAsTaken(u"BKkasi0", 3)) << "nothing is written under it";
            int err = 0;
            EXPECT_EQ(sx::TryLockSharedFile(u"BKkasi0", 3, err), -1);
            EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), -1) << "waited on as the other PC's";
            EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi0", 3).kind, sx::LockHolder::Kind::OtherPcSameNumber);
            EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
            EXPECT_EQ(InodeOf(lock), theirs) << "B's lock stands";
            sx::testing::EndThisProcessNormally();
        } else {
            sx::testing::EndThisProcessAsCrashed();
        }
        // A's next start: the other PC is told of, its lock left.
        EXPECT_EQ(sx::SameNumberLocksInUse(3), std::vector<UnicodeString>{u"BKkasi0"});
        EXPECT_TRUE(sx::ReleaseOwnLocks(sx::IsLendingLockName, 3).empty());
        EXPECT_EQ(InodeOf(lock), theirs);
        EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty()) << "A's record is done with it";
        EXPECT_EQ(pcB.Release(), 0);
        EXPECT_FALSE(fs::exists(lock)) << "B's own release deletes it";
    }
}

// A's create of BKkasi0 made nothing and its answer was lost; another program
// of this PC then takes the lock. A's kept take never deletes that program's
// lock nor takes it: on a disk whose inodes tell files the lock is another
// file; on a mount that tells files by time and size alone, of the same
// second, the other program's record says it is not A's, and A's record
// keeps naming it for the next start, which leaves it to that program.
TEST_F(LockFilesTest, AKeptTakeMetByAnotherProgramsTakeAfterALostCreateIsNeverDeletedNorWrittenUnder)
{
    const fs::path lock = LockFolderPath() / "BKkasi0_H.txt";
    for (const bool perName : {false, true}) {
        SCOPED_TRACE(perName ? "a mount that numbers each name" : "inodes tell files");
        plat::SimulateInodesPerName(perName);
        plat::InjectWriteFault(1, ENOTCONN);
        plat::SimulateReadFailure(ENOTCONN, 1);
        ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), sx::kLockFileError);
        plat::InjectWriteFault(0);
        ASSERT_FALSE(fs::exists(lock));
        ASSERT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{u"BKkasi0"});
        // What A's create would have linked from.
        fs::path source;
        for (const auto& e : fs::directory_iterator(LockFolderPath()))
            if (IsSource(e.path().filename()))
                source = e.path();
        ASSERT_FALSE(source.empty());

        pc_test::LiveProgram other({u"sx41kcounter", u"簡単カウンター", 3, {u"BKkasi0"}});
        ASSERT_TRUE(other.Started());
        if (perName) {
            // A's source was of the same time as the other program's lock:
            // on such a mount nothing of the file tells them apart.
            struct stat st;
            ASSERT_EQ(::stat(lock.c_str(), &st), 0);
            const std::optional<sx::TakeProof> kept = sx::LockProof(u"BKkasi0");
            ASSERT_TRUE(kept && !kept->files.empty());
            sx::TakeProof same = *kept;
            same.files.back().modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            same.files.back().size = st.st_size;
            sx::NoteLockProof(u"BKkasi0", same);
        }
        const ino_t theirs = InodeOf(lock);

        sx::ReleaseKeptLocks(); // A's share answers
        EXPECT_TRUE(sx::KeptLocks().empty());
        EXPECT_FALSE(sx::TakenByThisProcess(u"BKkasi0", 3));
        int err = 0;
        EXPECT_EQ(sx::TryLockSharedFile(u"BKkasi0", 3, err), -1);
        EXPECT_FALSE(sx::LockStandsAsTaken(u"BKkasi0", 3));
        EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
        EXPECT_EQ(InodeOf(lock), theirs);
        EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi0", 3).kind, sx::LockHolder::Kind::OtherProgramHere);

        // A ends; its record names the lock only where it could not be told.
        sx::testing::EndThisProcessNormally();
        EXPECT_EQ(sx::OtherProcessesOfThisPc().endedLocks.count(u"BKkasi0"), perName ? 1u : 0u);
        EXPECT_TRUE(sx::SameNumberLocksInUse(3).empty()) << "the other program is this PC's";
        EXPECT_TRUE(sx::ReleaseOwnLocks(sx::IsLendingLockName, 3).empty());
        EXPECT_EQ(InodeOf(lock), theirs);
        EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty());
        other.End();
        EXPECT_FALSE(fs::exists(lock));
        plat::SimulateInodesPerName(false);
    }
}

// A start that frees what an ended record of its PC names meets the name
// holding another take of the number since (another PC's, after the age
// rule): the record is done with it and the lock stays, told of as another
// PC's while young and freed by the age rule, as a lock no record names,
// once old. A lending lock is told by its file, an update lock by its line.
TEST_F(LockFilesTest, AStartLeavesWhatAnEndedRecordNamesOnceItHoldsAnotherTake)
{
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    const auto all = [](UnicodeStringView) { return true; };
    for (const UnicodeString& name : {UnicodeString(u"BKkasi0"), update}) {
        SCOPED_TRACE(plat::ToUtf8(name));
        ASSERT_EQ(sx::LockSharedFile(name, 3, 1), 1);
        sx::testing::EndThisProcessAsCrashed();
        const fs::path lock = LockFolderPath() / (plat::ToUtf8(name) + "_H.txt");
        const std::string another = name == update ? "3\r\nanother-take\r\n" : "3\r\n";
        fs::remove(lock);
        tree.Write(sx::LockFilePath(name), another);

        EXPECT_EQ(sx::DescribeLockHolder(name, 3).kind, sx::LockHolder::Kind::OtherPcSameNumber);
        EXPECT_EQ(sx::SameNumberLocksInUse(3), std::vector<UnicodeString>{name});
        EXPECT_TRUE(sx::ReleaseOwnLocks(all, 3).empty());
        EXPECT_EQ(LockBytes(name), another);
        EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty()) << "the record is done with it";

        tree.Age(sx::LockFilePath(name), 75s);
        EXPECT_EQ(sx::ReleaseOwnLocks(all, 3), std::vector<UnicodeString>{name});
        EXPECT_FALSE(fs::exists(lock));
    }
}

// A kill right after a take's link made its lock, before the taker heard of
// it: the record named the take with what the link would make before the
// link went, so the next start frees the young lock at once.
TEST_F(LockFilesTest, AKillRightAfterATakesLinkLeavesALockTheNextStartFreesAtOnce)
{
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    const auto all = [](UnicodeStringView) { return true; };
    for (const UnicodeString& name : {UnicodeString(u"BKkasi0"), update}) {
        SCOPED_TRACE(plat::ToUtf8(name));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            plat::EndAfterNextLink();
            (void)sx::LockSharedFile(name, 3, 1);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), plat::kEndedAfterLink) << "ended right after the link";
        const fs::path lock = LockFolderPath() / (plat::ToUtf8(name) + "_H.txt");
        ASSERT_TRUE(fs::exists(lock));
        EXPECT_EQ(sx::OtherProcessesOfThisPc().endedLocks, std::set<UnicodeString>{name});
        EXPECT_EQ(sx::ReleaseOwnLocks(all, 3), std::vector<UnicodeString>{name}) << "young, and freed at once";
        EXPECT_FALSE(fs::exists(lock));
        EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty());
    }
}

// A share that does not answer a lock's look is no answer: the lock is
// neither held nor free. The take ends at once, without a pause of its
// wait and without a time-out line, as the lost share, and nothing is kept
// where its create was refused (the name was taken). A look refused for
// another reason (no rights) still counts as held and is waited on.
TEST_F(LockFilesTest, AShareThatDoesNotAnswerIsNoHeldLock)
{
    for (const int err : {ENOTCONN, ESTALE, ECONNABORTED, ETIMEDOUT, EIO}) {
        SCOPED_TRACE(std::string("errno ") + std::to_string(err));
        tree.Write(sx::LockFilePath(u"kidoumenu"), "2\r\n");
        plat::SimulateReadFailure(err);
        boxes.clear();
        const int pausesBefore = tree.pauses;
        EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 1, 1), sx::kLockFileError);
        EXPECT_EQ(tree.pauses, pausesBefore) << "no wait";
        EXPECT_EQ(sx::LastLockError(), err);
        EXPECT_TRUE(sx::LockShareLost(sx::LastLockError()));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(sx::FileErrorReason(err)), UnicodeString::npos);
        int tryErr = 0;
        EXPECT_EQ(sx::TryLockSharedFile(u"kidoumenu", 1, tryErr), sx::kLockFileError);
        EXPECT_EQ(tryErr, err);
        EXPECT_FALSE(sx::LockStandsAsTaken(u"kidoumenu", 1));
        EXPECT_TRUE(sx::KeptLocks().empty());
        EXPECT_FALSE(sx::TakenByThisProcess(u"kidoumenu", 1));
        plat::SimulateReadFailure(0);
        EXPECT_EQ(LockBytes(u"kidoumenu"), "2\r\n");
    }
    EXPECT_EQ(Log(), u"") << "no time-out";

    plat::SimulateReadFailure(EACCES);
    EXPECT_EQ(sx::LockSharedFile(u"kidoumenu", 1, 1), -1);
    plat::SimulateReadFailure(0);
    EXPECT_EQ(tree.pauses, 6) << "a lock that cannot be read is waited on as held";
}

// Set by the tests' refusal of starts: a program asked to end.
bool g_ending = false;

// A lock wait under way ends once the program is asked to end: the check
// after the signal is the last, and its answer the take's; a lock still
// held is refused with no time-out line (the caller says what it gave up).
// So does a kept lock's delete asked again.
TEST_F(LockFilesTest, ALockWaitEndsOnceTheProgramIsAskedToEnd)
{
    g_ending = false;
    plat::SetStartRefusal([] { return g_ending; });
    int signalAtPause = 0; // 0: before the take
    plat::SetPauseHook([&](int ms) {
        ++tree.pauses;
        tree.pausedMs += ms;
        if (tree.pauses == signalAtPause)
            g_ending = true;
    });
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    struct Case {
        const char16_t* name;
        int signalAt; // the pause the signal comes in; 0 before the take
        bool releasedBeforeLastCheck;
        int pauses, result;
        const char* what;
    };
    const Case cases[] = {
        {u"kidoumenu", 0, false, 0, -1, "asked to end before the take: one check"},
        {u"kidoumenu", 2, false, 2, -1, "during the second pause: one check more"},
        {u"kidoumenu", 2, true, 2, 1, "the last check finds it free"},
        {update.c_str(), 0, false, 0, -1, "an update lock, asked again within milliseconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ending = false;
        tree.pauses = 0;
        signalAtPause = c.signalAt;
        g_ending = c.signalAt == 0;
        auto holder = std::make_unique<Holder>(UnicodeString(c.name), 2);
        ASSERT_EQ(holder->TakeResult(), 1);
        if (c.releasedBeforeLastCheck)
            sx::Ui().lockWaitMark = [&](bool visible) {
                if (visible && g_ending && holder) {
                    EXPECT_EQ(holder->Release(), 0);
                }
            };
        EXPECT_EQ(sx::LockSharedFile(c.name, 1, 1), c.result);
        EXPECT_EQ(tree.pauses, c.pauses);
        EXPECT_EQ(sx::LockWaitEndedByClose(), c.result == -1);
        EXPECT_EQ(sx::LastLockRefused(), c.result == -1 ? UnicodeString(c.name) : UnicodeString());
        sx::Ui().lockWaitMark = {};
        if (c.result == 1)
            EXPECT_EQ(sx::LockSharedFile(c.name, 1, 9), 0);
        else
            EXPECT_EQ(holder->Release(), 0);
        holder.reset();
    }
    EXPECT_EQ(Log(), u"") << "no time-out line";

    // A kept lock's delete refused for a moment: one try more once asked to end.
    g_ending = false;
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 1, 1), 1);
    plat::SimulateDeleteFailure(EBUSY);
    g_ending = true;
    tree.pauses = 0;
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 1, 9), 0);
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{u"BKkasi0"});
    plat::SimulateDeleteFailure(0);
    sx::ReleaseKeptLocks();
    EXPECT_TRUE(sx::KeptLocks().empty());
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    plat::SetStartRefusal(nullptr);
}

// This process's own kept lock, which the server will not let be replaced
// while another client has it open (SMB answers the rename EEXIST): the take
// asks again within the lock wait as for a lock in use, then refuses with
// the words of a file in use, never the server's errno.
TEST_F(LockFilesTest, AReplaceOfTheOwnLockThatTheServerRefusesIsAskedAgainAsALockInUse)
{
    ASSERT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    plat::SimulateDeleteFailure(ENOTCONN);
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
    plat::SimulateDeleteFailure(0);
    ASSERT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{u"BKkasi0"});
    const std::string kept = LockBytes(u"BKkasi0");
    plat::SimulateReplaceRefusal(EEXIST);
    int err = 0;
    EXPECT_EQ(sx::TryLockSharedFile(u"BKkasi0", 3, err), -1);
    EXPECT_EQ(err, plat::kErrFileInUse);

    boxes.clear();
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), sx::kLockFileError);
    EXPECT_EQ(tree.pauses, 6) << "asked again all the wait long";
    EXPECT_EQ(sx::LastLockError(), plat::kErrFileInUse);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(sx::FileErrorReason(plat::kErrFileInUse)), UnicodeString::npos);
    EXPECT_EQ(boxes[0].text.find(u"エラー 17"), UnicodeString::npos);
    EXPECT_EQ(LockBytes(u"BKkasi0"), kept);
    EXPECT_EQ(sx::KeptLocks(), std::vector<UnicodeString>{u"BKkasi0"});

    // Refused for a moment only: had within the wait.
    tree.pauses = 0;
    plat::SimulateReplaceRefusal(EEXIST, 1);
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 1), 1);
    EXPECT_EQ(tree.pauses, 1);
    EXPECT_EQ(sx::LockSharedFile(u"BKkasi0", 3, 9), 0);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    EXPECT_TRUE(sx::KeptLocks().empty());
}

} // namespace
