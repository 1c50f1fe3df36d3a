#pragma once
// The cataloguing window: accession-number entry, the bibliographic and the
// per-collection page controls, the registration commands, the floating
// panels (reference, terminal settings, barcode format, index settings, NDL
// candidates) and the look-up block. The catalogue store works on a plain
// copy of the controls (sx::CatalogueFields): FieldsFromControls before a
// store call, ControlsFromFields after it.
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "catalogue/CatalogueFields.h"
#include "cataloguing/KztouSettings.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TMemo;
class TButton;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TListBox;
class TPanel;
class TPageControl;
class TTabSheet;
class TStatusBar;
class TStringGrid;
class TUpDown;
class TImage;
class TMainMenu;
class TMenuItem;
class TControl;
} // namespace vcl

inline constexpr const char16_t* kKztouCaption = u"ShelvixV4.1  簡単書誌登録";

// What the look-up, code-list, price, default-set, class, book-symbol and
// reading units add to the window. Each member is inert while empty: the
// window then does what it would do when that unit found nothing to do. The
// units fill them in InstallKztouUnits (LookupUnits.h), which the window's
// constructor calls before its OnCreate runs.
struct KztouHooks {
    // Enter in Ejan, BjanenterClick, BndlagainClick (source 1): the ISBN
    // look-up. Unset: the look-up ends at once with nothing fetched, which
    // opens the registration commands and moves the focus to EbookN.
    std::function<void(int source)> isbnLookup;
    // BopaccanClick: cancel the look-up. Unset: as the unset look-up.
    std::function<void()> cancelLookup;
    // ResetRegistrationState: the look-up's working flags and texts and the
    // fetched record. Unset: nothing more to reset.
    std::function<void()> resetRegistrationState;
    // The ISBN the look-up found for the item on screen (the re-check key).
    // Unset: none.
    std::function<UnicodeString()> foundIsbn;
    // Start-up step 15: LoadShopList (its result; negative logs L8) and
    // LoadCodeList kinds 1 to 6. Unset: 0 and nothing loaded.
    std::function<int()> loadShopList;
    std::function<void(int kind)> loadCodeList;
    // LoadCollectionDefaults(kind): 0 load only, 1 load and apply, 2 apply
    // what is loaded. Unset: nothing loaded or applied.
    std::function<void(int kind)> loadCollectionDefaults;
    // RegisteredTaxRate at start-up step 13 (-1 none). Unset: -1.
    std::function<int()> readRegisteredTaxRate;
    // The rate registered now (-1 none): number entry sets UDzei to it.
    std::function<int()> registeredTaxRate;
    // Leaving EbookY or EwriterY: the book symbol, before the split.
    std::function<void(vcl::TEdit* field)> bookSymbol;
    // Entering / leaving one of the eight name fields: the automatic
    // reading (collect, then fill), before the exit rule.
    std::function<void(vcl::TEdit* field)> readingEnter;
    std::function<void(vcl::TEdit* field)> readingFill;
    // Leaving Ebunrui or Ebunrui2: the classification rules.
    std::function<void(vcl::TEdit* field)> classExit;
    // Leaving Eteika, Ekprice, Ewari or Eszei: the price rules.
    std::function<void(vcl::TEdit* field)> priceExit;
};

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    KztouHooks hooks;

    // ---- menus
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;   // "ファイル"
    vcl::TMenuItem* N3 = nullptr;   // "登録して画面初期化"
    vcl::TMenuItem* N4 = nullptr;   // "登録して画面を残す"
    vcl::TMenuItem* N10 = nullptr;  // "登録してこのメニューを終了"
    vcl::TMenuItem* N5 = nullptr;   // "登録中止"
    vcl::TMenuItem* N30 = nullptr;  // "他の書誌を参照"
    vcl::TMenuItem* N2 = nullptr;   // "このメニューを終了する"
    vcl::TMenuItem* N6 = nullptr;   // "設定"
    vcl::TMenuItem* N31 = nullptr;  // "書誌登録の端末設定"
    vcl::TMenuItem* N8 = nullptr;   // "インデックス設定"
    vcl::TMenuItem* N22 = nullptr;  // "・インデックス再構築"
    vcl::TMenuItem* N11 = nullptr;  // "ウィンドウ"
    vcl::TMenuItem* N12 = nullptr;  // "オリジナルに戻す"
    vcl::TMenuItem* N13 = nullptr;  // "終了状態を記憶"
    vcl::TMenuItem* N9 = nullptr;   // "ヘルプ"
    vcl::TMenuItem* Web1 = nullptr; // "このメニューのマニュアルを参照"
    vcl::TMenuItem* N29 = nullptr;  // "このメニューの最新版をダウンロード"
    vcl::TMenuItem* N7 = nullptr;   // "バージョン情報"

    // ---- frame
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TLabel* Lhaita = nullptr;
    vcl::TLabel* Lhaitawait = nullptr;
    vcl::TLabel* Lschname = nullptr;
    vcl::TLabel* Llastzn = nullptr;
    vcl::TLabel* Ltotalzn = nullptr;
    vcl::TLabel* Lkaritouroku = nullptr;

    // ---- accession-number entry
    vcl::TPanel* Pznum = nullptr;
    vcl::TEdit* Eznum = nullptr;
    vcl::TButton* Bznumenter = nullptr;
    vcl::TButton* Bzup = nullptr;
    vcl::TButton* Bzdown = nullptr;

    // ---- look-up block
    vcl::TPanel* Popac = nullptr;
    vcl::TEdit* Ejan = nullptr;
    vcl::TButton* Bjanenter = nullptr;
    vcl::TButton* Bopaccan = nullptr;
    vcl::TButton* Bndlagain = nullptr;
    vcl::TLabel* Lndltype = nullptr;
    vcl::TPanel* Psaikensaku = nullptr;
    vcl::TLabel* LcloseSaikensaku = nullptr;
    vcl::TPanel* Pndllist = nullptr;
    vcl::TLabel* Lpndllistclose = nullptr;
    std::array<vcl::TPanel*, 5> Pndl{};      // Pndl1 .. Pndl5
    std::array<vcl::TLabel*, 5> LndlTitle{}; // Lndl1Title ..
    std::array<vcl::TLabel*, 5> LndlSid{};   // Lndl1Sid ..
    std::array<vcl::TLabel*, 5> LndlUrl{};   // Lndl1Url ..
    std::array<vcl::TButton*, 5> BndlOK{};   // Bndl1OK ..

    // ---- record area and registration panel
    vcl::TPanel* Psyosi = nullptr;
    vcl::TPanel* Ptouroku = nullptr;
    vcl::TButton* Btouroku = nullptr;
    vcl::TButton* Bcancel = nullptr;

    // ---- bibliographic page control
    vcl::TPageControl* PCbase = nullptr;
    vcl::TTabSheet* TSbasekihon = nullptr;  // "基本書誌"
    vcl::TTabSheet* TSbasekihon2 = nullptr; // "詳細基本書誌"
    vcl::TTabSheet* TSbasenaiyou = nullptr; // "内容・収録・注記情報"
    vcl::TTabSheet* TSbasesyosi = nullptr;  // "登録書誌データ"
    vcl::TEdit *EbookN = nullptr, *EbookY = nullptr, *EsrN = nullptr, *EsrY = nullptr;
    vcl::TEdit *EwriterN = nullptr, *EwriterY = nullptr, *EpubN = nullptr, *EpubYomi = nullptr;
    vcl::TEdit *Eteika = nullptr, *Eisbn = nullptr, *EpubY = nullptr, *Ebunrui = nullptr;
    vcl::TEdit *Ekanzi = nullptr, *Epage = nullptr, *Esize = nullptr, *Ezenkoku = nullptr, *EsyosiID = nullptr;
    vcl::TEdit *Ebook2N = nullptr, *Ebook2Y = nullptr, *Ewriter2N = nullptr, *Ewriter2Y = nullptr;
    vcl::TEdit *Egensyo = nullptr, *EkenmeiN = nullptr, *EkenmeiY = nullptr, *Ekanren = nullptr;
    vcl::TEdit *Etokki = nullptr, *Ehanb = nullptr, *Ewriter4N = nullptr, *Ewriter4Y = nullptr;
    vcl::TEdit *Ewriter3N = nullptr, *Ewriter3Y = nullptr;
    vcl::TMemo *Mtyuuki = nullptr, *Mnaiyou = nullptr, *Msyuuroku = nullptr, *Mmokuzi = nullptr, *Msankou = nullptr;
    vcl::TMemo* Mbsyosi = nullptr;
    vcl::TLabel *Lkihonsize = nullptr, *Lkihonsize2 = nullptr;
    vcl::TButton* Bkihonclear = nullptr; // "表示初期化"
    vcl::TButton* Bkihonset = nullptr;   // "再確認"
    vcl::TLabel* Ljan = nullptr;         // hidden: the code searched
    vcl::TLabel* Lyomi = nullptr;        // hidden: the reading collected

    // ---- per-collection page control
    vcl::TPageControl* PCkobetu = nullptr;
    vcl::TTabSheet* TSkobetukihon = nullptr;   // "個別館書誌"
    vcl::TTabSheet* TSkobetusyousai = nullptr; // "詳細個別館書誌"
    vcl::TTabSheet* TSkobetusyosi = nullptr;   // "個別館登録書誌データ"
    vcl::TComboBox *CBmise = nullptr, *CBsyubetu = nullptr, *CBhimoku = nullptr, *CBbetu = nullptr;
    vcl::TComboBox *CBsiryou = nullptr, *CBkinka = nullptr, *CBtana = nullptr, *CBkyouka = nullptr;
    vcl::TButton *Bmise = nullptr, *Bsyubetu = nullptr, *Bhimoku = nullptr, *Bbetu = nullptr;
    vcl::TButton *Bsiryou = nullptr, *Btana = nullptr, *Bkyouka = nullptr;
    vcl::TEdit *Ekprice = nullptr, *Ezprice = nullptr, *Ewari = nullptr, *Eszei = nullptr;
    vcl::TUpDown *UDwari = nullptr, *UDzei = nullptr;
    vcl::TComboBox *CBwsiki = nullptr, *CBzsiki = nullptr;
    vcl::TButton* Bpsaikeisan = nullptr; // "再計算"
    vcl::TButton* Bszeisave = nullptr;   // "登録" of the tax rate
    vcl::TEdit *Eukey = nullptr, *Ebunrui2 = nullptr, *Etosyo = nullptr;
    vcl::TButton* Btoday = nullptr;
    vcl::TCheckBox* CBautokobetuload = nullptr; // "自動ﾛｰﾄﾞ"
    vcl::TButton* Bkobetukan = nullptr;         // "記憶"
    vcl::TButton* Bkobetucall = nullptr;        // "呼出"
    vcl::TButton* Bkobetuclear = nullptr;       // "表示初期化"
    vcl::TListBox* LBkobetu1 = nullptr;         // hidden: the default set loaded
    vcl::TEdit *Etuika = nullptr, *Egenbo = nullptr, *Ehukuref = nullptr, *Ehukuhon = nullptr;
    vcl::TCheckBox* CBsintyakuN = nullptr; // "新着に追加"
    vcl::TCheckBox* CBzyoseki = nullptr;   // "除籍資料"
    vcl::TMemo* Mlsyosi = nullptr;
    vcl::TLabel *Lkobetusize = nullptr, *Lkobetusize2 = nullptr;
    vcl::TButton* Bkobetuset = nullptr; // "再確認"

    // ---- gesture strips
    vcl::TPanel* Pgesture1 = nullptr;
    vcl::TPanel* Pgesture2 = nullptr;
    vcl::TImage* Igesture1 = nullptr;
    vcl::TImage* Igesture2 = nullptr;

    // ---- reference panel
    vcl::TPanel* Psansyou = nullptr;
    vcl::TEdit* Esansyounum = nullptr;
    vcl::TButton* Bsanenter = nullptr;
    vcl::TMemo* Mbsansyou = nullptr;
    vcl::TButton* Boksansyou = nullptr;
    vcl::TButton* Bcansansyou = nullptr;
    vcl::TButton* Bsanagain = nullptr;

    // ---- terminal settings panel
    vcl::TPanel* Ptanmatu = nullptr;
    vcl::TLabel* Ptanmatuclose = nullptr;
    vcl::TComboBox *CBautoload = nullptr, *CBndlken = nullptr, *CBschool = nullptr, *CBsintyaku = nullptr;
    vcl::TComboBox *CBkobetuminyuu = nullptr, *CBkobetukanhokan = nullptr, *CBhurigana = nullptr;
    vcl::TComboBox *CBwebdatahani = nullptr, *CBtosyoauto = nullptr;
    vcl::TCheckBox *CBbunE = nullptr, *CBbunC = nullptr, *CBchuwagaki = nullptr;
    vcl::TButton* Bsavetanmatu = nullptr;
    vcl::TButton* Bbarmode = nullptr;
    vcl::TStringGrid* SGtanmatu = nullptr; // hidden: rows 0..19 of the settings file

    // ---- barcode format panel
    vcl::TPanel* Pbarcodeformat = nullptr;
    vcl::TButton* Bbfclose = nullptr;
    vcl::TLabel *Lbarmode = nullptr, *Lzenketa = nullptr, *Lkanst = nullptr, *Lkanlen = nullptr;
    vcl::TLabel *Lzst = nullptr, *Lzlen = nullptr, *Lcustum = nullptr, *Lbksikibetu = nullptr;

    // ---- index settings panel
    vcl::TPanel* Pselect = nullptr;
    std::array<vcl::TCheckBox*, 20> CBindex{}; // CB01 .. CB20
    vcl::TButton* Bsetdef = nullptr;
    vcl::TButton* Bsaveindex = nullptr;
    vcl::TLabel* Lpindexclose = nullptr;
    vcl::TListBox* LBindex = nullptr; // hidden keyword list

    // ---- hidden state
    vcl::TLabel* Lsyspath = nullptr;
    vcl::TLabel* Lschoolnum = nullptr;
    vcl::TLabel* Lznum = nullptr;
    vcl::TLabel* Lsikibetu = nullptr;

    // ---- handlers
    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void N2Click(vcl::TObject* sender);
    void N3Click(vcl::TObject* sender);
    void N4Click(vcl::TObject* sender);
    void N10Click(vcl::TObject* sender);
    void N5Click(vcl::TObject* sender);
    void N30Click(vcl::TObject* sender);
    void N31Click(vcl::TObject* sender);
    void N8Click(vcl::TObject* sender);
    void N22Click(vcl::TObject* sender);
    void N12Click(vcl::TObject* sender);
    void N13Click(vcl::TObject* sender);
    void Web1Click(vcl::TObject* sender);
    void N29Click(vcl::TObject* sender);
    void N7Click(vcl::TObject* sender);
    void EznumKeyPress(vcl::TObject* sender, char16_t& key);
    void EznumEnter(vcl::TObject* sender);
    void BznumenterClick(vcl::TObject* sender);
    void BzupClick(vcl::TObject* sender);
    void BzdownClick(vcl::TObject* sender);
    void EjanKeyPress(vcl::TObject* sender, char16_t& key);
    void BjanenterClick(vcl::TObject* sender);
    void EjanClick(vcl::TObject* sender);
    void EjanExit(vcl::TObject* sender);
    void BopaccanClick(vcl::TObject* sender);
    void EsansyounumKeyPress(vcl::TObject* sender, char16_t& key);
    void BsanenterClick(vcl::TObject* sender);
    void BoksansyouClick(vcl::TObject* sender);
    void BcansansyouClick(vcl::TObject* sender);
    void BsanagainClick(vcl::TObject* sender);
    void PtanmatucloseClick(vcl::TObject* sender);
    void BsavetanmatuClick(vcl::TObject* sender);
    void BbarmodeClick(vcl::TObject* sender);
    void BbfcloseClick(vcl::TObject* sender);
    void TerminalChoiceClick(vcl::TObject* sender); // the panel's combos and boxes
    void CBwebdatahaniClick(vcl::TObject* sender);
    void EisbnChange(vcl::TObject* sender);
    void BndlagainClick(vcl::TObject* sender);
    void CBsintyakuNClick(vcl::TObject* sender);
    void CBautokobetuloadClick(vcl::TObject* sender);
    void CBzyosekiClick(vcl::TObject* sender);
    void LpindexcloseClick(vcl::TObject* sender);
    void BsetdefClick(vcl::TObject* sender);
    void BsaveindexClick(vcl::TObject* sender);
    void LBindexClick(vcl::TObject* sender);
    void FieldKeyPress(vcl::TObject* sender, char16_t& key);
    void FieldKeyDown(vcl::TObject* sender, unsigned short& key, vcl::TShiftState shift);
    void FieldEnter(vcl::TObject* sender);
    void FieldExit(vcl::TObject* sender);
    void PgestureGesture(vcl::TObject* sender, int gestureId, bool& handled);
    void PanelMouseDown(vcl::TObject* sender, int button, int screenX, int screenY);
    void PanelMouseMove(vcl::TObject* sender, int screenX, int screenY);
    void PanelMouseUp(vcl::TObject* sender, int button);

    // ---- what the other units of the program use
    // The catalogue store's view of the window, copied both ways.
    sx::CatalogueFields& Fields() { return m_fields; }
    void FieldsFromControls();
    void ControlsFromFields();
    // The look-up's end: opens the registration commands, focus to `next`.
    void OpenRegistrationCommands(vcl::TWinControl* next);
    // Sets the tax up-down when the rate is 0 or more (Eszei follows).
    void SetTaxUpDown(int rate);
    void ResetRegistrationState();
    // The ISBN look-up from Ejan (source 0) or Eisbn (source 1).
    void LookupIsbn(int source);
    void EnterAccessionNumber();

    // Run-time state, read by tests and the other units.
    int HandOverCode() const { return m_handOver; }
    bool ScreenEditedFlag() const { return m_fields.unsavedChanges; }
    void SetScreenEditedFlag(bool on) { m_fields.unsavedChanges = on; }
    int CurrentNumber() const { return m_number; }
    int LastEnteredNumber() const { return m_lastNumber; }
    int BookLockState() const { return m_bookLock; }
    bool OverwriteMode() const { return m_overwrite; }
    bool SwallowNext() const { return m_swallowNext; }
    void SetSwallowNext(bool on) { m_swallowNext = on; }
    int WithdrawalMark() const { return m_withdrawal; }
    bool AutoLoadOn() const { return m_autoLoad; }
    bool NewArrivalOn() const { return m_fields.CBsintyakuN; }
    bool AutoReadingOn() const { return m_autoReading; }
    // The web data range chosen (0-3, -1 none): shown and stored only.
    int WebDataRange() const { return m_webDataRange; }
    const sx::cataloguing::KztouSettings& Settings() const { return m_settings; }
    sx::cataloguing::KztouSettings& Settings() { return m_settings; }
    bool Closing() const { return m_closing; }

