#pragma once
// The desk window's side panels and the menu commands that open them or
// start other programs: menu login, lending settings, barcode format, user
// search, new user, day history and calendar, the print macro page, the
// window-state commands and the data backup. Built into TMainForm by its
// extension seam; the logic is the desk library's.
#include <memory>
#include "common/WindowPlacement.h"
#include "desk/CalendarPanel.h"
#include "desk/DayHistory.h"
#include "desk/DeskNewUser.h"
#include "desk/SidePanels.h"
#include "vcl/Classes.h"
#include "vcl/Types.h"

namespace vcl {
class TLabel;
class TEdit;
class TButton;
class TCheckBox;
class TComboBox;
class TListBox;
class TPanel;
class TStringGrid;
class TSaveDialog;
class TControl;
} // namespace vcl

class TMainForm;

// Owned by the form (found by its name), so it goes with it.
class TCounterSidePanels : public vcl::TComponent {
public:
    explicit TCounterSidePanels(TMainForm& form);

    // Pacount
    vcl::TLabel* Lacountcap = nullptr;
    vcl::TEdit* Euser = nullptr;
    vcl::TEdit* Epass = nullptr;
    vcl::TLabel* Lninclose = nullptr;

    // Pkasienv: the value labels of keys 1 to 18 in their order, then the rest.
    vcl::TLabel* Lkasienvvalues[18] = {};
    vcl::TLabel* Lclassname = nullptr;
    vcl::TLabel* Lclassname_keikoku = nullptr;
    vcl::TLabel* Ltimerzikan = nullptr;
    vcl::TCheckBox* CBswitches[11] = {}; // CBbkhyouji ... CBmitouroku
    vcl::TLabel* LopacCH = nullptr;
    vcl::TLabel* Lopac = nullptr;
    vcl::TButton* Bcallkasienv = nullptr;
    vcl::TLabel* LclosePkasienv = nullptr;

    // Pbarcodeformat
    vcl::TLabel* Lsbarmode = nullptr;
    vcl::TLabel* Lubarmode = nullptr;
    vcl::TLabel* Lbooknumbers[7] = {};
    vcl::TLabel* Lusernumbers[11] = {};
    vcl::TPanel* Pbkcustom = nullptr;
    vcl::TLabel* Lbksikibetu = nullptr;
    vcl::TPanel* Puscustom = nullptr;
    vcl::TLabel* Lusseito = nullptr;
    vcl::TLabel* Lussyoku = nullptr;
    vcl::TLabel* Lusippan = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    vcl::TCheckBox* CBbkawsnum = nullptr;
    vcl::TCheckBox* CBbkawsnum2 = nullptr;
    vcl::TCheckBox* CBbkawsnum3 = nullptr;
    vcl::TButton* Bbkforceok = nullptr;
    vcl::TLabel* LclosePbar = nullptr;

    // Puskensaku
    vcl::TEdit* Eusname = nullptr;
    vcl::TCheckBox* CBken0 = nullptr;
    vcl::TCheckBox* CBken1 = nullptr;
    vcl::TCheckBox* CBken2 = nullptr;
    vcl::TListBox* LBkensakudata = nullptr;
    vcl::TLabel* LclosePuskensaku = nullptr;

    // Pusertouroku
    vcl::TLabel* Luseridtouroku = nullptr;
    vcl::TLabel* Lmkusermode = nullptr;
    vcl::TEdit* Ename = nullptr;
    vcl::TPanel* Pseito = nullptr;
    vcl::TEdit* Enen = nullptr;
    vcl::TEdit* Ekumi = nullptr;
    vcl::TEdit* Eseki = nullptr;
    vcl::TPanel* Psyokuin = nullptr;
    vcl::TComboBox* CBsyozoku = nullptr;
    vcl::TButton* Bsyozoku = nullptr;
    vcl::TPanel* Pgaibu = nullptr;
    vcl::TEdit* Eadrs = nullptr;
    vcl::TEdit* Erenrakusaki = nullptr;
    vcl::TButton* Buseradd = nullptr;
    vcl::TButton* Busercan = nullptr;

    // Prireki
    vcl::TEdit* Erirekidate = nullptr;
    vcl::TButton* Brirekiagain = nullptr;
    vcl::TListBox* LBkasirireki = nullptr;
    vcl::TLabel* Lrirekinum = nullptr;
    vcl::TLabel* LrirekiMODE = nullptr;
    vcl::TLabel* LrirekiZNUM = nullptr;
    vcl::TLabel* LrirekiID = nullptr;
    vcl::TLabel* LrirekiNEN = nullptr;
    vcl::TLabel* LrirekiKUMI = nullptr;
    vcl::TLabel* LrirekiBUN = nullptr;
    vcl::TLabel* LclosePrireki = nullptr;

    // Pcal
    vcl::TLabel* Lcal = nullptr;
    vcl::TLabel* LcloseCal = nullptr;
    vcl::TLabel* Lcaldate = nullptr;
    vcl::TButton* Bnextmon = nullptr;
    vcl::TButton* Nbeformon = nullptr;
    vcl::TStringGrid* SGentyouCal2 = nullptr;

    vcl::TSaveDialog* SDfile = nullptr;

    // The state behind the panels.
    sx::PanelDrag drag;
    sx::desk::ForcedTailBoxes forcedTail;
    sx::desk::CalendarPanel calendar;

    // Refills the lending-settings panel from the settings as read.
    void ShowLendingSettings();
    // Refills the barcode-format panel (layouts and the option's boxes).
    void ShowBarcodeFormat();
    // The month of the hidden calendar, with its closed days.
    void ShowCalendarMonth(int year, int month);
    // The new-user panel for a scanned user whose file needs it.
    void OpenNewUser(int kind, UnicodeStringView userNumber, UnicodeStringView modeText,
                     const sx::lending::UserLendingValues& values);

    // Handlers, named as the system names them.
    void PbarcodeformatMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PbarcodeformatMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void PbarcodeformatMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void LoginEnter(bool fromUser);
    void LopacCHClick();
    void ForcedTailClick(sx::desk::ForcedTailBoxes::Box box, vcl::TCheckBox* sender);
    void BbkforceokClick();
    void LclosePbarClick();
    void N31Click();
    void EusnameEnter();
    void LBkensakudataClick();
    void BuseraddClick();
    void BusercanClick();
    void N23Click();
    void LoadDayHistory();
    void LBkasirirekiClick();
    void SGentyouCal2Click();
    void SGentyouCal2DrawCell(int col, int row, const vcl::TRect& rect);
    void CallProgram(const char16_t* command);
    void DataBackupClick();
    void N26Click();
    void N27Click();

private:
    void BuildLogin();
    void BuildLendingSettings();
    void BuildBarcodeFormat();
    void BuildUserSearch();
    void BuildNewUser();
    void BuildDayHistory();
    void BuildCalendar();
    void BindMenus();
    void BindDrag();
    void ShowLoginPanel();
    void ShowForcedTailBoxes();
    void ShowNewUserKind(int kind);
    void FocusScanField();
    sx::desk::NewUserEntry NewUserFromPanel() const;

    TMainForm& m_form;
    bool m_settingBoxes = false;
    int m_newUserKind = 1;
};

// The side panels of a form (nullptr before the form's construction ended).
TCounterSidePanels* SidePanelsOf(TMainForm& form);
