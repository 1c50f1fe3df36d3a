/*
 * Checks the year files behind the calendar editor by calling its functions without a window and
 * comparing the bytes on disk. A test creates or loads a year into an EditedCalendar, builds the
 * month's text cells, marks the closed days in them, toggles some and saves. The file, the record
 * in memory and the cells are three separate copies, and the tests pin which step changes which.
 * The order matters: cells are filled first, marked from the record second, and toggled last,
 * because a rebuild from the record discards toggles.
 */
#include "settings-programs/sx41kasienv/CalendarEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/testing/ProgramFixture.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings-programs/sx41kasienv/KasienvCommon.h"

namespace {

using sx::EditedCalendar;
using sx::MonthCells;

// Each month has 32 one-byte slots after an 8-byte header, indexed by the month and day numbers
// themselves, so month 0 and day 0 have slots too. For 15 April the offset is 8 + 4 * 32 + 15 =
// 151.
int Code(const std::string& bytes, int month, int day)
{
    return plat::GetI8(bytes, static_cast<std::size_t>(8 + month * 32 + day));
}

void SetCode(std::string& bytes, int month, int day, int code)
{
    plat::PutI8(bytes, static_cast<std::size_t>(8 + month * 32 + day), static_cast<std::int8_t>(code));
}

// The month as the hidden calendar gives it: weekday names, Monday first.
MonthCells Cells(int year, int month)
{
    // Row 0 holds the weekday names and rows 1 to 6 the days. The grid knows nothing of the year
    // file, so no day is marked closed yet; saving these cells without MarkClosedDays would store
    // the closed days as open.
    const sx::lending::MonthGrid grid = sx::lending::FillCalendarGrid(year, month);
    MonthCells cells;
    for (std::size_t r = 0; r < 7; ++r)
        for (std::size_t c = 0; c < 7; ++c)
            cells[r][c] = grid.cells[r][c];
    return cells;
}

// Where a day stands in the grid.
std::pair<int, int> CellOf(const MonthCells& cells, int day)
{
    // The search skips the weekday row and compares leading numbers, so a closed day such as "19 "
    // is found as 19. The pair is column first, while the cells are indexed row first.
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (plat::LeadingInt(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) == day)
                return {c, r};
    // Not usable as an index: callers ask only for days that the month has.
    return {-1, -1};
}

class CalendarEditorTest : public sx::testing::ProgramFixture {
protected:
    CalendarEditorTest() { UseIdentity(sx::KasienvIdentity()); }
    std::string Year(int year) const { return tree.Read(sx::lending::ReturnCalendarPath(year)); }
};

// A code is the weekday from 0 for Monday, plus 10 when closed: an open Saturday is 5, a closed
// one 15, a closed Sunday 16. Slots that are no date hold 100.
TEST_F(CalendarEditorTest, DefaultYears)
{
    struct Case {
        int year;
        bool saturdayOpen;
        int firstWeekday; // 0 Monday
        int leap;
        // Expected counts of the closed codes 15 and 16, so opening Saturdays gives 0 here and
        // moves the 52 to code 5. None of these years has 53 of either: 2049 is a common year
        // starting on Friday, so only Friday comes 53 times.
        int saturdays, sundays;
    } cases[] = {
        {2008, false, 1, 1, 52, 52}, {2019, false, 1, 0, 52, 52}, {2024, false, 0, 1, 52, 52},
        {2024, true, 0, 1, 0, 52},   {2049, false, 4, 0, 52, 52},
    };
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIDASI");
    for (const Case& c : cases) {
        sx::lending::ReturnCalendarYear record;
        ASSERT_EQ(sx::CreateEditorCalendar(c.year, c.saturdayOpen, record), 0) << c.year;
        const std::string bytes = Year(c.year);
        ASSERT_EQ(bytes, record.bytes) << c.year;
        EXPECT_EQ(plat::GetI16(bytes, 0), c.year);
        EXPECT_EQ(plat::GetI16(bytes, 2), c.leap) << c.year;
        EXPECT_EQ(plat::GetI16(bytes, 4), c.firstWeekday) << c.year;
        EXPECT_EQ(plat::GetI16(bytes, 6), 0) << "this editor never marks the Saturday opening";
        std::map<int, int> counts;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                ++counts[Code(bytes, m, d)];
        EXPECT_EQ(counts[15], c.saturdays) << c.year;
        EXPECT_EQ(counts[5], c.saturdayOpen ? 52 : 0) << c.year;
        EXPECT_EQ(counts[16], c.sundays) << c.year;
        // The slot of 29 February exists in each year and holds 100 unless the year is a leap
        // year.
        EXPECT_EQ(Code(bytes, 2, 29) == 100, c.leap == 0) << c.year;
        EXPECT_EQ(Code(bytes, 2, 30), 100);
        EXPECT_EQ(Code(bytes, 0, 1), 100);
        // Thirteen month blocks, 0 to 12, end at 8 + 13 * 32 = 424, which leaves 88 bytes of the
        // 512.
        EXPECT_EQ(bytes.substr(424), std::string(88, '\0'));
    }
}

// The kept parts come from the record passed in, not from the file being replaced. The two are
// filled differently to show it: a tail taken from the file would be 0x07, not 0x5a, and 1 April
// would still read 7 instead of 2.
TEST_F(CalendarEditorTest, ARecreatedYearKeepsTheHeldHeaderAndTail)
{
    sx::lending::ReturnCalendarYear record;
    plat::PutI16(record.bytes, 6, 1);
    record.bytes.replace(424, 88, std::string(88, '\x5a'));
    tree.Write(sx::lending::ReturnCalendarPath(2026), std::string(512, '\x07'));
    ASSERT_EQ(sx::CreateEditorCalendar(2026, false, record), 0);
    const std::string bytes = Year(2026);
    EXPECT_EQ(plat::GetI16(bytes, 6), 1);
    EXPECT_EQ(bytes.substr(424), std::string(88, '\x5a'));
    EXPECT_EQ(Code(bytes, 4, 1), 2) << "1 April 2026 is a Wednesday: the year was replaced";
}

// The save has to read the file again and put only April's codes into it. Writing the record
// loaded at the start would undo what was stored in between.
TEST_F(CalendarEditorTest, SavingAMonthChangesOnlyItsDaysOverTheFileAsItIsNow)
{
    EditedCalendar edited;
    ASSERT_EQ(sx::LoadEditedCalendar(2026, false, edited, true), 1) << "created";
    ASSERT_TRUE(edited.whole);
    MonthCells cells = Cells(2026, 4);
    sx::MarkClosedDays(edited.record, 4, cells);
    const auto [wc, wr] = CellOf(cells, 15); // a Wednesday
    const auto [sc, sr] = CellOf(cells, 19); // a Sunday
    // The trailing blank is the closed mark, and a toggle adds or removes it. A weekday toggled
    // twice therefore ends open, and one toggle opens this Sunday.
    ASSERT_EQ(cells[static_cast<std::size_t>(sr)][static_cast<std::size_t>(sc)], u"19 ");
    EXPECT_TRUE(sx::ToggleDayCell(cells, wc, wr));
    EXPECT_TRUE(sx::ToggleDayCell(cells, wc, wr));
    EXPECT_TRUE(sx::ToggleDayCell(cells, sc, sr));
    EXPECT_TRUE(sx::ToggleDayCell(cells, 2, 1)) << "1 April 2026, a Wednesday, in row 1";
    EXPECT_FALSE(sx::ToggleDayCell(cells, 3, 0)) << "the weekday row";
    EXPECT_FALSE(sx::ToggleDayCell(cells, 0, 1)) << "an empty cell";

    // Another PC saved May, and the header and tail, meanwhile.
    std::string other = Year(2026);
    SetCode(other, 5, 6, 12);
    plat::PutI16(other, 6, 1);
    other[500] = '\x33';
    // Written after the load and before the save, so the record in memory is now older than the
    // file.
    tree.Write(sx::lending::ReturnCalendarPath(2026), other);

    ASSERT_EQ(sx::SaveReturnCalendarMonth(2026, 4, cells, edited), 0);
    const std::string saved = Year(2026);
    EXPECT_EQ(Code(saved, 4, 15), 2) << "toggled twice: open";
    EXPECT_EQ(Code(saved, 4, 19), 6) << "a Sunday opened is saved as 6";
    EXPECT_EQ(Code(saved, 4, 1), 12);
    EXPECT_EQ(Code(saved, 5, 6), 12) << "the other PC's May stays";
    EXPECT_EQ(plat::GetI16(saved, 6), 1);
    EXPECT_EQ(saved[500], '\x33');
    // The expected bytes start from the other PC's file, not from the loaded record, so a lost
    // change anywhere in the 512 bytes shows up.
    std::string expected = other;
    SetCode(expected, 4, 19, 6);
    SetCode(expected, 4, 1, 12);
    EXPECT_EQ(saved, expected) << "nothing else changed";
    // The record takes over the saved bytes, the other PC's May included, so later edits start
    // from the file's present state.
    EXPECT_EQ(edited.record.bytes, saved);
}

// The whole flag guards the save. After a failed load the record does not hold the year, so a save
// must fail and leave even the damaged file as it was.
TEST_F(CalendarEditorTest, AYearNotLoadedWholeIsNeverSavedOver)
{
    const std::string shortFile(100, '\x01');
    tree.Write(sx::lending::ReturnCalendarPath(2026), shortFile);
    EditedCalendar edited;
    EXPECT_EQ(sx::LoadEditedCalendar(2026, false, edited, true), -2);
    EXPECT_FALSE(edited.whole);
    EXPECT_TRUE(Log().find(u",058,001,633,延長ファイル作成：失敗,-2/2026") != UnicodeString::npos) << plat::ToUtf8(Log());
    MonthCells cells = Cells(2026, 4);
    ASSERT_TRUE(sx::ToggleDayCell(cells, 2, 1));
    const int result = sx::SaveReturnCalendarMonth(2026, 4, cells, edited);
    EXPECT_LT(result, 0);
    sx::ReportCalendarSave(result, 2026, 4);
    EXPECT_EQ(Year(2026), shortFile);
    // One box only: the failed load was logged without a box, and the failed save is reported in
    // both ways.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"保存できませんでした！");
    EXPECT_TRUE(Log().find(u",058,111,609,貸出延長ファイル記録結果,失敗:-4//2026/4") != UnicodeString::npos) << plat::ToUtf8(Log());

    // Loaded whole, then cut short by another PC: the save refuses too.
    tree.Write(sx::lending::ReturnCalendarPath(2027), std::string(512, '\0'));
    ASSERT_EQ(sx::LoadEditedCalendar(2027, false, edited, false), 0);
    tree.Write(sx::lending::ReturnCalendarPath(2027), std::string(10, '\0'));
    // The flag is still set from the good load, so this refusal comes from reading the file again.
    // April 2026's cells serve for 2027 because nothing of them is written.
    EXPECT_EQ(sx::SaveReturnCalendarMonth(2027, 4, cells, edited), -2);
    EXPECT_EQ(Year(2027), std::string(10, '\0'));
}

// The opening works on the record, and the cells follow only through RebuildDayCells. As the
// record never received the toggle of the 15th, the rebuild puts back the plain open day.
TEST_F(CalendarEditorTest, SaturdayOpeningChangesTheShownMonthInMemoryOnly)
{
    EditedCalendar edited;
    ASSERT_EQ(sx::LoadEditedCalendar(2026, false, edited, false), 1);
    const std::string file = Year(2026);
    MonthCells cells = Cells(2026, 4);
    sx::MarkClosedDays(edited.record, 4, cells);
    const auto [c, r] = CellOf(cells, 15);
    ASSERT_TRUE(sx::ToggleDayCell(cells, c, r)); // an unsaved toggle
    sx::ApplySaturdayOpening(edited.record, 4, true);
    sx::RebuildDayCells(edited.record, 4, cells);
    EXPECT_EQ(edited.record.DayCode(4, 4), 5) << "a Saturday of April opens";
    EXPECT_EQ(edited.record.DayCode(5, 2), 15) << "May stays";
    EXPECT_EQ(edited.record.DayCode(4, 5), 16) << "Sundays stay closed";
    const auto [sc, sr] = CellOf(cells, 4);
    EXPECT_EQ(cells[static_cast<std::size_t>(sr)][static_cast<std::size_t>(sc)], u"4");
    EXPECT_EQ(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], u"15") << "the toggle is replaced";
    EXPECT_EQ(Year(2026), file) << "nothing written";
    // Closing again turns 5 back into 15, so the switch can be reversed without reading the file.
    sx::ApplySaturdayOpening(edited.record, 4, false);
    EXPECT_EQ(edited.record.DayCode(4, 4), 15);
}

