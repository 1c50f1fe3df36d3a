/*
 * Walks the text histories from the first year to the current school year, then the numbered
 * current-loan files, and turns them into one counters record and a list of year lines in
 * Counters(). The school year, class count, highest file number and class-name switch come from
 * StatsEnv(), so that has to be filled first. A missing folder or file is passed over, while
 * another read failure ends the recount with its errno. Counters() is changed after the last read,
 * so a failed run leaves it as it was.
 */
#include "statistics/StatisticsRecount.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/TodayDates.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "lending/UserLookup.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "statistics/StatisticsCounters.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsStartUp.h"

namespace sx::statistics {
namespace {

constexpr int kFirstHistoryYear = 1950;

// A year folder looked at: 0 to count it, ENOENT to pass it (nothing there,
// or something else than a folder, as before), else why it could not be seen.
int LookAtYearFolder(UnicodeStringView folder)
{
    const int look = plat::LookAtFile(folder);
    // EISDIR is the good answer here: LookAtFile reports a folder that way, and a plain 0 means a
    // file stands under the year's name.
    if (look == EISDIR)
        return 0;
    return look == 0 || look == ENOENT || look == plat::kErrNotRegular ? ENOENT : look;
}

} // namespace

// At most five digits are taken, so the conversion cannot overflow, and 32767 is the largest value
// a signed 16-bit counter holds. "40000" passes the digit test but fails the range; `value` is
// already set by then, so go by the result.
bool CorrectionValue(UnicodeStringView text, int& value)
{
    const UnicodeString trimmed = plat::Trim(text);
    if (!plat::IsAsciiDigits(trimmed) || trimmed.size() > 5)
        return false;
    value = plat::LeadingInt(trimmed);
    return value >= 0 && value <= 32767;
}

int RecountLendingCounters(RecountShown& shown, const std::function<void()>& step)
{
    shown = {};
    const StatisticsEnv& env = StatsEnv();
    CountersState& counters = Counters();
    std::vector<UnicodeString> yearTotals;
    long long allYears = 0;
    int yearLoans = 0;
    int kindTwo = 0;
    std::vector<int> keptDates;
    for (int year = kFirstHistoryYear; year <= env.schoolYear; ++year) {
        if (step)
            step();
        const UnicodeString folder = u"\\SHELVXGYO\\KASIKIROKU_A\\" + plat::IntToStr(year);
        if (const int look = LookAtYearFolder(folder); look != 0) {
            if (look == ENOENT)
                continue;
            shown.unreadPath = folder;
            return look;
        }
        int loans = 0;
        int twos = 0;
        std::vector<int> dates;
        for (int month = 1; month <= 12; ++month) {
            plat::TStringList lines;
            const UnicodeString path = folder + u"\\kasikirokuA." + plat::IntToStr(month);
            if (const int err = lines.LoadFromFile(path, plat::TextEncoding::Utf16Le); err != 0) {
                if (err == ENOENT)
                    continue;
                shown.unreadPath = path;
                return err;
            }
            for (const UnicodeString& line : lines.Lines()) {
                lending::LendingEvent e;
                UnicodeString classText;
                if (!lending::DecodeLendingLogLine(line, e, &classText))
                    continue;
                if (e.event == 2)
                    ++twos;
                if (e.event != 1)
                    continue;
                // Counted before the user checks below, so the year's loans can exceed the sum of
                // its day counts.
                ++loans;
                ++allYears;
                const UnicodeString& user = e.userNumberText;
                if (user.empty() || user[0] < u'1' || user[0] > u'3')
                    continue;
                if (user[0] == u'1') {
                    // A grade outside the table becomes 0, and the test below then keeps the loan
                    // out of the day counts. Class 0 gets a second chance through the class name.
                    const int grade = e.grade < 0 || e.grade > env.GradesInTable() ? 0 : e.grade;
                    int klass = e.classNumber;
                    if (klass == 0 && env.classNamesInUse)
                        klass = lending::ClassNumberFromName(classText, lending::ClassNumberRule::NameAfterColon);
                    if (klass < 0 || klass > env.classes)
                        klass = 0;
                    if (grade < 1 || klass < 1)
                        continue;
                }
                dates.push_back(e.date);
            }
        }
        // A year with a folder but no loans still gets a line with 0; a year without a folder gets
        // none.
        yearTotals.push_back(plat::IntToStr(year) + u"年度:," + plat::IntToStr(loans) + u"冊");
        // Only the current school year's figures go into its counters: a year
        // without histories counts 0, never an earlier year's.
        if (year == env.schoolYear) {
            yearLoans = loans;
            kindTwo = twos;
            keptDates = std::move(dates);
        }
    }

    // Four 16-bit counters fill bytes 0 to 7; the day counts follow from byte 8, two bytes for
    // each day index.
    std::string record(808, '\0');
    plat::PutI16(record, 0, static_cast<std::int16_t>(yearLoans));
    plat::PutI16(record, 2, static_cast<std::int16_t>(kindTwo));
    for (int date : keptDates) {
        if (step)
            step();
        // 20240415 leaves 415, so month 4 and day 15. A date of 0 gives month 0 and is skipped.
        const int month = (date % 10000) / 100;
        const int day = date % 100;
        if (month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        // Day index 10 lands at byte 28.
        const std::size_t at = static_cast<std::size_t>(8 + DayIndexOf(month, day) * 2);
        plat::PutI16(record, at, static_cast<std::int16_t>(plat::GetI16(record, at) + 1));
    }

    int onLoan = 0;
    int reserved = 0;
    const int highest = std::clamp(env.highestFileNumber, 0, 999);
    for (int f = 0; f <= highest; ++f) {
        std::string bytes;
        const UnicodeString path = UnicodeString(lending::kBookLoanPathPrefix) + plat::IntToStr(f);
        if (const int err = plat::ReadAt(path, 0, 32000, bytes); err != 0) {
            if (err == ENOENT)
                continue;
            shown.unreadPath = path;
            return err;
        }
        // A cut-off last record is ignored: 70 bytes give two records and the remaining 6 are not
        // decoded.
        for (std::size_t i = 0; i + 32 <= bytes.size(); i += 32) {
            if (step)
                step();
            const lending::BookLoanRecord r = lending::DecodeBookLoanRecord(std::string_view(bytes).substr(i, 32));
            // The two tests are independent, so one book can count both as lent and as reserved.
            if (r.lentFlag > 0)
                ++onLoan;
            if (r.reservationMark > 0)
                ++reserved;
        }
    }
    plat::PutI16(record, 4, static_cast<std::int16_t>(onLoan));
    plat::PutI16(record, 6, static_cast<std::int16_t>(reserved));
    counters.recounted = record;
    counters.yearTotals = std::move(yearTotals);

    shown.allYears = plat::IntToStr(allYears);
    shown.yearLoans = plat::IntToStr(yearLoans);
    shown.onLoan = plat::IntToStr(onLoan);
    shown.reservations = plat::IntToStr(reserved);
    return 0;
}

} // namespace sx::statistics
