/*
 * Carries the search menu from start to close: it reads the settings, registers the menu as
 * running, starts the programs behind the buttons and makes the clock, date and shortcut.
 * SearchMenuStartUp must come first, since it fills the shared MenuState() with the data folder
 * and terminal number that later calls use. A start that returned true is ended by
 * SearchMenuClose; a failed one has already undone its own registration. Results of the start and
 * of the buttons are left as text in lastResult.
 */
#include "search/SearchMenu.h"

#include <system_error>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/Paths.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "settings/DesktopShortcut.h"
#include "settings/ReadOnlyMarker.h"

namespace sx::search {

MenuIdentity SearchMenuIdentity()
{
    MenuIdentity identity = MakeIdentity(u"sx41kensakumenu", 18, u"2019/07/19", u"検索メニュー");
    identity.buildTag = u"BBLD1014,2018/05/02$";
    return identity;
}

// The values of SearchMenuIdentity without the build tag; a new build number or date has to be
// entered in both.
MenuIdentity SearchMenuVersionIdentity()
{
    return MakeIdentity(u"sx41kensakumenu", 18, u"2019/07/19", u"検索メニュー");
}

SearchMenuState& MenuState()
{
    static SearchMenuState state;
    return state;
}

namespace {

// 0 read. Missing: the menu's own message, -1. A file that is there but
// cannot be read shows its file error (the settings layer's) instead:
// kSettingsUnreadable.
int LoadOrSay(UnicodeStringView path, plat::TStringList& lines, UnicodeStringView missingMessage)
{
    switch (LoadSettingsOrTell(path, lines)) {
    case SettingsLoad::Read: return 0;
    case SettingsLoad::Missing: ShowMessage(missingMessage); return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    }
    // The three cases above all return, so only a value outside them gets here.
    return -1;
}

// The start's line of a settings file it cannot do without.
void LogNotHad(UnicodeStringView place, UnicodeStringView missingMessage, UnicodeStringView unreadableCode,
               UnicodeStringView unreadableMessage, int result)
{
    // An unreadable file is logged with the caller's own code and the actual result; any other
    // failure shares code 605 and a fixed -1.
    if (result == kSettingsUnreadable)
        WriteLogLine(9, place, unreadableCode, unreadableMessage, plat::IntToStr(result));
    else
        WriteLogLine(6, place, u"605", missingMessage, u"-1");
}

} // namespace

int ReadSearchTerminalEnv()
{
    plat::TStringList lines;
    if (const int result = LoadOrSay(kTerminalSettingsPath, lines, kNoTerminalFileMessage); result < 0)
        return result;
    TerminalEnvOptions options{Keys({1, 4}), 0, true};
    ReadTerminalEnv(lines, TerminalEnv(), options);
    // Registering and unregistering both take the terminal number from MenuState(), so this read
    // has to come before them and the number must not change in between.
    MenuState().terminalNumber = TerminalEnv().terminalNumber;
    MenuState().touchMode = TerminalEnv().touchMode;
    return 0;
}

int ReadSearchSchoolEnv()
{
    plat::TStringList lines;
    if (const int result = LoadOrSay(kSchoolSettingsPath, lines, kNoSchoolFileMessage); result < 0)
        return result;
    SchoolSettings school;
    ReadSchoolEnv(lines, school, SchoolEnvOptions::NumberAndName());
    school.schoolNumber3 = ThreeDigitSchoolNumber(school.schoolNumber);
    // Replaces SchoolEnv() as a whole: anything it held before is gone, including values this read
    // does not fill.
    SchoolEnv() = school;
    MenuState().schoolLine = school.schoolNumber3 + u"：" + school.schoolName;
    return 0;
}

int ReadSearchSystemEnv()
{
    plat::TStringList lines;
    if (const int result = LoadOrSay(kSystemSettingsPath, lines, kNoSystemFileMessage); result < 0)
        return result;
    SystemEnvOptions options;
    options.keys = Keys({3});
    options.digits = SystemEnvOptions::Digits::None;
    options.missingFileResult = -1;
    options.showMessages = false;
    ReadSystemEnv(lines, SystemEnv(), options);
    // The lock layer gets its mode and wait only after a successful read; on failure it keeps what
    // it had.
    Locking().mode = SystemEnv().lockMode;
    Locking().wait = SystemEnv().lockWait;
    return 0;
}

int CheckDataDriveReadOnly()
{
    MenuState().readOnly = WriteReadOnlyMarker();
    return MenuState().readOnly;
}

bool SearchMenuStartUp()
{
    SearchMenuState& st = MenuState();
    // The current folder is taken as the data folder, so the process has to be started there and
    // must not change folder before this line.
    st.dataRoot = plat::GetCurrentDir();
    CurrentStart().dataRoot = st.dataRoot;
    // The lock layer quietly: no waiting mark, no time-out line.
    Locking().showWaitMark = false;
    Locking().logTimeOut = false;
    ReadLogEnv(kSearchMenu);
    CheckDataDriveReadOnly();
    // Read before registering, which needs the terminal number. A failure here can simply return,
    // as there is no register entry to take back yet.
    if (const int result = ReadSearchTerminalEnv(); result < 0) {
        st.lastResult = plat::IntToStr(result);
        LogNotHad(u"101", u"端末設定ファイル不在エラー", u"903", u"端末設定ファイル読込エラー", result);
        return false;
    }
    WriteLogLine(0, u"102", u"002", u"メニュー起動", u"検索端末メニュー");
    ReadStartLockMode();
    FreeEndedProgramsLeftovers();
    RegisterOptions registering;
    // RegisterRunningMenu reports through this pointer, and the two failure ends below read the
    // flag to decide whether to unregister.
    registering.written = &CurrentStart().registered;
    const int registered = RegisterRunningMenu(st.terminalNumber, kSearchMenu, RegisterAdd, registering);
    // A failed registration does not stop the start; its result is only kept as text, and a later
    // settings failure overwrites it.
    st.lastResult = plat::IntToStr(registered);
    // From here an early end leaves the register as it found it.
    if (const int result = ReadSearchSchoolEnv(); result < 0) {
        st.lastResult = plat::IntToStr(result);
        LogNotHad(u"103", u"学校設定ファイル不在エラー", u"901", u"学校設定ファイル読込エラー", result);
        if (CurrentStart().registered)
            UnregisterMenu();
        return false;
    }
    if (const int result = ReadSearchSystemEnv(); result < 0) {
        st.lastResult = plat::IntToStr(result);
        LogNotHad(u"104", u"システム設定ファイル不在エラー", u"902", u"システム設定ファイル読込エラー", result);
        if (CurrentStart().registered)
            UnregisterMenu();
        return false;
    }
    return true;
}

void SearchMenuClose()
{
    WriteLogLine(0, u"106", u"002", u"メニュー終了", u"－");
    RegisterRunningMenu(MenuState().terminalNumber, kSearchMenu, RegisterRemove);
    CurrentStart().registered = false;
}

// The position in the table is the number StartMenuButton takes, so the blank entries 2 and 5 hold
// their places and keep the others from shifting. Entries 3 and 4 start the same program and
// differ in its argument.
const std::array<MenuButton, 6>& MenuButtons()
{
    static const std::array<MenuButton, 6> buttons{{
        {u"蔵書書誌検索", u"sx41skensaku.exe", u"23 3", u"112",
         u"登録した蔵書を検索します。検索は書誌の全文、および予め登録したインデックスで検索可能です。"
         u"また、この端末ではデータの修正はできません。"},
        {u"WEB検索", u"sx41webkensaku.exe", u"44 3", u"113", u"インターネットに接続して、資料の検索を行います。"},
        {u"", u"", u"", u"", u""},
        {u"インフォメーション", u"sx41info.exe", u"43 3", u"114",
         u"資料検索のための「インフォメーション」メニューを開きます。このボタンで開いたインフォメーションでは、"
         u"資料の貸出はできません。"},
        {u"Jrインフォメーション", u"sx41info.exe", u"43 j", u"115",
         u"資料検索のための「インフォメーション」メニューを、Jrモードで開きます。この端末でデータ変更が許可されている"
         u"場合は、貸出が可能です。"},
        {u"", u"", u"", u"", u""},
    }};
    return buttons;
}

// Returns 0 for a number outside the table or a blank entry, leaving lastResult as it was; 0 alone
// therefore does not show that a program ran.
int StartMenuButton(int n)
{
    if (n < 0 || n >= static_cast<int>(MenuButtons().size()))
        return 0;
    const MenuButton& button = MenuButtons()[static_cast<std::size_t>(n)];
    if (UnicodeStringView(button.programFile).empty())
        return 0;
    CallLog log;
    log.level = 2;
    log.place = button.place;
    log.code = u"201";
    const int result = MenuCall(button.programFile, button.argument, plat::StartMode::Wait, log,
                                plat::ProgramLookup::OwnFolderOnly);
    // Only a failed start gets an error line of its own here. Any other result is just stored and
    // returned.
    if (result == plat::kStartFailed)
        WriteLogLine(6, button.place, u"608", u"メニューコールエラー", plat::IntToStr(result));
    MenuState().lastResult = plat::IntToStr(result);
    return result;
}

// The separator changes with the second: for 9:15, second 20 gives "9:15", second 21 "9 15" and
// second 40 "9;15".
UnicodeString MenuClockText(int hour, int minute, int second)
{
    UnicodeString separator;
    if (second % 2 != 0)
        separator = u" ";
    else
        separator = second <= 30 ? u":" : u";";
    return plat::IntToStr(hour) + separator + plat::IntToStr(minute);
}

// Month and day carry no leading zero: 19 July 2019 has weekday 5, takes names[4] and gives
// "2019/7/19 金". The date must be a real one, since the weekday is used as an index unchecked.
UnicodeString MenuDateText(const plat::DateTime& when)
{
    static const char16_t* const names[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const int weekday = plat::DayOfWeek(when.year, when.month, when.day); // 1 Monday .. 7 Sunday
    return plat::IntToStr(when.year) + u"/" + plat::IntToStr(when.month) + u"/" + plat::IntToStr(when.day) + u" " +
           names[weekday - 1];
}

UnicodeString OsVersionLabel()
{
    return u"OSﾊﾞｰｼﾞｮﾝ：" + plat::OperatingSystemLabel();
}

// Needs SearchMenuStartUp to have run, because the working folder comes from MenuState().dataRoot.
// With no desktop folder, or a shortcut already there, it returns -1 without a message or a log
// line.
int CreateMenuShortcut(const std::filesystem::path& desktop)
{
    const std::filesystem::path folder = desktop.empty() ? DesktopFolder() : desktop;
    if (folder.empty())
        return -1;
    std::error_code ec;
    if (std::filesystem::exists(folder / DesktopFileName(kMenuShortcutName), ec))
        return -1;
    WriteLogLine(2, u"107", u"231", u"起動ショートカット作成", u"開始");
    DesktopShortcut shortcut;
    shortcut.name = kMenuShortcutName;
    shortcut.comment = kMenuShortcutName;
    shortcut.program = (std::filesystem::path(plat::ExecutableDir()) / "sx41kensakumenu").string();
    // The menu finds its data from the folder it starts in.
    shortcut.workingFolder = plat::ToUtf8(MenuState().dataRoot);
    std::filesystem::path written;
    const int result = MakeDesktopShortcut(shortcut, &written, folder);
    // `written` is used only on success; a failure is logged with its code but shows no message
    // from here.
    if (result == 0) {
        ShowMessage(kMenuShortcutMade);
        WriteLogLine(2, u"108", u"232", u"起動ショートカット作成終了", plat::FromUtf8(written.string()));
    } else {
        WriteLogLine(8, u"109", u"811", u"起動ショートカット作成失敗", plat::IntToStr(result));
    }
    return result;
}

} // namespace sx::search
