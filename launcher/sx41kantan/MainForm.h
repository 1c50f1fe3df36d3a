#pragma once
// The easy launch menu's main window: its design, the start-up, the
// activation and the close. The button grid, the login panel, the menu bar
// and the panels come with their own units and hang on the seams here.
#include <memory>
#include <vector>
#include "common/MenuLogin.h"
#include "launcher/ButtonAssignment.h"
#include "launcher/LauncherSettings.h"
#include "launcher/LauncherStartUp.h"
#include "launcher/MenuStart.h"
#include "launcher/MenuTable.h"
#include "vcl/Vcl.h"

class TLayoutEditPart;
class TTerminalPanelPart;
class TBackupPanelPart;

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // Header
    vcl::TLabel* Ltitle;      // "ShelvixV4.1"
    vcl::TLabel* Lrelver;     // the release label
    vcl::TLabel* Ltanmatu;    // this PC's terminal number
    vcl::TLabel* Lsetupdrive; // "セットアップドライブ　" and the data drive
    vcl::TLabel* Lsyspath;    // hidden: the start folder
    vcl::TLabel* Lkanrikidou; // hidden: the double-click label of the menu bar
    vcl::TBitBtn* BBclose;
    // The button area and its page labels; the assignment panel on its left.
    vcl::TPanel* Pflame;
    vcl::TPanel* PflameIner;
    vcl::TLabel* LmoveLeft;
    vcl::TLabel* LmoveRight;
    vcl::TLabel* LmoveLeft2;
    vcl::TLabel* LmoveRight2;
    vcl::TPanel* Ppage;
    vcl::TPanel* Pwarituke;
    vcl::TLabel* Lmenuexp;
    vcl::TBitBtn* BBmenu; // hidden template of the menu buttons
    // The login panel.
    vcl::TPanel* Pninsyou;
    vcl::TLabel* Lninsyoumsg;
    vcl::TEdit* Euser;
    vcl::TEdit* Epass;
    vcl::TLabel* Lnincl1;
    vcl::TLabel* Lnincl2;
    vcl::TLabel* Lninclose;
    // Footer
    vcl::TLabel* Lschool;
    vcl::TLabel* Lmenudupri;
    vcl::TLabel* Lhaita;
    vcl::TLabel* Lbkup;
    vcl::TLabel* Lmenumode;
    vcl::TLabel* Lninsyou;
    vcl::TBitBtn* BBclose2;
    vcl::TLabel* Lidhttp; // the maker-communication mark
    // The version panel (shown from the help menu).
    vcl::TPanel* Pversion;
    vcl::TLabel* Losversion2;

    // The menu bar, the version panel's lines and the support link (MenuBar.cpp).
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* Nmenu;       // "メニュー"
    vcl::TMenuItem* Ntanmatu;    // "スタートメニューの端末設定"
    vcl::TMenuItem* Npreset;     // "メニュー割付のプリセット選択"
    vcl::TMenuItem* Noption;     // "オプション"
    vcl::TMenuItem* N13;         // "*メッセージ"
    vcl::TMenuItem* N14;         // "*図書館ダイアリー"
    vcl::TMenuItem* N25;         // "*お知らせを表示"
    vcl::TMenuItem* N8;          // "このメニューを終了する"
    vcl::TMenuItem* N2;          // "*カテゴリーメニュー"
    vcl::TMenuItem* N3;          // "*目的からメニューを開く"
    vcl::TMenuItem* N4;          // "*ヘルプセンター"
    vcl::TMenuItem* Nhelp;       // "ヘルプ"
    vcl::TMenuItem* Win1;        // "このメニューのマニュアルを参照"
    vcl::TMenuItem* N9;          // "このメニューの最新版をダウンロードする"
    vcl::TMenuItem* N10;         // "バージョン情報"
    vcl::TMenuItem* WinV412;     // "ShelvixV4.1一括修正ファイルをダウンロード"
    vcl::TMenuItem* N21;         // "デスクトップにShelvix起動アイコンを作成する"
    vcl::TMenuItem* N6;          // "Shelvixを強制終了する"
    vcl::TLabel* Lsupport;       // the maker's support site
    void N13Click(vcl::TObject* sender);
    void N14Click(vcl::TObject* sender);
    void N2Click(vcl::TObject* sender);
    void N3Click(vcl::TObject* sender);
    void N4Click(vcl::TObject* sender);
    void N25Click(vcl::TObject* sender);
    void LkanrikidouDblClick(vcl::TObject* sender);
    void N8Click(vcl::TObject* sender);
    void Win1Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void N10Click(vcl::TObject* sender);
    void PversionClick(vcl::TObject* sender);
    void WinV412Click(vcl::TObject* sender);
    void N21Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void LsupportClick(vcl::TObject* sender);

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void BBcloseClick(vcl::TObject* sender);
    void BBmenuClick(vcl::TObject* sender);
    void BBmenuMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void BBmenuMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void BBmenuMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PflameInerMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void LmoveLeftClick(vcl::TObject* sender);
    void LmoveRightClick(vcl::TObject* sender);
    void EuserKeyPress(vcl::TObject* sender, char16_t& key);
    void EpassKeyPress(vcl::TObject* sender, char16_t& key);
    void LnincloseClick(vcl::TObject* sender);

    // The menu buttons in creation order.
    const std::vector<vcl::TBitBtn*>& MenuButtons() const { return m_buttons; }
    int Page() const { return m_page; }
    int LoginFailures() const { return m_failures; }
    // Test seam: the pixels of one step of the page scroll (2 by design).
    void SetScrollStep(int pixels) { m_scrollStep = pixels; }

    // The edit mode, the terminal panel and the backup panels, each a part of its own.
    TLayoutEditPart& LayoutEdit() { return *m_layoutEdit; }
    TTerminalPanelPart& TerminalPanel() { return *m_terminalPanel; }
    TBackupPanelPart& BackupPanel() { return *m_backupPanel; }

    const sx::launcher::LauncherState& State() const { return m_state; }
    const sx::launcher::MenuList& Menus() const { return m_menus; }
    bool Activated() const { return m_activated; }

