#pragma once
// "初期化・貸出データ": the statistics files and folders of a school year, and
// the deletion of one file, one user-kind folder or both year folders.
#include "InitPlacement.h"
#include "common/WindowPlacement.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TComboBox;
class TListBox;
class TPanel;
} // namespace vcl

class TKasiDialog : public vcl::TForm {
public:
    explicit TKasiDialog(vcl::TComponent* owner);
    ~TKasiDialog() override;

    vcl::TComboBox* CBnendo = nullptr;
    vcl::TButton* BnendoInit = nullptr;
    vcl::TComboBox* CBkasiinfo = nullptr;
    vcl::TButton* BkasiinfoInit = nullptr;
    vcl::TComboBox* CBktoukeiDir = nullptr;
    vcl::TButton* BktoukeiDirInit = nullptr;
    vcl::TComboBox* CBktoukei = nullptr;
    vcl::TButton* BktoukeiInit = nullptr;
    vcl::TComboBox* CBttk = nullptr;
    vcl::TButton* BttkInit = nullptr;
    vcl::TComboBox* CBuserkasiDir = nullptr;
    vcl::TButton* BuserkasiDirInit = nullptr;
    vcl::TComboBox* CBuserkasi = nullptr;
    vcl::TButton* BuserkasiInit = nullptr;
    vcl::TLabel* LbkKasoToukei = nullptr;
    vcl::TLabel* LexpSG = nullptr;
    vcl::TPanel* PexpSG = nullptr;
    vcl::TListBox* LBexpSG = nullptr;
    vcl::TLabel* LexpSGcl = nullptr;
    vcl::TButton* Bclose = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void CBnendoClick(vcl::TObject* sender);
    void CBnendoKeyPress(vcl::TObject* sender, char16_t& key);
    void CBkasiinfoClick(vcl::TObject* sender); // and the other file lists
    void CBktoukeiDirClick(vcl::TObject* sender);
    void CBuserkasiDirClick(vcl::TObject* sender);
    void BuserkasiInitClick(vcl::TObject* sender);  // every file reset button
    void BktoukeiDirInitClick(vcl::TObject* sender); // the folder and year resets
    void LbkKasoToukeiClick(vcl::TObject* sender);
    void LexpSGClick(vcl::TObject* sender);
    void PexpSGMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PexpSGMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void PexpSGMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);

    // BuildYearList: the legend and the year box (its first year shown); G.
    int BuildYearList();
    void ListStatisticsFiles(UnicodeStringView yearText);
    TInitPlacement& Placement() { return m_placement; }

private:
    void RebuildAfterReset();
    vcl::TComboBox* ListOf(vcl::TObject* button) const;
    vcl::TButton* ButtonOf(vcl::TObject* list) const;

    TInitPlacement m_placement;
    sx::PanelDrag m_drag;
};

extern TKasiDialog* KasiDialog;
