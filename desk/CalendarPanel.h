#pragma once
// The calendar panel (Pcal): a month grid with the library's closed days
// marked, over which the operator picks a temporary due date for the user
// being served. It holds until the next user is loaded (lending::ShowDueDate).
#include "common/CalendarCellStyle.h"
#include "lending/ReturnCalendar.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

inline constexpr int kCalendarCollapsed = 33;
inline constexpr int kCalendarExpanded = 258;
inline constexpr const char16_t* kPastDueQuestion = u"過去の日付を期限に指定しました。\nよろしいか？";
inline constexpr const char16_t* kPastDueCaption = u"返却期限の変更確認";

class CalendarPanel {
public:
    // The month shown (CALdate's year and month); its grid with the closed days marked.
    void ShowMonth(int year, int month);
    void NextMonth();     // Bnextmon
    void PreviousMonth(); // Nbeformon

    // Lcal: 100 or more high collapses, else expands. LcloseCal collapses.
    void ToggleHeight() { m_height = m_height >= 100 ? kCalendarCollapsed : kCalendarExpanded; }
    void Collapse() { m_height = kCalendarCollapsed; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

    // A click on a cell: a day of the month becomes the current due date
    // (after a yes to the question for a day before today); the panel then
    // collapses. True when the due date was set; `labels` are Lhyear,
    // Lhmonth, Lhday and Lhweek then.
    bool ChooseDay(UnicodeStringView cellText, lending::DueDateLabels& labels);

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    const lending::MonthGrid& Grid() const { return m_grid; }

private:
    int m_year = 0;
    int m_month = 0;
    int m_height = kCalendarCollapsed;
    lending::MonthGrid m_grid;
};

// How a grid cell is drawn (SGentyouCal2DrawCell).
using sx::CalendarCellStyle;
using sx::CalendarCellStyleOf;
using sx::kCalendarClosedRed;
using sx::kCalendarHeaderFill;
using sx::kCalendarMaroon;
using sx::kCalendarNavy;

} // namespace sx::desk
