/*
 * Runs a settings tab of check boxes and two drop-down lists that edit one model struct. Build has
 * to come first, since the other methods use the control pointers it sets. Read loads the model
 * from its store and ShowModel puts it on the controls; Save goes the other way through
 * CollectModel. Between those calls the model can lag behind the screen. User edits reach the host
 * only as a changed mark, which is held back while the page or the host is filling controls.
 */
#include "PageZousyo.h"

#include "KksetPageHost.h"
#include "settings/sx41kkset/DefaultsAndPresets.h"
#include "settings/sx41kkset/FieldHints.h"
#include "vcl/Vcl.h"

namespace {

constexpr int kTitleLeft = 24;
constexpr int kBoxLeft = 250;
constexpr int kFirstRow = 44;
constexpr int kRowStep = 32;

// Row 0 starts at 44 and each further row lies 32 lower, so row 10, the last one Build uses,
// starts at 44 + 320 = 364.
int RowTop(int row)
{
    return kFirstRow + row * kRowStep;
}

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top)
{
    auto* label = new vcl::TLabel(parent, name);
    label->SetCaption(caption);
    label->SetBounds(left, top, 210, 16);
    return label;
}

vcl::TCheckBox* MakeBox(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                        int width = 240)
{
    auto* box = new vcl::TCheckBox(parent, name);
    box->SetCaption(caption);
    box->SetBounds(left, top, width, 20);
    return box;
}

template <std::size_t N>
vcl::TComboBox* MakeList(vcl::TWinControl* parent, const char16_t* name, const std::array<const char16_t*, N>& items,
                         int left, int top)
{
    auto* list = new vcl::TComboBox(parent, name);
    list->SetStyle(vcl::csDropDownList);
    list->SetBounds(left, top, 260, 24);
    for (const char16_t* item : items)
        list->Items().Add(item);
    return list;
}

// An index the list does not have becomes -1, which a combo box shows as no selection: with 4
// items, 3 stays 3 and 4 gives -1. The items must be in the list before this is asked.
int InRange(int index, const vcl::TComboBox* list)
{
    return index >= 0 && index < list->Items().Count() ? index : -1;
}

} // namespace

TZousyoPage::TZousyoPage(KksetPageHost* host) : m_host(host) {}

// Two sources count as filling: this page's own ShowModel and a load run by the host. Either one
// keeps control events from being taken for user edits.
bool TZousyoPage::Filling() const
{
    return m_filling || m_host->Loading();
}

// The control's name is the key for both the static hint and the mouse-enter hint, so renaming a
// control in Build changes what is looked up. The handler holds this page's pointer, so the page
// must outlive its controls.
void TZousyoPage::BindHint(vcl::TControl* control)
{
    control->SetHint(sx::StatusBarHint(control->Name()));
    control->OnMouseEnter = [this](vcl::TObject* sender) {
        m_host->ShowHint(static_cast<vcl::TComponent*>(sender)->Name());
    };
}

void TZousyoPage::Build(vcl::TTabSheet* sheet)
{
    LsetdefaultZousyo = new vcl::TLabel(sheet, u"LsetdefaultZousyo");
    LsetdefaultZousyo->SetCaption(u"標準設定に戻す");
    LsetdefaultZousyo->SetBounds(620, 12, 100, 16);
    LsetdefaultZousyo->SetCursor(vcl::crHandPoint);
    LsetdefaultZousyo->Font().SetColor(vcl::clBlue);
    LsetdefaultZousyo->Font().SetStyle({vcl::fsUnderline});

    const char16_t* titles[] = {u"1.個別館データのロード", u"2.NDL-OPACの検索",         u"3.学校番号の検査",
                                u"4.新着データの追加",     u"5.個別館未入力の警告",     u"6.個別館未入力自動補完",
                                u"7.フリガナの自動入力",   u"8.分類番号の置換",         u"9.WEB取得のデータ範囲",
                                u"10.図書記号の自動取得",  u"11.上書き修正モードの確認"};
    // The title index is also the row, so the order of titles must match the RowTop numbers given
    // to the controls below, and the bound 11 must follow the array's length.
    for (int i = 0; i < 11; ++i) {
        const UnicodeString name = u"Lzousyo" + plat::IntToStr(i + 1);
        MakeLabel(sheet, name.c_str(), titles[i], kTitleLeft, RowTop(i) + 2);
    }

    CBautokobetuload = MakeBox(sheet, u"CBautokobetuload", u"個別館書誌を常にロード", kBoxLeft, RowTop(0));
    CBndlkensaku = MakeBox(sheet, u"CBndlkensaku", u"NDL-OPACを検索する", kBoxLeft, RowTop(1));
    CBschool = MakeBox(sheet, u"CBschool", u"学校番号を検査する", kBoxLeft, RowTop(2));
    CBsintyaku = MakeBox(sheet, u"CBsintyaku", u"新着データを追加する", kBoxLeft, RowTop(3));
    CBkobetukanch = MakeBox(sheet, u"CBkobetukanch", u"個別館データ未入力を検査する", kBoxLeft, RowTop(4));
    CBkobetuhokan = MakeBox(sheet, u"CBkobetuhokan", u"基本的な個別館データの", kBoxLeft, RowTop(5));
    // The box's caption goes on in a second line.
    MakeLabel(sheet, u"Lkobetuhokan2", u"未入力を補完する", kBoxLeft + 18, RowTop(5) + 18);
    CBhurigana = MakeBox(sheet, u"CBhurigana", u"ふりがなの自動入力", kBoxLeft, RowTop(6));
    CBbunE = MakeBox(sheet, u"CBbunE", u"Ｅ→726.6", kBoxLeft, RowTop(7), 100);
    CBbunC = MakeBox(sheet, u"CBbunC", u"Ｃ→726.1", kBoxLeft + 110, RowTop(7), 100);
    CBbunK = MakeBox(sheet, u"CBbunK", u"Ｋ→K+分類", kBoxLeft + 220, RowTop(7), 110);
    // This box is left out of the handler loop below and of ShowModel and CollectModel, so it
    // needs no hint or change mark.
    CBbunK->SetVisible(false);
    CBwebdatahani = MakeList(sheet, u"CBwebdatahani", sx::WebDataRangeItems(), kBoxLeft, RowTop(8));
    // Disabled until ShowModel applies the model's own enabled flag.
    CBwebdatahani->SetEnabled(false);
    CBtosyoauto = MakeList(sheet, u"CBtosyoauto", sx::BookMarkItems(), kBoxLeft, RowTop(9));
    CBchuwagaki = MakeBox(sheet, u"CBchuwagaki", u"確認する", kBoxLeft, RowTop(10));

    // One lambda serves check boxes and lists alike, because the handler behind it ignores the
    // sender and only marks the page as changed.
    auto click = [this](vcl::TObject* s) { CBautokobetuloadClick(s); };
    for (vcl::TCheckBox* box : {CBautokobetuload, CBndlkensaku, CBschool, CBsintyaku, CBkobetukanch, CBkobetuhokan,
                                CBhurigana, CBbunE, CBbunC, CBchuwagaki}) {
        box->OnClick = click;
        BindHint(box);
    }
    for (vcl::TComboBox* list : {CBwebdatahani, CBtosyoauto}) {
        list->OnChange = click;
        BindHint(list);
    }
    LsetdefaultZousyo->OnClick = [this](vcl::TObject* s) { LsetdefaultZousyoClick(s); };
}

