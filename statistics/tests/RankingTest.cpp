/*
 * Checks the rankings of books and of persons, from the bare list building up to finished rows
 * with rank, title or name. Monthly counts are written per book or per user, gathered for the
 * chosen year and month, sorted by count, and then matched with the holdings and book records or
 * the user files. An entry whose record can't be read drops out of the list and leaves a line in
 * the log. The sources are built from StatsEnv(), so a change there must come before the source is
 * made.
 */
#include "statistics/BookRanking.h"
#include "statistics/PersonRanking.h"
#include "statistics/RankingList.h"

#include "StatisticsFixture.h"
#include "common/SchoolSettings.h"
#include "lending/ClassDisplayMode.h"

namespace {

using namespace sx::statistics;

class RankingTest : public fixture::StatisticsFixture {
protected:
    // Builds the source anew on each call, so a test can change StatsEnv() between two rankings
    // and see the effect. Month 0 takes the whole year.
    std::vector<BookRankingRow> YearRanking(int month = 0) const
    {
        return ShowBookRanking(BookSource::FromEnv(StatsEnv()), 2026, 2026, month);
    }
};

TEST(RankingListTest, OrdersByCountThenByTheTextsOfRowAndColumn)
{
    RankingTable table;
    table.At(2, 5) = 12;
    table.At(10, 5) = 12;
    table.At(0, 123) = 11;
    table.At(0, 23) = 11;
    // Equal counts are ordered by row and column compared as text, not as numbers, so a numeric
    // sort here would change the order of tied books.
    const std::vector<RankingEntry> list = BuildRankingList(table, 2);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].row, 10); // "10" sorts before "2"
    EXPECT_EQ(list[1].row, 2);
    EXPECT_EQ(list[2].col, 123); // "123" before "23"
    EXPECT_EQ(list[3].col, 23);
    // Equal counts share a rank and the next one skips the places they took: two at rank 1 are
    // followed by rank 3.
    EXPECT_EQ(RanksOf({u"12", u"12", u"9", u"9", u"7"}), (std::vector<int>{1, 1, 3, 3, 5}));
}

TEST(RankingListTest, ThresholdRisesUntilTheListHoldsAtMost2000)
{
    RankingTable table;
    // 2500 cells lent once or twice, 1900 of them three times.
    for (int i = 0; i < 2500; ++i)
        table.At(i / 1000, i % 1000) = i < 1900 ? 3 : 1 + i % 2;
    // The second argument is the step by which the threshold rises. Threshold 1 finds all 2500
    // cells, too many, and a step of 2 goes straight to 3, which leaves the 1900 cells.
    EXPECT_EQ(BuildRankingList(table, 2).size(), 1900u); // thresholds 1, 3
    // With a step of 1, threshold 2 still finds 1900 + 300 = 2200 cells, since half of the last
    // 600 hold a 2, so the threshold has to rise once more.
    EXPECT_EQ(BuildRankingList(table, 1).size(), 1900u); // thresholds 1, 2, 3
    // The last threshold keeps what it collected up to the row past 2000.
    RankingTable crowded;
    // Every cell holds the same high count, so raising the threshold doesn't thin the list. Rows 0
    // and 1 give exactly 2000, which is not yet past the limit, so row 2 is still added whole:
    // 3000. Callers can't rely on 2000 as a hard maximum.
    for (int i = 0; i < 3000; ++i)
        crowded.At(i / 1000, i % 1000) = 200;
    EXPECT_EQ(BuildRankingList(crowded, 2).size(), 3000u);
}

