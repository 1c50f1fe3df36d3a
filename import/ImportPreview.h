#pragma once
// The import file as the preview shows it: raw lines joined into records,
// each record split into cells with its blanks protected by the blank marker.
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::inport {

// Stands in for a half-width blank of a file line until a value is used.
inline constexpr char16_t kBlankMarker = u'\u8140';

// The preview's shown extent: the header row and rows 1..4999, columns 0..99.
inline constexpr int kPreviewRows = 5000;
inline constexpr int kPreviewCols = 100;
inline constexpr int kLastShownRow = kPreviewRows - 1;

// Every half-width blank but a last character becomes the blank marker (a
// blank at the end is dropped by the comma-text split anyway).
UnicodeString MarkBlanks(UnicodeStringView text);

// Records from raw lines: a line holding "v;" starts a record and the lines
// after it are glued on, each followed by ","; lines before the first marker
// line form a record of their own. Without any marker line the records are
// the lines themselves.
std::vector<UnicodeString> JoinRecordLines(const std::vector<UnicodeString>& rawLines);

// One record's cells (MarkBlanks, then the comma-text split).
std::vector<UnicodeString> RecordCells(UnicodeStringView record);

// Row 0's text of column c: three blanks and the column number.
UnicodeString PreviewHeader(int col);

enum LoadResult : int {
    kLoaded = 0,
    kNoSuchFile = -1,   // "ファイルがありません！"
    kNoData = -2,       // "データがありません！"
    kUnreadable = -3,   // the file exists but cannot be read (its error text in `error`)
    kDamaged = -4,      // a NUL byte stands in the file (a torn write): nothing is taken from it
};
inline constexpr const char16_t* kNoSuchFileMessage = u"ファイルがありません！";
inline constexpr const char16_t* kNoDataMessage = u"データがありません！";
inline constexpr const char16_t* kDamagedFileMessage =
    u"ファイルが壊れています（途中に NUL 文字があります）。\nこのファイルからはインポートしません。\n";

struct ImportFile {
    std::vector<UnicodeString> records; // the record list
    // cells[k - 1] are the cells of preview row k.
    std::vector<std::vector<UnicodeString>> cells;
    int errorCode = 0; // errno of an unreadable file
};
// Reads the file whole (a byte-order mark decides UTF-8 or UTF-16, else
// CP932), joins and splits its records. `out` is filled only on kLoaded; a
// file a NUL would cut short is kDamaged, so no row past it goes missing unseen.
int LoadImportFile(UnicodeStringView path, ImportFile& out);

// A cell of column 0 of a grid row.
using FirstCell = std::function<UnicodeString(int row)>;
// The end row after a start-row click: the first row from `start` up to 4999
// whose first cell has the leading integer 0 gives that row less one; none
// gives `start` itself.
int EndRowFromStart(int start, const FirstCell& firstCell);
// "全てのデータをインポートする": the first row from 1 to 4999 whose first
// cell is empty gives that row less one; none gives 4999.
int EndRowForAllData(const FirstCell& firstCell);

// "37行": the label of a row beside the preview.
UnicodeString RowLabel(int row);

} // namespace sx::inport
