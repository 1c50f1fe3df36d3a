/*
 * Builds the lending-status window in code and runs it from start-up to close. The constructor
 * makes the controls and ties their events to the handlers; FormCreate then runs the start-up,
 * fills labels and selectors, does the first scan and loads the window placement, and FormActivate
 * applies what depends on the window being shown. Loan rows go from StatusEnv().rows through the
 * choices in m_choice into m_shown, and ShowRows copies them to the grid. Ticks live only in grid
 * column 0, so the print and file handlers read them back through ShownWithTicks. m_closed turns
 * activation and closing into no-ops once the program is ending.
 */
#include "MainForm.h"

#include <algorithm>
#include <cmath>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/PrintHandOver.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/WindowPlacement.h"
#include "common/forms/MainFormMenus.h"
#include "common/forms/PageBuild.h"
#include "common/forms/SaveStateItem.h"
#include "common/forms/UiBridge.h"
#include "common/forms/WebMark.h"
#include "lending/ClassDisplayMode.h"
#include "overdue/StatusStartUp.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "vcl/Vcl.h"

TMainForm* MainForm = nullptr;

namespace {

using sx::forms::MakeBox;
using sx::forms::MakeButton;
using sx::forms::MakeControl;
using sx::forms::MakeLabel;
using sx::forms::MakeLink;
using sx::forms::MakeList;
using sx::forms::MakeMenuItem;
using sx::forms::MakePanel;
using sx::overdue::StatusEnv;

// The gesture limits depend on this and the next constant: PCkasidasiGesture stops at column 19
// (25 - 6) and row 4990 (5010 - 20), written there as plain numbers.
constexpr int kGridColumns = 25;
constexpr int kGridRows = 5010;
constexpr int kRowHeight = 18;
// Widths of columns 0 to 9; the length must match the col < 10 test in BuildListPage. Columns 10
// to 24 take kOtherColWidth.
constexpr int kDesignColWidths[] = {46, 43, 84, 284, 84, 97, 102, 104, 75, 64};
constexpr int kOtherColWidth = 64;
// Must equal the 873 x 421 given to SGdata in BuildListPage, because ResizeKit1ExitResize scales
// from these values and not from the grid's present size.
constexpr int kGridDesignWidth = 873;
constexpr int kGridDesignHeight = 421;
// A TColor holds red in the low byte, then green, then blue, so this is red 237, green 254, blue
// 253, or 0xFDFEED: a very pale tint.
constexpr vcl::TColor kEvenRowColor = static_cast<vcl::TColor>(237 | 254 << 8 | 253 << 16);
constexpr const char16_t* kSaveFailedMessage = u"ファイルを保存できませんでした！ ercode=";

// Halves go upward: 64.5 becomes 65. A plain cast would cut the fraction off and give 64.
int Rounded(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// A button that is neither left nor right counts as Middle.
sx::MouseButton ButtonOf(vcl::TMouseButton button)
{
    return button == vcl::mbLeft ? sx::MouseButton::Left
                                 : button == vcl::mbRight ? sx::MouseButton::Right : sx::MouseButton::Middle;
}

// The position in this list is the sort number: CBssortClick stores the selected index in
// m_choice.sortEntry and treats 0 as scan order. Reordering or inserting entries changes what the
// stored numbers mean.
const std::vector<UnicodeString>& SortEntries()
{
    static const std::vector<UnicodeString> entries{u"ソートしない", u"資料番号順", u"利用者ID順", u"利用者年組席順",
                                                    u"貸出年月日順", u"返却期限順", u"分類番号順", u"タイトル順"};
    return entries;
}

} // namespace

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner, u"MainForm")
{
    MainForm = this;
    SetCaption(sx::overdue::kStatusCaption);
    SetPosition(vcl::poScreenCenter);
    SetClientSize(987, 613);
    Font().SetHeight(-13);
    BuildMenu();
    SBhelp = new vcl::TStatusBar(this, u"SBhelp");
    SBhelp->SetAlign(vcl::alBottom);
    SBhelp->SetSimplePanel(true);
    SBhelp->SetAutoHint(true);

    Ltyear = MakeLabel(this, u"Ltyear", u"", 12, 14, 40, 20);
    Label3 = MakeLabel(this, u"Label3", u"年", 54, 14);
    Ltmonth = MakeLabel(this, u"Ltmonth", u"", 72, 14, 22, 20);
    Label4 = MakeLabel(this, u"Label4", u"月", 96, 14);
    Ltday = MakeLabel(this, u"Ltday", u"", 114, 14, 22, 20);
    Label7 = MakeLabel(this, u"Label7", u"日", 138, 14);
    for (vcl::TLabel* label : {Ltyear, Ltmonth, Ltday})
        label->SetAlignment(vcl::taRightJustify);
    Label2 = MakeLabel(this, u"Label2", u"年度内貸出累計：", 200, 14);
    Lnkasinum = MakeLabel(this, u"Lnkasinum", u"0", 320, 14, 60, 20);
    Label5 = MakeLabel(this, u"Label5", u"貸出残：", 420, 14);
    Lckasinum = MakeLabel(this, u"Lckasinum", u"0", 480, 14, 60, 20);
    for (vcl::TLabel* label : {Lnkasinum, Lckasinum}) {
        label->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
        label->SetAlignment(vcl::taRightJustify);
    }

    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 840, 6, 110, 32);
    BBclose->SetCaption(u"閉じる");
    BBclose->OnClick = [this](vcl::TObject* s) { BBcloseClick(s); };
    Lidhttp = MakeLabel(this, u"Lidhttp", u"◇", 960, 14, 20, 20);
    // The lambda reads webOff when it is called, not now: the start-up that fills StatusEnv() runs
    // later, in FormCreate. Lidhttp and SBhelp must both exist here, as they are dereferenced.
    sx::forms::BindWebMark(*Lidhttp, *SBhelp, [] { return StatusEnv().webOff; });

    BuildListPage();

    Lsyspath = MakeLabel(this, u"Lsyspath", u"", 0, 0, 0, 0);
    Lkk2fnm = MakeLabel(this, u"Lkk2fnm", u"", 0, 0, 0, 0);
    Ltoday = MakeLabel(this, u"Ltoday", u"", 0, 0, 0, 0);
    for (vcl::TLabel* label : {Lsyspath, Lkk2fnm, Ltoday})
        label->SetVisible(false);

    ResizeKit1 = new vcl::TResizeKit(this, u"ResizeKit1");
    ResizeKit1->SetScaleFonts(true);
    ResizeKit1->OnExitResize = [this](vcl::TObject* s, double x, double y) { ResizeKit1ExitResize(s, x, y); };

    // Comes last, once the controls exist: FormCreate and FormActivate use them without null
    // checks.
    sx::forms::BindFormEvents(this);
}

