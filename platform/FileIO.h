#pragma once
// The one file layer. Every path is a system path, resolved by ResolvePath.
// Results: 0 on success, else an errno value. Files are opened, used and
// closed within one call; nothing is held open.
//
// The shared folder is written by other PCs and may hold anything, so every
// open of a file here is non-blocking (a FIFO or a device never stalls the
// open) and is followed by a check that a regular file was opened. Reads are
// bounded. The results that tell "missing" from "cannot be had" (every
// result but 0 and ENOENT means the file cannot be had: never save over it):
//   ENOENT            the name does not exist at all (a folder on the way
//                     missing, or a file where a folder should be, counts the
//                     same): the only result that may create defaults;
//   EISDIR            the name is a folder;
//   kErrNotRegular    a FIFO, device or socket (never read, never waited on);
//   kErrDanglingLink  a link that leads nowhere (a share not mounted yet), at
//                     the name or at a folder on the way;
//   kErrTooLarge      a whole-file read past its bound;
//   kErrLinkAtName    a link at the file's own name where it may not be used,
//                     or a folder on the way that leads out of the data
//                     drive's tree;
//   kErrHardLinked    a file to be written in place or appended to that has
//                     a second name (a hard link);
//   anything else     the system's reason (EACCES, EIO, ELOOP, ...).
// Every user of every PC can write in the shared folder, so a link may stand
// at any file's name or in place of any folder, and a second name may be
// given to any file. So, for every file and folder the layer opens, makes,
// replaces, renames or deletes:
//  - The file's own name: a file is never written through a link there: every
//    write opens without following it (a link there is kErrLinkAtName, or
//    kErrDanglingLink when it leads nowhere) and a rewrite never replaces
//    one. A read follows a link at the name only to a file inside the data
//    drive's tree or beside the link itself; anywhere else is a file of this
//    PC, never shown. A missing file is created only under its own name,
//    never where a link points.
//  - The real folder: a path of the data drive's tree (at or below the data
//    drive root, drive C excepted) is used, for reading as for writing, only
//    where the file or folder reached lies inside the tree: the data drive's
//    folder, or one of its top folders (SHELVXGYO, SHELVXDAT, SX41), each of
//    which may be a link or a mount point (a school mounts or links its share
//    there). Links of folders deeper down are followed while they stay
//    inside; one that leads out is kErrLinkAtName. Where the tree's top
//    folders lie is found once per data root (a missing one is looked for
//    again, one found is not). Each open is checked on what it opened, at no
//    extra request to a share, so a folder swapped for a link at any time is
//    met. A name not there reads as missing wherever its folder leads (what
//    would be made in its place is refused), and a look at a status
//    (FileExists, FileSize, DirectoryExists, ModificationTime) opens nothing
//    and says what stands at the name. Drive C and other drives are this
//    PC's own and not checked.
//  - The second name: a file written in place (WriteAt, UpdateInPlace,
//    TakeBackAppend) or appended to (AppendToFile, AppendRecord,
//    RewriteAppendedFile) must have one name: a second one may lie outside
//    the tree, and a write through it would change a file there. Whole
//    rewrites and exclusive creates replace or make the name itself, so the
//    lock files, linked on purpose (Content::Repeated), are read, replaced
//    and deleted as any file.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace plat {

inline constexpr int kErrNotRegular = ENXIO;
inline constexpr int kErrDanglingLink = ENOLINK;
inline constexpr int kErrTooLarge = EFBIG;
inline constexpr int kErrLinkAtName = EMLINK;
inline constexpr int kErrHardLinked = ENOTUNIQ;
// A file's own advisory lock that another process held past the file lock
// wait (SetFileLockWait): the append or update was not made.
inline constexpr int kErrFileInUse = EWOULDBLOCK;
// DeleteFileHolding found the name holding something else: nothing deleted.
inline constexpr int kErrHoldsOther = ECANCELED;
// A write in place sent whole whose answer the file system did not give: its
// own failed with NoAnswer, or the close failed so (a share that answers a
// write at its close, as sshfs does). The file may hold the bytes or not:
// neither written nor not written, until the file is read once it answers.
inline constexpr int kErrWriteUnanswered = EREMOTEIO;

// Whether `err` says that the file system did not answer: a share lost or
// its server gone (ENOTCONN, ESTALE, ETIMEDOUT, ECONNABORTED and the other
// network errors) or an I/O error. Such a failure says nothing of the file:
// it is neither missing nor held, and a write that met it may have been made.
bool NoAnswer(int err);

