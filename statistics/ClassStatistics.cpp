/*
 * Adds up loans by classification from one small file per user group and day, and lays the sums
 * out as a text grid. Both public sums share one routine: it clears the result, turns months or
 * day indexes into a day range, then walks years and days and reads the files the user choice
 * calls for. Group folders are listed once per year and held in a Pass, whose single buffer is
 * overwritten by each read. The grid must be filled with the same choice as the sum, because the
 * second index of G means grade for one choice and class for another.
 */
#include "statistics/ClassStatistics.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "lending/LendingCounters.h"

namespace sx::statistics {
namespace {

// Two leading bytes, then 11 classifications of 21 class slots, two bytes each: 2 + 11 * 21 * 2 =
// 464.
constexpr int kDayStatisticsBytes = 464;
// Each month takes 31 slots whatever its length, so the year runs from 0 to 12 * 31 - 1.
constexpr int kLastDayIndex = 371;

// The day files of one group folder of a year, found by one listing of the
// folder (a day or a year without a file costs no look-up).
NumberedFiles DayFiles(const ClassSource& source, int year, UnicodeStringView group)
{
    const UnicodeString first = lending::DayStatisticsPath(source.root, year, group, 0);
    const std::size_t slash = first.rfind(u'\\');
    // The name of day 0 without its "0".
    return NumberedFiles(first.substr(0, slash), first.substr(slash + 1, first.size() - slash - 2), kLastDayIndex);
}

// The day file, or false when it is missing, unreadable or short: each file
// is passed over alone, so one damaged file hides no other.
bool ReadDayFile(const NumberedFiles& files, int dayIndex, std::string& bytes)
{
    return files.ReadAt(dayIndex, 0, kDayStatisticsBytes, bytes) == 0 && bytes.size() == kDayStatisticsBytes;
}

int Count(const std::string& bytes, int c, int n)
{
    return plat::GetI16(bytes, static_cast<std::size_t>(2 + (c * kClassColumns + n) * 2));
}

struct Pass {
    const ClassSource& source;
    int choice;
    bool allSlots; // the running total: pupils' class slots 0..20
    ClassSums& sums;
    // The group folders of the year being summed, each listed on first use.
    int year = 0;
    std::map<UnicodeString, NumberedFiles> folders;
    std::string bytes; // one buffer for every day file read

