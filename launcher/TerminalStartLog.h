#pragma once
// The shared log of launcher starts, \SHELVXGYO\kidoutanmatu.txt: one
// "hhmmss,terminal,state" line a start, kept in text order, rewritten whole
// under the lock "kidoutanmatu" when the lock mode asks for locks.
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr const char16_t* kTerminalStartLogPath = u"\\SHELVXGYO\\kidoutanmatu.txt";

enum : int {
    kStartLogReadOnly = -1,      // the data drive is write-protected: nothing done
    kStartLogUnreadable = -2,    // the log exists but cannot be read: left as it is
    kStartLogNotWritten = -3,    // the rewrite failed: the old log kept
    kStartLogLockRefused = -999, // the lock was not obtained: nothing written
};

// Inserts this start's line (the time now, the terminal, `state`) at its
// sorted place. 0, or one of the results above.
int WriteTerminalStartLog(int terminal, int state);

} // namespace sx::launcher
