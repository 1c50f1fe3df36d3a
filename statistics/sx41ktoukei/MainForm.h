/*
 * Declares a form that keeps its figures in its own controls: the class has no member for computed
 * sums, so what the grids and labels show goes stale until a view is computed again. Controls and
 * event handlers are public, so code outside the class can read a label or call a handler
 * directly, while the steps behind them stay private. The control pointers start as null and may
 * be used only once the form has been built. The private state at the end carries what must last
 * from one event to the next, such as a drag in progress or the edit the calendar fills.
 */
#pragma once
// The statistics window: the library's counters above the page control
// PCtoukei with the class, book and person tabs; every activation of the
// window recomputes all three views.
#include <array>
#include <memory>
#include "common/WindowPlacement.h"
#include "common/forms/MainFormMenus.h"
#include "platform/UnicodeString.h"
#include "statistics/StatisticsSwap.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TMemo;
class TBitBtn;
class TButton;
class TComboBox;
class TListBox;
class TPanel;
class TPageControl;
class TTabSheet;
class TStatusBar;
class TStringGrid;
class TProgressBar;
class TImage;
class TMainMenu;
class TMenuItem;
class TResizeKit;
class TSaveDialog;
class TControl;
class TCCalendar;
} // namespace vcl

namespace sx::statistics {
// Incomplete types are enough here, even for the functions that return them by value, because
// those are only declared. A source file that defines or calls such a function needs the full
// definitions.
struct ClassTabShown;
struct BookTabShown;
struct PersonTabShown;
struct ClassSums;
} // namespace sx::statistics

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // ---- menus
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // "メニュー"
    vcl::TMenuItem* N2 = nullptr;  // "このメニューを終了する"
    vcl::TMenuItem* N36 = nullptr; // "生徒の組表示"
    vcl::TMenuItem* N37 = nullptr; // "両方表示する（組番号＋クラス名）"
    vcl::TMenuItem* N38 = nullptr; // "クラス名のみを表示"
    vcl::TMenuItem* N39 = nullptr; // "組番号のみを表示"
    vcl::TMenuItem* N40 = nullptr; // separator
    vcl::TMenuItem* N41 = nullptr; // "設定を保存"
    // The mode these items stand for is kept as a number in kumihyouzi.txt: with 2 in the file N39
    // is checked at the start, and saving with N38 checked writes 1.
    sx::forms::ClassDisplayItems m_classDisplay; // N36 to N41
    vcl::TMenuItem* N24 = nullptr; // "統計値の再構成（仮ﾃﾞｰﾀ作成・保存）"
    vcl::TMenuItem* N25 = nullptr; // "貸出記録データＡ（テキストデータ）で集計"
    vcl::TMenuItem* N26 = nullptr; // "貸出記録データＢ（バイナリーデータ）で集計"
    vcl::TMenuItem* N27 = nullptr; // "集計した仮データを表示（仮統計表示モード）"
    vcl::TMenuItem* N7 = nullptr;  // "統計構成時に不明の分類番号を再検査"
    vcl::TMenuItem* N34 = nullptr; // "貸出記録ＡＢデータの再構成"
    vcl::TMenuItem* N9 = nullptr;  // "印刷"
    vcl::TMenuItem* N11 = nullptr; // "印刷実行"
    vcl::TMenuItem* N10 = nullptr; // "ファイル出力"
    vcl::TMenuItem* N13 = nullptr; // "プレビューを表示"
    vcl::TMenuItem* N15 = nullptr; // "印刷マクロをダウンロード"
    vcl::TMenuItem* N16 = nullptr; // "統計構成時のオーバーフロウ値" (never shown)
    vcl::TMenuItem* N28 = nullptr;
    vcl::TMenuItem* N29 = nullptr;
    vcl::TMenuItem* N30 = nullptr;
    vcl::TMenuItem* N17 = nullptr;
    vcl::TMenuItem* N31 = nullptr;
    vcl::TMenuItem* N32 = nullptr;
    vcl::TMenuItem* N4 = nullptr;  // "ヘルプ"
    vcl::TMenuItem* N5 = nullptr;  // "このメニューのマニュアルを参照"
    vcl::TMenuItem* N8 = nullptr;  // "このメニューの最新版をダウンロードする"
    vcl::TMenuItem* N18 = nullptr; // "起動時のウィンドウ表示"
    vcl::TMenuItem* N19 = nullptr; // "オリジナルに戻す"
    vcl::TMenuItem* N20 = nullptr; // "終了時の状態を保存"
    vcl::TMenuItem* N21 = nullptr; // "このメニューの更新情報"
    vcl::TMenuItem* N6 = nullptr;  // "バージョン情報"

    // ---- frame
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TLabel* Lschool = nullptr;
    vcl::TLabel *Ltyear = nullptr, *Ltmonth = nullptr, *Ltday = nullptr;
    vcl::TLabel *Lmaxgr = nullptr, *Lmaxcl = nullptr;
    vcl::TLabel* Lsyspath = nullptr; // hidden: the start folder
    vcl::TLabel* Ltkasirui = nullptr;
    vcl::TEdit *Etkasirui = nullptr, *Enkasirui = nullptr, *Eckasinum = nullptr, *Ecyoyakunum = nullptr;
    vcl::TListBox* LBkasiinfoRui = nullptr;
    vcl::TButton* Bktk_saisyuukei = nullptr;
    vcl::TListBox* LBclass = nullptr; // hidden
    vcl::TProgressBar* PGBdata = nullptr;
    vcl::TPanel* Psyuukei = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TPanel* Pkousinrireki = nullptr;
    vcl::TMemo* Mkousinrireki = nullptr;
    vcl::TLabel* LclosePrireki = nullptr;
    vcl::TPanel* Pkarimode = nullptr;
    vcl::TButton* BstopKari = nullptr;
    vcl::TButton* BhenkouKariToukei = nullptr;
    vcl::TLabel* LsizeP = nullptr;
    vcl::TPanel* PkirokuSum = nullptr;
    vcl::TPanel* Pkarisyuukeityuu = nullptr;
    vcl::TProgressBar* PBsyuukei = nullptr;
    vcl::TButton* BstartKari = nullptr;
    vcl::TListBox* LBerr = nullptr; // hidden
    vcl::TResizeKit* ResizeKit1 = nullptr;
    vcl::TSaveDialog* SDfile = nullptr;

    vcl::TPageControl* PCtoukei = nullptr;
    vcl::TTabSheet* TSclasstoukei = nullptr;
    vcl::TTabSheet* TStosyotoukei = nullptr;
    vcl::TTabSheet* TSkozintoukei = nullptr;
    // Counted from 0 here, while ImageGesture takes the numbers 1 to 4, so image number 1 is
    // Images[0].
    std::array<vcl::TImage*, 4> Images{}; // Image1 .. Image4

    // ---- class tab
    vcl::TComboBox *CBdnendo = nullptr, *CBcmonth = nullptr, *CBcuser = nullptr;
    vcl::TStringGrid* SGctoukei = nullptr;
    vcl::TLabel* LkasiGK = nullptr;
    vcl::TButton* Bclhani = nullptr;
    vcl::TButton* Bcsaihyouzi = nullptr;
    vcl::TPanel* Pclhani = nullptr;
    vcl::TEdit *Eclstdate = nullptr, *Ecleddate = nullptr;
    vcl::TButton* BclSUM = nullptr;
    vcl::TPanel* Pcltitle = nullptr;
    vcl::TLabel* Lclkaizyo = nullptr;
    vcl::TPanel* Pcal = nullptr;
    vcl::TButton *BnextMon = nullptr, *BbeforMon = nullptr, *Bcalclose = nullptr;
    vcl::TCCalendar* CALdate = nullptr;

    // ---- book tab
    vcl::TStringGrid *SGtuusan = nullptr, *SGtnendo = nullptr;
    vcl::TComboBox *CBtnendo = nullptr, *CBtmonth = nullptr;
    vcl::TPanel* Pkobetu = nullptr;
    vcl::TEdit *Esiryoubar = nullptr, *Ekobetulast = nullptr, *Ekobetukasirui = nullptr;
    vcl::TButton* Btagain = nullptr;
    vcl::TLabel *Lkobetunendo = nullptr, *Lkobetunendo2 = nullptr;
    vcl::TStringGrid* SGkobetunendomonth = nullptr;
    vcl::TButton *BkasikirokuHK = nullptr, *BttkHK = nullptr;
    vcl::TLabel* Lsumagain = nullptr;

    // ---- person tab
    vcl::TComboBox *CBkuser = nullptr, *CBknendo = nullptr, *CBkmonth = nullptr;
    vcl::TStringGrid* SGktoukei = nullptr;
    vcl::TButton* Bksaihyouzi = nullptr;

    // ---- handlers
    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void N2Click(vcl::TObject* sender);
    void LtkasiruiClick(vcl::TObject* sender);
    void EtkasiruiKeyPress(vcl::TObject* sender, char16_t& key);
    void Bktk_saisyuukeiClick(vcl::TObject* sender);
    void N34Click(vcl::TObject* sender);

    void CBdnendoClick(vcl::TObject* sender);
    void CBcuserClick(vcl::TObject* sender);
    void CBcmonthClick(vcl::TObject* sender);
    void BclhaniClick(vcl::TObject* sender);
    void EclstdateEnter(vcl::TObject* sender);
    void EcleddateEnter(vcl::TObject* sender);
    void EclstdateKeyPress(vcl::TObject* sender, char16_t& key);
    void EcleddateKeyPress(vcl::TObject* sender, char16_t& key);
    void CALdateClick(vcl::TObject* sender);
    // Serves both arrow buttons and tells them apart by the sender: called with BbeforMon it goes
    // back a month, so January 2026 becomes December 2025. A null sender therefore names no
    // direction.
    void BnextMonClick(vcl::TObject* sender);
    void BclSUMClick(vcl::TObject* sender);
    void LclkaizyoClick(vcl::TObject* sender);

    void EsiryoubarKeyPress(vcl::TObject* sender, char16_t& key);
    void BtagainClick(vcl::TObject* sender);
    void SGtnendoClick(vcl::TObject* sender);
    void CBtnendoChange(vcl::TObject* sender);
    void CBtmonthClick(vcl::TObject* sender);

    void CBkuserClick(vcl::TObject* sender);
    void CBkmonthClick(vcl::TObject* sender);
    void CBknendoClick(vcl::TObject* sender);
    void BksaihyouziClick(vcl::TObject* sender);
    void BcsaihyouziClick(vcl::TObject* sender);

    void N25Click(vcl::TObject* sender);
    void N26Click(vcl::TObject* sender);
    // Enters the provisional mode without a rebuild, where BstartKariClick enters it after one.
    // BstopKariClick leaves it and must compute the views again, since the grids still hold the
    // provisional figures at that moment.
    void N27Click(vcl::TObject* sender);
    void BstartKariClick(vcl::TObject* sender);
    void BstopKariClick(vcl::TObject* sender);
    void LsizePClick(vcl::TObject* sender);
    // Swaps the live and the provisional folders. The checks have an order: a temporary folder
    // left by a stopped swap ends it before anything is asked, then loans newer than the rebuild
    // lead to the offer of a new one, and only after both comes the question whether to swap. A
    // second swap restores the first state.
    void BhenkouKariToukeiClick(vcl::TObject* sender);
    void N10Click(vcl::TObject* sender);
    void N11Click(vcl::TObject* sender);
    void N13Click(vcl::TObject* sender);
    void N15Click(vcl::TObject* sender);
    // Deletes the placement file and unchecks N20; N20Click writes the file again from the
    // window's present bounds and sets the check. The check mark thus tells whether a saved
    // placement is in use.
    void N19Click(vcl::TObject* sender);
    void N20Click(vcl::TObject* sender);
    void N21Click(vcl::TObject* sender);
    // The two ratios are horizontal and vertical: x scales widths and columns, y scales heights
    // and rows.
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);
    void LidhttpMouseMove(vcl::TObject* sender);
    void LidhttpMouseLeave(vcl::TObject* sender);
    void PcalMouseDown(vcl::TObject* sender, int x, int y, bool left);
    void PcalMouseMove(vcl::TObject* sender);
    void PcalMouseUp(vcl::TObject* sender, bool left);
    void PCtoukeiChange(vcl::TObject* sender);
    void PCtoukeiGesture(vcl::TObject* sender, int gestureId);
    // Image 1 scrolls SGctoukei sideways, 3 and 4 scroll SGtnendo and SGktoukei up and down. The
    // half circles resize the window and the check gesture closes it, whatever tab is in front.
    void ImageGesture(int image, int gestureId);

    // The overflow values of the hidden submenu (daily, per person, per book).
    const std::array<int, 3>& OverflowValues() const { return m_overflow; }
    // Dereferences the pointer without a test, so m_placement must have been created before the
    // first call.
    sx::WindowPlacement& Placement() { return *m_placement; }

    // The views as computed now.
    void RecomputeClassView();
    void ShowBookRankings();
    void ShowPersonRanking();
    // Every view again, as an activation computes them.
    void RecomputeViews();

