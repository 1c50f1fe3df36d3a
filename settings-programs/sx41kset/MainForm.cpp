/*
 * Builds the window that starts the settings programs, with a menu login and an import of old
 * lists laid over the same form. The constructor creates the controls and binds the events;
 * FormCreate then reads the settings, and FormActivate loads the login levels and accounts. A
 * button click leads straight to the launch or, for a guarded menu in login mode, through m_login
 * and LoginEnter first. The import runs from the old file to m_preview to the list named by
 * m_importKind. Start, activation and close share m_closed, which makes the last two do nothing
 * once the start has ended the run.
 */
#include "MainForm.h"

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/WebMark.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "settings-programs/sx41kset/OldListImport.h"
#include "vcl/Vcl.h"

// Does not own the form. The constructor sets it as its last step, so a form seen through it has
// its controls.
TMainForm* MainForm = nullptr;

using namespace sx::forms;

namespace {

constexpr int kButtonWidth = 200, kButtonHeight = 40;

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    SetCaption(sx::kKsetCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(sx::kKsetDesignWidth, sx::kKsetDesignHeight);
    SetShowHint(true);
    BuildMenu();
    BuildButtons();
    BuildLogin();
    BuildImport();

    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetSimplePanel(true);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 8, 450, 20);
    // The setting is passed as a function, not as a value: the constructor runs before FormCreate
    // has read the settings, so a value taken here would be too early.
    BindWebMark(*Lidhttp, *SBhelp, [] { return sx::KsetEnv().webOff; });
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 40, 450, 200);
    Lsyspath->SetVisible(false);

    // Events are bound after the last control exists, because the handlers write to them without a
    // null test: FormCreate to Lsyspath, FormActivate to Lidhttp.
    sx::forms::BindFormEvents(this);
    MainForm = this;
}

TMainForm::~TMainForm()
{
    // The controls go while m_login, m_preview and the button vectors still exist. Left to the
    // base destructor, they would outlive these members, which their handlers reach through the
    // captured this.
    DestroyComponents();
    // A second form may have taken over the global pointer in the meantime; an older form must not
    // clear it.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    N1 = MakeMenuItem(MainMenu1, u"N1", u"メニュー");
    N2 = MakeMenuItem(N1, u"N2", u"個別館データのインポート");
    N3 = MakeMenuItem(N2, u"N3", u"ShelvixV3.2個別館データのインポート");
    // N4 and N5 are notes shown as menu items and get no handler.
    N4 = MakeMenuItem(N2, u"N4", u"※ShelvixV4.1の個別館データは、V4と同じです。&");
    N5 = MakeMenuItem(N2, u"N5", u"　インポートの必要はありません。&");
    N6 = MakeMenuItem(N1, u"N6", u"このメニューを終了する");
    N7 = MakeMenuItem(MainMenu1, u"N7", u"ヘルプ");
    N8 = MakeMenuItem(N7, u"N8", u"このメニューの最新版をダウンロード");
    N9 = MakeMenuItem(N7, u"N9", u"バージョン情報");
    N3->OnClick = [this](vcl::TObject* s) { N3Click(s); };
    N6->OnClick = [this](vcl::TObject*) { Close(); };
    N8->OnClick = [this](vcl::TObject*) {
        // The window stays open unless the download reports success.
        if (sx::DownloadNewestBuild())
            Close();
    };
    N9->OnClick = [](vcl::TObject*) { sx::ShowVersionBox(); };
}

void TMainForm::BuildButtons()
{
    Pbase = MakePanel(this, u"Pbase", 8, 8, 660, 420);
    Pbase->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { PbaseMouseMove(s); };
    int i = 0;
    for (const sx::HubButton& b : sx::HubButtons()) {
        // Columns of five, filled downwards. Button 7 gets column 1 and row 2, so its place is x =
        // 16 + 216 = 232 and y = 16 + 2 * 76 = 168. With fifteen buttons the third column ends at
        // x = 648, just inside the panel's 660; a sixteenth would start a fourth column beyond it.
        const int col = i / 5, row = i % 5;
        // The control takes the table's name because BschoolClick and BschoolMouseEnter find their
        // table entry again by that name.
        vcl::TButton* button =
            MakeButton(Pbase, b.name, b.caption, 16 + col * (kButtonWidth + 16), 16 + row * (kButtonHeight + 36),
                       kButtonWidth, kButtonHeight);
        button->OnClick = [this](vcl::TObject* s) { BschoolClick(s); };
        button->OnMouseEnter = [this](vcl::TObject* s) { BschoolMouseEnter(s); };
        buttons.push_back(button);
        ++i;
    }
    Pexp = MakePanel(this, u"Pexp", 676, 8, 200, 420);
    Pexp->SetColor(vcl::clCream);
    Lexp = MakeLabel(Pexp, u"Lexp", u"", 8, 8, 184, 404);
    Lexp->SetWordWrap(true);
}

