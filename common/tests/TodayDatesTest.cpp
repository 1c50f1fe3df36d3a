/*
 * Checks that the date taken once at program start yields the school year, indexes and texts, and
 * that the lending folders and file names follow from it. Date tests pin the clock and run
 * SetTodayDates through StartOn; Today and PrepareLendingFolders then draw on the stored values.
 * Folder tests compare the names returned with what stands in the fixture's tree. The last test
 * passes year and month directly and so needs no start date.
 */
#include "common/TodayDates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/MenuIdentity.h"
#include "common/testing/ProgramFixture.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::MakeDateTime;

class TodayDatesTest : public sx::testing::ProgramFixture {
protected:
    // The clock has to be pinned first, because SetTodayDates takes the current time at the call.
    // A second StartOn replaces the values of the first.
    const sx::TodayValues& StartOn(int y, int m, int d, int schoolYearsKept = 3)
    {
        plat::SetFixedNow(MakeDateTime(y, m, d));
        return sx::SetTodayDates(schoolYearsKept);
    }
    bool Folder(const char* relative) const { return fs::is_directory(tree.DataRoot() / "SHELVXGYO" / relative); }
};

struct DateCase {
    int y, m, d;
    // The school year changes on 1 April, so January to March belong to the year before: 2020/3/31
    // is in 2019, 2020/4/1 in 2020.
    int schoolYear;
    // Starts from 0 on 1 April and gives every month 31 slots: months since April times 31, plus
    // the day less one. 27 June gives 2 * 31 + 26 = 88 and 31 March 11 * 31 + 30 = 371, so it does
    // not count elapsed days.
    int dayIndex;
    int weekdayIndex;
    const char16_t* weekdayLabel;
    const char16_t* dateText;
};

class TodayDatesTableTest : public TodayDatesTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(TodayDatesTableTest, ValuesOfTheStartDate)
{
    const DateCase& c = GetParam();
    const sx::TodayValues& t = StartOn(c.y, c.m, c.d);
    EXPECT_EQ(t.year, c.y);
    EXPECT_EQ(t.month, c.m);
    EXPECT_EQ(t.day, c.d);
    EXPECT_EQ(t.yearText, plat::IntToStr(c.y));
    EXPECT_EQ(t.monthText, plat::IntToStr(c.m));
    EXPECT_EQ(t.dayText, plat::IntToStr(c.d));
    EXPECT_EQ(t.schoolYear, c.schoolYear);
    EXPECT_EQ(t.schoolYearText, plat::IntToStr(c.schoolYear));
    EXPECT_EQ(t.dateText, c.dateText);
    EXPECT_EQ(t.today, c.y * 10000 + c.m * 100 + c.d);
    EXPECT_EQ(t.todayText, plat::IntToStr(t.today));
    EXPECT_EQ(t.dayIndex, c.dayIndex);
    EXPECT_EQ(t.weekdayIndex, c.weekdayIndex);
    EXPECT_EQ(t.weekdayLabel, c.weekdayLabel);
}

INSTANTIATE_TEST_SUITE_P(TodayDates, TodayDatesTableTest,
                         ::testing::Values(DateCase{2019, 6, 27, 2019, 88, 3, u"木", u"2019/6/27"},
                                           DateCase{2020, 3, 31, 2019, 371, 1, u"火", u"2020/3/31"},
                                           DateCase{2020, 4, 1, 2020, 0, 2, u"水", u"2020/4/1"},
                                           DateCase{2020, 2, 10, 2019, 319, 0, u"月", u"2020/2/10"},
                                           DateCase{2020, 1, 1, 2019, 279, 2, u"水", u"2020/1/1"},
                                           DateCase{2019, 12, 31, 2019, 278, 1, u"火", u"2019/12/31"},
                                           DateCase{2026, 4, 12, 2026, 11, 6, u"日", u"2026/4/12"},
                                           DateCase{2026, 4, 11, 2026, 10, 5, u"土", u"2026/4/11"}));

