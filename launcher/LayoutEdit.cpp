/*
 * Changes the assignment and position tables in memory and, separately, copies or deletes the
 * files behind them. The table functions write no file, and the file functions leave the loaded
 * tables as they are, so a reset or preset shows only once the files are read again. In the
 * assignment table row 0 holds the layout choices and button i sits in row i + 1; in the position
 * table button i sits in row i.
 */
#include "launcher/LayoutEdit.h"

#include "common/DailyLog.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::launcher {

bool AssignMenuFromList(AssignmentTable& table, int index, UnicodeStringView entry, const MenuTable& menus,
                        ListAssignment& assigned)
{
    const auto fields = plat::SplitCommaText(entry);
    // Checked before anything is written, so false leaves both the table and `assigned` unchanged.
    // The + 1 allows for the header row.
    if (fields.size() <= 4 || index < 0 || index + 1 >= kAssignmentRows)
        return false;
    assigned.menu = plat::LeadingInt(fields[0]);
    assigned.caption = fields[1];
    // Only a number the menu table accepts is looked up; others get an empty picture name.
    assigned.picture = MenuTable::IsMenuNumber(assigned.menu) ? menus.Cell(assigned.menu, kCellImage) : UnicodeString();
    auto& row = table[static_cast<std::size_t>(index + 1)];
    // A position already there is kept. For index 4 the row is 5, and an empty cell becomes "5".
    if (row[0].empty())
        row[0] = plat::IntToStr(index + 1);
    row[1] = fields[0];
    row[2] = assigned.caption;
    row[3] = assigned.picture;
    return true;
}

UnicodeString AssignmentEntryText(UnicodeStringView entry)
{
    // The fields as AssignMenuFromList reads them: the line shows what the button gets.
    const auto fields = plat::SplitCommaText(entry);
    if (fields.size() < 2 || fields[1].empty())
        return UnicodeString(entry);
    return fields[0] + u"　" + fields[1];
}

void RecordButtonMove(PositionTable& positions, int index, int top, int left)
{
    if (index < 0 || index >= kPositionRows)
        return;
    // Cell 3, the size, is not touched, so a moved button keeps it.
    auto& row = positions[static_cast<std::size_t>(index)];
    row[0] = plat::IntToStr(index);
    row[1] = plat::IntToStr(top);
    row[2] = plat::IntToStr(left);
}

void RecordButtonSize(PositionTable& positions, int index, int sizeIndex)
{
    if (index < 0 || index >= kPositionRows)
        return;
    auto& row = positions[static_cast<std::size_t>(index)];
    // Only a row without an index is given one and the "0", "0" place; a button already moved
    // keeps its top and left.
    if (row[0].empty()) {
        row[0] = plat::IntToStr(index);
        row[1] = u"0";
        row[2] = u"0";
    }
    row[3] = plat::IntToStr(sizeIndex);
}

// Header row cells: 0 is the mode, 1 the rows, 2 the columns.
void SetLayoutMode(AssignmentTable& table, bool usageOrder)
{
    table[0][0] = usageOrder ? u"1" : u"0";
}

void SetLayoutRows(AssignmentTable& table, int rows)
{
    table[0][1] = plat::IntToStr(rows);
}

void SetLayoutColumns(AssignmentTable& table, int columns)
{
    table[0][2] = plat::IntToStr(columns);
}

void ResetButtonAssignment()
{
    // The results are not looked at, so one failed deletion does not stop the others.
    for (const char16_t* path : {kAssignmentPath, kPositionPath, kAssignmentEnvPath})
        plat::DeleteFile(path);
}

UnicodeString PresetPath(int n, bool positions)
{
    return UnicodeString(kPresetFolder) + (positions ? u"\\sx41warituke2.pr" : u"\\sx41warituke.pr") +
           plat::IntToStr(n);
}

int ApplyAssignmentPreset(int n)
{
    int done = 0;
    if (n >= 1 && n <= kPresetCount) {
        // The assignment file goes first, then the positions, each counted by itself: with only
        // one preset file present the result is 1. The log line is written even when it is 0.
        for (bool positions : {false, true}) {
            const UnicodeString from = PresetPath(n, positions);
            if (plat::FileExists(from) && plat::CopyFile(from, positions ? kPositionPath : kAssignmentPath, true) == 0)
                ++done;
        }
        WriteLogLine(6, u"127", u"608", u"メニュー割付設定ファイルをコピー", u"セット " + plat::IntToStr(n));
        return done;
    }
    if (n != kPresetInitial)
        return -1;
    // Unlike ResetButtonAssignment, this leaves kAssignmentEnvPath in place.
    for (const char16_t* path : {kAssignmentPath, kPositionPath})
        if (plat::DeleteFile(path) == 0)
            ++done;
    WriteLogLine(6, u"126", u"608", u"メニュー割付を初期化（設定ファイル削除）", u"－");
    return done;
}

} // namespace sx::launcher