// Read bounds by kind of file. A lock file holds a terminal number and CR LF;
// settings and list files are some lines; a keyword index file grows with the
// catalogue (a common keyword of a large collection stays well below this).
inline constexpr std::size_t kLockFileBound = 256;
inline constexpr std::size_t kSettingsFileBound = std::size_t{8} << 20;
inline constexpr std::size_t kIndexFileBound = std::size_t{256} << 20;
// The bound of ReadWholeFile without one: generous enough for any list or
// user file (an import file of a whole collection), small enough that a
// planted file can never exhaust memory.
inline constexpr std::size_t kDefaultReadBound = std::size_t{64} << 20;

// How the last component of a path is found. A name may stand in its folder
// in another spelling (the programs spell several files differently), so it
// is matched without regard to case. A name that every program makes and
// uses with one spelling only (the lock files) may be taken as given: a
// missing one then costs no look through its folder, and a file of the same
// name in another spelling is another file.
enum class Spelling { AnyCase, AsGiven };

bool FileExists(UnicodeStringView path); // a regular file
// The same look that says why: 0 a regular file (its size into `size`),
// ENOENT when the name does not exist (the only "missing"), EISDIR or
// kErrNotRegular for another kind, else why it could not be looked at.
int LookAtFile(UnicodeStringView path, std::int64_t* size = nullptr);
bool DirectoryExists(UnicodeStringView path);
std::optional<std::int64_t> FileSize(UnicodeStringView path); // of a regular file
// Whether a file's own advisory lock (taken by the appends and UpdateInPlace)
// excludes every PC that writes the file: on this machine's own disks it
// does. On a share it may not: sshfs keeps the lock inside each client's
// kernel and grants it at once, so two PCs' updates of one record would
// overwrite each other; there only a lock file excludes PCs. False when it
// cannot be told (as on a share).
bool FileLockHoldsBetweenPCs(UnicodeStringView path);

// What a look found of a file itself, beyond its bytes: enough to tell the
// file that a create made from another made at the same name since (one
// deleted and made anew, a name replaced). Its modification time and size
// are the server's; its inode number tells the file only where the file
// system keeps one number a file: a FUSE mount (sshfs) numbers each name on
// its client, an SMB mount may number files on its client too (noserverino),
// so there (`inodePerName`) the time and the size alone are compared.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t size = -1; // -1: nothing known
    bool inodePerName = false;
    bool Known() const { return size >= 0; }
};
enum class SameFile { Yes, No, Unknown };
// Whether `now` is the file `seen` was: No when its time or size differ, or
// its inode on the same device where inodes tell files; Unknown when either
// is not known, or the device differs with time and size alike (the share
// mounted anew, whose numbers may be others).
SameFile CompareFiles(const FileIdentity& seen, const FileIdentity& now);

// Whole-file read of at most `maxBytes` (kErrTooLarge past it); the results above.
int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes,
                  Spelling spelling = Spelling::AnyCase);
int ReadWholeFile(UnicodeStringView path, std::string& bytes); // kDefaultReadBound
// The same, with the file's modification time (nanoseconds since the epoch)
// from the open that read it: a walk over many files costs no look of its own.
int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling,
                  std::int64_t& modifiedNs);
// The same, with the identity of the file read (from the open that read it).
int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling,
                  FileIdentity& identity);
// Whole-file rewrite: a temporary file in the same folder, fsync, rename over
// the target. A failure leaves the old file as it was. A target that is not a
// regular file (a FIFO, a device, a link) is refused, never replaced. Temporary files of interrupted rewrites in that folder that are
// older than ten minutes are removed afterwards (one look per folder a minute).
int WriteWholeFile(UnicodeStringView path, std::string_view bytes);
// Where an append put its bytes: the file it went into and the range there.
struct AppendedBytes {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t offset = -1; // -1: nothing appended
    std::int64_t size = 0;
};
// Appends bytes whole or not at all (O_APPEND; creates the file when
// missing). Appenders take the file's advisory lock exclusive around the
// write, and a write that fails part-way (a disk that fills, a share that
// refuses the flush at close) is cut back to the length the file had, so
// no torn line or record is left for the next append to be glued onto. Only
// where another appender's bytes already follow the failed part (another
// PC's, on a share whose client keeps the lock to itself) is nothing cut. A file
// that this call created stays, empty, when the append fails. `appended`
// receives where the bytes went, for TakeBackAppend. `foundMissing` (the
// caller has just found no file at the name) tries the create first; a file
// made meanwhile is appended to all the same.
int AppendToFile(UnicodeStringView path, std::string_view bytes, AppendedBytes* appended = nullptr,
                 bool foundMissing = false);
