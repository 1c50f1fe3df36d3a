/*
 * Moves five school values between a keyed text file, the grid shared by the settings pages and
 * the page struct. Reading fills both grid and page, and also sets the school number in the shared
 * state. Saving rebuilds the grid rows from the page alone, turns them into lines and writes those
 * under a shared lock. A read error kept in the page blocks later saves.
 */
#include "settings/sx41kkset/SchoolPageStore.h"

#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "settings/KeyedLineFile.h"

namespace sx {
namespace {

int Row(int key)
{
    return EnvGrid::kSchoolBase + key;
}

// A count outside 1..limit shows the limit.
UnicodeString Bounded(const UnicodeString& field, int limit)
{
    // With limit 12, "6" stays "6", while "0" and "15" both become "12".
    const int n = plat::LeadingInt(field);
    return plat::IntToStr(n < 1 || n > limit ? limit : n);
}

} // namespace

void ReadSchoolEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state, SchoolPage& page)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields))
            continue;
        // The grid gets only the leading number, while the page keeps number and name as text.
        // Saving loses nothing by this, because BuildSchoolEnvLines refills the rows from the
        // page.
        grid.FillRow(EnvGrid::kSchoolBase, key, {fields[0], plat::IntToStr(plat::LeadingInt(fields[1]))});
        switch (key) {
        case 1: page.schoolnum = fields[1]; break;
        case 2: page.schoolname = fields[1]; break;
        case 3: page.gakunen = Bounded(fields[1], 12); break;
        case 4: page.kumi = Bounded(fields[1], 99); break;
        case 5: page.ninzuu = Bounded(fields[1], 99); break;
        default: break;
        }
    }
    state.schoolNumber = plat::LeadingInt(page.schoolnum);
}

int ReadSchoolEnv(EnvGrid& grid, EasySettingsState& state, SchoolPage& page)
{
    KeyedLineFile file(kSchoolSettingsPath);
    switch (file.ReadOrCreate(SchoolEnvDefaultLines())) {
    case SettingsFileState::Unreadable: page.readError = file.Error(); return kPageFileUnreadable;
    case SettingsFileState::Missing: return -1;
    case SettingsFileState::Read: break;
    }
    ReadSchoolEnv(file.Lines(), grid, state, page);
    return 0;
}

plat::TStringList BuildSchoolEnvLines(EnvGrid& grid, const SchoolPage& page)
{
    // Clears the whole block, so rows read under other keys do not find their way into the saved
    // lines.
    grid.ClearRows(Row(1), Row(99));
    const UnicodeString* values[] = {&page.schoolnum, &page.schoolname, &page.gakunen, &page.kumi, &page.ninzuu};
    for (int key = 1; key <= 5; ++key) {
        grid.SetCell(0, Row(key), plat::IntToStr(key));
        grid.SetCell(1, Row(key), *values[key - 1]);
    }
    // One value a line, written as typed.
    return grid.BuildLines(Row(1), Row(19), 1, false);
}

int WriteSchoolEnv(EnvGrid& grid, EasySettingsState& state, const SchoolPage& page)
{
    // After a failed read the page does not hold the file's values, so saving it would replace
    // settings nobody has seen.
    if (page.readError != 0)
        return RefuseUnreadFile(kSchoolSettingsPath, page.readError);
    const plat::TStringList lines = BuildSchoolEnvLines(grid, page);
    KeyedLineFile file(kSchoolSettingsPath);
    file.Replace(lines);
    const SettingsLock lock = SettingsLock::Shared(kSchoolEnvLockName, state.terminalNumber, state.lockMode);
    int err = 0;
    if (lines.Count() > 0) {
        err = file.Write(lock);
    } else {
        // Nothing to write, but a foreign lock still refuses the save.
        const SharedFileLock guard(lock.name, lock.owner, lock.needed);
        err = guard.Taken() ? 0 : kSettingsLockRefused;
    }
    if (err == kSettingsLockRefused) {
        ShowMessage(kForeignLockMessage);
        return -3;
    }
    if (err != 0)
        return err;
    // Reached only after success; a refused lock or a failed write leaves the changed mark
    // standing.
    state.changedMark = 0;
    return 0;
}

bool ClassesPerGradeAccepted(UnicodeStringView text)
{
    const int n = plat::LeadingInt(text);
    return n >= 1 && n <= 20;
}

} // namespace sx
