#pragma once
// The desk's look-up of a scanned user: the user file's state, grade or
// affiliation, class, seat and name (and a general user's address and
// contact); and the file the new-user panel writes for a user registered at
// the counter. The class and name rules that the statistics and lending-status
// programs share live here too.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::lending {

// Emptied (texts) and zeroed (numbers) before every read.
struct UserLendingValues {
    UnicodeString state;     // key 0
    UnicodeString gradeText; // key 4
    int gradeNumber = 0;     // a pupil's grade, a staff member's affiliation index
    UnicodeString classText; // key 5 as the class display mode shows it
    UnicodeString classRaw;  // key 5 as the file holds it (the class list's names are matched on it)
    int classNumber = 0;
    UnicodeString seat;    // key 6
    UnicodeString name;    // key 7 without the reading
    UnicodeString address; // key 8
    UnicodeString contact; // key 9
};

enum : int {
    kUserValid = 0,
    kUserInvalid = 7,    // state "0"
    kUserNotUpdated = 8, // state "2"
    kUserNoFile = 9,
    kUserBadNumber = -1, // not ten digits: no path is built from it
    kUserBadKind = -2,
    kUserTooFewLines = -3,    // fewer than 8 (pupil), 6 (staff), 7 (general user)
    kUserClassNotListed = -4, // after the two warnings
    kUserUnreadable = -5,     // the file exists but cannot be read
    kUserOtherNumber = -6,    // its key 1 is not the number scanned (or missing), or it has no keyed line
};

inline constexpr const char16_t* kClassNotListedWarning = u"警告：利用者のクラス名が、クラス名データに一致しません！";
inline constexpr const char16_t* kClassFormatWarning =
    u"警告：利用者のクラス名が、正しい形式でない可能性があります。この利用者データを確認して下さい。｛利用者管理｝";
inline constexpr const char16_t* kLockRefusedCreateMessage = u"排他抑制により、ファイルを作成できませんでした！";

// How a class name finds its number: the desk's rule (-1 when the list does
// not hold it, 0 outside 1..20), 1 whenever no number comes of it, or the
// statistics' rule (the name after the first ":" looked up, -9 when the list
// does not hold it).
enum class ClassNumberRule { Desk, OneWhenNone, NameAfterColon };

struct UserReadOptions {
    int minimumLines = 0;          // 0: the desk's count by kind (8 pupils, 6 staff, 7 general users)
    bool classNamesAlways = false; // look a class name up whatever the lending rules say
    ClassNumberRule classRule = ClassNumberRule::Desk;
    // The desk lends only to the file of the number scanned; the lending
    // status reads the borrower of a loan already recorded, whatever key 1 says.
    bool numberMustMatch = true;
};

int ReadUserLendingFile(int kind, UnicodeStringView userNumber, UserLendingValues& values,
                        const UserReadOptions& options = {});

enum : int {
    kUserFileCreated = 0,
    kUserFileCreateBadKind = -1,
    kUserFileCreateBadNumber = -2,     // not ten digits: nothing touched
    kUserFileCreateUnreadable = -3,    // an existing file cannot be read: nothing written over it
    kUserFileCreateMissing = -4,       // the file was not written, or does not exist after the write
    kUserFileCreateExists = -5,        // newOnly: the file is there already, untouched
    kUserFileCreateLockFileError = -6, // the lock file could not be written (its file error shown)
    kUserFileCreateUnknown = -7,       // written, but the file could not be looked at after (its error shown)
    kUserFileCreateLockRefused = -999, // after the message
};
// Writes the prepared lines as the user's file (lock mode 3: under the lock
// named by the user number): they replace the lines of their keys, every other
// line of an existing file stays.
// `newOnly`: the lines are a new user's; when another PC has made the file
// meanwhile, nothing is written and kUserFileCreateExists comes back.
int CreateUserLendingFile(int kind, UnicodeStringView userNumber, const std::vector<UnicodeString>& preparedLines,
                          bool newOnly = false);

// The class text as the PC's class display mode shows it.
UnicodeString ClassDisplayText(UnicodeStringView classText);
// The class number of a class text: with an empty class list its leading
// number; else the number of the first entry whose name equals the text, -1
// when none does. A number outside 1..20 gives 0 (-1 stays).
// OneWhenNone: the leading number, 1 when it is 0 (empty list); the entry's
// number, 1 when no name equals the text; no bounds.
// NameAfterColon: the part after the first ":" (the whole text without one)
// looked up in the list, empty or not; the entry's number, -9 when none
// equals it; no bounds.
int ClassNumberFromName(UnicodeStringView classText, ClassNumberRule rule = ClassNumberRule::Desk);
// The text before its first "／" (U+FF0F), else before its first "/", else whole.
UnicodeString TextBeforeSeparator(UnicodeStringView text);

} // namespace sx::lending
