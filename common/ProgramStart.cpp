#include "common/ProgramStart.h"
#include "common/GlobalState.h"

#include <cstdlib>
#include <exception>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/Paths.h"

namespace sx {
namespace {
int g_lastCallResult = 0;
// RunProgramEntry's body (the forms and their loop) has not returned.
bool g_bodyRunning = false;

// A program that ends inside its body without its close (its X display
// went away, an exception) would leave its line in the register. quick_exit
// destroys nothing, so the register's writer finds its objects whole.
void UnregisterAtEndWithoutClose()
{
    if (!g_bodyRunning)
        return;
    // No window is left to show a file error in or to mark a lock wait on.
    Ui() = UiHooks{};
    if (CurrentStart().registered)
        UnregisterMenu();
    EndProcessLockWork();
}
} // namespace

StartState& CurrentStart()
{
    static StartState state;
    static StartState& registered = RegisteredGlobal(state);
    return registered;
}

int RunProgramEntry(const MenuIdentity& identity, int argc, char** argv, const std::function<int()>& body)
{
    plat::SetCommandLine(argc, argv);
    InitMenuIdentity(identity);
    // A guard that cannot be set up at all lets the program start normally.
    if (plat::AcquireSingleInstance(identity.mutexName) == plat::InstanceState::AlreadyRunning) {
        if (!identity.silentSecondStart)
            ShowMessageBox(u"既に起動しています！\nタスクバーを確認して下さい。", u"確認",
                           plat::MB_OK | plat::MB_ICONSTOP);
        FreeMenuIdentity();
        return -1;
    }
    static const bool hooked = std::at_quick_exit(UnregisterAtEndWithoutClose) == 0;
    static_cast<void>(hooked);
    int exitCode = 1;
    g_bodyRunning = true;
    try {
        exitCode = body();
    } catch (const std::exception& e) {
        ShowMessageBox(plat::FromUtf8(e.what()), identity.title, plat::MB_OK | plat::MB_ICONSTOP);
        // The body ended without its close all the same.
        UnregisterAtEndWithoutClose();
    }
    g_bodyRunning = false;
    // The program's end work, before main returns: once it has, the objects
    // the file layer uses may already be gone.
    EndProcessLockWork();
    FreeMenuIdentity();
    plat::ReleaseSingleInstance();
    return exitCode;
}

void ReadStartLockMode()
{
    plat::TStringList lines;
    if (LoadSettingsLines(kSystemSettingsPath, lines) != SettingsLoad::Read)
        return;
    SystemEnvOptions options;
    options.keys = Keys({3});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    SystemSettings read;
    read.lockMode = -1; // the reader never leaves a negative mode: -1 means "no line 3"
    ReadSystemEnv(lines, read, options);
    if (read.lockMode < 0)
        return;
    Locking().mode = read.lockMode;
    Locking().wait = read.lockWait;
}

void FreeEndedProgramsLeftovers()
{
    if (Locking().mode < 1 || Locking().readOnlyDrive)
        return;
    const int terminal = TerminalEnv().terminalNumber;
    // The lending locks are the lending programs' starts to free, with what they guarded.
    ReleaseOwnLocks([](UnicodeStringView name) { return !IsLendingLockName(name); }, terminal);
    RemoveEndedProgramsLines(terminal);
}

StartParams ParseStartParams(UnicodeStringView commandLine)
{
    StartParams p;
    const auto words = plat::SplitArguments(commandLine);
    if (!words.empty())
        p.param1 = words[0];
    if (words.size() > 1)
        p.modeWord = words[1];
    p.menuArgument = plat::LeadingInt(p.param1);
    return p;
}

StartParams ReadStartParams()
{
    // The words are joined and split again so that "53 kt" given as one word
    // reads as it does on the original command line.
    UnicodeString line;
    for (int i = 1; i <= plat::ParamCount(); ++i) {
        if (i > 1)
            line += u' ';
        line += plat::ParamStr(i);
    }
    return ParseStartParams(line);
}

bool CheckMenuArgument(const StartParams& params)
{
    if (!Identity().checksMenuNumber || params.menuArgument == Identity().menuNumber)
        return true;
    ShowMessageBox(u"このメニューを単独で起動することはできません！", Identity().title, plat::MB_OK);
    return false;
}

void CommonStartUp(const StartParams& params, const StartUpOptions& options)
{
    StartState& st = CurrentStart();
    st.params = params;
    st.dataRoot = plat::GetCurrentDir();

    const int menu = Identity().menuNumber;
    ReadLogEnv(menu);

    st.terminalResult = options.readTerminalSettings ? options.readTerminalSettings() : ReadTerminalEnv();
    if (st.terminalResult < 0 && options.endWhenTerminalMissing) {
        WriteLogLine(6, options.terminalMissingPlace, u"605", u"端末設定ファイル不在エラー", options.terminalMissingDetail);
        return;
    }
    if (st.terminalResult < 0)
        WriteLogLine(6, options.terminalMissingPlace, u"605", u"端末設定ファイル不在エラー",
                     plat::IntToStr(st.terminalResult));
    if (options.afterTerminalSettings)
        options.afterTerminalSettings();

    ReadStartLockMode();
    FreeEndedProgramsLeftovers();
    RegisterOptions registering;
    registering.written = &st.registered;
    st.registerResult = RegisterRunningMenu(TerminalEnv().terminalNumber, menu, 1, registering);

    UnicodeString detail = plat::IntToStr(params.menuArgument);
    if (options.startDetailWithMode)
        detail += u"/" + params.modeWord;
    WriteLogLine(0, options.startPlace, u"002", u"メニュー起動", detail);
}

void UnregisterMenu(const RegisterOptions& options)
{
    // Also when the start could not register: a leftover line of a crash goes too.
    if (RegisterRunningMenu(TerminalEnv().terminalNumber, Identity().menuNumber, 0, options) == 0)
        CurrentStart().registered = false;
}

void EndStartUnreadable(UnicodeStringView place, UnicodeStringView code, UnicodeStringView message, int result)
{
    WriteLogLine(9, place, code, message, plat::IntToStr(result));
    if (CurrentStart().registered)
        UnregisterMenu();
}

void CommonClose()
{
    UnregisterMenu();
    WriteLogLine(0, u"110", u"003", u"メニュー終了", u"－");
}

int MenuCall(UnicodeStringView programFile, UnicodeStringView argument, plat::StartMode mode, const CallLog& log,
             plat::ProgramLookup lookup)
{
    UnicodeString file(programFile);
    if (!plat::EndsWith(file, u".exe"))
        file += u".exe";
    // A program that is ending calls nothing (plat::StartsRefused): a call that is not made is not logged.
    if (plat::StartsRefused()) {
        g_lastCallResult = plat::kStartFailed;
        return g_lastCallResult;
    }
    if (!log.place.empty())
        WriteLogLine(log.level, log.place, log.code, log.message, file);
    g_lastCallResult = plat::StartProgram(file, argument, mode, lookup);
    return g_lastCallResult;
}

int LastMenuCallResult()
{
    return g_lastCallResult;
}

} // namespace sx
