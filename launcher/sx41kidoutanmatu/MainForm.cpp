/*
 * Runs the window that lists the terminals' running menus and turns a picked grid cell into a stop
 * request or a register removal. FormCreate runs the start-up, whose callback fills the names and
 * the first view; FormActivate then switches the periodic check on. RefreshView rebuilds m_grid
 * from the registers and copies it to SGdata, and ApplySelection carries the outcome of SelectCell
 * to the buttons and hidden labels. Removal takes two steps: BclsKidouClick marks and halts the
 * refresh, then BagainClick changes the files and starts it again. m_closed, set by a refused
 * start or by closing, turns later activations and close queries into no-ops.
 */
#include "MainForm.h"

#include "common/BuildCheck.h"
#include "common/SystemSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/WebMark.h"
#include "launcher/ManagerStartUp.h"
#include "vcl/Vcl.h"

// Set by the constructor and cleared by the destructor of the form it points to, so it is null
// outside that span.
TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakePanel;
using sx::launcher::ManagerEnv;
namespace launcher = sx::launcher;

// TanimeTimer wraps its index with a literal 4, so a frame added or removed here needs that number
// changed too.
constexpr const char16_t* kSpinnerFrames[] = {u"／", u"｜", u"＼", u"―"};
// The captions name what the next click does, not the present state: while the check runs, the
// button offers to turn it off.
constexpr const char16_t* kCheckOnCaption = u"連続検査を無効にする";
constexpr const char16_t* kCheckOffCaption = u"連続検査を有効にする";
constexpr const char16_t* kTerminalDeletionWarning =
    u"＜更新＞をクリックすると、指定した端末の起動メニュー一覧を全て削除します！";
// Shown for the result -999, both by the stop request and by the register update.
constexpr const char16_t* kLockBusyMessage =
    u"他の端末が起動情報を更新中のため、処理できませんでした。\nしばらくしてから、もう一度実行して下さい。";

} // namespace

