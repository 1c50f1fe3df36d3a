/*
 * Reaches a form's captions by control name and puts a kiosk window where its stored state and
 * position rule want it. Reading and writing look the control up in the same way, and an empty
 * name stands for the form itself.
 */
#include "FormKit.h"

namespace kiosk_forms {

bool SetCaptionOf(vcl::TForm& form, UnicodeStringView name, UnicodeStringView caption)
{
    if (name.empty()) {
        form.SetCaption(caption);
        return true;
    }
    vcl::TComponent* c = form.FindComponent(name);
    if (auto* label = dynamic_cast<vcl::TLabel*>(c))
        label->SetCaption(caption);
    else if (auto* button = dynamic_cast<vcl::TButton*>(c))
        button->SetCaption(caption);
    else if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(c))
        sheet->SetCaption(caption);
    else
        return false;
    return true;
}

UnicodeString CaptionOf(vcl::TForm& form, UnicodeStringView name)
{
    if (name.empty())
        return form.Caption();
    vcl::TComponent* c = form.FindComponent(name);
    if (auto* label = dynamic_cast<vcl::TLabel*>(c))
        return label->Caption();
    if (auto* button = dynamic_cast<vcl::TButton*>(c))
        return button->Caption();
    if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(c))
        return sheet->Caption();
    // An unknown name and a control of another kind both give an empty string, which a caller
    // can't tell from a caption that is empty.
    return {};
}

sx::kiosk::Placement PlacementOf(const vcl::TForm& form)
{
    return {form.Width(), form.Height(), form.Left(), form.Top()};
}

void PlaceKioskWindow(vcl::TForm& form, int slot, bool firstActivation, sx::kiosk::Placement& own,
                      sx::kiosk::PositionRule rule)
{
    const sx::kiosk::Placement current = PlacementOf(form);
    const sx::kiosk::Placement placed = sx::kiosk::ApplyPlacement(slot, current, firstActivation, own, rule);
    // SetBounds runs only when the placement differs, so an unchanged window is neither moved nor
    // resized.
    if (!(placed == current))
        form.SetBounds(placed.left, placed.top, placed.width, placed.height);
}

} // namespace kiosk_forms
