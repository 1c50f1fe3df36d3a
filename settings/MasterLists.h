#pragma once
// The eight shared code lists of \SHELVXGYO\SXI (shops, expense items, ...,
// class names) as the page "個別館情報" holds them: one pick list each, the
// next code, and the entries typed since the lists were read.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"
#include "settings/EasySettingsCommon.h"

namespace sx {

inline constexpr int kMasterListCount = 8;

// Index of each list in the page, in the order the lists are read and saved.
enum MasterListIndex : int {
    ListMise, ListHimoku, ListSyubetu, ListSiryou, ListKyouka, ListTana, ListBetu, ListKumi
};

struct MasterListInfo {
    const char16_t* path;         // "\SHELVXGYO\SXI\mise.csv"
    const char16_t* lockName;     // "mise": the per-collection editor's lock of the list
    const char16_t* pickList;     // "CBmise"
    const char16_t* entryField;   // "Emise"
    const char16_t* label;        // "購入書店："
    const char16_t* lineTail;     // appended after the name of a new entry ("" for most lists)
};
const std::array<MasterListInfo, kMasterListCount>& MasterListTable();
// The list whose entry field or pick list has this control name; -1 when none.
int MasterListOfControl(UnicodeStringView controlName);

// What a pick list shows when its file is missing.
inline constexpr const char16_t* kMasterListMissingText = u"未設定";
inline constexpr const char16_t* kShopEntryTail = u",0,0:税と一括計算,0:切り捨て";

struct MasterList {
    std::vector<UnicodeString> items;     // the pick list: the file's lines as read, then the added entries
    bool missing = true;                  // no file on reading: the pick list shows kMasterListMissingText
    int nextCode = 1;                     // 1 + the highest code; grows with each entry
    bool changed = false;                 // an entry was added since the last save
    std::vector<UnicodeString> addedNames;  // the names typed since the last save, in order
};

// Page model of "個別館情報".
struct MasterListsPage {
    std::array<MasterList, kMasterListCount> lists;
};

// The leading code of a list line (leading-integer rule, 0 without digits);
// the highest over the non-empty lines.
int HighestMasterCode(const std::vector<UnicodeString>& lines);

// Loads all eight lists. Always 0.
int ReadMasterLists(MasterListsPage& page);

enum : int {
    MasterEntryAdded = 0,
    MasterEntryEmptyName = -1,    // nothing left after trimming: refused
    MasterEntryBadList = -2,
};
// The typed name as a list stores it: trimmed, with the characters that the
// comma-text rule would split at (comma, blank, double quote) made full-width,
// and other control characters dropped. Empty when nothing is left.
UnicodeString StorableMasterName(UnicodeStringView typed);
// Enter in an entry field: appends "code,name" (+ the list's tail) to the
// pick list, raises the next code, marks the list and sets the changed mark.
// The window empties the field on MasterEntryAdded.
int AddMasterListEntry(MasterListsPage& page, EasySettingsState& state, int list, UnicodeStringView typed);

// Saves every marked list. Each is read again under its lock (the lock mode
// read at start above 0, owner the terminal number) and only the entries typed here are appended, numbered from that file's
// highest code, so entries another PC added meanwhile are kept. The page then
// shows the file as written. 0 when every marked list was saved; else the
// first failure: -1 lock time-out (kForeignLockMessage shown), or the errno of the read or write. A list
// that failed stays marked with its entries, so a later save tries again.
int WriteMasterLists(MasterListsPage& page, const EasySettingsState& state);

// "クラス名ファイルを削除": empties the class-name pick list and deletes the
// file when it exists. 0, or the errno when it exists and cannot be deleted.
int DeleteClassNameFile(MasterListsPage& page);

} // namespace sx