// Builds the controls only. The settings are not read yet at this point, so whatever depends on
// them waits for FormCreate or FormActivate.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(launcher::kManagerCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(727, 540);
    Font().SetHeight(-13);
    SetShowHint(true);

    // Made before BuildHelpPanel runs, because that method dereferences SBhelp for the web mark.
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);

    Label5 = MakeLabel(this, u"Label5", launcher::kMainTerminalOnlyMessage, 16, 8);
    Label4 = MakeLabel(this, u"Label4",
                       u"現在起動中のメニューの一覧です。メニューの重複起動に関する確認や、"
                       u"他の端末で起動中のメニューの管理を行います。",
                       16, 28);
    Label1 = MakeLabel(this, u"Label1", u"端末番号：", 8, 64);
    Label2 = MakeLabel(this, u"Label2", u"状態または", 8, 86);
    Label3 = MakeLabel(this, u"Label3", u"起動中のメニュー：", 8, 106);

    SGdata = MakeControl<vcl::TStringGrid>(this, u"SGdata", 132, 60, 583, 360); // right of "起動中のメニュー："
    // The grid has the full size of the view, as ShowGrid uses the same two limits to index both.
    // It therefore also holds cells beyond the menu lists, such as the terminal number in row 99.
    SGdata->SetColCount(launcher::kViewColumns);
    SGdata->SetRowCount(launcher::kViewRows);
    SGdata->SetFixedCols(0);
    SGdata->SetFixedRows(1);
    // Without a fixed column the first column is in sight and current from the start.
    SGdata->SetLeftCol(0);
    // Column 0, row 1: row 0 is the fixed heading row and cannot be the current cell.
    SGdata->SetSelection(vcl::TGridRect{0, 1, 0, 1});
    SGdata->SetDefaultColWidth(150);
    SGdata->SetDefaultRowHeight(20);
    SGdata->SetHint(launcher::kGridHint);
    SGdata->OnClick = [this](vcl::TObject* s) { SGdataClick(s); };
    // The button and shift state are dropped, so the release of whichever mouse button selects the
    // cell under the pointer.
    SGdata->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
        SGdataMouseUp(s, x, y);
    };

    Label6 = MakeLabel(this, u"Label6",
                       u"メニューを停止させるには、コマンド受信端末で「多機能時計」が起動している必要があります。", 120,
                       426);
    Btimer = MakeButton(this, u"Btimer", kCheckOffCaption, 120, 448, 220, 26);
    Btimer->SetHint(u"有効にすると、5秒毎に全ての端末でのメニュー稼動状態をチェックします。");
    Btimer->OnClick = [this](vcl::TObject* s) { BtimerClick(s); };
    Lanime = MakeLabel(this, u"Lanime", kSpinnerFrames[0], 348, 452, 20, 20);
    Lanime->SetVisible(false);

    Bclosetan = MakeButton(this, u"Bclosetan", u"指定端末のメニュー停止", 120, 482, 200, 28);
    Bclosetan->SetHint(
        u"選択したメニューを終了するように、該当の端末にコマンドを送信します。（終了できない場合もあります。）");
    // Both action buttons start disabled and are enabled only through ApplySelection, once a cell
    // that allows the action has been picked.
    Bclosetan->SetEnabled(false);
    Bclosetan->OnClick = [this](vcl::TObject* s) { BclosetanClick(s); };
    BclsKidou = MakeButton(this, u"BclsKidou", u"起動情報削除", 326, 482, 130, 28);
    BclsKidou->SetHint(u"選択したメニューが、実際には稼動していない場合、起動情報を削除します。");
    BclsKidou->SetEnabled(false);
    BclsKidou->OnClick = [this](vcl::TObject* s) { BclsKidouClick(s); };
    Bagain = MakeButton(this, u"Bagain", u"更　新", 462, 482, 100, 28);
    Bagain->SetHint(u"削除を有効にするために、起動情報リストを更新します。");
    Bagain->SetVisible(false);
    Bagain->OnClick = [this](vcl::TObject* s) { BagainClick(s); };
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 605, 478, 110, 32);
    BBclose->SetCaption(u"閉じる");
    BBclose->OnClick = [this](vcl::TObject* s) { BBcloseClick(s); };

    BuildHelpPanel();

    // These labels only mirror values: the stop request reads m_selection, not the captions.
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 0, 0, 0, 0);
    Ltan = MakeLabel(this, u"Ltan", u"", 0, 0, 0, 0);
    Lmn = MakeLabel(this, u"Lmn", u"", 0, 0, 0, 0);
    Lmenu = MakeLabel(this, u"Lmenu", u"", 0, 0, 0, 0);
    Ltitle = MakeLabel(this, u"Ltitle", u"", 0, 0, 0, 0);
    for (vcl::TLabel* label : {Lsyspath, Ltan, Lmn, Lmenu, Ltitle})
        label->SetVisible(false);

    Ttimer = new vcl::TTimer(this, u"Ttimer");
    Ttimer->SetInterval(5000);
    // Stays off until FormActivate, so no tick can rebuild the view before the start-up has filled
    // the names and settings.
    Ttimer->SetEnabled(false);
    Ttimer->OnTimer = [this](vcl::TObject* s) { TtimerTimer(s); };
    Tanime = new vcl::TTimer(this, u"Tanime");
    // Four frames at 200 ms make one turn of the spinner in 0.8 seconds.
    Tanime->SetInterval(200);
    Tanime->OnTimer = [this](vcl::TObject* s) { TanimeTimer(s); };

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->SetScaleFonts(true);

    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    // The components go while the members still exist. Their handlers capture this and use m_grid,
    // m_pending and others, which would already be destroyed if the components were left to the
    // base class destructor.
    DestroyComponents();
    // The check keeps the pointer of another form that was constructed later.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildHelpPanel()
{
    Lhelp = MakeLink(this, u"Lhelp", u" ヘルプ ", 600, 8);
    Lhelp->SetHint(u"ヘルプメニューを表示します。（マニュアル／最新版ダウンロード／バージョン情報）");
    Lhelp->OnClick = [this](vcl::TObject* s) { LhelpClick(s); };
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 690, 8, 20, 20);
    // The setting is passed as a function rather than a value, since this runs in the constructor,
    // before the start-up has read webOff.
    sx::forms::BindWebMark(*Lidhttp, *SBhelp, [] { return ManagerEnv().webOff; });

    // The panel covers x 400 to 715 and y 30 to 180, which overlaps the upper right of the grid;
    // LhelpClick brings it to the front for that reason.
    Phelp = MakePanel(this, u"Phelp", 400, 30, 315, 150);
    Phelp->SetVisible(false);
    Bwebman = MakeButton(Phelp, u"Bwebman", u"このメニューのマニュアルを参照", 12, 10, 290, 28);
    Bwebman->OnClick = [this](vcl::TObject* s) { BwebmanClick(s); };
    Bupload = MakeButton(Phelp, u"Bupload", u"このメニューの最新版をダウンロードする", 12, 42, 290, 28);
    Bupload->OnClick = [this](vcl::TObject* s) { BuploadClick(s); };
    Bver = MakeButton(Phelp, u"Bver", u"バージョン情報", 12, 74, 290, 28);
    Bver->OnClick = [this](vcl::TObject* s) { BverClick(s); };
    LhpClose = MakeLink(Phelp, u"LhpClose", u"このパネルを閉じる", 180, 120);
    LhpClose->OnClick = [this](vcl::TObject*) { Phelp->SetVisible(false); };
}

