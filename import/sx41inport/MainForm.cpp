/*
 * Builds the main window in code, runs the start-up checks, and turns a clicked data kind and a
 * chosen file into a modal run of the import dialog. The kind is held as a number in the tag of
 * Ldatamode, with 0 for none, and the same number minus one indexes the text table and the panels.
 * Control goes from a kind label to the next button, then to the file dialog, then to DataDialog.
 * Every way out goes through FormCloseQuery, where m_closed ensures that the exit work is done at
 * most once and is skipped after a refused start.
 */
#include "MainForm.h"

#include "DataDialog.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "import/InportStartUp.h"
#include "platform/Paths.h"
#include "platform/Process.h"

TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeMenuItem;
using sx::forms::MakePanel;

constexpr const char16_t* kMenuBuildList = u"\\SHELVXGYO\\SXI\\menubldlist41.txt";
constexpr const char16_t* kFileFilter = u"CSVファイル|*.csv|テキストファイル|*.txt|全てのファイル|*.*";

// The label, panel and back fields are component names, while caption, hint and text are shown to
// the user. The panel name also gives the name of its text label, by adding "exp".
struct KindText {
    const char16_t* label;
    const char16_t* caption;
    const char16_t* hint;
    const char16_t* panel;
    const char16_t* back;
    const char16_t* text;
};
// The order matters: entry k gets tag k + 1 and must match position k in the pointer arrays of
// BuildKinds, L1Click and BackClick.
const KindText kKinds[4] = {
    {u"L1", u"蔵書書誌データ：", u"外部テキストから、基本書誌データ、個別館書誌データをインポートします。", u"Psyosi",
     u"Label11",
     u"読み込んだテキストデータを、蔵書書誌データとしてインポートします。データファイルをセットして、＜次へ＞ボタンをクリックして下さい。"},
    {u"L2", u"発注データ：", u"外部テキストデータから、発注データ、発注記録データをインポートします。", u"Phat",
     u"Label10",
     u"読み込んだテキストデータを、発注データおよび発注記録データとしてインポートします。データファイルをセットして、＜次へ＞ボタンをクリックして下さい。インポートするデータは、現在の発注帳簿に追加されます。同じ発注番号の重複は検査しません。"},
    {u"L3", u"利用者データ:", u"外部テキストデータから、生徒・職員・一般の利用者登録データをインポートします。", u"Puser",
     u"Label9",
     u"読み込んだテキストデータを、利用者登録データ（生徒・職員・一般）としてインポートします。データファイルをセットして、　＜次へ＞ボタンをクリックして下さい。"},
    {u"L4", u"貸出データ:", u"外部テキストデータから、貸出記録データをインポートします。", u"Pkasidasi", u"Lbackkasi",
     u"読み込んだテキストデータを、資料貸出データとしてインポートします。データファイルをセットして、　＜次へ＞ボタンをクリックして下さい。"},
};

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(sx::inport::kMainCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(910, 541);
    Font().SetHeight(-13);
    BuildMenu();
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);

    // A hidden label serves as storage: StartUp puts the data root in its caption and
    // BackToDataRoot reads it from there.
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 600, 8);
    Lsyspath->SetVisible(false);
    Ldatamode = MakeLabel(this, u"Ldatamode", u"入力対象データ：", 24, 16);
    Ldatamode->Font().SetHeight(-16);
    Lclickexp = MakeLabel(this, u"Lclickexp", u"対象のデータをクリックして下さい。（再度クリックすると解除されます。）", 40,
                          42);
    BuildKinds();

    Bdatanext = MakeButton(this, u"Bdatanext", u"次へ", 640, 330, 120, 36);
    Bdatanext->SetVisible(false);
    Bdatanext->OnClick = [this](vcl::TObject* s) { BdatanextClick(s); };

    Bexe = MakePanel(this, u"Bexe", 24, 380, 860, 80);
    MakeLabel(Bexe, u"Lexeplace", u"使用する外部データの場所：", 12, 10);
    Bfile = MakeButton(Bexe, u"Bfile", u"ファイルを指定", 12, 36, 130, 30);
    // Stays disabled until the next button has been pressed once. After a file is chosen it is
    // disabled again, and Lfileagain brings it back.
    Bfile->SetEnabled(false);
    Bfile->OnClick = [this](vcl::TObject* s) { BfileClick(s); };
    Lfileagain = sx::forms::MakeLink(Bexe, u"Lfileagain", u"再指定", 152, 42);
    Lfileagain->SetVisible(false);
    Lfileagain->OnClick = [this](vcl::TObject* s) { LfileagainClick(s); };
    Efilename = MakeEdit(Bexe, u"Efilename", 210, 38, 630);

    BBterm = MakeControl<vcl::TBitBtn>(this, u"BBterm", 760, 472, 124, 36);
    BBterm->SetCaption(u"終　　了");
    BBterm->OnClick = [this](vcl::TObject*) { Close(); };
    Lhaitaexp = MakeLabel(this, u"Lhaitaexp", u"この作業は効率化のために排他制御しません。他の端末は停止させて下さい。", 24,
                          480);
    Lhaitaexp->Font().SetColor(vcl::clRed);
    Lhaitaexp->SetVisible(false);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 880, 8);
    Lidhttp->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { LidhttpMouseMove(s); };
    Lidhttp->OnMouseLeave = [this](vcl::TObject* s) { LidhttpMouseLeave(s); };

    ODfile = new vcl::TOpenDialog(this, u"ODfile");
    ODfile->SetDefaultExt(u"csv");
    ODfile->SetFilter(kFileFilter);

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    // Must equal the client size set at the top of the constructor, since this is the size the
    // control positions were laid out for.
    ResizeKit1->SetDesignSize(910, 541);

    // Comes last, when the controls that the form's handlers touch have been created.
    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    // The components go while the form's own members still exist, because their handlers capture
    // this form.
    DestroyComponents();
    // The global is cleared only if it still points here, so a form created later would keep its
    // entry.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    vcl::TMenuItem& root = MainMenu1->Items();
    N1 = MakeMenuItem(&root, u"N1", u"メニュー");
    N2 = MakeMenuItem(N1, u"N2", u"このメニューを終了する");
    N2->OnClick = [this](vcl::TObject* s) { N2Click(s); };
    N3 = MakeMenuItem(&root, u"N3", u"ヘルプ");
    Wen1 = MakeMenuItem(N3, u"Wen1", u"このメニューのマニュアルを参照");
    Wen1->OnClick = [this](vcl::TObject* s) { Wen1Click(s); };
    N6 = MakeMenuItem(N3, u"N6", u"このメニューの最新版をダウンロード");
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N3, {u"N8", u"N9", u"N10"}, [this](vcl::TObject* s) { N9Click(s); }, [this](vcl::TObject* s) { N10Click(s); });
    N8 = windowAtStart.group;
    N9 = windowAtStart.original;
    N10 = windowAtStart.save;
    N8->SetHint(u"このメニューを利用するウィンドウの位置とサイズを保存するかどうかを指定します。");
    N4 = MakeMenuItem(N3, u"N4", u"-");
    N5 = MakeMenuItem(N3, u"N5", u"バージョン情報");
    N5->OnClick = [this](vcl::TObject* s) { N5Click(s); };
}

