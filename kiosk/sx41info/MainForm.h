#pragma once
// The kiosk's main window: the search page with its on-screen keys and hit
// list, the new-books page and the lending page over it, the idle return to
// the start page and the hidden administrator controls.
#include <vector>
#include "common/MenuLogin.h"
#include "kiosk/KeywordSearch.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/KioskScan.h"
#include "kiosk/KioskSelfLending.h"
#include "kiosk/NewBooks.h"
#include "kiosk/WindowStates.h"
#include "kiosk/PageTexts.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TButton;
class TBitBtn;
class TListBox;
class TMemo;
class TPanel;
class TStatusBar;
class TStringGrid;
class TTimer;
} // namespace vcl

inline constexpr const char16_t* kKioskCaption = u"ShelvixV4.1  インフォメーション";
inline constexpr const char16_t* kMypageWriteProtected =
    u"Shelvixデータドライブが書き込み禁止の為\nマイページを利用することはできません！";

class TMainForm : public vcl::TForm {
public:
    enum Page { PageSearch = 0, PageNewBooks = 1, PageLending = 2 };

    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // Corners and frame.
    vcl::TLabel* Lenv = nullptr;
    vcl::TLabel* LkanriCHAR = nullptr;
    vcl::TLabel* Lterm = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TPanel* Pclose = nullptr;
    vcl::TLabel* Lver = nullptr;
    vcl::TLabel* Lupdate = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TPanel* Pacount = nullptr; // the staff login the administrator switch asks for
    vcl::TEdit* Euser = nullptr;
    vcl::TEdit* Epass = nullptr;

    // The search page.
    vcl::TPanel* Ptop = nullptr;
    vcl::TLabel* Lken01 = nullptr;
    vcl::TLabel* Lken02 = nullptr;
    vcl::TLabel* Lken03 = nullptr;
    vcl::TLabel* Lken04 = nullptr;
    vcl::TPanel* Pkeybtn = nullptr;
    vcl::TLabel* Lkey0 = nullptr;
    vcl::TEdit* Ekey0 = nullptr;
    vcl::TLabel* Lkeyinput = nullptr;
    vcl::TEdit* Ekey1 = nullptr;
    vcl::TEdit* Ekey2 = nullptr;
    vcl::TEdit* Ekey3 = nullptr;
    vcl::TLabel* Lkeyinagain = nullptr;
    vcl::TButton* Bimemode = nullptr;
    vcl::TLabel* Lkensakuexp2 = nullptr;
    vcl::TListBox* LBdata = nullptr;
    vcl::TLabel* Lhitnum = nullptr;
    vcl::TLabel* Lsatu = nullptr;
    vcl::TPanel* Pgrid = nullptr;
    vcl::TButton* Bkey = nullptr; // the hidden template of the keys
    vcl::TButton* Bdelall = nullptr;
    vcl::TButton* Bdelback = nullptr;
    vcl::TButton* Bspace = nullptr;
    vcl::TBitBtn* BBitiran = nullptr;
    vcl::TBitBtn* BBitiran2 = nullptr;
    vcl::TBitBtn* BBnew = nullptr;
    vcl::TBitBtn* BBkasi = nullptr;
    vcl::TBitBtn* BBmypage = nullptr;
    vcl::TBitBtn* BBsettei = nullptr;

    // The new-books page.
    vcl::TPanel* Pnew = nullptr;
    vcl::TLabel* Lnewtitle = nullptr;
    std::vector<vcl::TBitBtn*> classButtons; // BB00 .. BB09
    std::vector<vcl::TPanel*> shelfPanels;   // Pbetu1 .. Pbetu4
    std::vector<vcl::TBitBtn*> shelfButtons; // BBt00 .. BBt03
    vcl::TBitBtn* BBav = nullptr;
    std::vector<vcl::TLabel*> countLabels; // L00 .. L14, Tag the count
    std::vector<vcl::TLabel*> unitLabels;  // Lsatu0 .. Lsatu14
    vcl::TBitBtn* BBkensaku1 = nullptr;
    vcl::TBitBtn* BBkasi1 = nullptr;
    vcl::TBitBtn* BBmypage1 = nullptr;
    vcl::TBitBtn* BBsettei1 = nullptr;

