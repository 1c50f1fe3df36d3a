#pragma once
// The catalogue record reset of the initialisation program: a range of
// accession numbers is listed with its holdings status and main fields, rows
// are ticked, and the ticked numbers' three records go back to the blank
// records of a new file (never registered). No locks: the other terminals
// are asked to stand still.
#include <array>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr int kSyosiGridRows = 2010;   // heading + 2009 data rows
inline constexpr int kSyosiMaxExtract = 2000; // rows one extraction fills
inline constexpr int kSyosiColumns = 10;
inline constexpr const char16_t* kTickMark = u"ﾚ";
inline constexpr const char16_t* kUnregisteredText = u"未登録";

// One data row of SGsyosi: mark, number, status, title, shop, expense item,
// acceptance date, (empty), file number k, slot s.
using SyosiRow = std::array<UnicodeString, kSyosiColumns>;
using SyosiRows = std::vector<SyosiRow>; // data rows 1.. of the grid

// "本登録/登録" from the provisional byte (offset 29) and the status byte (28).
UnicodeString HoldingsStatusText(int provisionalByte, int statusByte);
// Whether a status text's part after the slash is "未登録".
bool IsUnregisteredStatus(UnicodeStringView statusText);

// The holdings records of file k as read (records counted from what came):
// the count, -1 when the file does not exist, -2 when it cannot be read.
int ReadHoldingsFile(int fileNumber, std::vector<std::string>& records);
// Record n of the full or the per-collection record file, its text up to the
// first U+0000: 0 read, -1 the file cannot be opened, -2 fewer bytes came,
// -3 the file does not exist. `memo` is left as it was unless read.
int LoadBookMasterMemo(int n, UnicodeString& memo);
int LoadShortBookMemo(int n, UnicodeString& memo);
// The title: the first field tagged "T1" with text after the tag (a comma kept).
UnicodeString ParseRecordTitle(UnicodeStringView memo);
struct AcceptanceFieldTexts {
    UnicodeString shop, expenseItem, acceptanceDate; // tags M, Y, u; the last of each wins
};
AcceptanceFieldTexts ParseAcceptanceFields(UnicodeStringView memo);

// The rows of start..end (swapped when given the other way): only numbers
// whose holdings file exists and holds their record, at most 2000.
SyosiRows ExtractRecords(int start, int end);

// A row may be ticked when it has a number and its status is not "未登録".
bool RowTickable(const SyosiRow& row);
// A click on a row: toggles its mark when tickable; the count follows (never below 0).
void ToggleRow(SyosiRow& row, int& count);
// "全て選択" / "全て解除": the new count.
int SelectAllRows(SyosiRows& rows);
int UnselectAllRows(SyosiRows& rows);

// The three clears of number n (1..999999): 0 written; -1 the record file
// does not exist (the holdings clear counts that as cleared: 0); -2 it
// cannot be opened or lies outside the data tree through a link; -3 the
// file is too short to hold the record (nothing written past its end) or
// the record was not written whole.
int ClearBookMasterRecord(int n);
int ClearShortBookRecord(int n);
int ClearHoldingsRecord(int n);

// A row whose number does not agree with its file and slot columns fails
// each step with this code, nothing written.
inline constexpr int kRowNumberMismatch = -4;
// A step not run because another step's target was refused (-2): every
// step of a row is checked before any is written.
inline constexpr int kStepHeldBack = -5;

// The notice and the question before a reset: true on Yes.
bool ConfirmRecordReset();

struct ResetOutcome {
    int processed = 0;
    int failed = 0;
    std::vector<UnicodeString> logLines; // CBlog: "123：初期化成功/0/0/0"
};
// The reset of every marked row (the marks of an earlier reset count, so
// those rows are reset again); unregistered rows and rows without file or
// slot are passed over. Writes the day-log line first; marks each row.
ResetOutcome ResetMarkedRows(SyosiRows& rows);

} // namespace sx