private:
    void BuildMenu();
    void BuildFrame();
    void BuildClassTab();
    void BuildBookTab();
    void BuildPersonTab();
    void BuildFloatingPanels();
    void ResetClassGrid();
    void ShowClassSums(const sx::statistics::ClassSums& sums, int choice);
    void ShowRanking(vcl::TStringGrid* grid, int start, int end, int monthItem);
    void ClassYearAndMonthFromChoices();
    void ClearBookDetail();
    void ShowBookDetail(int n);
    void StepProgress();
    // 0 text histories, 1 binary; `ask` the question before the old provisional data goes.
    void Rebuild(int source, bool ask = true);
    // A swap refused because loans came in after the rebuild: the count and the offer to rebuild.
    void OfferRebuildAgain(const sx::statistics::SwapCheck& check);
    bool CheckRangeEdit(vcl::TEdit* edit, bool end);
    // Works from the design size and the stored column widths, not from the grid's present ones.
    // Repeated resizing then adds up no rounding errors, and a ratio of 1 gives the design size
    // back.
    void ScaleGrid(vcl::TStringGrid* grid, int designWidth, int designHeight, const std::vector<int>& columns,
                   double x, double y);
    sx::statistics::ClassTabShown ClassShown() const;
    sx::statistics::BookTabShown BookShown() const;
    sx::statistics::PersonTabShown PersonShown() const;
    int WriteOutput(int mode, const UnicodeString& fileName);

    std::unique_ptr<sx::WindowPlacement> m_placement;
    bool m_closed = false;
    bool m_placementApplied = false;
    // Shared by the three Pcal mouse handlers: PcalMouseMove gets no coordinates, so the start of
    // the drag has to be remembered from the press.
    sx::PanelDrag m_drag;
    // Which edit a click in the calendar fills: false for Eclstdate, true for Ecleddate. The two
    // Enter handlers set it, so it must be right before CALdateClick runs.
    bool m_enteringEnd = false;
    std::array<int, 3> m_overflow{5000, 5000, 5000};
    int m_designWidth = 0, m_designHeight = 0;
    std::vector<int> m_classColumns, m_runningColumns, m_yearColumns, m_personColumns;
    bool m_totalsShown = false;
    // Selects which of its two steps the next click on the button takes: first the histories are
    // counted again and only shown, then the shown figures are recorded. It may go back to the
    // first step only after the recording succeeded, or the user could not try again.
    int m_recountState = 0; // Bktk_saisyuukei's tag
};

extern TMainForm* MainForm;
