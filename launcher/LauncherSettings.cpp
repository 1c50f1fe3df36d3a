/*
 * Reads the terminal, school and system settings files into one LauncherState and words the label
 * texts made from it. The readers fill separate parts of the state with one tie: ReadSystemEnv
 * pads the school number that ReadSchoolEnv stored, so the school file has to be read first. Two
 * shared objects are filled on the way. ReadTerminalEnv mirrors its values into TerminalEnv(),
 * while Locking() gets its write protection and time-out wording from UseLauncherLocking and its
 * mode and wait from ReadSystemEnv.
 */
#include "launcher/LauncherSettings.h"

#include <algorithm>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "settings/KeyedLineFile.h"
#include "settings/ReadOnlyMarker.h"
#include "settings/TerminalSettingsStore.h"

namespace sx::launcher {
namespace {

// The lines as the launcher takes them: fills the table and the switches.
void TakeTerminalLines(const std::vector<UnicodeString>& lines, LauncherState& state)
{
    // Emptied first, so a second read leaves no cells of lines that have since gone. Of the plain
    // values only spreadsheetKind is reset; the others keep what the state held when no line names
    // them.
    for (auto& row : state.terminal)
        row.fill(UnicodeString());
    state.spreadsheetKind = 0; // "MS Office" until a line says otherwise
    for (const UnicodeString& line : lines) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (line.empty() || fields.size() < 2)
            continue;
        const int key = plat::LeadingInt(fields[0]);
        if (key < 0 || key >= kTerminalRows)
            continue;
        auto& row = state.terminal[static_cast<std::size_t>(key)];
        // A key that occurs twice ends with its later line alone: the earlier cells are wiped, not
        // merged.
        row.fill(UnicodeString());
        row[0] = plat::IntToStr(key);
        // Stops at the first empty field, so "8,2,,x" leaves row 8 as "8", "2" and three empty
        // cells. Fields past the fifth are dropped.
        for (std::size_t i = 1; i < fields.size() && i < kTerminalCells && !fields[i].empty(); ++i)
            row[i] = fields[i];
        const int value = plat::LeadingInt(fields[1]);
        const bool on = plat::IsSwitchOn(fields[1]);
        switch (key) {
        case 1: state.terminalNumber = value; break;
        case 2: state.startMenu = value; break;
        case 3: state.category = value; break;
        case 4: state.touch = on; break;
        case 5: state.terminalLogin = on ? 1 : 0; break;
        case 6: state.clock = on; break;
        case 7: state.backupAtExit = on; break;
        case 8: state.backupSet = value; break;
        case 9: state.spreadsheetKind = value; break;
        default: break;
        }
    }
}

// Switches held as bool in the state go over as 0 or 1, the form TerminalSettings keeps.
void NoteTerminalEnv(const LauncherState& state)
{
    TerminalSettings& t = TerminalEnv();
    t.terminalNumber = state.terminalNumber;
    t.startMenu = state.startMenu;
    t.categoryPage = state.category;
    t.touchMode = state.touch ? 1 : 0;
    t.loginMode = state.terminalLogin;
    t.clockMode = state.clock ? 1 : 0;
    t.imageBackupMode = state.backupAtExit ? 1 : 0;
    t.backupSet = state.backupSet;
    t.spreadsheetKind = state.spreadsheetKind;
}

} // namespace

MenuIdentity LauncherIdentity()
{
    return MakeIdentity(kLauncherProgram, 48, u"2019/07/11", kLauncherTitle);
}

RegisterOptions LauncherRegister()
{
    RegisterOptions options;
    options.readOnlyDriveAnswers = true;
    return options;
}

// Only the value 1 counts as write-protected. Mode and wait are left alone here, as ReadSystemEnv
// sets them later.
void UseLauncherLocking(int readOnlyDrive)
{
    LockConfig& lock = Locking();
    lock.readOnlyDrive = readOnlyDrive == 1;
    lock.showWaitMark = false;
    lock.timeOutPlace = u"003";
    lock.timeOutDetailWaitOnly = true;
}

int ReadOnlyStateAtStart(int callerMenu)
{
    return callerMenu == 0 ? WriteReadOnlyMarker() : ReadReadOnlyMarker(0);
}

int WeekdayIndex()
{
    const int day = plat::Now().dayOfWeek; // 1 Monday .. 7 Sunday
    // Thursday, 4, gives 3. A day outside 1 to 7 falls back to Monday's 0, so the result can index
    // the schedule unchecked.
    return day >= 1 && day <= 7 ? day - 1 : 0;
}

int ReadTerminalEnv(LauncherState& state)
{
    state.weekdayIndex = WeekdayIndex();
    // Cleared before anything is read: when the backup is off or no set is chosen, the schedule
    // stays empty and the label says there is no backup.
    state.todayBackupDrive.clear();
    for (UnicodeString& day : state.backupSchedule)
        day.clear();

    // The folder has to stand before ReadOrCreate can put a new file into it.
    plat::ForceDirectories(kTerminalFolder);
    KeyedLineFile file(kTerminalSettingsPath);
    bool created = false;
    const SettingsFileState read = file.ReadOrCreate(TerminalEnvDefaultLines(), &created);
    // Independent of the read's outcome: a file just created is announced, then taken like one
    // that was there before.
    if (created) {
        ShowMessage(kTerminalCreatedMessage);
        WriteLogLine(5, u"002", u"501", u"端末設定ファイルが不在の為、設定ファイルを初期化しました。", u"－");
    }
    int result = 0;
    if (read == SettingsFileState::Read) {
        TakeTerminalLines(file.Lines().Lines(), state);
    } else {
        // Missing after all, or unreadable (its error shown, the file left
        // alone): this run goes on as the main terminal with the defaults.
        TakeTerminalLines(TerminalEnvDefaultLines(), state);
        result = -1;
    }
    // Runs after both branches, so TerminalEnv() also matches the state when the defaults stand
    // in.
    NoteTerminalEnv(state);

    if (state.backupAtExit && state.backupSet > 0) {
        ReadBackupSetFile(state.backupSet, state.backupSchedule, nullptr, BackupSetLines::ByPosition);
        state.todayBackupDrive = state.backupSchedule[static_cast<std::size_t>(state.weekdayIndex)];
    }
    return result;
}

