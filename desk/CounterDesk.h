#pragma once
// The circulation window's flow, without a window: what the scan fields do,
// the processing state, the three things that wait before they are recorded,
// the pending timer, confirm and finish, page changes and the processed
// lists with their cancelling; and the recording of a loan and a return in
// its fixed order. The form copies its fields into `view` before a handler
// and shows `view` afterwards; everything the window must do beyond showing
// (open a panel, close, hand over) goes through `hooks`.
#include <functional>
#include <vector>
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LoanCommit.h"
#include "lending/ReturnCalendar.h"
#include "lending/UserLookup.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

enum CounterPage : int { kPageLending = 1, kPageReturn = 2, kPageReservation = 3 };

enum ProcessStateValue : int {
    kStateIdle = 0,
    kStateUserSelected = 1,
    kStateBookScanned = 2,
    kStateReturning = 3,
    kStateReservationUser = 4,
    kStateReservationBook = 5,
};

// One side's working values: each has a text and, where it matters, an integer.
struct WorkSide {
    UnicodeString userId; // ten digits
    int userKind = 0;     // 1 pupil, 2 staff, 3 general user; 0 none
    UnicodeString gradeText;
    int grade = 0;
    UnicodeString classText;
    int classNumber = 0;
    UnicodeString accession; // six digits
    UnicodeString classification;
    int classGroup = 0;
    UnicodeString copyGroupText;
    int copyGroup = 0;
    UnicodeString copyNumberText;
    int copyNumber = 0;
    UnicodeString loanDateText; // return side only
    int loanDate = 0;
    UnicodeString dueDateText;
    int dueDate = 0;

    void ClearUser();
    void ClearBook();
    void Clear();
};

enum class CounterFocus {
    Keep,
    UserField,        // Ekasiuserbar
    LendingBookField, // Ekasisiryoubar
    ReturnBookField,  // Ehensiryoubar
    ReservationUserField,
    ReservationBookField,
    LendingCancelButton, // Bremovekasisiryou
    ReturnCancelButton,  // Bremovehensiryou
};

// One line of a processed list and its tick.
struct ProcessedLine {
    UnicodeString text;
    bool ticked = false;
};

// What the window shows of the flow.
struct CounterView {
    UnicodeString userField;            // Ekasiuserbar
    UnicodeString lendingBookField;     // Ekasisiryoubar
    UnicodeString returnBookField;      // Ehensiryoubar
    UnicodeString lendingUserInfo;      // Lkasiuserinfo
    UnicodeString bookInfo;             // Lkasisiryouinfo: a loan is pending when not empty
    UnicodeString returnInfo;           // Lhenuserinfo: the return in hand, or a notice
    UnicodeString userOnLoanText;       // Luszan
    bool loanLimitNotice = false;       // Pkasiover
    bool lendingConfirmVisible = false; // Bkasisyori
    bool returnConfirmEnabled = false;  // Bhensyori
    bool confirmItemVisible = false;    // N14
    bool pageControlEnabled = true;     // off while the new-user panel is open
    std::vector<ProcessedLine> loans;   // CLBkasisiryou
    std::vector<ProcessedLine> returns; // CLBhensiryou
    int shownPage = kPageLending;       // the active page of the page control
    CounterFocus focus = CounterFocus::Keep;
    // The focused field's text is selected: a scan a waiting return kept out
    // stays in view, and the next scan replaces it.
    bool selectFocusedText = false;
    lending::DueDateLabels due;               // Lhyear, Lhmonth, Lhday, Lhweek
    UnicodeString timerText = u"／"; // Ltimer
};

// What the new-user panel needs for a user whose state needs it (7 invalid,
// 8 not updated, 9 no file), prefilled from the user file for 7 and 8.
struct NewUserRequest {
    int kind = 0;
    UnicodeString userNumber;
    int state = 0;
    UnicodeString modeText; // Lmkusermode: "状態変更", "学年更新", "新規登録"
    lending::UserLendingValues values;
};

struct CounterHooks {
    // A book without a catalogue record: the registration panel opens for
    // the accession text on that page (1 lending, 2 return).
    std::function<void(const UnicodeString& accessionText, int page)> unregisteredBook;
    // The new-user panel for a user of state 7 or above (view.pageControlEnabled
    // is off until the panel sets it on again).
    std::function<void(const NewUserRequest& request)> newUser;
    // F8 on an idle desk, the command code 9: the window closes (its close
    // steps record what is pending).
    std::function<void()> closeDesk;
    // Yes to the hand-over question: the full counter replaces the desk.
    // Returns only when the start failed.
    std::function<void()> handOver;
};

inline constexpr const char16_t* kUnprocessableCode = u" は、処理できないバーコードです！";
inline constexpr const char16_t* kReservedCannotLend =
    u"この資料は予約されている為、貸し出すことはできません。後で｛カウンター｝メニューを起動して処理して下さい。";
