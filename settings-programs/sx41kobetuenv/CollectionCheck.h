#pragma once
// The check of the catalogue's use of one list: every short record's field
// of the open list counted, the names found with each code listed, and the
// accession numbers of doubtful records collected.
#include <array>
#include <functional>
#include <set>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr int kCheckTableRows = 200;

// The tag of the list's field in a short record (",$M" for the shops);
// empty for the class names, the regions and any other kind.
UnicodeString CollectionTag(int kind);

// The sorted distinct non-empty items of a comma text, each followed by a
// comma (the suite's collation); "" for "".
UnicodeString MergeNameList(UnicodeStringView commaText);

struct CollectionCheckResult {
    int inUse = 0;    // 総資料数
    int tagged = 0;   // タグ存在データ数
    int untagged = 0; // タグ不在データ数
    int withCode = 0; // コード有データ数
    int noCode = 0;   // コード無データ数
    int faults = 0;   // 異常データ数
    std::vector<int> untaggedNumbers, noCodeNumbers, faultNumbers;
    // Row r of the table (1 to 199): column 0 and column 1 (MergeNameList's form).
    std::array<UnicodeString, kCheckTableRows> codes;
    std::array<UnicodeString, kCheckTableRows> names;
};

// CheckCollectionData: reads \SHELVXDAT\ZLDATA41\LSYOSIn0 to 99, each once,
// a missing or unreadable one skipped. `fileDone` runs before each file
// (its number), so a window can keep answering. 0, or -1 for a kind
// without a field (nothing read).
int CheckCollectionData(int kind, CollectionCheckResult& result, const std::function<void(int)>& fileDone = {});

// The numbers of a list, one per line, to `systemPath`: 0 or the errno.
int SaveNumberList(UnicodeStringView systemPath, const std::vector<int>& numbers);

} // namespace sx
