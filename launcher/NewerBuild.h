#pragma once
// The launcher's own check for a newer build of itself (the menu list's line
// of menu 1), the offer at start, the help menu's downloads, and the texts of
// its version panel.
#include "common/BuildCheck.h"
#include "launcher/LauncherSettings.h"
#include "launcher/MenuTable.h"
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr int kLauncherBuild = 48;

// The check at start. Only a data drive that can be written can be updated
// (-1); the shared build list must exist for the check to run (-2); a list
// that cannot be looked at is no check either, its file error shown
// (sx::kBuildListUnreadable); else the menu list's line of menu 1
// (MenuList::launcherBuild) sets NewerBuildListed() when it names a build
// above this one. 0 when checked.
int CheckNewerMenuBuild(const MenuList& menus, const LauncherState& state);

// Asks when the check found a newer build. Yes: logged (110), the user is
// told, the download page opens; true, and the program ends at once.
bool OfferNewerMenuBuild();

// "このメニューの最新版をダウンロードする": asks first when this is the newest
// build; true when the page was opened and the launcher is to close.
bool DownloadNewestLauncher();

inline constexpr const char16_t* kBatchFixMessage =
    u"実行中のメニューを更新する事はできません。\nこのメッセージボックスを閉じると、実行中のメニューを終了し、\n"
    u"ダウンロードダイアログが開きますので、\nデスクトップにダウンロード後、ダブルクリックして実行して下さい。\n"
    u"解凍先は、Shelvixセットアップドライブルートです。";
UnicodeString BatchFixAddress();
// "ShelvixV4.1一括修正ファイルをダウンロード": tells the user, logs it (128)
// and opens the batch-fix download, and leaves the register; the caller then
// ends the application at once. A program asked to end (a termination
// signal, before or under the box) shows, logs and opens nothing of it.
void DownloadBatchFix();

// The support link: the maker's site.
UnicodeString SupportAddress();

// "このメニューのマニュアルを参照".
void OpenLauncherManual(const LauncherState& state);

// The version panel's lines, caption and value.
struct VersionLine {
    const char16_t* caption;
    const char16_t* value;
};
inline constexpr const char16_t* kVersionTitle = u"バージョン情報";
inline constexpr VersionLine kVersionLines[] = {
    {u"メニュー名：", u"ShelvixV4.1簡単起動メニュー"},
    {u"実行ファイル名：", u"SX41kantan.exe"},
    {u"BLD番号：", u"Bld.048"},
    {u"リリース年月日：", u"2019.7.13"},
};
inline constexpr const char16_t* kOsVersionCaption = u"ＯＳバージョン：";

} // namespace sx::launcher
