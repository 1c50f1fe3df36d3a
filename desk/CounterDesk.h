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
#include "desk/CounterWork.h"
#include "desk/WaitingReturn.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LoanCommit.h"
#include "lending/ReturnCalendar.h"
#include "lending/UserLookup.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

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
    // True once no one may be at the desk to answer a box (a termination
    // signal came): what a box would say goes into the day log.
    std::function<bool()> unattended;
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
// The box for book n's holdings record not read: `holdings` the record
// layer's result (-1 not read, -2 short, -3 another number), `err` the error
// its file gave when read again (0 none; `readWhole` then whether the record
// read whole). Bad data only when the record reads and does not decode; a
// share that cannot be reached says so, with the error in words.
UnicodeString HoldingsUnreadText(int n, int holdings, int err, bool readWhole);
inline constexpr const char16_t* kNoTitle = u"資料名を取得できません！";
// A reservation mark set by another terminal between the read and the write:
// the loan or return stands, and the item goes to the reservation handling.
inline constexpr const char16_t* kReservedAfterWrite =
    u"この資料には予約があります。後で｛カウンター｝メニューを起動して処理して下さい。";
inline constexpr const char16_t* kRecordingFailed = u"記録できませんでした！";

// The class group of a classification text as the desk counts it.
int DeskClassGroup(UnicodeStringView classText);

class CounterDesk {
public:
    CounterDesk();
    CounterDesk(const CounterDesk&) = delete;
    CounterDesk& operator=(const CounterDesk&) = delete;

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
    void ReservationUserEnter() { ReservationEnter(kStateReservationUser); }
    void ReservationBookEnter() { ReservationEnter(kStateReservationBook); }

    void ConfirmKey();          // F5
    void LendingConfirmClick(); // Bkasisyori
    void ReturnConfirmClick();  // Bhensyori
    void FinishKey();           // F8
    void TimerTick();
    void TabChanged(int newPage);
    void PageKey(int page);
    // The ticks of the lines are those in `view`.
    void CancelTickedLoans();
    void CancelTickedReturns();
    void TickAll(int page);

    // The close: a pending loan, then a waiting return, is recorded (once).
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
    bool ReturnPending() const { return m_waiting.Waits(); }
    // A pending return whose recording was tried and failed.
    bool ReturnRefused() const { return m_waiting.Refused(); }
    int LoanLimit(int kind) const;

private:
    friend class WaitingReturn;

    void ReservationEnter(int state);
    void ShowPage(int page, CounterFocus focus);
    // The lending page without its book, its lines or its confirmation.
    void ShowLendingPageAfresh(CounterFocus focus, int nextState);
    // The lending user let go when the user field is empty and no loan waits.
    void LetGoUserOfEmptyField();
    void OpenNewUserPanel(int kind, const UnicodeString& userNumber, int state);
    void OpenRegistration(const UnicodeString& accession, int page);
    void ReturnBegunInUserField(const UnicodeString& code, const UnicodeString& accession);
    // A loan or return of book `n` whose record's answer was lost: its record
    // decides now. True when that answered the scan: the outcome still cannot
    // be told (said so), or the return it meant stood (answered as recorded).
    bool ReturnScanSettled(int n);
    void FillUser(WorkSide& side, int kind, UnicodeStringView userNumber, const lending::UserLendingValues& values,
                  bool returnSide);
    void TakeLoanDates(); // the scanned book's loan and due dates into the return side
    // A book scanned on the lending or return page, loaded for that page; 0
    // when nothing more is to be done (unreadable, or the registration opened).
    int LoadScannedBook(const UnicodeString& id, int page);
    // The book's lending record read for an offer of its return: the
    // history marked right before the read.
    int ReadLoanForReturn(int n, lending::OfferedLoan& offered);
    // A written return and what is left to report of it.
    struct ReturnWrite {
        lending::ReturnCommitResult r;
        UnicodeString accession;
        std::vector<UnicodeString> failed; // the parts not written
        bool Written() const;
        bool Ended() const; // returned or lent again since it was offered: nothing written
    };
    // The return of the offered loan of n (the record judged again under its
    // lock; with `readFirst`, read once before the locks are taken too), its
    // histories and counts, with the return side's values. A record not
    // written is logged; nothing is shown.
    ReturnWrite WriteReturn(int n, const lending::OfferedLoan& offered, bool readFirst);
    // What a written return could not write, and a reservation mark met.
    void ReportReturnWritten(const ReturnWrite& w);
    // The return line now says something of book n (a notice); a loan or
    // return of n recorded afterwards takes it away.
    void NoteReturnLine(int n);
    void ClearReturnLineOf(int n);
    // A scan in a book field: the flow enters `state`, a pending loan is
    // recorded, the scan is classified, and what waits is tried (the finish
    // code's `finishType` once it is recorded). True when it was handled here
    // (a command code, one kept out, or one reported as unprocessable).
    bool OpenBookScan(UnicodeString& field, int state, int finishType, int& result, UnicodeString& id,
                      const std::function<void(const UnicodeString&)>& reportUnprocessable);
    // A scan on the lending page first tries a return that failed before
    // (its own page stays in view); false when it still fails: the scan is
    // kept out.
    bool FailedReturnTriedFirst(UnicodeStringView notTaken);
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

    // The lending user's values as read; the cancelling's own set.
    lending::UserLendingValues m_lendingUser;
    UnicodeString m_returnTitle;
    lending::LoanValues m_loan; // the scanned book's lending record as last read
    WaitingReturn m_waiting{*this};
    int m_lineBook = 0; // the book the return line's notice is about
    UnicodeString m_lineText;
};

} // namespace sx::desk
