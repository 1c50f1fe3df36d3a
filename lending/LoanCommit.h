#pragma once
// The locked writes of one loan or return, shared by the desk and the kiosk:
// the book's loan record, the borrower's books-on-loan count and the
// library's counters. The three locks nest, each taken once per round: the
// user's count lock around the counter lock around the record lock (see
// LoanCommit.cpp). Nothing here shows a box or appends a history: the caller
// does both once every lock is released, from what the result says.
#include <vector>
#include "common/LockFiles.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "platform/UnicodeString.h"

namespace sx::lending {

// A lending lock that was not had: its name, the terminal its file names (-1
// none) and, for a lock file that could not be written, its errno; who holds
// it, as found when it was refused; and what was not recorded for it
// ("貸出" or "返却"; empty where the refusal stopped no record).
struct RefusedLock {
    UnicodeString name;
    int holder = -1;
    int fileError = 0;
    LockHolder holding;
    UnicodeString notRecorded;
    bool Refused() const { return !name.empty(); }
};
// The refusal of `name` as its file stands now.
RefusedLock RefusedLockOf(const UnicodeString& name);

// "排他抑制により、ファイルを作成できませんでした！", what was not recorded
// ("\n貸出は記録されていません。") and who holds the lock (LockHolderNote).
// A lock whose take the share did not answer (ShareUnreachable of its
// fileError) is no lock held: "共有フォルダーに接続できません！\n貸出は記録
// されていません。\n" and the reason with its number ("…（エラー 107）").
UnicodeString LockRefusalMessage(const RefusedLock& refused);
// Who holds the lock and what to do: a lock in use ("\n（端末2が排他「BKkasi0」
// を使用中です。…もう一度やり直して下さい。）"), a leftover by its age or by
// this PC's record ("…が残っています。その端末のメニューを起動しなおして下さい。"),
// or this terminal's number in use by another PC or program of this PC;
// empty when the lock file names no terminal.
UnicodeString LockHolderNote(const RefusedLock& refused);
// Shows the refusal (or the lock file's error; the lost share in the words
// above). Call only once no lock is held.
void ShowLockRefusal(const RefusedLock& refused);

// The counts of a loan or return whose record stands that were not written,
// as the staff are told them: "貸出数(-999)", "利用者貸出数(-4)". A return's
// count that is missing (a program whose returns make none) is not named.
void NameCountsNotWritten(int counterResult, int countResult, bool isReturn, std::vector<UnicodeString>& failed);
// Logs (9/`place`/906 "<what>記録エラー") and shows "<what>の記録に失敗したものがあります："
// with the parts, and the holder of each refused lock among them, and the
// lost share ("（共有フォルダーに接続できません：…）") when the share did not
// answer the commit or does not now. Nothing without parts. Call only once
// no lock is held.
void ReportPartsNotWritten(UnicodeStringView what, const std::vector<UnicodeString>& failed,
                           const std::vector<RefusedLock>& refusedLocks, UnicodeStringView place);

// What the caller writes into the history lines of a loan or return once
// its record stands: a commit whose record's answer was lost notes them, so
// the lines are written as meant once the record tells it stood. Without
// `known`, the grade and class are then read from the user's file.
struct CommitLines {
    int grade = 0, classNumber = 0, classGroup = 0;
    int returnGroup = 0; // a loan: the class group of the return line of a loan it writes over
    bool known = false;
    bool statistics = true; // a loan: its statistics are written with its lines
};

// The box of a loan or return (`what`: "貸出", "返却") of n whose record was
// not written (`written`, the record writer's result; `refused`, the record
// lock not had; `error`, the errno behind it, 0 none), in words: a refused
// lock with its holder; a lock file that could not be made, and that the
// loan or return was not recorded; a shared folder that did not answer a
// lock's take (ShareUnreachable) or the steps before the write, and that it was not recorded; one that did not answer
// the write (kLoanRecordUnanswered), and that it may have been recorded and
// the book is to be scanned again once the shared folder answers; else the
// reason, with the result's number.
UnicodeString RecordFaultText(UnicodeStringView what, int n, int written, const RefusedLock& refused, int error);

struct LoanCommitResult {
    int written = kLoanRecordLockRefused; // the record writer's result (BookLendingRecordWritten)
    // Loans the record held under its lock, each closed before this one
    // (record, the borrower's count and the counter written): their returns
    // are the caller's histories to append, before the loan's.
    // Each stands whatever became of the loan itself.
    struct Closed {
        LoanValues loan;
        int countResult = 0;   // the borrower's count (UpdateUserRemainingCount)
        int counterResult = 0; // UpdateLendingInfo
        std::vector<RefusedLock> refusedLocks; // the count and counter locks not had
    };
    std::vector<Closed> closed;
    int countResult = 0;   // the user's count; kCountLockRefused when its lock was not had
    // A round given up after the user's count was raised takes it back; a
    // take-back that failed leaves the count one too high (its result; 0 none).
    int takeBackResult = 0;
    int counterResult = 0; // UpdateLendingInfo; -999 when its lock was given up
    RefusedLock refused;   // the record's lock, when it was not had
    std::vector<RefusedLock> refusedLocks; // the count and counter locks not had
    int recordError = 0; // the errno behind a record not written (RecordFaultText)
};
// A loan of n to the user (kind 1..3, ten-digit number). Nothing is written
// for a bad number or kind. The user's count as the commit left it is shown
// (DeskLending().shown.userOnLoan) whenever the commit raised it.
// What this process noted to mend is mended first, once the share answers
// (MendNoted). A record whose write the share did not answer
// (kLoanRecordUnanswered) leaves the count raised and is noted with `lines`
// (NoteUnknownOutcome), with the count and the counter to mend: the record
// decides once the share answers.
LoanCommitResult RecordLoan(int n, int kind, UnicodeStringView userNumber, int copyGroup, int copyNumber,
                            const CommitLines& lines = {});

struct ReturnCommitResult {
    int written = kLoanRecordLockRefused;
    LoanValues closed; // the loan the record held under its lock (borrowerText empty: none)
    int countResult = 0;
    int counterResult = 0;
    RefusedLock refused;
    std::vector<RefusedLock> refusedLocks; // the count and counter locks not had
    int recordError = 0; // the errno behind a record not written (RecordFaultText)
};
// Whether two loans read from a book's record are one loan: lent, to the
// same borrower, on the same day.
bool SameLoan(const LoanValues& a, const LoanValues& b);
// A loan offered for return: the book's record as read, and where the run's
// history ended right before that read.
struct OfferedLoan {
    LoanValues loan;
    LendingHistoryMark since;
};
// Whether the record of n now (`held`) is still the offered loan: the same
// loan by the record, and no loan or return of n in the history since it was
// read (a return and a new loan to the same borrower on the same day, as a
// renewal at another desk, reads in the record as the loan before). Where the
// history cannot tell, the record alone judges.
bool StillOfferedLoan(int n, const LoanValues& held, const OfferedLoan& offered);
// RecordReturn of an offered loan found the record naming another loan under
// its lock: nothing was written.
inline constexpr int kReturnOfAnotherLoan = 997;
// The return of n from whoever the record names under its lock; with
// `offered`, only of that loan (StillOfferedLoan, judged under the record's
// lock right before the write): a record lent again since gives
// kReturnOfAnotherLoan, one no longer lent kLoanRecordWasNotLent, one that
// cannot be read kLoanRecordUnread, and nothing is written (without
// `offered`, a record that cannot be read likewise). The copy data a
// record holds becomes `scanned`'s (when given). kLoanRecordWasNotLent: the
// record held no loan and no count changed. kLoanRecordUnanswered: `closed`
// is the loan meant, noted as RecordLoan notes its own.
ReturnCommitResult RecordReturn(int n, LoanValues* scanned = nullptr, const OfferedLoan* offered = nullptr,
                                const CommitLines& lines = {});

// Whether the lock file of a loan record or of users' counts stands (anyone's):
// a loan or return may be half written.
bool LoanWriteMayBeUnderWay();
using sx::IsLendingLockName;

// At a lending program's start: the staff are told when another PC works on
// the tree with this terminal's number (TerminalNumberInUseElsewhere), then
// this terminal's lending locks that are this PC's leftovers are released
// (ReleaseOwnLocks: at once those its record says an ended program of it
// held, by their age those no record names). The caller mends what they
// guarded (MendAtStart, MendStoppedCommits). What the ended programs noted to
// mend, and the counts and counter their locks guarded, are noted as this
// process's own first, so each stays named until its mend is written. The
// names released (an outcome noted unknown is not among them).
std::vector<UnicodeString> ReleaseOwnLendingLeftovers();
// The same for the counter locks and the update locks alone, at the start of
// the statistics and the lending-status programs, which take no other
// lending lock: a count or record lock left by a desk or kiosk stays for
// their start, which mends its counts.
std::vector<UnicodeString> ReleaseOwnCounterLeftovers();

} // namespace sx::lending
