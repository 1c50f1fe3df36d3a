#include "statistics/StatisticsRebuild.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "catalogue/BibRecordText.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "statistics/StatisticsPaths.h"
#include "statistics/StatisticsStartUp.h"
#include "users/UserFiles.h"

namespace sx::statistics {
namespace {

constexpr int kFirstHistoryYear = 1950;
constexpr int kFirstCountersYear = 2000;
constexpr int kDayBytes = 464;
constexpr int kBookCountBytes = 28;
constexpr int kBookCountFileBytes = 28000;
constexpr int kYearCountBytes = 32;
constexpr int kRemainingBytes = 8;

UnicodeString Two(int year)
{
    return plat::IntToStrZ(((year % 100) + 100) % 100, 2);
}

// The files of the rebuild as they grow, each written once at the end, and
// the folders in the order the step-by-step writers make them.
class ProvisionalTree {
public:
    std::string& File(const UnicodeString& path, std::size_t bytes)
    {
        auto [it, added] = m_files.try_emplace(path);
        if (added)
            it->second.assign(bytes, '\0');
        return it->second;
    }
    void Folder(const UnicodeString& path) { m_folders.insert(path); }
    // 0, or the error of the first file that could not be written (its file
    // error shown and logged). The provisional folders were made empty for
    // this rebuild and are only shown after it, so a new file needs no sync:
    // a crash leaves a rebuild to run again, never live figures half-written.
    int Write() const
    {
        for (const UnicodeString& folder : m_folders)
            plat::CreateDir(folder);
        for (const auto& [path, bytes] : m_files) {
            int err = plat::CreateExclusive(path, bytes, false, plat::Spelling::AsGiven);
            if (err == EEXIST)
                err = plat::WriteWholeFile(path, bytes);
            if (err != 0) {
                ShowFileError(path, err);
                WriteLogLine(9, u"202", u"907", u"再構成データ書込：失敗", path);
                return err;
            }
        }
        return 0;
    }

private:
    std::map<UnicodeString, std::string> m_files;
    std::set<UnicodeString> m_folders; // a parent sorts before its children
};

struct Loan {
    int schoolYear = 0;
    int month = 0;
    int dayIndex = 0;
    int n = 0;
    int kind = 0;
    UnicodeString user;
    int grade = 0;
    int classNumber = 0;
    int classGroup = 0;
};

void Increment(std::string& bytes, std::size_t at)
{
    plat::PutI16(bytes, at, static_cast<std::int16_t>(plat::GetI16(bytes, at) + 1));
}

class Rebuild {
public:
    Rebuild(const RebuildOptions& options, RebuildOutcome& outcome)
        : m_options(options), m_outcome(outcome), m_env(StatsEnv()),
          m_stats(StatisticsFolders::Provisional().statistics), m_persons(StatisticsFolders::Provisional().persons)
    {
    }

