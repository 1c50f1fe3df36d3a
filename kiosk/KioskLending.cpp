/*
 * Gives the kiosk its view of the lending files: rules, calendar, due date, one book's loan and
 * the school year's counters. Results are kept in one shared state that KioskLending() hands out
 * by reference, so each call overwrites what the previous one of its kind left. The rules must be
 * read before a due date is computed, and the current-year calendar loaded before a month's day
 * codes are selected.
 */
#include "kiosk/KioskLending.h"

#include <algorithm>
#include <cerrno>

#include "common/GlobalState.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/TodayDates.h"
#include "lending/CommitMends.h"
#include "lending/LendingCounters.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

// Index 0 is Monday and 6 Sunday; 7 stands for a due date without an open day.
const char16_t* const kWeekdayNames[8] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日", u"-"};

struct Held {
    KioskLendingState state;
    lending::ReturnCalendarYear current;
};

Held& HeldState()
{
    static Held held;
    static Held& registered = RegisteredGlobal(held);
    return registered;
}

// "2019/9/2": no leading zeros.
UnicodeString DateText(int y, int m, int d)
{
    return plat::IntToStr(y) + u"/" + plat::IntToStr(m) + u"/" + plat::IntToStr(d);
}

} // namespace

KioskLendingState& KioskLending()
{
    return HeldState().state;
}

lending::ReturnCalendarYear& CurrentYearCalendar()
{
    return HeldState().current;
}

int ReadKioskLendingRules()
{
    LendingRulesOptions options = LendingRulesOptions::Kiosk();
    // Key 16 too: a year record created here opens Saturdays as the desk's would.
    options.keys = Keys({5, 9, 10, 11, 16});
    return ReadLendingRules(options);
}

int LoadKioskReturnCalendar(int year, int which)
{
    lending::ReturnCalendarYear& record = which == kWalkRecord ? lending::WalkCalendar() : CurrentYearCalendar();
    const int result = lending::LoadReturnCalendar(year, record);
    // A result of 1 is folded into 0, so callers need to tell only success from the negative
    // failures.
    return result == 1 ? 0 : result;
}

void SelectMonthDayCodes(int month)
{
    KioskLendingState& s = KioskLending();
    s.closedDays.fill(0);
    s.monthCodes.fill(lending::kNoSuchDay);
    std::size_t listed = 0;
    for (int day = 1; day <= 31; ++day) {
        const int code = CurrentYearCalendar().DayCode(month, day);
        s.monthCodes[static_cast<std::size_t>(day)] = code;
        // Codes above 9 are listed as closed, except the weekend codes 15 and 16. With 31 days at
        // most, `listed` cannot run past the array.
        if (code > 9 && code != 15 && code != 16)
            s.closedDays[listed++] = day;
    }
}

const lending::DueDate& ComputeDueDate()
{
    KioskLendingState& s = KioskLending();
    s.due = lending::DueDateAfter(LendingRulesEnv().pupilDays, true);
    // A weekday outside the table is shown as "-"; `s.due` itself keeps the value it was given.
    const int weekday = s.due.weekday >= 0 && s.due.weekday <= 7 ? s.due.weekday : 7;
    s.dueText = DateText(s.due.year, s.due.month, s.due.day) + u"(" + kWeekdayNames[weekday] + u")";
    return s.due;
}

int ReadBookLendingRecord(int n)
{
    // A loan or return of n whose record's answer was lost is settled by the
    // record first; while it cannot be read, neither can the state.
    if (lending::SettleUnknownOutcomes(n) == lending::Settled::Unknown)
        return -2;
    // Read into a local first, so that a failure leaves the last good record and borrower in the
    // state.
    lending::LoanValues read;
    const int result = lending::ReadBookLendingRecord(n, read, lending::kBookLoanPathPrefix);
    if (result < 0)
        return result;
    KioskLendingState& s = KioskLending();
    s.loan = read;
    s.borrower = read.borrower;
    return read.lentFlag;
}

UnicodeString LoanStateText(int result, const lending::LoanValues& loan)
{
    if (result == 1) {
        UnicodeString text = u"貸し出し中！";
        // The later of the two dates is shown, and only if it has eight digits: 20190902 splits
        // into 2019, 9 and 2, while an empty date of 0 adds no text.
        const int due = std::max(loan.loanDate, loan.dueDate);
        if (due > 10000000)
            text += u" 返却予定日：" + DateText(due / 10000, due / 100 % 100, due % 100);
        return text;
    }
    if (result == 0 && loan.reservationMark == 1)
        return u"予約中！ しばらく利用できません。";
    if (result == 0 && loan.reservationMark == 2)
        return u"予約引当中！ しばらく利用できません。";
    // A record that could not be read says nothing of the loan.
    if (result == -2 || result == -3)
        return kLoanStateUnread;
    // Also the answer for -1: a book with no record file counts as not lent.
    return u"貸し出されていません。";
}

bool ReadLendingInfo(ShownLendingInfo& shown)
{
    const TodayValues& today = Today();
    const UnicodeString path = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info." + plat::IntToStr(today.schoolYear);
    int err = plat::LookAtFile(path);
    // A school year without a counters file yet is no error, so nothing is shown to the user.
    if (err == ENOENT)
        return false;
    std::string bytes;
    if (err == 0)
        err = plat::ReadAt(path, 0, lending::kLendingCountersBytes, bytes);
    if (err != 0) {
        ShowFileError(path, err, false);
        return false;
    }
    // A short record is refused whole, before either text is set, so the caller's old texts stay
    // together.
    if (bytes.size() != static_cast<std::size_t>(lending::kLendingCountersBytes))
        return false;
    shown.itemsOnLoan = plat::IntToStr(plat::GetI16(bytes, 4));
    // Day counters are two bytes each from byte 8: slot 371, the last of 372, lies at byte 750,
    // and slot 399 would be the last to fit in 808 bytes.
    const int slot = DayIndexOf(today.month, today.day);
    // Slots past the record's end (none in a 372-slot year) show nothing new.
    if (slot >= 0 && 8 + 2 * slot + 2 <= lending::kLendingCountersBytes)
        shown.loansToday = plat::IntToStr(plat::GetI16(bytes, static_cast<std::size_t>(8 + 2 * slot)));
    return true;
}

} // namespace sx::kiosk
