#include "desk/CounterDesk.h"

#include <cstdint>

#include "catalogue/BibRecordText.h"
#include "common/DailyLog.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "desk/BarcodeClassification.h"
#include "lending/BookLoanRecords.h"
#include "lending/ClassDisplayMode.h"
#include "lending/DeskCatalogue.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"

using namespace sx::lending;

namespace sx::desk {

namespace {

constexpr const char16_t* kSpinner = u"／｜＼―";

// The desk's own log places for what the fixed places leave out: a record
// that was not written, the follow-up records that failed, and a reservation
// mark found on writing. They lie clear of the places the desk's other steps
// (the menu login's 133 to 136 among them) already use.
constexpr const char16_t* kPlaceLoanNotWritten = u"150";
constexpr const char16_t* kPlaceReturnNotWritten = u"151";
constexpr const char16_t* kPlaceFollowUpFailed = u"153";
constexpr const char16_t* kPlaceReservedLoan = u"154";
constexpr const char16_t* kPlaceReservedReturn = u"155";

// The kind a user number names by its first digit; 0 for any other.
int KindOfUserNumber(UnicodeStringView number)
{
    if (number.empty())
        return 0;
    const char16_t c = number[0];
    return c >= u'1' && c <= u'3' ? c - u'0' : 0;
}

UnicodeString SixDigits(int n)
{
    return plat::IntToStrZ(n, 6);
}

// The user as the information lines show it.
UnicodeString UserText(int kind, const UserLendingValues& v)
{
    switch (kind) {
    case 2: return u"職員：" + v.name;
    case 3: return u"一般：" + v.name;
    default: return v.gradeText + u"年" + v.classText + u"組" + v.seat + u"席：" + v.name;
    }
}

UnicodeString BadAccountText(int kind)
{
    switch (kind) {
    case 2: return u"職員：アカウント不正/,";
    case 3: return u"一般：アカウント不正/,";
    default: return u"生徒：アカウント不正/,";
    }
}

// The last two comma-separated fields of a processed line: user number, accession number.
bool LineNumbers(const UnicodeString& line, UnicodeString& user, UnicodeString& accession)
{
    const std::size_t last = line.rfind(u',');
    if (last == UnicodeString::npos || last == 0)
        return false;
    const std::size_t before = line.rfind(u',', last - 1);
    if (before == UnicodeString::npos)
        return false;
    user = line.substr(before + 1, last - before - 1);
    accession = line.substr(last + 1);
    return true;
}

} // namespace

int DeskClassGroup(UnicodeStringView classText)
{
    return ClassGroupOf(classText, ClassGroupRule::Desk);
}

void WorkSide::ClearUser()
{
    userId.clear();
    userKind = 0;
    gradeText.clear();
    grade = 0;
    classText.clear();
    classNumber = 0;
}

void WorkSide::ClearBook()
{
    accession.clear();
    classification.clear();
    classGroup = 0;
    copyGroupText.clear();
    copyGroup = 0;
    copyNumberText.clear();
    copyNumber = 0;
}

void WorkSide::Clear()
{
    ClearUser();
    ClearBook();
    loanDateText.clear();
    loanDate = 0;
    dueDateText.clear();
    dueDate = 0;
}

CounterDesk::CounterDesk() = default;

int CounterDesk::LoanLimit(int kind) const
{
    const LendingRules& rules = LendingRulesEnv();
    switch (kind) {
    case 2: return rules.staffLimit;
    case 3: return rules.generalLimit;
    default: return rules.specialPeriodToday != NoSpecialPeriod ? rules.pupilHolidayLimit : rules.pupilLimit;
    }
}

void CounterDesk::ShowPage(int page, CounterFocus focus)
{
    view.shownPage = page;
    view.focus = focus;
}

void CounterDesk::ShowLoanLimit(int kind)
{
    const int limit = LoanLimit(kind);
    if (limit > 0 && DeskLending().shown.userOnLoan >= limit)
        view.loanLimitNotice = true;
}

void CounterDesk::MendRemainingCountAtLimit(int kind, UnicodeStringView userNumber)
{
    // A desk stopped between the count and the book's record leaves the count
    // wrong for good. Only a count that would refuse the user is worth a look
    // through every book-loan record here (the start-up's recount mends every
    // count); the mend is made under the user's count lock.
    const int limit = LoanLimit(kind);
    if (limit <= 0 || DeskLending().shown.userOnLoan < limit)
        return;
    const UnicodeString lock = UserRemainingCountLockName(kind, userNumber);
    if (lock.empty() || MendCountsUnderLock(lock, {UnicodeString(userNumber)}) <= 0)
        return;
    UpdateUserRemainingCount(kind, userNumber, 2);
}

// ---- loading -------------------------------------------------------------

int CounterDesk::LoadLendingUser(int kind, UnicodeStringView userNumber, int mode)
{
    const bool returnSide = mode == 2 || mode == 8;
    if (returnSide)
        returning.ClearUser();

    UserLendingValues values;
    const int state = ReadUserLendingFile(kind, userNumber, values);
    if (state < 0) {
        ShowMessage(kUserDataBadLending);
        // A user who could not be read is no longer selected, so no loan goes to the one before.
        if (!returnSide)
            lending.ClearUser();
        return -1;
    }

    FillUser(returnSide ? returning : lending, kind, userNumber, values, returnSide);

    if (!returnSide) {
        m_lendingUser = values;
        if (mode == 1) {
            view.lendingUserInfo = UserText(kind, values);
            UpdateUserRemainingCount(kind, userNumber, 2);
            MendRemainingCountAtLimit(kind, userNumber);
            view.userOnLoanText = plat::IntToStr(DeskLending().shown.userOnLoan);
            ShowLoanLimit(kind);
        }
    }
    return state;
}

int CounterDesk::LoadBook(int n, int type)
{
    const int holdings = ReadHoldingsRecord(n);
    if (holdings < 0) {
        ShowMessage(kHoldingsBad + plat::IntToStr(n));
        return -2;
    }
    if (holdings == 0)
        return 0;

    BookItemValues item;
    const UnicodeString accession = SixDigits(n);
    const bool read = ReadShortBookRecord(n, item) == 0;
    const UnicodeString line = read ? accession + u"//" + item.title + u"/" + item.classText : UnicodeString(kNoTitle);
    if (type == 1)
        view.bookInfo = line;
    else if (type == 0)
        view.returnInfo = line;
    if (type == 0 || type == 8)
        m_returnTitle = read ? item.title : UnicodeString(kNoTitle);

    WorkSide& side = type == 0 || type == 8 ? returning : lending;
    side.accession = accession;
    side.classification = item.classText;
    side.classGroup = DeskClassGroup(item.classText);
    side.copyGroup = item.copyGroup;
    side.copyGroupText = plat::IntToStr(item.copyGroup);
    side.copyNumber = item.copyNumber;
    side.copyNumberText = plat::IntToStr(item.copyNumber);
    return n;
}

void CounterDesk::FillUser(WorkSide& side, int kind, UnicodeStringView userNumber, const UserLendingValues& values,
                           bool returnSide)
{
    side.userId = UnicodeString(userNumber);
    side.userKind = kind;
    side.gradeText = values.gradeText;
    side.grade = values.gradeNumber;
    side.classText = values.classText;
    side.classNumber = values.classNumber;
    // The return side counts by the class list whatever the file's number.
    // The name is the file's own ("2:もみじ" names もみじ), never the text as
    // this PC's class display mode shows it, so every desk counts alike.
    if (returnSide && LendingRulesEnv().classNames && ClassListEnv().present) {
        const int listed = ClassNumberFromName(FormatClassText(values.classRaw, kClassNameOnly));
        side.classNumber = listed > 0 ? listed : 0;
    }
}

void CounterDesk::TakeLoanDates()
{
    returning.loanDate = m_loan.loanDate;
    returning.loanDateText = plat::IntToStr(m_loan.loanDate);
    returning.dueDate = m_loan.dueDate;
    returning.dueDateText = plat::IntToStr(m_loan.dueDate);
}

void CounterDesk::FillReturnLine(WorkSide& side, UnicodeStringView title, const UserLendingValues& user, int kind)
{
    view.returnInfo = UnicodeString(title) + u"//" + UserText(kind, user) + u"/," + side.userId + u"," + side.accession;
}

int CounterDesk::LoadReturnUser(int kind, UnicodeStringView userNumber)
{
    returning.ClearUser();
    UserLendingValues values;
    const int state = ReadUserLendingFile(kind, userNumber, values);
    if (state < 0) {
        view.returnInfo =
            m_returnTitle + u"//" + BadAccountText(kind) + UnicodeString(userNumber) + u"," + returning.accession;
        // The borrower's number stays with the return so that it can still be recorded.
        returning.userId = UnicodeString(userNumber);
        returning.userKind = kind;
        ShowMessage(kUserDataBadReturn);
        return -1;
    }
    FillUser(returning, kind, userNumber, values, true);
    FillReturnLine(returning, m_returnTitle, values, kind);
    return 0;
}

// ---- recording -----------------------------------------------------------

int CounterDesk::CommitLoan(int flag)
{
    const int n = plat::LeadingInt(lending.accession);
    const UnicodeString userId = lending.userId;
    const int kind = lending.userKind;

    UnicodeString remembered;
    if (flag == 0) {
        remembered = view.bookInfo;
        view.bookInfo.clear();
    }

    // The record is read again under the book's lock as the loan is written:
    // a borrower found there (another PC lent the book since it was read
    // here) gives it back first, so that borrower's count goes down once.
    // Every lock is released when RecordLoan returns; what it found is
    // reported from here on: first the returns it closed, which stand
    // whether or not its own loan was then written.
    const LoanCommitResult r = RecordLoan(n, kind, userId, lending.copyGroup, lending.copyNumber);
    for (const LoanCommitResult::Closed& closed : r.closed)
        ReturnFromPreviousBorrower(closed);
    // A return of this book that waits here is over once the book is taken
    // from its borrower or lent on: recorded later, it would take the book
    // from whoever holds it now.
    const bool loanWritten = BookLendingRecordWritten(r.written) && r.written != kLoanRecordWasNotLent;
    if (n == m_pendingReturn && (loanWritten || !r.closed.empty()))
        EndWaitingReturn();
    if (loanWritten || !r.closed.empty())
        ClearReturnLineOf(n);
    // A round given up after the count rose took it back; a take-back that
    // failed leaves the count one too high, whatever became of the loan.
    const int countResult = r.countResult != 0 ? r.countResult : r.takeBackResult;
    std::vector<UnicodeString> failed;
    if (!loanWritten) {
        WriteLogLine(9, kPlaceLoanNotWritten, u"905", u"貸出記録エラー",
                     lending.accession + u"/" + plat::IntToStr(r.written));
        if (r.written == kLoanRecordBadKind)
            ShowMessage(u"利用者が選択されていないため、貸出を記録できませんでした！\n" + lending.accession);
        else if (r.refused.Refused())
            ShowLockRefusal(r.refused);
        else if (r.written != kLoanRecordLockFileError)
            ShowMessage(u"貸出を" + UnicodeString(kRecordingFailed) + u"\n" + lending.accession + u" errnum=" +
                        plat::IntToStr(r.written));
        if (flag == 0)
            view.userOnLoanText = plat::IntToStr(DeskLending().shown.userOnLoan);
        NameCountsNotWritten(0, r.takeBackResult, false, failed);
        ReportPartsNotWritten(u"貸出", failed, {}, kPlaceFollowUpFailed);
        return r.written < 0 ? r.written : -1;
    }

    if (flag == 0)
        view.loans.push_back({remembered + u"," + userId + u"," + lending.accession, false});

    const TodayValues& today = Today();
    if (AppendLendingLogs(1, lending.accession, userId, today.dayIndex, lending.classGroup, lending.grade,
                          lending.classNumber) != 0)
        failed.push_back(u"貸出履歴");
    NameCountsNotWritten(r.counterResult, countResult, false, failed);
    if (flag == 0) {
        view.userOnLoanText = plat::IntToStr(DeskLending().shown.userOnLoan);
        ShowLoanLimit(kind);
    }

    if (flag == 0) {
        if (const int y = UpdateUserYearCount(kind, userId, 1); y < 0) {
            WriteLogLine(9, u"123", u"907", u"利用者個人貸出統計記録エラー", plat::IntToStr(kind));
            failed.push_back(u"利用者個人貸出統計(" + plat::IntToStr(y) + u")");
        }
        if (const int d =
                UpdateLendingStatistics(kind, today.dayIndex, lending.classGroup, lending.grade, lending.classNumber);
            d != 0) {
            WriteLogLine(9, u"124", u"905", u"貸出統計記録エラー：",
                         plat::IntToStr(kind) + u"/" + plat::IntToStr(today.dayIndex) + u"/" +
                             plat::IntToStr(lending.classGroup) + u"/" + plat::IntToStr(lending.grade) + u"/" +
                             plat::IntToStr(lending.classNumber) + u"/" + plat::IntToStr(d));
            failed.push_back(u"貸出統計(" + plat::IntToStr(d) + u")");
        }
        if (const int c = UpdateBookLendingCount(n, today.month); c != 0) {
            WriteLogLine(9, u"125", u"912", u"資料貸出統計記録エラー：",
                         plat::IntToStr(n) + u" errnum=" + plat::IntToStr(c));
            failed.push_back(u"資料貸出統計(" + plat::IntToStr(c) + u")");
        }
    }
    ReportPartsNotWritten(u"貸出", failed, r.refusedLocks, kPlaceFollowUpFailed);
    if (r.written == kLoanRecordReserved) {
        WriteLogLine(6, kPlaceReservedLoan, u"620", u"予約資料の貸出", lending.accession);
        ShowMessage(kReservedAfterWrite);
    }
    return 0;
}

int CounterDesk::CommitReturn(int n, int flag)
{
    LoanValues loan;
    const int state = ReadBookLendingRecord(n, loan);
    if (flag == 0 && state == kLent)
        OfferReturn(n, loan);
    return CommitReturnOf(n, flag, state, loan) == ReturnOutcome::Waits ? -1 : 0;
}

void CounterDesk::OfferReturn(int n, const LoanValues& loan)
{
    m_pendingReturn = n;
    m_offeredLoan = loan;
    m_offeredSide = returning;
    m_returnRefused = false;
}

CounterDesk::ReturnOutcome CounterDesk::CommitReturnOf(int n, int flag, int state, const LoanValues& loan,
                                                       UnicodeStringView notTaken)
{
    if (state != kLent) {
        if (flag == 0) {
            m_pendingReturn = 0;
            view.returnInfo = (state == kLentAndReserved || state == kReservedNotLent ? u"予約がある資料です。//"
                                                                                      : u"未貸出の資料です。//") +
                              view.returnInfo;
            NoteReturnLine(n);
            ShowPage(kPageReturn, CounterFocus::ReturnBookField);
        }
        return ReturnOutcome::NotRecorded;
    }
    // The loan read is the one returned: another terminal's loan of the book
    // since (the book back on the shelf and lent again) is not taken back.
    const ReturnCommitResult r = RecordReturn(n, nullptr, &loan);
    if (r.written == kLoanRecordWasNotLent || r.written == kReturnOfAnotherLoan) {
        if (flag == 0)
            EndReturnUnrecorded(n,
                                r.written == kReturnOfAnotherLoan ? kWaitingReturnLentAgain : kWaitingReturnReturned);
        return ReturnOutcome::NotRecorded;
    }
    if (r.written != kLoanRecordWritten && r.written != kLoanRecordReserved) {
        WriteLogLine(9, kPlaceReturnNotWritten, u"905", u"返却記録エラー",
                     SixDigits(n) + u"/" + plat::IntToStr(r.written));
        const bool waits = flag == 0 && !m_closing;
        ShowReturnNotRecorded(n, r, waits, notTaken);
        if (waits)
            KeepReturnWaiting(n);
        return flag == 0 ? ReturnOutcome::Waits : ReturnOutcome::NotRecorded;
    }
    const UnicodeString accession = returning.accession.empty() ? SixDigits(n) : returning.accession;
    std::vector<UnicodeString> failed;
    if (AppendLendingLogs(0, accession, loan.borrowerText, Today().dayIndex, returning.classGroup, returning.grade,
                          returning.classNumber) != 0)
        failed.push_back(u"返却履歴");
    NameCountsNotWritten(r.counterResult, r.countResult, true, failed);
    if (flag == 0) {
        m_pendingReturn = 0;
        view.returns.push_back({view.returnInfo, false});
        view.returnInfo.clear();
        view.returnConfirmEnabled = false;
        view.confirmItemVisible = false;
        ShowPage(kPageReturn, CounterFocus::ReturnBookField);
    }
    ClearReturnLineOf(n);
    ReportPartsNotWritten(u"返却", failed, r.refusedLocks, kPlaceFollowUpFailed);
    if (r.written == kLoanRecordReserved) {
        WriteLogLine(6, kPlaceReservedReturn, u"620", u"予約資料の返却", accession);
        ShowMessage(kReservedAfterWrite);
    }
    return ReturnOutcome::Recorded;
}

CounterDesk::ReturnOutcome CounterDesk::CommitWaitingReturn(UnicodeStringView notTaken)
{
    const int n = m_pendingReturn;
    // Its values as offered: a book still lent scanned on the lending page
    // since loaded its borrower into the return side.
    returning = m_offeredSide;
    LoanValues now;
    const int state = ReadBookLendingRecord(n, now);
    if (state < 0) {
        // Nothing is known of the book's loan: the return waits on, as for a
        // record that could not be written.
        ReturnCommitResult unread;
        unread.written = kLoanRecordUnread;
        WriteLogLine(9, kPlaceReturnNotWritten, u"905", u"返却記録エラー",
                     SixDigits(n) + u"/" + plat::IntToStr(unread.written));
        ShowReturnNotRecorded(n, unread, !m_closing, notTaken);
        if (m_closing)
            return ReturnOutcome::NotRecorded;
        KeepReturnWaiting(n);
        return ReturnOutcome::Waits;
    }
    if (state == kAvailable || state == kReservedNotLent) {
        EndReturnUnrecorded(n, kWaitingReturnReturned);
        return ReturnOutcome::NotRecorded;
    }
    if (!SameLoan(now, m_offeredLoan)) {
        EndReturnUnrecorded(n, kWaitingReturnLentAgain);
        return ReturnOutcome::NotRecorded;
    }
    return CommitReturnOf(n, 0, state, m_offeredLoan, notTaken);
}

void CounterDesk::EndReturnUnrecorded(int n, UnicodeStringView reason)
{
    m_pendingReturn = 0;
    m_returnRefused = false;
    view.returnInfo = UnicodeString(reason) + u"//" + view.returnInfo;
    view.returnConfirmEnabled = false;
    view.confirmItemVisible = false;
    NoteReturnLine(n);
    ShowPage(kPageReturn, CounterFocus::ReturnBookField);
    // Told in a box as well: the scan, the tab change or the close that tried
    // it leaves the line unseen.
    ShowMessage(SixDigits(n) + u"：" + UnicodeString(reason));
}

void CounterDesk::ShowReturnNotRecorded(int n, const ReturnCommitResult& r, bool waits, UnicodeStringView notTaken)
{
    UnicodeString text;
    if (r.refused.Refused() && r.refused.fileError == 0) {
        text = LockRefusalMessage(r.refused);
    } else {
        text = u"返却を" + UnicodeString(kRecordingFailed) + u"\n" + SixDigits(n) + u" ";
        if (r.refused.fileError != 0) {
            // As the file error box names it.
            text += u"ファイル \"" + LockFilePath(r.refused.name) + u"\" を作成できません。\n" +
                    FileErrorReason(r.refused.fileError);
        } else {
            // The record layer gives its result, not the errno behind it.
            switch (r.written) {
            case kLoanRecordNotCreated:
            case kLoanRecordCreatedShort: text += u"貸出記録ファイルを作成できません。"; break;
            case kLoanRecordUnopened: text += u"貸出記録ファイルを開けません。"; break;
            case kLoanRecordUnread: text += u"貸出記録を読み取れません。"; break;
            case kLoanRecordNotWritten: text += u"貸出記録ファイルに書き込めません。"; break;
            default: break;
            }
            text += u"（errnum=" + plat::IntToStr(r.written) + u"）";
        }
    }
    if (waits) {
        text += u"\nこの返却は保留されています。処理確定（F5）";
        if (tickLimit > 0)
            text += u"、タイマーの時間切れ";
        text += u"、タブの切り替え、次の読み取りで、もう一度記録します。";
    }
    if (!notTaken.empty())
        text += u"\n" + UnicodeString(notTaken);
    ShowMessage(text);
}

UnicodeString CounterDesk::NotTakenNote(UnicodeStringView code, int field, int page)
{
    const ScanClassification c =
        sx::desk::ClassifyScan(code, CurrentDeskBarcodeReading(field == 0 ? kDeskUserField : kDeskBookField));
    if (c.result == kScanBook)
        return c.itemResultId + (page == kPageReturn ? u"の返却" : u"の貸出") +
               u"は処理されていません。もう一度読み取って下さい。";
    if (c.result >= kScanPupil && c.result <= kScanGeneral)
        return u"利用者" + c.itemResultId + u"は処理されていません。もう一度読み取って下さい。";
    return {};
}

void CounterDesk::NoteReturnLine(int n)
{
    m_lineBook = n;
    m_lineText = view.returnInfo;
}

void CounterDesk::ClearReturnLineOf(int n)
{
    if (m_lineBook != n)
        return;
    if (view.returnInfo == m_lineText && !ReturnPending())
        view.returnInfo.clear();
    m_lineBook = 0;
    m_lineText.clear();
}

void CounterDesk::ReturnFromPreviousBorrower(const LoanCommitResult::Closed& closed)
{
    const LoanValues& previous = closed.loan;
    // The loan's own commit took the book from `previous` (its record, count
    // and counter written): its return is recorded before the loan, with the
    // borrower's grade and class as the return side counts them (already
    // loaded when the flow saw the loan).
    const UnicodeString& borrower = previous.borrowerText;
    const int kind = KindOfUserNumber(borrower);
    WorkSide side;
    if (returning.userId == borrower) {
        side = returning;
    } else if (UserLendingValues values; kind != 0 && ReadUserLendingFile(kind, borrower, values) >= 0) {
        FillUser(side, kind, borrower, values, true);
    }
    std::vector<UnicodeString> failed;
    if (AppendLendingLogs(0, lending.accession, borrower, Today().dayIndex, lending.classGroup, side.grade,
                          side.classNumber) != 0)
        failed.push_back(u"返却履歴");
    NameCountsNotWritten(closed.counterResult, closed.countResult, true, failed);
    ReportPartsNotWritten(u"返却", failed, closed.refusedLocks, kPlaceFollowUpFailed);
}

// ---- the flow ------------------------------------------------------------

void CounterDesk::StartPendingTimer()
{
    tickCount = 0;
    spinnerIndex = 0;
    view.timerText = u"／";
    timerEnabled = tickLimit > 0;
}

void CounterDesk::StopPendingTimer()
{
    timerEnabled = false;
    tickCount = 0;
    spinnerIndex = 0;
    view.timerText = u"／";
}

bool CounterDesk::CommitPendingItem(int type, UnicodeStringView notTaken)
{
    view.confirmItemVisible = false;
    if (type == 0 || type == 1) {
        view.loanLimitNotice = false;
        view.userField.clear();
        view.lendingBookField.clear();
        view.lendingUserInfo.clear();
        view.bookInfo.clear();
        view.lendingConfirmVisible = false;
        view.userOnLoanText.clear();
        lending.Clear();
        m_lendingUser = {};
    }
    if (type == 2 || type == 11) {
        if (LoanPending())
            CommitLoan(0);
        view.loanLimitNotice = false;
        view.bookInfo.clear();
        view.lendingConfirmVisible = false;
        lending.ClearBook();
    }
    if (type == 0 || type == 3 || type == 12) {
        const ReturnOutcome outcome = ReturnPending() ? CommitWaitingReturn(notTaken) : ReturnOutcome::Recorded;
        if (outcome == ReturnOutcome::Waits)
            return false;
        // A return that ended without a write keeps its line: it says why.
        if (outcome == ReturnOutcome::Recorded)
            view.returnInfo.clear();
        view.returnConfirmEnabled = false;
        returning.Clear();
    }
    // F5 still records a return that waits.
    view.confirmItemVisible = ReturnPending();
    return true;
}

void CounterDesk::KeepReturnWaiting(int n)
{
    m_pendingReturn = n;
    m_returnRefused = true;
    processState = kStateReturning;
    view.returnConfirmEnabled = true;
    view.confirmItemVisible = true;
    StartPendingTimer();
}

void CounterDesk::EndWaitingReturn()
{
    m_pendingReturn = 0;
    m_returnRefused = false;
    view.returnInfo.clear();
    view.returnConfirmEnabled = false;
    view.confirmItemVisible = false;
    returning.Clear();
}

void CounterDesk::OpenNewUserPanel(int kind, const UnicodeString& userNumber, int state)
{
    view.pageControlEnabled = false;
    NewUserRequest request;
    request.kind = kind;
    request.userNumber = userNumber;
    request.state = state;
    request.modeText = state == kUserInvalid ? u"状態変更" : state == kUserNotUpdated ? u"学年更新" : u"新規登録";
    if (state == kUserInvalid || state == kUserNotUpdated)
        request.values = m_lendingUser;
    if (hooks.newUser)
        hooks.newUser(request);
}

void CounterDesk::OpenRegistration(const UnicodeString& accession, int page)
{
    StopPendingTimer();
    if (hooks.unregisteredBook)
        hooks.unregisteredBook(accession, page);
}

bool CounterDesk::ClassifyScan(const UnicodeString& code, int field, int finishType, int& result, UnicodeString& id)
{
    result = ClassifyBarcode(code, field, id);
    if (result == kScanCommand9) {
        FinishProcessing(9);
        return true;
    }
    if (result == kScanCommand8) {
        FinishProcessing(finishType);
        return true;
    }
    return false;
}

int CounterDesk::LoadScannedBook(const UnicodeString& id, int page)
{
    UnicodeString& field = page == kPageReturn ? view.returnBookField : view.lendingBookField;
    field = id;
    const int n = plat::LeadingInt(id);
    const int book = LoadBook(n, page == kPageReturn ? 0 : 1);
    field.clear();
    if (book < 0)
        return 0;
    if (book == 0) {
        OpenRegistration(id, page);
        return 0;
    }
    return n;
}

void CounterDesk::UserFieldEnter()
{
    const UnicodeString code = view.userField;
    m_keptScan.clear();
    std::vector<ProcessedLine> loans;
    loans.swap(view.loans);
    processState = kStateUserSelected;
    UnicodeString id;
    int result = 0;
    if (ClassifyScan(code, 0, 1, result, id))
        return;
    if (result < kScanBook || result > kScanGeneral) {
        ShowMessage(code + kUnprocessableCode);
        view.userField.clear();
        return;
    }
    if (result != kScanBook) {
        if (ReturnRefused() && !FailedReturnTriedFirst(NotTakenNote(code, 0, kPageLending))) {
            view.loans.swap(loans);
            KeepScanOut(view.userField, code, CounterFocus::UserField);
            return;
        }
        view.userField = id;
        const int state = LoadLendingUser(result, id, 1);
        if (state < 0) {
            view.userField.clear();
        } else if (state < kUserInvalid) {
            view.due = ShowDueDate(result);
            view.focus = CounterFocus::LendingBookField;
            StartPendingTimer();
        } else {
            OpenNewUserPanel(result, id, state);
        }
        return;
    }
    ReturnBegunInUserField(code, id);
}

void CounterDesk::ReturnBegunInUserField(const UnicodeString& code, const UnicodeString& accession)
{
    if (LoanPending())
        CommitLoan(0);
    view.loans.clear();
    // A return still waiting is recorded first, as the next scan on the
    // return page records it; one that cannot be keeps the return side, and
    // this book's return is not begun: its code stays in the user field.
    if (!CommitPendingItem(3, ReturnPending() ? NotTakenNote(code, 0, kPageReturn) : UnicodeString())) {
        KeepScanOut(view.userField, code, CounterFocus::UserField);
        return;
    }
    ShowPage(kPageReturn, CounterFocus::ReturnBookField);
    processState = kStateReturning;
    currentPage = kPageReturn;
    view.userField.clear();
    view.returnBookField = accession;

    const int n = plat::LeadingInt(accession);
    const int book = LoadBook(n, 0);
    if (book < 0) {
        view.userField.clear();
        return;
    }
    if (book == 0) {
        OpenRegistration(accession, kPageReturn);
        return;
    }
    int state = ReadBookLendingRecord(n, m_loan);
    if (state < 0) {
        WriteLogLine(7, u"120", u"707", u"貸出データリードエラー", accession + u"/" + plat::IntToStr(state));
        state = kAvailable;
    }
    if (state == kLent) {
        TakeLoanDates();
        LoadReturnUser(KindOfUserNumber(m_loan.borrowerText), m_loan.borrowerText);
        view.returnBookField.clear();
        view.focus = CounterFocus::ReturnBookField;
        view.returnConfirmEnabled = true;
        view.confirmItemVisible = true;
        OfferReturn(n, m_loan);
        StartPendingTimer();
        return;
    }
    if (state >= kLentAndReserved) {
        if (ShowMessageBox(kHandOverQuestion, kHandOverCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) ==
            plat::IDYES) {
            WriteLogLine(0, u"121", u"003", u"カウンター", u"コール");
            UnregisterMenu();
            if (hooks.handOver)
                hooks.handOver();
            // The full counter could not be started: the desk stays and stands in the register again.
            CurrentStart().registered =
                RegisterRunningMenu(TerminalEnv().terminalNumber, Identity().menuNumber, RegisterAdd) == 0;
        }
        view.returnInfo = u"処理を中止しました！//" + view.returnInfo;
        NoteReturnLine(n);
        view.returnBookField.clear();
        return;
    }
    view.returnInfo = u"未貸出の資料！//" + view.returnInfo;
    NoteReturnLine(n);
    view.returnBookField.clear();
    view.userField.clear();
}

bool CounterDesk::OpenBookScan(UnicodeString& field, int state, int finishType, int& result, UnicodeString& id,
                               const std::function<void(const UnicodeString&)>& reportUnprocessable)
{
    const UnicodeString code = field;
    m_keptScan.clear();
    const int page = finishType == 3 ? kPageReturn : kPageLending;
    const UnicodeString notTaken = ReturnPending() ? NotTakenNote(code, 1, page) : UnicodeString();
    processState = state;
    // What waits is recorded before the scan is taken: on the return page its
    // pending return, on the lending page a return that failed before.
    bool waits = !CommitPendingItem(finishType, notTaken);
    if (!waits && page == kPageLending && !notTaken.empty())
        waits = !FailedReturnTriedFirst(notTaken);
    if (ClassifyScan(code, 1, finishType, result, id))
        return true;
    if (waits) {
        // The waiting return keeps the return side, and the scan is not
        // taken, but never unseen: one that would be taken stays in its field
        // (the box named it); any other is told in a box, as the return line
        // is the waiting return's.
        if (!notTaken.empty()) {
            KeepScanOut(field, code,
                        page == kPageReturn ? CounterFocus::ReturnBookField : CounterFocus::LendingBookField);
        } else {
            ShowMessage(code + kUnprocessableCode);
            field.clear();
        }
        return true;
    }
    if (result < kScanBook || result > kScanGeneral) {
        reportUnprocessable(code + kUnprocessableCode);
        field.clear();
        return true;
    }
    return false;
}

bool CounterDesk::FailedReturnTriedFirst(UnicodeStringView notTaken)
{
    if (!ReturnRefused())
        return true;
    // The scan's own page stays in view; the return page shows what became of the return.
    const int page = view.shownPage;
    const CounterFocus focus = view.focus;
    const ReturnOutcome outcome = CommitWaitingReturn(notTaken);
    view.shownPage = page;
    view.focus = focus;
    if (outcome == ReturnOutcome::Waits)
        return false;
    returning.Clear();
    return true;
}

void CounterDesk::KeepScanOut(UnicodeString& field, const UnicodeString& code, CounterFocus focus)
{
    field = code;
    m_keptScan = code;
    processState = kStateReturning;
    view.focus = focus;
    view.selectFocusedText = true;
}

void CounterDesk::LendingBookEnter()
{
    UnicodeString id;
    int result = 0;
    if (OpenBookScan(view.lendingBookField, kStateBookScanned, 2, result, id,
                     [](const UnicodeString& message) { ShowMessage(message); }))
        return;
    if (result != kScanBook) {
        // The next user's page lists only their own loans.
        view.loans.clear();
        view.lendingBookField.clear();
        view.userField = id;
        const int state = LoadLendingUser(result, id, 1);
        if (state < 0) {
            view.userField.clear();
            return;
        }
        view.due = ShowDueDate(result);
        view.focus = CounterFocus::LendingBookField;
        processState = kStateUserSelected;
        if (state >= kUserInvalid)
            OpenNewUserPanel(result, id, state);
        return;
    }

    const int n = LoadScannedBook(id, kPageLending);
    if (n == 0)
        return;
    int state = ReadBookLendingRecord(n, m_loan);
    if (state < 0) {
        WriteLogLine(7, u"122", u"728", u"貸出データリードエラー", id + u"/" + plat::IntToStr(state));
        state = kAvailable;
    }
    if (state >= kLentAndReserved) {
        ShowMessage(kReservedCannotLend);
        CommitPendingItem(1);
        return;
    }
    if (state == kLent) {
        // The return from that borrower is recorded by the loan's write below.
        LoadLendingUser(KindOfUserNumber(m_loan.borrowerText), m_loan.borrowerText, 2);
        TakeLoanDates();
    }
    if (LoanPending())
        CommitLoan(0);
    StopPendingTimer();
    // The limit this loan reached stays in view until the next scan.
    const bool atLimit = view.loanLimitNotice;
    CommitPendingItem(2);
    view.loanLimitNotice = atLimit;
}

void CounterDesk::ReturnBookEnter()
{
    UnicodeString id;
    int result = 0;
    if (OpenBookScan(view.returnBookField, kStateReturning, 3, result, id,
                     [this](const UnicodeString& message) { view.returnInfo = message; }))
        return;
    if (result != kScanBook) {
        view.returnInfo.clear();
        view.returns.clear();
        view.returnBookField.clear();
        ShowPage(kPageLending, CounterFocus::LendingBookField);
        processState = kStateUserSelected;
        currentPage = kPageLending;
        view.lendingBookField.clear();
        view.userField = id;
        const int state = LoadLendingUser(result, id, 1);
        if (state < 0) {
            view.userField.clear();
            return;
        }
        view.due = ShowDueDate(result);
        view.lendingConfirmVisible = false;
        view.confirmItemVisible = false;
        if (state >= kUserInvalid)
            OpenNewUserPanel(result, id, state);
        return;
    }

    const int n = LoadScannedBook(id, kPageReturn);
    if (n == 0)
        return;
    const int state = ReadBookLendingRecord(n, m_loan);
    if (state == kLent) {
        TakeLoanDates();
        LoadReturnUser(KindOfUserNumber(m_loan.borrowerText), m_loan.borrowerText);
        // Offered for the loan read a moment ago: the writer judges it again
        // under its lock, and a return that fails waits for that loan alone.
        OfferReturn(n, m_loan);
        CommitReturnOf(n, 0, state, m_loan);
        return;
    }
    if (state >= kLentAndReserved) {
        NoteReturnLine(n);
        ShowMessage(kReservedCannotLend);
        CommitPendingItem(1);
        return;
    }
    view.returnInfo = u"未貸出の資料！//" + view.returnInfo;
    NoteReturnLine(n);
    view.returnBookField.clear();
}

void CounterDesk::ConfirmKey()
{
    view.loanLimitNotice = false;
    switch (processState) {
    case kStateUserSelected:
        StopPendingTimer();
        CommitPendingItem(1);
        ShowPage(kPageLending, CounterFocus::UserField);
        break;
    case kStateBookScanned:
        StopPendingTimer();
        CommitPendingItem(2);
        ShowPage(kPageLending, CounterFocus::LendingBookField);
        break;
    case kStateReturning:
        StopPendingTimer();
        CommitPendingItem(3);
        ShowPage(kPageReturn, CounterFocus::ReturnBookField);
        break;
    default: break;
    }
}

void CounterDesk::LendingConfirmClick()
{
    if (LoanPending())
        CommitLoan(0);
    StopPendingTimer();
    CommitPendingItem(1);
}

void CounterDesk::ReturnConfirmClick()
{
    CommitPendingItem(3);
}

void CounterDesk::FinishProcessing(int type)
{
    StopPendingTimer();
    view.loanLimitNotice = false;
    if (type == 9 || processState == kStateIdle) {
        if (hooks.closeDesk)
            hooks.closeDesk();
        return;
    }
    if (type == 0 || type == 1)
        view.due = ShowDueDate(1);
    if (processState == kStateUserSelected || type == 2) {
        lending.Clear();
        m_lendingUser = {};
        view.userOnLoanText.clear();
        view.lendingUserInfo.clear();
        view.userField.clear();
        ShowLendingPageAfresh(CounterFocus::UserField, kStateIdle);
        return;
    }
    if (processState == kStateBookScanned) {
        lending.ClearBook();
        ShowLendingPageAfresh(CounterFocus::LendingBookField, kStateUserSelected);
        return;
    }
    if (processState == kStateReturning) {
        returning.Clear();
        m_pendingReturn = 0;
        view.returnInfo.clear();
        view.returnConfirmEnabled = false;
        view.confirmItemVisible = false;
        view.returnBookField.clear();
        view.returns.clear();
        ShowPage(kPageReturn, CounterFocus::ReturnBookField);
        return;
    }
    if (hooks.closeDesk)
        hooks.closeDesk();
}

void CounterDesk::ShowLendingPageAfresh(CounterFocus focus, int nextState)
{
    view.bookInfo.clear();
    view.lendingBookField.clear();
    view.loans.clear();
    view.lendingConfirmVisible = false;
    view.confirmItemVisible = false;
    ShowPage(kPageLending, focus);
    processState = nextState;
}

void CounterDesk::TabChanged(int newPage)
{
    // A return that could not be recorded keeps the desk at it on the return
    // page (KeepReturnWaiting), so F5 and the time-out try it again: a change
    // away from that page does not happen.
    if (!CommitPendingItem(currentPage + 10)) {
        currentPage = kPageReturn;
        ShowPage(kPageReturn, CounterFocus::ReturnBookField);
        return;
    }
    processState = kStateIdle;
    currentPage = newPage;
    const bool waits = !CommitPendingItem(newPage + 10);
    view.loans.clear();
    view.returns.clear();
    view.shownPage = newPage;
    if (newPage == kPageLending && !waits)
        LetGoUserOfEmptyField();
}

void CounterDesk::LetGoUserOfEmptyField()
{
    // A lending page shown again with its user field empty (a return begun
    // there emptied it) no longer shows the last user, so the next scan does
    // not seem to go to them. A pending loan keeps its user until it is recorded.
    if (!view.userField.empty() || LoanPending())
        return;
    CommitPendingItem(1);
    view.loans.clear();
}

void CounterDesk::PageKey(int page)
{
    if (page == kPageLending)
        LetGoUserOfEmptyField();
    currentPage = page;
    CounterFocus focus = CounterFocus::ReservationUserField;
    if (page == kPageLending)
        focus = lending.userId.empty() ? CounterFocus::UserField : CounterFocus::LendingBookField;
    else if (page == kPageReturn)
        focus = CounterFocus::ReturnBookField;
    ShowPage(page, focus);
}

void CounterDesk::TimerTick()
{
    if (tickLimit == 0) {
        timerEnabled = false;
        return;
    }
    ++tickCount;
    spinnerIndex = (spinnerIndex + 1) % 4;
    view.timerText = UnicodeString(1, kSpinner[spinnerIndex]) + plat::IntToStr(tickLimit - tickCount);
    if (tickCount < tickLimit)
        return;

    StopPendingTimer();
    view.loanLimitNotice = false;
    switch (processState) {
    case kStateUserSelected:
        WriteLogLine(6, u"126", u"619", u"タイムオーバー", u"1");
        CommitPendingItem(1);
        ShowPage(kPageLending, CounterFocus::UserField);
        break;
    case kStateBookScanned:
        WriteLogLine(6, u"127", u"619", u"タイムオーバー", u"1");
        if (LoanPending())
            CommitLoan(0);
        CommitPendingItem(1);
        ShowPage(kPageLending, CounterFocus::UserField);
        break;
    case kStateReturning:
        WriteLogLine(6, u"128", u"619", u"タイムオーバー", u"2");
        // One that fails again waits for the next try, the timer's too.
        if (ReturnPending())
            CommitWaitingReturn();
        // A scan a refusal kept out stays for the staff to take.
        if (view.returnBookField != m_keptScan)
            view.returnBookField.clear();
        ShowPage(kPageReturn, CounterFocus::ReturnBookField);
        break;
    default: break;
    }
}

void CounterDesk::CancelTickedLines(std::vector<ProcessedLine>& lines, int type, bool keepLoanNotice,
                                    const std::function<void(int n, int kind, const UnicodeString& user)>& undo)
{
    const WorkSide savedLending = lending;
    const WorkSide savedReturning = returning;
    const UserLendingValues savedUser = m_lendingUser;
    const UnicodeString savedTitle = m_returnTitle;
    const UnicodeString savedOnLoan = view.userOnLoanText;
    const bool savedNotice = view.loanLimitNotice;
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (!lines[i].ticked)
            continue;
        UnicodeString user, accession;
        const bool parsed = LineNumbers(lines[i].text, user, accession);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        if (!parsed)
            continue;
        const int n = plat::LeadingInt(accession);
        if (LoadBook(n, type) < 0)
            continue;
        const int kind = KindOfUserNumber(user);
        if (kind == 0)
            continue;
        undo(n, kind, user);
        lending = savedLending;
        returning = savedReturning;
    }
    lending = savedLending;
    returning = savedReturning;
    m_lendingUser = savedUser;
    m_returnTitle = savedTitle;
    if (keepLoanNotice) {
        view.userOnLoanText = savedOnLoan;
        view.loanLimitNotice = savedNotice;
    }
    lines.clear();
    StopPendingTimer();
}

