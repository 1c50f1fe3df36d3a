#pragma once
// What one desk PC decides for itself (C:\SX41LENV\wtanmatu_counter.txt): the
// processing timer, privacy switches, the check button and the item-state checks.
#include <array>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kDeskTerminalSettingsPath = u"C:\\SX41LENV\\wtanmatu_counter.txt";

// The desk's timer ticks every 200 ms: five ticks a second.
inline constexpr int kDeskTimerTicksPerSecond = 5;
// Ticks of the timer index 0..8 (0: timer off); -1 outside.
int DeskTimerLimit(int index);

struct DeskTerminalSettings {
    int timerIndex = 4;   // line 1, 0..8
    int timerTicks = 100; // 0: no time-out
    int timerSeconds = 20;
    // Line 2
    bool hideTitles = false;       // "書名を表示しない"       CBbkhyouji
    bool noPrintTitles = false;    // "書名を印刷しない"       CBbkprint
    bool hideUserNames = false;    // "利用者名を表示しない"   CBushyouji
    bool noPrintUserNames = false; // "利用者名を印刷しない"   CBusprint
    // Line 3
    bool checkButton = false; // "チェックボタンを表示する" CBkasibtn
    // Line 4
    bool checkNotForLoan = false;   // "禁帯資料（貸出・返却）"   CBkintai
    bool checkTextbooks = false;    // "教科資料（貸出・返却）"   CBkyouka
    bool checkClosedStack = false;  // "閉架資料（貸出・返却）"   CBheika
    bool checkWithdrawn = false;    // "除籍資料（貸出・返却）"   CBzyoseki
    bool checkProvisional = false;  // "仮登録資料（返却）"       CBkaritouroku
    bool checkUnregistered = false; // "未登録資料（返却）"       CBmitouroku
};

// Rebuilds CounterTerminalEnv() from its defaults and the file: 0; a missing
// file is not an error. One that cannot be read shows its file error, leaves
// the settings as they were and answers kSettingsUnreadable.
int ReadCounterTerminalEnv();
// The same on lines already loaded (no lines: as a missing file).
int ReadCounterTerminalEnv(const plat::TStringList& lines, DeskTerminalSettings& settings);

DeskTerminalSettings& CounterTerminalEnv();

// The eleven switches in the order of the panel's check boxes (line 2, 3, 4).
std::array<bool, 11> DeskTerminalSwitches(const DeskTerminalSettings& settings);
// Ltimer is shown while the timer runs.
inline bool DeskTimerVisible(const DeskTerminalSettings& s)
{
    return s.timerIndex != 0;
}
// Ltimerzikan: "20 秒", or "タイマー停止" when the timer is off.
UnicodeString DeskTimerText(const DeskTerminalSettings& settings);

} // namespace sx
