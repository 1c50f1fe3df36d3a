#pragma once
// The circulation desk's main window: the lending, return and (hidden)
// reservation pages, the header with today and the due date, the counters,
// the foot with the school and the barcode modes, the whole main menu, and
// the floating panels that lie hidden over the pages.
//
// The window is thin: the flow and the recording are sx::desk::CounterDesk's;
// a handler copies the scan fields and list ticks into Desk().view, calls the
// flow, and shows Desk().view again (ShowFlow).
//
// Seams for the units that build the rest of the window (each is public):
//
// (a) Extensions. A unit of this folder registers a builder at namespace scope:
//         namespace { const bool attached = RegisterCounterFormExtension(20, AttachSidePanels); }
//     with `void AttachSidePanels(TMainForm& form)`. Every registered builder
//     runs, by ascending order number, at the end of TMainForm's constructor,
//     after all controls below exist and the window's own handlers are bound
//     and before FormCreate. A builder fills the empty panels (Pacount,
//     Pkasienv, Pbarcodeformat, Puskensaku, Pusertouroku, Prireki, Pcal,
//     Pbooktouroku), binds the menu items this window leaves unbound (see the
//     menu below), and may add to the event lists (c). Every object of this
//     folder is linked into the program and the form tests whole, so a unit
//     needs nothing but this registration.
//
// (b) Registration of a book without a catalogue record.
//         std::function<void(const UnicodeString& accessionText, int page)> OnUnregisteredBook;
//     runs when such a book is scanned (page 1 lending, 2 return), with the
//     pending timer already stopped. After the registration the panel calls
//         void MakeRegisteredLoanPending(int n, UnicodeStringView title, UnicodeStringView classText, int classCode);
//         void ReturnRegisteredBook(int n, UnicodeStringView title, UnicodeStringView classText, int classCode);
//     for the lending and the return page, and on a cancel
//         void ResumeAfterPanel();   // empties and focuses the page's book field, restarts the timer
//         void CancelRegistrationPanel(); // the same without the timer
//     StartPendingTimer(), StopPendingTimer(), CurrentPage(), ProcessState(),
//     BookFieldOf(page) and Desk() (the working values) are there too.
//
// (c) Event lists the extensions add to:
//         OnNewUser              the new-user panel for a user of state 7 to 9; the pages are
//                                disabled until it sets Desk().view.pageControlEnabled again;
//                                unset: Pusertouroku is shown
//         settingsReadHandlers   after FormCreate has read the settings (fill panel labels)
//         firstActivationHandlers at the first activation, after the window's own steps
//         LendingRulesReread()   call after the lending settings program re-read the rules
//         startUpSteps           the start-up's list loaders (shop list, affiliations,
//                                name variants); all three are preset, the shop list
//                                into ShopEntries()/ShopTerms() for the registration panel
#include <functional>
#include <memory>
#include <vector>
#include "common/MenuLogin.h"
#include "common/WindowPlacement.h"
#include "common/forms/MainFormMenus.h"
#include "catalogue/CollectionDefaults.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "lending/LendingRecount.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TButton;
class TPanel;
class TListBox;
class TCheckListBox;
class TStatusBar;
class TTimer;
class TPageControl;
class TTabSheet;
class TMainMenu;
class TMenuItem;
class TCCalendar;
} // namespace vcl

class TMainForm;

using CounterFormExtension = std::function<void(TMainForm& form)>;
// Registers a builder run at the end of every TMainForm's construction;
// lower orders first. Returns true (for a namespace-scope initialiser).
bool RegisterCounterFormExtension(int order, CounterFormExtension extension);

