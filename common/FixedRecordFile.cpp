#include "common/FixedRecordFile.h"

#include <cerrno>
#include <optional>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

// Takes of an update lock made for one update whose lock was broken under it.
constexpr int kUpdateRetakes = 3;

RecordResult WriteResult(int err)
{
    if (err == 0)
        return RecordResult::Done;
    if (err == plat::kErrWriteUnanswered)
        return RecordResult::Unanswered;
    return IsOpenForUpdateError(err) ? RecordResult::UpdateFailed : RecordResult::NotWritten;
}

UnicodeString SizeDetail(const UnicodeString& path, std::int64_t size)
{
    return path + u"/" + plat::IntToStr(size);
}

} // namespace

int CreateMissingRecordFile(UnicodeStringView path, std::string_view wholeFile, bool sync)
{
    // Made only where the name is missing: a look the share does not answer makes nothing.
    if (const int look = plat::LookAtFile(path); look != ENOENT)
        return look;
    // Made whole beside its name by the one temporary-file routine, which
    // leaves no name of its own behind whatever its create answered.
    int err = plat::CreateExclusive(path, wholeFile, sync);
    if (err == EEXIST && plat::LookAtFile(path) == 0)
        return 0; // another PC was first; its file is the one to write into
    return err;
}

bool IsOpenForUpdateError(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case plat::kErrHardLinked:
    case ENAMETOOLONG:
    case EMFILE:
    case ENFILE:
    case ETXTBSY:
    case plat::kErrNotRegular:
    case plat::kErrDanglingLink:
    case plat::kErrLinkAtName: return true;
    default: return false;
    }
}

FixedRecordFile::FixedRecordFile(FixedRecordFormat format) : m_format(std::move(format)) {}

UnicodeString FixedRecordFile::FilePath(int fileNumber) const
{
    return m_format.numbered ? m_format.pathPrefix + plat::IntToStr(fileNumber) : m_format.pathPrefix;
}

UnicodeString FixedRecordFile::LockName(int fileNumber) const
{
    if (m_format.lockPrefix.empty() || !m_format.numbered)
        return m_format.lockPrefix;
    return m_format.lockPrefix + plat::IntToStr(fileNumber);
}

RecordPlace FixedRecordFile::PlaceOf(int n) const
{
    const int fileNumber = FileNumberOf(n);
    return {FilePath(fileNumber), LockName(fileNumber), SlotOf(n), fileNumber * m_format.recordsPerFile + 1};
}

std::string FixedRecordFile::BlankRecord(int recordNumber) const
{
    if (!m_format.blankRecord)
        return std::string(static_cast<std::size_t>(m_format.recordBytes), '\0');
    std::string record = m_format.blankRecord(recordNumber);
    record.resize(static_cast<std::size_t>(m_format.recordBytes), '\0');
    return record;
}

std::string FixedRecordFile::NewFile(int fileNumber) const
{
    return NewFileAt({FilePath(fileNumber), LockName(fileNumber), 0, fileNumber * m_format.recordsPerFile + 1});
}

std::string FixedRecordFile::NewFileAt(const RecordPlace& place) const
{
    if (!m_format.blankRecord)
        return std::string(static_cast<std::size_t>(m_format.FileBytes()), '\0');
    std::string file;
    file.reserve(static_cast<std::size_t>(m_format.FileBytes()));
    for (int slot = 0; slot < m_format.recordsPerFile; ++slot)
        file += BlankRecord(place.firstRecordNumber + slot);
    return file;
}

bool FixedRecordFile::LockNeeded(const RecordPlace& place) const
{
    if (place.lockName.empty())
        return false;
    switch (m_format.locking) {
    case RecordLocking::ModeThree: return Locking().mode == 3;
    case RecordLocking::ModeTwoAndAbove: return Locking().mode >= 2;
    case RecordLocking::OwnLockOnShare:
    case RecordLocking::Never: break;
    }
    return false;
}

bool FixedRecordFile::UpdateLockNeeded(const RecordPlace& place) const
{
    // On every file system: the PC that holds the share on its own disk must
    // meet the lock the PCs that mount it take.
    return m_format.locking == RecordLocking::OwnLockOnShare && Locking().mode == 3;
}

