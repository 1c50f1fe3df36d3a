#include "lending/ReturnCalendar.h"

#include <gtest/gtest.h>

#include <map>

#include "common/LendingRules.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"

namespace {

using namespace sx::lending;

UnicodeString Path(int year)
{
    return ReturnCalendarPath(year);
}

std::map<int, int> CodeCounts(const std::string& bytes)
{
    std::map<int, int> counts;
    for (std::size_t at = 8; at < 8 + 13 * 32; ++at)
        ++counts[plat::GetI8(bytes, at)];
    return counts;
}

int Code(const std::string& bytes, int month, int day)
{
    return plat::GetI8(bytes, 8 + month * 32 + day);
}

void SetCode(std::string& bytes, int month, int day, int code)
{
    plat::PutI8(bytes, static_cast<std::size_t>(8 + month * 32 + day), static_cast<std::int8_t>(code));
}

class ReturnCalendarTest : public fixture::LendingFixture {
protected:
    // The year's default record with some days changed, as the lending-rules editor leaves it.
    void WriteYear(int year, std::initializer_list<std::tuple<int, int, int>> codes)
    {
        std::string bytes = DefaultReturnCalendar(year, false);
        for (const auto& [m, d, code] : codes)
            SetCode(bytes, m, d, code);
        tree.Write(Path(year), bytes);
    }
};

TEST_F(ReturnCalendarTest, AMissingYearIsCreatedWithItsDefaultDays)
{
    ReturnCalendarYear year;
    ASSERT_EQ(LoadReturnCalendar(2019, year), 1);
    const std::string bytes = tree.Read(u"\\SHELVXGYO\\KASIDASI\\ENTYOU2019");
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes, year.bytes);
    EXPECT_EQ(bytes.substr(0, 8), fixture::Hex("e307 0000 0100 0000")); // 2019, no leap, Tuesday, Saturdays closed
    EXPECT_EQ(Code(bytes, 1, 1), 1);
    EXPECT_EQ(Code(bytes, 1, 5), 15); // Saturday
    EXPECT_EQ(Code(bytes, 1, 6), 16); // Sunday
    EXPECT_EQ(Code(bytes, 2, 29), 100);
    EXPECT_EQ(Code(bytes, 12, 31), 1);
    // 365 days with 52 Saturdays and 52 Sundays; the other 51 slots (month 0, day 0, days past a month's end) 100.
    const auto counts = CodeCounts(bytes);
    EXPECT_EQ(counts.at(15), 52);
    EXPECT_EQ(counts.at(16), 52);
    EXPECT_EQ(counts.at(100), 13 * 32 - 365);
    EXPECT_EQ(bytes.substr(424), std::string(88, '\0'));
}

TEST_F(ReturnCalendarTest, LeapYearsAndOpenSaturdays)
{
    sx::LendingRulesEnv().saturdayOpen = true;
    ReturnCalendarYear year;
    ASSERT_EQ(LoadReturnCalendar(2020, year), 1);
    EXPECT_EQ(year.Year(), 2020);
    EXPECT_EQ(year.LeapFlag(), 1);
    EXPECT_EQ(year.FirstWeekday(), 2); // Wednesday
    EXPECT_EQ(year.SaturdayOpening(), 1);
    EXPECT_EQ(year.DayCode(2, 29), 5); // an open Saturday
    // The calendar's leap rule is every fourth year, 2100 included.
    EXPECT_EQ(DefaultReturnCalendar(2100, false)[2], 1);
    EXPECT_NE(Code(DefaultReturnCalendar(2100, false), 2, 29), 100);
}

TEST_F(ReturnCalendarTest, AnExistingYearIsReadAndNeverRewritten)
{
    WriteYear(2026, {{4, 24, 14}});
    ReturnCalendarYear year;
    ASSERT_EQ(LoadReturnCalendar(2026, year), 0);
    EXPECT_EQ(year.DayCode(4, 24), 14);

    tree.Write(Path(2027), std::string(100, '\x07'));
    year.bytes = DefaultReturnCalendar(2026, false);
    EXPECT_EQ(LoadReturnCalendar(2027, year), -2);
    EXPECT_EQ(year.Year(), 2026); // the copy keeps what it held
    EXPECT_EQ(tree.Read(Path(2027)), std::string(100, '\x07'));
}

