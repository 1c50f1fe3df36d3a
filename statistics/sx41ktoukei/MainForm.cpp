/*
 * Builds the main window of the lending statistics and turns its controls into calls of the
 * statistics functions. The constructor creates the controls, FormCreate runs the start-up and
 * fills the lists, and each activation recomputes the three tabs. The handlers write the user's
 * choices into the shared StatsEnv(), and the Show and Recompute methods read them from there, so
 * a choice must be stored before its view is drawn. The visibility of Pkarimode decides whether
 * live or provisional folders are shown. Corrections, recounts, rebuilds, the folder swap and
 * output start here too, but their work is done elsewhere.
 */
#include "MainForm.h"

#include <algorithm>
#include <cmath>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/PrintHandOver.h"
#include "common/ProgramStart.h"
#include "platform/ByteOrder.h"
#include "common/SystemSettings.h"
#include "common/TodayDates.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/SaveStateItem.h"
#include "lending/ClassDisplayMode.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "statistics/BookRanking.h"
#include "statistics/ClassStatistics.h"
#include "statistics/PersonRanking.h"
#include "statistics/StatisticsCounters.h"
#include "statistics/StatisticsOutput.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsRecount.h"
#include "statistics/StatisticsSwap.h"
#include "statistics/StatisticsStartUp.h"
#include "vcl/CCalendar.h"
#include "vcl/Vcl.h"

// Set by the constructor and cleared by the destructor, so it is null while no form exists.
TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeEdit;
using sx::forms::MakeLabel;
using sx::forms::MakeList;
using sx::forms::MakeMenuItem;
using sx::forms::MakePanel;
using sx::statistics::StatsEnv;

// One title row and 104 data rows, the range ResetClassGrid empties. The scroll limit of 89 in
// ImageGesture follows from it: rows 89 to 104 are the last 16.
constexpr int kClassGridRowCount = 105;
// One title row and 2004 data rows. ImageGesture lets the year grid scroll to row 1988, which
// leaves the last 17 rows, 1988 to 2004, in view.
constexpr int kRankingGridRowCount = 2005;
constexpr int kPersonGridRowCount = 1009;
constexpr const char16_t* kRepaintHint = u"＜画面更新＞ボタンをクリックしてください。";

// In school-year order, so an item index is not a calendar month: 0 is the whole year, 1 is April
// and 12 is March. The class tab converts its index with ClassMonthOfItem; the book tab passes the
// index on as it is.
const std::vector<UnicodeString> kMonthItemsBook{u"年間", u"４月", u"５月", u"６月", u"７月", u"８月", u"９月",
                                                 u"１０月", u"１１月", u"１２月", u"１月", u"２月", u"３月"};

// Rounds halves upward: 22.5 gives 23, and -0.5 gives 0.
int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// The counts are set before the fixed row and column, because a grid needs more columns and rows
// than it has fixed ones. The row height of 18 is the base that ScaleGrid multiplies, so the two
// must change together.
vcl::TStringGrid* MakeGrid(vcl::TWinControl* parent, UnicodeStringView name, int left, int top, int width, int height,
                           int cols, int rows)
{
    auto* grid = MakeControl<vcl::TStringGrid>(parent, name, left, top, width, height);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(18);
    return grid;
}

// Takes the widths as they are at the moment of the call. FormCreate calls it before any scaling,
// and ScaleGrid then uses the result as its unscaled base.
std::vector<int> ColumnWidths(const vcl::TStringGrid* grid)
{
    std::vector<int> widths;
    for (int c = 0; c < grid->ColCount(); ++c)
        widths.push_back(grid->ColWidths(c));
    return widths;
}

// Both ends are inclusive and are cut to the size of the grid, so a caller may name more rows than
// exist. Column 0 is emptied too; the title row stays as long as firstRow is 1.
void EmptyCells(vcl::TStringGrid* grid, int firstRow, int lastRow, int lastCol)
{
    for (int r = firstRow; r <= lastRow && r < grid->RowCount(); ++r)
        for (int c = 0; c <= lastCol && c < grid->ColCount(); ++c)
            grid->SetCells(c, r, u"");
}

// The year written in a year item ("2019"); 0 for the other items.
int YearOfItem(vcl::TComboBox* combo)
{
    return plat::LeadingInt(combo->Text());
}

} // namespace

// The order of the Build calls matters: BuildFrame creates the tab sheets the three tab builders
// use as parents, and BuildPersonTab ends with a loop over images that the class and book tabs
// must have created by then.
TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(sx::statistics::kStatisticsCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(800, 600);
    Font().SetHeight(-12);
    BuildMenu();
    BuildFrame();
    BuildClassTab();
    BuildBookTab();
    BuildPersonTab();
    BuildFloatingPanels();

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };
    SDfile = new vcl::TSaveDialog(this, u"SDfile");
    SDfile->SetFilter(u"CSVファイル|*.csv|Textファイル|*.txt");
    SDfile->SetDefaultExt(u"csv");

    sx::forms::BindFormEvents(this);
}

// The components go first, while the members their handlers reach through `this` still exist. The
// global pointer is cleared only if it still points at this form.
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
    // A choice takes effect at the next repaint; N41 saves it for this PC.
    m_classDisplay = sx::forms::MakeClassDisplayMenu(
        N1, {u"N36", {u"N37", u"N38", u"N39"}, u"N40", u"N41"},
        {{u"両方表示する（組番号＋クラス名）", u"クラス名のみを表示", u"組番号のみを表示"}, u"設定を保存"},
        [](int mode) {
            sx::lending::ClassDisplayModeEnv() = mode;
            vcl::ShowMessage(kRepaintHint);
        },
        [] { sx::lending::SaveClassDisplayMode(); });
    N36 = m_classDisplay.group;
    N37 = m_classDisplay.modes[0];
    N38 = m_classDisplay.modes[1];
    N39 = m_classDisplay.modes[2];
    N40 = m_classDisplay.separator;
    N41 = m_classDisplay.save;
    N2 = MakeMenuItem(N1, u"N2", u"このメニューを終了する");
    N2->OnClick = [this](vcl::TObject* s) { N2Click(s); };

    N24 = MakeMenuItem(&root, u"N24", u"統計値の再構成（仮ﾃﾞｰﾀ作成・保存）");
    N24->SetHint(u"通常の貸出統計に問題がある場合、貸出記録データから統計値を再構成することができます。");
    N25 = MakeMenuItem(N24, u"N25", u"貸出記録データＡ（テキストデータ）で集計");
    N25->SetHint(u"テキストデータで記録した貸出記録を使って、再構成します。（推奨）");
    N25->OnClick = [this](vcl::TObject* s) { N25Click(s); };
    N26 = MakeMenuItem(N24, u"N26", u"貸出記録データＢ（バイナリーデータ）で集計");
    N26->OnClick = [this](vcl::TObject* s) { N26Click(s); };
    N27 = MakeMenuItem(N24, u"N27", u"集計した仮データを表示（仮統計表示モード）");
    N27->OnClick = [this](vcl::TObject* s) { N27Click(s); };
    N7 = MakeMenuItem(N24, u"N7", u"統計構成時に不明の分類番号を再検査");
    N7->SetAutoCheck(true);
    N7->SetChecked(true);
    N7->SetHint(u"貸出記録の分類データに信頼性がない場合、再度諸データを参照して、分類番号を取得します。");
    N34 = MakeMenuItem(N24, u"N34", u"貸出記録ＡＢデータの再構成");
    N34->SetHint(u"貸出や返却を記録したデータを検査し、問題がある場合は可能な限り修復を行います。");
    N34->OnClick = [this](vcl::TObject* s) { N34Click(s); };

    N9 = MakeMenuItem(&root, u"N9", u"印刷・出力");
    N11 = MakeMenuItem(N9, u"N11", u"印刷実行");
    N11->OnClick = [this](vcl::TObject* s) { N11Click(s); };
    N13 = MakeMenuItem(N9, u"N13", u"プレビューを表示");
    N13->OnClick = [this](vcl::TObject* s) { N13Click(s); };
    N10 = MakeMenuItem(N9, u"N10", u"ファイル出力");
    N10->OnClick = [this](vcl::TObject* s) { N10Click(s); };
    N15 = MakeMenuItem(N9, u"N15", u"印刷マクロをダウンロード");
    N15->OnClick = [this](vcl::TObject* s) { N15Click(s); };

    // The overflow values: kept until the program ends, read by nothing.
    N16 = MakeMenuItem(&root, u"N16", u"統計構成時のオーバーフロウ値");
    N16->SetVisible(false);
    struct Choice {
        const char16_t* name;
        const char16_t* caption;
        int value;
    };
    // Builds one radio group of overflow choices and returns its first item, which the caller
    // keeps. `index` picks both the slot in m_overflow and the group number, so 0, 1 and 2 give
    // the groups 10, 11 and 12 and a choice in one leaves the others alone.
    const auto group = [this](vcl::TMenuItem* parent, int index, std::initializer_list<Choice> choices) {
        vcl::TMenuItem* first = nullptr;
        for (const Choice& c : choices) {
            vcl::TMenuItem* item = MakeMenuItem(parent, c.name, c.caption);
            item->SetRadioItem(true);
            item->SetGroupIndex(index + 10);
            // Copied because `c` refers into the initializer list, which is gone by the time the
            // user clicks the item.
            const int value = c.value;
            item->OnClick = [this, item, index, value](vcl::TObject*) {
                item->SetChecked(true);
                m_overflow[static_cast<std::size_t>(index)] = value;
            };
            // The first choice of each list starts checked. Its value of 5000 matches what
            // FormCreate puts into m_overflow, so menu and array agree from the start.
            if (!first) {
                first = item;
                item->SetChecked(true);
            }
        }
        return first;
    };
    N28 = MakeMenuItem(N16, u"N28", u"毎日の分類組別統計");
    N17 = group(N28, 0,
                {{u"N17", u"制限しない", 5000}, {u"N1001", u"300", 300}, {u"N501", u"200", 200}, {u"N1002", u"100", 100},
                 {u"N502", u"50", 50}, {u"N301", u"30", 30}, {u"N201", u"20", 20}, {u"N101", u"10", 10},
                 {u"N51", u"5", 5}});
    N29 = MakeMenuItem(N16, u"N29", u"個人への貸出統計");
    N31 = group(N29, 1,
                {{u"N31", u"制限しない", 5000}, {u"N302", u"30", 30}, {u"N202", u"20", 20}, {u"N102", u"10", 10},
                 {u"N52", u"5", 5}});
    N30 = MakeMenuItem(N16, u"N30", u"資料への貸出統計");
    N32 = group(N30, 2,
                {{u"N32", u"制限しない", 5000}, {u"N303", u"30", 30}, {u"N203", u"20", 20}, {u"N103", u"10", 10},
                 {u"N53", u"5", 5}, {u"N33", u"3", 3}});

    N4 = MakeMenuItem(&root, u"N4", u"ヘルプ");
    N5 = MakeMenuItem(N4, u"N5", u"このメニューのマニュアルを参照");
    N5->OnClick = [](vcl::TObject*) { sx::OpenManual(sx::ManualNames::Statistics(), sx::SystemEnv()); };
    N8 = MakeMenuItem(N4, u"N8", u"このメニューの最新版をダウンロードする");
    N8->OnClick = [this](vcl::TObject*) {
        // The window closes only when the download call returns true; otherwise the user goes on
        // working.
        if (sx::DownloadNewestBuild(sx::UpdateLog{u"107", u"215"}))
            Close();
    };
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N4, {u"N18", u"N19", u"N20"}, [this](vcl::TObject* s) { N19Click(s); }, [this](vcl::TObject* s) { N20Click(s); });
    N18 = windowAtStart.group;
    N19 = windowAtStart.original;
    N20 = windowAtStart.save;
    N21 = MakeMenuItem(N4, u"N21", u"このメニューの更新情報");
    N21->OnClick = [this](vcl::TObject* s) { N21Click(s); };
    N6 = MakeMenuItem(N4, u"N6", u"バージョン情報");
    N6->OnClick = [](vcl::TObject*) { sx::ShowVersionBox(); };
}