void TMainForm::BuildLogin()
{
    Pninsyou = MakePanel(this, u"Pninsyou", 200, 120, 380, 170);
    vcl::TLabel* title = MakeLabel(Pninsyou, u"Lninsyoucap", u"このメニューの利用には認証が必要です。", 16, 10);
    title->Font().SetStyle({vcl::fsBold});
    MakeLabel(Pninsyou, u"Lusercap", u"ユーザー名：", 24, 46);
    Euser = MakeControl<vcl::TEdit>(Pninsyou, u"Euser", 120, 42, 160, 24);
    MakeLabel(Pninsyou, u"Luserenter", u"エンター", 290, 46);
    MakeLabel(Pninsyou, u"Lpasscap", u"パスワード：", 24, 82);
    Epass = MakeControl<vcl::TEdit>(Pninsyou, u"Epass", 120, 78, 160, 24);
    Epass->SetPasswordChar(sx::LoginPanel::passwordChar);
    MakeLabel(Pninsyou, u"Lpassenter", u"エンター", 290, 82);
    Lninclose = MakeLink(Pninsyou, u"Lninclose", u"　中止　", 150, 126);
    Euser->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EuserKeyPress(s, k); };
    Epass->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EpassKeyPress(s, k); };
    Lninclose->OnClick = [this](vcl::TObject* s) { LnincloseClick(s); };
    // Hidden until ShowLoginPanel copies a visible state from m_login.
    Pninsyou->SetVisible(false);
}

void TMainForm::BuildImport()
{
    Pv32inport = MakePanel(this, u"Pv32inport", 40, 20, 800, 420);
    vcl::TLabel* title = MakeLabel(Pv32inport, u"Lv32title", u"ShelvixV3.2の個別館データをインポート", 16, 10);
    title->Font().SetStyle({vcl::fsBold});
    MakeLabel(Pv32inport, u"Lv32note", u"この作業では、ShelvixV3.2の設定データにアクセスできる必要があります。", 16, 36);
    for (int kind = 0; kind < sx::kOldListKinds; ++kind) {
        const sx::OldListInfo& info = sx::OldListOf(kind);
        vcl::TButton* b = MakeButton(Pv32inport, info.button, info.caption, 16, 70 + kind * 44, 160, 36);
        // The tag carries the kind to the shared click handler, which uses it to choose the reader
        // and the list to replace.
        b->SetTag(kind);
        b->SetHint(info.oldFile);
        b->OnClick = [this](vcl::TObject* s) { BmisesxiClick(s); };
        // The kind is captured by value, since the loop variable is gone when the mouse arrives.
        // Lsxiexp is reached through this at that moment, so it may be created after the loop.
        b->OnMouseEnter = [this, kind](vcl::TObject*) { Lsxiexp->SetCaption(sx::OldFileHint(kind)); };
        importButtons.push_back(b);
    }
    Pv32inport->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int, int) { Lsxiexp->SetCaption(u""); };
    Lsxiexp = MakeLabel(Pv32inport, u"Lsxiexp", u"", 16, 340, 560);
    MakeLabel(Pv32inport, u"Lsxidatacap", u"インポートする設定データ：", 200, 70);
    LBsxidata = MakeControl<vcl::TListBox>(Pv32inport, u"LBsxidata", 200, 92, 380, 230);
    vcl::TLabel* warning = MakeLabel(Pv32inport, u"Lv32warning",
                                     u"インポートを実行すると、既登録の設定データが上書きされ、全てインポートデータに修正されるので注意して下さい。",
                                     16, 366, 760, 20);
    warning->Font().SetColor(vcl::clRed);
    Bsavesxi = MakeButton(Pv32inport, u"Bsavesxi", u"インポート実行", 600, 92, 160, 36);
    // Saving becomes possible when BmisesxiClick has read a file, and is switched off again by
    // ClearPreview.
    Bsavesxi->SetEnabled(false);
    Bsavesxi->OnClick = [this](vcl::TObject* s) { BsavesxiClick(s); };
    Bcansxi = MakeButton(Pv32inport, u"Bcansxi", u"中止", 600, 140, 160, 36);
    Bcansxi->OnClick = [this](vcl::TObject* s) { BcansxiClick(s); };
    Lclosev32 = MakeLink(Pv32inport, u"Lclosev32", u"このパネルを閉じる", 600, 300);
    // Closing just hides the panel: preview, kind and save button keep their state, and N3Click
    // shows them again. Bcansxi is the button that empties them.
    Lclosev32->OnClick = [this](vcl::TObject*) { Pv32inport->SetVisible(false); };
    Pv32inport->SetVisible(false);

    ODsxi = new vcl::TOpenDialog(this, u"ODsxi");
    ODsxi->SetDefaultExt(u"sxi");
    ODsxi->SetFilter(u"環境データ|*.sxi|CSVデータ|*.csv|テキストデータ|*.txt|全て|*.*");
}

