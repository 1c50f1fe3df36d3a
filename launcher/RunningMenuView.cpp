/*
 * Builds the grid of running menus from the register files and the installed menu list.
 * ReadMenuNames fills the name table, then ShowRunningMenus clears the grid and gives each
 * terminal that has a register the next column, filtering its lines through ShownRegisterLines and
 * naming them with MenuName. Row 99 ties a column back to its terminal, because the column number
 * alone does not tell it. EndedEntriesOfThisPc supplies the entries to be marked as ended.
 */
#include "launcher/RunningMenuView.h"

#include "common/LockOwnership.h"
#include "common/MenuLists.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include <cerrno>

#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::launcher {

int ReadMenuNames(MenuNames& names)
{
    names.assign(kMenuNameRows, UnicodeString());
    plat::TStringList lines;
    // A list that cannot be read leaves the names out too, but says why.
    switch (LoadSettingsOrTell(kMenuListPath, lines)) {
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    // With the lines in text order, the last of several lines for one menu number gives the name.
    lines.Sort();
    for (const UnicodeString& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() < 4 || fields[1].empty() || fields[2].empty())
            continue;
        const int n = plat::LeadingInt(fields[1]);
        if (n >= 0 && n < kMenuNameRows)
            names[static_cast<std::size_t>(n)] = fields[2];
    }
    // Set after the loop, so a list line with menu number 0 cannot replace it.
    names[0] = kIdleMenuName;
    return 0;
}

UnicodeString MenuName(const MenuNames& names, int menu)
{
    // The size is tested too, because a table that ReadMenuNames has not filled may be shorter
    // than 1000 rows.
    if (menu < 0 || menu >= kMenuNameRows || static_cast<std::size_t>(menu) >= names.size())
        return {};
    return names[static_cast<std::size_t>(menu)];
}

RunningMenuGrid::RunningMenuGrid() : m_cols(kViewColumns) {}

const UnicodeString& RunningMenuGrid::Cell(int col, int row) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const UnicodeString empty;
    if (col < 0 || col >= kViewColumns || row < 0 || row >= kViewRows)
        return empty;
    return m_cols[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

void RunningMenuGrid::SetCell(int col, int row, UnicodeStringView text)
{
    if (col < 0 || col >= kViewColumns || row < 0 || row >= kViewRows)
        return;
    m_cols[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = UnicodeString(text);
}

void RunningMenuGrid::Clear()
{
    for (auto& col : m_cols)
        col.fill(UnicodeString());
}

int RunningMenuGrid::TerminalOf(int col) const
{
    const UnicodeString& cell = Cell(col, kTerminalRow);
    return cell.empty() ? -1 : plat::LeadingInt(cell);
}

std::vector<ShownLine> ShownRegisterLines(std::vector<UnicodeString> lines)
{
    // Going backwards keeps the remaining indexes valid while erasing, and index 0 is never
    // tested. The lines "12,A", "12,A", "5,B", "12,A" become "12,A", "5,B", "12,A": only
    // neighbours count as repeats.
    for (std::size_t i = lines.size(); i-- > 1;)
        if (lines[i].empty() || lines[i] == lines[i - 1])
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<ShownLine> shown;
    for (const UnicodeString& line : lines) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() != 2)
            continue;
        const int menu = plat::LeadingInt(fields[0]);
        if (menu != 0)
            shown.push_back({menu, fields[1]});
    }
    return shown;
}

EndedEntries EndedEntriesOfThisPc(int terminal)
{
    EndedEntries ended;
    ended.terminal = terminal;
    const ThisPcTakes here = OtherProcessesOfThisPc();
    // A menu that ended once may have been started again, so one still held by a live process or
    // by this one is not reported as ended.
    for (int menu : here.endedMenus)
        if (!here.liveMenus.count(menu) && !MenuRegisteredByThisProcess(menu))
            ended.menus.insert(menu);
    return ended;
}

void ShowRunningMenus(RunningMenuGrid& grid, const MenuNames& names, const EndedEntries& ended)
{
    grid.Clear();
    int col = 0;
    for (int t = 0; t < kMaxTerminals; ++t) {
        const UnicodeString path = RunningMenuRegisterPath(t);
        plat::TStringList lines;
        // Only a file the file system says is not there has no column. One
        // that cannot be read now (a share that does not answer among them)
        // shows no state; the next refresh reads it again.
        const int rc = lines.LoadFromFile(path);
        if (rc == ENOENT)
            continue;
        grid.SetCell(col, 0, u"端末 " + plat::IntToStr(t));
        grid.SetCell(col, kTerminalRow, plat::IntToStr(t));
        if (rc == 0) {
            // An existing but empty register means idle; one that could not be read leaves row 1
            // empty, and SelectCell then selects nothing there.
            if (lines.Count() == 0) {
                grid.SetCell(col, 1, kIdleState);
            } else {
                grid.SetCell(col, 1, kRunningState);
                int row = kFirstMenuRow;
                for (const ShownLine& line : ShownRegisterLines(lines.Lines())) {
                    // Row 99 holds the terminal number, so entries must stop at row 98.
                    if (row > kLastMenuRow)
                        break;
                    UnicodeString text = plat::IntToStr(line.menu) + u":" + MenuName(names, line.menu);
                    if (t == ended.terminal && ended.menus.count(line.menu))
                        text += kEndedMark;
                    grid.SetCell(col, row, text);
                    grid.SetCell(col + kTitleColumnOffset, row, line.title);
                    ++row;
                }
            }
        }
        // Only a terminal with a register uses up a column: with files for 0 and 2 alone, terminal
        // 2 stands in column 1.
        ++col;
    }
}

} // namespace sx::launcher
