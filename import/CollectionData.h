#pragma once
// The import's per-collection choices: the handling file IPkobetu.txt, the
// default files 個別館<n>.csv the panel of fixed values is loaded from and
// saved to, and the check that adds a row's unknown shops, expenses, kinds,
// shelves and subjects to the pick lists before they are saved as master
// lists.
#include <array>
#include <functional>
#include <vector>
#include "import/FieldMapping.h"
#include "import/ImportValues.h"
#include "platform/UnicodeString.h"

namespace sx::inport {

inline constexpr const char16_t* kCollectionModePath = u"\\SHELVXGYO\\SXI\\IPkobetu.txt";
inline constexpr int kListedCollectionFiles = 19; // offered in the box at start
inline constexpr int kMaxCollectionFiles = 49;    // "新規作成" numbers up to this

// The paths of the default files 1..19 that exist.
std::vector<UnicodeString> ListCollectionFiles();
// The path of the first default file 1..49 that does not exist; empty when all do.
UnicodeString NewCollectionFilePath();
// n when `path` names default file n (1..49), else 0: any other path, typed
// or read from IPkobetu.txt, counts as no file chosen.
int CollectionFileNumber(UnicodeStringView path);

struct CollectionMode {
    bool listMode = false;
    int panelOption = -1; // 1 on, 0 any other value, -1 no line
    bool fileGiven = false;
    UnicodeString file;
};
// 0 read (lines in any order; a line of fewer than two fields or another key
// ignored); -1 no file (nothing changed); -2 the file cannot be read.
int ReadCollectionMode(CollectionMode& mode);
// The three lines "0,<mode>", "1,<option>", "2,<file>"; 0 or the errno.
int WriteCollectionMode(bool listMode, bool panelOption, UnicodeStringView file);

// The panel of fixed values as its controls show it.
struct CollectionPanelTexts {
    UnicodeString wari, zei, ukey, genbo, tuika, wsiki, zsiki, kinka;
    std::array<UnicodeString, kPickListCount> picks; // by MasterListKind
    bool recalc = false;
};
// What a default file puts into the panel: texts, and for each pick list the
// item to select (-1: the box stays empty).
struct CollectionDefaultsRead {
    CollectionPanelTexts texts;
    std::array<int, kPickListCount> pickItem;
    CollectionDefaultsRead() { pickItem.fill(-1); }
};

// The item of a pick list whose first field is `code`; for a list whose
// lines carry no codes, the item at that position. -1 when none.
int PickItemOfCode(const std::vector<UnicodeString>& items, int code);
// A pick-list value as the default files store it: "code:name" for a whole
// list line ("2,駅前書店,10,..."), otherwise the text as it stands.
UnicodeString StoredPickValue(UnicodeStringView text);

// 0 read; -1 no default file chosen or it does not exist (nothing changed);
// -2 it cannot be read (its file error shown).
int ReadCollectionDefaults(UnicodeStringView file, const PickLists& lists, CollectionDefaultsRead& read);
// Stores the non-empty values (and "$R,1") into the chosen default file,
// keeping other programs' lines. 0 written; 1 nothing left to keep (the file
// deleted); -1 no default file chosen; -2 the file cannot be read; else the
// errno of the failed write or deletion.
int WriteCollectionDefaults(UnicodeStringView file, const CollectionPanelTexts& texts);

// The rows the check looks at and how their cells are found.
struct CollectionCheckSource {
    std::function<UnicodeString(int col, int row)> cell;
    bool tagMode = false;
    const FieldMapping* mapping = nullptr; // column-mapping mode
};
// Adds every unknown shop (with the row's rate and formulas), expense,
// receiving kind, material kind, shelf, separate shelf and subject of rows
// start..end to the pick lists, marking each list extended. `step` runs
// before the first row and before every row.
void CheckImportCollectionData(int start, int end, const CollectionCheckSource& source, PickLists& lists,
                               std::array<bool, kPickListCount>& extended, const std::function<void()>& step = {});

// Appends the entries the check added to the extended lists' files, under
// each list's lock, numbered on from the file's highest code; each extended
// pick list then holds the file's lines as written. 0, or the first error
// (kSettingsLockRefused or an errno; `failedKind` names its list).
int SaveExtendedMasterLists(PickLists& lists, const std::array<bool, kPickListCount>& extended, int owner,
                            int lockMode, int* failedKind = nullptr);

} // namespace sx::inport
