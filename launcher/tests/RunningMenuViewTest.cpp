/*
 * Checks how the terminals' register files become the grid of running menus. A test puts register
 * files and, where names matter, a menu list into the fixture's tree; ReadMenuNames loads the
 * names, ShowRunningMenus fills a RunningMenuGrid, and the test reads it back cell by cell. A
 * shown terminal has one column with its heading in row 0, its state in row 1 and its menu lines
 * from row 2 down, while the titles stand in the same rows kTitleColumnOffset columns further
 * right. Menus whose program died on this PC come from EndedEntriesOfThisPc and are marked in the
 * grid.
 */
#include "launcher/RunningMenuView.h"

#include <cerrno>
#include <filesystem>

#include "ManagerFixture.h"
#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "common/MenuLists.h"
#include "common/TerminalSettings.h"
#include "common/testing/PcProcesses.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

using namespace sx::launcher;
using manager_test::ManagerFixture;

class RunningMenuViewTest : public ManagerFixture {};

// The three lists run in step: registers[i] must be the one that gives column i, so terminals are
// listed in ascending order, and titles needs an entry for each column, an empty one where no
// title is expected.
struct RegisterCase {
    const char* what;
    std::vector<std::pair<int, const char16_t*>> registers; // terminal, file text
    std::vector<std::vector<UnicodeString>> columns;       // rows 0, 1, 2... of each shown column
    std::vector<std::vector<UnicodeString>> titles;        // rows 2... of column c + 20
};

TEST_F(RunningMenuViewTest, EachRegisterGivesAColumnOfItsShownLines)
{
    // In the second case five lines give three menu rows: the second 10 repeats its neighbour and
    // the empty line falls out, but the last 10 follows 31 and stays. In the third case 52 alone
    // is left of five lines.
    const std::vector<RegisterCase> cases = {
        {"terminals 2 and 7 only", {{2, u"31,蔵書検索\r\n"}, {7, u"52,簡単貸出状況\r\n"}},
         {{u"端末 2", u"起動中", u"31:蔵書検索"}, {u"端末 7", u"起動中", u"52:簡単貸出状況"}},
         {{u"蔵書検索"}, {u"簡単貸出状況"}}},
        {"adjacent repeats and empty lines go, others stay",
         {{0, u"10,A\r\n10,A\r\n\r\n31,B\r\n10,A\r\n"}},
         {{u"端末 0", u"起動中", u"10:起動端末管理", u"31:蔵書検索", u"10:起動端末管理"}},
         {{u"A", u"B", u"A"}}},
        {"menu 0, three fields, no number, a title with a blank",
         {{3, u"0,休止\r\n5,B,x\r\nabc,t\r\n6,a b\r\n52,C\r\n"}},
         {{u"端末 3", u"起動中", u"52:簡単貸出状況"}},
         {{u"C"}}},
        {"an empty register", {{4, u""}}, {{u"端末 4", u"休止中"}}, {{}}},
        {"a menu number beyond the list names nothing", {{1, u"1000,X\r\n77,Y\r\n"}},
         {{u"端末 1", u"起動中", u"1000:", u"77:"}},
         {{u"X", u"Y"}}},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A register left from the case before would add a column of its own, so terminals 0 to 10
        // are cleared first.
        for (int t = 0; t < 11; ++t)
            plat::DeleteFile(sx::RunningMenuRegisterPath(t));
        PutMenuList();
        for (const auto& [t, text] : c.registers)
            PutRegister(t, text);
        MenuNames names;
        ASSERT_EQ(ReadMenuNames(names), 0);
        RunningMenuGrid grid;
        ShowRunningMenus(grid, names);
        for (std::size_t col = 0; col < c.columns.size(); ++col) {
            const int cc = static_cast<int>(col);
            const auto& rows = c.columns[col];
            for (std::size_t row = 0; row < rows.size(); ++row)
                EXPECT_EQ(grid.Cell(cc, static_cast<int>(row)), rows[row]) << "column " << col << " row " << row;
            // The cell below the last expected row must be empty, or a surplus line would go
            // unnoticed.
            EXPECT_EQ(grid.Cell(cc, static_cast<int>(rows.size())), u"") << "column " << col << " ends";
            EXPECT_EQ(grid.Cell(cc, kTerminalRow), plat::IntToStr(c.registers[col].first));
            const auto& titles = c.titles[col];
            for (std::size_t row = 0; row < titles.size(); ++row)
                EXPECT_EQ(grid.Cell(cc + kTitleColumnOffset, static_cast<int>(row) + 2), titles[row]);
            EXPECT_EQ(grid.Cell(cc + kTitleColumnOffset, static_cast<int>(titles.size()) + 2), u"");
        }
        EXPECT_EQ(grid.Cell(static_cast<int>(c.columns.size()), 0), u"") << "no further column";
        // A column that shows no terminal answers -1, since 0 is a real terminal number.
        EXPECT_EQ(grid.TerminalOf(static_cast<int>(c.columns.size())), -1);
    }
}

