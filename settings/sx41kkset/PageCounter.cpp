/*
 * Lays out the lending rules and counter options on one tab sheet and carries their values between
 * the controls and the model. Read loads the model and shows it; Save collects the controls into
 * the model and hands it to the writer together with the host's state. Edits by the user are
 * reported to the host with MarkChanged, while filling by the program is kept out through Filling.
 * Build must run before Read, Save or SetStandard, since they use the control pointers it sets.
 */
#include "PageCounter.h"

#include "KksetPageHost.h"
#include "common/forms/PageBuild.h"
#include "platform/Paths.h"
#include "settings/sx41kkset/DefaultsAndPresets.h"
#include "settings/sx41kkset/FieldHints.h"
#include "settings/sx41kkset/SettingsHandOver.h"
#include "vcl/Vcl.h"

namespace {

// Pixel positions inside Panel3. The page has three columns, starting at kRuleLeft, kChoiceLeft
// and kDeskLeft; the rule rows of the first are kRuleStep apart.
constexpr int kRuleLeft = 16;
constexpr int kRuleListLeft = 150;
constexpr int kRuleTop = 36;
constexpr int kRuleStep = 26;
constexpr int kChoiceLeft = 276;
constexpr int kDeskLeft = 530;

constexpr const char16_t* kClassNameReminder =
    u"クラス名を利用する設定を有効にする場合は、必ずクラス名を登録して下さい。";

// Suggested month/day texts of a special period; any typed date is accepted.
std::vector<UnicodeString> Dates(int month, int firstDay, int lastDay)
{
    // Both end days are included and no zeros are put in front: Dates(7, 1, 22) gives 22 items
    // from "7/1" to "7/22". A first day after the last gives an empty list.
    std::vector<UnicodeString> items;
    for (int day = firstDay; day <= lastDay; ++day)
        items.push_back(plat::IntToStr(month) + u"/" + plat::IntToStr(day));
    return items;
}

// Adds a default width to the shared helper. The 130 pixels end just short of a captioned list,
// which MakeList puts 134 pixels right of its caption.
vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                       int width = 130)
{
    return sx::forms::MakeLabel(parent, name, caption, left, top, width);
}

vcl::TLabel* MakeLink(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                      int width)
{
    return sx::forms::MakeLink(parent, name, caption, left, top, width);
}

vcl::TCheckBox* MakeBox(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
                        int width = 200)
{
    return sx::forms::MakeBox(parent, name, caption, left, top, width);
}

// Rows count from 0, one less than the number in the caption: rule (8) is row 7, at 36 + 7 * 26 =
// 218.
int RuleTop(int row)
{
    return kRuleTop + row * kRuleStep;
}

} // namespace

TCounterPage::TCounterPage(KksetPageHost* host) : m_host(host) {}

// Two sources are needed: the host's Loading() covers the building and the start of the window,
// m_filling covers later refills such as the return to the standard settings.
bool TCounterPage::Filling() const
{
    return m_filling || m_host->Loading();
}

// The control's name is the key to its hint text, so a control without an entry under its own name
// cannot get the right one. Renaming a control means renaming its entry too. The one mouse handler
// tells controls apart by the sender.
void TCounterPage::Hinted(vcl::TControl* control)
{
    control->SetHint(sx::StatusBarHint(control->Name()));
    control->OnMouseEnter = [this](vcl::TObject* s) { CBseitokasimax1MouseEnter(s); };
}

// With a caption, left is the caption's edge and the list stands to the right of it; with a null
// caption no label is made and the list itself starts at left. Editable lists take typed text
// besides the suggestions, the others only a choice from the items, which is why the model keeps
// text for the former and an index for the latter.
vcl::TComboBox* TCounterPage::MakeList(vcl::TWinControl* parent, const char16_t* name, const char16_t* caption,
                                       int left, int top, const std::vector<UnicodeString>& items, bool editable)
{
    if (caption)
        MakeLabel(parent, (UnicodeString(u"L") + name).c_str(), caption, left, top + 4);
    auto* list = new vcl::TComboBox(parent, name);
    list->SetStyle(editable ? vcl::csDropDown : vcl::csDropDownList);
    // For left 16 a captioned list starts at 16 + 150 - 16 = 150, the column kRuleListLeft names.
    list->SetBounds(caption ? left + kRuleListLeft - kRuleLeft : left, top, editable ? 110 : 190, 24);
    for (const UnicodeString& item : items)
        list->Items().Add(item);
    list->OnChange = [this](vcl::TObject* s) { CBseitokasimax1Change(s); };
    Hinted(list);
    return list;
}

