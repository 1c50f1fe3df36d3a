/*
 * Checks the lending side of the kiosk: due dates, the return calendar, a month's closed days, the
 * state of a book and the school year's counters. Each test writes files into the fixture's tree,
 * calls the kiosk's readers and compares their return codes with the state kept behind
 * KioskLending(). That state outlives a call, so order matters: the rules are read before a due
 * date is computed or a year file created, and a calendar is loaded before a month is picked from
 * it.
 */
#include <gtest/gtest.h>

#include "common/LendingRules.h"
#include "common/TodayDates.h"
#include "lending/BookLoanRecords.h"
#include "lending/ReturnCalendar.h"
#include "kiosk/KioskLending.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class KioskLendingTest : public testing::KioskFixture {
protected:
    void SetToday(int y, int m, int d)
    {
        plat::SetFixedNow(plat::testing::MakeDateTime(y, m, d));
        SetTodayDates(3);
    }
    // The default year with the given days closed (code weekday + 10).
    void PutCalendar(int year, std::initializer_list<std::pair<int, int>> closed, bool saturdayOpen = false) const
    {
        // A day's byte lies at 8 + month * 32 + day, with both counted from 1: 24 June is byte 8 +
        // 192 + 24 = 224.
        std::string bytes = lending::DefaultReturnCalendar(year, saturdayOpen);
        for (auto [m, d] : closed)
            bytes[static_cast<std::size_t>(8 + m * 32 + d)] = static_cast<char>(10 + plat::DayOfWeek(year, m, d) - 1);
        tree.Write(lending::ReturnCalendarPath(year), bytes);
    }
    // Empty rules write nothing, so a rules file left by an earlier call stays in force; a caller
    // who wants the defaults deletes it first.
    UnicodeString DueText(UnicodeStringView rules = u"")
    {
        if (!rules.empty())
            tree.WriteCp932(kLendingRulesPath, rules);
        ReadKioskLendingRules();
        ComputeDueDate();
        return KioskLending().dueText;
    }
};

TEST_F(KioskLendingTest, DueDatesByCalendarArithmeticAndTheReturnCalendar)
{
    // The period follows the calendar: 20 February plus 14 is day 34, so 5 March after 29 days and
    // 6 March after 28. A due date on a closed day moves on, as Saturday 8 June 2019 does to
    // Monday the 10th. If today lies in a vacation, the loan runs to the vacation's end instead.
    // Today decides this, not the due date: with winter set from 28 December, a loan of the 25th
    // still gets 14 days, to 8 January.
    const struct {
        int y, m, d;
        const char16_t* rules;
        const char16_t* due;
        const char* what;
    } cases[] = {
        {2019, 6, 10, u"", u"2019/6/24(月)", "no rules: 14 days"},
        {2019, 1, 25, u"", u"2019/2/8(金)", "into February"},
        {2020, 2, 20, u"", u"2020/3/5(木)", "leap February"},
        {2019, 2, 20, u"", u"2019/3/6(水)", "common February"},
        {2019, 12, 25, u"10,12/28,1/7\r\n", u"2020/1/8(水)", "into the next year, before winter"},
        {2019, 12, 25, u"", u"2020/1/7(火)", "in the winter period"},
        {2019, 6, 10, u"5,7\r\n", u"2019/6/17(月)", "seven days"},
        {2019, 6, 10, u"5,\r\n", u"2019/6/24(月)", "an empty period keeps 14"},
        {2019, 6, 10, u"5,x\r\n", u"2019/6/10(月)", "a period that is no number is 0"},
        {2019, 6, 10, u"5,-3\r\n", u"2019/6/10(月)", "a negative period counts as 0"},
        {2019, 6, 10, u"5,45\r\n", u"2019/7/25(木)", "a period past a month"},
        {2019, 5, 25, u"", u"2019/6/10(月)", "a Saturday and Sunday closed"},
        {2019, 8, 1, u"", u"2019/9/2(月)", "summer: its end, a Sunday, moves on"},
        {2020, 1, 6, u"", u"2020/1/7(火)", "winter of the school year before"},
        {2020, 3, 20, u"", u"2020/4/7(火)", "spring of school year 2019"},
        {2020, 4, 3, u"", u"2020/4/17(金)", "spring of school year 2020 lies in 2021"},
        {2019, 8, 1, u"9,7/20,7/31\r\n", u"2019/8/15(木)", "a summer that ended"},
    };
    for (const auto& c : cases) {
        SetToday(c.y, c.m, c.d);
        plat::DeleteFile(kLendingRulesPath);
        EXPECT_EQ(U8(DueText(c.rules)), U8(c.due)) << c.what;
    }
}