RecordResult FixedRecordFile::EnsureFile(const RecordPlace& place, std::optional<std::int64_t>& size) const
{
    std::int64_t bytes = 0;
    int err = plat::LookAtFile(place.path, &bytes);
    if (err == 0) {
        size = bytes;
        return RecordResult::Done;
    }
    // Only a missing file is made; one that cannot be looked at is not had.
    if (err == ENOENT)
        err = CreateMissingRecordFile(place.path, NewFileAt(place), m_format.syncNewFile);
    if (err != 0) {
        m_error = err;
        return RecordResult::NotCreated;
    }
    err = plat::LookAtFile(place.path, &bytes);
    if (err != 0) {
        m_error = err;
        return RecordResult::StillMissing;
    }
    size = bytes;
    return RecordResult::Done;
}

// Right before the write of the record at `offset`, on the file opened for
// it (under the file's lock when there is one): its size is the one seen by
// that open, as another PC may have mended or written the file meanwhile.
// `refused` is set for a short file the format will not mend; the caller
// reports it once the file is closed.
RecordResult FixedRecordFile::EnsureWhole(const RecordPlace& place, std::int64_t offset, plat::InPlaceFile& file,
                                          bool& refused, const std::function<bool()>& stands) const
{
    const std::int64_t size = file.Size();
    const std::int64_t full = m_format.FileBytes();
    // Full, or the missing part lies inside the record about to be written.
    if (size >= full || (size >= offset && offset + m_format.recordBytes >= full))
        return RecordResult::Done;

    const UnicodeString detail = SizeDetail(place.path, size);
    if (m_format.shortFile == ShortFileRule::Refuse) {
        refused = true;
        return RecordResult::ShortFile;
    }
    // Every byte there stays; only what lies past the end is written, in one write.
    if (!stands())
        return RecordResult::LockRefused;
    const std::string whole = NewFileAt(place);
    const int err = file.WriteAt(size, std::string_view(whole).substr(static_cast<std::size_t>(size)));
    if (err != 0) {
        m_error = err;
        return WriteResult(err);
    }
    WriteLogLine(7, kRecordLogPlace, kRecordRepairCode, kRecordRepairMessage, detail);
    return RecordResult::Done;
}

RecordResult FixedRecordFile::CheckRecord(const RecordPlace& place, int err, std::string& bytes) const
{
    if (err == ENOENT)
        return RecordResult::NoFile;
    if (err != 0)
        return RecordResult::OpenFailed;
    if (bytes.size() < static_cast<std::size_t>(m_format.recordBytes) && !m_format.partialRecordReadable) {
        bytes.clear();
        return RecordResult::Short;
    }
    if (m_format.headMatches && !m_format.headMatches(bytes, place.RecordNumber()))
        return RecordResult::Damaged;
    return RecordResult::Done;
}

RecordResult FixedRecordFile::ReadRecord(const RecordPlace& place, std::string& bytes) const
{
    bytes.clear();
    const int err = plat::ReadAt(place.path, static_cast<std::int64_t>(place.slot) * m_format.recordBytes,
                                 static_cast<std::size_t>(m_format.recordBytes), bytes);
    m_error = err;
    return CheckRecord(place, err, bytes);
}

RecordResult FixedRecordFile::Read(int n, std::string& bytes) const
{
    bytes.clear();
    if (n < 1)
        return RecordResult::BadNumber;
    return ReadRecord(PlaceOf(n), bytes);
}

RecordResult FixedRecordFile::ReadAt(const RecordPlace& place, std::string& bytes) const
{
    return ReadRecord(place, bytes);
}

RecordResult FixedRecordFile::Write(int n, std::string_view bytes) const
{
    if (n < 1)
        return RecordResult::BadNumber;
    return WriteAt(PlaceOf(n), bytes);
}

