#pragma once
// Which menus run on each PC: \SHELVXGYO\KIDOU41\kidoumenu<terminal>.txt,
// one "menu,title" line per running menu, in the order they were added.
#include <vector>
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
};

// Removes every line of `menu` and, for RegisterAdd, appends "menu,title"
// (the title from Identity()). Takes the "kidoumenu" lock when the lock mode
// is above 0 and releases it on every path. 0 done (a file error is shown,
// not returned), -999 when the lock was not taken and nothing was written, -1
// on a write-protected drive when the options ask for it. This program's own
// line is noted in this PC's record of its processes (LockOwnership.h).
int RegisterRunningMenu(int terminal, int menu, int action, const RegisterOptions& options = {});

// Another PC working on the tree with this PC's terminal number, as a start
// finds it: the register's lines that no program of this PC made, and the
// locks of the number in use that no program of this PC holds. The register
// lines of this PC's ended programs are removed on the way (they stand for
// no running menu). Nothing in lock mode 0 or on a write-protected drive.
struct NumberInUse {
    std::vector<UnicodeString> menus; // "49,簡単カウンター"
    std::vector<UnicodeString> locks;
    bool Found() const { return !menus.empty() || !locks.empty(); }
};
NumberInUse TerminalNumberInUseElsewhere(int terminal);
// "端末番号0は、別のPCでも使われています。…" with what was found.
UnicodeString NumberInUseMessage(int terminal, const NumberInUse& found);

} // namespace sx