// Creates what lies outside the tabs, and the page control itself. The tab builders depend on the
// three sheets made at the end.
void TMainForm::BuildFrame()
{
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);

    Lschool = MakeLabel(this, u"Lschool", u"番号：館名", 8, 6, 260);
    Ltyear = MakeLabel(this, u"Ltyear", u"", 300, 6, 40);
    MakeLabel(this, u"Label1", u"年", 340, 6);
    Ltmonth = MakeLabel(this, u"Ltmonth", u"", 356, 6, 20);
    MakeLabel(this, u"Label2", u"月", 376, 6);
    Ltday = MakeLabel(this, u"Ltday", u"", 392, 6, 20);
    MakeLabel(this, u"Label3", u"日", 412, 6);
    MakeLabel(this, u"Label4", u"最大学年：", 440, 6);
    Lmaxgr = MakeLabel(this, u"Lmaxgr", u"", 504, 6, 24);
    MakeLabel(this, u"Label5", u"最大組：", 536, 6);
    Lmaxcl = MakeLabel(this, u"Lmaxcl", u"", 588, 6, 24);
    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 620, 6);
    // The label is never shown. It carries the start folder, which N10Click and N11Click read back
    // from its caption to reset the current directory.
    Lsyspath->SetVisible(false);
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 780, 6);
    Lidhttp->OnMouseEnter = [this](vcl::TObject* s) { LidhttpMouseMove(s); };
    Lidhttp->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { LidhttpMouseMove(s); };
    Lidhttp->OnMouseLeave = [this](vcl::TObject* s) { LidhttpMouseLeave(s); };

    Ltkasirui = MakeLabel(this, u"Ltkasirui", u"貸出累計：", 8, 32);
    Ltkasirui->OnClick = [this](vcl::TObject* s) { LtkasiruiClick(s); };
    Etkasirui = MakeEdit(this, u"Etkasirui", 74, 28, 70);
    MakeLabel(this, u"Label6", u"年度内　　貸出累計：", 160, 32);
    Enkasirui = MakeEdit(this, u"Enkasirui", 290, 28, 70);
    MakeLabel(this, u"Label7", u"貸出残：", 376, 32);
    Eckasinum = MakeEdit(this, u"Eckasinum", 430, 28, 70);
    MakeLabel(this, u"Label8", u"現在の予約（引当）数：", 516, 32);
    Ecyoyakunum = MakeEdit(this, u"Ecyoyakunum", 660, 28, 70);
    // One key handler serves all four edits, so Enter in one of them submits the changes of the
    // others as well.
    for (vcl::TEdit* edit : {Etkasirui, Enkasirui, Eckasinum, Ecyoyakunum}) {
        edit->SetHint(u"統計値が間違いの場合、数値を入力してエンターキーを押すと修正されます。");
        edit->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EtkasiruiKeyPress(s, k); };
    }
    Ltkasirui->SetHint(u"クリックするたびに、「年度事の貸出数」の表示・非表示を切り替えます。");
    Bktk_saisyuukei = MakeButton(this, u"Bktk_saisyuukei", u"再集計", 740, 26, 56, 24);
    Bktk_saisyuukei->SetHint(u"「貸出記録データ」から、貸出統計値を再集計し、可能な限りの最適な統計値を表示します。");
    Bktk_saisyuukei->OnClick = [this](vcl::TObject* s) { Bktk_saisyuukeiClick(s); };
    LBkasiinfoRui = MakeControl<vcl::TListBox>(this, u"LBkasiinfoRui", 8, 52, 200, 120);
    LBkasiinfoRui->SetVisible(false);
    LBclass = MakeControl<vcl::TListBox>(this, u"LBclass", 0, 0, 10, 10);
    LBclass->SetVisible(false);

    PGBdata = MakeControl<vcl::TProgressBar>(this, u"PGBdata", 8, 548, 300, 14);
    PGBdata->SetMax(400);
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 700, 540, 90, 28);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");

    PCtoukei = MakeControl<vcl::TPageControl>(this, u"PCtoukei", 4, 56, 792, 480);
    PCtoukei->OnChange = [this](vcl::TObject* s) { PCtoukeiChange(s); };
    PCtoukei->SetGestures(true);
    PCtoukei->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        PCtoukeiGesture(s, info.GestureID);
        handled = true;
    };
    // The order of creation gives the page indexes: 0 class, 1 book, 2 person. WriteOutput passes
    // this index on and PCtoukeiGesture calculates with it, so a new sheet in between would shift
    // both.
    TSclasstoukei = new vcl::TTabSheet(PCtoukei, u"TSclasstoukei");
    TSclasstoukei->SetCaption(u"クラス別月別分類別統計　");
    TStosyotoukei = new vcl::TTabSheet(PCtoukei, u"TStosyotoukei");
    TStosyotoukei->SetCaption(u"図書貸出統計　");
    TSkozintoukei = new vcl::TTabSheet(PCtoukei, u"TSkozintoukei");
    TSkozintoukei->SetCaption(u"個人貸出統計　");
}

// The class tab: year, month and user choices above the grid, and the panel for a date range. The
// handlers work with item indexes, so the order of the list entries is part of the logic.
void TMainForm::BuildClassTab()
{
    vcl::TTabSheet* t = TSclasstoukei;
    MakeLabel(t, u"Label10", u"年度：", 8, 10);
    // Index 0 is this school year and 1 the running total; FormCreate appends the single years
    // from index 2 on. ClassYearAndMonthFromChoices relies on these positions.
    CBdnendo = MakeList(t, u"CBdnendo", {u"今年度", u"通算累計"}, 50, 6, 90);
    CBdnendo->OnClick = [this](vcl::TObject* s) { CBdnendoClick(s); };
    MakeLabel(t, u"Label11", u"月を選択：", 150, 10);
    CBcmonth = MakeList(t, u"CBcmonth", kMonthItemsBook, 216, 6, 80);
    CBcmonth->OnClick = [this](vcl::TObject* s) { CBcmonthClick(s); };
    MakeLabel(t, u"Label12", u"利用者を選択：", 306, 10);
    // Indexes 0 to 3 are fixed groups. FormCreate adds the grades behind them, so grade 1 is index
    // 4, and the index itself is stored as classUser.
    CBcuser = MakeList(t, u"CBcuser", {u"全利用者", u"一般利用者", u"職員", u"全生徒"}, 400, 6, 100);
    CBcuser->OnClick = [this](vcl::TObject* s) { CBcuserClick(s); };
    Bclhani = MakeButton(t, u"Bclhani", u"集計期日を指定", 510, 4, 110, 24);
    Bclhani->OnClick = [this](vcl::TObject* s) { BclhaniClick(s); };
    Bcsaihyouzi = MakeButton(t, u"Bcsaihyouzi", u"画面更新", 630, 4, 80, 24);
    Bcsaihyouzi->OnClick = [this](vcl::TObject* s) { BcsaihyouziClick(s); };
    SGctoukei = MakeGrid(t, u"SGctoukei", 8, 36, 748, 343, 15, kClassGridRowCount);
    SGctoukei->SetDefaultColWidth(48);
    SGctoukei->SetColWidths(0, 70);
    MakeLabel(t, u"Label13", u"貸出数合計：", 8, 390);
    LkasiGK = MakeLabel(t, u"LkasiGK", u"", 90, 390, 80);
    MakeLabel(t, u"Label14", u"過去の年度の学年は、現在の学年として表示されます。", 200, 390);
    Images[0] = MakeControl<vcl::TImage>(t, u"Image1", 720, 390, 32, 32);

    Pcltitle = MakePanel(t, u"Pcltitle", 500, 386, 150, 26);
    MakeLabel(Pcltitle, u"Label15", u"期日集計", 8, 6);
    Lclkaizyo = sx::forms::MakeLink(Pcltitle, u"Lclkaizyo", u"解除", 100, 6);
    Lclkaizyo->OnClick = [this](vcl::TObject* s) { LclkaizyoClick(s); };
    Pcltitle->SetVisible(false);

    Pclhani = MakePanel(t, u"Pclhani", 480, 30, 270, 90);
    MakeLabel(Pclhani, u"Label16", u"開始月日：", 8, 12);
    Eclstdate = MakeEdit(Pclhani, u"Eclstdate", 80, 8, 60);
    // Four characters hold a month and a day, two digits each, as CALdateClick writes them: June
    // 27 is "0627".
    Eclstdate->SetMaxLength(4);
    Eclstdate->OnEnter = [this](vcl::TObject* s) { EclstdateEnter(s); };
    Eclstdate->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EclstdateKeyPress(s, k); };
    MakeLabel(Pclhani, u"Label17", u"終了月日：", 8, 44);
    Ecleddate = MakeEdit(Pclhani, u"Ecleddate", 80, 40, 60);
    Ecleddate->SetMaxLength(4);
    Ecleddate->OnEnter = [this](vcl::TObject* s) { EcleddateEnter(s); };
    Ecleddate->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EcleddateKeyPress(s, k); };
    BclSUM = MakeButton(Pclhani, u"BclSUM", u"集計", 170, 24, 80, 28);
    BclSUM->OnClick = [this](vcl::TObject* s) { BclSUMClick(s); };
    Pclhani->SetVisible(false);
}

