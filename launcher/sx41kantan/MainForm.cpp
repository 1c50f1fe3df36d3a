/*
 * Shows the launcher's window and starts a program when one of its menu buttons is clicked. The
 * constructor builds the controls with the menus off; FormCreate then runs the start-up, whose
 * hooks read the assignment and login files and create the buttons, and FormActivate turns the
 * menus on, after a login if one is due. A click goes to the layout part in edit mode; otherwise
 * it starts the menu directly or opens the login panel, and AfterLogin starts it later. Button
 * tags carry index and menu number through all of this, and m_state holds the settings that decide
 * on the login.
 */
#include "MainForm.h"

#include "BackupPanelPart.h"
#include "LayoutEditPart.h"
#include "PanelMenus.h"
#include "TerminalPanelPart.h"
#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "launcher/MenuStart.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeLabel;
using sx::forms::MakePanel;
namespace sl = sx::launcher;

vcl::TBitBtn* MakeCloseButton(vcl::TWinControl* parent, UnicodeStringView name, int left, int top)
{
    auto* button = sx::forms::MakeControl<vcl::TBitBtn>(parent, name, left, top, 150, 36);
    button->SetCaption(u"Shelvixの終了");
    return button;
}

// Half the 630 pixels of Pflame's width. The scroll handlers pass twice this value, so one click
// moves the strip by one frame width.
constexpr int kPageSteps = 315;

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner)
    : vcl::TForm(owner, u"MainForm"),
      m_login(sx::MenuAuthLevels::AllMenus(), [this] {
          // The rules are built in place by a lambda that is called at once. This form sets the
          // required level itself through SetRequiredLevel, and a passed login comes back through
          // afterPass to AfterLogin.
          sx::MenuLoginRules rules;
          rules.callerSetsLevel = true;
          rules.fullLinesOnly = true;
          rules.logEnter = false;
          rules.afterPass = [this](int menu, bool fromUser) { AfterLogin(menu, fromUser); };
          return rules;
      }())
{
    MainForm = this;
    SetCaption(u"ShelvixV4.1  簡単起動メニュー");
    SetPosition(vcl::poDesktopCenter);
    SetClientSize(934, 652);
    // The menu bar comes before the button area, because BuildButtonArea ends with EnableMenus,
    // which updates the menu bar. At that moment the three parts below do not exist yet, so
    // UpdateMenuBar must not depend on them.
    BuildMenuBar();
    BuildHeader();
    BuildButtonArea();
    BuildFooter();
    BuildVersionPanel();
    // The parts come after the Build steps: TLayoutEditPart, for one, puts its controls into
    // Pwarituke.
    m_layoutEdit = std::make_unique<TLayoutEditPart>(*this);
    m_terminalPanel = std::make_unique<TTerminalPanelPart>(*this);
    m_backupPanel = std::make_unique<TBackupPanelPart>(*this);
    // Last: the menu bar's items are found when it is built, made when not.
    AttachPanelMenus(*this);

    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    // The controls go while the form's members still exist, since their handlers capture this form
    // and reach into its members and parts.
    DestroyComponents();
    // Cleared only if the global still points here, so that another form registered in the
    // meantime keeps its entry.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildHeader()
{
    Ltitle = MakeLabel(this, u"Ltitle", u"ShelvixV4.1", 12, 8);
    Ltitle->Font().SetHeight(-24);
    Ltitle->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    Lrelver = MakeLabel(this, u"Lrelver", u"R4.1000", 190, 16);
    Ltanmatu = MakeLabel(this, u"Ltanmatu", u"端末番号： 0 メイン端末", 290, 16);
    Lsetupdrive = MakeLabel(this, u"Lsetupdrive", u"セットアップドライブ　", 470, 16);
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 470, 36);
    Lsyspath->SetVisible(false);
    Lkanrikidou = MakeLabel(this, u"Lkanrikidou", u"　", 760, 4, 16, 16);
    BBclose = MakeCloseButton(this, u"BBclose", 772, 6);
    BBclose->OnClick = [this](vcl::TObject* s) { BBcloseClick(s); };
}

