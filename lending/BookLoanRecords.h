#pragma once
// The current-loan record of every item: 32 bytes per accession number in
// \SHELVXGYO\KASIKIROKU41\Kbook_<k>, 1000 records a file. The desk and the
// kiosk read and rewrite them for every loan and return; the statistics, the
// lending-status program and the recount read them.
//
// Record (little-endian): uint64 borrower's user number at 0, int32 loan date
// at 8, int32 due date at 12, int32 last loan date at 16, int16 copy group at
// 20, uint8 copy number at 22, int8 lent flag at 23, int8 reservation mark at
// 24, spare byte 25, int8 user kind at 26, spare bytes 27 to 31.
#include <cstdint>
#include <string>
#include <string_view>
#include "common/FixedRecordFile.h"
#include "lending/DeskLending.h"
#include "platform/UnicodeString.h"

namespace sx::lending {

inline constexpr int kBookLoanRecordBytes = 32;
inline constexpr const char16_t* kBookLoanLockPrefix = u"BKkasi";

struct BookLoanRecord {
    std::uint64_t userNumber = 0;
    std::int32_t loanDate = 0;
    std::int32_t dueDate = 0;
    std::int32_t lastLoanDate = 0;
    std::int16_t copyGroup = 0;
    std::uint8_t copyNumber = 0;
    std::int8_t lentFlag = 0;
    std::int8_t reservationMark = 0;
    std::int8_t userKind = 0;
};
// The fields of a record (spare bytes are not fields). `bytes` holds 32 bytes.
BookLoanRecord DecodeBookLoanRecord(std::string_view bytes);
// The fields written into `bytes` (32 bytes); the spare bytes stay as they are.
void EncodeBookLoanRecord(const BookLoanRecord& record, std::string& bytes);

enum LoanState : int {
    kAvailable = 0,
    kLent = 1,
    kLentAndReserved = 2,
    kReservedNotLent = 3,
};
int LoanStateOf(const BookLoanRecord& record);

// The record files of the run (the prefix PrepareDeskLending set), locked in
// lock mode 3 unless the caller holds the lock itself.
FixedRecordFile BookLoanFile(CallerLock lock = CallerLock::None);
// "BKkasi" + the file number of record n: the lock of its loan-record file.
UnicodeString BookLoanLockName(int n);

// What the reader leaves for the desk's flow about the scanned item.
struct LoanValues {
    UnicodeString borrowerText; // the borrower's number as decimal text; empty until a record was read
    std::uint64_t borrower = 0;
    int userKind = 0;
    int loanDate = 0;
    int dueDate = 0;
    int copyGroup = 0;
    int copyNumber = 0;
    int lentFlag = 0;
    int reservationMark = 0;
};

// The loan state 0 to 3; -1 no record file (ENOENT alone, or no number); -2
// it cannot be opened or read (a share that does not answer among them: its
// errno noted, NoteFileError); -3 the record cannot be read whole.
int ReadBookLendingRecord(int n, LoanValues& values);
// The same from the record files under `pathPrefix`, for a reader that
// prepared none of the desk's folders (the kiosk).
int ReadBookLendingRecord(int n, LoanValues& values, UnicodeStringView pathPrefix);
// "\SHELVXGYO\KASIKIROKU41\Kbook_": where the desk's start puts the record files.
inline constexpr const char16_t* kBookLoanPathPrefix = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_";

enum : int {
    kLoanRecordWritten = 0,
    kLoanRecordReserved = 8,     // written; the record carries a reservation mark
    kLoanRecordWasNotLent = 999, // a return written for a record that was not lent
    kLoanRecordBadNumber = -1,
    kLoanRecordBadKind = -2, // nothing touched
    kLoanRecordNotCreated = -3,
    kLoanRecordCreatedShort = -4,
    kLoanRecordUnopened = -5,
    kLoanRecordUnread = -6,
    kLoanRecordBadMode = -7, // nothing touched
    kLoanRecordNotWritten = -8,
    kLoanRecordLockFileError = -9, // the lock file could not be written (its file error shown): nothing written
    // The record was sent and the share did not answer: it may hold the write
    // or not, which only its record tells once the share answers.
    kLoanRecordUnanswered = -10,
    kLoanRecordLockRefused = -999,
};
inline constexpr const char16_t* kLoanRecordLockMessage = u"排他抑制により、ファイルを作成できませんでした！";

// Mode 1 a loan (today, the current due date, the user, the copy data when
// both are above 0), mode 0 a return (borrower, kind and dates cleared; last
// loan date, copy data, reservation mark and spare bytes kept). On a return
// whose record holds copy data, that data becomes `scanned`'s (when given).
// A loan written over a record that was still lent puts that loan, as read
// under the book's lock, into `displaced` (when given; its borrowerText stays
// empty otherwise), so the caller records the return from that borrower.
// `lock` Held: the caller holds BookLoanLockName(n) around this call. Nothing
// is shown: a refused lock is the caller's to report once it holds no lock.
// The errno behind a failure goes to DeskLending().lastFileError (NoteFileError).
int WriteBookLendingRecord(int mode, int n, int kind, std::uint64_t userNumber, int copyGroup, int copyNumber,
                           LoanValues* scanned = nullptr, LoanValues* displaced = nullptr,
                           CallerLock lock = CallerLock::None);

// Every caller counts these as a written record: 0, 8 (a reservation mark)
// and 999 (a return of a record that was not lent).
inline bool BookLendingRecordWritten(int result)
{
    return result == kLoanRecordWritten || result == kLoanRecordReserved || result == kLoanRecordWasNotLent;
}

} // namespace sx::lending
