/*
 * Carries out the window's actions that reach beyond its own settings: starting another settings
 * program, creating a desktop shortcut and testing the web connection. The hand-over is driven by
 * one fixed table that maps a link to its control, program, argument and log place. The shortcut
 * and the web test return outcome structs with the text to show, so these functions open no
 * message themselves.
 */
#include "settings/sx41kkset/SettingsHandOver.h"

#include <exception>

#include "common/DailyLog.h"
#include "common/MakerSite.h"
#include "common/ProgramStart.h"
#include "platform/Encoding.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "settings/DesktopShortcut.h"

namespace sx {

namespace {

// Both lookups below search this table, so a new SettingsLink value needs a row here, and the
// array size must grow with it.
constexpr std::array<SettingsLinkInfo, 5> kLinks{{
    {SettingsLink::Kankyou, u"LcallKankyou", u"｛環境設定｝を開く", u"sx41kset", u"17", u"109"},
    {SettingsLink::Kobetukan, u"LcallKobetukan", u"｛個別館環境設定｝を開く", u"sx41kobetuenv", u"18", u"110"},
    {SettingsLink::School, u"LcallSchool", u"｛学校設定｝を開く", u"sx41school", u"14", u"111"},
    {SettingsLink::System, u"LcallSystem", u"｛システム設定｝を開く", u"sx41system", u"15", u"112"},
    {SettingsLink::Counterenv, u"LcallCounterenv", u"｛貸出環境設定｝を開く", u"sx41kasienv", u"58", u"113"},
}};

} // namespace

const std::array<SettingsLinkInfo, 5>& SettingsLinkTable()
{
    return kLinks;
}

// A link without a row falls back to the first entry, Kankyou. The reference points into the
// static table and stays valid for the whole run.
const SettingsLinkInfo& SettingsLinkOf(SettingsLink link)
{
    for (const SettingsLinkInfo& info : kLinks)
        if (info.link == link)
            return info;
    return kLinks[0];
}

// On false, link is left as the caller set it, so the result must be checked before link is used.
bool SettingsLinkOfControl(UnicodeStringView control, SettingsLink& link)
{
    for (const SettingsLinkInfo& info : kLinks) {
        if (control == info.control) {
            link = info.link;
            return true;
        }
    }
    return false;
}

int HandOverToSettingsProgram(SettingsLink link)
{
    const SettingsLinkInfo& info = SettingsLinkOf(link);
    const UnicodeString file = UnicodeString(info.program) + u".exe";
    // Leaving the register and logging come before the start, because a successful overlay start
    // replaces this program and nothing after it would run.
    UnregisterMenu();
    // The detail names the argument too, so the log tells which page was asked for.
    WriteLogLine(0, info.place, u"004", u"Shelvixメニューコール", file + u" " + info.argument);
    return MenuCall(file, info.argument, plat::StartMode::Overlay, CallLog{0, {}, u"004"});
}

// ---- desktop shortcut -------------------------------------------------------

std::string FindDeskProgram()
{
    const std::filesystem::path onDataDrive = plat::ResolvePath(u"\\SX41\\Bin\\sx41kcounter");
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception, so the search goes on with FindProgram.
    if (!onDataDrive.empty() && std::filesystem::is_regular_file(onDataDrive, ec))
        return onDataDrive.string();
    return plat::FindProgram(kDeskProgram);
}

// The folder is checked before the program, so when both are missing the result is -2. Neither
// early return writes a log line; the start entry appears only once both checks have passed.
ShortcutOutcome MakeDeskShortcut(const DeskShortcutRequest& request)
{
    ShortcutOutcome outcome;
    const std::filesystem::path folder = request.folder.empty() ? DesktopFolder() : request.folder;
    if (folder.empty()) {
        outcome.result = -2;
        outcome.message = u"Windowsのバージョンが不明の為、ショートカットを作成することができません！";
        return outcome;
    }
    const std::string program = request.program.empty() ? FindDeskProgram() : request.program;
    std::error_code ec;
    if (program.empty() || !std::filesystem::is_regular_file(program, ec)) {
        outcome.result = -1;
        outcome.message = u"所定の実行プログラムが見つからない為、ショートカットを作成することができません！";
        return outcome;
    }

    WriteLogLine(2, u"114", u"231", u"起動ショートカット作成", u"開始");
    DesktopShortcut shortcut;
    shortcut.name = kDeskShortcutName;
    // Made absolute because a relative path would depend on the folder from which the shortcut is
    // started.
    shortcut.program = std::filesystem::absolute(program, ec).string();
    shortcut.argument = kDeskArgument;
    shortcut.workingFolder = plat::ToUtf8(request.dataRoot);
    shortcut.comment = kDeskShortcutName;
    outcome.result = MakeDesktopShortcut(shortcut, &outcome.path, folder);
    if (outcome.result == 0) {
        outcome.message = u"デスクトップにショートカットを作成しました。";
        WriteLogLine(2, u"115", u"232", u"起動ショートカット作成終了", plat::FromUtf8(outcome.path.string()));
    } else {
        outcome.message = u"ショートカットを作成できませんでした！";
        WriteLogLine(8, u"116", u"811", u"起動ショートカット作成失敗", plat::IntToStr(outcome.result));
    }
    return outcome;
}

// ---- web test -----------------------------------------------------------------

UnicodeString WebTestAddress()
{
    return UnicodeString(kMakerSite) + u"Webdata/webtest.txt";
}

UnicodeString HttpGetText(UnicodeStringView address)
{
    plat::HttpOptions options;
    options.userAgent = "MyApp";
    // Caps the answer at 1 MiB, since the test needs only a short text.
    options.maxBodyBytes = 1024 * 1024;
    const plat::HttpResult result = plat::HttpGet(plat::ToUtf8(address), options);
    if (!result.Ok())
        return {};
    return plat::Cp932ToUtf16(result.body);
}

WebTestOutcome RunWebTest(UnicodeStringView address)
{
    WebTestOutcome outcome;
    // An exception during the fetch counts as no answer: the text is cleared and the checks below
    // report a failed connection.
    try {
        const UnicodeString target = address.empty() ? WebTestAddress() : UnicodeString(address);
        outcome.fetched = HttpGetText(target);
    } catch (const std::exception&) {
        outcome.fetched.clear();
    }
    // Success needs a text that is neither empty nor exactly "-1", so a fetched body of "-1" also
    // shows as a failure.
    outcome.ok = !outcome.fetched.empty() && outcome.fetched != u"-1";
    if (outcome.ok) {
        outcome.label = u"通信OK";
    } else {
        outcome.label = u"通信失敗";
        outcome.message = u"受信できませんでした!";
    }
    return outcome;
}

} // namespace sx
