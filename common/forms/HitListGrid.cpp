/*
 * Draws the hit list's cells with tinted odd rows and resizes its grid in step with the form.
 */
#include "common/forms/HitListGrid.h"

#include "vcl/Grids.h"

namespace sx::forms {

void DrawHitListCell(vcl::TStringGrid& grid, int col, int row, const vcl::TRect& rect)
{
    vcl::TCanvas& canvas = grid.Canvas();
    if (row % 2 == 1) {
        canvas.Brush().SetColor(static_cast<vcl::TColor>(kHitListOddRowColor));
        canvas.FillRect(rect);
    }
    // Column 0 decides for the whole row, whichever column is being drawn.
    if (!grid.Cells(0, row).empty())
        canvas.Font().SetColor(vcl::clBlack);
    canvas.TextOut(rect.Left + 2, rect.Top + 2, grid.Cells(col, row));
}

void ScaleGridToDesign(vcl::TStringGrid& grid, const GridDesign& design, double x, double y)
{
    grid.SetWidth(static_cast<int>(design.width * x));
    // Stops at the shorter of the two column counts. Working from design sizes keeps rounding from
    // piling up over repeated resizes.
    for (std::size_t c = 0; c < design.columnWidths.size() && static_cast<int>(c) < grid.ColCount(); ++c)
        grid.SetColWidths(static_cast<int>(c), static_cast<int>(design.columnWidths[c] * x));
    grid.SetHeight(static_cast<int>(design.height * y));
    grid.SetDefaultRowHeight(static_cast<int>(design.rowHeight * y));
}

} // namespace sx::forms
