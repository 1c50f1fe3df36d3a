/*
 * Shows the daily or set-up logs of the system in a grid and lets the user sort, filter,
 * highlight, export and delete them. The constructor builds the controls, FormCreate runs the
 * start-up and loads the name and code lists, and FormActivate lists the files and loads the first
 * log. Every handler works on the shared m_view, which holds the mode, the file list and the rows;
 * ShowList and ShowRows then copy it to the screen. A change of view has to clear the grid before
 * it writes headings, because clearing empties the heading row too.
 */
#include "MainForm.h"

#include <algorithm>
#include <cmath>

#include "MenuDialog.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/SystemSettings.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/SaveStateItem.h"
#include "common/forms/ZoomForm.h"
#include "maintenance/LogCodes.h"
#include "maintenance/LogKeeping.h"
#include "maintenance/LogViewStartUp.h"
#include "platform/FileIO.h"
#include "vcl/Vcl.h"

TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakeMenuItem;
using sx::maintenance::LogEnv;
using sx::maintenance::LogViewMode;

// Sizes at the original window scale. ResizeKit1ExitResize multiplies the grid and row figures by
// the new factors, so they must agree with what BuildControls lays out.
constexpr int kDesignWidth = 1067;
constexpr int kDesignHeight = 577;
constexpr int kGridDesignWidth = 825;
constexpr int kGridDesignHeight = 362;
constexpr int kRowDesignHeight = 18;
constexpr int kClearedColumns = 9; // the log columns and column 8; 9 holds the menu names
constexpr const char16_t* kNotFound = u"ログファイルが見つかりません！";
constexpr const char16_t* kToSetupView = u"セットアップログを表示";
constexpr const char16_t* kToDayView = u"通常ログを表示";

// The order matters: CBsortClick passes the chosen index on as the column to sort by, so 0 is the
// time and each entry has to stand at its column's place.
const std::vector<UnicodeString> kSortItems{u"時刻",       u"メニュー", u"位置",   u"コード",
                                            u"コメント", u"ログデータ", u"端末名", u"ユーザー名"};

// A label's place in the table becomes its Tag and through it the group handed to ToggleHighlight,
// so entry 5 is the 500 group. Entries with enabled false are shown but cannot be clicked.
struct CodeLabel {
    const char16_t* name;
    const char16_t* caption;
    bool enabled;
};
constexpr CodeLabel kCodeLabels[] = {
    {u"Lcode001", u"000･一般処理", true},   {u"Lcode101", u"100･重要処理", true},   {u"Lcode201", u"200･特殊処理", true},
    {u"Lcode301", u"300･未使用", false},    {u"Lcode401", u"400･未使用", false},    {u"Lcode501", u"500･強制処理", true},
    {u"Lcode601", u"600･一般エラー", true}, {u"Lcode701", u"700･重要エラー", true}, {u"Lcode801", u"800･特殊エラー", true},
    {u"Lcode901", u"900･致命的エラー", true},
};

// Rounds to the nearest whole number with halves going up: 412.5 becomes 413, and -2.5 becomes -2.
int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

sx::ManualNames LogViewManual()
{
    return {u"sx41logeturan.pdf", u"ShelvixV41・ログ閲覧.pdf"};
}

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    // Set before anything else is built, so the global already points here while the child
    // controls are made.
    MainForm = this;
    SetCaption(sx::maintenance::kLogViewCaption);
    SetPosition(vcl::poScreenCenter);
    SetBounds(0, 0, kDesignWidth, kDesignHeight);
    Font().SetHeight(-12);
    BuildMenu();
    BuildControls();

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };
    SDfile = new vcl::TSaveDialog(this, u"SDfile");
    SDfile->SetDefaultExt(u"txt");
    SDfile->SetFilter(u"テキストファイル|*.txt|CSVファイル|*.csv");

    // The handler marks each gesture as handled, even those FormGesture has no case for.
    SetGestures(true);
    OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        FormGesture(s, info.GestureID);
        handled = true;
    };
    // Bound last, when the menu, controls, ResizeKit1 and SDfile that the form's handlers use all
    // exist.
    sx::forms::BindFormEvents(this);
}

