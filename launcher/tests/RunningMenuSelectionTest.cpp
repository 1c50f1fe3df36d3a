/*
 * Checks how the terminal manager turns a click in the grid of running menus into a selection, and
 * what it then does with it: ask a menu to stop, or delete entries or whole registers. SelectCell
 * fills a Selection and a PendingDeletion from the grid. MarkDeletion uses both to empty cells and
 * collect marked entries, and RemoveMarkedEntries later takes those out of the register files.
 * Writing to the files goes through a shared lock, and a lock held by another terminal makes the
 * call return -999.
 */
#include "launcher/RunningMenuSelection.h"

#include "ManagerFixture.h"
#include "common/LockFiles.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::launcher;
using manager_test::ManagerFixture;

class RunningMenuSelectionTest : public ManagerFixture {
protected:
    // Column 0 terminal 0 (the manager), column 1 terminal 3, column 2 terminal 5 (idle).
    void SetUp() override
    {
        PutMenuList();
        PutRegister(0, u"10,起動端末管理\r\n");
        PutRegister(3, u"31,蔵書検索\r\n52,貸出\r\n");
        PutRegister(5, u"");
        ASSERT_EQ(ReadMenuNames(names), 0);
        ShowRunningMenus(grid, names);
    }
    MenuNames names;
    RunningMenuGrid grid;
};

struct SelectCase {
    const char* what;
    GridEvent event;
    int col;
    int row;
    // An empty optional expects that the event says nothing about that button, which differs from
    // switching it off with false.
    std::optional<bool> stop;
    std::optional<bool> del;
    bool refused;
    Selection selection; // after the event, from a start of {"9", "9", "9", "9"}
    PendingDeletion pending;
};

TEST_F(RunningMenuSelectionTest, ACellSelectsAsItsKindAndTheEventSay)
{
    // The start values 9 and 7 appear in no expected new result, so a field that still has one was
    // left alone.
    const Selection before{u"9", u"9", u"9", u"9"};
    const Selection shutdown3{u"3", u"SDWN", u"SDWN", u"SDWN"};
    const Selection menu31{u"3", u"31", u"蔵書検索", u"蔵書検索"};
    const PendingDeletion none{-1, -1, 7, -1}; // a release resets column, row and menu, not the terminal
    // In these rows a click leaves the pending deletion alone and only a release fills or resets
    // it. A pending deletion is column, row, terminal and menu, and menu -1 with a valid terminal
    // stands for the whole terminal. Row 3 of column 1 gives {1, 3, 3, 52}; its name comes from
    // the menu list and its title from the register, so the two differ.
    const std::vector<SelectCase> cases = {
        {"click: the main terminal's state", GridEvent::Click, 0, 1, false, false, true, before, {7, 7, 7, 7}},
        {"click: a running terminal's state", GridEvent::Click, 1, 1, true, true, false, shutdown3, {7, 7, 7, 7}},
        {"click: a menu entry", GridEvent::Click, 1, 2, true, true, false, menu31, {7, 7, 7, 7}},
        {"click: an idle terminal", GridEvent::Click, 2, 1, std::nullopt, std::nullopt, false, before, {7, 7, 7, 7}},
        {"click: an empty cell", GridEvent::Click, 1, 9, false, false, false, before, {7, 7, 7, 7}},
        {"click: a title column", GridEvent::Click, 21, 2, false, false, false, before, {7, 7, 7, 7}},
        {"click: row 99", GridEvent::Click, 1, kTerminalRow, false, false, false, before, {7, 7, 7, 7}},
        {"release: a running terminal's header", GridEvent::Release, 1, 0, std::nullopt, true, false, shutdown3,
         {1, 0, 3, -1}},
        {"release: a running terminal's state", GridEvent::Release, 1, 1, std::nullopt, true, false, shutdown3,
         {1, 1, 3, -1}},
        {"release: the main terminal's header", GridEvent::Release, 0, 0, false, false, true, before, none},
        {"release: an idle terminal", GridEvent::Release, 2, 0, false, false, false, before, none},
        {"release: a menu entry", GridEvent::Release, 1, 3, std::nullopt, true, false,
         {u"3", u"52", u"簡単貸出状況", u"貸出"}, {1, 3, 3, 52}},
        {"release: an empty cell", GridEvent::Release, 1, 9, false, false, false, before, none},
        {"release: a title column", GridEvent::Release, 21, 2, false, false, false, before, none},
        {"release: outside the cells", GridEvent::Release, -1, -1, false, false, false, before, none},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are built afresh for each row, so no case depends on the one before it.
        Selection selection = before;
        PendingDeletion pending{7, 7, 7, 7};
        const SelectionResult result = SelectCell(grid, names, c.col, c.row, c.event, selection, pending);
        EXPECT_EQ(result.stopEnabled, c.stop);
        EXPECT_EQ(result.deleteEnabled, c.del);
        EXPECT_EQ(result.refused, c.refused);
        EXPECT_EQ(selection.terminal, c.selection.terminal);
        EXPECT_EQ(selection.menu, c.selection.menu);
        EXPECT_EQ(selection.menuName, c.selection.menuName);
        EXPECT_EQ(selection.title, c.selection.title);
        EXPECT_EQ(pending.column, c.pending.column);
        EXPECT_EQ(pending.row, c.pending.row);
        EXPECT_EQ(pending.terminal, c.pending.terminal);
        EXPECT_EQ(pending.menu, c.pending.menu);
    }
}