TMainForm::~TMainForm()
{
    // Done in the body, while m_drag, m_choice and the other members still exist, because the
    // controls' handlers captured this object. The public control pointers must not be used
    // afterwards.
    DestroyComponents();
    // Clears the global only if it still points here, so that a form created later keeps its
    // entry.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    MainMenu1 = new vcl::TMainMenu(this, u"MainMenu1");
    vcl::TMenuItem& root = MainMenu1->Items();
    N1 = MakeMenuItem(&root, u"N1", u"メニュー");
    m_classDisplay = sx::forms::MakeClassDisplayMenu(
        N1, {u"N17", {u"N18", u"N19", u"N20"}, {}, u"N22"},
        {{u"そのまま表示する（組番号 [＋クラス名] ）", u"クラス名のみ", u"組番号のみ"}, u"設定を保存する"},
        [this](int mode) { ChooseClassDisplay(mode); }, [] { sx::lending::SaveClassDisplayMode(); });
    // The public pointers are second names for the items held in m_classDisplay; FormCreate uses
    // m_classDisplay itself to mark the current mode.
    N17 = m_classDisplay.group;
    N18 = m_classDisplay.modes[0];
    N19 = m_classDisplay.modes[1];
    N20 = m_classDisplay.modes[2];
    N22 = m_classDisplay.save;
    N10 = MakeMenuItem(N1, u"N10", u"･簡単カウンター");
    N10->OnClick = [this](vcl::TObject* s) { N10Click(s); };
    N11 = MakeMenuItem(N1, u"N11", u"･簡単利用者管理");
    N11->OnClick = [this](vcl::TObject* s) { N11Click(s); };
    N3 = MakeMenuItem(N1, u"N3", u"このメニューを終了する");
    // Close() leads through FormCloseQuery, so this item, the close button and the closing
    // gestures save the window state in the same way.
    N3->OnClick = [this](vcl::TObject*) { Close(); };
    N8 = MakeMenuItem(&root, u"N8", u"一覧出力");
    N8->OnClick = [this](vcl::TObject* s) { N8Click(s); };
    N5 = MakeMenuItem(&root, u"N5", u"ヘルプ");
    N6 = MakeMenuItem(N5, u"N6", u"このメニューのマニュアルを参照");
    N6->OnClick = [this](vcl::TObject* s) { N6Click(s); };
    N7 = MakeMenuItem(N5, u"N7", u"このメニューの最新版をダウンロードする");
    N7->OnClick = [this](vcl::TObject* s) { N7Click(s); };
    N9 = MakeMenuItem(N5, u"N9", u"バージョン情報");
    N9->OnClick = [this](vcl::TObject* s) { N9Click(s); };
    const sx::forms::WindowAtStartItems windowAtStart = sx::forms::MakeWindowAtStartMenu(
        N5, {u"N12", u"N13", u"N14"}, [this](vcl::TObject* s) { N13Click(s); }, [this](vcl::TObject* s) { N14Click(s); });
    N12 = windowAtStart.group;
    N13 = windowAtStart.original;
    N14 = windowAtStart.save;
    N13->SetHint(u"ウィンドウサイズを規定値に戻します。");
    N15 = MakeMenuItem(N5, u"N15", u"このメニューの更新履歴");
    N15->OnClick = [this](vcl::TObject* s) { N15Click(s); };
}

