/*
 * Builds one row per master list, a pick list with an entry field beside it, and keeps the rows in
 * step with the model. Enter in a field offers the text to the model; when it is accepted, that
 * row is redrawn and the host is told of the change. Edits are thus already in the model when Save
 * writes it, with no collecting step. The list index ties everything together: it selects the
 * table entry, the model list and both controls.
 */
#include "PageKobetu.h"

#include "KksetPageHost.h"
#include "common/forms/PageBuild.h"
#include "settings/sx41kkset/FieldHints.h"
#include "settings/sx41kkset/SettingsHandOver.h"
#include "vcl/Vcl.h"

namespace {

constexpr int kTitleLeft = 16;
constexpr int kListLeft = 110;
constexpr int kEntryLeft = 420;
constexpr int kFirstTop = 40;
// Row i starts at 40 + i * 34, so the eighth row, i = 7, is at 278.
constexpr int kStep = 34;

vcl::TLabel* MakeLink(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top)
{
    return sx::forms::MakeLink(parent, name, caption, left, top);
}

} // namespace

TKobetuPage::TKobetuPage(KksetPageHost* host) : m_host(host) {}

void TKobetuPage::Build(vcl::TTabSheet* sheet)
{
    Pkobetufile = new vcl::TPanel(sheet, u"Pkobetufile");
    Pkobetufile->SetAlign(vcl::alClient);
    Pkobetufile->SetBevelOuter(vcl::bvNone);
    Pkobetufile->OnMouseEnter = [this](vcl::TObject* sender) { PkobetufileMouseEnter(sender); };

    auto* heading = new vcl::TLabel(Pkobetufile, u"Lkobetuhead");
    heading->SetCaption(u"追加するデータを入力してエンターキーを押して下さい。");
    heading->SetLeft(kEntryLeft);
    heading->SetTop(16);

    // The table position becomes the index into pickLists and entryFields, so its order has to
    // agree with the sx::List... constants used after the loop.
    const auto& table = sx::MasterListTable();
    for (int i = 0; i < sx::kMasterListCount; ++i) {
        const sx::MasterListInfo& info = table[i];
        const int top = kFirstTop + i * kStep;
        auto* label = new vcl::TLabel(Pkobetufile, UnicodeString(u"L") + info.pickList);
        label->SetCaption(info.label);
        label->SetLeft(kTitleLeft);
        label->SetTop(top + 4);

        auto* list = new vcl::TComboBox(Pkobetufile, info.pickList);
        list->SetStyle(vcl::csDropDown);
        list->SetBounds(kListLeft, top, 300, 24);
        pickLists[i] = list;

        // The name matters beyond display: EmiseKeyPress finds the list again from it.
        auto* entry = new vcl::TEdit(Pkobetufile, info.entryField);
        entry->SetBounds(kEntryLeft, top, 160, 24);
        entry->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EmiseKeyPress(s, k); };
        entryFields[i] = entry;

        for (vcl::TControl* control : {static_cast<vcl::TControl*>(list), static_cast<vcl::TControl*>(entry)}) {
            control->SetHint(sx::StatusBarHint(control->Name()));
            control->OnMouseEnter = [this](vcl::TObject* sender) { EmiseMouseEnter(sender); };
        }
    }
    // The named members are second pointers to the same controls, not new ones. They can be set
    // only after the loop has filled the arrays.
    CBmise = pickLists[sx::ListMise];
    CBhimoku = pickLists[sx::ListHimoku];
    CBsyubetu = pickLists[sx::ListSyubetu];
    CBsiryou = pickLists[sx::ListSiryou];
    CBkyoukaKobetu = pickLists[sx::ListKyouka];
    CBtana = pickLists[sx::ListTana];
    CBbetu = pickLists[sx::ListBetu];
    CBclass = pickLists[sx::ListKumi];
    Emise = entryFields[sx::ListMise];
    Ehimoku = entryFields[sx::ListHimoku];
    // The names do not match on this row: Eukeire is the entry field beside CBsyubetu. Likewise,
    // CBclass and Eclass belong to ListKumi.
    Eukeire = entryFields[sx::ListSyubetu];
    Esiryou = entryFields[sx::ListSiryou];
    Ekyouka = entryFields[sx::ListKyouka];
    Etana = entryFields[sx::ListTana];
    Ebetu = entryFields[sx::ListBetu];
    Eclass = entryFields[sx::ListKumi];

    auto* shopNote = new vcl::TLabel(Pkobetufile, u"Lmisenote");
    shopNote->SetCaption(u"規定値：割引なし、税と一括計算、切り捨て");
    // Follows the number of rows: with eight lists it is 40 + 8 * 34 + 8 = 320, and the button and
    // links below move along when a list is added.
    const int belowLists = kFirstTop + sx::kMasterListCount * kStep + 8;
    shopNote->SetLeft(kListLeft);
    shopNote->SetTop(16);

    BdelCLfile = new vcl::TButton(Pkobetufile, u"BdelCLfile");
    BdelCLfile->SetCaption(u"クラス名ファイルを削除");
    BdelCLfile->SetBounds(kListLeft, belowLists, 170, 26);
    BdelCLfile->OnClick = [this](vcl::TObject* sender) { BdelCLfileClick(sender); };
    BdelCLfile->SetHint(sx::StatusBarHint(BdelCLfile->Name()));
    BdelCLfile->OnMouseEnter = [this](vcl::TObject* sender) { EmiseMouseEnter(sender); };

    auto* editNote = new vcl::TLabel(Pkobetufile, u"Lkobetunote");
    editNote->SetCaption(u"データの削除や変更は、｛環境設定｝メニューで行って下さい。");
    editNote->SetLeft(kListLeft);
    editNote->SetTop(belowLists + 40);

    LcallKankyou = MakeLink(Pkobetufile, u"LcallKankyou", u"｛環境設定｝を開く", kListLeft, belowLists + 68);
    LcallKankyou->OnClick = [this](vcl::TObject* sender) { LcallKankyouClick(sender); };
    LcallKobetukan =
        MakeLink(Pkobetufile, u"LcallKobetukan", u"｛個別館環境設定｝を開く", kListLeft + 180, belowLists + 68);
    LcallKobetukan->OnClick = [this](vcl::TObject* sender) { LcallKobetukanClick(sender); };

    LexpKobetu = new vcl::TLabel(Pkobetufile, u"LexpKobetu");
    LexpKobetu->SetAutoSize(false);
    LexpKobetu->SetWordWrap(true);
    LexpKobetu->SetTransparent(false);
    LexpKobetu->SetColor(vcl::clWhite);
    // The entry fields end at 420 + 160 = 580, so starting at 592 leaves a gap of 12.
    LexpKobetu->SetBounds(kEntryLeft + 172, kFirstTop, 168, 240);
    for (const sx::HintLabel& label : sx::HintLabels())
        if (UnicodeStringView(label.label) == u"LexpKobetu")
            LexpKobetu->SetCaption(label.startText);
}

