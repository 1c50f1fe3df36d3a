#pragma once
// The log viewer's model of the day logs and set-up logs in \SHELVXGYO\SXLGS41:
// the list of files of a view, one file loaded and its well-formed lines, the
// sorted entries, the rows the grid shows (at most 4,999), the narrowing to a
// clicked value, the bold code group and the paging.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::maintenance {

// A day or set-up log of the log folder by its file name.
UnicodeString LogFilePath(UnicodeStringView name);

inline constexpr int kLogGridRows = 5000; // row 0 holds the headings
inline constexpr int kMaxShownLines = kLogGridRows - 1;
inline constexpr int kLogColumns = 8;
inline constexpr int kPageRows = 17;
inline constexpr const char16_t* kNoFileShown = u"--------";

enum class LogViewMode { Day = 0, Setup = 1 };
// The fields a line must have: 8 in the day-log view, 5 in the set-up view.
int RequiredFields(LogViewMode mode);

using LogHeadings = std::array<UnicodeString, kLogColumns>;
const LogHeadings& DayHeadingsAtStart();
const LogHeadings& DayHeadingsOnReturn(); // "メニュー番号" after a switch back
const LogHeadings& SetupHeadings();

// The names (without folder) of the normal files of a view, newest first:
// day logs "*.log" without "SETUP" in capitals, set-up logs "SETUP_*.log".
// 0, or -1 when none was found.
int ListLogFiles(LogViewMode mode, std::vector<UnicodeString>& names);

// The menu-name table: the name of menu n at row n (0 to 4,999).
class MenuNames {
public:
    MenuNames() : m_names(kLogGridRows) {}
    const UnicodeString& Name(int menu) const;
    void SetName(int menu, UnicodeStringView name);
    void Clear();

private:
    std::vector<UnicodeString> m_names;
};

// Fills the table from the suite's menu list (lines of 8 fields or more);
// a missing list is logged (level 7, place "004", code 717) and leaves it
// empty. Row 37 reads "ログ閲覧" when the list names nothing there.
void LoadMenuNames(MenuNames& names);

using LogRow = std::array<UnicodeString, kLogColumns>;

class LogView {
public:
    LogViewMode mode = LogViewMode::Day;
    std::vector<UnicodeString> list; // LBlog
    UnicodeString shownFile = kNoFileShown; // Llogfile
    std::vector<LogRow> rows;        // grid rows 1 and on
    UnicodeString selection;         // Lseldata
    int highlight = -1;              // the bold code group, -1 none

    // Loads list entry `index` (-1: the newest day log). 0; -1 the list is
    // empty; -2 the file is missing; -3 it cannot be read (the file error
    // has been shown). The grid rows are emptied in every case. A U+0000
    // (what a torn write leaves) ends a line, never the file: the lines
    // after it are kept.
    int Load(int index);
    // Fills the rows from the loaded lines sorted by column `column` (0 to 7).
    void ShowSorted(int column, const MenuNames& names);

    // LBdata: the kept lines in file order.
    int LoadedCount() const { return static_cast<int>(m_lines.size()); }
    UnicodeStringView LoadedLine(int index) const;
    plat::TStringList LoadedLines() const;
    // LBsort's count: the entries of the last sort, which the paging goes by.
    int SortedCount() const { return static_cast<int>(m_order.size()); }

    // A click on a grid cell (row 1 and on). The selection value becomes the
    // cell's text; a click on a data column of a row with a menu narrows the
    // rows to those holding the same text there. The result is the row's code
    // (1 to 999) to explain, else 0.
    int Filter(int col, int row);

    // A click on a code-group label: a highlighted group goes off, else the
    // clicked one goes on.
    void ToggleHighlight(int group);
    // The code group of a grid row (an empty or non-numeric code is 0).
    int CodeGroup(int row) const;
    bool RowBold(int row) const { return highlight >= 0 && row >= 1 && CodeGroup(row) == highlight; }

    const UnicodeString& Cell(int col, int row) const;

private:
    // The loaded file's text and the unquoted copies of the few fields that
    // held doubled quotes; the lines and cells are views into them, shared
    // by copies of the view and replaced whole by the next load.
    struct Text {
        UnicodeString text;
        std::deque<UnicodeString> unquoted;
    };
    struct Line {
        std::size_t begin, length;
    };
    std::shared_ptr<Text> m_text;
    std::vector<Line> m_lines;
    std::vector<UnicodeStringView> m_cells; // kLogColumns per kept line: its first fields, empty past its end
    std::vector<std::uint32_t> m_order;     // kept lines in the order of the last sort
};

// The paging labels: the new top row.
int PageTop();
int PageUp(int topRow);
int PageDown(int topRow, int entries);
int PageBottom(int entries);

} // namespace sx::maintenance
