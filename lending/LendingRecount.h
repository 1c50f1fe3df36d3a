#pragma once
// The desk's recount of its four counters (items on loan, loans today,
// reservations, reserving persons), at window activation and on the recount
// link: from every book-loan record, the current month's history B and the
// reservation files; the results are shown and written back into the
// library's lending counters, so counts another terminal missed are mended.
#include <array>
#include <cstdint>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::lending {

inline constexpr const char16_t* kReservationFolder = u"\\SHELVXGYO\\YOYAKU";
// The notice file of the reservation functions, which is no reservation.
inline constexpr const char16_t* kAllocationNoticeFile = u"引当連絡.txt";

struct LendingRecount {
    int itemsOnLoan = 0; // records whose lent flag is exactly 1
    int loansToday = 0;
    int reservations = 0;               // reservation files
    int reservingPersons = 0;           // their lines beginning with "9"
    std::array<int, 400> loansPerDay{}; // by day index, this month's history only
};

// The files of the book-loan family under `prefix` ("...\KASIKIROKU41\Kbook_")
// that are there, in file-number order: the prefix's name part followed by a
// file number 0 to 999 written without leading zeros.
std::vector<UnicodeString> BookLoanFilesPresent(const UnicodeString& prefix);

// Counts without writing anything.
LendingRecount RecountLending();

// The books the book-loan records show lent to `borrower` now; -1 when a
// record file that is there cannot be read (nothing can be told then).
int CountLoansOf(std::uint64_t borrower);

// Counts, shows the four counters, and rewrites items on loan, reservations
// and the loans per day of the current month's days in the lending counters
// (the other months keep theirs). When every book-loan file could be read,
// each user's books-on-loan count that disagrees with the records is set to
// what they show, up or down, and logged (MendUserRemainingCount). 0 done, also when the counters file is
// missing (it stays missing) or its lock was refused (nothing written); -1 the
// counters file cannot be opened; -2 the write-back failed.
int CountLendingAndReservations();

// The menu's reservation-status check: what it should check is not settled,
// so it changes and shows nothing.
void ScanReservationFiles(int argument);

} // namespace sx::lending
