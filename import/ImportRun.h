#pragma once
// One catalogue import run: the rows from start to end converted, stored
// with their holdings records, listed and counted, and the catalogue base
// raised over them; the closing message and log lines of a run.
#include <functional>
#include <vector>
#include "import/RowConversion.h"
#include "import/ImportWriters.h"
#include "platform/UnicodeString.h"

namespace sx::inport {

// The start and end rows of a run from the texts of Estnum and Eednum
// (leading integers), exchanged when the start is the greater.
struct RowRange {
    int start = 0;
    int end = 0;
};
RowRange RunRange(UnicodeStringView startText, UnicodeStringView endText);
// "登録番号の編集": the leading integer of Eaddnum when CBaddnum is checked, else 0.
int NumberOffset(bool checked, UnicodeStringView offsetText);

struct RunCounts {
    int imported = 0;       // ImportedCount
    int errors = 0;         // ErrorCount
    int successes = 0;
    int failures = 0;
    int holdingsErrors = 0;
    int highest = 0;        // the highest number in 1..999999 that a row left registered
};

// What the loop asks of its window, row by row.
struct RunHooks {
    // The cells of a grid row.
    std::function<UnicodeString(int col, int row)> cell;
    // Before each row: let the window process its messages, show the row.
    std::function<void(int progress, int row)> rowStarted;
    // Read for every row, as the window's boxes stand then.
    std::function<bool()> storeUntitled; // CBnotext
    std::function<bool()> overwrite;     // CBuwagaki
    std::function<bool()> buildIndex;    // CBindex
    // Shows the number being stored (Ldatanum) and the composed texts.
    std::function<void(int n, const StoreOutcome& stored)> stored;
    // The keyword steps of a stored row when the index is asked for; `step`
    // is the row step the error line names if they raise.
    std::function<void(int n, const ConvertedRow& row, int& step)> indexRow;
    // A result line for CBlogs.
    std::function<void(const UnicodeString& line)> result;
    // Asked after each row's messages: true ends the run there, after the
    // row before (the program is closing).
    std::function<bool()> stopRequested;
};

// ImportCatalogueRows: rows `start` to `end` (both included, ascending).
// `counts` is raised; returns 0. The catalogue base is raised as each row
// registers, so a run cut between rows leaves no registered number past it.
// The results of the raises are not reported; one refused its lock is asked
// again only at the run's end, as each ask waits the lock out.
int ImportCatalogueRows(int start, int end, const ConversionOptions& options, const RunHooks& hooks,
                        RunCounts& counts);

// "書誌データインポート," ... by kind, then imported, ",", errors.
UnicodeString CompletionDetail(int kind, int imported, int errors);
// "n 件インポートしました。\nm 件のエラーが発生しました。"
UnicodeString ClosingMessage(int imported, int errors);
// The result line and log message of a row whose records could not be put
// back after a failed step.
inline constexpr const char16_t* kRestoreFailedLine = u"書誌復元失敗";
inline constexpr const char16_t* kNoMappingMessage = u"データ対応が設定されていません！";

} // namespace sx::inport
