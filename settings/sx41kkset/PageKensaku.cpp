/*
 * Builds a page of three lists, two columns of check boxes and a set of preset links, and moves
 * values between those controls and the model. Read loads the model and shows it; Save collects
 * the controls and then writes. The standard and preset commands collect, alter the model, show it
 * again and mark the page changed. While controls are being filled, m_filling or the host's
 * loading state stops the change handlers from marking anything. Build has to come first, because
 * the other steps dereference control pointers that are null until then.
 */
#include "PageKensaku.h"

#include "KksetPageHost.h"
#include "common/forms/PageBuild.h"
#include "settings/sx41kkset/FieldHints.h"
#include "vcl/Vcl.h"

namespace {

constexpr int kIndexLeft = 24;
constexpr int kFullTextLeft = 250;
constexpr int kPresetLeft = 476;
constexpr int kSwitchTop = 112;
// Nine rows are in use: row 8 sits at 112 + 8 * 26 = 320, above the explanation label at 352. A
// tenth row would start at 346 and run into that label.
constexpr int kSwitchStep = 26;

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                       int width = 200)
{
    return sx::forms::MakeLabel(parent, name, caption, left, top, width);
}

vcl::TLabel* MakeLink(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                      int width = 240)
{
    return sx::forms::MakeLink(parent, name, caption, left, top, width);
}

// Takes a row number instead of a top position, so boxes with the same row line up across both
// columns. Row 3, for example, lies at 112 + 3 * 26 = 190.
vcl::TCheckBox* MakeBox(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int row)
{
    return sx::forms::MakeBox(parent, name, caption, left, kSwitchTop + row * kSwitchStep, 200);
}

// N is deduced from the item table, so tables of different lengths share this helper. The style
// decides how the value is handled later: csDropDown accepts typed text, so ShowModel and
// CollectModel use the text; csDropDownList allows only listed items, so they use the index.
template <std::size_t N>
vcl::TComboBox* MakeList(vcl::TWinControl* parent, const char16_t* name, const std::array<const char16_t*, N>& items,
                         vcl::TComboBoxStyle style, int left, int top)
{
    auto* list = new vcl::TComboBox(parent, name);
    list->SetStyle(style);
    list->SetBounds(left, top, 170, 24);
    for (const char16_t* item : items)
        list->Items().Add(item);
    return list;
}

} // namespace

TKensakuPage::TKensakuPage(KksetPageHost* host) : m_host(host) {}

// Either flag is enough: m_filling covers this page's own ShowModel, and the host's covers loading
// it controls itself.
bool TKensakuPage::Filling() const
{
    return m_filling || m_host->Loading();
}

// The values must follow the field order of Column, where kana comes last although its box is in
// row 4 on screen. All fields have the same type, so a swapped pair would compile and silently
// exchange two settings.
TKensakuPage::Column TKensakuPage::IndexColumn() const
{
    return {CBruigo, CBauto, CBtango, CBmono, CBkanatango_zisyo, CBhukugou_zisyo, CBtankanji_zisyo, CBkana};
}

// CBzenKobetu is not part of the column, since the index column has no counterpart for it;
// ShowModel and CollectModel carry it separately.
TKensakuPage::Column TKensakuPage::FullTextColumn() const
{
    return {CBruigo2, CBauto2, CBtango2, CBmono2, CBkanatango_zisyo2, CBhukugou_zisyo2, CBtankanji_zisyo2, CBkana2};
}

// The hint is looked up by the control's name, so a renamed control also needs its entry in the
// hint table renamed. The lambda keeps this page's address, so the page must still exist whenever
// the mouse enters the control.
void TKensakuPage::Hinted(vcl::TControl* control)
{
    control->SetHint(sx::StatusBarHint(control->Name()));
    control->OnMouseEnter = [this](vcl::TObject* s) { CBmaxhitnumMouseEnter(s); };
}