void TMainForm::BuildButtonArea()
{
    Pwarituke = MakePanel(this, u"Pwarituke", 8, 56, 240, 518);
    Lmenuexp = MakeLabel(Pwarituke, u"Lmenuexp", u"", 8, 8, 224, 72);
    Lmenuexp->SetWordWrap(true);

    LmoveLeft = MakeLabel(this, u"LmoveLeft", u"＜＜", 256, 300);
    LmoveRight = MakeLabel(this, u"LmoveRight", u"＞＞", 256, 330);
    LmoveLeft2 = MakeLabel(this, u"LmoveLeft2", u"＜＜", 906, 300);
    LmoveRight2 = MakeLabel(this, u"LmoveRight2", u"＞＞", 906, 330);
    for (vcl::TLabel* l : {LmoveLeft, LmoveLeft2})
        l->SetHint(u"メニューリストを1ブロック左にスクロールします。");
    for (vcl::TLabel* l : {LmoveRight, LmoveRight2})
        l->SetHint(u"メニューリストを1ブロック右にスクロールします。");

    Pflame = MakePanel(this, u"Pflame", 276, 56, 630, 518);
    // A strip far wider than its 630 pixel frame: paging changes the strip's Left, and the frame
    // shows the part that lies inside it.
    PflameIner = MakePanel(Pflame, u"PflameIner", 0, 0, 10000, 518);
    PflameIner->SetColor(16763107);
    PflameIner->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) {
        PflameInerMouseMove(s, sh, x, y);
    };
    // A hidden pattern button: CreateButtons copies its size and font to the real ones.
    BBmenu = sx::forms::MakeControl<vcl::TBitBtn>(PflameIner, u"BBmenu", 5, 5, sl::kButtonSide, sl::kButtonSide);
    BBmenu->Font().SetName(u"メイリオ");
    BBmenu->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    BBmenu->SetLayout(vcl::blGlyphTop);
    BBmenu->SetVisible(false);
    for (vcl::TLabel* l : {LmoveLeft, LmoveLeft2})
        l->OnClick = [this](vcl::TObject* s) { LmoveLeftClick(s); };
    for (vcl::TLabel* l : {LmoveRight, LmoveRight2})
        l->OnClick = [this](vcl::TObject* s) { LmoveRightClick(s); };

    // The login panel belongs to the form and not to Pflame, so its fields stay usable while
    // EnableMenus(false) has switched the strip off.
    Pninsyou = MakePanel(this, u"Pninsyou", 400, 200, 340, 170);
    Lninsyoumsg = MakeLabel(Pninsyou, u"Lninsyoumsg", u"このメニューの利用には認証が必要です。", 16, 12);
    MakeLabel(Pninsyou, u"Lninuser", u"ユーザー名：", 16, 48);
    Euser = sx::forms::MakeEdit(Pninsyou, u"Euser", 120, 44, 160);
    Euser->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EuserKeyPress(s, k); };
    Lnincl1 = MakeLabel(Pninsyou, u"Lnincl1", u"エンター", 286, 48);
    MakeLabel(Pninsyou, u"Lninpass", u"パスワード：", 16, 84);
    Epass = sx::forms::MakeEdit(Pninsyou, u"Epass", 120, 80, 160);
    Epass->SetPasswordChar(sx::LoginPanel::passwordChar);
    Epass->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EpassKeyPress(s, k); };
    Lnincl2 = MakeLabel(Pninsyou, u"Lnincl2", u"エンター", 286, 84);
    Lninclose = MakeLabel(Pninsyou, u"Lninclose", u"　中止　", 140, 128);
    Lninclose->OnClick = [this](vcl::TObject* s) { LnincloseClick(s); };
    Pninsyou->SetVisible(false);
    Ppage = MakePanel(this, u"Ppage", 560, 578, 60, 20);
    Ppage->SetCaption(u"1");
    // The menus stay off until FormActivate has settled whether a login is due.
    EnableMenus(false);
}

void TMainForm::BuildFooter()
{
    Lschool = MakeLabel(this, u"Lschool", u"", 12, 606);
    Lmenudupri = MakeLabel(this, u"Lmenudupri", u"", 260, 606);
    Lhaita = MakeLabel(this, u"Lhaita", u"", 500, 606);
    Lbkup = MakeLabel(this, u"Lbkup", u"バックアップなし", 12, 628);
    Lmenumode = MakeLabel(this, u"Lmenumode", u"", 260, 628);
    Lninsyou = MakeLabel(this, u"Lninsyou", u"", 500, 628);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◆", 2, 636, 10, 14);
    BBclose2 = MakeCloseButton(this, u"BBclose2", 772, 608);
    BBclose2->OnClick = [this](vcl::TObject* s) { BBcloseClick(s); };

    Pversion = MakePanel(this, u"Pversion", 300, 200, 360, 160);
    Losversion2 = MakeLabel(Pversion, u"Losversion2", u"OSﾊﾞｰｼﾞｮﾝ：", 16, 100);
    Pversion->SetVisible(false);
}

