/*
 * Builds the settings window and drives it from start to close. The constructor creates the menu,
 * the frame and the seven pages; FormCreate then runs StartUp, which reads the settings through
 * the pages and ends the program if a needed step fails. Edits reach MarkChanged, and
 * state.changedMark decides whether a page change or a close asks to save. Saves go through
 * WritePage, which picks the page by tab index, and ReportSave, which tells the user the outcome.
 * The window position is handled apart from the pages, through m_placement.
 */
#include "MainForm.h"

#include "BKDialog.h"
#include "TourokuDialog.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "platform/Paths.h"
#include "settings/sx41kkset/FieldHints.h"
#include "settings/ReadOnlyMarker.h"
#include "vcl/Vcl.h"

namespace {

constexpr const char16_t* kHeadText =
    u"Shelvixの基本的な設定を行うことができます。運用に必要な最低限の設定はできますが、"
    u"詳細な設定は個別の設定メニューを利用して下さい。";

// Copies three flags from the live state into the form that the build check and the manual opener
// take. It is built anew for each call, so a flag changed in the state since the start counts at
// once; the other settings keep their defaults.
sx::SystemSettings FlagsForBuildCheck(const sx::EasySettingsState& state)
{
    sx::SystemSettings settings;
    settings.webCommunicationOff = state.webOff;
    settings.updateCheckOff = state.autoCheckOff;
    settings.localManual = state.localManual;
    return settings;
}

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    // Held to the end of the constructor, because MarkChanged ignores calls while Loading() is
    // true: presetting controls must not look like a user's edit.
    LoadingScope loading(*this);
    SetCaption(kKksetCaption);
    SetPosition(vcl::poDesigned);
    BuildMenu();
    // Has to come before the page builds below, since it creates the tab sheets handed to them.
    BuildFrame();
    systemPage.Build(TSsystem);
    schoolPage.Build(TSschool);
    kobetuPage.Build(TSkobetu);
    zousyoPage.Build(TSzousyo);
    kensakuPage.Build(TSkensaku);
    counterPage.Build(TScounter);
    otherPage.Build(TSother);

    // The form's events are connected last, so each handler finds all controls and pages built.
    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
    OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
    OnCloseQuery = [this](vcl::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
}

// The page members die after this body but before the TForm base, so leaving the controls to the
// base would let them outlive the objects their handlers use.
TMainForm::~TMainForm()
{
    // The controls' handlers point into the page objects: the controls go first.
    DestroyComponents();
}

// Items are made in menu order, which is not the order of the numbers in their names: N4 comes
// before N3. N1, N5 and N7 only open submenus and so get no click handler.
void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    auto item = [](vcl::TMenuItem* parent, const char16_t* name, const char16_t* caption) {
        auto* menuItem = new vcl::TMenuItem(parent, name);
        menuItem->SetCaption(caption);
        return menuItem;
    };
    auto top = [this](const char16_t* name, const char16_t* caption) {
        auto* menuItem = new vcl::TMenuItem(MainMenu1, name);
        menuItem->SetCaption(caption);
        return menuItem;
    };
    N1 = top(u"N1", u"メニュー");
    N2 = item(N1, u"N2", u"このメニューを終了する");
    N4 = top(u"N4", u"登録番号について");
    N3 = top(u"N3", u"バックアップについて");
    N5 = top(u"N5", u"ヘルプ");
    WEB1 = item(N5, u"WEB1", sx::kManualMenuCaption);
    N6 = item(N5, u"N6", u"このメニューの最新版をダウンロード");
    N7 = item(N5, u"N7", u"起動時のウィンドウ表示");
    N8 = item(N7, u"N8", u"オリジナルに戻す");
    N9 = item(N7, u"N9", u"終了時の状態を保存");
    N11 = item(N5, u"N11", u"バージョン情報");

