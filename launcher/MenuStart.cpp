#include "launcher/MenuStart.h"

#include <algorithm>

#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/UiHooks.h"

namespace sx::launcher {
namespace {

struct RowRule {
    int rows, gap, offset;
};
struct ColumnRule {
    int columns, gap, offset;
};
constexpr RowRule kRowRules[] = {{4, 5, 0}, {3, 50, 26}, {2, 150, 69}};
constexpr ColumnRule kColumnRules[] = {{5, 5, 0}, {4, 37, 18}, {3, 90, 45}, {2, 195, 97}};

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

bool StartsOnReadOnlyDrive(int menu)
{
    return menu == 23 || menu == 43 || menu == 44 || menu == 45 || menu == 50;
}

} // namespace

GridGeometry GeometryOf(int rows, int columns, bool reflow)
{
    GridGeometry grid;
    const RowRule* row = &kRowRules[0];
    for (const RowRule& r : kRowRules)
        if (r.rows == rows)
            row = &r;
    const ColumnRule* column = &kColumnRules[0];
    for (const ColumnRule& c : kColumnRules)
        if (c.columns == columns)
            column = &c;
    grid.rows = row->rows;
    grid.verticalGap = row->gap;
    grid.topOffset = row->offset;
    grid.columnsPerPage = column->columns;
    grid.horizontalGap = column->gap;
    grid.leftOffset = column->offset;
    grid.columnsInAll = column->columns == 5 && !reflow ? 15 : 60 / grid.rows + 1;
    return grid;
}

int ButtonCount(const GridGeometry& grid)
{
    return std::min(grid.columnsInAll * grid.rows, kMaxButtons);
}

GridPlace ButtonPlace(const GridGeometry& grid, int index)
{
    const int column = index / grid.rows;
    const int row = index % grid.rows;
    return {(kButtonSide + grid.horizontalGap) * column + grid.leftOffset + 5,
            (kButtonSide + grid.verticalGap) * row + grid.topOffset + 5};
}

int ButtonSideOf(int sizeIndex)
{
    int f = sizeIndex * 2 + 10;
    if (f < 10 || f > 20)
        f = 10;
    return kButtonSide * f / 10;
}

UnicodeString MenuExplanation(const MenuTable& table, int menu)
{
    return table.Cell(menu, kCellName) + u" " + table.Cell(menu, kCellProgram) + u"\nBld=" +
           table.Cell(menu, kCellAvailability) + u"/" + table.Cell(menu, kCellSecondBuild) + u"\n" +
           table.Cell(menu, kCellExplanation);
}

bool IsMenuProgramName(UnicodeStringView name)
{
    if (name.size() <= 4 || !plat::IsBareProgramName(name))
        return false;
    UnicodeString ending(name.substr(name.size() - 4));
    for (char16_t& c : ending)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return ending == u".exe";
}

plat::StartMode MenuStartMode(int menu)
{
    if ((menu >= 1 && menu <= 5) || menu == 39)
        return plat::StartMode::Overlay;
    return menu == 61 ? plat::StartMode::NoWait : plat::StartMode::Wait;
}

int StartMenuProgram(const MenuTable& table, int menu, const LauncherState& state, const MenuStartHooks& hooks)
{
    const UnicodeString& program = table.Cell(menu, kCellProgram);
    if (program.empty() || !IsMenuProgramName(program))
        return kMenuNoProgram;
    WriteLogLine(0, u"004", u"007", u"Shelvixメニューコール", plat::IntToStr(menu));
    if (state.readOnlyDrive == 1 && !StartsOnReadOnlyDrive(menu)) {
        ShowMessage(kReadOnlyRefusal);
        return kMenuRefusedReadOnly;
    }
    const UnicodeString argument = menu == 50 ? UnicodeString(u"43 j") : plat::IntToStr(menu);
    const plat::StartMode mode = MenuStartMode(menu);

    if (hooks.busy)
        hooks.busy(true);
    Run(hooks.minimise);
    // A replacing program takes the launcher's place in the register.
    if (mode == plat::StartMode::Overlay)
        RegisterRunningMenu(state.terminalNumber, kLauncherMenu, RegisterRemove, LauncherRegister());
    // "X.EXE" names the program x as "x.exe" does.
    const UnicodeString file = program.substr(0, program.size() - 4) + u".exe";
    const int result = MenuCall(file, argument, mode, {}, plat::ProgramLookup::OwnFolderOnly);
    if (mode == plat::StartMode::Overlay && result == plat::kStartFailed)
        RegisterRunningMenu(state.terminalNumber, kLauncherMenu, RegisterAdd, LauncherRegister());
    if (hooks.busy)
        hooks.busy(false);
    Run(hooks.restore);
    return result == plat::kStartFailed ? kMenuNotStarted : kMenuStarted;
}

} // namespace sx::launcher