// The book tab: the ranking over all years on the left, the ranking of one year on the right, and
// below them the panel with the details of a single book.
void TMainForm::BuildBookTab()
{
    vcl::TTabSheet* t = TStosyotoukei;
    MakeLabel(t, u"Label20", u"通算貸出回数上位：", 8, 10);
    SGtuusan = MakeGrid(t, u"SGtuusan", 8, 30, 330, 346, 10, kRankingGridRowCount);
    MakeLabel(t, u"Label21", u"年度内貸出回数上位：", 346, 10);
    CBtnendo = MakeList(t, u"CBtnendo", {u"今年度"}, 480, 6, 80);
    // OnChange, unlike the OnClick of the other lists on the tabs. FormCreate appends the years
    // right behind the single fixed entry, so index 1 is already a year here.
    CBtnendo->OnChange = [this](vcl::TObject* s) { CBtnendoChange(s); };
    CBtmonth = MakeList(t, u"CBtmonth", kMonthItemsBook, 566, 6, 70);
    CBtmonth->OnClick = [this](vcl::TObject* s) { CBtmonthClick(s); };
    SGtnendo = MakeGrid(t, u"SGtnendo", 346, 30, 330, 346, 10, kRankingGridRowCount);
    SGtnendo->OnClick = [this](vcl::TObject* s) { SGtnendoClick(s); };
    for (vcl::TStringGrid* g : {SGtuusan, SGtnendo}) {
        g->SetDefaultColWidth(40);
        g->SetColWidths(1, 60);
        g->SetColWidths(2, 180);
        // Columns 4 to 9 have no width and stay out of sight. ShowRanking still writes the file
        // and slot of each book into 4 and 5, and SGtnendoClick uses them to tell a filled row
        // from an empty one.
        for (int c = 4; c < 10; ++c)
            g->SetColWidths(c, 0);
    }
    Images[1] = MakeControl<vcl::TImage>(t, u"Image2", 300, 380, 32, 32);
    Images[2] = MakeControl<vcl::TImage>(t, u"Image3", 640, 380, 32, 32);

    Pkobetu = MakePanel(t, u"Pkobetu", 8, 380, 770, 70);
    Pkobetu->SetTop(380);
    MakeLabel(Pkobetu, u"Label22", u"個別資料の貸出回数：", 4, 4);
    MakeLabel(Pkobetu, u"Label23", u"資料登録番号：", 4, 26);
    Esiryoubar = MakeEdit(Pkobetu, u"Esiryoubar", 90, 22, 70);
    Esiryoubar->OnKeyPress = [this](vcl::TObject* s, char16_t& k) { EsiryoubarKeyPress(s, k); };
    MakeLabel(Pkobetu, u"Label24", u"エンター", 164, 26);
    Btagain = MakeButton(Pkobetu, u"Btagain", u"再指定", 4, 44, 60, 22);
    Btagain->OnClick = [this](vcl::TObject* s) { BtagainClick(s); };
    MakeLabel(Pkobetu, u"Label25", u"最後に", 214, 4);
    MakeLabel(Pkobetu, u"Label26", u"貸出した日：", 214, 20);
    Ekobetulast = MakeEdit(Pkobetu, u"Ekobetulast", 290, 16, 80);
    Ekobetulast->SetReadOnly(true);
    MakeLabel(Pkobetu, u"Label27", u"通算貸出累計：", 214, 44);
    Ekobetukasirui = MakeEdit(Pkobetu, u"Ekobetukasirui", 310, 40, 60);
    Ekobetukasirui->SetReadOnly(true);
    Lkobetunendo = MakeLabel(Pkobetu, u"Lkobetunendo", u"", 380, 4, 50);
    MakeLabel(Pkobetu, u"Label28", u"年度の貸出回数：", 430, 4);
    Lkobetunendo2 = MakeLabel(Pkobetu, u"Lkobetunendo2", u"", 530, 4, 40);
    MakeLabel(Pkobetu, u"Label29", u"<月別貸出回数>", 380, 22);
    SGkobetunendomonth = MakeGrid(Pkobetu, u"SGkobetunendomonth", 580, 2, 180, 66, 4, 6);
    // This small grid has no title row or column, so its data starts at cell 0, 0.
    SGkobetunendomonth->SetFixedCols(0);
    SGkobetunendomonth->SetFixedRows(0);
    SGkobetunendomonth->SetDefaultRowHeight(10);
    BkasikirokuHK = MakeButton(Pkobetu, u"BkasikirokuHK", u"貸出記録修正", 380, 44, 90, 22);
    BkasikirokuHK->SetEnabled(false);
    BttkHK = MakeButton(Pkobetu, u"BttkHK", u"統計修正", 474, 44, 70, 22);
    BttkHK->SetEnabled(false);
    Lsumagain = MakeLabel(Pkobetu, u"Lsumagain", u"再集計", 548, 48);
}

// The person tab, and at its end the common set-up of the four gesture images. The loop needs the
// images of the other two tabs, so this builder has to run after theirs.
void TMainForm::BuildPersonTab()
{
    vcl::TTabSheet* t = TSkozintoukei;
    // Without an entry for all users, the indexes are one lower than on the class tab: the grades
    // begin at 3 here, which is why CBkuserClick tests for a value above 2.
    CBkuser = MakeList(t, u"CBkuser", {u"一般利用者", u"職員", u"全生徒"}, 8, 6, 100);
    CBkuser->OnClick = [this](vcl::TObject* s) { CBkuserClick(s); };
    CBknendo = MakeList(t, u"CBknendo", {u"今年度", u"通算累計"}, 116, 6, 90);
    CBknendo->OnClick = [this](vcl::TObject* s) { CBknendoClick(s); };
    // An entry for the running total is put in front of the shared month list, which moves the
    // rest by one: 0 is the running total, 1 the whole year, 2 April and 13 March.
    std::vector<UnicodeString> months{u"通算"};
    months.insert(months.end(), kMonthItemsBook.begin(), kMonthItemsBook.end());
    CBkmonth = MakeList(t, u"CBkmonth", months, 214, 6, 80);
    CBkmonth->OnClick = [this](vcl::TObject* s) { CBkmonthClick(s); };
    Bksaihyouzi = MakeButton(t, u"Bksaihyouzi", u"画面更新", 304, 4, 80, 24);
    Bksaihyouzi->OnClick = [this](vcl::TObject* s) { BksaihyouziClick(s); };
    SGktoukei = MakeGrid(t, u"SGktoukei", 8, 36, 356, 308, 10, kPersonGridRowCount);
    SGktoukei->SetDefaultColWidth(40);
    SGktoukei->SetColWidths(1, 84);
    SGktoukei->SetColWidths(2, 90);
    SGktoukei->SetColWidths(3, 100);
    // Columns 5 to 9 get no width: ShowPersonRanking fills columns 0 to 4 and nothing beyond.
    for (int c = 5; c < 10; ++c)
        SGktoukei->SetColWidths(c, 0);
    MakeLabel(t, u"Label30", u"過去の年度の生徒の学年・組・席番は、現在の年・組・席で表示されます。", 8, 350);
    Images[3] = MakeControl<vcl::TImage>(t, u"Image4", 380, 40, 32, 32);

    for (std::size_t i = 0; i < Images.size(); ++i) {
        vcl::TImage* image = Images[i];
        image->SetVisible(false);
        image->SetGestures(true);
        // Counted from 1 to match the component names, so Images[2] is Image3 and arrives in
        // ImageGesture as 3. The value is captured by copy, as the loop variable is gone when the
        // gesture comes.
        const int index = static_cast<int>(i) + 1;
        image->OnGesture = [this, index](vcl::TObject*, const vcl::TGestureEventInfo& info, bool& handled) {
            ImageGesture(index, info.GestureID);
            handled = true;
        };
    }
}