TEST_F(RunningMenuViewTest, TerminalTenIsNeverShown)
{
    PutRegister(10, u"31,蔵書検索\r\n");
    PutRegister(9, u"31,蔵書検索\r\n");
    MenuNames names;
    RunningMenuGrid grid;
    ShowRunningMenus(grid, names);
    // Terminal 9 takes column 0 although terminal 10's register was written first, and column 1
    // stays empty.
    EXPECT_EQ(grid.Cell(0, 0), u"端末 9");
    EXPECT_EQ(grid.Cell(1, 0), u"");
}

TEST_F(RunningMenuViewTest, WithoutTheMenuListMenusShowTheirNumbersAlone)
{
    PutRegister(0, u"10,起動端末管理\r\n");
    MenuNames names;
    // A list that does not exist gives -1 and leaves the names empty; one that exists but cannot
    // be read gives kSettingsUnreadable, as the next test shows.
    EXPECT_EQ(ReadMenuNames(names), -1);
    EXPECT_EQ(MenuName(names, 0), u"") << "the idle name comes with the list only";
    RunningMenuGrid grid;
    ShowRunningMenus(grid, names);
    // The colon follows the number even when there is no name to put after it.
    EXPECT_EQ(grid.Cell(0, 2), u"10:");
}

TEST_F(RunningMenuViewTest, AMenuListThatCannotBeReadNamesNothingAndSaysWhy)
{
    for (const bool shareLost : {true, false}) {
        SCOPED_TRACE(shareLost ? "share lost" : "a folder at its name");
        // Each pass expects exactly one message box, so the box of the pass before must go.
        boxes.clear();
        std::filesystem::remove_all(plat::ResolvePath(sx::kMenuListPath));
        PutMenuList();
        // Kept to show below that a failed read leaves the list's bytes unchanged.
        const std::string list = tree.Read(sx::kMenuListPath);
        if (!shareLost) {
            std::filesystem::remove(plat::ResolvePath(sx::kMenuListPath));
            std::filesystem::create_directory(plat::ResolvePath(sx::kMenuListPath));
        }
        MenuNames names;
        // The fault is set right before the read under test and cleared right after it, so that
        // the fixture's own file access is not hit.
        if (shareLost)
            plat::SimulateReadFailure(ENOTCONN);
        EXPECT_EQ(ReadMenuNames(names), sx::kSettingsUnreadable);
        plat::ClearFaults();
        EXPECT_EQ(MenuName(names, 10), u"");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(sx::kMenuListPath), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        // One comparison covers both passes: the heading must be there when the share is lost and
        // must be missing when a folder stands in the way.
        EXPECT_EQ(boxes[0].text.find(sx::kLostShareHeading) != UnicodeString::npos, shareLost);
        if (shareLost) {
            EXPECT_EQ(tree.Read(sx::kMenuListPath), list);
        }
    }
}

TEST_F(RunningMenuViewTest, TheMenuListIsTakenInTextOrder)
{
    // Sorted, ",10,後" comes after ",10,先": the later line names the menu.
    tree.WriteCp932(sx::kMenuListPath, u",10,後,b.exe,1\r\n,10,先,a.exe,1\r\n,,空,c.exe,1\r\n,20,短\r\n");
    MenuNames names;
    ASSERT_EQ(ReadMenuNames(names), 0);
    EXPECT_EQ(MenuName(names, 10), u"後");
    EXPECT_EQ(MenuName(names, 20), u"") << "fewer than four fields";
    // The line with an empty number field does not count as menu 0, which keeps the idle name.
    EXPECT_EQ(MenuName(names, 0), kIdleMenuName);
    // Numbers outside the list on either side give an empty name.
    EXPECT_EQ(MenuName(names, 1000), u"");
    EXPECT_EQ(MenuName(names, -1), u"");
}

TEST_F(RunningMenuViewTest, ALongRegisterShowsWhatTheRowsHold)
{
    UnicodeString text;
    for (int i = 1; i <= 120; ++i)
        text += plat::IntToStr(i) + u",T" + plat::IntToStr(i) + u"\r\n";
    PutRegister(6, text);
    MenuNames names;
    RunningMenuGrid grid;
    ShowRunningMenus(grid, names);
    EXPECT_EQ(grid.Cell(0, kLastMenuRow), u"97:");
    EXPECT_EQ(grid.Cell(kTitleColumnOffset, kLastMenuRow), u"T97");
    EXPECT_EQ(grid.Cell(0, kTerminalRow), u"6") << "row 99 keeps the terminal";
    EXPECT_EQ(grid.Cell(kTitleColumnOffset, kTerminalRow), u"");
}

