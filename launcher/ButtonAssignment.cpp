/*
 * Loads, fills and saves the tables that say which menu sits on which launcher button.
 * ReadButtonAssignment comes first, because its header row decides the rest: in usage order
 * FillAssignmentByUsage then ranks the menus into the rows, while in the free layout the rows come
 * from the file and ReadButtonPositions supplies places and sizes. Saving turns both tables back
 * into lines, where a line's place in the assignment file stands for its row.
 */
#include "launcher/ButtonAssignment.h"

#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"

namespace sx::launcher {
namespace {

// "sx41kcounter.exe" -> "sx41kcounter": up to the first ".exe" (the whole name without one).
UnicodeString ProgramStem(const UnicodeString& program)
{
    const auto exe = program.find(u".exe");
    return exe == UnicodeString::npos ? program : program.substr(0, exe);
}

void ClearTable(AssignmentTable& table, bool keepHeader)
{
    for (int row = keepHeader ? 1 : 0; row < kAssignmentRows; ++row)
        table[static_cast<std::size_t>(row)].fill(UnicodeString());
}

} // namespace

// Any other count falls back to the largest grid: rows of "7" give 4. An empty header therefore
// means the free layout with 4 rows and 5 columns.
ButtonLayout LayoutOf(const AssignmentTable& table)
{
    const auto& header = table[0];
    ButtonLayout layout;
    layout.usageOrder = header[0] == u"1";
    const int rows = plat::LeadingInt(header[1]);
    layout.rows = rows == 3 || rows == 2 ? rows : 4;
    const int columns = plat::LeadingInt(header[2]);
    layout.columns = columns == 4 || columns == 3 || columns == 2 ? columns : 5;
    return layout;
}

UnicodeString LayoutModeText(const ButtonLayout& layout)
{
    return layout.usageOrder ? u"よく使うメニュー優先" : u"フリー配置メニュー";
}

int ReadButtonAssignment(const MenuList& menus, AssignmentTable& table)
{
    plat::ForceDirectories(kUsageFolder);
    ClearTable(table, false);
    plat::TStringList lines;
    const SettingsLoad load = LoadSettingsLines(kAssignmentPath, lines);
    if (load == SettingsLoad::Read) {
        // A file with a header but no button line counts as empty: the header cells stay blank and
        // LayoutOf falls back to its defaults.
        if (lines.Count() >= 2) {
            const auto header = plat::SplitCommaText(lines[0]);
            if (header.size() < 3) {
                // A header cut short becomes the free layout with 3 rows and 3 columns, and the
                // button lines below are still read.
                table[0][0] = u"0";
                table[0][1] = u"3";
                table[0][2] = u"3";
            } else {
                for (std::size_t i = 0; i < 3; ++i)
                    table[0][i] = header[i];
            }
        }
        // In usage order the rows stay blank here, as they are worked out from the usage counts
        // and not from the file.
        if (!LayoutOf(table).usageOrder) {
            for (int k = 1; k < lines.Count() && k < kAssignmentRows; ++k) {
                // Line k lands in row k whatever number its first field holds, so a line left out
                // would shift all the buttons after it.
                const auto fields = plat::SplitCommaText(lines[k]);
                for (std::size_t i = 0; i < fields.size() && i < 4; ++i)
                    table[static_cast<std::size_t>(k)][i] = fields[i];
            }
        }
        return 0;
    }
    if (load == SettingsLoad::Unreadable)
        return 0; // this PC's own file, never written over; the table stays the free default

    table[0][0] = u"1";
    table[0][1] = u"3";
    table[0][2] = u"4";
    std::vector<UnicodeString> out{u"1,3,4"};
    int i = 1;
    // Entry 0 of the list is passed over, and the limit of 99 keeps the rows inside the table.
    for (std::size_t e = 1; e < menus.assignment.size() && i <= 99; ++e) {
        const auto fields = plat::SplitCommaText(menus.assignment[e]);
        // An entry without exactly five fields is skipped without using up a number, so the
        // buttons stay consecutive.
        if (fields.size() != 5)
            continue;
        auto& row = table[static_cast<std::size_t>(i)];
        row[0] = plat::IntToStr(i);
        row[1] = fields[0];
        row[2] = fields[1];
        row[3] = ProgramStem(fields[4]);
        out.push_back(JoinKeyedFields({row[0], row[1], row[2], row[3]}));
        ++i;
    }
    KeyedLineFile file(kAssignmentPath);
    file.Replace(out);
    file.Write(SettingsLock::None());
    return 0;
}

int FillAssignmentByUsage(const MenuList& menus, AssignmentTable& table)
{
    plat::TStringList sorted;
    sorted.SetSorted(true);
    for (std::size_t e = 1; e < menus.assignment.size(); ++e) {
        const auto fields = plat::SplitCommaText(menus.assignment[e]);
        if (fields.size() != 5)
            continue;
        const int usage = plat::LeadingInt(menus.table.Cell(plat::LeadingInt(fields[0]), kCellUsage));
        // The list sorts as text, so the count is turned round to put the most used first: 120
        // uses give 999879, which comes before the 999994 of 5 uses. This holds while the keys
        // have six digits, that is for counts from 0 to 899999. Equal counts fall back on the text
        // of the entry.
        sorted.Add(plat::IntToStr(999999 - usage) + u"," + menus.assignment[e]);
    }
    ClearTable(table, true);
    int i = 1;
    for (int s = 0; s < sorted.Count() && i < kAssignmentRows; ++s) {
        const auto fields = plat::SplitCommaText(sorted[s]);
        // The sort key in front makes six fields out of five and moves each index up by one
        // against ReadButtonAssignment.
        if (fields.size() != 6)
            continue;
        auto& row = table[static_cast<std::size_t>(i)];
        row[0] = plat::IntToStr(i);
        row[1] = fields[1];
        row[2] = fields[2];
        row[3] = ProgramStem(fields[5]);
        ++i;
    }
    return 0;
}

int ReadButtonPositions(PositionTable& positions)
{
    for (auto& row : positions)
        row.fill(UnicodeString());
    plat::TStringList lines;
    const SettingsLoad load = LoadSettingsLines(kPositionPath, lines);
    // A missing file is a normal start: it is created empty and the cleared table means that no
    // button was moved.
    if (load == SettingsLoad::Missing) {
        plat::WriteWholeFile(kPositionPath, "");
        return 0;
    }
    for (const UnicodeString& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() != 4)
            continue;
        // Indexes outside 0 to 104 are dropped because they address the table directly; of two
        // lines with the same index the later one wins.
        const int index = plat::LeadingInt(fields[0]);
        if (index < 0 || index >= kPositionRows)
            continue;
        for (std::size_t i = 0; i < 4; ++i)
            positions[static_cast<std::size_t>(index)][i] = fields[i];
    }
    return 0;
}

