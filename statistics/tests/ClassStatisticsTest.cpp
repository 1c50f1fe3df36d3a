#include "statistics/ClassStatistics.h"

#include "StatisticsFixture.h"

namespace {

using namespace sx::statistics;

class ClassStatisticsTest : public fixture::StatisticsFixture {
protected:
    ClassSource Source() const { return ClassSource::FromEnv(StatsEnv()); }
};

TEST(ClassPeriodTest, ResolvesMonthsAndDayIndexes)
{
    struct Case {
        int firstMonth, lastMonth, firstIndex, lastIndex;
        int first, last;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 371},    // the whole year
        {4, 4, 0, 0, 0, 30},     // April
        {3, 3, 0, 0, 341, 371},  // March
        {1, 1, 0, 0, 279, 309},  // January
        {0, 0, 4, 9, 4, 9},      // 0405 to 0410
        {0, 0, 9, 4, 4, 9},      // 0410 to 0405 swapped
        {0, 0, 30, 0, 0, 371},   // an end on 1 April reads as no end: the year
    };
    for (const Case& c : cases) {
        DayRange range;
        ASSERT_EQ(ResolveClassPeriod(c.firstMonth, c.lastMonth, c.firstIndex, c.lastIndex, range), 0);
        EXPECT_EQ(range.first, c.first) << c.firstMonth << "/" << c.firstIndex;
        EXPECT_EQ(range.last, c.last) << c.lastMonth << "/" << c.lastIndex;
    }
    DayRange range;
    EXPECT_EQ(ResolveClassPeriod(0, 0, 3, -1, range), -1);
    EXPECT_EQ(ClassMonthOfItem(1), 4);
    EXPECT_EQ(ClassMonthOfItem(9), 12);
    EXPECT_EQ(ClassMonthOfItem(10), 1);
    EXPECT_EQ(ClassMonthOfItem(12), 3);
}

TEST_F(ClassStatisticsTest, SumsEachUserChoiceOverTheYearAndMonths)
{
    // Grade 1 entered 2026 (S26), grade 2 S25, grade 3 S24.
    WriteDay(2026, u"E", 0, {{0, 0, 1}});
    WriteDay(2026, u"T", 31, {{9, 0, 2}});
    WriteDay(2026, u"S26", 5, {{9, 1, 3}, {4, 2, 1}, {4, 0, 7}, {4, 5, 7}}); // slots 0 and 5 lie outside 1..4
    WriteDay(2026, u"S24", 371, {{10, 4, 5}});
    WriteDay(2025, u"S25", 5, {{2, 3, 4}}); // another year

    struct Case {
        const char* name;
        int choice;
        int month;
        std::int64_t total;
    };
    const Case cases[] = {
        {"all users", kAllUsers, 0, 1 + 2 + 4 + 5},
        {"general users", kGeneralUsers, 0, 1},
        {"staff", kStaff, 0, 2},
        {"all pupils", kAllPupils, 0, 4 + 5},
        {"grade 1", kFirstGrade, 0, 4},
        {"grade 3", kFirstGrade + 2, 0, 5},
        {"April", kAllUsers, 4, 1 + 4},
        {"May", kAllUsers, 5, 2},
        {"March", kAllUsers, 3, 5},
    };
    for (const Case& c : cases) {
        ClassSums sums;
        ASSERT_EQ(SumClassStatistics(Source(), 2026, c.choice, c.month, c.month, 0, 0, sums), 0) << c.name;
        EXPECT_EQ(sums.total, c.total) << c.name;
    }

    ClassSums pupils;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllPupils, 0, 0, 0, 0, pupils), 0);
    EXPECT_EQ(pupils.G[9][0], 3);  // grade 1 in column 0
    EXPECT_EQ(pupils.G[4][0], 1);
    EXPECT_EQ(pupils.G[10][2], 5); // grade 3 in column 2
    ClassSums byClass;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kFirstGrade, 0, 0, 0, 0, byClass), 0);
    EXPECT_EQ(byClass.G[9][1], 3);
    EXPECT_EQ(byClass.G[4][2], 1);
    EXPECT_EQ(byClass.G[4][0], 0);
    EXPECT_EQ(byClass.G[4][5], 0);

    ClassSums invalid;
    EXPECT_EQ(SumClassStatistics(Source(), 2026, kFirstGrade + 4, 0, 0, 0, 0, invalid), -1);
}

TEST_F(ClassStatisticsTest, RunningTotalTakesEveryYearAndAllClassSlots)
{
    WriteDay(2010, u"E", 3, {{1, 0, 2}});
    WriteDay(2019, u"S26", 3, {{4, 0, 7}, {4, 5, 1}, {4, 1, 1}});
    WriteDay(2026, u"T", 40, {{0, 0, 3}});
    ClassSums sums;
    ASSERT_EQ(SumClassStatisticsAllYears(Source(), kAllUsers, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 2 + 9 + 3);
    ClassSums april;
    ASSERT_EQ(SumClassStatisticsAllYears(Source(), kAllUsers, 4, 4, 0, 0, april), 0);
    EXPECT_EQ(april.total, 2 + 9);

    // By class, slots 0 and 5 reach the grand total only: the grid shows classes 1..4.
    ClassSums grade1;
    ASSERT_EQ(SumClassStatisticsAllYears(Source(), kFirstGrade, 0, 0, 0, 0, grade1), 0);
    EXPECT_EQ(grade1.total, 9);
    const ClassGrid grid = FillClassGrid(kFirstGrade, 3, 4, grade1);
    EXPECT_EQ(grid.rows[0][5], u"1"); // 1組, classification 4
    EXPECT_EQ(grid.rows[0][12], u"1");
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(grid.rows[static_cast<std::size_t>(r)][12], u"0");
}

TEST_F(ClassStatisticsTest, DateRangeAcrossTheYearsTurn)
{
    WriteDay(2026, u"E", 278, {{0, 0, 1}}); // 31 December
    WriteDay(2026, u"E", 279, {{0, 0, 2}}); // 1 January
    WriteDay(2026, u"E", 341, {{0, 0, 4}}); // 1 March
    ClassSums sums;
    // 1225 to 0115
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, sx::DayIndexOf(12, 25), sx::DayIndexOf(1, 15), sums),
              0);
    EXPECT_EQ(sums.total, 3);
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, sx::DayIndexOf(1, 15), sx::DayIndexOf(12, 25), sums),
              0);
    EXPECT_EQ(sums.total, 3);
}

