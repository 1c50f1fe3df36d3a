#pragma once
// The launcher's buttons: where the grid puts them, what a button explains,
// and the start of a menu's program from a button.
#include <functional>
#include "launcher/LauncherSettings.h"
#include "launcher/MenuTable.h"
#include "platform/Process.h"
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr int kButtonSide = 120;
inline constexpr int kMaxButtons = 66;
inline constexpr int kShownButtons = 54; // index 54 and up stay hidden
inline constexpr int kPageWidth = 630;

struct GridGeometry {
    int rows = 4;
    int columnsPerPage = 5;
    int verticalGap = 5;
    int topOffset = 0;
    int horizontalGap = 5;
    int leftOffset = 0;
    int columnsInAll = 15;
};
// The grid of `rows` (4, 3 or 2) and `columns` per page (5 to 2). At start
// five columns make 15 in all; a re-placing (`reflow`) always makes 60 div
// rows + 1, as every other column count does.
GridGeometry GeometryOf(int rows, int columns, bool reflow = false);
// The buttons made at start: column by column, at most 66.
int ButtonCount(const GridGeometry& grid);

struct GridPlace {
    int left = 0;
    int top = 0;
};
// Button `index`, counted column by column.
GridPlace ButtonPlace(const GridGeometry& grid, int index);
// The side of a button of the free layout: 120 x f div 10 with f = size x 2
// + 10, f outside 10 to 20 taken as 10 (a size index outside 0 to 5 is standard).
int ButtonSideOf(int sizeIndex);

// Lmenuexp for menu `menu`: name and program, "Bld=" and the builds, the explanation.
UnicodeString MenuExplanation(const MenuTable& table, int menu);

// A program name the menu list may give: a bare file name ending ".exe" in
// any case (no folder, drive, "..", or control character).
bool IsMenuProgramName(UnicodeStringView name);

// What StartMenuProgram answers.
enum : int {
    kMenuStarted = 0,
    kMenuNoProgram = -1,   // the table has no program (or an unusable name) for the menu
    kMenuNotStarted = -2,  // the program could not be started (not found, the spawn failed)
    kMenuRefusedReadOnly = -8,
};
inline constexpr const char16_t* kReadOnlyRefusal =
    u"Shelvixデータドライブが書き込み禁止の為\nこのメニューを実行することはできません！";

// The start mode of a menu number: 1 to 5 and 39 replace the launcher, 61
// runs beside it, every other is waited for.
plat::StartMode MenuStartMode(int menu);

struct MenuStartHooks {
    std::function<void()> minimise;
    std::function<void()> restore;
    // On from just before the start until the program's start is over (a
    // waited program ended, a beside one started) or failed.
    std::function<void(bool on)> busy;
};
// Starts the program of `menu` from the launcher's own folder with the menu
// number as its argument ("43 j" for menu 50). A replacing start leaves the
// register first and comes back into it when the program could not replace
// the launcher. On a write-protected drive only menus 23, 43, 44, 45 and 50 start.
int StartMenuProgram(const MenuTable& table, int menu, const LauncherState& state, const MenuStartHooks& hooks);

} // namespace sx::launcher
