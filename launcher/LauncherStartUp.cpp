#include "launcher/LauncherStartUp.h"

#include "common/DailyLog.h"
#include "common/MakerSite.h"
#include "common/MenuLists.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "launcher/TerminalStartLog.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace sx::launcher {
namespace {

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

// A settings file the start-up cannot do without: when it is missing, the
// program that writes it is started once and waited for. One that exists but
// cannot be read (its file error shown) is not made anew: the start ends.
struct SettingsStep {
    int (*read)(LauncherState&);
    const char16_t* message;
    const char16_t* missingPlace;
    const char16_t* fileName;
    const char16_t* callPlace;
    const char16_t* callMessage;
    const char16_t* program;
    const char16_t* argument;
    const char16_t* failPlace;
    const char16_t* failCode;
    const char16_t* failMessage;
};

const SettingsStep kSchoolStep{&ReadSchoolEnv, kSchoolMissingMessage, u"102", u"school41.csv", u"103",
                               u"学校設定",    u"sx41school",          u"14 0", u"104",        u"901",
                               u"学校設定・失敗"};
const SettingsStep kSystemStep{&ReadSystemEnv, kSystemMissingMessage, u"105", u"wsystem41.csv", u"106",
                               u"システム設定", u"sx41system",         u"15 0", u"107",         u"902",
                               u"システム設定・失敗"};

bool ReadSettings(LauncherState& state, const SettingsStep& step, const StartUpHooks& hooks)
{
    state.lastResult = step.read(state);
    if (state.lastResult >= 0)
        return true;
    if (state.lastResult == kSettingsUnreadable) {
        WriteLogLine(9, step.failPlace, step.failCode, step.failMessage, plat::IntToStr(state.lastResult));
        return false;
    }
    ShowMessage(step.message);
    WriteLogLine(6, step.missingPlace, u"605", u"設定ファイル不在", step.fileName);
    // A signal under the box: nothing is started, and the read again fails as after a failed start.
    if (!plat::StartsRefused()) {
        WriteLogLine(2, step.callPlace, u"201", step.callMessage, u"コール");
        Run(hooks.minimise);
        MenuCall(step.program, step.argument, plat::StartMode::Wait, {});
        Run(hooks.restore);
    }
    state.lastResult = step.read(state);
    if (state.lastResult >= 0)
        return true;
    WriteLogLine(9, step.failPlace, step.failCode, step.failMessage, plat::IntToStr(state.lastResult));
    return false;
}

// The menu list is offered for download when it is missing or empty; without
// it the launcher has nothing to start. One that stands but cannot be read
// (its file error shown) is not fetched anew: the start ends.
bool ReadMenus(LauncherState& state, MenuList& menus)
{
    state.lastResult = ReadMenuList(menus);
    if (state.lastResult >= 0)
        return true;
    WriteLogLine(8, u"108", u"804", u"メニュー一覧リード・失敗", plat::IntToStr(state.lastResult));
    if (state.lastResult == kSettingsUnreadable)
        return false;
    ShowMessage(MenuListDownloadMessage());
    plat::OpenUrl(MenuListDownloadAddress());
    ShowMessage(kMenuListDownloadedMessage);
    plat::SetCurrentDir(state.startFolder);
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kMenuListPath, lines)) {
    case SettingsLoad::Missing:
        WriteLogLine(9, u"109", u"904", u"メニュー一覧の再構成", u"失敗");
        ShowMessage(kNoMenuListMessage);
        return false;
    case SettingsLoad::Unreadable: return false;
    case SettingsLoad::Read: break;
    }
    state.lastResult = ReadMenuList(menus);
    return state.lastResult != kSettingsUnreadable;
}

} // namespace

UnicodeString MenuListDownloadAddress()
{
    return UnicodeString(kMakerSite) + u"UpdateSX41/sx41menulist.csv";
}

UnicodeString MenuListDownloadMessage()
{
    // The folder where this program looks for the list, as the user finds it on this PC.
    const UnicodeString folder = plat::FromUtf8(plat::ResolvePath(u"\\SX41\\Menu").string());
    return u"最新のメニューリストをダウンロードします。\nダイアログが開いたら\n　　" + folder +
           u"　　に\n保存して下さい。（開く(実行)ではありません。）";
}

bool RunStartUp(LauncherState& state, MenuList& menus, const StartParams& params, const StartUpHooks& hooks)
{
    StartState& start = CurrentStart();
    start.params = params;
    state.callerMenu = plat::ParamCount() > 0 ? params.menuArgument : 0;
    state.startFolder = plat::GetCurrentDir();
    start.dataRoot = state.startFolder;

    state.readOnlyDrive = ReadOnlyStateAtStart(state.callerMenu);
    UseLauncherLocking(state.readOnlyDrive);
    ReadLogEnv(kLauncherMenu);
    start.terminalResult = ReadTerminalEnv(state);
    WriteLogLine(0, u"101", u"002", u"メニュー起動", plat::IntToStr(state.callerMenu));

    if (!ReadSettings(state, kSchoolStep, hooks) || !ReadSettings(state, kSystemStep, hooks))
        return false;
    Run(hooks.backupDrives);
    if (state.callerMenu == 0)
        Run(hooks.operatingSystem);
    if (!ReadMenus(state, menus))
        return false;
    // The check needs the maker's site, and on a write-protected drive nothing could be updated.
    if (!state.makerCommunicationOff && state.readOnlyDrive != 1 && hooks.newerBuild && hooks.newerBuild())
        return false;
    Run(hooks.buttonAssignment);
    Run(hooks.buttonGrid);

    FreeEndedProgramsLeftovers();
    RegisterOptions registering = LauncherRegister();
    registering.written = &start.registered;
    start.registerResult = RegisterRunningMenu(state.terminalNumber, kLauncherMenu, RegisterAdd, registering);
    // A PC given the number of another at work (a first start on an empty
    // drive C makes it terminal 0) is told before it starts anything.
    if (const NumberInUse inUse = TerminalNumberInUseElsewhere(state.terminalNumber); inUse.Found())
        ShowMessage(NumberInUseMessage(state.terminalNumber, inUse));
    WriteTerminalStartLog(state.terminalNumber, 1);

    if (state.menuLogin == 1)
        Run(hooks.loginFiles);
    Run(hooks.backupOptions);
    return true;
}

void CloseLauncher()
{
    UnregisterMenu(LauncherRegister());
    WriteLogLine(0, u"113", u"008", u"終了", u"－");
}

} // namespace sx::launcher
