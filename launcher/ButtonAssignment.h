#pragma once
// Which menu sits on which launcher button, per PC in C:\SX41WARITUKE: the
// assignment file (a header of layout mode, rows and columns, then one line
// a button) and the position file of the free layout (index, top, left,
// size index).
#include <array>
#include <vector>
#include "launcher/MenuTable.h"
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr const char16_t* kAssignmentPath = u"C:\\SX41WARITUKE\\sx41warituke.txt";
inline constexpr const char16_t* kPositionPath = u"C:\\SX41WARITUKE\\sx41warituke2.txt";

// Row 0 the header (mode, rows, columns, a fourth field); row k (1 to 99)
// the button of index k - 1: position, menu number, caption, picture name.
inline constexpr int kAssignmentRows = 100;
using AssignmentTable = std::array<std::array<UnicodeString, 5>, kAssignmentRows>;
// Row = button index: index, top, left, size index.
inline constexpr int kPositionRows = 105;
using PositionTable = std::array<std::array<UnicodeString, 4>, kPositionRows>;

struct ButtonLayout {
    bool usageOrder = true; // "よく使うメニュー優先"; else the free layout
    int rows = 3;           // 4, 3 or 2
    int columns = 4;        // 5, 4, 3 or 2
};
// The layout a header row names: mode "1" usage order; rows 3 or 2, else 4;
// columns 4, 3 or 2, else 5.
ButtonLayout LayoutOf(const AssignmentTable& table);
UnicodeString LayoutModeText(const ButtonLayout& layout); // Lmenumode

// Reads the assignment file into the table (in the free layout its button
// lines too), creating C:\SX41WARITUKE and, when the file is missing, a
// file of usage order, 3 rows and 4 columns from the assignment list. 0.
int ReadButtonAssignment(const MenuList& menus, AssignmentTable& table);
// Usage order: the buttons take the assignment list's menus, most used
// first. The header row is kept, so a later save writes the layout back. 0.
int FillAssignmentByUsage(const MenuList& menus, AssignmentTable& table);
// Free layout: the position file's lines of exactly four fields; a missing
// file is created empty. 0.
int ReadButtonPositions(PositionTable& positions);

// The lines a save writes: the header (cells 0 to 3 of row 0), then each row
// 1 to 99 with a position, an empty row before the last of them as a blank
// button ("k,,,") so every line keeps its place; a cell holding a blank or
// a comma is quoted, so it reads back whole.
std::vector<UnicodeString> AssignmentFileLines(const AssignmentTable& table);
// One line per button index up to the last assigned row (99 when none):
// its position row, or "k,0,0,0" for a button never moved or sized.
std::vector<UnicodeString> PositionFileLines(const AssignmentTable& table, const PositionTable& positions);
// Writes both files whole (temporary file and rename). 0, or the errno of
// the file that could not be written (the old one kept; after a failed
// assignment file the position file is not written either).
int SaveButtonAssignment(const AssignmentTable& table, const PositionTable& positions);

} // namespace sx::launcher
