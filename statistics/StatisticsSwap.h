#pragma once
// The swap of the rebuilt provisional folders with the live statistics and
// person folders, by folder renames through temporary t_ names; swapping
// again brings the former folders back. The desks and kiosks write the live
// folders by path without a lock, so the swap asks for them to be stopped,
// refuses while the histories hold loans the rebuild did not read (its marker
// lists what it read), and first refreshes what the live side has counted
// since the rebuild.
#include "platform/UnicodeString.h"
#include "statistics/StatisticsRebuild.h"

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
    // The rebuild's marker lists what it read: the histories are measured against it.
    bool readListed = false;
    HistorySource source = HistorySource::TextA; // the marker's
    long long newRecords = 0;    // lines or records appended to the histories since the rebuild read them
    bool historyChanged = false; // a history read by the rebuild is now shorter or gone
    // Without a listing (no marker, or one an older program wrote): a history
    // of the school year changed after the marker was written.
    bool historyNewer = false;
    // The provisional statistics miss what a desk or kiosk recorded after the reading.
    bool HistoriesGrew() const { return newRecords > 0 || historyChanged; }
};
SwapCheck CheckBeforeSwap();

// Says what came in since the rebuild and asks whether to rebuild again.
UnicodeString HistoriesGrewQuestion(const SwapCheck& check);

// The live side's counters copies and remaining counts taken again into the
// provisional folders that exist, so the swap loses nothing counted since the
// rebuild. 0; -2 a book-loan file, or a counters file to be copied, could
// not be read; -3 a provisional file
// could not be written (its file error shown). Either failure is logged and
// told as a swap not done.
int RefreshBeforeSwap();
inline constexpr const char16_t* kRefreshFailedMessage =
    u"貸出中の記録を読めないため、残り貸出数を集計できませんでした。統計フォルダーは置き換えていません。\n";
inline constexpr const char16_t* kRefreshNotWrittenMessage =
    u"残り貸出数を仮統計に書き込めませんでした。統計フォルダーは置き換えていません。";

enum SwapResult : int {
    kSwapDone = 0,
    kSwapStatisticsFailed = 1,
    kSwapPersonsFailed = 2,
    kSwapBothFailed = 3,
};
// The two pairs of renames, the message and the log lines.
int SwapStatisticsFolders();

inline constexpr int kSwapHistoriesGrew = -1; // `check` says how; nothing swapped
inline constexpr int kSwapRefreshFailed = -2; // nothing swapped
// After the question: the refresh, the histories measured again (a loan may
// have come in while the user read the question) and only then the renames.
// A SwapResult, or one of the two refusals; `check` is the last measurement.
int RefreshAndSwap(SwapCheck& check);

} // namespace sx::statistics
