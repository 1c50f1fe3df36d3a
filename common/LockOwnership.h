#pragma once
// Which locks of this terminal's number are whose (see LockFiles.h): the
// takes of this process, and this PC's record of its processes' takes in
// C:\SX41LENV\HAITA, one file a process (plat::ProcessRecord), whose lines
// say what it holds: "+<lock>" before a take, "-<lock>" after its release,
// "m+<menu>" / "m-<menu>" for its line in the running-menu register, and
// "!<lock>" for work that lock guarded which a failed write left unfinished
// ("~<lock>" once it is mended). The
// line of a take goes before the take and that of a release after it, so a
// crash at any moment leaves no lock of the process that its record does not
// name. With the take's line, right before the step that may make the lock,
// a line says what that step would make of the lock file beyond the number
// (TakeProof); right after the take (or a create whose answer was lost) it
// is said again where the take saw otherwise. The last one of a name stands
// for it:
//   "=<lock> <device> <inode> <modified ns> <size> <1|0>"  its file's identity
//                      (1: the inode tells the file, 0: a mount that numbers
//                      each name, where the time and size alone do); after
//                      creates whose answers were lost, one such group of
//                      five for each file they may have made
//   "=<lock> #<line>"  an update lock's own line (the second of its file)
//   "=<lock> -"        nothing known (a take whose file could not be seen)
// (lock names hold no blank). A record names a lock its process did not hold
// after a crash between a take's line and the take, or between a release
// and its line, or for a take given up as one that cannot be told its own
// any more (ForgetLockTake). A start frees what an ended record names only
// while the lock file is still that take (by its proof), unless a live
// program of this PC holds it; a name holding another take is done with
// for that record and left. A name without a proof (a crash right after a
// take made by the replace of the file at its name, a record of an earlier
// build) is judged as a lock no
// record names: by the age rule of LockFiles.h, as is a lock of a drive C
// emptied or left before records were kept.
//
// Where drive C's folder cannot hold a record (drive C read-only or full,
// HAITA a file, a FIFO or a link that leads nowhere), the record is kept in
// its fallback place (plat::FallbackRecordFolder, a folder of this user's
// state folder keyed by drive C's folder, which a logout or a reboot leaves
// as it is), and every look reads both, and the runtime folder's place where
// earlier builds kept the fallback. Where neither can, this PC keeps no
// record: its leftovers wait for the age rule, and no lock or register line
// of its number can be told its own or another PC's (ThisProcessRecord says
// so, and why).
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "platform/FileIO.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kLockRecordFolder = u"C:\\SX41LENV\\HAITA";

// Around a take of `name` by this process: its line goes into the record
// before the take, so that a crash right after the take leaves no lock the
// record does not name; with `wouldMake`, in the same write, what the step
// would make (a candidate of the take's proof; with `join`, added to the
// proof the name holds, a kept take's). A take not had takes the line back,
// and the proof the name held before (a kept or forgotten take's).
struct TakeProof;
void NoteLockTaking(UnicodeStringView name, const TakeProof* wouldMake = nullptr, bool join = false);
void NoteLockTakeResult(UnicodeStringView name, int owner, bool taken);
// After the release of `name` taken by this process as `owner`.
void NoteLockReleased(UnicodeStringView name, int owner);

