#pragma once
// Registering many users at once from a class-list file: the operator picks
// the kind, loads the file, marks the first and last line, maps the file's
// columns onto the user items and registers.
#include <vector>
#include "DialogPlacement.h"
#include "platform/UnicodeString.h"
#include "users/UserImport.h"
#include "vcl/Forms.h"

namespace vcl {
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TOpenDialog;
class TPanel;
class TResizeKit;
class TStringGrid;
} // namespace vcl

class TFileDialog : public vcl::TForm {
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
    vcl::TButton* Bfile = nullptr;
    vcl::TListBox* LBkari = nullptr;
    vcl::TEdit* Estartnum = nullptr;
    vcl::TEdit* Eendnum = nullptr;
    vcl::TButton* Bst = nullptr;
    vcl::TButton* Bed = nullptr;
    vcl::TEdit* Estartid = nullptr;
    vcl::TStringGrid* SGtaiou = nullptr;
    vcl::TButton* Bcan = nullptr;
    vcl::TButton* Bclearset = nullptr;
    vcl::TCheckBox* CBuwagaki = nullptr;
    vcl::TButton* Btouroku = nullptr;
    vcl::TComboBox* CBkekka = nullptr;
    vcl::TLabel* Lhyouziexp = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TOpenDialog* ODfile = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void CBusersyubetuClick(vcl::TObject* sender);
    void CBgakunenClick(vcl::TObject* sender);
    void BfileClick(vcl::TObject* sender);
    void LBkariClick(vcl::TObject* sender);
    void BstClick(vcl::TObject* sender);
    void BedClick(vcl::TObject* sender);
    void SGtaiouClick(vcl::TObject* sender);
    void BcanClick(vcl::TObject* sender);
    void BclearsetClick(vcl::TObject* sender);
    void CBv3Click(vcl::TObject* sender);
    void BtourokuClick(vcl::TObject* sender);
    void LhyouziexpClick(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    // The loaded lines (what LBkari shows).
    const std::vector<UnicodeString>& Lines() const { return m_lines; }

private:
    void FillTitles();
    int EntryYearOfGrade(int grade) const; // two digits, may be negative

    std::vector<UnicodeString> m_lines;
    sx::users::MappingClickState m_mapping;
    std::vector<int> m_designWidths;
    TDialogPlacement m_placement;
};

extern TFileDialog* FileDialog;
