#include "kiosk/KioskSelfLending.h"

#include <cerrno>

#include "catalogue/BibRecordText.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "kiosk/KioskRecords.h"
#include "kiosk/MyPageFiles.h"
#include "lending/BookLoanRecords.h"
#include "lending/CommitMends.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LoanCommit.h"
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
    int readError = 0; // the log stands but could not be read: nothing added to it
};

void OpenReadingLog(const PupilValues& chosen, ReadingLog& log)
{
    if (chosen.account.empty())
        return;
    log.path = KioskReadingLogPath(chosen.account);
    if (log.path.empty())
        return;
    if (const int err = log.lines.LoadFromFile(log.path); err != 0) {
        if (err != ENOENT)
            log.readError = err;
        log.lines.Clear();
        return;
    }
    log.on = log.lines.Count() > 0 && log.lines[0] == u"1";
    if (!log.on)
        log.lines.Clear();
}

// The history lines of a return of the scanned book by `number`, with the
// borrower's grade and class when they are a pupil. 0 written.
int AppendReturnLines(const UnicodeString& number, const ScanInHand& scan)
{
    PupilValues previous;
    int grade = 0, classNumber = 0;
    if (ReadKioskUserFile(PupilTarget::PreviousBorrower, number, false, previous) >= 0) {
        grade = previous.gradeNumber;
        classNumber = previous.classNumber;
    }
    return lending::AppendLendingLogs(0, scan.code, number, Today().dayIndex, 0, grade, classNumber);
}

UnicodeString FileInUseNote()
{
    return u"\n（" + FileErrorReason(plat::kErrFileInUse) + u"）";
}

// The errno of a look at `lockName`'s file now: 0 when it reads or is gone.
int LockLookError(const UnicodeString& lockName)
{
    std::string bytes;
    const int err = plat::ReadWholeFile(LockFilePath(lockName), bytes, plat::kLockFileBound, plat::Spelling::AsGiven);
    return err == ENOENT ? 0 : err;
}

// Why a write was refused for `lockName` when no other terminal's number
// stands in its file (those are named with their holders, `refusedLocks`
// among them): a lock file that cannot be read is told by its error; a
// share that did not answer the look is noted for the staff's box, which
// names the lost share (never a file in use); a refusal with no lock file
// behind it (none of `refusedLocks`) was the guarded file's own lock, which
// another program of this PC held past the wait. Empty when another
// terminal holds the lock, or nothing more can be said.
UnicodeString UnheldNote(const UnicodeString& lockName, const std::vector<lending::RefusedLock>& refusedLocks = {})
{
    if (lockName.empty())
        return {};
    bool lockFileRefused = false;
    for (const lending::RefusedLock& lock : refusedLocks)
        if (lock.name == lockName) {
            if (lock.holder >= 0)
                return {};
            lockFileRefused = true;
        }
    if (!lockFileRefused && lending::RefusedLockOf(lockName).holder >= 0)
        return {};
    const int err = LockLookError(lockName);
    if (err == 0)
        return lockFileRefused ? UnicodeString() : FileInUseNote();
    if (ShareUnreachable(err)) {
        lending::NoteFileError(err);
        return {};
    }
    return u"\n（排他「" + lockName + u"」を読み取れません。" + FileErrorReason(err) + u"）";
}

// Why the counts a commit named as not written (NameCountsNotWritten) were
// refused, as UnheldNote: the counter, and the books-on-loan count of `number`.
UnicodeString CountsNote(int counterResult, int countResult, const UnicodeString& number,
                         const std::vector<lending::RefusedLock>& refusedLocks)
{
    const int kind = number.size() == 10 ? number[0] - u'0' : 0;
    UnicodeString note;
    if (counterResult == -999)
        note = UnheldNote(lending::LendingCountersLockName(), refusedLocks);
    if (note.empty() && countResult == lending::kCountLockRefused)
        note = UnheldNote(lending::UserRemainingCountLockName(kind, number), refusedLocks);
    return note;
}

// The staff are told which parts of a loan or return, whose record stands,
// were not written (as the desk's follow-up box names them, with the holder
// of each lock refused, and why where no holder could be named); the
// statistics rebuilt from the histories miss what the histories miss.
void TellStaff(UnicodeStringView what, std::vector<UnicodeString> failed,
               const std::vector<lending::RefusedLock>& refusedLocks, UnicodeString note)
{
    if (failed.empty())
        return;
    for (const UnicodeString& name : lending::DeskLending().refusedUpdateLocks)
        if (note.empty())
            note = UnheldNote(name);
    // After the parts, before the holders' notes (the log line keeps it on its one line).
    failed.back() += note;
    lending::ReportPartsNotWritten(what, failed, refusedLocks, u"004");
}

