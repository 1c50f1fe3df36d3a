#pragma once
// The locked writes of one loan or return, shared by the desk and the kiosk:
// the book's loan record, the borrower's books-on-loan count and the
// library's counters. Each lock is held around its own file operation; the
// one span of two is the user's count lock around the record write (see
// LoanCommit.cpp). Nothing here shows a box or appends a history: the caller
// does both once every lock is released, from what the result says.
#include <vector>
#include "lending/BookLoanRecords.h"
#include "platform/UnicodeString.h"

namespace sx::lending {

// A lending lock that was not had: its name, the terminal its file names (-1
// none) and, for a lock file that could not be written, its errno.
struct RefusedLock {
    UnicodeString name;
    int holder = -1;
    int fileError = 0;
    bool Refused() const { return !name.empty(); }
};

// "排他抑制により、ファイルを作成できませんでした！" and, when the lock file names
// one, which terminal's lock stands.
UnicodeString LockRefusalMessage(const RefusedLock& refused);
// Shows the refusal (or the lock file's error). Call only once no lock is held.
void ShowLockRefusal(const RefusedLock& refused);

struct LoanCommitResult {
    int written = kLoanRecordLockRefused; // the record writer's result (BookLendingRecordWritten)
    // Loans the record held under its lock, each closed before this one
    // (record, the borrower's count and the counter written): their returns
    // are the caller's histories to append, before the loan's.
    struct Closed {
        LoanValues loan;
        int countResult = 0;   // the borrower's count (UpdateUserRemainingCount)
        int counterResult = 0; // UpdateLendingInfo
    };
    std::vector<Closed> closed;
    int countResult = 0;   // the user's count; kCountLockRefused when its lock was not had
    int counterResult = 0; // UpdateLendingInfo
    RefusedLock refused;   // the record's lock, when it was not had
};
// A loan of n to the user (kind 1..3, ten-digit number). Nothing is written
// for a bad number or kind.
LoanCommitResult RecordLoan(int n, int kind, UnicodeStringView userNumber, int copyGroup, int copyNumber);

struct ReturnCommitResult {
    int written = kLoanRecordLockRefused;
    LoanValues closed; // the loan the record held under its lock (borrowerText empty: none)
    int countResult = 0;
    int counterResult = 0;
    RefusedLock refused;
};
// The return of n from whoever the record names under its lock. The copy
// data a record holds becomes `scanned`'s (when given). kLoanRecordWasNotLent:
// the record held no loan and no count changed.
ReturnCommitResult RecordReturn(int n, LoanValues* scanned = nullptr);

// Whether the lock file of a loan record or of users' counts stands (anyone's):
// a loan or return may be half written.
bool LoanWriteMayBeUnderWay();
// The locks of the lending files: loan records, counters, users' counts.
bool IsLendingLockName(UnicodeStringView lockName);

// At a lending program's start: this terminal's lending locks left by a
// program of this PC that stopped while it held them are released, unless
// another lending program of this PC runs (it may hold them now). The names released.
std::vector<UnicodeString> ReleaseOwnLendingLeftovers(UnicodeStringView ownMutex);

} // namespace sx::lending
