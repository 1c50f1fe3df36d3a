#pragma once
// The easy launch menu (sx41kantan, menu 1): its identity, the state its
// start-up reads, and its own readers of the school, system and terminal
// settings and of the data drive's write protection.
#include <array>
#include "common/MenuIdentity.h"
#include "common/RunningMenuRegister.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/BackupSets.h"

namespace sx::launcher {

inline constexpr int kLauncherMenu = 1;
inline constexpr const char16_t* kLauncherProgram = u"sx41kantan";
inline constexpr const char16_t* kLauncherTitle = u"簡単起動メニュー";
inline constexpr const char16_t* kStartLogLock = u"kidoutanmatu";

// The launcher accepts any first word: it is the caller's menu number.
MenuIdentity LauncherIdentity();

// The register as the launcher keeps it: nothing on a write-protected drive (-1).
RegisterOptions LauncherRegister();

// Sets the launcher's way of locking into Locking(): no waiting mark, the
// time-out logged from place "003" with the wait alone, and the drive's
// write protection.
void UseLauncherLocking(int readOnlyDrive);

// The terminal table: row = key (0..19), cell 0 the key, cells 1.. the
// fields of its line up to the first empty one.
inline constexpr int kTerminalRows = 20;
inline constexpr int kTerminalCells = 5;
using TerminalTable = std::array<std::array<UnicodeString, kTerminalCells>, kTerminalRows>;

// What the launcher holds of the settings files (defaults before reading).
struct LauncherState {
    int callerMenu = 0;       // the first argument's number; 0 for a first start
    UnicodeString startFolder; // the current folder at start
    int readOnlyDrive = 0;

    // Terminal file
    int terminalNumber = 0;
    int startMenu = 0;
    int category = 0;
    bool touch = false;
    int terminalLogin = 0;
    bool clock = false;
    bool backupAtExit = false;
    int backupSet = 0;
    int spreadsheetKind = 0;
    TerminalTable terminal;
    int weekdayIndex = 0;           // Monday 0 .. Sunday 6
    BackupSchedule backupSchedule;  // today's set, by weekday
    UnicodeString todayBackupDrive; // empty: no backup today

    // System settings
    int menuLogin = 0;
    bool loginActive = false;
    int duplicatePolicy = 0;
    int lockMode = 0;
    int lockWait = 5;
    bool makerCommunicationOff = false;
    bool localManual = false;

    // School settings
    UnicodeString schoolNumberText; // three digits, padded further by the barcode length
    UnicodeString schoolName;

    int lastResult = 0;
};

// ---- the read-only state

// A first start (caller 0) probes the data drive and notes the result for
// the other programs; a start by a menu reads that note. 0 or 1.
int ReadOnlyStateAtStart(int callerMenu);

// ---- the terminal file

inline constexpr const char16_t* kTerminalCreatedMessage =
    u"端末設定ファイルが見つかりませんでした！この端末を、メイン端末として初期化しました。"
    u"変更する場合は、メニューバーから「スタートメニューの端末設定」を開いて下さい。";

// Reads C:\SX41LENV\wtanmatu.txt into the state (and TerminalEnv()), creating
// it with the settings store's defaults when missing (message, log 501). A
// file that exists but cannot be read is never written over: its file error
// is shown and the defaults stand in for the run. 0, or -1 when the file
// could not be had.
int ReadTerminalEnv(LauncherState& state);
// Today's weekday index: Monday 0 .. Sunday 6.
int WeekdayIndex();

// ---- the school and system settings

// Keys 1 and 2 of the school settings: 0, -1 when the file is missing,
// kSettingsUnreadable when it cannot be read (its file error shown).
int ReadSchoolEnv(LauncherState& state);
// Keys 1, 2, 3, 4, 7 and 10 of the system settings: the number of keys found
// less one (key 4 only with five fields or more), -1 when none of them is
// there, -2 when the file is missing, kSettingsUnreadable when it cannot be
// read (its file error shown). Sets Locking()'s mode and wait.
int ReadSystemEnv(LauncherState& state);

// ---- labels

UnicodeString SchoolLabelText(const LauncherState& state);  // Lschool: "005：なまえ"
UnicodeString DuplicateStartText(int policy);                // Lmenudupri
UnicodeString LockModeText(int mode);                        // Lhaita
UnicodeString TerminalLabelText(int terminal);               // Ltanmatu
UnicodeString SetupDriveText();                              // Lsetupdrive
UnicodeString BackupLabelText(const LauncherState& state);   // Lbkup
UnicodeString MakerMarkText(const LauncherState& state);     // the communication mark
UnicodeString OperatingSystemText();                         // Losversion2

} // namespace sx::launcher
