#pragma once
// The backup panel of the page "その他の端末設定" over this PC's backup sets
// (C:\SX41LENV\セット1.txt .. セット5.txt). The switch CBtanbkup, the set list CBbkset and the
// enabled state of the panel and its lists are lines 7 and 8 of the terminal
// settings and live in that page's model (TerminalPage); the handlers here
// take it beside the panel.
#include <array>
#include <vector>
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/BackupSets.h"
#include "settings/sx41kkset/TerminalPageStore.h"

namespace sx {

const std::array<const char16_t*, 11>& BackupPresetItems(); // CBbksuke

// Page model of the panel Pbkset (besides what TerminalPage holds; CBbkset's
// items are TerminalPageItems::Bkset()).
struct BackupPanel {
    std::vector<UnicodeString> driveItems; // CBbkdrive: kNoBackupItem, then drive letters
    UnicodeString driveText;               // CBbkdrive's text
    UnicodeString presetText;              // CBbksuke's text
    std::array<UnicodeString, 8> schedule; // SGbkSKJL row 1; column 7 has no day and is never saved
    bool writeEnabled = false;             // BsetSKJL
    int unreadableSet = 0;                 // the set last loaded could not be read: not written over
    int unreadableError = 0;               // its errno
};

// The handlers below return the message the window shows ("" for none) and
// set state.changedMark where the window's change handlers would.

// 0 loaded, -1 no file, -2 not exactly seven lines, -3 the file cannot be
// read (its file error shown; writing the set is refused). The row stays
// empty unless loaded.
int ReadBackupSet(BackupPanel& panel, int n);
void ClearBackupSchedule(BackupPanel& panel);

void FillBackupDriveList(BackupPanel& panel); // from plat::DriveList()

// The seven lines of a set file from the drive row.
plat::TStringList BuildBackupSetLines(const BackupPanel& panel);

// CBtanbkup clicked (page.tanbkup already holds the new state): enables or
// disables the panel and its lists.
UnicodeString BackupSwitchClick(TerminalPage& page, EasySettingsState& state);
// A set picked in CBbkset (page.bkset; -1 becomes 0): loads it into the row.
UnicodeString BackupSetClick(TerminalPage& page, BackupPanel& panel, EasySettingsState& state);
// A preset picked in CBbksuke (outside 0..10 counts as 0).
UnicodeString BackupPresetClick(BackupPanel& panel, int presetIndex);
// A cell of SGbkSKJL clicked: only row 1 takes a drive.
UnicodeString BackupDayClick(BackupPanel& panel, int column, int row);
// BresetSKJL.
UnicodeString BackupResetClick(BackupPanel& panel);
// BsetSKJL: writes the file of the set page.bkset (1..5; otherwise nothing).
// `result` is 0 or the errno of the failed write; a failure keeps the button
// enabled and shows "更新できませんでした！ errno=" with the errno. A set that
// could not be read when it was loaded is not written over: its file error
// again, and its errno.
UnicodeString BackupWriteClick(const TerminalPage& page, BackupPanel& panel, EasySettingsState& state,
                               int* result = nullptr);

} // namespace sx
