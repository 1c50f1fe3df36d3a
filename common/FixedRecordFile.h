#pragma once
// Files of fixed-size records that every PC of the library writes: the
// catalogue's record and status files, its base record and number index, the
// lending records and counters. Records are little-endian binary (see
// platform/ByteOrder.h) or UTF-16LE text, without a header. Record n of a
// numbered family lies in file (n - 1) div recordsPerFile (that number
// appended to the path prefix in decimal, no leading zeros) at slot
// (n - 1) mod recordsPerFile.
//
// A missing file is created whole, every slot holding the format's blank
// record, and its name appears only once it is whole; a file another PC made
// meanwhile is never replaced. A write rewrites one record in place (one
// pwrite at its offset) under the file's lock when the lock mode asks for it,
// and releases the lock on every path. Reads take no lock.
//
// A file shorter than its full size (a failed copy, a full disk) is never
// written past its end: that would leave zeros between that read as records.
// Before an in-place write the format either restores the missing part with
// its own blank records (under the file's lock; logged) or refuses with the
// file error, as suits what its blank record means. Readers check a record's
// head where the format has one and report another head as damaged.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include "platform/UnicodeString.h"

namespace plat {
class InPlaceFile;
}

namespace sx {

// Which lock modes lock the file's writes.
enum class RecordLocking {
    ModeThree,       // record, status, lending and counter files
    ModeTwoAndAbove, // the catalogue base record and the number index
    // Files that the desks and kiosks update with no lock of their own (the
    // day statistics, the item lending counts). The file's own lock keeps an
    // update whole among the processes of one PC; a share's client may keep
    // that lock to itself, so lock mode 3 takes FileUpdateLockName around
    // it, on every file system: the PC that holds the share on its own disk
    // must meet the lock of the PCs that mount it.
    OwnLockOnShare,
    Never, // no lock here (none needed, or the caller holds the file's lock)
};

// What a write does with a file shorter than its full size.
enum class ShortFileRule {
    Repair, // restore the missing part with blank records, log it, then write
    Refuse, // show the file error and write nothing
};

struct FixedRecordFormat {
    int recordBytes = 0;
    int recordsPerFile = 1000;
    // The file's system path before its file number; the whole path when not numbered.
    UnicodeString pathPrefix;
    // The lock name before the file number (the whole name when not numbered); empty: no lock.
    UnicodeString lockPrefix;
    bool numbered = true;
    RecordLocking locking = RecordLocking::ModeThree;
    ShortFileRule shortFile = ShortFileRule::Repair;
    // The blank record of record number n (what a new file holds in its slot). Unset: zeros.
    std::function<std::string(int recordNumber)> blankRecord;
    // The readers' check of a record's head. Unset: every record passes.
    std::function<bool(std::string_view record, int recordNumber)> headMatches;
    // A record cut short by the file's end is handed over as far as it goes
    // (a single-record file whose missing rest keeps what the program holds).
    bool partialRecordReadable = false;
    // A new file is synced before its name appears. Off for files met new at
    // almost every write, whose loss in a crash costs only look-up speed.
    bool syncNewFile = true;

    std::int64_t FileBytes() const { return static_cast<std::int64_t>(recordBytes) * recordsPerFile; }
};

// One record's place: for numbered families worked out from the record
// number; given whole by formats that place records by another rule.
struct RecordPlace {
    UnicodeString path;
    UnicodeString lockName; // empty: no lock
    int slot = 0;
    int firstRecordNumber = 1; // the record number of slot 0 (blank records carry it)
    int RecordNumber() const { return firstRecordNumber + slot; }
};

enum class RecordResult {
    Done,          // read, written or appended
    NoFile,        // read: the file does not exist
    OpenFailed,    // read: the file cannot be opened or read (also: not a regular file)
    Short,         // read: the file ends before the record does
    Damaged,       // read: the record's head is not that of its number
    BadNumber,     // the record number lies outside the family (below 1)
    NotCreated,    // write: a missing file could not be created
    StillMissing,  // write: the file does not exist after it was created
    LockRefused,   // write: the lock was not obtained (nothing written)
    LockFileError, // write: the lock file could not be written (its file error shown; nothing written)
    UpdateFailed,  // write: the file cannot be opened for update
    NotWritten,    // write: the record was not written whole
    ShortFile,     // write: the file is short and the format refuses to mend it (file error shown)
    Kept,          // update: the change asked to write nothing
    // write: the record was sent and the file system did not answer it
    // (plat::kErrWriteUnanswered): the file may hold it or not.
    Unanswered,
};

// The place of the log lines of the record layer, and their codes.
inline constexpr const char16_t* kRecordLogPlace = u"009";
inline constexpr const char16_t* kRecordRepairCode = u"730"; // level 7: a short file mended
inline constexpr const char16_t* kRecordRepairMessage = u"レコードファイル補修";
inline constexpr const char16_t* kRecordRefusedCode = u"640"; // level 6: a short file refused
inline constexpr const char16_t* kRecordRefusedMessage = u"レコードファイル長不足";

// Creates a missing record file whole, under a temporary name moved into place
// only while the name is still free, so a file another PC created meanwhile
// (and may already have written to) is never replaced. 0 when the file exists
// afterwards, else the errno of the failure; a name that cannot be looked at
// (a share that does not answer) is no missing file: its errno, nothing made.
// `sync`: the content reaches the disk before the name appears.
int CreateMissingRecordFile(UnicodeStringView path, std::string_view wholeFile, bool sync = true);

// An errno of an in-place write that means the file could not be opened for
// update (rather than written).
bool IsOpenForUpdateError(int err);

class FixedRecordFile {
public:
    explicit FixedRecordFile(FixedRecordFormat format);
    const FixedRecordFormat& Format() const { return m_format; }

