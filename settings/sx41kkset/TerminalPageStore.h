#pragma once
// The page "その他の端末設定" and this PC's terminal settings file behind it
// (C:\SX41LENV\wtanmatu.txt). Per PC, so written without a lock.
#include <functional>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/TerminalSettingsStore.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"

namespace sx {

struct TerminalPageItems {
    static const std::vector<UnicodeString>& Tanmatunum(); // CBtanmatunum: 10 terminals and an empty entry
    static const std::vector<UnicodeString>& Startmenu();  // CBstartmenu
    static const std::vector<UnicodeString>& Category();   // CBcategory
    static const std::vector<UnicodeString>& Bkset();      // CBbkset
    static const std::vector<UnicodeString>& Calc();       // CBcalc
};

// What the page's controls hold; list indexes -1 for nothing chosen.
struct TerminalPage {
    int tanmatunum = -1;             // CBtanmatunum "◆端末番号(t1)"
    int startmenu = -1;              // CBstartmenu "◆起動時のメインメニュー(t2)"
    int category = -1;               // CBcategory "◆カテゴリーメニューの初期ページ(t3)"
    bool toutch = false;             // CBtoutch "タッチ機能を使用する"
    bool tanninsyou = false;         // CBtanninsyou "認証を有効にする"
    bool tokei = false;              // CBtokei "メニュー起動時に表示する"
    bool tanbkup = false;            // CBtanbkup "この端末でバックアップを実行する"
    bool pbksetEnabled = false;      // panel Pbkset
    bool backupListsEnabled = false; // CBbkset, CBbkdrive, CBbksuke, as the box's click sets them
    int bkset = -1;                  // CBbkset "有効なバックアップセット番号(t8)"
    int calc = -1;                   // CBcalc "◆印刷で利用するのマクロ実行のソフト(t9)"
    int readError = 0;               // the file could not be read at start: its errno; no save
};

// Creates the folder and a missing file silently, then fills the page, grid
// rows 400+key and the state's terminal number (-1 while reading; 0 when the
// file has no line 1, and 0 when the file cannot be had: the owner the
// running-menu register uses then). A backup set 1..5 is handed to
// `loadBackupSet`. 0 read, -1 missing, kPageFileUnreadable when the file
// cannot be read (its file error shown, the page's readError set).
int ReadTerminalEnv(EnvGrid& grid, EasySettingsState& state, TerminalPage& page,
                    const std::function<void(int set)>& loadBackupSet = {});
void ReadTerminalEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state, TerminalPage& page,
                     const std::function<void(int set)>& loadBackupSet = {});

// Lines 1..9 as "key,value". A list with nothing chosen writes the value the
// grid held, and its line is left out when the file had none.
plat::TStringList BuildTerminalEnvLines(EnvGrid& grid, const TerminalPage& page);

// 0 written, else the errno of the failed write (the old file stays), or of
// the read at start when the file could not be read then (nothing written).
int WriteTerminalEnv(EnvGrid& grid, EasySettingsState& state, const TerminalPage& page);

} // namespace sx