void TMainForm::BuildKinds()
{
    Pdata = MakePanel(this, u"Pdata", 24, 70, 300, 250);
    // These arrays hold the addresses of the member pointers, so that one loop can create the
    // controls and fill the members. Their order follows kKinds.
    vcl::TLabel** labels[4] = {&L1, &L2, &L3, &L4};
    vcl::TPanel** panels[4] = {&Psyosi, &Phat, &Puser, &Pkasidasi};
    vcl::TLabel** backs[4] = {&Label11, &Label10, &Label9, &Lbackkasi};
    for (int k = 0; k < 4; ++k) {
        const KindText& kind = kKinds[k];
        vcl::TLabel* label = MakeLabel(Pdata, kind.label, kind.caption, 20, 20 + 50 * k);
        label->Font().SetHeight(-16);
        label->Font().SetColor(vcl::clBlue);
        label->SetHint(kind.hint);
        // Tags start at 1 because 0 in Ldatamode means that no kind is chosen. L1, for example,
        // has k = 0 and tag 1.
        label->SetTag(k + 1);
        label->OnClick = [this](vcl::TObject* s) { L1Click(s); };
        // Users and lending data are not offered.
        label->SetVisible(k < 2);
        *labels[k] = label;

        // The four panels share one position, so L1Click hides them all before it shows one.
        vcl::TPanel* panel = MakePanel(this, kind.panel, 340, 70, 544, 250);
        panel->SetVisible(false);
        vcl::TLabel* text = MakeLabel(panel, UnicodeString(kind.panel) + u"exp", kind.text, 16, 16, 510, 180);
        text->SetWordWrap(true);
        vcl::TLabel* back = sx::forms::MakeLink(panel, kind.back, u"　戻る　", 440, 214);
        back->SetTag(k + 1);
        back->OnClick = [this](vcl::TObject* s) { BackClick(s); };
        *panels[k] = panel;
        *backs[k] = back;
    }
}

