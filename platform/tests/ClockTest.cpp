/*
 * Checks the calendar arithmetic and the replaceable clock. The Calendar tests are pure
 * calculation, comparing day numbers, weekdays and month lengths with known dates. The ClockTest
 * ones fix the time or install hooks, which stay in force until ResetClock, so the fixture resets
 * the clock after each of them. The final test does the same through a TempTree, whose constructor
 * sets the clock up.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>

#include "platform/testing/TempTree.h"

using plat::DateTime;
using plat::testing::MakeDateTime;

namespace {

class ClockTest : public ::testing::Test {
protected:
    // Runs even when an assertion has ended the test early, so a fixed time or a hook holding a
    // test's local variables does not reach the next test.
    void TearDown() override { plat::ResetClock(); }
};

// Compares field by field, so a failure names the field, and the label tells which moment of the
// test it was. MakeDateTime takes no milliseconds, so tests that expect some set them afterwards.
void ExpectSameTime(const DateTime& actual, const DateTime& expected, const char* label)
{
    EXPECT_EQ(actual.year, expected.year) << label;
    EXPECT_EQ(actual.month, expected.month) << label;
    EXPECT_EQ(actual.day, expected.day) << label;
    EXPECT_EQ(actual.hour, expected.hour) << label;
    EXPECT_EQ(actual.minute, expected.minute) << label;
    EXPECT_EQ(actual.second, expected.second) << label;
    EXPECT_EQ(actual.millisecond, expected.millisecond) << label;
    EXPECT_EQ(actual.dayOfWeek, expected.dayOfWeek) << label;
}

} // namespace

TEST(Calendar, KnowsWeekdaysAndDayNumbers)
{
    // Day numbers count from 0001-01-01 as 0, and weekdays run from 1 for Monday to 7 for Sunday.
    // As day 0 is a Monday, the two columns must agree: 739715 leaves 4 when divided by 7, and 4 +
    // 1 = 5 is the Friday of 2026-04-10.
    struct Case {
        int y, m, d;
        int dayOfWeek;
        long dayNumber;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 0},           {1900, 3, 1, 4, 693654},  {1970, 1, 1, 4, 719162},  {2000, 2, 29, 2, 730178},
        {2024, 12, 31, 2, 739250}, {2026, 4, 10, 5, 739715}, {2026, 4, 12, 7, 739717}, {9999, 12, 31, 5, 3652058},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::DayOfWeek(c.y, c.m, c.d), c.dayOfWeek) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(plat::DayNumber(c.y, c.m, c.d), c.dayNumber) << c.y << "-" << c.m << "-" << c.d;
        DateTime back = plat::FromDayNumber(c.dayNumber);
        // The date is packed into one decimal number, 2026-04-10 as 20260410.
        EXPECT_EQ(back.YyyyMmDd(), c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek);
    }
}

TEST(Calendar, DayNumbersRoundTripDayByDay)
{
    // Only this first number comes from DayNumber; after it the counter goes up by one a day, so a
    // skipped or doubled day shows at once. The range takes in February 2000, which has 29 days,
    // and February 2100, which has 28.
    long expected = plat::DayNumber(1999, 12, 1);
    for (int y = 1999; y <= 2101; ++y) {
        for (int m = (y == 1999 ? 12 : 1); m <= 12; ++m) {
            for (int d = 1; d <= plat::DaysInMonth(y, m); ++d) {
                // Stops at the first wrong day, as every later one would probably be off too.
                ASSERT_EQ(plat::DayNumber(y, m, d), expected) << y << "-" << m << "-" << d;
                DateTime back = plat::FromDayNumber(expected);
                ASSERT_EQ(back.YyyyMmDd(), y * 10000 + m * 100 + d) << expected;
                ++expected;
            }
        }
    }
}

TEST(Calendar, LeapYearsMonthLengthsAndValidDates)
{
    // 2000 is divisible by 400 and is a leap year; 1900 is divisible by 100 but not by 400 and is
    // not.
    EXPECT_TRUE(plat::IsLeapYear(2000));
    EXPECT_TRUE(plat::IsLeapYear(2024));
    EXPECT_FALSE(plat::IsLeapYear(1900));
    EXPECT_FALSE(plat::IsLeapYear(2026));

    struct Case {
        int y, m, days;
    };
    // Months outside 1 to 12 have 0 days, so no day number is valid in them.
    const Case months[] = {{2026, 1, 31}, {2026, 2, 28},  {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                           {2026, 4, 30}, {2026, 12, 31}, {2026, 0, 0},  {2026, 13, 0}};
    for (const Case& c : months)
        EXPECT_EQ(plat::DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;

    struct DateCase {
        int y, m, d;
        bool valid;
    };
    // Valid years run from 1 to 9999, both ends included.
    const DateCase dates[] = {{2024, 2, 29, true}, {2026, 2, 29, false}, {2026, 4, 31, false}, {2026, 4, 30, true},
                              {2026, 0, 1, false}, {2026, 13, 1, false}, {2026, 1, 0, false},  {0, 1, 1, false},
                              {1, 1, 1, true},     {9999, 12, 31, true}, {10000, 1, 1, false}};
    for (const DateCase& c : dates)
        EXPECT_EQ(plat::IsValidDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(ClockTest, FixedClockAdvancesOnlyByPauses)
{
    plat::SetFixedNow(MakeDateTime(2026, 4, 10, 9, 5, 3));
    ExpectSameTime(plat::Now(), MakeDateTime(2026, 4, 10, 9, 5, 3), "fixed");
    EXPECT_EQ(plat::Now().YyyyMmDd(), 20260410);
    // Only differences from this count are checked, since its starting value is not fixed.
    const unsigned long long tick = plat::TickCountMs();

    const auto started = std::chrono::steady_clock::now();
    plat::Pause(1500);
    plat::Pause(600000);
    // A real sleep would take ten minutes: a minute tells it from a loaded machine's slowness.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

    // The pauses add up to 601500 ms, ten minutes and 1.5 seconds, which takes 09:05:03 to
    // 09:15:04.500.
    DateTime expected = MakeDateTime(2026, 4, 10, 9, 15, 4);
    expected.millisecond = 500;
    ExpectSameTime(plat::Now(), expected, "after pauses");
    EXPECT_EQ(plat::TickCountMs() - tick, 601500u);

    // Across midnight into the next day (and the weekday with it).
    plat::SetFixedNow(MakeDateTime(2026, 4, 12, 23, 59, 59));
    plat::Pause(2000);
    DateTime nextDay = MakeDateTime(2026, 4, 13, 0, 0, 1);
    ExpectSameTime(plat::Now(), nextDay, "midnight");
    // 2026-04-12 is a Sunday, 7, so the weekday has to wrap round to 1.
    EXPECT_EQ(plat::Now().dayOfWeek, 1);
    // The count grew by the 2000 ms pause alone: setting the clock two days ahead did not move it.
    EXPECT_EQ(plat::TickCountMs() - tick, 603500u);

    // A negative pause must not turn the clock back.
    plat::Pause(-5);
    ExpectSameTime(plat::Now(), nextDay, "negative pause");
}

TEST_F(ClockTest, HooksReplaceTheClockAndTheSleep)
{
    // The hook refers to these locals, so it must be gone when the test body has ended; TearDown
    // sees to that.
    int calls = 0, total = 0;
    plat::SetPauseHook([&](int ms) {
        ++calls;
        total += ms;
    });
    const auto started = std::chrono::steady_clock::now();
    plat::Pause(300000);
    plat::Pause(250);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)); // a real sleep: five minutes
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(total, 300250);

    plat::SetNowHook([] { return MakeDateTime(2030, 1, 2, 3, 4, 5); });
    ExpectSameTime(plat::Now(), MakeDateTime(2030, 1, 2, 3, 4, 5), "hook");
}

TEST_F(ClockTest, ResetReturnsToTheRealClockWithoutTicksGoingBack)
{
    plat::SetFixedNow(MakeDateTime(2001, 1, 1));
    plat::Pause(3600 * 1000);
    // Taken after an hour of pauses that never really passed, so the real clock has to carry on
    // from a count that ran ahead of it.
    const unsigned long long fixedTick = plat::TickCountMs();
    plat::ResetClock();
    EXPECT_GE(plat::TickCountMs(), fixedTick);

    // The time is read before and after Now, and Now must lie between the two.
    time_t before = ::time(nullptr);
    DateTime now = plat::Now();
    // time() reads a coarse clock that may still show the previous second.
    time_t after = ::time(nullptr) + 1;
    tm lowTm{}, highTm{};
    ::localtime_r(&before, &lowTm);
    ::localtime_r(&after, &highTm);
    // Packs the local time into one number, so that 2026-04-10 09:05:03 is 20260410090503 and an
    // ordinary comparison follows the order in time. tm counts years from 1900 and months from 0.
    const long long low = (lowTm.tm_year + 1900LL) * 10000000000LL + (lowTm.tm_mon + 1) * 100000000LL +
                          lowTm.tm_mday * 1000000LL + lowTm.tm_hour * 10000 + lowTm.tm_min * 100 + lowTm.tm_sec;
    const long long high = (highTm.tm_year + 1900LL) * 10000000000LL + (highTm.tm_mon + 1) * 100000000LL +
                           highTm.tm_mday * 1000000LL + highTm.tm_hour * 10000 + highTm.tm_min * 100 + highTm.tm_sec;
    const long long got = now.YyyyMmDd() * 1000000LL + now.hour * 10000 + now.minute * 100 + now.second;
    EXPECT_GE(got, low);
    EXPECT_LE(got, high);
    EXPECT_EQ(now.dayOfWeek, plat::DayOfWeek(now.year, now.month, now.day));

    // The real pause sleeps.
    const auto started = std::chrono::steady_clock::now();
    plat::Pause(20);
    // Only a lower bound is checked, as a busy machine may sleep longer.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
}

TEST(TempTreeClock, FixesTodayAndCountsPauses)
{
    plat::testing::TempTree tree;
    ExpectSameTime(plat::Now(), MakeDateTime(2026, 4, 10, 9, 5, 3), "tree");
    EXPECT_EQ(plat::Now().dayOfWeek, 5);
    plat::Pause(100);
    plat::Pause(2000);
    // The tree's hook counts the calls while the fixed clock still moves on: 100 + 2000 ms takes
    // 09:05:03 to 09:05:05.100.
    EXPECT_EQ(tree.pauses, 2);
    EXPECT_EQ(tree.pausedMs, 2100);
    DateTime expected = MakeDateTime(2026, 4, 10, 9, 5, 5);
    expected.millisecond = 100;
    ExpectSameTime(plat::Now(), expected, "tree after pauses");
}
