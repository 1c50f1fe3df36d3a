/*
 * Picks the drawing style of one calendar cell from its position and text alone.
 */
#include "common/CalendarCellStyle.h"

namespace sx {

CalendarCellStyle CalendarCellStyleOf(int row, int column, UnicodeStringView text)
{
    CalendarCellStyle style;
    if (row == 0) {
        style.fillBackground = true;
        style.background = kCalendarHeaderFill;
        style.textColour = column == 6 ? kCalendarMaroon : kCalendarNavy;
        style.bold = column >= 5;
        return style;
    }
    // A half-width blank anywhere marks a closed day; "12" stays plain.
    style.closedOverdraw = text.find(u' ') != UnicodeStringView::npos;
    return style;
}

} // namespace sx
