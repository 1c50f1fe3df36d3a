#pragma once
// The calendar half of the lending-rules editor: the return calendar's year
// record being edited, the shown month's grid texts (a closed day's number
// followed by one blank), toggling, saving a month, the Saturday setting and
// re-creating a year.
#include <array>
#include <vector>
#include "lending/ReturnCalendar.h"
#include "platform/UnicodeString.h"

namespace sx {

// The grid SGentyouCal: cells[row][column], row 0 the weekday names (Monday
// in column 0), rows 1 to 6 the weeks.
using MonthCells = std::array<std::array<UnicodeString, 7>, 7>;

inline constexpr int kFirstCalendarYear = 2008;
inline constexpr int kLastCalendarYear = 2049;

struct EditedCalendar {
    lending::ReturnCalendarYear record;
    // Read or created whole: only then may a month be saved over the year.
    bool whole = false;
};

// Every year from 2008 to 2049 whose year file exists, ascending.
std::vector<int> ListCalendarYears();

// This editor's default year, built into `target` and written over the year
// file: Saturdays open or closed as `saturdayOpen` says; offset 6 and bytes
// 424 to 511 as `target` holds them. 0, -1 cannot be opened, -2 not written whole.
int CreateEditorCalendar(int year, bool saturdayOpen, lending::ReturnCalendarYear& target);

// Loads the year file into `edited` (a missing one is created first: 1): 0,
// 1, -1 cannot be opened, -2 short. With `log`, a negative result writes the
// 633 line (place 001).
int LoadEditedCalendar(int year, bool saturdayOpen, EditedCalendar& edited, bool log);

// "2026年4月"
UnicodeString CalendarCaption(int year, int month);

// One blank after each day of the month whose code is 7 or more.
void MarkClosedDays(const lending::ReturnCalendarYear& record, int month, MonthCells& cells);
// A day cell of rows 1 to 6 switches between open and closed; false for the
// weekday row, an empty cell or no day.
bool ToggleDayCell(MonthCells& cells, int column, int row);
// The month's Saturdays opened (15 to 5) or closed (5 to 15) in the record.
void ApplySaturdayOpening(lending::ReturnCalendarYear& record, int month, bool saturdayOpen);
// Every day cell again from the record: the day, or the day and a blank when closed.
void RebuildDayCells(const lending::ReturnCalendarYear& record, int month, MonthCells& cells);

// Saves the shown month: the year file is read again and only this month's
// codes are replaced from the cells (weekday from the column, + 10 when
// closed), so what another PC saved for other months stays. 0; -2 the file
// cannot be opened or read whole; -3 not written whole; -4 the year was not
// loaded whole, so nothing is written. `edited` holds the written year after.
int SaveReturnCalendarMonth(int year, int month, const MonthCells& cells, EditedCalendar& edited);
// The save button's message and log line.
void ReportCalendarSave(int result, int year, int month);

// Re-creating a year (after the user's yes): into the edited record when it
// is the shown year, else into a record of its own. The message and log line
// follow. The result of CreateEditorCalendar.
int RecreateCalendarYear(int year, int shownYear, bool saturdayOpen, EditedCalendar& edited);
// "2019年の延長ファイルを再作成してよろしいか？"
UnicodeString RecreateQuestion(int year);

} // namespace sx
