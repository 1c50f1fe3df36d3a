#pragma once
// The circulation desk's working values and what its window shows of the
// flow: the pages, the processing states, one side's working values, the
// focus and the view the form copies in and shows.
#include <vector>
#include "lending/ReturnCalendar.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

enum CounterPage : int { kPageLending = 1, kPageReturn = 2, kPageReservation = 3 };

enum ProcessStateValue : int {
    kStateIdle = 0,
    kStateUserSelected = 1,
    kStateBookScanned = 2,
    kStateReturning = 3,
    kStateReservationUser = 4,
    kStateReservationBook = 5,
};

// One side's working values: each has a text and, where it matters, an integer.
struct WorkSide {
    UnicodeString userId; // ten digits
    int userKind = 0;     // 1 pupil, 2 staff, 3 general user; 0 none
    UnicodeString gradeText;
    int grade = 0;
    UnicodeString classText;
    int classNumber = 0;
    UnicodeString accession; // six digits
    UnicodeString classification;
    int classGroup = 0;
    UnicodeString copyGroupText;
    int copyGroup = 0;
    UnicodeString copyNumberText;
    int copyNumber = 0;
    UnicodeString loanDateText; // return side only
    int loanDate = 0;
    UnicodeString dueDateText;
    int dueDate = 0;

    void ClearUser();
    void ClearBook();
    void Clear();
};

enum class CounterFocus {
    Keep,
    UserField,        // Ekasiuserbar
    LendingBookField, // Ekasisiryoubar
    ReturnBookField,  // Ehensiryoubar
    ReservationUserField,
    ReservationBookField,
    LendingCancelButton, // Bremovekasisiryou
    ReturnCancelButton,  // Bremovehensiryou
};

// One line of a processed list and its tick.
struct ProcessedLine {
    UnicodeString text;
    bool ticked = false;
};

// What the window shows of the flow.
struct CounterView {
    UnicodeString userField;            // Ekasiuserbar
    UnicodeString lendingBookField;     // Ekasisiryoubar
    UnicodeString returnBookField;      // Ehensiryoubar
    UnicodeString lendingUserInfo;      // Lkasiuserinfo
    UnicodeString bookInfo;             // Lkasisiryouinfo: a loan is pending when not empty
    UnicodeString returnInfo;           // Lhenuserinfo: the return in hand, or a notice
    UnicodeString userOnLoanText;       // Luszan
    bool loanLimitNotice = false;       // Pkasiover
    bool lendingConfirmVisible = false; // Bkasisyori
    bool returnConfirmEnabled = false;  // Bhensyori
    bool confirmItemVisible = false;    // N14
    bool pageControlEnabled = true;     // off while the new-user panel is open
    std::vector<ProcessedLine> loans;   // CLBkasisiryou
    std::vector<ProcessedLine> returns; // CLBhensiryou
    int shownPage = kPageLending;       // the active page of the page control
    CounterFocus focus = CounterFocus::Keep;
    // The focused field's text is selected: a scan a waiting return kept out
    // stays in view, and the next scan replaces it.
    bool selectFocusedText = false;
    lending::DueDateLabels due;               // Lhyear, Lhmonth, Lhday, Lhweek
    UnicodeString timerText = u"／"; // Ltimer
    // SBhelp when no hint shows: what became of a return that waited.
    UnicodeString statusText;
};

} // namespace sx::desk
