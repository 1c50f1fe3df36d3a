#include "settings/sx41kkset/SystemPageStore.h"

#include "common/DailyLog.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "settings/KeyedLineFile.h"

namespace sx {
namespace {

constexpr int kFirstRow = EnvGrid::kSystemBase + 1;
constexpr int kLastRow = EnvGrid::kSystemBase + 99;
// Wide enough for the user barcode line, whose fields run up to 17.
constexpr int kMaxValues = 17;

int Row(int key)
{
    return EnvGrid::kSystemBase + key;
}

// Short lines are allowed: a field that is not there reads as empty. The result refers into the
// vector, so it must not be kept once the next line is split into it.
const UnicodeString& Field(const std::vector<UnicodeString>& fields, std::size_t j)
{
    static const UnicodeString empty;
    return j < fields.size() ? fields[j] : empty;
}

// With the four items of Haita, 3 stays 3, while 4 or a negative number gives -1, no selection.
int IndexIn(const std::vector<UnicodeString>& items, int value)
{
    return value >= 0 && value < static_cast<int>(items.size()) ? value : -1;
}

UnicodeString Flag(bool on)
{
    return on ? u"1" : u"0";
}

// A list with nothing chosen puts back what the row held; an empty cell drops the line.
UnicodeString IndexOrPrevious(int index, const UnicodeString& previous)
{
    return index >= 0 ? plat::IntToStr(index) : previous;
}

void ApplyLine(int key, const std::vector<UnicodeString>& fields, EasySettingsState& state, SystemPage& page)
{
    const UnicodeString& f1 = Field(fields, 1);
    switch (key) {
    case 1: page.menuninsyou = f1 == u"1"; break;
    case 2: page.zyuuhuku = IndexIn(SystemPageItems::Zyuuhuku(), plat::LeadingInt(f1)); break;
    case 3:
        // The state keeps the number as read, even one the list does not have; only the page's
        // index is checked.
        state.lockMode = plat::LeadingInt(f1);
        page.haita = IndexIn(SystemPageItems::Haita(), state.lockMode);
        page.matizikan = Field(fields, 2);
        state.lockWait = plat::LeadingInt(page.matizikan);
        break;
    case 7:
        page.webcomm = 0;
        page.btestEnabled = true;
        // Only "1" switches the web off. Any other value leaves state.webOff as it was, so a true
        // set earlier stays.
        if (f1 == u"1") {
            page.webcomm = 1;
            page.btestEnabled = false;
            state.webOff = true;
        }
        break;
    // Maps the stored value to a list position: "0" gives 0, "5" gives 1, and anything else, an
    // empty field included, gives 2.
    case 8: page.bar56 = f1 == u"0" ? 0 : f1 == u"5" ? 1 : 2; break;
    case 9:
        page.automenu = 0;
        state.autoCheckOff = false;
        if (f1 == u"1") {
            page.automenu = 1;
            state.autoCheckOff = true;
        }
        if (!state.webOff) {
            page.lidhttp = UnicodeString(kWebMarkOn);
            page.automenuEnabled = true;
        }
        break;
    case 10:
        page.refman = 0;
        state.localManual = false;
        if (f1 == u"1") {
            page.refman = 1;
            state.localManual = true;
            // The check keeps a repeated read from putting a second star before the caption.
            if (!plat::StartsWith(page.web1Caption, u"*"))
                page.web1Caption.insert(0, 1, u'*');
        }
        break;
    default: break;
    }
}

} // namespace

// The file stores the position in this list, so changing the order of the items would change the
// meaning of saved settings.
const std::vector<UnicodeString>& SystemPageItems::Zyuuhuku()
{
    static const std::vector<UnicodeString> items{u"すべて許可", u"すべて禁止", u"排他制御メニューのみ許可",
                                                  u"排他制御メニューのみ禁止"};
    return items;
}

const std::vector<UnicodeString>& SystemPageItems::Haita()
{
    static const std::vector<UnicodeString> items{u"単端末運用", u"排他制御しない・多端末運用",
                                                  u"自動排他制御・多端末運用", u"排他制御する・多端末運用"};
    return items;
}

// Unlike the other lists, this choice is kept in the page and the file as text, so "20" is stored
// as 20 and not as position 10.
const std::vector<UnicodeString>& SystemPageItems::Matizikan()
{
    static const std::vector<UnicodeString> items{u"1", u"2", u"3", u"4",  u"5",  u"6",
                                                  u"7", u"8", u"9", u"10", u"20", u"30"};
    return items;
}

const std::vector<UnicodeString>& SystemPageItems::Webcomm()
{
    static const std::vector<UnicodeString> items{u"通信する", u"通信しない"};
    return items;
}

// Positions 0, 1 and 2 stand for the stored values 0, 5 and 6. ApplyLine and kBar56Values each
// hold this mapping and must change together with the list.
const std::vector<UnicodeString>& SystemPageItems::Bar56()
{
    static const std::vector<UnicodeString> items{u"0,末尾桁で処理しない", u"5,末尾5桁を資料番号とする",
                                                  u"6,末尾6桁を資料番号とする"};
    return items;
}

const std::vector<UnicodeString>& SystemPageItems::Automenu()
{
    static const std::vector<UnicodeString> items{u"確認する", u"確認しない"};
    return items;
}

const std::vector<UnicodeString>& SystemPageItems::Refman()
{
    static const std::vector<UnicodeString> items{u"0,WEB", u"1,ローカル"};
    return items;
}

void ReadSystemEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state, SystemPage& page)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (line.empty() || !SplitKeyedLine(line, key, fields))
            continue;
        // A key outside 1 to 99 would land in grid rows beyond this file's block.
        if (key < 1 || key > 99)
            continue; // not a row of this file
        grid.FillRow(EnvGrid::kSystemBase, key, fields);
        // Lines are applied in file order: a line 9 read before line 7 still shows the mark.
        ApplyLine(key, fields, state, page);
        // Works from the grid, so it has to follow FillRow. It runs for either line, so the
        // barcode data is complete whichever of the two comes last.
        if (key == 4 || key == 5)
            ReadBarcodeLines(grid, page.barcode);
    }
}

