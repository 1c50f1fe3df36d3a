#pragma once
// The kiosk's self lending: a loan or return recorded in the desk's lending
// files, in the desk's formats and under its locks, through the desk's one
// set of writers with the kiosk's options (log places, no folders made);
// the book line the page shows; the class group from the full record; the
// day statistics (the desk's, and the kiosk's own); the pupil's reading log.
#include <cstdint>
#include "kiosk/KioskScan.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk {

// The lending side of the junior start: the lending file names of today's
// school year (no folder is made), the kiosk's log places, the due date.
void PrepareKioskLending(int dueDate);

// What the page holds of the scan in hand.
struct ScanInHand {
    UnicodeString code; // the normalised ten digits
    int accession = 0;
    UnicodeString bookLine; // Lbookinfo
    int classGroup = 10;
};

// The class group of a classification: a digit its value, "E" 7, else 10.
int KioskClassGroup(UnicodeStringView classification);

// The book line of the scan from the short record text read for it (empty
// when none was read): accession part (six digits on a return, empty on a
// loan), "//", title, "//", classification, ",0,0,,". Sets the class group.
void BuildKioskBookLine(UnicodeStringView shortText, bool returning, ScanInHand& scan);
inline constexpr const char16_t* kUnknownTitle = u"なまえのわからない本//";

// The class group of book n from its full record ("$b"); 10 without one.
int ReadClassGroup(int n);

// 0 recorded; -1 nothing recorded (no book line, fewer than three parts,
// the book's lock refused, the loan record not written; a refused lock is
// shown with its holder, the record file's own lock that another program
// held past the wait with that reason). A book the record shows lent under
// its lock is returned from its borrower first (histories and counts), so
// two kiosks lending one book at once close each loan exactly once. Parts of
// a recorded loan that were not written are named to the staff in a box,
// once no lock is held, with the reason where a file's own lock kept them out.
int CommitKioskLending(const PupilValues& chosen, ScanInHand& scan);

// A return: 0 recorded (also for a record found not lent), -1 nothing
// recorded: the record was not written (a refusal is shown as for a loan,
// and the day log keeps it with the book and `borrower`), or an earlier
// outcome of the book could not be settled; `notRecorded` (when given)
// receives the words of the box that said so. The borrower is the one the
// record names under its lock; `borrower` (what the page read) stands in the
// histories of a record found not lent, which changes no counter. A plain
// return sets the class group back for the next scan; one before a loan
// keeps it. Unwritten parts are named as for a loan.
enum class ReturnKind { BeforeLoan, Plain };
int CommitKioskReturn(ReturnKind kind, int n, std::uint64_t borrower, ScanInHand& scan,
                      UnicodeString* notRecorded = nullptr);

// What the page shows of the counters after the last update.
struct ShownKioskCounters {
    int itemsOnLoan = 0;
    int loansToday = 0;
};
ShownKioskCounters KioskCountersShown();

// "title,accession part" of a book line.
UnicodeString BuildReadingEntry(UnicodeStringView bookLine);
// \SHELVXMYPG\<bucket>\<account>; empty for an account that is no plain name.
UnicodeString KioskReadingLogPath(UnicodeStringView account);

} // namespace sx::kiosk
