#pragma once
// The settings hub (sx41kset, menu 17): its identity, the settings it reads,
// its buttons with the program each starts, their hover texts, and the start
// of a settings program with the hub waiting minimised.
#include <array>
#include <functional>
#include <vector>
#include "common/MenuIdentity.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr int kKsetMenuNumber = 17;
inline constexpr const char16_t* kKsetProgramFile = u"sx41kset";
inline constexpr const char16_t* kKsetTitle = u"環境設定";
inline constexpr const char16_t* kKsetCaption = u"ShelvixV4.1  環境設定";
inline constexpr int kKsetDesignWidth = 884;
inline constexpr int kKsetDesignHeight = 496;

// BBLD1026,2019/08/25$, "017", "環境設定", single instance "sx41kankyou".
MenuIdentity KsetIdentity();

// What the hub read at start.
struct KsetSettings {
    int terminalNumber = 0;
    bool loginSwitch = false;  // terminal key 5: anything but "0"
    bool systemRead = false;    // the system settings file was there
    bool systemLoginOn = false; // it has a key-1 line whose field 1 is not "0"
    bool webOff = false;        // key 7 "1"
    bool buildCheckOff = false; // key 9 "1"
    int lockMode = 0;
    // The terminal asks for it, and the system settings are missing or switch it on.
    bool LoginMode() const { return loginSwitch && (!systemRead || systemLoginOn); }
};
KsetSettings& KsetEnv();

// Creates C:\SX41LENV when missing; keys 1 and 5. A missing file, key or a
// negative number gives terminal 0. Always 0.
int ReadKsetTerminalEnv();
// Keys 1, 3, 7 and 9; the locking of the register from key 3. -2 when the file is missing, else 0.
int ReadKsetSystemEnv();

// The menus whose levels the hub keeps: the settings programs' and, when the
// levels give them one above 0, the easy settings and the lending rules.
const std::vector<int>& KsetGuardedMenus();

// One button of the hub.
struct HubButton {
    const char16_t* name;     // "Bschool"
    const char16_t* caption;  // "学校設定"
    const char16_t* program;  // "sx41school.exe"
    const char16_t* argument; // "14 0"
    int loginMenu;            // the menu whose level decides a login; 0 never
    int listKind;             // the master list of sx41kobetuenv, else 0
    const char16_t* place;    // of the call's log line
    int hover;                // its hover text, 1 to 15
};
inline constexpr int kHubButtons = 15;
const std::array<HubButton, kHubButtons>& HubButtons();
const HubButton* FindHubButton(UnicodeStringView name);
UnicodeString HubHoverText(int hover);

// The window around a waiting start: minimised before, back to normal after.
struct HubWindowHooks {
    std::function<void()> minimise;
    std::function<void()> restore;
};

// Logs the call (level 2, `place`, "201", `detail`), starts `program` from
// the hub's own folder with `argument` and waits, the window minimised
// meanwhile. A program that could not be started is logged (level 6,
// `place`, "608", the result). The start's result.
int StartHubProgram(UnicodeStringView program, UnicodeStringView argument, UnicodeStringView place,
                    UnicodeStringView detail, const HubWindowHooks& window);
// A button's start without a login.
int StartHubButton(const HubButton& button, const HubWindowHooks& window);
// After a login: the program of the menu (14, 15, 16, 59, 18 with its list
// kind) at place 120; -1 for any other menu, nothing started.
int StartSettingsMenu(int menu, int listKind, const HubWindowHooks& window);

// The close: the end line (place 118, kind 002) and the register removal.
void KsetClose();

} // namespace sx
