/*
 * Adds a line for this launcher start to the shared log by reading the log, inserting the line and
 * writing everything back. Reading and rewriting stay under one lock when locking is on, so two
 * starts cannot drop each other's lines.
 */
#include "launcher/TerminalStartLog.h"

#include <cerrno>

#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "launcher/LauncherSettings.h"
#include "platform/Clock.h"
#include "platform/StringList.h"

namespace sx::launcher {

int WriteTerminalStartLog(int terminal, int state)
{
    if (Locking().readOnlyDrive)
        return kStartLogReadOnly;
    const plat::DateTime now = plat::Now();
    // Padding to two digits makes text order the order of time: 9:05:07 on terminal 3 with state 1
    // gives "090507,3,1".
    const UnicodeString line = plat::IntToStrZ(now.hour, 2) + plat::IntToStrZ(now.minute, 2) +
                               plat::IntToStrZ(now.second, 2) + u"," + plat::IntToStr(terminal) + u"," +
                               plat::IntToStr(state);

    const bool locking = Locking().mode > 0;
    int result = 0;
    {
        // The lock lives only in this block and is released before the clean-up below.
        SharedFileLock lock(kStartLogLock, terminal, locking);
        if (!lock.Taken())
            return kStartLogLockRefused;
        plat::TStringList read;
        const int rc = read.LoadFromFile(kTerminalStartLogPath);
        if (rc != 0 && rc != ENOENT) {
            // Rewriting what could not be read would lose the other starts' lines.
            result = kStartLogUnreadable;
        } else {
            // Filled line by line with sorting already on, so old lines that were out of order are
            // put right too.
            plat::TStringList lines;
            lines.SetSorted(true);
            if (rc == 0) {
                for (const UnicodeString& old : read.Lines())
                    lines.Add(old);
            }
            lines.Add(line);
            if (lines.SaveToFile(kTerminalStartLogPath) != 0)
                result = kStartLogNotWritten;
        }
    }
    // In mode 0 this clears only this terminal's own lock left by an earlier mode.
    if (!locking)
        LockSharedFile(kStartLogLock, terminal, 9);
    return result;
}

} // namespace sx::launcher
