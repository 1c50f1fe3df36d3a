#pragma once
// The yearly update of pupils from a class list of the new school year:
// each line is matched with a registered user by ID or, within one entry
// year, by name, and the user's grade, class and seat are brought up to date.
#include <functional>
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "ClassListDialogCommon.h"
#include "vcl/Grids.h"

namespace vcl {
class TComboBox;
class TPanel;
} // namespace vcl

class TKousinDialog : public TClassListDialog {
public:
    explicit TKousinDialog(vcl::TComponent* owner);
    ~TKousinDialog() override;

    vcl::TLabel* Linnendo = nullptr;
    vcl::TComboBox* CBinnendo = nullptr;
    vcl::TLabel* LtourokuNY = nullptr; // the chosen year's folder name, hidden
    vcl::TListBox* LBfiledata = nullptr;
    vcl::TLabel* Lsted = nullptr;
    vcl::TButton* Bstedend = nullptr;
    vcl::TLabel* Lsavetaiou = nullptr;
    vcl::TLabel* Lloadtaiou = nullptr;
    vcl::TButton* Bidopen = nullptr;

    // The ID-format panel.
    vcl::TPanel* Pid = nullptr;
    vcl::TLabel* Lusbarmode = nullptr;
    vcl::TLabel* Luscustumnum = nullptr;
    vcl::TLabel* Luszenketa = nullptr;
    vcl::TLabel* Lussyust = nullptr;
    vcl::TLabel* Lussyulen = nullptr;
    vcl::TLabel* Lussikist = nullptr;
    vcl::TLabel* Lussikilen = nullptr;
    vcl::TLabel* Luskanst = nullptr;
    vcl::TLabel* Luskanlen = nullptr;
    vcl::TLabel* Lusnenst = nullptr;
    vcl::TLabel* Lusnenlen = nullptr;
    vcl::TLabel* Lusbanst = nullptr;
    vcl::TLabel* Lusbanlen = nullptr;
    vcl::TLabel* Lgetid = nullptr;
    vcl::TEdit* Eaddid = nullptr;
    vcl::TButton* Baddid = nullptr;
    vcl::TButton* Bchbarmode = nullptr;
    vcl::TLabel* Lpidclose = nullptr;

    // Runs after an update that the main window should show (it lists its folder again).
    std::function<void()> OnUsersUpdated;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void CBinnendoClick(vcl::TObject* sender);
    void BfileClick(vcl::TObject* sender);
    void LBfiledataClick(vcl::TObject* sender);
    void BstClick(vcl::TObject* sender);
    void BedClick(vcl::TObject* sender);
    void BstedendClick(vcl::TObject* sender);
    void SGtaiouClick(vcl::TObject* sender);
    void SGtaiouDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state);
    void LsavetaiouClick(vcl::TObject* sender);
    void LloadtaiouClick(vcl::TObject* sender);
    void BidopenClick(vcl::TObject* sender);
    void LpidcloseClick(vcl::TObject* sender);
    void PidMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PidMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
    void PidMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void BaddidClick(vcl::TObject* sender);
    void BchbarmodeClick(vcl::TObject* sender);
    void BtourokuClick(vcl::TObject* sender);
    void LhyouziexpClick(vcl::TObject* sender);

    const sx::UserBarcodeLayout& Layout() const { return m_layout; }

private:
    void BuildIdPanel();
    void ShowLayout();
    void ShowLines();

    sx::UserBarcodeLayout m_layout;
    int m_addToId = 0;
    sx::PanelDrag m_drag;
};

extern TKousinDialog* KousinDialog;