// Switches the button strip, the assignment panel with the edit controls inside it, and the four
// scroll labels. The two close buttons are not in the list, so the launcher can still be closed
// while a login is pending.
void TMainForm::EnableMenus(bool enabled)
{
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{PflameIner, Pwarituke, LmoveLeft, LmoveRight,
                                                                 LmoveLeft2, LmoveRight2})
        c->SetEnabled(enabled);
    UpdateMenuBar();
}

void TMainForm::FormCreate(vcl::TObject*)
{
    // The hooks let RunStartUp call back into this form. Whatever the sequence there,
    // buttonAssignment has to run before buttonGrid, because CreateButtons reads the layout, the
    // assignment and the positions that ReadAssignment fills.
    sl::StartUpHooks hooks;
    hooks.minimise = [] { vcl::Application->Minimize(); };
    hooks.restore = [this] {
        vcl::Application->Restore();
        // Covers the case where the window is still minimised after the application was restored.
        if (WindowState() == vcl::wsMinimized)
            SetWindowState(vcl::wsNormal);
        BringToFront();
    };
    hooks.operatingSystem = [this] { Losversion2->SetCaption(sl::OperatingSystemText()); };
    hooks.newerBuild = [this] { return NewerBuildAtStart(); };
    hooks.buttonAssignment = [this] { ReadAssignment(); };
    hooks.buttonGrid = [this] { CreateButtons(); };
    hooks.loginFiles = [this] { ReadLoginFiles(); };
    hooks.backupDrives = [this] { m_backupPanel->FillBackupDriveLists(); };
    hooks.backupOptions = [this] { m_backupPanel->ReadBackupOptions(); };

    Lsyspath->SetCaption(plat::GetCurrentDir());
    // No Linux folder begins with two backslashes: the start is never a network start.
    Lsetupdrive->SetCaption(sl::SetupDriveText());
    if (!sl::RunStartUp(m_state, m_menus, sx::ReadStartParams(), hooks)) {
        // The return is needed as well: without it ShowSettings would run after a start-up that
        // did not succeed.
        vcl::Application->Terminate();
        return;
    }
    ShowSettings();
}

// Copies what the start-up read into the labels and the three parts, so it must follow a
// successful RunStartUp. An empty release label leaves the text set in BuildHeader.
void TMainForm::ShowSettings()
{
    if (!m_menus.releaseLabel.empty())
        Lrelver->SetCaption(m_menus.releaseLabel);
    Ltanmatu->SetCaption(sl::TerminalLabelText(m_state.terminalNumber));
    Lschool->SetCaption(sl::SchoolLabelText(m_state));
    Lmenudupri->SetCaption(sl::DuplicateStartText(m_state.duplicatePolicy));
    Lhaita->SetCaption(sl::LockModeText(m_state.lockMode));
    Lbkup->SetCaption(sl::BackupLabelText(m_state));
    Lidhttp->SetCaption(sl::MakerMarkText(m_state));
    Lmenumode->SetCaption(sl::LayoutModeText(m_layout));
    m_layoutEdit->ShowLayout();
    m_terminalPanel->ShowTerminal();
    m_backupPanel->ShowSchedule();
}

// Decides between the two layout modes. In usage order the assignment is filled by use and no
// positions are read; in the free layout the stored positions are read, and CreateButtons uses
// them in that mode alone.
void TMainForm::ReadAssignment()
{
    sl::ReadButtonAssignment(m_menus, m_assignment);
    m_layout = sl::LayoutOf(m_assignment);
    if (m_layout.usageOrder)
        sl::FillAssignmentByUsage(m_menus, m_assignment);
    else
        sl::ReadButtonPositions(m_positions);
}