// The second argument is the year on screen. As it differs from the recreated one, only the file
// of 2027 is written and the held record must stay 2026, or the next save would mix two years.
TEST_F(CalendarEditorTest, RecreatingAnotherYearLeavesTheShownOne)
{
    EditedCalendar edited;
    ASSERT_EQ(sx::LoadEditedCalendar(2026, false, edited, false), 1);
    std::string held = edited.record.bytes;
    ASSERT_EQ(sx::RecreateCalendarYear(2027, 2026, true, edited), 0);
    EXPECT_EQ(edited.record.bytes, held);
    EXPECT_EQ(Code(Year(2027), 1, 2), 5) << "2 January 2027, a Saturday, open";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"再作成しました。");
    EXPECT_TRUE(Log().find(u",058,112,030,延長ファイル作成：成功,2027年") != UnicodeString::npos) << plat::ToUtf8(Log());

    MonthCells cells = Cells(2026, 4);
    sx::MarkClosedDays(edited.record, 4, cells);
    const std::string year2027 = Year(2027);
    ASSERT_EQ(sx::SaveReturnCalendarMonth(2026, 4, cells, edited), 0);
    // Marked but untoggled cells save back to the same bytes, so a save without edits changes
    // nothing.
    EXPECT_EQ(Year(2026), held);
    EXPECT_EQ(Year(2027), year2027);

    EXPECT_EQ(sx::ListCalendarYears(), (std::vector<int>{2026, 2027}));
    EXPECT_EQ(sx::RecreateQuestion(2019), u"2019年の延長ファイルを再作成してよろしいか？");
}

} // namespace
