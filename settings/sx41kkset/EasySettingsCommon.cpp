/*
 * Supplies the easy settings program's own values to the shared start-up, locking and
 * window-placement code, and removes its registration when it closes or cannot start.
 * ApplyKksetLocking copies the state into the shared Locking() object, so the state has to be
 * filled first. Both missing-file reports and KksetClose write their log line before they call
 * UnregisterMenu. ReadReleaseVersion works alone and returns a code instead of reporting.
 */
#include "settings/sx41kkset/EasySettingsCommon.h"

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/StringList.h"

namespace sx {

MenuIdentity KksetIdentity()
{
    MenuIdentity id = MakeIdentity(kKksetProgramFile, 24, u"2019/08/08", kKksetTitle);
    // Each name is blanked in place, so the number of entries stays as MakeIdentity set it.
    for (UnicodeString& name : id.weekdayNames)
        name.clear();
    return id;
}

void ApplyKksetLocking(const EasySettingsState& state)
{
    LockConfig& cfg = Locking();
    cfg.mode = state.lockMode;
    cfg.wait = state.lockWait;
    cfg.logTimeOut = false;
    cfg.showWaitMark = false;
}

StartUpOptions KksetStartUpOptions()
{
    StartUpOptions options;
    options.startDetailWithMode = false;
    return options;
}

void ReportSchoolFileMissing(int result)
{
    if (result != kPageFileUnreadable)
        ShowMessage(u"学校設定ファイルが見つかりません。");
    WriteLogLine(6, u"103", u"605", u"学校設定データ不在エラー", plat::IntToStr(result));
    UnregisterMenu();
}

void ReportSystemFileMissing(int result)
{
    if (result != kPageFileUnreadable)
        ShowMessage(u"システム設定ファイルが見つかりません。");
    WriteLogLine(6, u"104", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(result));
    UnregisterMenu();
}

void KksetClose()
{
    WriteLogLine(0, u"106", u"003", u"メニュー終了", u"－");
    UnregisterMenu();
}

int ReadReleaseVersion(UnicodeString& releaseLabel)
{
    plat::TStringList lines;
    const SettingsLoad load = LoadSettingsLines(kMenuListPath, lines);
    if (load == SettingsLoad::Missing)
        return -1;
    // The label is all it feeds: a list that cannot be read counts as one without lines.
    if (load == SettingsLoad::Unreadable || lines.Count() == 0)
        return -2;
    // The label is assigned only after this check, so every negative return leaves it as it was; a
    // first line "R4.2000,x" gives "R4.2000" and 0.
    if (lines[0].empty())
        return -3;
    const std::vector<UnicodeString> fields = plat::SplitCommaText(lines[0]);
    releaseLabel = fields.empty() ? UnicodeString(kReleaseNoFieldText) : fields[0];
    return 0;
}

PlacementVariant KksetPlacementVariant()
{
    return PlacementVariant::EasySettings();
}

WindowPlacement LoadWindowPlacement(const WindowRect& design, const WindowRect& current, const ScreenLimits& screen)
{
    WindowPlacement placement(kKksetPlacementFile, design, screen, KksetPlacementVariant());
    placement.Load(current);
    return placement;
}

} // namespace sx
