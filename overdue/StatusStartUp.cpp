#include "overdue/StatusStartUp.h"

#include <algorithm>
#include <cerrno>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/MakerSite.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "lending/ClassDisplayMode.h"
#include "lending/LoanCommit.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/UserFiles.h"

namespace sx::overdue {

MenuIdentity LendingStatusIdentity()
{
    MenuIdentity identity = MakeIdentity(u"sx41ktien", 28, u"2019/07/18", u"簡単貸出状況");
    identity.buildTag = u"BBLD1028 2019/07/18$"; // a blank, not a comma, before the date
    identity.logFieldFlags = u"11111111";
    identity.downloadAddress = MakerDownloadAddress(u"SX41ktien");
    return identity;
}

StatusSettings& StatusEnv()
{
    static StatusSettings settings;
    static StatusSettings& registered = RegisteredGlobal(settings);
    return registered;
}

void MakeLocalFolders(StatusSettings& settings)
{
    const UnicodeString year = Today().schoolYearText;
    std::vector<UnicodeString> folders{
        u"C:\\SX41LENV",           u"C:\\SX41LENV\\SXZ",         u"\\SHELVXDAT\\ZLDATA41",
        u"C:\\SX41TMP",            u"C:\\SX4FPTMP",              u"\\SHELVXGYO\\KASIKIROKU_A",
        u"\\SHELVXGYO\\KASIKIROKU_B", u"\\SHELVXGYO\\KASIKIROKU41", u"\\SHELVXGYO\\KASITOUKEI41",
    };
    // The year becomes a folder name: digits only.
    if (plat::IsAsciiDigits(year)) {
        folders.push_back(u"\\SHELVXGYO\\KASIKIROKU_A\\" + year);
        folders.push_back(u"\\SHELVXGYO\\KASIKIROKU_B\\" + year);
        folders.push_back(u"\\SHELVXGYO\\KASITOUKEI41\\" + year);
    }
    MakeFolders(folders);
    // Only a folder that is not there (or no folder) means no loans; one that
    // could not be looked at is scanned, and the scan tells its failure.
    const int look = plat::LookAtFile(u"\\SHELVXGYO\\KASIKIROKU41");
    settings.loanStem = look == ENOENT || look == 0 || look == plat::kErrNotRegular
                            ? UnicodeString()
                            : UnicodeString(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_");
}

int ReadStatusSystemEnv(StatusSettings& settings)
{
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    const int result = ReadSystemEnv(options);
    if (result == kSettingsUnreadable)
        return result; // the lock mode is not known: nothing is taken for it
    if (result < 0) {
        // Without the file nothing is locked.
        Locking().mode = settings.lockMode = 0;
        return -2;
    }
    const SystemSettings& s = SystemEnv();
    settings.lockMode = std::max(0, s.lockMode);
    settings.lockWait = Locking().wait;
    settings.webOff = s.webCommunicationOff;
    settings.updateCheckOff = s.updateCheckOff;
    settings.localManual = s.localManual;
    return 0;
}

int ReadStatusTerminalEnv(StatusSettings& settings)
{
    // A file without key 1 gives terminal 0: it names the register and owns the locks.
    const int result = ReadTerminalEnv(TerminalEnvOptions{Keys({1, 4, 9}), 0, true});
    settings.terminalNumber = TerminalEnv().terminalNumber;
    settings.officeSuite = TerminalEnv().spreadsheetKind;
    return result < 0 ? -1 : 0;
}

std::vector<UnicodeString> UserFilterEntries(int grades)
{
    std::vector<UnicodeString> entries{u"全利用者", u"生徒"};
    for (int g = 1; g <= std::min(grades, kMaxGrades); ++g)
        entries.push_back(u"    " + plat::IntToStr(g) + u"年生");
    entries.push_back(u"職員");
    entries.push_back(u"一般");
    return entries;
}

int ReadStatusSchoolEnv(StatusSettings& settings)
{
    settings.userFilter = {u"全利用者", u"生徒"};
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kSchoolSettingsPath, lines)) {
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    SchoolSettings read;
    read.grades = 0; // no line 3: no grade entries
    ReadSchoolEnv(lines, read, SchoolEnvOptions{Keys({2, 3}), SchoolEnvOptions::Grades::CapAtTwelve});
    SchoolEnv() = read;
    settings.schoolName = read.schoolName;
    settings.grades = std::clamp<int>(read.grades, 0, kMaxGrades);
    settings.userFilter = UserFilterEntries(settings.grades);
    return 0;
}

StatusStart RunStatusStartUp(const StartParams& params, StatusSettings& settings, const ScreenLimits& screen)
{
    settings.screen = screen;
    if (!CheckMenuArgument(params))
        return StatusStart::Refused;
    StartState& start = CurrentStart();
    start.params = params;
    settings.dataRoot = start.dataRoot = plat::GetCurrentDir();

    SetTodayDates(1);
    settings.entryYears = users::SetEntryYears(plat::Now(), kMaxGrades).twoDigit;
    MakeLocalFolders(settings);
    ReadLogEnv(kStatusMenu);
    Locking().logTimeOut = false;

    if (const int result = ReadStatusSystemEnv(settings); result == kSettingsUnreadable) {
        EndStartUnreadable(u"105", u"902", u"システム設定ファイル読込エラー", result);
        return StatusStart::Unreadable;
    } else if (result < 0) {
        WriteLogLine(6, u"105", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(result));
    }
    // Asked before the register is written: a Yes ends with nothing to take back.
    const BuildOffer offer =
        OfferNewerBuildAtStart(SystemEnv(), UpdateLog{u"101", u"215"}, BuildListFormat{}, OfferRegister::LeaveAlone);
    settings.newerBuild = NewerBuildListed();
    if (offer == BuildOffer::Accepted)
        return StatusStart::Updating;

    start.terminalResult = ReadStatusTerminalEnv(settings);
    if (start.terminalResult < 0)
        WriteLogLine(6, u"102", u"605", u"端末設定ファイル不在エラー", plat::IntToStr(start.terminalResult));
    // What this PC's ended programs left (a register lock among them) goes
    // before this start registers. A counter lock this program left when it
    // stopped keeps every loan of every PC from counting until this terminal
    // takes it again.
    FreeEndedProgramsLeftovers();
    lending::ReleaseOwnCounterLeftovers();
    RegisterOptions registering;
    registering.written = &start.registered;
    start.registerResult = RegisterRunningMenu(settings.terminalNumber, kStatusMenu, 1, registering);
    WriteLogLine(0, u"103", u"002", u"メニュー起動", plat::IntToStr(params.menuArgument));

    if (const int result = ReadStatusSchoolEnv(settings); result == kSettingsUnreadable) {
        EndStartUnreadable(u"104", u"901", u"学校設定ファイル読込エラー", result);
        return StatusStart::Unreadable;
    } else if (result < 0) {
        WriteLogLine(6, u"104", u"605", u"学校設定ファイル不在エラー", plat::IntToStr(result));
    }
    lending::ReadClassDisplayMode();
    ReadClassList(ClassListOptions::Desk());

    settings.counters = CheckLendingCounters(Today().schoolYearText);
    settings.rememberedCount = settings.counters.currentLoans;
    return StatusStart::Run;
}

ScanOutcome RescanLoans(StatusSettings& settings)
{
    ScanOutcome outcome =
        ScanAndCheckLoans(settings.loanStem, Today().today, Today().schoolYearText, settings.rememberedCount);
    settings.rows = std::move(outcome.scan.rows);
    outcome.scan.rows.clear();
    return outcome;
}

void CloseStatus()
{
    UnregisterMenu();
    WriteLogLine(0, u"106", u"003", u"メニュー終了", u"－");
}

} // namespace sx::overdue
