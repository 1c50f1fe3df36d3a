#pragma once
// The day history panel: the loans and returns of one day, read from the
// current month's text history A that every desk and kiosk appends to. Only
// that one file is searched, whatever day is asked for; nothing is changed.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::desk {

inline constexpr int kDayHistoryFirstDate = 20170401;
inline constexpr int kDayHistoryLastDate = 20501231;
inline constexpr const char16_t* kBadHistoryDateMessage = u"不正な日付です！";
inline constexpr const char16_t* kBadHistoryLineMessage = u"履歴データが不正です！";
inline constexpr const char16_t* kNoHistoryText = u"履歴はありません。";

struct DayHistoryList {
    std::vector<UnicodeString> lines; // LBkasirireki: the matching lines, unchanged
    UnicodeString countText;          // Lrirekinum
};

// Erirekidate's text read by its leading digits. -1 for a date outside
// 20170401..20501231 (message shown, `list` left as it was); -2 when the
// history is there but cannot be read (its file error shown, `list` left as
// it was); else 0 (a missing history has no lines).
int LoadDayHistory(UnicodeStringView dateText, DayHistoryList& list);

// The detail labels of one line: LrirekiMODE, LrirekiZNUM, LrirekiID,
// LrirekiNEN, LrirekiKUMI, LrirekiBUN.
struct DayHistoryDetail {
    UnicodeString mode, accession, user, grade, classText, classGroup;
};
// False with every label empty for an empty line, and for a line of other
// than eight fields (then with the message shown).
bool DayHistoryLineDetail(UnicodeStringView line, DayHistoryDetail& detail);

} // namespace sx::desk
