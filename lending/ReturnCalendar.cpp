/*
 * Builds, loads and walks a year's table of open and closed days, and turns lending periods into
 * due dates from it. Loading a year reads its file or, when there is none, builds a default year
 * and writes it. NextOpenDay loads into the shared walk copy and steps through the day codes;
 * ComputeDueDates and DueDateAfter both end in it. ComputeDueDates has to run before ShowDueDate,
 * which only reads the dates stored in the desk's state. The calendar panel loads into a copy of
 * its own, so showing another year leaves the walk's year alone.
 */
#include "lending/ReturnCalendar.h"

#include <algorithm>
#include <cerrno>

#include "common/FixedRecordFile.h"
#include "common/GlobalState.h"
#include "common/LendingRules.h"
#include "common/MenuIdentity.h"
#include "users/UserFiles.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

using namespace sx::users;

namespace sx::lending {
namespace {

constexpr int kDayCodes = 8;
// Rows run from month 0 to month 12, so the codes fill 13 * 32 = 416 bytes and end before offset
// 424.
constexpr int kMonthStride = 32;

// The calendar's own leap rule (every fourth year), not the Gregorian one.
int MonthLength(int year, int month)
{
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2)
        return year % 4 == 0 ? 29 : 28;
    // A month outside 1 to 12 gives 31 rather than an index outside the table.
    return month >= 1 && month <= 12 ? kLengths[month - 1] : 31;
}

struct Copies {
    ReturnCalendarYear walk, display;
};

// The static reference makes the registration run once, on the first call; later calls get the
// same pair.
Copies& CalendarCopies()
{
    static Copies copies;
    static Copies& registered = RegisteredGlobal(copies);
    return registered;
}

// Packs the date as one decimal number beside its parts: 2026, 4, 7 becomes 20260407.
DueDate MakeDueDate(int y, int m, int d, int weekday)
{
    return {y * 10000 + m * 100 + d, y, m, d, weekday};
}

} // namespace

int ReturnCalendarYear::Year() const
{
    return plat::GetI16(bytes, 0);
}
int ReturnCalendarYear::LeapFlag() const
{
    return plat::GetI16(bytes, 2);
}
int ReturnCalendarYear::FirstWeekday() const
{
    return plat::GetI16(bytes, 4);
}
int ReturnCalendarYear::SaturdayOpening() const
{
    return plat::GetI16(bytes, 6);
}

// The limits keep the offset inside the record: 7 April is read at 8 + 4 * 32 + 7 = 143, and the
// highest, 31 December, at 423. Month 0 and day 0 pass the check, as they have cells of their own,
// which a default year fills with kNoSuchDay.
int ReturnCalendarYear::DayCode(int month, int day) const
{
    if (month < 0 || month > 12 || day < 0 || day > 31)
        return kNoSuchDay;
    return plat::GetI8(bytes, static_cast<std::size_t>(kDayCodes + month * kMonthStride + day));
}

UnicodeString ReturnCalendarPath(int year)
{
    return UnicodeString(kUserRoot) + u"\\ENTYOU" + plat::IntToStr(year);
}

namespace {

// The year's header fields and day codes over `bytes`, which keep their
// offset 6 and bytes 424 to 511.
std::string DefaultDays(int year, bool saturdayOpen, std::string bytes)
{
    // A held record of another length is brought to 512 bytes first, since the writes below go to
    // fixed offsets.
    bytes.resize(kReturnCalendarBytes, '\0');
    const bool leap = year % 4 == 0;
    const int firstWeekday = plat::DayOfWeek(year, 1, 1) - 1;
    plat::PutI16(bytes, 0, static_cast<std::int16_t>(year));
    plat::PutI16(bytes, 2, leap ? 1 : 0);
    plat::PutI16(bytes, 4, static_cast<std::int16_t>(firstWeekday));
    // Every cell starts as no such day, so what the loop below does not reach (month 0, day 0, 30
    // February) keeps that code.
    for (int at = kDayCodes; at < kDayCodes + 13 * kMonthStride; ++at)
        plat::PutI8(bytes, static_cast<std::size_t>(at), kNoSuchDay);
    // The weekday runs on from month to month and is never set anew. In 2026 it starts at 3
    // (Thursday), so 3 January gets 5, or 15 with Saturdays closed, and 4 January gets 16.
    int w = firstWeekday;
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= MonthLength(year, m); ++d) {
            int code = w;
            if (w == 6)
                code = 16;
            else if (w == 5 && !saturdayOpen)
                code = 15;
            plat::PutI8(bytes, static_cast<std::size_t>(kDayCodes + m * kMonthStride + d),
                        static_cast<std::int8_t>(code));
            w = (w + 1) % 7;
        }
    }
    return bytes;
}

} // namespace

