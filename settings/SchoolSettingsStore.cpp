#include "settings/SchoolSettingsStore.h"

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

int Row(int key) { return EnvGrid::kSchoolBase + key; }

// A count outside 1..limit shows the limit.
UnicodeString Bounded(const UnicodeString& field, int limit)
{
    const int n = plat::LeadingInt(field);
    return plat::IntToStr(n < 1 || n > limit ? limit : n);
}

} // namespace

const std::vector<UnicodeString>& SchoolEnvDefaultLines()
{
    static const std::vector<UnicodeString> lines{u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50"};
    return lines;
}

void ReadSchoolEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state,
                   SchoolPage& page)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields))
            continue;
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
    if (!plat::FileExists(kSchoolSettingsPath)) {
        plat::TStringList defaults;
        for (const UnicodeString& line : SchoolEnvDefaultLines())
            defaults.Add(line);
        defaults.SaveToFile(kSchoolSettingsPath);   // a failure shows as the missing file below
    }
    plat::TStringList lines;
    if (!LoadSettingsFile(kSchoolSettingsPath, lines))
        return -1;
    ReadSchoolEnv(lines, grid, state, page);
    return 0;
}

plat::TStringList BuildSchoolEnvLines(EnvGrid& grid, const SchoolPage& page)
{
    grid.ClearRows(Row(1), Row(99));
    const UnicodeString* values[] = {&page.schoolnum, &page.schoolname, &page.gakunen, &page.kumi,
                                     &page.ninzuu};
    for (int key = 1; key <= 5; ++key) {
        grid.SetCell(0, Row(key), plat::IntToStr(key));
        grid.SetCell(1, Row(key), *values[key - 1]);
    }
    // One value a line, written as typed.
    return grid.BuildLines(Row(1), Row(19), 1, false);
}

int WriteSchoolEnv(EnvGrid& grid, EasySettingsState& state, const SchoolPage& page)
{
    const plat::TStringList lines = BuildSchoolEnvLines(grid, page);
    if (state.lockMode > 0 && LockSharedFile(kSchoolEnvLockName, state.terminalNumber, 1) != 1) {
        ShowMessage(kForeignLockMessage);
        return -3;
    }
    const int err = lines.Count() > 0 ? lines.SaveToFile(kSchoolSettingsPath) : 0;
    LockSharedFile(kSchoolEnvLockName, state.terminalNumber, 9);
    if (err != 0)
        return err;
    state.changedMark = 0;
    return 0;
}

bool ClassesPerGradeAccepted(UnicodeStringView text)
{
    const int n = plat::LeadingInt(text);
    return n >= 1 && n <= 20;
}

} // namespace sx
