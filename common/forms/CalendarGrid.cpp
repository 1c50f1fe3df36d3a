/*
 * Paints one calendar cell in the style CalendarCellStyleOf picks from its row, column and text. A
 * filled background takes precedence over the closed-day overdraw; with neither, the cell stays as
 * the grid drew it.
 */
#include "common/forms/CalendarGrid.h"

#include "common/CalendarCellStyle.h"
#include "vcl/Grids.h"

namespace sx::forms {
namespace {

vcl::TColor ColourOf(std::uint32_t rgb)
{
    // Takes red from the high byte, whereas a TColor has it in the low one: 0xFF8000 becomes red
    // 255, green 128, blue 0.
    return vcl::RGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                    static_cast<int>(rgb & 0xFF));
}

} // namespace

void DrawCalendarCell(vcl::TStringGrid& grid, int col, int row, const vcl::TRect& rect)
{
    const UnicodeString text = grid.Cells(col, row);
    const CalendarCellStyle style = CalendarCellStyleOf(row, col, text);
    vcl::TCanvas& canvas = grid.Canvas();
    if (style.fillBackground) {
        canvas.Brush().SetColor(ColourOf(style.background));
        canvas.FillRect(rect);
        canvas.Font().SetColor(ColourOf(style.textColour));
        // Set in both cases, since the canvas may still be bold from an earlier cell.
        canvas.Font().SetStyle(style.bold ? vcl::TFontStyles{vcl::fsBold} : grid.Font().Style());
        canvas.TextOut(rect.Left + 2, rect.Top + 2, text);
    } else if (style.closedOverdraw) {
        canvas.Brush().SetColor(grid.Color());
        canvas.FillRect(rect);
        canvas.Font().SetColor(vcl::clRed);
        canvas.Font().SetStyle({vcl::fsBold});
        canvas.TextOut(rect.Left + 2, rect.Top + 2, text);
    }
}

} // namespace sx::forms