TEST_F(RankingTest, RanksBooksWithTitlesTiesAndMonths)
{
    RegisterBook(1005, u"Kazeno Matasaburo"); // file 1, a title with a blank
    RegisterBook(9010, u"雪の日");             // file 9
    RegisterBook(3, u"");                      // no $T field
    WriteBookCounts(2026, 1005, InMonth(4, 12));
    WriteBookCounts(2026, 9010, InMonth(5, 12));
    // Counts are stored from January, so the 3 belongs to April and the 55 to May. The ranking
    // leaves the 55 out: the book's count is 3, and it is missing from May's list.
    WriteBookCounts(2026, 3, {0, 0, 0, 3, 55, 0, 0, 0, 0, 0, 0, 0}); // 55 is damaged
    const std::vector<BookRankingRow> rows = YearRanking();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, u"1005");
    EXPECT_EQ(rows[0].title, u"Kazeno Matasaburo");
    EXPECT_EQ(rows[0].rank, u"1");
    EXPECT_EQ(rows[1].number, u"9010");
    EXPECT_EQ(rows[1].rank, u"1");
    EXPECT_EQ(rows[2].number, u"3");
    EXPECT_EQ(rows[2].title, kNoTitle);
    EXPECT_EQ(rows[2].count, u"3");
    EXPECT_EQ(rows[2].rank, u"3");
    // A slot counts from 0 within its record file, so book 3 is slot 2 of file 0.
    EXPECT_EQ(rows[2].file, u"0");
    EXPECT_EQ(rows[2].slot, u"2");

    // "５月" (item 2) ranks May alone.
    const std::vector<BookRankingRow> may = YearRanking(2);
    ASSERT_EQ(may.size(), 1u);
    EXPECT_EQ(may[0].number, u"9010");

    // The per-book panel counts the damaged month too.
    const BookDetail detail = ShowBookDetail(3, 2026, 2026);
    EXPECT_EQ(detail.total, u"58");
    EXPECT_EQ(detail.monthSum, u"58");
    EXPECT_EQ(detail.monthGrid[0][0], u"４月");
    EXPECT_EQ(detail.monthGrid[1][0], u"3");
    EXPECT_EQ(detail.monthGrid[1][1], u"55");
    EXPECT_EQ(detail.monthGrid[2][0], u"10月");
    EXPECT_EQ(detail.monthGrid[2][3], u"１月");
}

TEST_F(RankingTest, LeavesOutBooksNotHeldAndLogsUnreadableTitles)
{
    RegisterBook(10, u"freed", sx::kStatusFreeAgain);
    RegisterBook(11, u"withdrawn", sx::kStatusWithdrawn);
    // 2012 is a holding whose short record file is missing.
    sx::HoldingsRecord record;
    record.accessionNumber = 2012;
    record.status = sx::kStatusRegistered;
    ASSERT_EQ(sx::HoldingsFile().Write(2012, sx::EncodeHoldingsRecord(record)), sx::RecordResult::Done);
    for (int n : {10, 11, 2012})
        WriteBookCounts(2026, n, InMonth(6, 2));
    // All three books have counts, but only 11 stays: a withdrawn book is still ranked, a number
    // that is free again is not, and 2012 is dropped because its title can't be read, which the
    // log records.
    const std::vector<BookRankingRow> rows = YearRanking();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, u"11");
    EXPECT_NE(Log().find(u"個別館書誌リードエラー"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"2012 errno=-1"), UnicodeString::npos);
}

TEST_F(RankingTest, RecordFilesFollowTheCatalogueBaseHeldTo999)
{
    RegisterBook(1001, u"second file");
    RegisterBook(999000, u"last file");
    WriteBookCounts(2026, 1001, InMonth(7, 4));
    WriteBookCounts(2026, 999000, InMonth(7, 5));
    // Both count files exist, yet with the highest record file at 0 the books of later files are
    // not ranked.
    StatsEnv().highestFileNumber = 0; // a book past the highest record file
    EXPECT_TRUE(YearRanking().empty());
    StatsEnv().highestFileNumber = 5000; // beyond 999 stays inside the table
    const std::vector<BookRankingRow> rows = YearRanking();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, u"999000");
    EXPECT_EQ(rows[1].number, u"1001");

    // A file in another spelling is the file; names that are no file number are not.
    RegisterBook(2001, u"third file");
    WriteBookCounts(2026, 2001, InMonth(7, 6));
    plat::RenameFile(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_2", u"\\SHELVXGYO\\KASITOUKEI41\\2026\\TBOOK_2");
    // Both copies carry the 6 in their first slot. Were "01" read as file 1, that 6 would go to
    // book 1001 and put it ahead of 2001, so the check on the first row would fail.
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_01", tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\TBOOK_2"));
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_x", tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\TBOOK_2"));
    const std::vector<BookRankingRow> spelled = YearRanking();
    ASSERT_EQ(spelled.size(), 3u);
    EXPECT_EQ(spelled[0].number, u"2001");
    EXPECT_EQ(spelled[0].count, u"6");
}