TEST_F(TodayDatesTest, WeekdayLabelComesFromTheIdentity)
{
    sx::MenuIdentity id = sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター");
    // The names run from Monday at index 0, so Sunday's index 6 picks the seventh entry; no
    // weekday reaches the eighth.
    id.weekdayNames = {u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"Su", u"-"};
    sx::InitMenuIdentity(id);
    EXPECT_EQ(StartOn(2026, 4, 12).weekdayLabel, u"Su");
}

TEST_F(TodayDatesTest, RecentSchoolYears)
{
    struct Case {
        // Number of school years to list, newest first and starting with the current one. From 1
        // to 12 it is taken as given; the 0, -1 and 13 tried here fall back to three.
        int key3;
        std::vector<int> years;
    };
    const Case cases[] = {
        {3, {2019, 2018, 2017}},  {1, {2019}},
        {0, {2019, 2018, 2017}},  {13, {2019, 2018, 2017}},
        {-1, {2019, 2018, 2017}}, {12, {2019, 2018, 2017, 2016, 2015, 2014, 2013, 2012, 2011, 2010, 2009, 2008}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartOn(2020, 3, 31, c.key3).recentSchoolYears, c.years) << "key 3 = " << c.key3;
}

TEST_F(TodayDatesTest, FixedAtStart)
{
    StartOn(2020, 3, 31);
    // Moving the clock over the school-year change without another SetTodayDates must leave the
    // values alone, so a program running past midnight keeps its year.
    plat::SetFixedNow(MakeDateTime(2020, 4, 1));
    EXPECT_EQ(sx::Today().today, 20200331);
    EXPECT_EQ(sx::Today().schoolYear, 2019);
}

TEST_F(TodayDatesTest, DeskFormTexts)
{
    const sx::TodayFormTexts f = sx::FormTexts(StartOn(2019, 6, 7));
    EXPECT_EQ(f.Ltmonth, u"6");
    EXPECT_EQ(f.Ltday, u"7");
    EXPECT_EQ(f.Ltweek, u"金");
    // Month and day are padded to two digits here, unlike the separate texts.
    EXPECT_EQ(f.Lkasidate, u"20190607");
    EXPECT_EQ(f.calendarYear, 2019);
    EXPECT_EQ(f.calendarMonth, 6);
}

TEST_F(TodayDatesTest, LendingFoldersAndNamesOnTheFirstOfJanuary)
{
    StartOn(2020, 1, 1);
    const sx::LendingFileNames n = sx::PrepareLendingFolders();
    // The folder carries the school year and the extension the calendar month, so January 2020 is
    // filed under 2019 with extension 1.
    EXPECT_EQ(n.historyA, u"\\SHELVXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1");
    EXPECT_EQ(n.historyB, u"\\SHELVXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.1");
    EXPECT_EQ(n.bookLoanPrefix, u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_");
    EXPECT_EQ(n.countersFile, u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2019");
    EXPECT_EQ(n.statisticsFolder, u"\\SHELVXGYO\\KASITOUKEI41\\2019");
    EXPECT_EQ(n.statisticsBase, u"\\SHELVXGYO\\KASITOUKEI41");
    EXPECT_EQ(n.bookCountPrefix, u"\\SHELVXGYO\\KASITOUKEI41\\2019\\Tbook_");

    for (const char* f : {"SXLGS41", "KASIKIROKU_A/2019", "KASIKIROKU_B/2019", "KASIKIROKU41", "KASITOUKEI41/S",
                          "KASITOUKEI41/T", "KASITOUKEI41/E", "KASITOUKEI41/2019/T", "KASITOUKEI41/2019/E",
                          "KASIKOZIN41/E", "KASIKOZIN41/T", "KASIKOZIN41/2019/E", "KASIKOZIN41/2019/T"})
        EXPECT_TRUE(Folder(f)) << f;
    EXPECT_TRUE(fs::is_directory(tree.DriveC() / "SX41LENV"));
    EXPECT_TRUE(fs::is_directory(tree.DriveC() / "SX41TMP"));
}

TEST_F(TodayDatesTest, MonthTextHasNoLeadingZero)
{
    StartOn(2019, 6, 27);
    EXPECT_EQ(sx::PrepareLendingFolders().historyA, u"\\SHELVXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.6");
}

TEST_F(TodayDatesTest, NameOfAFolderThatCannotBeMadeIsEmpty)
{
    StartOn(2019, 6, 27);
    // Plain files where folders should be: creation fails and is not reported.
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_B", "x");
    // The parent is a real folder and only its year entry is blocked, so names directly under
    // KASITOUKEI41 survive while those that need 2019 come back empty.
    fs::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASITOUKEI41");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2019", "x");
    const sx::LendingFileNames n = sx::PrepareLendingFolders();
    EXPECT_EQ(n.historyA, u"\\SHELVXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.6");
    EXPECT_EQ(n.historyB, u"");
    EXPECT_EQ(n.countersFile, u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2019");
    EXPECT_EQ(n.statisticsBase, u"\\SHELVXGYO\\KASITOUKEI41");
    EXPECT_EQ(n.statisticsFolder, u"");
    EXPECT_EQ(n.bookCountPrefix, u"");
    EXPECT_EQ(n.bookLoanPrefix, u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_");
}

TEST_F(TodayDatesTest, SharedFoldersNeedTheirParent)
{
    StartOn(2019, 6, 27);
    // The shared root has to exist already: without it no folder is made there and the names that
    // depend on it are empty.
    fs::remove_all(tree.DataRoot() / "SHELVXGYO");
    const sx::LendingFileNames n = sx::PrepareLendingFolders();
    for (const UnicodeString* name : {&n.historyA, &n.historyB, &n.bookLoanPrefix, &n.countersFile, &n.statisticsFolder,
                                      &n.statisticsBase, &n.bookCountPrefix})
        EXPECT_EQ(*name, u"");
    EXPECT_FALSE(fs::exists(tree.DataRoot() / "SHELVXGYO"));
    EXPECT_TRUE(fs::is_directory(tree.DriveC() / "SX41LENV")) << "drive C's folders are still made";
}

TEST_F(TodayDatesTest, OtherProgramsMakeOnlyTheirLocalFolders)
{
    StartOn(2019, 6, 27);
    // Removed first, so that finding it afterwards shows PrepareLocalFolders made it.
    fs::remove_all(tree.DataRoot() / "SHELVXGYO" / "SXLGS41");
    sx::PrepareLocalFolders();
    EXPECT_TRUE(fs::is_directory(tree.DriveC() / "SX41LENV"));
    EXPECT_TRUE(fs::is_directory(tree.DriveC() / "SX41TMP"));
    EXPECT_TRUE(Folder("SXLGS41"));
    for (const char* f : {"KASIKIROKU_A", "KASIKIROKU_B", "KASIKIROKU41", "KASITOUKEI41", "KASIKOZIN41"})
        EXPECT_FALSE(fs::exists(tree.DataRoot() / "SHELVXGYO" / f)) << f;
}

TEST_F(TodayDatesTest, YearOrMonthThatIsNotANumberMakesNoFolder)
{
    // Year and month become parts of paths, so text that is not a number is refused before the
    // history folder is made; "..\x" could otherwise lead out of it.
    const sx::LendingFileNames n = sx::PrepareFolders(sx::FolderSet::WithLending, u"..\\x", u"6");
    EXPECT_EQ(n.historyA, u"");
    EXPECT_EQ(n.countersFile, u"");
    EXPECT_FALSE(fs::exists(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU_A"));
    EXPECT_EQ(sx::PrepareFolders(sx::FolderSet::WithLending, u"2019", u"").historyA, u"");
}

} // namespace
