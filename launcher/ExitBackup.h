#pragma once
// The backup at the launcher's close: the two data folders copied to the
// root of the day's drive, the options of C:\SX41LENV\imgbkact.txt, and the
// schedule patterns of the backup sets.
#include "platform/Clock.h"
#include "platform/UnicodeString.h"
#include "settings/BackupSets.h"

namespace sx::launcher {

inline constexpr const char16_t* kBackupOptionsPath = u"C:\\SX41LENV\\imgbkact.txt";
inline constexpr const char16_t* kScheduleNoBackupItem = u"ﾊﾞｯｸｱｯﾌﾟしない";

struct BackupOptions {
    bool dateAppended = false;  // "フォルダー名に日付を付加"; else fixed folder names
    bool warnOverwrite = false; // "上書きを警告する"
};
// Fixed names without warning unless the file has exactly two lines that say otherwise.
BackupOptions ReadBackupOptions();
// "0,0" or "0,1", then "1,0" or "1,1". 0 or the errno of the failed write.
int WriteBackupOptions(const BackupOptions& options);

// yymmdd and the minutes since midnight div 10 in three digits: 2019-07-11
// 10:30 gives "190711063".
UnicodeString MakeBackupStamp(const plat::DateTime& at);

// The drive of a backup: one letter C to Z (either case) with a mounted
// volume; 0 for anything else (empty, ".", "\", "DE", a letter without volume).
char16_t BackupDriveLetter(UnicodeStringView drive);

// A pattern of the schedule panel on the drive row: 0 empties every day;
// another writes `drive` (empty for no backup) into its days only.
void ApplyBackupPattern(BackupSchedule& days, int pattern, UnicodeStringView drive);

inline constexpr const char16_t* kOverwriteQuestion =
    u"既に存在するバックアップフォルダーに、\n上書きバックアップを実行しようとしています。\n開始してよろしいか?";
inline constexpr const char16_t* kOverwriteCaption = u"上書きバックアップの確認";

struct ExitBackupResult {
    enum class Outcome { Copied, Declined, NoDrive, Refused };
    Outcome outcome = Outcome::NoDrive;
    int failed = 0; // files (or whole folders) that could not be copied
};
// "バックアップして終了": logs 115; on a drive that can take it, asks before
// writing into existing folders when the options say so, copies \SHELVXDAT
// into SHELVXDBK and \SHELVXGYO into SHELVXGBK (the stamp appended when
// the options say so) and logs 116 with the count of files not copied,
// which the user is told. A drive that cannot take it copies nothing and
// says so; so does one whose folders would land inside the data tree
// (links followed). Nothing else is decided here: the launcher closes after it.
ExitBackupResult RunExitBackup(UnicodeStringView drive, const BackupOptions& options);

} // namespace sx::launcher