TEST_F(RankingTest, RunningRankingAddsTheYearsAndTheRunningTotalReadsAsThisYear)
{
    RegisterBook(7, u"ずっと");
    WriteBookCounts(2012, 7, InMonth(9, 4));
    WriteBookCounts(2026, 7, InMonth(9, 1));
    // Year 0 adds up the years, 4 + 1 = 5. The detail panel has no such sum: it reads year 0 as
    // the current year and shows 1.
    const std::vector<BookRankingRow> running = ShowBookRanking(BookSource::FromEnv(StatsEnv()), 0, 2026, 0);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].count, u"5");
    EXPECT_EQ(BookViewedYear(0, 2026), 2026);
    EXPECT_EQ(BookViewedYear(2012, 2026), 2012);
    EXPECT_EQ(ShowBookDetail(7, 0, 2026).monthSum, u"1");
}

TEST_F(RankingTest, RanksPersonsWithNamesAndAffiliations)
{
    // The year's counts carry six digits, while the user file is found by a digit for the kind of
    // user, the school number and those six: "2" + "123" + "000002".
    WriteUserYear(2026, u"T", u"000002", {0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0});
    WriteUser(u"T00", u"2123000002", u"0,1\r\n7,山田　花子／やまだ　はなこ\r\n");
    WriteUserYear(2026, u"E", u"001234", InMonth(4, 7));
    WriteUser(u"E00", u"3123001234", u"7,一般 太郎\r\n");
    WriteUserYear(2026, u"S24", u"240012", InMonth(6, 7));
    WriteUser(u"S24", u"1123240012", u"4,3\r\n5,2:ひまわり\r\n6,12\r\n7,佐藤/さとう\r\n,\r\n7,後の行\r\n");
    WriteUserYear(2026, u"S25", u"250001", InMonth(6, 5));

    const PersonSource source = PersonSource::FromEnv(StatsEnv());
    const std::vector<PersonRankingRow> staff = ShowPersonRanking(source, 1, 0, 1);
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0].number, u"2123000002");
    EXPECT_EQ(staff[0].affiliation, u"職員");
    EXPECT_EQ(staff[0].name, u"山田　花子");
    EXPECT_EQ(staff[0].count, u"5");
    // Month items are shifted by one against the book ranking: 1 is the whole year, 3 + 2 = 5, and
    // 2 is April, where the book ranking's 2 is May.
    EXPECT_EQ(ShowPersonRanking(source, 1, 0, 2)[0].count, u"3"); // "４月"

    const std::vector<PersonRankingRow> general = ShowPersonRanking(source, 0, 0, 1);
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(general[0].number, u"3123001234");
    EXPECT_EQ(general[0].affiliation, u"一般");

    // All pupils: the grade 3 pupil; the grade 2 one has no user file and is logged.
    const std::vector<PersonRankingRow> pupils = ShowPersonRanking(source, 2, 0, 1);
    ASSERT_EQ(pupils.size(), 1u);
    EXPECT_EQ(pupils[0].name, u"佐藤");
    EXPECT_EQ(pupils[0].affiliation, u"3年2:ひまわり組12席");
    EXPECT_NE(Log().find(u"f_RID2リードエラー"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"-2//1-1123250001"), UnicodeString::npos);

    // The mode decides which side of the colon in "2:ひまわり" is shown. Choice 5 is grade 3, as the
    // grades begin at choice 3.
    sx::lending::ClassDisplayModeEnv() = sx::lending::kClassNameOnly;
    EXPECT_EQ(ShowPersonRanking(source, 5, 0, 1)[0].affiliation, u"3年ひまわり組12席"); // grade 3
    sx::lending::ClassDisplayModeEnv() = sx::lending::kClassNumberOnly;
    EXPECT_EQ(ShowPersonRanking(source, 5, 0, 1)[0].affiliation, u"3年2組12席");
    EXPECT_TRUE(ShowPersonRanking(source, 3, 0, 1).empty()); // grade 1
}

