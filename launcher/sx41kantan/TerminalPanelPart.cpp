/*
 * Builds the terminal settings panel and carries its choices between the form's state and the
 * terminal file. They reach the file by two routes: a list writes its pick into the state's
 * terminal table at the click, while Choices reads the on/off buttons at the save. An edit sets
 * m_modified and a successful save clears it; closing the panel while it is set asks whether to
 * save. The backup pair also shows or hides the schedule of the backup part, which must therefore
 * exist before these handlers run.
 */
#include "TerminalPanelPart.h"

#include "BackupPanelPart.h"
#include "MainForm.h"
#include "common/UiHooks.h"
#include "common/forms/PageBuild.h"
#include "platform/MessageFlags.h"

namespace {

using sx::forms::MakeLabel;
using sx::forms::MakeList;
using sx::forms::MakePanel;
namespace sl = sx::launcher;

// A pair of "利用する" / "利用しない" on a panel of its own, so each pair is one choice.
void MakeSwitch(vcl::TWinControl* parent, UnicodeStringView panelName, UnicodeStringView caption, int top,
                UnicodeStringView onName, UnicodeStringView offName, vcl::TRadioButton*& on, vcl::TRadioButton*& off)
{
    // The label is named after its panel, as PtouchL for Ptouch, and stands 4 pixels lower. The
    // two buttons go back through on and off, straight into the part's members.
    MakeLabel(parent, UnicodeString(panelName) + u"L", caption, 16, top + 4);
    vcl::TPanel* pair = MakePanel(parent, panelName, 240, top, 220, 26);
    on = sx::forms::MakeControl<vcl::TRadioButton>(pair, onName, 4, 2, 100, 22);
    on->SetCaption(u"利用する");
    off = sx::forms::MakeControl<vcl::TRadioButton>(pair, offName, 110, 2, 100, 22);
    off->SetCaption(u"利用しない");
}

} // namespace

