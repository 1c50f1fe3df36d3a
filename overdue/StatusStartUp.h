#pragma once
// The lending-status program's start-up and close: its identity, the
// settings it reads (StatusEnv()), its folders, its members of the settings
// readers and the counter check that precedes the first scan.
#include <vector>
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/WindowPlacement.h"
#include "overdue/LoanScan.h"
#include "platform/UnicodeString.h"

namespace sx::overdue {

inline constexpr int kStatusMenu = 52;
inline constexpr const char16_t* kStatusCaption = u"ShelvixV4.1  簡単貸出状況";
inline constexpr int kMaxGrades = 12;

MenuIdentity LendingStatusIdentity();

struct StatusSettings {
    UnicodeString dataRoot; // Lsyspath: the current folder at start
    ScreenLimits screen;

    int terminalNumber = 0;
    int officeSuite = 0; // terminal key 9: 1 LibreOffice (.ods), else Excel (.xls)

    int lockMode = 0;
    int lockWait = 5;
    bool webOff = false;         // system key 7
    bool updateCheckOff = false; // system key 9
    bool localManual = false;    // system key 10
    bool newerBuild = false;

    UnicodeString schoolName;
    int grades = 0;                        // 0..12
    std::vector<int> entryYears;           // grade g at g - 1: two digits, from this school year
    std::vector<UnicodeString> userFilter; // CBukubun's entries

    UnicodeString loanStem; // Lkk2fnm; empty when the loan folder is missing

    CountersCheck counters;  // as read at start
    int rememberedCount = 0; // the count the scans compare with
    std::vector<LoanRow> rows; // the last scan's listed loans
};
StatusSettings& StatusEnv();

// The local and lending folders, each when missing, then the loan-record stem.
void MakeLocalFolders(StatusSettings& settings);

// This program's members of the common readers.
int ReadStatusSystemEnv(StatusSettings& settings);   // 0, -2 missing
int ReadStatusTerminalEnv(StatusSettings& settings); // 0, -1 missing
int ReadStatusSchoolEnv(StatusSettings& settings);   // 0, -1 missing (the filter then has two entries)

// "全利用者", "生徒", "    1年生" ... up to `grades` (at most 12), "職員", "一般".
std::vector<UnicodeString> UserFilterEntries(int grades);

enum class StatusStart {
    Run,      // show the window
    Refused,  // not started as 52: nothing registered or logged
    Updating, // the newer build was taken: nothing registered, end at once
    Unreadable, // a settings file could not be read (its error shown): end, unregistered
};
// From the argument to the counter check; the first scan is the window's.
StatusStart RunStatusStartUp(const StartParams& params, StatusSettings& settings, const ScreenLimits& screen);

// The scan with its counter check; the rows move into `settings`.
ScanOutcome RescanLoans(StatusSettings& settings);

// The register's line goes, then the close line.
void CloseStatus();

} // namespace sx::overdue
