#pragma once
// What the desk's lending routines share for the run: the lending file names
// and dates fixed at start, the current due date, the failure detail of the
// record writers' log lines and the counters as last shown. The desk's window
// (and the kiosk) fill the inputs and show the outputs; nothing here knows a
// window.
#include <array>
#include <functional>
#include <vector>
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

// One log line of the lending writers: place, event kind, message.
struct LendingLogSpec {
    const char16_t* place;
    const char16_t* kind;
    const char16_t* message;
};

// Whether a writer takes its file's lock (lock mode 3) or the caller holds it
// already around that write.
enum class CallerLock { None, Held };

// What another program's lending (the kiosk's) does differently with the
// same files: its log places and details, and counts a return never creates.
struct LendingOptions {
    LendingLogSpec loanNotWritten{u"003", u"905", u"貸出記録:エラー"};
    LendingLogSpec historyA{u"006", u"908", u"貸出記録A保存失敗"};
    LendingLogSpec historyB{u"007", u"909", u"貸出記録B保存失敗"};
    LendingLogSpec remainingUnread{u"004", u"906", u"利用者貸出残記録：失敗"};
    LendingLogSpec remainingNotWritten{u"005", u"907", u"利用者貸出残記録：失敗"};
    LendingLogSpec yearCount{u"008", u"910", u"利用者月別貸出数記録：失敗"};
    LendingLogSpec bookCountAbove360{u"009", u"706", u"図書貸出回数異常値：BKtoukei[0].kasi_count"};
    // Short details: "n/user number" of a loan record, "event/day index" of
    // a history, "n/month/count" of a book count.
    bool shortDetails = false;
    // A return on a missing remaining-count file creates it (zero).
    bool returnCreatesRemainingCount = true;
    // A program's own day statistics of a loan, besides the desk's
    // (kind, day index, class group, grade, class): written with a loan's
    // lines when its outcome is known only later.
    std::function<void(int, int, int, int, int)> ownLoanStatistics;
    static LendingOptions Kiosk();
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
    // The update locks of the day statistics and item counts refused since
    // the staff were last told of parts not written (ReportPartsNotWritten).
    std::vector<UnicodeString> refusedUpdateLocks;
    ShownCounters shown;
    LendingOptions options;
    // The errno of the last lending file operation that failed, and of the
    // last that met a share that did not answer (plat::NoAnswer) since the
    // staff were last told: the boxes say why in words.
    int lastFileError = 0;
    int noAnswer = 0;
};

DeskLendingState& DeskLending();

// A lending file operation failed with `err` (0: nothing to note).
void NoteFileError(int err);

// The desk's start of the lending side: the folders and names of the school
// year's lending files (Today() must be set).
void PrepareDeskLending();

// The user files are the register's; the desk reads and writes them through it.
using sx::users::IsUserNumber;
using sx::users::UserFolderLetter;

} // namespace sx::lending
