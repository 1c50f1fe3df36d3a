/*
 * Checks the register of running menus, one text file for each terminal with a line of menu number
 * and title for each program. Adding and removing go through RegisterRunningMenu, which takes the
 * kidoumenu lock as the lock mode demands, rewrites the file and releases the lock. The later
 * tests check TerminalNumberInUseElsewhere, which holds the register lines and standing locks
 * against this PC's own records, and the notice built from its answer. Return values need care:
 * -999 means the lock was not obtained, while 0 also comes back when the file could not be written
 * and a box was shown.
 */
#include "common/RunningMenuRegister.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "common/MenuIdentity.h"
#include "common/UiHooks.h"
#include "common/testing/PcProcesses.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

namespace fs = std::filesystem;

// Register returns raw bytes, so expected text has to be turned into CP932 before comparing.
std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

// Sets up the desk program, menu 49, in lock mode 1 with a wait of 5, and replaces the waiting
// mark with one that shows nothing.
class RunningMenuRegisterTest : public sx::testing::ProgramFixture {
protected:
    RunningMenuRegisterTest()
    {
        UseIdentity(sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
        SetLocking(1, 5);
        sx::Ui().lockWaitMark = [](bool) {};
    }

    std::string Register(int terminal) const { return tree.Read(sx::RunningMenuRegisterPath(terminal)); }
    // Tells whether a call left any lock or helper file behind, not only the register's own lock.
    bool LockFolderEmpty() const { return tree.LockFolderEntries().empty(); }
};

// The terminal number goes into the name without padding, and 0 is a number like the others.
TEST_F(RunningMenuRegisterTest, RegisterFileName)
{
    EXPECT_EQ(sx::RunningMenuRegisterPath(0), u"\\SHELVXGYO\\KIDOU41\\kidoumenu0.txt");
    EXPECT_EQ(sx::RunningMenuRegisterPath(12), u"\\SHELVXGYO\\KIDOU41\\kidoumenu12.txt");
}

class RegisterInEveryModeTest : public RunningMenuRegisterTest, public ::testing::WithParamInterface<int> {};

TEST_P(RegisterInEveryModeTest, DeskOnTerminal2AddsItsLineAndRemovesIt)
{
    // Replaces the mode 1 that the fixture's constructor set; the wait of 5 remains.
    sx::Locking().mode = GetParam();
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    // The title in the line comes from the identity, while terminal and menu number come from the
    // call.
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
    EXPECT_TRUE(LockFolderEmpty()) << "released at the end";

    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), 0);
    EXPECT_TRUE(tree.Exists(sx::RunningMenuRegisterPath(2))) << "an empty register stays";
    EXPECT_EQ(Register(2), "");
    EXPECT_TRUE(LockFolderEmpty());
    // The line goes to the given terminal only; no register appears for terminal 0.
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_TRUE(boxes.empty());
}

// The visible result is the same in modes 0 to 3 as long as nobody else holds the lock.
INSTANTIATE_TEST_SUITE_P(RunningMenuLockModes, RegisterInEveryModeTest, ::testing::Values(0, 1, 2, 3));

// An add first drops the old lines of its menu and then appends one at the end, which is why 49
// moves behind 53. Lines are matched by the number in the first field: "049" counts as 49, but the
// memo line has its 49 in the second field and stays.
TEST_F(RunningMenuRegisterTest, CrashLeftoversOfOneMenuBecomeOneLineThenNone)
{
    tree.WriteCp932(sx::RunningMenuRegisterPath(2),
                    u"49,簡単カウンター\r\n17,簡単環境設定\r\nメモ,49\r\n049,簡単カウンター\r\n53,簡単設定\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(Register(2), Cp932(u"17,簡単環境設定\r\nメモ,49\r\n53,簡単設定\r\n49,簡単カウンター\r\n"));
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), 0);
    EXPECT_EQ(Register(2), Cp932(u"17,簡単環境設定\r\nメモ,49\r\n53,簡単設定\r\n"));
}

