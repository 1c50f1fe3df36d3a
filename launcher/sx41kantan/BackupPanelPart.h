#pragma once
// The backup schedule panel (the weekly backup sets of this PC) and the
// backup panel that the close offers on a day with a drive.
#include "launcher/ExitBackup.h"
#include "vcl/Vcl.h"

class TMainForm;

class TBackupPanelPart {
public:
    explicit TBackupPanelPart(TMainForm& form);

    // The schedule panel.
    vcl::TPanel* Pskj;
    vcl::TComboBox* CBbkset;
    vcl::TStringGrid* SGbkSKJL;
    vcl::TComboBox* CBbkdrive; // "ﾊﾞｯｸｱｯﾌﾟしない", then drive letters
    vcl::TComboBox* CBbkpre;
    vcl::TButton* BsetSKJL;
    vcl::TLabel* LclosePskj;
    vcl::TBitBtn* BBchdrv;
    // The backup panel of the close.
    vcl::TPanel* Pbkup;
    vcl::TRadioButton* RBbkfix;
    vcl::TRadioButton* RBbkdate;
    vcl::TCheckBox* CBbkwarn;
    vcl::TLabel* Label41; // "設定を保存"
    vcl::TLabel* Lbkdrive;
    vcl::TComboBox* CBchbkdrive;
    vcl::TBitBtn* BBchdrv2;
    vcl::TButton* Bbkup;
    vcl::TButton* Bnobkup;

    // Start-up steps: both drive lists; the schedule of today's set; the options file.
    void FillBackupDriveLists();
    void ShowSchedule();
    void ReadBackupOptions();
    void ClearModified() { m_modified = false; }
    bool Modified() const { return m_modified; }
    void ShowSchedule(bool visible);
    // FormCloseQuery: true when the close waits for the backup panel.
    bool OfferAtClose();
    const UnicodeString& TodayDrive() const { return m_todayDrive; }

    void LhyouziPbkClick(vcl::TObject* sender);
    void CBbksetClick(vcl::TObject* sender);
    void SGbkSKJLClick(vcl::TObject* sender);
    void CBbkpreClick(vcl::TObject* sender);
    void BsetSKJLClick(vcl::TObject* sender);
    void LclosePskjClick(vcl::TObject* sender);
    void BBchdrvClick(vcl::TObject* sender);
    void BbkupClick(vcl::TObject* sender);
    void BnobkupClick(vcl::TObject* sender);
    void CBchbkdriveClick(vcl::TObject* sender);
    void Label41Click(vcl::TObject* sender);

private:
    sx::BackupSchedule Days() const;
    void ShowDays(const sx::BackupSchedule& days);
    // The drive the list's choice writes into a day ("" for no backup).
    UnicodeString ChosenDrive() const;
    // "このセットを保存する": false when nothing was saved.
    bool SaveBackupSet();
    void EndWithoutBackup();

    TMainForm& m_form;
    bool m_modified = false;
    UnicodeString m_todayDrive;
};