// Takes back an append that stands, when a later step of the same work
// failed: the file is cut back to where the bytes began while it is still
// the file they went into and nothing has been appended since; else ESTALE
// and nothing is cut.
int TakeBackAppend(UnicodeStringView path, const AppendedBytes& appended);
// AppendToFile of one record of `recordBytes`: when the file's end cuts its
// last record short (a torn append), zeros that complete it lead the same
// write, and `tornAt` receives the size the file had; else it is -1. A file
// replaced by RewriteAppendedFile meanwhile is left for the one at the name.
int AppendRecord(UnicodeStringView path, std::string_view record, std::size_t recordBytes, std::int64_t& tornAt);
// Replaces a file that others append records to (AppendRecord, which takes no
// lock file) without losing an append: `rebuild` gets the file's whole records
// (at most `maxBytes`) and makes the new content in place; that replaces the
// file by rename of a synced temporary file, then whatever the replaced file
// gained past the records given to `rebuild` (appends under way, and what lay
// beyond `maxBytes`) is appended to the new file, a record cut short completed
// with zeros. `gained` receives the bytes so added. A non-zero result of
// `rebuild` is returned with nothing written. Two rewrites of one file must
// not run at once (the caller's lock): the second would miss the first's gain.
// The appends are met on the file's advisory lock: where that holds on this
// client alone, an append of another PC under way at the rename may be missed.
int RewriteAppendedFile(UnicodeStringView path, std::size_t recordBytes, std::size_t maxBytes,
                        const std::function<int(std::string& records)>& rebuild, std::int64_t* gained = nullptr);
