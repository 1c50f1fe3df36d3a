/*
 * Registers a scanned book that has no catalogue record and hands it back to the desk page it was
 * scanned on. The main window's OnUnregisteredBook hook leads to Open, which keeps the page and
 * shows the panel. Enter or a link then starts the ISBN road or the title road, and both end in
 * FinishRegistration, which writes the records and chooses the next step by the kept page. The
 * roads fill shared state in sx::desk and sx::web after calling BeginRegistration. The accession
 * number is held in the caption of Lopcsiryoubar, which each road parses again.
 */
#include "RegistrationPanel.h"

#include "KobetuDialog.h"
#include "MainForm.h"
#include "common/LendingRules.h"
#include "common/forms/PageBuild.h"
#include "desk/Registration.h"
#include "desk/RegistrationWriters.h"
#include "desk/SidePanels.h"
#include "web/WebBookData.h"
#include "web/WebLookup.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;

namespace {

constexpr const char16_t* kPanelName = u"RegistrationPanel";

// The hourglass while the look-ups wait on the network.
class HourGlass {
public:
    // The destructor puts the default cursor back on each way out of the scope, exceptions
    // included. It sets crDefault, not the earlier cursor, so nesting two of these would end the
    // hourglass with the inner one.
    HourGlass() { vcl::Screen->SetCursor(vcl::crHourGlass); }
    ~HourGlass() { vcl::Screen->SetCursor(vcl::crDefault); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

void Build(TMainForm& form)
{
    new TRegistrationPanel(form);
}

// The call runs during static initialisation; the constant exists to give it an initialiser, and
// the constructor's (void) cast keeps it referenced.
const bool attached = RegisterCounterFormExtension(30, Build);

} // namespace

TRegistrationPanel* RegistrationPanelOf(TMainForm& form)
{
    return dynamic_cast<TRegistrationPanel*>(form.FindComponent(kPanelName));
}

TRegistrationPanel::TRegistrationPanel(TMainForm& form) : vcl::TComponent(&form, kPanelName), m_form(form)
{
    (void)attached;
    Build();
    form.OnUnregisteredBook = [this](const UnicodeString& accession, int page) { Open(accession, page); };
    form.settingsReadHandlers.push_back([this] {
        const bool isbn = sx::desk::AutoRegistrationTextsOf(sx::LendingRulesEnv().autoRegistration).isbnEnabled;
        // The casts give the braced list one element type, since an edit and labels are mixed in
        // it.
        for (vcl::TControl* control : {static_cast<vcl::TControl*>(Eisbn), static_cast<vcl::TControl*>(Lopactouroku),
                                       static_cast<vcl::TControl*>(Lopac1), static_cast<vcl::TControl*>(Lopac2)})
            control->SetEnabled(isbn);
        // The base record as the desk read it at start: a missing one is created with this file number.
        sx::desk::RememberedCatalogueBase().highestFileNumber = m_form.CatalogueBaseValue();
        // Read by the start-up already, unless the window was started without that step.
        if (!sx::DeskShopList().read)
            sx::ReadShopList();
        // A later settings read refreshes the shops, but MakeDialog then returns at once and the
        // first dialog is kept.
        ShowShops();
        MakeDialog();
    });
    // The menu item takes this handler only if nothing has claimed its click before.
    if (!form.N15->OnClick)
        form.N15->OnClick = [this](vcl::TObject* s) { LkobetukanClick(s); };
}

void TRegistrationPanel::Build()
{
    vcl::TPanel* p = m_form.Pbooktouroku;
    Ltouroku = MakeLabel(p, u"Ltouroku", u"◆未登録書誌の登録", 12, 10);
    Ltouroku->Font().SetStyle({vcl::fsBold});
    MakeLabel(p, u"Lopcsiryoucap", u"資料番号：", 24, 42);
    Lopcsiryoubar = MakeLabel(p, u"Lopcsiryoubar", u"", 120, 42, 120);
    Lopac1 = MakeLabel(p, u"Lopac1", u"NDLを検索してWEBデータを利用する場合は、ISBNを入力して下さい。", 24, 74);
    Lopac2 = MakeLabel(p, u"Lopac2", u"ISBN・JAN：", 24, 104);
    Eisbn = MakeEdit(p, u"Eisbn", 120, 100, 200);
    Eisbn->SetHint(u"資料のJANコードをスキャンするか、ISBN番号（ハイフン省略）を入力して下さい。");
    Eisbn->SetShowHint(true);
    Lopactouroku = MakeLink(p, u"Lopactouroku", u"ｴﾝﾀｰで登録", 332, 104);

    MakeLabel(p, u"Ltitlenote", u"WEBデータを利用しない場合は、分類と書名を入力して下さい。", 24, 142);
    MakeLabel(p, u"Lbunruicap", u"分類：", 24, 172);
    Ebunrui = MakeEdit(p, u"Ebunrui", 120, 168, 100);
    MakeLabel(p, u"Ltitlecap", u"書名：", 24, 204);
    Etitle = MakeEdit(p, u"Etitle", 120, 200, 360);
    Ltitletouroku = MakeLink(p, u"Ltitletouroku", u"ｴﾝﾀｰで登録", 492, 204);

    Lkobetukan = MakeLink(p, u"Lkobetukan", u"個別館詳細データを表示", 24, 246);
    MakeLabel(p, u"Lmisecap", u"購入書店：", 24, 280);
    CBmise = sx::forms::MakeList(p, u"CBmise", {}, 120, 276, 220, vcl::csDropDown);
    MakeLabel(p, u"Lukeycap", u"受入年月日：", 356, 280);
    Eukey = MakeEdit(p, u"Eukey", 452, 276, 100);
    Btoday = sx::forms::MakeButton(p, u"Btoday", u"今日", 558, 275, 48, 26);
    Bsyosican = sx::forms::MakeButton(p, u"Bsyosican", u"登録中止", 486, 318, 120, 30);

    // Its parent is the form, so the caption stays in view when the panel is hidden.
    LsintyakuOK = MakeLabel(&m_form, u"LsintyakuOK", u"新着追加=NO", 16, 532, 170);

    Eisbn->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EisbnKeyPress(s, k); };
    Lopactouroku->OnClick = [this](vcl::TObject*) { RegisterBookByIsbn(); };
    Ebunrui->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EbunruiKeyPress(s, k); };
    Etitle->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EtitleKeyPress(s, k); };
    Ltitletouroku->OnClick = [this](vcl::TObject*) { RegisterBookByTitle(); };
    Bsyosican->OnClick = [this](vcl::TObject* s) { BsyosicanClick(s); };
    Lkobetukan->OnClick = [this](vcl::TObject* s) { LkobetukanClick(s); };
}

