/*
 * Shows one month in a string grid and keeps the chosen date in step with the selected cell. The
 * date setters end in SetDate, which stores a valid new date, rebuilds the grid through Fill and
 * then runs OnChange. A click takes the other direction, from cell text to day to SetDay.
 * m_filling marks the grid's own updates so that they are not taken for the user's.
 */
#include "vcl/CCalendar.h"

#include <algorithm>
#include "platform/Clock.h"

namespace vcl {

TCCalendar::TCCalendar(TWinControl* parent, UnicodeStringView name) : TStringGrid(parent, name)
{
    const plat::DateTime today = plat::Now();
    m_year = today.year;
    m_month = today.month;
    m_day = today.day;
    // Resizing the grid may move its selection while the cells are still empty, so the selection
    // checks are off until Fill has run.
    m_filling = true;
    SetColCount(7);
    SetRowCount(7);
    SetFixedCols(0);
    SetFixedRows(1);
    TGridOptions options = Options();
    options >> goRangeSelect;
    SetOptions(options);
    m_filling = false;
    Fill();
}

void TCCalendar::Fill()
{
    static const char16_t* const names[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    m_filling = true;
    for (int c = 0; c < 7; ++c)
        SetCells(c, 0, names[(m_startOfWeek + c) % 7]);
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            SetCells(c, r, u"");
    // plat counts 1 Monday ... 7 Sunday; the grid counts from Sunday.
    const int firstDay = plat::DayOfWeek(m_year, m_month, 1) % 7;
    // Blank cells before day 1. A month starting on Wednesday (3) in a week starting on Monday (1)
    // gives 2; one starting on Sunday (0) gives 6.
    const int offset = (firstDay - m_startOfWeek + 7) % 7;
    const int days = plat::DaysInMonth(m_year, m_month);
    for (int d = 1; d <= days; ++d) {
        // With offset 2, day 15 has index 16 and goes to column 2, row 3. The largest index is 6 +
        // 30 = 36, which is row 6, so six rows always suffice.
        const int i = offset + d - 1;
        SetCells(i % 7, 1 + i / 7, plat::IntToStr(d));
    }
    const int i = offset + m_day - 1;
    SetSelection(TGridRect{i % 7, 1 + i / 7, i % 7, 1 + i / 7});
    m_filling = false;
}

bool TCCalendar::SetDate(int year, int month, int day)
{
    if (!plat::IsValidDate(year, month, day))
        return false;
    if (year == m_year && month == m_month && day == m_day)
        return true;
    m_year = year;
    m_month = month;
    m_day = day;
    Fill();
    if (OnChange)
        OnChange(this);
    return true;
}

bool TCCalendar::SetYear(int year)
{
    if (year < 1 || year > 9999)
        return false;
    // Going from 29 February to a year without one gives the 28th.
    return SetDate(year, m_month, std::min(m_day, plat::DaysInMonth(year, m_month)));
}

bool TCCalendar::SetMonth(int month)
{
    if (month < 1 || month > 12)
        return false;
    return SetDate(m_year, month, std::min(m_day, plat::DaysInMonth(m_year, month)));
}

bool TCCalendar::SetDay(int day)
{
    return SetDate(m_year, m_month, day);
}

void TCCalendar::SetStartOfWeek(int day)
{
    m_startOfWeek = std::clamp(day, 0, 6);
    Fill();
}

int TCCalendar::DayAt(int col, int row) const
{
    if (row < 1)
        return 0;
    return plat::LeadingInt(Cells(col, row));
}

bool TCCalendar::SelectCell(int col, int row)
{
    if (m_filling)
        return true;
    // Blank cells are refused, so the selection stays on a day.
    if (m_readOnly || Cells(col, row).empty())
        return false;
    return TStringGrid::SelectCell(col, row);
}

void TCCalendar::Click()
{
    if (!m_filling) {
        int day = DayAt(Col(), Row());
        if (day > 0 && day != m_day)
            SetDay(day);
    }
    TStringGrid::Click();
}

void TCCalendar::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    TStringGrid::DrawCell(col, row, rect, state);
}

} // namespace vcl
