/*
 * Builds the system settings tab and keeps its controls in step with `model`. Reading and saving
 * go through `sx::` functions that work on the host's grid and state, with ShowModel and
 * CollectModel as the bridge to the controls. The two barcode choices have a path of their own: a
 * new choice or a successful test scan changes `model.barcode`, and ShowBarcode redraws just that
 * part. Programmatic fills run inside the host's loading scope, which the barcode handlers check.
 * Build must run before any other method that uses the controls.
 */
#include "PageSystem.h"

#include "KksetPageHost.h"
#include "common/forms/PageBuild.h"
#include "settings/sx41kkset/BarcodeFormat.h"
#include "settings/sx41kkset/DefaultsAndPresets.h"
#include "settings/sx41kkset/FieldHints.h"
#include "settings/sx41kkset/SettingsHandOver.h"
#include "vcl/Vcl.h"

namespace {

constexpr int kTitleLeft = 16;
constexpr int kFieldLeft = 230;

// Paired by position with `bookLayoutLabels`, as the next table is with `userLayoutLabels`. Build
// indexes the tables by the size of those arrays, so a table must not be shorter than its array.
// Entry 0 is also the one shown as the visible total.
constexpr const char16_t* kBookLayoutNames[] = {u"Lbkzenketa", u"Lbksyust", u"Lbksyulen", u"Lbkkanst",
                                                u"Lbkkanlen",  u"Lbkbanst", u"Lbkbanlen", u"Lbkcustumnum"};
constexpr const char16_t* kUserLayoutNames[] = {
    u"Luszenketa", u"Lussyust", u"Lussyulen", u"Lussikist",    u"Lussikilen", u"Luskanst", u"Luskanlen", u"Lusnenst",
    u"Lusnenlen",  u"Lusbanst", u"Lusbanlen", u"Luscustumnum", u"Lussyubetu", u"Lusseito", u"Lussyoku",  u"Lusippan"};

// The position in this table is the value kept in `model.syozou`, so the order must not change.
const char16_t* const kSyozouItems[] = {u"０,基本データのみ", u"１,内容データまで", u"２,その他のデータまで",
                                        u"３,可能な全てのデータ"};

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top)
{
    return sx::forms::MakeLabel(parent, name, caption, left, top);
}

// A caption that wraps into two lines beside a field.
vcl::TLabel* MakeNote(vcl::TWinControl* parent, const char16_t* name, UnicodeStringView caption, int left, int top)
{
    auto* label = MakeLabel(parent, name, caption, left, top);
    // Automatic sizing must be off before the bounds are set, or the label would fit itself to its
    // text and lose the fixed two-line area.
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetBounds(left, top, 350, 34);
    return label;
}

vcl::TLabel* MakeLink(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top)
{
    return sx::forms::MakeLink(parent, name, caption, left, top);
}

// By default a list only offers its items. The waiting time passes `csDropDown` instead, so a
// value outside the list can be typed.
vcl::TComboBox* MakeList(vcl::TWinControl* parent, const char16_t* name, const std::vector<UnicodeString>& items,
                         int left, int top, int width, vcl::TComboBoxStyle style = vcl::csDropDownList)
{
    return sx::forms::MakeList(parent, name, items, left, top, width, style);
}

// An index outside the list becomes -1, no selection. With four items, 3 is selected, while 4 or
// -2 clears the list; CollectModel would then read -1 back.
void ChooseIndex(vcl::TComboBox* list, int index)
{
    list->SetItemIndex(index >= 0 && index < list->Items().Count() ? index : -1);
}

} // namespace

TSystemPage::TSystemPage(KksetPageHost* host) : m_host(host) {}

void TSystemPage::Hinted(vcl::TControl* control)
{
    // Hints are found by component name, so the names given in Build are part of the lookup and
    // not mere labels.
    control->SetHint(sx::StatusBarHint(control->Name()));
    control->OnMouseEnter = [this](vcl::TObject* sender) { CBmenuninsyouMouseEnter(sender); };
}

