#pragma once
// The user register's main window: the folder and entry-year choice, the
// shown user list and its order, the single-user editor panel, the
// explanation, barcode-mode and update-history panels, the menu commands,
// the window state and the gestures.
//
// For the other forms of the program:
// - RegisterEnv() (users/RegisterStartUp.h) holds the settings read at start
//   and the current choice (listed folder, folder kind, list kind and sort key,
//   the one window-state switch).
// - LBtourokuuser->Items() is the shown user list (UserListRow texts in the
//   shown order); CBnnendo->Text() the entry-year box's text.
// - OpenUserRow(position) opens a row of the shown list in the editor as a
//   click on it does; ResetUserEditor() empties the editor; EditedRow() /
//   SetEditedRow() are the edited row (the tag of Badd).
// - OnShowUserList is the seam of "一覧を表示" (Bitiran) and "利用者一覧を
//   表示" (N13), told which of the two asked (byMenu): the list dialog's unit
//   sets it (from its own file, when the dialog is created) to open itself;
//   unset, the commands do nothing.
// - OnListedAgain runs after the folder is listed again (a save, a bulk
//   update calls RelistFolder()).
#include <functional>
#include <memory>
#include <vector>
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TButton;
class TCheckBox;
class TComboBox;
class TImage;
class TListBox;
class TMainMenu;
class TMemo;
class TMenuItem;
class TPanel;
class TRadioButton;
class TResizeKit;
class TSaveDialog;
class TStatusBar;
} // namespace vcl

