#pragma once
// The return calendar: one 512-byte record a year (\SHELVXGYO\KASIDASI\ENTYOU
// + year) with a day code for every day, open or closed; and the due dates
// that the desk computes from it and the lending rules at start.
//
// Record (little-endian): int16 year at 0, int16 leap flag (year mod 4 = 0)
// at 2, int16 weekday of 1 January (0 Monday) at 4, int16 Saturday opening at
// creation at 6, then an int8 day code for month m and day d at 8 + m * 32 + d
// (0..6 open, its weekday; 10..16 closed, weekday + 10; 100 no such day);
// bytes 424 to 511 zero.
#include <array>
#include <string>
#include "lending/DeskLending.h"
#include "platform/UnicodeString.h"

namespace sx::lending {

inline constexpr int kReturnCalendarBytes = 512;
inline constexpr int kNoSuchDay = 100;

struct ReturnCalendarYear {
    std::string bytes = std::string(kReturnCalendarBytes, '\0');

    int Year() const;
    int LeapFlag() const;
    int FirstWeekday() const;
    int SaturdayOpening() const;
    // 100 for a month or day outside the table.
    int DayCode(int month, int day) const;
};

// "\SHELVXGYO\KASIDASI\ENTYOU2026"
UnicodeString ReturnCalendarPath(int year);
// A new year: Sundays closed, Saturdays closed unless they open, the rest open.
std::string DefaultReturnCalendar(int year, bool saturdayOpen);

// How a default year is built and written.
struct CalendarCreateOptions {
    bool saturdayOpen = false;
    // Offset 6 and bytes 424 to 511 as the target record holds them (the
    // lending-rules editor), rather than offset 6 the Saturday opening and
    // the rest zero (the desk).
    bool keepHeldHeader = false;
    // Written over an existing year file (a year re-created), rather than
    // only when the file is still absent.
    bool replaceExisting = false;
};

// 0 read into `copy`; 1 the file was missing and a default year was built
// into `copy` and written (written or not); -1 the file cannot be opened;
// -2 it is shorter than 512 bytes (`copy` then keeps what it held).
int LoadReturnCalendar(int year, ReturnCalendarYear& copy);
// The same with the default year built as `options` say; `created` gets the
// creation's result when the file was missing.
int LoadReturnCalendar(int year, ReturnCalendarYear& copy, const CalendarCreateOptions& options, int* created = nullptr);
// Builds the default year (Saturday opening from the lending rules) into
// `copy` and creates the file only when it is still absent, so a year another
// PC created meanwhile is never replaced. 0 created (or found created); -1 it
// cannot be created; -2 it was not written whole.
int CreateReturnCalendar(UnicodeStringView fileName, int year, ReturnCalendarYear& copy);
int CreateReturnCalendar(UnicodeStringView fileName, int year, ReturnCalendarYear& copy,
                         const CalendarCreateOptions& options);

// The two year records the desk keeps: the walk copy finds open days, the
// display copy marks the calendar panel's month.
ReturnCalendarYear& WalkCalendar();
ReturnCalendarYear& DisplayCalendar();

// The first day on or after the date whose code is 0 to 5 (an open Sunday is
// passed over), stepping over at most 30 days; weekday 7 when none was found
// or a year could not be loaded (the date reached is returned).
DueDate NextOpenDay(int year, int month, int day);

// The due date of a loan of `days` calendar days from Today() (a negative
// period counts as 0), or from the end of the special period in force when
// `followSpecialPeriod`, moved to the first open day: the kiosk's one kind.
DueDate DueDateAfter(int days, bool followSpecialPeriod);

// The due dates of the four kinds from Today() and the lending rules; a
// special period in force moves those of pupils, staff and general users to
// the first open day from its end. Also sets the calendar caption.
void ComputeDueDates();

struct DueDateLabels {
    UnicodeString Lhyear, Lhmonth, Lhday, Lhweek;
};
// Shows the due date of kind 1 to 4 (any other kind: 1) and makes it the current due date.
DueDateLabels ShowDueDate(int kind);

// A month as the calendar panel's grid shows it: row 0 the weekday names
// (Monday in column 0), rows 1 to 6 the day numbers, empty cells outside the
// month. cells[row][column].
struct MonthGrid {
    UnicodeString caption; // Lcaldate: "2026年4月"
    std::array<std::array<UnicodeString, 7>, 7> cells;
};
MonthGrid FillCalendarGrid(int year, int month);
// The grid with the year loaded into the display copy and one blank appended
// to every closed day's cell.
MonthGrid ShowReturnCalendarMonth(int year, int month);

} // namespace sx::lending
