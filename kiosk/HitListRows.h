#pragma once
// The rows of the kiosk's hit-list grid: built from the search page's hit
// lines or from new-books lines, and sorted by a column. A row is a record
// of cells, so a title or an author with a blank or a comma stays in its column.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr int kHitGridColumns = 12;
inline constexpr int kHitRowLimit = 5001;

// Cells 0..11: running number, accession number (decimal, no leading zeros),
// title, series, author, class number, publication year, acceptance date, empty.
using HitCells = std::array<UnicodeString, kHitGridColumns>;
// Cells 1 to 9 joined by "," (LBkari's hit line).
UnicodeString HitLine(const HitCells& cells);

struct HitListFill {
    std::vector<HitCells> rows;
    int usable = 0; // lines whose book is in use (the search page's count)
};
// From LBdata lines ("000006/0500/title"): books whose holdings record is in
// use and whose full record gives a title, at most kHitRowLimit rows.
HitListFill FillFromHitLines(const std::vector<UnicodeString>& data);
// From new-books lines ("000001,000123,C09/,..."): the books whose full
// record gives a title, in line order.
HitListFill FillFromNewBookLines(const std::vector<UnicodeString>& lines);

// Orders the rows by cell `column` (1..7) as text, ascending or descending;
// equal cells by the rest of the hit line. Renumbers cell 0 from 1.
void SortHitRows(std::vector<HitCells>& rows, int column, bool ascending);

} // namespace sx::kiosk
