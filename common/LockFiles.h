#pragma once
// Lock files in \SHELVXGYO\HAITA41 through which several PCs share the tree.
//
// A lock file "<name>_H.txt" holds its owner's terminal number and CR LF; a
// missing or empty file is free. Every change of a lock file's name is one
// step that a single taker alone can win:
//  - a missing lock is taken by an exclusive create: a link() to the lock
//    name from this process's source file in the lock folder, which holds the
//    number already, so its content exists the moment its name does; a
//    taker that finds the name taken counts as refused. The source is made
//    at the first take, made anew at a take once a few seconds old (a lock
//    carries its source's time, so every lock is born young by the server's
//    clock) and removed at normal exit; a take that finds it gone (another PC's clean-up removed
//    it) makes a new one. Every user can write in the folder, so after the
//    link the name must hold the taker's number: one linked from a source
//    someone replaced (another number, an empty file, a FIFO, a link) is
//    deleted and the take tried again from a fresh source, else refused. All
//    locks of a taker thus share one inode: no lock
//    file is ever written in place, only replaced whole by rename or deleted;
//  - an empty lock file, or one this process took, is replaced only by the holder of its guard
//    ".<name>_H.guard", itself taken by exclusive create of a file of its own
//    (its time tells a guard left behind). Under the guard the lock is read
//    again and, still free or own, replaced whole by rename of a temporary
//    file (the name never goes missing meanwhile, so no exclusive create can
//    slip in). A taker that does not get the guard counts as
//    refused and waits on as usual. An empty file is taken at once, except
//    on a share without link(), where the exclusive create falls back to
//    O_CREAT|O_EXCL and a lock stands empty between its create and its
//    write: there (as the guard's own create finds) an empty file younger
//    than two seconds (by the folder's own clock, against the new guard)
//    counts as held.
//  - a release (mode 9) deletes only a lock file that this process took and
//    that still holds its number. Any other lock stays, and so does an empty
//    file: it is free anyway, and on a share without link() it may be a lock
//    being created.
//
// Whose a lock is: one holding this terminal's number is this process's only
// if this process took it (and has not released it), and only while its file
// is still that take's. A lending lock holds the number alone (PCs of the
// wider suite read it so), so each take notes what it saw of its file right
// after the take, and its record says it too (LockOwnership.h): the file's
// identity (device, inode, modification time in ns, size), or for an update
// lock its own line. The record says it already before the link that makes
// the lock (what the link would make: the source it links from), so that a
// kill right after the link leaves a lock the next start can tell. A FUSE mount (sshfs) numbers the inodes of each name on
// its client, and an SMB mount may number them on its client too: there
// (statfs's f_type) a file is told by its time and size alone; a mount
// whose numbers cannot be asked counts so too, and one mounted anew (another
// device) tells nothing. A take whose file is the one it saw is this
// process's; one whose file is another (another PC given the number took it
// after the age rule freed it, another program of this PC took it after this
// take's create had made nothing) is gone: never written under, reused or
// deleted. A take this process keeps (its delete failed, or its create's
// answer was lost: then what the create may have made, the source it links
// from, stands for its file) is this process's besides only while no other
// record of this PC may stand for the lock (a live program's that names it,
// an ended one's whose proof the file does not belie): on a mount that tells
// files by time and size, another program's take of the same second is told
// by nothing else. Where it cannot be told, the take is forgotten without a
// delete, its name and proof left in the record for the next start, which
// frees it only while the proof holds. Any other lock of the
// number is held, as another terminal's: another PC given the same number,
// another program of this PC, or a crash's leftover. Which of these it is
// this PC's own record tells (LockOwnership.h, on drive C, which no other PC
// shares): each process of the PC records the locks it holds, and a record
// whose process has ended names that process's leftovers, which a start of
// this PC frees at once (ReleaseOwnLocks), whatever their age. Only a lock of
// the number that no record of the PC names (drive C emptied, a crash
// between a take and its line) is judged by its age: freed once older, by the
// folder's clock, than the lock sources' renewal period (a minute) and twice
// the lock wait, or when its time is ahead of the folder's clock (a server
// clock set back), as no live take can have made it.
//
// The update locks ("kousin" + the file: FileUpdateLockName) each guard one
// update of milliseconds. Each take writes a file of its own and links it to
// the lock name, holding the number and a line that tells this take from
// every other (no program of the wider suite reads these locks), so the
// server dates it at its take. A holder stalled between its read and its
// write (a suspended PC, a hung share, a stopped process) comes back and
// writes, so an update lock is broken by another taker, under its guard,
// only as old as a leftover (the age rule above); right before its write a
// holder reads its lock again (LockStandsAsTaken) and, finding it broken,
// writes nothing. One met held is asked for again within milliseconds.
//
// Every time by which a lock, an update lock or a guard is judged is the
// time of the file system that holds the lock folder: what its server stamps
// at a create or a write, compared with a file made there at that moment,
// never with this PC's clock (a client may stamp a touch with its own).
// A lock file that cannot be read, is not a regular file (a FIFO, a device, a
// link that leads out of the tree) or is longer than a lock file can be counts
// as held. One whose look the share did not answer (plat::NoAnswer:
// ENOTCONN, ESTALE, ECONNABORTED, ETIMEDOUT, EIO ...) is neither held nor
// free: the take ends at once, without its pauses, as a file error of that
// errno (kLockFileError, LockShareLost), and what its create may have made is
// kept as this process's and named in its record, as above.
//
// A lock wait under way (a take's, and a kept lock's delete asked again)
// ends once this program is asked to end: plat::StartsRefused, which the
// forms layer turns on when it notes a termination signal. The check made
// after the signal is the wait's last, and its answer the take's: a lock
// still held is refused at once (-1, LockWaitEndedByClose), with no time-out
// line, as no wait was spent; a program asked to end before a take makes one
// check. The caller says what it gave up.
//
// What excludes PCs on a share is the lock files alone: exclusive create,
// rename and unlink reach the file server. A file's own advisory lock may
// stay on its client (sshfs keeps it in each client's kernel and grants it at
// once), so an in-place update that no lock of the table guards takes, in
// lock mode 3 and on every file system (the PC that holds the share on its
// own disk meets the PCs that mount it), a lock named after its file
// (FileUpdateLockName).
//
// One spelling: every lock name is a fixed text (with a number or a class
// after it) of the one routine that names that lock, and every PC runs the
// same routines, so all takers of a lock spell its file alike. Lock and
// guard files are therefore made, read and deleted under that spelling alone
// (plat::Spelling::AsGiven), unlike the other shared files, whose names the
// programs spell in several ways: a free lock costs its exclusive create and
// no look through the folder for the name in another case. Exclusion rests
// where it did, on the one name all takers share: the exclusive create, the
// guard and the rename act on it, and the file system decides between them.
// A file of a lock's name in another spelling (left by hand or by some tool,
// never made here) is, on a case-sensitive folder, another file: it holds
// nothing for anyone, and the lock layer never takes, releases or deletes it;
// it stays until removed by hand. On a share that folds case itself (SMB, a
// case-insensitive file system) it is the lock file, as the server finds it
// under our spelling: read, held and taken as any lock file.
//
// Network folders: the steps rely only on what the server does atomically:
// exclusive create (link(), or O_EXCL where the share has no links) and
// rename over an existing name. Both are atomic at the server on NFS (v3 and
// later) and SMB. NFS may answer a retried link() of a lost reply with EEXIST
// although it succeeded: the take then counts as refused and the lock file
// holds our own number, which our next take finds as own. sshfs answers EPERM
// where a link() or an exclusive create finds its name taken: the file layer
// looks at the name then, and one that is there is a race lost (EEXIST).
//
// Leftovers of a crash: a lock file with the crashed terminal's number (freed
// by the next start of that PC, as above, while it is still the take its
// record proves); a guard (treated as
// left behind once it is 15 seconds old by the folder's clock: the next taker
// moves it aside under a unique name and deletes it when it is the one it saw,
// else puts it back); the source file of the exclusive create and the
// temporary files of the rewrite (".sxtmp-*", removed by the file layer's
// clean-up once ten minutes old by the folder's clock, as are the
// ".fuse_hidden*" files sshfs leaves of a lock deleted while another process
// of its mount had it open). A guard holder
// that was held up for three seconds gives up its step, so a guard is never
// taken for left behind while its holder may still write.
#include <cerrno>
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

