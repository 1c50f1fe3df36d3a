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
// name. The record may then name a lock its process did not hold (a crash
// between a take's line and the take, or between a release and its line):
// a lock of the number standing then is freed as its leftover unless a live
// program of this PC holds it, though it may be another PC's given the same
// number meanwhile (such a PC is told at its start that it shares it). A
// drive C emptied, or a lock left before records were kept, leaves a lock no
// record names; the age rule of LockFiles.h then decides.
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
#include <set>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kLockRecordFolder = u"C:\\SX41LENV\\HAITA";

// Around a take of `name` by this process: its line goes into the record
// before the take, so that a crash right after the take leaves no lock the
// record does not name; a take not had takes the line back.
void NoteLockTaking(UnicodeStringView name);
void NoteLockTakeResult(UnicodeStringView name, int owner, bool taken);
// After the release of `name` taken by this process as `owner`.
void NoteLockReleased(UnicodeStringView name, int owner);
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
