#pragma once
// Which menus run on each PC: \SHELVXGYO\KIDOU41\kidoumenu<terminal>.txt,
// one "menu,title" line per running menu, in the order they were added.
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
// is above 0 and releases it on every path; in mode 0 it releases the owner's
// own lock left behind under an earlier mode. 0 done (a file error is shown,
// not returned), -999 when the lock was not taken and nothing was written, -1
// on a write-protected drive when the options ask for it.
int RegisterRunningMenu(int terminal, int menu, int action, const RegisterOptions& options = {});

} // namespace sx
