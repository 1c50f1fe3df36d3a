#pragma once
// The page "その他の端末設定": this PC's terminal settings
// (C:\SX41LENV\wtanmatu.txt), the backup-set editor and the LibreOffice note.
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/BackupPanel.h"
#include "settings/sx41kkset/TerminalPageStore.h"

namespace vcl {
class TObject;
class TTabSheet;
class TLabel;
class TCheckBox;
class TComboBox;
class TButton;
class TBitBtn;
class TControl;
class TPanel;
class TStringGrid;
} // namespace vcl
class KksetPageHost;

class TOtherPage {
public:
    explicit TOtherPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel();
    // The program's terminal settings reader: negative when the file cannot
    // be had; sx::TerminalEnv().terminalNumber is set by it.
    int Read();
    int Save();
    void SetStandard();
    // FillBackupDriveList: at start and from BBchdrv.
    void FillBackupDriveList();
    // Row 0 of SGbkSKJL, written at each activation.
    void ShowWeekdayHeaders();

    void CBtanmatunumChange(vcl::TObject* sender);
    void CBtoutchClick(vcl::TObject* sender);
    void CBtanbkupClick(vcl::TObject* sender);
    void CBbksetClick(vcl::TObject* sender);
    void CBbksukeClick(vcl::TObject* sender);
    void SGbkSKJLClick(vcl::TObject* sender);
    void BresetSKJLClick(vcl::TObject* sender);
    void BsetSKJLClick(vcl::TObject* sender);
    void BBchdrvClick(vcl::TObject* sender);
    void LsetdefaultOtherClick(vcl::TObject* sender);
    void LcalcseigenClick(vcl::TObject* sender);
    void LclosePCClick(vcl::TObject* sender);
    void CBcalcMouseEnter(vcl::TObject* sender);
    void Panel5MouseEnter(vcl::TObject* sender);

    vcl::TPanel* Panel5 = nullptr;
    vcl::TLabel* Lexptanmatu = nullptr;
    vcl::TComboBox* CBtanmatunum = nullptr;
    vcl::TComboBox* CBstartmenu = nullptr;
    vcl::TComboBox* CBcategory = nullptr;
    vcl::TCheckBox* CBtoutch = nullptr;
    vcl::TCheckBox* CBtanninsyou = nullptr;
    vcl::TCheckBox* CBtokei = nullptr;
    vcl::TComboBox* CBcalc = nullptr;
    vcl::TLabel* Lcalcseigen = nullptr;
    vcl::TPanel* Pcalcseigen = nullptr;
    vcl::TLabel* LclosePC = nullptr;

    vcl::TCheckBox* CBtanbkup = nullptr;
    vcl::TPanel* Pbkset = nullptr;
    vcl::TComboBox* CBbkset = nullptr;
    vcl::TComboBox* CBbkdrive = nullptr;
    vcl::TBitBtn* BBchdrv = nullptr;
    vcl::TStringGrid* SGbkSKJL = nullptr;
    vcl::TComboBox* CBbksuke = nullptr;
    vcl::TButton* BresetSKJL = nullptr;
    vcl::TButton* BsetSKJL = nullptr;
    vcl::TLabel* LsetdefaultOther = nullptr;

    sx::TerminalPage model;
    sx::BackupPanel backup;

private:
    // The panel's working state to its controls and back.
    void ShowBackup();
    void CollectBackup();
    void Show(const UnicodeString& message) const;
    bool Filling() const;
    void Hinted(vcl::TControl* control);

    KksetPageHost* m_host;
    bool m_filling = false;
};
