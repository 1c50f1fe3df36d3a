#pragma once
// The launcher's start-up sequence and its close. The window supplies what
// the sequence asks of it (minimise and restore around the settings
// programs) and the steps built with the button grid, the login, the backup
// and the newer-build check.
#include <functional>
#include "common/ProgramStart.h"
#include "launcher/LauncherSettings.h"
#include "launcher/MenuTable.h"

namespace sx::launcher {

inline constexpr const char16_t* kSchoolMissingMessage = u"学校設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr const char16_t* kSystemMissingMessage =
    u"システム設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr const char16_t* kMenuListDownloadedMessage =
    u"メニューリストのダウンロードが完了してから\nこのメッセージボックスの「ＯＫ」をクリックして下さい。";
inline constexpr const char16_t* kNoMenuListMessage =
    u"実行ファイルの一覧を取得することができませんでした！\nスタートメニューの配置に重大な誤りがあると思われます。";
// The address the menu list is downloaded from.
UnicodeString MenuListDownloadAddress();
// "最新のメニューリストをダウンロードします。…": names the folder the
// program reads the menu list from.
UnicodeString MenuListDownloadMessage();

struct StartUpHooks {
    std::function<void()> minimise;
    std::function<void()> restore; // restored, shown and brought to the front
    // Steps of their own: each runs at its place when set.
    std::function<void()> backupDrives;       // the drive lists of the backup
    std::function<void()> operatingSystem;    // a first start: the version panel's label
    std::function<bool()> newerBuild;         // the check at start: true ends the program
    std::function<void()> buttonAssignment;   // the assignment and positions
    std::function<void()> buttonGrid;         // the buttons
    std::function<void()> loginFiles;         // the login files, when the menu login is on
    std::function<void()> backupOptions;      // C:\SX41LENV\imgbkact.txt
};

// FormCreate's steps in order. False: the program ends at once; nothing was
// registered and no close line is due. CurrentStart() notes the start.
bool RunStartUp(LauncherState& state, MenuList& menus, const StartParams& params, const StartUpHooks& hooks);

// FormCloseQuery's steps before the backup: the register line goes, the end line is written.
void CloseLauncher();

} // namespace sx::launcher
