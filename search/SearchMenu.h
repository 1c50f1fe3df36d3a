#pragma once
// The search-terminal menu's logic: who it is, its start-up readers, the
// probe of the data drive, the program buttons, its clock and date, and the
// desktop shortcut it makes for itself.
#include <array>
#include <filesystem>
#include "common/MenuIdentity.h"
#include "platform/Clock.h"
#include "platform/UnicodeString.h"

namespace sx::search {

inline constexpr int kSearchMenu = 3;

MenuIdentity SearchMenuIdentity();
// What the version box shows: build 018 of 2019/07/19.
MenuIdentity SearchMenuVersionIdentity();

inline constexpr const char16_t* kNoTerminalFileMessage = u"端末設定ファイルが見つかりません！\n起動を中止します。";
inline constexpr const char16_t* kNoSchoolFileMessage = u"学校設定ファイルが見つかりません！\n起動を中止します。";
inline constexpr const char16_t* kNoSystemFileMessage = u"システム設定ファイルが見つかりません！\n起動を中止します。";
inline constexpr const char16_t* kNoDesignFileMessage =
    u"検索端末設定ファイルが見つかりません！\n最初に検索端末メニューの設定を行って下さい。";

// The run state the start-up notes.
struct SearchMenuState {
    UnicodeString dataRoot;
    int terminalNumber = 0;
    int touchMode = 0; // key 4, kept only
    int readOnly = 0;
    UnicodeString schoolLine; // Lschool: "007：name"
    bool openSettings = false;
    UnicodeString lastResult = u"0";
};
SearchMenuState& MenuState();

// The readers as this menu has them: -1 when the file is missing (the
// menu's own message shown), kSettingsUnreadable when it cannot be read (its
// file error shown).
int ReadSearchTerminalEnv();
int ReadSearchSchoolEnv();
int ReadSearchSystemEnv();

// Steps 1 to 8 of the start-up (data root, log settings, probe, terminal
// settings, start line, register, school and system settings). False: the
// program ends now without its window; after the register it has been left.
bool SearchMenuStartUp();
// The close: the end line and the register line removed.
void SearchMenuClose();

// The probe of the data drive and the per-PC marker; the flag (1 read-only).
int CheckDataDriveReadOnly();

// Bl01 to Bl06; a button without a program has an empty file.
struct MenuButton {
    const char16_t* caption;
    const char16_t* programFile;
    const char16_t* argument;
    const char16_t* place;
    const char16_t* explanation;
};
const std::array<MenuButton, 6>& MenuButtons();
// Starts button n's program (0-based) and waits for it: the call line, then
// the start in the program folder only; a failed start is logged too.
// The program's result, or plat::kStartFailed; 0 for a button without a program.
int StartMenuButton(int n);

// Ltime: hours, a blinking separator (":" or ";" in the second half of the minute), minutes.
UnicodeString MenuClockText(int hour, int minute, int second);
// Ldate: "2016/12/31 土".
UnicodeString MenuDateText(const plat::DateTime& when);

// Losversion.
UnicodeString OsVersionLabel();
inline constexpr const char16_t* kMenuShortcutName = u"Shelvix検索";
inline constexpr const char16_t* kMenuShortcutMade = u"デスクトップに検索端末起動の\nショートカットを作成しました。";
// The menu's start icon in `desktop` (the desktop folder when empty), made
// only when it is not there yet. -1 nothing done, 0 made, else the errno.
int CreateMenuShortcut(const std::filesystem::path& desktop = {});

} // namespace sx::search