    const NumberedFiles& Files(int y, const UnicodeString& group)
    {
        // Listings belong to one year, so a change of year drops them all; references returned
        // earlier then dangle, so take a new one for each read.
        if (y != year) {
            folders.clear();
            year = y;
        }
        auto it = folders.find(group);
        if (it == folders.end())
            it = folders.emplace(group, DayFiles(source, y, group)).first;
        return it->second;
    }
};

// Only slot 0 is read from general and staff files, and G stays untouched.
void AddGroupFile(Pass& p, int year, const UnicodeString& group, int dayIndex)
{
    const std::string& bytes = p.bytes;
    if (!ReadDayFile(p.Files(year, group), dayIndex, p.bytes))
        return;
    for (int c = 0; c < kClassGroups; ++c) {
        const int v = Count(bytes, c, 0);
        p.sums.T[c] += v;
        p.sums.total += v;
    }
}

// `column` < 0: the pupils' class number is the column (by class).
void AddPupilFile(Pass& p, int year, int g, int column, int dayIndex)
{
    // A grade column gathers the classes read into one cell; a negative column keeps them apart.
    // Slot 0 is read only for the running total. By class it counts in T and total but appears on
    // no grid row, so the rows can add up to less than T.
    const std::string& bytes = p.bytes;
    if (!ReadDayFile(p.Files(year, u"S" + p.source.entryYears[static_cast<std::size_t>(g)]), dayIndex, p.bytes))
        return;
    const int firstSlot = p.allSlots ? 0 : 1;
    const int lastSlot = p.allSlots ? kClassColumns - 1 : std::min(p.source.classes, kClassColumns - 1);
    for (int c = 0; c < kClassGroups; ++c)
        for (int n = firstSlot; n <= lastSlot; ++n) {
            const int v = Count(bytes, c, n);
            p.sums.G[c][column < 0 ? n : column] += v;
            p.sums.T[c] += v;
            p.sums.total += v;
        }
}

void SumDay(Pass& p, int year, int k)
{
    static const UnicodeString general = u"E";
    static const UnicodeString staff = u"T";
    const int choice = p.choice;
    if (choice == kAllUsers || choice == kGeneralUsers)
        AddGroupFile(p, year, general, k);
    if (choice == kAllUsers || choice == kStaff)
        AddGroupFile(p, year, staff, k);
    if (choice == kAllUsers || choice == kAllPupils) {
        // Oldest entry year first: grade index grades - 1 down to 0.
        for (int g = p.source.grades - 1; g >= 0; --g)
            AddPupilFile(p, year, g, g, k);
    }
    if (choice >= kFirstGrade)
        AddPupilFile(p, year, choice - kFirstGrade, -1, k);
}

bool GradeValid(const ClassSource& source, int choice)
{
    if (choice < kFirstGrade)
        return true;
    const int g = choice - kFirstGrade;
    return g <= source.grades && g < kMaxGrades;
}

int Sum(const ClassSource& source, int firstYear, int lastYear, bool allSlots, int choice, int firstMonth,
        int lastMonth, int firstIndex, int lastIndex, ClassSums& sums, const std::function<void()>& step)
{
    // Cleared before the checks, so a rejected call leaves zeros and not the sums of an earlier
    // one.
    sums = ClassSums{};
    DayRange range;
    if (ResolveClassPeriod(firstMonth, lastMonth, firstIndex, lastIndex, range) < 0 || choice < 0 ||
        !GradeValid(source, choice))
        return -1;
    Pass pass{source, choice, allSlots, sums, 0, {}, {}};
    for (int year = firstYear; year <= lastYear; ++year)
        for (int k = range.first; k <= range.last; ++k) {
            if (step)
                step();
            SumDay(pass, year, k);
        }
    return 0;
}

} // namespace

ClassSource ClassSource::FromEnv(const StatisticsEnv& env)
{
    ClassSource s;
    s.root = env.Folders().statistics;
    s.schoolYear = env.schoolYear;
    s.grades = env.GradesInTable();
    s.classes = std::clamp(env.classes, 0, kMaxClasses);
    s.entryYears = env.entryYears;
    return s;
}

int FirstDayIndexOfMonth(int month)
{
    return month >= 4 ? 31 * (month - 4) : 31 * (month + 8);
}

int ResolveClassPeriod(int firstMonth, int lastMonth, int firstIndex, int lastIndex, DayRange& range)
{
    // Zero means not given, so months fill in only what the indexes leave open. May to June gives
    // first 31 and last 62 + 30 = 92.
    if (firstIndex == 0 && firstMonth > 0)
        firstIndex = FirstDayIndexOfMonth(firstMonth);
    if (lastIndex == 0 && lastMonth > 0)
        lastIndex = FirstDayIndexOfMonth(lastMonth) + 30;
    // With no months and no last index the whole year is taken, and a first index given alone is
    // dropped.
    if (firstMonth == 0 && lastMonth == 0 && lastIndex == 0) {
        firstIndex = 0;
        lastIndex = kLastDayIndex;
    }
    if (lastIndex < 0)
        return -1;
    // Swapped before clamping: 400 and 10 become 10 to 371.
    if (firstIndex > lastIndex)
        std::swap(firstIndex, lastIndex);
    range.first = std::clamp(firstIndex, 0, kLastDayIndex);
    range.last = std::clamp(lastIndex, 0, kLastDayIndex);
    return 0;
}

int ClassMonthOfItem(int item)
{
    if (item < 1 || item > 12)
        return 0;
    const int month = item + 3;
    // Item 9 gives 12 (December); item 10 would give 13 and wraps to 1 (January), item 12 to 3
    // (March).
    return month > 12 ? item - 9 : month;
}

int SumClassStatistics(const ClassSource& source, int viewedYear, int choice, int firstMonth, int lastMonth,
                       int firstIndex, int lastIndex, ClassSums& sums, const std::function<void()>& step)
{
    // Pupils' counts are read from class slot 1 up to the school's class count, so those in slot 0
    // or above that count are left out.
    return Sum(source, viewedYear, viewedYear, false, choice, firstMonth, lastMonth, firstIndex, lastIndex, sums,
               step);
}

int SumClassStatisticsAllYears(const ClassSource& source, int choice, int firstMonth, int lastMonth, int firstIndex,
                               int lastIndex, ClassSums& sums, const std::function<void()>& step)
{
    // Entry years stay those of the source for each year summed, so pupils of other entry years
    // are not in the sums.
    return Sum(source, kFirstStatisticsYear, source.schoolYear, true, choice, firstMonth, lastMonth, firstIndex,
               lastIndex, sums, step);
}

const std::array<UnicodeString, 12>& ClassColumnTitles()
{
    static const std::array<UnicodeString, 12> titles{u"0:総記", u"1:哲学", u"2:歴史", u"3:社会",
                                                      u"4:自然", u"5:工学", u"6:産業", u"7:芸術",
                                                      u"8:言語", u"9:文学", u"不明",   u"　合計"};
    return titles;
}

ClassGrid PrepareClassGrid(int choice, int grades, int classes)
{
    ClassGrid grid;
    grades = std::clamp(grades, 0, kMaxGrades);
    classes = std::clamp(classes, 0, kMaxClasses);
    switch (choice) {
    case kAllUsers: grid.title = u"全貸出"; break;
    case kGeneralUsers: grid.title = u"一般"; break;
    case kStaff: grid.title = u"職員"; break;
    case kAllPupils:
        grid.title = u"全生徒";
        for (int r = 1; r <= grades; ++r)
            grid.rows[static_cast<std::size_t>(r - 1)][0] = plat::IntToStr(r) + u"年生";
        break;
    default:
        // Choice 4 is grade 1, so its title reads 1年合計; a choice below 0 ends here with an empty
        // grid.
        if (choice < kFirstGrade)
            break;
        grid.title = plat::IntToStr(choice - 3) + u"年合計";
        for (int r = 1; r <= classes; ++r)
            grid.rows[static_cast<std::size_t>(r - 1)][0] = plat::IntToStr(r) + u"組";
        break;
    }
    return grid;
}

ClassGrid FillClassGrid(int choice, int grades, int classes, const ClassSums& sums)
{
    ClassGrid grid = PrepareClassGrid(choice, grades, classes);
    // Column 0 keeps the label set before; counts go to columns 1 to 11 and their sum to column
    // 12.
    const auto fill = [&](std::size_t row, const auto& value) {
        std::int64_t rowTotal = 0;
        for (int c = 0; c < kClassGroups; ++c) {
            const std::int32_t v = value(c);
            grid.rows[row][static_cast<std::size_t>(c + 1)] = plat::IntToStr(v);
            rowTotal += v;
        }
        grid.rows[row][12] = plat::IntToStr(rowTotal);
    };
    // For the pupil choices the rows written below start at row 0 too, so these overall sums
    // remain there only when there are no grades or classes.
    fill(0, [&](int c) { return sums.T[static_cast<std::size_t>(c)]; });
    if (choice == kAllPupils) {
        for (int r = 1; r <= std::clamp(grades, 0, kMaxGrades); ++r) {
            if (grid.rows[static_cast<std::size_t>(r - 1)][0].empty())
                break;
            fill(static_cast<std::size_t>(r - 1), [&](int c) { return sums.G[c][static_cast<std::size_t>(r - 1)]; });
        }
    } else if (choice >= kFirstGrade) {
        for (int r = 1; r <= std::clamp(classes, 0, kMaxClasses); ++r) {
            if (grid.rows[static_cast<std::size_t>(r - 1)][0].empty())
                break;
            // Class r is at G index r because slots keep the class number, while the grades above
            // sit at r - 1.
            fill(static_cast<std::size_t>(r - 1), [&](int c) { return sums.G[c][static_cast<std::size_t>(r)]; });
        }
    }
    return grid;
}

} // namespace sx::statistics
