#include "launcher/MenuTable.h"

#include <algorithm>

#include "launcher/MenuStart.h"

#include "common/FixedRecordFile.h"
#include "common/MenuLists.h"
#include "common/TerminalSettings.h"
#include "platform/ByteOrder.h"
#include "platform/StringList.h"

namespace sx::launcher {
namespace {

const UnicodeString kNoCell;

FixedRecordFile UsageFile(int menu)
{
    FixedRecordFormat format;
    format.recordBytes = kUsageRecordBytes;
    format.recordsPerFile = 1;
    format.pathPrefix = UsageCounterPath(menu);
    format.numbered = false;
    format.locking = RecordLocking::Never;
    // A short counter is this PC's own and says nothing worth mending.
    format.shortFile = ShortFileRule::Refuse;
    return FixedRecordFile(std::move(format));
}

// The row a menu line fills: its number when that is a menu number; for an
// empty number, the row before (when there was one); otherwise none (0).
int RowOf(const UnicodeString& numberField, int previousRow)
{
    if (numberField.empty())
        return previousRow;
    const int menu = plat::LeadingInt(numberField);
    return MenuTable::IsMenuNumber(menu) ? menu : 0;
}

} // namespace

const UnicodeString& MenuTable::Cell(int menu, int cell) const
{
    if (!IsMenuNumber(menu) || cell < 0 || cell >= kMenuCells)
        return kNoCell;
    return m_cells[static_cast<std::size_t>(menu)][static_cast<std::size_t>(cell)];
}

void MenuTable::SetCell(int menu, int cell, UnicodeStringView value)
{
    if (IsMenuNumber(menu) && cell >= 0 && cell < kMenuCells)
        m_cells[static_cast<std::size_t>(menu)][static_cast<std::size_t>(cell)] = UnicodeString(value);
}

void MenuTable::Clear()
{
    for (auto& row : m_cells)
        row.fill(UnicodeString());
}

UnicodeString MenuImageName(UnicodeStringView programFile)
{
    const auto exe = programFile.find(u".exe");
    if (exe == UnicodeStringView::npos)
        return {};
    return UnicodeString(programFile.substr(0, exe)) + u".bmp";
}

int ReadMenuList(MenuList& list)
{
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kMenuListPath, lines)) {
    case SettingsLoad::Missing: list.table.Clear(); return -1;
    case SettingsLoad::Unreadable: list.table.Clear(); return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    if (lines.Count() == 0)
        return -1;

    list.assignment.clear();
    list.launcherBuild = -1;
    std::vector<std::vector<UnicodeString>> split;
    for (int i = 0; i < lines.Count(); ++i) {
        std::vector<UnicodeString> fields = plat::SplitCommaText(lines[i]);
        if (i == 0 && fields.size() >= 2)
            list.releaseLabel = fields[0];
        if (list.launcherBuild < 0 && fields.size() >= 8 && plat::LeadingInt(fields[1]) == 1)
            list.launcherBuild = std::max(plat::LeadingInt(fields[4]), 0);
        if (fields.size() >= 8 && fields[0] != u"-" && plat::LeadingInt(fields[7]) >= 1 &&
            MenuTable::IsMenuNumber(plat::LeadingInt(fields[1])))
            list.assignment.push_back(fields[1] + u"," + fields[2] + u"," + fields[6] + u"," + fields[7] + u"," +
                                      fields[3]);
        split.push_back(std::move(fields));
    }

    list.table.Clear();
    int row = 0;
    for (const std::vector<UnicodeString>& fields : split) {
        if (fields.size() < 8 || fields[3].empty())
            continue;
        row = RowOf(fields[1], row);
        if (row == 0)
            continue;
        MenuTable& t = list.table;
        if (!fields[1].empty())
            t.SetCell(row, kCellNumber, fields[1]);
        t.SetCell(row, kCellMark, fields[0].empty() ? UnicodeString(u"*") : fields[0]);
        const std::pair<int, std::size_t> copied[] = {{kCellName, 2},         {kCellExplanation, 5}, {kCellBuild, 4},
                                                      {kCellAvailability, 7}, {kCellSecondBuild, 6}};
        for (const auto& [cell, field] : copied) {
            if (!fields[field].empty())
                t.SetCell(row, cell, fields[field]);
        }
        // The list lies on the shared drive: a name that is more than a
        // program's bare name is never started nor taken for a picture.
        const bool usable = IsMenuProgramName(fields[3]);
        t.SetCell(row, kCellProgram, usable ? fields[3] : UnicodeString());
        t.SetCell(row, kCellImage, usable ? MenuImageName(fields[3]) : UnicodeString());
        t.SetCell(row, kCellUsage, plat::IntToStr(ReadUsageCount(row)));
    }
    return 0;
}

UnicodeString UsageCounterPath(int menu)
{
    return UnicodeString(kUsageFolder) + u"\\" + plat::IntToStr(menu);
}

int ReadUsageCount(int menu)
{
    std::string record;
    if (UsageFile(menu).Read(1, record) != RecordResult::Done)
        return 0;
    return plat::GetI32(record, 0);
}

int CountMenuStart(int menu)
{
    const FixedRecordFile file = UsageFile(menu);
    std::string record;
    switch (file.Read(1, record)) {
    case RecordResult::Done: break;
    case RecordResult::NoFile: {
        std::string fresh(kUsageRecordBytes, '\0');
        plat::PutI32(fresh, 0, 1);
        switch (file.Write(1, fresh)) {
        case RecordResult::Done: return 0;
        case RecordResult::NotCreated:
        case RecordResult::StillMissing: return -1;
        case RecordResult::UpdateFailed: return -2;
        default: return -3;
        }
    }
    case RecordResult::Short: return -3;
    default: return -2;
    }
    const RecordResult updated = file.Update(1, [](std::string& bytes) {
        // Wraps as the 32-bit counter of the record does, never undefined.
        plat::PutI32(bytes, 0, static_cast<std::int32_t>(static_cast<std::uint32_t>(plat::GetI32(bytes, 0)) + 1u));
        return true;
    });
    switch (updated) {
    case RecordResult::Done: return 0;
    case RecordResult::UpdateFailed:
    case RecordResult::OpenFailed: return -2;
    default: return -3;
    }
}

} // namespace sx::launcher