void TKensakuPage::Build(vcl::TTabSheet* sheet)
{
    // The background: the mouse entering it empties the explanation.
    Panel8 = new vcl::TPanel(sheet, u"Panel8");
    Panel8->SetAlign(vcl::alClient);
    Panel8->SetBevelOuter(vcl::bvNone);
    Panel8->OnMouseEnter = [this](vcl::TObject* s) { Panel8MouseEnter(s); };

    MakeLabel(Panel8, u"Lmaxhitnum", u"最大検索数", kIndexLeft, 16, 90);
    CBmaxhitnum = MakeList(Panel8, u"CBmaxhitnum", sx::MaxHitItems(), vcl::csDropDown, kIndexLeft, 34);
    MakeLabel(Panel8, u"Littido", u"一致度制限", kIndexLeft + 190, 16, 90);
    CBittido = MakeList(Panel8, u"CBittido", sx::MatchItems(), vcl::csDropDown, kIndexLeft + 190, 34);
    MakeLabel(Panel8, u"Lkidoumode", u"起動時のモード", kIndexLeft + 380, 16, 110);
    CBkidoumode = MakeList(Panel8, u"CBkidoumode", sx::StartModeItems(), vcl::csDropDownList, kIndexLeft + 380, 34);
    // The handlers are attached only after MakeList has added the items, so filling the lists here
    // cannot reach them.
    for (vcl::TComboBox* list : {CBmaxhitnum, CBittido, CBkidoumode}) {
        list->OnChange = [this](vcl::TObject* s) { CBmaxhitnumChange(s); };
        Hinted(list);
    }

    LsetdefalutKensaku = MakeLink(Panel8, u"LsetdefalutKensaku", u"標準設定に戻す", 620, 12, 100);
    LsetdefalutKensaku->OnClick = [this](vcl::TObject* s) { LsetdefalutKensakuClick(s); };

    MakeLabel(Panel8, u"Lindexhead", u"＜インデックス検索の設定＞", kIndexLeft, 84);
    MakeLabel(Panel8, u"Lzenhead", u"＜全文検索の設定＞", kFullTextLeft, 84);

    CBruigo = MakeBox(Panel8, u"CBruigo", u"類語検索", kIndexLeft, 0);
    CBauto = MakeBox(Panel8, u"CBauto", u"自動区切り", kIndexLeft, 1);
    CBtango = MakeBox(Panel8, u"CBtango", u"単語区切り", kIndexLeft, 2);
    CBmono = MakeBox(Panel8, u"CBmono", u"１語の検索キー", kIndexLeft, 3);
    CBkana = MakeBox(Panel8, u"CBkana", u"カナ拡張検索", kIndexLeft, 4);
    CBkanatango_zisyo = MakeBox(Panel8, u"CBkanatango_zisyo", u"かな･単語辞書", kIndexLeft, 5);
    CBhukugou_zisyo = MakeBox(Panel8, u"CBhukugou_zisyo", u"複合語辞書", kIndexLeft, 6);
    CBtankanji_zisyo = MakeBox(Panel8, u"CBtankanji_zisyo", u"単漢字辞書", kIndexLeft, 7);

    CBruigo2 = MakeBox(Panel8, u"CBruigo2", u"類語検索", kFullTextLeft, 0);
    CBauto2 = MakeBox(Panel8, u"CBauto2", u"自動区切り", kFullTextLeft, 1);
    CBtango2 = MakeBox(Panel8, u"CBtango2", u"単語区切り", kFullTextLeft, 2);
    CBmono2 = MakeBox(Panel8, u"CBmono2", u"１語の検索キー", kFullTextLeft, 3);
    CBkana2 = MakeBox(Panel8, u"CBkana2", u"カナ拡張検索", kFullTextLeft, 4);
    CBkanatango_zisyo2 = MakeBox(Panel8, u"CBkanatango_zisyo2", u"かな･単語辞書", kFullTextLeft, 5);
    CBhukugou_zisyo2 = MakeBox(Panel8, u"CBhukugou_zisyo2", u"複合語辞書", kFullTextLeft, 6);
    CBtankanji_zisyo2 = MakeBox(Panel8, u"CBtankanji_zisyo2", u"単漢字辞書", kFullTextLeft, 7);
    CBzenKobetu = MakeBox(Panel8, u"CBzenKobetu", u"個別館も検索", kFullTextLeft, 8);

    // Must follow the creation of the boxes: the column copies the pointers as they are now, and
    // an earlier call would copy nulls.
    const Column index = IndexColumn();
    for (vcl::TCheckBox* box : {index.ruigo, index.autoSplit, index.tango, index.mono, index.kana, index.kanaTango,
                                index.hukugou, index.tankanji}) {
        box->OnClick = [this](vcl::TObject* s) { CBruigoClick(s); };
        Hinted(box);
    }
    const Column fullText = FullTextColumn();
    for (vcl::TCheckBox* box : {fullText.ruigo, fullText.autoSplit, fullText.tango, fullText.mono, fullText.kana,
                                fullText.kanaTango, fullText.hukugou, fullText.tankanji, CBzenKobetu}) {
        box->OnClick = [this](vcl::TObject* s) { CBruigo2Click(s); };
        Hinted(box);
    }

    // Preset links: the index column's above, the full-text column's below.
    const char16_t* captions[] = {u"自動区切りで検索（標準）", u"最も単純に検索する", u"検索幅を広げ最大限の検索を行う",
                                  u"区切り記号のみで分割"};
    // Addresses of the members, so the loop can store each new link in its named field. These
    // arrays and the captions run in parallel: i = 2 gives LsetInMax at 108 + 48 = 156 and
    // LsetZenMax at 244 + 48 = 292, with the same caption. Reordering one array means reordering
    // them all.
    vcl::TLabel** indexLinks[] = {&LsetInNormal, &LsetInTan, &LsetInMax, &LsetInKugiri};
    vcl::TLabel** zenLinks[] = {&LsetZenNormal, &LsetZenTan, &LsetZenMax, &LsetZenKugiri};
    const char16_t* indexNames[] = {u"LsetInNormal", u"LsetInTan", u"LsetInMax", u"LsetInKugiri"};
    const char16_t* zenNames[] = {u"LsetZenNormal", u"LsetZenTan", u"LsetZenMax", u"LsetZenKugiri"};
    MakeLabel(Panel8, u"Lpresetin", u"＜インデックス検索の設定＞", kPresetLeft, 84);
    MakeLabel(Panel8, u"Lpresetzen", u"＜全文検索の設定＞", kPresetLeft, 220);
    for (int i = 0; i < 4; ++i) {
        *indexLinks[i] = MakeLink(Panel8, indexNames[i], captions[i], kPresetLeft + 12, 108 + i * 24);
        *zenLinks[i] = MakeLink(Panel8, zenNames[i], captions[i], kPresetLeft + 12, 244 + i * 24);
        for (vcl::TLabel* link : {*indexLinks[i], *zenLinks[i]}) {
            // One handler serves all eight links and tells them apart by control name, so the
            // names above have to match what SearchPresetOfLink recognises. A link with an unknown
            // name would do nothing when clicked.
            link->OnClick = [this](vcl::TObject* s) { LsetPresetClick(s); };
            Hinted(link);
        }
    }

    Lkensaku_exp = new vcl::TLabel(Panel8, u"Lkensaku_exp");
    Lkensaku_exp->SetAutoSize(false);
    Lkensaku_exp->SetWordWrap(true);
    // A transparent label would not paint its white background.
    Lkensaku_exp->SetTransparent(false);
    Lkensaku_exp->SetColor(vcl::clWhite);
    Lkensaku_exp->SetBounds(kIndexLeft, 352, 700, 60);
    // The starting text comes from the hint table; if no entry names this label, its caption is
    // left alone.
    for (const sx::HintLabel& label : sx::HintLabels())
        if (UnicodeStringView(label.label) == u"Lkensaku_exp")
            Lkensaku_exp->SetCaption(label.startText);
}

