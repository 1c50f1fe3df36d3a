#pragma once
// The book tab: the running ranking over all years and the ranking of one
// school year (optionally one month) by the book lending counts, and the
// per-book panel with a book's last loan date, its total and its months.
#include <array>
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {

inline constexpr int kBookGridRows = 2004; // entry rows 1..2004
inline constexpr const char16_t* kNoTitle = u"個別館書誌情報なし";

struct BookRankingRow {
    UnicodeString rank, number, title, count, file, slot; // columns 0..5
};

struct BookSource {
    UnicodeString root; // the statistics root the rankings read
    int schoolYear = 0;
    int highestFileNumber = 999; // held to 0..999
    static BookSource FromEnv(const StatisticsEnv& env);
};

// The month slot (0 January .. 11 December) of CBtmonth's item; -1 all months.
int BookMonthSlot(int item);
// The year the book tab shows for the viewed year: the running total of the
// class tab (0) reads as the current school year.
int BookViewedYear(int viewedYear, int schoolYear);

// start 0: the running ranking over 2010..end; else the years start..end.
// Counts of 50 or more in a record are left out as damaged. `step` runs once a year.
std::vector<BookRankingRow> ShowBookRanking(const BookSource& source, int start, int end, int monthItem,
                                            const std::function<void()>& step = {});

// 1 the accession number is a holding (status neither 0 nor 4), else 0 or negative.
int IsBookInHoldings(int n);
// 0 and the title (the whole "$T" value, or kNoTitle); -1 no file; -2 cannot
// open; -3 the record cannot be read whole.
int ReadBookTitle(int n, UnicodeString& title);
// The latest loan date of n; -1 no file; -2 cannot open; -3 short.
int ReadLastLendingDate(int n);
// The sum of n's month counts in `year` (0: 2010..the school year, live
// folder), or -2 when a file exists but cannot be read. `months` gets the
// counts of the year's record (for year 0 the last record read).
int SumBookLendingCounts(int n, int year, int schoolYear, std::array<int, 12>& months);

// The per-book panel.
struct BookDetail {
    UnicodeString number;  // Esiryoubar
    UnicodeString lastDate; // Ekobetulast
    UnicodeString total;    // Ekobetukasirui
    bool monthsShown = false;
    std::array<std::array<UnicodeString, 6>, 4> monthGrid; // [col][row] of SGkobetunendomonth
    UnicodeString monthSum;                                // Lkobetunendo2
};
BookDetail ShowBookDetail(int n, int viewedYear, int schoolYear);
// "１月" .. "９月", "10月", "11月", "12月".
UnicodeString MonthLabel(int month);

} // namespace sx::statistics
