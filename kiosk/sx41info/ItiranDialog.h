#pragma once
// The hit-list dialog: the books of the last search or of one new-books
// button in a sortable grid, paged by arrow labels or touch gestures; a row
// opens the book's details.
#include <vector>
#include "kiosk/HitListRows.h"
#include "kiosk/WindowStates.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"

namespace vcl {
class TLabel;
class TBitBtn;
class TImage;
class TListBox;
class TStringGrid;
class TResizeKit;
} // namespace vcl

class TItiranDialog : public vcl::TForm {
public:
    explicit TItiranDialog(vcl::TComponent* owner);
    ~TItiranDialog() override;

    vcl::TLabel* Ltitle = nullptr;
    vcl::TLabel* Lkey = nullptr;
    vcl::TLabel* Lkeyword = nullptr;
    vcl::TLabel* Lhitnum = nullptr;
    vcl::TLabel* Lsatu = nullptr;
    vcl::TLabel* Lmitukari = nullptr;
    vcl::TLabel* Lban = nullptr;
    std::vector<vcl::TLabel*> sortHeadings; // Ls1 .. Ls7
    vcl::TStringGrid* SGitiran = nullptr;
    vcl::TLabel* Ltop = nullptr;
    vcl::TLabel* Lup = nullptr;
    vcl::TLabel* Ldown = nullptr;
    vcl::TLabel* Lbtm = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TImage* Image2 = nullptr;
    vcl::TListBox* LBkari = nullptr; // the hit lines
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void FormGesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);
    void SGitiranDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state);
    void SGitiranClick(vcl::TObject* sender);
    void Ls1Click(vcl::TObject* sender);
    void LtopClick(vcl::TObject* sender);
    void LupClick(vcl::TObject* sender);
    void LdownClick(vcl::TObject* sender);
    void LbtmClick(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    // Puts the rows into the grid, clearing every row an earlier list filled.
    void FillRows(UnicodeStringView keyword, const sx::kiosk::HitListFill& fill);
    const std::vector<sx::kiosk::HitCells>& Rows() const { return m_rows; }

private:
    void PutRows();
    std::vector<sx::kiosk::HitCells> m_rows;
    int m_filledRows = 0;
    int m_minWidth = 0, m_minHeight = 0;
    bool m_activated = false;
    sx::kiosk::Placement m_own;
};

// The program's instance, as the forms reach each other.
extern TItiranDialog* ItiranDialog;
