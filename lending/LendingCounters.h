#pragma once
// The small counter files that every loan and return updates, so the suite
// can show counts without reading the histories. Little-endian; int16 counts
// wrap past 32767 as in every program that writes them.
//
//   LendingCounters    \SHELVXGYO\KASITOUKEI41\kasi_info.<Y>, 808 bytes, lock "kasiinfo" + Y:
//                      loans of the school year at 0, spare at 2, items on loan now at 4,
//                      reservations now at 6, loans per day index (400 entries) at 8
//   UserRemainingCount \SHELVXGYO\KASIKOZIN41\S<yy>\<chars 5-10>_zan (T\, E\ for staff and
//                      general users), 8 bytes, lock "userkasizan" + letter + yy: books on loan at 0
//   UserYearCount      \SHELVXGYO\KASIKOZIN41\<Y>\S<yy>\<chars 5-10>_nendo (T\, E\), 32 bytes,
//                      lock "userkasinen" + letter + yy: loans per calendar month at 0 (12 entries)
//   DayStatistics      \SHELVXGYO\KASITOUKEI41\<Y>\S<yy>\KASI_toukei.<day index> (T\, E\),
//                      464 bytes, no lock: loans of the day at 0, then [class group 0..10][class 0..20]
//   BookLendingCount   \SHELVXGYO\KASITOUKEI41\<Y>\Tbook_<k>, 1000 records of 28 bytes, no lock:
//                      loans of the item per calendar month (12 entries)
// Y is the school year; yy characters 5 and 6 of the user number, for the day
// statistics the last two digits of the pupil's entry school year.
#include <cstddef>
#include <functional>
#include "common/FixedRecordFile.h"
#include "lending/DeskLending.h"
#include "platform/UnicodeString.h"

