/*
 * Checks how a row of the menu table becomes a started program, along with the helpers for button
 * geometry, program names and explanation text. The fixture fills a MenuTable by hand and passes
 * it to StartMenuProgram with a state and hooks. Starts are collected in launches, and each window
 * hook appends its name and the number of launches so far. One list of strings therefore shows the
 * order of window calls and start.
 */
#include "launcher/MenuStart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/RunningMenuRegister.h"
#include "launcher/tests/LauncherFixture.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;

// Indexes run down a column before the next one begins, so index 1 lies below index 0 and index
// grid.rows heads column 1. In the 4 by 5 grid both steps are 120 + 5 = 125, which gives 5 and
// then 130.
TEST(ButtonGridTest, GeometryPlacesButtonsColumnByColumn)
{
    struct Case {
        int rows, columns;
        bool reflow;
        int count;
        GridPlace first, second, nextColumn;
    };
    // The count is whole columns times rows and may pass 60: 3 rows make 21 columns and 63
    // buttons, 2 rows make 31 and 62. With reflow, 4 rows make 16 columns and 64 buttons.
    const Case cases[] = {
        {4, 5, false, 60, {5, 5}, {5, 130}, {130, 5}},
        {3, 4, false, 63, {23, 31}, {23, 201}, {180, 31}},
        {2, 2, false, 62, {102, 74}, {102, 344}, {417, 74}},
        {4, 5, true, 64, {5, 5}, {5, 130}, {130, 5}},  // re-placed: 60 div 4 + 1 columns
        {7, 9, false, 60, {5, 5}, {5, 130}, {130, 5}}, // unknown counts: 4 rows, 5 columns
    };
    for (const Case& c : cases) {
        const GridGeometry grid = GeometryOf(c.rows, c.columns, c.reflow);
        const std::string label = std::to_string(c.rows) + "x" + std::to_string(c.columns);
        EXPECT_EQ(ButtonCount(grid), c.count) << label;
        const GridPlace places[] = {ButtonPlace(grid, 0), ButtonPlace(grid, 1), ButtonPlace(grid, grid.rows)};
        const GridPlace expected[] = {c.first, c.second, c.nextColumn};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(places[i].left, expected[i].left) << label << " " << i;
            EXPECT_EQ(places[i].top, expected[i].top) << label << " " << i;
        }
    }
    // 4 x 5: indexes 54 to 59 are rows 2 and 3 of column 13 and the whole of column 14.
    const GridGeometry grid = GeometryOf(4, 5);
    EXPECT_EQ(ButtonPlace(grid, 54).left, ButtonPlace(grid, 52).left);
    EXPECT_EQ(ButtonPlace(grid, 54).top, ButtonPlace(grid, 2).top);
    // Index 56 is 14 * 4 + 0, the top of column 14, so its left is 1755.
    EXPECT_EQ(ButtonPlace(grid, 56).left, (120 + 5) * 14 + 5);
}

// Sizes 0 to 5 add 24 each to 120, so size 3 gives 120 + 72 = 192. The tested values outside that
// range fall back to 120.
TEST(ButtonGridTest, SizeIndexGivesTheSideAndAnythingElseTheStandard)
{
    const std::pair<int, int> cases[] = {{0, 120}, {1, 144}, {2, 168},  {3, 192}, {4, 216},
                                         {5, 240}, {7, 120}, {-1, 120}, {-6, 120}};
    for (const auto& [size, side] : cases)
        EXPECT_EQ(ButtonSideOf(size), side) << size;
}

// The extension matches in either letter case, but something must stand before it, and path
// separators and drive colons are refused. So are a line break after the extension and a double
// dot before it.
TEST(MenuProgramNameTest, OnlyBareNamesEndingInExe)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"sx41kcounter.exe", true},
        {u"SX41KTIEN.EXE", true},
        {u"sh.Exe", true},
        {u"../x.exe", false},
        {u"/bin/sh.exe", false},
        {u"a\\b.exe", false},
        {u"c:x.exe", false},
        {u"x", false},
        {u".exe", false},
        {u"x.exe\n", false},
        {u"", false},
        {u"x..exe", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(IsMenuProgramName(name), ok) << plat::ToUtf8(name);
}

TEST(MenuExplanationTest, NameProgramBuildsAndTheText)
{
    MenuTable table;
    table.SetCell(49, kCellName, u"簡単カウンター");
    table.SetCell(49, kCellProgram, u"sx41kcounter.exe");
    table.SetCell(49, kCellAvailability, u"1");
    table.SetCell(49, kCellSecondBuild, u"81");
    table.SetCell(49, kCellExplanation, u"貸出と返却");
    // The Bld line pairs the availability cell with the second build, 1 and 81 here.
    EXPECT_EQ(MenuExplanation(table, 49), u"簡単カウンター sx41kcounter.exe\nBld=1/81\n貸出と返却");
    // A row without cells still yields the space, the Bld frame and both line breaks.
    EXPECT_EQ(MenuExplanation(table, 0), u" \nBld=/\n");
}