// The child components go first, while this class's members are still there. The global is cleared
// only if it still points to this form, so another instance's pointer is left standing.
TMainForm::~TMainForm()
{
    DestroyComponents();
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
    N6 = MakeMenuItem(&root, u"N6", u"ログの設定");
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
    N7 = MakeMenuItem(&root, u"N7", u"ログファイル出力");
    N7->OnClick = [this](vcl::TObject* s) { N7Click(s); };
    N3 = MakeMenuItem(&root, u"N3", u"ヘルプ");
    N5 = MakeMenuItem(N3, u"N5", u"このメニューのマニュアルを参照");
    N5->OnClick = [](vcl::TObject*) { sx::OpenManual(LogViewManual(), sx::SystemEnv()); };
    N21 = MakeMenuItem(N3, u"N21", u"このメニューの最新版をダウンロード");
    N21->OnClick = [this](vcl::TObject*) {
        // The window closes only when the download reports true; otherwise the program carries on.
        if (sx::DownloadNewestBuild(sx::UpdateLog{u"107", u"217"}))
            Close();
    };
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N3, {u"N8", u"N9", u"N10"}, [this](vcl::TObject* s) { N9Click(s); }, [this](vcl::TObject* s) { N10Click(s); });
    N8 = windowAtStart.group;
    N9 = windowAtStart.original;
    N10 = windowAtStart.save;
    N4 = MakeMenuItem(N3, u"N4", u"バージョン情報");
    N4->OnClick = [](vcl::TObject*) { sx::ShowVersionBox(); };
}