std::string DefaultReturnCalendar(int year, bool saturdayOpen)
{
    std::string bytes(kReturnCalendarBytes, '\0');
    // Set before DefaultDays, which leaves offset 6 as it finds it.
    plat::PutI16(bytes, 6, saturdayOpen ? 1 : 0);
    return DefaultDays(year, saturdayOpen, std::move(bytes));
}

int CreateReturnCalendar(UnicodeStringView fileName, int year, ReturnCalendarYear& copy)
{
    return CreateReturnCalendar(fileName, year, copy, {LendingRulesEnv().saturdayOpen});
}

int CreateReturnCalendar(UnicodeStringView fileName, int year, ReturnCalendarYear& copy,
                         const CalendarCreateOptions& options)
{
    // `copy` is filled before the write, so the caller has a usable year even when the file cannot
    // be made. With keepHeldHeader, what `copy` holds on entry supplies the kept bytes, so it must
    // hold the target record by then.
    copy.bytes = options.keepHeldHeader ? DefaultDays(year, options.saturdayOpen, copy.bytes)
                                        : DefaultReturnCalendar(year, options.saturdayOpen);
    const int err = options.replaceExisting ? plat::WriteAt(fileName, 0, copy.bytes, true)
                                            : CreateMissingRecordFile(fileName, copy.bytes);
    if (err == 0)
        return 0;
    return IsOpenForUpdateError(err) ? -1 : -2;
}

int LoadReturnCalendar(int year, ReturnCalendarYear& copy)
{
    return LoadReturnCalendar(year, copy, {LendingRulesEnv().saturdayOpen});
}

// A missing file gives 1 even when its creation failed, because `copy` holds the default year
// either way; only `created` tells the difference, and it is left untouched when the file was
// there. Callers therefore test for a negative result.
int LoadReturnCalendar(int year, ReturnCalendarYear& copy, const CalendarCreateOptions& options, int* created)
{
    plat::CreateDir(kUserRoot);
    const UnicodeString path = ReturnCalendarPath(year);
    // Read into a local string, so that `copy` changes only once a full record has arrived.
    std::string bytes;
    const int err = plat::ReadAt(path, 0, kReturnCalendarBytes, bytes);
    if (err == ENOENT) {
        const int result = CreateReturnCalendar(path, year, copy, options);
        if (created)
            *created = result;
        return 1;
    }
    if (err != 0)
        return -1;
    if (bytes.size() < static_cast<std::size_t>(kReturnCalendarBytes))
        return -2;
    copy.bytes = std::move(bytes);
    return 0;
}

ReturnCalendarYear& WalkCalendar()
{
    return CalendarCopies().walk;
}
ReturnCalendarYear& DisplayCalendar()
{
    return CalendarCopies().display;
}

DueDate NextOpenDay(int y, int m, int d)
{
    ReturnCalendarYear& walk = WalkCalendar();
    // Loaded anew on each call, so a changed year file takes effect at the next search.
    if (LoadReturnCalendar(y, walk) < 0)
        return MakeDueDate(y, m, d, 7);
    for (int step = 0; step < 30; ++step) {
        const int code = walk.DayCode(m, d);
        if (code >= 0 && code <= 5)
            return MakeDueDate(y, m, d, code);
        // The length of the month being left is taken off before the month moves on: 30 April
        // becomes day 31, then 1 May.
        if (++d > MonthLength(y, m)) {
            d -= MonthLength(y, m);
            if (++m > 12) {
                ++y;
                m = 1;
                // A failed load leaves the old year's codes in the walk copy, so the search ends
                // at 1 January instead of judging the new year by them.
                if (LoadReturnCalendar(y, walk) < 0)
                    return MakeDueDate(y, m, d, 7);
            }
        }
    }
    // Thirty codes were looked at, the start day's included; the date returned is the day after
    // the last of them and its own code was not judged.
    return MakeDueDate(y, m, d, 7);
}