// What a take saw of its lock file beyond the number it holds.
struct TakeProof {
    // The lock file's identity right after the take; after creates whose
    // answers were lost, what each may have made (any of them tells it).
    std::vector<plat::FileIdentity> files;
    std::string line; // an update lock's own line (its second), which alone tells it
    bool Known() const { return !files.empty() || !line.empty(); }
};
// Right after a take of `name` (or a create whose answer was lost, with what
// it may have made): its proof, kept and written into the record when it is
// not what the record says already.
void NoteLockProof(UnicodeStringView name, const TakeProof& proof);
// `proof` with the files of `more` that it does not hold, the newest few kept.
TakeProof JoinProofs(TakeProof proof, const TakeProof& more);
// The proof of this process's take of `name`; nothing when none was noted.
std::optional<TakeProof> LockProof(UnicodeStringView name);
// A take of this process that can no longer be told its own (its lock file
// may be another take of the number): forgotten without a release, its name
// and proof left in the record for the next start of this PC to judge.
void ForgetLockTake(UnicodeStringView name, int owner);
// What the lock `name` guarded (a user's count, the library's counter) was
// left unfinished by a write that failed: the record names it until this
// PC's next lending start has mended it, whatever became of the lock.
void NoteGuardedToMend(UnicodeStringView name);
// The mend of what `name` guarded has been written: the record names it no
// more ("~<name>"). Before, this process's notes still to mend, and those the
// records of this PC's ended processes name (carried over by a start, which
// notes them as its own before it frees them).
void NoteGuardedMended(UnicodeStringView name);
std::set<UnicodeString> GuardedToMend();
std::set<UnicodeString> EndedProcessesToMend();
// Whether this process took `name` as `owner` and has not released it.
bool TakenByThisProcess(UnicodeStringView name, int owner);
// This process's line in the running-menu register of its terminal.
void NoteMenuRegistered(int menu, bool registered);
bool MenuRegisteredByThisProcess(int menu);

// Where this process keeps its record, opened now when it has none yet.
struct LockRecordPlace {
    bool kept = false;       // every take is recorded
    bool inFallback = false; // in the fallback place, drive C's folder having failed
    int folderError = 0;     // why kLockRecordFolder could not hold it (an errno), 0 when not met
    int fallbackError = 0;   // why the fallback place could not
    std::filesystem::path fallbackFolder;
};
LockRecordPlace ThisProcessRecord();

// What the records of this PC's other processes say.
struct ThisPcTakes {
    std::set<UnicodeString> liveLocks, endedLocks;
    std::set<int> liveMenus, endedMenus;
    // Of the ended records' locks: each proof, and the names one record names without one.
    std::multimap<UnicodeString, TakeProof> endedProofs;
    std::set<UnicodeString> endedUnproven;
};
ThisPcTakes OtherProcessesOfThisPc();

// Each record of an ended process of this PC, under its lock: `locks` gets
// the locks it names as held and (with `mends`) those it names as to be
// mended, each that `which` accepts, and answers those it is done with
// (released or mended, or no longer its own); `menus` gets the menus it
// names and answers whether their register lines are gone. A record naming
// nothing more is removed.
using SettleLocks = std::function<std::set<UnicodeString>(const std::set<UnicodeString>& held,
                                                          const std::set<UnicodeString>& toMend)>;
void SettleEndedProcesses(const std::function<bool(UnicodeStringView)>& which, const SettleLocks& locks,
                          const std::function<bool(const std::set<int>&)>& menus, bool mends);
// The same, `locks` also given the proofs the record holds of its held locks.
using SettleProvenLocks = std::function<std::set<UnicodeString>(
    const std::set<UnicodeString>& held, const std::map<UnicodeString, TakeProof>& proofs,
    const std::set<UnicodeString>& toMend)>;
void SettleEndedProcesses(const std::function<bool(UnicodeStringView)>& which, const SettleProvenLocks& locks,
                          const std::function<bool(const std::set<int>&)>& menus, bool mends);

// The record at the program's end, in its close: removed when it names
// nothing more, else left as it stands (its process ended, it names what the
// next start frees and mends). Nothing of it is left for the process's exit.
void CloseThisProcessRecord();

namespace testing {
// The end of this process as a crash leaves it: its record ended (its file
// left as it stands) and its takes forgotten, so the program started next in
// this process is another process of the same PC.
void EndThisProcessAsCrashed();
// The end of this process as a normal exit leaves it (the record removed
// when it names nothing more), then as above.
void EndThisProcessNormally();
} // namespace testing

} // namespace sx