void TMainForm::FormCreate(vcl::TObject*)
{
    if (!StartUp()) {
        // Set before Terminate so that FormActivate and FormCloseQuery return at once. m_placement
        // may not exist yet at this point.
        m_closed = true;
        vcl::Application->Terminate();
    }
}

// Returns false when the program must not go on: the menu argument was not accepted, or the user
// took the offered newer build. FormCreate then ends the application.
bool TMainForm::StartUp()
{
    m_screen = sx::ScreenLimits{vcl::Screen->Width(), vcl::Screen->Height()};
    const sx::StartParams params = sx::ReadStartParams();
    if (!sx::CheckMenuArgument(params))
        return false;
    // Taken before the file dialog can change the current folder, since it is the value that
    // BackToDataRoot restores later.
    Lsyspath->SetCaption(plat::GetCurrentDir());
    sx::inport::MakeLocalFolders();

    sx::inport::UseInportLocking();
    sx::StartUpOptions options;
    options.startDetailWithMode = false;
    sx::CommonStartUp(params, options);

    // A negative result is only logged; start-up goes on with whatever SystemEnv returns.
    if (sx::inport::ReadInportSystemEnv() < 0)
        sx::WriteLogLine(6, u"103", u"605", u"システム設定ファイル不在エラー", u"-2");
    const sx::SystemSettings& env = sx::SystemEnv();
    Lhaitaexp->SetVisible(env.lockMode > 0);
    if (env.localManual)
        Wen1->SetCaption(u"*" + Wen1->Caption());

    if (sx::OfferNewerBuildAtStart(env, sx::UpdateLog{u"104", u"215"},
                                   sx::BuildListFormat::MenuBuildList(kMenuBuildList, sx::inport::kInportMenuText)) ==
        sx::BuildOffer::Accepted)
        return false;

    // The bounds are read before any stored placement is applied, so they are the original ones.
    const sx::WindowRect design{Left(), Top(), Width(), Height()};
    // The placement receives a pointer to m_keepWindowStates, so the flag is shared state and not
    // a copy. The menu check mark is set from it after Load.
    m_placement = std::make_unique<sx::WindowPlacement>(
        u"sxz_inport_1", design, m_screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::EveryActivation, &m_keepWindowStates),
        std::vector<UnicodeString>{sx::PlacementFilePath(u"sxz_inport_1"), sx::PlacementFilePath(u"sxz_inport_2")});
    m_placement->Load(design);
    N10->SetChecked(m_keepWindowStates);
    return true;
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    if (!sx::SystemEnv().webCommunicationOff)
        Lidhttp->SetCaption(u"◆");
    if (m_placement) {
        sx::WindowRect rect{Left(), Top(), Width(), Height()};
        // The rectangle goes in with the current bounds, and the window is moved only when
        // Activated returns true.
        if (m_placement->Activated(rect))
            SetBounds(rect.left, rect.top, rect.width, rect.height);
    }
    // Each activation drops the chosen kind, so the next click on any label counts as a new choice
    // and not as switching it off.
    Ldatamode->SetTag(0);
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // A close during a run (only a signal or the session's end reaches this
    // form then) waits for the row being stored, so the run's last rows keep
    // their place in the catalogue base and the log tells the run's end.
    if (DataDialog && DataDialog->Running()) {
        DataDialog->EndRunForClose();
        // The close is refused for now. ChooseFileAndOpen calls Close again once ShowModal has
        // returned and EndRequested is set.
        canClose = false;
        return;
    }
    // Set before the exit work, so a second query answers yes without saving, unregistering or
    // logging again.
    m_closed = true;
    if (m_placement && m_keepWindowStates)
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 1);
    sx::UnregisterMenu();
    sx::WriteLogLine(0, u"105", u"003", u"メニュー終了", u"－");
}