TEST_F(RunningMenuRegisterTest, ARegisterCutByANulIsReportedAndLeftAsItWas)
{
    // The length is given because the NULs would otherwise end the string at once. The lines
    // behind them are what a rewrite from the cut text would lose.
    const std::string damaged = Cp932(u"49,簡単カウンター\r\n") + std::string("\0\0\0\0", 4) +
                                Cp932(u"17,簡単環境設定\r\n53,簡単設定\r\n");
    tree.Write(sx::RunningMenuRegisterPath(2), damaged);
    // The removal goes first: its line stands before the NULs, so it could be found and taken out
    // if the damage went unnoticed.
    for (int action : {sx::RegisterRemove, sx::RegisterAdd}) {
        boxes.clear();
        // The call still answers 0; the box is the only sign that the register was not changed.
        EXPECT_EQ(sx::RegisterRunningMenu(2, 49, action), 0);
        EXPECT_EQ(Register(2), damaged) << "nothing rewritten from the cut text";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(u"壊れている"), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        EXPECT_TRUE(LockFolderEmpty());
    }
}

TEST_F(RunningMenuRegisterTest, ForeignRegisterLockLeavesEverythingAsItWas)
{
    tree.WriteCp932(sx::RunningMenuRegisterPath(2), u"17,簡単環境設定\r\n");
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"5\r\n");
    // The lock names terminal 5, so terminal 2 gives up with -999 and writes nothing.
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), -999);
    // The wait of 5 from the fixture gives six pauses, one more than the setting.
    EXPECT_EQ(tree.pauses, 6);
    EXPECT_EQ(Register(2), Cp932(u"17,簡単環境設定\r\n"));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"kidoumenu")), "5\r\n") << "a lock not taken is not released";
}

TEST_F(RunningMenuRegisterTest, LockModeZeroCreatesNoLockAndTouchesNone)
{
    // In mode 0 the register is rewritten without a lock, so a lock file found there has no say,
    // whichever terminal it names.
    sx::Locking().mode = 0;
    // This terminal's number, left by an earlier mode: its PC's next start frees it.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"2\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(tree.pauses, 0) << "mode 0 does not wait for the lock";
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"kidoumenu")), "2\r\n");

    // Another terminal's lock (that terminal runs in a locking mode) stays.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"5\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), 0);
    EXPECT_EQ(Register(2), "");
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"kidoumenu")), "5\r\n");
}

TEST_F(RunningMenuRegisterTest, MissingRegisterFolderShowsTheFileErrorAndReleases)
{
    // With the folder gone, the file cannot be written. The lock was already taken by then, so the
    // error path has to release it as well.
    fs::remove_all(tree.DataRoot() / "SHELVXGYO" / "KIDOU41");
    // A failed write still gives 0, so a caller cannot tell it from success by the result.
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"kidoumenu2.txt"), UnicodeString::npos);
    EXPECT_TRUE(LockFolderEmpty());
}

TEST_F(RunningMenuRegisterTest, TheLockOwnerIsTheCallersChoice)
{
    // This process holds the lock as owner 0: taken again as its own, and
    // released; the register written is still terminal 2's.
    ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 0, 1), 1);
    sx::RegisterOptions options;
    // Only the lock's owner changes with this option; the register path still follows the terminal
    // number of the call.
    options.lockOwner = 0;
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd, options), 0);
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
    EXPECT_TRUE(LockFolderEmpty());

    // By default the terminal owns the lock, so owner 0's lock is foreign to terminal 2.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"0\r\n");
    // Owner 0 and terminal 2 do not match, so the line written above cannot be removed and stays.
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), -999);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
}

