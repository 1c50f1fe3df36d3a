/*
 * Fills the shared StatisticsEnv from the settings files and the date, and carries the statistics
 * program from its start to its closing log line. RunStatisticsStartUp sets the order: folders
 * first, then school settings, dates and terminal settings inside CommonStartUp's callback, then
 * the system settings and the offer of a newer build. Unreadable school or system settings end the
 * start, while missing ones are logged and the start goes on. NumberedFiles stands apart: it lists
 * a folder once and then serves reads by file number.
 */
#include "statistics/StatisticsStartUp.h"

#include <algorithm>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "lending/LendingCounters.h"
#include "lending/LoanCommit.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "platform/FileIO.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

namespace sx::statistics {

// Both statics are set up on the first call, so the registration runs once and later calls return
// the same object.
StatisticsEnv& StatsEnv()
{
    static StatisticsEnv env;
    static StatisticsEnv& registered = RegisteredGlobal(env);
    return registered;
}

MenuIdentity StatisticsIdentity()
{
    return MakeIdentity(u"sx41ktoukei", 42, u"2019/06/27", kStatisticsTitle);
}

// Entry 0 is the school year itself and each further entry one year earlier: 2001 gives 1, 0, 99
// and so on.
std::array<UnicodeString, kMaxGrades> EntryYearTexts(int schoolYear)
{
    std::array<UnicodeString, kMaxGrades> texts;
    for (int g = 0; g < kMaxGrades; ++g) {
        const int year = schoolYear - g;
        // The second modulo keeps the number between 0 and 99 even for a negative year: -1 becomes
        // 99.
        texts[static_cast<std::size_t>(g)] = plat::IntToStrZ(((year % 100) + 100) % 100, 2);
    }
    return texts;
}

void MakeLocalFolders()
{
    StatisticsEnv& env = StatsEnv();
    // Drive C's folders are ours to make whole; on the shared drive one level
    // at a time, so a drive that is not the library's gets no tree.
    for (const char16_t* local : {u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"C:\\SX4FPTMP"})
        plat::ForceDirectories(local);
    const UnicodeString gyo = u"\\SHELVXGYO\\";
    plat::CreateDir(u"\\SHELVXDAT");
    // Worked out from the clock, because this runs at start-up before SetStatisticsDates has
    // filled the school year in StatsEnv().
    const UnicodeString year = plat::IntToStr(SchoolYearOf(plat::Now().year, plat::Now().month));
    for (const char16_t* folder : {u"KASIKIROKU_A", u"KASIKIROKU_B", u"KASIKIROKU41", u"KASITOUKEI41"})
        plat::CreateDir(gyo + folder);
    // These need the parents made just above, since CreateDir makes one level at a time.
    for (const char16_t* folder : {u"KASIKIROKU_A", u"KASIKIROKU_B", u"KASITOUKEI41"})
        plat::CreateDir(gyo + folder + u"\\" + year);
    env.countersStem = UnicodeString(lending::kStatisticsFolder) + u"\\kasi_info.";
    // The folder itself is checked, not the results of the calls above. An empty stem therefore
    // means that the year's statistics folder is not there.
    if (!plat::DirectoryExists(lending::StatisticsYearFolder(lending::kStatisticsFolder, plat::LeadingInt(year))))
        env.countersStem.clear();
}

// Returns 0, -1 for a missing file or kSettingsUnreadable. Both failures return before SchoolEnv()
// or StatsEnv() is touched, so earlier values stay in place.
int ReadStatisticsSchoolEnv()
{
    StatisticsEnv& env = StatsEnv();
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kSchoolSettingsPath, lines)) {
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    SchoolSettings read;
    read.grades = 0;
    SchoolEnvOptions options{Keys({1, 2, 3, 4}), SchoolEnvOptions::Grades::CapAtTwelve};
    ReadSchoolEnv(lines, read, options);
    SchoolEnv() = read;
    env.schoolNumberText = read.schoolNumberText;
    env.schoolNumber3 = read.schoolNumber3;
    env.schoolName = read.schoolName;
    env.grades = read.grades;
    // RecountLendingCounters treats class numbers above this value as no class, so the cap also
    // decides which loans reach its day counts.
    env.classes = std::min(read.classesPerGrade, kMaxClasses);
    return 0;
}

// Every negative result is reported as -1, and StatsEnv() then keeps its earlier terminal values.
int ReadStatisticsTerminalEnv()
{
    StatisticsEnv& env = StatsEnv();
    const int result = ReadTerminalEnv(TerminalEnvOptions{Keys({1, 4, 9}), -1, true});
    if (result < 0)
        return -1;
    const TerminalSettings& t = TerminalEnv();
    env.terminalNumber = t.terminalNumber;
    env.touch = t.TouchOn();
    env.libreOffice = t.UsesLibreOffice();
    return 0;
}

