#pragma once
// What a cell of the running-menu view selects, and the stop requests and
// register clean-up that act on the selection.
#include <optional>
#include <vector>
#include "launcher/RunningMenuView.h"

namespace sx::launcher {

inline constexpr const char16_t* kShutdownCode = u"SDWN";
inline constexpr const char16_t* kMainTerminalRefusal = u"メイン端末には、シャットダウンコードの送信はできません！";

// Ltan, Lmn, Lmenu, Ltitle: a menu entry (its number, name and register
// title) or a terminal's state ("SDWN" three times).
struct Selection {
    UnicodeString terminal;
    UnicodeString menu;
    UnicodeString menuName;
    UnicodeString title;
};

// What the release over the grid armed for "起動情報削除": a running
// terminal's header or state (row 0 or 1: its whole register), or a menu
// entry (row 2 on: the lines of that menu on that terminal). -1: none.
struct PendingDeletion {
    int column = -1;
    int row = -1;
    int terminal = -1;
    int menu = -1; // an entry's menu number
    bool WholeTerminal() const { return row == 0 || row == 1; }
};

// SGdataClick runs on the current cell after it moved (mouse press or arrow
// key); SGdataMouseUp on the cell under the pointer.
enum class GridEvent { Click, Release };

// The buttons' new states (unset: left as they are) and whether the refusal for
// the main terminal's state is to be shown.
struct SelectionResult {
    std::optional<bool> stopEnabled;   // Bclosetan
    std::optional<bool> deleteEnabled; // BclsKidou
    bool refused = false;
};

// A cell of row 99, or of a column that names no terminal (the title columns,
// empty ones), selects nothing; the first column's state is the main
// terminal's and never arms a shutdown.
SelectionResult SelectCell(const RunningMenuGrid& grid, const MenuNames& names, int col, int row, GridEvent event,
                           Selection& selection, PendingDeletion& pending);

// An entry marked for removal at the next update.
struct MarkedEntry {
    int terminal = 0;
    int menu = 0;
    bool operator==(const MarkedEntry&) const = default;
};

// "起動情報削除": true when a whole terminal is pending (the caller warns);
// otherwise the entry armed by the release, else the current selection, is
// marked and its cell emptied in the view.
bool MarkDeletion(RunningMenuGrid& grid, const Selection& selection, const PendingDeletion& pending, int currentCol,
                  int currentRow, std::vector<MarkedEntry>& marked);

// "\SHELVXGYO\KIDOU41\CLWIN_" + terminal + ".txt"
UnicodeString StopRequestPath(int terminal);
// The line "menu,name,title" added at its sorted place in the terminal's stop
// requests, under the "kidoumenu" lock of `lockOwner`. 0 written; -999 when
// the lock was not taken (nothing written); an errno when the file could not
// be read or written (its file error shown; an unreadable file is kept).
int WriteStopRequest(int terminal, const Selection& selection, int lockOwner);

// "更　新" of marked entries: each one's lines leave its terminal's register,
// which is read again under the lock; other lines and other terminals stay.
// 0, or -999 when a lock was not taken for some entry (those stay).
int RemoveMarkedEntries(const std::vector<MarkedEntry>& marked, int lockOwner);
// The whole register of a terminal, deleted under the same lock. 0 (also when
// it was gone), -999 time-out, or the errno of a failed delete (shown).
int DeleteTerminalRegister(int terminal, int lockOwner);

} // namespace sx::launcher