void TMainForm::BuildListPage()
{
    PCkasidasi = MakeControl<vcl::TPageControl>(this, u"PCkasidasi", 8, 46, 971, 540);
    TSkasidasi = new vcl::TTabSheet(PCkasidasi, u"TSkasidasi");
    TSkasidasi->SetCaption(u"貸出・遅延状況       ");
    PCkasidasi->SetActivePageIndex(0);

    Label9 = MakeLabel(TSkasidasi, u"Label9", u"利用者区分：", 10, 12);
    // The entries given here and for CBssyubetu are placeholders: FormCreate clears both lists and
    // fills them from the start-up's data.
    CBukubun = MakeList(TSkasidasi, u"CBukubun", {u"全利用者", u"生徒"}, 92, 8, 130);
    CBukubun->SetHint(u"抽出する利用者を指定します。");
    Label11 = MakeLabel(TSkasidasi, u"Label11", u"資料種別：", 240, 12);
    CBssyubetu = MakeList(TSkasidasi, u"CBssyubetu", {u"全資料"}, 310, 8, 170);
    CBssyubetu->SetHint(u"抽出する資料の種別を指定します。");
    Label10 = MakeLabel(TSkasidasi, u"Label10", u"ソート：", 500, 12);
    CBssort = MakeList(TSkasidasi, u"CBssort", SortEntries(), 552, 8, 150);
    CBssort->SetHint(u"表示データを指定項目で並べ替えます。");
    RBasnd = MakeControl<vcl::TRadioButton>(TSkasidasi, u"RBasnd", 716, 10, 64, 22);
    RBasnd->SetCaption(u"昇順");
    RBdsnd = MakeControl<vcl::TRadioButton>(TSkasidasi, u"RBdsnd", 784, 10, 64, 22);
    RBdsnd->SetCaption(u"降順");
    CBukubun->OnClick = [this](vcl::TObject* s) { CBukubunClick(s); };
    CBssyubetu->OnClick = [this](vcl::TObject* s) { CBssyubetuClick(s); };
    CBssort->OnClick = [this](vcl::TObject* s) { CBssortClick(s); };
    // Both direction buttons share the sort list's handler, which therefore reads the state of all
    // three controls and ignores the sender.
    RBasnd->OnClick = [this](vcl::TObject* s) { CBssortClick(s); };
    RBdsnd->OnClick = [this](vcl::TObject* s) { CBssortClick(s); };

    SGdata = MakeControl<vcl::TStringGrid>(TSkasidasi, u"SGdata", 8, 40, 873, 421);
    SGdata->SetColCount(kGridColumns);
    SGdata->SetRowCount(kGridRows);
    SGdata->SetFixedRows(1);
    SGdata->SetFixedCols(0);
    SGdata->SetDefaultRowHeight(kRowHeight);
    for (int col = 0; col < kGridColumns; ++col)
        SGdata->SetColWidths(col, col < 10 ? kDesignColWidths[col] : kOtherColWidth);
    // Row selection makes the clicked column irrelevant, and SGdataClick looks only at the row.
    SGdata->SetOptions(
        vcl::TGridOptions{vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine, vcl::goHorzLine, vcl::goRowSelect});
    SGdata->OnClick = [this](vcl::TObject* s) { SGdataClick(s); };
    // The draw state is dropped here, so SGdataDrawCell gives a selected row no look of its own.
    SGdata->OnDrawCell = [this](vcl::TObject* s, int c, int r, const vcl::TRect& rect, vcl::TGridDrawState) {
        SGdataDrawCell(s, c, r, rect);
    };

    PCkasidasi->SetGestures(true);
    PCkasidasi->OnGesture = [this](vcl::TObject* s, const vcl::TGestureEventInfo& info, bool& handled) {
        PCkasidasiGesture(s, info.GestureID);
        // Set for each gesture, including those for which PCkasidasiGesture does nothing.
        handled = true;
    };
    Image1 = MakeControl<vcl::TImage>(TSkasidasi, u"Image1", 890, 40, 64, 200);
    Image1->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ↓↑　動作＝グリッドの垂直スクロール");
    Image2 = MakeControl<vcl::TImage>(TSkasidasi, u"Image2", 300, 466, 400, 30);
    Image2->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= →←　動作＝グリッドの水平スクロール／"
                    u"Gesture=チェック 動作=フォームを閉じる");
    // Both areas stay hidden until FormCreate has the terminal settings and shows them if touch is
    // on.
    Image1->SetVisible(false);
    Image2->SetVisible(false);

    Lhaita = MakeLabel(TSkasidasi, u"Lhaita", u"", 8, 470, 90, 20);
    Lhaita->SetHint(u"排他処理の状態を表示します。");
    Lhaitawait = MakeLabel(TSkasidasi, u"Lhaitawait", u"＊", 100, 470, 16, 20);
    Lhaitawait->Font().SetColor(vcl::clRed);
    // Starts hidden, and no method of this form shows it again; that is left to what
    // BindLockWaitMark ties it to.
    Lhaitawait->SetVisible(false);
    sx::BindLockWaitMark(Lhaitawait);

    BuildOutputPanel();
    BuildReleaseNotes();
}

