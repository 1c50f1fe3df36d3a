#pragma once
// The school the library serves (\SHELVXGYO\SXI\school41.txt) and the class
// names it uses (\SHELVXGYO\SXI\KUMI.csv).
#include <cstdint>
#include <vector>
#include "common/MasterListFiles.h"
#include "common/TerminalSettings.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kSchoolSettingsPath = u"\\SHELVXGYO\\SXI\\school41.txt";

struct SchoolSettings {
    UnicodeString schoolNumberText; // line 1 as written; the desk's Lschoolnum until the system settings are read
    int schoolNumber = 0;           // its leading integer: the program's school number
    UnicodeString schoolNumber3;    // three digits ("009"); Lschoolnum after the start-up; empty before reading
    UnicodeString schoolName;       // line 2 up to a half-width blank; Lschoolname
    std::int16_t grades = 3;        // line 3: the school years kept
    int classesPerGrade = 0;        // line 4; not read by the desk
    int pupilsPerClass = 0;         // line 5; not read by the desk
};

struct SchoolEnvOptions {
    KeySet keys = Keys({1, 2, 3});
    // OutsideToThree: a count outside 1..12 (or not a number) gives 3.
    // CapAtTwelve: above 12 gives 12, anything else is kept as read (the user register).
    enum class Grades { OutsideToThree, CapAtTwelve };
    Grades grades = Grades::OutsideToThree;

    static SchoolEnvOptions Desk() { return {}; }
    static SchoolEnvOptions UserRegister() { return {Keys({1, 2, 3, 4, 5}), Grades::CapAtTwelve}; }
    // The cataloguing program and the kiosk: number and name only.
    static SchoolEnvOptions NumberAndName() { return {Keys({1, 2}), Grades::OutsideToThree}; }
};

// 0 when read, -1 when the file is missing (nothing shown), kSettingsUnreadable
// when it cannot be read (its file error shown); SchoolEnv() is then unchanged.
int ReadSchoolEnv(const SchoolEnvOptions& options = {});
// The same on lines already loaded; always 0.
int ReadSchoolEnv(const plat::TStringList& lines, SchoolSettings& settings, const SchoolEnvOptions& options = {});

SchoolSettings& SchoolEnv();

// Characters 2 to 4 of the decimal text of the number plus 1000: 9 gives "009", 1234 gives "234".
UnicodeString ThreeDigitSchoolNumber(long long schoolNumber);

struct ClassList {
    std::vector<UnicodeString> numbers; // field 0 as written; LBclassnum
    std::vector<UnicodeString> names;   // field 1, same entry; LBclassname
    int count = 0;
    bool present = false; // the file was found, and the lending rules use class names
};

struct ClassListOptions {
    // 0: every line; else only lines whose class number (leading integer) is at most this.
    int maxClassNumber = 0;
    // The user register answers 1 when the list has entries, else 0; the desk always 0.
    bool resultIsEntryFlag = false;

    static ClassListOptions Desk() { return {}; }
    static ClassListOptions UserRegister() { return {20, true}; }
};

// Empties the lists, then fills them from the file when it can be read. A
// missing file leaves the present flag as it was. A file that exists but
// cannot be read shows its file error, leaves the lists and the flag as they
// were and answers kSettingsUnreadable.
int ReadClassList(const ClassListOptions& options = {});
// The same on lines already loaded (the file was found).
int ReadClassList(const plat::TStringList& lines, ClassList& classes, const ClassListOptions& options = {});

ClassList& ClassListEnv();

} // namespace sx