namespace {

UnicodeString JoinCells(const UnicodeString* cells, std::size_t count)
{
    return JoinKeyedFields(std::vector<UnicodeString>(cells, cells + count));
}

// The last row 1 to 99 with a position; 0 when none has.
int LastAssignedRow(const AssignmentTable& table)
{
    // Searches downwards from 99 and leaves out row 0, so a filled header does not count as a
    // button.
    for (int row = kAssignmentRows - 1; row >= 1; --row)
        if (!table[static_cast<std::size_t>(row)][0].empty())
            return row;
    return 0;
}

} // namespace

std::vector<UnicodeString> AssignmentFileLines(const AssignmentTable& table)
{
    std::vector<UnicodeString> lines{JoinCells(table[0].data(), 4)};
    // With rows 1 and 3 filled the lines are the header, row 1, "2,,," and row 3; the blank rows
    // after 3 are not written.
    const int last = LastAssignedRow(table);
    for (int row = 1; row <= last; ++row) {
        const auto& cells = table[static_cast<std::size_t>(row)];
        // The reader places a line by its place in the file: an empty row
        // before the last one keeps its place as a blank button.
        lines.push_back(cells[0].empty() ? plat::IntToStr(row) + u",,," : JoinCells(cells.data(), 4));
    }
    return lines;
}

std::vector<UnicodeString> PositionFileLines(const AssignmentTable& table, const PositionTable& positions)
{
    const int assigned = LastAssignedRow(table);
    // Here k is a button index, one less than its row. With row 5 the last one assigned, indexes 0
    // to 5 are written; with none, 0 to 99, still inside the 105 position rows.
    const int last = assigned == 0 ? 99 : assigned;
    std::vector<UnicodeString> lines;
    for (int k = 0; k <= last; ++k) {
        const auto& cells = positions[static_cast<std::size_t>(k)];
        lines.push_back(cells[0].empty() ? plat::IntToStr(k) + u",0,0,0" : JoinCells(cells.data(), 4));
    }
    return lines;
}

int SaveButtonAssignment(const AssignmentTable& table, const PositionTable& positions)
{
    plat::ForceDirectories(kUsageFolder);
    KeyedLineFile assignment(kAssignmentPath);
    assignment.Replace(AssignmentFileLines(table));
    // The assignment goes first, and an error returns before the position file is touched, so new
    // positions are not stored beside an old assignment.
    if (const int err = assignment.Write(SettingsLock::None()); err != 0)
        return err;
    KeyedLineFile position(kPositionPath);
    position.Replace(PositionFileLines(table, positions));
    return position.Write(SettingsLock::None());
}

} // namespace sx::launcher
