#pragma once
// The lending statistics reset of the initialisation program: the school
// years with data, the statistics files and folders of one year, and the
// deletion of one file, one user-kind folder or both year folders. Only
// paths made of the fixed names and a valid year are removed, and only
// inside the data tree reached without a link.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kStatisticsBase = u"\\SHELVXGYO\\KASITOUKEI41";
inline constexpr const char16_t* kPerUserBase = u"\\SHELVXGYO\\KASIKOZIN41";
inline constexpr const char16_t* kLendingRecordsBase = u"\\SHELVXGYO\\KASIKIROKU_A";
inline constexpr const char16_t* kNotFoundText = u"見つかりません！";
inline constexpr const char16_t* kFilesFoundSuffix = u" 件のファイルがあります。";
inline constexpr const char16_t* kNoFilesSuffix = u" ファイルがありません！";
// In place of kNotFoundText where a look failed: what is there is not known.
inline constexpr const char16_t* kUnreadText = u"読み取れません！";

// The legend lines "S19 = 1年生" of the grade table, and the years of the
// last twenty (from Y down) whose statistics or lending-records folder exists.
struct YearList {
    std::vector<UnicodeString> legend;
    std::vector<UnicodeString> years;
};
YearList BuildYearList(int schoolYear, int yearsKept);

// The lists of one year (y = the leading number of the year text).
struct StatisticsLists {
    std::vector<UnicodeString> countersFiles;  // CBkasiinfo: the counters file, when it exists
    bool countersUnread = false;               // its look failed: whether it exists is not known
    std::vector<UnicodeString> dayFolders;     // CBktoukeiDir
    std::vector<UnicodeString> bookCountFiles; // CBttk
    UnicodeString bookCountText;               // "3 件のファイルがあります。", "見つかりません！" or kUnreadText
    std::vector<UnicodeString> userFolders;    // CBuserkasiDir
    // The first look that failed (the share did not answer, no right), so
    // that the lists may lack what stands: its errno and path; 0 none.
    int lookError = 0;
    UnicodeString unreadPath;
};
// The user-kind folders looked for are E, T and S + two digits of every
// entry year from Y - 12 to Y, Y the current school year.
StatisticsLists ListStatisticsFiles(UnicodeStringView yearText, int schoolYear);

// The day statistics files (KASI_toukei.0 .. 369) and the per-user year files
// (yy0001_nendo .. yy9999_nendo, yy "00" in E and T, the folder's digits in
// an S folder) of one folder, read from the folder in the order of their
// numbers. The count, -1 when the folder does not exist or could not be
// looked at or listed (its errno into `lookErr`, else 0 there).
int ListDayStatisticsFiles(UnicodeStringView folder, std::vector<UnicodeString>& files, int* lookErr = nullptr);
int ListUserYearFiles(UnicodeStringView folder, std::vector<UnicodeString>& files, int* lookErr = nullptr);
// The box text after a folder's files were listed.
UnicodeString FolderFilesText(int count);

// A year as the folders are named: four digits, at least 1. 0 otherwise.
int ValidYear(UnicodeStringView yearText);
// Whether a path is one the lists can offer: a statistics or per-user year
// folder, a user-kind folder in one, or a statistics file in those places.
bool IsStatisticsFolder(UnicodeStringView path);
bool IsStatisticsFile(UnicodeStringView path);

struct ResetMessage {
    UnicodeString text; // "初期化しました。" or "初期化できませんでした！ err=" + code
    bool done = false;
};
// The code of a refused target (outside the data tree, a link on the way,
// not one of ours): nothing is touched.
inline constexpr int kRefusedCode = -1;

// The question of every statistics reset; true on Yes.
bool ConfirmStatisticsReset();
// Deletes one listed file (1 deleted, 0 failed), logs and tells the user.
ResetMessage ResetStatisticsFile(UnicodeStringView path);
// Removes one user-kind folder (`yearReset` false) or, for a year, the
// statistics and per-user year folders of `yearText`, logs and tells.
ResetMessage ResetStatisticsFolder(UnicodeStringView folder);
ResetMessage ResetStatisticsYear(UnicodeStringView yearText);

} // namespace sx