// ---- start-up, activation, close

void TMainForm::FormCreate(vcl::TObject*)
{
    // A reference to the shared settings: the start-up fills the same object that the other
    // handlers later read through ManagerEnv().
    launcher::ManagerSettings& env = ManagerEnv();
    const sx::ScreenLimits screen{vcl::Screen->Width(), vcl::Screen->Height()};
    // Taken before the start-up and before a stored placement can change the bounds, so it is the
    // size and position set in the constructor.
    const sx::WindowRect design{Left(), Top(), Width(), Height()};
    const launcher::ManagerStart start =
        launcher::RunManagerStartUp(sx::ReadStartParams(), env, screen, [this] {
            // The names come first, because RefreshView hands m_names to the view it builds.
            launcher::ReadMenuNames(m_names);
            RefreshView();
        });
    if (start != launcher::ManagerStart::Run) {
        // Set before Terminate so that a later activation does not start the timers and a close
        // query does not run CloseManager for a manager that was refused. m_placement also stays
        // null on this path.
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    Lsyspath->SetCaption(env.dataRoot);
    if (env.localManual)
        Bwebman->SetCaption(u"*" + Bwebman->Caption());

    m_placement = std::make_unique<sx::WindowPlacement>(
        launcher::kManagerPlacement, design, screen,
        sx::PlacementVariant{sx::PlacementVariant::ApplyAt::EveryActivation, false, nullptr});
    // Without the marker file a stored window state is not applied, and none is written at the
    // close.
    m_placement->UseMarker(launcher::kManagerPlacementMarker);
    m_placement->Load(design);
}

void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    sx::forms::ShowWebMark(*Lidhttp, ManagerEnv().webOff);
    // Runs at each activation, so it also turns the check back on after the user switched it off
    // or a removal mark halted it. The next tick then rebuilds the view and drops the marks.
    SetContinuousCheck(true);
    if (!m_placement)
        return;
    // Goes in as the present bounds and may come back changed; the window moves only when
    // Activated returns true.
    sx::WindowRect rect{Left(), Top(), Width(), Height()};
    if (m_placement->Activated(rect))
        SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    // Closing is never refused here. m_closed makes a repeated query return early, so the
    // placement is saved and CloseManager called once.
    canClose = true;
    if (m_closed)
        return;
    m_closed = true;
    // Both timers stop before CloseManager, so no refresh runs once the manager has taken itself
    // off its register.
    Ttimer->SetEnabled(false);
    Tanime->SetEnabled(false);
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 1);
    launcher::CloseManager();
}

void TMainForm::BBcloseClick(vcl::TObject*)
{
    Close();
}

// ---- the view and its timers