void TMainForm::BuildControls()
{
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 1036, 4);
    Lidhttp->OnMouseEnter = [this](vcl::TObject*) {
        // Reads webOff at each visit of the pointer, so the hint follows the setting in force now
        // and not the one at construction.
        SBhelp->SetSimpleText(LogEnv().webOff ? u"Shelvix-WEB通信無効" : u"Shelvix-WEB通信許可");
    };
    // Runs the enter handler again on every move, which puts the text back if something else has
    // written to the status bar meanwhile.
    Lidhttp->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { Lidhttp->OnMouseEnter(s); };
    Lidhttp->OnMouseLeave = [this](vcl::TObject*) { SBhelp->SetSimpleText(u""); };
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 600, 4);
    Lsyspath->SetVisible(false);

    // Of the three touch areas only this one has a gesture handler of its own: it scrolls the file
    // list, while FormGesture scrolls the grid. All three stay hidden until FormCreate finds touch
    // switched on.
    Images[0] = MakeControl<vcl::TImage>(this, u"Image1", 4, 40, 16, 420);
    Images[0]->SetGestures(true);
    Images[0]->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        Image1Gesture(s, info.GestureID);
        handled = true;
    };
    Images[1] = MakeControl<vcl::TImage>(this, u"Image2", 1000, 440, 32, 32);
    Images[2] = MakeControl<vcl::TImage>(this, u"Image3", 1000, 480, 32, 32);
    for (vcl::TImage* image : Images) {
        image->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= →←　動作＝グリッドの水平スクロール／"
                       u"Gesture=チェック 動作=フォームを閉じる");
        image->SetVisible(false);
    }

    MakeLabel(this, u"Label1", u"ログファイル一覧：", 24, 8);
    LBlog = MakeControl<vcl::TListBox>(this, u"LBlog", 24, 28, 170, 400);
    LBlog->SetMultiSelect(true);
    LBlog->OnClick = [this](vcl::TObject* s) { LBlogClick(s); };
    Llogtype = MakeLink(this, u"Llogtype", kToSetupView, 24, 434);
    Llogtype->OnClick = [this](vcl::TObject* s) { LlogtypeClick(s); };
    Bdel = MakeButton(this, u"Bdel", u"削除", 24, 456, 80, 24);
    // Deletion and export by list entry have no target yet; LBlogClick enables both buttons.
    Bdel->SetEnabled(false);
    Bdel->OnClick = [this](vcl::TObject* s) { BdelClick(s); };
    Bexport = MakeButton(this, u"Bexport", u"ファイル出力", 112, 456, 82, 24);
    Bexport->SetEnabled(false);
    Bexport->OnClick = [this](vcl::TObject* s) { BexportClick(s); };
    CBdelfileIKT = sx::forms::MakeBox(this, u"CBdelfileIKT", u"選択したファイルを含めて古いログファイルを削除", 24, 484, 320);

    MakeLabel(this, u"Label2", u"Shelvix・ログ", 208, 8);
    Llogfile = MakeLink(this, u"Llogfile", sx::maintenance::kNoFileShown, 300, 8);
    Llogfile->OnClick = [this](vcl::TObject* s) { LlogfileClick(s); };
    MakeLabel(this, u"Label3", u"ソート：", 760, 8);
    CBsort = sx::forms::MakeList(this, u"CBsort", kSortItems, 810, 4, 120);
    CBsort->SetItemIndex(0);
    CBsort->OnClick = [this](vcl::TObject* s) { CBsortClick(s); };

    SGlogs = MakeControl<vcl::TStringGrid>(this, u"SGlogs", 208, 28, kGridDesignWidth, kGridDesignHeight);
    SGlogs->SetColCount(10);
    SGlogs->SetRowCount(sx::maintenance::kLogGridRows);
    SGlogs->SetFixedCols(0);
    SGlogs->SetFixedRows(1);
    SGlogs->SetDefaultRowHeight(kRowDesignHeight);
    // Design widths for the ten columns. FormCreate reads them back into m_columnWidths as the
    // base for scaling.
    const int widths[] = {64, 132, 48, 46, 167, 162, 93, 90, 64, 64};
    for (int c = 0; c < 10; ++c)
        SGlogs->SetColWidths(c, widths[c]);
    SGlogs->OnClick = [this](vcl::TObject* s) { SGlogsClick(s); };
    SGlogs->OnDrawCell = [this](vcl::TObject* s, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState) {
        SGlogsDrawCell(s, col, row, rect);
    };

    LpageTop = MakeLink(this, u"LpageTop", u"〓", 1040, 40);
    LpageTop->OnClick = [this](vcl::TObject* s) { LpageTopClick(s); };
    LpageUp = MakeLink(this, u"LpageUp", u"∧", 1040, 70);
    LpageUp->OnClick = [this](vcl::TObject* s) { LpageUpClick(s); };
    LpageDwn = MakeLink(this, u"LpageDwn", u"∨", 1040, 330);
    LpageDwn->OnClick = [this](vcl::TObject* s) { LpageDwnClick(s); };
    LpageBtm = MakeLink(this, u"LpageBtm", u"〓", 1040, 360);
    LpageBtm->OnClick = [this](vcl::TObject* s) { LpageBtmClick(s); };
    // The paging marks stand in the band between the grid and the window's
    // right edge, whole: the design's left of 1040 ran them past the client
    // area a frame makes narrower than the window.
    for (vcl::TLabel* link : {LpageTop, LpageUp, LpageDwn, LpageBtm}) {
        // The band starts at 208 + 825 = 1033. With a client width of 1051 and a mark 12 wide, the
        // centred left edge is 1033 + (18 - 12) / 2 = 1036, which wins over 1040. If the band is
        // narrower than the mark, max keeps the mark at 1033, off the grid.
        const int band = SGlogs->Left() + SGlogs->Width();
        link->SetLeft(std::min(link->Left(), band + std::max(0, (ClientWidth() - band - link->Width()) / 2)));
    }

    // The ten code-group labels stand in two rows of five under the grid,
    // each column as wide as its widest caption, so no caption runs into
    // the next ("600･一般エラー" is wider than a tenth of the row).
    vcl::TLabel* heading = MakeLabel(this, u"Label4", u"強調表示：", 208, 394);
    for (std::size_t i = 0; i < Lcodes.size(); ++i) {
        vcl::TLabel* label = MakeLink(this, kCodeLabels[i].name, kCodeLabels[i].caption, 0, 0);
        label->SetTag(static_cast<int>(i));
        label->SetEnabled(kCodeLabels[i].enabled);
        label->OnClick = [this](vcl::TObject* s) { Lcode001Click(s); };
        Lcodes[i] = label;
    }
    // Ten labels give five columns, so label c stands above label c + 5: 100 above 600, for
    // example. The bounds are set only here, after the captions have given each label its width.
    const std::size_t kPerRow = Lcodes.size() / 2;
    int x = heading->Left() + heading->Width() + 4;
    for (std::size_t c = 0; c < kPerRow; ++c) {
        vcl::TLabel* upper = Lcodes[c];
        vcl::TLabel* lower = Lcodes[c + kPerRow];
        upper->SetBounds(x, heading->Top(), upper->Width(), upper->Height());
        lower->SetBounds(x, heading->Top() + upper->Height(), lower->Width(), lower->Height());
        x += std::max(upper->Width(), lower->Width()) + 10;
    }
    // Measured from the lower label row, so the selection line moves down if the labels get
    // taller.
    const int selectionTop = Lcodes[kPerRow]->Top() + Lcodes[kPerRow]->Height();
    Lseldata = MakeLabel(this, u"Lseldata", u"クリックしたデータを再表示", 208, selectionTop, 400);
    Lcode = MakeLabel(this, u"Lcode", u"", 620, selectionTop, 40);
    LexpCode = MakeLabel(this, u"LexpCode", u"", 664, selectionTop, 380);
    MakeLabel(this, u"Label5", u"時刻以外のデータをクリックすると、選択したデータのみを抽出します。", 360, 450);
    MakeLabel(this, u"Label6", u"また「コード」部分をクリックすると、コードの意味を表示します。", 360, 467);
    MakeLabel(this, u"Label7", u"元のログに戻す場合は、ログ一覧から対象のログファイルをクリックして下さい。", 360, 484);

    LlogsizeExp = MakeLabel(this, u"LlogsizeExp", sx::maintenance::kSizeWarning, 24, 506);
    LlogsizeExp->Font().SetColor(vcl::clRed);
    LlogsizeExp->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    LlogsizeExp->SetHint(u"この表示が出ないようにするには、制限値を変更するか、不要なログファイルを手動で削除して下さい。");
    LlogsizeExp->SetShowHint(true);
    // FormActivate shows it when the size check reports that the limit is passed.
    LlogsizeExp->SetVisible(false);

    BBterm = MakeControl<vcl::TBitBtn>(this, u"BBterm", 940, 490, 100, 28);
    BBterm->SetKind(vcl::bkClose);
    BBterm->SetCaption(u"終　　了");
}

