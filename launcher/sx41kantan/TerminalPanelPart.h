#pragma once
// The panel "◇スタートメニューの環境設定◇": this PC's terminal file, edited
// and saved from the launcher.
#include "launcher/TerminalEnvWriter.h"
#include "vcl/Vcl.h"

class TMainForm;

class TTerminalPanelPart {
public:
    explicit TTerminalPanelPart(TMainForm& form);

    vcl::TPanel* Ptanmatu;
    vcl::TComboBox* CBtannum;
    vcl::TComboBox* CBstartmenu;
    vcl::TComboBox* CBcategory;
    vcl::TRadioButton* RBtouchOk;
    vcl::TRadioButton* RBtouchNo;
    vcl::TRadioButton* RBloginOk;
    vcl::TRadioButton* RBloginNo;
    vcl::TRadioButton* RBclockOk;
    vcl::TRadioButton* RBclockNo;
    vcl::TRadioButton* RBbkOk;
    vcl::TRadioButton* RBbkNo;
    vcl::TLabel* LhyouziPbk; // "バックアップスケジュールを表示"
    vcl::TComboBox* CBcalc;
    vcl::TButton* BsaveTanmatu;
    vcl::TPanel* PtanmatuClose;

    // After the start-up: the choices of the terminal file as read.
    void ShowTerminal();
    void ClearModified() { m_modified = false; }
    bool Modified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // The panel's on/off choices and lists as the writer takes them.
    sx::launcher::TerminalChoices Choices() const;

    void N6Click(vcl::TObject* sender); // "スタートメニューの端末設定"
    void CBtannumClick(vcl::TObject* sender);
    void CBstartmenuClick(vcl::TObject* sender);
    void CBcategoryClick(vcl::TObject* sender);
    void CBcalcClick(vcl::TObject* sender);
    void RBtouchOkClick(vcl::TObject* sender); // the six on/off buttons of keys 4 to 6
    void RBbkOkClick(vcl::TObject* sender);
    void RBbkNoClick(vcl::TObject* sender);
    void BsaveTanmatuClick(vcl::TObject* sender);
    void PtanmatuCloseClick(vcl::TObject* sender);

private:
    // Writes the file; false (its errno shown) when it could not be written.
    bool Save();

    TMainForm& m_form;
    bool m_modified = false;
};
