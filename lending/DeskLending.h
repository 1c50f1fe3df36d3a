#pragma once
// What the desk's lending routines share for the run: the lending file names
// and dates fixed at start, the current due date, the failure detail of the
// record writers' log lines and the counters as last shown. The desk's window
// (and the kiosk) fill the inputs and show the outputs; nothing here knows a
// window.
#include <array>
#include <cstdint>
#include "common/TodayDates.h"
#include "platform/UnicodeString.h"
#include "users/UserFiles.h"

namespace sx::lending {

// One due date of a user kind, as the header labels show it.
struct DueDate {
    int date = 0; // yyyymmdd
    int year = 0, month = 0, day = 0;
    int weekday = 7; // 0 Monday ... 6 Sunday; 7 when no open day was found
};

// The counters as the window shows them (caption and tag of each label).
struct ShownCounters {
    int itemsOnLoan = 0;      // Lckasinum
    int loansToday = 0;       // Ltkasinum
    int reservations = 0;     // Lcyoyakunum
    int reservingPersons = 0; // Lcyoyakunin
    int userOnLoan = 0;       // Luszan: the user's books on loan
};

struct DeskLendingState {
    LendingFileNames files; // PrepareLendingFolders at start
    // Due dates of 1 pupils, 2 staff, 3 general users, 4 magazines (index 0 unused).
    std::array<DueDate, 5> dueDates{};
    int currentDueDate = 0;        // what a loan writes; ShowDueDate or the calendar panel set it
    UnicodeString calendarCaption; // Lcaldate: "2026年4月"
    // Inputs of the failure detail: the lending page's user field and the
    // lending user's information line, as the window holds them.
    UnicodeString userFieldText;
    UnicodeString lendingUserInfo;
    UnicodeString failureDetail; // the detail of the record writers' last log line
    ShownCounters shown;
};

DeskLendingState& DeskLending();

// The desk's start of the lending side: the folders and names of the school
// year's lending files (Today() must be set).
void PrepareDeskLending();

// The user files are the register's; the desk reads and writes them through it.
using sx::users::IsUserNumber;
using sx::users::UserFolderLetter;

} // namespace sx::lending
