#pragma once
// The eight shared code lists as the page "個別館情報" holds them: one pick
// list each, the next code, and the entries typed since the lists were read.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"
#include "settings/MasterLists.h"
#include "settings/sx41kkset/EasySettingsCommon.h"

namespace sx {

// What a pick list shows when its file is missing.
inline constexpr const char16_t* kMasterListMissingText = u"未設定";

struct MasterList {
    std::vector<UnicodeString> items;      // the pick list: the file's lines as read, then the added entries
    bool missing = true;                   // no file on reading: the pick list shows kMasterListMissingText
    int nextCode = 1;                      // 1 + the highest code; grows with each entry
    bool changed = false;                  // an entry was added since the last save
    std::vector<UnicodeString> addedNames; // the names typed since the last save, in order
};

// Page model of "個別館情報".
struct MasterListsPage {
    std::array<MasterList, kMasterListCount> lists;
};

// Loads all eight lists. A list that cannot be read shows its file error and
// is shown like a missing one; it is not written over, because a save reads
// it again first. Always 0.
int ReadMasterLists(MasterListsPage& page);

enum : int {
    MasterEntryAdded = 0,
    MasterEntryEmptyName = -1, // nothing left after trimming: refused
    MasterEntryBadList = -2,
};
// Enter in an entry field: appends "code,name" (+ the list's tail) to the
// pick list, raises the next code, marks the list and sets the changed mark.
// The window empties the field on MasterEntryAdded.
int AddMasterListEntry(MasterListsPage& page, EasySettingsState& state, int list, UnicodeStringView typed);

// Saves every marked list through AppendMasterListEntries (the lock mode read
// at start, owner the terminal number): only the entries typed here are
// appended, numbered from that file's highest code, so entries another PC
// added meanwhile are kept. The page then shows the file as written. 0 when
// every marked list was saved; else the first failure: -1 lock time-out
// (kForeignLockMessage shown), or the errno of the read or write. A list that
// failed stays marked with its entries, so a later save tries again.
int WriteMasterLists(MasterListsPage& page, const EasySettingsState& state);

// "クラス名ファイルを削除": empties the class-name pick list and deletes the
// file when it exists. 0, or the errno when it exists and cannot be deleted.
int DeleteClassNameFile(MasterListsPage& page);

} // namespace sx
