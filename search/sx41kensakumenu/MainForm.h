#pragma once
// The search terminal's menu window: six program buttons, the school line, a
// blinking clock and the date, over a design of this PC's own; the hidden
// settings panel that edits the design, behind its password prompt.
#include <array>
#include "search/MenuDesign.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TBitBtn;
class TEdit;
class TPanel;
class TImage;
class TCheckBox;
class TTimer;
class TStatusBar;
class TOpenDialog;
class TColorDialog;
class TFontDialog;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    vcl::TImage* IMGmenu = nullptr;
    vcl::TLabel* Ltitle1 = nullptr;
    vcl::TLabel* Ltitle2 = nullptr;
    vcl::TLabel* Lschool = nullptr;
    vcl::TLabel* Lcopyright = nullptr;
    vcl::TLabel* Ltime = nullptr;
    vcl::TLabel* Ldate = nullptr;
    vcl::TLabel* Lversion = nullptr;
    vcl::TLabel* Losversion = nullptr;
    vcl::TLabel* Lreadonly = nullptr;
    vcl::TLabel* Lsyspath = nullptr;
    vcl::TLabel* Lenv1 = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    std::array<vcl::TButton*, 6> buttons{}; // Bl01 .. Bl06
    vcl::TPanel* Pexp = nullptr;
    vcl::TLabel* Lexp = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TStatusBar* StatusBar1 = nullptr;
    vcl::TTimer* Timer1 = nullptr;

    // The settings panel.
    vcl::TPanel* Psettei = nullptr;
    vcl::TEdit* Eimage1 = nullptr;
    vcl::TButton* Bimage1 = nullptr;
    vcl::TButton* Bimage1None = nullptr;
    vcl::TImage* IMGtest = nullptr;
    vcl::TPanel* Phaikei = nullptr;
    vcl::TButton* Bhaikei = nullptr;
    // title 1, title 2, school, maker's name, clock and date
    std::array<vcl::TLabel*, 5> previews{};    // Ltitle1test .. Ltokeitest
    std::array<vcl::TEdit*, 5> fontFields{};   // Etitle1 .. Etokei
    std::array<vcl::TButton*, 5> fontButtons{}; // Btitle1 .. Btokei
    std::array<vcl::TButton*, 5> modeButtons{}; // BsetTransT1 .. BsetTransTK
    vcl::TPanel* PtransColor = nullptr;
    vcl::TButton* BtransColor = nullptr;
    std::array<vcl::TCheckBox*, 6> CBmenu{}; // CBmenu1 .. CBmenu6
    vcl::TEdit* Epass = nullptr;
    vcl::TButton* Bsaveenv = nullptr;
    vcl::TButton* Csetenv = nullptr;
    vcl::TLabel* Lcancel = nullptr;

    // The password prompt.
    vcl::TPanel* Pninsyou = nullptr;
    vcl::TEdit* Epass2 = nullptr;
    vcl::TLabel* LclosePpass = nullptr;

    vcl::TOpenDialog* OpenPictureDialog1 = nullptr;
    vcl::TColorDialog* ColorDialog1 = nullptr;
    vcl::TFontDialog* FontDialog1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void Bl01Click(vcl::TObject* sender);
    void Bl01MouseMove(vcl::TObject* sender);
    void Panel1MouseMove(vcl::TObject* sender);
    void Timer1Timer(vcl::TObject* sender);
    void LversionClick(vcl::TObject* sender);
    void LcopyrightClick(vcl::TObject* sender);
    void Lenv1DblClick(vcl::TObject* sender);
    void Epass2KeyPress(vcl::TObject* sender, char16_t& key);
    void LclosePpassClick(vcl::TObject* sender);
    void Bimage1Click(vcl::TObject* sender);
    void Bimage1NoneClick(vcl::TObject* sender);
    void BhaikeiClick(vcl::TObject* sender);
    void BtitleClick(int element); // Btitle1Click .. BtokeiClick
    void BsetTransClick(int element); // BsetTransT1Click .. BsetTransTKClick
    void BtransColorClick(vcl::TObject* sender);
    void BsaveenvClick(vcl::TObject* sender);
    void CsetenvClick(vcl::TObject* sender);
    void LcancelClick(vcl::TObject* sender);

    void ShowMenuClock();
    int LoadMenuScreenSettings();
    void ApplyMenuScreenSettings();
    int SaveMenuScreenSettings();

    // The password as the design file held it at start (a digest, or an older clear line).
    const UnicodeString& StoredPassword() const { return m_storedPassword; }

private:
    void BuildWindow();
    void BuildSettingsPanel();
    void SetPreviewMode(int element, int mode);
    void OpenPanelOrPrompt();
    bool LoadPicture(vcl::TImage* image, UnicodeStringView path);
    std::array<vcl::TLabel*, 5> windowLabels() const { return {Ltitle1, Ltitle2, Lschool, Lcopyright, Ldate}; }
    UnicodeString m_storedPassword;
    bool m_started = false;
};

extern TMainForm* MainForm;