// With readOnlyDriveAnswers set, a write-protected drive gives -1 before any lock or register file
// is made, and no box is shown.
TEST_F(RunningMenuRegisterTest, AWriteProtectedDriveWritesNothingWhenAsked)
{
    sx::Locking().readOnlyDrive = true;
    sx::RegisterOptions options;
    options.readOnlyDriveAnswers = true;
    // The answer must not depend on locking: mode 0 takes no lock at all and still has to give -1.
    for (int mode : {0, 1, 3}) {
        sx::Locking().mode = mode;
        EXPECT_EQ(sx::RegisterRunningMenu(2, 1, sx::RegisterAdd, options), -1) << mode;
        EXPECT_EQ(sx::RegisterRunningMenu(2, 1, sx::RegisterRemove, options), -1) << mode;
    }
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(2)));
    EXPECT_TRUE(LockFolderEmpty());
    EXPECT_TRUE(boxes.empty());

    // Without the option the lock layer's short-cut alone applies and the line is written.
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
}

TEST_F(RunningMenuRegisterTest, TerminalsKeepSeparateRegisters)
{
    // The title of the line follows the identity, so it is changed before the first add.
    sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kkset", 1, u"2026/04/01", u"簡単設定"));
    EXPECT_EQ(sx::RegisterRunningMenu(1, 53, sx::RegisterAdd), 0);
    EXPECT_EQ(sx::RegisterRunningMenu(2, 53, sx::RegisterAdd), 0);
    // Removing menu 53 from terminal 1 leaves the same line in terminal 2's register.
    EXPECT_EQ(sx::RegisterRunningMenu(1, 53, sx::RegisterRemove), 0);
    EXPECT_EQ(Register(1), "");
    EXPECT_EQ(Register(2), Cp932(u"53,簡単設定\r\n"));
}

