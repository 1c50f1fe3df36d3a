#pragma once
// What the launcher knows of the suite's programs: the installed menu list
// (\SX41\Menu\sx41menulist.csv, only read) turned into the menu table, indexed
// by menu number, and the assignment list of the menus a button may carry;
// and this PC's per-menu usage counters (C:\SX41WARITUKE\<menu>).
#include <array>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr int kMenuRows = 100; // menu numbers 1 to 99; row 0 stays empty
inline constexpr int kMenuCells = 10;

enum MenuCell : int {
    kCellNumber = 0,
    kCellName = 1,
    kCellProgram = 2,
    kCellMark = 3, // field 0, "*" when empty
    kCellExplanation = 4,
    kCellBuild = 5,
    kCellAvailability = 6,
    kCellSecondBuild = 7,
    kCellImage = 8, // "<program up to .exe>.bmp" in \SX41\Menu\bmp\, empty without ".exe"
    kCellUsage = 9,
};

class MenuTable {
public:
    const UnicodeString& Cell(int menu, int cell) const;
    void SetCell(int menu, int cell, UnicodeStringView value);
    void Clear();
    // 1 to 99: a row of the table (and a number a button can keep).
    static bool IsMenuNumber(int menu) { return menu >= 1 && menu < kMenuRows; }

private:
    std::array<std::array<UnicodeString, kMenuCells>, kMenuRows> m_cells;
};

struct MenuList {
    MenuTable table;
    // "number,name,field 6,field 7,program" per menu a button may carry, in file order.
    std::vector<UnicodeString> assignment;
    // Field 0 of the first line when it has two fields or more; empty: the form keeps its own.
    UnicodeString releaseLabel;
    // Field 4 of the first line of eight fields or more naming menu 1 (the
    // launcher's newest build as listed); -1 without such a line.
    int launcherBuild = -1;
};

// 0, -1 when the list is missing or has no line, kSettingsUnreadable when it
// cannot be read (its file error shown). A
// menu number outside 1 to 99 (0, 100 and up, negative, text) never fills a
// row nor enters the assignment list; a line with an empty number fills the
// row of the menu line before it, when that row is one.
int ReadMenuList(MenuList& list);

// "sx41kcounter.exe" -> "sx41kcounter.bmp"; empty without ".exe" (matched with case).
UnicodeString MenuImageName(UnicodeStringView programFile);

// ---- usage counters

inline constexpr const char16_t* kUsageFolder = u"C:\\SX41WARITUKE";
inline constexpr int kUsageRecordBytes = 32;
UnicodeString UsageCounterPath(int menu);

// The count, or 0 when the record is missing, cannot be read or is short.
int ReadUsageCount(int menu);
// Adds one start of `menu`, keeping bytes 4 to 31; a missing record is
// created holding 1. 0; -1 not created; -2 not opened; -3 not read or
// written whole (a short record is left as it is and nothing is shown).
int CountMenuStart(int menu);

} // namespace sx::launcher
