/*
 * Stores settings lines as rows of text cells and turns the rows back into lines. FillRow writes
 * the split fields of one line, and BuildLines passes each row through BuildLine to RowValues.
 * Column 0 keeps the key, and the first empty cell after it ends the row. FillRow does not empty
 * leftover columns, so a shorter line needs ClearRows first.
 */
#include "settings/sx41kkset/EnvGrid.h"

#include <algorithm>

namespace sx {

namespace {
const UnicodeString kEmpty;
}

const UnicodeString& EnvGrid::Cell(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return kEmpty;
    return m_cells[row][column];
}

void EnvGrid::SetCell(int column, int row, UnicodeStringView value)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return;
    m_cells[row][column] = UnicodeString(value);
}

void EnvGrid::ClearRows(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    for (int row = std::max(firstRow, 0); row <= lastRow && row < kRows; ++row)
        for (int col = std::max(firstColumn, 0); col <= lastColumn && col < kColumns; ++col)
            m_cells[row][col].clear();
}

bool EnvGrid::FillRow(int base, int key, const std::vector<UnicodeString>& fields)
{
    // Key 300 with the school base 100 would otherwise reach row 400, which is key 0 of the
    // terminal band.
    if (key < 0 || key >= kBandKeys)
        return false;
    const int row = base + key;
    if (row < 0 || row >= kRows)
        return false;
    m_cells[row][0] = plat::IntToStr(key);
    // The last field, when empty, is what a final comma leaves behind.
    std::size_t count = fields.size();
    if (count > 1 && fields.back().empty())
        --count;
    // Fields "3", "", "5", "" store "0" and "5" after the key; an empty cell in column 1 would
    // make RowValues stop there and lose the 5.
    for (std::size_t j = 1; j < count && j < static_cast<std::size_t>(kColumns); ++j)
        m_cells[row][j] = fields[j].empty() ? UnicodeString(u"0") : fields[j];
    return true;
}

std::vector<UnicodeString> EnvGrid::RowValues(int row, int maxValues) const
{
    std::vector<UnicodeString> values;
    for (int col = 1; col < kColumns && col <= maxValues; ++col) {
        const UnicodeString& cell = Cell(col, row);
        if (cell.empty())
            break;
        values.push_back(cell);
    }
    return values;
}

UnicodeString EnvGrid::BuildLine(int row, int maxValues, bool finalComma) const
{
    const std::vector<UnicodeString> values = RowValues(row, maxValues);
    // A row filled from "3," alone holds just its key, so no line comes out.
    if (values.empty())
        return {};
    UnicodeString line = Cell(0, row);
    for (std::size_t i = 0; i < values.size(); ++i) {
        line += u',';
        line += values[i];
    }
    if (finalComma)
        line += u',';
    return line;
}

plat::TStringList EnvGrid::BuildLines(int firstRow, int lastRow, int maxValues, bool finalComma) const
{
    plat::TStringList lines;
    for (int row = firstRow; row <= lastRow; ++row) {
        UnicodeString line = BuildLine(row, maxValues, finalComma);
        if (!line.empty())
            lines.Add(line);
    }
    return lines;
}

} // namespace sx