// Setting Checked fires OnClick in VCL when the value changes, so callers raise m_filling first.
void TKensakuPage::ShowSwitches(const Column& column, const sx::SearchSwitches& switches)
{
    column.ruigo->SetChecked(switches.ruigo);
    column.autoSplit->SetChecked(switches.autoSplit);
    column.tango->SetChecked(switches.tango);
    column.mono->SetChecked(switches.mono);
    column.kanaTango->SetChecked(switches.kanaTango);
    column.hukugou->SetChecked(switches.hukugou);
    column.tankanji->SetChecked(switches.tankanji);
    column.kana->SetChecked(switches.kana);
}

sx::SearchSwitches TKensakuPage::CollectSwitches(const Column& column)
{
    sx::SearchSwitches switches;
    switches.ruigo = column.ruigo->Checked();
    switches.autoSplit = column.autoSplit->Checked();
    switches.tango = column.tango->Checked();
    switches.mono = column.mono->Checked();
    switches.kanaTango = column.kanaTango->Checked();
    switches.hukugou = column.hukugou->Checked();
    switches.tankanji = column.tankanji->Checked();
    switches.kana = column.kana->Checked();
    return switches;
}

void TKensakuPage::ShowModel()
{
    // Raised before the first setter and lowered after the last one; a setter placed outside this
    // span could mark the page changed though nobody edited it.
    m_filling = true;
    CBmaxhitnum->SetText(model.maxHitText);
    CBittido->SetText(model.matchText);
    const int mode = model.startMode;
    // A mode outside the list shows as no selection: with three items, 0 to 2 are selected, while
    // 3 or -5 gives -1. A later CollectModel then stores that -1 in the model in place of the
    // earlier number.
    CBkidoumode->SetItemIndex(mode >= 0 && mode < CBkidoumode->Items().Count() ? mode : -1);
    ShowSwitches(IndexColumn(), model.index);
    ShowSwitches(FullTextColumn(), model.fullText);
    CBzenKobetu->SetChecked(model.zenKobetu);
    m_filling = false;
}

