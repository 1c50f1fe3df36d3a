#pragma once
// The replaceable clock and pause: tests fix "today" and lock waits do not sleep.
#include <functional>

namespace plat {

struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 0; // 1 Monday ... 7 Sunday
    int YyyyMmDd() const { return year * 10000 + month * 100 + day; }
};

DateTime Now();                   // local time
void Pause(int milliseconds);     // the real sleep, or the test's hook
unsigned long long TickCountMs(); // monotonic milliseconds (moves with a fixed clock's pauses)

// Day arithmetic on the proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day); // 1 Monday ... 7 Sunday
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);
long DayNumber(int year, int month, int day); // days since 0001-01-01
DateTime FromDayNumber(long dayNumber);
bool IsValidDate(int year, int month, int day);

// Test seams. A fixed clock returns the time it was given; each Pause advances it.
void SetFixedNow(const DateTime& when);
void SetNowHook(std::function<DateTime()> hook);
void SetPauseHook(std::function<void(int)> hook);
void ResetClock();

} // namespace plat
