#pragma once
// The string grid. Cells live in the grid's own memory, one string list per
// row that holds anything; the Qt view paints only the cells in sight, so a
// hidden grid of a thousand rows costs its strings and nothing more, and a
// large RowCount costs nothing until its rows are written.
//
// As in VCL, the memory is not bounded by RowCount and ColCount: cells
// written beyond them are kept and read back, they are only not shown (an
// import preview shows 5000 rows and keeps every record after them), and
// lowering RowCount or ColCount hides cells without forgetting them.
#include <map>
#include <memory>
#include <vector>
#include "platform/StringList.h"
#include "vcl/Controls.h"

namespace vcl {

namespace impl {
class GridView;
}

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};
struct TGridCoord {
    int X = -1;
    int Y = -1;
};

class TStringGrid : public TWinControl {
public:
    TStringGrid(TWinControl* parent, UnicodeStringView name);
    ~TStringGrid() override;

    int ColCount() const { return m_colCount; }
    void SetColCount(int count);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int count);

    // Any cell at or beyond the shown ones is kept; a negative index (or one
    // past kMaxRows / kMaxCols) reads "" and writes nothing.
    UnicodeString Cells(int col, int row) const;
    void SetCells(int col, int row, UnicodeStringView text);
    // The row's cells as a string list (VCL's Rows[row]), rows past RowCount
    // included. A row may hold fewer strings than ColCount (the rest read as
    // ""); strings beyond ColCount are kept but not shown. A negative index:
    // an empty scratch list whose content is dropped.
    plat::TStringList& Rows(int row);
    // A copy of one column's cells of the RowCount rows.
    plat::TStringList Cols(int col) const;
    static constexpr int kMaxRows = 1 << 24;
    static constexpr int kMaxCols = 1 << 16;

    // Moving the current cell runs OnSelectCell (which may refuse) and
    // OnClick, from code as from the user, as in VCL.
    int Col() const { return m_col; }
    void SetCol(int col)
    {
        if (col != m_col)
            MoveCurrent(col, m_row);
    }
    int Row() const { return m_row; }
    void SetRow(int row)
    {
        if (row != m_row)
            MoveCurrent(m_col, row);
    }
    TGridRect Selection() const { return m_selection; }
    void SetSelection(const TGridRect& selection);
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col);
    int VisibleRowCount() const;
    int VisibleColCount() const;

    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int h);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    // A height of 0 hides the row.
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int w);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor c);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool v)
    {
        m_defaultDrawing = v;
        Invalidate();
    }
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle style);
    bool EditorMode() const { return m_editing; }
    void SetEditorMode(bool on);

    // Cell rectangle in client coordinates; empty when the cell is out of sight.
    TRect CellRect(int col, int row) const;
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;
    // Valid in OnDrawCell; elsewhere it measures text only.
    TCanvas& Canvas() { return m_canvas; }

    std::function<void(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state)> OnDrawCell;
    std::function<void(TObject* sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(TObject* sender, int col, int row, const UnicodeString& value)> OnSetEditText;
    std::function<void(TObject* sender)> OnTopLeftChanged;

protected:
    // Paints one cell: the default look unless DefaultDrawing is off, then OnDrawCell.
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    void ApplyColor() override;
    void ApplyFont() override;
    void Resized(int oldWidth, int oldHeight) override;
    bool WantsTab() const override { return m_options.Contains(goTabs); }
    QWidget* FocusWidget() const override;
    // Moves the current cell as VCL's FocusCell; false when refused.
    bool MoveCurrent(int col, int row);
    // May the cell become current? OnSelectCell decides by default.
    virtual bool SelectCell(int col, int row);

private:
    friend struct impl::Access;
    friend class impl::GridView;
    void RowChanged();
    plat::TStringList* StoredRow(int row) const;
    plat::TStringList& EnsureRow(int row);
    void ClampScroll();
    int MaxTopRow() const;
    int MaxLeftCol() const;
    int VisibleRowCountFrom(int top) const;
    int VisibleColCountFrom(int left) const;
    int TopRowShowing(int row) const;
    int LeftColShowing(int col) const;
    void ViewSizeChanged(int width, int height);
    int ViewWidth() const;
    int ViewHeight() const;
    void StartEdit(const UnicodeString* initial);
    void EndEdit(bool commit);
    void UpdateScrollBars();
    void PaintCells(QPainter* painter);

    int m_colCount = 5;
    int m_rowCount = 0;
    // The rows written so far, by index; may reach past m_rowCount.
    std::map<int, std::unique_ptr<plat::TStringList>> m_rows;
    plat::TStringList m_scratch;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_col = 1;
    int m_row = 1;
    TGridRect m_selection{1, 1, 1, 1};
    int m_topRow = 1;
    int m_leftCol = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    std::vector<int> m_colWidths;  // empty: all default
    std::vector<int> m_rowHeights; // empty: all default
    int m_gridLineWidth = 1;
    TGridOptions m_options{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor m_fixedColor = clBtnFace;
    bool m_defaultDrawing = true;
    TScrollStyle m_scrollBars = ssBoth;
    bool m_editing = false;
    UnicodeString m_editOriginal;
    int m_viewWidth = -1;
    int m_viewHeight = -1;
    TCanvas m_canvas;
    impl::GridView* m_view = nullptr;
};

} // namespace vcl