void CounterDesk::CancelTickedLoans()
{
    CancelTickedLines(view.loans, 8, false, [this](int n, int kind, const UnicodeString& user) {
        // Returned or lent on by another desk since: that state is not this line's to undo.
        LoanValues now;
        const int state = ReadBookLendingRecord(n, now);
        if ((state != kLent && state != kLentAndReserved) || now.borrowerText != user)
            return;
        LoadLendingUser(kind, user, 8);
        CommitReturnOf(n, 8, state, now);
    });
    view.lendingBookField.clear();
    view.focus = CounterFocus::LendingBookField;
}

void CounterDesk::CancelTickedReturns()
{
    CancelTickedLines(view.returns, 9, true, [this](int n, int kind, const UnicodeString& user) {
        // Lent again by another desk since: the book is not taken from its new borrower.
        LoanValues now;
        const int state = ReadBookLendingRecord(n, now);
        if (state != kAvailable && state != kReservedNotLent)
            return;
        if (LoadLendingUser(kind, user, 9) >= 0)
            CommitLoan(1);
    });
    view.returnBookField.clear();
    view.focus = CounterFocus::ReturnBookField;
}

void CounterDesk::TickAll(int page)
{
    auto& lines = page == kPageReturn ? view.returns : view.loans;
    for (ProcessedLine& line : lines)
        line.ticked = true;
    view.focus = page == kPageReturn ? CounterFocus::ReturnCancelButton : CounterFocus::LendingCancelButton;
}