// ---- start-up, activation, close

void TMainForm::FormCreate(vcl::TObject*)
{
    sx::maintenance::LogViewEnv& env = LogEnv();
    // Taken down before the start-up runs; the window placement below uses the same limits.
    env.screen = sx::ScreenLimits{vcl::Screen->Width(), vcl::Screen->Height()};
    if (sx::maintenance::RunLogViewStartUp(sx::ReadStartParams()) != sx::maintenance::StartResult::Started) {
        // Marks the form as finished, so FormActivate and FormCloseQuery both return at once:
        // nothing is listed, no placement is saved and CloseLogView is not called for a start that
        // did not succeed.
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    m_zoomWidth = Width();
    m_zoomHeight = Height();
    // Keeps the unscaled widths before any resize can change them.
    m_columnWidths.clear();
    for (int c = 0; c < SGlogs->ColCount(); ++c)
        m_columnWidths.push_back(SGlogs->ColWidths(c));
    WriteHeadings(sx::maintenance::DayHeadingsAtStart());
    Lsyspath->SetCaption(env.startFolder);
    for (vcl::TImage* image : Images)
        image->SetVisible(env.touch);
    if (env.localManual)
        N5->SetCaption(u"*" + N5->Caption());

    sx::maintenance::LoadMenuNames(m_names);
    // The row number is the menu number here: the name of menu 38 goes to row 38 of column 9.
    // ClearGrid and ShowRows stop before that column, so the names written once stay for the whole
    // run.
    for (int n = 0; n < sx::maintenance::kLogGridRows; ++n)
        if (!m_names.Name(n).empty())
            SGlogs->SetCells(9, n, m_names.Name(n));
    // A list that is there but cannot be read is told as such, never as not found.
    int codesErr = 0;
    // 0 means loaded and -3 means present but unreadable, with the reason in codesErr; other
    // results are shown as not found. The program goes on in each case.
    const int codes = sx::maintenance::LoadLogCodeList(m_codes, &codesErr);
    if (codes == -3)
        sx::ShowFileError(sx::maintenance::kLogCodeListPath, codesErr, false);
    LexpCode->SetCaption(codes == 0    ? UnicodeString(u"ログコード一覧ファイルをロードしました。")
                         : codes == -3 ? sx::FileErrorReason(codesErr)
                                       : UnicodeString(u"ログコード一覧ファイルが見つかりません。"));

    // The size as built, before a stored placement is applied, serves as the original state.
    const sx::WindowRect design{Left(), Top(), Width(), Height()};
    m_placement = std::make_unique<sx::WindowPlacement>(
        sx::maintenance::kMainPlacement, design, env.screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::EveryActivation, &env.remember),
        std::vector<UnicodeString>{sx::maintenance::kMainPlacement, sx::maintenance::kDialogPlacement});
    m_placement->Load(design);
    N10->SetChecked(m_placement->KeepChecked());
}

