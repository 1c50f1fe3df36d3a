#pragma once
// The user register's start-up: its identity, the settings state every unit
// of the register reads (RegisterEnv()), the per-PC folders, the register's
// own members of the settings readers and the barcode explanation flag.
#include <array>
#include <vector>
#include "common/MasterListFiles.h"
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/SystemSettings.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"
#include "users/UserFiles.h"

namespace sx::users {

inline constexpr int kRegisterMenu = 51;
inline constexpr const char16_t* kRegisterCaption = u"ShelvixV4.1  簡単利用者登録";
inline constexpr const char16_t* kExplanationFlagPath = u"C:\\SX41LENV\\sx41kuserexp";
inline constexpr const char16_t* kClassUpdateMarkerPath = u"\\SHELVXGYO\\KASIDASI\\update_seito_kumi.txt";
inline constexpr const char16_t* kNoAffiliation = u"0:教科不明（未設定）";

// The register's placement files: main window, register-from-file dialog,
// update dialog, list dialog.
std::vector<UnicodeString> RegisterPlacementFiles();

MenuIdentity UserRegisterIdentity();
// "10桁標準", "7桁標準", "V3互換6桁", "カスタム設定"; "" outside 0..3.
UnicodeString UserBarcodeModeName(int mode);

struct RegisterSettings {
    UnicodeString startFolder, drive;
    ScreenLimits screen;

    int terminalNumber = -1; // the owner number of the lock files
    int touchMode = -1;      // 1 shows the gesture hint images
    int officeSuite = -1;    // 1 LibreOffice (.ods), else Excel (.xls)

    UnicodeString schoolNumberText;
    int schoolNumber = 0;
    UnicodeString schoolNumber3;           // "005"
    std::array<UnicodeString, 3> prefixes; // "1005", "2005", "3005"
    UnicodeString schoolName;
    int grades = 0; // at most 12
    int classes = 0, seats = 0;

    bool classNamesInUse = false;            // lending rules key 19
    std::vector<UnicodeString> classNames;   // "3:A組", class numbers up to 20
    std::vector<UnicodeString> affiliations; // kNoAffiliation, then KYOUKA.csv's lines

    int lockMode = 0; // 0..3
    int lockWait = 5; // seconds 1..30
    UserBarcodeLayout userBarcode;
    std::vector<UnicodeString> customIdFormat; // five lines, or none
    bool webOff = false;
    bool updateCheckOff = false;
    bool localManual = false;
    bool newerBuild = false;
    EntryYears entryYears;

    // The one window-state switch of every window of the register: on when
    // any window's placement file was accepted at creation or the main
    // window's "終了時の状態を保存" was chosen; off after "オリジナルに戻す".
    bool keepWindowStates = false;

    // The main window's current choice.
    UnicodeString listedPath; // "\SHELVXGYO\KASIDASI\S19\" or empty
    UnicodeString folderName; // "S19"
    int folderKind = 0;       // 0 none, 1 pupils, 2 staff
    int currentGrade = 0;     // the grade of the folder's pupils, 0 none
    int sortOrder = 0;        // the order the list is rebuilt in after a save

    // The list dialog's table, reset whenever the main window becomes active.
    int listKind = 1;
    int listSortKey = 0;

    // The folder prefix of the listed folder: "1" + school + yy, or "2" + school + "00".
    UnicodeString ListedPrefix() const;
    // The user file of a number in the listed folder.
    UnicodeString ListedFile(UnicodeStringView userNumber) const;
};
RegisterSettings& RegisterEnv();

// Each folder of `folders` in order, when missing; failures go unreported.
void MakeLocalFolders(const std::vector<UnicodeString>& folders);
// The register's: C:\SX41LENV, C:\SX41LENV\SXZ, C:\SX4FPTMP, C:\SX41TMP.
void MakeLocalFolders();

// The register's members of the common readers; each fills RegisterEnv() from
// what the common reader left in its record.
int ReadRegisterTerminalEnv(RegisterSettings& settings);
int ReadRegisterSchoolEnv(RegisterSettings& settings);
int ReadRegisterClassList(RegisterSettings& settings); // 1 when the class-name list has entries
int ReadRegisterLendingRules(RegisterSettings& settings);
int ReadRegisterSystemEnv(RegisterSettings& settings); // 0, -2 missing file or no user digit count
int ReadAffiliationList(RegisterSettings& settings);   // 0, -1 missing

// The custom ID format of a custom setting: \SHELVXGYO\SXI\userid_custom<n>.txt.
UnicodeString CustomIdFormatPath(UnicodeStringView customNumber);
// Five lines, lines 2 to 5 with at least one value each; else empty.
std::vector<UnicodeString> ReadCustomIdFormat(UnicodeStringView customNumber);

// What the start-up ended with.
enum class RegisterStart {
    Run,      // show the main window
    Refused,  // not started as 51: nothing registered
    Failed,   // a settings file missing or unreadable: logged, told, unregistered
    Updating, // the user took the newer build: the browser is opened, the register ends
};

struct RegisterStartOutcome {
    RegisterStart result = RegisterStart::Run;
    int classListResult = 0;        // ReadClassList's 1/0
    bool explanationHidden = false; // the flag file says "1"
    UserFolderLists folders;
};

// The start-up sequence up to the placement: argument, folders, log, the
// settings readers, the build offer, the lists and the folder scan.
RegisterStartOutcome RunRegisterStartUp(const StartParams& params, RegisterSettings& settings,
                                        const ScreenLimits& screen);
// The close sequence's log line and the register's removal (the placement is the form's).
void CloseRegister();

// The pupils' class update as its marker file tells it: Done when the marker
// is there, Pending when it is missing, Unreadable when it could not be
// looked at (its file error shown): nothing is offered then.
enum class ClassUpdate { Done, Pending, Unreadable };
ClassUpdate LookForClassUpdate();

// The barcode explanation flag: true when the file's first line is "1".
bool ExplanationHiddenAtStart();
// "1" or "0"; 0 or the errno of a failed write (the file error shown).
int WriteExplanationFlag(bool hidden);
void DeleteExplanationFlag();

} // namespace sx::users
