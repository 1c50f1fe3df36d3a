#pragma once
// The edit mode's changes to the button assignment and the position table,
// and the files a reset deletes or a preset replaces in C:\SX41WARITUKE.
#include "launcher/ButtonAssignment.h"
#include "launcher/MenuTable.h"
#include "platform/UnicodeString.h"

namespace sx::launcher {

inline constexpr const char16_t* kAssignmentEnvPath = u"C:\\SX41WARITUKE\\sx41warienv.txt";
inline constexpr const char16_t* kPresetFolder = u"C:\\SX41WARITUKE\\priset";
inline constexpr int kPresetCount = 4;   // copies 1 to 4; item 5 goes back to the first start
inline constexpr int kPresetInitial = 5;

inline constexpr const char16_t* kChooseButtonFirst = u"先にメニューを割り付けるボタンをクリックして下さい。";
inline constexpr const char16_t* kResetQuestion = u"現在のメニュー割付情報を初期化します。\nよろしいか?";
inline constexpr const char16_t* kResetCaption = u"割付初期化の確認";
inline constexpr const char16_t* kRestartToApply = u"設定変更を有効にするには、このメニューを再起動して下さい。";
inline constexpr const char16_t* kPresetRestart = u"変更を有効にするには、再起動が必要です。";

// What a button takes from an entry of the assignment list.
struct ListAssignment {
    int menu = 0;
    UnicodeString caption;
    UnicodeString picture; // the menu table's picture name of that menu ("" for none)
};
// Puts the entry ("number,name,field 6,field 7,program") on button `index`:
// row index + 1 gets the menu number, the name and the picture name, and a
// row that had no position gets index + 1, so the save keeps it. False for
// an entry of four fields or fewer, or an index without a row.
bool AssignMenuFromList(AssignmentTable& table, int index, UnicodeStringView entry, const MenuTable& menus,
                        ListAssignment& assigned);

// The assignment list's line for an entry, as a librarian reads it: the
// menu number and name ("52　簡単貸出状況"); an entry without a name as it stands.
UnicodeString AssignmentEntryText(UnicodeStringView entry);

// A button dropped at top, left: its position row holds index, top and left.
void RecordButtonMove(PositionTable& positions, int index, int top, int left);
// A size chosen for a button (0 standard .. 5 double); a row without a
// position gets the grid place ("0", "0"), so the save keeps the size.
void RecordButtonSize(PositionTable& positions, int index, int sizeIndex);

// The layout choices, stored in the header row for the next start.
void SetLayoutMode(AssignmentTable& table, bool usageOrder);
void SetLayoutRows(AssignmentTable& table, int rows);
void SetLayoutColumns(AssignmentTable& table, int columns);

// Deletes the assignment file, the position file and sx41warienv.txt.
void ResetButtonAssignment();
// "C:\SX41WARITUKE\priset\sx41warituke.pr<n>" (second: sx41warituke2.pr<n>).
UnicodeString PresetPath(int n, bool positions);
// Preset n: 1 to 4 copy the preset's two files over the assignment files
// (a preset file that is missing leaves its target as it was; log 127);
// 5 deletes both files (log 126). The number of files copied or deleted;
// -1 for another n.
int ApplyAssignmentPreset(int n);

} // namespace sx::launcher