class MenuStartTest : public LauncherFixture {
protected:
    MenuStartTest()
    {
        // Menus left out here, such as 0 and 41, have no program cell and serve as the no-program
        // case.
        for (int menu : {3, 23, 43, 45, 49, 50, 61})
            menus.table.SetCell(menu, kCellProgram, u"sx41m" + plat::IntToStr(menu) + u".exe");
        menus.table.SetCell(52, kCellProgram, u"SX41KTIEN.EXE");
        menus.table.SetCell(40, kCellProgram, u"../x.exe");
        hooks.minimise = [this] { window.push_back("minimise:" + std::to_string(launches.size())); };
        hooks.restore = [this] { window.push_back("restore:" + std::to_string(launches.size())); };
        hooks.busy = [this](bool on) {
            window.push_back(std::string(on ? "busy:" : "idle:") + std::to_string(launches.size()));
        };
    }
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
    MenuList menus;
    LauncherState state;
    MenuStartHooks hooks;
    std::vector<std::string> window;
};

TEST_F(MenuStartTest, ModesArgumentsAndTheOwnFolder)
{
    struct Case {
        int menu;
        const char16_t* program;
        const char16_t* argument;
        plat::StartMode mode;
    };
    // Menu 50 passes "43 j" instead of its own number. Menu 52 shows that the extension is put
    // into lower case for the start while the rest of the name keeps its capitals. The window
    // order below holds for each mode, not just for waited starts.
    const Case cases[] = {
        {49, u"sx41m49.exe", u"49", plat::StartMode::Wait},   {50, u"sx41m50.exe", u"43 j", plat::StartMode::Wait},
        {61, u"sx41m61.exe", u"61", plat::StartMode::NoWait}, {3, u"sx41m3.exe", u"3", plat::StartMode::Overlay},
        {52, u"SX41KTIEN.exe", u"52", plat::StartMode::Wait},
    };
    for (const Case& c : cases) {
        launches.clear();
        window.clear();
        EXPECT_EQ(StartMenuProgram(menus.table, c.menu, state, hooks), kMenuStarted) << c.menu;
        ASSERT_EQ(launches.size(), 1u) << c.menu;
        EXPECT_EQ(launches[0].what, c.program);
        EXPECT_EQ(launches[0].argument, c.argument);
        EXPECT_EQ(launches[0].mode, c.mode);
        EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly);
        // The busy cursor from before the start until it is over.
        EXPECT_EQ(window, (std::vector<std::string>{"busy:0", "minimise:0", "idle:1", "restore:1"}));
        EXPECT_TRUE(Logged(u",1,004,007,Shelvixメニューコール," + plat::IntToStr(c.menu) + u","));
    }
}

TEST_F(MenuStartTest, AReplacingStartLeavesTheRegisterAndComesBackWhenItFails)
{
    tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n");
    EXPECT_EQ(StartMenuProgram(menus.table, 3, state, hooks), kMenuStarted);
    EXPECT_EQ(Register(), u"");
    // From here the recorder reports failure. The register is already empty after the first start,
    // so the line expected below can only have been written by the failed start itself.
    plat::SetLaunchRecorder(&launches, plat::kStartFailed);
    EXPECT_EQ(StartMenuProgram(menus.table, 3, state, hooks), kMenuNotStarted);
    EXPECT_EQ(Register(), u"1,簡単起動メニュー\r\n");
}

TEST_F(MenuStartTest, NoProgramBadNamesAndAFailedStart)
{
    EXPECT_EQ(StartMenuProgram(menus.table, 0, state, hooks), kMenuNoProgram);
    EXPECT_EQ(StartMenuProgram(menus.table, 41, state, hooks), kMenuNoProgram);
    for (const char16_t* name : {u"../x.exe", u"/bin/sh.exe", u"a\\b.exe", u"x", u"c:sh.exe"}) {
        menus.table.SetCell(40, kCellProgram, name);
        EXPECT_EQ(StartMenuProgram(menus.table, 40, state, hooks), kMenuNoProgram) << plat::ToUtf8(name);
    }
    // A refused name must be caught before the hooks, the log and the launch, so none of them may
    // show a trace.
    EXPECT_TRUE(launches.empty());
    EXPECT_FALSE(Logged(u",004,007,")) << "a refused name is no menu call";
    EXPECT_TRUE(window.empty());

    // Not found in the own folder: a failed start of its own, the window restored all the same.
    plat::SetLaunchRecorder(nullptr);
    // With no recorder attached launches stays empty, so all four entries carry 0 even though a
    // start was tried.
    EXPECT_EQ(StartMenuProgram(menus.table, 49, state, hooks), kMenuNotStarted);
    EXPECT_EQ(window, (std::vector<std::string>{"busy:0", "minimise:0", "idle:0", "restore:0"}));
}

TEST_F(MenuStartTest, AWriteProtectedDriveStartsOnlyTheSearchMenus)
{
    state.readOnlyDrive = 1;
    EXPECT_EQ(StartMenuProgram(menus.table, 49, state, hooks), kMenuRefusedReadOnly);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kReadOnlyRefusal);
    EXPECT_TRUE(launches.empty());
    // These menus still start on the write-protected drive, and no launch is left over from the
    // refused menu 49, so the total is exactly 4.
    for (int menu : {23, 43, 45, 50})
        EXPECT_EQ(StartMenuProgram(menus.table, menu, state, hooks), kMenuStarted) << menu;
    EXPECT_EQ(launches.size(), 4u);
}

} // namespace
} // namespace launcher_test
