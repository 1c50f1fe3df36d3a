#pragma once
// The single-user editor of the register, without its window: a listed row
// taken apart for the editor, the checks a save must pass, the lines the
// editor writes and the save itself under the user's lock, and the grade
// history of a pupil.
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::users {

inline constexpr const char16_t* kLaggingStateText = u"2,*未更新";
inline constexpr const char16_t* kUserLoadFailedMessage =
    u"この利用者データに問題があります！\n（ファイルリード失敗）\n";

// The state items of CBstate, positions 0 to 2.
std::vector<UnicodeString> StateItems();

// One UserListRow taken apart.
struct ListedUser {
    int kind = 0; // 1 pupil, 2 staff
    UnicodeString number;
    UnicodeString grade, className, seat; // pupils
    int affiliation = 0;                  // staff: the list position of the code
    UnicodeString name;
    bool lagging = false; // the pupil's mark reads "*未更新"
};
// False for an empty row, fewer than four fields or another kind.
bool ParseUserListRow(UnicodeStringView row, ListedUser& user);

// The state item a loaded user shows, from key 0's code of the file:
// "2" item 2, "0" item 0, else item 1, or item 2 for a lagging pupil (whose
// text then reads kLaggingStateText).
int StateItemOfCode(UnicodeStringView code, bool lagging);
// Key 0's first field of the file's lines; empty when absent.
UnicodeString StateCodeOf(const plat::TStringList& lines);

// What the editor holds when it saves.
struct EditorEntries {
    UnicodeString grade;       // CBgakunen
    UnicodeString className;   // Ekumi: digits, or "3:A組" from the class names
    UnicodeString seat;        // Eseki
    UnicodeString name;        // Ename
    UnicodeString userNumber;  // Eid
    UnicodeString state;       // CBstate: "1,通常", kLaggingStateText
    UnicodeString affiliation; // CBsyozoku: "3,国語" or the first item
};

// Where it saves: the listed folder and whether the editor holds a new user.
struct EditorTarget {
    int folderKind = 0;       // 1 pupils, 2 staff
    UnicodeString folderName; // "S19"
    UnicodeString schoolNumber3;
    bool newUser = true;
    UnicodeString loadedNumber; // the number a loaded user was opened with
};

enum class SaveRefusal {
    None,
    NoFolder,          // no folder is listed
    NotTenDigits,      // the number is not ten ASCII digits
    OtherFolder,       // its first six characters are not the listed folder's prefix
    NumberChanged,     // a loaded user's number was edited
    NoGrade,           // a pupil without a grade
    AlreadyRegistered, // a new user whose file already exists
    Unreadable,        // the user's file exists but cannot be read
    LockRefused,       // the lock was not had within the wait: nothing shown
    NotWritten,        // the rewrite failed (the old file stays)
};
// The checks made before the file is touched.
SaveRefusal CheckUserSave(const EditorEntries& entries, const EditorTarget& target);
// The message of a refusal; empty for None and LockRefused.
UnicodeString SaveRefusalMessage(SaveRefusal refusal, const EditorTarget& target);

// A value as the line files can hold it: a half-width blank becomes U+3000,
// a comma "，", a double quote "＂"; control characters are dropped.
UnicodeString LineFieldText(UnicodeStringView text);

// The lines the editor sets, ascending by key; a line whose fields are all
// empty holds its key alone.
std::vector<UnicodeString> EditorUserLines(int folderKind, const EditorEntries& entries);

// Checks, then writes the user file of the listed folder under the lock
// named by the user number when `lockNeeded`: a loaded user keeps every line
// the editor does not set; a new user's file must not exist yet.
SaveRefusal SaveEditorUser(const EditorEntries& entries, const EditorTarget& target, bool lockNeeded);

// The grade history of a pupil's lines: "2年3組7席" for each line of keys 11
// to 10 + maxGrade, in file order; a line without a seat shows seat 0.
std::vector<UnicodeString> GradeHistory(const plat::TStringList& lines, int maxGrade);
// The same from the pupil's file ("\SHELVXGYO\KASIDASI\S" + characters 5 and
// 6 of the number): 0, -1 no file, -2 empty file.
int ReadGradeHistory(UnicodeStringView userNumber, int maxGrade, std::vector<UnicodeString>& items);

} // namespace sx::users
