#pragma once
// The test driver: acts on forms as a user (or a barcode reader) would,
// through the same Qt widgets and VCL event order as the program. Each
// action checks first that the user could do it (the control shows and is
// enabled); if not, the test fails with the control's name and the action
// returns false without doing anything.
#include <string>
#include <vector>
#include "vcl/Vcl.h"

namespace vcl::testing {

// Shows the form as the program would: OnCreate (once), OnShow, OnActivate,
// then the focus goes to the first control in tab order (OnEnter).
void Show(TForm& form);
// The window's close button: OnCloseQuery, OnClose, ...
void CloseByUser(TForm& form);
// Runs what is queued (deferred view refreshes, released forms).
void ProcessEvents();
// Renders the control as it would show into a PNG file, so a form built
// offscreen can be looked at (clipped texts, overlaps). False when it cannot.
bool SaveImage(const TControl& control, const std::string& path);

// The user moves the focus to the control (OnExit of the old one, then OnEnter).
bool Focus(TWinControl& control);
// Focuses the control, then types each character as a key press through
// KeyPreview, OnKeyDown and OnKeyPress. "\r" is the Enter key. After each
// key the next goes to whatever has the focus then, as a scanner's would.
bool Type(TWinControl& control, UnicodeStringView text);
// Focuses the control and presses one key (VK_RETURN, VK_F5, VK_ESCAPE, ...).
bool PressKey(TWinControl& control, unsigned short key, TShiftState shift = {});
inline bool PressEnter(TWinControl& control)
{
    return PressKey(control, VK_RETURN);
}
// A key for the form where the focus is now (function keys, menu short cuts).
bool PressKey(TForm& form, unsigned short key, TShiftState shift = {});
// Tab or Shift+Tab on the focused control of the form.
bool PressTab(TForm& form, bool backwards = false);

// Clicks: buttons take the focus first (as they do under the mouse), then
// click; check boxes and radio buttons toggle; labels, panels, images get
// a mouse press and release (OnMouseDown, OnMouseUp, OnClick).
bool Click(TControl& control);
bool DblClick(TControl& control);
// A menu item the user can reach (visible and enabled, parents included);
// opening its parents runs their OnClick first.
bool ClickMenu(TMenuItem& item);

// Choosing as the user: OnClick/OnChange/OnSelect as VCL runs them.
bool Choose(TComboBox& combo, int index);
bool Choose(TComboBox& combo, UnicodeStringView itemText);
bool Choose(TListBox& list, int index);
bool Choose(TListBox& list, UnicodeStringView itemText);
bool Choose(TRadioGroup& group, int index);
bool SetCheck(TCheckListBox& list, int index, bool checked);
bool SelectTab(TPageControl& pages, int index);
bool SelectTab(TPageControl& pages, TTabSheet& sheet);
bool ClickCell(TStringGrid& grid, int col, int row);
// The user picks a date in the picker (OnChange when it differs).
bool PickDate(TDateTimePicker& picker, TDate date);
// One of the up-down's arrows.
bool ClickArrow(TUpDown& updown, TUDBtnType button);

// A timer's tick; fails for a timer that would not tick (disabled, interval 0).
bool FireTimer(TTimer& timer);
// The mouse moves onto / off the control (OnMouseEnter/Leave, hints).
bool Hover(TControl& control);
bool Unhover(TControl& control);
// The mouse moves to `at` on the control, no button held: onto it first
// when it was elsewhere (OnMouseEnter, hints), then OnMouseMove there.
bool MouseMove(TControl& control, TPoint at);
// The input method composing text, then committing it (OnImeCommit, then
// OnKeyPress per character). They fail on a control whose input method is
// off, as no input method would reach it.
bool Compose(TWinControl& control, UnicodeStringView preedit);
bool Commit(TWinControl& control, UnicodeStringView text);
// The user types `reading` in kana, converts it and commits `result`
// ("やまだ" -> "山田"): the control's OnImeCommit hears the result with
// the reading, then the result's characters are typed.
bool ImeConvert(TWinControl& control, UnicodeStringView reading, UnicodeStringView result);
// A drag across the control, in its coordinates (read as a gesture when enabled).
bool Stroke(TControl& control, const std::vector<TPoint>& points);
// The left button pressed at `from` on the control, the mouse moved through
// `path`, released at its last point: OnMouseDown, OnMouseMove (ssLeft held)
// per point, OnMouseUp. The points are in the control's coordinates as they
// were at the press, so a panel that moves itself under the mouse gets the
// positions a real drag gives it; Mouse->CursorPos() follows the pointer.
bool Drag(TControl& control, TPoint from, const std::vector<TPoint>& path);

// The user drags the form's frame to this client size and lets go: the
// resize kit scales at once and runs OnExitResize. Fails for a form that
// cannot be resized by the user.
bool Resize(TForm& form, int clientWidth, int clientHeight);
// Ends a resize made by code (OnExitResize runs now); fails when the form
// has no resize kit or no resize is pending.
bool EndResize(TForm& form);

// Reading what the user sees.
UnicodeString StatusText(TStatusBar& bar, int panel = -1);
// The background colour painted in a cell: the grid is rendered now and
// sampled inside the cell's bottom-left corner, clear of its text.
TColor CellColor(TStringGrid& grid, int col, int row);

} // namespace vcl::testing