// Makes one button for each grid place, then in the free layout applies the stored place and size
// on top. Buttons are added to m_buttons in index order, so the index in a tag is also the
// position in that list.
void TMainForm::CreateButtons()
{
    const sl::GridGeometry grid = sl::GeometryOf(m_layout.rows, m_layout.columns);
    const int count = sl::ButtonCount(grid);
    for (int i = 0; i < count; ++i) {
        auto* button = new vcl::TBitBtn(PflameIner, u"BBmenu" + plat::IntToStr(i));
        const sl::GridPlace place = sl::ButtonPlace(grid, i);
        button->SetBounds(place.left, place.top, BBmenu->Width(), BBmenu->Height());
        button->Font().Assign(BBmenu->Font());
        button->SetLayout(vcl::blGlyphTop);
        button->OnClick = [this](vcl::TObject* s) { BBmenuClick(s); };
        button->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
            BBmenuMouseDown(s, b, sh, x, y);
        };
        button->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { BBmenuMouseMove(s, sh, x, y); };
        button->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
            BBmenuMouseUp(s, b, sh, x, y);
        };

        // Button i takes row i + 1 of the assignment but entry i of m_positions.
        const auto& row = m_assignment[static_cast<std::size_t>(i + 1)];
        const int menu = plat::LeadingInt(row[1]);
        // Packs index and menu for the click handlers: index 12 with menu 7 gives 1207. A number
        // that is not a menu is stored as 0, so the index part stays correct.
        button->SetTag(i * 100 + (sl::MenuTable::IsMenuNumber(menu) ? menu : 0));
        button->SetCaption(row[2]);
        const UnicodeString& image = m_menus.table.Cell(menu, sl::kCellImage);
        const UnicodeString picture = u"\\SX41\\Menu\\bmp\\" + image;
        if (!image.empty() && plat::FileExists(picture))
            button->Glyph().TryLoadFromFile(picture);

        if (!m_layout.usageOrder) {
            const auto& at = m_positions[static_cast<std::size_t>(i)];
            const int top = plat::LeadingInt(at[1]);
            const int left = plat::LeadingInt(at[2]);
            // Both values must be positive; otherwise the button keeps its grid place. The stored
            // size is applied in either case.
            if (top > 0 && left > 0)
                button->SetBounds(left, top, button->Width(), button->Height());
            const int side = sl::ButtonSideOf(plat::LeadingInt(at[3]));
            button->SetBounds(button->Left(), button->Top(), side, side);
        }
        button->SetVisible(i < sl::kShownButtons);
        m_buttons.push_back(button);
    }
}

void TMainForm::ReadLoginFiles()
{
    // A file that could not be read leaves the login on: the menus it would
    // guard are refused (MenuLogin::LoginUnreadableFor), not opened to all.
    if (const int r = m_login.ReadMenuAuthLevels(); r < 0) {
        // An error other than kLoginFileUnreadable sets the flag to 0. FormActivate needs both
        // menuLogin and terminalLogin at 1 before it turns the login on.
        if (r != sx::kLoginFileUnreadable)
            m_state.menuLogin = 0;
        sx::WriteLogLine(6, u"111", u"606", u"メニュー認証データリードエラー", plat::IntToStr(r));
    } else {
        // Keeps the launcher's own level, which LoginAtActivation checks when the window is
        // activated.
        m_currentLevel = m_login.Levels().Level(sl::kLauncherMenu);
        m_login.SetRequiredLevel(m_currentLevel);
    }
    if (const int r = m_login.ReadAuthUsers(); r < 0) {
        if (r != sx::kLoginFileUnreadable)
            m_state.terminalLogin = 0;
        sx::WriteLogLine(6, u"112", u"607", u"ユーザー認証データリードエラー", plat::IntToStr(r));
    }
}

// The restore hook captures this form, so the hooks must not be used after the form is gone.
sl::MenuStartHooks TMainForm::StartHooks()
{
    sl::MenuStartHooks hooks;
    hooks.minimise = [] { vcl::Application->Minimize(); };
    hooks.restore = [this] {
        Hide();
        Show();
        vcl::Application->Restore();
        if (WindowState() == vcl::wsMinimized)
            SetWindowState(vcl::wsNormal);
        BringToFront();
    };
    // A start takes a while (the desk's window about 1.7 s): the busy cursor says so.
    hooks.busy = [](bool on) { vcl::Screen->SetCursor(on ? vcl::crHourGlass : vcl::crDefault); };
    return hooks;
}