private:
    friend class TLayoutEditPart;
    friend class TTerminalPanelPart;
    friend class TBackupPanelPart;

    void BuildHeader();
    void BuildButtonArea();
    void BuildFooter();
    void ShowSettings();
    // The login panel asks first at activation when the last level asked for is above 0.
    bool LoginAtActivation();
    void EnableMenus(bool enabled);
    void ReadAssignment();
    void CreateButtons();
    void ReadLoginFiles();
    void ShowLoginPanel();
    void HideLoginPanel();
    void LoginEnter(bool fromUser);
    void AfterLogin(int pending, bool fromUser);
    void ScrollInner(int distance);
    sx::launcher::MenuStartHooks StartHooks();
    // MenuBar.cpp
    void BuildMenuBar();
    void BuildVersionPanel();
    // What starts a program or changes a file waits for the login.
    void UpdateMenuBar();
    bool NewerBuildAtStart();

    sx::launcher::LauncherState m_state;
    sx::launcher::MenuList m_menus;
    bool m_activated = false;
    sx::launcher::AssignmentTable m_assignment;
    sx::launcher::PositionTable m_positions;
    sx::launcher::ButtonLayout m_layout;
    std::vector<vcl::TBitBtn*> m_buttons;
    int m_page = 1;
    int m_scrollStep = 2;
    sx::MenuLogin m_login;
    int m_currentLevel = 0; // the level of menu 1 after the start, then of the menu clicked last
    int m_failures = 0;
    bool m_toldLoginUnreadable = false; // the refusal at activation is shown once
    bool m_closeStepsDone = false;
    std::unique_ptr<TLayoutEditPart> m_layoutEdit;
    std::unique_ptr<TTerminalPanelPart> m_terminalPanel;
    std::unique_ptr<TBackupPanelPart> m_backupPanel;
};

extern TMainForm* MainForm;