void CounterDesk::RecordPendingAtClose()
{
    if (LoanPending())
        CommitLoan(0);
    m_closing = true;
    if (ReturnPending())
        CommitWaitingReturn();
    m_closing = false;
}

namespace {
// A book just registered has no copy numbers yet.
void TakeRegisteredBook(WorkSide& side, int n, UnicodeStringView classText, int classCode)
{
    side.ClearBook();
    side.accession = SixDigits(n);
    side.classification = UnicodeString(classText);
    side.classGroup = classCode;
    side.copyGroupText = u"0";
    side.copyNumberText = u"0";
}
} // namespace

void CounterDesk::MakeRegisteredLoanPending(int n, UnicodeStringView title, UnicodeStringView classText, int classCode)
{
    TakeRegisteredBook(lending, n, classText, classCode);
    view.bookInfo = lending.accession + u"//" + UnicodeString(title) + u"/" + UnicodeString(classText);
    view.lendingConfirmVisible = true;
    view.confirmItemVisible = false;
    view.lendingBookField.clear();
    view.focus = CounterFocus::LendingBookField;
    StartPendingTimer();
}

void CounterDesk::ReturnRegisteredBook(int n, UnicodeStringView title, UnicodeStringView classText, int classCode)
{
    TakeRegisteredBook(returning, n, classText, classCode);
    view.returnInfo = UnicodeString(title) + u"//," + returning.userId + u"," + returning.accession;
    // A record that was not cleared waits like any failed return.
    CommitReturn(n, 0);
    view.returnBookField.clear();
    view.focus = CounterFocus::ReturnBookField;
    StartPendingTimer();
}

} // namespace sx::desk
