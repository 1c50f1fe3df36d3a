#pragma once
// The desk's user search by name over the user name index (\WUSERIDX), a
// tree of small text files that a program outside the desk writes: a key's
// first two characters choose one file; its lines "user number,name,kind"
// whose name holds the key give the users, each read from its user file.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::desk {

inline constexpr const char16_t* kNameIndexRoot = u"\\WUSERIDX";
inline constexpr const char16_t* kNameVariantsPath = u"\\SHELVXGYO\\SXI\\izitai.txt";
inline constexpr const char16_t* kNoUserInfoNotice = u",利用者情報を取得できません！";
inline constexpr const char16_t* kNoNameIndexMessage =
    u"利用者検索データが未作成です！｛利用者管理｝メニューで作成して下さい。";

// The index is there when its folder \WUSERIDX\127 exists (the search panel opens only then).
bool NameIndexExists();
// The same look that says why: 0 the folder is there, ENOENT missing (the only
// "not made yet"), else why it could not be looked at (ENOTDIR: something
// else stands at its name).
int LookAtNameIndex();
inline constexpr int kNameIndexUnreadable = -3;
// "\WUSERIDX\a\b\c" for the key's first two UTF-16 units u1, u2: a = u1 mod
// 128, b = (u2 div 128) mod 128, c = u2 mod 128. A one-character key is
// taken with "＊" appended; "" for an empty key.
UnicodeString NameIndexPath(UnicodeStringView key);

// The variant-character table: each line lists characters that count as the
// same, the first being the form the search uses.
std::vector<UnicodeString>& NameVariants();
// 0 read, -1 missing (the table empties), -2 unreadable (file error shown, table kept).
int LoadNameVariants();
UnicodeString NormaliseVariantCharacters(UnicodeStringView text);
UnicodeString RemoveBlanks(UnicodeStringView text);

// 1 when `kind` is "1", "2" or "3" and the filter's character at that position is "1".
int UserKindTicked(UnicodeStringView kind, UnicodeStringView filter);

// What ReadUserForSearch takes from a user file.
struct SearchUserValues {
    UnicodeString userNumber; // key 1
    UnicodeString kindLabel;  // key 3: "一般", "職員" or "生徒"
    UnicodeString key4, key5, key6;
    UnicodeString name;    // key 7 whole, reading included
    UnicodeString contact; // key 9
};
// The number of lines of the user's file; -1 when it does not exist (or the
// number is not ten digits), -2 when it exists but cannot be read.
int ReadUserForSearch(UnicodeStringView userNumber, SearchUserValues& values);

// The kind filter of the panel's three boxes: pupil, staff, general ("101").
UnicodeString KindFilter(bool pupils, bool staff, bool general);

// Fills `results` (one line per user found, the number first) from the family
// name, given name and full name keys of `text`. The number of lines; -2 for
// an empty text (`results` untouched). An index line is taken only with three
// fields and a user number of ten ASCII digits. kNameIndexUnreadable when an
// index file is there but cannot be read (its file error shown, `results`
// untouched): not "no user of that name".
int SearchUserByName(UnicodeStringView text, UnicodeStringView filter, std::vector<UnicodeString>& results);

// A result line that is a notice, not a user.
bool IsNoticeLine(UnicodeStringView line);

} // namespace sx::desk