void TMainForm::FormActivate(vcl::TObject*)
{
    // An activation can still arrive after a refused start or during the close.
    if (m_closed)
        return;
    // The zoom gestures get this size, so it is taken afresh at each activation.
    m_zoomWidth = Width();
    m_zoomHeight = Height();
    if (!LogEnv().webOff)
        Lidhttp->SetCaption(u"◆");

    // The list always shows the day logs after an activation: the whole view
    // goes back with it, so no day log is read with the set-up layout.
    const bool backFromSetup = m_view.mode == LogViewMode::Setup;
    // ClearGrid comes before WriteHeadings since it empties row 0 as well, and the mode is back at
    // Day before the log is loaded below.
    if (backFromSetup) {
        ClearGrid();
        WriteHeadings(sx::maintenance::DayHeadingsOnReturn());
        m_view.mode = LogViewMode::Day;
        Llogtype->SetTag(0);
        Llogtype->SetCaption(kToSetupView);
        CBsort->SetItemIndex(0);
        CBsort->SetEnabled(true);
    }
    sx::maintenance::ListLogFiles(LogViewMode::Day, m_view.list);

    const sx::LogState& st = sx::CurrentLogState();
    UnicodeString message;
    // Runs before ShowList, so the box shows m_view.list as the check leaves it.
    if (sx::maintenance::CheckLogSize(m_view.list, sx::LogSizeLimitKb(st.sizeChoice), st.deleteOldest,
                                      sx::maintenance::TodayLogName(), message) != sx::maintenance::kWithinLimit) {
        LlogsizeExp->SetCaption(message);
        LlogsizeExp->SetVisible(true);
    }
    ShowList();

    // The newest state of the list is shown each time, but a log is loaded only at the first
    // activation or on the way back from the set-up view. Coming back from another window
    // therefore keeps the log, sorting and filter the user had.
    if (!m_firstShown || backFromSetup) {
        ShowNotFound(LoadLogFile(-1));
        ShowSortedLog(0);
        m_firstShown = true;
    }
    // The remembered rectangle is applied only if Activated says so; it receives the current
    // bounds and may change them.
    if (m_placement && m_placement->RestoreFlag()) {
        sx::WindowRect rect{Left(), Top(), Width(), Height()};
        if (m_placement->Activated(rect))
            SetBounds(rect.left, rect.top, rect.width, rect.height);
    }
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    // Set before saving, so a second close query allows the close without saving the placement or
    // closing the log view twice.
    m_closed = true;
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 1);
    sx::maintenance::CloseLogView();
}

// ---- the list and the grid

void TMainForm::ShowList()
{
    // Holds back repainting while the entries are replaced.
    LBlog->Items().BeginUpdate();
    LBlog->Items().Clear();
    for (const UnicodeString& name : m_view.list)
        LBlog->Items().Add(name);
    LBlog->Items().EndUpdate();
}

// Fills row 0 for the log columns only; the columns after them keep their content.
void TMainForm::WriteHeadings(const sx::maintenance::LogHeadings& headings)
{
    for (int c = 0; c < sx::maintenance::kLogColumns; ++c)
        SGlogs->SetCells(c, 0, headings[static_cast<std::size_t>(c)]);
}

// Goes from row 0 to the last row filled by ShowRows, so the headings vanish too and the caller
// has to write them again.
void TMainForm::ClearGrid()
{
    for (int r = 0; r <= m_shownRows; ++r)
        for (int c = 0; c < kClearedColumns; ++c)
            SGlogs->SetCells(c, r, u"");
    m_shownRows = 0;
}

