/*
 * Carries a grid's text as sx::MasterCells between the window and a MasterListEditor, which does
 * the file reading, line building and locking for the open list. The kind in m_kind and the flag
 * in m_changed are window state shared by the event handlers and the private helpers. The editor
 * keeps its own kind and may hold a lock from opening until saving, so the window's kind, its grid
 * and the editor have to change together.
 */
#pragma once
// The per-collection settings window: one list at a time in the grid SGdata
// (chosen in the kind list or given on the command line), the region list's
// exchange with the group server, the catalogue check panel and the window's
// state, menus, gestures and scaling.
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "settings-programs/sx41kobetuenv/CollectionCheck.h"
#include "settings-programs/sx41kobetuenv/KobetuCommon.h"
#include "settings-programs/sx41kobetuenv/MasterListEditor.h"
#include "settings-programs/sx41kobetuenv/RegionList.h"
#include "vcl/Forms.h"
#include "vcl/Types.h"

namespace vcl {
// Forward declarations are enough here because the form holds these controls only by pointer; code
// that uses their members needs the full headers.
class TLabel;
class TButton;
class TBitBtn;
class TComboBox;
class TListBox;
class TPanel;
class TMemo;
class TStringGrid;
class TProgressBar;
class TSaveDialog;
class TMainMenu;
class TMenuItem;
class TResizeKit;
} // namespace vcl

// The handlers have the parameter lists of VCL events, so a changed signature must also be changed
// wherever that handler is assigned.
class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // The control pointers start null and are usable only once the controls have been created, so
    // code that can run early in construction must not assume they are set.
    vcl::TLabel* Lheading = nullptr;
    vcl::TLabel* Ltitle = nullptr;
    vcl::TComboBox* CBkoumoku = nullptr;
    vcl::TPanel* Pexp = nullptr;
    vcl::TLabel* Lexp = nullptr;
    vcl::TStringGrid* SGdata = nullptr;
    vcl::TListBox* LBsekisan = nullptr;
    vcl::TListBox* LBsiki = nullptr;
    vcl::TPanel* PexpMise = nullptr;
    vcl::TLabel* Lhint = nullptr;       // セルをクリックして、直接入力して下さい。
    vcl::TLabel* Lkumiwarn = nullptr;   // the class-number warning
    vcl::TLabel* Lkumiexp = nullptr;    // the class-name explanation
    vcl::TLabel* Lkumifile = nullptr;   // クラス名ファイルが存在します。
    vcl::TButton* BdelClass = nullptr;
    vcl::TButton* Bsave = nullptr;
    vcl::TButton* Bcan = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TLabel* Lchkobetu = nullptr;
    vcl::TLabel* Lhaita = nullptr;
    vcl::TLabel* Lidhttp = nullptr;     // the web mark
    vcl::TLabel* Lsyspath = nullptr;    // hidden: the data root at start

    // ---- the region list
    vcl::TButton* Bloadserver = nullptr;
    vcl::TButton* Bloadlocal = nullptr;
    vcl::TButton* Bsaveserver = nullptr;
    vcl::TLabel* Ltiikihint1 = nullptr;
    vcl::TLabel* Ltiikihint2 = nullptr;
    vcl::TLabel* Ltiikiexp = nullptr;
    vcl::TLabel* Ltiikimode = nullptr;

    // ---- the catalogue check
    vcl::TPanel* Pchkobetu = nullptr;
    vcl::TStringGrid* SGchkobetu = nullptr;
    vcl::TLabel* Lchall = nullptr;
    vcl::TLabel* Lchtag = nullptr;
    vcl::TLabel* Lchnotag = nullptr;
    vcl::TLabel* Lchcode = nullptr;
    vcl::TLabel* Lchnocode = nullptr;
    vcl::TLabel* Lcherr = nullptr;
    vcl::TComboBox* CBchnotag = nullptr;
    vcl::TComboBox* CBchnocode = nullptr;
    vcl::TComboBox* CBcherr = nullptr;
    vcl::TButton* Bchsavenotag = nullptr;
    vcl::TButton* Bchsavenocode = nullptr;
    vcl::TButton* Bchsaveerr = nullptr;
    vcl::TLabel* Lchclose = nullptr;
    vcl::TProgressBar* PBcheck = nullptr;
    vcl::TSaveDialog* SDnumbers = nullptr;

    // ---- the change history
    vcl::TPanel* Pkousinrireki = nullptr;
    vcl::TMemo* Mkousin = nullptr;
    vcl::TLabel* Lkousinclose = nullptr;

    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // メニュー
    vcl::TMenuItem* N2 = nullptr;  // このメニューを終了する
    vcl::TMenuItem* N3 = nullptr;  // ウィンドウ
    vcl::TMenuItem* N4 = nullptr;  // オリジナルに戻す
    vcl::TMenuItem* N6 = nullptr;  // 終了時の状態を保存
    vcl::TMenuItem* N8 = nullptr;  // このメニューの更新情報
    vcl::TMenuItem* N9 = nullptr;  // ヘルプ
    vcl::TMenuItem* N5 = nullptr;  // このメニューのマニュアルを参照
    vcl::TMenuItem* N21 = nullptr; // このメニューの最新版をダウンロードする
    vcl::TMenuItem* N7 = nullptr;  // バージョン情報
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    // The answer goes back through canClose: in the VCL, setting it to false keeps the window
    // open.
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    // In the VCL, setting handled to true stops further processing of the gesture.
    void FormGesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);
    void FormClick(vcl::TObject* sender);
    void CBkoumokuClick(vcl::TObject* sender);
    void CBkoumokuChange(vcl::TObject* sender);
    void SGdataClick(vcl::TObject* sender);
    // key is passed by reference so that the handler can replace the character, or set it to zero
    // to swallow it before the grid's editor sees it.
    void SGdataKeyPress(vcl::TObject* sender, char16_t& key);
    // The VCL grid raises this as the cell's text is edited, so value may be a half-typed entry
    // and not a finished one.
    void SGdataSetEditText(vcl::TObject* sender, int col, int row, const UnicodeString& value);
    void LBsekisanClick(vcl::TObject* sender);
    void BsaveClick(vcl::TObject* sender);
    void BcanClick(vcl::TObject* sender);
    void BdelClassClick(vcl::TObject* sender);
    void BloadserverClick(vcl::TObject* sender);
    void BloadlocalClick(vcl::TObject* sender);
    void BsaveserverClick(vcl::TObject* sender);
    void LchkobetuClick(vcl::TObject* sender);
    void BchsavenotagClick(vcl::TObject* sender);
    // Press, move and release are one sequence, so what the press records must last until the
    // release; that is why the drag state is a member and not a local.
    void PchkobetuMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PchkobetuMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void PchkobetuMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);
    void N4Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void N8Click(vcl::TObject* sender);
    void N5Click(vcl::TObject* sender);
    void N21Click(vcl::TObject* sender);
    void N7Click(vcl::TObject* sender);

    // For the tests: the open list, whether it changed, the window state.
    int Kind() const { return m_kind; }
    bool Changed() const { return m_changed; }
    const sx::MasterListEditor& Editor() const { return m_editor; }
    // The form keeps ownership, so the pointer must not be deleted or kept beyond the form, and it
    // is null until a placement has been made.
    const sx::WindowPlacement* Placement() const { return m_placement.get(); }
    double ScaleX() const { return m_scaleX; }