void TSystemPage::Build(vcl::TTabSheet* sheet)
{
    Panel1 = new vcl::TPanel(sheet, u"Panel1");
    Panel1->SetAlign(vcl::alClient);
    Panel1->SetBevelOuter(vcl::bvNone);
    Panel1->OnMouseEnter = [this](vcl::TObject* sender) { Panel1MouseEnter(sender); };

    auto mark = [this](vcl::TObject* sender) { CBmenuninsyouClick(sender); };
    // `top` runs down the page and each block first advances it, so inserting a block moves all
    // that follow. The rows start at 14, 44, 74 and 108, then 204 and 300 after the two barcode
    // blocks of 96 each.
    int top = 14;
    const int step = 30;

    MakeLabel(Panel1, u"Lsys1", u"1.メニュー起動時の認証：", kTitleLeft, top + 2);
    CBmenuninsyou = new vcl::TCheckBox(Panel1, u"CBmenuninsyou");
    CBmenuninsyou->SetCaption(u"起動時に認証を要求する");
    CBmenuninsyou->SetBounds(kFieldLeft, top, 220, 20);
    CBmenuninsyou->OnClick = mark;

    top += step;
    MakeLabel(Panel1, u"Lsys2", u"2.メニューの重複起動：", kTitleLeft, top + 4);
    CBzyuuhuku = MakeList(Panel1, u"CBzyuuhuku", sx::SystemPageItems::Zyuuhuku(), kFieldLeft, top, 220);
    CBzyuuhuku->OnChange = mark;

    top += step;
    MakeLabel(Panel1, u"Lsys3", u"3.排他制御：", kTitleLeft, top + 4);
    CBhaita = MakeList(Panel1, u"CBhaita", sx::SystemPageItems::Haita(), kFieldLeft, top, 220);
    CBhaita->OnChange = mark;
    MakeLabel(Panel1, u"Lsys3wait", u"待ち時間（秒）：", 456, top + 4);
    CBmatizikan = MakeList(Panel1, u"CBmatizikan", sx::SystemPageItems::Matizikan(), 534, top, 56, vcl::csDropDown);
    CBmatizikan->OnChange = mark;

    top += step + 4;
    MakeLabel(Panel1, u"Lsys4", u"４．蔵書登録番号の設定", kTitleLeft, top + 4);
    CBzousyobar = MakeList(Panel1, u"CBzousyobar", sx::BookBarcodeItems(), kFieldLeft, top, 160);
    // The barcode lists do not use the shared `mark` handler, because a new choice also changes
    // the digit layout that has to be redrawn.
    CBzousyobar->OnChange = [this](vcl::TObject* sender) { CBzousyobarChange(sender); };
    MakeLabel(Panel1, u"Lbktotalcap", u"桁数：", 400, top + 4);
    Lbktotal = MakeLabel(Panel1, u"Lbktotal", u"", 440, top + 4);
    // The note runs from 28 to 62 below the block's top and the test field from 64 to 88, which is
    // why a barcode block advances by 96 instead of 30.
    MakeNote(Panel1, u"LtestBKbar", sx::kBookTestCaption, kFieldLeft, top + 28);
    EtestBKbar = new vcl::TEdit(Panel1, u"EtestBKbar");
    EtestBKbar->SetBounds(kFieldLeft, top + 64, 160, 24);
    EtestBKbar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EtestBKbarKeyPress(s, k); };

    top += 96;
    MakeLabel(Panel1, u"Lsys5", u"５．利用者登録番号の設定", kTitleLeft, top + 4);
    CBuserbar = MakeList(Panel1, u"CBuserbar", sx::UserBarcodeItems(), kFieldLeft, top, 160);
    CBuserbar->OnChange = [this](vcl::TObject* sender) { CBuserbarChange(sender); };
    MakeLabel(Panel1, u"Lustotalcap", u"桁数：", 400, top + 4);
    Lustotal = MakeLabel(Panel1, u"Lustotal", u"", 440, top + 4);
    MakeNote(Panel1, u"LtestIDbar", sx::kUserTestCaption, kFieldLeft, top + 28);
    EtestIDbar = new vcl::TEdit(Panel1, u"EtestIDbar");
    EtestIDbar->SetBounds(kFieldLeft, top + 64, 160, 24);
    EtestIDbar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EtestIDbarKeyPress(s, k); };

    // These labels stay hidden and need no position. ShowBarcode writes the layout values into
    // their captions.
    for (std::size_t i = 0; i < bookLayoutLabels.size(); ++i) {
        bookLayoutLabels[i] = MakeLabel(Panel1, kBookLayoutNames[i], u"", 0, 0);
        bookLayoutLabels[i]->SetVisible(false);
    }
    for (std::size_t i = 0; i < userLayoutLabels.size(); ++i) {
        userLayoutLabels[i] = MakeLabel(Panel1, kUserLayoutNames[i], u"", 0, 0);
        userLayoutLabels[i]->SetVisible(false);
    }

    top += 96;
    MakeLabel(Panel1, u"Lsys6", u"6.Web検索の取得範囲：", kTitleLeft, top + 4);
    CBsyozou =
        MakeList(Panel1, u"CBsyozou", std::vector<UnicodeString>(std::begin(kSyozouItems), std::end(kSyozouItems)),
                 kFieldLeft, top, 220);
    // Fixed for the user: ShowModel selects the stored value but does not enable the list, and
    // CollectModel still passes the value through.
    CBsyozou->SetEnabled(false);
    CBsyozou->OnChange = mark;
    MakeLabel(Panel1, u"Lsyozoufix", u"※現在は固定で運用", 456, top + 4)->Font().SetColor(vcl::clRed);

    top += step;
    MakeLabel(Panel1, u"Lsys7", u"7.Shelvixサーバーとの通信：", kTitleLeft, top + 4);
    CBwebcomm = MakeList(Panel1, u"CBwebcomm", sx::SystemPageItems::Webcomm(), kFieldLeft, top, 120);
    CBwebcomm->OnChange = mark;
    Btest = new vcl::TButton(Panel1, u"Btest");
    Btest->SetCaption(u"通信テスト");
    Btest->SetBounds(360, top - 1, 90, 26);
    Btest->OnClick = [this](vcl::TObject* sender) { BtestClick(sender); };
    Lwebtest = MakeLabel(Panel1, u"Lwebtest", u"テスト結果", 460, top + 4);

    top += step;
    MakeLabel(Panel1, u"Lsys8", u"8.カウンターの末尾桁処理：", kTitleLeft, top + 4);
    CBbar56 = MakeList(Panel1, u"CBbar56", sx::SystemPageItems::Bar56(), kFieldLeft, top, 260);
    CBbar56->OnChange = mark;

    top += step;
    MakeLabel(Panel1, u"Lsys9", u"9.メニューの最新版確認：", kTitleLeft, top + 4);
    CBautomenu = MakeList(Panel1, u"CBautomenu", sx::SystemPageItems::Automenu(), kFieldLeft, top, 120);
    // Disabled only until ShowModel applies `model.automenuEnabled`.
    CBautomenu->SetEnabled(false);
    CBautomenu->OnChange = mark;

    top += step;
    MakeLabel(Panel1, u"Lsys10", u"10.マニュアルの参照先：", kTitleLeft, top + 4);
    CBrefman = MakeList(Panel1, u"CBrefman", sx::SystemPageItems::Refman(), kFieldLeft, top, 120);
    CBrefman->OnChange = mark;

    LexpSystem = new vcl::TLabel(Panel1, u"LexpSystem");
    LexpSystem->SetAutoSize(false);
    LexpSystem->SetWordWrap(true);
    LexpSystem->SetTransparent(false);
    LexpSystem->SetColor(vcl::clWhite);
    LexpSystem->SetBounds(596, 40, 164, 330);
    // Supplies the text shown until the mouse first enters a control or the panel.
    for (const sx::HintLabel& label : sx::HintLabels())
        if (UnicodeStringView(label.label) == u"LexpSystem")
            LexpSystem->SetCaption(label.startText);

    LsetdefaultSystem = MakeLink(Panel1, u"LsetdefaultSystem", u"標準設定に戻す", 660, 14);
    LsetdefaultSystem->OnClick = [this](vcl::TObject* sender) { LsetdefaultSystemClick(sender); };
    LcallSystem = MakeLink(Panel1, u"LcallSystem", u"｛システム設定｝を開く", 596, 384);
    LcallSystem->OnClick = [this](vcl::TObject* sender) { LcallSystemClick(sender); };

    // Runs last because every control must exist by now. The list type is spelled out since the
    // pointers have different classes and no common type could be deduced. Panel1 is left out, as
    // its own handler clears the explanation.
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{
             CBmenuninsyou, CBzyuuhuku, CBhaita, CBmatizikan, CBzousyobar, EtestBKbar, CBuserbar, EtestIDbar, CBsyozou,
             CBwebcomm, Btest, CBbar56, CBautomenu, CBrefman})
        Hinted(control);
}

