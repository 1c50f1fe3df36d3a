#pragma once
// Keeping the day logs in check: the size watch of every activation, the
// deletion of one log or of it and every older day log, and the export of
// the loaded lines.
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::maintenance {

inline constexpr const char16_t* kSizeWarning = u"ログデータが警告値を超えました！";
inline constexpr const char16_t* kOldestDeleted = u"古いログデータを削除しました。";
// Day logs dated at or below this are never deleted with the older ones.
inline constexpr int kOldestDeletableDay = 20100000;

enum SizeWatchResult : int { kWithinLimit = 0, kWarned = 1, kOldestDeletedResult = 2 };

// The total of the listed files' sizes in whole KB (a file that cannot be
// had counts 0).
long long ListedLogsKb(const std::vector<UnicodeString>& list);

// Above `limitKb`: with `deleteOldest` the last entry (the oldest) is deleted
// and leaves the list, else a warning. Today's log (`todayName`, the file
// being written) is never deleted: then, as for a file that cannot go (its
// file error shown), the result is a warning. `message` gets the warning
// label's text when the result is not kWithinLimit.
int CheckLogSize(std::vector<UnicodeString>& list, int limitKb, bool deleteOldest, UnicodeStringView todayName,
                 UnicodeString& message);

// The day-log file names from `name`'s date down to above the bound, as
// they lie in the log folder: the files a walk over every such date finds.
std::vector<UnicodeString> OlderDayLogs(UnicodeStringView name);

// Deletes `name` alone (withOlder false) or every day log of its date and
// before (OlderDayLogs). A file that cannot be deleted shows its file error
// and stays. Only deleted files are counted and logged ("ログファイル削除",
// place 104 with the older ones, also "0件"; 105 alone, only when it went). The
// number deleted.
int DeleteLogFiles(UnicodeStringView name, bool withOlder);

// Writes `firstLine` and the loaded lines to `path` (CP932, CR LF). 0, or the
// errno of the failed write (the file error has been shown).
int ExportLogLines(UnicodeStringView path, UnicodeStringView firstLine, const plat::TStringList& loaded);

// The menu export's proposed name: the shown file's name up to its first ".".
UnicodeString ExportNameOfShown(UnicodeStringView shownFile);

} // namespace sx::maintenance
