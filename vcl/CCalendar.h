#pragma once
// A month calendar drawn as a 7 x 7 grid: row 0 holds the weekday names,
// rows 1 to 6 the days of the month (Sunday first unless StartOfWeek says
// otherwise). Cells can be coloured through OnDrawCell like any grid.
#include "vcl/Grids.h"

namespace vcl {

class TCCalendar : public TStringGrid {
public:
    TCCalendar(TWinControl* parent, UnicodeStringView name);

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    // Each runs OnChange when the date changes; an invalid date is refused
    // (false). A day past the end of the new month becomes its last day.
    bool SetYear(int year);
    bool SetMonth(int month);
    bool SetDay(int day);
    bool SetDate(int year, int month, int day);
    // 0 Sunday ... 6 Saturday.
    int StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(int day);
    // The day shown in a cell, 0 for a heading or an empty cell.
    int DayAt(int col, int row) const;
    UnicodeString CellText(int col, int row) const { return Cells(col, row); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }

    std::function<void(TObject* sender)> OnChange;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void Click() override;

private:
    void Fill();
    void SelectToday();
    int m_year;
    int m_month;
    int m_day;
    int m_startOfWeek = 0;
    bool m_readOnly = false;
    bool m_filling = false;
};

} // namespace vcl
