/*
 * Takes the log viewer from its menu-number check to the offer of a newer build, and writes its
 * end line on closing. The two readers copy what the viewer needs from the common terminal and
 * system settings into the one LogViewEnv behind LogEnv. RunLogViewStartUp fixes the order, and a
 * refused start ends before anything is created or changed here.
 */
#include "maintenance/LogViewStartUp.h"

#include <algorithm>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace sx::maintenance {

LogViewEnv& LogEnv()
{
    static LogViewEnv env;
    static LogViewEnv& registered = RegisteredGlobal(env);
    return registered;
}

MenuIdentity LogViewIdentity()
{
    return MakeIdentity(u"sx41logeturan", kLogViewBuild, u"2019/07/18", kLogViewTitle);
}

int ReadLogViewTerminalEnv()
{
    LogViewEnv& env = LogEnv();
    // On a missing file the fields of LogEnv keep the values they had.
    if (ReadTerminalEnv(TerminalEnvOptions{Keys({1, 4, 9}), 0, true}) < 0)
        return -1;
    const TerminalSettings& t = TerminalEnv();
    env.terminalNumber = t.terminalNumber;
    env.touch = t.TouchOn();
    env.libreOffice = t.UsesLibreOffice();
    return 0;
}

int ReadLogViewSystemEnv()
{
    LogViewEnv& env = LogEnv();
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    options.missingFileResult = -2;
    if (ReadSystemEnv(options) == -2)
        return -2;
    const SystemSettings& s = SystemEnv();
    // A negative lock mode counts as 0.
    Locking().mode = std::max(0, s.lockMode);
    env.webOff = s.webCommunicationOff;
    env.updateCheckOff = s.updateCheckOff;
    env.localManual = s.localManual;
    return 0;
}

UnicodeString TodayLogName()
{
    return CurrentLogState().logDate + u".log";
}

StartResult RunLogViewStartUp(const StartParams& params)
{
    if (!CheckMenuArgument(params))
        return StartResult::Refused;
    if (!plat::DirectoryExists(kLogFolder))
        plat::CreateDir(kLogFolder);
    LogEnv().startFolder = plat::GetCurrentDir();
    // This program's lock waits show no mark and write no time-out line.
    Locking().logTimeOut = false;

    StartUpOptions options;
    options.startDetailWithMode = false;
    // The terminal settings are handed over as a callback, so CommonStartUp decides when they are
    // read.
    options.readTerminalSettings = [] { return ReadLogViewTerminalEnv(); };
    CommonStartUp(params, options);

    // Has to come before the offer below, which is given SystemEnv(). The result is not used:
    // without the file the start goes on with the values LogEnv already holds.
    ReadLogViewSystemEnv();
    if (OfferNewerBuildAtStart(SystemEnv(), UpdateLog{u"103", u"215"}) == BuildOffer::Accepted)
        return StartResult::Updating;
    return StartResult::Started;
}

void CloseLogView()
{
    WriteLogLine(0, u"106", u"003", u"メニュー終了", u"ー");
    UnregisterMenu();
}

} // namespace sx::maintenance
