/*
 * Checks the programs that the launcher starts outside the menu table, and the desktop icon it
 * makes for itself. StartOutsideProgram picks program, argument, mode, window handling and
 * register handling by the OutsideProgram value. The tests compare that choice with the recorded
 * launches, the window hooks, the register file and the log. Failed starts and the current folder
 * are looked at separately, since both leave effects behind that the caller has to live with.
 */
#include "launcher/OutsideStarts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/RunningMenuRegister.h"
#include "launcher/tests/LauncherFixture.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "settings/DesktopShortcut.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
using plat::StartMode;

class OutsideStartsTest : public LauncherFixture {
protected:
    OutsideStartsTest()
    {
        // The state needs the folder in which the test process began, because waited starts return
        // to it and the desktop icon names it.
        state.startFolder = plat::GetCurrentDir();
        // Each entry carries the number of launches at the time of the call, so "minimise:0" means
        // before the start and "restore:1" after it.
        hooks.minimise = [this] { window.push_back("minimise:" + std::to_string(launches.size())); };
        hooks.restore = [this] { window.push_back("restore:" + std::to_string(launches.size())); };
    }
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
    LauncherState state;
    MenuStartHooks hooks;
    std::vector<std::string> window;
};

TEST_F(OutsideStartsTest, EachItemStartsItsProgramAsItsRowSays)
{
    struct Case {
        OutsideProgram which;
        const char16_t* program;
        const char16_t* argument;
        StartMode mode;
        std::vector<std::string> window;
        bool unregistered;
        const char16_t* logLine;
    };
    // The same category program is started in two ways, told apart by the argument (0 or 100), by
    // the log code (119 or 124) and by whether the launcher leaves the register. Only the waited
    // diary restores the window after a successful start; the overlay rows that minimise do not,
    // as the started program takes the launcher's place.
    const Case cases[] = {
        {OutsideProgram::Message,
         u"sx41message.exe",
         u"13 f",
         StartMode::NoWait,
         {},
         true,
         u",1,117,207,外部メニューコール,sx41message.exe,"},
        {OutsideProgram::Diary,
         u"sx41dialy.exe",
         u"12 0",
         StartMode::Wait,
         {"minimise:0", "restore:1"},
         true,
         u",1,118,207,外部メニューコール,sx41dialy.exe,"},
        {OutsideProgram::Category,
         u"sx41category.exe",
         u"0",
         StartMode::Overlay,
         {},
         true,
         u",1,119,207,外部メニューコール,sx41category.exe,"},
        {OutsideProgram::MenuIndex,
         u"sx41menuindex.exe",
         u"5 ka",
         StartMode::Overlay,
         {"minimise:0"},
         true,
         u",1,120,207,外部メニューコール,sx41menuindex.exe,"},
        {OutsideProgram::HelpCenter,
         u"sx41helpcenter.exe",
         u"4 ka",
         StartMode::Overlay,
         {"minimise:0"},
         true,
         u",1,121,207,外部メニューコール,sx41helpcenter.exe,"},
        {OutsideProgram::Notice,
         u"sx41notice.exe",
         u"66",
         StartMode::NoWait,
         {},
         false,
         u",1,129,207,Shelvixメニューコール,sx41notice.exe,"},
        {OutsideProgram::CategoryAdministrator,
         u"sx41category.exe",
         u"100",
         StartMode::Overlay,
         {},
         false,
         u",1,124,207,外部メニューコール,sx41category.exe,"},
    };
    for (const Case& c : cases) {
        const std::string label = plat::ToUtf8(c.program) + " " + plat::ToUtf8(c.argument);
        // Written anew for each row, because most rows take the launcher's line out of the
        // register.
        tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n");
        launches.clear();
        window.clear();
        // The result is 0 for each mode when the start succeeds.
        EXPECT_EQ(StartOutsideProgram(c.which, state, hooks), 0) << label;
        ASSERT_EQ(launches.size(), 1u) << label;
        EXPECT_EQ(launches[0].what, c.program) << label;
        EXPECT_EQ(launches[0].argument, c.argument) << label;
        EXPECT_EQ(launches[0].mode, c.mode) << label;
        EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly) << label;
        EXPECT_EQ(window, c.window) << label;
        EXPECT_EQ(Register(), c.unregistered ? u"" : u"1,簡単起動メニュー\r\n") << label;
        EXPECT_TRUE(Logged(c.logLine)) << label;
    }
}

TEST_F(OutsideStartsTest, TheStartFolderIsTheCurrentFolderAgainFirst)
{
    const UnicodeString start = plat::GetCurrentDir();
    std::filesystem::create_directories(tree.DataRoot() / "elsewhere");
    // The current folder is moved away before each start. The diary start brings it back to the
    // start folder, while the message start leaves it where it was.
    for (OutsideProgram which : {OutsideProgram::Diary, OutsideProgram::Message}) {
        ASSERT_TRUE(plat::SetCurrentDir(plat::FromUtf8((tree.DataRoot() / "elsewhere").string())));
        StartOutsideProgram(which, state, hooks);
        EXPECT_EQ(plat::GetCurrentDir() == start, which == OutsideProgram::Diary);
    }
    // The current folder belongs to the whole process, so later tests would otherwise run in
    // "elsewhere".
    plat::SetCurrentDir(start);
}

TEST_F(OutsideStartsTest, AReplacingStartThatFailsRegistersAgainAndRestores)
{
    plat::SetLaunchRecorder(&launches, plat::kStartFailed);
    // The category start does not touch the window when it succeeds, yet a failure calls restore
    // for it too. The launch count is read live, as launches is not cleared between the two
    // passes.
    for (OutsideProgram which : {OutsideProgram::Category, OutsideProgram::HelpCenter}) {
        tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n");
        window.clear();
        EXPECT_EQ(StartOutsideProgram(which, state, hooks), plat::kStartFailed);
        EXPECT_EQ(Register(), u"1,簡単起動メニュー\r\n");
        EXPECT_EQ(window.back(), "restore:" + std::to_string(launches.size()));
    }
    // A waited or running-beside start that fails stays out of the register.
    tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n");
    // The diary is a waited start: its line was taken out before the attempt and is not written
    // back when the attempt fails.
    StartOutsideProgram(OutsideProgram::Diary, state, hooks);
    EXPECT_EQ(Register(), u"");
}

// Reads in binary so that line ends are compared as they are on disk. A file that cannot be opened
// gives an empty text, which makes the searches below fail instead of stopping the test.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(OutsideStartsTest, TheDesktopIconStartsTheStartProgramInTheStartFolder)
{
    const std::filesystem::path desktop = tree.DataRoot() / "Desktop";
    EXPECT_EQ(MakeLauncherShortcut(state, desktop), ShortcutResult::Made);
    const std::filesystem::path entry = desktop / sx::DesktopFileName(kShortcutName);
    const std::string text = ReadText(entry);
    EXPECT_NE(text.find("Name=ShelvixV4.1\n"), std::string::npos) << text;
    // The entry runs sx41start from the program folder, while its working folder is the start
    // folder of the state; the two need not be the same.
    EXPECT_NE(text.find("Exec=" + plat::ExecutableDir() + "/sx41start\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + plat::ToUtf8(state.startFolder) + "\n"), std::string::npos) << text;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kShortcutMade);

    EXPECT_EQ(MakeLauncherShortcut(state, desktop), ShortcutResult::AlreadyThere);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kShortcutExists);
    // The second call reports the icon as already there and must leave the first file unchanged.
    EXPECT_EQ(ReadText(entry), text);
}

} // namespace
} // namespace launcher_test
