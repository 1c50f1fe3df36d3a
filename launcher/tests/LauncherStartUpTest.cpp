/*
 * Runs the launcher's whole start through RunStartUp, and its end through CloseLauncher, with
 * program starts, message boxes and window changes recorded. A start reads the terminal, school
 * and system settings and the menu list; if these are in order it enters the launcher in the
 * terminal's register, writes the start log and makes the button grid. When a needed file stays
 * missing or cannot be read, the start returns false and must leave neither register line nor
 * grid. Many tests loop over cases in one tree, so they reset files, log and recorders by hand
 * before each start.
 */
#include "launcher/LauncherStartUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/UiHooks.h"
#include "common/testing/PcProcesses.h"
#include "platform/MessageFlags.h"
#include "launcher/TerminalStartLog.h"
#include "launcher/tests/LauncherFixture.h"
#include "platform/Paths.h"
#include "settings/ReadOnlyMarker.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
namespace fs = std::filesystem;

constexpr const char16_t* kSchool = u"1,7\r\n2,北小学校\r\n";
constexpr const char16_t* kSystem = u"1,0\r\n2,0\r\n3,1,5\r\n4,0,10,1,3,2,3,5,6\r\n7,1\r\n";
// The first field of the first line becomes the release label. The line for menu 49 begins with an
// empty field, so its number is the second one.
constexpr const char16_t* kMenus = u"R4.1050,x\r\n,49,簡単カウンター,sx41kcounter.exe,80,e,81,1\r\n";

class LauncherStartUpTest : public LauncherFixture {
protected:
    LauncherStartUpTest()
    {
        // Each entry carries the number of programs started so far. "minimise:0" followed by
        // "restore:1" therefore proves that the program ran between the two.
        hooks.minimise = [this] { window.push_back("minimise:" + std::to_string(launches.size())); };
        hooks.restore = [this] { window.push_back("restore:" + std::to_string(launches.size())); };
        hooks.buttonGrid = [this] { window.push_back("grid"); };
    }
    // Writes what a start cannot do without. The terminal file is left out, so a test that does
    // not call WriteTerminal gets the defaults and the box that announces them.
    void WriteSettings() const
    {
        tree.WriteCp932(sx::kSchoolSettingsPath, kSchool);
        tree.WriteCp932(sx::kSystemSettingsPath, kSystem);
        tree.WriteCp932(sx::kMenuListPath, kMenus);
    }
    void WriteTerminal(UnicodeStringView terminal) const
    {
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1," + UnicodeString(terminal) + u"\r\n");
    }
    // Starts the launcher as if from a command line: no argument is a first start, a number is the
    // menu it was called from.
    bool Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words{"sx41kantan"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The pointers lead into words, so words has to be complete before the first is taken;
        // adding to it later could move the strings and leave argv dangling.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // Has to come before ReadStartParams, which is how the arguments reach RunStartUp.
        plat::SetCommandLine(static_cast<int>(argv.size()), argv.data());
        return RunStartUp(state, menus, sx::ReadStartParams(), hooks);
    }
    UnicodeString Register(int terminal = 0) const { return tree.ReadCp932(sx::RunningMenuRegisterPath(terminal)); }

    LauncherState state;
    MenuList menus;
    StartUpHooks hooks;
    std::vector<std::string> window;
};