TEST_F(RunningMenuViewTest, AnEntryThisPcsRecordsShowEndedIsMarkedSo)
{
    PutMenuList();
    sx::Locking().mode = 1; // programs note their menus where locks are kept
    // A separate folder stands for the other PC, so the records of its programs do not lie among
    // this PC's.
    const std::filesystem::path otherPc = tree.DriveC().parent_path() / "otherpc";
    std::filesystem::create_directories(otherPc);
    // A status window of this PC ended as a crash leaves it, a live one beside
    // it, and another PC's ended one on terminal 3: this PC knows only its own.
    ASSERT_TRUE(pc_test::KillProgramHolding({u"sx41ktien", u"簡単貸出状況", 2}));
    // This object must live until the grid has been checked: once its program ends, menu 3 would
    // count as ended too.
    pc_test::LiveProgram live({u"sx41kensakumenu", u"検索メニュー", 2});
    ASSERT_TRUE(live.Started());
    ASSERT_TRUE(pc_test::KillProgramHolding({u"sx41ktien", u"簡単貸出状況", 3, {}, otherPc.string()}));
    MenuNames names;
    ASSERT_EQ(ReadMenuNames(names), 0);

    const EndedEntries ended = EndedEntriesOfThisPc(2);
    // Menu 3 runs on the same terminal but is alive, so 52 stands alone in the set.
    EXPECT_EQ(ended.menus, std::set<int>{52});
    RunningMenuGrid grid;
    ShowRunningMenus(grid, names, ended);
    EXPECT_EQ(grid.Cell(0, 0), u"端末 2");
    EXPECT_EQ(grid.Cell(0, 2), UnicodeString(u"52:簡単貸出状況") + kEndedMark);
    EXPECT_EQ(grid.Cell(0, 3), u"3:");
    EXPECT_EQ(grid.Cell(kTitleColumnOffset, 2), u"簡単貸出状況") << "the title stays as the line has it";
    EXPECT_EQ(grid.Cell(1, 0), u"端末 3");
    // Terminal 3 lists the same menu number 52, yet stays unmarked: the ended set applies to the
    // column of the terminal it was asked for, here 2.
    EXPECT_EQ(grid.Cell(1, 2), u"52:簡単貸出状況") << "another PC's programs are not this PC's to tell";

    // The same menu running again on this PC is no longer ended.
    pc_test::LiveProgram again({u"sx41ktien", u"簡単貸出状況", 2});
    ASSERT_TRUE(again.Started());
    // The record of the killed program no longer counts once a live one holds the same menu on the
    // same terminal.
    EXPECT_TRUE(EndedEntriesOfThisPc(2).menus.empty());
    EXPECT_NE(plat::ToUtf8(kGridHint).find("起動し直して"), std::string::npos);
}

TEST_F(RunningMenuViewTest, ARegisterThatCannotBeReadKeepsItsColumnWithoutAState)
{
    // A folder stands where terminal 4's register is: it is there, unreadable.
    std::filesystem::create_directories(plat::ResolvePath(sx::RunningMenuRegisterPath(4)));
    MenuNames names;
    RunningMenuGrid grid;
    ShowRunningMenus(grid, names);
    EXPECT_EQ(grid.Cell(0, 0), u"端末 4");
    // An empty register shows 休止中, whereas one that cannot be read leaves this row blank, so a
    // failed read does not pass for an idle terminal.
    EXPECT_EQ(grid.Cell(0, 1), u"");
    EXPECT_EQ(grid.Cell(0, kTerminalRow), u"4");
}

TEST_F(RunningMenuViewTest, NoCellOutsideTheGridIsWritten)
{
    RunningMenuGrid grid;
    // kViewColumns and kViewRows are the first indexes past the grid. Writing there or at -1 is
    // ignored, and reading there gives an empty text.
    grid.SetCell(kViewColumns, 0, u"x");
    grid.SetCell(0, kViewRows, u"x");
    grid.SetCell(-1, 0, u"x");
    EXPECT_EQ(grid.Cell(kViewColumns, 0), u"");
    EXPECT_EQ(grid.Cell(0, kViewRows), u"");
    EXPECT_EQ(grid.Cell(-1, 0), u"");
}

} // namespace