sx::HubWindowHooks TMainForm::Window()
{
    // Two hooks handed to the launch functions: the first takes the hub out of the way, the second
    // brings it back. The second captures this, so the form must still exist when the hook is
    // called.
    return {[] { vcl::Application->Minimize(); },
            [this] {
                // Hiding and showing again also activates the form anew, and FormActivate then
                // rereads the accounts, which the program just closed may have changed.
                Hide();
                Show();
                vcl::Application->Restore();
                SetWindowState(vcl::wsNormal);
            }};
}

// ---- start, activation, close ------------------------------------------------

void TMainForm::FormCreate(vcl::TObject*)
{
    const sx::StartParams params = sx::ReadStartParams();
    if (!sx::CheckMenuArgument(params)) {
        // Set before Terminate, so that a later activation or close query returns early: no start
        // was logged or registered that KsetClose would have to end.
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // Kept from the very start, because a file dialog can change the current folder; BmisesxiClick
    // goes back to this one before it reads or writes through relative paths.
    Lsyspath->SetCaption(plat::GetCurrentDir());
    sx::StartUpOptions options;
    options.startDetailWithMode = false;
    options.startPlace = u"103";
    options.readTerminalSettings = [] { return sx::ReadKsetTerminalEnv(); };
    options.afterTerminalSettings = [] {
        // A missing system settings file is logged and the start goes on. Login mode can still be
        // on then, decided by the terminal settings.
        if (const int r = sx::ReadKsetSystemEnv(); r < 0)
            sx::WriteLogLine(6, u"102", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(r));
    };
    sx::CommonStartUp(params, options);
    sx::UpdateLog update{u"104", u"215"};
    // The offer takes SystemEnv(), so it has to follow CommonStartUp, during which the settings
    // are read.
    if (sx::OfferNewerBuildAtStart(sx::SystemEnv(), update) == sx::BuildOffer::Accepted) {
        m_closed = true;
        vcl::Application->Terminate();
    }
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    ShowWebMark(*Lidhttp, sx::KsetEnv().webOff);
    // The levels are read first, and the accounts follow when that did not fail. Because this
    // happens at activation and not once at start, a removed account is refused without restarting
    // the hub.
    if (sx::KsetEnv().LoginMode() && m_login.ReadMenuAuthLevels() >= 0)
        m_login.ReadAuthUsers();
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // Set before KsetClose, so a repeated close query cannot run the closing work twice.
    m_closed = true;
    sx::KsetClose();
}

// ---- the buttons ---------------------------------------------------------------

void TMainForm::BschoolClick(vcl::TObject* sender)
{
    auto* button = dynamic_cast<vcl::TButton*>(sender);
    const sx::HubButton* b = button ? sx::FindHubButton(button->Name()) : nullptr;
    if (!b)
        return;
    // The order of the tests matters: RequestLogin prepares the login panel, so it must not run
    // for an unguarded button (loginMenu 0) or outside login mode. The list kind travels as text,
    // for Bhimoku "3", and LoginEnter turns it back into a number for the launch.
    if (b->loginMenu != 0 && sx::KsetEnv().LoginMode() &&
        m_login.RequestLogin(b->loginMenu, plat::IntToStr(b->listKind))) {
        // Texts of an earlier attempt are removed from the panel state before ShowLoginPanel
        // copies it into the edit fields.
        m_login.Panel().user.clear();
        sx::WipeText(m_login.Panel().password);
        ShowLoginPanel();
        return;
    }
    sx::StartHubButton(*b, Window());
}

void TMainForm::BschoolMouseEnter(vcl::TObject* sender)
{
    auto* button = dynamic_cast<vcl::TButton*>(sender);
    // A sender without a table entry leaves the explanation as it is.
    if (const sx::HubButton* b = button ? sx::FindHubButton(button->Name()) : nullptr)
        Lexp->SetCaption(sx::HubHoverText(b->hover));
}

void TMainForm::PbaseMouseMove(vcl::TObject*)
{
    // Reached when the mouse is on the panel between the buttons, so the text of the button just
    // left disappears.
    Lexp->SetCaption(u"");
}

// ---- the menu login --------------------------------------------------------------

void TMainForm::ShowLoginPanel()
{
    // Copies one way, from the panel state to the controls; LoginEnter does the opposite. The
    // texts are copied before the visibility test, so the fields follow the state even when the
    // panel is being hidden.
    const sx::LoginPanel& panel = m_login.Panel();
    if (Euser->Text() != panel.user)
        Euser->SetText(panel.user);
    if (Epass->Text() != panel.password)
        Epass->SetText(panel.password);
    Pninsyou->SetVisible(panel.visible);
    if (!panel.visible)
        return;
    Pninsyou->BringToFront();
    vcl::TEdit* target = panel.focus == sx::LoginPanel::Focus::Password ? Epass : Euser;
    // A control that is not showing cannot take the focus, and asking for it raises an error in
    // the VCL.
    if (target->Showing())
        FocusControl(target);
}

void TMainForm::LoginEnter(bool fromUser)
{
    sx::LoginPanel& panel = m_login.Panel();
    panel.user = Euser->Text();
    panel.password = Epass->Text();
    // The field in which Enter was not pressed. If it is empty, the focus moves there and no check
    // is made: "sato" and Enter with no password leads to the password field.
    const UnicodeString& other = fromUser ? panel.password : panel.user;
    if (other.empty()) {
        panel.focus = fromUser ? sx::LoginPanel::Focus::Password : sx::LoginPanel::Focus::User;
        ShowLoginPanel();
        return;
    }
    const int result = m_login.CheckMenuLogin();
    switch (result) {
    case sx::LoginPassed: {
        // The menu and the list kind are taken out before Cancel, which may reset the panel they
        // are stored in; panel is a reference to that same state, not a copy.
        const int menu = panel.tag;
        const int listKind = plat::LeadingInt(panel.argument);
        m_login.Cancel();
        // The login panel is hidden before the launch, because the hub waits for the started
        // program and would otherwise come back with it open.
        ShowLoginPanel();
        sx::StartSettingsMenu(menu, listKind, Window());
        return;
    }
    // In this case and the next just the focus moves; both texts stay for the user to complete.
    case sx::LoginNoUser: panel.focus = sx::LoginPanel::Focus::User; break;
    case sx::LoginNoPassword: panel.focus = sx::LoginPanel::Focus::Password; break;
    default:
        // Refused: the password goes, the focus stays where Enter was pressed.
        sx::WipeText(panel.password);
        panel.focus = fromUser ? sx::LoginPanel::Focus::User : sx::LoginPanel::Focus::Password;
        break;
    }
    ShowLoginPanel();
}

void TMainForm::EuserKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    // Enter is used up here; passed on, it would make a single-line edit field beep.
    key = 0;
    LoginEnter(true);
}