// The lock mode and wait read from the system settings at start (0 and 0 before).
struct LockConfig {
    int mode = 0;             // 0 one terminal ... 3 locking on
    int wait = 0;             // seconds
    bool logTimeOut = true;   // the easy settings and cataloguing programs only report to the caller
    bool showWaitMark = true; // programs without a waiting mark
    // The data drive is write-protected (the kiosk reads it from the PC's
    // marker): no lock file can be made there, nor is one needed, since no
    // program of this PC writes the shared files. LockSharedFile then answers
    // 1 at once in every mode and reads, writes or deletes nothing, shows no
    // mark and logs nothing.
    bool readOnlyDrive = false;
    // The time-out line of LockSharedFile: its place, and a detail of the
    // wait alone ("5") in place of the lock's name and the wait ("kidoumenu/5").
    UnicodeString timeOutPlace = u"002";
    bool timeOutDetailWaitOnly = false;
};
LockConfig& Locking();

// A take that found the lock free but could not write its lock file (a full
// disk, a folder without rights): the file error, with the system's reason,
// has been shown; no other PC holds the lock.
inline constexpr int kLockFileError = -2;

// 1 taken, -1 time-out, 0 released (mode 9); 1 in every mode on a
// write-protected drive (LockConfig::readOnlyDrive). kLockFileError when the
// lock file cannot be written after a successful check, or the share did
// not answer (LockShareLost of LastLockError: at once, no wait), or this
// process's own lock could not be replaced all the wait long because the
// server has it open for another client (plat::kErrFileInUse). -1 also when
// the name is refused by IsSafeLockName (nothing logged, nothing created or
// deleted), and when the wait was cut short by the program's end
// (LockWaitEndedByClose).
int LockSharedFile(UnicodeStringView lockName, int owner, int mode);
// LockSharedFile's take (mode 1) that shows no file error box: on
// kLockFileError `err` says why, for a caller that tells it in its own words.
int TakeSharedFileLock(UnicodeStringView lockName, int owner, int& err);
// The errno of the last waited take's kLockFileError (0 after any other end).
int LastLockError();
// Whether the last waited take was refused because the program is asked to
// end (see above): its last check found the lock held, and no wait was spent.
bool LockWaitEndedByClose();
// Whether a take's file error `err` says that the share did not answer: the
// lock is neither held nor free, and what the take may have made is kept.
bool LockShareLost(int err);
// mode 1 take, 2 take by force (an existing lock file of the number is
// deleted first, whoever holds it), 9 release. 1 taken, -1 time-out,
// kLockFileError as above, 0 released.
// A negative accession number is refused with -1.
int LockBookNumber(int accessionNumber, int owner, int mode);