TEST_F(KioskLendingTest, ClosedDaysMoveTheDueDateAcrossMonthsAndYears)
{
    SetToday(2019, 6, 10);
    PutCalendar(2019, {{6, 24}, {6, 25}, {6, 26}});
    EXPECT_EQ(U8(DueText()), U8(u"2019/6/27(木)"));

    SetToday(2019, 12, 16);
    PutCalendar(2019, {{12, 30}, {12, 31}});
    // The 2020 file must be absent here, or the check after the call would prove nothing. 16
    // December plus 14 is the 30th, and two closed days carry the search over the year's end.
    ASSERT_FALSE(tree.Exists(lending::ReturnCalendarPath(2020)));
    EXPECT_EQ(U8(DueText(u"10,12/28,1/7\r\n")), U8(u"2020/1/1(水)"));
    EXPECT_TRUE(tree.Exists(lending::ReturnCalendarPath(2020))) << "the year entered is created";

    // Thirty closed days: the day after the last one looked at, weekday "-".
    SetToday(2019, 6, 10);
    plat::DeleteFile(kLendingRulesPath);
    std::string bytes = lending::DefaultReturnCalendar(2019, false);
    // The 7 days from 24 June and the first 23 of July make thirty, where the search gives up: it
    // answers 24 July although that day is closed too.
    for (int d = 24; d <= 30; ++d)
        bytes[static_cast<std::size_t>(8 + 6 * 32 + d)] = 12;
    for (int d = 1; d <= 31; ++d)
        bytes[static_cast<std::size_t>(8 + 7 * 32 + d)] = 12;
    tree.Write(lending::ReturnCalendarPath(2019), bytes);
    EXPECT_EQ(U8(DueText()), U8(u"2019/7/24(-)"));
    EXPECT_EQ(KioskLending().due.weekday, 7);

    // A calendar that cannot be read leaves today plus the period, weekday "-".
    tree.Write(lending::ReturnCalendarPath(2019), std::string(100, '\0'));
    EXPECT_EQ(U8(DueText()), U8(u"2019/6/24(-)"));
}

TEST_F(KioskLendingTest, ACreatedYearFollowsTheSaturdayOpeningAsTheDeskWritesIt)
{
    for (const bool open : {false, true}) {
        SetToday(2019, 5, 25);
        // A year file that exists is kept, so it is removed to make each pass create it from the
        // rule just read.
        plat::DeleteFile(lending::ReturnCalendarPath(2019));
        tree.WriteCp932(kLendingRulesPath, open ? u"16,1\r\n" : u"16,0\r\n");
        ReadKioskLendingRules();
        ASSERT_EQ(LoadKioskReturnCalendar(2019, kCurrentYearRecord), 0);
        const std::string file = tree.Read(lending::ReturnCalendarPath(2019));
        EXPECT_EQ(file, lending::DefaultReturnCalendar(2019, open));
        EXPECT_EQ(plat::GetI16(file, 6), open ? 1 : 0);
        // Codes count from Monday 0 to Sunday 6, and 10 more means closed: Saturday is 5 or 15,
        // Sunday 16 in both passes.
        EXPECT_EQ(CurrentYearCalendar().DayCode(1, 5), open ? 5 : 15) << "5 January 2019, a Saturday";
        EXPECT_EQ(CurrentYearCalendar().DayCode(1, 6), 16);
        EXPECT_EQ(CurrentYearCalendar().DayCode(1, 7), 0);
        EXPECT_EQ(CurrentYearCalendar().FirstWeekday(), 1);
        ComputeDueDate();
        EXPECT_EQ(U8(KioskLending().dueText), U8(open ? u"2019/6/8(土)" : u"2019/6/10(月)"));
    }
    // A short year file: -2, and the record is not replaced.
    tree.Write(lending::ReturnCalendarPath(2030), std::string(10, '\0'));
    EXPECT_EQ(LoadKioskReturnCalendar(2030, kCurrentYearRecord), -2);
    EXPECT_EQ(tree.Read(lending::ReturnCalendarPath(2030)).size(), 10u);
}

TEST_F(KioskLendingTest, MonthSelectionListsClosedDaysButWeekends)
{
    SetToday(2019, 2, 1);
    PutCalendar(2019, {{2, 11}});
    ASSERT_EQ(LoadKioskReturnCalendar(2019, kCurrentYearRecord), 0);
    SelectMonthDayCodes(2);
    const auto& s = KioskLending();
    // Closed days fill the list from index 0 and a 0 follows the last. Weekends are closed by
    // their codes too but are left out.
    EXPECT_EQ(s.closedDays[0], 11);
    EXPECT_EQ(s.closedDays[1], 29) << "days February lacks are listed";
    EXPECT_EQ(s.closedDays[2], 30);
    EXPECT_EQ(s.closedDays[3], 31);
    EXPECT_EQ(s.closedDays[4], 0);
    EXPECT_EQ(s.monthCodes[2], 15) << "2 February 2019, a Saturday";
    EXPECT_EQ(s.monthCodes[29], lending::kNoSuchDay);
}

