/*
 * Reads the terminal's and the system's settings into one shared record and starts the other
 * settings programs from constant tables. The two read functions fill different parts of KsetEnv()
 * and pass the values on to the shared terminal, system and locking settings; LoginMode() combines
 * both parts, so it is meaningful only after both have run. A start comes either straight from a
 * button or, after a login, from a menu number, and both ways end in StartHubProgram, which logs
 * the call and waits for the program.
 */
#include "settings-programs/sx41kset/KsetCommon.h"

#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "settings/KeyedLineFile.h"

namespace sx {
namespace {

// The menu and list kind stand twice in a row, in the argument text and as numbers, and have to
// agree: a direct start passes the text, a start after a login is built from the numbers. The last
// number picks the hover text and does not follow the table's order: BcounterEnv is fifth but has
// 13.
constexpr std::array<HubButton, kHubButtons> kButtons{{
    {u"Bschool", u"学校設定", u"sx41school.exe", u"14 0", 14, 0, u"105", 1},
    {u"Bsystem", u"システム設定", u"sx41system.exe", u"15 0", 15, 0, u"106", 2},
    {u"Btanmatu", u"端末設定", u"sx41tanmatu.exe", u"16 0", 16, 0, u"107", 3},
    {u"Bninsyou", u"認証設定", u"sx41ninsyou.exe", u"59 0", 59, 0, u"108", 4},
    {u"BcounterEnv", u"貸出環境設定", u"sx41kasienv.exe", u"58 0", 58, 0, u"109", 13},
    {u"Bsiryou", u"資料種別設定", u"sx41kobetuenv.exe", u"18 8", 18, 8, u"110", 5},
    {u"Bmise", u"書店設定", u"sx41kobetuenv.exe", u"18 1", 18, 1, u"111", 6},
    {u"Bhimoku", u"費目設定", u"sx41kobetuenv.exe", u"18 3", 18, 3, u"112", 7},
    {u"Bukeire", u"受入種別設定", u"sx41kobetuenv.exe", u"18 2", 18, 2, u"113", 8},
    {u"Btana", u"書棚設定", u"sx41kobetuenv.exe", u"18 5", 18, 5, u"114", 9},
    {u"Bbetu", u"別置設定", u"sx41kobetuenv.exe", u"18 4", 18, 4, u"115", 10},
    {u"Bkyouka", u"教科設定", u"sx41kobetuenv.exe", u"18 6", 18, 6, u"116", 11},
    {u"Bclass", u"クラス設定", u"sx41kobetuenv.exe", u"18 7", 18, 7, u"117", 12},
    {u"BinfoEnv", u"インフォメーション設定", u"sx41info.exe", u"43 9", 0, 0, u"109", 14},
    {u"BkantanEnv", u"簡単環境設定", u"sx41kkset.exe", u"53 0", 53, 0, u"109", 15},
}};

// Ordered by hover number, not by button, so a text put in the middle shifts the texts of all
// buttons after it. The array size is fixed at kHubButtons: with a text too few it would still
// compile and leave a null pointer at the end.
constexpr const char16_t* kHoverTexts[kHubButtons] = {
    u"運用校の基本情報を設定します。\n学校番号、学校名、学年・クラスの数、マスターアカウントとパスワードなどを設定します。"
    u"相互貸借を行う場合は、グループ校の設定を行います。また、WEB共有運用の動作を設定します。",
    u"Shelvixの基本動作を設定します。\nメニュー認証、排他制御や使用するバーコードの形式などを設定します。",
    u"この端末のみに適用される動作を一括して設定します。\nこの端末の番号やバックアップの設定、この端末のメニューの構成、"
    u"カウンター画面でのプライバシー保護の設定などを指定します。",
    u"メニュー起動の認証（パスワードで保護）を設定します。\n認証ユーザーの登録、メニュー毎の認証設定",
    u"個別館環境設定（資料種別項目の設定）を呼び出します。\n通常は、先頭項目に「図書」を設定します。",
    u"個別館環境設定（書店名の設定）を呼び出します。\n資料を購入する書店と、書店ごとの税と端数の計算方法を登録します。",
    u"個別館環境設定（受入費目項目の設定）を呼び出します。\n購入した資料の支払い予算項目を設定します。",
    u"個別館環境設定（受入種別項目の設定）を呼び出します。\n購入・寄贈など、資料を受け入れた方法の種別を登録します。",
    u"個別館環境設定（書棚名の設定）を呼び出します。\n主に低学年の図書館で、本棚に名前を付けて、資料の所在場所を分かりやすくするために利用します。",
    u"個別館環境設定（別置項目の設定）を呼び出します。\n",
    u"個別館環境設定（教科名の設定）を呼び出します。\n教科書とを管理する強化名を登録します。登録した教科は、"
    u"職員の利用者登録時に、所属教科情報として利用します。",
    u"個別館環境設定（クラス名の設定）を呼び出します。\nShelvixでは、クラスは番号で指定しますが、番号以外で表示（出力）する場合に、"
    u"クラス番号に対応する「クラス名」を登録します。",
    u"カウンター（簡単カウンター）の動作を設定するメニューを呼び出します。貸出の制限（冊数・期日）や長期休暇での貸出処理の設定、"
    u"雑誌や未登録資料の処理方法、カウンタータイマーの時間設定などを行います。",
    u"インフォメーション（Jrインフォメーション）の動作を設定するメニューを起動します。このボタンをクリックすると、"
    u"インフォメーションメニューが開いて「設定画面」が表示されます。",
    u"Shelvixの基本設定のほぼ全てをこのメニューで設定することができます。各メニューに散らばっている各種の設定項目が、"
    u"1つのメニューにまとめてあります。重要な設定は、このメニューでほぼ完了できます。",
};

struct SettingsMenu {
    int menu;
    const char16_t* program;
    const char16_t* argument; // the list kind follows for menu 18
};
// Holds the same menus as KsetGuardedMenus, and a menu added to one belongs in the other. The
// argument of menu 18 ends in a blank because the list kind is appended directly.
constexpr SettingsMenu kSettingsMenus[] = {
    {14, u"sx41school.exe", u"14 0"}, {15, u"sx41system.exe", u"15 0"},     {16, u"sx41tanmatu.exe", u"16 0"},
    {59, u"sx41ninsyou.exe", u"59 0"}, {18, u"sx41kobetuenv.exe", u"18 "}, {53, u"sx41kkset.exe", u"53 0"},
    {58, u"sx41kasienv.exe", u"58 0"},
};

} // namespace

const std::vector<int>& KsetGuardedMenus()
{
    static const std::vector<int> menus{14, 15, 16, 18, 59, 53, 58};
    return menus;
}

MenuIdentity KsetIdentity()
{
    return MakeIdentity(kKsetProgramFile, 26, u"2019/08/25", kKsetTitle);
}

// Work through the returned reference: it is the one RegisteredGlobal gives back, which the code
// keeps apart from the local object. Both are set up once, at the first call.
KsetSettings& KsetEnv()
{
    static KsetSettings settings;
    static KsetSettings& registered = RegisteredGlobal(settings);
    return registered;
}

int ReadKsetTerminalEnv()
{
    plat::ForceDirectories(u"C:\\SX41LENV");
    // Both values are reset before the file is read, so a second call with the file or a key gone
    // does not keep the earlier ones.
    KsetSettings& env = KsetEnv();
    env.terminalNumber = 0;
    env.loginSwitch = false;
    KeyedLineFile file(kTerminalSettingsPath);
    if (file.Read() == SettingsFileState::Read) {
        // The reading stops once both keys were read: the first line of each counts.
        bool number = false, login = false;
        std::vector<UnicodeString> fields;
        for (int i = 0; i < file.Count() && !(number && login); ++i) {
            int key = 0;
            if (!SplitKeyedLine(file.Line(i), key, fields))
                continue;
            if (key == 1 && !number) {
                env.terminalNumber = std::max(0, plat::LeadingInt(fields[1]));
                number = true;
            } else if (key == 5 && !login) {
                // Only exactly "0" switches the login off; an empty field or "00" leaves it on.
                env.loginSwitch = fields[1] != u"0";
                login = true;
            }
        }
    }
    // Copied also when the file could not be read, so the shared settings then get terminal 0 and
    // no login.
    TerminalEnv().terminalNumber = env.terminalNumber;
    TerminalEnv().loginMode = env.loginSwitch ? 1 : 0;
    return 0;
}

int ReadKsetSystemEnv()
{
    KsetSettings& env = KsetEnv();
    KeyedLineFile file(kSystemSettingsPath);
    env.systemRead = file.Read() == SettingsFileState::Read;
    // Without the file only systemRead and lockMode are set; the other fields, the shared system
    // settings and the locking keep what they had. LoginMode() then goes by the terminal's switch
    // alone.
    if (!env.systemRead) {
        env.lockMode = 0;
        return -2;
    }
    // A file without a key 1 line counts as login off, which the comparison with "0" could not
    // express by itself. Keys 7 and 9 ask for "1" and so need no such check.
    env.systemLoginOn = file.Has(1) && file.Field(1, 1) != u"0";
    env.webOff = file.Field(7, 1) == u"1";
    env.buildCheckOff = file.Field(9, 1) == u"1";
    SystemSettings& system = SystemEnv();
    system.webCommunicationOff = env.webOff;
    system.updateCheckOff = env.buildCheckOff;
    // Without a key 3 line neither the lock mode nor the wait is touched.
    if (file.Has(3)) {
        env.lockMode = std::max(0, plat::LeadingInt(file.Field(3, 1)));
        int wait = plat::LeadingInt(file.Field(3, 2));
        // A wait below 1 becomes 5, not 1, and one above 30 becomes 30: 0 gives 5, 12 stays 12, 45
        // gives 30.
        wait = wait < 1 ? 5 : wait > 30 ? 30 : wait;
        Locking().mode = env.lockMode;
        Locking().wait = wait;
    }
    return 0;
}

const std::array<HubButton, kHubButtons>& HubButtons()
{
    return kButtons;
}

// The name must match exactly. The pointer leads into the constant table, so it stays valid and
// must not be freed; null means there is no such button.
const HubButton* FindHubButton(UnicodeStringView name)
{
    for (const HubButton& b : kButtons)
        if (name == b.name)
            return &b;
    return nullptr;
}

// Hover numbers count from 1, so 15 reads entry 14. 0, negative numbers and 16 or more give an
// empty text.
UnicodeString HubHoverText(int hover)
{
    return hover >= 1 && hover <= kHubButtons ? UnicodeString(kHoverTexts[hover - 1]) : UnicodeString();
}

int StartHubProgram(UnicodeStringView program, UnicodeStringView argument, UnicodeStringView place,
                    UnicodeStringView detail, const HubWindowHooks& window)
{
    // Either hook may be left empty, and a start without a window then works the same way.
    if (window.minimise)
        window.minimise();
    // Logged before the start, because the next call returns only when the program has ended; a
    // failed start therefore leaves two lines, this one and the 608.
    WriteLogLine(2, place, u"201", u"Shelvixメニューコール", detail);
    // Only the programs beside the hub: a name never reaches further.
    const int result = plat::StartProgram(program, argument, plat::StartMode::Wait, plat::ProgramLookup::OwnFolderOnly);
    // Only a start that failed is logged as an error. Any other result goes to the caller without
    // a line of its own.
    if (result == plat::kStartFailed)
        WriteLogLine(6, place, u"608", u"Shelvixメニューコール", UnicodeString(program) + u"/" + plat::IntToStr(result));
    // Reached after a failed start as well, so the hub does not stay minimised.
    if (window.restore)
        window.restore();
    return result;
}

int StartHubButton(const HubButton& button, const HubWindowHooks& window)
{
    // The log detail is the program alone, without its argument. The buttons that share
    // sx41kobetuenv.exe are told apart in the log by their place, 110 to 117.
    return StartHubProgram(button.program, button.argument, button.place, button.program, window);
}

// Menu 18 with list kind 5 starts sx41kobetuenv.exe with "18 5"; for the other menus the list kind
// is ignored, so menu 14 always gets "14 0". An unknown menu such as 43 returns -1 before anything
// is logged or minimised.
int StartSettingsMenu(int menu, int listKind, const HubWindowHooks& window)
{
    for (const SettingsMenu& m : kSettingsMenus) {
        if (m.menu != menu)
            continue;
        UnicodeString argument = m.argument;
        if (menu == 18)
            argument += plat::IntToStr(listKind);
        return StartHubProgram(m.program, argument, u"120", UnicodeString(m.program) + u" " + argument, window);
    }
    return -1;
}

// The end line is written first, while the menu is still registered.
void KsetClose()
{
    WriteLogLine(0, u"118", u"002", u"メニュー終了", u"－");
    UnregisterMenu();
}

} // namespace sx
