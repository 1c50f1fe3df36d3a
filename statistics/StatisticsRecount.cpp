#include "statistics/StatisticsRecount.h"

#include <algorithm>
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

} // namespace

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
    const StatisticsEnv& env = StatsEnv();
    CountersState& counters = Counters();
    counters.yearTotals.clear();
    long long allYears = 0;
    int yearLoans = 0;
    int kindTwo = 0;
    std::vector<int> keptDates;
    for (int year = kFirstHistoryYear; year <= env.schoolYear; ++year) {
        if (step)
            step();
        const UnicodeString folder = u"\\SHELVXGYO\\KASIKIROKU_A\\" + plat::IntToStr(year);
        if (!plat::DirectoryExists(folder))
            continue;
        int loans = 0;
        int twos = 0;
        std::vector<int> dates;
        for (int month = 1; month <= 12; ++month) {
            plat::TStringList lines;
            if (lines.LoadFromFile(folder + u"\\kasikirokuA." + plat::IntToStr(month), plat::TextEncoding::Utf16Le) != 0)
                continue;
            for (const UnicodeString& line : lines.Lines()) {
                lending::LendingEvent e;
                UnicodeString classText;
                if (!lending::DecodeLendingLogLine(line, e, &classText))
                    continue;
                if (e.event == 2)
                    ++twos;
                if (e.event != 1)
                    continue;
                ++loans;
                ++allYears;
                const UnicodeString& user = e.userNumberText;
                if (user.empty() || user[0] < u'1' || user[0] > u'3')
                    continue;
                if (user[0] == u'1') {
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
        counters.yearTotals.push_back(plat::IntToStr(year) + u"年度:," + plat::IntToStr(loans) + u"冊");
        // Only the current school year's figures go into its counters: a year
        // without histories counts 0, never an earlier year's.
        if (year == env.schoolYear) {
            yearLoans = loans;
            kindTwo = twos;
            keptDates = std::move(dates);
        }
    }

    std::string record(808, '\0');
    plat::PutI16(record, 0, static_cast<std::int16_t>(yearLoans));
    plat::PutI16(record, 2, static_cast<std::int16_t>(kindTwo));
    for (int date : keptDates) {
        if (step)
            step();
        const int month = (date % 10000) / 100;
        const int day = date % 100;
        if (month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        const std::size_t at = static_cast<std::size_t>(8 + DayIndexOf(month, day) * 2);
        plat::PutI16(record, at, static_cast<std::int16_t>(plat::GetI16(record, at) + 1));
    }

    int onLoan = 0;
    int reserved = 0;
    const int highest = std::clamp(env.highestFileNumber, 0, 999);
    for (int f = 0; f <= highest; ++f) {
        std::string bytes;
        if (plat::ReadAt(UnicodeString(lending::kBookLoanPathPrefix) + plat::IntToStr(f), 0, 32000, bytes) != 0)
            continue;
        for (std::size_t i = 0; i + 32 <= bytes.size(); i += 32) {
            if (step)
                step();
            const lending::BookLoanRecord r = lending::DecodeBookLoanRecord(std::string_view(bytes).substr(i, 32));
            if (r.lentFlag > 0)
                ++onLoan;
            if (r.reservationMark > 0)
                ++reserved;
        }
    }
    plat::PutI16(record, 4, static_cast<std::int16_t>(onLoan));
    plat::PutI16(record, 6, static_cast<std::int16_t>(reserved));
    counters.recounted = record;

    shown.allYears = plat::IntToStr(allYears);
    shown.yearLoans = plat::IntToStr(yearLoans);
    shown.onLoan = plat::IntToStr(onLoan);
    shown.reservations = plat::IntToStr(reserved);
    return 0;
}

} // namespace sx::statistics
