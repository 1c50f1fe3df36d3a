/*
 * Builds the hit grid's rows from two kinds of text lines and sorts them. Both fill functions take
 * just a book number from a line and have BookRow read that book's records afresh, so the cells
 * show the records and not the line's own text. Cell 0 is the row's position, so it is written
 * last, after filling and again after sorting.
 */
#include "kiosk/HitListRows.h"

#include <algorithm>

#include "kiosk/KioskReaders.h"
#include "kiosk/KioskRecords.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

// A row for book n, or none when its full record cannot be read or gives no title.
bool BookRow(int n, HitCells& cells)
{
    CurrentRecords records;
    if (ReadBookMasterRecord(n, records) != 1)
        return false;
    HitRow row;
    if (FillHitRow(0, records.fullText, row) != 0)
        return false;
    if (ReadShortBookRecord(n, records) == 1)
        FillHitRow(1, records.shortText, row);
    // Clears what the caller's array held; cell 0 waits for Number, and cells 8 to 11 stay empty.
    cells = {};
    cells[1] = plat::IntToStr(n);
    cells[2] = row.title;
    cells[3] = row.series;
    cells[4] = row.author;
    cells[5] = row.classNumber;
    cells[6] = row.publicationYear;
    cells[7] = row.acceptanceDate;
    return true;
}

void Number(std::vector<HitCells>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i][0] = plat::IntToStr(static_cast<long long>(i) + 1);
}

// The list box's order: case-insensitive first, then by code units, so the
// order is total.
bool TextLess(const UnicodeString& a, const UnicodeString& b)
{
    const int c = plat::CompareText(a, b);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

UnicodeString HitLine(const HitCells& cells)
{
    UnicodeString line = cells[1];
    for (std::size_t c = 2; c <= 9; ++c)
        line += u"," + cells[c];
    return line;
}

HitListFill FillFromHitLines(const std::vector<UnicodeString>& data)
{
    HitListFill fill;
    for (const UnicodeString& line : data) {
        // The cap counts rows made, not lines read; lines after it are not looked at, so `usable`
        // leaves them out too.
        if (static_cast<int>(fill.rows.size()) >= kHitRowLimit)
            break;
        const std::size_t slash = line.find(u'/');
        if (slash == UnicodeString::npos)
            continue;
        const int n = plat::LeadingInt(UnicodeStringView(line).substr(0, slash));
        if (ReadHoldingsRecord(n) != 1)
            continue;
        // Counted before BookRow, so `usable` exceeds the number of rows when a full record gives
        // no title.
        ++fill.usable;
        HitCells cells;
        if (BookRow(n, cells))
            fill.rows.push_back(std::move(cells));
    }
    Number(fill.rows);
    return fill;
}

HitListFill FillFromNewBookLines(const std::vector<UnicodeString>& lines)
{
    HitListFill fill;
    for (const UnicodeString& line : lines) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        // Five fields are required though only the second is used: "000123" there gives book 123.
        if (fields.size() <= 4)
            continue;
        HitCells cells;
        if (BookRow(plat::LeadingInt(fields[1]), cells))
            fill.rows.push_back(std::move(cells));
    }
    fill.usable = static_cast<int>(fill.rows.size());
    Number(fill.rows);
    return fill;
}

void SortHitRows(std::vector<HitCells>& rows, int column, bool ascending)
{
    column = std::clamp(column, 1, 7);
    std::vector<std::pair<UnicodeString, HitCells>> keyed;
    keyed.reserve(rows.size());
    // The hit line is complete before the cells move, since emplace_back moves them only once its
    // arguments are evaluated.
    for (HitCells& cells : rows)
        keyed.emplace_back(HitLine(cells), std::move(cells));
    const auto c = static_cast<std::size_t>(column);
    std::stable_sort(keyed.begin(), keyed.end(), [c](const auto& a, const auto& b) {
        // Numbers compare as text too: accession number "1000" sorts before "999".
        if (a.second[c] != b.second[c])
            return TextLess(a.second[c], b.second[c]);
        return TextLess(a.first, b.first);
    });
    // Reversing the whole list turns the order of ties round as well.
    if (!ascending)
        std::reverse(keyed.begin(), keyed.end());
    rows.clear();
    for (auto& [line, cells] : keyed)
        rows.push_back(std::move(cells));
    Number(rows);
}

} // namespace sx::kiosk
