/*
 * Builds the paths and the lock name of the counter files of a school year, and the record format
 * of the one-record counters file. The functions keep no state and touch no disk themselves. Live
 * and provisional trees differ only in the root passed in, so both get the same layout.
 */
#include "statistics/StatisticsPaths.h"

#include "platform/UnicodeString.h"

namespace sx::lending {

UnicodeString LendingCountersLockName(int schoolYear)
{
    return u"kasiinfo" + plat::IntToStr(schoolYear);
}

FixedRecordFile LendingCountersFile(UnicodeStringView path, UnicodeStringView lockName)
{
    FixedRecordFormat f;
    // The same 808 bytes as kCountersBytes in StatisticsCounters.cpp; the two must change
    // together.
    f.recordBytes = 808;
    f.recordsPerFile = 1;
    f.numbered = false;
    f.pathPrefix = UnicodeString(path);
    f.lockPrefix = UnicodeString(lockName);
    // An empty lock name means that the file is used without any lock.
    f.locking = lockName.empty() ? RecordLocking::Never : RecordLocking::ModeThree;
    f.shortFile = ShortFileRule::Repair;
    return FixedRecordFile(std::move(f));
}

UnicodeString StatisticsYearFolder(UnicodeStringView statisticsRoot, int schoolYear)
{
    return UnicodeString(statisticsRoot) + u"\\" + plat::IntToStr(schoolYear);
}

UnicodeString DayStatisticsPath(UnicodeStringView statisticsRoot, int schoolYear, UnicodeStringView group,
                                int dayIndex)
{
    return StatisticsYearFolder(statisticsRoot, schoolYear) + u"\\" + UnicodeString(group) + u"\\KASI_toukei." +
           plat::IntToStr(dayIndex);
}

UnicodeString BookCountPath(UnicodeStringView statisticsRoot, int schoolYear, int fileNumber)
{
    return StatisticsYearFolder(statisticsRoot, schoolYear) + u"\\Tbook_" + plat::IntToStr(fileNumber);
}

UnicodeString UserYearCountFilePath(UnicodeStringView personRoot, int schoolYear, UnicodeStringView group,
                                    UnicodeStringView sixDigits)
{
    // For a pupil the group repeats the first two of the six digits: 150123 lies under S15 as
    // "150123_nendo".
    return UnicodeString(personRoot) + u"\\" + plat::IntToStr(schoolYear) + u"\\" + UnicodeString(group) + u"\\" +
           UnicodeString(sixDigits) + u"_nendo";
}

} // namespace sx::lending
