/*
 * Finds the two panel items of the menu bar by caption, or makes them, and gives them handlers
 * that ask the form for its parts only at the click.
 */
#include "PanelMenus.h"

#include "LayoutEditPart.h"
#include "MainForm.h"
#include "TerminalPanelPart.h"
#include "common/forms/PageBuild.h"

namespace {

using sx::forms::MakeMenuItem;

constexpr const char16_t* kPresetCaptions[] = {u"高校標準（会員校）", u"高校標準（非会員校）", u"小中学校標準（会員校）",
                                               u"小中学校（非会員校）", u"初期状態に戻す"};

} // namespace

void AttachPanelMenus(TMainForm& form)
{
    vcl::TMainMenu* bar = form.Menu();
    if (!bar)
        bar = new vcl::TMainMenu(&form, u"MainMenu1");
    vcl::TMenuItem* menu = bar->Items().Find(u"メニュー");
    if (!menu)
        menu = MakeMenuItem(bar, u"Nmenu", u"メニュー");
    vcl::TMenuItem* terminal = menu->Find(u"スタートメニューの端末設定");
    if (!terminal)
        terminal = MakeMenuItem(menu, u"Ntanmatu", u"スタートメニューの端末設定");
    vcl::TMenuItem* presets = menu->Find(u"メニュー割付のプリセット選択");
    if (!presets)
        presets = MakeMenuItem(menu, u"Npreset", u"メニュー割付のプリセット選択");

    terminal->OnClick = [&form](vcl::TObject* s) { form.TerminalPanel().N6Click(s); };
    // Presets that are already there are kept, so a second call adds no duplicates.
    if (presets->Count() > 0)
        return;
    for (int n = 1; n <= 5; ++n) {
        // For n = 3 the item is N18 with the third caption and tag 3; the tag lets the one shared
        // handler tell the presets apart.
        vcl::TMenuItem* item =
            MakeMenuItem(presets, u"N" + plat::IntToStr(15 + n), kPresetCaptions[n - 1]);
        item->SetTag(n);
        item->OnClick = [&form](vcl::TObject* s) { form.LayoutEdit().N16Click(s); };
    }
}
