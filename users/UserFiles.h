#pragma once
// The user files: one small keyed-line text file per registered user, in
// \SHELVXGYO\KASIDASI\<S|T|E><yy>\<user number>. The register creates, edits,
// lists and bulk-updates them; the desk and the kiosk read them and write one
// for a user registered at the counter. Every writer goes through
// WriteUserFile: it replaces the lines of the keys it sets and keeps every
// other line of the file as it stands.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "platform/Clock.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::users {

// A user number as the user files take it: exactly ten ASCII digits (kind,
// school, year, serial). Nothing else ever becomes part of a path.
bool IsUserNumber(UnicodeStringView text);
// The folder letter of a user kind: S pupils (1), T staff (2), E general users (3); 0 otherwise.
char16_t UserFolderLetter(int kind);

inline constexpr const char16_t* kUserRoot = u"\\SHELVXGYO\\KASIDASI";

// The folder of a user: the kind's letter and characters 5 and 6 of the
// number ("S19"); empty for a number that is not ten digits or a kind outside 1..3.
UnicodeString UserFolderName(int kind, UnicodeStringView userNumber);
// "\SHELVXGYO\KASIDASI\S19\1123190042"; empty as above.
UnicodeString UserFilePath(int kind, UnicodeStringView userNumber);
// A folder name of the register's folder list: S, T or E and two digits, or
// S or T and a four-digit year.
bool IsUserFolderName(UnicodeStringView folder);

// The lines of a user file, read whole: a byte-order mark selects UTF-8 or
// UTF-16, otherwise CP932. 0, or the errno (ENOENT: missing).
int LoadUserFileLines(UnicodeStringView path, plat::TStringList& lines);

// ---- the register's reader

// What ReadUserFile returns besides its result; empty when the line is absent.
struct UserSummary {
    UnicodeString state;       // key 0
    UnicodeString kind;        // key 3
    UnicodeString grade;       // key 4, pupil folders
    UnicodeString affiliation; // key 4, staff folders: "code,name", "3," or ",name"
    UnicodeString className;   // key 5
    UnicodeString seat;        // key 6
    UnicodeString name;        // key 7
};

enum : int {
    kUserFileNoKind = -1,     // no key 3
    kUserFileNoName = -2,     // the name is empty
    kUserFileUnreadable = -3, // the file exists but cannot be read
};
// Key 3 as a number (1 pupil, 2 staff, any other value as read); the
// negative results above. `folderKind` 2 reads key 4 as a staff affiliation.
// `readErr`, when given, gets the errno of a failed read (ENOENT: missing).
int ReadUserFile(UnicodeStringView path, int folderKind, UserSummary& summary, int* readErr = nullptr);

// ---- the register's folders

// The entry-year table of the register's settings.
struct EntryYears {
    int year = 0, month = 0;
    int schoolYear = 0;
    std::vector<int> twoDigit;  // grade g at g - 1: (school year mod 100) - (g - 1), not wrapped
    std::vector<int> fourDigit; // grade g at g - 1: school year - (g - 1)
    UnicodeString dateText;     // "2026/4/10"
};
EntryYears SetEntryYears(const plat::DateTime& today, int maxGrade);

struct UserFolderLists {
    std::vector<UnicodeString> folders;    // "S19,1年", "T00,職員", "S2019"
    std::vector<UnicodeString> entryYears; // "職員", then "2026,1年生", ...
};
// Makes \SHELVXGYO and its KASIDASI when missing, then lists the folders that exist.
UserFolderLists ScanUserFolders(const EntryYears& years);

struct FolderListing {
    std::vector<UnicodeString> rows; // UserListRow texts in serial order
    UnicodeString countLabel;        // Ltourokunum
    UnicodeString unreadPath;        // the folder or user file that could not be read
};
// The users of one folder (a folder-list item's name part, "S19"), from its
// directory: every file named by the folder's number prefix and a serial
// 0001 to 9999. `currentGrade` is the folder's grade (0 when none): a pupil
// below it is marked "*未更新". 0, or -1 when the folder does not exist, or
// the errno of the folder or of a user file in it that could not be read
// (its path in `unreadPath`; no rows then: a list without some users is
// never shown as the folder's).
int ListFolderUsers(UnicodeStringView folder, UnicodeStringView schoolNumber3, int currentGrade,
                    FolderListing& listing);

// The rows of a listing in the shown order: folder kind 1 pupils, 2 staff;
// order 0 user number, 1 grade-class-seat (staff: affiliation code), 2 name;
// ordinal text order of the keys, equal keys by user number.
std::vector<UnicodeString> SortFolderUsers(const std::vector<UnicodeString>& rows, int folderKind, int order);

// ---- the one writer

enum : int {
    kUserFileWritten = 0,
    kUserFileBadNumber = -1, // not ten digits: no path built, nothing touched
    kUserFileBadKind = -2,
    kUserFileKeptUnreadable = -3, // the file exists but cannot be read: nothing written over it
    kUserFileNotWritten = -4,     // the rewrite failed (the old file stays)
    kUserFileExists = -5,         // NewOnly: a file of the number is already there, untouched
    kUserFileLockFileError = -6,  // the lock file could not be written (its file error shown): nothing written
    kUserFileNoDroppedKey = -7,   // no line of the keys to drop (or no file): nothing written
    kUserFileLockRefused = -999,
};

enum class UserFileWrite {
    Merge,        // the given lines replace the lines of their keys; every other line stays
    ReplaceWhole, // the file gets the given lines only (registration from a file, when allowed to overwrite)
    NewOnly,      // a new user: refused with kUserFileExists when the file exists (checked under the lock)
};

// Writes a user's file under the lock named by the user number when
// `lockNeeded` (the caller's lock-mode rule), making its folders first. A
// given line replaces the first line of its key in place and drops the
// key's later lines (a reader takes the last one); lines of keys not yet in
// the file are appended. Unchanged lines keep their bytes; a file read with a
// byte-order mark is written back in its encoding with its mark, else CP932.
// Every line of a key in `dropKeys` is removed; when there is none (or no
// file), nothing is written and no folder made (kUserFileNoDroppedKey).
int WriteUserFile(int kind, UnicodeStringView userNumber, const std::vector<UnicodeString>& lines, bool lockNeeded,
                  UserFileWrite how = UserFileWrite::Merge, const std::vector<int>& dropKeys = {});

// The merge itself on a file's bytes ("" for a new file); `dropped` counts
// the lines of `dropKeys` removed.
std::string MergeUserFileBytes(std::string_view existing, const std::vector<UnicodeString>& lines,
                               const std::vector<int>& dropKeys = {}, int* dropped = nullptr);

} // namespace sx::users