// Only builds and wires: the panel stays hidden and holds no choices until ShowTerminal fills it.
TTerminalPanelPart::TTerminalPanelPart(TMainForm& form) : m_form(form)
{
    Ptanmatu = MakePanel(&form, u"Ptanmatu", 180, 60, 580, 520);
    MakeLabel(Ptanmatu, u"Ltanmatutitle", u"◇スタートメニューの環境設定◇", 16, 8);
    MakeLabel(Ptanmatu, u"Ltannum", u"１．端末番号", 16, 40);
    // The position in the list is the terminal number, 0 to 9, because ShowTerminal uses the
    // number as the index. An entry put in between would shift them all.
    CBtannum = MakeList(Ptanmatu, u"CBtannum",
                        {u"0（メイン端末）", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"任意設定"}, 240, 36,
                        200);
    CBtannum->SetHint(u"この端末の番号を指定します。メイン端末（０番）は、特別なデータが記録されているので変更してはいけません。");
    CBtannum->SetShowHint(true);
    MakeLabel(Ptanmatu, u"Lstartmenu", u"２．起動時のメインメニュー", 16, 74);
    CBstartmenu = MakeList(Ptanmatu, u"CBstartmenu", {u"カテゴリーメニュー", u"簡単起動メニュー", u"検索端末メニュー"},
                           240, 70, 200);
    MakeLabel(Ptanmatu, u"Lcategory", u"３．起動時のカテゴリーメニュー", 16, 108);
    CBcategory = MakeList(Ptanmatu, u"CBcategory",
                          {u"蔵書管理", u"業務管理", u"事務管理", u"システム管理", u"補助機能", u"簡単運用"}, 240, 104, 200);
    MakeSwitch(Ptanmatu, u"Ptouch", u"４．Windowsタッチ", 138, u"RBtouchOk", u"RBtouchNo", RBtouchOk, RBtouchNo);
    MakeSwitch(Ptanmatu, u"Plogin", u"５．メニュー認証", 170, u"RBloginOk", u"RBloginNo", RBloginOk, RBloginNo);
    MakeSwitch(Ptanmatu, u"Pclock", u"６．起動時の時計表示", 202, u"RBclockOk", u"RBclockNo", RBclockOk, RBclockNo);
    MakeSwitch(Ptanmatu, u"Pbk", u"７．バックアップ", 234, u"RBbkOk", u"RBbkNo", RBbkOk, RBbkNo);
    LhyouziPbk = sx::forms::MakeLink(Ptanmatu, u"LhyouziPbk", u"バックアップスケジュールを表示", 240, 264);
    MakeLabel(Ptanmatu, u"Lcalc", u"9．カルクの種類", 16, 296);
    CBcalc = MakeList(Ptanmatu, u"CBcalc", {u"MS Office", u"LibreOffice"}, 240, 292, 200);
    auto* note1 = MakeLabel(Ptanmatu, u"Lbknote",
                            u"「バックアップを利用する」を選択すると、「バックアップセット」の設定パネルが表示されるので、"
                            u"バックアップスケジュールを作成して保存してください。",
                            16, 330, 548, 40);
    note1->SetWordWrap(true);
    MakeLabel(Ptanmatu, u"Lsavenote", u"＜設定を保存＞をクリックするまでは、変更は保存されません。", 16, 380);
    BsaveTanmatu = sx::forms::MakeButton(Ptanmatu, u"BsaveTanmatu", u"設定を保存", 16, 420, 160, 32);
    PtanmatuClose = MakePanel(Ptanmatu, u"PtanmatuClose", 400, 420, 160, 32);
    PtanmatuClose->SetCaption(u"このパネルを閉じる");
    Ptanmatu->SetVisible(false);

    CBtannum->OnClick = [this](vcl::TObject* s) { CBtannumClick(s); };
    CBstartmenu->OnClick = [this](vcl::TObject* s) { CBstartmenuClick(s); };
    CBcategory->OnClick = [this](vcl::TObject* s) { CBcategoryClick(s); };
    CBcalc->OnClick = [this](vcl::TObject* s) { CBcalcClick(s); };
    // These six only mark the panel as edited. The backup pair has handlers of its own because it
    // also moves the schedule.
    for (vcl::TRadioButton* b : {RBtouchOk, RBtouchNo, RBloginOk, RBloginNo, RBclockOk, RBclockNo})
        b->OnClick = [this](vcl::TObject* s) { RBtouchOkClick(s); };
    RBbkOk->OnClick = [this](vcl::TObject* s) { RBbkOkClick(s); };
    RBbkNo->OnClick = [this](vcl::TObject* s) { RBbkNoClick(s); };
    // The backup part is looked up at the click, so it may be created after this one.
    LhyouziPbk->OnClick = [this](vcl::TObject* s) { m_form.m_backupPanel->LhyouziPbkClick(s); };
    BsaveTanmatu->OnClick = [this](vcl::TObject* s) { BsaveTanmatuClick(s); };
    PtanmatuClose->OnClick = [this](vcl::TObject* s) { PtanmatuCloseClick(s); };
}

// Fills the controls from the form's state, not from the file. In the VCL a radio button checked
// from code also runs its OnClick, so the filling can set m_modified; ClearModified resets it.
void TTerminalPanelPart::ShowTerminal()
{
    const sl::LauncherState& state = m_form.m_state;
    CBtannum->SetItemIndex(state.terminalNumber);
    CBstartmenu->SetItemIndex(state.startMenu);
    CBcategory->SetItemIndex(state.category);
    // Only kind 1 selects LibreOffice; another value, such as 0 or 2, shows MS Office. The menu
    // login below likewise counts as on only when it is 1.
    CBcalc->SetItemIndex(state.spreadsheetKind == 1 ? 1 : 0);
    (state.touch ? RBtouchOk : RBtouchNo)->SetChecked(true);
    (state.terminalLogin == 1 ? RBloginOk : RBloginNo)->SetChecked(true);
    (state.clock ? RBclockOk : RBclockNo)->SetChecked(true);
    (state.backupAtExit ? RBbkOk : RBbkNo)->SetChecked(true);
}

