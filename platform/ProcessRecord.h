#pragma once
// A record this process keeps of itself in a folder of this PC's own (drive
// C): one file, opened once and held open under its advisory lock for the
// life of the process, appended to line by line. The kernel lets the lock go
// when the process ends, however it ends, so a record whose lock can be had
// is the record of a process that has ended (an exec of another program ends
// the record too: it is not inherited across exec). No other PC shares the
// folder, and a file's own lock holds on this PC's own disk.
//
// Where the folder cannot hold a record (drive C read-only or full, its name
// taken by a file, a FIFO or a link that leads nowhere), the record is kept
// in the folder's fallback place (FallbackRecordFolder), in this user's
// state folder, which a logout or a reboot leaves as it is. The looks at the
// records read both places, and the runtime folder's place where builds
// before this one kept the fallback (a running one still may).
//
// The appends cost one write() each: no open, no sync. A kill loses nothing
// written; a power cut may, and then the record says less than was done.
// Nothing here counts as a write of the fault seams of the file layer: a
// record that cannot be kept is no failure of the work it describes.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include "platform/UnicodeString.h"

namespace plat {

// The fallback place of the records of `folder` (a system path on drive C):
// "shelvix/records/<key>" in this user's state folder (UserStateFolder), the
// key made from drive C's folder and `folder`, so that the simulated PCs of
// one machine (one $SHELVIX_DRIVE_C each) never share one. Another user's
// records there would free this PC's locks, so the place is taken only as
// this user's own: its folders this user's (those above it this user's or
// root's), none of the three folders made for it a link (mode 0700), and no
// folder or link on the way in a folder that other users may write, unless
// that folder is sticky and the name in it this user's or root's.
std::filesystem::path FallbackRecordFolder(UnicodeStringView folder);

// Why a place cannot hold a record, where no errno says it.
inline constexpr int kErrOtherUsersFolder = EUSERS; // a folder of another user
inline constexpr int kErrOpenToOthers = EKEYREJECTED; // a folder other users may write, not sticky
// Besides: ENOTDIR a name taken by something that is no folder (a file, a
// FIFO), kErrDanglingLink a link that leads nowhere, kErrLinkAtName a link
// where none is taken.

// What keeps a place of the records of `folder` (drive C's, or with
// `fallback` its fallback place) from holding one, as it stands now: the
// folder on the way that is missing, no folder, a link or another user's,
// or one that other users may write; else the place itself. The real path,
// for the staff.
std::filesystem::path RecordPlaceInTheWay(UnicodeStringView folder, bool fallback);

class ProcessRecord {
public:
    ProcessRecord() = default;
    ~ProcessRecord();
    ProcessRecord(const ProcessRecord&) = delete;
    ProcessRecord& operator=(const ProcessRecord&) = delete;

    // Makes this process's record in `folder` (a system path; made when
    // missing), else in its fallback place. False when neither can hold it:
    // nothing is then recorded, and FolderError() and FallbackError() say why.
    bool Open(UnicodeStringView folder);
    bool IsOpen() const { return m_fd >= 0; }
    // Kept in the fallback place.
    bool InFallback() const { return m_inFallback; }
    // Why `folder`, and then its fallback place, could not hold the record
    // (an errno, or one of the codes above); 0 when not met.
    int FolderError() const { return m_folderError; }
    int FallbackError() const { return m_fallbackError; }
    // One write of `bytes` at the end; false when it could not be written whole.
    bool Append(std::string_view bytes);
    // The record made to say `bytes` alone, once appends have grown it.
    bool Rewrite(std::string_view bytes);
    // The record, whose folder could not take a write (a full disk), made
    // anew in the fallback place saying `bytes`; the one in the folder goes.
    // False when the fallback place cannot hold it either: the record stays
    // where it was, saying what it said.
    bool MoveToFallback(std::string_view bytes);
    // Removes the record (at a normal end with nothing left to say).
    void Remove();
    // Lets go of a record inherited from the process this one was forked
    // from: it stays that process's.
    void Forget();
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_folder; // the system path Open was given
    bool m_inFallback = false;
    int m_folderError = 0;
    int m_fallbackError = 0;
    int m_writeError = 0; // of the last append or rewrite that failed
};

// What a look at another record found.
enum class RecordState { Live, Ended };

// Each record of `folder`, of its fallback place and of the runtime folder's
// place of earlier builds, but `own`: `seen` gets
// its state and its content. For an ended record `seen` runs under its lock,
// so no other process works on it meanwhile, and its answer says what
// becomes of it: the bytes to keep (the record rewritten with them), or
// nothing (an empty string: the record is removed). For a live one the
// answer is ignored. A record that cannot be read is passed over.
void VisitRecords(UnicodeStringView folder,
                  const std::function<std::string(RecordState state, const std::string& content)>& seen,
                  const ProcessRecord* own);

} // namespace plat