TEST_F(ClassStatisticsTest, DamagedOrMissingDayFilesArePassedOverAlone)
{
    // A general users' file cut short must not hide the staff's and pupils' files of that day.
    WriteDay(2026, u"E", 10, {{0, 0, 9}}, 400);
    WriteDay(2026, u"T", 10, {{1, 0, 2}});
    WriteDay(2026, u"S25", 10, {{2, 1, 3}});
    // A folder where a file should be reads as unreadable.
    plat::ForceDirectories(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.11");
    WriteDay(2026, u"S25", 11, {{2, 1, 1}});
    ClassSums sums;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 2 + 3 + 1);
    EXPECT_EQ(sums.T[0], 0);
}

// The day files are found by name in either letter case, as any path is; a
// name that spells its day index otherwise is no day's file.
TEST_F(ClassStatisticsTest, DayFilesAreFoundInAnyLetterCase)
{
    WriteDay(2026, u"T", 12, {{1, 0, 2}});
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\kasi_TOUKEI.13", tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.12"));
    plat::ForceDirectories(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\e");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\e\\KASI_toukei.14", tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.12"));
    for (const char16_t* name : {u"KASI_toukei.015", u"KASI_toukei.372", u"KASI_toukei.1x", u"KASI_toukei."})
        tree.Write(UnicodeString(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\") + name,
                   tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.12"));
    ClassSums sums;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 3 * 2);
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, 13, 13, sums), 0);
    EXPECT_EQ(sums.total, 2);
    // The running total passes the years without folders and finds the same.
    ASSERT_EQ(SumClassStatisticsAllYears(Source(), kAllUsers, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 3 * 2);
}

TEST_F(ClassStatisticsTest, SumsPast32767DoNotWrap)
{
    for (int k = 0; k < 3; ++k)
        WriteDay(2026, u"S26", k, {{9, 1, 20000}});
    ClassSums sums;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllPupils, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 60000);
    EXPECT_EQ(sums.T[9], 60000);
    const ClassGrid grid = FillClassGrid(kAllPupils, 3, 4, sums);
    EXPECT_EQ(grid.rows[0][10], u"60000");
    EXPECT_EQ(grid.rows[0][12], u"60000");
}

TEST(ClassGridTest, TitlesAndLabelsOfEachChoice)
{
    EXPECT_EQ(PrepareClassGrid(kAllUsers, 6, 4).title, u"全貸出");
    EXPECT_EQ(PrepareClassGrid(kGeneralUsers, 6, 4).title, u"一般");
    EXPECT_EQ(PrepareClassGrid(kStaff, 6, 4).title, u"職員");
    const ClassGrid pupils = PrepareClassGrid(kAllPupils, 6, 4);
    EXPECT_EQ(pupils.title, u"全生徒");
    EXPECT_EQ(pupils.rows[0][0], u"1年生");
    EXPECT_EQ(pupils.rows[5][0], u"6年生");
    EXPECT_EQ(pupils.rows[6][0], u"");
    const ClassGrid grade2 = PrepareClassGrid(kFirstGrade + 1, 6, 4);
    EXPECT_EQ(grade2.title, u"2年合計");
    EXPECT_EQ(grade2.rows[3][0], u"4組");
    EXPECT_EQ(grade2.rows[4][0], u"");
    // A largest grade number past the entry-year table is held at 12 rows.
    const ClassGrid many = PrepareClassGrid(kAllPupils, 15, 4);
    EXPECT_EQ(many.rows[11][0], u"12年生");
    EXPECT_EQ(many.rows[12][0], u"");
}

TEST_F(ClassStatisticsTest, PastYearsShowTodaysGradesAndTheProvisionalRootIsReadThroughTheSameSums)
{
    // In 2024 the pupils who are in grade 1 now (S26) have no folder yet: a
    // past year's grade shows the loans of today's grade.
    WriteDay(2024, u"S24", 7, {{3, 1, 6}}); // today's grade 3
    ClassSums sums;
    ASSERT_EQ(SumClassStatistics(Source(), 2024, kAllPupils, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.G[3][2], 6);

    WriteDay(2026, u"E", 7, {{3, 0, 4}}, 464, u"\\SHELVXGYO\\k_KASITOUKEI41");
    StatsEnv().provisional = true;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 4);
    StatsEnv().provisional = false;
    ASSERT_EQ(SumClassStatistics(Source(), 2026, kAllUsers, 0, 0, 0, 0, sums), 0);
    EXPECT_EQ(sums.total, 0);
}

} // namespace
