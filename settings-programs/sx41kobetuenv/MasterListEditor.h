#pragma once
// The list editor of the per-collection settings program: the nine code lists
// of \SHELVXGYO\SXI (kinds 1 to 9) as a grid of 499 rows, read and written
// whole under the list's lock, with the shop columns' rules, the fixed
// entries of kinds 2 and 8 and the numbering of the next entry.
#include <array>
#include <memory>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

class SharedFileLock;

inline constexpr int kMasterRows = 499;
inline constexpr int kMasterCols = 10;
inline constexpr int kRegionKind = 9;

// Rows 0 (the header, unused here) to 499, columns 0 to 9.
using MasterRow = std::array<UnicodeString, kMasterCols>;
using MasterCells = std::vector<MasterRow>;
MasterCells EmptyMasterCells();

struct MasterKindInfo {
    const char16_t* path;     // "\SHELVXGYO\SXI\TANA.csv"
    const char16_t* lockName; // "tana"
    const char16_t* title;    // "書棚の設定"
    const char16_t* header;   // the name column's header
};
// Kinds 1 to 9; nullptr outside.
const MasterKindInfo* MasterKindOf(int kind);

enum : int {
    kMasterMissing = -1,   // kinds without a default: the grid stays blank for new entries
    kMasterEmpty = -2,     // a file without lines
    kMasterUnreadable = -3, // exists but cannot be read: never saved over
    kMasterLockRefused = -999,
};

// The shop columns' pick lists (kind 1, columns 3 and 4).
const std::vector<UnicodeString>& DiscountRounding(); // LBsekisan
const std::vector<UnicodeString>& TaxRounding();      // LBsiki

// Whether the row of the kind is a fixed entry (kind 2 row 1, kind 8 rows 1 to 3).
bool IsFixedMasterRow(int kind, int row);
// Puts the fixed names back into column 1.
void PutFixedMasterNames(int kind, MasterCells& cells);

// The largest code of the rows above the first row without a name, plus 1.
int NextMasterCode(const MasterCells& cells);
// The first row (1 to 499) without a name; 500 when every row has one.
int FirstNamelessRow(const MasterCells& cells);
// After an Enter: from the row below `topRow` down, the first row without a
// name gets the next code (raised by any larger code met on the way). The
// row numbered, or 0 when none.
int NumberNextMasterRow(MasterCells& cells, int topRow);
// Kind 1: "0", "1" or "2" typed into column 3 (and "0" or "1" into column 4)
// become the pick list's entry; any other text stays.
UnicodeString ShopPickText(int col, const UnicodeString& typed);
// Kind 1 before writing: discount digits, both rounding columns as pick
// entries, a row without a name keeps only its code.
void NormaliseShopRows(MasterCells& cells);

// One open list: its cells as read, the lines as read (those past row 499
// included) and, in lock modes 2 and 3, its lock for the whole editing.
class MasterListEditor {
public:
    MasterListEditor();
    ~MasterListEditor();
    MasterListEditor(const MasterListEditor&) = delete;
    MasterListEditor& operator=(const MasterListEditor&) = delete;

    // ReadCollectionMaster: blanks `cells`, takes the list's lock (lock mode
    // 2 or 3), creates kinds 2 and 8 with their fixed entries, loads the
    // file. 0; kMasterMissing; kMasterEmpty; kMasterUnreadable (its file
    // error shown); kMasterLockRefused (the lock message shown). `topRow`
    // gets the row to scroll to.
    int Open(int kind, int owner, int lockMode, MasterCells& cells, int* topRow = nullptr);
    // A region list fetched or loaded from elsewhere: saved over the local
    // file, its lock taken only for the write.
    void OpenFetched(int kind, int owner, int lockMode);
    // WriteCollectionMaster: 0 written; -1 kind out of range; -3 the list
    // could not be read or locked (nothing written); kSettingsLockRefused;
    // or the write's errno (the old file kept). Logged either way. The
    // lock is released.
    int Save(MasterCells& cells);
    // The lines a save writes: the rows up to the first one without a name
    // (every named row for the region list), then the lines past row 499
    // as read; `from` gets each line's place in the file as read.
    std::vector<UnicodeString> Lines(const MasterCells& cells, std::vector<int>* from = nullptr) const;
    // Releases this terminal's lock of the list (cancel, close, kind change).
    void Release();
    bool HoldsLock() const;
    bool Saveable() const { return m_saveable; }
    int Kind() const { return m_kind; }

private:
    int m_kind = 0;
    int m_owner = 0;
    int m_lockMode = 0;
    bool m_saveable = false;
    void NoteWritten(const MasterCells& cells, const std::vector<UnicodeString>& lines);

    // Per row: the line the file held for it when read or last written, its
    // place in that file (-1 none), and the row's cells it gave.
    std::vector<UnicodeString> m_rowLine;
    std::vector<int> m_rowPlace;
    MasterCells m_readCells;
    // The file's lines past row 499, with their places.
    std::vector<UnicodeString> m_tail;
    std::vector<int> m_tailPlace;
    bool m_hadLines = false;
    std::unique_ptr<SharedFileLock> m_lock;
};

} // namespace sx