void ComputeDueDates()
{
    const TodayValues& today = Today();
    const LendingRules& rules = LendingRulesEnv();
    DeskLendingState& state = DeskLending();
    state.calendarCaption = plat::IntToStr(today.year) + u"年" + plat::IntToStr(today.month) + u"月";

    const long todayNumber = plat::DayNumber(today.year, today.month, today.day);
    // Indexed by kind, with slot 0 unused, as dueDates is below.
    const int periods[5] = {0, rules.pupilDays, rules.staffDays, rules.generalDays, rules.magazineDays};
    for (int kind = 1; kind <= 4; ++kind) {
        // Adding to the day number carries over month and year ends: 25 April and 14 days give 9
        // May.
        const plat::DateTime start = plat::FromDayNumber(todayNumber + periods[kind]);
        state.dueDates[static_cast<std::size_t>(kind)] = NextOpenDay(start.year, start.month, start.day);
    }
    // Overwrites kinds 1 to 3 only; kind 4 keeps the date from its own period. The end is a packed
    // date: 20260831 splits into 2026, 8 and 31.
    if (rules.specialPeriodToday != NoSpecialPeriod) {
        const int end = rules.specialPeriodEnd;
        for (int kind = 1; kind <= 3; ++kind)
            state.dueDates[static_cast<std::size_t>(kind)] = NextOpenDay(end / 10000, end / 100 % 100, end % 100);
    }
}

// Gives its date straight to the caller and leaves the stored due dates as they are, though the
// search still reloads the walk copy.
DueDate DueDateAfter(int days, bool followSpecialPeriod)
{
    const LendingRules& rules = LendingRulesEnv();
    if (followSpecialPeriod && rules.specialPeriodToday != NoSpecialPeriod) {
        const int end = rules.specialPeriodEnd;
        return NextOpenDay(end / 10000, end / 100 % 100, end % 100);
    }
    const TodayValues& today = Today();
    const plat::DateTime start =
        plat::FromDayNumber(plat::DayNumber(today.year, today.month, today.day) + std::max(0, days));
    return NextOpenDay(start.year, start.month, start.day);
}

DueDateLabels ShowDueDate(int kind)
{
    if (kind < 1 || kind > 4)
        kind = 1;
    DeskLendingState& state = DeskLending();
    // A reference, so a weekday put right below is also stored. 7 is a valid value, NextOpenDay's
    // mark for no open day found, and weekdayNames needs an entry for it because at() throws past
    // the end.
    DueDate& due = state.dueDates[static_cast<std::size_t>(kind)];
    if (due.weekday < 0 || due.weekday > 7)
        due.weekday = 7;
    state.currentDueDate = due.date;
    return {plat::IntToStr(due.year), plat::IntToStr(due.month), plat::IntToStr(due.day),
            Identity().weekdayNames.at(static_cast<std::size_t>(due.weekday))};
}

MonthGrid FillCalendarGrid(int year, int month)
{
    MonthGrid grid;
    for (std::size_t c = 0; c < 7; ++c)
        grid.cells[0][c] = Identity().weekdayNames.at(c);
    if (month < 1 || month > 12)
        return grid;
    const int first = plat::DayOfWeek(year, month, 1) - 1;
    const int days = plat::DaysInMonth(year, month);
    for (int d = 1; d <= days; ++d) {
        // Cells are counted from Monday of the month's first week. 1 April 2026 is a Wednesday, so
        // `first` is 2 and day 6 gets 7: row 2, column 0. The largest value, 6 + 31 - 1 = 36,
        // still falls in row 6.
        const int at = first + d - 1;
        grid.cells[static_cast<std::size_t>(1 + at / 7)][static_cast<std::size_t>(at % 7)] = plat::IntToStr(d);
    }
    return grid;
}

MonthGrid ShowReturnCalendarMonth(int year, int month)
{
    ReturnCalendarYear& display = DisplayCalendar();
    LoadReturnCalendar(year, display);
    MonthGrid grid = FillCalendarGrid(year, month);
    grid.caption = plat::IntToStr(year) + u"年" + plat::IntToStr(month) + u"月";
    for (std::size_t row = 1; row < 7; ++row) {
        for (UnicodeString& cell : grid.cells[row]) {
            // The day is read back from the cell's own text. Codes above 6 are marked, so an open
            // Sunday (6) gets no blank although NextOpenDay passes over it.
            if (!cell.empty() && display.DayCode(month, plat::LeadingInt(cell)) > 6)
                cell += u' ';
        }
    }
    return grid;
}

} // namespace sx::lending