TEST_F(ReturnCalendarTest, AClosedDayMovesTheDueDate)
{
    // Today Friday 10 April 2026; pupils 14 days: Friday 24 April, closed, then the weekend.
    WriteYear(2026, {{4, 24, 14}});
    ComputeDueDates();
    const DueDate pupils = DeskLending().dueDates[1];
    EXPECT_EQ(pupils.date, 20260427);
    EXPECT_EQ(pupils.weekday, 0);
    EXPECT_EQ(DeskLending().dueDates[4].date, 20260417); // magazines: 7 days
    EXPECT_EQ(DeskLending().calendarCaption, u"2026年4月");

    const DueDateLabels shown = ShowDueDate(1);
    EXPECT_EQ(shown.Lhyear, u"2026");
    EXPECT_EQ(shown.Lhmonth, u"4");
    EXPECT_EQ(shown.Lhday, u"27");
    EXPECT_EQ(shown.Lhweek, u"月");
    EXPECT_EQ(DeskLending().currentDueDate, 20260427);
    EXPECT_EQ(ShowDueDate(4).Lhday, u"17");
    EXPECT_EQ(ShowDueDate(0).Lhday, u"27");
    EXPECT_EQ(ShowDueDate(5).Lhday, u"27");
}

TEST_F(ReturnCalendarTest, OpenDaysAreMondayToSaturdayOnly)
{
    // An open Sunday (6) between a closed Saturday and a closed Monday is passed over.
    WriteYear(2026, {{5, 2, 15}, {5, 3, 6}, {5, 4, 10}});
    EXPECT_EQ(NextOpenDay(2026, 5, 2).date, 20260505);
    // A closed 31 March followed by an open 1 April.
    WriteYear(2026, {{3, 31, 11}});
    EXPECT_EQ(NextOpenDay(2026, 3, 31).date, 20260401);
    // Thirty closed days in a row: the day after the thirtieth step, weekday 7.
    std::string closed = DefaultReturnCalendar(2026, false);
    for (int d = 1; d <= 31; ++d)
        SetCode(closed, 7, d, 13);
    tree.Write(Path(2026), closed);
    const DueDate none = NextOpenDay(2026, 7, 1);
    EXPECT_EQ(none.date, 20260731);
    EXPECT_EQ(none.weekday, 7);
}

TEST_F(ReturnCalendarTest, ASpecialPeriodGivesItsEndDay)
{
    sx::LendingRulesEnv().specialPeriodToday = sx::SummerPeriod;
    sx::LendingRulesEnv().specialPeriodEnd = 20260829; // a Saturday: the next open day is Monday
    ComputeDueDates();
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(DeskLending().dueDates[static_cast<std::size_t>(kind)].date, 20260831) << kind;
    EXPECT_EQ(DeskLending().dueDates[4].date, 20260417);
}

TEST_F(ReturnCalendarTest, TheWalkCrossesIntoTheNextYear)
{
    StartOn(2026, 12, 25);
    ComputeDueDates();
    EXPECT_EQ(DeskLending().dueDates[1].date, 20270108);
    EXPECT_TRUE(tree.Exists(Path(2027)));
    // Closed from 30 December to 4 January: the walk loads the next year on the way.
    WriteYear(2026, {{12, 30, 12}, {12, 31, 13}});
    WriteYear(2027, {{1, 1, 14}, {1, 4, 10}});
    const DueDate due = NextOpenDay(2026, 12, 30);
    EXPECT_EQ(due.date, 20270105);
    EXPECT_EQ(due.weekday, 1);
}

TEST_F(ReturnCalendarTest, AYearThatCannotBeLoadedGivesTheStartDate)
{
    tree.Write(Path(2026), std::string(10, '\0'));
    const DueDate due = NextOpenDay(2026, 4, 24);
    EXPECT_EQ(due.date, 20260424);
    EXPECT_EQ(due.weekday, 7);
    EXPECT_EQ(tree.Read(Path(2026)), std::string(10, '\0'));
}

TEST_F(ReturnCalendarTest, TheMonthGridMarksClosedDays)
{
    // February 2026 begins on a Sunday.
    const MonthGrid grid = ShowReturnCalendarMonth(2026, 2);
    EXPECT_EQ(grid.caption, u"2026年2月");
    EXPECT_EQ(grid.cells[0][0], u"月");
    EXPECT_EQ(grid.cells[0][6], u"日");
    EXPECT_EQ(grid.cells[1][5], u"");
    EXPECT_EQ(grid.cells[1][6], u"1 "); // Sunday, closed
    EXPECT_EQ(grid.cells[2][0], u"2");
    EXPECT_EQ(grid.cells[2][5], u"7 "); // Saturday, closed
    EXPECT_EQ(grid.cells[5][5], u"28 ");
    EXPECT_EQ(grid.cells[5][6], u"");
    EXPECT_EQ(DisplayCalendar().Year(), 2026);
}

} // namespace