TEST_F(LauncherStartUpTest, AFirstStartProbesAStartByAMenuReadsTheMarker)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* marker; // nullptr: none before the start
        int readOnly;
        const char16_t* startLine;
    };
    // An old marker of 1 counts only for a start from a menu. A first start probes the drive again
    // and replaces it, so the same marker gives 0 without an argument and 1 with "49".
    const Case cases[] = {
        {{}, nullptr, 0, u",1,101,002,メニュー起動,0,"},
        {{}, "1\r\n", 0, u",1,101,002,メニュー起動,0,"}, // the probe finds the drive writable
        {{"49"}, nullptr, 0, u",1,101,002,メニュー起動,49,"},
        {{"49"}, "1\r\n", 1, u",1,101,002,メニュー起動,49,"},
    };
    for (const Case& c : cases) {
        WriteSettings();
        WriteTerminal(u"3");
        fs::remove(plat::ResolvePath(sx::kReadOnlyProbePath));
        fs::remove(plat::ResolvePath(sx::kReadOnlyMarkerPath));
        fs::remove(plat::ResolvePath(kTerminalStartLogPath));
        fs::remove(plat::ResolvePath(sx::RunningMenuRegisterPath(3)));
        // The day's log is emptied so that Logged can be met only by lines of this case.
        tree.Write(sx::DailyLogPath(u"20260410"), "");
        if (c.marker)
            tree.Write(sx::kReadOnlyMarkerPath, c.marker);
        state = {};
        ASSERT_TRUE(Start(c.arguments));
        const std::string label = c.arguments.empty() ? "first start" : c.arguments[0];
        EXPECT_EQ(state.callerMenu, c.arguments.empty() ? 0 : 49) << label;
        EXPECT_EQ(state.readOnlyDrive, c.readOnly) << label;
        EXPECT_EQ(sx::Locking().readOnlyDrive, c.readOnly == 1) << label;
        // The probe file appears exactly when no menu is named; a start from a menu must not write
        // it.
        EXPECT_EQ(tree.Exists(sx::kReadOnlyProbePath), c.arguments.empty()) << label;
        EXPECT_TRUE(Logged(c.startLine)) << label << " " << plat::ToUtf8(Log());
        EXPECT_EQ(sx::CurrentStart().terminalResult, 0);
        // On a read-only drive the start still succeeds, but it writes neither the register nor
        // the start log, and registerResult stays at -1.
        if (c.readOnly) {
            EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(3))) << label;
            EXPECT_FALSE(tree.Exists(kTerminalStartLogPath)) << label;
            EXPECT_EQ(sx::CurrentStart().registerResult, -1);
        } else {
            EXPECT_EQ(Register(3), u"1,簡単起動メニュー\r\n") << label;
            EXPECT_EQ(tree.Read(kTerminalStartLogPath), "090503,3,1\r\n") << label;
            EXPECT_TRUE(sx::CurrentStart().registered);
        }
        EXPECT_TRUE(boxes.empty()) << label;
        // The grid alone: with every file there, no settings program has to run and the window is
        // not minimised.
        EXPECT_EQ(window, std::vector<std::string>{"grid"});
        window.clear();
    }
}

TEST_F(LauncherStartUpTest, WithoutATerminalFileTheMainTerminalStartsWithTheDefaults)
{
    WriteSettings();
    // The terminal file can be replaced by defaults, so the start goes on, unlike with a missing
    // school or system file.
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath),
              Lines({u"1,0", u"2,1", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kTerminalCreatedMessage);
    EXPECT_TRUE(Logged(u",1,002,501,"));
    // The default file gives terminal 0, so the launcher's line belongs in that terminal's
    // register.
    EXPECT_EQ(Register(0), u"1,簡単起動メニュー\r\n");
    EXPECT_EQ(menus.releaseLabel, u"R4.1050");
}