TEST_F(KioskLendingTest, LoanRecordsAndTheirStateTexts)
{
    // Writes loan record n, counted from 1: number 1000 goes to file 0 at byte 999 * 32 = 31968,
    // number 1001 to file 1 at byte 0. An existing file keeps its other records.
    const auto put = [&](int n, int lent, int mark, int date1, int date2, std::uint64_t user) {
        const UnicodeString path = UnicodeString(lending::kBookLoanPathPrefix) + plat::IntToStr((n - 1) / 1000);
        std::string file = tree.Exists(path) ? tree.Read(path) : std::string(32000, '\0');
        std::string r(32, '\0');
        plat::PutU64(r, 0, user);
        plat::PutI32(r, 8, date1);
        plat::PutI32(r, 12, date2);
        r[23] = static_cast<char>(lent);
        r[24] = static_cast<char>(mark);
        file.replace(static_cast<std::size_t>((n - 1) % 1000) * 32, 32, r);
        tree.Write(path, file);
    };
    EXPECT_EQ(ReadBookLendingRecord(5), -1) << "no record file";
    EXPECT_EQ(LoanStateText(-1, {}), u"貸し出されていません。");

    put(1000, 1, 0, 0, 20190705, 1234567890);
    put(1001, 1, 0, 0, 0, 42);
    put(1002, 0, 1, 0, 0, 0);
    put(1003, 0, 2, 0, 0, 0);
    put(1004, 0, 3, 0, 0, 0);
    // A lent book shows its due date unless that is 0. Without a loan, marks 1 and 2 have their
    // own texts, while 3 reads as not on loan.
    const struct {
        int n;
        int result;
        const char16_t* text;
    } cases[] = {
        {1000, 1, u"貸し出し中！ 返却予定日：2019/7/5"},
        {1001, 1, u"貸し出し中！"},
        {1002, 0, u"予約中！ しばらく利用できません。"},
        {1003, 0, u"予約引当中！ しばらく利用できません。"},
        {1004, 0, u"貸し出されていません。"},
    };
    for (const auto& c : cases) {
        const int result = ReadBookLendingRecord(c.n);
        EXPECT_EQ(result, c.result) << c.n;
        EXPECT_EQ(U8(LoanStateText(result, KioskLending().loan)), U8(c.text)) << c.n;
    }
    ASSERT_EQ(ReadBookLendingRecord(1000), 1);
    EXPECT_EQ(KioskLending().borrower, 1234567890u) << "record 999 of Kbook_0";
    EXPECT_EQ(ReadBookLendingRecord(1001), 1);
    EXPECT_EQ(KioskLending().borrower, 42u) << "record 0 of Kbook_1";

    // A short file: -3, and the kept record stays.
    tree.Write(UnicodeString(lending::kBookLoanPathPrefix) + u"2", std::string(40, '\0'));
    // Number 2005 is record 4 of its file and would start at byte 128, past the 40 bytes written.
    EXPECT_EQ(ReadBookLendingRecord(2005), -3);
    EXPECT_EQ(KioskLending().borrower, 42u);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_3")) << "reading creates nothing";
}

TEST_F(KioskLendingTest, CountersOfTodaysSchoolYear)
{
    SetToday(2020, 1, 6); // school year 2019, slot 9 * 31 + 5
    ShownLendingInfo shown{u"keep", u"keep"};
    EXPECT_FALSE(ReadLendingInfo(shown));
    EXPECT_EQ(shown.itemsOnLoan, u"keep");
    std::string counters(808, '\0');
    plat::PutI16(counters, 4, 17);
    // January is month 9 counted from April, and the 6th is day 5: slot 284, at byte 8 + 568 =
    // 576.
    plat::PutI16(counters, static_cast<std::size_t>(8 + 2 * (9 * 31 + 5)), 3);
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2020", counters);
    EXPECT_FALSE(ReadLendingInfo(shown)) << "another school year's file";
    // Today's counter at byte 576 is still within these 800 bytes, but a file below its full 808
    // is refused as a whole.
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2019", counters.substr(0, 800));
    EXPECT_FALSE(ReadLendingInfo(shown)) << "a short file";
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2019", counters);
    ASSERT_TRUE(ReadLendingInfo(shown));
    EXPECT_EQ(shown.itemsOnLoan, u"17");
    EXPECT_EQ(shown.loansToday, u"3");
}

} // namespace
} // namespace sx::kiosk