namespace sx {
class WindowPlacement;
}

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // Panel 1: folders.
    vcl::TPanel* Panel1 = nullptr;
    vcl::TListBox* LBtouroku = nullptr;
    vcl::TComboBox* CBnnendo = nullptr;
    vcl::TButton* Bnewuser = nullptr;
    vcl::TImage* Image1 = nullptr;

    // Panel 2: the shown user list and the editor.
    vcl::TPanel* Panel2 = nullptr;
    vcl::TLabel* Lheading = nullptr;
    vcl::TListBox* LBtourokuuser = nullptr;
    vcl::TLabel* Ltourokunum = nullptr;
    vcl::TPanel* PsoerS = nullptr;
    vcl::TRadioButton* RBsortSid = nullptr;
    vcl::TRadioButton* RBsortSgr = nullptr;
    vcl::TRadioButton* RBsortDnm = nullptr;
    vcl::TPanel* PsortT = nullptr;
    vcl::TRadioButton* RBsortTid = nullptr;
    vcl::TRadioButton* RBsortTsz = nullptr;
    vcl::TRadioButton* RBsortTnm = nullptr;
    vcl::TButton* Bitiran = nullptr;
    vcl::TImage* Image3 = nullptr;

    vcl::TPanel* Pinput = nullptr;
    vcl::TComboBox* CBgakunen = nullptr;
    vcl::TEdit* Ekumi = nullptr;
    vcl::TEdit* Eseki = nullptr;
    vcl::TEdit* Ename = nullptr;
    vcl::TEdit* Eid = nullptr;
    vcl::TComboBox* CBstate = nullptr;
    vcl::TCheckBox* CBrenzoku = nullptr;
    vcl::TButton* Badd = nullptr;
    vcl::TButton* Bcan = nullptr;
    vcl::TPanel* Psyoku = nullptr;
    vcl::TComboBox* CBsyozoku = nullptr;
    vcl::TPanel* Pclass = nullptr;
    vcl::TComboBox* CBclname = nullptr;
    vcl::TButton* Bsetclass = nullptr;
    vcl::TLabel* LseitoS = nullptr;
    vcl::TComboBox* CBseitoS = nullptr;

    // Frame and hidden state.
    vcl::TLabel* Lhaita = nullptr;
    vcl::TLabel* Lhaitawait = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TLabel* Lfilepath = nullptr; // the listed folder path; tag the folder kind
    vcl::TLabel* Lfdname = nullptr;   // the listed folder name
    vcl::TLabel* Lfilename = nullptr; // the editor's target file
    vcl::TSaveDialog* SDfile = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    // Floating panels.
    vcl::TPanel* Psetumei = nullptr;
    vcl::TLabel* Lusbarmode1 = nullptr; // the user barcode mode in the explanation
    vcl::TButton* Bcloseexp = nullptr;
    vcl::TCheckBox* CBexpnoagain = nullptr;
    vcl::TPanel* Pusbarmode = nullptr;
    vcl::TLabel* Lusbarmode2 = nullptr;
    vcl::TLabel* Lpbmode = nullptr;
    vcl::TPanel* Pkousinrireki = nullptr;
    vcl::TMemo* Mkousinrireki = nullptr;
    vcl::TLabel* LclosePrireki = nullptr;

    // Menu.
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;  // メニュー
    vcl::TMenuItem* N2 = nullptr;  // このメニューを終了する
    vcl::TMenuItem* N3 = nullptr;  // ファイルを利用して登録
    vcl::TMenuItem* N9 = nullptr;  // ファイルを利用して更新
    vcl::TMenuItem* N13 = nullptr; // 利用者一覧を表示
    vcl::TMenuItem* N4 = nullptr;  // ヘルプ
    vcl::TMenuItem* N5 = nullptr;  // このメニューについて
    vcl::TMenuItem* N6 = nullptr;  // このメニューのマニュアルを参照
    vcl::TMenuItem* N10 = nullptr; // 利用者バーコードについて
    vcl::TMenuItem* N11 = nullptr; // 起動時のウィンドウ表示
    vcl::TMenuItem* N14 = nullptr; // オリジナルに戻す
    vcl::TMenuItem* N15 = nullptr; // 終了時の状態を保存
    vcl::TMenuItem* N17 = nullptr; // このメニューの最新版をダウンロードする
    vcl::TMenuItem* N19 = nullptr; // 現在のバーコードモード
    vcl::TMenuItem* N16 = nullptr; // このメニューの更新情報
    vcl::TMenuItem* N8 = nullptr;  // バージョン情報

    // The seam of the registered-user list (Bitiran, N13); see above.
    std::function<void(bool byMenu)> OnShowUserList;
    // Runs after every new listing of the folder.
    std::function<void()> OnListedAgain;

    // Start-up, activation, close.
    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    // Folder, year, list, order.
    void LBtourokuClick(vcl::TObject* sender);
    void CBnnendoClick(vcl::TObject* sender);
    void CBnnendoKeyPress(vcl::TObject* sender, char16_t& key);
    int SelectEntryYear(UnicodeStringView text);
    void LBtourokuuserClick(vcl::TObject* sender);
    void BitiranClick(vcl::TObject* sender);
    void SortClick(int folderKind, int order);

    // The editor.
    void BnewuserClick(vcl::TObject* sender);
    void BaddClick(vcl::TObject* sender);
    void BcanClick(vcl::TObject* sender);
    void EkumiExit(vcl::TObject* sender);
    void CBclnameClick(vcl::TObject* sender);
    void EidChange(vcl::TObject* sender);
    void BsetclassClick(vcl::TObject* sender);

    // Panels, menu, status bar.
    void CBexpnoagainClick(vcl::TObject* sender);
    void BcloseexpClick(vcl::TObject* sender);
    void N2Click(vcl::TObject* sender);
    void N3Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void N13Click(vcl::TObject* sender);
    void N5Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void N14Click(vcl::TObject* sender);
    void N15Click(vcl::TObject* sender);
    void N17Click(vcl::TObject* sender);
    void N8Click(vcl::TObject* sender);
    void Gesture(vcl::TObject* sender, int gestureId, bool onFolderPanel);

    // For the other forms of the program.
    // Opens row `position` of the shown list as its click does: 0, or -1
    // (the load's message shown, edited row -1).
    int OpenUserRow(int position);
    // Loads a UserListRow into the editor (the caller sets the edited row first).
    int LoadUserIntoEditor(UnicodeStringView row);
    void ResetUserEditor();
    int FillGradeHistory(UnicodeStringView userNumber);
    // Lists the chosen folder again in the remembered order.
    void RelistFolder();
    int EditedRow() const;
    void SetEditedRow(int row);
    // The reader's window-state switch applied to this window now.
    sx::WindowPlacement& Placement();

private:
    void BuildPanel1();
    void BuildPanel2();
    void BuildEditor();
    void BuildFloatingPanels();
    void BuildMenu();
    void BuildHidden();
    void ClearChoice();
    void ClearEditorEntries();
    void EnableFolderCommands();
    void ShowSortPanel(bool staff);
    int SortOrderOf(bool staff) const;
    void ShowUsers(const std::vector<UnicodeString>& rows);
    void ContinueWithNextUser(bool wasNew, UnicodeStringView savedSeat);
    void HandOver(UnicodeStringView message, UnicodeStringView place, UnicodeStringView argument);
    void AfterOverlay(int result);
    void ApplyPlacementNow();

    std::unique_ptr<sx::WindowPlacement> m_placement;
    std::vector<UnicodeString> m_listedRows; // the last listing, in serial order
    UnicodeString m_loadedNumber;            // the number of the user loaded, empty for a new one
    bool m_classListFlag = false;            // the class-name list has entries
    bool m_starting = false;
    int m_designWidth = 0, m_designHeight = 0;
    bool m_closed = false;
};

extern TMainForm* MainForm;
