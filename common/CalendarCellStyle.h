#pragma once
// How a month grid of the return calendar is drawn, by the desk's calendar
// panel and the lending-rules editor alike: the weekday row on a light
// background (Saturday and Sunday bold, Sunday maroon), a closed day (its
// number followed by a blank) in red bold. Colours are 0xRRGGBB.
#include <cstdint>
#include "platform/UnicodeString.h"

namespace sx {

struct CalendarCellStyle {
    bool fillBackground = false; // row 0: filled with `background`
    std::uint32_t background = 0;
    std::uint32_t textColour = 0; // row 0's; other rows keep the grid's own
    bool bold = false;
    bool closedOverdraw = false; // the text drawn again in red bold: a closed day
};
inline constexpr std::uint32_t kCalendarHeaderFill = 0xEDFEFD; // RGB(237, 254, 253)
inline constexpr std::uint32_t kCalendarMaroon = 0x800000;
inline constexpr std::uint32_t kCalendarNavy = 0x000080;
inline constexpr std::uint32_t kCalendarClosedRed = 0xFF0000;

// Row 0 the weekday names with Monday in column 0; rows 1 to 6 the days.
CalendarCellStyle CalendarCellStyleOf(int row, int column, UnicodeStringView text);

} // namespace sx
