/*
 * Checks the lending counters of a year, the totals over several years and the catalogue base
 * against files written into the fixture's tree. Showing the counters loads the year's record into
 * the state behind Counters(); a write then puts either single edits or a whole recount into the
 * file. Year totals are summed from the yearly records, saved as CP932 text and read back.
 * Counters() and StatsEnv() are shared state, so the checks depend on which call filled them last.
 */
#include "statistics/StatisticsCounters.h"

#include "StatisticsFixture.h"
#include "catalogue/CatalogueBase.h"
#include "common/LockFiles.h"

namespace {

using namespace sx::statistics;

constexpr const char16_t* kCounters2026 = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026";

// Builds an 808-byte record of 16-bit values. Today's loans go to byte 8 + 9 * 2 = 26, and what no
// argument sets stays zero, except the fixed 1 at byte 2.
std::string CountersRecord(int yearLoans, int onLoan, int reservations, int todayLoans = 0)
{
    std::string b(808, '\0');
    plat::PutI16(b, 0, static_cast<std::int16_t>(yearLoans));
    plat::PutI16(b, 2, 1);
    plat::PutI16(b, 4, static_cast<std::int16_t>(onLoan));
    plat::PutI16(b, 6, static_cast<std::int16_t>(reservations));
    plat::PutI16(b, 8 + 9 * 2, static_cast<std::int16_t>(todayLoans));
    return b;
}

class CountersTest : public fixture::StatisticsFixture {};

TEST_F(CountersTest, ShowsTheCountersAndMakesAMissingFileOfZeros)
{
    ASSERT_EQ(ShowLendingCounters(), 0);
    EXPECT_EQ(tree.Read(kCounters2026), std::string(808, '\0'));
    // A year not yet written shows its zeros.
    EXPECT_EQ(Counters().yearLoans, u"0");
    EXPECT_EQ(Counters().onLoan, u"0");
    EXPECT_EQ(Counters().reservations, u"0");

    tree.Write(kCounters2026, CountersRecord(1234, 56, 7));
    ASSERT_EQ(ShowLendingCounters(), 0);
    EXPECT_EQ(Counters().yearLoans, u"1234");
    EXPECT_EQ(Counters().onLoan, u"56");
    EXPECT_EQ(Counters().reservations, u"7");

    // A record cut to 500 of its 808 bytes gives -4, while an empty stem gives -1, so callers can
    // tell the two apart.
    tree.Write(kCounters2026, CountersRecord(1, 2, 3).substr(0, 500));
    EXPECT_EQ(ShowLendingCounters(), -4);
    StatsEnv().countersStem.clear();
    EXPECT_EQ(ShowLendingCounters(), -1);
}

TEST_F(CountersTest, AnEditKeepsWhatAnotherDeskCountedMeanwhile)
{
    tree.Write(kCounters2026, CountersRecord(100, 10, 2, 5));
    ASSERT_EQ(ShowLendingCounters(), 0);
    // A desk lends two books after the statistics read the counters.
    tree.Write(kCounters2026, CountersRecord(102, 12, 2, 7));

    CounterEdits edits;
    edits.onLoan = u"70000"; // 16 bits: 4464
    // The write starts from the record now in the file, not from the one shown earlier: 102 and 7
    // survive and just the edited field changes. 16 bits keep 70000 - 65536 = 4464.
    ASSERT_EQ(WriteLendingCounters(0, edits), 0);
    EXPECT_EQ(tree.Read(kCounters2026), CountersRecord(102, 4464, 2, 7));
    EXPECT_EQ(plat::GetI16(Counters().record, 4), 4464);
}

TEST_F(CountersTest, TheEditWaitsForTheDesksLockAndWritesNothingWithoutIt)
{
    SetLocking(3, 2);
    tree.Write(kCounters2026, CountersRecord(100, 10, 2));
    ASSERT_EQ(ShowLendingCounters(), 0);
    HoldLock(u"kasiinfo2026", 7);
    CounterEdits edits;
    edits.yearLoans = u"150";
    // While the lock is held the edit gives -1 and the file still reads 100. The same edits go
    // through once the lock file is deleted, and no lock file remains after the write.
    EXPECT_EQ(WriteLendingCounters(0, edits), -1);
    EXPECT_EQ(tree.Read(kCounters2026), CountersRecord(100, 10, 2));

    plat::DeleteFile(sx::LockFilePath(u"kasiinfo2026"));
    ASSERT_EQ(WriteLendingCounters(0, edits), 0);
    EXPECT_EQ(tree.Read(kCounters2026), CountersRecord(150, 10, 2));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kasiinfo2026")));
}

TEST_F(CountersTest, ARecountIsWrittenWhole)
{
    tree.Write(kCounters2026, CountersRecord(100, 10, 2, 9));
    // Mode 1 replaces the record with the recounted bytes instead of merging, so today's 9 loans
    // become the recount's 0. An empty recount gives -1.
    Counters().recounted = CountersRecord(80, 8, 1);
    ASSERT_EQ(WriteLendingCounters(1), 0);
    EXPECT_EQ(tree.Read(kCounters2026), CountersRecord(80, 8, 1));
    Counters().recounted.clear();
    EXPECT_EQ(WriteLendingCounters(1), -1);
}

TEST_F(CountersTest, YearTotalsAreSummedFromTheYearFilesAndSaved)
{
    for (const auto& [year, loans] : {std::pair{2026, 30}, {2017, 1200}, {2010, 5}})
        tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info." + plat::IntToStr(year), CountersRecord(loans, 0, 0));
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2015", CountersRecord(99, 0, 0).substr(0, 10)); // short
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2009", CountersRecord(99, 0, 0));               // too early

    ASSERT_EQ(ReadYearTotals(), -1);
    EXPECT_EQ(Counters().allYearsText, u"----");
    // 30 + 1200 + 5 = 1235; the files of 2015 and 2009 would each have added 99. Summing fills the
    // state alone, and the text file appears with SaveYearTotals.
    ASSERT_EQ(SumYearTotals(), 0);
    EXPECT_EQ(Counters().yearTotals,
              (std::vector<UnicodeString>{u"2026年度:,30冊", u"2017年度:,1200冊", u"2010年度:,5冊"}));
    EXPECT_EQ(Counters().allYearsText, u"1235");
    EXPECT_FALSE(tree.Exists(kYearTotalsPath));

    ASSERT_EQ(SaveYearTotals(), 0);
    EXPECT_EQ(tree.Read(kYearTotalsPath), plat::Utf16ToCp932(u"2026年度:,30冊\r\n2017年度:,1200冊\r\n2010年度:,5冊\r\n"));
    // The state is emptied first, so that 1235 has to come from the saved file.
    Counters() = CountersState{};
    ASSERT_EQ(ReadYearTotals(), 0);
    EXPECT_EQ(Counters().allYearsText, u"1235");
}

TEST_F(CountersTest, YearTotalLinesWithoutTwoFieldsAddNothing)
{
    // Only lines of two comma-separated fields count: the 2018 line has three and the 2017 line
    // one. The 2016 line has two but no digits, so it adds 0.
    tree.WriteCp932(kYearTotalsPath, u"2019年度:,1234冊\r\n\r\n2018年度:,5冊,x\r\n2017年度:\r\n2016年度:,冊\r\n");
    ASSERT_EQ(ReadYearTotals(), 0);
    EXPECT_EQ(Counters().allYearsText, u"1234");
    EXPECT_EQ(YearTotalsSum({u"a,7", u"b,8冊"}), 15);
}

TEST_F(CountersTest, CatalogueBaseGivesTheHighestRecordFile)
{
    ASSERT_EQ(ReadCatalogueBase(), 0);
    EXPECT_EQ(StatsEnv().highestFileNumber, 999);
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath), std::string(128, '\0'));

    std::string base(128, '\0');
    plat::PutI32(base, 8, 12);
    // The 32-bit value at byte 8 takes bytes 8 to 11, so a file of 12 bytes is just long enough to
    // be read.
    tree.Write(sx::kCatalogueBasePath, base.substr(0, 12));
    ASSERT_EQ(ReadCatalogueBase(), 0);
    EXPECT_EQ(StatsEnv().highestFileNumber, 12);
}

} // namespace