// What a desk's start tells of its terminal number, by the register lines
// and the locks of the number that stand: a line no record of this PC names
// is another PC's or a leftover, and the notice says both and where each is
// mended; only a young lock that no program of this PC took proves another
// PC at work; this PC's own programs, live or ended, are no other PC.
TEST_F(RunningMenuRegisterTest, TheNoticeOfTheNumberInUseTellsWhatTheRegisterAndTheLocksProve)
{
    using pc_test::LiveProgram;
    using pc_test::ProgramPlan;
    // The outcome each case expects: no notice, a line whose origin cannot be told, or proof of
    // another PC.
    enum class Told { Nothing, LineOfOtherPcOrLeftover, OtherPcAtWork };
    struct Case {
        const char* what;
        const char16_t* byHand;          // register lines left before the start; nullptr: none
        std::vector<ProgramPlan> live;   // programs running meanwhile
        std::vector<ProgramPlan> killed; // programs of this PC killed before the start
        const char16_t* oldLock;         // a lock of the number no record names, older than a live take
        Told told;
        std::vector<UnicodeString> menus, locks;
    };
    // A program given this folder keeps its records outside this tree's drive C, so this PC finds
    // none for it and it counts as another PC's, although both share the data root.
    const std::string otherPc = (tree.DriveC().parent_path() / "otherpc").string();
    const ProgramPlan launcher{u"sx41kantan", u"簡単起動メニュー", 1, {}};
    // The cases differ in who left a line or lock and whether a record of this PC names it. A
    // foreign line alone is not enough for "at work"; the third case adds the lock BKkasi0, while
    // the last has an old lock and no line and gives no notice.
    const Case cases[] = {
        {"a line left with no launcher", u"43,info\r\n", {}, {}, nullptr, Told::LineOfOtherPcOrLeftover, {u"43,info"}, {}},
        {"a line of the desk left beside a launcher running now", u"49,簡単カウンター\r\n", {launcher}, {}, nullptr,
         Told::LineOfOtherPcOrLeftover, {u"49,簡単カウンター"}, {}},
        {"another PC of the number at work",
         nullptr,
         {{u"sx41kcounter", u"簡単カウンター", 1, {u"BKkasi0"}, otherPc}},
         {},
         nullptr,
         Told::OtherPcAtWork,
         {u"49,簡単カウンター"},
         {u"BKkasi0"}},
        {"another PC of the number, idle", nullptr, {{u"sx41info", u"インフォメーション", 1, {}, otherPc}}, {}, nullptr,
         Told::LineOfOtherPcOrLeftover, {u"43,インフォメーション"}, {}},
        {"this PC's own live programs",
         nullptr,
         {launcher, {u"sx41info", u"インフォメーション", 1, {u"BKkasi0"}}},
         {},
         nullptr,
         Told::Nothing,
         {},
         {}},
        {"this PC's own program, killed", nullptr, {launcher}, {{u"sx41info", u"インフォメーション", 1, {u"BKkasi0"}}},
         nullptr, Told::Nothing, {}, {}},
        {"a lock left before the records were kept", nullptr, {}, {}, u"BKkasi3", Told::Nothing, {}, {}},
    };
    sx::Locking().mode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.byHand)
            tree.WriteCp932(sx::RunningMenuRegisterPath(1), c.byHand);
        // The programs have to stay alive until the look below is done, so they are held here and
        // ended by the clear at the end of the round.
        std::vector<std::unique_ptr<LiveProgram>> live;
        for (const ProgramPlan& plan : c.live) {
            live.push_back(std::make_unique<LiveProgram>(plan));
            ASSERT_TRUE(live.back()->Started());
        }
        for (const ProgramPlan& plan : c.killed)
            ASSERT_TRUE(pc_test::KillProgramHolding(plan));
        // The lock carries the number but has no record. Ageing it by two minutes makes it too old
        // to prove that somebody is working now.
        if (c.oldLock) {
            HoldLock(c.oldLock, 1);
            tree.Age(sx::LockFilePath(c.oldLock), std::chrono::minutes(2));
        }

        // The desk's start: its line, then the look.
        ASSERT_EQ(sx::RegisterRunningMenu(1, 49, sx::RegisterAdd), 0);
        // The desk's own new line is not reported. An older line of menu 49 still is, although the
        // add has just replaced it, as the second and third cases show.
        const sx::NumberInUse found = sx::TerminalNumberInUseElsewhere(1);
        EXPECT_EQ(found.menus, c.menus);
        EXPECT_EQ(found.locks, c.locks);
        EXPECT_FALSE(found.recordNotKept);
        // Found must agree with the lists: false exactly when the case expects no notice.
        EXPECT_EQ(found.Found(), c.told != Told::Nothing);
        const UnicodeString text = sx::NumberInUseMessage(1, found);
        const bool otherPcNamed = text.find(u"別のPCでも使われています") != UnicodeString::npos;
        // The wording is checked only when there is something to tell; for Nothing the text is not
        // looked at.
        switch (c.told) {
        case Told::Nothing: break;
        case Told::LineOfOtherPcOrLeftover:
            // Searching backwards from position 0 can match only at the very start, so this checks
            // how the notice begins. The rest is checked by single phrases.
            EXPECT_EQ(text.rfind(u"端末番号1の起動中のメニューに、このPCで起動していないものがあります。\n起動中のメニュー：" +
                                     c.menus.front() + u"\n",
                                 0),
                      0u)
                << plat::ToUtf8(text);
            EXPECT_FALSE(otherPcNamed);
            EXPECT_NE(text.find(u"ランチャーの端末設定"), UnicodeString::npos) << "where another PC's number is set";
            EXPECT_NE(text.find(u"「起動端末管理」"), UnicodeString::npos) << "where a leftover line is cleared";
            break;
        case Told::OtherPcAtWork:
            EXPECT_EQ(text.rfind(u"端末番号1は、別のPCでも使われています。\n起動中のメニュー：49,簡単カウンター\n使用中の排他：BKkasi0\n",
                                 0),
                      0u)
                << plat::ToUtf8(text);
            EXPECT_NE(text.find(u"ランチャーの端末設定"), UnicodeString::npos);
            break;
        }
        // The desk's own add clears the killed program's line, while the line of the launcher,
        // which is still running, stays.
        if (!c.killed.empty()) {
            EXPECT_EQ(Register(1), Cp932(u"1,簡単起動メニュー\r\n49,簡単カウンター\r\n")) << "the killed program's line is gone";
        }

        // The running programs end before the clean-up, which then clears the desk's line, the
        // records, the locks and the register, so the next case starts from nothing.
        live.clear();
        EXPECT_EQ(sx::RegisterRunningMenu(1, 49, sx::RegisterRemove), 0);
        sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 1); // settles the killed program's record
        // Locks that the release did not free, such as one no record names, would be counted in
        // the next case, so they are deleted directly.
        for (const UnicodeString& lock : sx::StandingLocks())
            plat::DeleteFile(sx::LockFilePath(lock));
        plat::DeleteFile(sx::RunningMenuRegisterPath(1));
    }
}

