#pragma once
// Registering many users at once from a class-list file: the operator picks
// the kind, loads the file, marks the first and last line, maps the file's
// columns onto the user items and registers.
#include <vector>
#include "ClassListDialogCommon.h"

namespace vcl {
class TCheckBox;
class TComboBox;
class TPanel;
} // namespace vcl

class TFileDialog : public TClassListDialog {
public:
    explicit TFileDialog(vcl::TComponent* owner);
    ~TFileDialog() override;

    vcl::TLabel* Lsyubetu = nullptr;
    vcl::TComboBox* CBusersyubetu = nullptr;
    vcl::TPanel* Pseito = nullptr;
    vcl::TComboBox* CBgakunen = nullptr;
    vcl::TEdit* Enendo = nullptr;
    vcl::TCheckBox* CBv3 = nullptr;
    vcl::TLabel* Lv3setumei = nullptr;
    vcl::TListBox* LBkari = nullptr;
    vcl::TEdit* Estartid = nullptr;
    vcl::TCheckBox* CBuwagaki = nullptr;
    vcl::TComboBox* CBkekka = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void CBusersyubetuClick(vcl::TObject* sender);
    void CBgakunenClick(vcl::TObject* sender);
    void BfileClick(vcl::TObject* sender);
    void LBkariClick(vcl::TObject* sender);
    void BstClick(vcl::TObject* sender);
    void BedClick(vcl::TObject* sender);
    void SGtaiouClick(vcl::TObject* sender);
    void CBv3Click(vcl::TObject* sender);
    void BtourokuClick(vcl::TObject* sender);
    void LhyouziexpClick(vcl::TObject* sender);

private:
    void FillTitles();
    int EntryYearOfGrade(int grade) const; // two digits, may be negative
};

extern TFileDialog* FileDialog;
