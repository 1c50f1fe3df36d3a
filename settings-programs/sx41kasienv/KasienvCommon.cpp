/*
 * Supplies what the lending-rules editor needs around its window: identity, start-up options,
 * settings, locking, placement, saving and close. The terminal reader runs as a callback of the
 * common start-up, and ReadKasienvSystemEnv adds the lock mode. Both store into KasienvEnv(), from
 * which SaveMarkedPages takes the terminal number and lock mode, so they have to run before a
 * save.
 */
#include "settings-programs/sx41kasienv/KasienvCommon.h"

#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"

namespace sx {

MenuIdentity KasienvIdentity()
{
    return MakeIdentity(kKasienvProgramFile, 28, u"2019/07/17", kKasienvTitle);
}

KasienvSettings& KasienvEnv()
{
    static KasienvSettings settings;
    // Static for the sake of its initializer: the registration runs once, on the first call, and
    // later calls just return the reference.
    static KasienvSettings& registered = RegisteredGlobal(settings);
    return registered;
}

const std::vector<UnicodeString>& KasienvLocalFolders()
{
    // Parents stand before their subfolders, so going through the list in order finds each parent
    // handled first.
    static const std::vector<UnicodeString> folders{u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"\\SHELVXGYO",
                                                    u"\\SHELVXGYO\\SXI"};
    return folders;
}

StartUpOptions KasienvStartUpOptions()
{
    StartUpOptions options;
    options.startDetailWithMode = false;
    options.readTerminalSettings = [] {
        TerminalSettings& terminal = TerminalEnv();
        // Reset before reading, so that a key without a line comes out as -1 and not as an older
        // value. The copies below are made even when the read fails.
        terminal.terminalNumber = -1;
        terminal.touchMode = -1;
        const int result = ReadTerminalEnv(TerminalEnvOptions{Keys({1, 4}), -1, true});
        KasienvEnv().terminalNumber = terminal.terminalNumber;
        KasienvEnv().touch = terminal.touchMode;
        return result;
    };
    return options;
}

int ReadKasienvSystemEnv()
{
    SystemEnvOptions options;
    options.keys = Keys({3, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    const int result = ReadSystemEnv(options);
    if (result == kSettingsUnreadable)
        return result; // the lock mode is not known: the caller ends
    if (result == options.missingFileResult) {
        // Locking() keeps what the start-up found, so nothing is locked without a mode.
        KasienvEnv().lockMode = -1;
    } else {
        KasienvEnv().lockMode = SystemEnv().lockMode;
        KasienvEnv().localManual = SystemEnv().localManual;
    }
    // Set after ReadSystemEnv, so the fixed wait stands whatever that read put here. A missing
    // file gets these values too, though the result is then -2.
    LockConfig& cfg = Locking();
    cfg.wait = kKasienvLockWait;
    cfg.logTimeOut = false;
    cfg.showWaitMark = true;
    return result == options.missingFileResult ? -2 : 0;
}

WindowPlacement KasienvPlacement(const WindowRect& design, const WindowRect& current, const ScreenLimits& screen)
{
    WindowPlacement placement(kKasienvPlacementFile, design, screen, PlacementVariant::MainWindow());
    placement.Load(current);
    return placement;
}

CounterPageOptions KasienvPageOptions()
{
    return CounterPageOptions::Kasienv();
}

RulesSaveResult SaveMarkedPages(const CounterPage& page, KasienvMarks& marks)
{
    RulesSaveResult result;
    const CounterPageOptions options = KasienvPageOptions();
    // The two writers are independent: if the rules fail and the terminal succeeds, the next save
    // runs the rules alone. The calendar mark is left as it is, since no calendar is written here.
    if (marks.rules) {
        result.rules = WriteLendingRules(page, options, KasienvEnv().terminalNumber, KasienvEnv().lockMode);
        if (result.rules == 0)
            marks.rules = false;
    }
    if (marks.terminal) {
        result.terminal = WriteDeskTerminal(page, options);
        if (result.terminal == 0)
            marks.terminal = false;
    }
    return result;
}

void KasienvClose()
{
    UnregisterMenu();
    WriteLogLine(0, u"106", u"003", u"メニュー終了", u"－");
}

} // namespace sx
