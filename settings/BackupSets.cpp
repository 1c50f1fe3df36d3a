/*
 * Reads and writes the numbered files that hold a drive for each weekday, and supplies the weekday
 * headers, preset day patterns and drive choices for editing them. Both the reader and the writer
 * check the set number first and then go through KeyedLineFile without a lock. The writer puts out
 * seven numbered lines, the form the reader's day-number mode insists on.
 */
#include "settings/BackupSets.h"

#include <algorithm>
#include <cerrno>

#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"

namespace sx {

namespace {

constexpr std::array<const char16_t*, kBackupDays> kWeekdays{u"月", u"火", u"水", u"木", u"金", u"土", u"日"};

} // namespace

const std::array<const char16_t*, kBackupDays>& BackupWeekdayHeaders()
{
    return kWeekdays;
}

UnicodeString BackupSetPath(int n)
{
    return u"C:\\SX41LENV\\セット" + plat::IntToStr(n) + u".txt";
}

namespace {

// The upper limit is 5 in both modes; only the lower one moves, so 0 passes for ZeroToFive alone.
bool IsSetNumber(int n, BackupSetNumbers numbers)
{
    return n >= (numbers == BackupSetNumbers::ZeroToFive ? 0 : 1) && n <= kBackupSetCount;
}

} // namespace

int ReadBackupSetFile(int n, BackupSchedule& days, int* err, BackupSetLines lines, BackupSetNumbers numbers)
{
    // Cleared before any check, so a caller never keeps the drives of the set it loaded before.
    for (UnicodeString& day : days)
        day.clear();
    if (!IsSetNumber(n, numbers))
        return kBackupSetMissing;
    KeyedLineFile file(BackupSetPath(n));
    switch (file.Read()) {
    case SettingsFileState::Missing: return kBackupSetMissing;
    case SettingsFileState::Unreadable:
        file.ShowReadError();
        if (err)
            *err = file.Error();
        return kBackupSetUnreadable;
    case SettingsFileState::Read: break;
    }
    const bool byPosition = lines == BackupSetLines::ByPosition;
    if (!byPosition && file.Count() != kBackupDays)
        return kBackupSetNotSevenLines;
    // Lines of another shape are skipped without failing the read, and their day stays empty.
    for (int i = 0; i < file.Count(); ++i) {
        const auto fields = plat::SplitCommaText(file.Line(i));
        if (fields.size() != 2 || (!byPosition && !plat::IsAsciiDigits(fields[0])))
            continue;
        // By position, the text in field 0 is ignored, and lines from the eighth on fall to the
        // range check below. By number, "7,D" falls to it too.
        const int d = byPosition ? i : plat::LeadingInt(fields[0]);
        // Older editors wrote the list's first entry as a day's drive: it means none.
        if (d < kBackupDays && fields[1] != kNoBackupItem)
            days[d] = fields[1];
    }
    return 0;
}

int WriteBackupSetFile(int n, const BackupSchedule& days, BackupSetNumbers numbers)
{
    if (!IsSetNumber(n, numbers))
        return EINVAL;
    plat::ForceDirectories(u"C:\\SX41LENV");
    std::vector<UnicodeString> lines;
    for (int d = 0; d < kBackupDays; ++d)
        lines.push_back(plat::IntToStr(d) + u"," + days[d]);
    // The file is not read first, so it is the probe inside Write that keeps an unreadable file
    // from being replaced.
    KeyedLineFile file(BackupSetPath(n));
    file.Replace(lines);
    return file.Write(SettingsLock::None());
}

std::vector<int> PresetDays(int pattern)
{
    switch (pattern) {
    case 1: return {0, 1, 2, 3, 4, 5, 6};
    case 2: return {0, 2, 4};
    case 3: return {1, 3, 5};
    default:
        // Pattern 4 gives day 0 and pattern 10 gives day 6.
        if (pattern >= 4 && pattern <= 10)
            return {pattern - 4};
        return {};
    }
}

std::vector<UnicodeString> BackupDriveItems(const std::vector<plat::DriveInfo>& drives, UnicodeStringView firstItem)
{
    std::vector<char16_t> letters;
    for (const plat::DriveInfo& drive : drives)
        if (drive.letter >= u'C' && drive.letter <= u'Z' && !drive.root.empty())
            letters.push_back(drive.letter);
    // std::unique drops only neighbouring duplicates, so the sort must come first: E, C, C becomes
    // C, E.
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());

    std::vector<UnicodeString> items{UnicodeString(firstItem)};
    for (char16_t letter : letters)
        items.emplace_back(1, letter);
    return items;
}

} // namespace sx