// A settings file the launcher cannot do without: its program is started
// once, waited for with the window minimised, and a second failure ends the
// start before anything is registered.
TEST_F(LauncherStartUpTest, AMissingSchoolOrSystemFileStartsItsProgramOnce)
{
    struct Case {
        const char16_t* missing;
        const char16_t* program;
        const char16_t* argument;
        const char16_t* message;
        std::vector<const char16_t*> lines;
    };
    // The expected log lines stand in the order they must be written: file missing, program
    // called, then the failure with -1 for the school and -2 for the system settings.
    const Case cases[] = {
        {sx::kSchoolSettingsPath, u"sx41school.exe", u"14 0", kSchoolMissingMessage,
         {u",1,102,605,設定ファイル不在,school41.csv,", u",1,103,201,学校設定,コール,",
          u",1,104,901,学校設定・失敗,-1,"}},
        {sx::kSystemSettingsPath, u"sx41system.exe", u"15 0", kSystemMissingMessage,
         {u",1,105,605,設定ファイル不在,wsystem41.csv,", u",1,106,201,システム設定,コール,",
          u",1,107,902,システム設定・失敗,-2,"}},
    };
    for (const Case& c : cases) {
        WriteSettings();
        fs::remove(plat::ResolvePath(c.missing));
        fs::remove(plat::ResolvePath(sx::RunningMenuRegisterPath(0)));
        tree.Write(sx::DailyLogPath(u"20260410"), "");
        launches.clear();
        boxes.clear();
        window.clear();
        state = {};

        // The recorder only notes the program and writes no file, so the file is still missing
        // when the launcher looks again. That second miss must end the start without another call.
        EXPECT_FALSE(Start({})) << plat::ToUtf8(c.program);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].what, c.program);
        EXPECT_EQ(launches[0].argument, c.argument);
        EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
        EXPECT_EQ(window, (std::vector<std::string>{"minimise:0", "restore:1"}));
        // The first case also creates the terminal file and shows a box for it, so the number of
        // boxes differs between the cases and only the last one is compared.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.message);
        const UnicodeString log = Log();
        std::size_t at = 0;
        for (const char16_t* line : c.lines) {
            // Each search begins where the last line was found, so a line written too early is not
            // accepted. Once one is missing, the ones after it fail as well.
            at = log.find(line, at);
            EXPECT_NE(at, UnicodeString::npos) << plat::ToUtf8(line) << "\n" << plat::ToUtf8(log);
        }
        EXPECT_FALSE(Logged(u"Shelvixメニューコール")) << "the call is logged by the lines before it";
        EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
        EXPECT_FALSE(tree.Exists(kTerminalStartLogPath));
        // 008 is the line CloseLauncher writes at the end, and a start that failed must not log
        // one.
        EXPECT_FALSE(Logged(u",008,"));
    }
}

// A settings file or the menu list that is there but cannot be read (the
// share not answering, a folder in its place) is not missing: its error is
// shown, the lost share in the lost share's words, no settings program is
// started and no download offered, and the start ends.
TEST_F(LauncherStartUpTest, AFileThatCannotBeReadIsToldAndNothingIsStartedForIt)
{
    struct Case {
        const char16_t* path;
        bool shareLost;
        const char16_t* box;
        const char16_t* logged; // when the log can be written
    };
    // Every unreadable file gives -9, apart from the -1 and -2 of missing ones. The lost share has
    // no expected log line, because the log cannot be written then either.
    const Case cases[] = {
        {sx::kSchoolSettingsPath, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",1,104,901,学校設定・失敗,-9,"},
        {sx::kSystemSettingsPath, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",1,107,902,システム設定・失敗,-9,"},
        {sx::kMenuListPath, false,
         u"ファイル \"\\SX41\\Menu\\sx41menulist.csv\" を開けません。\n同じ名前のフォルダーがあります。",
         u",1,108,804,メニュー一覧リード・失敗,-9,"},
        {sx::kSchoolSettingsPath, true,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.box));
        WriteSettings();
        // Gives the terminal file as well, so that no box about newly made defaults mixes with the
        // boxes checked below.
        WriteTerminal(u"0");
        fs::remove(plat::ResolvePath(sx::RunningMenuRegisterPath(0)));
        tree.Write(sx::DailyLogPath(u"20260410"), "");
        const fs::path file = plat::ResolvePath(c.path);
        if (c.shareLost) {
            tree.LoseShare();
        } else {
            // Puts a folder in the file's place: the name exists, but opening it as a file fails.
            fs::remove(file);
            fs::create_directories(file);
        }
        launches.clear();
        boxes.clear();
        window.clear();
        state = {};

        EXPECT_FALSE(Start({"49"}));
        // Gives the share back as soon as the start has returned, so that the checks and the
        // clean-up below meet a tree that answers. For the other cases it changes nothing.
        plat::SimulateHeldRootLost(false);
        EXPECT_TRUE(launches.empty()) << "started " << plat::ToUtf8(launches.front().what);
        EXPECT_TRUE(window.empty()) << "minimised for a start not made, or the grid made";
        // Looks through all boxes, since the expected one need not be the only one.
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == c.box; }));
        // "Not found" and "download" are the words for a missing file. Here they would send the
        // user to replace a file that is there.
        for (const auto& b : boxes) {
            EXPECT_EQ(b.text.find(u"見つかりません"), UnicodeString::npos) << plat::ToUtf8(b.text);
            EXPECT_EQ(b.text.find(u"ダウンロード"), UnicodeString::npos) << plat::ToUtf8(b.text);
        }
        if (c.logged)
            EXPECT_TRUE(Logged(c.logged)) << plat::ToUtf8(Log());
        EXPECT_FALSE(Logged(u",201,")) << "a settings program was called";
        EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
        // Removes the folder put in the file's place, or the next round's WriteSettings could not
        // write a file there.
        fs::remove_all(file);
    }
}

