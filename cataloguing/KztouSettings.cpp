/*
 * Keeps the cataloguing program's terminal settings in a table whose row number is the key, and
 * supplies display texts and hand-over data for the same program. Reading fills the table and a
 * list of key and value pairs to apply; a change goes into the table through SetTerminalRow, and
 * the whole table is then written under the shared settings lock. The environment readers only
 * pass this program's options to the common ones, and a failed system read can be turned into the
 * program to hand over to.
 */
#include "cataloguing/KztouSettings.h"

#include "catalogue/BookNumberLock.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"
#include "settings/TerminalFilesStore.h"

namespace sx::cataloguing {

MenuIdentity KztouIdentity()
{
    return MakeIdentity(u"sx41kztou", kKztouBuild, u"2019/08/08", kKztouTitle);
}

TerminalValues DefaultTerminalValues()
{
    return {0, 1, 1, 0, 1, 1, 1, 0, 11, 3, 2, 1};
}

bool ReadTerminalLine(UnicodeStringView line, TerminalTable& table, int& key, int& value)
{
    std::vector<UnicodeString> fields;
    // SplitKeyedLine's success has to mean at least two fields, since the key text and the value
    // are taken by position below. The key is handed back even when its range makes the line fail,
    // so it counts only after true.
    if (plat::Trim(line).empty() || !SplitKeyedLine(line, key, fields))
        return false;
    if (key < 0 || key >= kTerminalRows)
        return false;
    auto& row = table[static_cast<std::size_t>(key)];
    row[0] = fields[0];
    // Copying stops at the first empty column: "3,1,,5" fills the row with "3" and "1" and leaves
    // the rest as it was.
    for (std::size_t i = 1; i < fields.size() && i < kTerminalColumns; ++i) {
        if (fields[i].empty())
            break;
        row[i] = fields[i];
    }
    value = plat::LeadingInt(fields[1]);
    return true;
}

int ReadCataloguingTerminalSettings(TerminalTable& table, std::vector<std::pair<int, int>>& applied)
{
    // Both outputs are emptied first, so an unreadable file leaves no values of an earlier read
    // behind.
    table = TerminalTable{};
    applied.clear();
    plat::TStringList lines;
    int err = 0;
    const SettingsLoad load = LoadSettingsLines(kCatalogTerminalPath, lines, &err);
    if (load == SettingsLoad::Unreadable) {
        ShowFileError(kCatalogTerminalPath, err, false);
        return kTerminalUnreadable;
    }
    const bool missing = load == SettingsLoad::Missing;
    if (missing) {
        lines = CatalogTerminalDefaultLines(CatalogTerminalVariant::CataloguingProgram);
        ShowMessageBox(kTerminalCreatedNotice, u"", plat::MB_OK);
    }
    // The lines are collected locally and the outputs set afterwards. If a key occurs twice, the
    // later line overwrites the columns it fills, while both pairs stay in the list in file order.
    TerminalTable read;
    std::vector<std::pair<int, int>> values;
    for (int i = 0; i < lines.Count(); ++i) {
        int key = 0, value = 0;
        if (ReadTerminalLine(lines[i], read, key, value))
            values.emplace_back(key, value);
    }
    table = read;
    if (missing && WriteCataloguingTerminalSettings(table) != 0) {
        // The panel keeps its design values; the table keeps the defaults,
        // so a later save from the panel still writes a whole file.
        return kTerminalCreateFailed;
    }
    applied = std::move(values);
    return 0;
}

plat::TStringList TerminalTableLines(const TerminalTable& table)
{
    plat::TStringList lines;
    // Starts at 1, so a row 0 is not written out, and rows without a key text are skipped. Each
    // line carries the key and the first value only, as in "3,1".
    for (int row = 1; row < kTerminalRows; ++row) {
        const auto& r = table[static_cast<std::size_t>(row)];
        if (!r[0].empty())
            lines.Add(r[0] + u"," + r[1]);
    }
    return lines;
}

int WriteCataloguingTerminalSettings(const TerminalTable& table)
{
    std::vector<UnicodeString> lines;
    const plat::TStringList built = TerminalTableLines(table);
    for (int i = 0; i < built.Count(); ++i)
        lines.push_back(built[i]);
    KeyedLineFile file(kCatalogTerminalPath);
    file.Replace(lines);
    // Lives until the function returns and so spans the Write call; it has to be declared before
    // it.
    CataloguingLockVariant variant;
    const int result =
        file.Write(SettingsLock::Shared(kTerminalLockName, TerminalEnv().terminalNumber, Locking().mode));
    if (result == 0)
        return 0;
    // A refused lock is told apart from a file error and returns without the file error message.
    if (result == kSettingsLockRefused)
        return kTerminalLockRefused;
    ShowFileError(kCatalogTerminalPath, result, true);
    // Positive error codes are negated, 5 to -5, so a file error comes back negative and 0 remains
    // the sign of success.
    return result > 0 ? -result : result;
}

void SetTerminalRow(TerminalTable& table, int key, UnicodeStringView value)
{
    // A key outside the table is ignored. Columns after the second keep their contents.
    if (key < 0 || key >= kTerminalRows)
        return;
    auto& row = table[static_cast<std::size_t>(key)];
    row[0] = plat::IntToStr(key);
    row[1] = UnicodeString(value);
}

void MakeKztouLocalFolders()
{
    // Paths without a drive letter fall on the current drive. The results are not checked, so a
    // folder that cannot be created goes unnoticed here.
    for (const char16_t* folder : {u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"\\SHELVXDAT", u"\\SHELVXDAT\\WZFLAG41",
                                   u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41"})
        plat::ForceDirectories(folder);
}

int ReadKztouTerminalEnv()
{
    return ReadTerminalEnv(TerminalEnvOptions::Cataloguing());
}

int ReadKztouSchoolEnv()
{
    return ReadSchoolEnv(SchoolEnvOptions::NumberAndName());
}

int ReadKztouSystemEnv()
{
    return ReadSystemEnv(SystemEnvOptions::Cataloguing());
}

BarcodeFormatTexts BarcodeFormatOf(const BookBarcodeLayout& layout)
{
    BarcodeFormatTexts t;
    t.Lbarmode = BookModeText(layout.mode);
    t.Lzenketa = plat::IntToStr(layout.totalDigits);
    t.Lkanst = plat::IntToStr(layout.schoolStart);
    t.Lkanlen = plat::IntToStr(layout.schoolLength);
    t.Lzst = plat::IntToStr(layout.itemStart);
    t.Lzlen = plat::IntToStr(layout.itemLength);
    t.Lcustum = layout.customNumber;
    t.Lbksikibetu = layout.identification;
    return t;
}

std::vector<UnicodeString> WebDataRangeItems()
{
    return {u"０,基本データのみ取得", u"１,内容データを取得", u"２,その他のデータを取得", u"３,可能な全データを取得"};
}

UnicodeString NdlTypeText(UnicodeStringView item)
{
    // From the third character on (1-based), at most 20 characters.
    if (item.size() <= 2)
        return {};
    // Skips the leading digit and comma of a list item: "2,ABC" gives "ABC".
    return UnicodeString(item.substr(2, 20));
}

UnicodeString LockModeText(int mode)
{
    switch (mode) {
    case 1: return u"排他無効";
    case 2: return u"自動排他";
    case 3: return u"排他有効";
    default: return {};
    }
}

UnicodeString TodayDateText()
{
    return SetTodayDates(3).dateText;
}

HandOver HandOverOf(int code)
{
    // The three system codes start the same program with the same arguments; an unknown code gives
    // three empty texts.
    switch (code) {
    case kHandOverSchool: return {u"sx41school", u"14 4", u"sx41school.exe 14 4"};
    case kHandOverLayout:
    case kHandOverCustom:
    case kHandOverSystemMissing: return {u"sx41system", u"15 kz", u"sx41system.exe 15 kz"};
    default: return {};
    }
}

// Only -2 and -3 have a code of their own; any other negative result, such as -1, counts as
// missing system settings. The code returned is the one HandOverOf takes.
int HandOverForSystemResult(int result)
{
    if (result >= 0)
        return kNoHandOver;
    if (result == -2)
        return kHandOverLayout;
    if (result == -3)
        return kHandOverCustom;
    return kHandOverSystemMissing;
}

} // namespace sx::cataloguing
