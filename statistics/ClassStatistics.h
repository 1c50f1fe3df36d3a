#pragma once
// The class tab: loans by classification for a user group, by grade or by
// class, over a period of one school year or of every year since 2010, summed
// from the day statistics (one 464-byte file per user group and day).
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {

inline constexpr int kClassGroups = 11;   // classifications 0..9 and 10 "不明"
inline constexpr int kClassColumns = 21;  // class numbers 0..20
inline constexpr int kClassGridRows = 20; // the rows a computation writes
inline constexpr int kClassGridCells = 13; // label, eleven counts, row total

// The user choices of CBcuser: 0 all users, 1 general users, 2 staff, 3 all
// pupils by grade, 4 and above the pupils of grade (choice - 3) by class.
enum ClassUser : int { kAllUsers = 0, kGeneralUsers = 1, kStaff = 2, kAllPupils = 3, kFirstGrade = 4 };

// Sums of one computation; 32-bit, so no total wraps past 32767.
struct ClassSums {
    std::array<std::int32_t, kClassGroups> T{};
    std::array<std::array<std::int32_t, kClassColumns>, kClassGroups> G{};
    std::int64_t total = 0;
};

// What a computation reads: the statistics root and the school now.
struct ClassSource {
    UnicodeString root;
    int schoolYear = 0;
    int grades = 0;  // at most kMaxGrades
    int classes = 0; // at most kMaxClasses
    std::array<UnicodeString, kMaxGrades> entryYears;
    static ClassSource FromEnv(const StatisticsEnv& env);
};

struct DayRange {
    int first = 0;
    int last = 0;
};
// The first day index of a calendar month (April 0 ... March 341).
int FirstDayIndexOfMonth(int month);
// The period of a computation; 0 or -1 (a negative last index). A day index
// of 0 means none was given, so an end on 1 April reads as the year's end.
int ResolveClassPeriod(int firstMonth, int lastMonth, int firstIndex, int lastIndex, DayRange& range);

// The month of CBcmonth's item: 0 for "年間", else April (item 1) to March (item 12).
int ClassMonthOfItem(int item);

// 0; -1 when the period or the grade is invalid. `step` runs once per day read.
int SumClassStatistics(const ClassSource& source, int viewedYear, int choice, int firstMonth, int lastMonth,
                       int firstIndex, int lastIndex, ClassSums& sums, const std::function<void()>& step = {});
// The same over every school year from 2010 to the current one, taking the
// pupils' counts from all 21 class slots.
int SumClassStatisticsAllYears(const ClassSource& source, int choice, int firstMonth, int lastMonth, int firstIndex,
                               int lastIndex, ClassSums& sums, const std::function<void()>& step = {});

// The grid's content after a computation: cell (0,0) and rows 1..20, columns 0..12.
struct ClassGrid {
    UnicodeString title;
    std::array<std::array<UnicodeString, kClassGridCells>, kClassGridRows> rows;
};
// The title and the row labels of a choice (PrepareClassGrid).
ClassGrid PrepareClassGrid(int choice, int grades, int classes);
// PrepareClassGrid with the sums filled in.
ClassGrid FillClassGrid(int choice, int grades, int classes, const ClassSums& sums);

// Row 0's column titles, columns 1 to 12.
const std::array<UnicodeString, 12>& ClassColumnTitles();

} // namespace sx::statistics