// Handles a click on a menu button. The order matters: edit mode takes the click first, then menus
// with unreadable login data are refused, then a level above 0 opens the login panel, and what
// remains is started at once.
void TMainForm::BBmenuClick(vcl::TObject* sender)
{
    if (m_layoutEdit->EditMode()) {
        m_layoutEdit->BBmenuClick(sender);
        return;
    }
    const int menu = static_cast<vcl::TComponent*>(sender)->Tag() % 100;
    // Counted before the login checks, so a start that is refused or cancelled there is counted
    // too.
    sl::CountMenuStart(menu);
    if (m_state.loginActive && m_login.RefuseUnreadable(menu))
        return;
    m_currentLevel = m_login.Levels().Level(menu);
    m_login.SetRequiredLevel(m_currentLevel);
    if (m_state.loginActive && m_currentLevel > 0) {
        // The menu number goes along with the panel and comes back as the pending menu in
        // AfterLogin, which then starts it.
        m_login.OpenPanel(menu);
        ShowLoginPanel();
        return;
    }
    // A negative result is written to the log; the launcher itself carries on.
    if (const int r = sl::StartMenuProgram(m_menus.table, menu, m_state, StartHooks()); r < 0)
        sx::WriteLogLine(6, u"114", u"608", u"メニューコールエラー", plat::IntToStr(r));
}

void TMainForm::BBmenuMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    if (m_layoutEdit->EditMode())
        m_layoutEdit->BBmenuMouseDown(sender, button, shift, x, y);
}

void TMainForm::BBmenuMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    if (m_layoutEdit->EditMode())
        m_layoutEdit->BBmenuMouseUp(sender, button, shift, x, y);
}

// Drags the button in edit mode; otherwise shows the explanation of the menu under the pointer.
void TMainForm::BBmenuMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y)
{
    if (m_layoutEdit->EditMode()) {
        m_layoutEdit->BBmenuMouseMove(sender, shift, x, y);
        return;
    }
    Lmenuexp->SetCaption(sl::MenuExplanation(m_menus.table, static_cast<vcl::TComponent*>(sender)->Tag() % 100));
}

// The pointer is on the strip between the buttons, so the last menu's explanation is taken away.
void TMainForm::PflameInerMouseMove(vcl::TObject*, vcl::TShiftState, int, int)
{
    Lmenuexp->SetCaption(u"");
}

// Slides the strip in small moves with a repaint after each, so that the movement can be seen. A
// distance of -630 with step 2 makes 315 moves of -2. The division drops a remainder: with step 4
// it makes 157 moves, 628 pixels in total.
void TMainForm::ScrollInner(int distance)
{
    const int step = m_scrollStep > 0 ? m_scrollStep : 2;
    const int steps = std::abs(distance) / step;
    const int direction = distance < 0 ? -1 : 1;
    for (int i = 0; i < steps; ++i) {
        PflameIner->SetLeft(PflameIner->Left() + direction * step);
        PflameIner->Repaint();
    }
}

// The strip moves left, which brings the next page into view, so the page number goes up.
void TMainForm::LmoveLeftClick(vcl::TObject*)
{
    ScrollInner(-kPageSteps * 2);
    ++m_page;
    Ppage->SetCaption(plat::IntToStr(m_page));
}

void TMainForm::LmoveRightClick(vcl::TObject*)
{
    if (m_page - 1 > 0) {
        --m_page;
        Ppage->SetCaption(plat::IntToStr(m_page));
        ScrollInner(kPageSteps * 2);
        // Sets the exact offset of the page after the slide, which may stop short when the step
        // does not divide the distance. Page 1 gives 0, page 2 one page width to the left.
        PflameIner->SetLeft(-(m_page - 1) * sl::kPageWidth);
    } else {
        // Already on the first page: number and offset are simply set back to the start.
        m_page = 1;
        Ppage->SetCaption(u"1");
        PflameIner->SetLeft(0);
    }
}

// Returns true when the menus must stay off, either because the login data cannot be read or
// because the login panel is now open. FormActivate then leaves without enabling them.
bool TMainForm::LoginAtActivation()
{
    if (m_login.LoginUnreadableFor(sl::kLauncherMenu)) {
        // Whether the launcher's own level is due is not known: what it guards stays shut.
        EnableMenus(false);
        // Activation can happen many times; the flag limits the refusal to the first one, while
        // the menus are switched off each time.
        if (!m_toldLoginUnreadable) {
            m_toldLoginUnreadable = true;
            m_login.RefuseUnreadable(sl::kLauncherMenu);
        }
        return true;
    }
    if (m_currentLevel <= 0)
        return false;
    // A login at activation starts with a fresh count; LoginEnter closes the launcher at the third
    // refusal.
    m_failures = 0;
    EnableMenus(false);
    m_login.OpenPanel(sl::kLauncherMenu);
    ShowLoginPanel();
    return true;
}