// Writes the current rows from row 1 and blanks what a longer log left behind: after 5 rows, a log
// of 2 fills rows 1 and 2 and empties 3 to 5. Columns past the log columns are blanked as well, up
// to kClearedColumns.
void TMainForm::ShowRows()
{
    const int count = static_cast<int>(m_view.rows.size());
    for (int r = 1; r <= std::max(count, m_shownRows); ++r) {
        for (int c = 0; c < kClearedColumns; ++c) {
            const UnicodeString& text = c < sx::maintenance::kLogColumns && r <= count
                                            ? m_view.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)]
                                            : UnicodeString();
            SGlogs->SetCells(c, r, text);
        }
    }
    // Remembered for the next call and for ClearGrid; if it were too low, old rows would stay on
    // the screen.
    m_shownRows = count;
}

// Loads into m_view and shows the file's name and rows together, so caption and grid agree even
// when the load fails. Callers with no entry to name pass -1, and the result goes to ShowNotFound.
int TMainForm::LoadLogFile(int index)
{
    const int result = m_view.Load(index);
    Llogfile->SetCaption(m_view.shownFile);
    ShowRows();
    return result;
}

// Sorting is done in m_view, with the menu names at hand, and the grid is then rewritten from its
// rows.
void TMainForm::ShowSortedLog(int column)
{
    m_view.ShowSorted(column, m_names);
    ShowRows();
}

void TMainForm::ShowNotFound(int result)
{
    // A file that cannot be read has shown its file error already.
    if (result == -1 || result == -2)
        vcl::ShowMessage(kNotFound);
}

void TMainForm::LBlogClick(vcl::TObject*)
{
    Bdel->SetEnabled(true);
    Bexport->SetEnabled(true);
    // Loading is left to the caption's handler, which reads the selected index itself and ignores
    // the sender.
    LlogfileClick(nullptr);
}

void TMainForm::LlogfileClick(vcl::TObject*)
{
    // Reads the file again, which also brings back rows that a filter had taken out.
    ShowNotFound(LoadLogFile(LBlog->ItemIndex()));
    SGlogs->SetTopRow(1);
    ShowSortedLog(0);
}

// Changes between day and set-up logs as one unit: grid, headings, link text, mode, list, sort box
// and first log. The mode is set before LoadLogFile, as the load works on m_view. The link names
// the view it leads to, not the one shown.
void TMainForm::SwitchView(LogViewMode to)
{
    ClearGrid();
    if (to == LogViewMode::Day) {
        WriteHeadings(sx::maintenance::DayHeadingsOnReturn());
        Llogtype->SetCaption(kToSetupView);
    } else {
        WriteHeadings(sx::maintenance::SetupHeadings());
        Llogtype->SetCaption(kToDayView);
    }
    m_view.mode = to;
    Llogtype->SetTag(static_cast<int>(to));
    sx::maintenance::ListLogFiles(to, m_view.list);
    ShowList();
    CBsort->SetItemIndex(0);
    // Set-up logs cannot be sorted by choice, so the box stands at 0 and is locked.
    CBsort->SetEnabled(to == LogViewMode::Day);
    // Entry 0 is loaded if there is one; an empty list passes -1 instead of an index that does not
    // exist.
    ShowNotFound(LoadLogFile(m_view.list.empty() ? -1 : 0));
    ShowSortedLog(0);
}

void TMainForm::LlogtypeClick(vcl::TObject*)
{
    SwitchView(m_view.mode == LogViewMode::Setup ? LogViewMode::Day : LogViewMode::Setup);
}

void TMainForm::CBsortClick(vcl::TObject*)
{
    // With nothing chosen the index is -1, which is turned into column 0, the time.
    ShowSortedLog(std::max(0, CBsort->ItemIndex()));
}