// Makes a two-way choice and returns both buttons through the reference parameters, which are the
// page's own members.
void TCounterPage::MakePair(vcl::TWinControl* parent, const char16_t* group, const char16_t* caption, int left, int top,
                            vcl::TRadioButton*& ok, const char16_t* okName, const char16_t* okCaption,
                            vcl::TRadioButton*& no, const char16_t* noName, const char16_t* noCaption)
{
    // Each pair has a box of its own: checking a button clears the others of its parent.
    auto* box = new vcl::TGroupBox(parent, group);
    box->SetCaption(caption);
    box->SetBounds(left, top, 236, 42);
    ok = new vcl::TRadioButton(box, okName);
    ok->SetCaption(okCaption);
    ok->SetBounds(12, 18, 100, 20);
    no = new vcl::TRadioButton(box, noName);
    no->SetCaption(noCaption);
    no->SetBounds(120, 18, 110, 20);
    // Preset before the click handlers are attached, so the preset itself calls none of them.
    no->SetChecked(true);
    for (vcl::TRadioButton* button : {ok, no}) {
        button->OnClick = [this](vcl::TObject* s) { CBsatdayClick(s); };
        Hinted(button);
    }
}

void TCounterPage::Build(vcl::TTabSheet* sheet)
{
    Panel3 = new vcl::TPanel(sheet, u"Panel3");
    Panel3->SetAlign(vcl::alClient);
    Panel3->SetBevelOuter(vcl::bvNone);
    Panel3->OnMouseEnter = [this](vcl::TObject* s) { Panel3MouseEnter(s); };

    const auto& limits = sx::CounterPageItems::LoanLimits();
    const auto& periods = sx::CounterPageItems::LoanPeriods();
    const auto& days = sx::CounterPageItems::ShortPeriods();
    CBseitokasimax1 = MakeList(Panel3, u"CBseitokasimax1", u"生徒通常貸出数(1)", kRuleLeft, RuleTop(0), limits);
    CBseitokasimax2 = MakeList(Panel3, u"CBseitokasimax2", u"生徒特別貸出数(2)", kRuleLeft, RuleTop(1), limits);
    CBsyokukasimax = MakeList(Panel3, u"CBsyokukasimax", u"職員貸出数(3)", kRuleLeft, RuleTop(2), limits);
    CBgaibukasimax = MakeList(Panel3, u"CBgaibukasimax", u"一般貸出数(4)", kRuleLeft, RuleTop(3), limits);
    CBseitokikan = MakeList(Panel3, u"CBseitokikan", u"生徒貸出期間(5)", kRuleLeft, RuleTop(4), periods);
    CBsyokukikan = MakeList(Panel3, u"CBsyokukikan", u"職員貸出期間(6)", kRuleLeft, RuleTop(5), periods);
    CBgaibukikan = MakeList(Panel3, u"CBgaibukikan", u"一般貸出期間(7)", kRuleLeft, RuleTop(6), periods);
    CByoyakukikan = MakeList(Panel3, u"CByoyakukikan", u"予約有効期間(8)", kRuleLeft, RuleTop(7), days);

    // Holds the addresses of the page's members, so that the loop below can make the two lists of
    // each period and store them in place.
    struct Period {
        const char16_t* caption;
        const char16_t* startName;
        const char16_t* endName;
        vcl::TComboBox** start;
        vcl::TComboBox** end;
        std::vector<UnicodeString> startItems, endItems;
    };
    Period specials[] = {
        {u"夏休み特別貸出(9)", u"CBnatu_st", u"CBnatu_ed", &CBnatu_st, &CBnatu_ed, Dates(7, 1, 22), Dates(8, 20, 31)},
        {u"冬休み特別貸出(10)", u"CBhuyu_st", u"CBhuyu_ed", &CBhuyu_st, &CBhuyu_ed, Dates(12, 1, 24), Dates(1, 4, 12)},
        {u"春休み特別貸出(11)", u"CBharu_st", u"CBharu_ed", &CBharu_st, &CBharu_ed, Dates(3, 1, 24), Dates(4, 1, 10)},
    };
    // The three periods take rows 8 to 10, rules (9) to (11). On each row the start list runs from
    // 150 to 206, the mark between stands at 208 and the end list starts at 222.
    for (int i = 0; i < 3; ++i) {
        const Period& p = specials[i];
        const int top = RuleTop(8 + i);
        MakeLabel(Panel3, (UnicodeString(u"L") + p.startName).c_str(), p.caption, kRuleLeft, top + 4);
        *p.start = MakeList(Panel3, p.startName, nullptr, kRuleListLeft, top, p.startItems);
        (*p.start)->SetWidth(56);
        MakeLabel(Panel3, (UnicodeString(u"L") + p.endName).c_str(), u"～", kRuleListLeft + 58, top + 4, 14);
        *p.end = MakeList(Panel3, p.endName, nullptr, kRuleListLeft + 72, top, p.endItems);
        (*p.end)->SetWidth(56);
    }
    CBzassikikan = MakeList(Panel3, u"CBzassikikan", u"雑誌貸出期間(12)", kRuleLeft, RuleTop(11), days);

    MakePair(Panel3, u"GBzassinew", u"雑誌の最新号(13)", kChoiceLeft, 30, RBzassinewOK, u"RBzassinewOK", u"貸し出す",
             RBzassinewNO, u"RBzassinewNO", u"貸し出さない");
    MakePair(Panel3, u"GBmitouroku", u"未登録資料(14)", kChoiceLeft, 76, RBmitourokuOK, u"RBmitourokuOK", u"貸し出す",
             RBmitourokuNO, u"RBmitourokuNO", u"貸し出さない");
    MakeLabel(Panel3, u"LCBopacmode", u"書誌自動登録(15)", kChoiceLeft, 124, 200);
    // Not editable, because the model stores the position of the chosen item. The order of the
    // items therefore carries the meaning.
    CBopacmode =
        MakeList(Panel3, u"CBopacmode", nullptr, kChoiceLeft + 12, 142, sx::CounterPageItems::Opacmode(), false);
    MakeLabel(Panel3, u"LCBsatday", u"土曜日の開館(16)", kChoiceLeft, 174, 120);
    CBsatday = MakeBox(Panel3, u"CBsatday", u"開館する", kChoiceLeft + 130, 172, 100);
    CBsatday->OnClick = [this](vcl::TObject* s) { CBsatdayClick(s); };
    Hinted(CBsatday);
    MakePair(Panel3, u"GBsougo", u"相互貸借自動起動(17)", kChoiceLeft, 198, RBsougoOK, u"RBsougoOK", u"起動する",
             RBsougoNO, u"RBsougoNO", u"起動しない");
    MakePair(Panel3, u"GBizitai", u"氏名異字体の利用(18)", kChoiceLeft, 244, RBizitaiOK, u"RBizitaiOK", u"利用する",
             RBizitaiNO, u"RBizitaiNO", u"利用しない");
    MakePair(Panel3, u"GBclassname", u"クラス名の利用(19)", kChoiceLeft, 290, RBclassnameOK, u"RBclassnameOK",
             u"利用する", RBclassnameNO, u"RBclassnameNO", u"利用しない");
    // Replaces the handler MakePair has just attached, so it has to follow that call. The other
    // button of the pair keeps the common one.
    RBclassnameOK->OnClick = [this](vcl::TObject* s) { RBclassnameOKClick(s); };

    MakeLabel(Panel3, u"LCBtimer", u"処理タイマーの設定(c1)", kDeskLeft, 34, 200);
    CBtimer = MakeList(Panel3, u"CBtimer", nullptr, kDeskLeft + 12, 52, sx::CounterPageItems::Timer(), false);

    MakeLabel(Panel3, u"LPanel6", u"プライバシー保護(c2)", kDeskLeft, 84, 200);
    Panel6 = new vcl::TPanel(Panel3, u"Panel6");
    Panel6->SetBounds(kDeskLeft, 102, 220, 86);
    Panel6->SetBevelOuter(vcl::bvLowered);
    CBbookH = MakeBox(Panel6, u"CBbookH", u"書名を表示しない", 6, 2, 200);
    CBbookP = MakeBox(Panel6, u"CBbookP", u"書名を印刷しない", 6, 22, 200);
    CBuserH = MakeBox(Panel6, u"CBuserH", u"利用者名を表示しない", 6, 42, 200);
    CBuserP = MakeBox(Panel6, u"CBuserP", u"利用者名を印刷しない", 6, 62, 200);
    // The panel gets a hint as well, so the space between its boxes shows one too.
    Hinted(Panel6);

    MakeLabel(Panel3, u"LCBkozinkasi", u"カウンターでの貸出状況(c3)", kDeskLeft, 192, 200);
    CBkozinkasi = MakeBox(Panel3, u"CBkozinkasi", u"チェックボタンを表示する", kDeskLeft + 12, 210);

    MakeLabel(Panel3, u"LPanel7", u"カウンターでのチェック(c4)", kDeskLeft, 234, 200);
    Panel7 = new vcl::TPanel(Panel3, u"Panel7");
    Panel7->SetBounds(kDeskLeft, 252, 220, 126);
    Panel7->SetBevelOuter(vcl::bvLowered);
    CBkintai = MakeBox(Panel7, u"CBkintai", u"禁帯図書（貸出・返却）", 6, 2);
    CBkyouka = MakeBox(Panel7, u"CBkyouka", u"教科図書（貸出・返却）", 6, 22);
    CBheika = MakeBox(Panel7, u"CBheika", u"閉架図書（貸出・返却）", 6, 42);
    CBzyoseki = MakeBox(Panel7, u"CBzyoseki", u"除籍図書（貸出・返却）", 6, 62);
    CBkari = MakeBox(Panel7, u"CBkari", u"仮登録図書（返却）", 6, 82);
    CBmitouroku = MakeBox(Panel7, u"CBmitouroku", u"未登録図書（返却）", 6, 102);
    Hinted(Panel7);

    // The boxes in the two panels share one handler, which only marks the change. CBsatday got the
    // same one above, where it was made.
    for (vcl::TCheckBox* box : {CBbookH, CBbookP, CBuserH, CBuserP, CBkozinkasi, CBkintai, CBkyouka, CBheika, CBzyoseki,
                                CBkari, CBmitouroku}) {
        box->OnClick = [this](vcl::TObject* s) { CBsatdayClick(s); };
        Hinted(box);
    }

    MakeLabel(Panel3, u"LBmkSC", u"◆デスクトップに起動アイコンを作成", kChoiceLeft, 342, 206);
    BmkSC = new vcl::TButton(Panel3, u"BmkSC");
    BmkSC->SetCaption(u"作成");
    BmkSC->SetBounds(kChoiceLeft + 208, 338, 44, 24);
    BmkSC->OnClick = [this](vcl::TObject* s) { BmkSCClick(s); };
    Hinted(BmkSC);

    LcallCounterenv = MakeLink(Panel3, u"LcallCounterenv", u"｛貸出環境設定｝を開く", 470, 10, 150);
    LcallCounterenv->OnClick = [this](vcl::TObject* s) { LcallCounterenvClick(s); };
    LsetdefaultCounter = MakeLink(Panel3, u"LsetdefaultCounter", u"標準設定に戻す", 640, 10, 100);
    LsetdefaultCounter->OnClick = [this](vcl::TObject* s) { LsetdefaultCounterClick(s); };

    LexpCounter = new vcl::TLabel(Panel3, u"LexpCounter");
    LexpCounter->SetAutoSize(false);
    LexpCounter->SetWordWrap(true);
    LexpCounter->SetTransparent(false);
    LexpCounter->SetColor(vcl::clWhite);
    LexpCounter->SetBounds(kRuleLeft, 388, 734, 48);
    // The starting text comes from the hint table, under the same label name that the mouse
    // handler checks before it replaces the text.
    for (const sx::HintLabel& label : sx::HintLabels())
        if (UnicodeStringView(label.label) == u"LexpCounter")
            LexpCounter->SetCaption(label.startText);
}