private:
    void BuildMenu();
    void BuildList();
    void BuildRegion();
    void BuildCheck();
    void BuildHistory();

    // Returns a separate copy, so changes made to it, such as the shop rows that Save normalises,
    // reach the screen only when they are put back into the grid. The editor reads rows 1 to
    // kMasterRows without a bounds check, so the copy needs kMasterRows + 1 rows.
    sx::MasterCells GridCells() const;
    void PutGridCells(const sx::MasterCells& cells);
    void SetUpMasterGrid(int kind);
    int ReadCollectionMaster(int kind);
    int WriteCollectionMaster();
    void OpenRegionList();
    void ShowKind(int kind);
    void HideKindExtras();
    void BackToNoKind();
    void ShowFirstFreeRow();
    void ApplyGridScale();
    void MarkChanged();
    void SaveWindowState(int force);
    sx::WindowRect Rect() const;
    void SetRect(const sx::WindowRect& rect);

    // Remembers the lines as read, which lets unedited rows be written back as they were. Any lock
    // it holds goes with it when the form is destroyed.
    sx::MasterListEditor m_editor;
    // Starts at 0, outside the editor's range of 1 to 9, so a fresh window refers to no list.
    int m_kind = 0;
    bool m_oneList = false;
    bool m_changed = false;
    bool m_closed = false;
    int m_lastResult = 0;
    int m_regionTop = 0; // after a group copy: the row activation makes current
    sx::WebEnv m_web;
    sx::CollectionCheckResult m_check;
    sx::PanelDrag m_drag;
    // Null until created, so every use before that needs a check.
    std::unique_ptr<sx::WindowPlacement> m_placement;
    int m_designWidth = 0;
    int m_designHeight = 0;
    // Both scales start at 0, which is no usable factor: do not multiply or divide by them before
    // they have been set.
    double m_scaleX = 0;
    double m_scaleY = 0;
};

// Only declared here; one source file must define it, and it is usable only while it points to a
// living form.
extern TMainForm* MainForm;