    // The lending page.
    vcl::TPanel* Pkasi = nullptr;
    vcl::TEdit* Ebarcode = nullptr;
    std::vector<vcl::TLabel*> lendingLabels; // Lkasi01 .. Lkasi14 but 06
    vcl::TLabel* Ltoday = nullptr;
    vcl::TLabel* Lhenday = nullptr;
    vcl::TLabel* Lhendatemsg = nullptr;
    vcl::TLabel* LspinNum = nullptr;
    vcl::TLabel* Lckasinum = nullptr;
    vcl::TLabel* Ltkasinum = nullptr;
    vcl::TBitBtn* BBkensaku2 = nullptr;
    vcl::TBitBtn* BBnew2 = nullptr;
    vcl::TBitBtn* BBmypage2 = nullptr;
    vcl::TBitBtn* BBsettei2 = nullptr;
    vcl::TLabel* Lhonno = nullptr;
    vcl::TPanel* Puserinfo = nullptr; // shown while a pupil is chosen
    vcl::TLabel* Luserinfo = nullptr;
    vcl::TPanel* Pbookinfo = nullptr;
    vcl::TLabel* Lbookinfo = nullptr;
    vcl::TLabel* LspinS = nullptr;
    vcl::TButton* Btorikesi = nullptr;
    vcl::TPanel* Pkasimsg = nullptr; // loan done
    vcl::TPanel* Phenmsg = nullptr;  // return done
    vcl::TPanel* Perrmsg = nullptr;  // fault: call the teacher
    vcl::TLabel* Lkasierr = nullptr; // on it, the staff's line of a return not recorded

    // The My Page login panel: ID, account, password.
    vcl::TPanel* Pmypage = nullptr;
    vcl::TEdit* Emyid = nullptr;
    vcl::TEdit* Emyname = nullptr;
    vcl::TEdit* Emypass = nullptr;
    vcl::TButton* Bmypageok = nullptr;
    vcl::TButton* Bmypagecan = nullptr;

    // Hidden state.
    vcl::TLabel* Lsyspath = nullptr;
    vcl::TLabel* Lschoolnum = nullptr;
    vcl::TLabel* Lusername = nullptr;
    vcl::TLabel* LtitleN = nullptr;
    vcl::TLabel* Lkasidate = nullptr;
    vcl::TLabel* Lnbooknum = nullptr;
    vcl::TListBox* LBsintyaku = nullptr;
    vcl::TListBox* LBkari = nullptr;
    vcl::TStringGrid* SGgamen = nullptr;
    vcl::TMemo* Mbsyosi = nullptr;
    vcl::TMemo* Mlsyosi = nullptr;
    vcl::TTimer* Timerbase = nullptr;
    vcl::TTimer* Timersyori = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void TimerbaseTimer(vcl::TObject* sender);
    void LkanriCHARDblClick(vcl::TObject* sender);
    void BBsetteiClick(vcl::TObject* sender);
    void LtermDblClick(vcl::TObject* sender);
    void LverClick(vcl::TObject* sender);
    void LupdateClick(vcl::TObject* sender);
    void BkeyClick(vcl::TObject* sender);
    void BdelallClick(vcl::TObject* sender);
    void BdelbackClick(vcl::TObject* sender);
    void BspaceClick(vcl::TObject* sender);
    void Ekey0Change(vcl::TObject* sender);
    void Ekey1KeyPress(vcl::TObject* sender, char16_t& key);
    void Ekey2KeyPress(vcl::TObject* sender, char16_t& key);
    void Ekey3KeyPress(vcl::TObject* sender, char16_t& key);
    void LkeyinputClick(vcl::TObject* sender);
    void LkeyinagainClick(vcl::TObject* sender);
    void BimemodeClick(vcl::TObject* sender);
    void BBkensaku1Click(vcl::TObject* sender);
    void BBkensaku2Click(vcl::TObject* sender);
    void BBnewClick(vcl::TObject* sender);
    void BBkasiClick(vcl::TObject* sender);
    void BBmypageClick(vcl::TObject* sender);
    void BmypagecanClick(vcl::TObject* sender);
    void EmyidKeyPress(vcl::TObject* sender, char16_t& key);
    void EmynameKeyPress(vcl::TObject* sender, char16_t& key);
    void EmypassKeyPress(vcl::TObject* sender, char16_t& key);
    void BmypageokClick(vcl::TObject* sender);
    void EbarcodeKeyPress(vcl::TObject* sender, char16_t& key);
    void TimersyoriTimer(vcl::TObject* sender);
    void PkasimsgClick(vcl::TObject* sender);
    void EpassKeyPress(vcl::TObject* sender, char16_t& key);
    void BB00Click(vcl::TObject* sender);
    void BBitiran2Click(vcl::TObject* sender);
    void LBdataClick(vcl::TObject* sender);