void TMainForm::BuildOutputPanel()
{
    // The parent is the form and not the tab sheet, so the panel lies over the page and can be
    // dragged across the whole window. The same holds for the release notes panel.
    Pout1 = MakePanel(this, u"Pout1", 330, 150, 320, 250);
    Pout1->SetVisible(false);
    Pout1->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        Pout1MouseDown(s, b, sh, x, y);
    };
    Pout1->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { Pout1MouseMove(s, sh, x, y); };
    Pout1->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        Pout1MouseUp(s, b, sh, x, y);
    };
    Label82 = MakeLabel(Pout1, u"Label82", u"◆貸出遅延状況の出力◆", 16, 12);
    Label82->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    CBtokusoku2 = MakeBox(Pout1, u"CBtokusoku2", u"選択したデータの督促状を発行", 16, 44, 280);
    CBtokusoku2->SetHint(u"チェックを付けたデータの督促状を発行します。");
    CBtokusoku2->OnClick = [this](vcl::TObject* s) { CBtokusoku2Click(s); };
    Bfile1 = MakeButton(Pout1, u"Bfile1", u"ファイル", 16, 80, 136, 36);
    Bfile1->OnClick = [this](vcl::TObject* s) { Bfile1Click(s); };
    Bprint1 = MakeButton(Pout1, u"Bprint1", u"印刷", 168, 80, 136, 36);
    Bprint1->OnClick = [this](vcl::TObject* s) { Bprint1Click(s); };
    CBout1prev = MakeBox(Pout1, u"CBout1prev", u"プレビューを表示", 16, 128, 280);
    CBout1SEL = MakeBox(Pout1, u"CBout1SEL", u"選択したデータのみ出力", 16, 154, 280);
    CBout1SEL->SetHint(u"データをクリックしてチェックを付けたデータのみを出力します。");
    Lfpdown1 = MakeLink(Pout1, u"Lfpdown1", u"印刷書式マクロをダウンロード", 16, 190);
    Lfpdown1->OnClick = [this](vcl::TObject* s) { Lfpdown1Click(s); };
    Lcloseout1 = MakeLink(Pout1, u"Lcloseout1", u"閉じる", 260, 220);
    Lcloseout1->OnClick = [this](vcl::TObject* s) { Lcloseout1Click(s); };
    SDfile = new vcl::TSaveDialog(this, u"SDfile");
    SDfile->SetDefaultExt(u"csv");
    // Label and pattern alternate, separated by bars: two pairs, with csv first to match the
    // default extension.
    SDfile->SetFilter(u"ＣＳＶファイル|*.csv|テキストファイル|*.txt");
}

void TMainForm::BuildReleaseNotes()
{
    Pkousinrireki = MakePanel(this, u"Pkousinrireki", 220, 100, 560, 360);
    Pkousinrireki->SetVisible(false);
    auto* caption = MakeLabel(Pkousinrireki, u"Lkousinrireki1", u"このメニューの更新履歴", 12, 10);
    caption->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    MakeLabel(Pkousinrireki, u"Lkousinrireki2", u"各BLDでの主な変更点を説明します。", 12, 34);
    Mkousinrireki = MakeControl<vcl::TMemo>(Pkousinrireki, u"Mkousinrireki", 12, 58, 536, 264);
    Mkousinrireki->SetReadOnly(true);
    Mkousinrireki->SetText(u"Bld 028 2019.7.18\r\n"
                           u"　・Shelvix-WEB情報を取得するサーバーアドレスを変更しました。\r\n"
                           u"Bld 026 2019.3.5\r\n"
                           u"　・生徒の組データの変更に合わせて、組の表示方法を選択できるようにしました。\r\n"
                           u"Bld 024 2019.1.6\r\n"
                           u"　・マニュアルをWebとローカルファイルのどちらから表示するかを、システム設定で選択できるようにしました。\r\n"
                           u"Bld 022 2018.3.28\r\n"
                           u"　・利用者名の読みに対応しました。ログの記録を修正しました。\r\n"
                           u"Bld 020 2017.11.25\r\n"
                           u"　・一覧出力に分類番号を追加し、備考欄に印刷するようにしました。\r\n"
                           u"Bld 018 2017.9.25\r\n"
                           u"　・印刷書式のダウンロードアドレスを修正しました。\r\n"
                           u"Bld 012 2017.4.21\r\n"
                           u"　・バージョン4.1用に仕様を変更しました。\r\n");
    LclosePrireki = MakeLink(Pkousinrireki, u"LclosePrireki", u"このパネルを閉じる", 420, 332);
    LclosePrireki->OnClick = [this](vcl::TObject*) { Pkousinrireki->SetVisible(false); };
}

// ---- start-up, activation, close