// Shared by the four kind labels, told apart by tag. Everything is first reset to unchosen, then
// the clicked kind is set unless it was already the current one. With tag 1 stored, a click on L2
// stores 2 and shows Phat; a second click on L2 stores 0 and leaves all panels hidden.
void TMainForm::L1Click(vcl::TObject* sender)
{
    auto* clicked = dynamic_cast<vcl::TLabel*>(sender);
    if (!clicked)
        return;
    for (vcl::TLabel* label : {L1, L2, L3, L4})
        label->Font().SetColor(vcl::clBlue);
    for (vcl::TPanel* panel : {Psyosi, Phat, Puser, Pkasidasi})
        panel->SetVisible(false);
    Bdatanext->SetVisible(false);
    const int kind = clicked->Tag();
    // Compared before the tag is overwritten, as the old value tells a repeated click from a new
    // choice.
    if (DataKind() == kind) {
        Ldatamode->SetTag(0);
        return;
    }
    Ldatamode->SetTag(kind);
    clicked->Font().SetColor(vcl::clRed);
    vcl::TPanel* panels[4] = {Psyosi, Phat, Puser, Pkasidasi};
    panels[kind - 1]->SetVisible(true);
    Bdatanext->SetVisible(true);
}

void TMainForm::BackClick(vcl::TObject* sender)
{
    auto* back = dynamic_cast<vcl::TLabel*>(sender);
    if (!back)
        return;
    const int kind = back->Tag();
    vcl::TPanel* panels[4] = {Psyosi, Phat, Puser, Pkasidasi};
    vcl::TLabel* labels[4] = {L1, L2, L3, L4};
    panels[kind - 1]->SetVisible(false);
    labels[kind - 1]->Font().SetColor(vcl::clBlue);
}

void TMainForm::BdatanextClick(vcl::TObject*)
{
    Bdatanext->SetVisible(false);
    // Enabled before the file dialog opens, so that after a cancel the user can still choose a
    // file although the next button is gone.
    Bfile->SetEnabled(true);
    ChooseFileAndOpen();
}

void TMainForm::BfileClick(vcl::TObject*)
{
    ChooseFileAndOpen();
}

void TMainForm::ChooseFileAndOpen()
{
    // A cancel leaves the file name, the buttons and the import dialog as they were.
    if (!ODfile->Execute())
        return;
    Efilename->SetText(ODfile->FileName());
    // A file dialog can change the process's current folder, so the root is restored before the
    // import dialog opens.
    BackToDataRoot();
    Lfileagain->SetVisible(true);
    Bfile->SetEnabled(false);
    if (DataDialog) {
        DataDialog->ResetForNewFile();
        DataDialog->ShowModal();
        // The close that came during a run follows it.
        if (DataDialog->EndRequested())
            Close();
    }
}

void TMainForm::BackToDataRoot()
{
    plat::SetCurrentDir(Lsyspath->Caption());
}

// Reverses what a chosen file did to the controls: the name is emptied, the link hides and the
// file button works again.
void TMainForm::LfileagainClick(vcl::TObject*)
{
    Efilename->SetText(u"");
    Lfileagain->SetVisible(false);
    Bfile->SetEnabled(true);
}

void TMainForm::LidhttpMouseMove(vcl::TObject*)
{
    SBhelp->SetSimpleText(sx::SystemEnv().webCommunicationOff ? u"Shelvix-WEB通信無効" : u"Shelvix-WEB通信許可");
}

void TMainForm::LidhttpMouseLeave(vcl::TObject*)
{
    SBhelp->SetSimpleText(u"");
}

void TMainForm::N2Click(vcl::TObject*)
{
    Close();
}

void TMainForm::N9Click(vcl::TObject*)
{
    sx::forms::BackToOriginalItemClick(*this, *m_placement, *N10);
}

void TMainForm::N10Click(vcl::TObject*)
{
    // Relies on m_placement, which exists only after StartUp has run to its end.
    m_placement->KeepAtExit(sx::WindowRect{Left(), Top(), Width(), Height()});
    N10->SetChecked(true);
}

void TMainForm::Wen1Click(vcl::TObject*)
{
    sx::OpenManual(sx::inport::InportManual(), sx::SystemEnv());
}

void TMainForm::N6Click(vcl::TObject*)
{
    // Closes through FormCloseQuery, so the window placement, menu registration and log are
    // handled as on a normal exit.
    if (sx::DownloadNewestBuild(sx::UpdateLog{u"106", u"215"}))
        Close();
}

void TMainForm::N5Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}