    N2->OnClick = [this](vcl::TObject* s) { N2Click(s); };
    N4->OnClick = [this](vcl::TObject* s) { N4Click(s); };
    N3->OnClick = [this](vcl::TObject* s) { N3Click(s); };
    WEB1->OnClick = [this](vcl::TObject* s) { WEB1Click(s); };
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
    N8->OnClick = [this](vcl::TObject* s) { N8Click(s); };
    N9->OnClick = [this](vcl::TObject* s) { N9Click(s); };
    N11->OnClick = [this](vcl::TObject* s) { N11Click(s); };
}

void TMainForm::BuildFrame()
{
    SetClientSize(800, 600);

    Lhead = new vcl::TLabel(this, u"Lhead");
    Lhead->SetAutoSize(false);
    Lhead->SetWordWrap(true);
    Lhead->SetBounds(12, 6, 776, 32);
    Lhead->SetCaption(kHeadText);

    PCkkankyou = new vcl::TPageControl(this, u"PCkkankyou");
    PCkkankyou->SetBounds(8, 42, 784, 484);
    // The row order is the tab order, and WritePage takes the tab index as a PageIndex. A sheet
    // moved or added here needs the same change in that enum, or a save would write the wrong
    // page.
    const struct {
        vcl::TTabSheet** sheet;
        const char16_t* name;
        const char16_t* caption;
    } sheets[] = {
        {&TSsystem, u"TSsystem", u"システム設定"},         {&TSschool, u"TSschool", u"学校設定"},
        {&TSkobetu, u"TSkobetu", u"個別館情報"},           {&TSzousyo, u"TSzousyo", u"書誌登録の端末設定"},
        {&TSkensaku, u"TSkensaku", u"書誌検索の端末設定"}, {&TScounter, u"TScounter", u"カウンターの設定"},
        {&TSother, u"TSother", u"その他の端末設定"},
    };
    for (const auto& s : sheets) {
        *s.sheet = new vcl::TTabSheet(PCkkankyou, s.name);
        (*s.sheet)->SetCaption(s.caption);
    }
    PCkkankyou->OnChange = [this](vcl::TObject* sender) { PCkkankyouChange(sender); };

    Lrelease = new vcl::TLabel(this, u"Lrelease");
    Lrelease->SetCaption(u"ShelvixV4.1のリリースバージョン：");
    Lrelease->SetLeft(16);
    Lrelease->SetTop(540);
    Llelnum = new vcl::TLabel(this, u"Llelnum");
    // Stands only until StartUp, which passes this caption to ReadReleaseVersion and shows what
    // comes back.
    Llelnum->SetCaption(sx::kReleaseDesignText);
    Llelnum->SetLeft(236);
    Llelnum->SetTop(540);
    Lidhttp = new vcl::TLabel(this, u"Lidhttp");
    Lidhttp->SetCaption(sx::kWebMarkOff);
    Lidhttp->SetLeft(320);
    Lidhttp->SetTop(540);

    BsaveEnv = new vcl::TButton(this, u"BsaveEnv");
    BsaveEnv->SetCaption(u"変更を保存");
    BsaveEnv->SetBounds(560, 534, 110, 30);
    BsaveEnv->OnClick = [this](vcl::TObject* sender) { BsaveEnvClick(sender); };

    // Needs no click handler: a button of the kind bkClose closes its form, so it passes through
    // FormCloseQuery like N2. The caption is set after the kind, because setting the kind puts in
    // a standard caption.
    BBclose = new vcl::TBitBtn(this, u"BBclose");
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");
    BBclose->SetBounds(682, 534, 106, 30);

    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    // In this mode the bar shows SimpleText, which is what ShowHint sets.
    SBhelp->SetSimplePanel(true);

    Lsyspath = new vcl::TLabel(this, u"Lsyspath");
    Lsyspath->SetVisible(false);
    Mdata = new vcl::TMemo(this, u"Mdata");
    Mdata->SetVisible(false);
}

void TMainForm::MarkChanged()
{
    if (!Loading())
        state.changedMark = 1;
}

// Takes the name of a control, not a text; the hint table supplies the text.
void TMainForm::ShowHint(UnicodeStringView controlName)
{
    SBhelp->SetSimpleText(sx::StatusBarHint(controlName));
}

void TMainForm::ShowWebMark(UnicodeStringView mark)
{
    Lidhttp->SetCaption(mark);
}

