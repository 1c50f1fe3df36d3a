/*
 * Turns the lines of the school settings and the class list into objects shared by the whole
 * process. Each has a loader that fetches its file and passes the lines to a parsing overload,
 * which also accepts a caller's own lines and target. The loaders fill what SchoolEnv() and
 * ClassListEnv() return, so a later read changes what holders of those references see.
 */
#include "common/SchoolSettings.h"
#include "common/GlobalState.h"

#include <algorithm>
#include <limits>

namespace sx {
namespace {

constexpr int kDefaultGrades = 3, kMaxGrades = 12;

bool Taken(const KeySet& keys, int key)
{
    // The range test comes first: a negative key cast to size_t would become a huge index.
    return key >= 0 && key < static_cast<int>(keys.size()) && keys.test(static_cast<std::size_t>(key));
}

std::int16_t GradesOf(const UnicodeString& field, SchoolEnvOptions::Grades rule)
{
    const int value = plat::LeadingInt(field);
    // Zero and negatives stay as they are here, and 15 becomes 12; the lower bound keeps the cast
    // from wrapping. Under the other rule 0 and 15 both become 3.
    if (rule == SchoolEnvOptions::Grades::CapAtTwelve)
        return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(), kMaxGrades));
    return static_cast<std::int16_t>(value < 1 || value > kMaxGrades ? kDefaultGrades : value);
}

} // namespace

UnicodeString ThreeDigitSchoolNumber(long long schoolNumber)
{
    // Adding 1000 supplies the leading zeros: 7 gives "1007", then "007". Of 1234 only "234"
    // remains.
    return plat::IntToStr(schoolNumber + 1000).substr(1, 3);
}

int ReadSchoolEnv(const plat::TStringList& lines, SchoolSettings& s, const SchoolEnvOptions& options)
{
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields) || !Taken(options.keys, key))
            continue;
        switch (key) {
        case 1: s.schoolNumberText = fields[1]; break;
        case 2: s.schoolName = fields[1]; break;
        case 3: s.grades = GradesOf(fields[1], options.grades); break;
        case 4: s.classesPerGrade = plat::LeadingInt(fields[1]); break;
        case 5: s.pupilsPerClass = plat::LeadingInt(fields[1]); break;
        default: break;
        }
    }
    s.schoolNumber = plat::LeadingInt(s.schoolNumberText);
    s.schoolNumber3 = ThreeDigitSchoolNumber(s.schoolNumber);
    return 0;
}

int ReadSchoolEnv(const SchoolEnvOptions& options)
{
    plat::TStringList lines;
    // Both failures return before SchoolEnv() is touched, so earlier values stand.
    switch (LoadSettingsOrTell(kSchoolSettingsPath, lines)) {
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    return ReadSchoolEnv(lines, SchoolEnv(), options);
}

SchoolSettings& SchoolEnv()
{
    static SchoolSettings settings;
    static SchoolSettings& registered = RegisteredGlobal(settings);
    return registered;
}

int ReadClassList(const plat::TStringList& lines, ClassList& classes, const ClassListOptions& options)
{
    classes.numbers.clear();
    classes.names.clear();
    for (const UnicodeString& line : lines.Lines()) {
        // No key here: a line that begins with a comma is a class with an empty number.
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < 2)
            continue;
        if (options.maxClassNumber > 0 && plat::LeadingInt(fields[0]) > options.maxClassNumber)
            continue;
        // Pushed in pairs, so one index serves both lists.
        classes.numbers.push_back(fields[0]);
        classes.names.push_back(fields[1]);
    }
    classes.count = static_cast<int>(classes.names.size());
    classes.present = true;
    return options.resultIsEntryFlag && classes.count > 0 ? 1 : 0;
}

int ReadClassList(const ClassListOptions& options)
{
    ClassList& classes = ClassListEnv();
    plat::TStringList lines;
    const SettingsLoad load = LoadSettingsOrTell(kClassListPath, lines);
    // An unreadable file keeps the former list, while a missing one empties it.
    if (load == SettingsLoad::Unreadable)
        return kSettingsUnreadable;
    if (load == SettingsLoad::Missing) {
        classes.numbers.clear();
        classes.names.clear();
        classes.count = 0;
        return 0;
    }
    return ReadClassList(lines, classes, options);
}

ClassList& ClassListEnv()
{
    static ClassList classes;
    static ClassList& registered = RegisteredGlobal(classes);
    return registered;
}

} // namespace sx
