/*
 * Supplies the window with what surrounds the lists themselves: identity, settings, folders, panel
 * texts and the closing steps. The terminal and system readers copy the few values this program
 * uses, with bad numbers corrected, into one KobetuSettings object that the window reads through
 * KobetuEnv(). Both must therefore run before a list is opened, since opening takes the terminal
 * number and the lock mode from there.
 */
#include "settings-programs/sx41kobetuenv/KobetuCommon.h"

#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"

namespace sx {

MenuIdentity KobetuIdentity()
{
    return MakeIdentity(kKobetuProgramFile, 26, u"2019/07/19", kKobetuTitle);
}

// The object is made and registered on the first call; later calls return the same reference, so
// the window sees what the readers wrote.
KobetuSettings& KobetuEnv()
{
    static KobetuSettings settings;
    static KobetuSettings& registered = RegisteredGlobal(settings);
    return registered;
}

const std::vector<UnicodeString>& KobetuLocalFolders()
{
    static const std::vector<UnicodeString> folders{u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"\\SHELVXGYO\\SXI",
                                                    u"C:\\SX4WEBTMP"};
    return folders;
}

StartUpOptions KobetuStartUpOptions()
{
    StartUpOptions options;
    options.startPlace = u"106";
    options.readTerminalSettings = [] {
        TerminalSettings& terminal = TerminalEnv();
        terminal.terminalNumber = 0;
        const int result = ReadTerminalEnv(TerminalEnvOptions{Keys({1}), 0, false});
        if (result < 0)
            WriteLogLine(6, u"004", u"605", u"設定データ不在エラー！", u"端末設定データ");
        // A negative number ends as 0, here and in KobetuEnv().
        terminal.terminalNumber = std::max(0, terminal.terminalNumber);
        KobetuEnv().terminalNumber = terminal.terminalNumber;
        return result < 0 ? -1 : 0;
    };
    return options;
}

int ReadKobetuSystemEnv()
{
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    const int result = ReadSystemEnv(options);
    // Unreadable is passed on before the missing-file test because the form reports the two
    // differently. KobetuEnv() is not touched in either case.
    if (result == kSettingsUnreadable)
        return result;
    if (result == options.missingFileResult)
        return -2;
    KobetuSettings& env = KobetuEnv();
    const SystemSettings& system = SystemEnv();
    env.lockMode = std::max(0, system.lockMode);
    // 0 gives 5, 12 stays 12 and 45 gives 30.
    env.lockWait = system.lockWait <= 0 ? 5 : std::min(30, system.lockWait);
    env.webOff = system.webCommunicationOff;
    env.buildCheckOff = system.updateCheckOff;
    env.localManual = system.localManual;
    return 0;
}

int ReadKobetuSchoolEnv()
{
    SchoolEnvOptions options;
    options.keys = Keys({1});
    const int result = ReadSchoolEnv(options);
    // A negative result other than kSettingsUnreadable becomes -1, which the form reports as a
    // missing file.
    return result == kSettingsUnreadable ? result : result < 0 ? -1 : 0;
}

WindowPlacement KobetuPlacement(const WindowRect& design, const WindowRect& current, const ScreenLimits& screen)
{
    WindowPlacement placement(kKobetuPlacementFile, design, screen, PlacementVariant::Dialog());
    placement.Load(current);
    return placement;
}

UnicodeString KindExplanation(int kind)
{
    switch (kind) {
    case 1: return u"書店名とともに、割引率、割引計算処理方法、消費税計算処理方法を設定します。";
    case 2:
        return u"受入種別は、登録する資料が、どのような方法で受け入れたかを記録する情報です。購入・寄贈・保管転換などを設定します。"
               u"「1.購入」は固定項目のため変更できません。";
    case 3: return u"資料の支出区分（費目）を設定します。支出費目は、会計処理や図書原簿に必要な項目です。";
    case 4: return u"固定的に別置処理する別置項目を設定します。";
    case 5:
        return u"蔵書検索時に、本の所在を示す書棚名を登録します。書誌データとして書棚を登録しておくと、本の所在をナビゲートできます。";
    case 6: return u"職員の教科や所属を設定します。職員のグループ化や教科図書の所属指定に利用します。";
    case 7:
        return u"クラス名を、番号以外で表示する場合に設定します。クラス名を使用しない場合は、登録情報を全て削除して下さい。";
    case 8: return u"資料の種別を設定します。「１．図書、２．AV資料、３．雑誌」は固定項目のため変更できません。";
    // A kind outside 1 to 8, 0 included, gets the prompt to choose one.
    default: return kChooseKindText;
    }
}

void KobetuClose()
{
    UnregisterMenu();
    WriteLogLine(0, u"111", u"002", u"メニュー終了", u"ー");
}

} // namespace sx