// Reads up to `size` bytes at `offset`; fewer when the file is shorter (none
// beyond its end); nothing on a failure. The bytes are read over what `bytes`
// held, which is not cleared first: a string kept for a run of reads (not
// cleared between them) costs no clearing of its buffer.
int ReadAt(UnicodeStringView path, std::int64_t offset, std::size_t size, std::string& bytes);
// Writes bytes at `offset` in one pwrite, in place; the file must exist unless
// `create`. A write sent whose answer was lost is kErrWriteUnanswered (as UpdateInPlace).
int WriteAt(UnicodeStringView path, std::int64_t offset, std::string_view bytes, bool create = false);
// An existing regular file opened once for a change in place (see UpdateInPlace).
class InPlaceFile {
public:
    // The file's size when it was opened.
    std::int64_t Size() const { return m_size; }
    // As plat::ReadAt and plat::WriteAt, on the open file; a write counts for InjectWriteFault.
    int ReadAt(std::int64_t offset, std::size_t size, std::string& bytes);
    // A write that the file system did not answer (NoAnswer) is kErrWriteUnanswered.
    int WriteAt(std::int64_t offset, std::string_view bytes);

private:
    friend int UpdateInPlace(UnicodeStringView, bool, const std::function<int(InPlaceFile&)>&);
    InPlaceFile(int fd, std::int64_t size, bool onShare) : m_fd(fd), m_size(size), m_onShare(onShare) {}
    int m_fd;
    std::int64_t m_size;
    bool m_onShare;        // on the data drive (the share seam counts its steps)
    bool m_wrote = false; // a write was sent: a failed close leaves it unanswered
};
// Opens an existing regular file for writing (and reading when `reading`),
// runs `work` on it under the file's advisory lock and closes it: a read and
// a write of one record cost one open. The lock keeps the update whole among
// the processes it excludes (FileLockHoldsBetweenPCs); where it does not hold
// between PCs, the caller takes a lock file around the call. The result is
// `work`'s (0 or an errno), else why the file could not be opened (the
// results above); nothing is created. A close that fails after a write was
// sent (a share answers a write at its close) with NoAnswer is the write's
// kErrWriteUnanswered; one the file system answers (ENOSPC) is its own error.
int UpdateInPlace(UnicodeStringView path, bool reading, const std::function<int(InPlaceFile&)>& work);
// How long an append or an update in place waits for a file's own lock that
// another process holds (one stopped or stalled on a hung share may hold it
// for good) before it gives up with kErrFileInUse: what `milliseconds`
// answers at each wait (the lock wait of the settings, read then); 30 s
// until set. A wait of 0 still looks once.
void SetFileLockWait(std::function<int()> milliseconds);
// How often an exclusive create makes the same bytes.
enum class Content {
    Once,     // a file of its own, written for this create
    Repeated, // the same bytes again and again (a lock's owner number)
};
// Creates `path` holding `bytes` only if it does not exist yet: the content
// exists the moment the name does (a whole file linked to the name; O_EXCL
// fallback where the folder has no links). EEXIST when the name is taken.
// `durable` syncs the file and its folder first; a lock file needs no sync:
// after a crash it is free whether it survived empty, whole or not at all.
// A name found taken before anything is written (in any spelling, or with
// Spelling::AsGiven in its own) costs no write.
// Content::Once writes a temporary file, links it and deletes it. A
// non-durable Content::Repeated create links from a source file of this
// process kept in the folder for these bytes (".sxtmp-src-*", a temporary
// file by name: made anew once a few seconds old while in use, removed at
// the program's end by RemoveLinkSources, else by the leftover clean-up); one
// gone meanwhile is made anew. The name
// counts as made only when it then holds the bytes: one linked from a source
// that someone replaced (another content, a FIFO, a link) is deleted and the
// create tried again from a fresh source, else refused with EEXIST. The names
// so made share the source's inode: they must never be written in place,
// only replaced whole (WriteWholeFile) or deleted. That folder's clean-up
// also removes what a FUSE client leaves of files deleted while open there
// (".fuse_hidden*"), once ten minutes old by the folder's clock.
// What an exclusive create made at the name, or may have made there where
// its answer was lost (a result that says the share did not answer).
struct CreateMade {
    // The name's link (or create) was sent: only then can a lost answer have made it.
    bool tried = false;
    // A non-durable Content::Repeated create: the file the name holds after
    // a create that made it (as the look that found it holding the bytes saw
    // it), or after a lost answer the source linked from, which is what the
    // name then holds (on a mount that numbers each name, its time and size
    // alone tell it). Else nothing (Known() false).
    FileIdentity file;
    // Given by the caller: called right before each step that may make the
    // name (its link, or its exclusive open where links are refused), with
    // the file that step would make there when it is known (the source a
    // link is made from; nothing for an open). What a caller notes here of a
    // take outlives a crash in the step.
    std::function<void(const FileIdentity& wouldMake)> beforeMaking;
};
int CreateExclusive(UnicodeStringView path, std::string_view bytes, bool durable = true,
                    Spelling spelling = Spelling::AnyCase, Content content = Content::Once,
                    CreateMade* made = nullptr);
// Deletes the sources this process made for CreateExclusive (Content::Repeated)
// and forgets them: part of a program's end, done in its close (nothing is
// left to run once main has returned). A take after it makes a new source.
void RemoveLinkSources();
// Whether an exclusive create in the folder of `path` has had to fall back to
// O_CREAT|O_EXCL (a share without hard links), so that a name made there by
// any PC may stand empty for a moment before its content is written.
bool ExclusiveCreateFallsBackIn(UnicodeStringView path);
// Moves `from` to `to` only if `to` does not exist (link + unlink); EEXIST otherwise.
int RenameNoReplace(UnicodeStringView from, UnicodeStringView to);
int RenameFile(UnicodeStringView from, UnicodeStringView to); // replaces `to`
// Renames a folder (or file) only if `to` does not exist: EEXIST otherwise.
// Where the mount refuses the kernel's no-replace flag, the rename follows a
// look that found `to` absent (at worst it then lands over an empty folder).
int RenameFolderNoReplace(UnicodeStringView from, UnicodeStringView to);
// The modification time of a file or folder in seconds since the epoch; nothing when it cannot be had.
std::optional<std::int64_t> ModificationTime(UnicodeStringView path);
int DeleteFile(UnicodeStringView path, Spelling spelling = Spelling::AnyCase); // ENOENT when missing
// Deletes the small file `path` only when `holds` accepts its bytes (at most
// kLockFileBound of them, read without following a link at the name), in one
// open of its folder: 0 deleted, ENOENT missing, kErrHoldsOther when it
// holds something else, else why it cannot be had or deleted (EBUSY among
// them, from a server that has the file open for another client). For a
// lock file's release.
int DeleteFileHolding(UnicodeStringView path, const std::function<bool(const std::string& bytes)>& holds,
                      Spelling spelling = Spelling::AnyCase);
