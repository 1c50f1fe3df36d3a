#pragma once
// The running-menu manager's start-up and close: its identity, the settings
// it reads (ManagerEnv()), its folders and its members of the settings
// readers, which take every line file in ascending text order.
#include <functional>
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"

namespace sx::launcher {

inline constexpr int kManagerMenu = 10;
inline constexpr const char16_t* kManagerCaption = u"ShelvixV4.1  起動メニュー一覧";
inline constexpr const char16_t* kMainTerminalOnlyMessage = u"このメニューはメイン端末のみで起動可能です。";
inline constexpr const char16_t* kNotRegisteredMessage = u"このメニューの起動を記録できませんでした！";
// The version box names a later build than the build check uses.
inline constexpr const char16_t* kManagerVersionLine = u"Bld.014 2019/07/18";
inline constexpr const char16_t* kManagerProgramLine = u"ShelvixV4.1 sx41kidoutanmatu.exe(005)";
inline constexpr const char16_t* kManagerPlacement = u"sxz_kidoutan_1";
inline constexpr const char16_t* kManagerPlacementMarker = u"sxz_start1";

MenuIdentity ManagerIdentity();

struct ManagerSettings {
    UnicodeString dataRoot; // Lsyspath
    ScreenLimits screen;
    int terminalNumber = 0;
    int lockMode = 0;
    int lockWait = 5;
    bool webOff = false;         // system key 7
    bool updateCheckOff = false; // system key 9
    bool localManual = false;    // system key 10
    bool newerBuild = false;
};
ManagerSettings& ManagerEnv();

// C:\SX41LENV, C:\SX41LENV\SXZ and \SHELVXGYO\KIDOU41, each when missing.
void MakeManagerFolders();
// This program's members of the readers: 0, or -1 / -2 when the file is missing
// (or cannot be read, its file error shown).
int ReadManagerTerminalEnv(ManagerSettings& settings);
int ReadManagerSystemEnv(ManagerSettings& settings);

enum class ManagerStart {
    Run,     // show the window
    Ended,   // refused or a settings file missing: nothing registered, end at once
    Updating // the newer build was taken: the register line has gone, end at once
};
// FormCreate's steps; `showView` reads the menu names and shows the registers
// at its place (after the register, before the build check).
ManagerStart RunManagerStartUp(const StartParams& params, ManagerSettings& settings, const ScreenLimits& screen,
                               const std::function<void()>& showView);

// "このメニューの最新版をダウンロードする": true when the page was opened
// and the caller closes the window.
bool DownloadManagerBuild();

// The register line goes (its result is not reported), then the close line.
void CloseManager();

} // namespace sx::launcher