// A click narrows the log to the value in the clicked cell and, where Filter returns a code,
// explains it. The rows in m_view are changed by Filter; the grid is rewritten afterwards only if
// they differ.
void TMainForm::SGlogsClick(vcl::TObject*)
{
    Lcode->SetCaption(u"");
    LexpCode->SetCaption(u"");
    const std::size_t before = m_view.rows.size();
    // A copy, since Filter changes the rows in place and the comparison below needs the state
    // before it.
    const std::vector<sx::maintenance::LogRow> shown = m_view.rows;
    const int code = m_view.Filter(SGlogs->Col(), SGlogs->Row());
    Lseldata->SetCaption(m_view.selection);
    // Results outside 1 to 999 are not codes to explain, so both labels stay empty as cleared
    // above.
    if (code >= 1 && code <= 999) {
        UnicodeString codeText, explanation;
        sx::maintenance::ExplainLogCode(m_codes, code, codeText, explanation);
        Lcode->SetCaption(codeText);
        LexpCode->SetCaption(explanation);
    }
    if (m_view.rows.size() != before || m_view.rows != shown) {
        SGlogs->SetTopRow(1);
        ShowRows();
    }
}

// Paints over the cell's normal text in bold for rows that RowBold names; row 0 is the headings
// and is left out.
void TMainForm::SGlogsDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect)
{
    if (row < 1 || !m_view.RowBold(row))
        return;
    vcl::TCanvas& canvas = SGlogs->Canvas();
    canvas.Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    canvas.TextOut(rect.Left + 2, rect.Top + 2, SGlogs->Cells(col, row));
}

void TMainForm::Lcode001Click(vcl::TObject* sender)
{
    auto* clicked = dynamic_cast<vcl::TLabel*>(sender);
    // Every label loses its bold first, so at most one group is marked. The clicked one gets it
    // back only if a highlight is on after the toggle, which is how a click can also switch it
    // off.
    for (vcl::TLabel* label : Lcodes)
        label->Font().SetStyle(vcl::TFontStyles{});
    m_view.ToggleHighlight(clicked ? clicked->Tag() : 0);
    if (m_view.highlight >= 0 && clicked)
        clicked->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    // The bold rows are drawn in SGlogsDrawCell, so the new choice shows only after a repaint.
    SGlogs->Invalidate();
}

void TMainForm::LpageTopClick(vcl::TObject*)
{
    SGlogs->SetTopRow(sx::maintenance::PageTop());
}

void TMainForm::LpageUpClick(vcl::TObject*)
{
    SGlogs->SetTopRow(sx::maintenance::PageUp(SGlogs->TopRow()));
}

void TMainForm::LpageDwnClick(vcl::TObject*)
{
    // The row count goes along so that the page can be limited to the rows the log has; PageUp
    // needs only the top row.
    SGlogs->SetTopRow(sx::maintenance::PageDown(SGlogs->TopRow(), m_view.SortedCount()));
}

void TMainForm::LpageBtmClick(vcl::TObject*)
{
    SGlogs->SetTopRow(sx::maintenance::PageBottom(m_view.SortedCount()));
}

// ---- deletion and export

void TMainForm::BdelClick(vcl::TObject*)
{
    const int index = LBlog->ItemIndex();
    // Switched off before any check, so even after No or a missing file the user has to click the
    // list again to delete.
    Bdel->SetEnabled(false);
    if (index < 0 || index >= LBlog->Count())
        return;
    // Copied out, because the list is rebuilt below while the name is still needed.
    const UnicodeString name = LBlog->Items()[index];
    if (!plat::FileExists(sx::maintenance::LogFilePath(name)))
        return;
    if (vcl::Application->MessageBox(u"削除してよろしいか？", u"削除の確認", vcl::MB_YESNO) != vcl::IDYES)
        return;
    if (CBdelfileIKT->Checked()) {
        // Takes older log files along with the chosen one, so the list on the screen may be wrong
        // in many places and is read anew instead of being patched.
        sx::maintenance::DeleteLogFiles(name, true);
        if (m_view.mode == LogViewMode::Setup) {
            // The day logs come back with their view, as at an activation.
            SwitchView(LogViewMode::Day);
            return;
        }
        sx::maintenance::ListLogFiles(LogViewMode::Day, m_view.list);
        ShowList();
        return;
    }
    // Only a result of 1 takes the name out of the list; otherwise the entry stays. The rest of
    // the list need not be read again.
    if (sx::maintenance::DeleteLogFiles(name, false) == 1) {
        m_view.list.erase(std::remove(m_view.list.begin(), m_view.list.end(), name), m_view.list.end());
        ShowList();
    }
}

