#pragma once
// What the easy settings window does outside its own files: hand-over to the
// full settings programs, the desk's desktop shortcut and the web test.
#include <array>
#include <filesystem>
#include <string>
#include "platform/UnicodeString.h"

namespace sx {

// ---- hand-over to the settings programs ------------------------------------

enum class SettingsLink { Kankyou, Kobetukan, School, System, Counterenv };

struct SettingsLinkInfo {
    SettingsLink link;
    const char16_t* control;  // "LcallKankyou"
    const char16_t* caption;  // "｛環境設定｝を開く"
    const char16_t* program;  // "sx41kset"
    const char16_t* argument; // "17"
    const char16_t* place;    // log place "109"
};
const std::array<SettingsLinkInfo, 5>& SettingsLinkTable();
const SettingsLinkInfo& SettingsLinkOf(SettingsLink link);
// The link of a control name; false for another name.
bool SettingsLinkOfControl(UnicodeStringView control, SettingsLink& link);

// Leaves the running-menu register, logs "Shelvixメニューコール" with
// "<program>.exe <argument>" and starts the program in overlay mode. Returns
// only when the program could not take this one's place (or a test records
// the start): the caller then ends the program all the same, with no save
// prompt and no close steps. The result is the start's (-1 not started).
int HandOverToSettingsProgram(SettingsLink link);

// ---- the desk's desktop shortcut -------------------------------------------

inline constexpr const char16_t* kDeskShortcutName = u"SX41簡単カウンター";
inline constexpr const char16_t* kDeskProgram = u"sx41kcounter";
inline constexpr const char16_t* kDeskArgument = u"49";

struct DeskShortcutRequest {
    UnicodeString dataRoot;       // the current folder at start: the desk's working folder
    std::string program;          // empty: the desk program is looked up (below)
    std::filesystem::path folder; // empty: the user's desktop folder
};
struct ShortcutOutcome {
    int result = 0;             // 0 written, else the failure (errno; -1 no program, -2 no desktop)
    UnicodeString message;      // for the window to show
    std::filesystem::path path; // the shortcut file
};
// Where the desk program lies: "\SX41\Bin\sx41kcounter" on the data drive,
// else beside this program or on PATH. Empty when nowhere.
std::string FindDeskProgram();
// BmkSCClick: checks, logs 114/231, writes the entry, logs 115/232 or 116/811.
ShortcutOutcome MakeDeskShortcut(const DeskShortcutRequest& request);

// ---- web connection test ---------------------------------------------------

// The maker's test file "Webdata/webtest.txt".
UnicodeString WebTestAddress();
// GET with the agent "MyApp" and certificate checks; the body read as CP932.
// Empty when the address cannot be fetched or answers other than 2xx.
UnicodeString HttpGetText(UnicodeStringView address);

struct WebTestOutcome {
    bool ok = false;
    UnicodeString fetched; // for the hidden memo Mdata
    UnicodeString label;   // Lwebtest: "通信OK" or "通信失敗"
    UnicodeString message; // "受信できませんでした!" on failure
};
// BtestClick.
WebTestOutcome RunWebTest(UnicodeStringView address = {});

} // namespace sx