    int FileNumberOf(int n) const { return (n - 1) / m_format.recordsPerFile; }
    int SlotOf(int n) const { return (n - 1) % m_format.recordsPerFile; }
    UnicodeString FilePath(int fileNumber) const;
    UnicodeString LockName(int fileNumber) const;
    RecordPlace PlaceOf(int n) const;

    std::string BlankRecord(int recordNumber) const;
    // A whole new file: each slot's blank record.
    std::string NewFile(int fileNumber) const;
    std::string NewFileAt(const RecordPlace& place) const;

    // Record n as stored. Done, NoFile, OpenFailed, Short, Damaged, BadNumber.
    RecordResult Read(int n, std::string& bytes) const;
    // Writes record n (exactly recordBytes), creating a missing file whole
    // first. Done, BadNumber, NotCreated, StillMissing, LockRefused,
    // LockFileError, UpdateFailed, NotWritten, ShortFile.
    RecordResult Write(int n, std::string_view bytes) const;
    // Reads record n, lets `change` rewrite it and writes it back, all under
    // one take of the file's lock. `change` returns false to write nothing
    // (Kept). The results of Write, and OpenFailed, Short, Damaged of the read.
    RecordResult Update(int n, const std::function<bool(std::string& record)>& change) const;
    // The whole of one file: Done (exactly FileBytes()), NoFile, OpenFailed, Short.
    RecordResult ReadFile(int fileNumber, std::string& bytes) const;
    // List files (not numbered, no slots): appends one whole record in one
    // write. A file whose end cuts a record short (a torn append) gets that
    // record completed with zeros in the same write, and the mend is logged,
    // so the entries after it stay in step. Done, OpenFailed, NotWritten.
    RecordResult Append(std::string_view record) const;

    // The same at a place given whole.
    RecordResult ReadAt(const RecordPlace& place, std::string& bytes) const;
    RecordResult WriteAt(const RecordPlace& place, std::string_view bytes) const;
    RecordResult UpdateAt(const RecordPlace& place, const std::function<bool(std::string& record)>& change) const;

    // The errno behind the last result of this object that was not Done
    // (0 when there was none, or none came from the file system), for words.
    int Error() const { return m_error; }

private:
    // The steps every in-place change shares: the file made when missing, its
    // lock taken, the file opened once (for reading too when `reading`), a
    // short file mended or refused; then `work` at the record's offset.
    // `work` asks `stands` right before each write it makes: false when the
    // lock was lost meanwhile (nothing may then be written).
    using InPlaceWork = std::function<RecordResult(plat::InPlaceFile& file, std::int64_t offset,
                                                   const std::function<bool()>& stands)>;
    RecordResult InPlace(const RecordPlace& place, bool reading, const InPlaceWork& work) const;
    bool LockNeeded(const RecordPlace& place) const;
    // An update of an OwnLockOnShare file that must take FileUpdateLockName.
    bool UpdateLockNeeded(const RecordPlace& place) const;
    RecordResult EnsureFile(const RecordPlace& place, std::optional<std::int64_t>& size) const;
    RecordResult EnsureWhole(const RecordPlace& place, std::int64_t offset, plat::InPlaceFile& file,
                             bool& refused, const std::function<bool()>& stands) const;
    RecordResult ReadRecord(const RecordPlace& place, std::string& bytes) const;
    // A record read with `err`: NoFile, OpenFailed, Short, Damaged or Done.
    RecordResult CheckRecord(const RecordPlace& place, int err, std::string& bytes) const;

    FixedRecordFormat m_format;
    mutable int m_error = 0;
};

} // namespace sx
