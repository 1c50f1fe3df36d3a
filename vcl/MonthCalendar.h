#pragma once
// VCL's month calendar: one month's days on the calendar grid, one of them
// the chosen date. Only the user's click on a day runs OnClick (after Date
// has become that day); a click on a heading or an empty cell does nothing.
// Not part of vcl/Vcl.h: a form that has one includes this header.
#include "vcl/CCalendar.h"
#include "vcl/ComCtrls.h"

namespace vcl {

class TMonthCalendar : public TCCalendar {
public:
    TMonthCalendar(TWinControl* parent, UnicodeStringView name);

    // Starts at today (of the replaceable clock).
    TDate Date() const { return TDate{Year(), Month(), Day()}; }
    // From code: shows the date's month with the date chosen and runs no
    // handler; an invalid date is refused (false) and the date stays.
    bool SetDate(TDate date);

protected:
    bool SelectCell(int col, int row) override;
    void Click() override;

private:
    bool m_onDay = false;
};

} // namespace vcl