void TMainForm::SetManualCaption(UnicodeStringView caption)
{
    WEB1->SetCaption(caption);
}

void TMainForm::KeepFetchedText(UnicodeStringView text)
{
    Mdata->SetText(text);
}

void TMainForm::FormCreate(vcl::TObject*)
{
    // Covers the whole start, so that pages filling their controls from the files leave the
    // changed mark alone.
    LoadingScope loading(*this);
    if (!StartUp())
        vcl::Application->Terminate();
}

// Returns false when the program must end: a refused menu argument, a missing school or system
// file, or an accepted newer build. m_placement is set only near the end, so after a false return
// it is still empty and the handlers that test it leave the window file alone.
bool TMainForm::StartUp()
{
    m_screen = sx::ScreenLimits{vcl::Screen->Width(), vcl::Screen->Height()};

    const sx::StartParams params = sx::ReadStartParams();
    if (!sx::CheckMenuArgument(params))
        return false;

    m_dataRoot = plat::GetCurrentDir();
    Lsyspath->SetCaption(m_dataRoot);
    // The literal is two backslashes: \\server\data counts as a network start, C:\data does not.
    m_uncStart = plat::StartsWith(m_dataRoot, u"\\\\");

    sx::StartUpOptions options = sx::KksetStartUpOptions();
    // The terminal settings are read by this callback during CommonStartUp, which is why otherPage
    // is not among the reads further down.
    options.readTerminalSettings = [this] { return otherPage.Read(); };
    options.afterTerminalSettings = [this] { m_readOnly = sx::ReadReadOnlyMarker(m_readOnly); };
    sx::CommonStartUp(params, options);

    otherPage.FillBackupDriveList();

    int result = schoolPage.Read();
    // Only a negative result stops the start; 0 and positive results go on.
    if (result < 0) {
        sx::ReportSchoolFileMissing(result);
        return false;
    }
    result = systemPage.Read();
    if (result < 0) {
        sx::ReportSystemFileMissing(result);
        return false;
    }
    sx::ApplyKksetLocking(state);

    kobetuPage.Read();
    zousyoPage.Read();
    kensakuPage.Read();
    counterPage.Read();
    UnicodeString release = Llelnum->Caption();
    sx::ReadReleaseVersion(release);
    Llelnum->SetCaption(release);

    // Asked after the system page has been read, and before the window file is loaded.
    if (sx::OfferNewerBuildAtStart(FlagsForBuildCheck(state), sx::UpdateLog{u"105", u"215"}) ==
        sx::BuildOffer::Accepted)
        return false;

    m_placement = sx::LoadWindowPlacement(CurrentRect(), CurrentRect(), m_screen);
    ShowPlacementMarks();
    return true;
}

void TMainForm::FormActivate(vcl::TObject*)
{
    state.changedMark = 0;
    counterPage.ArmClassNameReminder();
    otherPage.ShowWeekdayHeaders();
    // Activated takes the rectangle by reference and decides whether the window has to move; it is
    // placed only on true.
    if (m_placement) {
        sx::WindowRect rect = CurrentRect();
        if (m_placement->Activated(rect))
            PlaceAt(rect);
    }
}

// The question is about saving, not about closing: after No the window closes without writing, and
// canClose stays true either way. The page is saved first, then the window position, then the
// common close step runs.
void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (state.changedMark == 1 &&
        vcl::Application->MessageBox(kSavePromptText, kSavePromptCaption, vcl::MB_YESNO) == vcl::IDYES)
        SaveActivePage();
    if (m_placement)
        m_placement->Save(CurrentRect(), 0);
    sx::KksetClose();
}

// The control has already switched when this runs, so the page just left is known only from
// m_rememberedPage. Going from the system page to the counter page, the active index is already 5
// while m_rememberedPage is still 0, and page 0 is written.
void TMainForm::PCkkankyouChange(vcl::TObject*)
{
    if (state.changedMark == 1 &&
        vcl::Application->MessageBox(kSavePromptText, kSavePromptCaption, vcl::MB_YESNO) == vcl::IDYES)
        SaveLeftPage();
    // Cleared after No as well, so the mark speaks only for edits made on the page now shown.
    state.changedMark = 0;
    m_rememberedPage = PCkkankyou->ActivePageIndex();
}

