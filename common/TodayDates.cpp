/*
 * Holds one process-wide record of the current date and derives everything else from it: texts,
 * school year, day slot, weekday label, and the folders and names of the lending files.
 * SetTodayDates overwrites that record; Today and PrepareLendingFolders only read it, so before it
 * has run they see zeros and empty texts. PrepareFolders makes folders from the top down and
 * reports no failure. When it makes folders, it looks at the disk afterwards and leaves a name
 * empty if its folder is not there.
 */
#include "common/TodayDates.h"
#include "common/GlobalState.h"

#include "common/MenuIdentity.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

// Both statics are set up on the first call, so start-up code in another file can use them.
// Callers work on the reference RegisteredGlobal gave back.
TodayValues& Current()
{
    static TodayValues values;
    static TodayValues& registered = RegisteredGlobal(values);
    return registered;
}

// One level only: a shared parent that is missing stays missing.
void MakeFolder(const UnicodeString& path)
{
    plat::CreateDir(path); // EEXIST and the rest alike: the names tell what exists
}

// Tests the folder, not the file: the name returned may belong to a file that does not exist yet.
UnicodeString IfPresent(const UnicodeString& folder, const UnicodeString& name)
{
    return plat::DirectoryExists(folder) ? name : UnicodeString();
}

} // namespace

int SchoolYearsKept(int schoolSettingsKey3)
{
    return schoolSettingsKey3 >= 1 && schoolSettingsKey3 <= 12 ? schoolSettingsKey3 : 3;
}

int SchoolYearOf(int year, int month)
{
    // March 2020 gives 2019, April 2020 gives 2020.
    return month <= 3 ? year - 1 : year;
}

int DayIndexOf(int month, int day)
{
    // April is slot 0 and March slot 11, so 27 June gives 2 * 31 + 26 = 88 and 31 March gives 371.
    // Short months leave gaps, which keeps a date's index the same in leap years.
    const int monthSlot = month >= 4 ? month - 4 : month + 8;
    return monthSlot * 31 + (day - 1);
}

TodayValues ComputeTodayValues(const plat::DateTime& when, int schoolYearsKept)
{
    TodayValues v;
    v.year = when.year;
    v.month = when.month;
    v.day = when.day;
    v.yearText = plat::IntToStr(v.year);
    v.monthText = plat::IntToStr(v.month);
    v.dayText = plat::IntToStr(v.day);
    v.schoolYear = SchoolYearOf(v.year, v.month);
    v.schoolYearText = plat::IntToStr(v.schoolYear);
    v.dateText = v.yearText + u"/" + v.monthText + u"/" + v.dayText;
    // 27 June 2019 gives 20190627; month and day take two digits each, so comparing the numbers
    // compares the dates.
    v.today = v.year * 10000 + v.month * 100 + v.day;
    v.todayText = plat::IntToStr(v.today);
    v.dayIndex = DayIndexOf(v.month, v.day);
    // From the date itself, not from whatever weekday a clock hook filled in.
    v.weekdayIndex = plat::DayOfWeek(v.year, v.month, v.day) - 1;
    v.weekdayLabel = Identity().weekdayNames.at(static_cast<size_t>(v.weekdayIndex));
    // Bounded here, so a caller may pass the raw setting. School year 2019 with 3 kept lists 2019,
    // 2018, 2017.
    const int kept = SchoolYearsKept(schoolYearsKept);
    for (int i = 0; i < kept; ++i)
        v.recentSchoolYears.push_back(v.schoolYear - i);
    return v;
}

const TodayValues& SetTodayDates(int schoolYearsKept)
{
    // Assigned in place: a reference taken earlier from Today() shows the new date too, while
    // copied form texts keep the old one.
    Current() = ComputeTodayValues(plat::Now(), schoolYearsKept);
    return Current();
}

const TodayValues& Today()
{
    return Current();
}

TodayFormTexts FormTexts(const TodayValues& today)
{
    TodayFormTexts t;
    t.Ltmonth = today.monthText;
    t.Ltday = today.dayText;
    t.Ltweek = today.weekdayLabel;
    t.Lkasidate = today.todayText;
    t.calendarYear = today.year;
    t.calendarMonth = today.month;
    return t;
}