// The book's record not written, nothing of the loan or return recorded:
// a refused lock is shown with its holder, one that named none by why (a
// share that does not answer its look now is the lost share), and a file's
// own lock held past the wait (a refusal with no lock of another behind it)
// with its reason. Any other failure is told in words: the lock file not
// made, the lost share, a write the share did not answer (the loan or
// return may stand: the book is to be scanned again once the share
// answers), the reason. The words shown.
UnicodeString ShowRecordNotWritten(int n, int written, const lending::RefusedLock& refused,
                                   UnicodeStringView notRecorded, int error)
{
    UnicodeString text;
    if (refused.Refused() && refused.fileError == 0) {
        lending::RefusedLock seen = refused;
        if (refused.holder < 0)
            if (const int err = LockLookError(refused.name); ShareUnreachable(err))
                seen.fileError = err;
        text = lending::LockRefusalMessage(seen);
        if (seen.fileError == 0 && refused.holder < 0)
            text += UnheldNote(refused.name, {refused});
    } else if (written == lending::kLoanRecordLockRefused) {
        lending::RefusedLock inUse;
        inUse.name = lending::BookLoanLockName(n);
        inUse.notRecorded = UnicodeString(notRecorded);
        text = lending::LockRefusalMessage(inUse) + FileInUseNote();
    } else {
        text = lending::RecordFaultText(notRecorded, n, written, refused, error);
    }
    ShowMessage(text);
    return text;
}

// A return whose record was not written: the day log keeps it as it keeps a
// loan not recorded, so that it stands whether or not anyone saw the box (a
// close after a termination signal answers it unseen); the box's words.
UnicodeString NoteReturnNotRecorded(int n, std::uint64_t borrower, const lending::ReturnCommitResult& r)
{
    WriteLogLine(9, u"008", u"905", u"返却記録:エラー",
                 plat::IntToStr(n) + u"/" + plat::IntToStr(static_cast<long long>(borrower)));
    return ShowRecordNotWritten(n, r.written, r.refused, u"返却", r.recordError);
}

// The record of n as the share answers it now: an outcome left unknown is
// settled first. Unknown still: the box says so (its words into `shown`)
// and the scan is not taken.
bool UnknownOutcomeSettled(int n, UnicodeString* shown = nullptr)
{
    lending::UnknownOutcome unknown;
    if (lending::SettleUnknownOutcomes(n, &unknown) != lending::Settled::Unknown)
        return true;
    const UnicodeString text = lending::UnknownOutcomeText(unknown, lending::ShareNotAnswering());
    if (shown)
        *shown = text;
    ShowMessage(text);
    return false;
}

} // namespace

