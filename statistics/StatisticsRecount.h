#pragma once
// The re-count of the library's counters from the text lending histories and
// the current-loan records: the loans of every year (the year totals), the
// loans and kind-2 events of the school year with its loans per day, the
// books on loan and reserved now. Shown first, recorded on a second command.
#include <functional>
#include "platform/UnicodeString.h"

namespace sx::statistics {

inline constexpr const char16_t* kChangedMessage = u"変更しました。";
inline constexpr const char16_t* kNotChangedMessage = u"変更できませんでした！";
inline constexpr const char16_t* kRecordedMessage = u"更新しました。";

struct RecountShown {
    UnicodeString allYears, yearLoans, onLoan, reservations;
    UnicodeString unreadPath; // the file or folder that could not be read
};
// Fills Counters().recounted and Counters().yearTotals. `step` runs per unit
// of progress. 0, or the errno of a history or loan file (or year folder)
// that is there but could not be read (its path in `unreadPath`): then
// nothing is recounted to be recorded.
int RecountLendingCounters(RecountShown& shown, const std::function<void()>& step = {});

// A typed correction as stored: false for a text that is not a number from 0 to 32767.
bool CorrectionValue(UnicodeStringView text, int& value);

} // namespace sx::statistics