int ReadSystemEnv(EnvGrid& grid, EasySettingsState& state, SystemPage& page)
{
    KeyedLineFile file(kSystemSettingsPath);
    bool created = false;
    const SettingsFileState read = file.ReadOrCreate(SystemEnvDefaultLines(), &created);
    if (created) {
        WriteLogLine(0, u"001", u"069", u"システム設定ファイルを初期化", u"－");
        ShowMessage(u"システム設定ファイルを初期化しました。");
    }
    if (read == SettingsFileState::Unreadable) {
        // Remembered so that WriteSystemEnv refuses to save over a file whose contents were never
        // loaded.
        page.readError = file.Error();
        return kPageFileUnreadable;
    }
    if (read == SettingsFileState::Missing)
        return -1;
    ReadSystemEnv(file.Lines(), grid, state, page);
    return 0;
}

plat::TStringList BuildSystemEnvLines(EnvGrid& grid, const SystemPage& page)
{
    // These copies must be taken before ClearRows empties the cells. Rows 1 and 6 need none, as
    // they always get a new value.
    const UnicodeString previous2 = grid.Cell(1, Row(2));
    const UnicodeString previous3 = grid.Cell(1, Row(3));
    const UnicodeString previousBook = grid.Cell(1, Row(4));
    const UnicodeString previousUser = grid.Cell(1, Row(5));
    const UnicodeString previous7 = grid.Cell(1, Row(7));
    const UnicodeString previous8 = grid.Cell(1, Row(8));
    const UnicodeString previous9 = grid.Cell(1, Row(9));
    const UnicodeString previous10 = grid.Cell(1, Row(10));

    // Clears the whole block but refills only keys 1 to 10, so a line read under a higher key is
    // not written back.
    grid.ClearRows(kFirstRow, kLastRow);
    for (int key = 1; key <= 10; ++key)
        grid.SetCell(0, Row(key), plat::IntToStr(key));

    grid.SetCell(1, Row(1), Flag(page.menuninsyou));
    grid.SetCell(1, Row(2), IndexOrPrevious(page.zyuuhuku, previous2));
    grid.SetCell(1, Row(3), IndexOrPrevious(page.haita, previous3));
    grid.SetCell(2, Row(3), page.matizikan);
    WriteBarcodeLines(grid, page.barcode, previousBook, previousUser);
    // Written as a constant whatever the file held before; the page has no value for this line.
    grid.SetCell(1, Row(6), u"3");
    grid.SetCell(1, Row(7), page.webcomm < 0 ? previous7 : Flag(page.webcomm == 1));
    static const char16_t* const kBar56Values[] = {u"0", u"5", u"6"};
    // Position 1 is written as "5" and position 2 as "6"; with no selection the old cell is kept.
    grid.SetCell(1, Row(8), page.bar56 >= 0 && page.bar56 <= 2 ? UnicodeString(kBar56Values[page.bar56]) : previous8);
    grid.SetCell(1, Row(9), page.automenu < 0 ? previous9 : Flag(page.automenu == 1));
    grid.SetCell(1, Row(10), page.refman < 0 ? previous10 : Flag(page.refman == 1));

    return grid.BuildLines(kFirstRow, kLastRow, kMaxValues, true);
}

int WriteSystemEnv(EnvGrid& grid, EasySettingsState& state, const SystemPage& page)
{
    if (page.readError != 0)
        return RefuseUnreadFile(kSystemSettingsPath, page.readError);
    KeyedLineFile file(kSystemSettingsPath);
    file.Replace(BuildSystemEnvLines(grid, page));
    // The lock goes by state.lockMode; a new choice in page.haita is written to the file but not
    // copied into the state here.
    const int err = file.Write(SettingsLock::Shared(kSystemEnvLockName, state.terminalNumber, state.lockMode));
    if (err == kSettingsLockRefused) {
        ShowMessage(kForeignLockMessage);
        return -1;
    }
    if (err != 0)
        return err;
    // Cleared only once the file is written, so a refused or failed save still counts as unsaved
    // changes.
    state.changedMark = 0;
    return 0;
}

} // namespace sx