void PrepareKioskLending(int dueDate)
{
    lending::DeskLendingState& state = lending::DeskLending();
    state.files = PrepareFolders(FolderSet::LendingNamesOnly, Today().schoolYearText, Today().monthText);
    state.currentDueDate = dueDate;
    state.options = lending::LendingOptions::Kiosk();
    // A loan whose outcome is known only later counts in the kiosk's own day statistics too.
    state.options.ownLoanStatistics = [](int kind, int dayIndex, int classGroup, int grade, int classNumber) {
        lending::UpdateLendingStatistics(kind, dayIndex, classGroup, grade, classNumber, KioskDayStatistics());
    };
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
    if (!UnknownOutcomeSettled(n))
        return -1;
    lending::MendNoted();
    if (lending::UnknownOutcome stood;
        lending::TakeStoodOutcome(n, stood) && stood.event == 1 && stood.user == chosen.numberText) {
        // The loan stood (its lines and statistics written by the settling):
        // the scan is answered as the loan recorded.
        if (log.on) {
            log.lines.Add(today.dateText + u"," + BuildReadingEntry(scan.bookLine));
            log.lines.SaveToFileAsRead(log.path);
        }
        scan.classGroup = 10;
        return 0;
    }
    lending::CommitLines lines;
    lines.grade = chosen.gradeNumber;
    lines.classNumber = chosen.classNumber;
    lines.classGroup = scan.classGroup;
    lines.known = true;
    // The loan the record holds under its lock is returned first, whoever
    // wrote it and whatever the page read before: each loan is closed once.
    // No lock is held once RecordLoan returns.
    const lending::LoanCommitResult r = lending::RecordLoan(n, 1, chosen.numberText, 0, 0, lines);
    // The returns it closed stand whether or not the loan was then written.
    std::vector<UnicodeString> returnFailed, failed;
    std::vector<lending::RefusedLock> returnRefused;
    UnicodeString returnNote, note;
    for (const lending::LoanCommitResult::Closed& closed : r.closed) {
        if (AppendReturnLines(closed.loan.borrowerText, scan) != 0)
            returnFailed.push_back(u"返却履歴");
        lending::NameCountsNotWritten(closed.counterResult, closed.countResult, true, returnFailed);
        if (returnNote.empty())
            returnNote =
                CountsNote(closed.counterResult, closed.countResult, closed.loan.borrowerText, closed.refusedLocks);
        returnRefused.insert(returnRefused.end(), closed.refusedLocks.begin(), closed.refusedLocks.end());
    }
    // A take-back of a round given up that failed leaves the count one too high.
    const int countResult = r.countResult != 0 ? r.countResult : r.takeBackResult;
    if (!lending::BookLendingRecordWritten(r.written)) {
        WriteLogLine(9, u"004", u"905", u"貸出記録:エラー", plat::IntToStr(n) + u"/" + chosen.numberText);
        TellStaff(u"返却", returnFailed, returnRefused, returnNote);
        ShowRecordNotWritten(n, r.written, r.refused, u"貸出", r.recordError);
        lending::NameCountsNotWritten(0, r.takeBackResult, false, failed);
        TellStaff(u"貸出", failed, {}, CountsNote(0, r.takeBackResult, chosen.numberText, r.refusedLocks));
        return -1;
    }
    if (lending::AppendLendingLogs(1, scan.code, chosen.numberText, today.dayIndex, scan.classGroup,
                                   chosen.gradeNumber, chosen.classNumber) != 0)
        failed.push_back(u"貸出履歴");
    lending::UpdateLendingStatistics(1, today.dayIndex, scan.classGroup, chosen.gradeNumber, chosen.classNumber,
                                     KioskDayStatistics());
    // The day statistics the statistics program reads, as the desk counts a
    // loan: its class grid then agrees with a rebuild from the histories.
    if (const int d =
            lending::UpdateLendingStatistics(1, today.dayIndex, scan.classGroup, chosen.gradeNumber, chosen.classNumber);
        d >= -4 && d <= -2)
        failed.push_back(u"貸出統計(" + plat::IntToStr(d) + u")");
    if (const int c = lending::UpdateBookLendingCount(n, today.month); c != 0)
        failed.push_back(u"資料貸出統計(" + plat::IntToStr(c) + u")");
    if (log.on) {
        log.lines.Add(today.dateText + u"," + BuildReadingEntry(scan.bookLine));
        log.added = true;
    }
    if (log.readError != 0)
        failed.push_back(u"読書記録（" + FileErrorReason(log.readError) + u"）");
    lending::NameCountsNotWritten(r.counterResult, 0, false, failed);
    if (const int y = lending::UpdateUserYearCount(1, chosen.numberText, 1); y < 0) {
        failed.push_back(u"利用者個人貸出統計(" + plat::IntToStr(y) + u")");
        // Its lock is the one given up last.
        if (y == lending::kCountLockRefused)
            note = UnheldNote(LastLockRefused());
    }
    lending::NameCountsNotWritten(0, countResult, false, failed);
    if (note.empty())
        note = CountsNote(r.counterResult, countResult, chosen.numberText, r.refusedLocks);
    if (log.added)
        log.lines.SaveToFileAsRead(log.path);
    scan.classGroup = 10;
    TellStaff(u"返却", returnFailed, returnRefused, returnNote);
    TellStaff(u"貸出", failed, r.refusedLocks, note);
    return 0;
}

int CommitKioskReturn(ReturnKind kind, int n, std::uint64_t borrower, ScanInHand& scan, UnicodeString* notRecorded)
{
    if (!UnknownOutcomeSettled(n, notRecorded))
        return -1;
    if (lending::UnknownOutcome stood; lending::TakeStoodOutcome(n, stood) && stood.event == 0) {
        // The return stood (its lines written by the settling).
        lending::MendNoted();
        if (kind == ReturnKind::Plain)
            scan.classGroup = 10;
        return 0;
    }
    const lending::ReturnCommitResult r = lending::RecordReturn(n);
    if (!lending::BookLendingRecordWritten(r.written)) {
        // The book stays lent: the page shows its fault panel, the staff why.
        const UnicodeString shown = NoteReturnNotRecorded(n, borrower, r);
        if (notRecorded)
            *notRecorded = shown;
        return -1;
    }
    std::vector<UnicodeString> failed;
    // Found not lent (another PC returned it meanwhile): the histories say
    // so as always, and no count changes.
    const UnicodeString number = r.written == lending::kLoanRecordWasNotLent
                                     ? plat::IntToStr(static_cast<long long>(borrower))
                                     : r.closed.borrowerText;
    if (AppendReturnLines(number, scan) != 0)
        failed.push_back(u"返却履歴");
    UnicodeString note;
    if (r.written != lending::kLoanRecordWasNotLent) {
        lending::NameCountsNotWritten(r.counterResult, r.countResult, true, failed);
        note = CountsNote(r.counterResult, r.countResult, r.closed.borrowerText, r.refusedLocks);
    }
    if (kind == ReturnKind::Plain)
        scan.classGroup = 10;
    TellStaff(u"返却", failed, r.refusedLocks, note);
    return 0;
}

} // namespace sx::kiosk