void TMainForm::RefreshView()
{
    launcher::ShowRunningMenus(m_grid, m_names, launcher::EndedEntriesOfThisPc(sx::TerminalEnv().terminalNumber));
    // The entries emptied for removal are back in the rebuilt view, so their marks go too.
    m_marked.clear();
    ShowGrid();
}

void TMainForm::ShowGrid()
{
    // Writes only the cells that differ, so a tick without news leaves the grid untouched. Cells
    // that became empty differ as well and are cleared.
    for (int col = 0; col < launcher::kViewColumns; ++col)
        for (int row = 0; row < launcher::kViewRows; ++row)
            if (SGdata->Cells(col, row) != m_grid.Cell(col, row))
                SGdata->SetCells(col, row, m_grid.Cell(col, row));
}

void TMainForm::TtimerTimer(vcl::TObject*)
{
    RefreshView();
}

void TMainForm::TanimeTimer(vcl::TObject*)
{
    // The index runs 1, 2, 3, 0: from 3, (3 + 1) % 4 gives 0.
    m_spinner = (m_spinner + 1) % 4;
    Lanime->SetCaption(kSpinnerFrames[m_spinner]);
}

// Switches timer, spinner, caption and tag together. The tag is the state BtimerClick reads back,
// 1 for on and 0 for off.
void TMainForm::SetContinuousCheck(bool on)
{
    Btimer->SetCaption(on ? kCheckOnCaption : kCheckOffCaption);
    Btimer->SetTag(on ? 1 : 0);
    Ttimer->SetEnabled(on);
    Lanime->SetVisible(on);
    // A restarted spinner begins at the first frame wherever it stopped; the first tick then shows
    // index 1.
    m_spinner = 0;
    if (on)
        Lanime->SetCaption(kSpinnerFrames[0]);
    Tanime->SetEnabled(on);
}

void TMainForm::BtimerClick(vcl::TObject*)
{
    SetContinuousCheck(Btimer->Tag() == 0);
}

// ---- selection and stop request

void TMainForm::ApplySelection(const launcher::SelectionResult& result)
{
    // The result's flags are optional: without a value the button keeps its state, with one it
    // takes that value, which may be false.
    if (result.stopEnabled)
        Bclosetan->SetEnabled(*result.stopEnabled);
    if (result.deleteEnabled)
        BclsKidou->SetEnabled(*result.deleteEnabled);
    Ltan->SetCaption(m_selection.terminal);
    Lmn->SetCaption(m_selection.menu);
    Lmenu->SetCaption(m_selection.menuName);
    Ltitle->SetCaption(m_selection.title);
    // The message comes last, when buttons and labels already show the outcome.
    if (result.refused)
        vcl::ShowMessage(launcher::kMainTerminalRefusal);
}

void TMainForm::SGdataClick(vcl::TObject*)
{
    // Keyboard moves in the grid arrive here as well. A mouse click can reach both this handler
    // and SGdataMouseUp, so SelectCell is told which event it serves.
    ApplySelection(launcher::SelectCell(m_grid, m_names, SGdata->Col(), SGdata->Row(), launcher::GridEvent::Click,
                                        m_selection, m_pending));
}

void TMainForm::SGdataMouseUp(vcl::TObject*, int x, int y)
{
    // Starting from -1 keeps a release that hits no cell from passing as cell (0, 0).
    int col = -1;
    int row = -1;
    SGdata->MouseToCell(x, y, col, row);
    ApplySelection(
        launcher::SelectCell(m_grid, m_names, col, row, launcher::GridEvent::Release, m_selection, m_pending));
}

