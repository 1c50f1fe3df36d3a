#pragma once
// The launcher's writer of this PC's terminal file (C:\SX41LENV\wtanmatu.txt)
// from its settings panel.
#include <vector>
#include "launcher/LauncherSettings.h"
#include "platform/UnicodeString.h"

namespace sx::launcher {

// The panel's on/off choices and the two lists written from them.
struct TerminalChoices {
    bool touch = false;
    bool login = false;
    bool clock = false;
    bool backup = false;
    int backupSet = 0; // the list's index; below 1 written as 0
    bool libreOffice = false;
};

// What the panel shows of the terminal table as read at start.
TerminalChoices ChoicesOf(const LauncherState& state);

// A drop-down list's choice: row `key` gets the key and the item's index.
void SetTerminalListChoice(TerminalTable& table, int key, int index);

// Rows 4 to 9 from the choices; rows 1 to 3 stay as the table holds them.
void TakeTerminalChoices(TerminalTable& table, const TerminalChoices& choices);
// "key,value" for each row 1 to 9 with a key; further fields are not written back.
std::vector<UnicodeString> TerminalFileLines(const TerminalTable& table);

// Takes the choices into the table and writes the file whole. 0, logged
// (001, 006); or the errno of the failed write, the old file kept and
// nothing logged.
int WriteTerminalEnv(TerminalTable& table, const TerminalChoices& choices);

inline constexpr const char16_t* kTerminalSavedMessage = u"更新しました。";
// "端末設定ファイルの更新に失敗しました！errno=" and the errno.
UnicodeString TerminalWriteFailedMessage(int err);

} // namespace sx::launcher
