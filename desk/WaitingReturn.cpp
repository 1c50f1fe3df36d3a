#include "desk/WaitingReturn.h"

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "desk/BarcodeClassification.h"
#include "desk/CounterDesk.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "platform/FileIO.h"

using namespace sx::lending;

namespace sx::desk {

namespace {

// A return the desk could not record and could not tell in a box: the day
// log names it (book, borrower and the box's words).
constexpr const char16_t* kPlaceReturnNotTold = u"156";

UnicodeString SixDigits(int n)
{
    return plat::IntToStrZ(n, 6);
}

UnicodeString OneLine(UnicodeStringView text)
{
    UnicodeString out(text);
    for (char16_t& ch : out)
        if (ch == u'\n')
            ch = u' ';
    return out;
}

} // namespace

void WaitingReturn::Offer(int n, const OfferedLoan& loan)
{
    Clear();
    m_book = n;
    m_loan = loan;
    // A renewal at another PC goes into the history of the loan's day, which
    // may be another month's than this desk's (a desk run into a new month,
    // a loan of a PC started in another): its tries judge by that history.
    m_loan.since = MarkLoanDayHistory(loan.loan.loanDate, loan.since);
    m_side = m_desk.returning;
    m_line = m_desk.view.returnInfo;
}

void WaitingReturn::Clear()
{
    m_book = 0;
    m_loan = {};
    m_side = {};
    m_line.clear();
    m_tried = false;
    m_refused = false;
    m_fault.clear();
    m_shownFault.clear();
    ++m_generation;
}

WaitingReturn::Outcome WaitingReturn::Try(WaitingRoad road, UnicodeStringView notTaken)
{
    if (!Waits() || (road == WaitingRoad::LendingSide && !m_refused))
        return Outcome::None;
    if (m_trying) {
        // Only a close comes in under a box of a try (a termination signal
        // answered there): that try was the close's one.
        if (road != WaitingRoad::Close)
            return Outcome::Waits;
        EndAtClose(m_fault);
        return Outcome::Ended;
    }
    // After a termination signal the close follows at once, and its try is
    // the only one left: no other input waits for the lock before it.
    if (road != WaitingRoad::Close && Unattended())
        return Outcome::Waits;
    m_trying = true;
    const int generation = m_generation;
    Outcome outcome = Attempt(road, notTaken);
    m_trying = false;
    // A close under the box of a refusal ended the return meanwhile. One
    // ended at a termination signal (Refuse) takes no input: the close follows.
    if (outcome == Outcome::Waits && m_generation != generation && !Unattended())
        outcome = Outcome::Ended;
    return outcome;
}

WaitingReturn::Outcome WaitingReturn::Attempt(WaitingRoad road, UnicodeStringView notTaken)
{
    CounterDesk& desk = m_desk;
    const int n = m_book;
    // Its values as offered: a book still lent scanned on the lending page
    // since loaded its borrower into the return side.
    desk.returning = m_side;
    const CounterDesk::ReturnWrite w = desk.WriteReturn(n, m_loan, m_tried);
    m_tried = true;
    if (w.Ended())
        return EndUnrecorded(w.r.written == kReturnOfAnotherLoan ? kWaitingReturnLentAgain : kWaitingReturnReturned);
    if (!w.Written())
        return Refuse(road, FaultText(n, w.r), notTaken);
    const UnicodeString line = m_line;
    Clear();
    desk.view.returns.push_back({line, false});
    desk.view.returnInfo.clear();
    desk.view.returnConfirmEnabled = false;
    desk.view.confirmItemVisible = false;
    desk.view.statusText.clear();
    desk.ShowPage(kPageReturn, CounterFocus::ReturnBookField);
    desk.ReportReturnWritten(w);
    return Outcome::Recorded;
}

WaitingReturn::Outcome WaitingReturn::Refuse(WaitingRoad road, const UnicodeString& fault, UnicodeStringView notTaken)
{
    m_fault = fault;
    if (road == WaitingRoad::Close) {
        EndAtClose(fault);
        return Outcome::Ended;
    }
    // A termination signal came during this try (inside its lock wait): the
    // close follows, and no try after this one could record the return in
    // time. This was the last: told once as not recorded, with no retry to
    // promise, and the close finds nothing left to try.
    if (Unattended()) {
        EndAtClose(fault, notTaken);
        return Outcome::Waits;
    }
    CounterDesk& desk = m_desk;
    m_refused = true;
    desk.processState = kStateReturning;
    desk.view.returnConfirmEnabled = true;
    desk.view.confirmItemVisible = true;
    desk.view.statusText = SixDigits(m_book) + u"の返却は保留されています：" + OneLine(fault);
    // The next time-out waits the whole setting again.
    desk.StartPendingTimer();
    // The time-out does not show again the fault last shown: the status line
    // keeps it. A try of the staff's own is answered each time.
    if (road == WaitingRoad::Timer && fault == m_shownFault)
        return Outcome::Waits;
    m_shownFault = fault;
    UnicodeString text = fault + u"\nこの返却は保留されています。処理確定（F5）";
    if (desk.tickLimit > 0)
        text += u"、タイマーの時間切れ";
    text += u"、タブの切り替え、次の読み取りで、もう一度記録します。";
    if (!notTaken.empty())
        text += u"\n" + UnicodeString(notTaken);
    Tell(text);
    return Outcome::Waits;
}

WaitingReturn::Outcome WaitingReturn::EndUnrecorded(UnicodeStringView reason)
{
    CounterDesk& desk = m_desk;
    const int n = m_book;
    const UnicodeString user = m_side.userId;
    const UnicodeString line = m_line;
    Clear();
    desk.view.returnInfo = UnicodeString(reason) + u"//" + line;
    desk.view.returnConfirmEnabled = false;
    desk.view.confirmItemVisible = false;
    desk.view.statusText = SixDigits(n) + u"：" + UnicodeString(reason);
    desk.NoteReturnLine(n);
    desk.ShowPage(kPageReturn, CounterFocus::ReturnBookField);
    // Told in a box as well: the scan, the tab change or the close that tried
    // it leaves the line unseen.
    Tell(SixDigits(n) + u"：" + UnicodeString(reason), n, user);
    return Outcome::Ended;
}

void WaitingReturn::EndAtClose(UnicodeString fault, UnicodeStringView notTaken)
{
    // A copy: it may be m_fault, which Clear empties.
    const int n = m_book;
    const UnicodeString user = m_side.userId;
    const UnicodeString borrower = m_loan.loan.borrowerText.empty() ? user : m_loan.loan.borrowerText;
    UnicodeString text = fault + u"\n" + NotRecordedAtCloseText(n, borrower);
    if (!notTaken.empty())
        text += u"\n" + UnicodeString(notTaken);
    Clear();
    m_desk.view.statusText = SixDigits(n) + u"の返却は記録されていません。";
    // No later try to promise.
    Tell(text, n, user);
}

UnicodeString WaitingReturn::NotRecordedAtCloseText(int n, UnicodeStringView borrower)
{
    return SixDigits(n) + u"の返却は記録されていません。資料は利用者" + UnicodeString(borrower) +
           u"に貸し出されたままです。このメニューを起動し直してから、もう一度読み取って下さい。";
}

void WaitingReturn::Drop()
{
    if (!Waits())
        return;
    const int n = m_book;
    const UnicodeString user = m_side.userId;
    Clear();
    m_desk.view.statusText = SixDigits(n) + u"の返却は記録されていません（処理終了で取り消しました）。";
    Tell(SixDigits(n) + u"の返却は記録されていません。\n処理終了（F8）で、保留していた返却を取り消しました。資料は利用者" +
             user + u"に貸し出されたままです。返却するには、もう一度読み取って下さい。",
         n, user);
}

void WaitingReturn::EndByLoan()
{
    Clear();
    CounterDesk& desk = m_desk;
    desk.view.returnInfo.clear();
    desk.view.returnConfirmEnabled = false;
    desk.view.confirmItemVisible = false;
    desk.view.statusText.clear();
    desk.returning.Clear();
}

void WaitingReturn::KeepScanOut(UnicodeString& field, const UnicodeString& code, int fieldIndex, CounterFocus focus)
{
    m_desk.processState = kStateReturning;
    m_desk.view.focus = focus;
    const int result =
        ClassifyScan(code, CurrentDeskBarcodeReading(fieldIndex == 0 ? kDeskUserField : kDeskBookField)).result;
    // An unprocessable code was told in the box: nothing is left to take later.
    if ((result < kScanBook || result > kScanGeneral) && result != kScanCommand8) {
        field.clear();
        return;
    }
    field = code;
    m_keptScan = code;
    m_desk.view.selectFocusedText = true;
}

void WaitingReturn::Settle()
{
    if (!Refused())
        return;
    CounterDesk& desk = m_desk;
    desk.processState = kStateReturning;
    desk.view.returnConfirmEnabled = true;
    desk.view.confirmItemVisible = true;
    if (!desk.timerEnabled)
        desk.StartPendingTimer();
}

bool WaitingReturn::Unattended() const
{
    return m_desk.hooks.unattended && m_desk.hooks.unattended();
}

void WaitingReturn::Tell(const UnicodeString& text, int n, const UnicodeString& user) const
{
    if (!Unattended()) {
        ShowMessage(text);
        return;
    }
    const int book = n > 0 ? n : m_book;
    WriteLogLine(9, kPlaceReturnNotTold, u"905", u"返却未記録",
                 SixDigits(book) + u"/" + (n > 0 ? user : m_side.userId) + u"/" + OneLine(text));
}

UnicodeString WaitingReturn::FaultText(int n, const ReturnCommitResult& r)
{
    // The refused lock with its holder, the lock file not made, the lost
    // share and a write the share did not answer, in words.
    return RecordFaultText(u"返却", n, r.written, r.refused, r.recordError);
}

UnicodeString WaitingReturn::NotTakenNote(UnicodeStringView code, int field, int page)
{
    const ScanClassification c =
        ClassifyScan(code, CurrentDeskBarcodeReading(field == 0 ? kDeskUserField : kDeskBookField));
    if (c.result == kScanBook)
        return c.itemResultId + (page == kPageReturn ? u"の返却" : u"の貸出") +
               u"は処理されていません。もう一度読み取って下さい。";
    if (c.result >= kScanPupil && c.result <= kScanGeneral)
        return u"利用者" + c.itemResultId + u"は処理されていません。もう一度読み取って下さい。";
    if (c.result == kScanCommand8)
        return u"処理終了のコードは処理されていません。もう一度読み取って下さい。";
    if (c.result == kScanCommand9)
        return {};
    return UnicodeString(code) + kUnprocessableCode;
}

} // namespace sx::desk