void TSystemPage::ShowModel()
{
    // Covers the whole transfer, so that events raised by setting the controls can be recognised
    // as loading. ShowBarcode opens another scope inside this one.
    sx::forms::PageHost::LoadingScope loading(*m_host);
    CBmenuninsyou->SetChecked(model.menuninsyou);
    ChooseIndex(CBzyuuhuku, model.zyuuhuku);
    ChooseIndex(CBhaita, model.haita);
    // The waiting time is handled as text and not as an index, because it may be a typed value.
    CBmatizikan->SetText(model.matizikan);
    ChooseIndex(CBsyozou, model.syozou);
    ChooseIndex(CBwebcomm, model.webcomm);
    Btest->SetEnabled(model.btestEnabled);
    ChooseIndex(CBbar56, model.bar56);
    ChooseIndex(CBautomenu, model.automenu);
    CBautomenu->SetEnabled(model.automenuEnabled);
    ChooseIndex(CBrefman, model.refman);
    // The web mark and the manual caption belong to the host, so a refresh of this page also
    // updates parts outside it.
    m_host->ShowWebMark(model.lidhttp);
    m_host->SetManualCaption(model.web1Caption);
    ShowBarcode();
}

void TSystemPage::ShowBarcode()
{
    // Opens its own scope because the change and key handlers also call this directly. Without it,
    // selecting the entries could set off the barcode handlers again.
    sx::forms::PageHost::LoadingScope loading(*m_host);
    ChooseIndex(CBzousyobar, model.barcode.zousyobar);
    ChooseIndex(CBuserbar, model.barcode.userbar);
    for (std::size_t i = 0; i < bookLayoutLabels.size(); ++i)
        bookLayoutLabels[i]->SetCaption(model.barcode.bookLayout[i]);
    for (std::size_t i = 0; i < userLayoutLabels.size(); ++i)
        userLayoutLabels[i]->SetCaption(model.barcode.userLayout[i]);
    // Element 0 of each layout goes into both a hidden label and the visible digit count beside
    // the list.
    Lbktotal->SetCaption(model.barcode.bookLayout[0]);
    Lustotal->SetCaption(model.barcode.userLayout[0]);
}

