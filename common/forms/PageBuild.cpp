/*
 * Builds a page's controls in code and refreshes them later. Each maker creates a control under
 * its parent and name, sets its caption, bounds or items, and returns the raw pointer for the
 * caller to wire up; nothing here deletes a control or attaches a handler. MakeLink adds its look
 * to what the first MakeLabel returns, and both menu item makers end in Captioned. The Show
 * functions read the present state first and write only on a difference, so a window may call them
 * after each event.
 */
#include "common/forms/PageBuild.h"

#include "vcl/Vcl.h"

namespace sx::forms {

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                       int width)
{
    auto* label = new vcl::TLabel(parent, name);
    label->SetCaption(caption);
    // A width of 0 or less sets only the place and leaves the size to the label; SetBounds with
    // that width would squeeze it to nothing. A positive width comes with a fixed height of 16.
    if (width > 0) {
        label->SetBounds(left, top, width, 16);
    } else {
        label->SetLeft(left);
        label->SetTop(top);
    }
    return label;
}

// Chosen over the maker above by its seventh argument, the height; a call that stops at the width
// gets the other one.
vcl::TLabel* MakeLabel(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                       int width, int height)
{
    auto* label = new vcl::TLabel(parent, name);
    label->SetCaption(caption);
    // Sizing to the caption goes off before the bounds are set, so that the label keeps the given
    // box even when a later caption is longer or shorter.
    label->SetAutoSize(false);
    label->SetBounds(left, top, width, height);
    return label;
}

vcl::TButton* MakeButton(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                         int width, int height)
{
    auto* button = new vcl::TButton(parent, name);
    button->SetCaption(caption);
    button->SetBounds(left, top, width, height);
    return button;
}

// The height is fixed at 24, the same as MakeList's, so edits and lists line up in a row; a check
// box is 20 high.
vcl::TEdit* MakeEdit(vcl::TWinControl* parent, UnicodeStringView name, int left, int top, int width)
{
    auto* edit = new vcl::TEdit(parent, name);
    edit->SetBounds(left, top, width, 24);
    return edit;
}

vcl::TPanel* MakePanel(vcl::TWinControl* parent, UnicodeStringView name, int left, int top, int width, int height)
{
    auto* panel = new vcl::TPanel(parent, name);
    panel->SetBounds(left, top, width, height);
    panel->SetCaption(u"");
    return panel;
}

vcl::TLabel* MakeLink(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                      int width)
{
    // The width is passed on as it is, so 0 still gives a link that sizes itself to its caption.
    vcl::TLabel* link = MakeLabel(parent, name, caption, left, top, width);
    link->SetCursor(vcl::crHandPoint);
    link->Font().SetColor(vcl::clBlue);
    link->Font().SetStyle({vcl::fsUnderline});
    return link;
}

vcl::TCheckBox* MakeBox(vcl::TWinControl* parent, UnicodeStringView name, UnicodeStringView caption, int left, int top,
                        int width)
{
    auto* box = new vcl::TCheckBox(parent, name);
    box->SetCaption(caption);
    box->SetBounds(left, top, width, 20);
    return box;
}

void ShowText(vcl::TEdit* edit, UnicodeStringView text)
{
    if (edit->Text() != text)
        edit->SetText(text);
}

void ShowCaption(vcl::TLabel* label, UnicodeStringView caption)
{
    if (label->Caption() != caption)
        label->SetCaption(caption);
}

void ShowVisible(vcl::TControl* control, bool visible)
{
    if (control->Visible() != visible)
        control->SetVisible(visible);
}

void ShowEnabled(vcl::TControl* control, bool enabled)
{
    if (control->Enabled() != enabled)
        control->SetEnabled(enabled);
}

namespace {

// The common end of both MakeMenuItem overloads, which differ only in the constructor their
// parent's type selects.
vcl::TMenuItem* Captioned(vcl::TMenuItem* item, UnicodeStringView caption, unsigned short key)
{
    item->SetCaption(caption);
    // The empty shift set makes the key work alone; for key 0 no short cut is set at all.
    if (key != 0)
        item->SetShortCut(vcl::ShortCut(key, {}));
    return item;
}

} // namespace

vcl::TMenuItem* MakeMenuItem(vcl::TMenuItem* parent, UnicodeStringView name, UnicodeStringView caption,
                             unsigned short key)
{
    return Captioned(new vcl::TMenuItem(parent, name), caption, key);
}

vcl::TMenuItem* MakeMenuItem(vcl::TMenu* menu, UnicodeStringView name, UnicodeStringView caption, unsigned short key)
{
    return Captioned(new vcl::TMenuItem(menu, name), caption, key);
}

// Items are added in the vector's order, duplicates included, and none is selected here: the
// caller picks the first choice.
vcl::TComboBox* MakeList(vcl::TWinControl* parent, UnicodeStringView name, const std::vector<UnicodeString>& items,
                         int left, int top, int width, vcl::TComboBoxStyle style)
{
    auto* list = new vcl::TComboBox(parent, name);
    list->SetStyle(style);
    list->SetBounds(left, top, width, 24);
    for (const UnicodeString& item : items)
        list->Items().Add(item);
    return list;
}

} // namespace sx::forms