void TMainForm::FormCreate(vcl::TObject*)
{
    sx::overdue::StatusSettings& env = StatusEnv();
    const sx::ScreenLimits screen{vcl::Screen->Width(), vcl::Screen->Height()};
    // Taken before any placement is applied. These sizes are the design size handed to
    // WindowPlacement and the lower limit for the shrinking gesture.
    m_designWidth = Width();
    m_designHeight = Height();
    // The unscaled widths are kept because ResizeKit1ExitResize multiplies them anew each time;
    // reading them after a resize would scale them twice.
    m_designColWidths.clear();
    for (int col = 0; col < kGridColumns; ++col)
        m_designColWidths.push_back(SGdata->ColWidths(col));

    // For a result other than Run, m_closed is set before Terminate, so an activation or close
    // query that still arrives does nothing: m_placement was never made, and CloseStatus is not
    // called.
    if (sx::overdue::RunStatusStartUp(sx::ReadStartParams(), env, screen) != sx::overdue::StatusStart::Run) {
        m_closed = true;
        vcl::Application->Terminate();
        return;
    }
    const sx::TodayValues& today = sx::Today();
    Lsyspath->SetCaption(env.dataRoot);
    Lkk2fnm->SetCaption(env.loanStem);
    Ltoday->SetCaption(today.todayText);
    Ltyear->SetCaption(today.yearText);
    Ltmonth->SetCaption(today.monthText);
    Ltday->SetCaption(today.dayText);
    // The asterisk in the menu text shows that the manual comes from the local file.
    if (env.localManual)
        N6->SetCaption(u"*" + N6->Caption());

    // Only the entries are replaced here; the selection is set at the first FormActivate.
    CBukubun->Items().Clear();
    for (const UnicodeString& entry : env.userFilter)
        CBukubun->Items().Add(entry);
    std::vector<UnicodeString> materials;
    // A negative result brings a message but does not stop the start-up; the selector gets
    // whatever entries are in the vector.
    if (sx::overdue::FillMaterialKinds(materials) < 0)
        vcl::ShowMessage(sx::overdue::kNoMaterialListMessage);
    CBssyubetu->Items().Clear();
    for (const UnicodeString& entry : materials)
        CBssyubetu->Items().Add(entry);
    Image1->SetVisible(sx::TerminalEnv().TouchOn());
    Image2->SetVisible(sx::TerminalEnv().TouchOn());
    m_classDisplay.Mark(sx::lending::ClassDisplayModeEnv());

    static const char16_t* const kHeadings[] = {u"",       u"番号",     u"資料番号", u"タイトル",
                                                u"利用者ID", u"所属",     u"利用者名", u"状態",
                                                u"貸出日",   u"返却期限", u"貸出回数", u"予約回数"};
    // Twelve headings cover columns 0 to 11; columns 12 to 24 hold row data under an empty
    // heading. Column 0 has no heading because it holds the tick.
    for (int col = 0; col < kGridColumns; ++col)
        SGdata->SetCells(col, 0, col < 12 ? kHeadings[col] : u"");

    // If the counters could not be read, both labels keep the "0" from the constructor.
    if (env.counters.result == 0) {
        Lnkasinum->SetCaption(plat::IntToStr(env.counters.yearlyTotal));
        Lckasinum->SetCaption(plat::IntToStr(env.counters.currentLoans));
    }
    // Must follow the counter labels: the scan may put a corrected count into Lckasinum, which the
    // lines above would otherwise overwrite with the older one.
    ScanCurrentLoans();

    // The present position with the design size; it serves both as the reference rectangle and as
    // the argument to Load.
    const sx::WindowRect design{Left(), Top(), m_designWidth, m_designHeight};
    // With EveryActivation the placement is consulted each time FormActivate runs, not only when
    // the window first appears.
    m_placement = std::make_unique<sx::WindowPlacement>(
        u"sxz_ktien_1", design, screen,
        sx::PlacementVariant{sx::PlacementVariant::ApplyAt::EveryActivation, false, nullptr});
    m_placement->Load(design);
    N14->SetChecked(m_placement->KeepChecked());
}

void TMainForm::FormActivate(vcl::TObject*)
{
    // After a refused start-up or an accepted close there is no state to show.
    if (m_closed)
        return;
    const sx::overdue::StatusSettings& env = StatusEnv();
    if (!m_activatedOnce) {
        // The grid shows the scan as it came: the selectors say so, with
        // nothing rebuilt.
        m_activatedOnce = true;
        CBukubun->SetItemIndex(0);
        CBssyubetu->SetItemIndex(0);
        CBssort->SetItemIndex(0);
        m_quiet = true;
        RBasnd->SetChecked(true);
        m_quiet = false;
    }
    sx::forms::ShowWebMark(*Lidhttp, env.webOff);
    switch (env.lockMode) {
    case 1: Lhaita->SetCaption(u"排他無効"); break;
    case 2: Lhaita->SetCaption(u"自動排他"); break;
    case 3: Lhaita->SetCaption(u"排他有効"); break;
    default: break;
    }
    // A lock mode outside 1 to 3 gets no caption in the switch, so the label is hidden.
    Lhaita->SetVisible(env.lockMode >= 1 && env.lockMode <= 3);
    ApplyPlacementNow();
}

