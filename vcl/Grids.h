#pragma once
// The string grid. Cells live in the grid's own memory, one string list per
// row; the Qt view paints only the cells in sight, so a hidden grid of a
// thousand rows costs its strings and nothing more.
#include <memory>
#include <vector>
#include "platform/StringList.h"
#include "vcl/Controls.h"

namespace vcl {

namespace impl { class GridView; }

enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
    goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving,
    goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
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
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int count);

    // Outside the grid: "" and ignored.
    UnicodeString Cells(int col, int row) const;
    void SetCells(int col, int row, UnicodeStringView text);
    // The row's cells as a string list (VCL's Rows[row]). A row may hold
    // fewer strings than ColCount (the rest read as ""); strings beyond
    // ColCount are kept but not shown. Out of range: an empty scratch list.
    plat::TStringList& Rows(int row);
    // A copy of one column's cells.
    plat::TStringList Cols(int col) const;

    // Moving the current cell runs OnSelectCell (which may refuse) and
    // OnClick, from code as from the user, as in VCL.
    int Col() const { return m_col; }
    void SetCol(int col) {
        if (col != m_col) MoveCurrent(col, m_row);
    }
    int Row() const { return m_row; }
    void SetRow(int row) {
        if (row != m_row) MoveCurrent(m_col, row);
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
    void SetDefaultDrawing(bool v) { m_defaultDrawing = v; Invalidate(); }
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
    void ClampScroll();
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ViewSizeChanged(int width, int height);
    int ViewWidth() const;
    int ViewHeight() const;
    void StartEdit(const UnicodeString* initial);
    void EndEdit(bool commit);
    void UpdateScrollBars();
    void PaintCells(QPainter* painter);

    int m_colCount = 5;
    std::vector<std::unique_ptr<plat::TStringList>> m_rows;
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
    std::vector<int> m_colWidths;    // empty: all default
    std::vector<int> m_rowHeights;   // empty: all default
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
