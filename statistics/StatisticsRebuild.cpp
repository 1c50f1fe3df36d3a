/*
 * Recounts the loan statistics from the lending histories into provisional folders, leaving the
 * live ones as they are. RunRebuild empties those folders, turns each usable loan event into a
 * day, a book and a user count, then adds the books still lent per user, the copied yearly
 * counters and a marker. Both counting steps address their files by number through a
 * ProvisionalTree, which works in memory or directly on disk. The marker keeps a list of the
 * histories read and their sizes, which ReadRebuildMarker loads again.
 */
#include "statistics/StatisticsRebuild.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "catalogue/BibRecordText.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "lending/UserLookup.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/NewFile.h"
#include "platform/StringList.h"
#include "lending/LendingCounters.h"
#include "statistics/StatisticsStartUp.h"
#include "users/UserFiles.h"

namespace sx::statistics {
namespace {

constexpr int kFirstHistoryYear = 1950;
constexpr int kFirstCountersYear = 2000;
// One total of 2 bytes, then 11 class groups of 21 columns at 2 bytes each: 2 + 11 * 21 * 2 = 464.
// A new group or column changes the size and every offset behind it.
constexpr int kDayBytes = 464;
constexpr int kBookCountBytes = 28;
// 1000 books of 28 bytes each; the twelve months use the first 24 bytes of a book.
constexpr int kBookCountFileBytes = 28000;
constexpr int kYearCountBytes = 32;
constexpr int kRemainingBytes = 8;

UnicodeString Two(int year)
{
    // Stays within 00 to 99 for negative numbers too: 2019 gives "19", -1 gives "99".
    return plat::IntToStrZ(((year % 100) + 100) % 100, 2);
}

// The files of the rebuild: gathered in memory and each written once at the
// end (folders first, in the order the step-by-step writers make them), or
// step by step, one read and write-back of the file per count.
class ProvisionalTree {
public:
    explicit ProvisionalTree(RebuildWrites writes) : m_writes(writes) {}

    // The file's number, its folders (each below the one before) and its
    // zeros on first use. Step by step, a file that cannot be made leaves 0
    // for the error of Write.
    std::size_t Open(const UnicodeString& path, std::size_t bytes, std::initializer_list<UnicodeString> folders)
    {
        for (const UnicodeString& folder : folders)
            Folder(folder);
        // The index serves as the file's number, so entries must never be removed or reordered.
        // Step by step the bytes stay empty, as the counts then live on disk only.
        m_files.push_back({path, m_writes == RebuildWrites::Gathered ? std::string(bytes, '\0') : std::string()});
        if (m_writes == RebuildWrites::StepByStep && m_error == 0) {
            const int err = plat::CreateNewFile(path, std::string(bytes, '\0'));
            // A file that already exists is accepted and keeps the counts it has.
            if (err != 0 && err != EEXIST)
                Fail(path, err);
        }
        return m_files.size() - 1;
    }
    // A folder made whether or not a file goes into it.
    void Folder(const UnicodeString& path)
    {
        // The set lets each folder be made once. When gathering, the path is only noted here and
        // the folder is made in Write.
        if (m_folders.insert(path).second && m_writes == RebuildWrites::StepByStep)
            plat::CreateDir(path);
    }
    // Adds 1 to the int16 at `at`; its new value.
    int Increment(std::size_t file, std::size_t at)
    {
        File& f = m_files[file];
        if (m_writes == RebuildWrites::Gathered) {
            // The count is 16 bits wide and signed, so one more than 32767 becomes negative.
            const auto value = static_cast<std::int16_t>(plat::GetI16(f.bytes, at) + 1);
            plat::PutI16(f.bytes, at, value);
            return value;
        }
        // After the first error no further count reaches the disk, and callers get 0 as the new
        // value.
        if (m_error != 0)
            return 0;
        std::string cell;
        int err = plat::ReadAt(f.path, static_cast<std::int64_t>(at), 2, cell);
        // A read that ends before both bytes of the count is treated as an error, as there is
        // nothing to add to.
        if (err == 0 && cell.size() < 2)
            err = EIO;
        std::int16_t value = 0;
        if (err == 0) {
            value = static_cast<std::int16_t>(plat::GetI16(cell, 0) + 1);
            plat::PutI16(cell, 0, value);
            err = plat::WriteAt(f.path, static_cast<std::int64_t>(at), cell);
        }
        if (err != 0)
            Fail(f.path, err);
        return value;
    }
    // 0, or the error of the first file that could not be written (its file
    // error shown and logged). The provisional folders were made empty for
    // this rebuild and are only shown after it, so a new file needs neither
    // a sync nor a name that appears whole: a crash leaves a rebuild to run
    // again, never live figures half-written.
    int Write()
    {
        if (m_writes == RebuildWrites::StepByStep)
            return m_error;
        for (const UnicodeString& folder : m_folders)
            plat::CreateDir(folder);
        for (const File& f : m_files) {
            int err = plat::CreateNewFile(f.path, f.bytes);
            // A file that is already there is overwritten whole, since the gathered bytes hold all
            // of its counts.
            if (err == EEXIST)
                err = plat::WriteWholeFile(f.path, f.bytes);
            if (err != 0) {
                Fail(f.path, err);
                return err;
            }
        }
        return 0;
    }

private:
    struct File {
        UnicodeString path;
        std::string bytes;
    };
    void Fail(const UnicodeString& path, int err)
    {
        // Only the first error is kept, shown and logged; without this, step by step could bring
        // up a message for each later loan.
        if (m_error != 0)
            return;
        m_error = err;
        ShowFileError(path, err);
        WriteLogLine(9, u"202", u"907", u"再構成データ書込：失敗", path);
    }

