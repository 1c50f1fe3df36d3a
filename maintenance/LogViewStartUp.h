#pragma once
// The log viewer's start-up and close (menu 42), its members of the common
// settings readers and the state its window reads.
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"

namespace sx::maintenance {

inline constexpr int kLogViewMenu = 42;
inline constexpr int kLogViewBuild = 16;
inline constexpr const char16_t* kLogViewTitle = u"ログ閲覧";
inline constexpr const char16_t* kLogViewCaption = u"ShelvixV4.1  ログ閲覧";
inline constexpr const char16_t* kMainPlacement = u"sxz_log_1";
inline constexpr const char16_t* kDialogPlacement = u"sxz_log_2";

struct LogViewEnv {
    ScreenLimits screen;
    UnicodeString startFolder; // Lsyspath
    int terminalNumber = 0;
    bool touch = false;
    bool libreOffice = false; // read, not used here
    bool webOff = false;
    bool updateCheckOff = false;
    bool localManual = false;
    // One switch for both windows' stored placements.
    bool remember = false;
};
LogViewEnv& LogEnv();

MenuIdentity LogViewIdentity();
// Keys 1, 4 and 9; 0, or -1 when the file is missing.
int ReadLogViewTerminalEnv();
// Keys 3, 7, 9 and 10; 0, or -2 when the file is missing.
int ReadLogViewSystemEnv();

// The log day file being written now ("20260410.log").
UnicodeString TodayLogName();

enum class StartResult { Refused, Updating, Started };
// From the menu-number check to the newer-build offer.
StartResult RunLogViewStartUp(const StartParams& params);
// The end line and the register.
void CloseLogView();

} // namespace sx::maintenance