LendingFileNames PrepareFolders(FolderSet set, UnicodeStringView schoolYearText, UnicodeStringView monthText)
{
    // Names only: the lending files of folders another program lays out.
    const bool make = set != FolderSet::LendingNamesOnly;
    const auto makeFolder = [make](const UnicodeString& path) {
        if (make)
            MakeFolder(path);
    };
    const auto ifPresent = [make](const UnicodeString& folder, const UnicodeString& name) {
        return make ? IfPresent(folder, name) : name;
    };
    // Drive C's root is ours to make on Linux; on the shared drive only one level.
    if (make) {
        // These run before the LocalOnly return below, so both sets that make folders get them.
        plat::ForceDirectories(u"C:\\SX41LENV");
        plat::ForceDirectories(u"C:\\SX41TMP");
        MakeFolder(u"\\SHELVXGYO\\SXLGS41");
    }

    LendingFileNames names;
    if (set == FolderSet::LocalOnly)
        return names;

    // The year and month become folder and file names: digits only.
    if (!plat::IsAsciiDigits(schoolYearText) || !plat::IsAsciiDigits(monthText))
        return names;
    const UnicodeString y(schoolYearText);
    const UnicodeString month(monthText);
    const UnicodeString gyo = u"\\SHELVXGYO\\";

    // The base comes before its year folder because MakeFolder adds one level only. For school
    // year 2019 and month "6", historyA ends in KASIKIROKU_A\2019\kasikirokuA.6.
    const auto history = [&](const UnicodeString& base, const UnicodeString& file) {
        makeFolder(base);
        const UnicodeString folder = base + u"\\" + y;
        makeFolder(folder);
        return ifPresent(folder, folder + u"\\" + file + month);
    };
    names.historyA = history(gyo + u"KASIKIROKU_A", u"kasikirokuA.");
    names.historyB = history(gyo + u"KASIKIROKU_B", u"kasikirokuB.");

    const UnicodeString loans = gyo + u"KASIKIROKU41";
    makeFolder(loans);
    names.bookLoanPrefix = ifPresent(loans, loans + u"\\Kbook_");

    const UnicodeString stats = gyo + u"KASITOUKEI41";
    makeFolder(stats);
    for (const char16_t* sub : {u"S", u"T", u"E"})
        makeFolder(stats + u"\\" + sub);
    // Lies beside the year folders, so it depends on the base folder alone and stays usable when
    // the year folder is missing.
    names.countersFile = ifPresent(stats, stats + u"\\kasi_info." + y);
    names.statisticsBase = ifPresent(stats, stats);
    const UnicodeString statsYear = stats + u"\\" + y;
    makeFolder(statsYear);
    names.statisticsFolder = ifPresent(statsYear, statsYear);
    names.bookCountPrefix = ifPresent(statsYear, statsYear + u"\\Tbook_");
    makeFolder(statsYear + u"\\T");
    makeFolder(statsYear + u"\\E");

    const UnicodeString users = gyo + u"KASIKOZIN41";
    const UnicodeString usersYear = users + u"\\" + y;
    makeFolder(users);
    makeFolder(usersYear);
    // Both bases must exist by now, as E and T go under each of them. No returned name depends on
    // these folders.
    for (const UnicodeString* base : {&users, &usersYear}) {
        makeFolder(*base + u"\\E");
        makeFolder(*base + u"\\T");
    }
    return names;
}

LendingFileNames PrepareLendingFolders()
{
    return PrepareFolders(FolderSet::WithLending, Today().schoolYearText, Today().monthText);
}

void PrepareLocalFolders()
{
    // The empty texts are not looked at: LocalOnly returns before the digit check.
    PrepareFolders(FolderSet::LocalOnly, {}, {});
}

void MakeFolders(const std::vector<UnicodeString>& folders)
{
    // A list that holds both a parent and its child must name the parent first.
    for (const UnicodeString& folder : folders)
        if (!plat::DirectoryExists(folder))
            MakeFolder(folder);
}

} // namespace sx