    // The new-books file into the list and the count labels (start and after a rebuild).
    int ReadNewBooks();
    // 0, or -1 when there is no special-shelf list.
    int ReadSpecialShelves();
    const sx::kiosk::BarcodeModes& BarcodeModes() const { return m_barcodeModes; }
    const sx::kiosk::NewBooks& NewBookList() const { return m_newBooks; }

    // What the dialogs do to the idle return: stop it while they are up,
    // restart it when they close (not on the start page).
    void StopIdleTimer() { StopIdle(); }
    void RestartIdleAfterDialog();
    void ResetIdleCount() { m_idle = 0; }
    // The settings dialog edits the page settings in place.
    sx::kiosk::PageTexts& EditPageTexts() { return m_pageTexts; }
    void SetMypageOffered(bool offered);
    void SaveWindowPlacement(bool force);

    // The on-screen keys, made by the constructor, freed at close.
    const std::vector<vcl::TButton*>& ScreenKeys() const { return m_keys; }
    sx::kiosk::RunMode Mode() const { return m_mode; }
    int MenuNumber() const { return m_menu; }
    int CurrentPage() const { return m_page; }
    int StartPage() const { return m_pageTexts.settings.b1; }
    int IdleCount() const { return m_idle; }
    bool AdministratorControls() const { return m_admin; }
    bool MypageOffered() const { return m_mypage == 1; }
    const sx::kiosk::KioskSettings& Settings() const { return m_settings; }
    const sx::kiosk::PageTexts& PageTextTable() const { return m_pageTexts; }
    const sx::kiosk::HitList& Hits() const { return m_hits; }
    // The lending page's state: the tag of Timersyori and its ticks.
    int LendingTag() const { return m_tag; }
    int LendingTicks() const { return m_ticks; }
    const sx::kiosk::PupilValues& ChosenPupil() const { return m_chosen; }

private:
    void BuildFrame();
    void BuildSearchPage();
    void BuildKeys();
    void BuildNewBooksPage();
    void BuildLendingPage();
    void BuildHidden();
    bool StartUp();
    void ShowPage(int page);
    void ClearSearchPage();
    void StopIdle();
    void RunSearch(UnicodeStringView key);
    void RunNarrowing(UnicodeStringView keyword);
    void ShowHits();
    void FreeKeys();
    void ToggleAdministrator();
    void ShowLogin(bool show);
    int LimitOf(int page) const;
    int ChoiceOf(int page) const;
    // The lending page's steps.
    sx::kiosk::ScanSettings ScanSettingsNow() const;
    void ResetLendingPage();
    void ShowLendingFault();
    void ShowReturnNotRecorded(const UnicodeString& why);
    void StartTimersyori(int tag);
    void ShowHoldCount();
    void RestartLendingIdle();
    void ClearLendingPanels();
    void ChoosePupil(const UnicodeString& code);
    void LendBook(int n);
    void ReturnBook(int n);
    void ShowCountersAfterCommit();

    sx::kiosk::RunMode m_mode = sx::kiosk::RunMode::Normal;
    int m_menu = sx::kiosk::kKioskMenu;
    int m_page = PageSearch;
    int m_idle = 0;
    bool m_admin = false;
    int m_mypage = 0;
    bool m_uncStart = false;
    bool m_closed = false;
    sx::kiosk::KioskSettings m_settings;
    sx::kiosk::PageTexts m_pageTexts;
    sx::kiosk::HitList m_hits;
    sx::kiosk::NewBooks m_newBooks;
    sx::kiosk::BarcodeModes m_barcodeModes;
    bool m_activated = false;
    sx::kiosk::Placement m_own;
    sx::MenuLogin m_login;
    std::vector<vcl::TButton*> m_keys;
    sx::kiosk::PupilValues m_chosen;
    sx::kiosk::ScanInHand m_scan;
    int m_tag = 0;
    int m_ticks = 0;
};

extern TMainForm* MainForm;
