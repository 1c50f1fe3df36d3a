#include "desk/CounterDesk.h"

#include <cerrno>
#include <cstdint>

#include "catalogue/BibRecordText.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "desk/BarcodeClassification.h"
#include "lending/BookLoanRecords.h"
#include "lending/ClassDisplayMode.h"
#include "lending/CommitMends.h"
#include "lending/DeskCatalogue.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "platform/FileIO.h"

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

// Why a user file that is there could not be read, as a line of the box ("" for bad data).
UnicodeString UnreadableReason(int state)
{
    const int err = DeskLending().lastFileError;
    if (state != kUserUnreadable || err == 0)
        return {};
    return u"\n" + FileErrorReason(err) + (ShareUnreachable(err) ? u"（共有フォルダーに接続できません）" : u"");
}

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

} // namespace

UnicodeString HoldingsUnreadText(int n, int holdings, int err, bool readWhole)
{
    const UnicodeString znum = u"znum=" + plat::IntToStr(n);
    // A record that reads and does not decode (short, another number) is bad data.
    if (holdings != -1 || (err == 0 && !readWhole))
        return kHoldingsBad + plat::IntToStr(n);
    if (ShareUnreachable(err))
        return LostShareText(SixDigits(n) + u"の蔵書管理データを読み取れません。" + znum, err);
    if (err != 0)
        return u"蔵書管理データを読み取れません！" + znum + u"\n" + FileErrorReason(err);
    // It reads whole now: the failure was for a moment (a share back meanwhile).
    return u"蔵書管理データを読み取れませんでした！" + znum + u"\nもう一度読み取って下さい。";
}

