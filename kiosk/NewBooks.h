#pragma once
// The kiosk's new-books guide: the special shelves it names, the new-arrivals
// list (\SHELVXDAT\新着41.sxi) read into lines and counts, and the rebuild
// that drops entries of books no longer usable and recomputes the rest.
#include <array>
#include <functional>
#include <string>
#include <vector>
#include "common/MasterListFiles.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr int kNewBookCounters = 15;
inline constexpr int kNewBookEntryLimit = 1000000;

// The names of special shelves 1 to 4; empty: the shelf is not named.
using SpecialShelfNames = std::array<UnicodeString, 4>;
// 0, or -1 when BETU.csv is missing or cannot be read (the names stay as
// they are; a file that stands but cannot be read has its file error shown).
int ReadSpecialShelves(SpecialShelfNames& names);

// The text of v + 1000000 without its first character ("000123"), and the
// second and third characters of v + 100 ("09"; 150 gives "50").
UnicodeString SixDigits(int v);
UnicodeString TwoDigits(int v);

// 0..9 the hundreds of a classification ("K" reads as "0", "E" as 726, "C"
// as 756); 10 for an empty text or a value outside 0..999.
int NewBookClassIndex(UnicodeStringView classText);
// The leading integer when it lies in 0..999, else 0; 0 for an empty text.
int NewBookCodeValue(UnicodeStringView codeText);

// The new-books list (LBsintyaku) and the fifteen counters: classes 0..9,
// special shelves 1..4 at 10..13, audio-visual material at 14.
struct NewBooks {
    std::vector<UnicodeString> lines;
    std::array<int, kNewBookCounters> counts{};
};
// The code each new-books button seeks in the lines, by counter index: ",C00/" .. ",S02/".
UnicodeString NewBookButtonCode(int counter);
// Entries read (at most kNewBookEntryLimit). A missing or unreadable file
// returns 0 and leaves `books` as it was; `read` tells which case it was.
// A file that stands but cannot be read has its file error shown.
int ReadNewBooksFile(NewBooks& books, bool* read = nullptr);
// The lines that hold `code`, in list order.
std::vector<UnicodeString> NewBookLinesOf(const NewBooks& books, UnicodeStringView code);

enum : int {
    kRebuildDone = 0,
    kRebuildUnread = -1,       // missing or unreadable: nothing written
    kRebuildNotWritten = -2,   // the rewrite failed: the old file is kept
    kRebuildRecordUnread = -3, // a book's status or record could not be read: nothing written
    kRebuildBusy = -4,         // another PC's rebuild held the lock past the wait: nothing written
};
inline constexpr const char16_t* kNewArrivalsRebuildLock = u"sintyaku41";
inline constexpr const char16_t* kRebuildFailedMessage = u"新着データを再構成できませんでした！";
struct RebuildReport {
    int kept = 0;     // entries of the rebuilt list
    int dropped = 0;  // duplicates and books the catalogue no longer holds
    int appended = 0; // entries appended by another PC while the rebuild ran, kept as they came
    int error = 0;    // errno of a failed read or write
};
// One entry per usable book, in ascending order of accession number; each
// keeps its own bytes 4 to 7. Under the lock kNewArrivalsRebuildLock the file
// is replaced whole (temporary file and rename), so a failure leaves the old
// one, and what other PCs append meanwhile follows the rebuilt entries.
// `whileRunning` runs between the reading and the rewrite (a test's other PC
// appending).
int RebuildNewBooksFile(RebuildReport* report = nullptr, const std::function<void()>& whileRunning = {});

} // namespace sx::kiosk
