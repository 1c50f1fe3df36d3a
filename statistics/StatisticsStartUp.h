#pragma once
// The lending statistics' start-up: its identity, the state that every view
// reads (dates, school, terminal and system settings, the view choices, the
// folders the views read), and its members of the common settings readers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"
#include "lending/LendingCounters.h"
#include "platform/FileIO.h"
#include "platform/UnicodeString.h"

namespace sx::statistics {

inline constexpr int kStatisticsMenu = 32;
inline constexpr const char16_t* kStatisticsTitle = u"貸出統計";
inline constexpr const char16_t* kStatisticsCaption = u"ShelvixV4.1  貸出統計";
inline constexpr const char16_t* kPlacementName = u"sxz_ktoukei_1";
// The first school year any view reaches back to.
inline constexpr int kFirstStatisticsYear = 2010;
// The entry-year table and the grade columns of the class grid end here.
inline constexpr int kMaxGrades = 12;
inline constexpr int kMaxClasses = 20;

// The shared folders the views read. The rebuild's provisional view points
// the same readers at its own folders.
struct StatisticsFolders {
    UnicodeString statistics = lending::kStatisticsFolder; // day statistics, book counts, counters
    UnicodeString persons = lending::kPersonFolder;        // the users' year and remaining counts
    static StatisticsFolders Live() { return {}; }
    // "k_" beside each live folder.
    static StatisticsFolders Provisional() { return Prefixed(u"k_"); }
    // "t_" beside each: the swap's temporary names.
    static StatisticsFolders Temporary() { return Prefixed(u"t_"); }

private:
    static StatisticsFolders Prefixed(UnicodeStringView prefix)
    {
        return {lending::CountersFolderVariant(lending::kStatisticsFolder, prefix),
                lending::CountersFolderVariant(lending::kPersonFolder, prefix)};
    }
};

struct StatisticsEnv {
    ScreenLimits screen;
    UnicodeString startFolder; // Lsyspath

    // Dates of the start.
    int schoolYear = 0;
    UnicodeString schoolYearText;
    UnicodeString todayText; // "2019/6/27"
    int todayMonth = 0, todayDay = 0, todayYear = 0;
    int dayIndex = 0;
    // Entry g: the last two digits of (school year - g), the pupils now in grade g + 1.
    std::array<UnicodeString, kMaxGrades> entryYears;

    // School settings.
    UnicodeString schoolNumberText; // line 1 as written (Lschool)
    UnicodeString schoolNumber3;    // three digits, as user numbers carry it
    UnicodeString schoolName;
    int grades = 0;  // largest grade number; the views take at most kMaxGrades
    int classes = 0; // largest class number, at most kMaxClasses

    // Terminal settings.
    int terminalNumber = 0;
    bool touch = false;
    bool libreOffice = false;

    // System settings.
    bool webOff = false;
    bool updateCheckOff = false;
    bool localManual = false;

    // Class names are in use: lending rules key 19 and a class list with a line.
    bool classNamesInUse = false;
    std::vector<UnicodeString> classList; // LBclass

    // The counters file stem; empty when the school year's statistics folder is missing.
    UnicodeString countersStem;
    // Catalogue base offset 8, 999 when the base record was missing at start.
    int highestFileNumber = 999;

    // The view choices (0 of the viewed year is the running total).
    int viewedYear = 0;
    int classUser = 3;
    int classMonth = 0;
    int bookMonth = 0;
    int personUser = 2;
    int personYear = 0;
    int personMonth = 1;

    // The provisional view is on (Pkarimode shows).
    bool provisional = false;
    StatisticsFolders Folders() const
    {
        return provisional ? StatisticsFolders::Provisional() : StatisticsFolders::Live();
    }
    // The grades the views go through.
    int GradesInTable() const { return grades < 0 ? 0 : (grades > kMaxGrades ? kMaxGrades : grades); }
};

StatisticsEnv& StatsEnv();

MenuIdentity StatisticsIdentity();
// The entry-year texts of a school year.
std::array<UnicodeString, kMaxGrades> EntryYearTexts(int schoolYear);

// The program's own folders and the counters stem.
void MakeLocalFolders();
// 0; -1 missing. The largest class number is held to 20.
int ReadStatisticsSchoolEnv();
// 0; -1 missing. Keys 1, 4 and 9.
int ReadStatisticsTerminalEnv();
// 0; -2 missing. Keys 3, 7, 9 and 10.
int ReadStatisticsSystemEnv();
// Key 19 of the lending rules, then the class list when it is in use.
void ReadStatisticsClassNames();
// SetTodayDates and the values of StatsEnv() that follow from today.
void SetStatisticsDates();

enum class StartResult {
    Refused,  // the first argument is not 32: end at once
    Updating, // the newer build is being fetched: end without the close steps
    Started,
    Unreadable, // a settings file could not be read (its error shown): end without the close steps
};
// Start-up steps 4 to 17 of the window (the folders, the settings, the
// register, the start line, the build check, the catalogue base, the counters
// and the year totals are the caller's next steps).
StartResult RunStatisticsStartUp(const StartParams& params);
// The close: the menu leaves the register, the end line.
void CloseStatistics();

// The files of `folder` named `prefix` and a number from 0 to `highest` (at
// most 999) in decimal without leading zeros, found in one listing: most
// numbers of a period have no file, and a look for each missing name costs a
// search of the folder. A name in another spelling counts as the file, the
// spelling of `prefix` first.
class NumberedFiles {
public:
    NumberedFiles(const UnicodeString& folder, const UnicodeString& prefix, int highest);
    // As plat::ReadAt of file `n`; ENOENT when there is none.
    int ReadAt(int n, std::int64_t offset, std::size_t size, std::string& bytes) const;

private:
    plat::ListedFiles m_files;
    std::vector<int> m_entry; // by number, the entry of m_files; -1 where none
};

} // namespace sx::statistics