int ReadStatisticsSystemEnv()
{
    StatisticsEnv& env = StatsEnv();
    SystemEnvOptions options;
    options.keys = Keys({3, 7, 9, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    // A missing file gets its own result so that it can be told from an unreadable one; both
    // return before any value is copied.
    options.missingFileResult = -2;
    const int result = ReadSystemEnv(options);
    if (result == -2 || result == kSettingsUnreadable)
        return result;
    const SystemSettings& s = SystemEnv();
    Locking().mode = std::max(0, s.lockMode);
    env.webOff = s.webCommunicationOff;
    env.updateCheckOff = s.updateCheckOff;
    env.localManual = s.localManual;
    return 0;
}

// The recount turns class names into numbers only while classNamesInUse is true, so this has to
// run before it for names to count.
void ReadStatisticsClassNames()
{
    StatisticsEnv& env = StatsEnv();
    ReadLendingRules(LendingRulesOptions::ClassNamesOnly());
    // Switched off first, so that either early return below leaves no class names in use.
    env.classNamesInUse = false;
    env.classList.clear();
    // The class numbers of names are looked up in the common class list.
    plat::TStringList lines;
    // `lines` is still empty here: ClassListEnv() is first filled from an empty list, and stays so
    // when the rules use no class names or the list file gives no lines.
    ReadClassList(lines, ClassListEnv());
    if (!LendingRulesEnv().classNames)
        return;
    if (!LoadSettingsFile(kClassListPath, lines) || lines.Count() < 1)
        return;
    ReadClassList(lines, ClassListEnv());
    env.classList = lines.Lines();
    env.classNamesInUse = true;
}

// All fields are copied from one SetTodayDates result, so they agree on the same day; they keep
// that day until the next call.
void SetStatisticsDates()
{
    StatisticsEnv& env = StatsEnv();
    const TodayValues& today = SetTodayDates(3);
    env.schoolYear = today.schoolYear;
    env.schoolYearText = today.schoolYearText;
    env.todayText = today.dateText;
    env.todayYear = today.year;
    env.todayMonth = today.month;
    env.todayDay = today.day;
    env.dayIndex = today.dayIndex;
    env.entryYears = EntryYearTexts(today.schoolYear);
}

StartResult RunStatisticsStartUp(const StartParams& params)
{
    StatisticsEnv& env = StatsEnv();
    if (!CheckMenuArgument(params))
        return StartResult::Refused;
    env.startFolder = plat::GetCurrentDir();
    // A refused lock is the caller's to report; nothing goes to the log.
    Locking().logTimeOut = false;
    MakeLocalFolders();

    StartUpOptions options;
    options.terminalMissingPlace = u"102";
    options.startPlace = u"103";
    int school = 0;
    // The callback can hand back one result, and that is the terminal settings'. The school result
    // leaves through the captured `school`, which is examined after CommonStartUp returns.
    options.readTerminalSettings = [&school] {
        school = ReadStatisticsSchoolEnv();
        // An unreadable file is not logged here, because EndStartUnreadable deals with it below.
        if (school < 0 && school != kSettingsUnreadable)
            WriteLogLine(6, u"101", u"605", u"学校設定ファイル不在エラー", plat::IntToStr(school));
        SetStatisticsDates();
        return ReadStatisticsTerminalEnv();
    };
    CommonStartUp(params, options);
    // The counts are kept by school year and class: never counted on settings not known.
    if (school == kSettingsUnreadable) {
        EndStartUnreadable(u"101", u"901", u"学校設定ファイル読込エラー", school);
        return StartResult::Unreadable;
    }

    const int system = ReadStatisticsSystemEnv();
    if (system == kSettingsUnreadable) {
        EndStartUnreadable(u"104", u"902", u"システム設定ファイル読込エラー", system);
        return StartResult::Unreadable;
    }
    if (system < 0)
        WriteLogLine(6, u"104", u"605", u"システム設定ファイル不在エラー", plat::IntToStr(system));
    // An accepted update returns before the counter leftovers are released.
    if (OfferNewerBuildAtStart(SystemEnv(), UpdateLog{u"105", u"215"}) == BuildOffer::Accepted)
        return StartResult::Updating;
    // A counter lock this program left when it stopped keeps every loan of
    // every PC from counting until this terminal takes it again.
    lending::ReleaseOwnCounterLeftovers();
    return StartResult::Started;
}

void CloseStatistics()
{
    UnregisterMenu();
    WriteLogLine(0, u"106", u"003", u"メニュー終了", u"－");
}

namespace {

// The number a file name gives after its prefix: 1 to 3 ASCII digits without a
// leading zero; -1 otherwise.
int FileNumber(UnicodeStringView digits)
{
    // "0" is accepted but "007" is not, so two spellings of one number cannot compete for a slot.
    // Three digits also keep the result within 999.
    if (digits.empty() || digits.size() > 3 || (digits[0] == u'0' && digits.size() > 1))
        return -1;
    int n = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

// Builds a table from file number to position in the listing, with -1 for a number that has no
// file. A highest of 12 gives 13 slots, 0 to 12; files numbered above it are left out.
NumberedFiles::NumberedFiles(const UnicodeString& folder, const UnicodeString& prefix, int highest)
    : m_entry(static_cast<std::size_t>(std::clamp(highest, 0, 999)) + 1, -1)
{
    m_files.List(folder, prefix + u"*");
    const std::vector<UnicodeString>& names = m_files.Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const UnicodeStringView name = names[i];
        const int n = FileNumber(name.substr(prefix.size()));
        if (n < 0 || n >= static_cast<int>(m_entry.size()))
            continue;
        int& slot = m_entry[static_cast<std::size_t>(n)];
        // Names that differ from the prefix in letter case may claim the same number. The first
        // one found holds the slot until a name with the exact prefix takes it, whichever order
        // the listing has.
        if (slot < 0 || name.compare(0, prefix.size(), prefix) == 0)
            slot = static_cast<int>(i);
    }
}

// Works from the listing made by the constructor, so a file added later answers ENOENT. That
// answer also empties `bytes`, so a buffer reused in a loop does not keep the previous file's
// data.
int NumberedFiles::ReadAt(int n, std::int64_t offset, std::size_t size, std::string& bytes) const
{
    const int entry = n >= 0 && n < static_cast<int>(m_entry.size()) ? m_entry[static_cast<std::size_t>(n)] : -1;
    if (entry < 0) {
        bytes.clear();
        return ENOENT;
    }
    return m_files.ReadAt(static_cast<std::size_t>(entry), offset, size, bytes);
}

} // namespace sx::statistics