    RebuildWrites m_writes;
    std::vector<File> m_files;
    std::set<UnicodeString> m_folders; // a parent sorts before its children
    int m_error = 0;
};

// One loan reduced to what the counter files need. Usable fills the date, book and user fields;
// grade, class number and class group are set by the caller, because the two kinds of history
// treat them differently.
struct Loan {
    int schoolYear = 0;
    int month = 0;
    int dayIndex = 0;
    int n = 0;
    int kind = 0;
    int six = 0; // characters 5 to 10 of the user number
    int grade = 0;
    int classNumber = 0;
    int classGroup = 0;
};

class Rebuild {
public:
    // The options and the outcome are held by reference and must outlive this object.
    Rebuild(const RebuildOptions& options, RebuildOutcome& outcome)
        : m_options(options), m_outcome(outcome), m_env(StatsEnv()),
          m_stats(StatisticsFolders::Provisional().statistics), m_persons(StatisticsFolders::Provisional().persons),
          m_tree(options.writes)
    {
    }

    void Count(const Loan& loan)
    {
        // The three counts turn the fields into offsets without checking them. A loan must have
        // passed Usable and PupilInRange, and its class group must come from Classification.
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
        // The school year starts in April: 20200315 belongs to 2019, 20200401 to 2020.
        loan.schoolYear = e.date / 10000 - (loan.month < 4 ? 1 : 0);
        const UnicodeString& user = e.userNumberText;
        // Users whose number does not begin with 1, 2 or 3 are left out without being counted as
        // out of range.
        if (user.empty() || user[0] < u'1' || user[0] > u'3')
            return false;
        // Only what fits the counter files becomes a path or a slot.
        if (loan.month < 1 || loan.month > 12 || loan.dayIndex < 0 || loan.dayIndex > 371 || loan.n < 1 ||
            loan.n > 999999 || !users::IsUserNumber(user) || loan.schoolYear > m_env.schoolYear ||
            loan.schoolYear < 0) {
            ++m_outcome.outOfRange;
            return false;
        }
        loan.kind = user[0] - u'0';
        loan.six = 0;
        // Relies on the user number check above, as it reads up to the tenth character. 1000150123
        // gives kind 1 and six 150123.
        for (std::size_t i = 4; i < 10; ++i)
            loan.six = loan.six * 10 + (user[i] - u'0');
        return true;
    }
    int Classification(int recorded, int n) const
    {
        int c = recorded;
        // A recheck ignores the recorded group and asks the short record first. A 10 from there
        // means no usable group was found, and only then is the master record read.
        if (m_options.recheckClassification) {
            c = ClassificationFromShortRecord(n);
            if (c == 10)
                c = ClassificationFromMasterRecord(n);
        }
        // Anything outside 0 to 10 goes to group 10, the last one the day file has room for.
        return c < 0 || c > 10 ? 10 : c;
    }
    bool PupilInRange(const Loan& loan) const
    {
        // Only kind 1 is tested. The other kinds are counted in column 0 and under a fixed group,
        // so their grade and class do not matter.
        return loan.kind != 1 || (loan.grade >= 1 && loan.grade <= m_env.GradesInTable() && loan.classNumber >= 1 &&
                                  loan.classNumber <= m_env.classes);
    }
    int Write() { return m_tree.Write(); }

private:
    // The file of `key`, opened through `open` on first use.
    template <typename OpenFile>
    std::size_t FileOf(std::unordered_map<std::uint64_t, std::size_t>& files, std::uint64_t key, OpenFile open)
    {
        // The opener runs only for a new key, so a file is registered, and its folders asked for,
        // once per rebuild. A second entry for the same path would split its counts.
        auto it = files.find(key);
        if (it == files.end())
            it = files.emplace(key, open()).first;
        return it->second;
    }
    static UnicodeString Group(int kind, int two)
    {
        return kind == 1 ? u"S" + Two(two) : (kind == 2 ? u"T" : u"E");
    }