// Creates the panels that lie over the tabs and start hidden: the busy note, the calendar, the
// provisional mode, the rebuild and the change list. Showing Pkarimode is more than display,
// because RecomputeViews takes the provisional flag from it.
void TMainForm::BuildFloatingPanels()
{
    Psyuukei = MakePanel(this, u"Psyuukei", 300, 250, 200, 60);
    Psyuukei->SetCaption(u"集計中・・・");
    Psyuukei->SetVisible(false);

    Pcal = MakePanel(this, u"Pcal", 520, 120, 230, 220);
    CALdate = MakeControl<vcl::TCCalendar>(Pcal, u"CALdate", 8, 30, 214, 150);
    CALdate->OnClick = [this](vcl::TObject* s) { CALdateClick(s); };
    BbeforMon = MakeButton(Pcal, u"BbeforMon", u"◀", 8, 4, 30, 22);
    // Both arrows share one handler, which tells them apart by the sender.
    BbeforMon->OnClick = [this](vcl::TObject* s) { BnextMonClick(s); };
    BnextMon = MakeButton(Pcal, u"BnextMon", u"▶", 192, 4, 30, 22);
    BnextMon->OnClick = [this](vcl::TObject* s) { BnextMonClick(s); };
    Bcalclose = MakeButton(Pcal, u"Bcalclose", u"カレンダー非表示", 60, 188, 110, 24);
    Bcalclose->OnClick = [this](vcl::TObject*) { Pcal->SetVisible(false); };
    Pcal->SetVisible(false);

    Pkarimode = MakePanel(this, u"Pkarimode", 480, 60, 300, 290);
    MakeLabel(Pkarimode, u"Label50", u"仮統計モード", 8, 8);
    LsizeP = MakeLabel(Pkarimode, u"LsizeP", u"△", 280, 8);
    LsizeP->OnClick = [this](vcl::TObject* s) { LsizePClick(s); };
    BstopKari = MakeButton(Pkarimode, u"BstopKari", u"仮統計表示モードを終了", 8, 36, 200, 28);
    BstopKari->OnClick = [this](vcl::TObject* s) { BstopKariClick(s); };
    // The explanations wrap inside the panel's width.
    MakeLabel(Pkarimode, u"Label51",
              u"このパネルが表示されている場合は、表示されている統計値は「仮集計」した統計値です。"
              u"上のボタンをクリックすると、通常統計を表示するモードに戻ります。",
              8, 72, 284, 90)
        ->SetWordWrap(true);
    MakeLabel(Pkarimode, u"Label52",
              u"集計した仮統計値が、通常統計よりも適正な場合は、下のボタンをクリックすることで、"
              u"仮統計値と通常統計値を置き換えることができます。",
              8, 166, 284, 80)
        ->SetWordWrap(true);
    BhenkouKariToukei = MakeButton(Pkarimode, u"BhenkouKariToukei", u"本統計を仮統計で置き換える", 8, 252, 200, 28);
    BhenkouKariToukei->OnClick = [this](vcl::TObject* s) { BhenkouKariToukeiClick(s); };
    Pkarimode->SetVisible(false);

    PkirokuSum = MakePanel(this, u"PkirokuSum", 200, 140, 400, 200);
    MakeLabel(PkirokuSum, u"Label53", u"集計を完了しました。", 8, 8);
    MakeLabel(PkirokuSum, u"Label54",
              u"集計後に仮統計を表示するには、下の＜仮統計表示モード＞ボタンをクリックしてください。"
              u"仮統計表示モードを終了するまでは、通常統計を表示することはできません。",
              8, 32, 384, 90)
        ->SetWordWrap(true);
    BstartKari = MakeButton(PkirokuSum, u"BstartKari", u"仮統計表示モードを開始", 100, 150, 200, 30);
    BstartKari->OnClick = [this](vcl::TObject* s) { BstartKariClick(s); };
    // As large as its parent and laid over it, so it covers the completion text and the start
    // button while a rebuild runs. Rebuild hides it at the end to uncover them.
    Pkarisyuukeityuu = MakePanel(PkirokuSum, u"Pkarisyuukeityuu", 0, 0, 400, 200);
    MakeLabel(Pkarisyuukeityuu, u"Label55", u"仮統計を集計中・・・・・", 8, 8);
    PBsyuukei = MakeControl<vcl::TProgressBar>(Pkarisyuukeityuu, u"PBsyuukei", 8, 40, 380, 16);
    PkirokuSum->SetVisible(false);
    LBerr = MakeControl<vcl::TListBox>(this, u"LBerr", 0, 0, 10, 10);
    LBerr->SetVisible(false);

    // The calendar and the provisional panel can be dragged. They share the handlers and m_drag,
    // and the handler finds the panel to move from the sender.
    for (vcl::TPanel* panel : {Pcal, Pkarimode}) {
        panel->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState, int x, int y) {
            PcalMouseDown(s, x, y, b == vcl::mbLeft);
        };
        panel->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState, int, int) { PcalMouseMove(s); };
        panel->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            PcalMouseUp(s, b == vcl::mbLeft);
        };
    }

    Pkousinrireki = MakePanel(this, u"Pkousinrireki", 150, 100, 500, 320);
    MakeLabel(Pkousinrireki, u"Label40", u"このメニューの更新履歴", 8, 8);
    MakeLabel(Pkousinrireki, u"Label41", u"各BLDでの主な変更点を説明します。", 8, 28);
    Mkousinrireki = MakeControl<vcl::TMemo>(Pkousinrireki, u"Mkousinrireki", 8, 48, 484, 236);
    Mkousinrireki->SetReadOnly(true);
    Mkousinrireki->SetText(u"Bld.042 2019/06/27\r\n"
                           u"　・期間を指定した集計で、開始日と終了日を入れ替えても集計できるようにしました。\r\n"
                           u"Bld.030 2019/04/01\r\n"
                           u"　・個人貸出統計で、組の表示方法を選べるようにしました。\r\n"
                           u"Bld.010 2018/12/01\r\n"
                           u"　・最初のリリース。\r\n");
    LclosePrireki = sx::forms::MakeLink(Pkousinrireki, u"LclosePrireki", u"このパネルを閉じる", 380, 292);
    LclosePrireki->OnClick = [this](vcl::TObject*) { Pkousinrireki->SetVisible(false); };
    Pkousinrireki->SetVisible(false);
}

// ---- start-up, activation, close

void TMainForm::FormCreate(vcl::TObject*)
{
    // Runs the start-up, then fills the window from the environment it leaves behind: titles,
    // grades, counters, default choices and years. The views are not computed here; that follows
    // in FormActivate. The window placement is loaded at the end, against the size the form has at
    // that point.
    sx::statistics::StatisticsEnv& env = StatsEnv();
    env.screen = sx::ScreenLimits{vcl::Screen->Width(), vcl::Screen->Height()};
    const sx::statistics::StartResult start = sx::statistics::RunStatisticsStartUp(sx::ReadStartParams());
    // In every result but Started the form must do nothing more. m_closed makes FormActivate
    // return at once and keeps FormCloseQuery from saving the placement and running the close
    // steps.
    if (start != sx::statistics::StartResult::Started) {
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    // The sizes and column widths are taken before a saved placement can resize the window.
    // ImageGesture uses the size as its lower limit, and ScaleGrid uses the widths as its base.
    m_designWidth = Width();
    m_designHeight = Height();
    m_classColumns = ColumnWidths(SGctoukei);
    m_runningColumns = ColumnWidths(SGtuusan);
    m_yearColumns = ColumnWidths(SGtnendo);
    m_personColumns = ColumnWidths(SGktoukei);
    Lsyspath->SetCaption(env.startFolder);

    if (!env.schoolNumberText.empty() || !env.schoolName.empty())
        Lschool->SetCaption(env.schoolNumberText + u"：" + env.schoolName);
    if (env.grades > 0 || env.classes > 0) {
        const auto& titles = sx::statistics::ClassColumnTitles();
        // Column 0 belongs to the row headings, so title 0 goes to column 1 and title 11 to column
        // 12.
        for (int c = 1; c <= 12; ++c)
            SGctoukei->SetCells(c, 0, titles[static_cast<std::size_t>(c - 1)]);
    }
    // Grades are held to the range of the table by GradesInTable. Appending them in order lets the
    // item index stand for the grade, index 4 on the class tab and 3 on the person tab being grade
    // 1.
    for (int g = 1; g <= env.GradesInTable(); ++g) {
        CBcuser->Items().Add(plat::IntToStr(g) + u" 年");
        CBkuser->Items().Add(plat::IntToStr(g) + u" 年");
    }
    Ltyear->SetCaption(plat::IntToStr(env.todayYear));
    Ltmonth->SetCaption(plat::IntToStr(env.todayMonth));
    Ltday->SetCaption(plat::IntToStr(env.todayDay));
    Lmaxgr->SetCaption(plat::IntToStr(env.grades));
    Lmaxcl->SetCaption(plat::IntToStr(env.classes));
    for (vcl::TImage* image : Images)
        image->SetVisible(env.touch);

    sx::lending::ReadClassDisplayMode();
    m_classDisplay.Mark(sx::lending::ClassDisplayModeEnv());
    if (env.localManual)
        N5->SetCaption(u"*" + N5->Caption());

    sx::statistics::ReadCatalogueBase();
    sx::statistics::ReadStatisticsClassNames();
    for (const UnicodeString& line : env.classList)
        LBclass->Items().Add(line);

    sx::statistics::ShowLendingCounters();
    // The totals are summed only when the read returns -1. Both calls come before the display
    // below, which takes its texts from Counters().
    if (sx::statistics::ReadYearTotals() == -1)
        sx::statistics::SumYearTotals();
    const sx::statistics::CountersState& counters = sx::statistics::Counters();
    Enkasirui->SetText(counters.yearLoans);
    Eckasinum->SetText(counters.onLoan);
    Ecyoyakunum->SetText(counters.reservations);
    Etkasirui->SetText(counters.allYearsText);
    LBkasiinfoRui->Items().Clear();
    for (const UnicodeString& line : counters.yearTotals)
        LBkasiinfoRui->Items().Add(line);

    for (vcl::TStringGrid* g : {SGtuusan, SGtnendo}) {
        g->SetCells(0, 0, u"順位");
        g->SetCells(1, 0, u"登録番号");
        g->SetCells(2, 0, u"    書名");
        g->SetCells(3, 0, u"回数");
    }
    SGktoukei->SetCells(0, 0, u"順位");
    SGktoukei->SetCells(1, 0, u"　ＩＤ");
    SGktoukei->SetCells(2, 0, u"　所属");
    SGktoukei->SetCells(3, 0, u" 　  氏名");
    SGktoukei->SetCells(4, 0, u"冊数");

    // The defaults of the environment and the selected items are set side by side and must agree:
    // classUser 3 and item 3 both mean all pupils, personMonth 1 and item 1 both mean the whole
    // year.
    env.viewedYear = env.schoolYear;
    env.classUser = 3;
    env.classMonth = 0;
    env.bookMonth = 0;
    env.personUser = 2;
    env.personYear = 0;
    env.personMonth = 1;
    CBdnendo->SetItemIndex(0);
    CBcuser->SetItemIndex(3);
    CBkuser->SetItemIndex(2);
    CBknendo->SetItemIndex(0);
    CBcmonth->SetItemIndex(0);
    CBtmonth->SetItemIndex(0);
    CBkmonth->SetItemIndex(1);
    CALdate->SetDate(env.todayYear, env.todayMonth, env.todayDay);
    m_overflow = {5000, 5000, 5000};

    // Only years whose live statistics folder exists are offered. The three lists get the same
    // years, but these begin at index 2 on the class and person tabs and at index 1 on the book
    // tab.
    for (int year = sx::statistics::kFirstStatisticsYear; year <= env.schoolYear; ++year)
        if (plat::DirectoryExists(sx::lending::StatisticsYearFolder(sx::lending::kStatisticsFolder, year)))
            for (vcl::TComboBox* combo : {CBdnendo, CBtnendo, CBknendo})
                combo->Items().Add(plat::IntToStr(year));

    // The position and size before any placement is applied, handed over as the design rectangle.
    // Loading a placement does not move the window yet; FormActivate applies it.
    const sx::WindowRect design{Left(), Top(), m_designWidth, m_designHeight};
    m_placement = std::make_unique<sx::WindowPlacement>(
        sx::statistics::kPlacementName, design, env.screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::EveryActivation, nullptr),
        std::vector<UnicodeString>{u"sxz_ktoukei_1", u"sxz_ktoukei_2"});
    m_placement->Load(design);
    N20->SetChecked(m_placement->RestoreFlag());
}

// Runs at each activation, not just the first, so the views are computed again whenever the form
// is activated. The saved placement is applied again as well while its restore flag is set.
void TMainForm::FormActivate(vcl::TObject*)
{
    if (m_closed)
        return;
    sx::statistics::StatisticsEnv& env = StatsEnv();
    if (!env.webOff)
        Lidhttp->SetCaption(u"◆");
    RecomputeViews();
    if (m_placement && m_placement->RestoreFlag()) {
        sx::WindowRect rect{Left(), Top(), Width(), Height()};
        m_placement->Apply(rect);
        // N19Click reads this later to decide whether the window has to go to the corner of the
        // desktop.
        m_placementApplied = true;
        SetBounds(rect.left, rect.top, rect.width, rect.height);
    }
}

