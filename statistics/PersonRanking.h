#pragma once
// The person tab: users ranked by the books they borrowed (general users,
// staff, all pupils or one grade; one school year or every year; the whole
// year or one month), from the users' year counts, named from the user files.
#include <array>
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {

inline constexpr int kPersonGridRows = 1008; // entry rows 1..1008 of the 1009-row grid
inline constexpr int kSerialsScanned = 2000;

struct PersonRankingRow {
    UnicodeString rank, number, affiliation, name, count; // columns 0..4
};

// What a ranking reads: the person root, the school number and the cohort.
struct PersonSource {
    UnicodeString root;
    UnicodeString schoolNumber3; // "001": a user number is kind, these three digits and six
    int schoolYear = 0;
    int grades = 0; // at most kMaxGrades
    std::array<UnicodeString, kMaxGrades> entryYears;
    static PersonSource FromEnv(const StatisticsEnv& env);
};

// The month slot of CBkmonth's item (0 January .. 11 December); -1 all months.
int PersonMonthSlot(int item);

// user: 0 general users, 1 staff, 2 all pupils, k + 2 grade k. year: 0 the
// school year, 1 2010..the school year, another value that year alone.
// `step` runs once a year.
std::vector<PersonRankingRow> ShowPersonRanking(const PersonSource& source, int user, int yearChoice, int monthItem,
                                                const std::function<void()>& step = {});

struct UserShown {
    UnicodeString affiliation;
    UnicodeString name;
};
// 0; -1 the number is not ten characters; -2 kind outside 1..3, no user file
// or one that cannot be read.
int LookupUser(int kind, UnicodeStringView number, UserShown& shown);

} // namespace sx::statistics
