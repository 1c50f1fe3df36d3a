#pragma once
// The register's list of the users of one folder: the rows of the list
// dialog, their orders and written forms, and the two files made from the
// table as the dialog shows it (a CSV for the operator and the print data
// file of the print hand-over).
#include <utility>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::users {

// List kinds: the users of a pupil folder or of the staff folder.
inline constexpr int kListPupils = 1;
inline constexpr int kListStaff = 2;

// Sort keys of the table.
inline constexpr int kSortByNumber = 0;
inline constexpr int kSortByClass = 1; // grade-class-seat, staff: affiliation code
inline constexpr int kSortByName = 2;

// Output choices of the class and name columns.
inline constexpr int kOutputNamePart = 0;   // class name only / name in kanji
inline constexpr int kOutputNumberPart = 1; // class number only / the reading
inline constexpr int kOutputWhole = 2;

// The grids hold 1010 rows; the files take at most 1000 of them.
inline constexpr int kListGridRows = 1010;
inline constexpr int kListFileRows = 1000;

// One row of the table, column 0 first, as the grid of its kind shows it:
// pupils  n, user number, grade, class, seat, name, state text, mark, state code;
// staff   n, user number, affiliation code, affiliation name, name, state text, state code.
using ListCells = std::vector<UnicodeString>;
using ListTable = std::vector<ListCells>;

// The dialog's rows from the main window's shown user list (comma texts):
// pupils  user number, grade, class, seat, name, kind, mark, state;
// staff   user number, affiliation code, affiliation name, name, kind, state.
// Rows of the other shape are skipped.
std::vector<UnicodeString> BuildListDialogRows(const std::vector<UnicodeString>& shownRows, int kind);

// The leading integer of `text`; width 1 as is, width 2 its last two digits ("03").
UnicodeString PadNumberText(UnicodeStringView text, int width);
// Class "3:A組": choice 0 "A組", 1 "3", 2 whole; a text without ":" stays whole.
UnicodeString ClassTextForOutput(int choice, UnicodeStringView text);
// Name "山田　太郎／ヤマダ　タロウ": choice 0 the part before the first "／", 1 the part after it, 2 whole.
UnicodeString NameTextForOutput(int choice, UnicodeStringView text);
// The state column: pupils "無効", "通常", "未更新", or "*未更新" by the mark; staff "無効" or "通常".
UnicodeString ListStateText(int kind, UnicodeStringView stateCode, UnicodeStringView mark);

// The table in the order of `key`: ordinal order of the UTF-16 units of the
// key, then of the whole row (so equal names go by user number).
ListTable FillListDialogTable(const std::vector<UnicodeString>& rows, int kind, int key, int classChoice,
                              int nameChoice);

// The dialog's title: "職員" for staff; for pupils from the entry-year text
// "2019,1年生": "1年生・2019年度入学生", or the text and " 年度入学生" when it has one part.
UnicodeString ListTitle(int kind, UnicodeStringView entryYearText);

// The rows the files take: from row 0 up to the first without a number cell, at most 1000.
std::size_t ListFileRowCount(const ListTable& table);

// The CSV lines; fields are written as shown, never quoted.
std::vector<UnicodeString> UserListCsvLines(int kind, UnicodeStringView title, UnicodeStringView dateText,
                                            const ListTable& table);
// Replaces the file at `path` by the CSV lines (CP932, CR LF). 0 when it exists afterwards, else -1.
int WriteUserListCsv(int kind, UnicodeStringView path, UnicodeStringView title, UnicodeStringView dateText,
                     const ListTable& table);

// A name "name／reading" (else at the first "/"): the name part and the
// reading, at most 30 characters; without a separator the whole text and "".
std::pair<UnicodeString, UnicodeString> SplitNameReading(UnicodeStringView name);

struct UserPrintOptions {
    bool barcode = false; // CBbar
    bool preview = false; // CBpre
    int nameChoice = kOutputNamePart;
};
// The lines of the user-list print data file.
std::vector<UnicodeString> UserPrintDataLines(int kind, const UserPrintOptions& options, UnicodeStringView title,
                                              UnicodeStringView dateText, const ListTable& table);
// Writes them to `path` through the print hand-over's writer: 0, or -1.
int WriteUserPrintData(int kind, UnicodeStringView path, const UserPrintOptions& options, UnicodeStringView title,
                       UnicodeStringView dateText, const ListTable& table);

} // namespace sx::users