    void AddDayStatistics(const Loan& loan)
    {
        // The year in which the pupil was in grade 1, as two digits: grade 3 in 2019 gives 17 and
        // so the group S17.
        const int entry = loan.kind == 1 ? ((loan.schoolYear - loan.grade + 1) % 100 + 100) % 100 : 0;
        // The factors leave room for each part: a day index up to 371 stays below 400, and kind *
        // 100 + entry is at most 300, below 1000. Two different files therefore never share a key.
        const std::uint64_t key = (static_cast<std::uint64_t>(loan.schoolYear) * 400 + loan.dayIndex) * 1000 +
                                  static_cast<std::uint64_t>(loan.kind * 100 + entry);
        const std::size_t file = FileOf(m_dayFiles, key, [&] {
            const UnicodeString year = lending::StatisticsYearFolder(m_stats, loan.schoolYear);
            const UnicodeString group = Group(loan.kind, entry);
            return m_tree.Open(lending::DayStatisticsPath(m_stats, loan.schoolYear, group, loan.dayIndex), kDayBytes,
                               {year, year + u"\\" + group});
        });
        const int column = loan.kind == 1 ? loan.classNumber : 0;
        m_tree.Increment(file, 0);
        // Offset 0 holds the total of the day, and the table starts at 2. Group 9 and class 2 give
        // 2 + (9 * 21 + 2) * 2 = 384. A class number above 20 would land in the next group.
        m_tree.Increment(file, static_cast<std::size_t>(2 + (loan.classGroup * 21 + column) * 2));
    }
    void AddBookLendingCount(const Loan& loan)
    {
        // Numbers start at 1, so book 1000 is the last of file 0 and book 1001 the first of file
        // 1.
        const int fileNumber = (loan.n - 1) / 1000;
        const std::uint64_t key = static_cast<std::uint64_t>(loan.schoolYear) * 1000 + fileNumber;
        const std::size_t file = FileOf(m_bookFiles, key, [&] {
            return m_tree.Open(lending::BookCountPath(m_stats, loan.schoolYear, fileNumber), kBookCountFileBytes,
                               {lending::StatisticsYearFolder(m_stats, loan.schoolYear)});
        });
        // Book 1002 in April: slot 1 * 28 + month 3 * 2 = offset 34 of file 1.
        const int value = m_tree.Increment(
            file, static_cast<std::size_t>(((loan.n - 1) % 1000) * kBookCountBytes + (loan.month - 1) * 2));
        // More than 360 loans of one book in one month are reported but still counted. Each
        // further loan of that month adds another line.
        if (value > 360)
            m_outcome.errors.push_back(u"図書貸出回数異常値：" + plat::IntToStr(value));
    }
    void AddUserYearCount(const Loan& loan)
    {
        // The kind is below 4 and the six digits below 1000000, so year, kind and digits cannot
        // run into each other.
        const std::uint64_t key = (static_cast<std::uint64_t>(loan.schoolYear) * 4 + loan.kind) * 1000000 +
                                  static_cast<std::uint64_t>(loan.six);
        const std::size_t file = FileOf(m_userFiles, key, [&] {
            const UnicodeString year = lending::StatisticsYearFolder(m_persons, loan.schoolYear);
            const UnicodeString group = Group(loan.kind, loan.six / 10000);
            // The folders E and T of the year are made with its first user file, even if no loan
            // of those kinds follows.
            return m_tree.Open(lending::UserYearCountFilePath(m_persons, loan.schoolYear, group,
                                                              plat::IntToStrZ(loan.six, 6)),
                               kYearCountBytes, {year, year + u"\\E", year + u"\\T", year + u"\\" + group});
        });
        // The month alone picks the slot: April is at offset 6.
        m_tree.Increment(file, static_cast<std::size_t>((loan.month - 1) * 2));
    }

