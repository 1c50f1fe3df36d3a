#pragma once
// The operation log: one file a day in \SHELVXGYO\SXLGS41, one line an event.
#include "platform/UnicodeString.h"

namespace sx {

struct LogState {
    bool loggingOn = true;
    int recordLevel = 1;
    UnicodeString fieldFlags = u"000000000";
    UnicodeString menuNumberText;
    UnicodeString logDate; // yyyymmdd, fixed at start
    UnicodeString userName = u"----";
    UnicodeString computerName = u"----";
    // The four-field head's size choice (0 to 4, else 1) and delete switch:
    // the log viewer's size watch takes them; other programs ignore them.
    int sizeChoice = 1;
    bool deleteOldest = false;
};

inline constexpr const char16_t* kLogSettingsPath = u"\\SHELVXGYO\\SXI\\logenv41.txt";
inline constexpr const char16_t* kLogFolder = u"\\SHELVXGYO\\SXLGS41";
// The day logs' size limit in KB of a size choice: 512, 1024, 2048, 5120,
// 10240; any other choice 1024.
int LogSizeLimitKb(int sizeChoice);

// Reads \SHELVXGYO\SXI\logenv41.txt for this menu. Without the file or the
// menu's line: logging on, level 1, the identity's initial field flags, size
// choice 1 and the delete switch off.
void ReadLogEnv(int menuNumber);
// The same over the file's lines in ascending text order, as the programs
// that read every line file through a sorted list take them.
void ReadLogEnvSorted(int menuNumber);
// Writes one line when the event's level passes the menu's record level.
// A failure to open the file drops the event silently.
void WriteLogLine(int level, UnicodeStringView place, UnicodeStringView code, UnicodeStringView message,
                  UnicodeStringView detail);

LogState& CurrentLogState();
// The day file's system path for a date text ("\SHELVXGYO\SXLGS41\20260410.log").
UnicodeString DailyLogPath(UnicodeStringView yyyymmdd);

} // namespace sx