RecordResult FixedRecordFile::InPlace(const RecordPlace& place, bool reading, const InPlaceWork& work) const
{
    std::optional<std::int64_t> size;
    if (const RecordResult file = EnsureFile(place, size); file != RecordResult::Done)
        return file;
    const bool ownLock = LockNeeded(place);
    const bool updateLock = !ownLock && UpdateLockNeeded(place);
    const UnicodeString lockName = updateLock ? FileUpdateLockName(place.path) : place.lockName;
    const int owner = TerminalEnv().terminalNumber;
    const std::int64_t offset = static_cast<std::int64_t>(place.slot) * m_format.recordBytes;
    // A holder stalled past the break of its update lock finds it gone right
    // before its write and writes nothing; the update is then made again,
    // from a fresh read, under a new take.
    RecordResult result = RecordResult::UpdateFailed;
    bool refused = false;
    std::int64_t seenSize = 0;
    for (int take = 0;; ++take) {
        const SharedFileLock lock(lockName, owner, ownLock || updateLock);
        if (!lock.Taken()) {
            m_error = lock.Error();
            return lock.FileError() ? RecordResult::LockFileError : RecordResult::LockRefused;
        }
        bool lost = false;
        const std::function<bool()> stands = [&] {
            lost = updateLock && !LockStandsAsTaken(lockName, owner);
            return !lost;
        };
        // The mend, the read and the write of one record go through one open.
        result = RecordResult::UpdateFailed;
        refused = false;
        seenSize = 0;
        m_error = 0;
        const int err = plat::UpdateInPlace(place.path, reading, [&](plat::InPlaceFile& file) {
            seenSize = file.Size();
            result = EnsureWhole(place, offset, file, refused, stands);
            if (result == RecordResult::Done)
                result = work(file, offset, stands);
            return 0;
        });
        if (err != 0)
            m_error = err;
        if (lost) {
            if (take + 1 < kUpdateRetakes)
                continue;
            NoteLockRefused(lockName);
            return RecordResult::LockRefused;
        }
        if (err == plat::kErrFileInUse) {
            // Another process of this PC holds the file past the lock wait.
            NoteLockRefused(lockName.empty() ? FileUpdateLockName(place.path) : lockName);
            return RecordResult::LockRefused;
        }
        if (err != 0)
            return WriteResult(err);
        break;
    }
    // Told once the lock is let go: no other PC waits on it behind the box.
    if (refused) {
        WriteLogLine(6, kRecordLogPlace, kRecordRefusedCode, kRecordRefusedMessage, SizeDetail(place.path, seenSize));
        ShowFileError(place.path, kErrDamagedFile, true);
    }
    return result;
}

RecordResult FixedRecordFile::WriteAt(const RecordPlace& place, std::string_view bytes) const
{
    if (bytes.size() != static_cast<std::size_t>(m_format.recordBytes))
        return RecordResult::NotWritten;
    return InPlace(place, false, [&](plat::InPlaceFile& file, std::int64_t offset, const std::function<bool()>& stands) {
        if (!stands())
            return RecordResult::LockRefused;
        const int err = file.WriteAt(offset, bytes);
        m_error = err;
        return WriteResult(err);
    });
}

RecordResult FixedRecordFile::Update(int n, const std::function<bool(std::string& record)>& change) const
{
    if (n < 1)
        return RecordResult::BadNumber;
    return UpdateAt(PlaceOf(n), change);
}

RecordResult FixedRecordFile::UpdateAt(const RecordPlace& place,
                                       const std::function<bool(std::string& record)>& change) const
{
    return InPlace(place, true, [&](plat::InPlaceFile& file, std::int64_t offset, const std::function<bool()>& stands) {
        std::string record;
        const int err = file.ReadAt(offset, static_cast<std::size_t>(m_format.recordBytes), record);
        m_error = err;
        if (const RecordResult read = CheckRecord(place, err, record); read != RecordResult::Done)
            return read == RecordResult::NoFile ? RecordResult::UpdateFailed : read;
        if (!change(record))
            return RecordResult::Kept;
        if (record.size() != static_cast<std::size_t>(m_format.recordBytes))
            return RecordResult::NotWritten;
        if (!stands())
            return RecordResult::LockRefused;
        const int written = file.WriteAt(offset, record);
        m_error = written;
        return WriteResult(written);
    });
}

RecordResult FixedRecordFile::ReadFile(int fileNumber, std::string& bytes) const
{
    bytes.clear();
    const int err = plat::ReadAt(FilePath(fileNumber), 0, static_cast<std::size_t>(m_format.FileBytes()), bytes);
    m_error = err;
    if (err == ENOENT)
        return RecordResult::NoFile;
    if (err != 0)
        return RecordResult::OpenFailed;
    if (bytes.size() < static_cast<std::size_t>(m_format.FileBytes())) {
        bytes.clear();
        return RecordResult::Short;
    }
    return RecordResult::Done;
}

RecordResult FixedRecordFile::Append(std::string_view record) const
{
    if (record.size() != static_cast<std::size_t>(m_format.recordBytes))
        return RecordResult::NotWritten;
    const UnicodeString path = FilePath(0);
    std::int64_t tornAt = -1;
    const int err = plat::AppendRecord(path, record, static_cast<std::size_t>(m_format.recordBytes), tornAt);
    m_error = err;
    if (err != 0)
        return IsOpenForUpdateError(err) ? RecordResult::OpenFailed : RecordResult::NotWritten;
    if (tornAt >= 0)
        WriteLogLine(7, kRecordLogPlace, kRecordRepairCode, kRecordRepairMessage, SizeDetail(path, tornAt));
    return RecordResult::Done;
}

} // namespace sx
