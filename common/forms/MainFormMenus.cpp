/*
 * Builds the window-placement submenu and the class display radio group, and wires their clicks to
 * the caller's handlers. The returned structs hold plain pointers to the items, so they are of use
 * only as long as the menu's items exist.
 */
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace sx::forms {

WindowAtStartItems MakeWindowAtStartMenu(vcl::TMenuItem* parent, const WindowAtStartNames& names, MenuClick onOriginal,
                                         MenuClick onSave)
{
    WindowAtStartItems items;
    items.group = MakeMenuItem(parent, names.group, u"起動時のウィンドウ表示");
    items.original = MakeMenuItem(items.group, names.original, u"オリジナルに戻す");
    items.save = MakeMenuItem(items.group, names.save, u"終了時の状態を保存");
    if (onOriginal)
        items.original->OnClick = std::move(onOriginal);
    if (onSave)
        items.save->OnClick = std::move(onSave);
    return items;
}

void BackToOriginalItemClick(vcl::TForm& form, WindowPlacement& placement, vcl::TMenuItem& saveItem)
{
    // WindowPlacement knows no forms: it changes this copy, and SetBounds then moves the real
    // window in one step.
    WindowRect rect{form.Left(), form.Top(), form.Width(), form.Height()};
    placement.BackToOriginal(rect);
    form.SetBounds(rect.left, rect.top, rect.width, rect.height);
    saveItem.SetChecked(false);
}

void ClassDisplayItems::Mark(int mode) const
{
    // Modes -1 and 3 both mark item 0, so a stored mode may be passed unchecked.
    const int index = mode >= 0 && mode < 3 ? mode : 0;
    for (int i = 0; i < 3; ++i)
        modes[i]->SetChecked(i == index);
}

ClassDisplayItems MakeClassDisplayMenu(vcl::TMenuItem* parent, const ClassDisplayNames& names,
                                       const ClassDisplayCaptions& captions, std::function<void(int mode)> choose,
                                       std::function<void()> save)
{
    ClassDisplayItems items;
    items.group = MakeMenuItem(parent, names.group, u"生徒の組表示");
    for (int i = 0; i < 3; ++i) {
        vcl::TMenuItem* item = MakeMenuItem(items.group, names.modes[i], captions.modes[i]);
        item->SetRadioItem(true);
        // The shared group index makes the three items exclude one another.
        item->SetGroupIndex(1);
        items.modes[i] = item;
    }
    // Only a starting mark, set without calling `choose`; a window with a saved mode calls Mark
    // afterwards.
    items.modes[0]->SetChecked(true);
    if (!names.separator.empty())
        items.separator = MakeMenuItem(items.group, names.separator, u"-");
    items.save = MakeMenuItem(items.group, names.save, captions.save);

    // The handlers outlive this function, so they capture a copy of the item pointers and not the
    // local `items`.
    const ClassDisplayItems marked = items;
    for (int i = 0; i < 3; ++i) {
        items.modes[i]->OnClick = [marked, i, choose](vcl::TObject*) {
            // Marked first, so `choose` already finds the new item checked.
            marked.Mark(i);
            if (choose)
                choose(i);
        };
    }
    // `save` has a single handler and can be moved, while `choose` is copied into three.
    items.save->OnClick = [save = std::move(save)](vcl::TObject*) {
        if (save)
            save();
    };
    return items;
}

} // namespace sx::forms
