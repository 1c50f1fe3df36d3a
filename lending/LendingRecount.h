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
// file number 0 to 999 written without leading zeros. `err` (when given)
// receives why the folder could not be listed: ENOENT no folder (no files),
// anything else none known (the list is empty, not "no loans").
std::vector<UnicodeString> BookLoanFilesPresent(const UnicodeString& prefix, int* err = nullptr);

// Counts without writing anything.
LendingRecount RecountLending();

// Sets each of `numbers` (users whose count lock is `countLock`) to the books
// the book-loan records show lent to them, under that lock, reading the
// records and the counts again there: the loans and returns of those users
// write their record and count under the same lock, so none is half written
// meanwhile. The counts mended (logged); -1 when the lock was refused, a
// record file could not be read (nothing mended), or a count could not be
// read or mended (the others are).
int MendCountsUnderLock(const UnicodeString& countLock, const std::vector<UnicodeString>& numbers);

// A user's books-on-loan count noted to mend (NoteGuardedToMend): its lock,
// which the next start mends as after a stopped commit, and "<lock>=<number>",
// which names the user, so the mend finds the count whatever the records show.
void NoteCountToMend(int kind, UnicodeStringView number);
// Whether `note` is such a user's note.
bool IsCountUserNote(UnicodeStringView note);

// The books-on-loan counts of the users of `countLocks` made to agree with
// the records, under each lock (MendCountsUnderLock); a lock's note to mend
// (NoteGuardedToMend) goes once all its counts agree. True when all do.
bool MendNotedCounts(const std::vector<UnicodeString>& countLocks);

// Which users' books-on-loan counts a recount makes agree with the records:
// everyone's (the recount link), or only those of the given count locks.
struct CountMend {
    bool everyone = true;
    std::vector<UnicodeString> countLocks;
    // The library's counter is to be mended (a commit stopped under its lock,
    // or could not write it): a missing counters file is made under its lock,
    // and the year's loans are taken from the school year's histories.
    bool counter = false;
};

// What a lending program's start mends, from the lending locks of this
// terminal it released (ReleaseOwnLendingLeftovers): with locking on, the
// users of the count locks among them, whose commits may have stopped half
// written; without locking, everyone, as nothing tells which; the counter
// where its lock is among them.
CountMend MendAtStart(const std::vector<UnicodeString>& releasedLocks);

// The kiosk's start: with locking on, the counts of the count locks among
// `releasedLocks` made to agree with the records, under their locks; where a
// counter lock is among them, the recount (CountLendingAndReservations) does
// that and mends the counter on its proof. What this process has noted to
// mend (MendNoted) goes with it.
void MendStoppedCommits(const std::vector<UnicodeString>& releasedLocks);

// Counts, shows the four counters, and writes into the lending counters the
// reservations, the loans per day of the current month's days before today
// (the other months keep theirs), and, only when a reading of the counters
// before the count and one under their lock after agree and no loan record or
// count lock stood at either (no loan or return was under way), today's loans
// per day from the history and the items on loan corrected by the difference
// from the records; otherwise those two are left to the next recount.
// When every book-loan file could be read, each count `mend` covers that
// disagrees with the records is mended by MendCountsUnderLock. What this
// process noted to mend goes with `mend`: outcomes the share left unknown are
// settled first (SettleUnknownOutcomes), then the counts and the counter it
// noted, and a note is let go once its mend is written. A figure whose source
// could not be read (the history, the reservations) is left as it stands.
// 0 done, also when the counters file is missing (it stays missing unless
// the counter is to be mended) or its lock was refused (nothing written); -1
// the counters file cannot be opened or looked at; -2 the write-back failed.
int CountLendingAndReservations(const CountMend& mend = {});

// The menu's reservation-status check: what it should check is not settled,
// so it changes and shows nothing.
void ScanReservationFiles(int argument);

} // namespace sx::lending
