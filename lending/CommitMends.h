#pragma once
// What a commit left unwritten or unknown, as this process notes it in this
// PC's record (NoteGuardedToMend), and its mend. A count or the counter whose
// write failed is made to agree with the records (LendingRecount.h). A loan
// or return whose record write the share did not answer (the bytes sent, the
// answer lost: kLoanRecordUnanswered) is neither recorded nor not: the note
// names the book and what was meant, and once the share answers the book's
// record decides. A record that holds the loan (the return) meant gets what
// the commit left written then (its history lines and, for a loan, its
// statistics; the count and counter by their own mends); one that does not
// gets nothing. A running program mends its notes at its next commit and at
// the next scan of the book; a start, the notes its ended programs left
// (which it carries over as its own before their records let go of them). A
// note goes once its mend is written.
#include <cstdint>
#include "platform/UnicodeString.h"

namespace sx::lending {

struct UnknownOutcome {
    int event = 1; // 1 loan, 0 return
    int n = 0;     // the book
    // The borrower of the loan meant, or of the loan returned.
    UnicodeString user;
    int date = 0; // the day of the commit (yyyymmdd)
    int dayIndex = 0;
    // Of the history line; without `linesKnown`, the grade and class are
    // read from the user's file when the line is written.
    int grade = 0, classNumber = 0, classGroup = 0;
    bool linesKnown = true;
    // A loan: its statistics are written with its lines.
    bool statistics = true;
    int loanDate = 0; // a return: the date of the loan returned
    // A loan: the borrower of the loan it wrote over, whose return it was too,
    // and the class group of that return's line.
    UnicodeString displaced;
    int returnGroup = 0;
    std::int64_t mark = -1; // where history B ended right before the commit
};
// The user number's kind (1..3), 0 for none.
int KindOfLoanUser(UnicodeStringView number);

// The note: "BKkasi<k>=" and the fields, comma-separated (a lock name's characters only).
UnicodeString UnknownOutcomeNote(const UnknownOutcome& outcome);
bool ParseUnknownOutcomeNote(UnicodeStringView note, UnknownOutcome& outcome);
bool IsUnknownOutcomeNote(UnicodeStringView note);
void NoteUnknownOutcome(const UnknownOutcome& outcome);

enum class Settled {
    Nothing, // nothing of the book was noted
    Stood,   // the record holds what was meant: what the commit left is written now
    NotMade, // it does not: nothing of it is written
    Unknown, // the record cannot be read yet: still noted
};
// Settles the noted outcomes of book n (0: of every book) from the record;
// the last one of n (any, for 0) and, in `outcome`, what it was.
Settled SettleUnknownOutcomes(int n, UnknownOutcome* outcome = nullptr);
// The last outcome of n found standing by a settling of this process, once
// (every one of n goes): a scan of the book is answered as the loan (the
// return) recorded, not as a second scan of a lent book, while the book's
// record still says so (a loan: lent to its user since its day; a return:
// not lent).
bool TakeStoodOutcome(int n, UnknownOutcome& outcome);

// The box of a scan of a book whose outcome the share still leaves unknown
// (`error`: why the share does not answer): the loan (return) may have been
// recorded, and the book is to be scanned again once the shared folder answers.
UnicodeString UnknownOutcomeText(const UnknownOutcome& outcome, int error);

// Why the shared folder does not answer now (a look at the lending folder;
// plat::NoAnswer), or 0.
int ShareNotAnswering();
// Everything this process noted to mend, once the share answers: the unknown
// outcomes settled, the counts and the counter made to agree. Nothing is
// tried while the share does not answer.
void MendNoted();

} // namespace sx::lending
