#pragma once
// The cataloguing program's identity and its own readings of the suite's
// settings: school and system settings in this program's variant, the local
// folders it needs, and this PC's cataloguing settings
// (C:\SX41LENV\wtanmatu_zousyo.txt, keys 1 to 11) held as the rows of a table.
#include <array>
#include <utility>
#include <vector>
#include "common/MenuIdentity.h"
#include "common/SystemSettings.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::cataloguing {

inline constexpr int kKztouMenu = 48;
inline constexpr int kKztouBuild = 44;
inline constexpr const char16_t* kKztouTitle = u"簡単書誌登録";
inline constexpr const char16_t* kTerminalLockName = u"wztanmatu";
inline constexpr const char16_t* kPlacementFileName = u"sxz_kztou";

MenuIdentity KztouIdentity();

// The hidden grid SGtanmatu: row n holds key n, column 0 the key, column 1
// the value, columns 2 to 4 further fields. Rows 1 to 19 are written back.
inline constexpr int kTerminalRows = 20;
inline constexpr int kTerminalColumns = 5;
using TerminalTable = std::array<std::array<UnicodeString, kTerminalColumns>, kTerminalRows>;

// The values of keys 1 to 11 as the program applies them (z[0] unused).
using TerminalValues = std::array<int, 12>;
TerminalValues DefaultTerminalValues();

enum : int {
    kTerminalLockRefused = -999,
    kTerminalCreateFailed = -1, // missing, and the file with defaults could not be written
    kTerminalUnreadable = -2,   // it exists but cannot be read (its file error shown); never written over
};

inline constexpr const char16_t* kTerminalCreatedNotice =
    u"書誌登録の端末設定ファイルが見つかりませんでしたので、初期設定でファイルを作成しました。";

// One line of the file into the table; the key and value to apply (key 0..19),
// or false for a line that gives nothing (empty, one field, a key outside the table).
bool ReadTerminalLine(UnicodeStringView line, TerminalTable& table, int& key, int& value);

// Empties the table, then reads the file into it. `applied` receives, in file
// order, the (key, value) pairs to apply; a missing file gets the program's
// defaults (shown with the notice, then written) and they are applied as if
// read. 0; kTerminalCreateFailed (nothing to apply); kTerminalUnreadable.
int ReadCataloguingTerminalSettings(TerminalTable& table, std::vector<std::pair<int, int>>& applied);

// "key,value" for each row 1..19 with a key.
plat::TStringList TerminalTableLines(const TerminalTable& table);
// Under the lock "wztanmatu" when the lock mode is above 0. 0 written;
// kTerminalLockRefused nothing written; another negative value: the write
// failed (the file error has been shown) and the old file stands.
int WriteCataloguingTerminalSettings(const TerminalTable& table);

// What the window keeps of its settings while it runs.
struct KztouSettings {
    TerminalTable table;
    int registeredTaxRate = -1; // -1 none registered
    UnicodeString todayText;    // "2019/8/8"
    bool replaceE = true;       // z8 tens digit
    bool replaceC = true;       // z8 units digit
};

// Puts a value into column 1 of its row (column 0 the key).
void SetTerminalRow(TerminalTable& table, int key, UnicodeStringView value);

// ---- settings readers ----------------------------------------------------

// C:\SX41LENV, C:\SX41LENV\SXZ, \SHELVXDAT and its three record folders.
void MakeKztouLocalFolders();
// wtanmatu.txt keys 1 and 4. 0, -1 missing, or kSettingsUnreadable.
int ReadKztouTerminalEnv();
// school41.txt keys 1 and 2. 0, -1 missing, or kSettingsUnreadable.
int ReadKztouSchoolEnv();
// wsysenv41.txt: 0; -1 missing; -2 layout incomplete; -3 custom mode without
// its number (the messages of -2 and -3 shown by the reader); kSettingsUnreadable.
int ReadKztouSystemEnv();

// What the barcode-format panel shows.
struct BarcodeFormatTexts {
    UnicodeString Lbarmode, Lzenketa, Lkanst, Lkanlen, Lzst, Lzlen, Lcustum, Lbksikibetu;
};
BarcodeFormatTexts BarcodeFormatOf(const BookBarcodeLayout& layout);

// Items of CBwebdatahani; Lndltype shows an item from its third character, at most 20.
std::vector<UnicodeString> WebDataRangeItems();
UnicodeString NdlTypeText(UnicodeStringView item);
// Lhaita: "排他無効", "自動排他", "排他有効"; "" for mode 0 (hidden).
UnicodeString LockModeText(int mode);
// The date text of the today button: "2019/8/8".
UnicodeString TodayDateText();

// ---- hand-overs ------------------------------------------------------------

enum HandOverCode : int {
    kNoHandOver = 0,
    kHandOverSchool = 3,        // school settings missing
    kHandOverLayout = 4,        // book barcode layout incomplete
    kHandOverCustom = 5,        // custom mode without custom number
    kHandOverSystemMissing = 6, // system settings missing
};
struct HandOver {
    UnicodeString program;     // "sx41school"
    UnicodeString argument;    // "14 4"
    UnicodeString commandText; // "sx41school.exe 14 4"
};
// Empty members for kNoHandOver.
HandOver HandOverOf(int code);
// The code for a failed system-settings read.
int HandOverForSystemResult(int result);

} // namespace sx::cataloguing
