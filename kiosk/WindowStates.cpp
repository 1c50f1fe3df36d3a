#include "kiosk/WindowStates.h"

#include <algorithm>

#include "common/GlobalState.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

bool ReadFourLines(int slot, Placement& p)
{
    plat::TStringList lines;
    if (lines.LoadFromFile(WindowStatePath(slot)) != 0 || lines.Count() != 4)
        return false;
    p = {plat::LeadingInt(lines[0]), plat::LeadingInt(lines[1]), plat::LeadingInt(lines[2]),
         plat::LeadingInt(lines[3])};
    return true;
}

int WriteLines(UnicodeStringView path, std::initializer_list<int> values)
{
    plat::TStringList lines;
    for (int v : values)
        lines.Add(plat::IntToStr(v));
    return lines.SaveToFile(path);
}

} // namespace

UnicodeString WindowStatePath(int slot)
{
    if (slot == kEnvWindow)
        return UnicodeString(kWindowStateFolder) + u"\\sxz_info.txt";
    return UnicodeString(kWindowStateFolder) + u"\\sxz_info_" + plat::IntToStr(slot) + u".txt";
}

WindowStates& KioskWindowStates()
{
    static WindowStates states;
    static WindowStates& registered = RegisteredGlobal(states);
    return registered;
}

void ReadWindowStateFiles(int screenWidth, int screenHeight)
{
    WindowStates& s = KioskWindowStates();
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
    plat::ForceDirectories(kWindowStateFolder);
    plat::TStringList flag;
    if (flag.LoadFromFile(kRememberFlagPath) == 0 && flag.Count() >= 1)
        s.remember = plat::LeadingInt(flag[0]);
    if (!plat::FileExists(WindowStatePath(kEnvWindow)))
        return;
    for (int slot : {kEnvWindow, kMainWindow, kListWindow, kDetailWindow}) {
        Placement p;
        if (!ReadFourLines(slot, p))
            continue;
        // A size out of bounds is 0: the window's own replaces it at its first activation.
        if (p.width < 500 || p.width > screenWidth)
            p.width = 0;
        if (p.height < 100 || p.height > screenHeight)
            p.height = 0;
        if (p.left < 0 || p.left > screenWidth - 50)
            p.left = 0;
        if (p.top < 0 || p.top > screenHeight - 50)
            p.top = 0;
        s.stored[static_cast<std::size_t>(slot)] = p;
    }
    s.restore = true;
}

Placement ClampForSave(const Placement& p, int screenWidth, int screenHeight)
{
    return {std::min(p.width, screenWidth), std::min(p.height, screenHeight), std::max(p.left, 0), std::max(p.top, 0)};
}

int WritePlacement(int slot, const Placement& current)
{
    WindowStates& s = KioskWindowStates();
    const Placement p = ClampForSave(current, s.screenWidth, s.screenHeight);
    s.stored[static_cast<std::size_t>(slot)] = p;
    plat::ForceDirectories(kWindowStateFolder);
    return WriteLines(WindowStatePath(slot), {p.width, p.height, p.left, p.top});
}

int WriteRememberFlag(int flag)
{
    KioskWindowStates().remember = flag;
    plat::ForceDirectories(kWindowStateFolder);
    return WriteLines(kRememberFlagPath, {flag == 1 ? 1 : 0});
}

void ReleaseWindowStates()
{
    plat::DeleteFile(kRememberFlagPath);
    for (int slot = 0; slot <= 5; ++slot)
        plat::DeleteFile(WindowStatePath(slot));
    KioskWindowStates().restore = false;
}

Placement ApplyPlacement(int slot, const Placement& current, bool firstActivation, Placement& own, PositionRule rule)
{
    WindowStates& s = KioskWindowStates();
    Placement& stored = s.stored[static_cast<std::size_t>(slot)];
    if (firstActivation) {
        own = current;
        if (stored.width == 0)
            stored.width = current.width;
        if (stored.height == 0)
            stored.height = current.height;
    }
    if (!s.restore)
        return current;
    Placement placed{stored.width, stored.height, current.left, current.top};
    const auto takes = [rule](int v) { return rule == PositionRule::NotZero ? v != 0 : v >= 0; };
    if (takes(stored.left))
        placed.left = stored.left;
    else
        stored.left = current.left;
    if (takes(stored.top))
        placed.top = stored.top;
    else
        stored.top = current.top;
    return placed;
}

void ReadBarcodeLayoutEnv(BarcodeModes& modes)
{
    plat::TStringList lines;
    if (lines.LoadFromFile(kKioskSystemFilePath) != 0)
        return;
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::Split(line, u',');
        if (fields.size() < 2)
            continue;
        const int key = fields[0].empty() ? 0 : plat::LeadingInt(fields[0]);
        if (fields[1].empty())
            continue;
        if (key == 4)
            modes.book = plat::LeadingInt(fields[1]);
        else if (key == 5)
            modes.user = plat::LeadingInt(fields[1]);
    }
}

} // namespace sx::kiosk