// Writes without asking, and does nothing while no edit is marked.
void TMainForm::BsaveEnvClick(vcl::TObject*)
{
    if (state.changedMark > 0)
        SaveActivePage();
}

int TMainForm::WritePage(int index)
{
    switch (index) {
    case PageSystem: return systemPage.Save();
    case PageSchool: return schoolPage.Save();
    case PageKobetu: return kobetuPage.Save();
    case PageZousyo: return zousyoPage.Save();
    case PageKensaku: return kensakuPage.Save();
    case PageCounter: return counterPage.Save();
    case PageOther: return otherPage.Save();
    default: return 0;
    }
}

// A result of 0 means saved. Otherwise the number is put after the message text, so 13 ends it
// with "errno=13"; only callers that pass logFailure also get a log line.
void TMainForm::ReportSave(int result, bool logFailure)
{
    if (result == 0) {
        vcl::ShowMessage(kSavedMessage);
        return;
    }
    const UnicodeString number = plat::IntToStr(result);
    vcl::ShowMessage(kSaveFailedMessage + number);
    if (logFailure)
        sx::WriteLogLine(6, u"107", u"639", u"設定ファイル保存エラー", number);
}

int TMainForm::SaveActivePage()
{
    state.changedMark = 0;
    const int result = WritePage(PCkkankyou->ActivePageIndex());
    ReportSave(result, true);
    return result;
}

// Must not ask the page control for the index, which by now names the new page. Unlike
// SaveActivePage it writes no log line on failure.
int TMainForm::SaveLeftPage()
{
    state.changedMark = 0;
    const int result = WritePage(m_rememberedPage);
    ReportSave(result, false);
    return result;
}

void TMainForm::N2Click(vcl::TObject*)
{
    Close();
}

void TMainForm::N4Click(vcl::TObject*)
{
    auto* dialog = new TTourokuDialog(this);
    // Modal, so the dialog is finished when this returns and can be deleted at once instead of
    // staying with its owner until the window ends.
    dialog->ShowModal();
    delete dialog;
}

void TMainForm::N3Click(vcl::TObject*)
{
    auto* dialog = new TBKDialog(this);
    dialog->ShowModal();
    delete dialog;
}

void TMainForm::WEB1Click(vcl::TObject*)
{
    sx::OpenManual(sx::ManualNames::EasySettings(), FlagsForBuildCheck(state));
}

void TMainForm::N6Click(vcl::TObject*)
{
    // The download is refused when the marker read at start says the data drive is write
    // protected.
    if (m_readOnly == 1) {
        vcl::ShowMessage(kWriteProtectedMessage);
        return;
    }
    // Closing goes through FormCloseQuery, so unsaved edits are still asked about.
    if (sx::DownloadNewestBuild(sx::UpdateLog{u"108", u"215"}))
        Close();
}

void TMainForm::N8Click(vcl::TObject*)
{
    if (!m_placement)
        return;
    sx::WindowRect rect = CurrentRect();
    // Changes the rectangle passed in, which is then applied to the window. Both menu marks are
    // refreshed because both are derived from the placement.
    m_placement->BackToOriginal(rect);
    PlaceAt(rect);
    ShowPlacementMarks();
}

void TMainForm::N9Click(vcl::TObject*)
{
    if (!m_placement)
        return;
    m_placement->KeepAtExit(CurrentRect());
    ShowPlacementMarks();
}

void TMainForm::N11Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}

// Outer size of the window, not its client area, to match what PlaceAt gives to SetBounds.
sx::WindowRect TMainForm::CurrentRect() const
{
    return sx::WindowRect{Left(), Top(), Width(), Height()};
}

void TMainForm::PlaceAt(const sx::WindowRect& rect)
{
    SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TMainForm::ShowPlacementMarks()
{
    N8->SetChecked(m_placement && m_placement->OriginalChecked());
    N9->SetChecked(m_placement && m_placement->KeepChecked());
}