inline constexpr const char16_t* kCounterCaption = u"ShelvixV4.1  簡単カウンター";

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // ---- header
    vcl::TLabel* Ltmonth = nullptr; // today
    vcl::TLabel* Ltday = nullptr;
    vcl::TLabel* Ltweek = nullptr;
    vcl::TLabel* Lhyear = nullptr; // due date
    vcl::TLabel* Lhmonth = nullptr;
    vcl::TLabel* Lhday = nullptr;
    vcl::TLabel* Lhweek = nullptr;
    vcl::TLabel* Ltokubetu = nullptr;  // special period of today, hidden when none
    vcl::TLabel* Ltimer = nullptr;     // spinner and ticks left
    vcl::TLabel* Lhaita = nullptr;     // lock mode
    vcl::TLabel* Lhaitawait = nullptr; // "＊" while a lock is awaited
    vcl::TLabel* LopacOK = nullptr;
    vcl::TLabel* LmitourokuOK = nullptr;
    vcl::TLabel* Lidhttp = nullptr;

    // ---- counters
    vcl::TLabel* Lckasinum = nullptr;   // items on loan
    vcl::TLabel* Ltkasinum = nullptr;   // loans today
    vcl::TLabel* Lcyoyakunum = nullptr; // reservations
    vcl::TLabel* Lcyoyakunin = nullptr; // reserving persons
    vcl::TLabel* Lchkasinum = nullptr;  // the recount link

    // ---- pages
    vcl::TPageControl* PCcounter = nullptr;
    vcl::TTabSheet* TSkasi = nullptr;   // "貸出"
    vcl::TTabSheet* TShen = nullptr;    // "返却"
    vcl::TTabSheet* TSyoyaku = nullptr; // "予約", tab hidden

    // lending page
    vcl::TLabel* Lkasiusercap = nullptr;
    vcl::TEdit* Ekasiuserbar = nullptr;
    vcl::TLabel* Lkasiuserinfo = nullptr;
    vcl::TLabel* Luszancap = nullptr;
    vcl::TLabel* Luszan = nullptr;
    vcl::TLabel* Lkasisiryoucap = nullptr;
    vcl::TEdit* Ekasisiryoubar = nullptr;
    vcl::TLabel* Lkasisiryouinfo = nullptr;
    vcl::TPanel* Pkasiover = nullptr; // "貸出限度です！"
    vcl::TButton* Bkasisyori = nullptr;
    vcl::TCheckListBox* CLBkasisiryou = nullptr;
    vcl::TButton* Bremovekasisiryou = nullptr;
    vcl::TButton* Bkasiallcheck = nullptr;
    vcl::TLabel* Lnoyoyaku = nullptr; // the desk takes no reservations

    // return page
    vcl::TLabel* Lhensiryoucap = nullptr;
    vcl::TEdit* Ehensiryoubar = nullptr;
    vcl::TLabel* Lhenuserinfo = nullptr;
    vcl::TButton* Bhensyori = nullptr;
    vcl::TCheckListBox* CLBhensiryou = nullptr;
    vcl::TButton* Bremovehensiryou = nullptr;
    vcl::TButton* Bhenallcheck = nullptr;

    // reservation page
    vcl::TEdit* Eyoyakuuserbar = nullptr;
    vcl::TEdit* Eyoyakusiryoubar = nullptr;

    // ---- foot
    vcl::TLabel* Lschoolnum = nullptr;
    vcl::TLabel* Lschoolname = nullptr;
    vcl::TLabel* LbkbarMode = nullptr;
    vcl::TLabel* LusbarMode = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;

    // ---- hidden state
    vcl::TLabel* Lsyspath = nullptr;
    vcl::TLabel* Lkasidate = nullptr;
    vcl::TLabel* Lkk0fnm = nullptr;
    vcl::TLabel* Lkk1fnm = nullptr;
    vcl::TLabel* Lkk2fnm = nullptr;
    vcl::TLabel* Lkk3fnm = nullptr;
    vcl::TLabel* Lkk4fnm = nullptr;
    vcl::TLabel* Lkk5fnm = nullptr;
    vcl::TLabel* Lkk6fnm = nullptr;
    vcl::TCCalendar* CALdate = nullptr; // Monday first
    vcl::TTimer* Tchecker = nullptr;    // 200 ms pending timer

    // ---- floating panels, hidden, filled by the extensions
    vcl::TPanel* Pacount = nullptr;        // menu login
    vcl::TPanel* Pkasienv = nullptr;       // lending settings
    vcl::TPanel* Pbarcodeformat = nullptr; // barcode format
    vcl::TPanel* Puskensaku = nullptr;     // user search
    vcl::TPanel* Pusertouroku = nullptr;   // new user
    vcl::TPanel* Prireki = nullptr;        // day history
    vcl::TPanel* Pcal = nullptr;           // calendar
    vcl::TPanel* Pbooktouroku = nullptr;   // registration of a book

    // ---- main menu. Bound here: N3, N10, N11, N12, f41, N14, N16, N5, N21, N7.
    // The others are left to the extensions.
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;               // "メニュー"
    vcl::TMenuItem* N13 = nullptr;              // "カウンターの環境設定"
    vcl::TMenuItem* N15 = nullptr;              // "個別館書誌"
    vcl::TMenuItem* N8 = nullptr;               // "バーコードの桁数"
    vcl::TMenuItem* N35 = nullptr;              // "生徒の組表示"
    vcl::TMenuItem* N36 = nullptr;              //   "そのまま表示（組番号＋クラス名）"
    vcl::TMenuItem* N37 = nullptr;              //   "クラス名のみを表示"
    vcl::TMenuItem* N38 = nullptr;              //   "組番号のみを表示"
    vcl::TMenuItem* N39 = nullptr;              //   separator
    vcl::TMenuItem* N40 = nullptr;              //   "設定を保存"
    sx::forms::ClassDisplayItems classDisplay;  // N35 to N40, bound where they are built
    vcl::TMenuItem* N23 = nullptr;              // "貸出返却処理の履歴"
    vcl::TMenuItem* N22 = nullptr;              // "貸出予約状況の検査"
    vcl::TMenuItem* N33 = nullptr;              // "･書誌検索"
    vcl::TMenuItem* N17 = nullptr;              // "・簡単貸出状況"
    vcl::TMenuItem* N18 = nullptr;              // "・簡単利用者管理"
    vcl::TMenuItem* N20 = nullptr;              // "・バーコード印刷"
    vcl::TMenuItem* N3 = nullptr;               // "このメニューを終了する"
    vcl::TMenuItem* N10 = nullptr;              // "貸出&･f1" F1
    vcl::TMenuItem* N11 = nullptr;              // "返却&･f2" F2
    vcl::TMenuItem* N12 = nullptr;              // "予約&･f3" F3, hidden
    vcl::TMenuItem* f41 = nullptr;              // "予約確認&・f4" F4, hidden
    vcl::TMenuItem* N14 = nullptr;              // "処理確定&･f5" F5, shown while something waits
    vcl::TMenuItem* N31 = nullptr;              // "利用者検索&･f6" F6
    vcl::TMenuItem* N2 = nullptr;               // "ヘルプ"
    vcl::TMenuItem* N5 = nullptr;               // "このメニューのマニュアルを参照"
    vcl::TMenuItem* N21 = nullptr;              // "このメニューの最新版をダウンロード"
    vcl::TMenuItem* N24 = nullptr;              // "このメニューの印刷マクロをダウンロード"
    vcl::TMenuItem* N25 = nullptr;              // "起動時のウィンドウ表示"
    vcl::TMenuItem* N26 = nullptr;              //   "オリジナルに戻す"
    vcl::TMenuItem* N27 = nullptr;              //   "終了時の状態を保存"
    vcl::TMenuItem* detanobakkuappu1 = nullptr; // "Shelvixデータのバックアップ"
    vcl::TMenuItem* N7 = nullptr;               // "バージョン情報"
    vcl::TMenuItem* N16 = nullptr;              // "処理終了&･f8" F8

    // ---- handlers
    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void EkasiuserbarKeyPress(vcl::TObject* sender, char16_t& key);
    void EkasisiryoubarKeyPress(vcl::TObject* sender, char16_t& key);
    void EhensiryoubarKeyPress(vcl::TObject* sender, char16_t& key);
    void EyoyakuuserbarKeyPress(vcl::TObject* sender, char16_t& key);
    void EyoyakusiryoubarKeyPress(vcl::TObject* sender, char16_t& key);
    void BkasisyoriClick(vcl::TObject* sender);
    void BhensyoriClick(vcl::TObject* sender);
    void N14Click(vcl::TObject* sender);
    void N16Click(vcl::TObject* sender);
    void TcheckerTimer(vcl::TObject* sender);
    void PCcounterChange(vcl::TObject* sender);
    void BremovekasisiryouClick(vcl::TObject* sender);
    void BremovehensiryouClick(vcl::TObject* sender);
    void BkasiallcheckClick(vcl::TObject* sender);
    void BhenallcheckClick(vcl::TObject* sender);
    void LchkasinumClick(vcl::TObject* sender);

    // ---- seams (see the head of this file)
    std::function<void(const UnicodeString& accessionText, int page)> OnUnregisteredBook;
    std::function<void(const sx::desk::NewUserRequest& request)> OnNewUser;
    std::vector<std::function<void()>> settingsReadHandlers;
    std::vector<std::function<void()>> firstActivationHandlers;
    sx::desk::CounterStartUpSteps startUpSteps;

    void MakeRegisteredLoanPending(int n, UnicodeStringView title, UnicodeStringView classText, int classCode);
    void ReturnRegisteredBook(int n, UnicodeStringView title, UnicodeStringView classText, int classCode);
    void ResumeAfterPanel();
    void CancelRegistrationPanel();
    void StartPendingTimer();
    void StopPendingTimer();
    int CurrentPage() const { return m_desk.currentPage; }
    int ProcessState() const { return m_desk.processState; }
    vcl::TEdit* BookFieldOf(int page) const;
    // Shows the lending rules and the desk terminal settings as read (the timer, the special period).
    void LendingRulesReread();

    sx::desk::CounterDesk& Desk() { return m_desk; }
    const sx::desk::CounterDesk& Desk() const { return m_desk; }
    sx::MenuLogin& Login() { return m_login; }
    sx::WindowPlacement& Placement() { return *m_placement; }
    const sx::ScreenLimits& Screen() const { return m_screen; }
    bool FirstActivationDone() const { return m_firstActivationDone; }
    // The value at offset 8 of the catalogue base record as read at start; 999 unread or created.
    int CatalogueBaseValue() const { return m_catalogueBase; }
    // The shop list as the start-up read it ("0:書店未設定" first); the terms run beside the entries.
    // The shop list read at start, shared with the registration panel.
    const std::vector<UnicodeString>& ShopEntries() const { return sx::DeskShopList().entries; }
    const std::vector<sx::ShopTerms>& ShopTerms() const { return sx::DeskShopList().terms; }

    // Shows the flow's state in the controls.
    void ShowFlow();
    // Shows the counters the lending routines left (DeskLending().shown).
    void ShowCounters();
    // The status bar: the hint under the mouse, else what became of a return that waited.
    void ShowStatusLine();

private:
    void BuildHeader();
    void BuildPages();
    void BuildFoot();
    void BuildHidden();
    void BuildPanels();
    void BuildMenu();
    void BindHandlers();
    void TakeFields();
    void ShowStartSettings();
    void ShowPageOnly(int page);

    sx::desk::CounterDesk m_desk;
    sx::MenuLogin m_login;
    sx::ScreenLimits m_screen;
    std::unique_ptr<sx::WindowPlacement> m_placement;
    bool m_firstActivationDone = false;
    bool m_closed = false;
    bool m_showing = false;
    // The desk's boxes open now: the timer tries nothing under one, where a
    // box of its own would stand on it (its ticks do not count meanwhile).
    int m_boxesOpen = 0;
    // The close after a termination signal runs: its notices go to the day log.
    bool m_unattendedClose = false;
    std::function<int(UnicodeStringView, UnicodeStringView, int)> m_boxesBelow;
    int m_catalogueBase = 999;
    sx::lending::CountMend m_startMend; // what the first activation's recount mends
};

extern TMainForm* MainForm;