// Rebuilds one pick list from the model, discarding whatever text or selection it had.
void TKobetuPage::ShowList(int list)
{
    // Puts the host in its loading state until the function returns, on any path, so the refill
    // does not count as an edit.
    sx::forms::PageHost::LoadingScope loading(*m_host);
    const sx::MasterList& data = model.lists[list];
    vcl::TComboBox* pick = pickLists[list];
    pick->Items().Clear();
    for (const UnicodeString& item : data.items)
        pick->Items().Add(item);
    // An empty list shows either the missing-file text or a blank, and neither becomes an item.
    // Otherwise a changed list selects its last item and an unchanged one its first: with five
    // items, index 4 or index 0.
    if (data.items.empty())
        pick->SetText(data.missing ? sx::kMasterListMissingText : u"");
    else
        pick->SetItemIndex(data.changed ? pick->Items().Count() - 1 : 0);
}

void TKobetuPage::ShowModel()
{
    for (int i = 0; i < sx::kMasterListCount; ++i)
        ShowList(i);
}

int TKobetuPage::Read()
{
    const int result = sx::ReadMasterLists(model);
    ShowModel();
    return result;
}

// The lists are redrawn whatever the write returned, so each selection follows the changed flags
// as they stand after it.
int TKobetuPage::Save()
{
    const int result = sx::WriteMasterLists(model, m_host->State());
    ShowModel();
    return result;
}

void TKobetuPage::EmiseKeyPress(vcl::TObject* sender, char16_t& key)
{
    if (key != u'\r')
        return;
    // A zero key tells VCL that the key is handled. This comes before the checks, so Enter is
    // swallowed even when the entry is not accepted.
    key = 0;
    auto* entry = static_cast<vcl::TEdit*>(sender);
    const int list = sx::MasterListOfControl(entry->Name());
    // A negative index means the control name belongs to no list, and it must not reach the
    // arrays.
    if (list < 0)
        return;
    // For any other result the text stays in the field, where the user can correct it, and the
    // page is not marked.
    if (sx::AddMasterListEntry(model, m_host->State(), list, entry->Text()) != sx::MasterEntryAdded)
        return;
    m_host->MarkChanged();
    ShowList(list);
    entry->Clear();
}

void TKobetuPage::BdelCLfileClick(vcl::TObject*)
{
    // No question and no mark: the file is gone at once.
    sx::DeleteClassNameFile(model);
    // Only this list is refilled, so the others keep their selections.
    ShowList(sx::ListKumi);
}

void TKobetuPage::LcallKankyouClick(vcl::TObject*)
{
    sx::HandOverToSettingsProgram(sx::SettingsLink::Kankyou);
    // VCL's Terminate posts a quit message instead of stopping at once, so the handler still
    // returns normally. The hand-over comes first, while the program is still running.
    vcl::Application->Terminate();
}

void TKobetuPage::LcallKobetukanClick(vcl::TObject*)
{
    sx::HandOverToSettingsProgram(sx::SettingsLink::Kobetukan);
    vcl::Application->Terminate();
}

void TKobetuPage::EmiseMouseEnter(vcl::TObject* sender)
{
    const UnicodeString& name = static_cast<vcl::TComponent*>(sender)->Name();
    // The table may name a label of another page, so the explanation changes only when it names
    // this one.
    if (const auto change = sx::MouseEnterHint(name); change && UnicodeStringView(change->label) == u"LexpKobetu")
        LexpKobetu->SetCaption(change->text);
    m_host->ShowHint(name);
}

// Clears the explanation directly, without asking the hint table, then passes the panel's name to
// the host.
void TKobetuPage::PkobetufileMouseEnter(vcl::TObject*)
{
    LexpKobetu->SetCaption(u"");
    m_host->ShowHint(u"Pkobetufile");
}
