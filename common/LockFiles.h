#pragma once
// Lock files in \SHELVXGYO\HAITA41 through which several PCs share the tree.
#include "platform/UnicodeString.h"

namespace sx {

// The lock mode and wait read from the system settings at start (0 and 0 before).
struct LockConfig {
    int mode = 0;                 // 0 one terminal ... 3 locking on
    int wait = 0;                 // seconds
    bool logTimeOut = true;       // the easy settings and cataloguing programs only report to the caller
    bool showWaitMark = true;     // programs without a waiting mark
};
LockConfig& Locking();

// 1 taken, -1 time-out, 0 released (mode 9).
// -1 also when the lock file cannot be written after a successful check (the
// file error has been shown) and when the name is refused by IsSafeLockName
// (nothing logged, nothing created or deleted).
int LockSharedFile(UnicodeStringView lockName, int owner, int mode);
// mode 1 take, 2 take by force, 9 release. 1 taken, -1 time-out, 0 released.
// A negative accession number is refused with -1.
int LockBookNumber(int accessionNumber, int owner, int mode);

// "\SHELVXGYO\HAITA41\" + name + "_H.txt"
UnicodeString LockFilePath(UnicodeStringView lockName);

// A lock name may become a file name: not empty, no path separator, no
// blank (U+3000 included), no control character, none of : * ? " < > |, no "..".
bool IsSafeLockName(UnicodeStringView lockName);
// The lock name of a user file from a scanned user number: true and `out` set
// only for exactly ten ASCII digits; otherwise false and `out` cleared.
bool UserNumberLockName(UnicodeStringView scanned, UnicodeString& out);

// The platform's file error box for a shared file that could not be written
// (`writing`) or read; `err` is the errno of the failure.
void ShowFileError(UnicodeStringView systemPath, int err, bool writing = true);

} // namespace sx