void TRegistrationPanel::ShowShops()
{
    FillItems(CBmise, sx::DeskShopList().entries);
}

void TRegistrationPanel::MakeDialog()
{
    // Makes the call repeatable: LkobetukanClick and FinishRegistration call it before using
    // m_dialog, in case no settings read has made the dialog yet.
    if (m_dialog)
        return;
    TKobetuDialog::Host host;
    host.shopsReread = [this] { ShowShops(); };
    host.copyToPanel = [this](UnicodeStringView shop, UnicodeStringView date) {
        CBmise->SetText(shop);
        Eukey->SetText(date);
    };
    host.newArrivalsShown = [this](UnicodeStringView caption) { LsintyakuOK->SetCaption(caption); };
    m_dialog = new TKobetuDialog(&m_form, std::move(host), m_form.Screen());
    m_dialog->DoCreate();
}

void TRegistrationPanel::Open(const UnicodeString& accessionText, int page)
{
    m_page = page;
    Lopcsiryoubar->SetCaption(accessionText);
    m_form.Pbooktouroku->Show();
    m_form.Pbooktouroku->BringToFront();
    // The enabled state of the ISBN field picks the road that gets the focus, and only that road's
    // fields are emptied.
    if (Eisbn->Enabled()) {
        Eisbn->SetText(u"");
        m_form.FocusControl(Eisbn);
    } else {
        Etitle->SetText(u"");
        Ebunrui->SetText(u"");
        m_form.FocusControl(Ebunrui);
    }
}

void TRegistrationPanel::Hide()
{
    m_form.Pbooktouroku->Hide();
}

// Leaves without registering. True is used when the operator entered nothing, false for a number
// out of range and for the cancel button.
void TRegistrationPanel::GiveUp(bool restartTimer)
{
    Hide();
    if (restartTimer)
        m_form.ResumeAfterPanel();
    else
        m_form.CancelRegistrationPanel();
}

void TRegistrationPanel::EisbnKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Clearing the key keeps the edit from handling Enter itself, which would beep.
    key = 0;
    RegisterBookByIsbn();
}

void TRegistrationPanel::EbunruiKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    m_form.FocusControl(Etitle);
}

void TRegistrationPanel::EtitleKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    RegisterBookByTitle();
}

void TRegistrationPanel::BsyosicanClick(vcl::TObject*)
{
    GiveUp(false);
}

void TRegistrationPanel::LkobetukanClick(vcl::TObject*)
{
    MakeDialog();
    m_dialog->ShowModal();
}

