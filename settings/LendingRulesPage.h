#pragma once
// The lending-rules page of the settings programs (the easy settings
// program's counter page and the lending-rules editor) and its two files:
// the shared lending rules (\SHELVXGYO\SXI\KASIENV41.txt, written under the
// lock "kasienv" in lock modes 2 and 3) and this PC's desk terminal settings
// (C:\SX41LENV\wtanmatu_counter.txt, no lock). Where the two programs
// differ, CounterPageOptions says how.
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/LendingRulesStore.h"
#include "settings/PageFiles.h"

namespace sx {

inline constexpr const char16_t* kLendingRulesLockMessage = u"排他抑制により、ファイルを更新できませんでした！";
// What key 12 of 0 reads as where the page says so.
inline constexpr const char16_t* kMagazineNotLentText = u"0日（貸出しない）";

// Suggestions of the easy settings program's editable lists; any typed text is accepted.
struct CounterPageItems {
    static const std::vector<UnicodeString>& LoanLimits();  // "0 制限しない", "1 冊" .. "10 冊"
    static const std::vector<UnicodeString>& LoanPeriods(); // "7 日／1週間", "14 日／2週間", "21 日／3週間"
    static const std::vector<UnicodeString>& ShortPeriods(); // "1 日" .. "7 日"
    static const std::vector<UnicodeString>& Opacmode();     // CBopacmode
    static const std::vector<UnicodeString>& Timer();        // CBtimer
};

// What the page's controls hold. An option pair is one flag: true when its
// first button (貸し出す, 起動する, 利用する) is checked.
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
    UnicodeString opacmodeRead;   // line 15 as read
    bool satday = false;          // CBsatday "開館する" (16)
    bool sougoOK = false;         // RBsougoOK / RBsougoNO "相互貸借自動起動(17)"
    bool izitaiOK = false;        // RBizitaiOK / RBizitaiNO "氏名異字体の利用(18)"
    bool classnameOK = false;     // RBclassnameOK / RBclassnameNO "クラス名の利用(19)"

    int timer = -1;                // CBtimer "処理タイマーの設定(c1)"
    std::array<bool, 4> privacy{}; // CBbookH, CBbookP, CBuserH, CBuserP (c2)
    bool kozinkasi = false;        // CBkozinkasi "チェックボタンを表示する" (c3)
    // CBkintai, CBkyouka, CBheika, CBzyoseki, CBkari, CBmitouroku (c4)
    std::array<bool, 6> checks{};
    UnicodeString deskKey5Line; // the desk file's last key-5 line as read, "" for none

    // A file that could not be read at start: its errno; that file is not saved.
    int rulesReadError = 0;
    int deskReadError = 0;
};

// How a program reads and writes the page.
struct CounterPageOptions {
    // The lines a missing rules file is created with.
    std::vector<UnicodeString> newRulesLines;
    // Key 12 of 0 (or empty) reads kMagazineNotLentText, not "<n> 日".
    bool magazineNotLentText = false;
    // What key 15 outside 0-1 reads as.
    int opacmodeOutside = 1;
    // Key 15 with nothing chosen: the value read goes back (true), or 0.
    bool opacmodeKeepsRead = true;
    // A key the rules file has no line for is read from newRulesLines, so
    // saving writes its default and never a box's design text.
    bool missingKeysFromDefaults = false;
    // The desk file's key-5 line goes back as read.
    bool keepDeskKey5 = false;

    // The easy settings program; the lending-rules editor.
    static CounterPageOptions Kkset();
    static CounterPageOptions Kasienv();
};

void ApplyLendingRulesLines(const plat::TStringList& lines, CounterPage& page,
                            const CounterPageOptions& options = CounterPageOptions::Kkset());
void ApplyDeskTerminalLines(const plat::TStringList& lines, CounterPage& page);

// Lines 1..19 and desk lines 1..4 (and 5 where kept) from the page; a text is
// written as its leading number ("7 日／1週間" 7, "0 制限しない" 0, none 0).
plat::TStringList BuildLendingRulesLines(const CounterPage& page,
                                         const CounterPageOptions& options = CounterPageOptions::Kkset());
plat::TStringList BuildDeskTerminalLines(const CounterPage& page,
                                         const CounterPageOptions& options = CounterPageOptions::Kkset());

// Each creates its missing file silently with its defaults and fills the
// page: 0; -1 still missing (the page keeps what it held); or
// kPageFileUnreadable with its readError set and its file error shown.
int ReadLendingRulesPage(CounterPage& page, const CounterPageOptions& options);
int ReadDeskTerminalPage(CounterPage& page);

// The rules file from the page: 0; -999 the lock was not obtained (the lock
// message shown, nothing written); the errno of a failed write (the file as
// it was); the read errno of a file that could not be read at start (its
// file error shown again, nothing written). The lock "kasienv" is taken in
// lock modes 2 and 3 for `lockOwner` and released after the write; a lock
// file this program did not take is never removed.
int WriteLendingRules(const CounterPage& page, const CounterPageOptions& options, int lockOwner, int lockMode);
// The desk file from the page, no lock: 0, the errno of a failed write, or
// the read errno as above.
int WriteDeskTerminal(const CounterPage& page, const CounterPageOptions& options);

} // namespace sx