// One check of `lockName` for `owner`, without a pause, a box or a log line:
// for a lock taken while another is held, where no wait may be. 1 taken, -1
// held by another (or a refused name; with `err` plat::kErrFileInUse, this
// process's own lock that the server would not let be replaced for now),
// kLockFileError with `err` set (the caller shows ShowFileError once it
// holds nothing; LockShareLost(err): the share did not answer). 1 on a
// write-protected drive.
int TryLockSharedFile(UnicodeStringView lockName, int owner, int& err);
// Whether `lockName`, taken by this process as `owner`, still stands as that
// take, read again now: right before a write that the lock allows, as a
// stalled holder's lock may have been broken meanwhile. For an update lock
// this tells one take from another, also of the same number. True on a
// write-protected drive.
bool LockStandsAsTaken(UnicodeStringView lockName, int owner);
// A release (mode 9) is noted, in this process's takes and in this PC's
// record, only once the lock is gone or no longer this take. One whose
// delete failed (a share lost, a folder made read-only; a server busy or
// refusing access for a moment is asked again within the lock wait) stays
// this process's: its own takes still find it theirs, every later release
// tries it again, and so does the program's end (EndProcessLockWork). A process that ends
// with one leaves it named in its record, so that this PC's next start
// frees it at once and mends what it guarded, as after a crash. A guard
// whose delete failed is tried again likewise.
// Tries the kept locks and guards again now, each within the lock wait.
void ReleaseKeptLocks();
// The names of this process's locks whose delete has failed so far.
std::vector<UnicodeString> KeptLocks();
// A program's end, done in its close before main returns (nothing is left
// to run at the process's exit, when the objects the file layer uses may be
// gone): the kept locks and guards tried once more, each within the lock
// wait; this process's link sources removed; its record removed when it
// names nothing more, else left naming what the next start frees and mends.
void EndProcessLockWork();
// A tool's main holds one of these first: its end work is then done as main
// returns, by whichever road.
class ProcessEndWork {
public:
    ProcessEndWork() = default;
    ~ProcessEndWork() { EndProcessLockWork(); }
    ProcessEndWork(const ProcessEndWork&) = delete;
    ProcessEndWork& operator=(const ProcessEndWork&) = delete;
};

// The terminal number a lock file names; -1 when it names none (missing,
// empty, unreadable or no number).
int LockFileOwner(UnicodeStringView lockName);
// Releases the locks holding `owner` whose name (without "_H.txt") `which`
// accepts and that are this PC's leftovers: those its record says an ended
// process of it held, at once, and those no record names by the age rule
// above. The locks of this PC's live programs and of another PC given the
// same number stay. The names released; with `mends`, also the locks whose
// guarded work an ended process of this PC left unfinished
// (NoteGuardedToMend), for the caller to mend as those of a lock released.
std::vector<UnicodeString> ReleaseOwnLocks(const std::function<bool(UnicodeStringView name)>& which, int owner,
                                           bool mends = false);

