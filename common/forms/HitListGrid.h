#pragma once
// The hit list's grid as the kiosk and the published-catalogue search draw
// and scale it: tinted odd rows, and the grid kept in proportion with its
// form.
#include <vector>

namespace vcl {
class TStringGrid;
struct TRect;
} // namespace vcl

namespace sx::forms {

// Colour of the odd rows (red 237, green 254, blue 253).
inline constexpr int kHitListOddRowColor = 16645869;

// An OnDrawCell body: an odd row (1, 3, 5, ...) is filled with the tint
// first; the text goes 2 pixels right of and below the cell's corner, in
// black when column 0 of its row is filled, else in the canvas's colour.
void DrawHitListCell(vcl::TStringGrid& grid, int col, int row, const vcl::TRect& rect);

// A grid's design sizes at 96 dpi.
struct GridDesign {
    int width = 0;
    int height = 0;
    int rowHeight = 0;
    std::vector<int> columnWidths; // the first columns; the others are left alone
};

// After the form's scaling kit resized the form by x (horizontal) and y
// (vertical): width and column widths times x, height and the default row
// height times y, each truncated to whole pixels.
void ScaleGridToDesign(vcl::TStringGrid& grid, const GridDesign& design, double x, double y);

} // namespace sx::forms
