#pragma once
// The lending-rules editor (sx41kasienv, menu 58): its identity, the settings
// its frame reads, its way of locking, its folders and window state, and the
// state the two halves of its window share.
#include <vector>
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"
#include "settings/LendingRulesPage.h"

namespace sx {

inline constexpr int kKasienvMenuNumber = 58;
inline constexpr const char16_t* kKasienvProgramFile = u"sx41kasienv";
inline constexpr const char16_t* kKasienvTitle = u"カウンター環境設定";
inline constexpr const char16_t* kKasienvCaption = u"ShelvixV4.1  貸出の環境設定";
inline constexpr const char16_t* kKasienvPlacementFile = u"sxz_kasienv";
inline constexpr int kKasienvDesignWidth = 919;
inline constexpr int kKasienvDesignHeight = 690;
// Whatever the system settings say, a lock is tried 16 times a second apart.
inline constexpr int kKasienvLockWait = 15;

inline constexpr const char16_t* kRulesSavedMessage = u"貸出条件を保存しました。";
inline constexpr const char16_t* kRulesNotSavedMessage = u"一部の貸出条件を保存できませんでした！ errno=";
inline constexpr const char16_t* kSettingsUpdatedMessage = u"端末設定を更新しました。";
inline constexpr const char16_t* kSaveQuestion = u"変更を保存しますか?";
inline constexpr const char16_t* kSaveQuestionCaption = u"保存の確認";
inline constexpr const char16_t* kClassNameNotice =
    u"クラス名を利用する設定を有効にする場合は、必ずクラス名を登録して下さい。";

// BBLD1028,2019/07/17$, "058", "カウンター環境設定".
MenuIdentity KasienvIdentity();

// What the frame read at start: terminal number and touch switch (-1 until a
// line gives them), lock mode (-1 until read) and the local-manual switch.
struct KasienvSettings {
    int terminalNumber = -1;
    int touch = -1;
    int lockMode = -1;
    bool localManual = false;
};
KasienvSettings& KasienvEnv();

// The folders this program needs on this PC and the shared drive, in order.
const std::vector<UnicodeString>& KasienvLocalFolders();

// The common start-up with this program's terminal reader (keys 1 and 4,
// read until both hold a value; -1 when the file is missing) and its start
// line (the menu number alone).
StartUpOptions KasienvStartUpOptions();
// Keys 3 and 10 of the system settings into KasienvEnv(), and this program's
// locking (the fixed wait, the waiting mark, no time-out line). -2 when the
// file is missing, kSettingsUnreadable when it cannot be read (its file error
// shown; nothing changed), else 0.
int ReadKasienvSystemEnv();

// The window-state file C:\SX41LENV\SXZ\sxz_kasienv.txt: applied when it
// held four lines, saved at close only then; never created here.
WindowPlacement KasienvPlacement(const WindowRect& design, const WindowRect& current, const ScreenLimits& screen);

// The desk's and the easy settings program's rules as this program reads and writes them.
CounterPageOptions KasienvPageOptions();

// The change marks of the window.
struct KasienvMarks {
    bool rules = false;    // a rule picked
    bool terminal = false; // a desk setting picked
    bool calendar = false; // a day toggled
    bool Any() const { return rules || terminal || calendar; }
};

// The save button's writers: each mark is cleared only when its writer
// succeeded, so a refused lock keeps the change for the next save and the
// close prompt. `results` gets each run writer's code (0 when not run).
struct RulesSaveResult {
    int rules = 0;
    int terminal = 0;
    bool Succeeded() const { return rules == 0 && terminal == 0; }
    // The failed writer's code: the rules' first.
    int FailedCode() const { return rules != 0 ? rules : terminal; }
};
RulesSaveResult SaveMarkedPages(const CounterPage& page, KasienvMarks& marks);

// The close's end: unregister and the end line (place 106).
void KasienvClose();

} // namespace sx