    void Count(const Loan& loan)
    {
        AddDayStatistics(loan);
        AddBookLendingCount(loan);
        AddUserYearCount(loan);
        ++m_outcome.counted;
    }
    // The loan's fields that every history shares; false when one is unusable.
    bool Usable(const lending::LendingEvent& e, Loan& loan)
    {
        loan.n = plat::LeadingInt(e.accessionText);
        loan.dayIndex = e.dayIndex;
        loan.month = (e.date % 10000) / 100;
        loan.schoolYear = e.date / 10000 - (loan.month < 4 ? 1 : 0);
        loan.user = e.userNumberText;
        if (loan.user.empty() || loan.user[0] < u'1' || loan.user[0] > u'3')
            return false;
        // Only what fits the counter files becomes a path or a slot.
        if (loan.month < 1 || loan.month > 12 || loan.dayIndex < 0 || loan.dayIndex > 371 || loan.n < 1 ||
            loan.n > 999999 || !users::IsUserNumber(loan.user) || loan.schoolYear > m_env.schoolYear) {
            ++m_outcome.outOfRange;
            return false;
        }
        loan.kind = loan.user[0] - u'0';
        return true;
    }
    int Classification(int recorded, int n) const
    {
        int c = recorded;
        if (m_options.recheckClassification) {
            c = ClassificationFromShortRecord(n);
            if (c == 10)
                c = ClassificationFromMasterRecord(n);
        }
        return c < 0 || c > 10 ? 10 : c;
    }
    bool PupilInRange(const Loan& loan) const
    {
        return loan.kind != 1 || (loan.grade >= 1 && loan.grade <= m_env.GradesInTable() && loan.classNumber >= 1 &&
                                  loan.classNumber <= m_env.classes);
    }
    int Write() const { return m_tree.Write(); }
    ProvisionalTree& Tree() { return m_tree; }

private:
    void AddDayStatistics(const Loan& loan)
    {
        const UnicodeString year = lending::StatisticsYearFolder(m_stats, loan.schoolYear);
        m_tree.Folder(year);
        UnicodeString group;
        int column = 0;
        if (loan.kind == 1) {
            group = u"S" + Two(loan.schoolYear - loan.grade + 1);
            column = loan.classNumber;
        } else {
            group = loan.kind == 2 ? u"T" : u"E";
        }
        m_tree.Folder(year + u"\\" + group);
        std::string& b = m_tree.File(lending::DayStatisticsPath(m_stats, loan.schoolYear, group, loan.dayIndex), kDayBytes);
        Increment(b, 0);
        Increment(b, static_cast<std::size_t>(2 + (loan.classGroup * 21 + column) * 2));
    }
    void AddBookLendingCount(const Loan& loan)
    {
        m_tree.Folder(lending::StatisticsYearFolder(m_stats, loan.schoolYear));
        std::string& b =
            m_tree.File(lending::BookCountPath(m_stats, loan.schoolYear, (loan.n - 1) / 1000), kBookCountFileBytes);
        const std::size_t at = static_cast<std::size_t>(((loan.n - 1) % 1000) * kBookCountBytes + (loan.month - 1) * 2);
        Increment(b, at);
        const int value = plat::GetI16(b, at);
        if (value > 360)
            m_outcome.errors.push_back(u"図書貸出回数異常値：" + plat::IntToStr(value));
    }
    void AddUserYearCount(const Loan& loan)
    {
        const UnicodeString year = m_persons + u"\\" + plat::IntToStr(loan.schoolYear);
        m_tree.Folder(year);
        m_tree.Folder(year + u"\\E");
        m_tree.Folder(year + u"\\T");
        const UnicodeString group = loan.kind == 1 ? u"S" + loan.user.substr(4, 2) : (loan.kind == 2 ? u"T" : u"E");
        m_tree.Folder(year + u"\\" + group);
        std::string& b = m_tree.File(
            lending::UserYearCountFilePath(m_persons, loan.schoolYear, group, loan.user.substr(4, 6)), kYearCountBytes);
        Increment(b, static_cast<std::size_t>((loan.month - 1) * 2));
    }

    const RebuildOptions& m_options;
    RebuildOutcome& m_outcome;
    const StatisticsEnv& m_env;
    UnicodeString m_stats;
    UnicodeString m_persons;
    ProvisionalTree m_tree;
};

UnicodeString HistoryPath(HistorySource source, int year, int month)
{
    if (source == HistorySource::TextA)
        return u"\\SHELVXGYO\\KASIKIROKU_A\\" + plat::IntToStr(year) + u"\\kasikirokuA." + plat::IntToStr(month);
    return u"\\SHELVXGYO\\KASIKIROKU_B\\" + plat::IntToStr(year) + u"\\kasikirokuB." + plat::IntToStr(month);
}

// Removes both provisional folders; false (after the message and the log
// line) when one of them is still there.
bool RemoveLeftovers()
{
    const StatisticsFolders provisional = StatisticsFolders::Provisional();
    for (const UnicodeString& folder : {provisional.statistics, provisional.persons}) {
        plat::RemoveTree(folder);
        if (plat::DirectoryExists(folder) || plat::FileExists(folder)) {
            WriteLogLine(6, u"201", u"640", u"仮保存データ削除失敗", folder);
            ShowMessage(kLeftoverMessage + folder);
            return false;
        }
    }
    plat::CreateDir(provisional.statistics);
    plat::CreateDir(provisional.persons);
    return true;
}

} // namespace

int ClassNumberOfName(UnicodeStringView classText)
{
    const std::size_t colon = classText.find(u':');
    const UnicodeStringView name = colon == UnicodeStringView::npos ? classText : classText.substr(colon + 1);
    for (const UnicodeString& line : StatsEnv().classList) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() >= 2 && fields[1] == name)
            return plat::LeadingInt(fields[0]);
    }
    return -9;
}

