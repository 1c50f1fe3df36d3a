/*
 * Takes the user register from its start arguments to the point where its main window can be
 * shown. RunRegisterStartUp() calls the readers in a fixed order, because later steps use what
 * earlier ones filled in: the build offer needs the system settings, and the folder scan needs the
 * grade count. Most readers call a common reader, which leaves its values in a shared record, and
 * copy the register's part into RegisterSettings. A missing or unreadable settings file that the
 * register cannot do without ends the start with a message and the menu's removal. The remaining
 * functions serve the running register: closing, the class update marker and the explanation flag.
 */
#include "users/RegisterStartUp.h"

#include <algorithm>
#include <cerrno>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

namespace sx::users {
namespace {

constexpr int kMaxGrades = 12;

// For failures after the common start-up: message and detail go to the log, shown goes to the
// user, then the menu is unregistered. It does not end the program, so the caller must still set
// the outcome and return.
void EndStart(UnicodeStringView place, UnicodeStringView message, UnicodeStringView detail, UnicodeStringView shown)
{
    WriteLogLine(6, place, u"605", message, detail);
    ShowMessage(shown);
    UnregisterMenu();
}

} // namespace

std::vector<UnicodeString> RegisterPlacementFiles()
{
    return {u"sxz_kuser_1", u"sxz_kuser_2", u"sxz_kuser_3", u"sxz_kuser_4"};
}

MenuIdentity UserRegisterIdentity()
{
    return MakeIdentity(u"sx41kuser", 26, u"2019/07/18", u"簡単利用者登録");
}

UnicodeString UserBarcodeModeName(int mode)
{
    static const char16_t* const kNames[] = {u"10桁標準", u"7桁標準", u"V3互換6桁", u"カスタム設定"};
    return mode >= 0 && mode <= 3 ? UnicodeString(kNames[mode]) : UnicodeString();
}

UnicodeString RegisterSettings::ListedPrefix() const
{
    if (folderKind == 2)
        return u"2" + schoolNumber3 + u"00";
    // Every kind but 2 comes here; with no folder chosen the name is empty and so is the prefix.
    // "S19" with school "005" gives "1" + "005" + "19" = "100519", while a staff folder gives
    // "200500".
    if (folderName.size() < 3)
        return {};
    return u"1" + schoolNumber3 + folderName.substr(1, 2);
}

UnicodeString RegisterSettings::ListedFile(UnicodeStringView userNumber) const
{
    // Plain joining: listedPath must already end in a backslash, and when it is empty the result
    // is the bare number.
    return listedPath + UnicodeString(userNumber);
}

RegisterSettings& RegisterEnv()
{
    static RegisterSettings settings;
    // RegisteredGlobal() runs once, on the first call; every later call returns the reference it
    // gave then.
    static RegisterSettings& registered = RegisteredGlobal(settings);
    return registered;
}

void MakeLocalFolders(const std::vector<UnicodeString>& folders)
{
    MakeFolders(folders);
}

void MakeLocalFolders()
{
    MakeLocalFolders({u"C:\\SX41LENV", u"C:\\SX41LENV\\SXZ", u"C:\\SX4FPTMP", u"C:\\SX41TMP"});
}

int ReadRegisterTerminalEnv(RegisterSettings& settings)
{
    // Reset before reading, so a failed read leaves -1 and not the values of an earlier one.
    settings.terminalNumber = settings.touchMode = settings.officeSuite = -1;
    const int result = ReadTerminalEnv(TerminalEnvOptions::UserRegister());
    if (result < 0)
        return -1;
    const TerminalSettings& t = TerminalEnv();
    settings.terminalNumber = t.terminalNumber;
    settings.touchMode = t.touchMode;
    settings.officeSuite = t.spreadsheetKind;
    return 0;
}

int ReadRegisterSchoolEnv(RegisterSettings& settings)
{
    plat::TStringList lines;
    // Missing and unreadable give different results because the start-up tells them apart. Both
    // return before anything in settings or SchoolEnv() is changed.
    switch (LoadSettingsOrTell(kSchoolSettingsPath, lines)) {
    case SettingsLoad::Missing: return -1;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    // The register has no grade count of its own: a file without key 3 gives none.
    SchoolSettings read;
    read.grades = 0;
    ReadSchoolEnv(lines, read, SchoolEnvOptions::UserRegister());
    SchoolEnv() = read;
    settings.schoolNumberText = read.schoolNumberText;
    settings.schoolNumber = read.schoolNumber;
    settings.schoolNumber3 = read.schoolNumber3;
    for (int kind = 1; kind <= 3; ++kind)
        settings.prefixes[static_cast<std::size_t>(kind - 1)] = plat::IntToStr(kind) + read.schoolNumber3;
    settings.schoolName = read.schoolName;
    // Held to 0..12: a file that says 15 gives 12, one without the key keeps the 0 set above.
    settings.grades = std::clamp<int>(read.grades, 0, kMaxGrades);
    settings.classes = read.classesPerGrade;
    settings.seats = read.pupilsPerClass;
    return 0;
}

int ReadRegisterClassList(RegisterSettings& settings)
{
    const int result = ReadClassList(ClassListOptions::UserRegister());
    const ClassList& classes = ClassListEnv();
    settings.classNames.clear();
    // Numbers and names are paired by position, so the common list must hold a number for each
    // name.
    for (std::size_t i = 0; i < classes.names.size(); ++i)
        settings.classNames.push_back(classes.numbers[i] + u":" + classes.names[i]);
    return result;
}

int ReadRegisterLendingRules(RegisterSettings& settings)
{
    // The result is 0 in every case; only the class-name switch is taken from the rules, and the
    // start does not depend on it.
    ReadLendingRules(LendingRulesOptions::ClassNamesOnly());
    settings.classNamesInUse = LendingRulesEnv().classNames;
    return 0;
}

int ReadRegisterSystemEnv(RegisterSettings& settings)
{
    const int result = ReadSystemEnv(SystemEnvOptions::UserRegister());
    const SystemSettings& s = SystemEnv();
    // The values are copied whatever the result, and the caller decides by the result whether to
    // go on. A lock mode of 7 becomes 3. A wait below 1 becomes 5 seconds, 45 becomes 30, and 1 to
    // 30 stay as they are.
    settings.lockMode = std::clamp(s.lockMode, 0, 3);
    settings.lockWait = s.lockWait < 1 ? 5 : std::min(s.lockWait, 30);
    settings.userBarcode = s.user;
    settings.webOff = s.webCommunicationOff;
    settings.updateCheckOff = s.updateCheckOff;
    settings.localManual = s.localManual;
    // Cleared first, so a format read earlier does not survive a change to another barcode mode or
    // a failed read.
    settings.customIdFormat.clear();
    if (result == 0 && s.user.mode == 3 && !s.user.customNumber.empty())
        settings.customIdFormat = ReadCustomIdFormat(s.user.customNumber);
    return result;
}

int ReadAffiliationList(RegisterSettings& settings)
{
    plat::TStringList lines;
    // Loaded before the old list is cleared: a failed load leaves the list as it was.
    if (!LoadSettingsFile(kSubjectListPath, lines))
        return -1;
    settings.affiliations.clear();
    settings.affiliations.push_back(kNoAffiliation);
    for (const UnicodeString& line : lines.Lines())
        settings.affiliations.push_back(line);
    return 0;
}

UnicodeString CustomIdFormatPath(UnicodeStringView customNumber)
{
    return u"\\SHELVXGYO\\SXI\\userid_custom" + UnicodeString(customNumber) + u".txt";
}

std::vector<UnicodeString> ReadCustomIdFormat(UnicodeStringView customNumber)
{
    // The number becomes part of a file name: digits only.
    if (customNumber.empty() || customNumber.size() > 4 || !plat::IsAsciiDigits(customNumber))
        return {};
    plat::TStringList lines;
    if (!LoadSettingsFile(CustomIdFormatPath(customNumber), lines) || lines.Count() != 5)
        return {};
    for (int i = 1; i < 5; ++i) {
        const std::vector<UnicodeString> values = plat::SplitCommaText(lines[i]);
        if (values.empty() || values[0].empty())
            return {};
    }
    return lines.Lines();
}

RegisterStartOutcome RunRegisterStartUp(const StartParams& params, RegisterSettings& settings,
                                        const ScreenLimits& screen)
{
    RegisterStartOutcome outcome;
    settings.screen = screen;
    // Nothing is registered yet, so a refused start returns without UnregisterMenu().
    if (!CheckMenuArgument(params)) {
        outcome.result = RegisterStart::Refused;
        return outcome;
    }
    settings.startFolder = plat::GetCurrentDir();
    // The first two characters of the folder: "C:\SX41TMP" gives "C:".
    settings.drive = settings.startFolder.substr(0, 2);

    MakeLocalFolders();
    StartUpOptions options;
    options.startDetailWithMode = false;
    // The reader is handed over to be run inside the common start-up; its result is looked up in
    // CurrentStart() afterwards. The lambda refers to settings, which outlives the call.
    options.readTerminalSettings = [&settings] { return ReadRegisterTerminalEnv(settings); };
    options.endWhenTerminalMissing = true;
    options.terminalMissingDetail = u"初期化失敗";
    CommonStartUp(params, options);
    if (CurrentStart().terminalResult < 0) {
        ShowMessage(u"端末設定ファイル初期化失敗！");
        UnregisterMenu();
        outcome.result = RegisterStart::Failed;
        return outcome;
    }

    const int school = ReadRegisterSchoolEnv(settings);
    // Tested before the general check for a negative result, so that an unreadable file gets its
    // own log entry and is not reported as missing.
    if (school == kSettingsUnreadable) {
        EndStartUnreadable(u"103", u"901", u"学校設定ファイル読込エラー", school);
        outcome.result = RegisterStart::Failed;
        return outcome;
    }
    if (school < 0) {
        EndStart(u"103", u"学校設定ファイル不在エラー", plat::IntToStr(school),
                 u"学校設定ファイル初期化失敗！\n最初に｛学校設定｝を行って下さい。");
        outcome.result = RegisterStart::Failed;
        return outcome;
    }
    // Only noted in the outcome: a school without class names can still start the register.
    outcome.classListResult = ReadRegisterClassList(settings);
    ReadRegisterLendingRules(settings);

    if (const int system = ReadRegisterSystemEnv(settings); system == kSettingsUnreadable) {
        EndStartUnreadable(u"104", u"902", u"システム設定ファイル読込エラー", system);
        outcome.result = RegisterStart::Failed;
        return outcome;
    } else if (system < 0) {
        EndStart(u"104", u"システム設定ファイル不在エラー", u"初期化失敗", u"システム設定ファイル初期化失敗！");
        outcome.result = RegisterStart::Failed;
        return outcome;
    }

    const BuildOffer offer = OfferNewerBuildAtStart(SystemEnv(), UpdateLog{u"105", u"215"});
    settings.newerBuild = NewerBuildListed();
    // The user chose the newer build, so the lists and the folder scan are skipped.
    if (offer == BuildOffer::Accepted) {
        outcome.result = RegisterStart::Updating;
        return outcome;
    }

    ReadAffiliationList(settings);
    // Needs the grade count from the school settings; the scan below then works from these entry
    // years. The affiliation list's result is not looked at, so a missing list does not stop the
    // start.
    settings.entryYears = SetEntryYears(plat::Now(), settings.grades);
    outcome.folders = ScanUserFolders(settings.entryYears);
    outcome.explanationHidden = ExplanationHiddenAtStart();
    return outcome;
}

void CloseRegister()
{
    WriteLogLine(0, u"106", u"002", u"メニュー終了", u"－");
    UnregisterMenu();
}

ClassUpdate LookForClassUpdate()
{
    const int look = plat::LookAtFile(kClassUpdateMarkerPath);
    if (look == 0)
        return ClassUpdate::Done;
    // Only ENOENT means that the marker is missing. Any other error, such as a share that cannot
    // be reached, must not pass for an update still to be done.
    if (look == ENOENT)
        return ClassUpdate::Pending;
    ShowFileError(kClassUpdateMarkerPath, look, false);
    return ClassUpdate::Unreadable;
}

bool ExplanationHiddenAtStart()
{
    plat::TStringList lines;
    // The checks run left to right, so lines[0] is read only when the file was loaded and has a
    // line. A missing, unreadable or empty file gives false without a message, and the explanation
    // is shown.
    if (!plat::FileExists(kExplanationFlagPath) || lines.LoadFromFile(kExplanationFlagPath) != 0 || lines.Count() < 1)
        return false;
    return plat::Trim(lines[0]) == u"1";
}

int WriteExplanationFlag(bool hidden)
{
    plat::TStringList lines;
    lines.Add(hidden ? u"1" : u"0");
    const int err = lines.SaveToFile(kExplanationFlagPath);
    if (err != 0)
        ShowFileError(kExplanationFlagPath, err);
    return err;
}

void DeleteExplanationFlag()
{
    // With the file gone ExplanationHiddenAtStart() gives false, just as for a stored "0". A
    // failed deletion is not reported here.
    plat::DeleteFile(kExplanationFlagPath);
}

} // namespace sx::users
