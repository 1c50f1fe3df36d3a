#pragma once
// "Today" as every program fixes it once at start, the school year that
// begins in April, and the folders of the lending files.
#include <vector>
#include "platform/Clock.h"
#include "platform/UnicodeString.h"

namespace sx {

struct TodayValues {
    int year = 0, month = 0, day = 0;
    UnicodeString yearText, monthText, dayText; // no leading zeros
    int schoolYear = 0;                         // the year, less 1 for January to March
    UnicodeString schoolYearText;
    UnicodeString dateText; // "2019/6/27"
    int today = 0;          // yyyymmdd
    UnicodeString todayText;
    int dayIndex = 0;                   // 0..371, 31 slots a month from April
    int weekdayIndex = 0;               // 0 Monday ... 6 Sunday
    UnicodeString weekdayLabel;         // the identity's weekday name
    std::vector<int> recentSchoolYears; // school year, school year - 1, ...
};

// What the desk's main form shows of today.
struct TodayFormTexts {
    UnicodeString Ltmonth, Ltday, Ltweek, Lkasidate;
    int calendarYear = 0, calendarMonth = 0; // CALdate
};

// 1..12 kept as given; any other value gives 3.
int SchoolYearsKept(int schoolSettingsKey3);
int SchoolYearOf(int year, int month);
int DayIndexOf(int month, int day);

// The values for one date; the weekday label from Identity().
TodayValues ComputeTodayValues(const plat::DateTime& when, int schoolYearsKept);
// Reads plat::Now() and keeps the result as Today(). `schoolYearsKept` is key 3
// of the school settings (read first), bounded by SchoolYearsKept.
const TodayValues& SetTodayDates(int schoolYearsKept);
const TodayValues& Today();
TodayFormTexts FormTexts(const TodayValues& today);

// The current lending file names; an empty name means its folder is missing
// and that kind of record is skipped.
struct LendingFileNames {
    UnicodeString historyA;         // Lkk0fnm  ...\KASIKIROKU_A\Y\kasikirokuA.<month>
    UnicodeString historyB;         // Lkk1fnm  ...\KASIKIROKU_B\Y\kasikirokuB.<month>
    UnicodeString bookLoanPrefix;   // Lkk2fnm  ...\KASIKIROKU41\Kbook_
    UnicodeString countersFile;     // Lkk3fnm  ...\KASITOUKEI41\kasi_info.Y
    UnicodeString statisticsFolder; // Lkk4fnm  ...\KASITOUKEI41\Y
    UnicodeString statisticsBase;   // Lkk5fnm  ...\KASITOUKEI41
    UnicodeString bookCountPrefix;  // Lkk6fnm  ...\KASITOUKEI41\Y\Tbook_
};

enum class FolderSet {
    LocalOnly,   // C:\SX41LENV, C:\SX41TMP and the log folder
    WithLending, // and the lending folders of the school year (the desk)
    LendingNamesOnly, // the lending file names whether their folders exist or not; nothing made (the kiosk)
};

// Creates the missing folders of the set, one level at a time on the shared
// drive (its parents must exist); nothing is reported. `monthText` is the month
// as the form shows it. LocalOnly returns empty names.
LendingFileNames PrepareFolders(FolderSet set, UnicodeStringView schoolYearText, UnicodeStringView monthText);
// The desk's: WithLending for Today().
LendingFileNames PrepareLendingFolders();
// Every other program's: LocalOnly.
void PrepareLocalFolders();

// A program's own folder list: each folder that is missing is made, in list
// order, one level only (a folder whose parent is missing stays missing);
// nothing is reported.
void MakeFolders(const std::vector<UnicodeString>& folders);

} // namespace sx
