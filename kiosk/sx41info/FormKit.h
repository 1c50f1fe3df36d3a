#pragma once
// Small builders the kiosk's forms share: controls placed at their design
// bounds, captions set by control name, and the zoom of the touch gestures.
#include "common/forms/ZoomForm.h"
#include "kiosk/WindowStates.h"
#include "platform/UnicodeString.h"
#include "vcl/Vcl.h"

namespace kiosk_forms {

template <class T>
T* Make(vcl::TWinControl* parent, const char16_t* name, int left, int top, int width, int height)
{
    auto* control = new T(parent, name);
    control->SetBounds(left, top, width, height);
    return control;
}

inline vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left,
                              int top, int width, int height)
{
    auto* label = Make<vcl::TLabel>(parent, name, left, top, width, height);
    label->SetAutoSize(false);
    label->SetCaption(caption);
    return label;
}

// The caption of a label, button or tab sheet named `name` in `form`, or
// the form's own caption for an empty name. False when no such control.
bool SetCaptionOf(vcl::TForm& form, UnicodeStringView name, UnicodeStringView caption);
UnicodeString CaptionOf(vcl::TForm& form, UnicodeStringView name);

// The semicircle gestures' zoom.
using sx::forms::ZoomForm;

// The form's width, height, left and top.
sx::kiosk::Placement PlacementOf(const vcl::TForm& form);
// One activation of a kiosk window: the placement its stored state and the
// window's rule give (sx::kiosk::ApplyPlacement) is set on the form.
void PlaceKioskWindow(vcl::TForm& form, int slot, bool firstActivation, sx::kiosk::Placement& own,
                      sx::kiosk::PositionRule rule);

} // namespace kiosk_forms