namespace {
int ClassificationOf(const TextRecordFormat& format, int n)
{
    UnicodeString text;
    if (ReadTextRecord(format, n, text) != kRecordRead)
        return 10;
    int group = 10;
    bool found = false;
    ForEachTaggedField(text, [&](char16_t tag, UnicodeStringView value) {
        if (!found && tag == u'b') {
            found = true;
            group = ClassGroupOf(value, ClassGroupRule::Recheck);
        }
    });
    return group;
}
} // namespace

int ClassificationFromShortRecord(int n)
{
    return ClassificationOf(ShortBookRecord, n);
}

int ClassificationFromMasterRecord(int n)
{
    return ClassificationOf(BookMasterRecord, n);
}

int RebuildFromRecords(HistorySource source, const RebuildOptions& options, RebuildOutcome& outcome)
{
    outcome = RebuildOutcome{};
    if (!RemoveLeftovers())
        return -1;
    const StatisticsEnv& env = StatsEnv();

    // Every history is read once; the progress knows the whole from the start.
    struct History {
        std::vector<UnicodeString> lines;
        std::string records;
    };
    std::vector<History> histories;
    long long total = 0;
    for (int year = kFirstHistoryYear; year <= env.schoolYear; ++year)
        for (int month = 1; month <= 12; ++month) {
            const UnicodeString path = HistoryPath(source, year, month);
            History h;
            if (source == HistorySource::TextA) {
                plat::TStringList lines;
                if (lines.LoadFromFile(path, plat::TextEncoding::Utf16Le) != 0)
                    continue;
                h.lines = lines.Lines();
                total += static_cast<long long>(h.lines.size());
            } else {
                if (plat::ReadWholeFile(path, h.records) != 0)
                    continue;
                total += static_cast<long long>(h.records.size() / lending::kLendingLogRecordBytes);
            }
            histories.push_back(std::move(h));
        }

    Rebuild rebuild(options, outcome);
    long long done = 0;
    const auto step = [&] {
        ++done;
        if (options.progress)
            options.progress(done, total);
    };
    for (const History& h : histories) {
        for (const UnicodeString& line : h.lines) {
            step();
            ++outcome.events;
            lending::LendingEvent e;
            UnicodeString classText;
            if (!lending::DecodeLendingLogLine(line, e, &classText) || e.event != 1)
                continue;
            Loan loan;
            if (!rebuild.Usable(e, loan))
                continue;
            loan.grade = e.grade < 0 || e.grade > env.GradesInTable() ? 0 : e.grade;
            int klass = e.classNumber;
            if (klass == 0 && env.classNamesInUse)
                klass = ClassNumberOfName(classText);
            loan.classNumber = klass < 0 || klass > env.classes ? 0 : klass;
            loan.classGroup = rebuild.Classification(e.classGroup, loan.n);
            if (!rebuild.PupilInRange(loan))
                continue;
            rebuild.Count(loan);
        }
        const std::size_t records = h.records.size() / lending::kLendingLogRecordBytes;
        lending::LendingEvent last;
        bool haveLast = false;
        for (std::size_t r = 0; r < records; ++r) {
            step();
            ++outcome.events;
            lending::LendingEvent e;
            lending::DecodeLendingLogRecord(
                std::string_view(h.records).substr(r * lending::kLendingLogRecordBytes, lending::kLendingLogRecordBytes), e);
            if (e.event != 1)
                continue;
            Loan loan;
            if (!rebuild.Usable(e, loan))
                continue;
            loan.grade = e.grade;
            loan.classNumber = e.classNumber;
            loan.classGroup = rebuild.Classification(e.classGroup, loan.n);
            if (!rebuild.PupilInRange(loan))
                continue;
            // A record written twice in a row counts once.
            if (haveLast && last.accessionText == e.accessionText && last.event == e.event &&
                last.userNumberText == e.userNumberText && last.dayIndex == e.dayIndex)
                continue;
            rebuild.Count(loan);
            last = e;
            haveLast = true;
        }
    }
    if (rebuild.Write() != 0)
        return -3;
    if (outcome.outOfRange > 0)
        WriteLogLine(7, u"202", u"715", u"再構成対象外の貸出記録", plat::IntToStr(outcome.outOfRange));
    return 0;
}

