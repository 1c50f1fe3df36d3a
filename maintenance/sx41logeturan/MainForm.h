#pragma once
// The log viewer's window: the list of day logs (or set-up logs), the grid
// of the shown log with its sort box, the narrowing by a clicked value, the
// code explanations and bold code groups, paging, deletion and export; every
// activation lists the day logs again and watches their total size.
#include <array>
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "maintenance/LogView.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TListBox;
class TStatusBar;
class TStringGrid;
class TImage;
class TMainMenu;
class TMenuItem;
class TResizeKit;
class TSaveDialog;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // ---- menus
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // "メニュー"
    vcl::TMenuItem* N2 = nullptr;  // "このメニューを終了する"
    vcl::TMenuItem* N6 = nullptr;  // "ログの設定"
    vcl::TMenuItem* N7 = nullptr;  // "ログファイル出力"
    vcl::TMenuItem* N3 = nullptr;  // "ヘルプ"
    vcl::TMenuItem* N5 = nullptr;  // "このメニューのマニュアルを参照"
    vcl::TMenuItem* N21 = nullptr; // "このメニューの最新版をダウンロード"
    vcl::TMenuItem* N8 = nullptr;  // "起動時のウィンドウ表示"
    vcl::TMenuItem* N9 = nullptr;  // "オリジナルに戻す"
    vcl::TMenuItem* N10 = nullptr; // "終了時の状態を保存"
    vcl::TMenuItem* N4 = nullptr;  // "バージョン情報"

    // ---- controls
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TLabel* Lsyspath = nullptr; // hidden: the data root
    vcl::TListBox* LBlog = nullptr;
    vcl::TLabel* Llogfile = nullptr;
    vcl::TLabel* Llogtype = nullptr; // its tag is the view mode
    vcl::TStringGrid* SGlogs = nullptr;
    vcl::TComboBox* CBsort = nullptr;
    vcl::TLabel* Lseldata = nullptr;
    vcl::TLabel* Lcode = nullptr;
    vcl::TLabel* LexpCode = nullptr;
    std::array<vcl::TLabel*, 10> Lcodes{}; // Lcode001, Lcode101 ... Lcode901
    vcl::TLabel *LpageTop = nullptr, *LpageUp = nullptr, *LpageDwn = nullptr, *LpageBtm = nullptr;
    vcl::TButton* Bdel = nullptr;
    vcl::TCheckBox* CBdelfileIKT = nullptr;
    vcl::TButton* Bexport = nullptr;
    vcl::TLabel* LlogsizeExp = nullptr;
    vcl::TBitBtn* BBterm = nullptr;
    std::array<vcl::TImage*, 3> Images{}; // Image1 .. Image3, the gesture marks
    vcl::TResizeKit* ResizeKit1 = nullptr;
    vcl::TSaveDialog* SDfile = nullptr;

    // ---- handlers
    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void LBlogClick(vcl::TObject* sender);
    void LlogfileClick(vcl::TObject* sender);
    void LlogtypeClick(vcl::TObject* sender);
    void CBsortClick(vcl::TObject* sender);
    void SGlogsClick(vcl::TObject* sender);
    void SGlogsDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect);
    void Lcode001Click(vcl::TObject* sender);
    void LpageTopClick(vcl::TObject* sender);
    void LpageUpClick(vcl::TObject* sender);
    void LpageDwnClick(vcl::TObject* sender);
    void LpageBtmClick(vcl::TObject* sender);
    void BdelClick(vcl::TObject* sender);
    void BexportClick(vcl::TObject* sender);
    void N7Click(vcl::TObject* sender);
    void N2Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void N10Click(vcl::TObject* sender);
    void FormGesture(vcl::TObject* sender, int gestureId);
    void Image1Gesture(vcl::TObject* sender, int gestureId);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    // The model the window shows.
    sx::maintenance::LogView& View() { return m_view; }
    sx::maintenance::MenuNames& Names() { return m_names; }
    const plat::TStringList& CodeList() const { return m_codes; }
    sx::WindowPlacement& Placement() { return *m_placement; }

private:
    void BuildMenu();
    void BuildControls();
    // LoadLogFile and ShowSortedLog with the window's controls.
    int LoadLogFile(int index);
    void ShowSortedLog(int column);
    void ShowRows();
    void ShowList();
    void WriteHeadings(const sx::maintenance::LogHeadings& headings);
    void ClearGrid();
    // Into the day-log view (headings for a switch back) with the newest day log shown.
    void SwitchView(sx::maintenance::LogViewMode to);
    void ShowNotFound(int result);
    void Export(const UnicodeString& proposed, const UnicodeString& firstLine);

    sx::maintenance::LogView m_view;
    sx::maintenance::MenuNames m_names;
    plat::TStringList m_codes; // LBlogcode
    std::unique_ptr<sx::WindowPlacement> m_placement;
    bool m_closed = false;
    bool m_firstShown = false;
    int m_shownRows = 0;
    int m_zoomWidth = 0, m_zoomHeight = 0;
    std::vector<int> m_columnWidths;
};

extern TMainForm* MainForm;
