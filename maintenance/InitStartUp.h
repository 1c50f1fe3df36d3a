#pragma once
// The initialisation program (sx41init, menu 38): its identity, the settings
// it reads at start, the new-arrivals deletion and the hand-overs to the
// programs that keep the other kinds of data.
#include <array>
#include <vector>
#include "common/MenuIdentity.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr int kInitMenuNumber = 38;
inline constexpr const char16_t* kInitProgramFile = u"sx41init";
inline constexpr const char16_t* kInitTitle = u"初期化";
inline constexpr const char16_t* kInitCaption = u"ShelvixV4.1  初期化";
inline constexpr const char16_t* kNoLockText = u"このメニューの処理は排他制御しません。他の端末を休止して作業して下さい。";

// BBLD1020,2019/07/19$, "038", "初期化".
MenuIdentity InitIdentity();

struct GradeEntry {
    int year = 0;  // the pupils' entry school year
    int grade = 0; // 1..
};

// What the program read at start; the start values stand for a missing file.
struct InitSettings {
    int schoolYear = 0;           // Y: the school year of today
    UnicodeString schoolYearText;
    UnicodeString todayText;      // "20200315"
    UnicodeString slashDateText;  // "2020/03/15", the backup list's first line
    int terminalNumber = 0;
    int lockMode = 0;             // never below 0
    int lockWait = 5;             // 1..30
    bool webOff = false;          // system key 7 "1"
    bool updateOff = false;       // key 9 "1"
    bool localManual = false;     // key 10 "1"
    UnicodeString schoolNumber;   // school key 1
    UnicodeString schoolName;     // key 2
    int yearsKept = 0;            // G: 0 until read, then 1..12
    std::vector<GradeEntry> grades;
    bool NoLockLabelShown() const { return lockMode > 0; }
};
InitSettings& InitEnv();

// The readers' members: each fills InitEnv().
// Y, its text and the two date texts from today (log settings are read by the common start).
void SetInitDates();
int ReadInitTerminalEnv(); // keys 1, 4, 9; -1 when the file is missing
int ReadInitSystemEnv();   // keys 3, 7, 9, 10; -2 when missing, kSettingsUnreadable
int ReadInitSchoolEnv();   // keys 1 to 5 and the grade table; -1 when missing, kSettingsUnreadable
// C:\SX41LENV and C:\SX41LENV\SXZ.
void MakeInitLocalFolders();
// The start from the data root on: folders, dates, the three settings files
// (a missing one logged at 101, 102, 103), register, start line. False: the
// system or school settings could not be read (its file error shown), the
// register line is taken out again and the program ends.
bool InitStartUp();

// The new-arrivals deletion after its question: 1 deleted (logged), 0 the
// file was missing, -1 it could not be deleted (a box says the deletion
// failed and why, no success message), 2 the question was answered No.
int DeleteNewArrivals();

// The hand-overs to the programs that keep the other kinds of data.
struct HandOver {
    const char16_t* program;  // "sx41zhaiki"
    const char16_t* argument; // "26"
    bool wait;                // H1 waits, the others replace this program
    const char16_t* question;
    const char16_t* caption;
    const char16_t* endPlace;  // the end line before an overlay ("112"), or the call line when waiting
    const char16_t* callPlace; // the call line of an overlay ("113")
};
inline constexpr int kHandOvers = 8;
const std::array<HandOver, kHandOvers>& HandOvers(); // H1 .. H8

enum class HandOverResult { Declined, Done, Failed };
// Asks, and on Yes runs the hand-over: H1 starts its program from our own
// folder, waits and tells it is done; H2 to H8 leave the register, log the
// end and the call, and replace this program. A program that cannot be
// started is logged (level 6, kind 608) and the menu registers again, so
// the window stays usable. Done after an overlay means the caller ends at
// once, without its close steps (only a test's launch recorder returns so).
HandOverResult RunHandOver(int index);

// The close: register removal and the end line at 106.
void InitClose();

} // namespace sx