// Only what the user can enter is read back. The barcode layouts, captions and enabled flags stay
// as the `sx::` functions left them in `model`.
void TSystemPage::CollectModel()
{
    model.menuninsyou = CBmenuninsyou->Checked();
    model.zyuuhuku = CBzyuuhuku->ItemIndex();
    model.haita = CBhaita->ItemIndex();
    model.matizikan = CBmatizikan->Text();
    model.barcode.zousyobar = CBzousyobar->ItemIndex();
    model.barcode.userbar = CBuserbar->ItemIndex();
    model.syozou = CBsyozou->ItemIndex();
    model.webcomm = CBwebcomm->ItemIndex();
    model.bar56 = CBbar56->ItemIndex();
    model.automenu = CBautomenu->ItemIndex();
    model.refman = CBrefman->ItemIndex();
}

int TSystemPage::Read()
{
    // The result is kept and returned after ShowModel, so the page is refreshed whatever the
    // reader reports.
    const int result = sx::ReadSystemEnv(m_host->Grid(), m_host->State(), model);
    ShowModel();
    return result;
}

int TSystemPage::Save()
{
    CollectModel();
    return sx::WriteSystemEnv(m_host->Grid(), m_host->State(), model);
}

void TSystemPage::SetStandard()
{
    // Takes in the current entries first, so the standard values are laid over them. Marking comes
    // last, after the loading scope of ShowModel has ended.
    CollectModel();
    sx::SetSystemStandard(model, m_host->State());
    ShowModel();
    m_host->MarkChanged();
}