// Only the chosen button is set; the other one clears itself because the pair shares a parent of
// its own.
void TCounterPage::ShowPair(vcl::TRadioButton* ok, vcl::TRadioButton* no, bool first)
{
    (first ? ok : no)->SetChecked(true);
}

// Copies the whole model into the controls. Setting a control can fire its change or click
// handler, and m_filling keeps those from marking an edit.
void TCounterPage::ShowModel()
{
    m_filling = true;
    CBseitokasimax1->SetText(model.seitokasimax1);
    CBseitokasimax2->SetText(model.seitokasimax2);
    CBsyokukasimax->SetText(model.syokukasimax);
    CBgaibukasimax->SetText(model.gaibukasimax);
    CBseitokikan->SetText(model.seitokikan);
    CBsyokukikan->SetText(model.syokukikan);
    CBgaibukikan->SetText(model.gaibukikan);
    CByoyakukikan->SetText(model.yoyakukikan);
    CBnatu_st->SetText(model.natuSt);
    CBnatu_ed->SetText(model.natuEd);
    CBhuyu_st->SetText(model.huyuSt);
    CBhuyu_ed->SetText(model.huyuEd);
    CBharu_st->SetText(model.haruSt);
    CBharu_ed->SetText(model.haruEd);
    CBzassikikan->SetText(model.zassikikan);
    ShowPair(RBzassinewOK, RBzassinewNO, model.zassinewOK);
    ShowPair(RBmitourokuOK, RBmitourokuNO, model.mitourokuOK);
    // An index, not a text: it must be a position in the list that Build filled.
    CBopacmode->SetItemIndex(model.opacmode);
    CBsatday->SetChecked(model.satday);
    ShowPair(RBsougoOK, RBsougoNO, model.sougoOK);
    ShowPair(RBizitaiOK, RBizitaiNO, model.izitaiOK);
    ShowPair(RBclassnameOK, RBclassnameNO, model.classnameOK);

    CBtimer->SetItemIndex(model.timer);
    // Same order as in CollectModel. The loop runs over the model's size, so the two must be
    // extended together, or a value would land in the wrong box or past the end of this array.
    vcl::TCheckBox* privacy[] = {CBbookH, CBbookP, CBuserH, CBuserP};
    for (std::size_t i = 0; i < model.privacy.size(); ++i)
        privacy[i]->SetChecked(model.privacy[i]);
    CBkozinkasi->SetChecked(model.kozinkasi);
    // Tied to CollectModel by order and length in the same way.
    vcl::TCheckBox* checks[] = {CBkintai, CBkyouka, CBheika, CBzyoseki, CBkari, CBmitouroku};
    for (std::size_t i = 0; i < model.checks.size(); ++i)
        checks[i]->SetChecked(model.checks[i]);
    m_filling = false;
}