void TZousyoPage::ShowModel()
{
    // Setting a control from code can fire its change handler; the flag keeps that from marking
    // the settings as changed. It must stay set until the last control is filled.
    m_filling = true;
    CBautokobetuload->SetChecked(model.autoKobetuLoad);
    CBndlkensaku->SetChecked(model.ndlKensaku);
    CBschool->SetChecked(model.school);
    CBsintyaku->SetChecked(model.sintyaku);
    CBkobetukanch->SetChecked(model.kobetuKanch);
    CBkobetuhokan->SetChecked(model.kobetuHokan);
    CBhurigana->SetChecked(model.hurigana);
    CBbunE->SetChecked(model.bunE);
    CBbunC->SetChecked(model.bunC);
    CBwebdatahani->SetItemIndex(InRange(model.webDataRange, CBwebdatahani));
    CBwebdatahani->SetEnabled(model.webDataRangeEnabled);
    CBtosyoauto->SetItemIndex(InRange(model.bookMark, CBtosyoauto));
    CBchuwagaki->SetChecked(model.chuwagaki);
    m_filling = false;
}

void TZousyoPage::CollectModel()
{
    model.autoKobetuLoad = CBautokobetuload->Checked();
    model.ndlKensaku = CBndlkensaku->Checked();
    model.school = CBschool->Checked();
    model.sintyaku = CBsintyaku->Checked();
    model.kobetuKanch = CBkobetukanch->Checked();
    model.kobetuHokan = CBkobetuhokan->Checked();
    model.hurigana = CBhurigana->Checked();
    model.bunE = CBbunE->Checked();
    model.bunC = CBbunC->Checked();
    // A list with no selection gives -1, so a stored index that ShowModel could not show comes
    // back as -1 and not as its old number.
    model.webDataRange = CBwebdatahani->ItemIndex();
    model.webDataRangeEnabled = CBwebdatahani->Enabled();
    model.bookMark = CBtosyoauto->ItemIndex();
    model.chuwagaki = CBchuwagaki->Checked();
}

int TZousyoPage::Read()
{
    // The controls are refilled whatever the result, so after a failed read they show what the
    // model holds at that point.
    const int result = sx::ReadCatalogTerminalEnv(model);
    ShowModel();
    return result;
}

int TZousyoPage::Save()
{
    CollectModel();
    return sx::WriteCatalogTerminalEnv(model);
}

void TZousyoPage::SetStandard()
{
    // The edits on screen go into the model first, so that a field the standard leaves alone keeps
    // the user's value when ShowModel refills the controls.
    CollectModel();
    sx::SetCatalogTerminalStandard(model, m_host->State());
    ShowModel();
    // Needed explicitly: ShowModel mutes the change handler, so the reset would otherwise leave no
    // changed mark.
    m_host->MarkChanged();
}

void TZousyoPage::CBautokobetuloadClick(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TZousyoPage::LsetdefaultZousyoClick(vcl::TObject*)
{
    SetStandard();
}