// Set while a termination signal has come; the forms layer refuses every
// start from then on, and so does this stand-in of it.
bool g_signalled = false;

// A signal under the box that announces a start of the school or system
// settings program or the download page of the menu list: nothing is
// started or opened, no call is logged, and the start ends as when the
// program or the page did not help.
TEST_F(LauncherStartUpTest, ASignalUnderAHandOverBoxStartsNothingAndEndsTheStart)
{
    struct Case {
        const char16_t* missing;
        const char16_t* box;
        const char16_t* failure;
    };
    // Kept in a variable because the case table holds a pointer into its text, which has to stay
    // valid through the loop.
    const UnicodeString downloadBox = MenuListDownloadMessage();
    const Case cases[] = {
        {sx::kSchoolSettingsPath, kSchoolMissingMessage, u",1,104,901,学校設定・失敗,-1,"},
        {sx::kSystemSettingsPath, kSystemMissingMessage, u",1,107,902,システム設定・失敗,-2,"},
        {sx::kMenuListPath, downloadBox.c_str(), u",1,109,904,メニュー一覧の再構成,失敗,"},
    };
    // The answer is looked up at each attempt, so the flag can change while a box is open. The
    // flag is global because the hook captures nothing.
    plat::SetStartRefusal([] { return g_signalled; });
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.box));
        WriteSettings();
        fs::remove(plat::ResolvePath(c.missing));
        fs::remove(plat::ResolvePath(sx::RunningMenuRegisterPath(0)));
        tree.Write(sx::DailyLogPath(u"20260410"), "");
        launches.clear();
        window.clear();
        state = {};
        g_signalled = false;
        // Raises the flag while the announcing box is open, which is after the choice to start and
        // before the start itself. The answer is still OK, so only the signal can stop it. The
        // text is copied into the hook, which stays set after this round.
        sx::Ui().messageBox = [box = UnicodeString(c.box)](UnicodeStringView text, UnicodeStringView, int) {
            if (text == box)
                g_signalled = true;
            return int(plat::IDOK);
        };

        EXPECT_FALSE(Start({}));
        EXPECT_TRUE(launches.empty()) << "started " << plat::ToUtf8(launches.front().what);
        // The refusal must be asked for before the window is minimised, or the window would go
        // down for a program that never runs.
        EXPECT_TRUE(window.empty()) << "the window was minimised for a start not made";
        // The failure is logged with the same codes as when the program ran and did not help.
        EXPECT_TRUE(Logged(c.failure)) << plat::ToUtf8(Log());
        EXPECT_FALSE(Logged(u",201,")) << "a call that was not made is logged";
        EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    }
    // The refusal holds for the whole process and the flag is still set, so leaving it in place
    // would stop the starts of later tests.
    plat::SetStartRefusal(nullptr);
}