namespace sx::lending {

inline constexpr int kLendingCountersBytes = 808;
inline constexpr int kUserRemainingBytes = 8;
inline constexpr int kUserYearBytes = 32;
inline constexpr int kDayStatisticsBytes = 464;
inline constexpr int kBookCountBytes = 28;

// The real folders of the counters. The statistics rebuild points the same
// path builders at provisional folders beside them.
inline constexpr const char16_t* kStatisticsFolder = u"\\SHELVXGYO\\KASITOUKEI41";
inline constexpr const char16_t* kPersonFolder = u"\\SHELVXGYO\\KASIKOZIN41";

// The folders of the counters beside a live one, by their prefix: the
// statistics rebuild's provisional "k_" and the swap's temporary "t_".
UnicodeString CountersFolderVariant(UnicodeStringView folder, UnicodeStringView prefix);

// "kasiinfo" + today's school year, or + `schoolYear`.
UnicodeString LendingCountersLockName();
UnicodeString LendingCountersLockName(int schoolYear);

// A file of one record at a path given whole, locked (lock mode 3) by
// `lockName` when it is not empty. `partialReadable`: a file shorter than the
// record hands over what it holds (the rest counts as zeros to the reader).
FixedRecordFile SingleRecordFile(int bytes, const UnicodeString& path, const UnicodeString& lockName,
                                 bool partialReadable = false);
// "<folder>\kasi_info.<year>"
UnicodeString LendingCountersPath(int schoolYear, UnicodeStringView statisticsFolder = kStatisticsFolder);
// The files of a school year below a statistics folder (kStatisticsFolder or
// a provisional one) or a person folder (kPersonFolder ...); `group` is "E",
// "T" or "S" + yy.
// "<folder>\<Y>"
UnicodeString StatisticsYearFolder(UnicodeStringView statisticsFolder, int schoolYear);
// "<folder>\<Y>\<group>\KASI_toukei.<day index>"
UnicodeString DayStatisticsPath(UnicodeStringView statisticsFolder, int schoolYear, UnicodeStringView group,
                                int dayIndex);
// "<folder>\<Y>\Tbook_<k>"
UnicodeString BookCountPath(UnicodeStringView statisticsFolder, int schoolYear, int fileNumber);
// "<folder>\<Y>\<group>\<six digits>_nendo"
UnicodeString UserYearCountFilePath(UnicodeStringView personFolder, int schoolYear, UnicodeStringView group,
                                    UnicodeStringView sixDigits);
// "<folder>\<group>\<six digits>_zan"
UnicodeString UserRemainingCountFilePath(UnicodeStringView personFolder, UnicodeStringView group,
                                         UnicodeStringView sixDigits);
// Empty for a number that is not ten digits or a kind outside 1..3. The year
// count lies in the folder of `schoolYear` (0: today's school year).
UnicodeString UserRemainingCountPath(int kind, UnicodeStringView userNumber,
                                     UnicodeStringView personFolder = kPersonFolder);
UnicodeString UserYearCountPath(int kind, UnicodeStringView userNumber, UnicodeStringView personFolder = kPersonFolder,
                                int schoolYear = 0);

// Mode 1 a loan, 0 a return (items on loan never below 0). 0 done; -1 no
// counters file name, the file missing after the attempt to create it, or it
// cannot be opened; -999 lock refused; -2 the write-back failed. Shows the
// items on loan, today's loans and the reservations.
// `lock` Held: the caller holds LendingCountersLockName() around this call.
int UpdateLendingInfo(int mode, CallerLock lock = CallerLock::None);

enum : int {
    kCountBadNumber = -1, // the user number is not ten digits
    kCountBadKind = -2,
    kCountUnread = -3,        // the record cannot be read (logged)
    kCountMissing = -4,       // the file is missing (ENOENT) after the attempt to create it
    kCountUnopened = -5,      // the file cannot be opened (nothing changed)
    kCountNotWritten = -6,    // the changed count was not written back (logged)
    kCountLockRefused = -999, // nothing changed
};
// Mode 1 +1, mode 0 -1 (never below 0), any other mode reads only, without
// the lock (a missing file reads as 0; nothing is created). 0 done; the
// negative results above (kCountNotWritten after a logged failed write-back,
// so that the caller reports the count as not recorded; a count whose look
// the file system does not answer, or no regular file, is kCountUnopened,
// never missing). Every mode but 0
// shows the count, mode 1 only once it is written. `lock` Held: the caller
// holds UserRemainingCountLockName around this call.
int UpdateUserRemainingCount(int kind, UnicodeStringView userNumber, int mode, CallerLock lock = CallerLock::None);
// "userkasizan" + the kind's letter + characters 5 and 6 of the number: the
// lock of the books-on-loan counts of every user of that kind and year of
// entry. Empty for a number that is not ten digits or a kind outside 1..3.
UnicodeString UserRemainingCountLockName(int kind, UnicodeStringView userNumber);
// Puts `count` into the user's books-on-loan count under its lock (a count
// left wrong by a desk stopped between its writes), only while it still
// holds `seen`, and logs the mend (7/004/913 "利用者貸出残修正", number/seen/count).
// A missing file counts as 0 and is written when `count` is above 0. 0 done;
// 1 it changed meanwhile (left as it is); the negative results above,
// kCountUnread also when the file is missing and `seen` is not 0.
int MendUserRemainingCount(int kind, UnicodeStringView userNumber, int seen, int count,
                           CallerLock lock = CallerLock::None);

// Mode 1 counts a loan in the current month; other modes change nothing.
// 0 done; kCountUnread (a short or damaged file) and kCountNotWritten (the
// write-back failed), each logged; kCountBadNumber for a number that is not
// ten digits or a kind outside 1..3; kCountUnopened; kCountLockRefused.
int UpdateUserYearCount(int kind, UnicodeStringView userNumber, int mode);

// A pupil's grade of 0 or below.
inline constexpr int kStatisticsNoGrade = -1000000;
// Where a day statistics record lies and which cell a loan raises: the
// desk's DayStatistics, or another program's own record of the same kind.
struct DayStatisticsLayout {
    int bytes = 0;
    // The folder below the school year's statistics folder ("S19", "T", "E").
    std::function<UnicodeString(int kind, int grade)> folder;
    // The byte offset of the int16 cell (grade and class already checked).
    std::function<std::size_t(int kind, int classGroup, int grade, int classNumber)> cellAt;
    bool makeFolder = true; // false: a missing folder means nothing is counted
};
const DayStatisticsLayout& DeskDayStatistics();
// Counts a loan in today's day statistics. 0 done; -grade for a pupil above
// grade 12; kStatisticsNoGrade for a pupil's grade of 0 or below; -1 kind
// outside 1..3; -2 a missing file cannot be created; -3 it was not written or
// cannot be opened; -4 the write-back failed. The day index enters only the
// failure detail.
int UpdateLendingStatistics(int kind, int dayIndex, int classGroup, int grade, int classNumber,
                            const DayStatisticsLayout& layout = DeskDayStatistics());

// Counts a loan of item n in `month` (1..12). 0 done; -1 a missing file
// cannot be created; -2 it was not written whole; -3 it cannot be opened;
// -4 the write-back failed.
int UpdateBookLendingCount(int n, int month);

} // namespace sx::lending
