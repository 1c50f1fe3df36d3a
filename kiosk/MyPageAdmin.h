#pragma once
// What the staff may do to pupils' My Pages from the kiosk's settings:
// create the first page of one pupil or of a year's pupils, reset a password
// to the account name, delete the reading records or the whole page of one
// pupil, delete the pages of the ticked pupils of one year of entry. The
// page's contents are never shown.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr const char16_t* kMyPageNotFound = u"指定のマイページデータが見つかりません！";
inline constexpr const char16_t* kMyPageBadIdForm = u"利用者IDは、10桁標準形式で入力してください。";
inline constexpr const char16_t* kMyPagePupilsOnly = u"マイページは、生徒のみが利用できます。";
inline constexpr const char16_t* kMyPageNoUserFile = u"指定のIDのユーザーデータが見つかりません！";
inline constexpr const char16_t* kMyPageNoAccountLine = u"この利用者は、マイページを作成していません。";
inline constexpr const char16_t* kMyPageBadId = u"ユーザーIDが不正です！";

enum MyPageAdminMode : int { kResetPassword = 0, kDeleteRecords = 1, kDeletePage = 2 };

// 0 done; -1 no (valid) ID; -2 no account (or one that names no file); -7
// the file is still there after the delete (or its look then failed); -8 it
// stands but could not be looked at or read (its file error shown, nothing
// deleted); -9 no such file ("指定のマイページデータが見つかりません！" shown).
// Modes 0 and 1 leave the changed lines and the path for the caller's write;
// -3 mode 0 could not make the digest.
int AdministerMyPage(int mode, UnicodeStringView id, UnicodeStringView account, std::vector<UnicodeString>& lines,
                     UnicodeString& path);

// A pupil as the tab looks one up.
struct MyPageOwner {
    UnicodeString userFilePath;
    UnicodeString name;    // key 7
    UnicodeString account; // key 81 (empty: none)
    int readError = 0;     // -5: why the user file could not be read
};
// The same without a message: 0 found with an account line; -1 not ten
// ASCII digits, -2 not a pupil, -3 no user file, -4 no account line, -5 the
// user file stands but could not be read.
int ReadMyPageOwner(UnicodeStringView id, MyPageOwner& owner);
// The look-up of Enter in the ID field: 0 found with an account line; the
// message of the first failure shown and its code: -1 not ten ASCII digits,
// -2 not a pupil, -3 no user file, -4 no account line, -5 its file error.
int LookUpMyPageOwner(UnicodeStringView id, MyPageOwner& owner);

// A pupil's first page: the state line "0,0" and the account line whose
// password is the account name, so the first login shows the first-use
// panel. The bucket folder is made as needed; a page that exists is never
// replaced. 0 made; -1 no pupil number; -2 no account (or one that names no
// file); -3 no digest could be made; -4 the page exists (left as it is);
// -5 the folder or the file could not be made, or the page's name could not
// be looked at.
int CreateMyPage(UnicodeStringView id, UnicodeStringView account);
inline constexpr const char16_t* kMyPageCreated = u"マイページを作成しました。";
inline constexpr const char16_t* kMyPageExists = u"この利用者のマイページは作成済みです。";
inline constexpr const char16_t* kMyPageNotCreated = u"マイページを作成できませんでした！";

// The pages of a year folder's pupils (ListYearUserFiles) that have an
// account line and no page yet. A name that is not a pupil number or has no
// user file counts nowhere; a user file that could not be read counts failed.
struct BulkCreation {
    int created = 0;
    int existing = 0;  // a page was there already
    int noAccount = 0; // the user file has no account line
    int failed = 0;
};
BulkCreation CreateYearMyPages(const std::vector<UnicodeString>& names);
UnicodeString BulkCreationText(const BulkCreation& run);

// Removes every key-81 line of a pupil's user file through the register's
// writer, under the user's lock in lock mode 3. 0 removed; -1 no such file
// (or no valid number); -2 no such line; -3 the file could not be looked at
// or rewritten.
int RemoveMyPageAccountLine(UnicodeStringView userNumber);

// The names of the files of one year folder under \SHELVXGYO\KASIDASI (no
// ".sxi" lists), in the folder's order.
std::vector<UnicodeString> ListYearUserFiles(UnicodeStringView folder);

// One run of the bulk deletion over the ticked names, last to first. A name
// that is not a pupil number or has no user file counts nowhere; the page
// goes first and the account line only once the page is gone.
struct BulkDeletion {
    int deleted = 0;
    int notCreated = 0;
    int failed = 0; // the user file or the page could not be read: nothing deleted
    std::vector<UnicodeString> removed; // the names deleted (they leave the list)
};
BulkDeletion DeleteYearMyPages(const std::vector<UnicodeString>& tickedNames);
UnicodeString BulkDeletionText(const BulkDeletion& run);

} // namespace sx::kiosk