    const RebuildOptions& m_options;
    RebuildOutcome& m_outcome;
    const StatisticsEnv& m_env;
    UnicodeString m_stats;
    UnicodeString m_persons;
    ProvisionalTree m_tree;
    std::unordered_map<std::uint64_t, std::size_t> m_dayFiles, m_bookFiles, m_userFiles;
};

// Removes both provisional folders; false (after the message and the log
// line) when one of them is still there.
bool RemoveLeftovers()
{
    const StatisticsFolders provisional = StatisticsFolders::Provisional();
    for (const UnicodeString& folder : {provisional.statistics, provisional.persons}) {
        plat::RemoveTree(folder);
        // What counts is whether something is still there after the removal. A plain file of that
        // name is looked for as well, since it would stand in the way of the folder.
        if (plat::DirectoryExists(folder) || plat::FileExists(folder)) {
            WriteLogLine(6, u"201", u"640", u"仮保存データ削除失敗", folder);
            ShowMessage(kLeftoverMessage + folder);
            return false;
        }
    }
    // Both roots must exist before any file is opened, because the tree makes only the folders
    // below them.
    plat::CreateDir(provisional.statistics);
    plat::CreateDir(provisional.persons);
    return true;
}

} // namespace

UnicodeString HistoryPath(HistorySource source, int year, int month)
{
    // The month is written without a leading zero: April 2019 is "2019\kasikirokuA.4".
    if (source == HistorySource::TextA)
        return u"\\SHELVXGYO\\KASIKIROKU_A\\" + plat::IntToStr(year) + u"\\kasikirokuA." + plat::IntToStr(month);
    return u"\\SHELVXGYO\\KASIKIROKU_B\\" + plat::IntToStr(year) + u"\\kasikirokuB." + plat::IntToStr(month);
}

namespace {
int ClassificationOf(const TextRecordFormat& format, int n)
{
    UnicodeString text;
    // An unreadable record gives 10, the same as one without a tag b, so the caller cannot tell
    // the two apart.
    if (ReadTextRecord(format, n, text) != kRecordRead)
        return 10;
    int group = 10;
    bool found = false;
    ForEachTaggedField(text, [&](char16_t tag, UnicodeStringView value) {
        // Only the first field tagged b decides; later ones are passed over.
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
    // Must come before anything is counted, or old provisional files would mix with the new
    // counts. It also means that a rebuild that fails later has already removed the previous
    // provisional data.
    if (!RemoveLeftovers())
        return -1;
    const StatisticsEnv& env = StatsEnv();

    // Every history is read once; the progress knows the whole from the start.
    struct History {
        // Only one of the two is filled for a given source: the lines for TextA, the raw bytes for
        // RecordsB. The counting loop can therefore run through both.
        plat::TStringList text;
        std::string records;
    };
    std::deque<History> histories; // filled in place: a string list is only copied
    long long total = 0;
    for (int year = kFirstHistoryYear; year <= env.schoolYear; ++year)
        for (int month = 1; month <= 12; ++month) {
            const UnicodeString path = HistoryPath(source, year, month);
            History& h = histories.emplace_back();
            if (const int err = plat::ReadWholeFile(path, h.records); err != 0) {
                // Takes back the entry made for a month that could not be read. Missing months are
                // normal and skipped; any other error ends the rebuild before the first count.
                histories.pop_back();
                if (err == ENOENT)
                    continue;
                // A month left out would be counted as no loans.
                ShowFileError(path, err, false);
                WriteLogLine(9, u"203", u"907", u"再構成データ読込：失敗", path);
                return -2;
            }
            // What was read is noted, so the swap knows what a desk appended since.
            outcome.read.push_back({path, static_cast<std::int64_t>(h.records.size())});
            if (source == HistorySource::TextA) {
                h.text.SetText(plat::DecodeText(h.records, plat::TextEncoding::Utf16Le));
                // Swapping with an empty string gives the memory back, so the raw bytes are not
                // held beside the decoded lines. It also keeps the binary loop below from seeing
                // any records.
                std::string().swap(h.records);
            }
            // Counts lines or whole records exactly as the loops below step through them, so that
            // the progress ends at the total.
            total += source == HistorySource::TextA
                         ? static_cast<long long>(h.text.Count())
                         : static_cast<long long>(h.records.size() / lending::kLendingLogRecordBytes);
        }

    Rebuild rebuild(options, outcome);
    lending::LendingEvent last; // the last binary record counted
    bool haveLast = false;
    long long done = 0;
    const auto step = [&] {
        // Called for every entry, counted or not, to keep in line with the total.
        ++done;
        if (options.progress)
            options.progress(done, total);
    };
    for (const History& h : histories) {
        for (const UnicodeString& line : h.text.Lines()) {
            step();
            ++outcome.events;
            lending::LendingEvent e;
            UnicodeString classText;
            // Only events of kind 1 are counted as loans; lines that cannot be decoded are passed
            // over.
            if (!lending::DecodeLendingLogLine(line, e, &classText) || e.event != 1)
                continue;
            Loan loan;
            if (!rebuild.Usable(e, loan))
                continue;
            // A grade or class outside the settings becomes 0. PupilInRange then drops the loan
            // for a pupil, while a user of another kind is still counted.
            loan.grade = e.grade < 0 || e.grade > env.GradesInTable() ? 0 : e.grade;
            int klass = e.classNumber;
            // The name is consulted only when the line carries no class number and class names are
            // in use.
            if (klass == 0 && env.classNamesInUse)
                klass = lending::ClassNumberFromName(classText, lending::ClassNumberRule::NameAfterColon);
            loan.classNumber = klass < 0 || klass > env.classes ? 0 : klass;
            loan.classGroup = rebuild.Classification(e.classGroup, loan.n);
            if (!rebuild.PupilInRange(loan))
                continue;
            rebuild.Count(loan);
        }
        // The division drops an incomplete record at the end of the file.
        const std::size_t records = h.records.size() / lending::kLendingLogRecordBytes;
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
            // Taken as recorded, without the correction to 0 done for text lines; PupilInRange
            // still drops pupils outside the settings.
            loan.grade = e.grade;
            loan.classNumber = e.classNumber;
            loan.classGroup = rebuild.Classification(e.classGroup, loan.n);
            if (!rebuild.PupilInRange(loan))
                continue;
            // A loan equal to the last one counted is passed over, whatever lies
            // between: a book scanned twice for one pupil writes a loan, the
            // return from that pupil and the loan again, and counts once.
            if (haveLast && last.accessionText == e.accessionText && last.userNumberText == e.userNumberText &&
                last.dayIndex == e.dayIndex)
                continue;
            rebuild.Count(loan);
            // Only a counted loan is remembered. Skipped records leave it alone, so a third scan
            // in a row is passed over too. The memory also carries on from one month's file to the
            // next.
            last = e;
            haveLast = true;
        }
    }
    // Gathered counts reach the disk only here; step by step this just reports the first error met
    // while counting.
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

int RebuildRemainingCounts(const RebuildOptions& options, UnicodeString* unreadable)
{
    const UnicodeString persons = StatisticsFolders::Provisional().persons;
    // A tree of its own, written at the end of this function. The persons folder must already
    // exist, which RebuildFromRecords sees to.
    ProvisionalTree tree(options.writes);
    tree.Folder(persons + u"\\E");
    tree.Folder(persons + u"\\T");
    std::unordered_map<std::uint64_t, std::size_t> files;
    // Keeps the loop within files 0 to 999, whatever the catalogue base record holds.
    const int highest = std::clamp(StatsEnv().highestFileNumber, 0, 999);
    int result = 0;
    for (int f = 0; f <= highest; ++f) {
        if (options.progress)
            options.progress(f, highest + 1);
        const UnicodeString path = UnicodeString(lending::kBookLoanPathPrefix) + plat::IntToStr(f);
        std::string bytes;
        // 32000 bytes are 1000 records of 32. A shorter file is fine, as the loop below takes only
        // whole records.
        const int err = plat::ReadAt(path, 0, 32000, bytes);
        if (err == ENOENT)
            continue;
        if (err != 0) {
            if (unreadable)
                *unreadable = path;
            // Reading stops here, but the counts gathered so far are still written below. If that
            // write fails as well, the result is -3.
            result = -2;
            break;
        }
        for (std::size_t i = 0; i + 32 <= bytes.size(); i += 32) {
            const lending::BookLoanRecord record = lending::DecodeBookLoanRecord(std::string_view(bytes).substr(i, 32));
            if (record.lentFlag != 1)
                continue;
            // Ten digits beginning with 1 to 3.
            const std::uint64_t number = record.userNumber;
            if (number < 1000000000ULL || number >= 4000000000ULL)
                continue;
            const int kind = static_cast<int>(number / 1000000000ULL);
            // The last six of the ten digits, the same part that Usable takes from the text:
            // 1000150123 gives kind 1, six 150123 and the group S15.
            const int six = static_cast<int>(number % 1000000);
            auto it = files.find(static_cast<std::uint64_t>(kind * 1000000 + six));
            if (it == files.end()) {
                const UnicodeString group = kind == 1 ? u"S" + Two(six / 10000) : (kind == 2 ? u"T" : u"E");
                const std::size_t file =
                    tree.Open(lending::UserRemainingCountFilePath(persons, group, plat::IntToStrZ(six, 6)),
                              kRemainingBytes, {persons + u"\\" + group});
                it = files.emplace(static_cast<std::uint64_t>(kind * 1000000 + six), file).first;
            }
            // Each book still lent adds 1 at offset 0 of its user's file; the other six bytes stay
            // zero. Users with no book out get no file.
            tree.Increment(it->second, 0);
        }
    }
    if (tree.Write() != 0)
        return -3;
    return result;
}

int CopyCountersFiles(UnicodeString* unreadable)
{
    const UnicodeString live = StatisticsFolders::Live().statistics;
    const UnicodeString provisional = StatisticsFolders::Provisional().statistics;
    for (int year = kFirstCountersYear; year <= StatsEnv().schoolYear; ++year) {
        const UnicodeString from = lending::LendingCountersPath(year, live);
        int err = plat::LookAtFile(from);
        // A year without a counters file is skipped and gets no copy either.
        if (err == ENOENT)
            continue;
        if (err == 0)
            err = plat::CopyFile(from, lending::LendingCountersPath(year, provisional), true);
        // A copy not made would put an older counters file (or none) live at the swap.
        if (err != 0) {
            if (unreadable)
                *unreadable = from;
            // Stops at the first failure; the years copied before it stay in the provisional
            // folder.
            return err;
        }
    }
    return 0;
}

namespace {
constexpr const char16_t* kMarkerLineA = u"記録Aから再集計";
constexpr const char16_t* kMarkerLineB = u"記録Bから再集計";
constexpr const char16_t* kMarkerPrefix = u"再集計";
constexpr const char16_t* kReadingPrefix = u"読込履歴";

// "読込履歴,n" and n lines of path "," bytes from `first` on; false when the
// list is missing, cut short or damaged.
bool ParseReading(const std::vector<UnicodeString>& l, std::size_t first, std::vector<HistoryRead>& read)
{
    read.clear();
    if (l.size() <= first)
        return false;
    const std::vector<UnicodeString> head = plat::Split(l[first], u',');
    if (head.size() != 2 || head[0] != kReadingPrefix || !plat::IsAsciiDigits(head[1]))
        return false;
    // The number in the head must match the lines that follow, so a list that lost its end is
    // refused and not taken as complete.
    if (static_cast<long long>(l.size() - first - 1) != plat::LeadingInt64(head[1]))
        return false;
    for (std::size_t i = first + 1; i < l.size(); ++i) {
        // Split at the last comma, because the path may contain commas itself. An empty path or a
        // size that is not all digits makes the whole list invalid.
        const std::size_t comma = l[i].rfind(u',');
        if (comma == UnicodeString::npos || comma == 0 || !plat::IsAsciiDigits(l[i].substr(comma + 1))) {
            // Entries already taken are dropped, so the caller never gets half a list.
            read.clear();
            return false;
        }
        read.push_back({l[i].substr(0, comma), plat::LeadingInt64(l[i].substr(comma + 1))});
    }
    return true;
}
} // namespace

UnicodeString RebuildReadingPath(UnicodeStringView markerPath)
{
    const UnicodeString path(markerPath);
    const std::size_t slash = path.rfind(u'\\');
    const std::size_t name = slash == UnicodeString::npos ? 0 : slash + 1;
    const UnicodeString prefix = kMarkerPrefix;
    // Only a name that begins with the marker prefix has a list beside it: "再集計A_20190627.txt"
    // gives "読込履歴A_20190627.txt" in the same folder. For any other name the result is empty.
    if (path.compare(name, prefix.size(), prefix) != 0)
        return {};
    return path.substr(0, name) + kReadingPrefix + path.substr(name + prefix.size());
}

void WriteRebuildMarker(HistorySource source, const std::vector<HistoryRead>& read)
{
    const bool a = source == HistorySource::TextA;
    const UnicodeString name =
        UnicodeString(a ? u"再集計A_" : u"再集計B_") + plat::IntToStr(plat::Now().YyyyMmDd()) + u".txt";
    const StatisticsFolders provisional = StatisticsFolders::Provisional();
    // The list first: a marker without its list falls back on the times.
    plat::TStringList lines;
    lines.Add(UnicodeString(kReadingPrefix) + u"," + plat::IntToStr(static_cast<long long>(read.size())));
    for (const HistoryRead& r : read)
        lines.Add(r.path + u"," + plat::IntToStr(static_cast<long long>(r.bytes)));
    // The list goes only into the statistics folder, while the marker goes into both.
    // RebuildReadingPath derives its name, so reader and writer agree on it.
    plat::WriteWholeFile(RebuildReadingPath(provisional.statistics + u"\\" + name), plat::Utf16ToCp932(lines.Text()));
    const std::string marker = plat::Utf16ToCp932(UnicodeString(a ? kMarkerLineA : kMarkerLineB) + u"\r\n");
    for (const UnicodeString& folder : {provisional.statistics, provisional.persons})
        plat::WriteWholeFile(folder + u"\\" + name, marker);
}

int ReadRebuildMarker(UnicodeStringView path, RebuildMarker& marker)
{
    marker = {};
    plat::TStringList lines;
    if (const int err = lines.LoadFromFile(path, plat::TextEncoding::Cp932); err != 0)
        return err;
    const std::vector<UnicodeString>& l = lines.Lines();
    // Any other first line, or an empty file, leaves the source at its default.
    if (!l.empty() && l[0] == kMarkerLineB)
        marker.source = HistorySource::RecordsB;
    plat::TStringList reading;
    const UnicodeString readingPath = RebuildReadingPath(path);
    // Once the separate list can be loaded it alone decides, even when it proves damaged. The
    // older layout is tried only when there is no such file to load.
    if (!readingPath.empty() && reading.LoadFromFile(readingPath, plat::TextEncoding::Cp932) == 0) {
        // A text cut at a NUL is not accepted as a list, even if the remaining lines would parse.
        marker.readListed = !reading.CutAtNul() && ParseReading(reading.Lines(), 0, marker.read);
        return 0;
    }
    // A marker of an older tree may carry the list after its line.
    marker.readListed = !lines.CutAtNul() && ParseReading(l, 1, marker.read);
    return 0;
}

int RunRebuild(HistorySource source, const RebuildOptions& options, RebuildOutcome& outcome)
{
    // Has to run first, because it empties the provisional folders that the later steps fill.
    const int result = RebuildFromRecords(source, options, outcome);
    if (result < 0)
        return result;
    RebuildRemainingCounts(options);
    CopyCountersFiles();
    // Written last, after the counts and copies, with the file sizes noted while the histories
    // were read.
    WriteRebuildMarker(source, outcome.read);
    return 0;
}

} // namespace sx::statistics
