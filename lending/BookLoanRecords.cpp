/*
 * Reads and rewrites the loan record of one item in numbered files of fixed-size records. Both
 * ways go through the FixedRecordFile that BookLoanFileAt sets up: a read decodes the bytes into
 * LoanValues and a loan state, a write changes the decoded record inside the file's update step
 * and encodes it back. The desk's shared state supplies the path prefix and the due date, and
 * takes the failure detail and the file error. Its prefix must therefore be set before the calls
 * that name no path.
 */
#include "lending/BookLoanRecords.h"

#include "common/DailyLog.h"
#include "lending/DeskLending.h"
#include "platform/ByteOrder.h"

namespace sx::lending {

// The offsets must match those in EncodeBookLoanRecord one for one; a change on one side alone
// would misread the records already on disk.
BookLoanRecord DecodeBookLoanRecord(std::string_view b)
{
    BookLoanRecord r;
    r.userNumber = plat::GetU64(b, 0);
    r.loanDate = plat::GetI32(b, 8);
    r.dueDate = plat::GetI32(b, 12);
    r.lastLoanDate = plat::GetI32(b, 16);
    r.copyGroup = plat::GetI16(b, 20);
    r.copyNumber = plat::GetU8(b, 22);
    r.lentFlag = plat::GetI8(b, 23);
    r.reservationMark = plat::GetI8(b, 24);
    r.userKind = plat::GetI8(b, 26);
    return r;
}

void EncodeBookLoanRecord(const BookLoanRecord& r, std::string& b)
{
    // For a buffer that already has 32 bytes this changes nothing, which is how the spare bytes
    // survive a rewrite. A shorter one is filled up with zeros.
    b.resize(kBookLoanRecordBytes, '\0');
    plat::PutU64(b, 0, r.userNumber);
    plat::PutI32(b, 8, r.loanDate);
    plat::PutI32(b, 12, r.dueDate);
    plat::PutI32(b, 16, r.lastLoanDate);
    plat::PutI16(b, 20, r.copyGroup);
    plat::PutU8(b, 22, r.copyNumber);
    plat::PutI8(b, 23, r.lentFlag);
    plat::PutI8(b, 24, r.reservationMark);
    plat::PutI8(b, 26, r.userKind);
}

// Flag 1 with mark 1 gives 2, and flag 0 with mark 1 gives 3. A negative flag counts as available
// whatever the mark says.
int LoanStateOf(const BookLoanRecord& r)
{
    if (r.lentFlag > 0)
        return r.reservationMark > 0 ? kLentAndReserved : kLent;
    if (r.lentFlag == 0 && r.reservationMark > 0)
        return kReservedNotLent;
    return kAvailable;
}

namespace {

// Sets borrowerText, whose being non-empty tells the caller that a record was taken over. The last
// loan date is not handed on.
void TakeLoanValues(const BookLoanRecord& r, LoanValues& values)
{
    values.borrower = r.userNumber;
    values.borrowerText = plat::IntToStr(static_cast<long long>(r.userNumber));
    values.userKind = r.userKind;
    values.loanDate = r.loanDate;
    values.dueDate = r.dueDate;
    values.copyGroup = r.copyGroup;
    values.copyNumber = r.copyNumber;
    values.lentFlag = r.lentFlag;
    values.reservationMark = r.reservationMark;
}

FixedRecordFile BookLoanFileAt(UnicodeStringView pathPrefix)
{
    FixedRecordFormat f;
    f.recordBytes = kBookLoanRecordBytes;
    f.pathPrefix = UnicodeString(pathPrefix);
    f.lockPrefix = kBookLoanLockPrefix;
    f.locking = RecordLocking::ModeThree;
    // A zero record means "not lent": the records past a short file's end
    // were lost anyway, and mending lets the others be written again.
    f.shortFile = ShortFileRule::Repair;
    // Nor is a new file of zero records worth a sync: the loan written into
    // it right after is not synced, and a file left short is mended.
    f.syncNewFile = false;
    return FixedRecordFile(std::move(f));
}

} // namespace

FixedRecordFile BookLoanFile(CallerLock lock)
{
    FixedRecordFile file = BookLoanFileAt(DeskLending().files.bookLoanPrefix);
    if (lock == CallerLock::None)
        return file;
    // The caller already holds this file's lock, so the same format is used again with locking
    // turned off; otherwise the update would ask for that lock a second time.
    FixedRecordFormat unlocked = file.Format();
    unlocked.locking = RecordLocking::Never;
    return FixedRecordFile(std::move(unlocked));
}

UnicodeString BookLoanLockName(int n)
{
    // The lock name comes from the lock prefix and the file number, not from the path, so the
    // fixed path serves even before the desk's own prefix is set.
    const FixedRecordFile file = BookLoanFileAt(kBookLoanPathPrefix);
    return file.LockName(file.FileNumberOf(n));
}

int ReadBookLendingRecord(int n, LoanValues& values)
{
    return ReadBookLendingRecord(n, values, DeskLending().files.bookLoanPrefix);
}

int ReadBookLendingRecord(int n, LoanValues& values, UnicodeStringView pathPrefix)
{
    // Cleared before the first return, so a failed read leaves no borrower text, mark or kind of
    // the item before. The other values keep what they held, and callers have to go by the result.
    values.borrowerText.clear();
    values.reservationMark = 0;
    values.userKind = 0;
    if (pathPrefix.empty())
        return -1;
    std::string bytes;
    const FixedRecordFile file = BookLoanFileAt(pathPrefix);
    switch (file.Read(n, bytes)) {
    case RecordResult::Done: break;
    case RecordResult::NoFile:
    case RecordResult::BadNumber: return -1;
    case RecordResult::Short: return -3;
    default: NoteFileError(file.Error()); return -2;
    }
    const BookLoanRecord r = DecodeBookLoanRecord(bytes);
    TakeLoanValues(r, values);
    return LoanStateOf(r);
}

int WriteBookLendingRecord(int mode, int n, int kind, std::uint64_t userNumber, int copyGroup, int copyNumber,
                           LoanValues* scanned, LoanValues* displaced, CallerLock lock)
{
    // Emptied before the checks, so a refused call reports no displaced loan either.
    if (displaced)
        *displaced = {};
    DeskLendingState& state = DeskLending();
    // Set before the checks, so the detail is there for every result. With short details, item 12
    // and user 1005 give 12/1005.
    state.failureDetail = state.options.shortDetails
                              ? plat::IntToStr(n) + u"/" + plat::IntToStr(static_cast<long long>(userNumber))
                              : plat::IntToStr(n) + u"/" + state.userFieldText + u"/" + state.lendingUserInfo;
    if (n < 1)
        return kLoanRecordBadNumber;
    // The kind must be 1 to 3 for a return too, although a return stores 0.
    if (kind < 1 || kind > 3)
        return kLoanRecordBadKind;
    if (mode != 0 && mode != 1)
        return kLoanRecordBadMode;
    if (state.files.bookLoanPrefix.empty())
        return kLoanRecordNotCreated;

    bool wasNotLent = false;
    int mark = 0;
    // Both dates are fixed before the update, so a retried one writes the same values.
    const int today = Today().today;
    const int due = state.currentDueDate;
    const FixedRecordFile file = BookLoanFile(lock);
    // Works on the bytes just read, under the file's lock or the caller's, and returns true to
    // have them written. It may run more than once, so what it hands out is set anew from the
    // record each time.
    const RecordResult result = file.Update(n, [&](std::string& bytes) {
        BookLoanRecord r = DecodeBookLoanRecord(bytes);
        if (displaced)
            *displaced = {}; // a retried update starts afresh
        if (mode == 1) {
            // Has to come before the assignments below, which overwrite the old borrower and
            // dates.
            if (displaced && r.lentFlag > 0)
                TakeLoanValues(r, *displaced);
            r.lentFlag = 1;
            r.userNumber = userNumber;
            r.userKind = static_cast<std::int8_t>(kind);
            r.loanDate = today;
            r.dueDate = due;
            r.lastLoanDate = today;
            // Copy data counts as a pair: group 3 with number 0 stores 0 for both.
            const bool copy = copyGroup > 0 && copyNumber > 0;
            r.copyGroup = static_cast<std::int16_t>(copy ? copyGroup : 0);
            r.copyNumber = static_cast<std::uint8_t>(copy ? copyNumber : 0);
        } else {
            // Looked at before the flag is cleared in the next line.
            wasNotLent = r.lentFlag == 0;
            r.lentFlag = 0;
            r.userNumber = 0;
            r.userKind = 0;
            r.loanDate = 0;
            r.dueDate = 0;
            // Without copy data in the record, scanned keeps what the caller put there.
            if (scanned && r.copyGroup > 0 && r.copyNumber > 0) {
                scanned->copyGroup = r.copyGroup;
                scanned->copyNumber = r.copyNumber;
            }
        }
        // Neither mode changes the mark; it is carried out to choose the result at the end.
        mark = r.reservationMark;
        EncodeBookLoanRecord(r, bytes);
        return true;
    });

    // Done once here for every failure, ahead of the mapping, so the errno is noted whichever code
    // is returned.
    if (result != RecordResult::Done)
        NoteFileError(file.Error());
    switch (result) {
    case RecordResult::Done: break;
    case RecordResult::Unanswered: {
        const LendingLogSpec& line = state.options.loanNotWritten;
        WriteLogLine(9, line.place, line.kind, line.message, state.failureDetail);
        return kLoanRecordUnanswered;
    }
    case RecordResult::NotCreated: return kLoanRecordNotCreated;
    case RecordResult::StillMissing: return kLoanRecordCreatedShort;
    case RecordResult::LockRefused: return kLoanRecordLockRefused;
    case RecordResult::LockFileError: return kLoanRecordLockFileError;
    case RecordResult::UpdateFailed:
    case RecordResult::OpenFailed:
    case RecordResult::ShortFile: return kLoanRecordUnopened;
    case RecordResult::NotWritten: {
        const LendingLogSpec& line = state.options.loanNotWritten;
        WriteLogLine(9, line.place, line.kind, line.message, state.failureDetail);
        return kLoanRecordNotWritten;
    }
    default: return kLoanRecordUnread;
    }
    // This outranks the mark: returning an item that was not lent but is reserved gives 999, not
    // 8.
    if (wasNotLent)
        return kLoanRecordWasNotLent;
    return mark > 0 ? kLoanRecordReserved : kLoanRecordWritten;
}

} // namespace sx::lending