void TMainForm::ApplyPlacementNow()
{
    // m_placement exists only once FormCreate has passed the start-up.
    if (!m_placement)
        return;
    // Goes in with the present bounds and may come back changed; the window is moved only when
    // Activated returns true.
    sx::WindowRect rect{Left(), Top(), Width(), Height()};
    if (m_placement->Activated(rect))
        SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TMainForm::FormCloseQuery(vcl::TObject*, bool& canClose)
{
    canClose = true;
    // Lets a repeated close query pass without saving the placement or calling CloseStatus a
    // second time.
    if (m_closed)
        return;
    m_closed = true;
    if (m_placement)
        m_placement->Save(sx::WindowRect{Left(), Top(), Width(), Height()}, 0);
    sx::overdue::CloseStatus();
}

void TMainForm::BBcloseClick(vcl::TObject*)
{
    Close();
}

// ---- the scan and the grid

void TMainForm::ScanCurrentLoans()
{
    sx::overdue::StatusSettings& env = StatusEnv();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const sx::overdue::ScanOutcome outcome = sx::overdue::RescanLoans(env);
    // The scan's rows as they came; the selectors stay as they are.
    m_shown = env.rows;
    ShowRows();
    // The scan found a count that differs from the remembered one, so the label takes the value
    // now held in env.
    if (outcome.corrected)
        Lckasinum->SetCaption(plat::IntToStr(env.rememberedCount));
    vcl::Screen->SetCursor(vcl::crDefault);
}

void TMainForm::ShowRows()
{
    // The grid has a fixed number of rows, so rows beyond kListedLoansMax stay in m_shown without
    // being displayed.
    const int shown = std::min<int>(static_cast<int>(m_shown.size()), sx::overdue::kListedLoansMax);
    // Runs to the longer of the old and new lists. With 120 rows before and 45 now, rows 1 to 45
    // are filled and 46 to 120 emptied; stopping at 45 would leave old loans below the new ones.
    // Row 0 keeps the headings.
    for (int r = 1; r <= std::max(m_filledRows, shown); ++r) {
        plat::TStringList& cells = SGdata->Rows(r);
        cells.Clear();
        if (r > shown)
            continue;
        // Keeps column 0 free for the tick, so the texts start at column 1. Ticks set earlier are
        // lost whenever the grid is refilled.
        cells.Add(u"");
        for (const UnicodeString& text : m_shown[static_cast<std::size_t>(r - 1)].texts)
            cells.Add(text);
    }
    // Set only after the loop, which needs the previous count to know how far to clear.
    m_filledRows = shown;
    SGdata->Invalidate();
}

void TMainForm::Rebuild()
{
    if (m_quiet)
        return;
    // Starts from the full scan, not from m_shown, so widening a filter brings rows back without
    // reading the records again.
    m_shown = sx::overdue::BuildLoanList(StatusEnv().rows, m_choice);
    ShowRows();
}

sx::overdue::ShownList TMainForm::ShownWithTicks() const
{
    sx::overdue::ShownList list;
    list.rows = m_shown;
    // Row i of m_shown stands in grid row i + 1, below the headings. This holds because ShowRows
    // writes the rows in the same order, so ticked[i] belongs to rows[i].
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        list.ticked.push_back(SGdata->Cells(0, static_cast<int>(i) + 1) == sx::overdue::kTickMark);
    return list;
}

// ---- the list

void TMainForm::CBukubunClick(vcl::TObject*)
{
    // The choice is kept in m_choice, so the rebuild applies it together with the material and
    // sort choices stored there.
    sx::overdue::ChooseUsers(m_choice, CBukubun->Text());
    Rebuild();
}

void TMainForm::CBssyubetuClick(vcl::TObject*)
{
    sx::overdue::ChooseMaterial(m_choice, CBssyubetu->Text());
    Rebuild();
}

void TMainForm::CBssortClick(vcl::TObject*)
{
    // Stops the nested call that SetChecked causes below and in FormActivate; without it the list
    // would be rebuilt twice, or over the untouched scan at first activation.
    if (m_quiet)
        return;
    // ItemIndex is -1 when nothing is selected; that counts as entry 0, scan order.
    m_choice.sortEntry = std::max(0, CBssort->ItemIndex());
    if (m_choice.sortEntry == 0 && !RBasnd->Checked()) {
        // Scan order has one direction; checking runs the button's OnClick.
        m_quiet = true;
        RBasnd->SetChecked(true);
        m_quiet = false;
    }
    // Read after the possible reset above. Clicking descending while entry 0 is selected checks
    // RBasnd, which unchecks RBdsnd, so this becomes false.
    m_choice.descending = RBdsnd->Checked();
    Rebuild();
}

void TMainForm::SGdataClick(vcl::TObject*)
{
    const int row = SGdata->Row();
    // Column 1 is empty in rows without a loan, so neither those nor the heading row can be
    // ticked.
    if (row < 1 || SGdata->Cells(1, row).empty())
        return;
    // A second click on the same row removes the tick. Nothing is stored in m_shown; the cell is
    // the only record.
    SGdata->SetCells(0, row, SGdata->Cells(0, row).empty() ? sx::overdue::kTickMark : u"");
    SGdata->Invalidate();
}

void TMainForm::SGdataDrawCell(vcl::TObject*, int col, int row, const vcl::TRect& rect)
{
    // The heading row is left as the grid draws it.
    if (row == 0)
        return;
    vcl::TCanvas& canvas = SGdata->Canvas();
    canvas.Brush().SetColor(row % 2 == 0 ? kEvenRowColor : SGdata->Color());
    canvas.FillRect(rect);
    const bool ticked = !SGdata->Cells(0, row).empty();
    const UnicodeString text = SGdata->Cells(col, row);
    // Only the status column, 7, is searched for the word for late.
    const bool late = col == 7 && text.find(u"遅延") != UnicodeString::npos;
    // Red wins over blue. In a ticked row with a late loan, the status cell is bold red and the
    // other cells are bold blue; in a late row without a tick, only the status cell stands out.
    canvas.Font().SetColor(late ? vcl::clRed : ticked ? vcl::clBlue : vcl::clBlack);
    canvas.Font().SetStyle(late || ticked ? vcl::TFontStyles{vcl::fsBold} : vcl::TFontStyles{});
    canvas.TextOut(rect.Left + 2, rect.Top + 2, text);
}

// ---- the output panel

void TMainForm::N8Click(vcl::TObject*)
{
    Pout1->SetVisible(true);
    Pout1->BringToFront();
}

void TMainForm::Lcloseout1Click(vcl::TObject*)
{
    Pout1->SetVisible(false);
}

void TMainForm::CBtokusoku2Click(vcl::TObject*)
{
    const bool notices = CBtokusoku2->Checked();
    // File output is blocked while notices are chosen. CBout1SEL follows the box both ways, so
    // turning notices off also clears a selection the user had made there before.
    Bfile1->SetEnabled(!notices);
    CBout1SEL->SetChecked(notices);
}

sx::overdue::LoanListHeader TMainForm::ListHeader() const
{
    // The header takes its texts from the controls, so the output carries the same counts and
    // selector entries as the window shows at that moment.
    sx::overdue::LoanListHeader h;
    h.preview = CBout1prev->Checked();
    h.dateText = sx::Today().dateText;
    h.yearLoans = Lnkasinum->Caption();
    h.currentLoans = Lckasinum->Caption();
    h.userEntry = CBukubun->Text();
    h.materialEntry = CBssyubetu->Text();
    h.sortEntry = CBssort->Text();
    h.descending = RBdsnd->Checked();
    h.tickedOnly = CBout1SEL->Checked();
    h.schoolName = StatusEnv().schoolName;
    return h;
}

void TMainForm::BackToDataRoot() const
{
    // Changes the current directory of the whole process, which a file dialog may have moved
    // elsewhere.
    plat::SetCurrentDir(StatusEnv().dataRoot);
}

void TMainForm::Bprint1Click(vcl::TObject*)
{
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const bool notices = CBtokusoku2->Checked();
    // One record supplies both the data file name and the workbook name, so the written file and
    // the opened workbook belong together.
    const sx::PrintHandOverMember& member = notices ? sx::kDunningNoticePrint : sx::kOverdueListPrint;
    const UnicodeString path = sx::PrintDataPath(member.dataName);
    const int result = notices ? sx::overdue::WriteDunningNoticeFile(path, ShownWithTicks(), ListHeader())
                               : sx::overdue::WriteLoanListFile(sx::overdue::ListFileMode::Print, path,
                                                                ShownWithTicks(), ListHeader());
    vcl::Screen->SetCursor(vcl::crDefault);
    BackToDataRoot();
    // Zero means the data file was written. On failure the workbook is not started; the panel
    // closes in both cases.
    if (result != 0) {
        vcl::ShowMessage(sx::kPrintDataFailedMessage + plat::IntToStr(result));
    } else {
        // The notices have no file output; the list has the "ファイル" button.
        sx::HandOverToPrintWorkbook(member.workbookName, notices ? UnicodeString() : Bfile1->Caption());
    }
    BackToDataRoot();
    Pout1->SetVisible(false);
}

void TMainForm::Bfile1Click(vcl::TObject*)
{
    // Cancelling leaves the panel open with its settings.
    if (!SDfile->Execute())
        return;
    // The dialog can leave the process in the chosen folder. The path from FileName() is a full
    // one, so moving back before writing does not change where the file goes.
    BackToDataRoot();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    const UnicodeString name = SDfile->FileName();
    const int result =
        sx::overdue::WriteLoanListFile(sx::overdue::ListFileMode::Saved, name, ShownWithTicks(), ListHeader());
    vcl::Screen->SetCursor(vcl::crDefault);
    // A failure is both shown and logged with its code; a success only brings the message.
    if (result != 0) {
        vcl::ShowMessage(kSaveFailedMessage + plat::IntToStr(result));
        sx::WriteLogLine(6, u"108", u"622", u"ファイル出力失敗", plat::IntToStr(result));
    } else {
        vcl::ShowMessage(name + u" に保存しました。");
    }
    Pout1->SetVisible(false);
}

void TMainForm::Lfpdown1Click(vcl::TObject*)
{
    sx::OpenPrintMacroDownload(sx::kOverdueListPrint.downloadName);
}

void TMainForm::Pout1MouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y)
{
    // Screen coordinates are needed because the panel moves under the pointer: if it shifts 10 to
    // the right while the mouse stands still, client x falls by 10 and the drag would react to its
    // own movement.
    const vcl::TPoint p = Pout1->ClientToScreen({x, y});
    m_drag.MouseDown(ButtonOf(button), p.X, p.Y);
}

