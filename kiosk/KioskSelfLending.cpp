#include "kiosk/KioskSelfLending.h"

#include "catalogue/BibRecordText.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "kiosk/KioskRecords.h"
#include "kiosk/MyPageFiles.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

// The kiosk's own day statistics: one file a day for all pupils (folder "S",
// "T" or "E" of the school year), loans by class group, grade and class.
const lending::DayStatisticsLayout& KioskDayStatistics()
{
    static const lending::DayStatisticsLayout layout{
        5546,
        [](int kind, int) -> UnicodeString {
            return kind == 1 ? u"S" : kind == 2 ? u"T" : kind == 3 ? u"E" : u"";
        },
        [](int kind, int classGroup, int grade, int classNumber) {
            const int cell = kind == 1 ? classGroup * 252 + (grade - 1) * 21 + classNumber : classGroup * 252;
            return static_cast<std::size_t>(2 + cell * 2);
        },
        false,
    };
    return layout;
}

UnicodeString SixDigits(int n)
{
    return plat::IntToStr(static_cast<long long>(n % 1000000) + 1000000).substr(1);
}

// Appends the kiosk reading-log line of a loan when the pupil's log is on
// (first line exactly "1"). Nothing without a plain account name.
struct ReadingLog {
    UnicodeString path;
    plat::TStringList lines;
    bool on = false;
    bool added = false;
};

void OpenReadingLog(const PupilValues& chosen, ReadingLog& log)
{
    if (chosen.account.empty())
        return;
    log.path = KioskReadingLogPath(chosen.account);
    if (log.path.empty() || !plat::FileExists(log.path) || log.lines.LoadFromFile(log.path) != 0) {
        log.lines.Clear();
        return;
    }
    log.on = log.lines.Count() > 0 && log.lines[0] == u"1";
    if (!log.on)
        log.lines.Clear();
}

int KindOfNumber(std::uint64_t number)
{
    const UnicodeString text = plat::IntToStr(static_cast<long long>(number));
    return text.size() == 10 && text[0] >= u'1' && text[0] <= u'3' ? text[0] - u'0' : 0;
}

// The history lines of a return of the scanned book by `number`, with the
// borrower's grade and class when they are a pupil.
void AppendReturnLines(const UnicodeString& number, const ScanInHand& scan)
{
    PupilValues previous;
    int grade = 0, classNumber = 0;
    if (ReadKioskUserFile(PupilTarget::PreviousBorrower, number, false, previous) >= 0) {
        grade = previous.gradeNumber;
        classNumber = previous.classNumber;
    }
    lending::AppendLendingLogs(0, scan.code, number, Today().dayIndex, 0, grade, classNumber);
}

// What a return changes besides the record: its history lines, the
// borrower's books on loan and the library's.
void CloseLoan(std::uint64_t borrower, const ScanInHand& scan)
{
    const UnicodeString number = plat::IntToStr(static_cast<long long>(borrower));
    AppendReturnLines(number, scan);
    lending::UpdateUserRemainingCount(KindOfNumber(borrower), number, 0);
    UpdateKioskLendingCounters(-1);
}

// The book's loan-record lock, held across the whole commit (lock mode 3):
// another PC's commit on the same book waits until this one's histories and
// counts are written, not only its record, and so closes a complete loan.
struct BookCommitLock {
    explicit BookCommitLock(int n)
        : lock(lending::BookLoanLockName(n), TerminalEnv().terminalNumber, Locking().mode == 3)
    {
        if (!lock.Taken() && !lock.FileError())
            ShowMessage(lending::kLoanRecordLockMessage);
    }
    SharedFileLock lock;
};

// The book's loan record as it stands while the commit holds the lock (no
// record file, or one that cannot be read: nothing lent).
lending::LoanValues LoanUnderTheLock(int n)
{
    lending::LoanValues values;
    if (lending::ReadBookLendingRecord(n, values) < 0)
        values = {};
    return values;
}

} // namespace

void PrepareKioskLending(int dueDate)
{
    lending::DeskLendingState& state = lending::DeskLending();
    state.files = PrepareFolders(FolderSet::LendingNamesOnly, Today().schoolYearText, Today().monthText);
    state.currentDueDate = dueDate;
    state.options = lending::LendingOptions::Kiosk();
}

int KioskClassGroup(UnicodeStringView classification)
{
    return ClassGroupOf(classification, ClassGroupRule::Kiosk);
}

void BuildKioskBookLine(UnicodeStringView shortText, bool returning, ScanInHand& scan)
{
    UnicodeString title, classification;
    bool hasTitle = false, hasClass = false;
    std::vector<RecordField> fields;
    if (!shortText.empty() && SplitRecordFields(shortText, kShortRecordTextLimit, false, fields)) {
        for (const RecordField& f : fields) {
            if (f.tag == u'T' && !hasTitle) {
                title = f.value;
                hasTitle = true;
            } else if (f.tag == u'b' && !hasClass) {
                classification = f.value;
                hasClass = true;
            }
        }
    }
    UnicodeString line = returning ? SixDigits(scan.accession) : UnicodeString();
    line += u"//";
    if (!hasTitle || title.empty())
        line += kUnknownTitle;
    else if (!hasClass || classification.empty())
        line += title + u"//---";
    else
        line += title + u"//" + classification;
    scan.bookLine = line + u",0,0,,";
    scan.classGroup = KioskClassGroup(classification);
}

