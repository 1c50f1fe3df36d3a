/*
 * Follows a program from its command line to its end: parsing the start parameters, checking the
 * menu number, calling other programs, registering in the running menu register and leaving it
 * again. The first tests work without the program fixture and set process-wide hooks themselves,
 * so they also have to clear them. The ProgramStartUpTest cases run as terminal 2 and mostly write
 * the system settings first, since CommonStartUp takes the lock mode and wait from there before it
 * registers. Ends that skip the close are played in child processes, and the parent then looks at
 * the register they left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/PcProcesses.h"
#include "common/testing/ProgramFixture.h"
#include "platform/testing/TempTree.h"

namespace {

// The number is read up to the first character that is no digit, and the mode word counts only
// after a blank: "49kt" gives 49 and no mode, "49 kt" gives 49 and "kt". Text without a leading
// number gives 0, and a minus sign is kept.
TEST(ProgramStartTest, StartParamsFollowTheLeadingIntegerAndBlanks)
{
    struct Case {
        const char16_t* line;
        int number;
        const char16_t* mode;
    } cases[] = {
        {u"49", 49, u""},          {u"049", 49, u""}, {u"49kt", 49, u""}, {u"49 kt", 49, u"kt"}, {u"23 0 ", 23, u"0"},
        {u"  53   co", 53, u"co"}, {u"kt", 0, u""},   {u"", 0, u""},      {u"-1", -1, u""},
    };
    // Each failure prints the command line it came from, as the loop alone would not tell which
    // case broke.
    for (const auto& c : cases) {
        const auto p = sx::ParseStartParams(c.line);
        EXPECT_EQ(p.menuArgument, c.number) << plat::ToUtf8(c.line);
        EXPECT_EQ(p.modeWord, c.mode) << plat::ToUtf8(c.line);
    }
}

TEST(ProgramStartTest, WrongMenuNumberIsRefusedWithTheMessage)
{
    // The hook below writes into this local list, so it must be taken out before the function
    // returns.
    std::vector<UnicodeString> shown;
    sx::Ui().messageBox = [&](UnicodeStringView text, UnicodeStringView, int) {
        shown.emplace_back(text);
        return plat::IDOK;
    };
    // This program's menu number is 53. "053" parses to 53 and passes, while 49 belongs to another
    // menu and is refused with one message.
    sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kkset", 1, u"2026/12/01", u"簡単環境設定"));
    EXPECT_TRUE(sx::CheckMenuArgument(sx::ParseStartParams(u"053")));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(sx::CheckMenuArgument(sx::ParseStartParams(u"49")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"このメニューを単独で起動することはできません！");
    // The hook and the identity are process-wide and would otherwise reach the tests that run
    // after this one.
    sx::Ui().messageBox = nullptr;
    sx::FreeMenuIdentity();
}

// The file name alone leads to the menu number and the mutex name, which is not simply the file
// name: sx41kcounter gets sx41counter. Build 80 appears as 1080 in the tag, and menu 49 is padded
// to three digits as text.
TEST(ProgramStartTest, IdentityComesFromTheProgramTable)
{
    const auto id = sx::MakeIdentity(u"sx41kcounter", 80, u"2019/06/27", u"簡単カウンター");
    EXPECT_EQ(id.buildTag, u"BBLD1080,2019/06/27$");
    EXPECT_EQ(id.menuNumber, 49);
    EXPECT_EQ(id.menuNumberText, u"049");
    EXPECT_EQ(id.mutexName, u"sx41counter");
    EXPECT_TRUE(sx::MakeIdentity(u"sx41kensakumenu", 1, u"", u"").silentSecondStart);
    // A number that has no outside program gives an empty name, not an error.
    EXPECT_EQ(sx::OutsideProgramFile(14), u"sx41school");
    EXPECT_EQ(sx::OutsideProgramFile(2), u"");
}

TEST(ProgramStartTest, MenuCallLogsTheCalleeAndKeepsTheResult)
{
    plat::testing::TempTree tree;
    // The first field of the log settings line matches the menu number given to ReadLogEnv.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"53,x,00001100,3\r\n");
    sx::ReadLogEnv(53);
    std::vector<plat::LaunchRecord> launched;
    // The recorder answers 7 to each start, a value that can be told from both success and a
    // default.
    plat::SetLaunchRecorder(&launched, 7);
    // The result comes back to the caller and is also kept for LastMenuCallResult. The program is
    // named without an ending here, but the log line shows it with .exe.
    EXPECT_EQ(sx::MenuCall(u"sx41kset", u"17", plat::StartMode::Overlay, {0, u"106", u"004"}), 7);
    // The recorder points at the local `launched`, so it is detached before that goes out of
    // scope.
    plat::SetLaunchRecorder(nullptr);
    EXPECT_EQ(sx::LastMenuCallResult(), 7);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].argument, u"17");
    // The comparison covers the whole log, so the call must leave exactly one line. The codes 106
    // and 004 do not appear in it.
    EXPECT_EQ(tree.ReadCp932(sx::DailyLogPath(u"20260410")), u",,,,Shelvixメニューコール,sx41kset.exe,,\r\n");
}

TEST(ProgramStartTest, MenuCallPassesTheLookupAndLogsItsOwnMessage)
{
    plat::testing::TempTree tree;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"1,x,00111100,3\r\n");
    sx::ReadLogEnv(1);
    std::vector<plat::LaunchRecord> launched;
    plat::SetLaunchRecorder(&launched, 0);
    sx::CallLog log{6, u"004", u"007"};
    log.message = u"呼出";
    // The name already ends in .exe and must not get a second one. The lookup rule is handed
    // through to the platform's start unchanged.
    EXPECT_EQ(sx::MenuCall(u"sx41skensaku.exe", u"23", plat::StartMode::Wait, log, plat::ProgramLookup::OwnFolderOnly), 0);
    // A refused name starts nothing and is a failed start, not an exit code.
    EXPECT_EQ(sx::MenuCall(u"../sh", u"23", plat::StartMode::Wait, {}), plat::kStartFailed);
    // The refused call replaces the 0 kept from the call before it, so a caller asking afterwards
    // does not see an old success.
    EXPECT_EQ(sx::LastMenuCallResult(), plat::kStartFailed);
    plat::SetLaunchRecorder(nullptr);
    // Only the first call reached the recorder; the refused name was stopped before any start.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].what, u"sx41skensaku.exe");
    EXPECT_EQ(launched[0].lookup, plat::ProgramLookup::OwnFolderOnly);
    EXPECT_NE(tree.ReadCp932(sx::DailyLogPath(u"20260410")).find(u",004,007,呼出,sx41skensaku.exe"), UnicodeString::npos);
}

// At namespace scope because the refusal check below is a lambda without captures, which could not
// read a local variable.
bool g_ending = false;

TEST(ProgramStartTest, AProgramThatIsEndingCallsNothingAndLogsNoCall)
{
    plat::testing::TempTree tree;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"53,x,00001100,3\r\n");
    sx::ReadLogEnv(53);
    std::vector<plat::LaunchRecord> launched;
    plat::SetLaunchRecorder(&launched, 7);
    g_ending = true;
    plat::SetStartRefusal([] { return g_ending; });
    // The refusal holds in each of the three start modes, including Overlay, which the accepted
    // call further down uses.
    for (plat::StartMode mode : {plat::StartMode::Wait, plat::StartMode::NoWait, plat::StartMode::Overlay})
        EXPECT_EQ(sx::MenuCall(u"sx41school", u"14 4", mode, {0, u"104", u"004"}), plat::kStartFailed);
    EXPECT_EQ(sx::LastMenuCallResult(), plat::kStartFailed);
    // The same call before the end: made and logged.
    g_ending = false;
    EXPECT_EQ(sx::MenuCall(u"sx41school", u"14 4", plat::StartMode::Overlay, {0, u"104", u"004"}), 7);
    // Both hooks are process-wide; a refusal or recorder left behind would change the calls of
    // later tests.
    plat::SetStartRefusal(nullptr);
    plat::SetLaunchRecorder(nullptr);
    // One start and one log line remain after four calls, so the three refused ones left no trace
    // in either place.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(tree.ReadCp932(sx::DailyLogPath(u"20260410")), u",,,,Shelvixメニューコール,sx41school.exe,,\r\n");
}

// Gives the start-up tests a menu identity, number 53, and a terminal settings file that makes
// this PC terminal 2.
class ProgramStartUpTest : public sx::testing::ProgramFixture {
protected:
    ProgramStartUpTest()
    {
        UseIdentity(sx::MakeIdentity(u"sx41kkset", 1, u"2026/12/01", u"簡単設定"));
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,2\r\n"); // terminal 2
    }
    // The lock file holds the number of the terminal that owns it, so its text tells whose lock it
    // is.
    UnicodeString RegisterLock() const { return tree.ReadCp932(sx::LockFilePath(u"kidoumenu")); }
    // The program entry as the program runs it, without its single-instance guard.
    static int RunEntry(const std::function<int()>& body)
    {
        // Clearing the mutex name switches the single-instance guard off, so several entries can
        // be run one after another.
        sx::MenuIdentity identity = sx::MakeIdentity(u"sx41kkset", 1, u"2026/12/01", u"簡単設定");
        identity.mutexName.clear();
        // The entry takes main's arguments, so the name is a writable array and the list ends with
        // a null pointer.
        char name[] = "sx41kkset";
        char* argv[] = {name, nullptr};
        return sx::RunProgramEntry(identity, 1, argv, body);
    }
};

// Terminal 5 holds the register lock. The start gives up after waiting, stays unregistered and
// leaves both the lock and the register as they were.
TEST_F(ProgramStartUpTest, AStartInLockModeThreeLeavesAnotherTerminalsRegisterLock)
{
    // The line with key 3 carries the lock mode and then the wait: here mode 3 and wait 2.
    tree.WriteCp932(sx::kSystemSettingsPath, u"1,0\r\n3,3,2\r\n");
    HoldLock(u"kidoumenu", 5);

    sx::CommonStartUp(sx::ParseStartParams(u"53"));
    EXPECT_EQ(sx::Locking().mode, 3) << "read before the register";
    EXPECT_EQ(sx::Locking().wait, 2);
    EXPECT_EQ(sx::CurrentStart().registerResult, -999);
    EXPECT_FALSE(sx::CurrentStart().registered);
    // A wait of 2 gives three pauses: one more than the setting.
    EXPECT_EQ(tree.pauses, 3) << "it waited for the lock as the mode says";
    EXPECT_EQ(RegisterLock(), u"5\r\n");
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(2)));

    // The close of a program that never registered must not release the lock either, since it
    // belongs to terminal 5.
    sx::CommonClose();
    EXPECT_EQ(RegisterLock(), u"5\r\n");
    EXPECT_EQ(sx::SystemEnv().lockMode, 0) << "the program's own reading of the settings comes later";
}

// A program of this PC killed while it held a lock leaves it: the next
// start of any program frees it at once, before its own register's take, so
// the register is not held up; a lending lock stays for the lending
// programs' starts, which mend what it guarded, and another PC's young lock
// of the same number (no record of this PC names it) stays too. A killed
// program's register line goes, and with it its record.
TEST_F(ProgramStartUpTest, AStartFreesWhatThisPcsKilledProgramsLeftBeforeItsFirstTake)
{
    tree.WriteCp932(sx::kSystemSettingsPath, u"1,0\r\n3,3,2\r\n");
    // The settings file is not read until CommonStartUp, but the locks below are prepared before
    // that, so the mode is set by hand.
    sx::Locking().mode = 3;
    ASSERT_TRUE(pc_test::KillProgramHolding({u"sx41kset", u"Shelvix設定", 2, {}}));
    ASSERT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(2)), u"17,Shelvix設定\r\n");
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"kidoumenu", 2));
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"BKkasi0", 2));
    // Made by hand, so no record of this PC names it. The number 2 inside is the same as ours,
    // which shows that the number alone does not make a lock ours to free.
    HoldLock(u"school", 2);

    sx::CommonStartUp(sx::ParseStartParams(u"53"));
    EXPECT_TRUE(sx::CurrentStart().registered);
    // No pause means that the dead program's lock was gone before the register's own take, not
    // waited out.
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kidoumenu")));
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"school")));
    EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(2)), u"53,簡単設定\r\n");
    // The records are counted by their .rec ending, because other files may stand in the same
    // folder.
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.DriveC() / "SX41LENV" / "HAITA"))
        records += entry.path().extension() == ".rec" ? 1 : 0;
    EXPECT_EQ(records, 2) << "this process's, and the one naming the lending lock, for the lending start";
}

// With nobody else holding the lock, mode 1 takes it, writes the line and releases it, without a
// pause.
TEST_F(ProgramStartUpTest, TheRegisterAtStartIsLockedAsTheModeSays)
{
    tree.WriteCp932(sx::kSystemSettingsPath, u"3,1,7\r\n");
    sx::CommonStartUp(sx::ParseStartParams(u"53"));
    EXPECT_EQ(sx::Locking().mode, 1);
    EXPECT_EQ(sx::Locking().wait, 7);
    EXPECT_TRUE(sx::CurrentStart().registered);
    EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(2)), u"53,簡単設定\r\n");
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kidoumenu")));
    EXPECT_EQ(tree.pauses, 0);
}

TEST_F(ProgramStartUpTest, WithoutALockLineTheStartKeepsModeZeroAndTouchesNoForeignLock)
{
    // The first round writes no settings file at all; the second has one with keys 1 and 4 but no
    // key 3. Both must end in mode 0.
    for (const char16_t* settings : {u"", u"1,0\r\n4,0,10\r\n"}) {
        if (*settings)
            tree.WriteCp932(sx::kSystemSettingsPath, settings);
        HoldLock(u"kidoumenu", 5);
        sx::CommonStartUp(sx::ParseStartParams(u"53"));
        EXPECT_EQ(sx::Locking().mode, 0);
        EXPECT_TRUE(sx::CurrentStart().registered);
        // Registering succeeds although the lock stands, because mode 0 neither waits for it nor
        // looks to remove it.
        EXPECT_EQ(RegisterLock(), u"5\r\n") << "another terminal's lock is not touched";
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramStartUpTest, TheEntryReturnsTheBodysExitCode)
{
    EXPECT_EQ(RunEntry([] { return 7; }), 7);
    EXPECT_EQ(RunEntry([] { return 0; }), 0);
    // An exception that leaves the body becomes exit code 1 and one box with its text. The return
    // type is spelled out because a body that only throws would be taken as returning nothing.
    EXPECT_EQ(RunEntry([]() -> int { throw std::runtime_error("broken"); }), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"broken");
}

// A program that ends inside its body without its close: the forms layer
// ends by quick_exit when the X server has gone away. Each case runs in a
// child process that ends so; the register is read after it.
TEST_F(ProgramStartUpTest, AnEndWithoutTheCloseTakesTheLineOutOfTheRegisterOnce)
{
    // The fast style forks the child from this process without starting the binary again, so it
    // inherits the tree, the identity and the captured variables of the case.
    GTEST_FLAG_SET(death_test_style, "fast");
    const UnicodeString registerPath = sx::RunningMenuRegisterPath(2);
    // Plays another start that registered the same menu after ours left. The line looks like our
    // own, so a removal made twice would take it out.
    const auto putLineBack = [&] { tree.WriteCp932(registerPath, u"53,簡単設定\r\n"); };
    struct Case {
        const char* what;
        std::function<void()> body; // runs inside RunProgramEntry
        bool endsInside;            // quick_exit inside the body, else after the entry returned
        const char16_t* left;       // the register afterwards
    };
    // The expected register shows who owns the line at the end: empty when the program still has
    // to remove it, and the put-back line when its own was already gone or never written.
    const Case cases[] = {
        {"the display goes away while the program runs", [] { sx::CommonStartUp(sx::ParseStartParams(u"53")); }, true,
         u""},
        {"after the close (a second remove would take a new line)",
         [&] {
             sx::CommonStartUp(sx::ParseStartParams(u"53"));
             sx::CommonClose();
             putLineBack();
         },
         true, u"53,簡単設定\r\n"},
        {"after a hand-over that failed and registered again",
         [] {
             // The line is taken out and written again, so the mark has to be set anew for the end
             // to remove the second line.
             sx::CommonStartUp(sx::ParseStartParams(u"53"));
             sx::UnregisterMenu();
             sx::CurrentStart().registered = sx::RegisterRunningMenu(2, 53, sx::RegisterAdd) == 0;
         },
         true, u""},
        {"a start that did not register touches nothing",
         [&] {
             putLineBack();
             sx::CurrentStart().registered = false;
         },
         true, u"53,簡単設定\r\n"},
        {"a close of the program's own that leaves the mark set, then a normal end",
         [&] {
             // The line is removed directly and the mark stays set. The entry's normal return must
             // not take that mark as a reason to remove once more.
             sx::CommonStartUp(sx::ParseStartParams(u"53"));
             sx::RegisterRunningMenu(2, 53, sx::RegisterRemove);
             putLineBack();
         },
         false, u"53,簡単設定\r\n"},
        {"an exception that reaches the entry",
         []() {
             sx::CommonStartUp(sx::ParseStartParams(u"53"));
             throw std::runtime_error("broken");
         },
         false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parent empties the register before each child, so nothing from the previous case is
        // read as a result.
        tree.WriteCp932(registerPath, u"");
        EXPECT_EXIT(
            {
                RunEntry([&] {
                    c.body();
                    // quick_exit runs no destructors and no atexit handlers, so the removal cannot
                    // depend on either. Cases that do not end here leave with the same code 1
                    // after the entry has returned.
                    if (c.endsInside)
                        std::quick_exit(1);
                    return 0;
                });
                std::quick_exit(1);
            },
            ::testing::ExitedWithCode(1), "");
        // The child has ended by now, and its changes are seen through the file; its memory was
        // separate from the parent's.
        EXPECT_EQ(tree.ReadCp932(registerPath), c.left);
    }
}

TEST_F(ProgramStartUpTest, AnEndWithoutTheCloseShowsNoBoxAndKeepsARegisterItCannotRead)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The same register that the program knows as terminal 2's, but as a path of the host, since
    // mkfifo and lstat need one.
    const std::filesystem::path file = tree.DataRoot() / "SHELVXGYO" / "KIDOU41" / "kidoumenu2.txt";
    EXPECT_EXIT(
        {
            RunEntry([&] {
                sx::CommonStartUp(sx::ParseStartParams(u"53"));
                // A box now would wait on a display that is gone.
                sx::Ui().messageBox = [](UnicodeStringView, UnicodeStringView, int) -> int { std::_Exit(3); };
                // The register is swapped for a pipe after the start wrote its line. A pipe has no
                // content to read back, and opening it plainly would wait for a writer, so the end
                // must neither hang on it nor replace it.
                std::filesystem::remove(file);
                if (::mkfifo(file.c_str(), 0666) != 0)
                    std::_Exit(4);
                // The exit codes tell the outcomes apart: 1 is the expected end, 3 means a box was
                // shown and 4 that the pipe could not be made.
                std::quick_exit(1);
                return 0;
            });
        },
        ::testing::ExitedWithCode(1), "");
    // lstat looks at the entry itself. If the end had saved a new register under this name, the
    // entry would be an ordinary file.
    struct stat st = {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "nothing is saved over what could not be read";
}

} // namespace