// The same, `holds` also given the identity of the file read.
int DeleteFileHolding(UnicodeStringView path,
                      const std::function<bool(const std::string& bytes, const FileIdentity& identity)>& holds,
                      Spelling spelling = Spelling::AnyCase);
int CreateDir(UnicodeStringView path);                        // one level; EEXIST when present
int ForceDirectories(UnicodeStringView path);                 // all levels; 0 when present
int RemoveTree(UnicodeStringView path);                       // 0 when missing too
// Copies a regular file with its modification time, through a temporary file
// beside the target; EEXIST when `to` exists and not `overwrite`.
int CopyFile(UnicodeStringView from, UnicodeStringView to, bool overwrite);

// Folder copies, done on the paths themselves (never through a shell, so no
// name can change what is copied). A link to a file is copied as the file; a
// link to a folder is not followed and counts as a failed entry.
struct CopyTreeOptions {
    // Copy a file only when the target has none or an older one (a target
    // within kCopyTimeWindow below its source counts as as new: FAT volumes
    // keep times to two seconds). Copies take their source's time, so a
    // second run copies only what changed since.
    bool onlyMissingOrOlder = false;
    // Create a target folder only when a file goes into it (the target
    // itself included): a source folder without files is not created.
    bool skipEmptyFolders = false;
    // Leave out hidden entries (names beginning with a dot, our own
    // temporary files among them).
    bool skipHidden = false;
    // A file that cannot be copied is reported and the others still are;
    // without this the copy stops at the first failure.
    bool carryOnPastErrors = false;
};
inline constexpr int kCopyTimeWindow = 2; // seconds

struct CopyFailure {
    UnicodeString path; // the source, as `from` + "\" + its relative path
    int error = 0;
};
struct CopyTreeReport {
    int copied = 0;                  // files copied
    int upToDate = 0;                // files left as they were (onlyMissingOrOlder)
    std::vector<CopyFailure> failed; // entries not copied (FIFOs, devices, links to folders, unreadable files)
};
// 0 when every file was copied or up to date; else the first failure's
// error (ENOENT / ENOTDIR for a source that is missing / not a folder,
// EINVAL for a target inside the source).
int CopyTree(UnicodeStringView from, UnicodeStringView to, const CopyTreeOptions& options,
             CopyTreeReport* report = nullptr);
// Every folder and file, overwriting; stops at the first failure.
int CopyTree(UnicodeStringView from, UnicodeStringView to);

// Names (not paths) of the entries of a folder, optionally only files or only
// folders, in byte order of their on-disk names.
enum class EntryKind { Any, Files, Folders };
int ListDirectory(UnicodeStringView path, std::vector<UnicodeString>& names, EntryKind kind = EntryKind::Any);
// Only the names matching `pattern` (see MatchesWildcard), e.g. "*.txt", "ENTYOU*".
int ListDirectory(UnicodeStringView path, UnicodeStringView pattern, std::vector<UnicodeString>& names,
                  EntryKind kind = EntryKind::Any);
// The regular files of one folder matching `pattern`, found by one listing
// (as ListDirectory's) and read under the names found there: a folder of many
// small files read one by one costs one resolution of its path, not one a file.
class ListedFiles {
public:
    // ListDirectory(folder, pattern, names, EntryKind::Files)'s result.
    int List(UnicodeStringView folder, UnicodeStringView pattern);
    const std::vector<UnicodeString>& Names() const { return m_names; }
    // As plat::ReadAt of folder + "\" + Names()[i].
    int ReadAt(std::size_t i, std::int64_t offset, std::size_t size, std::string& bytes) const;

private:
    UnicodeString m_folder;
    std::string m_resolved; // the folder on disk, with its "/"
    std::vector<std::string> m_onDisk;
    std::vector<UnicodeString> m_names;
    mutable std::string m_path; // one buffer for the paths opened
};
// Windows wildcards on UTF-16 names: "*" any run of characters (dots too),
// "?" exactly one, "*.*" every name; ASCII letters match either case.
bool MatchesWildcard(UnicodeStringView name, UnicodeStringView pattern);