int ReadClassGroup(int n)
{
    CurrentRecords records;
    if (ReadBookMasterRecord(n, records) != 1)
        return 10;
    std::vector<RecordField> fields;
    if (!SplitRecordFields(records.fullText, kFullRecordTextLimit, true, fields))
        return 10;
    for (const RecordField& f : fields)
        if (f.tag == u'b')
            return KioskClassGroup(f.value);
    return 10;
}

UnicodeString BuildReadingEntry(UnicodeStringView bookLine)
{
    const std::size_t first = bookLine.find(u"//");
    if (first == UnicodeStringView::npos)
        return UnicodeString(bookLine) + u",--";
    const UnicodeString accession(bookLine.substr(0, first));
    const UnicodeStringView rest = bookLine.substr(first + 2);
    const std::size_t second = rest.find(u"//");
    const UnicodeString title = second == UnicodeStringView::npos ? UnicodeString(bookLine)
                                                                   : UnicodeString(rest.substr(0, second));
    return title + u"," + accession;
}

UnicodeString KioskReadingLogPath(UnicodeStringView account)
{
    if (!IsPlainNameComponent(account))
        return {};
    return MyPageBucketFolder(account) + u"\\" + UnicodeString(account);
}

int UpdateKioskLendingCounters(int change)
{
    switch (lending::UpdateLendingInfo(change > 0 ? 1 : 0)) {
    case 0: return 0;
    case -1: return -1;
    default: return -2;
    }
}

ShownKioskCounters KioskCountersShown()
{
    const lending::ShownCounters& shown = lending::DeskLending().shown;
    return {shown.itemsOnLoan, shown.loansToday};
}

int CommitKioskLending(const PupilValues& chosen, ScanInHand& scan)
{
    if (scan.bookLine.empty())
        return -1;
    ReadingLog log;
    OpenReadingLog(chosen, log);
    if (plat::SplitCommaText(scan.bookLine).size() < 3)
        return -1;

    const TodayValues& today = Today();
    const int n = scan.accession;
    const BookCommitLock bookLock(n);
    if (!bookLock.lock.Taken()) {
        WriteLogLine(9, u"004", u"905", u"貸出記録:エラー", plat::IntToStr(n) + u"/" + chosen.numberText);
        return -1;
    }
    const lending::LoanValues held = LoanUnderTheLock(n);
    const int written = lending::WriteBookLendingRecord(1, n, 1, chosen.number, 0, 0);
    if (!lending::BookLendingRecordWritten(written)) {
        WriteLogLine(9, u"004", u"905", u"貸出記録:エラー", plat::IntToStr(n) + u"/" + chosen.numberText);
        return -1;
    }
    // The loan the record held under the lock is returned first, whoever
    // wrote it and whatever the page read before: each loan is closed once.
    if (held.lentFlag > 0)
        CloseLoan(held.borrower, scan);
    lending::AppendLendingLogs(1, scan.code, chosen.numberText, today.dayIndex, scan.classGroup, chosen.gradeNumber,
                               chosen.classNumber);
    lending::UpdateLendingStatistics(1, today.dayIndex, scan.classGroup, chosen.gradeNumber, chosen.classNumber,
                                     KioskDayStatistics());
    // The day statistics the statistics program reads, as the desk counts a
    // loan: its class grid then agrees with a rebuild from the histories.
    lending::UpdateLendingStatistics(1, today.dayIndex, scan.classGroup, chosen.gradeNumber, chosen.classNumber);
    lending::UpdateBookLendingCount(n, today.month);
    if (log.on) {
        log.lines.Add(today.dateText + u"," + BuildReadingEntry(scan.bookLine));
        log.added = true;
    }
    UpdateKioskLendingCounters(+1);
    lending::UpdateUserYearCount(1, chosen.numberText, 1);
    lending::UpdateUserRemainingCount(1, chosen.numberText, 1);
    if (log.added)
        log.lines.SaveToFileAsRead(log.path);
    scan.classGroup = 10;
    return 0;
}

int CommitKioskReturn(ReturnKind kind, int n, std::uint64_t borrower, ScanInHand& scan)
{
    const BookCommitLock bookLock(n);
    if (!bookLock.lock.Taken())
        return 0;
    const lending::LoanValues held = LoanUnderTheLock(n);
    const int written = lending::WriteBookLendingRecord(0, n, 1, 0, 0, 0);
    if (!lending::BookLendingRecordWritten(written))
        return 0;
    // Found not lent (another PC returned it meanwhile): the histories say
    // so as always, and no count changes.
    if (written == lending::kLoanRecordWasNotLent)
        AppendReturnLines(plat::IntToStr(static_cast<long long>(borrower)), scan);
    else
        CloseLoan(held.borrower, scan);
    if (kind == ReturnKind::Plain)
        scan.classGroup = 10;
    return 0;
}

} // namespace sx::kiosk
