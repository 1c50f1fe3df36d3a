#pragma once
// The easy settings program's hidden grid SGenv: one row per settings key,
// column j holding field j of that key's line. Each file owns a band of rows
// (system 1..99, school 100+key, terminal 400+key); a reader fills its band
// from the file, a writer empties it, refills it from its page and builds the
// file's lines from it.
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

class EnvGrid {
public:
    static constexpr int kColumns = 20;
    static constexpr int kRows = 1000;

    // Where each file's rows begin: row = base + key.
    static constexpr int kSystemBase = 0;
    static constexpr int kSchoolBase = 100;
    static constexpr int kTerminalBase = 400;
    // Keys a band takes: 0..99, so one file's stray key never lands in another's rows.
    static constexpr int kBandKeys = 100;

    // Out-of-range cells read as empty and ignore writes.
    const UnicodeString& Cell(int column, int row) const;
    void SetCell(int column, int row, UnicodeStringView value);

    // Empties rows first..last, columns firstColumn..lastColumn (both inclusive).
    void ClearRows(int firstRow, int lastRow, int firstColumn = 0, int lastColumn = kColumns - 1);
    void Clear() { ClearRows(0, kRows - 1); }

    // Puts one split line into row base + key: column 0 the key in decimal,
    // column j field j. An empty field inside the line becomes "0"; the single
    // empty field a final comma makes is not stored, so a line read and built
    // again does not grow. Fields beyond the last column are dropped. False
    // (nothing stored) for a key outside 0..kBandKeys-1 or a row outside the grid.
    bool FillRow(int base, int key, const std::vector<UnicodeString>& fields);

    // The row's values from column 1 up to the first empty one, at most
    // maxValues of them (fewer when the grid ends first).
    std::vector<UnicodeString> RowValues(int row, int maxValues = kColumns - 1) const;

    // A file line from a row: column 0, then each value; with finalComma every
    // value is followed by a comma ("3,0,5,"), else they are joined by commas
    // ("1,0"). Empty when column 1 is empty: such a row is not written.
    UnicodeString BuildLine(int row, int maxValues, bool finalComma) const;

    // BuildLine for rows first..last in order, skipping the empty ones.
    plat::TStringList BuildLines(int firstRow, int lastRow, int maxValues, bool finalComma) const;

private:
    using Row = std::array<UnicodeString, kColumns>;
    std::vector<Row> m_cells = std::vector<Row>(kRows);
};

} // namespace sx