TEST_F(RunningMenuSelectionTest, AHeaderClickedNamesMenuZero)
{
    // A header's text does not begin with digits: it reads as menu 0.
    Selection selection;
    PendingDeletion pending;
    // Clicking the header of a running terminal still allows a stop, although the selection then
    // carries the idle name instead of SDWN.
    ASSERT_TRUE(SelectCell(grid, names, 1, 0, GridEvent::Click, selection, pending).stopEnabled.value_or(false));
    EXPECT_EQ(selection.menu, u"0");
    EXPECT_EQ(selection.menuName, kIdleMenuName);
}

TEST_F(RunningMenuSelectionTest, StopRequestsKeepTextOrderAndRepeats)
{
    const Selection menu31{u"3", u"31", u"蔵書検索", u"蔵書検索"};
    const Selection menu10{u"3", u"10", u"起動端末管理", u"起動端末管理"};
    // Written in the order 31, 10, 31. The file comes out sorted as text with "10" first, and the
    // repeated request stays as a second line. The terminal appears in the file name only, not in
    // the lines.
    ASSERT_EQ(WriteStopRequest(3, menu31, 0), 0);
    ASSERT_EQ(WriteStopRequest(3, menu10, 0), 0);
    ASSERT_EQ(WriteStopRequest(3, menu31, 0), 0);
    EXPECT_EQ(tree.Read(StopRequestPath(3)),
              Bytes(u"10,起動端末管理,起動端末管理\r\n31,蔵書検索,蔵書検索\r\n31,蔵書検索,蔵書検索\r\n"));
    ASSERT_EQ(WriteStopRequest(5, {u"5", u"SDWN", u"SDWN", u"SDWN"}, 0), 0);
    // Spelled out in full so that a change of the folder or file name of the requests is noticed
    // here.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KIDOU41\\CLWIN_5.txt"), "SDWN,SDWN,SDWN\r\n");
}

TEST_F(RunningMenuSelectionTest, AStopRequestWaitsForTheRegisterLockAndWritesNothingOnItsTimeOut)
{
    SetLocking(3, 2);
    // The lock belongs to terminal 4, so the request of terminal 0 has to give up. An earlier
    // request in the file must come through unchanged.
    HoldLock(u"kidoumenu", 4);
    tree.WriteCp932(StopRequestPath(3), u"52,簡単貸出状況,貸出\r\n");
    EXPECT_EQ(WriteStopRequest(3, {u"3", u"31", u"蔵書検索", u"蔵書検索"}, 0), -999);
    EXPECT_EQ(tree.ReadCp932(StopRequestPath(3)), u"52,簡単貸出状況,貸出\r\n");
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"kidoumenu"))) << "the other terminal's lock stays";
}

