#pragma once
// A window's size and place kept per PC in C:\SX41LENV\SXZ\<name>.txt
// (width, height, left, top, one decimal a line), and the drag of a form's
// floating panels. The window itself stays outside: a form hands in its
// rectangle and takes the result back.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The right and bottom edge of the desktop, noted once at start.
struct ScreenLimits {
    int width = 0;
    int height = 0;
    int WidthLess50() const { return width - 50; }
    int HeightLess50() const { return height - 50; }
};

inline constexpr const char16_t* kPlacementFolder = u"C:\\SX41LENV\\SXZ";
// "C:\SX41LENV\SXZ\" + name + ".txt" ("sxz_counter_1").
UnicodeString PlacementFilePath(UnicodeStringView name);

// The desk's placement files: main window, dialog, per-collection dialog.
std::vector<UnicodeString> DeskPlacementFiles();

// Where the programs differ. A main window, the easy settings window among
// them, is placed at its first activation only, so a later activation (a
// dialog of its own closing) never moves it back; a dialog is placed at every
// showing. The easy settings window also marks "オリジナルに戻す" when it has
// no file, and its two commands check one item and uncheck the other.
struct PlacementVariant {
    enum class ApplyAt { FirstActivation, EveryActivation };
    ApplyAt applyAt = ApplyAt::FirstActivation;
    bool marksOriginal = false;
    // One restore switch for all windows of a program (the user register):
    // any window's accepted file or "終了時の状態を保存" turns it on for every
    // window, "オリジナルに戻す" off. Null: each window keeps its own.
    bool* sharedSwitch = nullptr;

    static PlacementVariant MainWindow() { return {}; }
    static PlacementVariant Dialog() { return {ApplyAt::EveryActivation, false}; }
    static PlacementVariant EasySettings() { return {ApplyAt::FirstActivation, true}; }
    static PlacementVariant Shared(ApplyAt applyAt, bool* sharedSwitch) { return {applyAt, false, sharedSwitch}; }
};

class WindowPlacement {
public:
    // `fileName` without folder or ending ("sxz_counter_1"); `design` is the
    // form's design rectangle; `programFiles` are every placement file of the
    // program, deleted by "オリジナルに戻す" (empty: this window's file alone).
    WindowPlacement(UnicodeStringView fileName, const WindowRect& design, const ScreenLimits& screen,
                    const PlacementVariant& variant = {}, std::vector<UnicodeString> programFiles = {});

    // A marker file in the placement folder (its name without ending) that
    // alone switches the placement on, for Load: without it nothing is applied
    // or saved; with it the window goes to 0, 0 at its design size unless the
    // window's own file says otherwise.
    void UseMarker(UnicodeStringView markerName) { m_marker = UnicodeString(markerName); }

    // LoadWindowPlacement, at the window's creation; `current` is where the
    // window stands now (it gives the fallback of an out-of-range left or top).
    void Load(const WindowRect& current);

    // The activation handler: applies the placement when the restore flag is on
    // and the variant places the window at this activation. True when applied.
    bool Activated(WindowRect& window);

    // ApplyWindowPlacement / ApplyDialogPlacement.
    void Apply(WindowRect& window);

    // SaveWindowPlacement: force 1 always writes, 0 only when the file exists.
    // 0, or the errno of a failed write (the file error has been shown).
    int Save(const WindowRect& window, int force);

    // "終了時の状態を保存": write now, keep from here on. The result of Save.
    int KeepAtExit(const WindowRect& window);
    // "オリジナルに戻す": delete the program's files, back to the first state, apply.
    void BackToOriginal(WindowRect& window);

    bool RestoreFlag() const { return m_variant.sharedSwitch ? *m_variant.sharedSwitch : m_restore; }
    bool KeepChecked() const { return m_keepChecked; }         // "終了時の状態を保存"
    bool OriginalChecked() const { return m_originalChecked; } // "オリジナルに戻す" (easy settings)
    const WindowRect& Stored() const { return m_stored; }
    const WindowRect& Initial() const { return m_initial; }
    UnicodeString FilePath() const { return PlacementFilePath(m_fileName); }

private:
    void SetMarks(bool keep);
    bool& Restore() { return m_variant.sharedSwitch ? *m_variant.sharedSwitch : m_restore; }

    UnicodeString m_fileName;
    WindowRect m_design;
    ScreenLimits m_screen;
    PlacementVariant m_variant;
    std::vector<UnicodeString> m_programFiles;

    WindowRect m_stored;
    WindowRect m_initial;
    bool m_initialNoted = false;
    bool m_restore = false;
    bool m_activatedOnce = false;
    bool m_keepChecked = false;
    bool m_originalChecked = false;
    UnicodeString m_marker;
};

// The drag shared by the floating panels of a form: mouse down with the left
// button notes the cursor, a move shifts the panel by the cursor's travel, the
// left button's release ends it. Positions are screen coordinates.
enum class MouseButton { Left, Right, Middle };

class PanelDrag {
public:
    void MouseDown(MouseButton button, int cursorX, int cursorY);
    // `panel` is the sender when it is one of the floating panels, else nullptr
    // (then only the noted position follows the cursor). True when the panel moved.
    bool MouseMove(WindowRect* panel, int cursorX, int cursorY);
    void MouseUp(MouseButton button);
    bool Dragging() const { return m_dragging; }

private:
    bool m_dragging = false;
    int m_x = 0;
    int m_y = 0;
};

} // namespace sx