private:
    // A floating panel follows the mouse while its button is held.
    void WireDrag(vcl::TPanel* panel);
    // Each edit paired with its text in the store's view.
    std::vector<std::pair<UnicodeString*, vcl::TEdit*>> EditFields();
    void BuildMenus();
    void BuildFrame();
    void BuildNumberPanel();
    void BuildLookupBlock();
    void BuildBasePages();
    void BuildCollectionPages();
    void BuildFloatingPanels();
    void BuildTerminalPanel();
    void BuildIndexPanel();
    void BuildHidden();
    void BindFieldHandlers();

    bool StartUp();
    void ApplyTerminalTable(bool fromFile);
    void ApplyTerminalValue(int key, int value, bool fromFile);
    void TerminalTableToGrid();
    void SetTerminalRow(int key, int value);
    void SetTerminalRowText(int key, UnicodeStringView text);
    void ShowFirstPages();
    void SetCommandsEnabled(bool on);
    void BackToNumberEntry(bool enableSearchButtons);
    void GiveUpNumber();
    void ReleaseBookLock();
    void ResetWithdrawalBox(int tag);
    void LoadExistingRecord(bool& failed);
    int Register(int mode);
    void LookUpReferenceRecord();
    void ReadIndexBoxes();
    sx::WindowRect CurrentRect() const;
    void ApplyRect(const sx::WindowRect& rect);
    void SetAutoLoadBox(bool on);
    void SetCheckedSilently(vcl::TCheckBox* box, bool on);
    void MoveFocus(vcl::TWinControl* target);
    vcl::TEdit* FieldNamed(UnicodeStringView name) const;
    void SetEditTextIfChanged(vcl::TEdit* edit, const UnicodeString& text);

    sx::CatalogueFields m_fields;
    sx::cataloguing::KztouSettings m_settings;
    std::unique_ptr<sx::WindowPlacement> m_placement;
    sx::ScreenLimits m_screen;
    sx::PanelDrag m_drag;
    int m_handOver = 0;
    int m_number = 0;
    int m_lastNumber = 0;
    int m_referenceNumber = 0;
    int m_bookLock = 0;
    bool m_overwrite = false;
    int m_indexSettingsError = 0; // why the index settings could not be read at start
    bool m_swallowNext = false;
    int m_withdrawal = 0;
    bool m_inWithdrawalClick = false;
    bool m_silentCheck = false;
    bool m_autoLoad = false;
    bool m_autoReading = false;
    int m_webDataRange = -1;
    bool m_closing = false;
    bool m_startFailed = false; // refused before anything was registered
    std::array<bool, 3> m_recheckMarks{};
};

extern TMainForm* MainForm;