// Recomputes all three tabs from the choices stored in the environment. Used on activation and
// whenever the provisional mode is switched on or off.
void TMainForm::RecomputeViews()
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    // Must come first: StatisticsEnv::Folders() chooses between live and provisional folders by
    // this flag, so views computed before it is set could show the numbers of the wrong side.
    env.provisional = Pkarimode->Visible();
    PGBdata->SetMax(400);
    PGBdata->SetPosition(0);
    Psyuukei->SetVisible(true);
    // Painted at once, because the computing below keeps the thread busy and the panel would
    // otherwise appear only after the work is done.
    Psyuukei->Repaint();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    // ShowBookRankings shows the current school year, so the year list is put back to its first
    // entry to match.
    CBtnendo->SetItemIndex(0);
    ResetClassGrid();
    RecomputeClassView();
    ShowBookRankings();
    ShowPersonRanking();
    vcl::Screen->SetCursor(vcl::crDefault);
    Psyuukei->SetVisible(false);
    Lkobetunendo->SetCaption(env.schoolYearText);
}

// Closing is never refused. m_closed makes a second query harmless: the placement is saved, the
// register left and the end line written once.
void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    if (m_closed)
        return;
    m_closed = true;
    if (m_placement)
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 0);
    sx::statistics::CloseStatistics();
}

void TMainForm::N2Click(vcl::TObject*)
{
    Close();
}

void TMainForm::LtkasiruiClick(vcl::TObject*)
{
    LBkasiinfoRui->SetVisible(!LBkasiinfoRui->Visible());
}

// Passed as a callback to the sums, rankings and recounts. It repaints the bar itself, since no
// messages are handled while they run.
void TMainForm::StepProgress()
{
    PGBdata->SetPosition(PGBdata->Position() + 1);
    PGBdata->Repaint();
}

// ---- class tab

void TMainForm::ResetClassGrid()
{
    // Covers all 104 data rows and all 15 columns; the title row is left.
    EmptyCells(SGctoukei, 1, 104, 14);
}

// Translates the two lists into the environment. A viewedYear of 0 stands for the running total,
// and an index of -1, nothing selected, is treated like this school year.
void TMainForm::ClassYearAndMonthFromChoices()
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    const int item = CBdnendo->ItemIndex();
    if (item <= 0)
        env.viewedYear = env.schoolYear;
    else if (item == 1)
        env.viewedYear = 0;
    else
        env.viewedYear = YearOfItem(CBdnendo);
    env.classMonth = sx::statistics::ClassMonthOfItem(CBcmonth->ItemIndex());
}

// Sums by whole months with the stored year, month and user. It does not look at the lists, so a
// handler that reacts to one must call ClassYearAndMonthFromChoices first.
void TMainForm::RecomputeClassView()
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    const sx::statistics::ClassSource source = sx::statistics::ClassSource::FromEnv(env);
    sx::statistics::ClassSums sums;
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const auto step = [this] { StepProgress(); };
    // The same month is given as start and end. The two zeros behind it are the day range, which
    // is used only by BclSUMClick.
    const int month = env.classMonth;
    const int result = env.viewedYear == 0
                           ? sx::statistics::SumClassStatisticsAllYears(source, env.classUser, month, month, 0, 0,
                                                                        sums, step)
                           : sx::statistics::SumClassStatistics(source, env.viewedYear, env.classUser, month, month,
                                                                0, 0, sums, step);
    vcl::Screen->SetCursor(vcl::crDefault);
    // After a failed sum the grid keeps its former content instead of showing half a result.
    if (result == 0)
        ShowClassSums(sums, env.classUser);
}

// Writes a finished sum into the grid. The caller passes the user choice along because it decides
// how FillClassGrid lays out the rows and what stands in the corner cell.
void TMainForm::ShowClassSums(const sx::statistics::ClassSums& sums, int choice)
{
    const sx::statistics::StatisticsEnv& env = StatsEnv();
    LkasiGK->SetCaption(plat::IntToStr(sums.total));
    const sx::statistics::ClassGrid grid =
        sx::statistics::FillClassGrid(choice, env.GradesInTable(), env.classes, sums);
    SGctoukei->SetCells(0, 0, grid.title);
    // Row 0 of the grid holds the titles, so result row r goes to grid row r + 1.
    for (int r = 0; r < sx::statistics::kClassGridRows; ++r)
        for (int c = 0; c < sx::statistics::kClassGridCells; ++c)
            SGctoukei->SetCells(c, r + 1, grid.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
}

void TMainForm::CBdnendoClick(vcl::TObject*)
{
    // A date range is summed for the current school year only, so its button disappears as soon as
    // another year or the running total is selected.
    Bclhani->SetVisible(CBdnendo->ItemIndex() == 0);
    ClassYearAndMonthFromChoices();
    RecomputeClassView();
}

void TMainForm::CBcuserClick(vcl::TObject*)
{
    ClassYearAndMonthFromChoices();
    StatsEnv().classUser = CBcuser->ItemIndex();
    // While the range panel is open, a new user group is stored but not summed by months, which
    // would replace the range result. The next click on the sum button picks the stored group up.
    if (Pclhani->Visible()) {
        vcl::ShowMessage(u"期間指定パネルの＜集計＞ボタンをクリックしてください。");
        return;
    }
    RecomputeClassView();
}

void TMainForm::CBcmonthClick(vcl::TObject*)
{
    ClassYearAndMonthFromChoices();
    RecomputeClassView();
}

// Works as a switch. On opening, the focus goes to the start date, whose OnEnter handler also
// brings up the calendar; on closing, the calendar is hidden together with the two panels.
void TMainForm::BclhaniClick(vcl::TObject*)
{
    if (Pclhani->Visible()) {
        Pcal->SetVisible(false);
        Pclhani->SetVisible(false);
        Pcltitle->SetVisible(false);
        return;
    }
    Pclhani->SetVisible(true);
    Pcltitle->SetVisible(true);
    SetActiveControl(Eclstdate);
}

// Focus decides which of the two dates the calendar fills: this handler and EcleddateEnter set
// m_enteringEnd, and CALdateClick reads it.
void TMainForm::EclstdateEnter(vcl::TObject*)
{
    m_enteringEnd = false;
    Pcal->SetVisible(true);
}

void TMainForm::EcleddateEnter(vcl::TObject*)
{
    m_enteringEnd = true;
    Pcal->SetVisible(true);
}

void TMainForm::EclstdateKeyPress(vcl::TObject*, char16_t& key)
{
    if (key == u'\r')
        SetActiveControl(Ecleddate);
}

void TMainForm::EcleddateKeyPress(vcl::TObject*, char16_t& key)
{
    if (key == u'\r')
        SetActiveControl(BclSUM);
}

// Writes the clicked day as four digits, June 27 becoming "0627". After the start date the focus
// moves to the end date, so its OnEnter switches m_enteringEnd and the next click fills the other
// edit. After the end date the calendar closes.
void TMainForm::CALdateClick(vcl::TObject*)
{
    const UnicodeString text = plat::IntToStrZ(CALdate->Month(), 2) + plat::IntToStrZ(CALdate->Day(), 2);
    if (m_enteringEnd) {
        Ecleddate->SetText(text);
        Pcal->SetVisible(false);
    } else {
        Eclstdate->SetText(text);
        SetActiveControl(Ecleddate);
    }
}

// Steps one month back or forward and carries over the year: from December 2019 forward gives
// month 13, which becomes January 2020.
void TMainForm::BnextMonClick(vcl::TObject* sender)
{
    int year = CALdate->Year();
    int month = CALdate->Month();
    if (sender == BnextMon) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    } else if (--month < 1) {
        month = 12;
        --year;
    }
    // Always the first of the month, because the day shown before may not exist in the new one,
    // such as the 31st in June.
    CALdate->SetDate(year, month, 1);
}

// Checks one of the two dates, shows the fitting message and returns the focus to the edit at
// fault. `end` changes only the wording.
bool TMainForm::CheckRangeEdit(vcl::TEdit* edit, bool end)
{
    const UnicodeString emptyText = end ? u"終了月日を指定して下さい！" : u"開始月日を指定して下さい！";
    const UnicodeString monthText = end ? u"終了月が正しくありません！" : u"開始月が正しくありません！";
    const UnicodeString dayText = end ? u"終了日が正しくありません！" : u"開始日が正しくありません！";
    const UnicodeString text = edit->Text();
    const auto refuse = [&](const UnicodeString& message) {
        vcl::ShowMessage(message);
        SetActiveControl(edit);
        return false;
    };
    if (text.empty())
        return refuse(emptyText);
    // The digits are read as one number and split by 100: "0627" is 627, so month 6 and day 27.
    // "1301" gives month 13 and is refused.
    const int v = plat::LeadingInt(text);
    const int month = v / 100;
    const int day = v % 100;
    if (month < 1 || month > 12)
        return refuse(monthText);
    if (day < 1 || day > 31)
        return refuse(dayText);
    return true;
}

// Sums a date range within the current school year for the stored user group. The month arguments
// are 0 here; the day indexes of the two dates carry the selection instead.
void TMainForm::BclSUMClick(vcl::TObject*)
{
    // The end is checked only once the start is valid, so the user sees one message at a time.
    if (!CheckRangeEdit(Eclstdate, false) || !CheckRangeEdit(Ecleddate, true))
        return;
    const int start = plat::LeadingInt(Eclstdate->Text());
    const int end = plat::LeadingInt(Ecleddate->Text());
    const int first = sx::DayIndexOf(start / 100, start % 100);
    const int last = sx::DayIndexOf(end / 100, end % 100);
    // April 1 has day index 0, and two zeros are what RecomputeClassView passes when no range is
    // meant. A range of just that day could not be told apart, so it is refused.
    if (first == 0 && last == 0) {
        vcl::ShowMessage(u"4月１日のみの集計はできません！");
        return;
    }
    sx::statistics::StatisticsEnv& env = StatsEnv();
    sx::statistics::ClassSums sums;
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const int result = sx::statistics::SumClassStatistics(sx::statistics::ClassSource::FromEnv(env), env.schoolYear,
                                                          env.classUser, 0, 0, first, last, sums,
                                                          [this] { StepProgress(); });
    vcl::Screen->SetCursor(vcl::crDefault);
    if (result == 0)
        ShowClassSums(sums, env.classUser);
    Pcal->SetVisible(false);
}

void TMainForm::LclkaizyoClick(vcl::TObject*)
{
    Pcal->SetVisible(false);
    Pclhani->SetVisible(false);
    Pcltitle->SetVisible(false);
}

void TMainForm::BcsaihyouziClick(vcl::TObject*) {}

// ---- book tab

