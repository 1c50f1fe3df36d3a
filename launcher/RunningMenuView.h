#pragma once
// The running-menu manager's view of every terminal's running-menu register:
// one column per terminal with a register file, its state and the menus named
// from the installed menu list, as the grid SGdata shows them.
#include <array>
#include <set>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr int kViewColumns = 50;
inline constexpr int kViewRows = 100;
inline constexpr int kTerminalRow = 99;    // the terminal number of a column
inline constexpr int kFirstMenuRow = 2;
inline constexpr int kLastMenuRow = 98;
inline constexpr int kTitleColumnOffset = 20; // the titles of column c stand in column c + 20
inline constexpr int kMaxTerminals = 10;      // terminals 0 to 9 are looked for
inline constexpr int kMenuNameRows = 1000;

inline constexpr const char16_t* kRunningState = u"起動中";
inline constexpr const char16_t* kIdleState = u"休止中";
inline constexpr const char16_t* kIdleMenuName = u"　　休止";
// After the name of an entry this PC's records show ended.
inline constexpr const char16_t* kEndedMark = u"（終了）";
// SGdata's hint: how a line that stands for no running menu goes, and what a
// program cut off from the share needs.
inline constexpr const char16_t* kGridHint =
    u"起動していないのにリストに表示される場合は、クリック選択して＜起動情報削除＞後に＜更新＞して下さい。"
    u"「（終了）」の付いたメニューは、このPCでは終了しています。"
    u"共有フォルダーに接続できなくなったメニューは、接続し直してから終了し、起動し直して下さい。";

// SGmenu: the name of menu n in row n.
using MenuNames = std::vector<UnicodeString>;

// The menu list's names (lines taken in ascending text order; a line of at
// least four fields with fields 1 and 2 set names menu field 1), row 0 "　　休止".
// -1 when the menu list is missing, kSettingsUnreadable (its file error
// shown) when it cannot be read: every row stays empty.
int ReadMenuNames(MenuNames& names);
// The name of menu n; empty outside 0 to 999.
UnicodeString MenuName(const MenuNames& names, int menu);

// SGdata's cells, column by column.
class RunningMenuGrid {
public:
    RunningMenuGrid();
    const UnicodeString& Cell(int col, int row) const;
    void SetCell(int col, int row, UnicodeStringView text); // outside the grid: ignored
    void Clear();
    // Row 99 read as a number; -1 when the column names no terminal (row 99 empty).
    int TerminalOf(int col) const;

private:
    std::vector<std::array<UnicodeString, kViewRows>> m_cols;
};

// One register line the view shows: exactly two fields, a menu number other than 0.
struct ShownLine {
    int menu = 0;
    UnicodeString title;
};
// The lines of a register shown in the view: empty lines and adjacent repeats
// dropped (the first line always kept), then the two-field lines of a menu.
std::vector<ShownLine> ShownRegisterLines(std::vector<UnicodeString> lines);

// The menus of `terminal`'s register that this PC's records show ended: a
// program of this PC registered them and has ended, and no live one of this
// PC (this process included) has them now.
struct EndedEntries {
    int terminal = -1;
    std::set<int> menus;
};
EndedEntries EndedEntriesOfThisPc(int terminal);

// ShowRunningMenus: the grid rebuilt from the register files of terminals 0 to 9.
// A register with more lines than rows 2 to 98 hold shows the first 97. An
// entry of `ended` carries kEndedMark after its name.
void ShowRunningMenus(RunningMenuGrid& grid, const MenuNames& names, const EndedEntries& ended = {});

} // namespace sx::launcher