int RebuildFromRecordsA(const RebuildOptions& options, RebuildOutcome& outcome)
{
    return RebuildFromRecords(HistorySource::TextA, options, outcome);
}

int RebuildFromRecordsB(const RebuildOptions& options, RebuildOutcome& outcome)
{
    return RebuildFromRecords(HistorySource::RecordsB, options, outcome);
}

int RebuildRemainingCounts(const RebuildOptions& options)
{
    const UnicodeString persons = StatisticsFolders::Provisional().persons;
    ProvisionalTree tree;
    tree.Folder(persons + u"\\E");
    tree.Folder(persons + u"\\T");
    const int highest = std::clamp(StatsEnv().highestFileNumber, 0, 999);
    int result = 0;
    for (int f = 0; f <= highest; ++f) {
        if (options.progress)
            options.progress(f, highest + 1);
        const UnicodeString path = UnicodeString(lending::kBookLoanPathPrefix) + plat::IntToStr(f);
        std::string bytes;
        const int err = plat::ReadAt(path, 0, 32000, bytes);
        if (err == ENOENT)
            continue;
        if (err != 0) {
            result = -2;
            break;
        }
        for (std::size_t i = 0; i + 32 <= bytes.size(); i += 32) {
            const lending::BookLoanRecord record = lending::DecodeBookLoanRecord(std::string_view(bytes).substr(i, 32));
            if (record.lentFlag != 1)
                continue;
            const UnicodeString user = plat::FromUtf8(std::to_string(record.userNumber));
            if (!users::IsUserNumber(user) || user[0] < u'1' || user[0] > u'3')
                continue;
            const UnicodeString group = user[0] == u'1' ? u"S" + user.substr(4, 2) : (user[0] == u'2' ? u"T" : u"E");
            tree.Folder(persons + u"\\" + group);
            std::string& b = tree.File(persons + u"\\" + group + u"\\" + user.substr(4, 6) + u"_zan", kRemainingBytes);
            Increment(b, 0);
        }
    }
    if (tree.Write() != 0)
        return -3;
    return result;
}

void CopyCountersFiles()
{
    const UnicodeString live = StatisticsFolders::Live().statistics;
    const UnicodeString provisional = StatisticsFolders::Provisional().statistics;
    for (int year = kFirstCountersYear; year <= StatsEnv().schoolYear; ++year) {
        const UnicodeString from = lending::LendingCountersPath(year, live);
        if (plat::FileExists(from))
            plat::CopyFile(from, lending::LendingCountersPath(year, provisional), true);
    }
}

void WriteRebuildMarker(HistorySource source)
{
    const bool a = source == HistorySource::TextA;
    const UnicodeString name =
        UnicodeString(a ? u"再集計A_" : u"再集計B_") + plat::IntToStr(plat::Now().YyyyMmDd()) + u".txt";
    const std::string line = plat::Utf16ToCp932(a ? u"記録Aから再集計\r\n" : u"記録Bから再集計\r\n");
    const StatisticsFolders provisional = StatisticsFolders::Provisional();
    for (const UnicodeString& folder : {provisional.statistics, provisional.persons})
        plat::WriteWholeFile(folder + u"\\" + name, line);
}

int RunRebuild(HistorySource source, const RebuildOptions& options, RebuildOutcome& outcome)
{
    const int result = RebuildFromRecords(source, options, outcome);
    if (result < 0)
        return result;
    RebuildRemainingCounts(options);
    CopyCountersFiles();
    WriteRebuildMarker(source);
    return 0;
}

} // namespace sx::statistics