void TMainForm::BclosetanClick(vcl::TObject*)
{
    if (m_selection.terminal.empty())
        return;
    // The terminal is held as text, so "3" becomes 3 here. The last argument is the manager's own
    // terminal, not the target.
    const int result =
        launcher::WriteStopRequest(plat::LeadingInt(m_selection.terminal), m_selection, ManagerEnv().terminalNumber);
    // A lock time-out leaves no request written; the buttons stay enabled so that the same
    // selection can be sent again.
    if (result == -999) {
        vcl::ShowMessage(kLockBusyMessage);
        return;
    }
    if (result != 0)
        return; // the file error has been shown; the selection stays
    // After a sent request both buttons wait for a new selection, so a second click cannot send it
    // twice.
    BclsKidou->SetEnabled(false);
    Bclosetan->SetEnabled(false);
    if (m_selection.menu == launcher::kShutdownCode)
        vcl::ShowMessage(u"端末 " + m_selection.terminal +
                         u" に、シャットダウンコードコードを送信しました。指定した端末の実行状態によっては、"
                         u"シャットダウンできない場合があります。");
    else
        vcl::ShowMessage(u"端末 " + m_selection.terminal + u" に、{" + m_selection.menuName +
                         u"} の終了コードを送信しました。指定したメニューの、実行状態によっては、終了できない場合があります。");
}

// ---- register clean-up

void TMainForm::BclsKidouClick(vcl::TObject*)
{
    // True means a whole terminal is to go: the grid keeps its text and the user is warned. False
    // means a single entry was emptied in m_grid, so the grid is redrawn. No register changes
    // before BagainClick.
    if (launcher::MarkDeletion(m_grid, m_selection, m_pending, SGdata->Col(), SGdata->Row(), m_marked))
        vcl::ShowMessage(kTerminalDeletionWarning);
    else
        ShowGrid();
    // A tick would rebuild the view from the files and clear m_marked before the user could
    // confirm.
    Ttimer->SetEnabled(false);
    Bagain->SetVisible(true);
    Bclosetan->SetEnabled(false);
    BclsKidou->SetEnabled(false);
}

void TMainForm::BagainClick(vcl::TObject*)
{
    const int owner = ManagerEnv().terminalNumber;
    int result = 0;
    if (m_pending.WholeTerminal()) {
        // Row 0 of the pending column holds the terminal's heading, so the question starts with
        // text such as 端末 3.
        const UnicodeString question =
            m_grid.Cell(m_pending.column, 0) + u" の起動メニュー一覧ファイルを削除します。よろしいか?";
        // Any answer but Yes leaves result at 0 and falls through to the reset below, which drops
        // the request.
        if (vcl::Application->MessageBox(question, u"削除の確認", vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
            result = launcher::DeleteTerminalRegister(m_pending.terminal, owner);
            if (result == 0) {
                // Empties the whole column, heading and terminal number included, so the terminal
                // disappears without waiting for a refresh.
                for (int row = 0; row < launcher::kViewRows; ++row)
                    m_grid.SetCell(m_pending.column, row, u"");
                ShowGrid();
            }
        }
    } else {
        result = launcher::RemoveMarkedEntries(m_marked, owner);
    }
    if (result == -999)
        vcl::ShowMessage(kLockBusyMessage);
    // The reset runs after success, refusal and lock time-out alike, so a failed removal has to be
    // marked again; the next refresh shows what the files still hold.
    m_pending = {};
    m_marked.clear();
    Bagain->SetVisible(false);
    Ttimer->SetEnabled(true);
}

// ---- help

void TMainForm::LhelpClick(vcl::TObject*)
{
    Phelp->SetVisible(!Phelp->Visible());
    if (Phelp->Visible())
        Phelp->BringToFront();
}

void TMainForm::BwebmanClick(vcl::TObject*)
{
    sx::OpenManual(sx::ManualNames{u"sx41kidoutanmatu.pdf", u"ShelvixV41・起動端末.pdf"}, sx::SystemEnv());
    Phelp->SetVisible(false);
}

void TMainForm::BuploadClick(vcl::TObject*)
{
    Phelp->SetVisible(false);
    // Closes only if the download call returns true. Close goes through FormCloseQuery, so the
    // manager still leaves its register.
    if (launcher::DownloadManagerBuild())
        Close();
}

void TMainForm::BverClick(vcl::TObject*)
{
    Phelp->SetVisible(false);
    sx::ShowVersionBox(launcher::kManagerVersionLine, launcher::kManagerProgramLine);
}