// Writes the lines loaded in m_view to a file the user picks. Cancelling the dialog ends it
// without a message, and the saved message appears only when the export returns 0.
void TMainForm::Export(const UnicodeString& proposed, const UnicodeString& firstLine)
{
    SDfile->SetFileName(proposed);
    if (!SDfile->Execute())
        return;
    const UnicodeString path = SDfile->FileName();
    if (sx::maintenance::ExportLogLines(path, firstLine, m_view.LoadedLines()) == 0)
        vcl::ShowMessage(path + u" に保存しました。");
}

void TMainForm::BexportClick(vcl::TObject*)
{
    const int index = LBlog->ItemIndex();
    // Without a valid selection the name is empty, and so are the proposed file name and the first
    // line.
    const UnicodeString name = index >= 0 && index < LBlog->Count() ? LBlog->Items()[index] : UnicodeString();
    Export(name, name);
}

void TMainForm::N7Click(vcl::TObject*)
{
    // Proposes a name made from the caption of the shown log and passes an empty first line, where
    // Bexport puts the file's name.
    Export(sx::maintenance::ExportNameOfShown(Llogfile->Caption()), u"");
}

// ---- menus, window state, gestures

void TMainForm::N2Click(vcl::TObject*)
{
    Close();
}

void TMainForm::N6Click(vcl::TObject*)
{
    // MenuDialog may not exist, in which case the click does nothing.
    if (MenuDialog)
        MenuDialog->ShowModal();
}

void TMainForm::N9Click(vcl::TObject*)
{
    // Gets N10 as well, because going back to the original state also concerns the item that keeps
    // the state.
    sx::forms::BackToOriginalItemClick(*this, *m_placement, *N10);
}

void TMainForm::N10Click(vcl::TObject*)
{
    sx::forms::SaveStateItemClick(*this, *m_placement, *N10);
}

void TMainForm::FormGesture(vcl::TObject*, int gestureId)
{
    switch (gestureId) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    // Six columns at a time, held at the first one: from column 4, 4 - 6 = -2 becomes 0.
    case vcl::sgiLeft: SGlogs->SetLeftCol(std::max(0, SGlogs->LeftCol() - 6)); break;
    case vcl::sgiRight: SGlogs->SetLeftCol(std::min(15, SGlogs->LeftCol() + 6)); break;
    case vcl::sgiDown: SGlogs->SetTopRow(SGlogs->TopRow() + sx::maintenance::kPageRows); break;
    case vcl::sgiUp: SGlogs->SetTopRow(sx::maintenance::PageUp(SGlogs->TopRow())); break;
    // Both zoom directions work from the size noted at the last activation.
    case vcl::sgiSemiCircleRight: sx::forms::ZoomForm(*this, true, m_zoomWidth, m_zoomHeight); break;
    case vcl::sgiSemiCircleLeft: sx::forms::ZoomForm(*this, false, m_zoomWidth, m_zoomHeight); break;
    default: break;
    }
}

// Moves the file list 20 entries at a time; upwards it stops at the first, so 12 - 20 becomes 0.
void TMainForm::Image1Gesture(vcl::TObject*, int gestureId)
{
    if (gestureId == vcl::sgiDown)
        LBlog->SetTopIndex(LBlog->TopIndex() + 20);
    else if (gestureId == vcl::sgiUp)
        LBlog->SetTopIndex(std::max(0, LBlog->TopIndex() - 20));
}

// Scales from the design figures and start widths, never from the current ones, so rounding does
// not add up over many resizes. At x = 0.5 the grid is 412.5 wide, rounded to 413, and the 64 wide
// first column becomes 32.
void TMainForm::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    SGlogs->SetBounds(SGlogs->Left(), SGlogs->Top(), Round(kGridDesignWidth * x), Round(kGridDesignHeight * y));
    for (std::size_t c = 0; c < m_columnWidths.size(); ++c)
        SGlogs->SetColWidths(static_cast<int>(c), Round(m_columnWidths[c] * x));
    SGlogs->SetDefaultRowHeight(Round(kRowDesignHeight * y));
}