// A unique name in the folder of `path` (for temporary files beside a target).
UnicodeString TempNameBeside(UnicodeStringView path);
// The clock of the folder of `path` by its own server: the modification time
// (nanoseconds since the epoch) a temporary file made there now is given. The
// file is made by the one temporary-file routine, which removes its own name
// whatever its create answered, and deleted again at once. Counts as a
// write-like operation of InjectWriteFault; nothing when it cannot be had.
std::optional<std::int64_t> FolderTimeNs(UnicodeStringView path);

// Fault injection for tests: the Nth write-like operation from now (1-based)
// fails with `err` (EIO by default); 0 switches it off. Counts WriteWholeFile,
// AppendToFile, TakeBackAppend, WriteAt, InPlaceFile::WriteAt,
// RewriteAppendedFile, CreateExclusive (not one that finds its name taken
// before it writes), RenameFile, RenameNoReplace. With `partBytes` a failing
// AppendToFile first writes that many of its bytes, as on a disk that fills
// during the write; the others fail before writing anything.
void InjectWriteFault(int nth, int err = 5, std::size_t partBytes = 0);
// For tests: every exclusive create is refused its link() as on a share
// without hard links (and falls back).
void SimulateNoHardLinks(bool on);
// For tests: a share that answers EPERM where a link() or an exclusive create
// finds its name taken (as sshfs does for a race lost at the server).
void SimulateEpermForTakenNames(bool on);
// For tests: a share whose client keeps file locks to itself: every advisory
// lock of the file layer is granted and excludes no one, and
// FileLockHoldsBetweenPCs says false, as for two PCs on an sshfs share.
void SimulateClientOnlyFileLocks(bool on);
// For tests: the next exclusive create finds its name free, then loses it to
// another PC that makes it, holding `rivalBytes`, right before the link().
void LoseNextExclusiveCreate(std::string_view rivalBytes);
// For tests: every delete of a file (DeleteFile, DeleteFileHolding) fails
// with `err` before it deletes anything, as on a share lost (ENOTCONN) or
// made read-only, until switched off with 0; `times` > 0 fails only that
// many deletes from now, as a server that is busy for a moment.
void SimulateDeleteFailure(int err, int times = 0);
// For tests: every replace of a file that stands (WriteWholeFile) is refused
// with `err` at the rename that would put the new file in place, as an SMB
// server refuses it (EEXIST) while another client has the file open; the
// file stays as it was. Until switched off with 0; `times` > 0 refuses only
// that many replaces from now.
void SimulateReplaceRefusal(int err, int times = 0);
// For tests: the Nth write-like operation from now (counted as by
// InjectWriteFault) is carried out and then answered with `err`, as by a
// share lost right after it acted. An exclusive create makes its name; the
// other operations fail before acting, as with InjectWriteFault.
void InjectLostAnswer(int nth, int err = ENOTCONN);
// For tests: every read and look of a file (ReadWholeFile, ReadAt, FileExists,
// DirectoryExists, FileSize, ModificationTime) fails with `err` before it
// reads anything, as on a share that does not answer (ENOTCONN), until
// switched off with 0; `times` > 0 fails only that many, once `after` more
// have been answered.
void SimulateReadFailure(int err, int times = 0, int after = 0);
// For tests: every file identity is taken as on a mount that numbers each
// name on its client (FUSE): only its time and size tell a file.
void SimulateInodesPerName(bool on);
// For tests: the process ends (with kEndedAfterLink, running nothing more of
// its own, as a kill would leave it) right after the next exclusive create's
// link made the name, before the create's caller hears of it.
inline constexpr int kEndedAfterLink = 86;
void EndAfterNextLink();
// For tests: the sources this process links lock names from (Content::Repeated)
// made `seconds` ago, their files' times set back as well.
void AgeLinkSources(int seconds);
// For tests: the share that holds the data drive stops answering at the
// `nth` file-layer call on the data drive from now (1-based: each operation
// of this header on a path of the data drive, and within UpdateInPlace each
// read, write and the close): that call and every one after it fail with
// ENOTCONN, before they act; with `answerLost`, the nth acts first and only
// its answer is lost, as sshfs answers a write at its close. Until switched
// off with 0 (the share answers again). Drive C and other drives answer.
void SimulateShareLost(int nth, bool answerLost = false);
// For tests: the calls the share seam has counted so far, for a case to
// learn how many calls an action makes.
long ShareCallsMade();
// Switches every seam off and forgets the folders found without links.
void ClearFaults();

} // namespace plat