void TSystemPage::CBmenuninsyouClick(vcl::TObject*)
{
    m_host->MarkChanged();
}

void TSystemPage::CBzousyobarChange(vcl::TObject*)
{
    if (m_host->Loading())
        return;
    // The `sx::` prefix is essential: the plain name would find this member function instead of
    // the one that updates the barcode state.
    sx::CBzousyobarChange(model.barcode, m_host->State(), CBzousyobar->ItemIndex());
    ShowBarcode();
}

void TSystemPage::CBuserbarChange(vcl::TObject*)
{
    // ShowBarcode selects the entry in this list itself, and the guard keeps that from being
    // handled as a new choice.
    if (m_host->Loading())
        return;
    sx::CBuserbarChange(model.barcode, m_host->State(), CBuserbar->ItemIndex());
    ShowBarcode();
}

void TSystemPage::EtestBKbarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // A barcode reader set to send Enter ends its input here. The key is cleared so the edit does
    // not beep.
    key = 0;
    // Makes the test work with the format now selected in the list. A negative result leaves the
    // displayed layout untouched; zero or more redraws it from `model.barcode`.
    model.barcode.zousyobar = CBzousyobar->ItemIndex();
    if (sx::TestBookBarcode(model.barcode, m_host->State(), EtestBKbar->Text()) >= 0)
        ShowBarcode();
}

void TSystemPage::EtestIDbarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    // The same sequence as for the book number, but with the user format and its own test
    // function.
    model.barcode.userbar = CBuserbar->ItemIndex();
    if (sx::TestUserBarcode(model.barcode, m_host->State(), EtestIDbar->Text()) >= 0)
        ShowBarcode();
}

void TSystemPage::BtestClick(vcl::TObject*)
{
    const sx::WebTestOutcome outcome = sx::RunWebTest();
    // The fetched text is handed to the host and the result label is set before any message opens,
    // so both are in place while the dialog waits. An empty message opens no dialog.
    m_host->KeepFetchedText(outcome.fetched);
    Lwebtest->SetCaption(outcome.label);
    if (!outcome.message.empty())
        vcl::ShowMessage(outcome.message);
}

void TSystemPage::LsetdefaultSystemClick(vcl::TObject*)
{
    SetStandard();
}

void TSystemPage::LcallSystemClick(vcl::TObject*)
{
    // No save prompt: the settings program takes this one's place.
    sx::HandOverToSettingsProgram(sx::SettingsLink::System);
    vcl::Application->Terminate();
}

void TSystemPage::CBmenuninsyouMouseEnter(vcl::TObject* sender)
{
    const UnicodeString& name = static_cast<vcl::TComponent*>(sender)->Name();
    // A hint can be meant for another label, so its target is compared first. With no match the
    // last explanation remains.
    if (const auto change = sx::MouseEnterHint(name); change && UnicodeStringView(change->label) == u"LexpSystem")
        LexpSystem->SetCaption(change->text);
    m_host->ShowHint(name);
}

void TSystemPage::Panel1MouseEnter(vcl::TObject*)
{
    // Entering the bare panel clears the explanation, so text for a control does not linger after
    // the mouse has left it.
    LexpSystem->SetCaption(u"");
    m_host->ShowHint(u"Panel1");
}
