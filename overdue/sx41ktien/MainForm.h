#pragma once
// The lending-status program's window: today's date and the two counters,
// the loan list page with its selectors, grid and ticks, the output panel
// (print hand-over, CSV, dunning notices), the release notes, the lock and
// web marks, gestures, and the menu (class display, the desk and the user
// register, the window's start state, help).
//
// StatusEnv() (overdue/StatusStartUp.h) holds what the start-up read and the
// rows of the last scan; ShownRows() are the rows in the grid, in its order.
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "common/forms/MainFormMenus.h"
#include "overdue/LoanList.h"
#include "overdue/LoanScan.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TImage;
class TLabel;
class TMainMenu;
class TMemo;
class TSaveDialog;
class TMenuItem;
class TPageControl;
class TPanel;
class TRadioButton;
class TResizeKit;
class TStatusBar;
class TStringGrid;
class TTabSheet;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // Today and the counters.
    vcl::TLabel* Ltyear = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Ltmonth = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TLabel* Ltday = nullptr;
    vcl::TLabel* Label7 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Lnkasinum = nullptr; // loans of the school year
    vcl::TLabel* Label5 = nullptr;
    vcl::TLabel* Lckasinum = nullptr; // books out on loan now
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TLabel* Lidhttp = nullptr;

    // The list page.
    vcl::TPageControl* PCkasidasi = nullptr;
    vcl::TTabSheet* TSkasidasi = nullptr;
    vcl::TLabel* Label9 = nullptr;
    vcl::TComboBox* CBukubun = nullptr;
    vcl::TLabel* Label11 = nullptr;
    vcl::TComboBox* CBssyubetu = nullptr;
    vcl::TLabel* Label10 = nullptr;
    vcl::TComboBox* CBssort = nullptr;
    vcl::TRadioButton* RBasnd = nullptr;
    vcl::TRadioButton* RBdsnd = nullptr;
    vcl::TStringGrid* SGdata = nullptr;
    vcl::TLabel* Lhaita = nullptr;
    vcl::TLabel* Lhaitawait = nullptr;
    vcl::TImage* Image1 = nullptr; // gesture hints, shown with terminal key 4
    vcl::TImage* Image2 = nullptr;

    // The output panel.
    vcl::TPanel* Pout1 = nullptr;
    vcl::TLabel* Label82 = nullptr;
    vcl::TCheckBox* CBtokusoku2 = nullptr;
    vcl::TButton* Bfile1 = nullptr;
    vcl::TButton* Bprint1 = nullptr;
    vcl::TCheckBox* CBout1prev = nullptr;
    vcl::TCheckBox* CBout1SEL = nullptr;
    vcl::TLabel* Lfpdown1 = nullptr;
    vcl::TLabel* Lcloseout1 = nullptr;
    vcl::TSaveDialog* SDfile = nullptr;

    // The release notes.
    vcl::TPanel* Pkousinrireki = nullptr;
    vcl::TMemo* Mkousinrireki = nullptr;
    vcl::TLabel* LclosePrireki = nullptr;

    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    // Hidden state labels.
    vcl::TLabel* Lsyspath = nullptr; // the data root
    vcl::TLabel* Lkk2fnm = nullptr;  // the loan-record stem
    vcl::TLabel* Ltoday = nullptr;   // today as yyyymmdd

    // Menu.
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // メニュー
    vcl::TMenuItem* N17 = nullptr; // 生徒の組表示
    vcl::TMenuItem* N18 = nullptr; // そのまま表示する（組番号 [＋クラス名] ）
    vcl::TMenuItem* N19 = nullptr; // クラス名のみ
    vcl::TMenuItem* N20 = nullptr; // 組番号のみ
    vcl::TMenuItem* N22 = nullptr; // 設定を保存する
    vcl::TMenuItem* N10 = nullptr; // ･簡単カウンター
    vcl::TMenuItem* N11 = nullptr; // ･簡単利用者管理
    vcl::TMenuItem* N3 = nullptr;  // このメニューを終了する
    vcl::TMenuItem* N8 = nullptr;  // 一覧出力
    vcl::TMenuItem* N5 = nullptr;  // ヘルプ
    vcl::TMenuItem* N6 = nullptr;  // このメニューのマニュアルを参照
    vcl::TMenuItem* N7 = nullptr;  // このメニューの最新版をダウンロードする
    vcl::TMenuItem* N9 = nullptr;  // バージョン情報
    vcl::TMenuItem* N12 = nullptr; // 起動時のウィンドウ表示
    vcl::TMenuItem* N13 = nullptr; // オリジナルに戻す
    vcl::TMenuItem* N14 = nullptr; // 終了時の状態を保存
    vcl::TMenuItem* N15 = nullptr; // このメニューの更新履歴

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void BBcloseClick(vcl::TObject* sender);


    // The list: selectors, ticks, drawing.
    void CBukubunClick(vcl::TObject* sender);
    void CBssyubetuClick(vcl::TObject* sender);
    void CBssortClick(vcl::TObject* sender);
    void SGdataClick(vcl::TObject* sender);
    void SGdataDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect);

    // The output panel.
    void N8Click(vcl::TObject* sender);
    void Lcloseout1Click(vcl::TObject* sender);
    void CBtokusoku2Click(vcl::TObject* sender);
    void Bprint1Click(vcl::TObject* sender);
    void Bfile1Click(vcl::TObject* sender);
    void Lfpdown1Click(vcl::TObject* sender);
    void Pout1MouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void Pout1MouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void Pout1MouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);

    // Menu starts, window state, help.
    void N10Click(vcl::TObject* sender);
    void N11Click(vcl::TObject* sender);
    void N13Click(vcl::TObject* sender);
    void N14Click(vcl::TObject* sender);
    void N15Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void N7Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);
    void PCkasidasiGesture(vcl::TObject* sender, int gestureId);

    // Scans the loan records into the grid (the hourglass meanwhile).
    void ScanCurrentLoans();
    // The rows in the grid and their ticks.
    const std::vector<sx::overdue::LoanRow>& ShownRows() const { return m_shown; }
    sx::overdue::ShownList ShownWithTicks() const;
    sx::WindowPlacement& Placement() { return *m_placement; }

private:
    void BuildMenu();
    void BuildListPage();
    void BuildOutputPanel();
    void BuildReleaseNotes();
    // A class display choice scans again; N22 saves the choice for this PC.
    void ChooseClassDisplay(int mode);
    sx::forms::ClassDisplayItems m_classDisplay;
    void ApplyPlacementNow();
    void Rebuild();
    // Grid rows 1 upward get the rows' columns 1 to 22; the rest is emptied.
    void ShowRows();
    sx::overdue::LoanListHeader ListHeader() const;
    void BackToDataRoot() const;

    std::unique_ptr<sx::WindowPlacement> m_placement;
    sx::PanelDrag m_drag;
    sx::overdue::LoanListChoice m_choice;
    std::vector<sx::overdue::LoanRow> m_shown;
    std::vector<int> m_designColWidths;
    int m_designWidth = 0, m_designHeight = 0;
    int m_filledRows = 0;
    bool m_quiet = false; // a check set from code runs its OnClick: no rebuild then
    bool m_activatedOnce = false;
    bool m_closed = false;
};

extern TMainForm* MainForm;