TEST_F(RankingTest, PersonYearsAndAMismatchedSchoolNumber)
{
    WriteUserYear(2011, u"T", u"000007", InMonth(1, 2));
    WriteUserYear(2026, u"T", u"000007", InMonth(1, 3));
    WriteUser(u"T00", u"2123000007", u"7,長く勤める\r\n");
    const PersonSource source = PersonSource::FromEnv(StatsEnv());
    // The arguments 1 and 0 add both years, 2 + 3 = 5, while 2011 and 1 read that year alone.
    EXPECT_EQ(ShowPersonRanking(source, 1, 1, 0)[0].count, u"5");    // 通算累計
    EXPECT_EQ(ShowPersonRanking(source, 1, 2011, 1)[0].count, u"2"); // one year
    PersonSource otherSchool = source;
    // The school number is part of the user file's name, so the same counts now lead to
    // 2012000007, for which there is no file, and the person drops out.
    otherSchool.schoolNumber3 = u"012";
    EXPECT_TRUE(ShowPersonRanking(otherSchool, 1, 0, 1).empty());
    EXPECT_NE(Log().find(u"//2-2012000007"), UnicodeString::npos); // no user file of that school
}

// Users' numbers carry the school number in three digits: the number "1" the
// easy settings program first writes becomes "001", and a four-digit number
// such as "1234" is cut to its last three, "234".
TEST_F(RankingTest, PersonRankingOnTheSchoolNumberInThreeDigits)
{
    struct Case {
        const char16_t* line1;
        const char16_t* threeDigits;
        const char16_t* number;
    } cases[] = {
        {u"1,1", u"001", u"1001260004"},
        {u"1,012", u"012", u"1012260004"},
        {u"1,1234", u"234", u"1234260004"}, // "1" + "234" + "260004": the leading "1" is cut off
    };
    for (const Case& c : cases) {
        tree.WriteCp932(sx::kSchoolSettingsPath, UnicodeString(c.line1) + u"\r\n2,学校名未入力\r\n3,3\r\n4,10\r\n");
        // Reading the settings fills StatsEnv(), so it has to come before PersonSource::FromEnv.
        // User files of earlier rounds stay in the tree, but their numbers differ, and each round
        // still finds one row.
        ASSERT_EQ(ReadStatisticsSchoolEnv(), 0);
        EXPECT_EQ(StatsEnv().schoolNumber3, c.threeDigits) << plat::ToUtf8(c.line1);
        WriteUserYear(2026, u"S26", u"260004", InMonth(4, 2));
        WriteUser(u"S26", c.number, u"4,1\r\n5,2\r\n6,4\r\n7,一年生\r\n");
        const std::vector<PersonRankingRow> rows = ShowPersonRanking(PersonSource::FromEnv(StatsEnv()), 3, 0, 0);
        ASSERT_EQ(rows.size(), 1u) << plat::ToUtf8(c.line1);
        EXPECT_EQ(rows[0].number, c.number);
        EXPECT_EQ(rows[0].count, u"2");
    }
}

} // namespace