void TMainForm::ShowRanking(vcl::TStringGrid* grid, int start, int end, int monthItem)
{
    // Fills one ranking grid for the years `start` to `end`. The old rows are emptied first,
    // because a shorter new list would otherwise leave the tail of the former one standing.
    const sx::statistics::BookSource source = sx::statistics::BookSource::FromEnv(StatsEnv());
    vcl::Screen->SetCursor(vcl::crHourGlass);
    EmptyCells(grid, 1, sx::statistics::kBookGridRows, 9);
    const std::vector<sx::statistics::BookRankingRow> rows =
        sx::statistics::ShowBookRanking(source, start, end, monthItem, [this] { StepProgress(); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const sx::statistics::BookRankingRow& row = rows[i];
        grid->SetCells(0, r, row.rank);
        grid->SetCells(1, r, row.number);
        grid->SetCells(2, r, row.title);
        grid->SetCells(3, r, row.count);
        // File and slot go into columns without width, where SGtnendoClick looks for them.
        grid->SetCells(4, r, row.file);
        grid->SetCells(5, r, row.slot);
    }
    vcl::Screen->SetCursor(vcl::crDefault);
}

// The right grid gets the current school year alone, the left one starts at year 0 to take in the
// running totals. Month item 0 is the whole year in both.
void TMainForm::ShowBookRankings()
{
    const sx::statistics::StatisticsEnv& env = StatsEnv();
    ShowRanking(SGtnendo, env.schoolYear, env.schoolYear, 0);
    ShowRanking(SGtuusan, 0, env.schoolYear, 0);
}

void TMainForm::ClearBookDetail()
{
    for (int r = 0; r < 6; ++r) {
        // Only the value columns 1 and 3 are emptied; columns 0 and 2 keep their content until
        // ShowBookDetail writes the grid again.
        SGkobetunendomonth->SetCells(1, r, u"");
        SGkobetunendomonth->SetCells(3, r, u"");
    }
    Ekobetukasirui->SetText(u"");
    Ekobetulast->SetText(u"");
    Lkobetunendo->SetCaption(u"");
    Esiryoubar->SetText(u"");
}

// Shows one book in the lower panel, with the monthly figures of env.viewedYear. Reached from the
// number edit and from a click in the year ranking.
void TMainForm::ShowBookDetail(int n)
{
    const sx::statistics::StatisticsEnv& env = StatsEnv();
    const sx::statistics::BookDetail d = sx::statistics::ShowBookDetail(n, env.viewedYear, env.schoolYear);
    Esiryoubar->SetText(d.number);
    Ekobetulast->SetText(d.lastDate);
    // Without monthly figures the grid and its sum are left as they are; the number, the last date
    // and the total are set either way.
    if (d.monthsShown) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 6; ++r)
                SGkobetunendomonth->SetCells(c, r, d.monthGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]);
        Lkobetunendo2->SetCaption(d.monthSum);
    }
    Ekobetukasirui->SetText(d.total);
}

void TMainForm::EsiryoubarKeyPress(vcl::TObject*, char16_t& key)
{
    if (key != u'\r')
        return;
    BkasikirokuHK->SetEnabled(false);
    BttkHK->SetEnabled(false);
    // Text that is not a number becomes 0 and goes through the same holdings check. Any answer
    // other than 1 empties the edit, ready for the next number.
    const int n = plat::StrToIntDef(plat::Trim(Esiryoubar->Text()), 0);
    if (sx::statistics::IsBookInHoldings(n) == 1)
        ShowBookDetail(n);
    else
        Esiryoubar->SetText(u"");
}

// Prepares the panel for another number: like ClearBookDetail, but it also clears the monthly sum,
// disables the two correction buttons and takes the focus back to the edit.
void TMainForm::BtagainClick(vcl::TObject*)
{
    for (int r = 0; r < 6; ++r) {
        SGkobetunendomonth->SetCells(1, r, u"");
        SGkobetunendomonth->SetCells(3, r, u"");
    }
    BkasikirokuHK->SetEnabled(false);
    BttkHK->SetEnabled(false);
    Ekobetukasirui->SetText(u"");
    Ekobetulast->SetText(u"");
    Lkobetunendo->SetCaption(u"");
    Lkobetunendo2->SetCaption(u"");
    Esiryoubar->SetText(u"");
    SetActiveControl(Esiryoubar);
}

void TMainForm::SGtnendoClick(vcl::TObject*)
{
    const int row = SGtnendo->Row();
    // Row 0 is the title. A row without file and slot was not filled by ShowRanking and has no
    // book to show.
    if (row < 1 || SGtnendo->Cells(4, row).empty() || SGtnendo->Cells(5, row).empty())
        return;
    ShowBookDetail(plat::LeadingInt(SGtnendo->Cells(1, row)));
}

// Stores the year in viewedYear, where ShowBookDetail finds it too, then leaves the drawing to
// CBtmonthClick so that the selected month is kept. viewedYear is shared with the other tabs,
// whose own list handlers set it again.
void TMainForm::CBtnendoChange(vcl::TObject*)
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    Lkobetunendo->SetCaption(CBtnendo->Text());
    env.viewedYear = CBtnendo->ItemIndex() <= 0 ? env.schoolYear : YearOfItem(CBtnendo);
    CBtmonthClick(nullptr);
}

// Also called with a null sender by CBtnendoChange, so the sender must stay unused. Start and end
// get the same year, which limits the ranking to that one.
void TMainForm::CBtmonthClick(vcl::TObject*)
{
    const sx::statistics::StatisticsEnv& env = StatsEnv();
    const int year = sx::statistics::BookViewedYear(env.viewedYear, env.schoolYear);
    ShowRanking(SGtnendo, year, year, CBtmonth->ItemIndex());
}

// ---- person tab

void TMainForm::ShowPersonRanking()
{
    // Draws the person ranking from personUser, personYear and personMonth. The handlers below
    // have to bring these three into a valid combination before they call it.
    const sx::statistics::StatisticsEnv& env = StatsEnv();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    EmptyCells(SGktoukei, 1, 1004, 9);
    const std::vector<sx::statistics::PersonRankingRow> rows = sx::statistics::ShowPersonRanking(
        sx::statistics::PersonSource::FromEnv(env), env.personUser, env.personYear, env.personMonth,
        [this] { StepProgress(); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        SGktoukei->SetCells(0, r, rows[i].rank);
        SGktoukei->SetCells(1, r, rows[i].number);
        SGktoukei->SetCells(2, r, rows[i].affiliation);
        SGktoukei->SetCells(3, r, rows[i].name);
        SGktoukei->SetCells(4, r, rows[i].count);
    }
    vcl::Screen->SetCursor(vcl::crDefault);
}

// Changing the user group can force the other two choices, since a single grade is shown for the
// current school year only.
void TMainForm::CBkuserClick(vcl::TObject*)
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    env.personUser = CBkuser->ItemIndex();
    // Indexes 0 to 2 are the fixed groups, so a larger one is a grade. The year list is reset and
    // locked, and CBkmonthClick keeps the running total out while the grade is selected.
    if (env.personUser > 2) {
        CBknendo->SetItemIndex(0);
        CBknendo->SetEnabled(false);
        env.personYear = 0;
        env.viewedYear = env.schoolYear;
        // The running total is not offered for a grade, so month 0 is moved to 1, the whole year,
        // in the list and in the environment alike.
        if (env.personMonth == 0) {
            CBkmonth->SetItemIndex(1);
            env.personMonth = 1;
        }
    } else {
        CBknendo->SetEnabled(true);
    }
    ShowPersonRanking();
}

void TMainForm::CBkmonthClick(vcl::TObject*)
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    env.viewedYear = env.schoolYear;
    env.personMonth = CBkmonth->ItemIndex();
    // Month item 0 is the running total over the years, so it has to go together with year item 1.
    // Either the year list is moved there, or, with a grade selected, the month is set back to the
    // whole year and the user is told.
    if (env.personMonth == 0) {
        if (env.personUser > 2) {
            vcl::ShowMessage(u"学年が指定されている場合は、通算集計はできません！");
            CBkmonth->SetItemIndex(1);
            env.personMonth = 1;
        } else {
            CBknendo->SetItemIndex(1);
            env.personYear = 1;
        }
    }
    ShowPersonRanking();
}

// The counterpart of CBkmonthClick: choosing the running total in the year list selects it in the
// month list. Every other year puts the month back to item 1, the whole year, so that no single
// year is left paired with the running total.
void TMainForm::CBknendoClick(vcl::TObject*)
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    env.viewedYear = env.schoolYear;
    const int index = CBknendo->ItemIndex();
    env.personYear = index;
    if (index == 1) {
        CBkmonth->SetItemIndex(0);
        env.personMonth = 0;
    } else {
        if (index == 0)
            env.personYear = env.schoolYear;
        else
            env.viewedYear = env.personYear = YearOfItem(CBknendo);
        CBkmonth->SetItemIndex(1);
        env.personMonth = 1;
    }
    ShowPersonRanking();
}

// Reads all three lists afresh instead of relying on what the single handlers stored, then draws
// the ranking.
void TMainForm::BksaihyouziClick(vcl::TObject*)
{
    sx::statistics::StatisticsEnv& env = StatsEnv();
    const int index = CBknendo->ItemIndex();
    env.viewedYear = env.schoolYear;
    if (index <= 1) {
        // An index of -1, nothing selected, becomes 0, this school year.
        env.personYear = std::max(index, 0);
        // Done before the month is read below, so personMonth picks up the running total.
        if (index == 1)
            CBkmonth->SetItemIndex(0);
    } else {
        env.viewedYear = env.personYear = YearOfItem(CBknendo);
    }
    env.personMonth = CBkmonth->ItemIndex();
    env.personUser = CBkuser->ItemIndex();
    ShowPersonRanking();
}

// ---- counters: corrections and re-count

void TMainForm::EtkasiruiKeyPress(vcl::TObject*, char16_t& key)
{
    // Acts on Enter only. The edits are compared with the counters record read earlier, and just
    // the differing fields are handed to WriteLendingCounters.
    if (key != u'\r')
        return;
    const sx::statistics::CountersState& c = sx::statistics::Counters();
    sx::statistics::CounterEdits edits;
    bool valid = true;
    // Checks one edit and compares it with the 16-bit value at byte `at` of the record. A record
    // too short to hold that value counts as different: the field at 6 needs at least 8 bytes. One
    // bad text spoils the whole entry through `valid`.
    const auto take = [&](vcl::TEdit* edit, std::size_t at, std::optional<UnicodeString>& field) {
        int value = 0;
        if (!sx::statistics::CorrectionValue(edit->Text(), value)) {
            valid = false;
            return;
        }
        // Only a changed field is written: the others keep what the desks counted since.
        if (c.record.size() < at + 2 || plat::GetI16(c.record, at) != value)
            field = plat::IntToStr(value);
    };
    take(Enkasirui, 0, edits.yearLoans);
    take(Eckasinum, 4, edits.onLoan);
    take(Ecyoyakunum, 6, edits.reservations);
    // Decided after all the fields were looked at, so a mistake in one prevents the writing of the
    // others too.
    if (!valid) {
        vcl::ShowMessage(sx::statistics::kNotChangedMessage);
        return;
    }
    vcl::ShowMessage(sx::statistics::WriteLendingCounters(0, edits) == 0 ? sx::statistics::kChangedMessage
                                                                         : sx::statistics::kNotChangedMessage);
}