// A register the start could not read proves nothing either way: the notice
// says so, with the file and why; a missing one is no register lines.
TEST_F(RunningMenuRegisterTest, ARegisterThatCannotBeReadIsToldNotTakenAsEmpty)
{
    // Three ways to have no readable register: no file, a folder under its name, and the share
    // gone. Only the first may count as empty.
    enum class Fault { Missing, FolderAtName, ShareLost };
    const Fault cases[] = {Fault::Missing, Fault::FolderAtName, Fault::ShareLost};
    sx::Locking().mode = 3;
    const fs::path file = tree.DataRoot() / "SHELVXGYO" / "KIDOU41" / "kidoumenu1.txt";
    for (const Fault fault : cases) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Removes a file or a folder alike and accepts that there is none, so it clears what the
        // previous round left.
        fs::remove_all(file);
        if (fault == Fault::FolderAtName)
            fs::create_directory(file);
        if (fault == Fault::ShareLost) {
            // The line is written while the share is still there. It must not show up in the
            // answer, since it can no longer be read.
            tree.WriteCp932(sx::RunningMenuRegisterPath(1), u"43,info\r\n");
            tree.LoseShare();
        }
        const sx::NumberInUse found = sx::TerminalNumberInUseElsewhere(1);
        // The share comes back before any check, because a failed assertion leaves the test early
        // and the last check reads the register again.
        if (fault == Fault::ShareLost)
            tree.MountShareAgain();
        // A missing register is an answer, not an error: no error code and nothing to tell.
        if (fault == Fault::Missing) {
            EXPECT_EQ(found.registerError, 0);
            EXPECT_FALSE(found.Found());
            continue;
        }
        EXPECT_NE(found.registerError, 0);
        EXPECT_TRUE(found.menus.empty());
        // An unreadable register makes Found true although no menu is listed, so that the notice
        // is shown at all.
        ASSERT_TRUE(found.Found());
        const UnicodeString text = sx::NumberInUseMessage(1, found);
        EXPECT_NE(text.find(sx::RunningMenuRegisterPath(1)), UnicodeString::npos) << plat::ToUtf8(text);
        EXPECT_NE(text.find(u"確かめられません"), UnicodeString::npos) << plat::ToUtf8(text);
        // The heading about a lost share belongs to that fault only. A folder in the file's place
        // is reported without it, so the check goes both ways.
        EXPECT_EQ(text.find(sx::kLostShareHeading) != UnicodeString::npos, fault == Fault::ShareLost)
            << plat::ToUtf8(text);
        EXPECT_EQ(text.find(u"起動中のメニュー："), UnicodeString::npos) << "no line was read";
        if (fault == Fault::ShareLost) {
            EXPECT_EQ(Register(1), Cp932(u"43,info\r\n")) << "left as it was";
        }
    }
}

} // namespace
