/*
 * Tracks the month shown and turns a clicked cell into a due date. Paging goes through ShowMonth,
 * so year, month and grid change together. ChooseDay reads that month, fills the labels, sets the
 * date shared through DeskLending and collapses the panel.
 */
#include "desk/CalendarPanel.h"

#include <array>

#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "lending/DeskLending.h"
#include "platform/Clock.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

constexpr std::array<const char16_t*, 7> kWeekdayLabels{u"月", u"火", u"水", u"木", u"金", u"土", u"日"};

} // namespace

void CalendarPanel::ShowMonth(int year, int month)
{
    m_year = year;
    m_month = month;
    m_grid = ShowReturnCalendarMonth(year, month);
}

void CalendarPanel::NextMonth()
{
    int m = m_month + 1, y = m_year;
    if (m > 12) {
        m = 1;
        ++y;
    }
    ShowMonth(y, m);
}

void CalendarPanel::PreviousMonth()
{
    int m = m_month - 1, y = m_year;
    if (m_month == 1) {
        m = 12;
        --y;
    }
    ShowMonth(y, m);
}

bool CalendarPanel::ChooseDay(UnicodeStringView cellText, DueDateLabels& labels)
{
    const int d = plat::LeadingInt(cellText);
    // Until ShowMonth has run the month is 0, so a click is refused; DaysInMonth is asked only
    // about a month from 1 to 12.
    if (d < 1 || d > 31 || m_month < 1 || m_month > 12 || d > plat::DaysInMonth(m_year, m_month))
        return false;
    // 12 April 2026 becomes 20260412, the same form as Today().today, so the two compare in date
    // order.
    const int date = m_year * 10000 + m_month * 100 + d;
    if (date < Today().today &&
        ShowMessageBox(kPastDueQuestion, kPastDueCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return false;
    labels.Lhyear = plat::IntToStr(m_year);
    labels.Lhmonth = plat::IntToStr(m_month);
    labels.Lhday = plat::IntToStr(d);
    labels.Lhweek = kWeekdayLabels[static_cast<std::size_t>(plat::DayOfWeek(m_year, m_month, d) - 1)];
    DeskLending().currentDueDate = date;
    Collapse();
    return true;
}

} // namespace sx::desk
