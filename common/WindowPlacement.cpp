/*
 * Restores a window's rectangle from a small text file and writes it back. Load fills m_stored and
 * turns the restore switch on, Activated passes m_stored to the window through Apply, and Save or
 * KeepAtExit records the window's present rectangle. BackToOriginal deletes the files and returns
 * to m_initial. UseMarker has to come before Load, and Load before the first activation, or that
 * activation finds nothing to restore.
 */
#include "common/WindowPlacement.h"

#include <algorithm>

#include "common/LockFiles.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx {
namespace {
// A left or top below 0 means "where the window stands".
constexpr int kKeepPosition = -1;
} // namespace

UnicodeString PlacementFilePath(UnicodeStringView name)
{
    return UnicodeString(kPlacementFolder) + u"\\" + UnicodeString(name) + u".txt";
}

std::vector<UnicodeString> DeskPlacementFiles()
{
    return {u"sxz_counter_1", u"sxz_counter_2", u"sxz_counter_3"};
}

WindowPlacement::WindowPlacement(UnicodeStringView fileName, const WindowRect& design, const ScreenLimits& screen,
                                 const PlacementVariant& variant, std::vector<UnicodeString> programFiles)
    : m_fileName(fileName), m_design(design), m_screen(screen), m_variant(variant),
      m_programFiles(std::move(programFiles))
{
    // BackToOriginal deletes just the files in this list, so it must hold at least this window's
    // own.
    if (m_programFiles.empty())
        m_programFiles.push_back(m_fileName);
    m_stored = {kKeepPosition, kKeepPosition, design.width, design.height};
    m_initial = m_stored;
}

void WindowPlacement::Load(const WindowRect& current)
{
    m_initial.width = m_stored.width = m_design.width;
    m_initial.height = m_stored.height = m_design.height;

    if (!m_marker.empty()) {
        // Without the marker the window's own file is not even read, and the restore switch stays
        // as it was.
        if (!plat::FileExists(PlacementFilePath(m_marker)))
            return;
        // Stays on even if the window has no file of its own; the return below then leaves 0, 0
        // and the design size to be applied.
        Restore() = true;
        m_stored.left = 0;
        m_stored.top = 0;
    }
    const UnicodeString path = FilePath();
    if (!plat::FileExists(path)) {
        m_keepChecked = false;
        if (m_variant.marksOriginal)
            m_originalChecked = true;
        return;
    }
    plat::TStringList lines;
    if (lines.LoadFromFile(path) != 0 || lines.Count() < 4)
        return;

    const int width = plat::LeadingInt(lines[0]);
    const int height = plat::LeadingInt(lines[1]);
    const int left = plat::LeadingInt(lines[2]);
    const int top = plat::LeadingInt(lines[3]);
    // Each value is judged alone: a bad size falls back to the design, a bad place to where the
    // window stands. On a screen 1920 wide a left of 1870 is kept and 1871 is not.
    m_stored.width = (width < 500 || width > m_screen.width) ? m_design.width : width;
    m_stored.height = (height < 100 || height > m_screen.height) ? m_design.height : height;
    m_stored.left = (left < 0 || left > m_screen.WidthLess50()) ? current.left : left;
    m_stored.top = (top < 0 || top > m_screen.HeightLess50()) ? current.top : top;
    Restore() = true;
    SetMarks(true);
}

bool WindowPlacement::Activated(WindowRect& window)
{
    // Noted even while the switch is off, so a window placed at first activation does not jump
    // when the switch is turned on later.
    const bool first = !m_activatedOnce;
    m_activatedOnce = true;
    if (!Restore())
        return false;
    if (m_variant.applyAt == PlacementVariant::ApplyAt::FirstActivation && !first)
        return false;
    Apply(window);
    return true;
}

void WindowPlacement::Apply(WindowRect& window)
{
    // Taken once, before the window is changed, since BackToOriginal needs the rectangle from
    // before any placement.
    if (!m_initialNoted) {
        m_initial = window;
        m_initialNoted = true;
    }
    window.width = m_stored.width;
    window.height = m_stored.height;
    // A negative place adopts the window's own, so m_stored holds a real position from here on.
    if (m_stored.left < 0)
        m_stored.left = window.left;
    else
        window.left = m_stored.left;
    if (m_stored.top < 0)
        m_stored.top = window.top;
    else
        window.top = m_stored.top;
}

int WindowPlacement::Save(const WindowRect& window, int force)
{
    // A folder that cannot be made shows up as the failed write below.
    plat::ForceDirectories(kPlacementFolder);
    const UnicodeString path = FilePath();
    if (force == 0 && !plat::FileExists(path))
        return 0;

    // A window at left -8 is stored as 0, because Load would reject a negative place. A size below
    // Load's minimum is written as it is and replaced by the design size on reading.
    m_stored.width = std::min(window.width, m_screen.width);
    m_stored.height = std::min(window.height, m_screen.height);
    m_stored.left = std::max(window.left, 0);
    m_stored.top = std::max(window.top, 0);

    plat::TStringList lines;
    // The order must match the line indexes Load reads: width, height, left, top.
    for (int value : {m_stored.width, m_stored.height, m_stored.left, m_stored.top})
        lines.Add(plat::IntToStr(value));
    const int err = lines.SaveToFile(path);
    if (err != 0)
        ShowFileError(path, err);
    return err;
}

int WindowPlacement::KeepAtExit(const WindowRect& window)
{
    const int err = Save(window, 1);
    Restore() = true;
    SetMarks(true);
    return err;
}

void WindowPlacement::BackToOriginal(WindowRect& window)
{
    for (const UnicodeString& name : m_programFiles)
        plat::DeleteFile(PlacementFilePath(name));
    // Must precede Apply, which copies from m_stored. If no placement was applied before,
    // m_initial still has the design size and -1 for the place, so the window is resized where it
    // stands.
    m_stored = m_initial;
    Restore() = false;
    SetMarks(false);
    Apply(window);
}

void WindowPlacement::SetMarks(bool keep)
{
    m_keepChecked = keep;
    if (m_variant.marksOriginal)
        m_originalChecked = !keep;
}

void PanelDrag::MouseDown(MouseButton button, int cursorX, int cursorY)
{
    if (button != MouseButton::Left)
        return;
    m_x = cursorX;
    m_y = cursorY;
    m_dragging = true;
}

bool PanelDrag::MouseMove(WindowRect* panel, int cursorX, int cursorY)
{
    if (!m_dragging)
        return false;
    if (panel) {
        // Adds only the travel since the last noted point: a cursor going from 100 to 107 moves
        // the panel by 7.
        panel->top += cursorY - m_y;
        panel->left += cursorX - m_x;
    }
    // Noted without a panel as well, so the next move that has one does not jump by the skipped
    // distance.
    m_x = cursorX;
    m_y = cursorY;
    return panel != nullptr;
}

void PanelDrag::MouseUp(MouseButton button)
{
    if (button == MouseButton::Left)
        m_dragging = false;
}

} // namespace sx
