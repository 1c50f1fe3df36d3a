/*
 * Checks the recount of the lending counters, which goes through the text histories year by year
 * and then the current loan files, and returns the figures to show. The results are also kept in
 * the shared Counters(), from where WriteLendingCounters records them, so a recount has to succeed
 * before a write. The failure cases check that an unreadable path is reported and that the shared
 * values keep their former content.
 */
#include "statistics/StatisticsRecount.h"

#include <functional>

#include "StatisticsFixture.h"
#include "lending/BookLoanRecords.h"
#include "statistics/StatisticsCounters.h"

namespace {

using namespace sx::statistics;

class RecountTest : public fixture::StatisticsFixture {
protected:
    void History(int year, int month, UnicodeStringView lines) const
    {
        const UnicodeString folder = u"\\SHELVXGYO\\KASIKIROKU_A\\" + plat::IntToStr(year);
        plat::ForceDirectories(folder);
        tree.Write(folder + u"\\kasikirokuA." + plat::IntToStr(month), plat::Utf16ToUtf16Le(lines));
    }
};

TEST_F(RecountTest, CountsTheYearsTheDaysAndTheCurrentLoans)
{
    History(2024, 6, u"1,000001,20240601,61,2123000002,0,0,1\r\n");
    History(2026, 4,
            u"1,000002,20260402,1,2123000002,0,0,1\r\n"
            u"1,000003,20260402,1,1123250001,2,3,1\r\n"
            u"1,000004,20260403,2,1123250001,0,3,1\r\n" // a pupil without a grade: a loan, but no day count
            u"2,000004,20260403,2,1123250001,2,3,1\r\n"
            u"0,000002,20260405,4,2123000002,0,0,1\r\n");
    History(2027, 1, u"1,000005,20270110,288,2123000002,0,0,1\r\n"); // school year 2026, January
    // Three loan records of 32 bytes. Byte 23 is set in the first two, which gives 2 on loan, and
    // byte 24 in the third, which gives 1 reservation.
    std::string loans(96, '\0');
    loans[23] = 1;
    loans[32 + 23] = 1;
    loans[64 + 24] = 1;
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", loans);

    RecountShown shown;
    ASSERT_EQ(RecountLendingCounters(shown), 0);
    EXPECT_EQ(shown.allYears, u"4");
    EXPECT_EQ(shown.yearLoans, u"3");
    EXPECT_EQ(shown.onLoan, u"2");
    EXPECT_EQ(shown.reservations, u"1");
    EXPECT_EQ(Counters().yearTotals, (std::vector<UnicodeString>{u"2024年度:,1冊", u"2026年度:,3冊"}));
    // The day counts start at byte 8, two bytes for each day index. Day 1 has two loans, and day 2
    // stays 0 because its one loan is by a pupil without a grade.
    const std::string& r = Counters().recounted;
    EXPECT_EQ(plat::GetI16(r, 0), 3);
    EXPECT_EQ(plat::GetI16(r, 2), 1);
    EXPECT_EQ(plat::GetI16(r, 8 + 1 * 2), 2);
    EXPECT_EQ(plat::GetI16(r, 8 + 2 * 2), 0);

    ASSERT_EQ(WriteLendingCounters(1), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), r);
}

// The loan of 2025 belongs in the total over all years but must not reach the current year's
// figures. Its day index 30 is checked because a buffer carried over from 2025 would show there.
TEST_F(RecountTest, AYearWithoutHistoriesCountsNothingOfAnEarlierYear)
{
    History(2025, 5, u"1,000001,20250501,30,2123000002,0,0,1\r\n");
    RecountShown shown;
    ASSERT_EQ(RecountLendingCounters(shown), 0);
    EXPECT_EQ(shown.allYears, u"1");
    EXPECT_EQ(shown.yearLoans, u"0");
    EXPECT_EQ(plat::GetI16(Counters().recounted, 8 + 30 * 2), 0);
}

// A history, a loan file or a year folder that is there but cannot be read
// ends the recount with its failure: nothing recounted stands to be recorded
// over the counters and year totals.
TEST_F(RecountTest, AFileThatCannotBeReadEndsTheRecountWithItsFailure)
{
    const UnicodeString month = u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4";
    const UnicodeString loans = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0";
    struct Case {
        const char* name;
        // The fault is a function so that it can be set after the tree is prepared; a lost share
        // would otherwise disturb the preparation itself.
        std::function<void()> fault;
        int err;
        UnicodeString path;
    };
    const std::vector<Case> cases{
        {"the share does not answer", [] { plat::SimulateShareLost(1); }, ENOTCONN,
         u"\\SHELVXGYO\\KASIKIROKU_A\\1950"},
        {"a read not answered", [] { plat::SimulateReadFailure(ENOTCONN); }, ENOTCONN,
         u"\\SHELVXGYO\\KASIKIROKU_A\\1950"},
        {"a month's history is a folder", [&] { plat::ForceDirectories(month); }, EISDIR, month},
        {"a loan file is a folder", [&] { plat::ForceDirectories(loans); }, EISDIR, loans},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::RemoveTree(u"\\SHELVXGYO\\KASIKIROKU_A");
        plat::RemoveTree(u"\\SHELVXGYO\\KASIKIROKU41");
        History(2026, 5, u"1,000002,20260502,32,2123000002,0,0,1\r\n");
        plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
        // Recognisable old values: if the recount cleared or partly filled the shared counters
        // before failing, they would no longer match.
        Counters().recounted = std::string(808, '\x07');
        Counters().yearTotals = {u"2025年度:,9冊"};
        c.fault();
        RecountShown shown;
        EXPECT_EQ(RecountLendingCounters(shown), c.err);
        // Ends the simulated fault before the next case rebuilds its folders. The results checked
        // below are already in memory.
        plat::ClearFaults();
        EXPECT_EQ(shown.unreadPath, c.path);
        EXPECT_EQ(Counters().recounted, std::string(808, '\x07'));
        EXPECT_EQ(Counters().yearTotals, std::vector<UnicodeString>{u"2025年度:,9冊"});
    }
    // Nothing there is still nothing counted.
    plat::RemoveTree(u"\\SHELVXGYO\\KASIKIROKU41");
    RecountShown shown;
    ASSERT_EQ(RecountLendingCounters(shown), 0);
    EXPECT_EQ(shown.yearLoans, u"1");
    EXPECT_EQ(shown.onLoan, u"0");
}

TEST(CorrectionValueTest, AcceptsOnlyZeroTo32767)
{
    int v = -1;
    EXPECT_TRUE(CorrectionValue(u"0", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(CorrectionValue(u"32767", v));
    EXPECT_EQ(v, 32767);
    // The upper limit is the largest value a signed 16-bit counter can hold. The twelve-digit
    // number also exceeds a 32-bit int, so it must be refused and not wrapped into the range.
    for (const char16_t* bad : {u"32768", u"70000", u"-1", u"", u"12a", u"999999999999"})
        EXPECT_FALSE(CorrectionValue(bad, v)) << plat::ToUtf8(bad);
}

} // namespace