int ReadSchoolEnv(LauncherState& state)
{
    // The sx:: picks the shared reader, not this function of the same name. On a negative result
    // the state's school fields stay untouched.
    if (const int result = sx::ReadSchoolEnv(SchoolEnvOptions::NumberAndName()); result < 0)
        return result;
    state.schoolNumberText = ThreeDigitSchoolNumber(plat::LeadingInt64(SchoolEnv().schoolNumberText));
    state.schoolName = SchoolEnv().schoolName;
    return 0;
}

int ReadSystemEnv(LauncherState& state)
{
    plat::TStringList lines;
    switch (LoadSettingsOrTell(kSystemSettingsPath, lines)) {
    case SettingsLoad::Missing: return -2;
    case SettingsLoad::Unreadable: return kSettingsUnreadable;
    case SettingsLoad::Read: break;
    }
    SystemEnvOptions options;
    options.keys = Keys({1, 2, 3, 4, 7, 10});
    options.digits = SystemEnvOptions::Digits::None;
    options.showMessages = false;
    // The parse fills a local object; the values the launcher needs are clipped and handed to the
    // state below.
    SystemSettings settings;
    const SystemEnvOutcome outcome = sx::ReadSystemEnv(lines, settings, options);

    // The count and the barcode's school-number length come from the lines
    // themselves: the parse's walk of line 4 stops at its first empty field.
    int found = -1;
    int schoolDigits = 0;
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields))
            continue;
        if (key == 1 || key == 2 || key == 3 || key == 7) {
            ++found;
        } else if (key == 4 && fields.size() >= 5) {
            ++found;
            schoolDigits = plat::LeadingInt(fields[4]);
        }
    }

    // Negative results are raised to 0, so the state never holds them.
    state.menuLogin = std::max(0, outcome.menuLogin);
    state.duplicatePolicy = std::max(0, settings.duplicateStart);
    state.lockMode = settings.lockMode;
    // Below 1 becomes 5 and above 30 becomes 30: 0 gives 5, 12 stays 12, 45 gives 30. Locking()
    // receives this corrected value, not the file's.
    state.lockWait = settings.lockWait < 1 ? 5 : std::min(settings.lockWait, 30);
    state.makerCommunicationOff = settings.webCommunicationOff;
    state.localManual = settings.localManual;
    Locking().mode = state.lockMode;
    Locking().wait = state.lockWait;

    // With 5 digits asked for, "005" is short by 2 and becomes "00005". A gap of more than 3 is
    // not padded, nor is a length below 2, which includes the 0 left when no usable key 4 was
    // found.
    const int shortBy = schoolDigits - static_cast<int>(state.schoolNumberText.size());
    if (schoolDigits >= 2 && shortBy >= 1 && shortBy <= 3)
        state.schoolNumberText = UnicodeString(static_cast<std::size_t>(shortBy), u'0') + state.schoolNumberText;
    return found;
}

UnicodeString SchoolLabelText(const LauncherState& state)
{
    return state.schoolNumberText + u"：" + state.schoolName;
}

// A policy outside 0 to 3 gives an empty label.
UnicodeString DuplicateStartText(int policy)
{
    switch (policy) {
    case 0: return u"メニューの重複起動は全て許可";
    case 1: return u"メニューの重複起動は全て禁止";
    case 2: return u"排他制御メニューのみ重複起動許可";
    case 3: return u"排他制御メニューのみ禁止";
    default: return {};
    }
}

// Everything up to 1, negatives included, reads as no locking; 2 is the automatic kind, and 3 or
// more reads as plain locking.
UnicodeString LockModeText(int mode)
{
    if (mode <= 1)
        return u"排他制御しない";
    return mode == 2 ? u"自動排他制御有効" : u"排他制御有効";
}

UnicodeString TerminalLabelText(int terminal)
{
    // The explicit UnicodeString gives both branches of the conditional the same type.
    return terminal == 0 ? UnicodeString(u"端末番号： 0 メイン端末") : u"端末番号： " + plat::IntToStr(terminal);
}

UnicodeString SetupDriveText()
{
    return u"セットアップドライブ　" + plat::FromUtf8(plat::DataDriveRoot().string());
}

UnicodeString BackupLabelText(const LauncherState& state)
{
    return state.todayBackupDrive.empty() ? UnicodeString(u"バックアップなし")
                                          : u"バックアップ→" + state.todayBackupDrive;
}

UnicodeString MakerMarkText(const LauncherState& state)
{
    return state.makerCommunicationOff ? u"◇" : u"◆";
}

UnicodeString OperatingSystemText()
{
    return u"OSﾊﾞｰｼﾞｮﾝ：" + plat::OperatingSystemLabel();
}

} // namespace sx::launcher