inline constexpr const char16_t* kHandOverQuestion =
    u"予約・予約保留の資料です。このメニューを終了して、｛カウンター｝を起動しますか？";
inline constexpr const char16_t* kHandOverCaption = u"｛カウンター｝起動確認";
inline constexpr const char16_t* kLoanLimitNotice = u"貸出限度です！";
inline constexpr const char16_t* kUserDataBadLending = u"利用者データが不正です！\n手書きメモで貸し出して下さい。";
inline constexpr const char16_t* kUserDataBadReturn = u"利用者データが不正です！\n<処理確定>で返却を記録します。";
inline constexpr const char16_t* kHoldingsBad = u"蔵書管理データが不正です！znum=";
inline constexpr const char16_t* kNoTitle = u"資料名を取得できません！";
// A reservation mark set by another terminal between the read and the write:
// the loan or return stands, and the item goes to the reservation handling.
inline constexpr const char16_t* kReservedAfterWrite =
    u"この資料には予約があります。後で｛カウンター｝メニューを起動して処理して下さい。";
inline constexpr const char16_t* kRecordingFailed = u"記録できませんでした！";
// Why a waiting return ended without a write (before "//" in the return line).
inline constexpr const char16_t* kWaitingReturnLentAgain = u"その後に貸し出された資料です。返却は記録していません。";
inline constexpr const char16_t* kWaitingReturnReturned = u"既に返却された資料です。返却は記録していません。";

// The class group of a classification text as the desk counts it.
int DeskClassGroup(UnicodeStringView classText);

class CounterDesk {
public:
    CounterDesk();

    CounterView view;
    WorkSide lending;
    WorkSide returning;
    CounterHooks hooks;
    int processState = kStateIdle;
    int currentPage = kPageLending;

    // The timer (200 ms ticks); TickLimit 0 is off.
    int tickLimit = 0;
    int tickCount = 0;
    int spinnerIndex = 0;
    bool timerEnabled = false;

    // Scan fields: the code is the field's text in `view`.
    void UserFieldEnter();
    void LendingBookEnter();
    void ReturnBookEnter();
    void ReservationUserEnter() { processState = kStateReservationUser; }
    void ReservationBookEnter() { processState = kStateReservationBook; }

    void ConfirmKey();                        // F5
    void LendingConfirmClick();               // Bkasisyori
    void ReturnConfirmClick();                // Bhensyori
    void FinishKey() { FinishProcessing(0); } // F8
    void TimerTick();
    void TabChanged(int newPage);
    void PageKey(int page);
    // The ticks of the lines are those in `view`.
    void CancelTickedLoans();
    void CancelTickedReturns();
    void TickAll(int page);

    // The close: a pending loan, then a pending return, is recorded.
    void RecordPendingAtClose();

    // After a registration on the lending page: the book becomes the pending
    // loan. On the return page: its return is recorded at once.
    void MakeRegisteredLoanPending(int n, UnicodeStringView title, UnicodeStringView classText, int classCode);
    void ReturnRegisteredBook(int n, UnicodeStringView title, UnicodeStringView classText, int classCode);

    void StartPendingTimer();
    void StopPendingTimer();
    // False when a return it was to record could not be and waits on;
    // `notTaken` names the scan that this keeps out (in the box).
    bool CommitPendingItem(int type, UnicodeStringView notTaken = {});
    void FinishProcessing(int type);

    // Recording (results: 0, or negative when the book's record was not written).
    int LoadLendingUser(int kind, UnicodeStringView userNumber, int mode);
    int LoadBook(int n, int type);
    int LoadReturnUser(int kind, UnicodeStringView userNumber);
    int CommitLoan(int flag);
    int CommitReturn(int n, int flag);
    // The return from the borrower a loan's commit found holding the book
    // (closed there): its histories, and the failed parts of it reported.
    void ReturnFromPreviousBorrower(const lending::LoanCommitResult::Closed& closed);

