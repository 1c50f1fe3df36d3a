#pragma once
// Where the counter files of a school year lie below a statistics root
// (the live folders of LendingCounters.h, or the rebuild's provisional ones)
// ("\SHELVXGYO\KASITOUKEI41") or a person root ("\SHELVXGYO\KASIKOZIN41").
#include "common/FixedRecordFile.h"
#include "lending/LendingCounters.h"
#include "platform/UnicodeString.h"

namespace sx::lending {

// "kasiinfo" + Y
UnicodeString LendingCountersLockName(int schoolYear);
// The one-record counters file at `path`, locked under `lockName` in lock mode 3.
FixedRecordFile LendingCountersFile(UnicodeStringView path, UnicodeStringView lockName);
// root + "\" + Y
UnicodeString StatisticsYearFolder(UnicodeStringView statisticsRoot, int schoolYear);
// root + "\" + Y + "\" + group + "\KASI_toukei." + k; group "E", "T" or "S" + yy.
UnicodeString DayStatisticsPath(UnicodeStringView statisticsRoot, int schoolYear, UnicodeStringView group,
                                int dayIndex);
// root + "\" + Y + "\Tbook_" + k
UnicodeString BookCountPath(UnicodeStringView statisticsRoot, int schoolYear, int fileNumber);
// root + "\" + Y + "\" + group + "\" + six digits + "_nendo"; group "E", "T" or "S" + yy.
UnicodeString UserYearCountFilePath(UnicodeStringView personRoot, int schoolYear, UnicodeStringView group,
                                    UnicodeStringView sixDigits);

} // namespace sx::lending
