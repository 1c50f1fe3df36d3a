/*
 * Carries this PC's terminal settings between a keyed file, the settings grid and the page's
 * controls. Reading copies each accepted line into the grid, sets the matching control and
 * publishes the terminal number in the window's state and the shared record. Saving goes from page
 * to grid to lines, and a list with nothing chosen falls back on the value the grid still holds.
 * The grid filled by the read must therefore be the one given to the write.
 */
#include "settings/sx41kkset/TerminalPageStore.h"

#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"

namespace sx {
namespace {

// The grid is shared, so this file's keys sit at an offset: key 3 is at kTerminalBase + 3.
int Row(int key)
{
    return EnvGrid::kTerminalBase + key;
}

// Does not clamp: an outside value becomes the fallback, so 120 with the range 0 to 99 and
// fallback 10 gives 10, not 99.
int InRangeOr(int value, int low, int high, int fallback)
{
    return value < low || value > high ? fallback : value;
}

UnicodeString Flag(bool on)
{
    return on ? u"1" : u"0";
}

} // namespace

// Positions 0 to 9 equal the stored terminal numbers. The empty entry at position 10 is what the
// read selects for a number outside 0 to 99.
const std::vector<UnicodeString>& TerminalPageItems::Tanmatunum()
{
    static const std::vector<UnicodeString> items{u"0,メイン端末",
                                                  u"1,サブ端末1",
                                                  u"2,サブ端末2",
                                                  u"3,サブ端末3",
                                                  u"4,サブ端末4",
                                                  u"5,サブ端末5",
                                                  u"6,サブ端末6",
                                                  u"7,サブ端末7",
                                                  u"8,サブ端末8",
                                                  u"9,サブ端末9",
                                                  u""};
    return items;
}

const std::vector<UnicodeString>& TerminalPageItems::Startmenu()
{
    static const std::vector<UnicodeString> items{u"カテゴリーメニュー", u"簡単起動メニュー", u"検索端末メニュー"};
    return items;
}

const std::vector<UnicodeString>& TerminalPageItems::Category()
{
    static const std::vector<UnicodeString> items{u"蔵書管理",     u"業務管理", u"事務管理",
                                                  u"システム管理", u"補助機能", u"簡単運用"};
    return items;
}

const std::vector<UnicodeString>& TerminalPageItems::Bkset()
{
    // Position 0 means no backup, so positions 1 to 5 equal the set numbers.
    static const std::vector<UnicodeString> items{u"バックアップしない", u"セット１", u"セット２",
                                                  u"セット３",           u"セット４", u"セット５"};
    return items;
}

const std::vector<UnicodeString>& TerminalPageItems::Calc()
{
    static const std::vector<UnicodeString> items{u"0,Excel", u"1,LibreOffice"};
    return items;
}

// Works in file order, so a repeated key overwrites the earlier one. Controls whose key is absent
// are left unchanged.
void ReadTerminalEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state, TerminalPage& page,
                     const std::function<void(int set)>& loadBackupSet)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (line.empty() || !SplitKeyedLine(line, key, fields))
            continue;
        const int value = plat::LeadingInt(fields[1]);
        // The grid receives the number before the range checks. A stored 42 leaves the terminal
        // list unchosen, yet the grid holds 42 and saving writes "1,42" back.
        grid.FillRow(EnvGrid::kTerminalBase, key, {fields[0], plat::IntToStr(value)});
        switch (key) {
        case 1: {
            const int number = InRangeOr(value, 0, 99, 10);
            state.terminalNumber = number;
            // 11..99 are kept as the terminal number but have no entry.
            page.tanmatunum = number <= 10 ? number : -1;
            break;
        }
        case 2:
            // 3 passes the range but has no entry: nothing is chosen.
            page.startmenu = InRangeOr(value, 0, 3, 0);
            if (page.startmenu >= static_cast<int>(TerminalPageItems::Startmenu().size()))
                page.startmenu = -1;
            break;
        case 3: page.category = InRangeOr(value, 0, 5, 0); break;
        case 4: page.toutch = value == 1; break;
        case 5: page.tanninsyou = value == 1; break;
        case 6: page.tokei = value == 1; break;
        case 7:
            // The panel follows the box both ways, while the backup lists are only switched on
            // here and never off.
            page.tanbkup = value == 1;
            page.pbksetEnabled = page.tanbkup;
            if (page.tanbkup)
                page.backupListsEnabled = true;
            break;
        case 8:
            // The callback is optional, and it runs after bkset is set. Numbers outside 1 to 5
            // select the "no backup" entry and call nothing.
            if (value >= 1 && value <= 5) {
                page.bkset = value;
                if (loadBackupSet)
                    loadBackupSet(value);
            } else {
                page.bkset = 0;
            }
            break;
        case 9: page.calc = InRangeOr(value, 0, 1, 0); break;
        default: break;
        }
    }
}