// Who holds a lock, as the refusal of a take tells it.
struct LockHolder {
    enum class Kind {
        None,              // no lock file, an empty one, or no number in it
        OtherTerminal,     // another terminal number
        // This terminal's number, named by no record of this PC while it
        // keeps them: young, another PC given the number at work; old, a
        // leftover of such a PC or of this PC before its records were kept.
        OtherPcSameNumber,
        // This terminal's number while this PC can keep no record of its
        // takes: its own or another PC's, which none can tell.
        SameNumberNoRecord,
        OtherProgramHere, // a live program of this PC
        EndedProgramHere, // a program of this PC that has ended: its leftover
    };
    Kind kind = Kind::None;
    int terminal = -1;        // the number its file holds
    bool leftoverAge = false; // older than any live take can be (see above)
};
LockHolder DescribeLockHolder(UnicodeStringView lockName, int owner);
// The locks holding `owner`'s number that stand now, young enough for a live
// take, and that no process of this PC holds: another PC given the number.
std::vector<UnicodeString> SameNumberLocksInUse(int owner);
// While one stands, the looks of a start (SameNumberLocksInUse,
// ReleaseOwnLocks) share one walk of the lock folder, made by the first.
class LockLookScope {
public:
    LockLookScope();
    ~LockLookScope();
    LockLookScope(const LockLookScope&) = delete;
    LockLookScope& operator=(const LockLookScope&) = delete;
};
struct ThisPcTakes;
// The same with the records of this PC's processes as the caller read them.
std::vector<UnicodeString> SameNumberLocksInUse(int owner, const ThisPcTakes& here);
// The lock of this process's last waited take (LockSharedFile) when it timed
// out; empty when that take was had, and before any.
UnicodeString LastLockRefused();
// A lock (or the file's own lock under it) given up on in another way than
// a take's wait: named as LastLockRefused and logged as a time-out.
void NoteLockRefused(UnicodeStringView lockName);
// The names of the lock files that stand now (without "_H.txt"), whoever holds them.
std::vector<UnicodeString> StandingLocks();

// The locks of the lending files: loan records, counters, users' counts, and
// the update locks of the day statistics and item counts. A leftover of
// these may stand for a loan or return half written: only a lending
// program's start, which mends what they guarded, frees them.
bool IsLendingLockName(UnicodeStringView lockName);

// "\SHELVXGYO\HAITA41\" + name + "_H.txt"
UnicodeString LockFilePath(UnicodeStringView lockName);
// The lock around an in-place update of the file `systemPath` that no lock
// of the table guards: "kousin" and the path, its ASCII letters in upper case
// (the programs spell some paths differently), each separator and each
// character a lock name cannot hold turned into "_"
// ("\SHELVXGYO\KASITOUKEI41\2026\S\KASI_toukei.73" gives
// "kousin_SHELVXGYO_KASITOUKEI41_2026_S_KASI_TOUKEI.73").
UnicodeString FileUpdateLockName(UnicodeStringView systemPath);
// "\SHELVXGYO\HAITA41\." + name + "_H.guard": held only while an empty or own
// lock file is being replaced.
UnicodeString LockGuardPath(UnicodeStringView lockName);

// A lock name may become a file name: not empty, no path separator, no
// blank (U+3000 included), no control character, none of : * ? " < > |, no "..".
bool IsSafeLockName(UnicodeStringView lockName);
// The lock name of a user file from a scanned user number: true and `out` set
// only for exactly ten ASCII digits; otherwise false and `out` cleared.
bool UserNumberLockName(UnicodeStringView scanned, UnicodeString& out);

// The errno a record file reports when it is shorter than its records (or a
// record is damaged) and the format refuses to mend it.
inline constexpr int kErrDamagedFile = EBADMSG;

// The platform's file error box for a shared file that could not be written
// (`writing`) or read; `err` is the errno of the failure.
void ShowFileError(UnicodeStringView systemPath, int err, bool writing = true);
// The words of ShowFileError for an errno, for messages of other operations.
UnicodeString FileErrorReason(int err);
// Whether `err` says the share's server or the connection to it is gone:
// plat::NoAnswer but for an I/O error, which is told as the disk's.
bool ShareUnreachable(int err);

} // namespace sx