// The counterpart of ShowModel: a field added to one has to be added to the other, or it is lost
// on the way to the file or back. Texts are taken as typed, with no check here.
void TCounterPage::CollectModel()
{
    model.seitokasimax1 = CBseitokasimax1->Text();
    model.seitokasimax2 = CBseitokasimax2->Text();
    model.syokukasimax = CBsyokukasimax->Text();
    model.gaibukasimax = CBgaibukasimax->Text();
    model.seitokikan = CBseitokikan->Text();
    model.syokukikan = CBsyokukikan->Text();
    model.gaibukikan = CBgaibukikan->Text();
    model.yoyakukikan = CByoyakukikan->Text();
    model.natuSt = CBnatu_st->Text();
    model.natuEd = CBnatu_ed->Text();
    model.huyuSt = CBhuyu_st->Text();
    model.huyuEd = CBhuyu_ed->Text();
    model.haruSt = CBharu_st->Text();
    model.haruEd = CBharu_ed->Text();
    model.zassikikan = CBzassikikan->Text();
    // One button is enough, since its partner shows the opposite.
    model.zassinewOK = RBzassinewOK->Checked();
    model.mitourokuOK = RBmitourokuOK->Checked();
    // Is -1 when nothing is selected in the list.
    model.opacmode = CBopacmode->ItemIndex();
    model.satday = CBsatday->Checked();
    model.sougoOK = RBsougoOK->Checked();
    model.izitaiOK = RBizitaiOK->Checked();
    model.classnameOK = RBclassnameOK->Checked();

    model.timer = CBtimer->ItemIndex();
    model.privacy = {CBbookH->Checked(), CBbookP->Checked(), CBuserH->Checked(), CBuserP->Checked()};
    model.kozinkasi = CBkozinkasi->Checked();
    model.checks = {CBkintai->Checked(),  CBkyouka->Checked(), CBheika->Checked(),
                    CBzyoseki->Checked(), CBkari->Checked(),   CBmitouroku->Checked()};
}

