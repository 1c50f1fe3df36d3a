/*
 * Turns what a statistics tab shows into text lines and writes them as a print data file or a
 * saved file. WriteStatisticsOutput picks the line builder by tab number, puts a control line in
 * front for printing, and hands the lines to the writer for that mode. The builders put their
 * headings first and then read the grids through their cell callbacks, up to a row limit or the
 * first row that ends the grid.
 */
#include "statistics/StatisticsOutput.h"

#include "common/PrintHandOver.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace sx::statistics {
namespace {

UnicodeString JoinRow(const ShownGrid& grid, int row, int firstCol, int lastCol)
{
    UnicodeString line;
    for (int col = firstCol; col <= lastCol; ++col) {
        if (col > firstCol)
            line += u",";
        line += grid.cell(col, row);
    }
    return line;
}

bool RowEnds(const ShownGrid& grid, int row)
{
    // Rows 0 and 1 are kept even when their first cell is empty; from row 2 on, an empty first
    // cell ends the grid.
    return row > 1 && grid.cell(0, row).empty();
}

void AddRows(std::vector<UnicodeString>& lines, const ShownGrid& grid, int lastCol, int maxRows)
{
    // The column limit is inclusive and the row limit is not: 12 and 105 give 13 cells in each of
    // the rows 0 to 104.
    for (int row = 0; row < grid.rowCount && row < maxRows; ++row) {
        if (RowEnds(grid, row))
            break;
        lines.push_back(JoinRow(grid, row, 0, lastCol));
    }
}

// Two digits of a month or a day of an mmdd value: characters 2-3 and 4-5 of v + 10000.
UnicodeString MonthDay(int v)
{
    // Adding 10000 keeps the leading zero of the month: 627 becomes 10627, and so "06月27". The
    // callers add the closing "日".
    const UnicodeString text = plat::IntToStr(v + 10000);
    // A negative value gives fewer than five characters, too few for the cuts below, and is
    // returned as it stands.
    if (text.size() < 5)
        return text;
    return text.substr(1, 2) + u"月" + text.substr(3, 2);
}

} // namespace

UnicodeString ControlLine(int tab, bool preview, UnicodeStringView today)
{
    return plat::IntToStr(tab) + (preview ? u",1," : u",0,") + UnicodeString(today);
}

std::vector<UnicodeString> ClassTabLines(const ClassTabShown& shown, UnicodeStringView today)
{
    std::vector<UnicodeString> lines{u"月別分類別貸出統計," + UnicodeString(today)};
    if (shown.rangeShown)
        lines.push_back(MonthDay(shown.startValue) + u"日～" + MonthDay(shown.endValue) + u"," + shown.userText);
    else
        lines.push_back(shown.monthText + u"," + shown.userText);
    AddRows(lines, shown.grid, 12, 105);
    return lines;
}

std::vector<UnicodeString> BookTabLines(const BookTabShown& shown, bool print, UnicodeStringView today)
{
    std::vector<UnicodeString> lines{u"月別図書貸出統計," + UnicodeString(today), shown.monthText};
    if (print) {
        lines.push_back(u" ");
        lines.push_back(u"通算貸出累計,,,,,年度内貸出累計");
        // The longer grid sets the number of rows, so the shorter one is asked for cells past its
        // own rowCount. Its callback must answer those, with empty text where nothing is shown.
        const int rows = std::max(shown.running.rowCount, shown.year.rowCount);
        for (int row = 0; row < rows && row < 2001; ++row) {
            // One grid may end before the other; the lines stop only when both have ended.
            if (RowEnds(shown.running, row) && RowEnds(shown.year, row))
                break;
            // Four cells, an empty field, then four cells: the second grid starts at field 6,
            // where the five commas of the heading put its title.
            lines.push_back(JoinRow(shown.running, row, 0, 3) + u",," + JoinRow(shown.year, row, 0, 3));
        }
        return lines;
    }
    lines.push_back(u" ");
    lines.push_back(u"通算貸出累計");
    for (int row = 0; row < shown.running.rowCount && row < 2001; ++row) {
        if (RowEnds(shown.running, row))
            break;
        lines.push_back(JoinRow(shown.running, row, 0, 3));
    }
    lines.push_back(u" ");
    lines.push_back(u"年度内貸出累計");
    for (int row = 0; row < shown.year.rowCount && row < 2001; ++row) {
        if (RowEnds(shown.year, row))
            break;
        lines.push_back(JoinRow(shown.year, row, 0, 3));
    }
    return lines;
}

std::vector<UnicodeString> PersonTabLines(const PersonTabShown& shown, UnicodeStringView today)
{
    std::vector<UnicodeString> lines{u"月別利用者貸出統計," + UnicodeString(today),
                                     shown.monthText + u"," + shown.userText};
    AddRows(lines, shown.grid, 4, 1010);
    return lines;
}

int WriteStatisticsOutput(const OutputRequest& request, UnicodeStringView fileName)
{
    std::vector<UnicodeString> lines;
    // The control line has to come first, ahead of the tab's own headings.
    if (request.mode == 1)
        lines.push_back(ControlLine(request.tab, request.preview, request.today));
    std::vector<UnicodeString> tabLines;
    switch (request.tab) {
    case 0:
        // The caller must set the pointer that belongs to the tab. Without it nothing is written
        // and no message appears.
        if (!request.classTab)
            return -1;
        tabLines = ClassTabLines(*request.classTab, request.today);
        break;
    case 1:
        if (!request.bookTab)
            return -1;
        tabLines = BookTabLines(*request.bookTab, request.mode == 1, request.today);
        break;
    case 2:
        if (!request.personTab)
            return -1;
        tabLines = PersonTabLines(*request.personTab, request.today);
        break;
    default: return -1;
    }
    lines.insert(lines.end(), tabLines.begin(), tabLines.end());
    // Print data ends here without a message; the caller learns of a failure only from the -2.
    if (request.mode == 1)
        return WritePrintDataFile(fileName, lines) == 0 ? 0 : -2;
    // The saved message needs both a successful write and a file that is really there afterwards.
    if (WriteShiftJisLines(fileName, lines) == 0 && plat::FileExists(fileName)) {
        ShowMessage(UnicodeString(fileName) + kSavedSuffix);
        return 0;
    }
    ShowMessage(kNotSavedMessage);
    return -2;
}

} // namespace sx::statistics