TEST_F(RunningMenuSelectionTest, RemovingAnEntryLeavesEverythingElse)
{
    PutRegister(3, u"31,蔵書検索\r\n5,B,x\r\n0,休止\r\n52,貸出\r\n");
    const std::string terminal0 = Register(0);
    std::vector<MarkedEntry> marked{{3, 31}};
    // Registered after the marking: it stays.
    PutRegister(3, u"31,蔵書検索\r\n5,B,x\r\n0,休止\r\n52,貸出\r\n40,新\r\n");
    ASSERT_EQ(RemoveMarkedEntries(marked, 0), 0);
    EXPECT_EQ(Register(3), Bytes(u"5,B,x\r\n0,休止\r\n52,貸出\r\n40,新\r\n"));
    EXPECT_EQ(Register(0), terminal0);
    // The register of the idle terminal stays as an empty file; it must be neither filled nor
    // deleted.
    EXPECT_EQ(Register(5), "");
    EXPECT_TRUE(tree.Exists(sx::RunningMenuRegisterPath(5)));
}

TEST_F(RunningMenuSelectionTest, AnotherTerminalsHeldLockKeepsTheRegisters)
{
    SetLocking(3, 1);
    // The lock is held by terminal 3, the very terminal whose register is edited, while the last
    // argument names terminal 0 as the one asking.
    HoldLock(u"kidoumenu", 3);
    const std::string before = Register(3);
    EXPECT_EQ(RemoveMarkedEntries({{3, 31}}, 0), -999);
    EXPECT_EQ(Register(3), before) << "the lock of terminal 3 is not taken as the manager's own";
    EXPECT_EQ(DeleteTerminalRegister(3, 0), -999);
    EXPECT_TRUE(tree.Exists(sx::RunningMenuRegisterPath(3)));

    // Once the lock file is gone the same call succeeds, and it must remove its own lock again.
    plat::DeleteFile(sx::LockFilePath(u"kidoumenu"));
    EXPECT_EQ(DeleteTerminalRegister(3, 0), 0);
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(3)));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kidoumenu"))) << "released";
    // Deleting a register that does not exist counts as success, so the call can be repeated.
    EXPECT_EQ(DeleteTerminalRegister(3, 0), 0) << "already gone";
}

TEST_F(RunningMenuSelectionTest, MarkingEmptiesTheEntryOrWarnsOfAWholeTerminal)
{
    Selection selection;
    PendingDeletion pending;
    std::vector<MarkedEntry> marked;
    // Clicking and releasing on one entry fills both the selection and the pending deletion, as
    // the mouse does.
    SelectCell(grid, names, 1, 3, GridEvent::Click, selection, pending);
    SelectCell(grid, names, 1, 3, GridEvent::Release, selection, pending);
    EXPECT_FALSE(MarkDeletion(grid, selection, pending, 1, 3, marked));
    EXPECT_EQ(marked, (std::vector<MarkedEntry>{{3, 52}}));
    EXPECT_EQ(grid.Cell(1, 3), u"");
    // Column 21 holds the titles that belong to column 1 and is emptied together with the entry.
    // The other entries do not move up, so their row numbers stay valid.
    EXPECT_EQ(grid.Cell(21, 3), u"");
    EXPECT_EQ(grid.Cell(1, 2), u"31:蔵書検索");

    // Chosen by the arrow keys: the click alone names the entry.
    PendingDeletion none;
    SelectCell(grid, names, 1, 2, GridEvent::Click, selection, none);
    // With nothing pending, the entry is taken from the selection, which the click alone has set.
    EXPECT_FALSE(MarkDeletion(grid, selection, none, 1, 2, marked));
    EXPECT_EQ(marked, (std::vector<MarkedEntry>{{3, 52}, {3, 31}}));
    EXPECT_EQ(grid.Cell(1, 2), u"");

    SelectCell(grid, names, 1, 1, GridEvent::Release, selection, pending);
    // A release on the state row points at the whole terminal. The result true tells the caller to
    // warn, and the call itself neither changes the grid nor adds to the marked entries.
    EXPECT_TRUE(MarkDeletion(grid, selection, pending, 1, 1, marked));
    EXPECT_EQ(grid.Cell(1, 1), u"起動中");
    EXPECT_EQ(marked.size(), 2u);
}

} // namespace
