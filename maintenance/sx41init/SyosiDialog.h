/*
 * Ties the controls, handlers and state of one dialog together. The road runs from the range
 * fields Estnum and Eednum through Bchdata, which fills SGsyosi, to ticked rows and then
 * Binitsyosi; Bselagain empties the form for another range. No row set is kept as a member:
 * ReadRows takes the rows out of the grid and WriteRows puts them back, so the grid's cells carry
 * the state from one click to the next.
 */
#pragma once
// "初期化・蔵書書誌データ": a range of accession numbers listed, rows ticked,
// and the ticked numbers' records returned to the never-registered state.
#include "InitPlacement.h"
#include "maintenance/InitRecords.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
class TEdit;
class TComboBox;
class TStringGrid;
class TResizeKit;
} // namespace vcl

class TSyosiDialog : public vcl::TForm {
public:
    explicit TSyosiDialog(vcl::TComponent* owner);
    ~TSyosiDialog() override;

    vcl::TEdit* Estnum = nullptr;
    vcl::TEdit* Eednum = nullptr;
    vcl::TButton* Bchdata = nullptr;
    vcl::TStringGrid* SGsyosi = nullptr;
    vcl::TLabel* Lselnum = nullptr;
    vcl::TLabel* LsyosiSel = nullptr;
    vcl::TLabel* Lkekka = nullptr;
    vcl::TLabel* Lerr = nullptr;
    vcl::TComboBox* CBlog = nullptr;
    vcl::TLabel* Lselallkihon = nullptr;
    vcl::TLabel* Ldelallkihon = nullptr;
    vcl::TButton* Binitsyosi = nullptr;
    vcl::TButton* Bselagain = nullptr;
    vcl::TLabel* LbkSyosi = nullptr;
    vcl::TButton* Bclose = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void EstnumKeyPress(vcl::TObject* sender, char16_t& key); // both range fields
    void BchdataClick(vcl::TObject* sender);
    void SGsyosiClick(vcl::TObject* sender);
    void LselallkihonClick(vcl::TObject* sender);
    void LdelallkihonClick(vcl::TObject* sender);
    void BinitsyosiClick(vcl::TObject* sender);
    void BselagainClick(vcl::TObject* sender);
    void LbkSyosiClick(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    TInitPlacement& Placement() { return m_placement; }
    int SelectedCount() const { return m_selected; }

private:
    sx::SyosiRows ReadRows() const;
    void WriteRows(const sx::SyosiRows& rows);
    void ShowSelectedCount();

    TInitPlacement m_placement;
    // Kept beside the grid, so it has to be brought up to date whenever ticks change there.
    int m_selected = 0;
    // One width per grid column, zero until filled; the length follows kSyosiColumns.
    int m_colWidths[sx::kSyosiColumns] = {};
};

extern TSyosiDialog* SyosiDialog;
