/*
 * Runs the weekly backup schedule of one terminal: a set file is loaded into the panel's row,
 * clicks on presets and days change that row, and the write button saves it. The handlers change
 * only the models they are given and hand back the message to show. A drive must be chosen before
 * a preset or a day is taken. The panel remembers a set that could not be read, and this blocks a
 * later write of it.
 */
#include "settings/sx41kkset/BackupPanel.h"

#include <algorithm>

#include "settings/sx41kkset/EasySettingsCommon.h"
#include "platform/FileIO.h"

namespace sx {

namespace {

// The position in this list is the presetIndex of BackupPresetClick, so entry 0 must stay the
// reset and the rest must keep the order PresetDays works by.
constexpr std::array<const char16_t*, 11> kPresets{
    u"リセット", u"毎日",     u"月水金曜日（隔日）", u"火木土曜日（隔日）", u"毎月曜日", u"毎火曜日",
    u"毎水曜日", u"毎木曜日", u"毎金曜日",           u"毎土曜日",           u"毎日曜日"};

constexpr const char16_t* kChooseDrive = u"バックアップ先ドライブを指定してください。";

// The text a day cell gets from the drive list: "バックアップしない" means no drive.
UnicodeString DayText(const BackupPanel& panel)
{
    // An empty driveText is a different case, nothing chosen yet, which the callers turn away
    // first.
    return panel.driveText == kNoBackupItem ? UnicodeString() : panel.driveText;
}

} // namespace

const std::array<const char16_t*, 11>& BackupPresetItems()
{
    return kPresets;
}

void ClearBackupSchedule(BackupPanel& panel)
{
    for (int d = 0; d < kBackupDays; ++d)
        panel.schedule[d].clear();
}

int ReadBackupSet(BackupPanel& panel, int n)
{
    // Emptied before the read, so every failure below leaves an empty row and not the days of the
    // set shown earlier.
    ClearBackupSchedule(panel);
    BackupSchedule days;
    int err = 0;
    const int result = ReadBackupSetFile(n, days, &err);
    // Any other result sets this back to 0, so a later successful load lifts the block on writing.
    panel.unreadableSet = result == kBackupSetUnreadable ? n : 0;
    panel.unreadableError = err;
    if (result != 0)
        return result;
    std::copy(days.begin(), days.end(), panel.schedule.begin());
    return 0;
}

void FillBackupDriveList(BackupPanel& panel)
{
    panel.driveItems = BackupDriveItems(plat::DriveList(), kNoBackupItem);
}

plat::TStringList BuildBackupSetLines(const BackupPanel& panel)
{
    plat::TStringList lines;
    for (int d = 0; d < kBackupDays; ++d)
        lines.Add(plat::IntToStr(d) + u"," + panel.schedule[d]);
    return lines;
}

namespace {

BackupSchedule ScheduleOf(const BackupPanel& panel)
{
    BackupSchedule days;
    // The end is bounded by kBackupDays because the row has one column more than there are days.
    std::copy(panel.schedule.begin(), panel.schedule.begin() + kBackupDays, days.begin());
    return days;
}

} // namespace

UnicodeString BackupSwitchClick(TerminalPage& page, EasySettingsState& state)
{
    page.pbksetEnabled = page.tanbkup;
    page.backupListsEnabled = page.tanbkup;
    state.changedMark = 1;
    return {};
}

UnicodeString BackupSetClick(TerminalPage& page, BackupPanel& panel, EasySettingsState& state)
{
    UnicodeString message;
    state.changedMark = 1;
    page.backupListsEnabled = true;
    // Both choices are blanked, so a drive has to be picked again before the new set's days can be
    // changed.
    panel.driveText.clear();
    panel.presetText.clear();
    if (page.bkset < 0)
        page.bkset = 0;
    if (page.bkset >= 1 && page.bkset <= kBackupSetCount) {
        const int result = ReadBackupSet(panel, page.bkset);
        // An unreadable set gets no message here, since its file error has already been shown and
        // the file does exist.
        if (result < 0 && result != kBackupSetUnreadable)
            message = u"セットを作成してください。";
    } else {
        ClearBackupSchedule(panel);
        // No set is chosen, so there is no file to write to.
        panel.writeEnabled = false;
    }
    return message;
}

UnicodeString BackupPresetClick(BackupPanel& panel, int presetIndex)
{
    if (presetIndex < 0 || presetIndex > 10)
        presetIndex = 0;
    if (panel.driveText.empty())
        return kChooseDrive;
    panel.writeEnabled = true;
    if (presetIndex == 0) {
        ClearBackupSchedule(panel);
    } else {
        const UnicodeString text = DayText(panel);
        // Only the preset's own days are set and the others keep their drive, so presets picked
        // one after another add up.
        for (int d : PresetDays(presetIndex))
            panel.schedule[d] = text;
    }
    return {};
}

UnicodeString BackupDayClick(BackupPanel& panel, int column, int row)
{
    if (row != 1 || column < 0 || column >= static_cast<int>(panel.schedule.size()))
        return {};
    if (panel.driveText.empty())
        return kChooseDrive;
    panel.schedule[column] = DayText(panel);
    panel.writeEnabled = true;
    return {};
}

UnicodeString BackupResetClick(BackupPanel& panel)
{
    ClearBackupSchedule(panel);
    panel.writeEnabled = true;
    return {};
}

UnicodeString BackupWriteClick(const TerminalPage& page, BackupPanel& panel, EasySettingsState& state, int* result)
{
    const int setIndex = page.bkset;
    if (result)
        *result = 0;
    if (setIndex < 1 || setIndex > kBackupSetCount)
        return {};
    // The block holds only for the very set whose load failed; the errno kept from that load is
    // reported again.
    const int err = panel.unreadableSet == setIndex ? RefuseUnreadFile(BackupSetPath(setIndex), panel.unreadableError)
                                                    : WriteBackupSetFile(setIndex, ScheduleOf(panel));
    if (result)
        *result = err;
    if (err != 0)
        return u"更新できませんでした！ errno=" + plat::IntToStr(err);
    // Reached only after a successful write; the return above leaves the button enabled for
    // another try.
    panel.writeEnabled = false;
    // The set number itself is recorded when the terminal page is saved.
    state.changedMark = 1;
    return u"バックアップセットを作成しました。";
}

} // namespace sx
