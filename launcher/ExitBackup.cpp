/*
 * Copies the two data folders to a backup drive and keeps the options and the schedule that belong
 * to it. RunExitBackup checks the drive letter, then whether the targets would land in the data
 * itself, then asks before reusing an existing folder, and copies after that. Each check can end
 * the run with nothing copied. The date option decides the folder names, and with them how often
 * the overwrite question can come up.
 */
#include "launcher/ExitBackup.h"

#include <filesystem>
#include <initializer_list>

#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"
#include "settings/KeyedLineFile.h"
#include "settings/TerminalSettingsStore.h"

namespace sx::launcher {
namespace {

UnicodeString TwoDigits(int n)
{
    return (n < 10 ? u"0" : u"") + plat::IntToStr(n);
}

bool Contains(const UnicodeString& line, UnicodeStringView part)
{
    return line.find(part) != UnicodeString::npos;
}

struct CopyCount {
    int failed = 0;
    int backedUp = 0; // copied now or already as new on the volume
};

// One copy of the backup: what could not be copied is counted, the rest goes on.
CopyCount CopyInto(UnicodeStringView from, UnicodeStringView to)
{
    plat::CopyTreeOptions options;
    // Files already as new on the target are passed over, so a repeated backup to the same folder
    // has less to copy; they still count as backed up below.
    options.onlyMissingOrOlder = true;
    options.skipEmptyFolders = true;
    options.skipHidden = true;
    options.carryOnPastErrors = true;
    plat::CopyTreeReport report;
    const int result = plat::CopyTree(from, to, options, &report);
    const int failed = static_cast<int>(report.failed.size());
    // A source missing or a target refused as a whole fails without an entry.
    return CopyCount{result != 0 && failed == 0 ? 1 : failed, report.copied + report.upToDate};
}

// Where the copies would land, links followed, is the data tree itself (a
// volume that is, or links into, the data folder): each backup would then
// be copied along with the next.
bool LandsInsideTheData(std::initializer_list<UnicodeStringView> targets)
{
    std::error_code ec;
    const std::filesystem::path data = std::filesystem::canonical(plat::DataDriveRoot(), ec);
    if (ec || data.empty())
        return false;
    for (UnicodeStringView target : targets) {
        std::error_code tec;
        // The target folders usually do not exist yet, which canonical would report as an error;
        // weakly_canonical resolves the part that exists and appends the rest.
        const std::filesystem::path landing = std::filesystem::weakly_canonical(plat::ResolvePath(target), tec);
        if (tec || landing.empty())
            continue;
        // Relative to /a/data, a landing at /a/data/x gives "x" and the folder itself gives ".",
        // both inside; /a/other gives "../other" and is outside. An empty result means that the
        // two share no root.
        const std::filesystem::path below = landing.lexically_relative(data);
        if (!below.empty() && *below.begin() != "..")
            return true;
    }
    return false;
}

} // namespace

BackupOptions ReadBackupOptions()
{
    BackupOptions options;
    KeyedLineFile file(kBackupOptionsPath);
    // Both settings or neither: unless the file can be read and has exactly two lines, the
    // defaults stand.
    if (file.Read() != SettingsFileState::Read || file.Count() != 2)
        return options;
    for (int i = 0; i < file.Count(); ++i) {
        const UnicodeString& line = file.Line(i);
        // The texts are looked for anywhere in a line, so the order of the lines does not matter.
        // None of the four that WriteBackupOptions writes contains another, so each sets just its
        // own option.
        if (Contains(line, u"0,0"))
            options.dateAppended = false;
        if (Contains(line, u"0,1"))
            options.dateAppended = true;
        if (Contains(line, u"1,0"))
            options.warnOverwrite = false;
        if (Contains(line, u"1,1"))
            options.warnOverwrite = true;
    }
    return options;
}

int WriteBackupOptions(const BackupOptions& options)
{
    plat::ForceDirectories(kTerminalFolder);
    KeyedLineFile file(kBackupOptionsPath);
    // Exactly two lines, as ReadBackupOptions accepts no other count.
    file.Replace(std::vector<UnicodeString>{options.dateAppended ? u"0,1" : u"0,0",
                                            options.warnOverwrite ? u"1,1" : u"1,0"});
    return file.Write(SettingsLock::None());
}

UnicodeString MakeBackupStamp(const plat::DateTime& at)
{
    // Counts the ten-minute steps since midnight, 0 to 143. At 14:37 on 12 June 2026 that is 877 /
    // 10 = 87, padded to "087", and the stamp is "260612087". Two backups within the same step
    // share a folder name.
    const int tens = (at.hour * 60 + at.minute) / 10;
    UnicodeString three = plat::IntToStr(tens);
    while (three.size() < 3)
        three.insert(three.begin(), u'0');
    return TwoDigits(at.year % 100) + TwoDigits(at.month) + TwoDigits(at.day) + three;
}

char16_t BackupDriveLetter(UnicodeStringView drive)
{
    // One bare letter is expected, so "D:" is turned down as well as an empty text.
    if (drive.size() != 1)
        return 0;
    char16_t letter = drive[0];
    if (letter >= u'c' && letter <= u'z')
        letter = static_cast<char16_t>(letter - u'a' + u'A');
    // A and B are refused in either case, as is a letter for which no root is known. The 0
    // returned tells the caller there is no usable drive.
    if (letter < u'C' || letter > u'Z' || plat::DriveRoot(letter).empty())
        return 0;
    return letter;
}

void ApplyBackupPattern(BackupSchedule& days, int pattern, UnicodeStringView drive)
{
    // Pattern 0 empties the whole schedule. The others set their own days and leave the rest, so
    // patterns applied one after another add up.
    if (pattern == 0) {
        for (UnicodeString& day : days)
            day.clear();
        return;
    }
    for (int d : PresetDays(pattern))
        days[static_cast<std::size_t>(d)] = UnicodeString(drive);
}

ExitBackupResult RunExitBackup(UnicodeStringView drive, const BackupOptions& options)
{
    ExitBackupResult result;
    // Logged ahead of the checks, so a run that ends without copying leaves a trace too.
    WriteLogLine(1, u"115", u"202", u"バックアップ実行", u"－");
    const char16_t letter = BackupDriveLetter(drive);
    if (letter == 0) {
        ShowMessage(u"バックアップ先ドライブ「" + UnicodeString(drive) +
                    u"」が見つかりません。\nバックアップは行いませんでした。");
        // The outcome keeps its initial value here, unlike the refusal and the declined question
        // further down.
        return result;
    }
    // Without the date the stamp is empty and each run writes to the same two folders.
    const UnicodeString stamp = options.dateAppended ? MakeBackupStamp(plat::Now()) : UnicodeString();
    const UnicodeString root = UnicodeString(1, letter) + u":\\";
    const UnicodeString catalogueTarget = root + u"SHELVXDBK" + stamp;
    const UnicodeString businessTarget = root + u"SHELVXGBK" + stamp;
    // The root is tested along with the targets, and before any copying, since a copy inside the
    // data would be picked up by the next backup.
    if (LandsInsideTheData({root, catalogueTarget, businessTarget})) {
        result.outcome = ExitBackupResult::Outcome::Refused;
        ShowMessageBox(u"バックアップ先ドライブ「" + UnicodeString(1, letter) +
                           u"」は、データのフォルダーの中にあります。\nバックアップは行いませんでした。",
                       u"", plat::MB_OK | plat::MB_ICONSTOP);
        return result;
    }
    // The conditions run from left to right, so the question appears when the warning is on and at
    // least one of the folders exists. An answer of No ends the run with both folders untouched.
    if (options.warnOverwrite &&
        (plat::DirectoryExists(catalogueTarget) || plat::DirectoryExists(businessTarget)) &&
        ShowMessageBox(kOverwriteQuestion, kOverwriteCaption, plat::MB_YESNO) == plat::IDNO) {
        result.outcome = ExitBackupResult::Outcome::Declined;
        return result;
    }
    // Stands even if files fail to copy; the caller has to look at failed to tell a full backup
    // from a partial one.
    result.outcome = ExitBackupResult::Outcome::Copied;
    const CopyCount catalogue = CopyInto(u"\\SHELVXDAT", catalogueTarget);
    const CopyCount business = CopyInto(u"\\SHELVXGYO", businessTarget);
    result.failed = catalogue.failed + business.failed;
    // The closing entry carries the number of failures from both trees together, so it can be
    // written only after the second copy.
    WriteLogLine(2, u"116", u"216", u"バックアップ実行",
                 result.failed == 0 ? UnicodeString(u"－") : u"コピー失敗 " + plat::IntToStr(result.failed));
    // The second sentence depends on whether anything at all reached the volume, counting files
    // that were already up to date there.
    if (result.failed > 0)
        ShowMessage(u"コピーできなかったファイルが " + plat::IntToStr(result.failed) + u" 件あります。\n" +
                    (catalogue.backedUp + business.backedUp > 0 ? u"それ以外のファイルはバックアップしました。"
                                                                : u"バックアップできたファイルはありません。"));
    return result;
}

} // namespace sx::launcher
