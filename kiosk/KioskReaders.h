#pragma once
// The kiosk's members of the suite's reader families: its identity, the
// settings it keeps, the build check on the menu build list, the lock routine
// that a write-protected data drive short-cuts, and the holdings status test.
#include "common/MenuIdentity.h"
#include "common/MenuLists.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr int kKioskMenu = 43;
inline constexpr int kJuniorMenu = 50;
inline constexpr const char16_t* kKioskMenuText = u"043";
inline constexpr int kKioskBuild = 34;

enum class RunMode { Normal, Junior, Administrator };

// The kiosk's identity in a run mode: junior mode logs and registers as menu
// 50, so the mode is decided from the command line before the identity is set.
MenuIdentity KioskIdentity(RunMode mode = RunMode::Normal);
// "j" junior, "9" administrator, anything else normal.
RunMode RunModeOf(UnicodeStringView modeWord);
// 50 in junior mode, else 43: the menu of the log and the register.
int MenuNumberOf(RunMode mode);

// What the kiosk keeps of the settings files (defaults before reading).
struct KioskSettings {
    int terminalNumber = 0;
    bool touchAreas = false;
    bool schoolRead = false;
    UnicodeString schoolNumberText; // Lschoolnum
    int schoolNumber = 0;           // its tag
    UnicodeString schoolNumber3;    // "012"
    UnicodeString schoolName;       // Lusername
    int lockMode = 0;
    int lockWait = 0;
    bool webOff = false;        // key 7
    bool buildCheckOff = false; // key 9
    bool localManual = false;   // key 10
    int menuLogin = 0;          // key 1: the suite's menu login on (1)
    bool newerBuild = false;
    int readOnly = 0; // write-protected data drive
};

// -1 missing, else 0: terminal number and touch areas.
int ReadKioskTerminalEnv(KioskSettings& settings);
// A file that stands but cannot be read (school or system settings) shows
// its file error, fills nothing and answers kSettingsUnreadable.
// -1 missing, else 0: school number, its three-digit text and the name.
int ReadKioskSchoolEnv(KioskSettings& settings);
// -2 missing, else 0: lock mode and wait (also into Locking()), web off,
// build check off, local manual.
int ReadKioskSystemEnv(KioskSettings& settings);
// -1 missing, else 0: the newer-build flag from the lines "043,..,build,.."
// of four fields or more. A list that stands but cannot be read has its file
// error shown: kSettingsUnreadable (no newer build offered).
int CheckNewerMenuBuild(KioskSettings& settings);
// The marker of this PC: 1 when the data drive is write-protected; then
// every LockSharedFile answers 1 at once and touches no file
// (Locking().readOnlyDrive).
void ReadKioskReadOnlyMarker(KioskSettings& settings);

// Puts the kiosk's lock behaviour (no mark, no time-out line) into Locking().
void UseKioskLocking();

// The book's holdings status, read-only and without creating its folder: 1
// in use (status 1, 2 or 3); 0 no file, status 0 or 4, or a number outside
// 1..999999; -1 cannot be opened; -2 short; -3 another number.
int ReadHoldingsRecord(int n);

} // namespace sx::kiosk