// Shows the model whatever the result is, and leaves it to the caller to judge the result.
int TCounterPage::Read()
{
    const int result = sx::ReadCounterSettings(model);
    ShowModel();
    // The start fills the page before the first activation: from now on a
    // click on "利用する" is the user's.
    m_classNameArmed = true;
    return result;
}

// Collects first, because edits live only in the controls until now. The result goes back through
// the form's WritePage to ReportSave, where 0 means saved.
int TCounterPage::Save()
{
    CollectModel();
    return sx::WriteLendingRules(m_host->State(), model);
}

// Collects before setting the standard values, so fields which that step leaves alone keep what is
// on the screen and not what was last read. Nothing is written here; the user still has to save.
void TCounterPage::SetStandard()
{
    CollectModel();
    sx::SetCounterStandard(model, m_host->State());
    ShowModel();
    // Needed explicitly, because ShowModel holds back the marks its own changes would cause.
    m_host->MarkChanged();
}

// Shared by all the lists of the page, not just the one in its name.
void TCounterPage::CBseitokasimax1Change(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

void TCounterPage::CBsatdayClick(vcl::TObject*)
{
    if (!Filling())
        m_host->MarkChanged();
}

// An unarmed click only arms the reminder and returns, with neither a mark nor a message. This
// test comes before the one for filling, so a click caused by filling can use it up.
void TCounterPage::RBclassnameOKClick(vcl::TObject*)
{
    if (!m_classNameArmed) {
        m_classNameArmed = true;
        return;
    }
    if (Filling())
        return;
    m_host->MarkChanged();
    // Shown only when the choice is really on, and after the mark, so the edit is already recorded
    // while the message is open.
    if (RBclassnameOK->Checked())
        vcl::ShowMessage(kClassNameReminder);
}

void TCounterPage::LsetdefaultCounterClick(vcl::TObject*)
{
    SetStandard();
}

void TCounterPage::BmkSCClick(vcl::TObject*)
{
    sx::DeskShortcutRequest request;
    request.dataRoot = m_host->DataRoot();
    // The data root is empty until the start has set it, so the current folder, its source, stands
    // in.
    if (request.dataRoot.empty())
        request.dataRoot = plat::GetCurrentDir();
    const sx::ShortcutOutcome outcome = sx::MakeDeskShortcut(request);
    // An empty message means there is nothing to tell the user.
    if (!outcome.message.empty())
        vcl::ShowMessage(outcome.message);
}

void TCounterPage::LcallCounterenvClick(vcl::TObject*)
{
    // No save prompt and no close steps: the settings program takes this one's place.
    sx::HandOverToSettingsProgram(sx::SettingsLink::Counterenv);
    vcl::Application->Terminate();
}

// Serves each control passed to Hinted, and Panel3 through its own handler. The cast relies on the
// sender being a component, which holds for all of them.
void TCounterPage::CBseitokasimax1MouseEnter(vcl::TObject* sender)
{
    const UnicodeString& name = static_cast<vcl::TComponent*>(sender)->Name();
    // The hint table can name a label other than this page's, so the text is taken only when it is
    // meant for LexpCounter; otherwise the present explanation stays. The status bar is updated in
    // both cases.
    if (const auto change = sx::MouseEnterHint(name); change && UnicodeStringView(change->label) == u"LexpCounter")
        LexpCounter->SetCaption(change->text);
    m_host->ShowHint(name);
}

// Looks up the name of the panel itself, so moving from a control to the empty background replaces
// that control's hint in the status bar.
void TCounterPage::Panel3MouseEnter(vcl::TObject* sender)
{
    CBseitokasimax1MouseEnter(sender);
}
