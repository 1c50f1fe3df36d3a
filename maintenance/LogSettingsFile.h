#pragma once
// The log settings every program reads (\SHELVXGYO\SXI\logenv41.txt, read
// by ReadLogEnv): the dialog's menu lines, their loading, building from the
// suite's menu list, the operations on them, and the two writers (the save
// and the stop box's head line).
//
// A menu line is "number,name,flags,level"; a name holding a blank or a
// comma is written in double quotes, so every reader splits it back into the
// same four fields. The file has no lock: the last save wins.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::maintenance {

class MenuNames;

inline constexpr const char16_t* kNewMenuSettings = u"10000000";

struct LogMenuItem {
    UnicodeString text; // the menu line itself
    bool checked = false;
};

// What the dialog shows of the file.
struct LogSettingsForm {
    std::vector<LogMenuItem> menus; // CLBmenu
    bool stop = false;              // CBlogteisi
    int sizeIndex = 1;              // CBlogsize's ItemIndex; -1 none chosen
    bool autoDelete = false;        // RBsizedel
};

// The four fields of a menu line; false when the line does not split into
// exactly four.
bool SplitLogMenuLine(UnicodeStringView line, std::vector<UnicodeString>& fields);
// The line of four fields, each quoted where the comma-text rule needs it.
UnicodeString LogMenuLine(const std::vector<UnicodeString>& fields);

// 0; -1 the file is missing (logged, place 003, code 631); -2 it cannot be
// read (its file error shown; the list stays empty, so nothing is saved over
// it). The viewer's size choice and delete switch follow the head read.
int LoadLogSettings(LogSettingsForm& form);
// Appends every menu of the menu list not marked "+" as "n,name,10000000,0",
// unticked, and notes the names in `names` when given; the stop box goes off.
// 0, or -1 when the menu list is missing (logged, place 001, code 717).
int BuildLogMenusFromMenuList(LogSettingsForm& form, MenuNames* names);

// The lines a save writes: the four-field head and every menu line of four
// fields numbered 1 to 999, as it stands.
std::vector<UnicodeString> LogSettingsLines(const LogSettingsForm& form);
// 0; -1 the list is empty (nothing written); else the errno of the failed
// write (logged, place 002, code 631; the file error shown). The viewer's
// delete switch follows the choice.
int SaveLogSettings(const LogSettingsForm& form);
// The stop box's immediate write: "0,9" or "0,0" and every item as it is.
// 0, or the errno of the failed write (the file error shown).
int WriteLogStopHead(const LogSettingsForm& form, bool on);

// The dialog's operations on the ticked menus.
void ApplyLevelToChecked(std::vector<LogMenuItem>& menus, int level);
// `fields[i]` is CB(i+1); the time is always on.
UnicodeString FlagsText(const std::array<bool, 8>& fields);
void ApplyFieldsToChecked(std::vector<LogMenuItem>& menus, UnicodeStringView flags);
// Every menu to the preset of `tag` (0 "11111100,1" ticked, 1 "11111111,2"
// ticked, 2 "10000000,0" unticked); the next tag.
int ApplyLogPreset(std::vector<LogMenuItem>& menus, int tag);

} // namespace sx::maintenance
