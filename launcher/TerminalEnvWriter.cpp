/*
 * Turns the settings panel's choices into rows of the terminal table and writes that table out as
 * the terminal settings file. WriteTerminalEnv runs the whole path: TakeTerminalChoices sets rows
 * 4 to 9, TerminalFileLines makes the text lines, and the file's content is replaced by them. Rows
 * 1 to 3 go out as the table holds them, so the table has to be loaded beforehand.
 */
#include "launcher/TerminalEnvWriter.h"

#include "common/DailyLog.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"
#include "settings/TerminalSettingsStore.h"

namespace sx::launcher {

TerminalChoices ChoicesOf(const LauncherState& state)
{
    TerminalChoices choices;
    choices.touch = state.touch;
    choices.login = state.terminalLogin == 1;
    choices.clock = state.clock;
    choices.backup = state.backupAtExit;
    choices.backupSet = state.backupSet;
    choices.libreOffice = state.spreadsheetKind == 1;
    return choices;
}

void SetTerminalListChoice(TerminalTable& table, int key, int index)
{
    if (key < 1 || key >= kTerminalRows)
        return;
    auto& row = table[static_cast<std::size_t>(key)];
    row[0] = plat::IntToStr(key);
    row[1] = plat::IntToStr(index);
}

void TakeTerminalChoices(TerminalTable& table, const TerminalChoices& choices)
{
    // The order here is the key order: touch is 4, login 5, clock 6 and backup 7.
    const bool switches[] = {choices.touch, choices.login, choices.clock, choices.backup};
    for (int key = 4; key <= 7; ++key)
        SetTerminalListChoice(table, key, switches[key - 4] ? 1 : 0);
    SetTerminalListChoice(table, 8, choices.backupSet < 1 ? 0 : choices.backupSet);
    SetTerminalListChoice(table, 9, choices.libreOffice ? 1 : 0);
}

std::vector<UnicodeString> TerminalFileLines(const TerminalTable& table)
{
    std::vector<UnicodeString> lines;
    for (int key = 1; key <= 9; ++key) {
        // An empty first field means the row was never set, and no line is written for it.
        const auto& row = table[static_cast<std::size_t>(key)];
        if (!row[0].empty())
            lines.push_back(row[0] + u"," + row[1]);
    }
    return lines;
}

int WriteTerminalEnv(TerminalTable& table, const TerminalChoices& choices)
{
    TakeTerminalChoices(table, choices);
    plat::ForceDirectories(kTerminalFolder);
    KeyedLineFile file(kTerminalSettingsPath);
    file.Replace(TerminalFileLines(table));
    if (const int err = file.Write(SettingsLock::None()); err != 0)
        return err;
    WriteLogLine(0, u"001", u"006", u"端末設定ファイルを更新しました。", u"－");
    return 0;
}

UnicodeString TerminalWriteFailedMessage(int err)
{
    return u"端末設定ファイルの更新に失敗しました！errno=" + plat::IntToStr(err);
}

} // namespace sx::launcher