void TMainForm::EpassKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    key = 0;
    LoginEnter(false);
}

void TMainForm::LnincloseClick(vcl::TObject*)
{
    m_login.Cancel();
    ShowLoginPanel();
}

// ---- the import of the old lists ------------------------------------------------

void TMainForm::N3Click(vcl::TObject*)
{
    Pv32inport->SetVisible(true);
    // The panel covers much of the same area as the buttons, so being visible is not enough.
    Pv32inport->BringToFront();
}

void TMainForm::ClearPreview()
{
    // Preview, shown lines, kind and save button are reset together. The kind -1 is one that
    // SaveImportedList rejects, so nothing can be written without a new choice.
    m_preview.clear();
    LBsxidata->Items().Clear();
    m_importKind = -1;
    Bsavesxi->SetEnabled(false);
}

void TMainForm::BmisesxiClick(vcl::TObject* sender)
{
    auto* button = dynamic_cast<vcl::TButton*>(sender);
    if (!button)
        return;
    const int kind = button->Tag();
    m_importKind = kind;
    if (!ODsxi->Execute())
        return;
    // The dialog may have moved the current folder: the shared tree is the start folder's.
    plat::SetCurrentDir(Lsyspath->Caption());
    // The bookshop file consists of fixed binary records; the other five kinds are text and share
    // one reader.
    const int result = kind == sx::OldShops ? sx::ReadOldShopFile(ODsxi->FileName(), m_preview)
                                            : sx::ReadOldListText(ODsxi->FileName(), m_preview);
    // The list box is for display. What gets saved is m_preview, so both must be filled from the
    // same reading.
    LBsxidata->Items().Clear();
    if (result < 0) {
        m_preview.clear();
        Bsavesxi->SetEnabled(false);
        return;
    }
    for (const UnicodeString& line : m_preview)
        LBsxidata->Items().Add(line);
    Bsavesxi->SetEnabled(true);
}

void TMainForm::BsavesxiClick(vcl::TObject*)
{
    if (vcl::Application->MessageBox(sx::kImportQuestion, sx::kImportCaption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) ==
        vcl::IDYES)
        sx::SaveImportedList(m_importKind, m_preview, sx::KsetEnv().terminalNumber, sx::KsetEnv().lockMode);
    // Runs after No as well as after Yes, and after a failed save, so a further attempt starts
    // with choosing the file again. SaveImportedList shows its own messages, which is why its
    // result is not used.
    ClearPreview();
}

void TMainForm::BcansxiClick(vcl::TObject*)
{
    ClearPreview();
}