void TRegistrationPanel::RegisterBookByIsbn()
{
    const int n = sx::desk::PanelAccessionNumber(Lopcsiryoubar->Caption());
    if (n == 0) {
        vcl::ShowMessage(sx::desk::kOutOfRangeMessage);
        Lopcsiryoubar->SetCaption(u"");
        Eisbn->SetText(u"");
        GiveUp(false);
        return;
    }
    const UnicodeString entered = Eisbn->Text();
    const UnicodeString code = sx::desk::SearchCodeOf(entered);
    // An entry that yields no search code counts as leaving the panel, not as an error.
    if (code.empty()) {
        Eisbn->SetText(u"");
        GiveUp(true);
        return;
    }
    sx::web::WebLookupResults results;
    {
        // The inner scope ends before the question below, so the operator answers it with the
        // normal cursor.
        const HourGlass wait;
        sx::desk::BeginRegistration(n);
        results = sx::web::LookupNdlThenNii(code);
    }
    bool lookupIncomplete = false;
    if (sx::web::WebData().Title.empty()) {
        // Answering No writes nothing and keeps the accession caption, so another ISBN can be
        // tried for the same book.
        if (vcl::Application->MessageBox(sx::desk::kNoWebDataQuestion, sx::desk::kNoWebDataCaption,
                                         plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) {
            Eisbn->SetText(u"");
            m_form.FocusControl(Eisbn);
            m_form.StopPendingTimer();
            return;
        }
        sx::desk::AcceptBookWithoutData();
    } else {
        const HourGlass wait;
        lookupIncomplete = sx::desk::FinishWebBook(results, code);
    }
    sx::desk::Registration().EnteredCode = entered;
    FinishRegistration(n, sx::desk::kIsbnRoadPlace, code, lookupIncomplete);
}

void TRegistrationPanel::RegisterBookByTitle()
{
    const int n = sx::desk::PanelAccessionNumber(Lopcsiryoubar->Caption());
    if (n == 0) {
        vcl::ShowMessage(sx::desk::kOutOfRangeMessage);
        for (vcl::TEdit* edit : {Ebunrui, Etitle})
            edit->SetText(u"");
        Lopcsiryoubar->SetCaption(u"");
        GiveUp(false);
        return;
    }
    // The title is required on this road; an empty class goes through.
    if (Etitle->Text().empty()) {
        Lopcsiryoubar->SetCaption(u"");
        Ebunrui->SetText(u"");
        GiveUp(true);
        return;
    }
    sx::desk::BeginRegistration(n);
    sx::desk::SetTypedBook(Etitle->Text(), Ebunrui->Text());
    FinishRegistration(n, sx::desk::kTitleRoadPlace, u"", false);
}

void TRegistrationPanel::FinishRegistration(int n, UnicodeStringView place, UnicodeStringView searchCode,
                                            bool lookupIncomplete)
{
    MakeDialog();
    sx::desk::RegistrationWrite write;
    write.n = n;
    write.place = place;
    // The local keeps the text alive through WriteRegistration, however write.panelClass refers to
    // it. It is passed on the ISBN road too.
    const UnicodeString panelClass = Ebunrui->Text();
    write.panelClass = panelClass;
    write.searchCode = searchCode;
    write.lookupIncomplete = lookupIncomplete;
    write.newArrivals = m_dialog->NewArrivalsOn();
    const sx::desk::RegistrationRun run = sx::desk::WriteRegistration(write, m_dialog->Values());
    // Returning before the edits are cleared and the panel is hidden leaves the operator's entries
    // in place.
    if (run.declined)
        return;

    const sx::web::WebBookData& book = sx::web::WebData();
    const sx::desk::RegistrationValues& values = sx::desk::Registration();
    // The edits can be emptied now, because the loan and the return below take title and class
    // from the shared book and values.
    for (vcl::TEdit* edit : {Eisbn, Ebunrui, Etitle})
        edit->SetText(u"");
    Hide();
    switch (m_page) {
    case sx::desk::kPageLending:
        // Tested before the failure case, so a book without data whose records also failed gets
        // this message. With unregisteredLent on, such a book goes on to the next test.
        if (values.NoDataDigit == 1 && !sx::LendingRulesEnv().unregisteredLent) {
            vcl::ShowMessage(sx::desk::kNoDataNotLentMessage);
            m_form.ResumeAfterPanel();
        } else if (run.Failed()) {
            // A book whose records were not written is never lent by the computer.
            vcl::ShowMessage(sx::desk::kNotRegisteredNotLentMessage);
            m_form.ResumeAfterPanel();
        } else {
            m_form.MakeRegisteredLoanPending(n, book.Title, book.ClassNumber, values.ClassCode);
        }
        break;
    // A return is handed on whatever the write gave; only lending depends on run.Failed().
    case sx::desk::kPageReturn: m_form.ReturnRegisteredBook(n, book.Title, book.ClassNumber, values.ClassCode); break;
    default: m_form.ResumeAfterPanel(); break;
    }
}
