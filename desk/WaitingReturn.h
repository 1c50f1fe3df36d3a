#pragma once
// The return that waits at the desk: one begun in the user field, which
// waits for the next scan, F5, the time-out, a tab change or the close, and
// one whose recording failed, which waits to be tried again. What waits,
// the loan it is bound to, the one routine that tries it and the words of
// its boxes are here, and every input of the desk meets it before it acts
// (Try; F8 drops it). An input leaves it recorded, still waiting (its line,
// the confirm button, F5 and the timer standing, the desk at it in state 3),
// or told as not recorded, in a box and the status line; at a close that no
// one attends (a termination signal came), in the day log instead of a box.
#include "desk/CounterWork.h"
#include "lending/LoanCommit.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

class CounterDesk;

// How an input meets the waiting return.
enum class WaitingRoad {
    // A scan on the return page or a book into the user field, F5, the
    // confirm button, a tab change: any waiting return is tried.
    ReturnSide,
    // Any other scan (the finish code included): a return that failed before is tried.
    LendingSide,
    // The time-out: tried; a fault already shown in a box is not shown again.
    Timer,
    // The close: tried once, with no later try to promise.
    Close,
};

// Why a waiting return ended without a write (before "//" in the return line).
inline constexpr const char16_t* kWaitingReturnLentAgain = u"その後に貸し出された資料です。返却は記録していません。";
inline constexpr const char16_t* kWaitingReturnReturned = u"既に返却された資料です。返却は記録していません。";

class WaitingReturn {
public:
    enum class Outcome {
        None,     // nothing waited (or nothing this road tries)
        Recorded, // recorded now
        Ended,    // ended without a write and told why
        // Still not recorded, or told as not recorded at a termination
        // signal with the close to follow: the input is not taken.
        Waits,
    };

    explicit WaitingReturn(CounterDesk& desk) : m_desk(desk) {}
    WaitingReturn(const WaitingReturn&) = delete;
    WaitingReturn& operator=(const WaitingReturn&) = delete;

    // Every input of the desk holds one while it runs: once it is done, a
    // return that failed keeps the desk at it (Settle).
    class Input {
    public:
        explicit Input(WaitingReturn& waiting) : m_waiting(waiting) {}
        ~Input() { m_waiting.Settle(); }
        Input(const Input&) = delete;
        Input& operator=(const Input&) = delete;

    private:
        WaitingReturn& m_waiting;
    };

    bool Waits() const { return m_book > 0; }
    // Its recording was tried and failed.
    bool Refused() const { return Waits() && m_refused; }
    int Book() const { return m_book; }
    // The code a refusal kept in its field, for the timer to leave there.
    const UnicodeString& KeptScan() const { return m_keptScan; }

    // Book n, read lent (`loan`, with the history marked right before the
    // read), is offered for return with the return side as it stands: it
    // waits until it is recorded or told as not recorded.
    void Offer(int n, const lending::OfferedLoan& loan);
    // The one try of the waiting return, for every road. Recorded, its line
    // goes to the return page's list; returned or lent again since it was
    // offered, it ends unrecorded and says why; refused, it waits on (the
    // close: it is told as not recorded), its fault in a box (with
    // `notTaken`, the scan this keeps out) and the status line. After a
    // termination signal the close's try is the only one left: no other road
    // tries it, and one whose try was under way when the signal came (in its
    // lock wait) ends with that try, told as at the close, so that the close
    // neither waits for the lock again nor tells the return twice.
    Outcome Try(WaitingRoad road, UnicodeStringView notTaken = {});
    // F8 drops a waiting return: told as not recorded.
    void Drop();
    // This desk's loan of its book took the book from the borrower: the
    // return is over, with nothing more to write.
    void EndByLoan();
    // A scan the waiting return keeps out (`fieldIndex` 0 the user field, 1
    // a book field): its code stays in its field, selected, and the desk
    // stays at the return; an unprocessable one goes (the box told it).
    void KeepScanOut(UnicodeString& field, const UnicodeString& code, int fieldIndex, CounterFocus focus);
    // A new scan: no code is kept out any more.
    void NewScan() { m_keptScan.clear(); }

    // The words of a return not recorded: the fault ("返却を記録できませんでした！…").
    static UnicodeString FaultText(int n, const lending::ReturnCommitResult& r);
    // What the close says of a return it could not record: not recorded,
    // the book still lent to `borrower`, to be scanned again once the desk
    // runs again ("000005の返却は記録されていません。…").
    static UnicodeString NotRecordedAtCloseText(int n, UnicodeStringView borrower);
    // The box's words for a scan not taken ("000002の返却は処理されていません。…"),
    // for an unprocessable code its own notice; empty for the command code 9.
    static UnicodeString NotTakenNote(UnicodeStringView code, int field, int page);

private:
    // A failed return keeps the desk at it, wherever the input left it.
    void Settle();
    Outcome Attempt(WaitingRoad road, UnicodeStringView notTaken);
    Outcome Recorded(const UnicodeString& line);
    Outcome Refuse(WaitingRoad road, const UnicodeString& fault, UnicodeStringView notTaken);
    Outcome EndUnrecorded(UnicodeStringView reason);
    // A return the close could not record (or a try under way when a
    // termination signal came): told with what became of the book, or logged
    // with its book, borrower and reason when no one is at the desk.
    void EndAtClose(UnicodeString fault, UnicodeStringView notTaken = {});
    // A box, or the day log where no one is at the desk to answer it (book
    // n and its borrower named; n 0: the return that waits).
    void Tell(const UnicodeString& text, int n = 0, const UnicodeString& user = {}) const;
    bool Unattended() const;
    void Clear();

    CounterDesk& m_desk;
    int m_book = 0;              // the accession number; 0 nothing waits
    lending::OfferedLoan m_loan; // the loan it was offered for
    WorkSide m_side;             // the return side as it was offered
    UnicodeString m_line;        // its return line as it was offered
    bool m_tried = false;        // tried once at least (the record is read again first)
    bool m_refused = false;      // the last try failed
    bool m_trying = false;       // a try runs (a close under its box is not another)
    int m_generation = 0;        // changes whenever a return ends or is offered
    UnicodeString m_fault;       // the last try's fault
    UnicodeString m_shownFault;  // the fault last shown in a box
    UnicodeString m_keptScan;
};

} // namespace sx::desk