TEST_F(LauncherStartUpTest, TheRealSettingsProgramsWriteTheirFilesAndTheStartGoesOn)
{
    // Without the recorder the settings programs really run. The school and system files are
    // missing here, so both are needed, one after the other.
    plat::SetLaunchRecorder(nullptr);
    tree.WriteCp932(sx::kMenuListPath, kMenus);
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(tree.Exists(sx::kSchoolSettingsPath));
    EXPECT_TRUE(tree.Exists(sx::kSystemSettingsPath));
    // Two rounds of minimise and restore, one for each program, then the grid. The count stays 0
    // because nothing fills launches without the recorder.
    EXPECT_EQ(window, (std::vector<std::string>{"minimise:0", "restore:0", "minimise:0", "restore:0", "grid"}));
    EXPECT_EQ(Register(0), u"1,簡単起動メニュー\r\n");
    EXPECT_FALSE(Logged(u",901,"));
    EXPECT_FALSE(Logged(u",902,"));
}

TEST_F(LauncherStartUpTest, AMissingMenuListIsOfferedForDownloadThenEndsTheStart)
{
    WriteSettings();
    // With a terminal file there is no box about defaults, which makes the three boxes below
    // exact.
    WriteTerminal(u"0");
    fs::remove(plat::ResolvePath(sx::kMenuListPath));
    EXPECT_FALSE(Start({}));
    const UnicodeString folder = plat::FromUtf8(plat::ResolvePath(u"\\SX41\\Menu").string());
    // In order: where to save the list, the box shown after the page was opened, and the one
    // saying there is still no list. The recorder only notes the page and saves nothing, so the
    // second read fails too.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, u"最新のメニューリストをダウンロードします。\nダイアログが開いたら\n　　" + folder +
                                 u"　　に\n保存して下さい。（開く(実行)ではありません。）");
    EXPECT_NE(folder.find(plat::FromUtf8(tree.DataRoot().string())), UnicodeString::npos)
        << "the folder the list is read from, on this PC";
    EXPECT_EQ(boxes[1].text, kMenuListDownloadedMessage);
    EXPECT_EQ(boxes[2].text, kNoMenuListMessage);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"https://www.shelvix.example/UpdateSX41/sx41menulist.csv");
    // The first failed read is logged with -1, the result for a missing list, and the failed
    // second attempt follows under 904.
    EXPECT_TRUE(Logged(u",1,108,804,メニュー一覧リード・失敗,-1,"));
    EXPECT_TRUE(Logged(u",1,109,904,メニュー一覧の再構成,失敗,"));
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_TRUE(window.empty()) << "no grid";
}

TEST_F(LauncherStartUpTest, AMenuListSavedMeanwhileIsReadAndTheStartGoesOn)
{
    WriteSettings();
    fs::remove(plat::ResolvePath(sx::kMenuListPath));
    // The user saves the list while the second message is shown.
    sx::Ui().messageBox = [this](UnicodeStringView text, UnicodeStringView, int) {
        if (text == kMenuListDownloadedMessage)
            tree.WriteCp932(sx::kMenuListPath, kMenus);
        return int(plat::IDOK);
    };
    EXPECT_TRUE(Start({}));
    // The program name comes from the list just saved, so the second read did fill the table.
    EXPECT_EQ(menus.table.Cell(49, kCellProgram), u"sx41kcounter.exe");
    EXPECT_EQ(Register(0), u"1,簡単起動メニュー\r\n");
    EXPECT_FALSE(Logged(u",904,"));
}

TEST_F(LauncherStartUpTest, TheCloseRemovesTheLineAndLogsTheEnd)
{
    WriteSettings();
    ASSERT_TRUE(Start({}));
    // Adds another running program, to show that the close takes out only the launcher's own line
    // and leaves the rest of the register.
    tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n49,簡単カウンター\r\n");
    CloseLauncher();
    EXPECT_EQ(Register(0), u"49,簡単カウンター\r\n");
    EXPECT_TRUE(Logged(u",1,113,008,終了,－,"));
}

