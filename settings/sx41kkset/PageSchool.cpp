/*
 * Builds a tab of five text fields and carries their contents as text between the controls and
 * `model`. Read fills the model from the host's grid and state and shows it; Save collects the
 * fields and writes them back. Build must come first, since everything else uses the edits it
 * creates. Enter leads the focus from field to field, and a link hands over to the separate
 * settings program and ends this one.
 */
#include "PageSchool.h"

#include "KksetPageHost.h"
#include "settings/sx41kkset/SettingsHandOver.h"
#include "vcl/Vcl.h"

namespace {

constexpr int kTitleLeft = 40;
constexpr int kFieldLeft = 230;
constexpr int kFirstTop = 40;
constexpr int kStep = 40;

// Creates one title and edit pair; the row number alone fixes its height on the page. Row 2 puts
// the edit at 40 + 2 * 40 = 120 and the title at 124, lowered by 4 to line up with the text in the
// box.
vcl::TEdit* MakeField(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int row, int width)
{
    auto* label = new vcl::TLabel(parent, UnicodeString(u"L") + name);
    label->SetCaption(caption);
    label->SetLeft(kTitleLeft);
    label->SetTop(kFirstTop + row * kStep + 4);
    auto* edit = new vcl::TEdit(parent, name);
    edit->SetBounds(kFieldLeft, kFirstTop + row * kStep, width, 24);
    return edit;
}

} // namespace

TSchoolPage::TSchoolPage(KksetPageHost* host) : m_host(host) {}

void TSchoolPage::Build(vcl::TTabSheet* sheet)
{
    Eschoolnum = MakeField(sheet, u"Eschoolnum", u"1.学校番号：", 0, 80);
    Eschoolname = MakeField(sheet, u"Eschoolname", u"2.学校名（図書館名）：", 1, 300);
    Egakunen = MakeField(sheet, u"Egakunen", u"3.学年数：", 2, 50);
    Ekumi = MakeField(sheet, u"Ekumi", u"4.１学年の組数：", 3, 50);
    Eninzuu = MakeField(sheet, u"Eninzuu", u"5.１クラスの人数：", 4, 50);

    auto change = [this](vcl::TObject* sender) { EschoolnumChange(sender); };
    for (vcl::TEdit* edit : {Eschoolnum, Eschoolname, Egakunen, Ekumi, Eninzuu})
        edit->OnChange = change;
    // Four fields get an Enter handler. Eninzuu is the last stop, so it has none.
    Eschoolnum->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EschoolnumKeyPress(s, k); };
    Eschoolname->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EschoolnameKeyPress(s, k); };
    Egakunen->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EgakunenKeyPress(s, k); };
    Ekumi->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EkumiKeyPress(s, k); };

    LcallSchool = new vcl::TLabel(sheet, u"LcallSchool");
    LcallSchool->SetCaption(u"｛学校設定｝を開く");
    // Stands at 40 + 5 * 40 + 20 = 260, below the last field, which ends at 224.
    LcallSchool->SetBounds(kFieldLeft, kFirstTop + 5 * kStep + 20, 160, 16);
    LcallSchool->SetCursor(vcl::crHandPoint);
    LcallSchool->Font().SetColor(vcl::clBlue);
    LcallSchool->Font().SetStyle({vcl::fsUnderline});
    LcallSchool->OnClick = [this](vcl::TObject* sender) { LcallSchoolClick(sender); };
}

void TSchoolPage::ShowModel()
{
    // Setting the texts raises OnChange, and EschoolnumChange does not test for loading itself.
    // The scope puts the host into its loading state, so the fill can be told from typing.
    sx::forms::PageHost::LoadingScope loading(*m_host);
    Eschoolnum->SetText(model.schoolnum);
    Eschoolname->SetText(model.schoolname);
    Egakunen->SetText(model.gakunen);
    Ekumi->SetText(model.kumi);
    Eninzuu->SetText(model.ninzuu);
}

void TSchoolPage::CollectModel()
{
    // Texts are taken over as typed, with no conversion or check at this point.
    model.schoolnum = Eschoolnum->Text();
    model.schoolname = Eschoolname->Text();
    model.gakunen = Egakunen->Text();
    model.kumi = Ekumi->Text();
    model.ninzuu = Eninzuu->Text();
}

int TSchoolPage::Read()
{
    const int result = sx::ReadSchoolEnv(m_host->Grid(), m_host->State(), model);
    ShowModel();
    return result;
}

int TSchoolPage::Save()
{
    // Collect before writing, or edits made since the last collection would be lost.
    CollectModel();
    return sx::WriteSchoolEnv(m_host->Grid(), m_host->State(), model);
}

void TSchoolPage::EschoolnumChange(vcl::TObject*)
{
    m_host->MarkChanged();
}

void TSchoolPage::EschoolnumKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Clearing the key swallows Enter; a single-line edit would otherwise answer it with a beep.
    // The other key handlers do the same.
    key = 0;
    Eschoolname->SetFocus();
}

void TSchoolPage::EschoolnameKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    Egakunen->SetFocus();
}

void TSchoolPage::EgakunenKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    Ekumi->SetFocus();
}

void TSchoolPage::EkumiKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    // A refused value keeps the focus here and shows a message. The test runs on Enter only, not
    // on each typed character.
    if (sx::ClassesPerGradeAccepted(Ekumi->Text()))
        Eninzuu->SetFocus();
    else
        vcl::ShowMessage(sx::kInvalidValueMessage);
}

void TSchoolPage::LcallSchoolClick(vcl::TObject*)
{
    // No save prompt: the settings program takes this one's place.
    sx::HandOverToSettingsProgram(sx::SettingsLink::School);
    vcl::Application->Terminate();
}
