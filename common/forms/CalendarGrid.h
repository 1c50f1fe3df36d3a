#pragma once
// The OnDrawCell body of a return-calendar month grid (common/CalendarCellStyle.h).

namespace vcl {
class TStringGrid;
struct TRect;
} // namespace vcl

namespace sx::forms {

void DrawCalendarCell(vcl::TStringGrid& grid, int col, int row, const vcl::TRect& rect);

} // namespace sx::forms