// Copies the controls as they stand, without checking ranges or typed text, and overwrites the
// matching model values.
void TKensakuPage::CollectModel()
{
    model.maxHitText = CBmaxhitnum->Text();
    model.matchText = CBittido->Text();
    model.startMode = CBkidoumode->ItemIndex();
    model.index = CollectSwitches(IndexColumn());
    model.fullText = CollectSwitches(FullTextColumn());
    model.zenKobetu = CBzenKobetu->Checked();
}

// The page is redrawn whatever the result is, so the controls match the model even after a failed
// read; the caller gets the code unchanged.
int TKensakuPage::Read()
{
    const int result = sx::ReadSearchTerminalEnv(model);
    ShowModel();
    return result;
}

int TKensakuPage::Save()
{
    CollectModel();
    return sx::WriteSearchTerminalEnv(model);
}

void TKensakuPage::SetStandard()
{
    // Collect first: ShowModel below rewrites every control from the model, so unsaved edits that
    // the standard values do not replace would otherwise be lost.
    CollectModel();
    sx::SetSearchTerminalStandard(model, m_host->State());
    ShowModel();
    m_host->MarkChanged();
}

// Follows the same order as SetStandard. MarkChanged is called directly because the click handlers
// stay silent while ShowModel ticks the boxes.
void TKensakuPage::ApplyPreset(sx::SearchColumn column, sx::SearchPreset preset)
{
    CollectModel();
    sx::ApplySearchPreset(model, m_host->State(), column, preset);
    ShowModel();
    m_host->MarkChanged();
}

void TKensakuPage::CBmaxhitnumChange(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TKensakuPage::CBruigoClick(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TKensakuPage::CBruigo2Click(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TKensakuPage::LsetdefalutKensakuClick(vcl::TObject*)
{
    SetStandard();
}

void TKensakuPage::LsetPresetClick(vcl::TObject* sender)
{
    // Both stay uninitialised until the lookup succeeds, so they may be used only inside the if.
    sx::SearchColumn column;
    sx::SearchPreset preset;
    if (sx::SearchPresetOfLink(static_cast<vcl::TComponent*>(sender)->Name(), column, preset))
        ApplyPreset(column, preset);
}

// Shared by the hinted controls and, through Panel8MouseEnter, the background. The label check
// skips texts meant for another explanation label; the host is given the name in either case.
void TKensakuPage::CBmaxhitnumMouseEnter(vcl::TObject* sender)
{
    const UnicodeString& name = static_cast<vcl::TComponent*>(sender)->Name();
    if (const auto change = sx::MouseEnterHint(name); change && UnicodeStringView(change->label) == u"Lkensaku_exp")
        Lkensaku_exp->SetCaption(change->text);
    m_host->ShowHint(name);
}

// The panel takes the same route under its own name, so what replaces the explanation depends on
// the hint table's entry for it.
void TKensakuPage::Panel8MouseEnter(vcl::TObject* sender)
{
    CBmaxhitnumMouseEnter(sender);
}
