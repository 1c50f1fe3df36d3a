/*
 * Exercises the calendar from which the desk picks a due date: choosing a day, stepping months,
 * changing the height and styling cells. A chosen cell's text goes through ChooseDay, which fills
 * the labels, sets the desk's shared currentDueDate and collapses the panel; a refusal leaves the
 * date and the height alone. Loans written afterwards take their due date from that shared value.
 * Message boxes are captured and answered by the fixture, so the tests can check both the question
 * and its effect.
 */
#include "desk/CalendarPanel.h"

#include <gtest/gtest.h>

#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/tests/LendingFixture.h"
#include "platform/MessageFlags.h"

namespace {

using namespace sx::desk;
using namespace sx::lending;

class CalendarPanelTest : public fixture::LendingFixture {
protected:
    CalendarPanelTest()
    {
        // Expanded at the start, so that a collapse after a choice, or its absence after a
        // refusal, shows in Height().
        panel.ShowMonth(2026, 4);
        panel.SetHeight(kCalendarExpanded);
    }
    CalendarPanel panel;
    DueDateLabels labels;
};

TEST_F(CalendarPanelTest, ChosenDayIsTheDueDateOfTheNextLoan)
{
    ASSERT_TRUE(panel.ChooseDay(u"24", labels));
    EXPECT_EQ(labels.Lhyear, u"2026");
    EXPECT_EQ(labels.Lhmonth, u"4");
    EXPECT_EQ(labels.Lhday, u"24");
    EXPECT_EQ(labels.Lhweek, u"金");
    EXPECT_EQ(panel.Height(), kCalendarCollapsed);
    EXPECT_TRUE(boxes.empty());

    // No due date is passed here: the 20260424 read back below can only come from what ChooseDay
    // left in the shared state.
    ASSERT_EQ(WriteBookLendingRecord(1, 42, 1, 1123190042, 0, 0), kLoanRecordWritten);
    LoanValues loan;
    ASSERT_EQ(ReadBookLendingRecord(42, loan), kLent);
    EXPECT_EQ(loan.dueDate, 20260424);
}

TEST_F(CalendarPanelTest, ClosedDaysAreMarkedAndCanBeChosen)
{
    // April 2026: the 1st is a Wednesday; Sundays are closed in a new year.
    const MonthGrid& grid = panel.Grid();
    EXPECT_EQ(grid.caption, u"2026年4月");
    EXPECT_EQ(grid.cells[1][2], u"1");
    // Row 0 holds the weekday headers and columns run from Monday, so Sunday the 5th falls in
    // column 6. The trailing space marks a closed day.
    EXPECT_EQ(grid.cells[1][6], u"5 ");
    EXPECT_EQ(grid.cells[2][4], u"10");
    EXPECT_TRUE(CalendarCellStyleOf(1, 6, grid.cells[1][6]).closedOverdraw);
    EXPECT_FALSE(CalendarCellStyleOf(2, 4, grid.cells[2][4]).closedOverdraw);

    // The cell text is passed with its closed mark, as the grid holds it; "12 " still reads as day
    // 12.
    ASSERT_TRUE(panel.ChooseDay(u"12 ", labels));
    EXPECT_EQ(labels.Lhweek, u"日");
    EXPECT_EQ(DeskLending().currentDueDate, 20260412);
}

TEST_F(CalendarPanelTest, PastDayAsksFirst)
{
    // A date unlike the one clicked, so that answering No can be seen to keep it. The fixture's
    // today is 10 April 2026, which makes the 9th past.
    DeskLending().currentDueDate = 20260424;
    Answer({plat::IDNO});
    EXPECT_FALSE(panel.ChooseDay(u"9", labels));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"過去の日付を期限に指定しました。\nよろしいか？");
    EXPECT_EQ(boxes[0].caption, u"返却期限の変更確認");
    EXPECT_EQ(boxes[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
    EXPECT_EQ(DeskLending().currentDueDate, 20260424);
    EXPECT_EQ(panel.Height(), kCalendarExpanded);

    Answer({plat::IDYES});
    EXPECT_TRUE(panel.ChooseDay(u"9", labels));
    EXPECT_EQ(DeskLending().currentDueDate, 20260409);
    EXPECT_EQ(panel.Height(), kCalendarCollapsed);

    // Today asks nothing.
    boxes.clear();
    EXPECT_TRUE(panel.ChooseDay(u"10", labels));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CalendarPanelTest, HeaderAndEmptyCellsDoNothing)
{
    DeskLending().currentDueDate = 20260424;
    // A weekday header, a blank cell and numbers on either side of a month's days: each must be
    // refused before the date or the height changes.
    for (const char16_t* cell : {u"月", u"", u"0", u"32"})
        EXPECT_FALSE(panel.ChooseDay(cell, labels)) << plat::ToUtf8(cell);
    EXPECT_EQ(DeskLending().currentDueDate, 20260424);
    EXPECT_EQ(panel.Height(), kCalendarExpanded);
}

TEST_F(CalendarPanelTest, MonthsStepOverTheYearAndLoadItsRecord)
{
    panel.ShowMonth(2019, 12);
    panel.NextMonth();
    EXPECT_EQ(panel.Year(), 2020);
    EXPECT_EQ(panel.Month(), 1);
    EXPECT_EQ(panel.Grid().caption, u"2020年1月");
    // Stepping from December 2019 into January 2020 also leaves a calendar file for the new year
    // on disk.
    EXPECT_TRUE(tree.Exists(ReturnCalendarPath(2020)));
    panel.PreviousMonth();
    EXPECT_EQ(panel.Year(), 2019);
    EXPECT_EQ(panel.Month(), 12);
}

TEST_F(CalendarPanelTest, LinkTogglesTheHeight)
{
    panel.Collapse();
    panel.ToggleHeight();
    EXPECT_EQ(panel.Height(), kCalendarExpanded);
    panel.ToggleHeight();
    EXPECT_EQ(panel.Height(), kCalendarCollapsed);
}

TEST_F(CalendarPanelTest, HeaderCellsAreColouredByWeekday)
{
    struct Case {
        int column;
        std::uint32_t colour;
        bool bold;
    };
    // Every case passes the same text, so the colour and weight must follow from the column:
    // Saturday (5) is bold navy, Sunday (6) bold maroon.
    for (const Case c : {Case{0, kCalendarNavy, false}, Case{4, kCalendarNavy, false}, Case{5, kCalendarNavy, true},
                         Case{6, kCalendarMaroon, true}}) {
        const CalendarCellStyle s = CalendarCellStyleOf(0, c.column, u"月");
        EXPECT_TRUE(s.fillBackground);
        EXPECT_EQ(s.background, kCalendarHeaderFill);
        EXPECT_EQ(s.textColour, c.colour) << c.column;
        EXPECT_EQ(s.bold, c.bold) << c.column;
    }
    EXPECT_FALSE(CalendarCellStyleOf(3, 2, u"15").fillBackground);
}

} // namespace