// Each pair is read from its "利用する" button alone, so a pair with neither button checked counts as
// off.
sl::TerminalChoices TTerminalPanelPart::Choices() const
{
    sl::TerminalChoices choices;
    choices.touch = RBtouchOk->Checked();
    choices.login = RBloginOk->Checked();
    choices.clock = RBclockOk->Checked();
    choices.backup = RBbkOk->Checked();
    // This list belongs to the backup part; with nothing selected its index is -1.
    choices.backupSet = m_form.m_backupPanel->CBbkset->ItemIndex();
    choices.libreOffice = CBcalc->ItemIndex() == 1;
    return choices;
}

// Not the N6Click of the form, which ends the program: this one opens the panel, or hides it if it
// is open.
void TTerminalPanelPart::N6Click(vcl::TObject*)
{
    Ptanmatu->SetVisible(!Ptanmatu->Visible());
    if (Ptanmatu->Visible())
        Ptanmatu->BringToFront();
}

void TTerminalPanelPart::CBtannumClick(vcl::TObject*)
{
    // The key is the number in front of the list's label, here 1 for the terminal number, which
    // Save reads back from row 1. The click changes the table only; the file waits for the save.
    sl::SetTerminalListChoice(m_form.m_state.terminal, 1, CBtannum->ItemIndex());
    m_modified = true;
}

void TTerminalPanelPart::CBstartmenuClick(vcl::TObject*)
{
    sl::SetTerminalListChoice(m_form.m_state.terminal, 2, CBstartmenu->ItemIndex());
    m_modified = true;
}

void TTerminalPanelPart::CBcategoryClick(vcl::TObject*)
{
    sl::SetTerminalListChoice(m_form.m_state.terminal, 3, CBcategory->ItemIndex());
    m_modified = true;
}

void TTerminalPanelPart::CBcalcClick(vcl::TObject*)
{
    // Key 9 follows the label too. Choices hands the same pick to the writer once more as
    // libreOffice.
    sl::SetTerminalListChoice(m_form.m_state.terminal, 9, CBcalc->ItemIndex());
    m_modified = true;
}

void TTerminalPanelPart::RBtouchOkClick(vcl::TObject*)
{
    // Which button was clicked does not matter here, as Choices reads them all at the save.
    m_modified = true;
}

void TTerminalPanelPart::RBbkOkClick(vcl::TObject*)
{
    m_modified = true;
    // Before the activation the choice opens no schedule, so filling the panel from code cannot
    // bring it up.
    if (m_form.m_activated)
        m_form.m_backupPanel->ShowSchedule(true);
}

void TTerminalPanelPart::RBbkNoClick(vcl::TObject*)
{
    m_modified = true;
    m_form.m_backupPanel->ShowSchedule(false);
}

bool TTerminalPanelPart::Save()
{
    // The table brings the picks of the lists, Choices the state of the buttons; both go to the
    // file in this one call.
    const int result = sl::WriteTerminalEnv(m_form.m_state.terminal, Choices());
    // m_modified stays set after a failure, so closing the panel asks again.
    if (result != 0) {
        sx::ShowMessage(sl::TerminalWriteFailedMessage(result));
        return false;
    }
    m_modified = false;
    // The header shows the number saved. The launcher itself stays registered
    // as running under the number it started with, until its restart.
    const UnicodeString& saved = m_form.m_state.terminal[1][1];
    // An empty number leaves the old caption in place.
    if (!saved.empty())
        m_form.Ltanmatu->SetCaption(sl::TerminalLabelText(plat::LeadingInt(saved)));
    return true;
}

void TTerminalPanelPart::BsaveTanmatuClick(vcl::TObject*)
{
    if (!Save())
        return; // the panel stays open with its edits
    sx::ShowMessage(sl::kTerminalSavedMessage);
    Ptanmatu->SetVisible(false);
}

void TTerminalPanelPart::PtanmatuCloseClick(vcl::TObject*)
{
    // The conditions run from left to right: without edits there is no question, and without a Yes
    // there is no Save. Only a failed Save returns here and keeps the panel open, its message
    // already shown; a No goes on to close.
    if (m_modified &&
        sx::ShowMessageBox(u"端末設定データを保存します。よろしいか?", u"保存更新の確認",
                           plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES &&
        !Save())
        return;
    m_modified = false;
    Ptanmatu->SetVisible(false);
}