    bool LoanPending() const { return !view.bookInfo.empty(); }
    // A return whose book was read lent and offered, and not yet recorded; a
    // refused or cancelled one (its line a notice) leaves nothing pending.
    bool ReturnPending() const { return m_pendingReturn > 0; }
    // A pending return whose recording was tried and failed.
    bool ReturnRefused() const { return ReturnPending() && m_returnRefused; }
    int LoanLimit(int kind) const;

private:
    void ShowPage(int page, CounterFocus focus);
    // The lending page without its book, its lines or its confirmation.
    void ShowLendingPageAfresh(CounterFocus focus, int nextState);
    // The lending user let go when the user field is empty and no loan waits.
    void LetGoUserOfEmptyField();
    void OpenNewUserPanel(int kind, const UnicodeString& userNumber, int state);
    void OpenRegistration(const UnicodeString& accession, int page);
    void ReturnBegunInUserField(const UnicodeString& code, const UnicodeString& accession);
    void FillUser(WorkSide& side, int kind, UnicodeStringView userNumber, const lending::UserLendingValues& values,
                  bool returnSide);
    void TakeLoanDates(); // the scanned book's loan and due dates into the return side
    // A book scanned on the lending or return page, loaded for that page; 0
    // when nothing more is to be done (unreadable, or the registration opened).
    int LoadScannedBook(const UnicodeString& id, int page);
    enum class ReturnOutcome {
        Recorded,
        NotRecorded, // nothing was to be written (its line says why)
        Waits,       // the book's record was not cleared: the return waits (flag 0)
    };
    // The return of the loan `loan` of n (the lending record as read: `state`),
    // and only of it: the record is judged again under its lock.
    ReturnOutcome CommitReturnOf(int n, int flag, int state, const lending::LoanValues& loan,
                                 UnicodeStringView notTaken = {});
    // The pending return, while the record still names the loan it was
    // offered for; otherwise it ends unrecorded, its line saying why.
    ReturnOutcome CommitWaitingReturn(UnicodeStringView notTaken = {});
    // The return of n is offered for `loan`: it is pending until recorded.
    void OfferReturn(int n, const lending::LoanValues& loan);
    // The box of a return not recorded: the fault in words and, for one that
    // waits, how it is tried again and the scan kept out meanwhile.
    void ShowReturnNotRecorded(int n, const lending::ReturnCommitResult& r, bool waits, UnicodeStringView notTaken);
    // The pending return ends without a write; `reason` goes before its line
    // and into a box.
    void EndReturnUnrecorded(int n, UnicodeStringView reason);
    // A scan on the lending page first records a return that failed before;
    // false when it still fails (the scan is then not to be taken).
    bool FailedReturnTriedFirst(UnicodeStringView notTaken);
    // A scan a waiting return keeps out: its code stays in its field,
    // selected, and F5 and the timer go on trying the return.
    void KeepScanOut(UnicodeString& field, const UnicodeString& code, CounterFocus focus);
    // The box's words for a scan not taken ("000002の返却は処理されていません。…");
    // empty for a code that no field would take.
    static UnicodeString NotTakenNote(UnicodeStringView code, int field, int page);
    // The return line now says something of book n (a notice); a loan or
    // return of n recorded afterwards takes it away.
    void NoteReturnLine(int n);
    void ClearReturnLineOf(int n);
    // Classifies a scan; the command codes finish processing here (true: handled).
    bool ClassifyScan(const UnicodeString& code, int field, int finishType, int& result, UnicodeString& id);
    // A scan in a book field: the flow enters `state`, the pending item is
    // finished with `finishType`, then the scan is classified. True when it
    // was handled here (a command code, or one reported as unprocessable).
    bool OpenBookScan(UnicodeString& field, int state, int finishType, int& result, UnicodeString& id,
                      const std::function<void(const UnicodeString&)>& reportUnprocessable);
    void ShowLoanLimit(int kind);
    // The user's books-on-loan count at or above the limit is checked against
    // the book-loan records and mended when it is higher (logged).
    void MendRemainingCountAtLimit(int kind, UnicodeStringView userNumber);
    // Undoes each ticked line that names a readable book and user with `undo`
    // (the book loaded with `type`), then puts the work in hand back; the
    // notice of the user's loans too where `keepLoanNotice`.
    void CancelTickedLines(std::vector<ProcessedLine>& lines, int type, bool keepLoanNotice,
                           const std::function<void(int n, int kind, const UnicodeString& user)>& undo);
    void FillReturnLine(WorkSide& side, UnicodeStringView title, const lending::UserLendingValues& user, int kind);
    // A return of n whose book record could not be cleared: it waits, with
    // its line, the confirm button and F5, and the timer to try again; the
    // desk stays at it (state 3) wherever it was tried.
    void KeepReturnWaiting(int n);
    // The waiting return recorded by other means (a loan of its book): its
    // line and confirmation go, and nothing more is written for it.
    void EndWaitingReturn();

    // The lending user's values as read; the cancelling's own set.
    lending::UserLendingValues m_lendingUser;
    UnicodeString m_returnTitle;
    lending::LoanValues m_loan; // the scanned book's lending record as last read
    int m_pendingReturn = 0;    // the accession number of the pending return; 0 none
    lending::LoanValues m_offeredLoan; // the loan it was offered for, as read then
    WorkSide m_offeredSide;            // the return side as it was offered
    bool m_returnRefused = false;      // its recording was tried and failed
    bool m_closing = false;            // the close records it: no later try to promise
    UnicodeString m_keptScan;          // the code a refusal kept in its field
    int m_lineBook = 0;                // the book the return line's notice is about
    UnicodeString m_lineText;
};

} // namespace sx::desk
