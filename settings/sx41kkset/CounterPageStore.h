#pragma once
// The counter page of the easy settings window and its two files: the shared
// lending rules (\SHELVXGYO\SXI\kasienv41.txt, the desk's KASIENV41.txt,
// written under the lock "kasienv" in lock modes 2 and 3) and this PC's desk
// terminal settings (C:\SX41LENV\wtanmatu_counter.txt, no lock).
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/LendingRulesStore.h"
#include "settings/sx41kkset/EasySettingsCommon.h"

namespace sx {

inline constexpr const char16_t* kLendingRulesLockMessage = u"排他抑制により、ファイルを更新できませんでした！";

// Suggestions of the editable lists; any typed text is accepted.
struct CounterPageItems {
    static const std::vector<UnicodeString>& LoanLimits();  // "0 制限しない", "1 冊" .. "10 冊"
    static const std::vector<UnicodeString>& LoanPeriods(); // "7 日／1週間", "14 日／2週間", "21 日／3週間"
    static const std::vector<UnicodeString>& ShortPeriods(); // "1 日" .. "7 日"
    static const std::vector<UnicodeString>& Opacmode();     // CBopacmode
    static const std::vector<UnicodeString>& Timer();        // CBtimer
};

// What the counter page's controls hold. An option pair is one flag: true
// when its first button (貸し出す, 起動する, 利用する) is checked.
struct CounterPage {
    UnicodeString seitokasimax1;  // CBseitokasimax1 "生徒通常貸出数(1)"
    UnicodeString seitokasimax2;  // CBseitokasimax2 "生徒特別貸出数(2)"
    UnicodeString syokukasimax;   // CBsyokukasimax "職員貸出数(3)"
    UnicodeString gaibukasimax;   // CBgaibukasimax "一般貸出数(4)"
    UnicodeString seitokikan;     // CBseitokikan "生徒貸出期間(5)"
    UnicodeString syokukikan;     // CBsyokukikan "職員貸出期間(6)"
    UnicodeString gaibukikan;     // CBgaibukikan "一般貸出期間(7)"
    UnicodeString yoyakukikan;    // CByoyakukikan "予約有効期間(8)"
    UnicodeString natuSt, natuEd; // CBnatu_st, CBnatu_ed "夏休み特別貸出(9)"
    UnicodeString huyuSt, huyuEd; // CBhuyu_st, CBhuyu_ed "冬休み特別貸出(10)"
    UnicodeString haruSt, haruEd; // CBharu_st, CBharu_ed "春休み特別貸出(11)"
    UnicodeString zassikikan;     // CBzassikikan "雑誌貸出期間(12)"
    bool zassinewOK = false;      // RBzassinewOK / RBzassinewNO "雑誌の最新号(13)"
    bool mitourokuOK = false;     // RBmitourokuOK / RBmitourokuNO "未登録資料(14)"
    int opacmode = -1;            // CBopacmode "書誌自動登録(15)"
    UnicodeString opacmodeRead;   // line 15 as read: written back while nothing is chosen
    bool satday = false;          // CBsatday "開館する" (16)
    bool sougoOK = false;         // RBsougoOK / RBsougoNO "相互貸借自動起動(17)"
    bool izitaiOK = false;        // RBizitaiOK / RBizitaiNO "氏名異字体の利用(18)"
    bool classnameOK = false;     // RBclassnameOK / RBclassnameNO "クラス名の利用(19)"

    int timer = -1;                // CBtimer "処理タイマーの設定(c1)"
    std::array<bool, 4> privacy{}; // CBbookH, CBbookP, CBuserH, CBuserP (c2)
    bool kozinkasi = false;        // CBkozinkasi "チェックボタンを表示する" (c3)
    // CBkintai, CBkyouka, CBheika, CBzyoseki, CBkari, CBmitouroku (c4)
    std::array<bool, 6> checks{};

    // A file that could not be read at start: its errno; the page is not saved.
    int rulesReadError = 0;
    int deskReadError = 0;
};

// Creates each missing file silently with its defaults and fills the page;
// the desk file's line 5 decides the mutual-lending choice. 0 when both files
// exist afterwards, -1 otherwise (a missing lending rules file leaves the desk
// file alone), kPageFileUnreadable when one cannot be read (its file error
// shown, its readError set; an unreadable lending rules file leaves the desk
// file alone too).
int ReadCounterSettings(CounterPage& page);
void ApplyLendingRulesLines(const plat::TStringList& lines, CounterPage& page);
void ApplyDeskTerminalLines(const plat::TStringList& lines, CounterPage& page);

// Lines 1..19 and desk lines 1..4 from the page.
plat::TStringList BuildLendingRulesLines(const CounterPage& page);
plat::TStringList BuildDeskTerminalLines(const CounterPage& page);

// 0 both written; -999 the lock was not obtained (message shown, neither file
// changed); otherwise the errno of the failed write: a failed lending rules
// write leaves both files as they were. When either file could not be read at
// start, nothing is written and its read errno is returned (its file error
// shown again). The lock is taken in lock modes 2 and 3 and released after
// the lending rules are written; a lock file this program did not take is
// never removed.
int WriteLendingRules(EasySettingsState& state, const CounterPage& page);

} // namespace sx
