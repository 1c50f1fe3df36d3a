#pragma once
// The keyword search over the published catalogue, the class buttons'
// table, and the sorted lists behind the list and detail dialogs.
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::search {

inline constexpr const char16_t* kNoWordsMessage = u"検索する言葉を正しく入力して下さい。";
inline constexpr const char16_t* kNothingFoundMessage = u"対象のデータは見つかりませんでした！";
UnicodeString HitLimitMessage(int limit);
UnicodeString NoNewBooksMessage(UnicodeStringView code);

// The query's words: half-width and full-width blanks become commas and
// the text is split as a comma text; an empty word counts and never matches.
std::vector<UnicodeString> SplitSearchWords(UnicodeStringView query);

enum : int { ListNewBooks = 0, ListSearchResults = 1 };

// A line of the lists behind the list dialog with its comma-text fields,
// split once when the line joins the list: the sort, the grid and the detail
// all read the fields from here.
struct ListLine {
    UnicodeString text;
    std::vector<UnicodeString> fields;
};
using ListLines = std::vector<ListLine>;
// The new-book lines of a class as list lines.
ListLines MakeListLines(const std::vector<UnicodeString>& lines);

struct SearchOutcome {
    int hits = 0;          // lines with a score, first two lines included
    bool overLimit = false; // the scan stopped after limit + 1 hits (the message is the caller's)
};
// Scores every non-empty line (1200 - found * 100 / words, lower is better;
// AND mode (1) rejects a line that lacks a word) and fills `baseList` with
// the book lines of the hits in ascending order of score and line, each with
// its score as the 16th field.
SearchOutcome SearchPublishedCatalogue(const std::vector<UnicodeString>& lines, const std::vector<UnicodeString>& words,
                                       int mode, int limit, ListLines& baseList);

// Sort kinds: 0 accession number, 1 title, 2 series, 3 classification, 4 year, 99 score.
inline constexpr int kSortByScore = 99;
// The sorted list: the base lines whose entry (the key, a comma and the
// line) is in ascending text order, equal entries in base order; lines with
// fewer than 15 (new books) or 16 (search results) fields are left out. An
// entry's fields are its key and then its base line's fields.
struct SortedList {
    std::vector<std::size_t> base; // the base line of each entry
    int Count() const { return static_cast<int>(base.size()); }
};
SortedList BuildSortedList(const ListLines& baseList, int sortKind, int listKind);

inline constexpr int kGridRows = 1010;
inline constexpr int kGridMaxFilled = 1001;
struct GridRow {
    std::array<UnicodeString, 6> cells; // number, accession number, title, series, classification, year
    int entry = 0;                      // the sorted entry the row shows
};
// The rows the grid shows: entries of exactly 16 (new books) or 17 (search
// results) fields, walked ascending or descending, at most 1001.
std::vector<GridRow> GridRows(const ListLines& baseList, const SortedList& sorted, int listKind, bool ascending);

struct BookDetail {
    UnicodeString accession;             // Lznum
    std::array<UnicodeString, 14> fields; // book fields 1 to 14
};
// 0 filled, 254 too few fields; `detail` emptied first.
int ShowBookDetail(const ListLine& line, BookDetail& detail);
// The same for a sorted entry; 255 no such entry.
int ShowBookDetail(const ListLines& baseList, const SortedList& sorted, int index, BookDetail& detail);

struct ClassButton {
    const char16_t* name;    // the list's key label
    const char16_t* code;    // in the "none" message
};
const std::array<ClassButton, 11>& ClassButtons();

} // namespace sx::search
