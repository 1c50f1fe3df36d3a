#pragma once
// Which menus run on each PC: \SHELVXGYO\KIDOU41\kidoumenu<terminal>.txt,
// one "menu,title" line per running menu, in the order they were added.
#include <vector>
#include "common/LockOwnership.h"
#include "platform/UnicodeString.h"

namespace sx {

enum : int { RegisterRemove = 0, RegisterAdd = 1 };

// "\SHELVXGYO\KIDOU41\kidoumenu" + terminal + ".txt"
UnicodeString RunningMenuRegisterPath(int terminal);

struct RegisterOptions {
    // The number the "kidoumenu" lock is taken and released with; below 0 the terminal's.
    int lockOwner = -1;
    // On a write-protected data drive (Locking().readOnlyDrive) nothing is
    // read, locked or written and the answer is -1. Off: the lock layer's
    // short-cut alone applies, as the kiosk has it.
    bool readOnlyDriveAnswers = false;
    // Set, when given, to whether the register file was written.
    bool* written = nullptr;
};

// Removes every line of `menu` and, for RegisterAdd, appends "menu,title"
// (the title from Identity()). Takes the "kidoumenu" lock when the lock mode
// is above 0 and releases it on every path. 0 done (a file error is shown,
// not returned), -999 when the lock was not taken and nothing was written, -1
// on a write-protected drive when the options ask for it. This program's own
// line is noted in this PC's record of its processes (LockOwnership.h).
int RegisterRunningMenu(int terminal, int menu, int action, const RegisterOptions& options = {});

// The register lines of this PC's ended programs, which stand for no
// running menu, removed (unless a program running now has the menu again),
// and their records settled. Nothing in lock mode 0 or on a write-protected drive.
void RemoveEndedProgramsLines(int terminal);

// What a start finds of this PC's terminal number elsewhere. A register line
// that no record of this PC names is another PC's of the number or the
// leftover of a program that ended abnormally (a crash before records were
// kept, drive C emptied, a power cut), which none can tell apart; only a
// young lock of the number that no program of this PC took proves another
// PC at work. Where this PC can keep no record of its takes, nothing of the
// number can be told its own or another's, and that is what is found. The
// register lines of this PC's ended programs are removed on the way
// (RemoveEndedProgramsLines). Nothing in lock mode 0 or on a write-protected drive.
struct NumberInUse {
    std::vector<UnicodeString> menus; // "49,簡単カウンター": lines no record of this PC names
    std::vector<UnicodeString> locks; // young locks of the number no program of this PC took
    bool recordNotKept = false;       // this PC can keep no record of its takes
    LockRecordPlace record;               // where it tried, and why it could not
    int registerError = 0;            // errno: the register could not be read (missing is no error)
    bool OtherPcAtWork() const { return !recordNotKept && !locks.empty(); }
    bool Found() const { return recordNotKept || registerError != 0 || !menus.empty() || !locks.empty(); }
};
NumberInUse TerminalNumberInUseElsewhere(int terminal);
// What was found, for the staff: "端末番号0は、別のPCでも使われています。…"
// with the locks that prove it; for register lines alone, that they are
// another PC's or leftovers, with where each is mended; that the register
// could not be read, and why (the lost share in its own words); or that this
// PC cannot keep its record of locks, and why.
UnicodeString NumberInUseMessage(int terminal, const NumberInUse& found);

} // namespace sx
