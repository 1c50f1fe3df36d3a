/*
 * Ranks users by the books they borrowed and puts a name to each. Counts come from one small file
 * per user and year, found by trying serial numbers in a group folder, and are added into a table
 * cell made from the user's six-digit number. The ordered entries are then turned back into full
 * user numbers and looked up in the user files; those that fail are logged and dropped before
 * ranks are given.
 */
#include "statistics/PersonRanking.h"

#include <algorithm>
#include <string>
#include "common/DailyLog.h"
#include "lending/UserLookup.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "statistics/RankingList.h"
#include "lending/LendingCounters.h"
#include "users/UserFiles.h"

namespace sx::statistics {
namespace {

constexpr int kUserYearBytes = 32;

int CountOf(const std::string& bytes, int slot)
{
    int sum = 0;
    for (int m = 0; m < 12; ++m)
        if (slot < 0 || m == slot)
            sum += plat::GetI16(bytes, static_cast<std::size_t>(m * 2));
    return sum;
}

// group "E", "T" or "S" + yy; `yy` the two digits that lead the six.
void ScanGroup(const PersonSource& source, int year, UnicodeStringView group, UnicodeStringView yy, int slot,
               RankingTable& table)
{
    std::string bytes;
    for (int s = 1; s <= kSerialsScanned; ++s) {
        // The six digits give the cell: 240123 goes to row 240, column 123, and 000123 to row 0,
        // column 123. The entry year in front keeps pupils of different entry years apart, and one
        // user's years add up in the same cell.
        const UnicodeString six = UnicodeString(yy) + plat::IntToStrZ(s, 4);
        if (plat::ReadAt(lending::UserYearCountFilePath(source.root, year, group, six), 0, kUserYearBytes, bytes) !=
                0 ||
            bytes.size() != kUserYearBytes)
            continue;
        const int value = plat::LeadingInt(six);
        table.At(value / 1000, value % 1000) += CountOf(bytes, slot);
    }
}

} // namespace

PersonSource PersonSource::FromEnv(const StatisticsEnv& env)
{
    return {env.Folders().persons, env.schoolNumber3, env.schoolYear, env.GradesInTable(), env.entryYears};
}

// One item later than the book tab's list: item 2 is April (slot 3), 10 December (slot 11), 11
// January (slot 0) and 13 March (slot 2).
int PersonMonthSlot(int item)
{
    if (item >= 2 && item <= 10)
        return item + 1;
    if (item >= 11 && item <= 13)
        return item - 11;
    return -1;
}

std::vector<PersonRankingRow> ShowPersonRanking(const PersonSource& source, int user, int yearChoice, int monthItem,
                                                const std::function<void()>& step)
{
    int firstYear = yearChoice;
    int lastYear = yearChoice;
    if (yearChoice == 0)
        firstYear = lastYear = source.schoolYear;
    else if (yearChoice == 1) {
        firstYear = kFirstStatisticsYear;
        lastYear = source.schoolYear;
    }
    const int slot = PersonMonthSlot(monthItem);
    // The user list and the first digit of a number run in opposite order: 0 becomes kind 3, 1
    // becomes kind 2 and the pupil choices kind 1.
    const int kind = user == 0 ? 3 : (user == 1 ? 2 : 1);

    RankingTable table;
    for (int year = firstYear; year <= lastYear; ++year) {
        if (step)
            step();
        if (user == 0)
            ScanGroup(source, year, u"E", u"00", slot, table);
        else if (user == 1)
            ScanGroup(source, year, u"T", u"00", slot, table);
        else if (user == 2) {
            for (int g = 1; g <= source.grades; ++g) {
                // Entry years are those of the source even for past years, so a running ranking
                // follows its pupils back in time and leaves out other entry years.
                const UnicodeString& yy = source.entryYears[static_cast<std::size_t>(g - 1)];
                ScanGroup(source, year, u"S" + yy, yy, slot, table);
            }
        } else if (user - 2 >= 1 && user - 2 <= kMaxGrades) {
            // User 3 is grade 1 and reads entryYears[0]; a value outside the range scans nothing
            // and gives an empty list.
            const UnicodeString& yy = source.entryYears[static_cast<std::size_t>(user - 3)];
            ScanGroup(source, year, u"S" + yy, yy, slot, table);
        }
    }

    std::vector<PersonRankingRow> rows;
    const UnicodeString kindText = plat::IntToStr(kind);
    for (const RankingEntry& e : BuildRankingList(table, 1)) {
        if (rows.size() >= static_cast<std::size_t>(kPersonGridRows))
            break;
        // Padding restores the leading zeros the cell lost: row 0, column 123 becomes 000123.
        const UnicodeString number = kindText + source.schoolNumber3 + plat::IntToStrZ(e.row * 1000 + e.col, 6);
        UserShown shown;
        const int result = LookupUser(kind, number, shown);
        if (result != 0) {
            WriteLogLine(7, u"003", u"715", u"f_RID2リードエラー",
                         plat::IntToStr(result) + u"//" + kindText + u"-" + number);
            continue;
        }
        rows.push_back({{}, number, shown.affiliation, shown.name, plat::IntToStr(e.count)});
    }
    std::vector<UnicodeString> counts;
    for (const PersonRankingRow& r : rows)
        counts.push_back(r.count);
    const std::vector<int> ranks = RanksOf(counts);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = plat::IntToStr(ranks[i]);
    return rows;
}

int LookupUser(int kind, UnicodeStringView number, UserShown& shown)
{
    // Cleared first, so a failed call leaves both texts empty.
    shown = {};
    if (number.size() != 10)
        return -1;
    // Only ten ASCII digits ever become part of a path.
    const UnicodeString path = users::UserFilePath(kind, number);
    if (path.empty())
        return -2;
    plat::TStringList lines;
    if (users::LoadUserFileLines(path, lines) != 0)
        return -2;
    UnicodeString grade, classText, seat;
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        // The first line without a key ends the reading; fields after it are ignored.
        if (fields.empty() || fields[0].empty())
            break;
        const UnicodeString value = fields.size() > 1 ? fields[1] : UnicodeString();
        switch (plat::LeadingInt(fields[0])) {
        case 4:
            if (kind == 1)
                grade = value;
            break;
        case 5:
            if (kind == 1)
                classText = lending::ClassDisplayText(value);
            break;
        case 6:
            if (kind == 1)
                seat = value;
            break;
        case 7: shown.name = lending::TextBeforeSeparator(value); break;
        default: break;
        }
    }
    // Grade 2, class text A and seat 15 give 2年A組15席; a field missing from the file leaves its
    // place blank.
    if (kind == 1)
        shown.affiliation = grade + u"年" + classText + u"組" + seat + u"席";
    else
        shown.affiliation = kind == 2 ? u"職員" : u"一般";
    return 0;
}

} // namespace sx::statistics
