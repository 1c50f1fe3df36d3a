/*
 * Ranks books by the month counts in yearly statistics files, and gathers one book's last loan
 * date, months and total for its panel. The ranking adds each year's records into a table cell
 * addressed by file number and record index, turns the ordered entries back into book numbers,
 * drops those that are not holdings or have no readable title, and only then gives ranks. The
 * panel reads single records by the same numbering, but from the live statistics folder instead of
 * a BookSource.
 */
#include "statistics/BookRanking.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/DailyLog.h"
#include "lending/BookLoanRecords.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "statistics/RankingList.h"
#include "lending/LendingCounters.h"

namespace sx::statistics {
namespace {

// Twelve 16-bit month counts, January first, take the first 24 bytes; the last four are not used
// here.
constexpr int kBookCountBytes = 28;
// Book numbers start at 1, so number n sits in file (n - 1) / 1000 at record (n - 1) % 1000: 1000
// is file 0, record 999, and 1001 is file 1, record 0.
constexpr int kRecordsPerFile = 1000;
constexpr int kDamagedCount = 50;

// A negative slot adds all twelve months, otherwise just the one. The damage limit applies to each
// month alone: counts of 3, 60 and 2 give 5.
int MonthSum(std::string_view record, int slot, bool leaveOutDamaged)
{
    int sum = 0;
    for (int m = 0; m < 12; ++m) {
        if (slot >= 0 && m != slot)
            continue;
        const int v = plat::GetI16(record, static_cast<std::size_t>(m * 2));
        if (leaveOutDamaged && v >= kDamagedCount)
            continue;
        sum += v;
    }
    return sum;
}

} // namespace

BookSource BookSource::FromEnv(const StatisticsEnv& env)
{
    return {env.Folders().statistics, env.schoolYear, std::clamp(env.highestFileNumber, 0, 999)};
}

// The list runs in school-year order while records run in calendar order: item 1 gives slot 3
// (April), item 9 slot 11 (December), item 10 slot 0 (January).
int BookMonthSlot(int item)
{
    if (item >= 1 && item <= 9)
        return item + 2;
    if (item >= 10 && item <= 12)
        return item - 10;
    return -1;
}

int BookViewedYear(int viewedYear, int schoolYear)
{
    return viewedYear == 0 ? schoolYear : viewedYear;
}

std::vector<BookRankingRow> ShowBookRanking(const BookSource& source, int start, int end, int monthItem,
                                            const std::function<void()>& step)
{
    const int slot = BookMonthSlot(monthItem);
    const int firstYear = start == 0 ? kFirstStatisticsYear : start;
    const int highest = std::clamp(source.highestFileNumber, 0, 999);
    RankingTable table;
    std::string bytes;
    for (int year = firstYear; year <= end; ++year) {
        if (step)
            step();
        const UnicodeString folder = lending::StatisticsYearFolder(source.root, year);
        if (!plat::DirectoryExists(folder))
            continue;
        const NumberedFiles files(folder, u"Tbook_", highest);
        for (int f = 0; f <= highest; ++f) {
            if (files.ReadAt(f, 0, static_cast<std::size_t>(kBookCountBytes) * kRecordsPerFile, bytes) != 0)
                continue;
            // Division drops a cut-off record at the end of a short file; the whole records before
            // it still count.
            const int records = static_cast<int>(bytes.size()) / kBookCountBytes;
            for (int i = 0; i < records; ++i)
                table.At(f, i) +=
                    MonthSum(std::string_view(bytes).substr(static_cast<std::size_t>(i) * kBookCountBytes,
                                                            kBookCountBytes),
                             slot, true);
        }
    }

    std::vector<BookRankingRow> rows;
    for (const RankingEntry& e : BuildRankingList(table, 2)) {
        // The limit counts accepted rows, so entries skipped below neither use up the grid nor
        // take a rank.
        if (rows.size() >= static_cast<std::size_t>(kBookGridRows))
            break;
        const int n = e.row * 1000 + e.col + 1;
        if (IsBookInHoldings(n) != 1)
            continue;
        UnicodeString title;
        const int titleResult = ReadBookTitle(n, title);
        if (titleResult != 0) {
            WriteLogLine(7, u"001", u"705", u"個別館書誌リードエラー",
                         plat::IntToStr(n) + u" errno=" + plat::IntToStr(titleResult));
            continue;
        }
        rows.push_back({{}, plat::IntToStr(n), title, plat::IntToStr(e.count), plat::IntToStr(e.row),
                        plat::IntToStr(e.col)});
    }
    std::vector<UnicodeString> counts;
    for (const BookRankingRow& r : rows)
        counts.push_back(r.count);
    const std::vector<int> ranks = RanksOf(counts);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = plat::IntToStr(ranks[i]);
    return rows;
}

int IsBookInHoldings(int n)
{
    HoldingsRecord record;
    const int result = ReadHoldingsStatus(n, record);
    return result == 1 ? 1 : (result == 0 ? 0 : result);
}

// The first T field wins. An empty T value still counts as found and gives an empty title;
// kNoTitle stands only for a record with no T field. On a negative result title is left as it was.
int ReadBookTitle(int n, UnicodeString& title)
{
    UnicodeString text;
    switch (ReadTextRecord(ShortBookRecord, n, text)) {
    case kRecordRead: break;
    case kRecordNoFile: return -1;
    case kRecordOpenFailed: return -2;
    default: return -3;
    }
    bool found = false;
    ForEachTaggedField(text, [&](char16_t tag, UnicodeStringView value) {
        if (!found && tag == u'T') {
            title = UnicodeString(value);
            found = true;
        }
    });
    if (!found)
        title = kNoTitle;
    return 0;
}

int ReadLastLendingDate(int n)
{
    if (n < 1)
        return -1;
    const UnicodeString path = UnicodeString(lending::kBookLoanPathPrefix) + plat::IntToStr((n - 1) / kRecordsPerFile);
    std::string bytes;
    const int err = plat::ReadAt(path, static_cast<std::int64_t>((n - 1) % kRecordsPerFile) * lending::kBookLoanRecordBytes,
                                 lending::kBookLoanRecordBytes, bytes);
    if (err == ENOENT)
        return -1;
    if (err != 0)
        return -2;
    if (bytes.size() != static_cast<std::size_t>(lending::kBookLoanRecordBytes))
        return -3;
    return lending::DecodeBookLoanRecord(bytes).lastLoanDate;
}

// Unlike the ranking, this includes counts of 50 and more, so a book's total here can exceed its
// ranking count. Missing files and short records are skipped, but any other read error ends the
// whole sum with -2, and months may then hold an earlier year's counts.
int SumBookLendingCounts(int n, int year, int schoolYear, std::array<int, 12>& months)
{
    months.fill(0);
    if (n < 1)
        return 0;
    const int f = (n - 1) / kRecordsPerFile;
    const int i = (n - 1) % kRecordsPerFile;
    const UnicodeString root = StatisticsFolders::Live().statistics;
    const int firstYear = year == 0 ? kFirstStatisticsYear : year;
    const int lastYear = year == 0 ? schoolYear : year;
    int sum = 0;
    for (int y = firstYear; y <= lastYear; ++y) {
        std::string bytes;
        const int err = plat::ReadAt(lending::BookCountPath(root, y, f), static_cast<std::int64_t>(i) * kBookCountBytes,
                                     kBookCountBytes, bytes);
        if (err == ENOENT)
            continue;
        if (err != 0)
            return -2;
        if (bytes.size() != kBookCountBytes) {
            if (year != 0)
                months.fill(0);
            continue;
        }
        // Overwrites instead of adding, so over several years months holds only the last whole
        // record while sum covers them all.
        for (int m = 0; m < 12; ++m)
            months[static_cast<std::size_t>(m)] = plat::GetI16(bytes, static_cast<std::size_t>(m * 2));
        sum += MonthSum(bytes, -1, false);
    }
    return sum;
}

UnicodeString MonthLabel(int month)
{
    if (month >= 10)
        return plat::IntToStr(month) + u"月";
    return plat::ToFullWidth(plat::IntToStr(month)) + u"月";
}

BookDetail ShowBookDetail(int n, int viewedYear, int schoolYear)
{
    BookDetail d;
    d.number = plat::IntToStr(n);
    const int last = ReadLastLendingDate(n);
    if (last > 0)
        d.lastDate = plat::IntToStr(last);
    std::array<int, 12> months{};
    const int yearSum = SumBookLendingCounts(n, BookViewedYear(viewedYear, schoolYear), schoolYear, months);
    if (yearSum >= 0) {
        d.monthsShown = true;
        int shown = 0;
        for (int m = 1; m <= 12; ++m) {
            // April to September down the first pair of columns, October to
            // March down the second.
            const int order = m >= 4 ? m - 4 : m + 8;
            // April has order 0 (column 0, row 0), September 5 (column 0, row 5), October 6
            // (column 2, row 0) and March 11 (column 2, row 5); each count goes one column right
            // of its label.
            const std::size_t col = order < 6 ? 0 : 2;
            const std::size_t row = static_cast<std::size_t>(order % 6);
            d.monthGrid[col][row] = MonthLabel(m);
            d.monthGrid[col + 1][row] = plat::IntToStr(months[static_cast<std::size_t>(m - 1)]);
            shown += months[static_cast<std::size_t>(m - 1)];
        }
        d.monthSum = plat::IntToStr(shown);
    }
    std::array<int, 12> unused{};
    const int total = SumBookLendingCounts(n, 0, schoolYear, unused);
    if (total >= 0)
        d.total = plat::IntToStr(total);
    return d;
}

} // namespace sx::statistics
