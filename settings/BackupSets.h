#pragma once
// This PC's backup sets (C:\SX41LENV\セット1.txt .. セット5.txt): for each
// weekday the drive its backup goes to, one "day,drive" line a day.
#include <array>
#include <vector>
#include "platform/Paths.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr int kBackupSetCount = 5;
inline constexpr int kBackupDays = 7; // 0 Monday .. 6 Sunday
inline constexpr const char16_t* kNoBackupItem = u"バックアップしない";

using BackupSchedule = std::array<UnicodeString, kBackupDays>;

const std::array<const char16_t*, kBackupDays>& BackupWeekdayHeaders();

// "C:\SX41LENV\セット" + n + ".txt"
UnicodeString BackupSetPath(int n);

enum : int {
    kBackupSetMissing = -1, // no such set, or no file
    kBackupSetNotSevenLines = -2,
    kBackupSetUnreadable = -3, // the file exists but cannot be read: its file error shown
};
// How a set's lines name their day: by the day number in field 0, in a file
// of exactly seven lines; or by position, line j (from 0) being day j, in a
// file of any length (the launcher's reading).
enum class BackupSetLines { ByDayNumber, ByPosition };
// Which set numbers a program reads and writes: 1 to 5, or also 0, the file
// the launcher keeps for "バックアップしない".
enum class BackupSetNumbers { OneToFive, ZeroToFive };

// Set n's drives day by day (a day without a drive stays empty); only lines
// of exactly two fields count. 0, or one of the results above (`err` gets
// the errno of an unreadable file); `days` is emptied first in every case.
int ReadBackupSetFile(int n, BackupSchedule& days, int* err = nullptr,
                      BackupSetLines lines = BackupSetLines::ByDayNumber,
                      BackupSetNumbers numbers = BackupSetNumbers::OneToFive);
// Writes set n (1..5, or 0 too when `numbers` says so), creating
// C:\SX41LENV when missing. 0, EINVAL for another n, or the errno of the
// failed write (the old file kept).
int WriteBackupSetFile(int n, const BackupSchedule& days, BackupSetNumbers numbers = BackupSetNumbers::OneToFive);

// The days a schedule pattern sets (Monday 0): pattern 1 every day, 2
// Monday, Wednesday and Friday, 3 Tuesday, Thursday and Saturday, 4 to 10
// one day each, Monday to Sunday; none for any other pattern.
std::vector<int> PresetDays(int pattern);
// A drive list of the schedules: `firstItem` (the "no backup" entry), then
// the letter of each drive C to Z that can take a backup, in letter order.
std::vector<UnicodeString> BackupDriveItems(const std::vector<plat::DriveInfo>& drives, UnicodeStringView firstItem);

} // namespace sx
