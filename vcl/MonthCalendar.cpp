#include "vcl/MonthCalendar.h"

#include <utility>

namespace vcl {

TMonthCalendar::TMonthCalendar(TWinControl* parent, UnicodeStringView name) : TCCalendar(parent, name) {}

bool TMonthCalendar::SetDate(TDate date)
{
    // The calendar grid tells its own date changes; a date set here is not one.
    auto onChange = std::move(OnChange);
    OnChange = nullptr;
    const bool set = TCCalendar::SetDate(date.Year, date.Month, date.Day);
    OnChange = std::move(onChange);
    return set;
}

bool TMonthCalendar::SelectCell(int col, int row)
{
    m_onDay = TCCalendar::SelectCell(col, row);
    return m_onDay;
}

void TMonthCalendar::Click()
{
    // The grid clicks after every attempted move, allowed or not.
    if (!m_onDay)
        return;
    m_onDay = false;
    TCCalendar::Click();
}

} // namespace vcl