void TMainForm::ShowLoginPanel()
{
    Pninsyou->SetVisible(true);
    Pninsyou->BringToFront();
    // Focus comes after the panel is visible, since a hidden field cannot take it.
    FocusControl(Euser);
    UpdateMenuBar();
}

void TMainForm::HideLoginPanel()
{
    Pninsyou->SetVisible(false);
    UpdateMenuBar();
}

void TMainForm::EuserKeyPress(vcl::TObject*, char16_t& key)
{
    if (key == u'\r') {
        // Clearing the key uses up the Enter, so the edit field does not process it as well.
        key = 0;
        LoginEnter(true);
    }
}

void TMainForm::EpassKeyPress(vcl::TObject*, char16_t& key)
{
    if (key == u'\r') {
        key = 0;
        LoginEnter(false);
    }
}

// Passes both fields to the login and acts on the result. 0 means nothing was checked yet, so the
// fields keep their text and the focus moves to the field the panel names. After a check a pass
// needs nothing more here, a refusal is counted, and the other results just return the focus.
void TMainForm::LoginEnter(bool fromUser)
{
    sx::LoginPanel& panel = m_login.Panel();
    panel.user = Euser->Text();
    panel.password = Epass->Text();
    const int result = fromUser ? m_login.UserEnter() : m_login.PasswordEnter();
    if (result == 0) {
        // The panel's copy of the password is wiped even when no check took place; the text in
        // Epass stays for the next Enter.
        sx::WipeText(panel.password);
        FocusControl(panel.focus == sx::LoginPanel::Focus::Password ? Epass : Euser);
        return;
    }
    // Checked: both fields are emptied, whatever came of it.
    panel.user.clear();
    Euser->SetText(u"");
    Epass->SetText(u"");
    if (result == sx::LoginPassed)
        return;
    // Only LoginRefused raises the count. With two refusals behind it, the next makes 3 and closes
    // the form.
    if (result == sx::LoginRefused && ++m_failures >= 3) {
        Close();
        return;
    }
    FocusControl(result == sx::LoginNoPassword ? Epass : Euser);
}

// Called through the afterPass rule once a login has passed. The menus are enabled first; a
// pending number below 3 starts no program, and from 3 on that menu is started. fromUser merely
// selects the log code, 122 or 123.
void TMainForm::AfterLogin(int pending, bool fromUser)
{
    HideLoginPanel();
    EnableMenus(true);
    if (pending < 3)
        return;
    if (const int r = sl::StartMenuProgram(m_menus.table, pending, m_state, StartHooks()); r < 0)
        sx::WriteLogLine(6, fromUser ? u"122" : u"123", u"608", u"メニューコールエラー", plat::IntToStr(r));
}

void TMainForm::LnincloseClick(vcl::TObject*)
{
    // Read before Cancel, so the answer does not depend on what Cancel does to the panel. Giving
    // up the launcher's own login closes the launcher; giving up a menu's login just returns to
    // the buttons.
    const bool atActivation = m_login.Panel().tag == sl::kLauncherMenu;
    m_login.Cancel();
    Euser->SetText(u"");
    Epass->SetText(u"");
    HideLoginPanel();
    if (atActivation)
        Close();
}

void TMainForm::FormActivate(vcl::TObject*)
{
    // Edits made before a waited program keep their flags, so they can still be saved.
    if (!m_activated) {
        // Filling the controls during the start-up may have set these flags, so the first
        // activation clears them. m_activated is set afterwards, and from then on the layout
        // handlers that test it accept changes.
        m_layoutEdit->ClearModified();
        m_terminalPanel->ClearModified();
        m_backupPanel->ClearModified();
    }
    m_activated = true;
    // Both settings must be 1 for the login to become active.
    if (m_state.menuLogin == 1 && m_state.terminalLogin == 1) {
        Lninsyou->SetCaption(u"認証有効");
        m_state.loginActive = true;
    }
    if (m_state.loginActive && LoginAtActivation())
        return; // the login enables the menus
    EnableMenus(true);
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    // The close refused for the backup panel neither unregisters nor logs.
    if (m_backupPanel->OfferAtClose()) {
        canClose = false;
        return;
    }
    // The close can be asked for more than once; the flag keeps CloseLauncher to a single run.
    if (!m_closeStepsDone) {
        m_closeStepsDone = true;
        sl::CloseLauncher();
    }
    canClose = true;
}

// Both close buttons use this handler, and Close leads through FormCloseQuery, so the backup panel
// can still hold the close back.
void TMainForm::BBcloseClick(vcl::TObject*)
{
    Close();
}