namespace {

// Why a holdings record could not be read: its file is read again for the
// error (the record layer gives its result, not the errno behind it).
UnicodeString HoldingsUnreadBox(int n, int holdings)
{
    if (holdings != -1 || n < 1)
        return HoldingsUnreadText(n, holdings, 0, false);
    std::string bytes;
    const int err = plat::ReadAt(HoldingsFilePath(RecordFileNumber(n)),
                                 static_cast<std::int64_t>(RecordSlot(n)) * kHoldingsRecordBytes, kHoldingsRecordBytes,
                                 bytes);
    return HoldingsUnreadText(n, holdings, err, bytes.size() == kHoldingsRecordBytes);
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
        ShowMessage(UnicodeString(kUserDataBadLending) + UnreadableReason(state));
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
            // What a commit of this desk left to mend is mended first, once the
            // share answers: the count shown is the records'.
            MendNoted();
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
    const int holdings = sx::lending::ReadHoldingsRecord(n);
    if (holdings < 0) {
        ShowMessage(HoldingsUnreadBox(n, holdings));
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
        // A file the share did not answer for is no bad data: the reason goes with the box.
        ShowMessage(UnicodeString(kUserDataBadReturn) + UnreadableReason(state));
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
    CommitLines lines;
    lines.grade = lending.grade;
    lines.classNumber = lending.classNumber;
    lines.classGroup = lending.classGroup;
    lines.returnGroup = lending.classGroup;
    lines.known = true;
    lines.statistics = flag == 0;
    const LoanCommitResult r = RecordLoan(n, kind, userId, lending.copyGroup, lending.copyNumber, lines);
    for (const LoanCommitResult::Closed& closed : r.closed)
        ReturnFromPreviousBorrower(closed);
    // A return of this book that waits here is over once the book is taken
    // from its borrower or lent on: recorded later, it would take the book
    // from whoever holds it now.
    const bool loanWritten = BookLendingRecordWritten(r.written) && r.written != kLoanRecordWasNotLent;
    if (n == m_waiting.Book() && (loanWritten || !r.closed.empty()))
        m_waiting.EndByLoan();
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
        else if (r.refused.Refused() || r.written != kLoanRecordLockFileError)
            // The refused lock with its holder, the lock file not made, the
            // lost share, a write the share did not answer: in words.
            ShowMessage(RecordFaultText(u"貸出", n, r.written, r.refused, r.recordError));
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

int CounterDesk::ReadLoanForReturn(int n, OfferedLoan& offered)
{
    // Marked first: an event of the book appended after the read cannot fall before the mark.
    offered.since = MarkLendingHistory();
    return ReadBookLendingRecord(n, offered.loan);
}

int CounterDesk::CommitReturn(int n, int flag)
{
    OfferedLoan offered;
    const int state = ReadLoanForReturn(n, offered);
    if (state == -2) {
        // A record that is there and cannot be read is no book on the shelf.
        ShowMessage(RecordFaultText(u"返却", n, kLoanRecordUnread, {}, DeskLending().lastFileError));
        return -1;
    }
    if (state == kLent) {
        if (flag != 0) {
            const ReturnWrite w = WriteReturn(n, offered, false);
            if (w.Written())
                ReportReturnWritten(w);
            else if (!w.Ended())
                ShowMessage(WaitingReturn::FaultText(n, w.r));
            return w.Written() || w.Ended() ? 0 : -1;
        }
        m_waiting.Offer(n, offered);
        return m_waiting.Try(WaitingRoad::ReturnSide) == WaitingReturn::Outcome::Waits ? -1 : 0;
    }
    if (flag == 0) {
        view.returnInfo = (state == kLentAndReserved || state == kReservedNotLent ? u"予約がある資料です。//"
                                                                                  : u"未貸出の資料です。//") +
                          view.returnInfo;
        NoteReturnLine(n);
        ShowPage(kPageReturn, CounterFocus::ReturnBookField);
    }
    return 0;
}

bool CounterDesk::ReturnWrite::Written() const
{
    return r.written == kLoanRecordWritten || r.written == kLoanRecordReserved;
}

bool CounterDesk::ReturnWrite::Ended() const
{
    return r.written == kLoanRecordWasNotLent || r.written == kReturnOfAnotherLoan;
}

CounterDesk::ReturnWrite CounterDesk::WriteReturn(int n, const OfferedLoan& offered, bool readFirst)
{
    ReturnWrite w;
    w.accession = returning.accession.empty() ? SixDigits(n) : returning.accession;
    // A return of this book whose record's answer was lost is judged by the
    // record first: still unknown, it waits; standing, it is this return,
    // its lines written by the settling.
    UnknownOutcome unknown;
    if (const Settled settled = SettleUnknownOutcomes(n, &unknown); settled == Settled::Unknown) {
        w.r.written = kLoanRecordUnanswered;
        w.r.recordError = ShareNotAnswering();
        return w;
    } else if (settled == Settled::Stood && unknown.event == 0 && unknown.user == offered.loan.borrowerText &&
               unknown.loanDate == offered.loan.loanDate) {
        MendNoted();
        TakeStoodOutcome(n, unknown);
        w.r.written = kLoanRecordWritten;
        w.r.closed = offered.loan;
        ClearReturnLineOf(n);
        return w;
    }
    bool judged = false;
    if (readFirst) {
        // Tried again: a loan ended meanwhile is told without a wait for the lock.
        LoanValues now;
        const int state = ReadBookLendingRecord(n, now);
        judged = true;
        if (state < 0)
            w.r.written = kLoanRecordUnread;
        else if (state == kAvailable || state == kReservedNotLent)
            w.r.written = kLoanRecordWasNotLent;
        else if (!StillOfferedLoan(n, now, offered))
            w.r.written = kReturnOfAnotherLoan;
        else
            judged = false;
    }
    // The loan offered is the one returned: another terminal's loan of the
    // book since (the book back on the shelf and lent again) is not taken back.
    CommitLines lines;
    lines.grade = returning.grade;
    lines.classNumber = returning.classNumber;
    lines.classGroup = returning.classGroup;
    lines.known = true;
    if (!judged)
        w.r = RecordReturn(n, nullptr, &offered, lines);
    if (w.Ended())
        return w;
    if (!w.Written()) {
        WriteLogLine(9, kPlaceReturnNotWritten, u"905", u"返却記録エラー",
                     SixDigits(n) + u"/" + plat::IntToStr(w.r.written));
        return w;
    }
    if (AppendLendingLogs(0, w.accession, offered.loan.borrowerText, Today().dayIndex, returning.classGroup,
                          returning.grade, returning.classNumber) != 0)
        w.failed.push_back(u"返却履歴");
    NameCountsNotWritten(w.r.counterResult, w.r.countResult, true, w.failed);
    ClearReturnLineOf(n);
    return w;
}

void CounterDesk::ReportReturnWritten(const ReturnWrite& w)
{
    ReportPartsNotWritten(u"返却", w.failed, w.r.refusedLocks, kPlaceFollowUpFailed);
    if (w.r.written == kLoanRecordReserved) {
        WriteLogLine(6, kPlaceReservedReturn, u"620", u"予約資料の返却", w.accession);
        ShowMessage(kReservedAfterWrite);
    }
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
        const WaitingReturn::Outcome outcome = m_waiting.Try(WaitingRoad::ReturnSide, notTaken);
        if (outcome == WaitingReturn::Outcome::Waits)
            return false;
        // A return that ended without a write keeps its line: it says why.
        if (outcome != WaitingReturn::Outcome::Ended)
            view.returnInfo.clear();
        view.returnConfirmEnabled = false;
        returning.Clear();
    }
    // F5 still records a return that waits.
    view.confirmItemVisible = ReturnPending();
    return true;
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
    const WaitingReturn::Input input(m_waiting);
    const UnicodeString code = view.userField;
    m_waiting.NewScan();
    std::vector<ProcessedLine> loans;
    loans.swap(view.loans);
    processState = kStateUserSelected;
    UnicodeString id;
    const int result = ClassifyBarcode(code, 0, id);
    // The close records what waits, once.
    if (result == kScanCommand9) {
        FinishProcessing(9);
        return;
    }
    if (result == kScanBook) {
        ReturnBegunInUserField(code, id);
        return;
    }
    // A return that failed before is tried first, as by every scan; while it
    // still fails, the scan is not taken (the finish code neither).
    if (!FailedReturnTriedFirst(m_waiting.Refused() ? WaitingReturn::NotTakenNote(code, 0, kPageLending)
                                                    : UnicodeString())) {
        view.loans.swap(loans);
        m_waiting.KeepScanOut(view.userField, code, 0, CounterFocus::UserField);
        return;
    }
    if (result == kScanCommand8) {
        FinishProcessing(1);
        return;
    }
    if (result < kScanBook || result > kScanGeneral) {
        ShowMessage(code + kUnprocessableCode);
        view.userField.clear();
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
}

bool CounterDesk::ReturnScanSettled(int n)
{
    if (UnknownOutcome unknown; SettleUnknownOutcomes(n, &unknown) == Settled::Unknown) {
        ShowMessage(UnknownOutcomeText(unknown, ShareNotAnswering()));
        view.returnInfo.clear();
        return true;
    }
    MendNoted();
    if (UnknownOutcome stood; TakeStoodOutcome(n, stood) && stood.event == 0) {
        // The return stood: the scan is answered as the return recorded.
        LoadReturnUser(KindOfUserNumber(stood.user), stood.user);
        view.returns.push_back({view.returnInfo, false});
        view.returnInfo.clear();
        return true;
    }
    return false;
}

void CounterDesk::ReturnBegunInUserField(const UnicodeString& code, const UnicodeString& accession)
{
    if (LoanPending())
        CommitLoan(0);
    view.loans.clear();
    // A return still waiting is recorded first, as the next scan on the
    // return page records it; one that cannot be keeps the return side, and
    // this book's return is not begun: its code stays in the user field.
    if (!CommitPendingItem(3, ReturnPending() ? WaitingReturn::NotTakenNote(code, 0, kPageReturn) : UnicodeString())) {
        m_waiting.KeepScanOut(view.userField, code, 0, CounterFocus::UserField);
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
    if (ReturnScanSettled(n)) {
        view.returnBookField.clear();
        return;
    }
    OfferedLoan offered;
    int state = ReadLoanForReturn(n, offered);
    m_loan = offered.loan;
    if (state < 0) {
        WriteLogLine(7, u"120", u"707", u"貸出データリードエラー", accession + u"/" + plat::IntToStr(state));
        // A record that is there and cannot be read is no book on the shelf.
        if (state == -2) {
            ShowMessage(RecordFaultText(u"返却", n, kLoanRecordUnread, {}, DeskLending().lastFileError));
            view.returnBookField.clear();
            return;
        }
        state = kAvailable;
    }
    if (state == kLent) {
        TakeLoanDates();
        LoadReturnUser(KindOfUserNumber(m_loan.borrowerText), m_loan.borrowerText);
        view.returnBookField.clear();
        view.focus = CounterFocus::ReturnBookField;
        view.returnConfirmEnabled = true;
        view.confirmItemVisible = true;
        m_waiting.Offer(n, offered);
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
    m_waiting.NewScan();
    const int page = finishType == 3 ? kPageReturn : kPageLending;
    processState = state;
    // A pending loan is recorded before the scan is taken.
    if (page == kPageLending)
        CommitPendingItem(2);
    result = ClassifyBarcode(code, 1, id);
    // The close records what waits, once.
    if (result == kScanCommand9) {
        FinishProcessing(9);
        return true;
    }
    // What waits is recorded before the scan is taken, the finish code's too:
    // on the return page its pending return, on the lending page a return
    // that failed before.
    const UnicodeString notTaken = ReturnPending() ? WaitingReturn::NotTakenNote(code, 1, page) : UnicodeString();
    const bool waits = page == kPageReturn ? !CommitPendingItem(3, notTaken) : !FailedReturnTriedFirst(notTaken);
    if (waits) {
        // The waiting return keeps the return side, and the scan is not
        // taken, but never unseen: the box named it, and one that could be
        // taken stays in its field.
        m_waiting.KeepScanOut(field, code, 1,
                              page == kPageReturn ? CounterFocus::ReturnBookField : CounterFocus::LendingBookField);
        return true;
    }
    if (result == kScanCommand8) {
        FinishProcessing(finishType);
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
    const WaitingReturn::Outcome outcome = m_waiting.Try(WaitingRoad::LendingSide, notTaken);
    view.shownPage = page;
    view.focus = focus;
    if (outcome == WaitingReturn::Outcome::Waits)
        return false;
    returning.Clear();
    return true;
}

void CounterDesk::LendingBookEnter()
{
    const WaitingReturn::Input input(m_waiting);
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
    // A loan or return of this book whose record's answer was lost: its
    // record decides now, and while it cannot be read the scan is not taken.
    if (UnknownOutcome unknown; SettleUnknownOutcomes(n, &unknown) == Settled::Unknown) {
        ShowMessage(UnknownOutcomeText(unknown, ShareNotAnswering()));
        view.bookInfo.clear();
        lending.ClearBook();
        return;
    }
    MendNoted();
    if (UnknownOutcome stood; TakeStoodOutcome(n, stood) && stood.event == 1 && stood.user == lending.userId) {
        // The loan stood: the scan is answered as the loan recorded.
        StopPendingTimer();
        view.loans.push_back({view.bookInfo + u"," + lending.userId + u"," + lending.accession, false});
        UpdateUserRemainingCount(lending.userKind, lending.userId, 2);
        view.userOnLoanText = plat::IntToStr(DeskLending().shown.userOnLoan);
        ShowLoanLimit(lending.userKind);
        view.bookInfo.clear();
        lending.ClearBook();
        return;
    }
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
    const WaitingReturn::Input input(m_waiting);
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
    if (ReturnScanSettled(n))
        return;
    OfferedLoan offered;
    const int state = ReadLoanForReturn(n, offered);
    m_loan = offered.loan;
    if (state == -2) {
        // A record that is there and cannot be read is no book on the shelf.
        ShowMessage(RecordFaultText(u"返却", n, kLoanRecordUnread, {}, DeskLending().lastFileError));
        view.returnInfo.clear();
        view.returnBookField.clear();
        return;
    }
    if (state == kLent) {
        TakeLoanDates();
        LoadReturnUser(KindOfUserNumber(m_loan.borrowerText), m_loan.borrowerText);
        // Offered for the loan read a moment ago: the writer judges it again
        // under its lock, and a return that fails waits for that loan alone.
        m_waiting.Offer(n, offered);
        m_waiting.Try(WaitingRoad::ReturnSide);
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

void CounterDesk::ReservationEnter(int state)
{
    const WaitingReturn::Input input(m_waiting);
    processState = state;
}

void CounterDesk::ConfirmKey()
{
    const WaitingReturn::Input input(m_waiting);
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
    const WaitingReturn::Input input(m_waiting);
    if (LoanPending())
        CommitLoan(0);
    StopPendingTimer();
    CommitPendingItem(1);
}

void CounterDesk::ReturnConfirmClick()
{
    const WaitingReturn::Input input(m_waiting);
    CommitPendingItem(3);
}

void CounterDesk::FinishKey()
{
    const WaitingReturn::Input input(m_waiting);
    FinishProcessing(0);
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
        // The return page is cleared; a return that waits is dropped, and told.
        m_waiting.Drop();
        returning.Clear();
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
    const WaitingReturn::Input input(m_waiting);
    // A return that could not be recorded keeps the desk at it on the return
    // page, so F5 and the time-out try it again: a change away from that
    // page does not happen.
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
    const WaitingReturn::Input input(m_waiting);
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
    const WaitingReturn::Input input(m_waiting);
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
        // One that fails again waits the whole setting for the next try.
        m_waiting.Try(WaitingRoad::Timer);
        // A scan a refusal kept out stays for the staff to take.
        if (view.returnBookField != m_waiting.KeptScan())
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
    const WaitingReturn::Input input(m_waiting);
    CancelTickedLines(view.loans, 8, false, [this](int n, int kind, const UnicodeString& user) {
        // Returned or lent on by another desk since: that state is not this line's to undo.
        OfferedLoan now;
        const int state = ReadLoanForReturn(n, now);
        if ((state != kLent && state != kLentAndReserved) || now.loan.borrowerText != user)
            return;
        LoadLendingUser(kind, user, 8);
        const ReturnWrite w = WriteReturn(n, now, false);
        if (w.Written())
            ReportReturnWritten(w);
        else if (!w.Ended())
            ShowMessage(WaitingReturn::FaultText(n, w.r));
    });
    view.lendingBookField.clear();
    view.focus = CounterFocus::LendingBookField;
}

void CounterDesk::CancelTickedReturns()
{
    const WaitingReturn::Input input(m_waiting);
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
    const WaitingReturn::Input input(m_waiting);
    auto& lines = page == kPageReturn ? view.returns : view.loans;
    for (ProcessedLine& line : lines)
        line.ticked = true;
    view.focus = page == kPageReturn ? CounterFocus::ReturnCancelButton : CounterFocus::LendingCancelButton;
}

void CounterDesk::RecordPendingAtClose()
{
    if (LoanPending())
        CommitLoan(0);
    m_waiting.Try(WaitingRoad::Close);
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
    const WaitingReturn::Input input(m_waiting);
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
    const WaitingReturn::Input input(m_waiting);
    TakeRegisteredBook(returning, n, classText, classCode);
    view.returnInfo = UnicodeString(title) + u"//," + returning.userId + u"," + returning.accession;
    // A record that was not cleared waits like any failed return.
    CommitReturn(n, 0);
    view.returnBookField.clear();
    view.focus = CounterFocus::ReturnBookField;
    StartPendingTimer();
}

} // namespace sx::desk
