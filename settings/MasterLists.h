#pragma once
// The eight shared code lists of \SHELVXGYO\SXI (shops, expense items, ...,
// class names): one "code,name" line per entry, each list under its own lock.
// Entries are only ever appended, numbered on from the highest code the file
// holds at that moment, so entries another PC added meanwhile are kept.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"
#include "settings/KeyedLineFile.h"

namespace sx {

inline constexpr int kMasterListCount = 8;

// Index of each list, in the order the lists are read and saved.
enum MasterListIndex : int { ListMise, ListHimoku, ListSyubetu, ListSiryou, ListKyouka, ListTana, ListBetu, ListKumi };

struct MasterListInfo {
    const char16_t* path;       // kShopListPath, ... (common/MasterListFiles.h)
    const char16_t* lockName;   // "mise": the lock every writer of the list takes
    const char16_t* pickList;   // "CBmise" (the easy settings window's controls)
    const char16_t* entryField; // "Emise"
    const char16_t* label;      // "購入書店："
    const char16_t* lineTail;   // appended after the name of a new entry ("" for most lists)
};
const std::array<MasterListInfo, kMasterListCount>& MasterListTable();
// The list whose entry field or pick list has this control name; -1 when none.
int MasterListOfControl(UnicodeStringView controlName);

inline constexpr const char16_t* kShopEntryTail = u",0,0:税と一括計算,0:切り捨て";

// The leading code of a list line (leading-integer rule, 0 without digits);
// the highest over the non-empty lines.
int HighestMasterCode(const std::vector<UnicodeString>& lines);

// The typed name as a list stores it: trimmed, with the characters that the
// comma-text rule would split at (comma, blank, double quote) made full-width,
// and other control characters dropped. Empty when nothing is left.
UnicodeString StorableMasterName(UnicodeStringView typed);
// A new entry's line: code, comma, name and the list's tail.
UnicodeString MasterEntryLine(int list, int code, UnicodeStringView name);

// Appends `names` (as StorableMasterName gives them) to list `list`, numbered
// on from the highest code the file holds now, under the list's lock for
// `owner` when `lockMode` is above 0; the lines already there stay byte for
// byte. A missing file is created. 0; kSettingsLockRefused (nothing written);
// or an errno: of a file that cannot be read (its file error shown) or of
// the failed write (the old file kept). On 0, `written` gets the file's lines
// as written and `lastCode` the code of the last entry.
// `tails`, when given, holds each entry's own tail in place of the list's
// (a shop's rate and formulas).
int AppendMasterListEntries(int list, const std::vector<UnicodeString>& names, int owner, int lockMode,
                            std::vector<UnicodeString>* written = nullptr, int* lastCode = nullptr,
                            const std::vector<UnicodeString>* tails = nullptr);

} // namespace sx
