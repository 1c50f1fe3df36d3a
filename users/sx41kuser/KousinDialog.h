#pragma once
// The yearly update of pupils from a class list of the new school year:
// each line is matched with a registered user by ID or, within one entry
// year, by name, and the user's grade, class and seat are brought up to date.
#include <functional>
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "DialogPlacement.h"
#include "platform/UnicodeString.h"
#include "users/UserImport.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"

namespace vcl {
class TBitBtn;
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TOpenDialog;
class TPanel;
class TResizeKit;
class TStringGrid;
} // namespace vcl

class TKousinDialog : public vcl::TForm {
public:
    explicit TKousinDialog(vcl::TComponent* owner);
    ~TKousinDialog() override;

    vcl::TLabel* Linnendo = nullptr;
    vcl::TComboBox* CBinnendo = nullptr;
    vcl::TLabel* LtourokuNY = nullptr; // the chosen year's folder name, hidden
    vcl::TButton* Bfile = nullptr;
    vcl::TListBox* LBfiledata = nullptr;
    vcl::TLabel* Lsted = nullptr;
    vcl::TEdit* Estartnum = nullptr;
    vcl::TEdit* Eendnum = nullptr;
    vcl::TButton* Bst = nullptr;
    vcl::TButton* Bed = nullptr;
    vcl::TButton* Bstedend = nullptr;
    vcl::TStringGrid* SGtaiou = nullptr;
    vcl::TButton* Bcan = nullptr;
    vcl::TButton* Bclearset = nullptr;
    vcl::TLabel* Lsavetaiou = nullptr;
    vcl::TLabel* Lloadtaiou = nullptr;
    vcl::TButton* Bidopen = nullptr;
    vcl::TButton* Btouroku = nullptr;
    vcl::TLabel* Lhyouziexp = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TOpenDialog* ODfile = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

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
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void CBinnendoClick(vcl::TObject* sender);
    void BfileClick(vcl::TObject* sender);
    void LBfiledataClick(vcl::TObject* sender);
    void BstClick(vcl::TObject* sender);
    void BedClick(vcl::TObject* sender);
    void BstedendClick(vcl::TObject* sender);
    void SGtaiouClick(vcl::TObject* sender);
    void SGtaiouDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state);
    void BcanClick(vcl::TObject* sender);
    void BclearsetClick(vcl::TObject* sender);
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
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    const std::vector<UnicodeString>& Lines() const { return m_lines; }
    const sx::UserBarcodeLayout& Layout() const { return m_layout; }

private:
    void BuildIdPanel();
    void ShowLayout();
    void ShowLines();

    std::vector<UnicodeString> m_lines;
    sx::users::MappingClickState m_mapping;
    sx::UserBarcodeLayout m_layout;
    int m_addToId = 0;
    sx::PanelDrag m_drag;
    std::vector<int> m_designWidths;
    TDialogPlacement m_placement;
};

extern TKousinDialog* KousinDialog;
