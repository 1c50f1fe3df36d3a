#pragma once
// The import of six master lists of the older version 3.2 (the hub's panel
// Pv32inport): the old bookshop records or text list read into a preview of
// "code,name," lines, which then replaces the list of this version whole.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

// The six kinds, in the order of the panel's buttons.
enum OldListKind : int { OldShops, OldShelves, OldSeparate, OldClasses, OldSubjects, OldExpenses };
inline constexpr int kOldListKinds = 6;

struct OldListInfo {
    const char16_t* button;  // "Bmisesxi"
    const char16_t* caption; // "書店データ"
    const char16_t* oldFile; // "SYOTEN.SXI"
    int masterList;          // the list of settings/MasterLists.h it replaces
};
const OldListInfo& OldListOf(int kind); // kind 0 to 5

inline constexpr const char16_t* kImportQuestion = u"実行すると現在の環境データは上書きされます。\nインポートしますか?";
inline constexpr const char16_t* kImportCaption = u"インポートの確認";
inline constexpr const char16_t* kImportLockRefused = u"排他制御により処理が抑制されました！";

// The text before its first run of three blanks; the whole text when it has none.
UnicodeString TextBeforeTripleBlank(UnicodeStringView text);
// The tax columns of a bookshop line by the old tax code.
UnicodeString OldShopTaxSuffix(int taxCode);

// Each fills `preview` (emptied first): 0; -1 missing; -2 cannot be read;
// -3 fewer than two entries (the first entry is never imported).
int ReadOldShopFile(UnicodeStringView path, std::vector<UnicodeString>& preview);
int ReadOldListText(UnicodeStringView path, std::vector<UnicodeString>& preview);

// "ShelvixV3.2＜SHELVGYOSXI＞フォルダー内の SYOTEN.SXI ファイルが必要です。"
UnicodeString OldFileHint(int kind);

// After the user's yes: the preview replaces the kind's list, under the
// list's lock in lock modes 2 and 3. 0 written (the path and " に保存しました。"
// shown); -1 a kind outside 0-5; kSettingsLockRefused (the refusal shown,
// nothing written); or the errno of a failed write (its file error shown).
int SaveImportedList(int kind, const std::vector<UnicodeString>& preview, int lockOwner, int lockMode);

} // namespace sx
