#pragma once
// The kiosk settings dialog: start page, idle timers, My Page, the lending
// options, the page texts with each screen's change-display switch, the
// reference pictures, the new-books rebuild, window states, desktop
// shortcuts and the manual. In administrator mode it is the kiosk: it opens
// at start over the minimised main window, and closing it ends the program.
#include <array>
#include <vector>
#include "kiosk/PageTextSets.h"
#include "kiosk/WindowStates.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TButton;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TRadioButton;
class TListBox;
class TCheckListBox;
class TPanel;
class TPageControl;
class TTabSheet;
class TStatusBar;
class TResizeKit;
} // namespace vcl

class TEnvDialog : public vcl::TForm {
public:
    explicit TEnvDialog(vcl::TComponent* owner);
    ~TEnvDialog() override;

    vcl::TPageControl* PCenv = nullptr;
    vcl::TTabSheet *TSkihon = nullptr, *TSkensaku = nullptr, *TSsintyaku = nullptr, *TSkasidasi = nullptr;
    vcl::TTabSheet *TSitiran = nullptr, *TSsyousai = nullptr, *TSmypage = nullptr, *TSenv = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TLabel* Lmode = nullptr;
    vcl::TLabel* Lhelp = nullptr;
    // The basic tab.
    vcl::TComboBox *CBkidoupage = nullptr, *CBkentimer = nullptr, *CBsintimer = nullptr, *CBkasitimer = nullptr;
    vcl::TRadioButton *RBmypgNO = nullptr, *RBmypgOK = nullptr;
    vcl::TCheckBox *CBwin_move = nullptr, *CBwin_state = nullptr;
    vcl::TButton *Bwin_kaijo = nullptr, *BmkSCnormal = nullptr, *BmkSCjunior = nullptr, *BnbookSai = nullptr;
    vcl::TButton* Bsavebase = nullptr;
    // The lending tab's options.
    vcl::TComboBox *CBkasisyoriT = nullptr, *CBkasimsgT = nullptr;
    vcl::TRadioButton *RBerrkasiNO = nullptr, *RBerrkasiOK = nullptr, *RBmitoukasiNO = nullptr,
                      *RBmitoukasiOK = nullptr, *RBname = nullptr, *RByomi = nullptr;
    // The change-display switches of the five screens ("標準表示", "変更表示").
    std::array<vcl::TRadioButton*, sx::kiosk::kScreens> standardButtons{};
    std::array<vcl::TRadioButton*, sx::kiosk::kScreens> editedButtons{};
    // The text fields of each screen's tab (Eken01 .., Esin01 .., ...).
    std::array<std::vector<vcl::TEdit*>, sx::kiosk::kScreens> textFields;
    std::array<vcl::TButton*, sx::kiosk::kScreens> saveButtons{};
    vcl::TButton *BimageKen = nullptr, *BimageSin = nullptr, *BimageKasi = nullptr;
    // My Page administration.
    vcl::TCheckBox *CBmyinit = nullptr, *CBmydel = nullptr, *CBmyall = nullptr, *CBmymake = nullptr;
    vcl::TEdit *Emyid = nullptr, *Eacount = nullptr;
    vcl::TLabel* Lusername = nullptr;
    vcl::TButton *BmypageINI = nullptr, *BmypageDEL = nullptr, *BmypageALL = nullptr;
    vcl::TButton *BmypageMK = nullptr, *BmypageMKALL = nullptr; // create one pupil's page, a year's
    vcl::TLabel* Lmakekekka = nullptr;
    vcl::TPanel* Pmydel = nullptr;
    vcl::TRadioButton *RBmyinitDT = nullptr, *RBmyinitAC = nullptr;
    vcl::TComboBox* CBmynendo = nullptr;
    vcl::TPanel* Pdelall = nullptr;
    vcl::TLabel *Lusernum = nullptr, *Lallkekka = nullptr, *Lallclose = nullptr;
    vcl::TCheckListBox* CLBuser = nullptr;
    vcl::TLabel *Lusfnm = nullptr, *Lmyfnm = nullptr; // hidden paths
    vcl::TListBox* LBkari = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void TimerChoiceClick(vcl::TObject* sender);
    void SwitchClick(int screen, bool edited);
    void SaveClick(int pageKind);
    void BimageKenClick(vcl::TObject* sender);
    void BnbookSaiClick(vcl::TObject* sender);
    void LhelpClick(vcl::TObject* sender);
    void CBwin_stateClick(vcl::TObject* sender);
    void CBwin_moveClick(vcl::TObject* sender);
    void Bwin_kaijoClick(vcl::TObject* sender);
    void BmkSCnormalClick(vcl::TObject* sender);
    void CBmyinitClick(vcl::TObject* sender);
    void CBmydelClick(vcl::TObject* sender);
    void CBmyallClick(vcl::TObject* sender);
    void CBmymakeClick(vcl::TObject* sender);
    void BmypageMKClick(vcl::TObject* sender);
    void BmypageMKALLClick(vcl::TObject* sender);
    void EmyidKeyPress(vcl::TObject* sender, char16_t& key);
    void BmypageINIClick(vcl::TObject* sender);
    void BmypageDELClick(vcl::TObject* sender);
    void CBmynendoClick(vcl::TObject* sender);
    void CLBuserClickCheck(vcl::TObject* sender);
    void BmypageALLClick(vcl::TObject* sender);
    void LallcloseClick(vcl::TObject* sender);

    // The built-in texts of a screen, and the texts its fields hold now.
    void SetStandardTexts(int screen);
    void ApplyPageTexts(int screen);
    bool SetUpDone() const { return m_setUpDone; }

private:
    void BuildBasicTab();
    void BuildTextTab(int screen, vcl::TTabSheet* sheet, int top);
    void BuildLendingOptions();
    void BuildMypageTab();
    void ChooseMypageOperation(int which);
    void ClearMypageInputs();
    void ShowPlannedCount();
    void ApplyWindowPlacement();
    void SaveWindowPlacement(bool force);
    vcl::TForm* ScreenForm(int screen) const;
    bool m_setUpDone = false;
    bool m_rememberTickedNow = false;
    bool m_placed = false;
    sx::kiosk::Placement m_first;
};

inline constexpr const char16_t* kSettingsSaved = u"設定を保存しました。";
inline constexpr const char16_t* kSettingsNotSaved = u"設定を保存できませんでした！";
inline constexpr const char16_t* kNormalModeNote =
    u"通常モードでは、画面設定はできますが、変更表示はできません。Jrモードでのみ、画面の変更表示可能です。";

// The program's instance, as the forms reach each other.
extern TEnvDialog* EnvDialog;
