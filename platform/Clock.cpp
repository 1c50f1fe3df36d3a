/*
 * Gives local time, pauses and millisecond ticks from the system clocks or from one process-wide
 * state that tests can set, and does calendar arithmetic on day numbers. A fixed time is held as
 * milliseconds since 0001-01-01, so Pause advances it by addition and Now turns it back into
 * fields through FromMs. The state is read and changed under its mutex, and hooks are copied out
 * and called after the mutex is released.
 */
#include "platform/Clock.h"

#include <time.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace plat {
namespace {

constexpr long long kMsPerDay = 86400000LL;
// Counts for a common year; DayNumber adds the leap day itself.
constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Rounds down where C++ division truncates toward zero: FloorDiv(-1, 12) is -1, not 0. Months
// before January and days before 0001-01-01 depend on it.
long FloorDiv(long a, long b)
{
    long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct ClockState {
    std::mutex mutex;
    bool fixed = false;
    long long fixedMs = 0; // milliseconds since 0001-01-01 00:00 local
    // Tick count at the moment the clock became fixed; fixedAdvanced adds the pauses since.
    unsigned long long fixedTickBase = 0;
    unsigned long long fixedAdvanced = 0;
    unsigned long long tickOffset = 0; // keeps ticks monotonic after a fixed clock ends
    std::function<DateTime()> nowHook;
    std::function<void(int)> pauseHook;
};

ClockState& State()
{
    static ClockState state;
    return state;
}

unsigned long long RealTickMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + static_cast<unsigned long long>(ts.tv_nsec / 1000000);
}

long long ToMs(const DateTime& when)
{
    long long day = DayNumber(when.year, when.month, when.day);
    long long ms = ((when.hour * 60LL + when.minute) * 60LL + when.second) * 1000LL + when.millisecond;
    return day * kMsPerDay + ms;
}

DateTime FromMs(long long ms)
{
    long long day = ms / kMsPerDay;
    long long rest = ms % kMsPerDay;
    // Division leaves a negative rest before day 0: -1 ms becomes 86399999 ms of day -1, that is
    // 23:59:59.999.
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    DateTime result = FromDayNumber(static_cast<long>(day));
    result.hour = static_cast<int>(rest / 3600000);
    result.minute = static_cast<int>(rest / 60000 % 60);
    result.second = static_cast<int>(rest / 1000 % 60);
    result.millisecond = static_cast<int>(rest % 1000);
    return result;
}

DateTime RealNow()
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    DateTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    // A leap second reads as the last second of its minute.
    result.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    result.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    // Computed rather than taken from tm_wday, which counts Sunday as 0.
    result.dayOfWeek = DayOfWeek(result.year, result.month, result.day);
    return result;
}

} // namespace

// A hook wins over a fixed time, and a fixed time over the system clock.
DateTime Now()
{
    ClockState& state = State();
    std::function<DateTime()> hook;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.nowHook)
            hook = state.nowHook;
        else if (state.fixed)
            return FromMs(state.fixedMs);
    }
    // Called without the lock: a hook that asked for TickCountMs would otherwise lock the same
    // mutex twice.
    if (hook)
        return hook();
    return RealNow();
}

void Pause(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    ClockState& state = State();
    std::function<void(int)> hook;
    bool fixed;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        fixed = state.fixed;
        // A fixed clock moves its time and its ticks by the same amount and never sleeps, whether
        // or not a hook is set.
        if (fixed) {
            state.fixedMs += milliseconds;
            state.fixedAdvanced += static_cast<unsigned long long>(milliseconds);
        }
        hook = state.pauseHook;
    }
    if (hook)
        hook(milliseconds);
    else if (!fixed)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

unsigned long long TickCountMs()
{
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.fixed)
        return state.fixedTickBase + state.fixedAdvanced;
    return RealTickMs() + state.tickOffset;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

long DayNumber(int year, int month, int day)
{
    // Months outside 1..12 carry into the year, days outside the month into the next.
    long y = year + FloorDiv(month - 1, 12);
    // Month 0 gives year - 1 and m = 12; month 13 gives year + 1 and m = 1.
    int m = static_cast<int>(month - 1 - FloorDiv(month - 1, 12) * 12) + 1;
    long y1 = y - 1;
    // Days of the y1 full years before, with their leap days: for year 5, 4 * 365 + 1 = 1461.
    long days = y1 * 365 + FloorDiv(y1, 4) - FloorDiv(y1, 100) + FloorDiv(y1, 400);
    days += kDaysBeforeMonth[m - 1];
    if (m > 2 && IsLeapYear(static_cast<int>(y)))
        ++days;
    return days + day - 1;
}

// Takes off whole 400-, 100-, 4- and 1-year spans in turn; what is left in n is the day of the
// year from 0.
DateTime FromDayNumber(long dayNumber)
{
    constexpr long kDaysPer400 = 146097, kDaysPer100 = 36524, kDaysPer4 = 1461;
    long n = dayNumber;
    long cycles400 = FloorDiv(n, kDaysPer400);
    n -= cycles400 * kDaysPer400;
    long cycles100 = n / kDaysPer100;
    // The last day of a 400-year cycle divides to 4: 146096 / 36524. Held at 3, it stays in year
    // 400 as December 31.
    if (cycles100 == 4)
        cycles100 = 3;
    n -= cycles100 * kDaysPer100;
    long cycles4 = n / kDaysPer4;
    n -= cycles4 * kDaysPer4;
    long years = n / 365;
    // Same for the leap day's extra day: day 1460 belongs to year 4, not year 5.
    if (years == 4)
        years = 3;
    n -= years * 365;

    DateTime result;
    result.year = static_cast<int>(cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1);
    int month = 1;
    while (month < 12 && n >= DaysInMonth(result.year, month)) {
        n -= DaysInMonth(result.year, month);
        ++month;
    }
    result.month = month;
    result.day = static_cast<int>(n) + 1;
    // 0001-01-01 was a Monday.
    result.dayOfWeek = static_cast<int>(dayNumber - FloorDiv(dayNumber, 7) * 7) + 1;
    return result;
}

int DayOfWeek(int year, int month, int day)
{
    long n = DayNumber(year, month, day);
    return static_cast<int>(n - FloorDiv(n, 7) * 7) + 1;
}

void SetFixedNow(const DateTime& when)
{
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only the first fix takes the tick base; fixing again moves the date but leaves the ticks
    // running on.
    if (!state.fixed) {
        state.fixedTickBase = RealTickMs() + state.tickOffset;
        state.fixedAdvanced = 0;
    }
    state.fixed = true;
    state.fixedMs = ToMs(when);
}

// An empty hook removes the one set before.
void SetNowHook(std::function<DateTime()> hook)
{
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.nowHook = std::move(hook);
}

void SetPauseHook(std::function<void(int)> hook)
{
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pauseHook = std::move(hook);
}

void ResetClock()
{
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.fixed) {
        unsigned long long fixedTick = state.fixedTickBase + state.fixedAdvanced;
        unsigned long long realTick = RealTickMs() + state.tickOffset;
        // Fixed at tick 1000 and paused 5000 ms, with 200 ms really gone: 6000 against 1200, so
        // the offset grows by 4800 and ticks do not step back. The offset itself outlives the
        // reset.
        if (fixedTick > realTick)
            state.tickOffset += fixedTick - realTick;
    }
    state.fixed = false;
    state.fixedMs = 0;
    state.fixedAdvanced = 0;
    state.nowHook = nullptr;
    state.pauseHook = nullptr;
}

} // namespace plat
