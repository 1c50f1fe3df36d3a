#include "launcher/ManagerStartUp.h"

#include <algorithm>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

namespace sx::launcher {

MenuIdentity ManagerIdentity()
{
    return MakeIdentity(u"sx41kidoutanmatu", 12, u"2019/01/08", u"起動端末管理");
}

ManagerSettings& ManagerEnv()
{
    static ManagerSettings settings;
    static ManagerSettings& registered = RegisteredGlobal(settings);
    return registered;
}

void MakeManagerFolders()
{
    MakeFolders({u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"\\SHELVXGYO\\KIDOU41"});
}

int ReadManagerTerminalEnv(ManagerSettings& settings)
{
    plat::TStringList lines;
    if (!LoadSettingsFile(kTerminalSettingsPath, lines))
        return -1;
    lines.Sort();
    TerminalEnv() = TerminalSettings{};
    ReadTerminalEnv(lines, TerminalEnv(), TerminalEnvOptions{Keys({1, 4, 9}), 0, true});
    settings.terminalNumber = TerminalEnv().terminalNumber;
    return 0;
}

int ReadManagerSystemEnv(ManagerSettings& settings)
{
    plat::TStringList lines;
    if (!LoadSettingsFile(kSystemSettingsPath, lines))
        return -2;
    lines.Sort();
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    SystemSettings read;
    ReadSystemEnv(lines, read, options);
    SystemEnv() = read;
    // Without a line 3 the wait is the default one.
    settings.lockMode = std::max(0, read.lockMode);
    settings.lockWait = read.lockWait >= 1 ? read.lockWait : 5;
    Locking().mode = settings.lockMode;
    Locking().wait = settings.lockWait;
    settings.webOff = read.webCommunicationOff;
    settings.updateCheckOff = read.updateCheckOff;
    settings.localManual = read.localManual;
    return 0;
}

ManagerStart RunManagerStartUp(const StartParams& params, ManagerSettings& settings, const ScreenLimits& screen,
                               const std::function<void()>& showView)
{
    settings.screen = screen;
    if (!CheckMenuArgument(params))
        return ManagerStart::Ended;
    StartState& start = CurrentStart();
    start.params = params;
    settings.dataRoot = start.dataRoot = plat::GetCurrentDir();

    MakeManagerFolders();
    ReadLogEnvSorted(kManagerMenu);
    // This program's lock waits show no mark and log their time-out at 106 with the wait alone.
    Locking().showWaitMark = false;
    Locking().logTimeOut = true;
    Locking().timeOutPlace = u"106";
    Locking().timeOutDetailWaitOnly = true;

    start.terminalResult = ReadManagerTerminalEnv(settings);
    if (start.terminalResult < 0) {
        WriteLogLine(9, u"101", u"903", u"端末設定・失敗", u"-1");
        return ManagerStart::Ended;
    }
    if (settings.terminalNumber != 0) {
        ShowMessage(kMainTerminalOnlyMessage);
        return ManagerStart::Ended;
    }
    if (ReadManagerSystemEnv(settings) < 0) {
        WriteLogLine(9, u"102", u"903", u"システム設定・失敗", u"-2");
        return ManagerStart::Ended;
    }

    FreeEndedProgramsLeftovers();
    start.registerResult = RegisterRunningMenu(settings.terminalNumber, kManagerMenu, RegisterAdd);
    start.registered = start.registerResult == 0;
    if (start.registered) {
        WriteLogLine(0, u"104", u"002", u"メニュー起動", plat::IntToStr(kManagerMenu));
    } else {
        ShowMessage(kNotRegisteredMessage);
        WriteLogLine(6, u"103", u"609", u"メニュー起動・記録失敗", plat::IntToStr(start.registerResult));
    }

    if (showView)
        showView();

    // A Yes removes this menu's register line again: the program ends without its close.
    const BuildOffer offer =
        OfferNewerBuildAtStart(SystemEnv(), UpdateLog{u"105", u"215"}, BuildListFormat{}, OfferRegister::Unregister);
    settings.newerBuild = NewerBuildListed();
    if (offer == BuildOffer::Accepted)
        return ManagerStart::Updating;
    return ManagerStart::Run;
}

bool DownloadManagerBuild()
{
    return DownloadNewestBuild(UpdateLog{u"107", u"215", 2, u"アップデート実行"});
}

void CloseManager()
{
    UnregisterMenu();
    WriteLogLine(0, u"108", u"008", u"メニュー終了", u"－");
}

} // namespace sx::launcher