void TMainForm::Pout1MouseMove(vcl::TObject*, vcl::TShiftState, int x, int y)
{
    const vcl::TPoint p = Pout1->ClientToScreen({x, y});
    sx::WindowRect panel{Pout1->Left(), Pout1->Top(), Pout1->Width(), Pout1->Height()};
    // The rectangle is passed by address to take the new position; without a move in progress the
    // panel stays untouched.
    if (m_drag.MouseMove(&panel, p.X, p.Y))
        Pout1->SetBounds(panel.left, panel.top, panel.width, panel.height);
}

void TMainForm::Pout1MouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int)
{
    m_drag.MouseUp(ButtonOf(button));
}

// ---- menu starts, window state, help

void TMainForm::N10Click(vcl::TObject*)
{
    // Started without waiting, so this window stays usable while the other program runs.
    sx::MenuCall(u"sx41kcounter", u"49 kt", plat::StartMode::NoWait, sx::CallLog{2, u"109", u"207"});
}

void TMainForm::N11Click(vcl::TObject*)
{
    sx::MenuCall(u"sx41kuser", u"51 kt", plat::StartMode::NoWait, sx::CallLog{2, u"110", u"207"});
}

void TMainForm::N13Click(vcl::TObject*)
{
    sx::forms::BackToOriginalItemClick(*this, *m_placement, *N14);
}