// The button has two steps, kept in m_recountState. At 0 it recounts and only displays the result;
// at 1 it stores what is displayed and returns to 0. The caption and hint change with the state to
// tell the user which step comes next.
void TMainForm::Bktk_saisyuukeiClick(vcl::TObject*)
{
    if (m_recountState == 0) {
        sx::WriteLogLine(2, u"108", u"303", u"館全体の貸出統計", u"再集計");
        vcl::Screen->SetCursor(vcl::crHourGlass);
        Psyuukei->SetVisible(true);
        PGBdata->SetPosition(0);
        sx::statistics::RecountShown shown;
        const int err = sx::statistics::RecountLendingCounters(shown, [this] { StepProgress(); });
        Psyuukei->SetVisible(false);
        // The state stays 0 after a read error, so the button still offers the recount and nothing
        // can be stored from an incomplete one.
        if (err != 0) {
            vcl::Screen->SetCursor(vcl::crDefault);
            sx::ShowFileError(shown.unreadPath, err, false);
            return;
        }
        Etkasirui->SetText(shown.allYears);
        Enkasirui->SetText(shown.yearLoans);
        Eckasinum->SetText(shown.onLoan);
        Ecyoyakunum->SetText(shown.reservations);
        LBkasiinfoRui->Items().Clear();
        for (const UnicodeString& line : sx::statistics::Counters().yearTotals)
            LBkasiinfoRui->Items().Add(line);
        m_recountState = 1;
        Bktk_saisyuukei->SetCaption(u"修正登録");
        Bktk_saisyuukei->SetHint(u"現在表示されている再集計値を、システムに記録して反映させます。");
        vcl::Screen->SetCursor(vcl::crDefault);
        return;
    }
    sx::WriteLogLine(2, u"109", u"303", u"館全体の貸出統計", u"更新");
    // The year totals are saved only after the counters were written. If either fails, the state
    // remains 1 and another click tries to store the same values again.
    if (sx::statistics::WriteLendingCounters(1) != 0 || sx::statistics::SaveYearTotals() != 0) {
        vcl::ShowMessage(sx::statistics::kNotChangedMessage);
        return;
    }
    // The record in memory follows what was just stored; EtkasiruiKeyPress compares with it and
    // would otherwise take unchanged fields for corrections.
    sx::statistics::Counters().record = sx::statistics::Counters().recounted;
    vcl::ShowMessage(sx::statistics::kRecordedMessage);
    m_recountState = 0;
    Bktk_saisyuukei->SetCaption(u"再集計");
    Bktk_saisyuukei->SetHint(u"「貸出記録データ」から、貸出統計値を再集計し、可能な限りの最適な統計値を表示します。");
}

void TMainForm::N34Click(vcl::TObject*)
{
    sx::MenuCall(u"sx41chkasikiroku.exe", u"64", plat::StartMode::Wait, sx::CallLog{2, u"115", u"201"});
}

// ---- rebuild and provisional mode

