#pragma once
// What the kiosk reads of the desk's lending files in junior mode: the
// pupils' lending rules, the return calendar and the due date of a loan made
// today, one book's loan record and the library's counters. The desk's
// routines do the work; the kiosk reads only (it creates a missing year of
// the calendar, as the desk's writer builds it).
#include <array>
#include <cstdint>
#include "lending/BookLoanRecords.h"
#include "lending/ReturnCalendar.h"
#include "platform/UnicodeString.h"

namespace sx::kiosk {

enum CalendarRecord : int { kCurrentYearRecord = 0, kWalkRecord = 1 };

struct KioskLendingState {
    // SelectMonthDayCodes: the day codes of days 1..31 (index 0 unused) and
    // the month's closed days other than Saturdays and Sundays, 0 after the last.
    std::array<int, 32> monthCodes{};
    std::array<int, 31> closedDays{};
    lending::DueDate due;     // ComputeDueDate; weekday 7 when no open day was found
    UnicodeString dueText; // Lhenday: "2019/9/2(月)"
    lending::LoanValues loan; // the last record ReadBookLendingRecord read
    std::uint64_t borrower = 0;
};
KioskLendingState& KioskLending();
// The current-year record: the desk's display copy is the walk's partner.
lending::ReturnCalendarYear& CurrentYearCalendar();

// The pupils' loan period, the special periods and the Saturday opening (for
// a year record the kiosk creates) into LendingRulesEnv(). 0; a missing file
// gives the defaults. One that stands but cannot be read shows its file
// error, leaves the rules as they were and answers kSettingsUnreadable.
int ReadKioskLendingRules();
// 0 read or created (the built record is used whatever the write did); -1 the
// file cannot be opened; -2 it is short.
int LoadKioskReturnCalendar(int year, int which);
void SelectMonthDayCodes(int month);
// Today plus the pupils' period (or the special end), on to the first open
// day; sets the state's due date and text.
const lending::DueDate& ComputeDueDate();
// Byte 23 of the record (1 on loan); -1 no record file, -2 it cannot be
// opened, -3 short. A failure keeps the last record and borrower.
int ReadBookLendingRecord(int n);

// The detail dialog's line on a book's loan state, from the result above and the kept record.
inline constexpr const char16_t* kLoanStateUnread = u"貸出状況を読み取れません。";
UnicodeString LoanStateText(int result, const lending::LoanValues& loan);

// The counters of today's school year: books on loan now and today's loans.
struct ShownLendingInfo {
    UnicodeString itemsOnLoan; // Lckasinum
    UnicodeString loansToday;  // Ltkasinum
};
// True when the counters file yielded its 808 bytes (the texts are set);
// false leaves them as they were (a file that stands but cannot be read has
// its file error shown).
bool ReadLendingInfo(ShownLendingInfo& shown);

} // namespace sx::kiosk