void TMainForm::N14Click(vcl::TObject*)
{
    sx::forms::SaveStateItemClick(*this, *m_placement, *N14);
}

void TMainForm::N15Click(vcl::TObject*)
{
    // The menu item toggles the panel, while the link inside it only hides it.
    Pkousinrireki->SetVisible(!Pkousinrireki->Visible());
    if (Pkousinrireki->Visible())
        Pkousinrireki->BringToFront();
}

void TMainForm::N6Click(vcl::TObject*)
{
    sx::OpenManual(sx::ManualNames{u"sx41tien.pdf", u"ShelvixV41・貸出状況（通常･簡単）.pdf"}, sx::SystemEnv());
}

void TMainForm::N7Click(vcl::TObject*)
{
    // Closes only if the call returns true; the close passes through FormCloseQuery, so the
    // placement is saved first.
    if (sx::DownloadNewestBuild(sx::UpdateLog{u"111", u"217"}))
        Close();
}

void TMainForm::N9Click(vcl::TObject*)
{
    sx::ShowVersionBox();
}

void TMainForm::ResizeKit1ExitResize(vcl::TObject*, double x, double y)
{
    // x and y are applied to the design values, so rounding errors do not build up over repeated
    // resizes. With x = 1.25 the grid width is 1091.25, set as 1091, and column 1 goes from 43 to
    // 53.75, set as 54.
    SGdata->SetBounds(SGdata->Left(), SGdata->Top(), Rounded(kGridDesignWidth * x), Rounded(kGridDesignHeight * y));
    // The second bound covers a resize that comes before FormCreate has stored the widths: the
    // vector is empty then and no column is touched.
    for (int col = 0; col < kGridColumns && col < static_cast<int>(m_designColWidths.size()); ++col)
        SGdata->SetColWidths(col, Rounded(m_designColWidths[static_cast<std::size_t>(col)] * x));
    SGdata->SetDefaultRowHeight(Rounded(kRowHeight * y));
}

void TMainForm::PCkasidasiGesture(vcl::TObject*, int gestureId)
{
    switch (gestureId) {
    case vcl::sgiCheck:
    case vcl::sgiChevronDown: Close(); break;
    case vcl::sgiLeft: SGdata->SetLeftCol(std::max(SGdata->LeftCol() - 6, 0)); break;
    // Moves six columns, at most to 19: from 16 the sum 22 is cut to 19. To the left the limit is
    // 0, as there are no fixed columns.
    case vcl::sgiRight: SGdata->SetLeftCol(std::min(SGdata->LeftCol() + 6, 19)); break;
    // Moves twenty rows: from 4980 the sum 5000 is cut to 4990. Upward the limit is 1, because row
    // 0 is the fixed heading row.
    case vcl::sgiDown: SGdata->SetTopRow(std::min(SGdata->TopRow() + 20, 4990)); break;
    case vcl::sgiUp: SGdata->SetTopRow(std::max(SGdata->TopRow() - 20, 1)); break;
    case vcl::sgiSemiCircleRight:
    case vcl::sgiSemiCircleLeft: {
        const bool grow = gestureId == vcl::sgiSemiCircleRight;
        // The cast drops the fraction: a width of 1003 grows to 1203.6 and is set as 1203.
        int width = static_cast<int>(Width() * (grow ? 1.2 : 0.8));
        int height = static_cast<int>(Height() * (grow ? 1.2 : 0.8));
        // Only shrinking is limited. With a design width of 1000, a window of 1100 would shrink to
        // 880 and is held at 1000.
        if (!grow) {
            width = std::max(width, m_designWidth);
            height = std::max(height, m_designHeight);
        }
        // The window stays centred; halves of odd differences go toward zero.
        SetBounds(Left() - (width - Width()) / 2, Top() - (height - Height()) / 2, width, height);
        break;
    }
    default: break;
    }
}

// ---- class display

void TMainForm::ChooseClassDisplay(int mode)
{
    // The mode must be stored before the scan so that the new rows are built under it. The refill
    // also clears the ticks.
    sx::lending::ClassDisplayModeEnv() = mode;
    ScanCurrentLoans();
}
