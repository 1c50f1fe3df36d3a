#pragma once
// The few kinds of control the pages of a window lay out, built one way.
#include <vector>
#include "platform/UnicodeString.h"
#include "vcl/StdCtrls.h"

namespace vcl {
class TPanel;
class TMenu;
class TMenuItem;
} // namespace vcl

namespace sx::forms {

// Any control of the layer at its bounds.
template <class T>
T* MakeControl(vcl::TWinControl* parent, UnicodeStringView name, int left, int top, int width, int height)
{
    auto* control = new T(parent, name);
    control->SetBounds(left, top, width, height);
    return control;
}

// A label; width 0 lets it size itself to its caption.
vcl::TLabel* MakeLabel(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                       int width = 0);
// A label that reads as a link: blue, underlined, the hand cursor.
vcl::TLabel* MakeLink(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                      int width = 0);
vcl::TCheckBox* MakeBox(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                        int width);
// A label of a fixed box that does not follow its caption's size.
vcl::TLabel* MakeLabel(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                       int width, int height);
vcl::TButton* MakeButton(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                         int width, int height);
vcl::TEdit* MakeEdit(vcl::TWinControl* parent, UnicodeStringView name, int left, int top, int width);
// A panel without a caption of its own.
vcl::TPanel* MakePanel(vcl::TWinControl* parent, UnicodeStringView name, int left, int top, int width, int height);
// For a window shown again after every event: each sets only what differs,
// so an unchanged control is neither repainted nor runs its OnChange.
void ShowText(vcl::TEdit* edit, UnicodeStringView text);
void ShowCaption(vcl::TLabel* label, UnicodeStringView caption);
void ShowVisible(vcl::TControl* control, bool visible);
void ShowEnabled(vcl::TControl* control, bool enabled);

// A menu item under `parent`, or a top item of `menu`; `key` a virtual key
// (VK_F1 ...) as its short cut without shift, 0 for none.
vcl::TMenuItem* MakeMenuItem(vcl::TMenuItem* parent, UnicodeStringView name, UnicodeStringView caption,
                             unsigned short key = 0);
vcl::TMenuItem* MakeMenuItem(vcl::TMenu* menu, UnicodeStringView name, UnicodeStringView caption,
                             unsigned short key = 0);
vcl::TComboBox* MakeList(vcl::TWinControl* parent, UnicodeStringView name, const std::vector<UnicodeString>& items,
                         int left, int top, int width, vcl::TComboBoxStyle style = vcl::csDropDownList);

} // namespace sx::forms
