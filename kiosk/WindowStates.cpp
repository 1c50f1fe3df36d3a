/*
 * Remembers the size and position of the kiosk's windows in one small file per window and gives
 * them back when a window is activated. ReadWindowStateFiles must run first: it records the screen
 * size that WritePlacement clamps to and fills the shared WindowStates record. ApplyPlacement
 * merges that record with a window's current placement. An error kept in `unread` blocks writing
 * that slot until its file is deleted or the files are read again. ReadBarcodeLayoutEnv stands
 * apart and takes two modes from the kiosk's settings file.
 */
#include "kiosk/WindowStates.h"

#include <algorithm>
#include <cerrno>

#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

// 0 with `p` set from a file of four lines; ENOENT or EBADMSG (another
// count of lines) as none; else why the file could not be read.
int ReadFourLines(int slot, Placement& p)
{
    plat::TStringList lines;
    if (const int err = lines.LoadFromFile(WindowStatePath(slot)); err != 0)
        return err;
    // A wrong count of lines is treated like a missing file: the slot is not marked unread, so the
    // next WritePlacement may replace it.
    if (lines.Count() != 4)
        return EBADMSG;
    p = {plat::LeadingInt(lines[0]), plat::LeadingInt(lines[1]), plat::LeadingInt(lines[2]),
         plat::LeadingInt(lines[3])};
    return 0;
}

// A file that stands but could not be read is told once and never written
// over: what it holds is not known.
void NoteUnread(WindowStates& s, int slot, int err, UnicodeStringView path, bool& told)
{
    // The remember flag has no slot and comes as -1: its error is shown but blocks no write.
    if (slot >= 0)
        s.unread[static_cast<std::size_t>(slot)] = err;
    if (!told)
        ShowFileError(path, err, false);
    told = true;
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
    // This file is also the marker: when it is missing, ReadWindowStateFiles does not look at the
    // other placements.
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
    s.unread.fill(0);
    plat::ForceDirectories(kWindowStateFolder);
    bool told = false;
    plat::TStringList flag;
    if (const int err = flag.LoadFromFile(kRememberFlagPath); err == 0 && flag.Count() >= 1)
        s.remember = plat::LeadingInt(flag[0]);
    else if (err != 0 && err != ENOENT)
        NoteUnread(s, -1, err, kRememberFlagPath, told);
    if (const int err = plat::LookAtFile(WindowStatePath(kEnvWindow)); err != 0) {
        // Without the marker nothing is restored; a marker that could not
        // be looked at leaves every placement file unknown.
        if (err != ENOENT)
            for (int slot : {kEnvWindow, kMainWindow, kListWindow, kDetailWindow})
                NoteUnread(s, slot, err, WindowStatePath(slot), told);
        return;
    }
    for (int slot : {kEnvWindow, kMainWindow, kListWindow, kDetailWindow}) {
        Placement p;
        if (const int err = ReadFourLines(slot, p); err != 0) {
            if (err != ENOENT && err != EBADMSG)
                NoteUnread(s, slot, err, WindowStatePath(slot), told);
            continue;
        }
        // A size out of bounds is 0: the window's own replaces it at its first activation.
        if (p.width < 500 || p.width > screenWidth)
            p.width = 0;
        if (p.height < 100 || p.height > screenHeight)
            p.height = 0;
        // On a screen 1024 wide a left of 974 is kept and 975 becomes 0, so the window's corner
        // stays at least 50 from the right edge.
        if (p.left < 0 || p.left > screenWidth - 50)
            p.left = 0;
        if (p.top < 0 || p.top > screenHeight - 50)
            p.top = 0;
        s.stored[static_cast<std::size_t>(slot)] = p;
    }
    // Set even when some placement files were missing or unusable; ApplyPlacement fills those
    // slots from the window itself.
    s.restore = true;
}

// On a 1024 by 768 screen {1100, 700, -8, 20} becomes {1024, 700, 0, 20}. Small sizes pass here,
// but the next reading turns a width under 500 or a height under 100 into 0.
Placement ClampForSave(const Placement& p, int screenWidth, int screenHeight)
{
    return {std::min(p.width, screenWidth), std::min(p.height, screenHeight), std::max(p.left, 0), std::max(p.top, 0)};
}

int WritePlacement(int slot, const Placement& current)
{
    WindowStates& s = KioskWindowStates();
    // Checked first, so that neither the file nor `stored` changes for a slot whose file contents
    // are unknown.
    if (const int err = s.unread[static_cast<std::size_t>(slot)]; err != 0)
        return err;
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
    // With the file gone there is nothing unknown left to protect, so the slot may be written
    // again. Another deletion error keeps the mark.
    for (int slot = 0; slot <= 5; ++slot)
        if (const int err = plat::DeleteFile(WindowStatePath(slot)); err == 0 || err == ENOENT)
            KioskWindowStates().unread[static_cast<std::size_t>(slot)] = 0;
    KioskWindowStates().restore = false;
}

Placement ApplyPlacement(int slot, const Placement& current, bool firstActivation, Placement& own, PositionRule rule)
{
    WindowStates& s = KioskWindowStates();
    Placement& stored = s.stored[static_cast<std::size_t>(slot)];
    if (firstActivation) {
        own = current;
        // A stored size of 0 means that no usable one was read. The first call for a slot needs
        // firstActivation set, or that 0 would be returned as the size when restoring.
        if (stored.width == 0)
            stored.width = current.width;
        if (stored.height == 0)
            stored.height = current.height;
    }
    if (!s.restore)
        return current;
    Placement placed{stored.width, stored.height, current.left, current.top};
    // Under NotZero a stored left of 0 counts as unset: the current left is used and also
    // remembered. Otherwise 0 is a real position and only negative values count as unset.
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

int ReadBarcodeLayoutEnv(BarcodeModes& modes)
{
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kKioskSystemFilePath, lines)) {
    case SettingsLoad::Read: break;
    case SettingsLoad::Missing: return 0;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    }
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::Split(line, u',');
        if (fields.size() < 2)
            continue;
        // The line "4,2" sets the book mode to 2. An empty value leaves the mode as it was, and an
        // empty key counts as 0, which matches neither mode.
        const int key = fields[0].empty() ? 0 : plat::LeadingInt(fields[0]);
        if (fields[1].empty())
            continue;
        if (key == 4)
            modes.book = plat::LeadingInt(fields[1]);
        else if (key == 5)
            modes.user = plat::LeadingInt(fields[1]);
    }
    return 0;
}

} // namespace sx::kiosk