// A killed program of this PC left the register's lock and the start log's:
// the launcher's start frees them before its own takes, registers at once
// and leaves no record of the killed program behind.
TEST_F(LauncherStartUpTest, AStartFreesWhatThisPcsKilledProgramsLeftAndRegistersAtOnce)
{
    WriteSettings();
    // The number has to match the 3 of the leftover locks below, so that they are the ones this
    // start needs.
    WriteTerminal(u"3");
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"kidoumenu", 3));
    ASSERT_TRUE(LeaveLockOfKilledProcess(kStartLogLock, 3));
    ASSERT_TRUE(Start({}));
    // Waiting would also end with a registered launcher, so the pauses are counted: the leftovers
    // must be freed before the first attempt to take the locks.
    EXPECT_EQ(tree.pauses, 0) << "no wait for its own PC's leftovers";
    EXPECT_TRUE(sx::CurrentStart().registered);
    EXPECT_EQ(Register(3), u"1,簡単起動メニュー\r\n");
    EXPECT_EQ(tree.Read(kTerminalStartLogPath), "090503,3,1\r\n");
    // The launcher's own locks must be gone as well, not just those of the killed programs.
    EXPECT_TRUE(sx::StandingLocks().empty());
    int records = 0;
    for (const auto& entry : fs::directory_iterator(tree.DriveC() / "SX41LENV" / "HAITA"))
        records += entry.path().extension() == ".rec" ? 1 : 0;
    EXPECT_EQ(records, 1) << "the killed programs' records are settled; the one left is this process's";
    EXPECT_TRUE(boxes.empty());
}

// A PC started on an empty drive C becomes terminal 0 at the launcher's
// first start: beside a working terminal 0 its start tells so, as its
// desk's start does.
TEST_F(LauncherStartUpTest, APcGivenTheNumberOfAWorkingTerminalIsToldAtItsStart)
{
    // A folder beside this PC's drive C, given to the live programs below as the place of another
    // PC.
    const std::string otherPc = (tree.DriveC().parent_path() / "otherpc").string();
    struct Case {
        const char* what;
        std::vector<UnicodeString> deskLocks;
        const char16_t* told;
    };
    // The same two programs run in both cases. With a lock held by the desk, the box says outright
    // that the number is in use on another PC; without one it says only that some running menus
    // were not started here.
    for (const Case& c : {Case{"idle", {}, u"端末番号0の起動中のメニューに、このPCで起動していないものがあります。\n"},
                          Case{"lending", {u"BKkasi0"}, u"端末番号0は、別のPCでも使われています。\n"}}) {
        SCOPED_TRACE(c.what);
        WriteSettings();
        // Without this file the launcher writes the defaults and so takes number 0, the very
        // number the other PC works under.
        fs::remove(tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
        // The register is cleared before the live programs start, because the box has to list just
        // these two.
        fs::remove(plat::ResolvePath(sx::RunningMenuRegisterPath(0)));
        boxes.clear();
        // Both programs last until the end of this round, so they are running during the start
        // under test.
        pc_test::LiveProgram launcher({u"sx41kantan", u"簡単起動メニュー", 0, {}, otherPc});
        pc_test::LiveProgram desk({u"sx41kcounter", u"簡単カウンター", 0, c.deskLocks, otherPc});
        ASSERT_TRUE(launcher.Started() && desk.Started());
        state = {};
        // The doubled number is only told: the start still succeeds.
        ASSERT_TRUE(Start({}));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, kTerminalCreatedMessage);
        // rfind from position 0 gives 0 only when the text begins with these words; what follows
        // is left open, apart from the launcher's terminal settings looked for next.
        EXPECT_EQ(boxes[1].text.rfind(UnicodeString(c.told) + u"起動中のメニュー：1,簡単起動メニュー\n起動中のメニュー：49,簡単カウンター\n", 0), 0u)
            << plat::ToUtf8(boxes[1].text);
        EXPECT_NE(boxes[1].text.find(u"ランチャーの端末設定"), UnicodeString::npos);
        // Takes this start's line out of the register again, as a real end would, before the next
        // round.
        CloseLauncher();
    }
}

} // namespace
} // namespace launcher_test
