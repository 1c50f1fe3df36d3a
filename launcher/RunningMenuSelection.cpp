/*
 * Turns a cell of the running-menu grid into a selection and an armed deletion, then carries out
 * what was chosen on the terminals' files. SelectCell fills the Selection and PendingDeletion that
 * the caller keeps between events. MarkDeletion empties an entry's cells in the view and collects
 * it in the marked list, which RemoveMarkedEntries later takes out of the registers.
 * WriteStopRequest and DeleteTerminalRegister act at once under one shared lock.
 */
#include "launcher/RunningMenuSelection.h"

#include <cerrno>

#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SharedFileLock.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::launcher {
namespace {

// Stop requests and the deletion of a whole register take this same lock, whatever the terminal,
// so while locking is on neither runs during the other.
constexpr UnicodeStringView kRegisterLock = u"kidoumenu";

void SelectShutdown(Selection& selection, int terminal)
{
    selection = {plat::IntToStr(terminal), kShutdownCode, kShutdownCode, kShutdownCode};
}

void SelectEntry(Selection& selection, const RunningMenuGrid& grid, const MenuNames& names, int col, int row)
{
    // The view writes an entry as "12:name", so the leading number is the menu and a mark after
    // the name does not disturb it.
    const int menu = plat::LeadingInt(grid.Cell(col, row));
    selection = {plat::IntToStr(grid.TerminalOf(col)), plat::IntToStr(menu), MenuName(names, menu),
                 grid.Cell(col + kTitleColumnOffset, row)};
}

// Switches both buttons off, unlike an empty SelectionResult, which leaves them as they are.
SelectionResult BothOff(bool refused = false)
{
    return {false, false, refused};
}

} // namespace

SelectionResult SelectCell(const RunningMenuGrid& grid, const MenuNames& names, int col, int row, GridEvent event,
                           Selection& selection, PendingDeletion& pending)
{
    // Every release first disarms the one before, so a release on an unusable cell cancels it. The
    // old terminal number stays, but row -1 keeps WholeTerminal and MarkDeletion from using it.
    if (event == GridEvent::Release) {
        pending.column = -1;
        pending.row = -1;
        pending.menu = -1;
    }
    const int terminal = grid.TerminalOf(col);
    if (terminal < 0 || row == kTerminalRow || row < 0)
        return BothOff();

    if (event == GridEvent::Click) {
        const UnicodeString& x = grid.Cell(col, row);
        if (x.empty())
            return BothOff();
        if (col == 0 && row == 1)
            return BothOff(true);
        if (x == kIdleState)
            return {};
        if (x == kRunningState)
            SelectShutdown(selection, terminal);
        else
            SelectEntry(selection, grid, names, col, row);
        return {true, true, false};
    }

    // The header takes its answer from the state cell below it, so a release on row 0 and one on
    // row 1 act alike.
    if (row <= 1) {
        const UnicodeString& state = grid.Cell(col, 1);
        if (state.empty() || state == kIdleState)
            return BothOff();
        if (col == 0)
            return BothOff(true);
        if (state != kRunningState)
            return {};
        SelectShutdown(selection, terminal);
        pending.terminal = terminal;
        pending.column = col;
        // Keeping row 0 or 1 here is what makes WholeTerminal true later.
        pending.row = row;
        return {std::nullopt, true, false};
    }
    if (grid.Cell(col, row).empty())
        return BothOff();
    SelectEntry(selection, grid, names, col, row);
    pending.terminal = terminal;
    pending.column = col;
    pending.row = row;
    pending.menu = plat::LeadingInt(grid.Cell(col, row));
    return {std::nullopt, true, false};
}

bool MarkDeletion(RunningMenuGrid& grid, const Selection& selection, const PendingDeletion& pending, int currentCol,
                  int currentRow, std::vector<MarkedEntry>& marked)
{
    // True asks the caller to deal with the whole register; false comes back both when an entry
    // was marked and when nothing was.
    if (pending.WholeTerminal())
        return true;
    MarkedEntry entry;
    int col = currentCol;
    int row = currentRow;
    if (pending.row >= kFirstMenuRow && pending.terminal >= 0) {
        entry = {pending.terminal, pending.menu};
        col = pending.column;
        row = pending.row;
    } else {
        // Chosen by the keys: the selection names the entry.
        if (selection.menu.empty() || selection.menu == kShutdownCode || selection.terminal.empty())
            return false;
        entry = {plat::LeadingInt(selection.terminal), plat::LeadingInt(selection.menu)};
    }
    // The grid may have been rebuilt since the entry was armed. If column 3 stood for terminal 4
    // and now stands for 5, the numbers differ and nothing is marked.
    if (row < kFirstMenuRow || row > kLastMenuRow || grid.TerminalOf(col) != entry.terminal ||
        plat::LeadingInt(grid.Cell(col, row)) != entry.menu || entry.menu == 0)
        return false;
    grid.SetCell(col, row, u"");
    grid.SetCell(col + kTitleColumnOffset, row, u"");
    bool known = false;
    for (const MarkedEntry& m : marked)
        known = known || m == entry;
    if (!known)
        marked.push_back(entry);
    return false;
}

UnicodeString StopRequestPath(int terminal)
{
    return u"\\SHELVXGYO\\KIDOU41\\CLWIN_" + plat::IntToStr(terminal) + u".txt";
}

int WriteStopRequest(int terminal, const Selection& selection, int lockOwner)
{
    const UnicodeString path = StopRequestPath(terminal);
    SharedFileLock lock(kRegisterLock, lockOwner, Locking().mode > 0);
    if (!lock.Taken())
        return -999;
    plat::TStringList lines;
    const int rc = lines.LoadFromFile(path);
    if (rc != 0 && rc != ENOENT) {
        // Saving over a file we could not read would drop its requests.
        ShowFileError(path, rc, false);
        return rc;
    }
    if (rc == ENOENT)
        lines.Clear();
    // Sorting goes on after the load, so the new request is added at its place among the old ones.
    lines.SetSorted(true);
    lines.Add(selection.menu + u"," + selection.menuName + u"," + selection.title);
    if (const int err = lines.SaveToFile(path); err != 0) {
        ShowFileError(path, err, true);
        return err;
    }
    return 0;
}

int RemoveMarkedEntries(const std::vector<MarkedEntry>& marked, int lockOwner)
{
    int result = 0;
    RegisterOptions options;
    options.lockOwner = lockOwner;
    // One failed entry does not stop the rest; any failure is folded into -999.
    for (const MarkedEntry& entry : marked)
        if (RegisterRunningMenu(entry.terminal, entry.menu, RegisterRemove, options) != 0)
            result = -999;
    return result;
}

int DeleteTerminalRegister(int terminal, int lockOwner)
{
    SharedFileLock lock(kRegisterLock, lockOwner, Locking().mode > 0);
    if (!lock.Taken())
        return -999;
    const UnicodeString path = RunningMenuRegisterPath(terminal);
    const int err = plat::DeleteFile(path);
    if (err != 0 && err != ENOENT) {
        ShowFileError(path, err, true);
        return err;
    }
    return 0;
}

} // namespace sx::launcher
