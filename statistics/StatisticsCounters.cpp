/*
 * Reads, shows and writes the counters record of the school year, keeps the list of yearly loan
 * totals, and fetches the highest catalogue file number. The functions share the one state object
 * returned by Counters and the settings of StatsEnv, so the stem and the school year must be set
 * before they are called. ReadYearTotals loads the stored list; SumYearTotals builds lines from
 * the yearly records, and SaveYearTotals writes whatever the state then holds.
 */
#include "statistics/StatisticsCounters.h"

#include "catalogue/CatalogueBase.h"
#include "common/FixedRecordFile.h"
#include "common/GlobalState.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "lending/LendingCounters.h"

namespace sx::statistics {
namespace {

constexpr int kCountersBytes = 808;

FixedRecordFile CurrentCountersFile()
{
    const StatisticsEnv& env = StatsEnv();
    return lending::SingleRecordFile(lending::kLendingCountersBytes, env.countersStem + env.schoolYearText,
                                     lending::LendingCountersLockName(env.schoolYear));
}

void ShowFields(CountersState& c)
{
    // Signed 16-bit numbers; the offsets must match those in WriteLendingCounters.
    c.yearLoans = plat::IntToStr(plat::GetI16(c.record, 0));
    c.onLoan = plat::IntToStr(plat::GetI16(c.record, 4));
    c.reservations = plat::IntToStr(plat::GetI16(c.record, 6));
}

// The edit's number truncated to the record's 16 bits, as the field stores it.
std::int16_t EditValue(UnicodeStringView text)
{
    // Only the low 16 bits survive: 70000 becomes 4464, and 40000 becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(plat::LeadingInt64(text) & 0xFFFF));
}

} // namespace

CountersState& Counters()
{
    static CountersState state;
    static CountersState& registered = RegisteredGlobal(state);
    return registered;
}

int ShowLendingCounters()
{
    const StatisticsEnv& env = StatsEnv();
    CountersState& c = Counters();
    if (env.countersStem.empty())
        return -1;
    const FixedRecordFile file = CurrentCountersFile();
    std::string bytes;
    switch (file.Read(1, bytes)) {
    case RecordResult::Done:
        c.record = bytes;
        ShowFields(c);
        return 0;
    case RecordResult::NoFile:
        // A year not yet written counts nothing: its edits show 0, not blanks.
        c.record.assign(kCountersBytes, '\0');
        // The zeros are shown before the file is made, so they stand even when the result is -2.
        ShowFields(c);
        return CreateMissingRecordFile(file.FilePath(0), c.record) == 0 ? 0 : -2;
    case RecordResult::Short: return -4;
    default: return -3;
    }
}

int WriteLendingCounters(int source, const CounterEdits& edits)
{
    const StatisticsEnv& env = StatsEnv();
    CountersState& c = Counters();
    if (env.countersStem.empty())
        return -1;
    const FixedRecordFile file = CurrentCountersFile();
    RecordResult result;
    if (source == 0) {
        // PutI16 below also writes into this copy, which has no bytes yet if no record was ever
        // read.
        if (c.record.size() != kCountersBytes)
            c.record.assign(kCountersBytes, '\0');
        const std::pair<const std::optional<UnicodeString>*, std::size_t> fields[] = {
            {&edits.yearLoans, 0}, {&edits.onLoan, 4}, {&edits.reservations, 6}};
        // The stored record is re-read under the lock: the counts another PC
        // raised since this program read them stay, only the edited fields change.
        result = file.Update(1, [&](std::string& stored) {
            for (const auto& [edit, at] : fields)
                if (edit->has_value()) {
                    const std::int16_t v = EditValue(**edit);
                    plat::PutI16(stored, at, v);
                    // The program's copy takes the edited fields only; its other counts stay as
                    // they were last read.
                    plat::PutI16(c.record, at, v);
                }
            return true;
        });
    } else {
        // The re-counted record replaces the stored one without a re-read, so a partly filled one
        // is refused before the file is touched.
        if (c.recounted.size() != kCountersBytes)
            return -1;
        result = file.Write(1, c.recounted);
    }
    switch (result) {
    case RecordResult::Done:
    case RecordResult::Kept: return 0;
    case RecordResult::NotWritten: return -2;
    default: return -1;
    }
}

long long YearTotalsSum(const std::vector<UnicodeString>& lines)
{
    long long total = 0;
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::Split(line, u',');
        // A line such as "2019年度:,1234冊" adds 1234. A line with more or fewer than two fields adds
        // nothing, so the number must not contain a comma.
        if (fields.size() == 2)
            total += plat::LeadingInt64(fields[1]);
    }
    return total;
}

int ReadYearTotals()
{
    CountersState& c = Counters();
    // Set before loading, so a failed read shows dashes and not an old sum. The list itself is
    // replaced only on success.
    c.allYearsText = u"----";
    plat::TStringList lines;
    const int err = lines.LoadFromFile(kYearTotalsPath);
    if (err == ENOENT)
        return -1;
    if (err != 0)
        return -2;
    c.yearTotals = lines.Lines();
    c.allYearsText = plat::IntToStr(YearTotalsSum(c.yearTotals));
    return 0;
}

int SumYearTotals()
{
    const StatisticsEnv& env = StatsEnv();
    CountersState& c = Counters();
    const UnicodeString root = StatisticsFolders::Live().statistics;
    long long total = 0;
    // A year whose record cannot be read gets no line and adds nothing to the total.
    for (int year = env.schoolYear; year >= kFirstStatisticsYear; --year) {
        const FixedRecordFile file = lending::SingleRecordFile(lending::kLendingCountersBytes, lending::LendingCountersPath(year, root), {});
        std::string bytes;
        if (file.Read(1, bytes) != RecordResult::Done)
            continue;
        const int loans = plat::GetI16(bytes, 0);
        // The comma before the number makes it the second field, which YearTotalsSum reads back.
        // Lines are appended to what the list already holds, while the total covers this pass
        // only.
        c.yearTotals.push_back(plat::IntToStr(year) + u"年度:," + plat::IntToStr(loans) + u"冊");
        total += loans;
    }
    c.allYearsText = plat::IntToStr(total);
    return 0;
}

int SaveYearTotals()
{
    plat::TStringList lines;
    for (const UnicodeString& line : Counters().yearTotals)
        lines.Add(line);
    return lines.SaveToFile(kYearTotalsPath, plat::TextEncoding::Cp932);
}

int ReadCatalogueBase()
{
    StatisticsEnv& env = StatsEnv();
    std::string bytes;
    const int err = plat::ReadAt(kCatalogueBasePath, 0, kCatalogueBaseBytes, bytes);
    if (err == ENOENT) {
        // Without a base record the highest number is taken as 999, so that RebuildRemainingCounts
        // goes through all files 0 to 999. It is set before the record is made and holds even when
        // that fails.
        env.highestFileNumber = 999;
        const std::string zeros(kCatalogueBaseBytes, '\0');
        return CreateMissingRecordFile(kCatalogueBasePath, zeros) == 0 ? 0 : -1;
    }
    // After any other read error the highest number keeps its earlier value.
    if (err != 0)
        return -2;
    CatalogueBase base;
    DecodeCatalogueBase(bytes, base);
    env.highestFileNumber = base.highestFileNumber;
    return 0;
}

} // namespace sx::statistics