void TMainForm::Rebuild(int source, bool ask)
{
    // Runs a rebuild from history A (0) or B (any other value) and shows its progress. `ask` is
    // false when OfferRebuildAgain has already had the user's consent, so the question is not put
    // twice.
    if (ask && vcl::Application->MessageBox(sx::statistics::kRebuildQuestion, sx::statistics::kRebuildCaption,
                                     vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return;
    vcl::Screen->SetCursor(vcl::crHourGlass);
    PkirokuSum->SetVisible(true);
    Pkarisyuukeityuu->SetVisible(true);
    PBsyuukei->SetVisible(true);
    PBsyuukei->SetPosition(0);
    sx::statistics::RebuildOptions options;
    options.recheckClassification = N7->Checked();
    // Called from within the rebuild. The counts are long long while the bar takes int, so both
    // are cut to 1 << 30 before the conversion. A total of 0 leaves the maximum alone.
    options.progress = [this](long long done, long long total) {
        if (total > 0 && PBsyuukei->Max() != static_cast<int>(total))
            PBsyuukei->SetMax(static_cast<int>(std::min<long long>(total, 1 << 30)));
        PBsyuukei->SetPosition(static_cast<int>(std::min<long long>(done, 1 << 30)));
        // The whole panel is repainted at every 500th item only, to keep the painting from slowing
        // down the work.
        if (done % 500 == 0)
            PkirokuSum->Repaint();
    };
    sx::statistics::RebuildOutcome outcome;
    const int result = sx::statistics::RunRebuild(
        source == 0 ? sx::statistics::HistorySource::TextA : sx::statistics::HistorySource::RecordsB, options, outcome);
    LBerr->Items().Clear();
    for (const UnicodeString& line : outcome.errors)
        LBerr->Items().Add(line);
    vcl::Screen->SetCursor(vcl::crDefault);
    // A negative result closes the panel. Any other one just lifts the cover, and the completion
    // text with the button for the provisional mode appears.
    if (result < 0) {
        PkirokuSum->SetVisible(false);
        return;
    }
    Pkarisyuukeityuu->SetVisible(false);
}

void TMainForm::N25Click(vcl::TObject*)
{
    Rebuild(0);
}

void TMainForm::N26Click(vcl::TObject*)
{
    Rebuild(1);
}

// The panel must be visible before RecomputeViews, which reads the mode from it. BstartKariClick
// comes through here as well, and BstopKariClick does the reverse in the same order.
void TMainForm::N27Click(vcl::TObject*)
{
    Pkarimode->SetVisible(true);
    PkirokuSum->SetVisible(false);
    RecomputeViews();
}

void TMainForm::BstartKariClick(vcl::TObject* sender)
{
    N27Click(sender);
}

void TMainForm::BstopKariClick(vcl::TObject*)
{
    Pkarimode->SetVisible(false);
    RecomputeViews();
}

// Folds the panel to its top strip or opens it again. Folded it is 35 high and open 290, so the
// limit of 50 tells the two apart. Hiding it instead would end the provisional mode at the next
// recomputation.
void TMainForm::LsizePClick(vcl::TObject*)
{
    if (Pkarimode->Height() <= 50) {
        Pkarimode->SetBounds(Pkarimode->Left(), Pkarimode->Top(), 300, 290);
        LsizeP->SetCaption(u"△");
    } else {
        Pkarimode->SetBounds(Pkarimode->Left(), Pkarimode->Top(), 150, 35);
        LsizeP->SetCaption(u"▽");
    }
}

// Called when the histories hold more than the rebuild read. On yes, the rebuild runs again from
// the same history the marker named, so the user does not have to choose it a second time.
void TMainForm::OfferRebuildAgain(const sx::statistics::SwapCheck& check)
{
    if (vcl::Application->MessageBox(sx::statistics::HistoriesGrewQuestion(check), sx::statistics::kSwapCaption,
                                     vcl::MB_YESNO | vcl::MB_ICONWARNING) == vcl::IDYES)
        Rebuild(check.source == sx::statistics::HistorySource::TextA ? 0 : 1, false);
}

// Checks before asking, so the user is not questioned about a swap that cannot go ahead, and
// RefreshAndSwap checks again afterwards, because loans may arrive while the question is open.
void TMainForm::BhenkouKariToukeiClick(vcl::TObject*)
{
    sx::statistics::SwapCheck check = sx::statistics::CheckBeforeSwap();
    if (!check.leftover.empty()) {
        vcl::ShowMessage(sx::statistics::kSwapLeftoverMessage + check.leftover);
        return;
    }
    if (check.HistoriesGrew()) {
        OfferRebuildAgain(check);
        return;
    }
    UnicodeString question = sx::statistics::kSwapQuestion;
    // This finding comes from file times alone and is no proof of missing loans, so it adds a
    // warning to the question instead of stopping the swap.
    if (check.historyNewer)
        question += sx::statistics::kSwapHistoryWarning;
    if (vcl::Application->MessageBox(question, sx::statistics::kSwapCaption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) !=
        vcl::IDYES)
        return;
    // The refresh re-derives the remaining counts from the loan records, so a
    // swap back too carries the loans made since the last swap.
    vcl::Screen->SetCursor(vcl::crHourGlass);
    // `check` is overwritten with the latest measurement, which the branch below uses. The other
    // outcomes have already shown their own message.
    const int result = sx::statistics::RefreshAndSwap(check);
    vcl::Screen->SetCursor(vcl::crDefault);
    // One code covers two reasons. A leftover folder is told apart by its name in `check`; without
    // one, the histories have grown and a new rebuild is offered.
    if (result == sx::statistics::kSwapHistoriesGrew) {
        if (!check.leftover.empty())
            vcl::ShowMessage(sx::statistics::kSwapLeftoverMessage + check.leftover);
        else
            OfferRebuildAgain(check);
    }
}

// ---- output

sx::statistics::ClassTabShown TMainForm::ClassShown() const
{
    // Collects what the class tab shows at this moment, so the output matches the screen and not a
    // new computation. The grid is passed as a function that reads a cell on demand, which needs
    // this form to be alive as long as the result is used.
    sx::statistics::ClassTabShown s;
    s.rangeShown = Pclhani->Visible();
    s.startValue = plat::LeadingInt(Eclstdate->Text());
    s.endValue = plat::LeadingInt(Ecleddate->Text());
    s.monthText = CBcmonth->Text();
    s.userText = CBcuser->Text();
    s.grid = {[this](int c, int r) { return SGctoukei->Cells(c, r); }, SGctoukei->RowCount()};
    return s;
}

sx::statistics::BookTabShown TMainForm::BookShown() const
{
    sx::statistics::BookTabShown s;
    s.monthText = CBtmonth->Text();
    // The ranking over all years and the one of the selected year go along together; the page
    // index in the request tells which tab is wanted.
    s.running = {[this](int c, int r) { return SGtuusan->Cells(c, r); }, SGtuusan->RowCount()};
    s.year = {[this](int c, int r) { return SGtnendo->Cells(c, r); }, SGtnendo->RowCount()};
    return s;
}

sx::statistics::PersonTabShown TMainForm::PersonShown() const
{
    sx::statistics::PersonTabShown s;
    s.monthText = CBkmonth->Text();
    s.userText = CBkuser->Text();
    s.grid = {[this](int c, int r) { return SGktoukei->Cells(c, r); }, SGktoukei->RowCount()};
    return s;
}

// Gathers all three tabs and the common settings for file output (mode 0) and for printing (mode
// 1). The result is that of WriteStatisticsOutput; N11Click treats anything but 0 as a failure.
int TMainForm::WriteOutput(int mode, const UnicodeString& fileName)
{
    const sx::statistics::ClassTabShown classTab = ClassShown();
    const sx::statistics::BookTabShown bookTab = BookShown();
    const sx::statistics::PersonTabShown personTab = PersonShown();
    sx::statistics::OutputRequest request;
    request.mode = mode;
    request.tab = PCtoukei->ActivePageIndex();
    request.preview = N13->Checked();
    request.today = StatsEnv().todayText;
    // The request holds plain pointers to the three locals above, so it must not be kept beyond
    // this call.
    request.classTab = &classTab;
    request.bookTab = &bookTab;
    request.personTab = &personTab;
    return sx::statistics::WriteStatisticsOutput(request, fileName);
}

void TMainForm::N10Click(vcl::TObject*)
{
    if (!SDfile->Execute())
        return;
    // A file dialog can change the current directory of the process, so it is set back to the
    // start folder before anything is written.
    plat::SetCurrentDir(Lsyspath->Caption());
    WriteOutput(0, SDfile->FileName());
}

void TMainForm::N11Click(vcl::TObject*)
{
    // The data file has to be complete before the workbook is started to print it; on failure the
    // number is shown and the workbook is not called.
    const int result = WriteOutput(1, sx::statistics::kPrintDataPath);
    if (result != 0) {
        vcl::ShowMessage(sx::statistics::kPrintFileFailedMessage + plat::IntToStr(result));
        return;
    }
    plat::SetCurrentDir(Lsyspath->Caption());
    sx::HandOverToPrintWorkbook(sx::kLendingStatisticsPrint.workbookName, N10->Caption());
    plat::SetCurrentDir(Lsyspath->Caption());
}

// The check mark is the only place where the preview choice is kept. WriteOutput reads it for each
// request.
void TMainForm::N13Click(vcl::TObject*)
{
    N13->SetChecked(!N13->Checked());
}

void TMainForm::N15Click(vcl::TObject*)
{
    sx::OpenPrintMacroDownload(sx::kLendingStatisticsPrint.downloadName);
}

// ---- window

void TMainForm::N19Click(vcl::TObject*)
{
    sx::WindowRect rect{Left(), Top(), Width(), Height()};
    // Remembered before the flag is set below, as the branch needs to know whether a placement was
    // in effect until now.
    const bool applied = m_placementApplied;
    m_placement->BackToOriginal(rect);
    if (!applied) {
        // No placement was applied yet: the window goes to the desktop's corner.
        rect.left = 0;
        rect.top = 0;
    }
    m_placementApplied = true;
    SetBounds(rect.left, rect.top, rect.width, rect.height);
    // Going back to the original placement also ends its restoring, so the save item loses its
    // check mark.
    N20->SetChecked(false);
}

void TMainForm::N20Click(vcl::TObject*)
{
    sx::forms::SaveStateItemClick(*this, *m_placement, *N20);
}

void TMainForm::N21Click(vcl::TObject*)
{
    Pkousinrireki->SetVisible(!Pkousinrireki->Visible());
}

// Calculates from the design sizes each time, not from the current ones, so repeated resizing does
// not pile up rounding errors. At a factor of 1.25 a column of 48 becomes 60 and a row of 18
// becomes Round(22.5) = 23. Hidden columns stay at 0.
void TMainForm::ScaleGrid(vcl::TStringGrid* grid, int designWidth, int designHeight, const std::vector<int>& columns,
                          double x, double y)
{
    grid->SetWidth(Round(designWidth * x));
    grid->SetHeight(Round(designHeight * y));
    for (std::size_t c = 0; c < columns.size() && static_cast<int>(c) < grid->ColCount(); ++c)
        grid->SetColWidths(static_cast<int>(c), Round(columns[c] * x));
    grid->SetDefaultRowHeight(Round(18 * y));
}

void TMainForm::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    ScaleGrid(SGctoukei, 748, 343, m_classColumns, x, y);
    ScaleGrid(SGtuusan, 330, 346, m_runningColumns, x, y);
    ScaleGrid(SGtnendo, 330, 346, m_yearColumns, x, y);
    ScaleGrid(SGktoukei, 364, 308, m_personColumns, x, y);
}

// Serves both entering and moving over the mark, and puts the web setting into the status bar
// until the pointer leaves.
void TMainForm::LidhttpMouseMove(vcl::TObject*)
{
    SBhelp->SetSimpleText(StatsEnv().webOff ? u"Shelvix-WEB通信無効" : u"Shelvix-WEB通信許可");
}

void TMainForm::LidhttpMouseLeave(vcl::TObject*)
{
    SBhelp->SetSimpleText(u"");
}

void TMainForm::PcalMouseDown(vcl::TObject*, int, int, bool left)
{
    // The position on the screen is used instead of the one in the panel, because the panel moves
    // under the pointer during the drag and its own coordinates would shift with it.
    const vcl::TPoint p = vcl::Mouse->CursorPos();
    m_drag.MouseDown(left ? sx::MouseButton::Left : sx::MouseButton::Right, p.X, p.Y);
}

void TMainForm::PcalMouseMove(vcl::TObject* sender)
{
    auto* panel = dynamic_cast<vcl::TControl*>(sender);
    const vcl::TPoint p = vcl::Mouse->CursorPos();
    // A sender that is not a control gives no rectangle to move; the drag state still learns the
    // new position.
    if (!panel) {
        m_drag.MouseMove(nullptr, p.X, p.Y);
        return;
    }
    sx::WindowRect rect{panel->Left(), panel->Top(), panel->Width(), panel->Height()};
    // The bounds are set only when MouseMove reports true, which avoids needless repainting while
    // the pointer merely crosses the panel.
    if (m_drag.MouseMove(&rect, p.X, p.Y))
        panel->SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TMainForm::PcalMouseUp(vcl::TObject*, bool left)
{
    m_drag.MouseUp(left ? sx::MouseButton::Left : sx::MouseButton::Right);
}

// Entering the book tab clears the details of the last book and puts the focus on the number edit,
// so a number can be typed at once.
void TMainForm::PCtoukeiChange(vcl::TObject*)
{
    if (PCtoukei->ActivePage() != TStosyotoukei)
        return;
    ClearBookDetail();
    SetActiveControl(Esiryoubar);
}

// Two gestures close the window, and left and right go round the three pages. The wrap is worked
// out here: from page 2 to the right, (2 + 1) % 3 gives 0.
void TMainForm::PCtoukeiGesture(vcl::TObject*, int gestureId)
{
    const int page = PCtoukei->ActivePageIndex();
    switch (gestureId) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    // class -> person -> book -> class
    case vcl::sgiLeft: PCtoukei->SetActivePageIndex(page == 0 ? 2 : (page == 2 ? 1 : 0)); break;
    // class -> book -> person -> class
    case vcl::sgiRight: PCtoukei->SetActivePageIndex((page + 1) % 3); break;
    default: break;
    }
}

// Handles the gestures drawn on one of the four images. Closing and resizing work alike on all
// images and are dealt with first; the rest scrolls the grid that lies beside the image.
void TMainForm::ImageGesture(int image, int gestureId)
{
    // Moves the top row or left column by `delta` and holds it between `low` and `high`. The lower
    // limit of 1 keeps the fixed title row and column out of the scrolled area.
    const auto scroll = [](vcl::TStringGrid* grid, bool rows, int delta, int low, int high) {
        if (rows)
            grid->SetTopRow(std::clamp(grid->TopRow() + delta, low, high));
        else
            grid->SetLeftCol(std::clamp(grid->LeftCol() + delta, low, high));
    };
    switch (gestureId) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); return;
    case vcl::sgiSemiCircleRight:
    case vcl::sgiSemiCircleLeft: {
        const bool grow = gestureId == vcl::sgiSemiCircleRight;
        const int oldWidth = Width();
        const int oldHeight = Height();
        int width = static_cast<int>(oldWidth * (grow ? 1.2 : 0.8));
        int height = static_cast<int>(oldHeight * (grow ? 1.2 : 0.8));
        // Shrinking stops at the design size, for each side separately: with a design width of
        // 800, a window of 900 would go to 720 and is held at 800.
        if (!grow) {
            width = std::max(width, m_designWidth);
            height = std::max(height, m_designHeight);
        }
        const sx::ScreenLimits& screen = StatsEnv().screen;
        // Image 3 resizes the window around its own centre: growing from 1000 to 1200 moves the
        // left edge by 100. The other images put it in the middle of the screen.
        if (image == 3)
            SetBounds(Left() - (width - oldWidth) / 2, Top() - (height - oldHeight) / 2, width, height);
        else
            SetBounds((screen.width - width) / 2, (screen.height - height) / 2, width, height);
        return;
    }
    default: break;
    }
    switch (image) {
    // The grid has 15 columns, so a step of 8 reaches the limit of 5 at once. Downward from row 1
    // the top row goes 17, 33, 49, 65, 81 and then 89, where 97 is cut off.
    case 1:
        if (gestureId == vcl::sgiLeft)
            scroll(SGctoukei, false, -8, 1, 5);
        else if (gestureId == vcl::sgiRight)
            scroll(SGctoukei, false, 8, 1, 5);
        else if (gestureId == vcl::sgiDown)
            scroll(SGctoukei, true, 16, 1, 89);
        else if (gestureId == vcl::sgiUp)
            scroll(SGctoukei, true, -16, 1, 89);
        break;
    case 2:
        if (gestureId == vcl::sgiLeft || gestureId == vcl::sgiDown)
            scroll(SGtuusan, true, 16, 1, 89);
        else if (gestureId == vcl::sgiRight || gestureId == vcl::sgiUp)
            scroll(SGtuusan, true, -16, 1, 89);
        break;
    // The year ranking moves by 17 rows, and its limit of 1988 brings the last row, 2004, to the
    // end of such a step.
    case 3:
        if (gestureId == vcl::sgiLeft || gestureId == vcl::sgiDown)
            scroll(SGtnendo, true, 17, 1, 1988);
        else if (gestureId == vcl::sgiRight || gestureId == vcl::sgiUp)
            scroll(SGtnendo, true, -17, 1, 1988);
        break;
    case 4:
        if (gestureId == vcl::sgiDown)
            scroll(SGktoukei, true, 16, 1, 89);
        else if (gestureId == vcl::sgiUp)
            scroll(SGktoukei, true, -16, 1, 89);
        break;
    default: break;
    }
}
