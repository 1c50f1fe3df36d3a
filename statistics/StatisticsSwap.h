#pragma once
// The swap of the rebuilt provisional folders with the live statistics and
// person folders, by folder renames through temporary t_ names; swapping
// again brings the former folders back. The desks and kiosks write the live
// folders by path without a lock, so the swap asks for them to be stopped and
// first refreshes what the live side has counted since the rebuild.
#include "platform/UnicodeString.h"

namespace sx::statistics {

inline constexpr const char16_t* kSwapQuestion =
    u"置き換える前に、他のパソコンのカウンター・インフォメーション等の貸出メニューを終了して下さい。\n"
    u"仮統計と通常統計を置き換えてよろしいですか？";
inline constexpr const char16_t* kSwapHistoryWarning =
    u"\n\n注意：仮統計を集計した後に、貸出記録が追加されています。集計後の貸出は仮統計に含まれていません。";
inline constexpr const char16_t* kSwapLeftoverMessage = u"前回の置換の作業フォルダーが残っているため、置換できません！\n";
inline constexpr const char16_t* kSwapCaption = u"置換の確認";

struct SwapCheck {
    UnicodeString leftover; // a t_ folder of a stopped swap, empty when none
    // A history of the school year changed after the rebuild's marker, or there is no marker.
    bool historyNewer = false;
};
SwapCheck CheckBeforeSwap();

// The live side's counters copies and remaining counts taken again into the
// provisional folders, so the swap loses nothing counted since the rebuild.
void RefreshBeforeSwap();

enum SwapResult : int {
    kSwapDone = 0,
    kSwapStatisticsFailed = 1,
    kSwapPersonsFailed = 2,
    kSwapBothFailed = 3,
};
// The two pairs of renames, the message and the log lines.
int SwapStatisticsFolders();

} // namespace sx::statistics
