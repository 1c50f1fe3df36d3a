#pragma once
// How this PC shows a pupil's class held as number, ":" and name: whole, the
// name only or the number only. The choice holds at once for the running
// program and can be saved per PC in C:\SX41LENV\kumihyouzi.txt, which the
// desk, the statistics and the lending-status programs read at start.
#include "platform/UnicodeString.h"

namespace sx::lending {

inline constexpr const char16_t* kClassDisplayModePath = u"C:\\SX41LENV\\kumihyouzi.txt";
inline constexpr const char16_t* kClassDisplaySavedMessage = u"設定を保存しました。";

enum ClassDisplay : int {
    kClassWhole = 0,      // N36 "そのまま表示（組番号＋クラス名）"
    kClassNameOnly = 1,   // N37 "クラス名のみを表示"
    kClassNumberOnly = 2, // N38 "組番号のみを表示"
};

// The mode in force (the check mark of N36 to N38); 0 at start.
int& ClassDisplayModeEnv();

// At start: line 1 exactly "1" or "2" chooses that mode; a missing, empty or
// unreadable file, or any other first line, leaves mode 0.
void ReadClassDisplayMode();

// N40 "設定を保存": the file with the mode's digit as its only line, then
// "設定を保存しました。". 0, or the errno of the failed write (the file error
// shown, no confirmation; the mode stays in force).
int SaveClassDisplayMode();

// A class text as `mode` shows it: the part after the first ":" (1), before
// it (2), or whole (0, and any text without ":").
UnicodeString FormatClassText(UnicodeStringView classText, int mode);

} // namespace sx::lending