int ReadTerminalEnv(EnvGrid& grid, EasySettingsState& state, TerminalPage& page,
                    const std::function<void(int set)>& loadBackupSet)
{
    if (!plat::DirectoryExists(kTerminalFolder))
        plat::ForceDirectories(kTerminalFolder);
    state.terminalNumber = -1;
    KeyedLineFile file(kTerminalSettingsPath);
    const SettingsFileState read = file.ReadOrCreate(TerminalEnvDefaultLines());
    if (read != SettingsFileState::Read) {
        // The register stands under terminal 0 then: the locks take the same owner.
        state.terminalNumber = 0;
        if (read == SettingsFileState::Missing)
            return -1;
        // Kept so that a later save refuses to overwrite the file that could not be read.
        page.readError = file.Error();
        return kPageFileUnreadable;
    }
    ReadTerminalEnv(file.Lines(), grid, state, page, loadBackupSet);
    if (state.terminalNumber < 0)
        state.terminalNumber = 0;
    // The common routines (running-menu register) take the owner from the shared record.
    TerminalEnv().terminalNumber = state.terminalNumber;
    return 0;
}

// Changes the grid as well as returning the lines: the terminal rows are cleared and refilled from
// the page.
plat::TStringList BuildTerminalEnvLines(EnvGrid& grid, const TerminalPage& page)
{
    // Must be taken before the rows are cleared, as it is the only source for lists with nothing
    // chosen. Indexed by key, so element 0 stays unused.
    UnicodeString previous[10];
    for (int key = 1; key <= 9; ++key)
        previous[key] = grid.Cell(1, Row(key));

    grid.ClearRows(Row(0), Row(19), 0, 4);
    auto index = [&](int key, int chosen) { return chosen >= 0 ? plat::IntToStr(chosen) : previous[key]; };
    // Listed in key order, because the loop below takes element key - 1.
    const UnicodeString values[] = {index(1, page.tanmatunum), index(2, page.startmenu), index(3, page.category),
                                    Flag(page.toutch),         Flag(page.tanninsyou),    Flag(page.tokei),
                                    Flag(page.tanbkup),        index(8, page.bkset),     index(9, page.calc)};
    for (int key = 1; key <= 9; ++key) {
        grid.SetCell(0, Row(key), plat::IntToStr(key));
        grid.SetCell(1, Row(key), values[key - 1]);
    }
    return grid.BuildLines(Row(1), Row(19), 1, false);
}

// The changed mark is cleared only at the end, so a refused or failed write leaves it standing.
// The grid has already been rebuilt when the write is tried.
int WriteTerminalEnv(EnvGrid& grid, EasySettingsState& state, const TerminalPage& page)
{
    if (page.readError != 0)
        return RefuseUnreadFile(kTerminalSettingsPath, page.readError);
    const plat::TStringList lines = BuildTerminalEnvLines(grid, page);
    if (lines.Count() > 0) {
        KeyedLineFile file(kTerminalSettingsPath);
        file.Replace(lines);
        const int err = file.Write(SettingsLock::None());
        if (err != 0)
            return err;
    }
    state.changedMark = 0;
    return 0;
}

} // namespace sx
