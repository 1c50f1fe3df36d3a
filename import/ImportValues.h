#pragma once
// Single values of an import row shaped before they reach the records: the
// blank markers removed, a receipt date brought into yyyy/mm/dd, a shop,
// expense, kind, shelf or subject turned into the code:name form of its
// master-list entry, and a missing entry added to a pick list.
#include <array>
#include <cstdint>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::inport {

// The pick lists of the per-collection panel, by master-list kind.
enum MasterListKind : int {
    kListShop = 0,      // CBmise, MISE.csv
    kListExpense = 1,   // CBhimoku, HIMOKU.csv
    kListReceiving = 2, // CBsyubetu, SYUBETU.csv
    kListMaterial = 3,  // CBsiryou, SIRYOU.csv
    kListShelf = 4,     // CBtana, TANA.csv
    kListSeparate = 5,  // CBbetu, BETU.csv
    kListSubject = 6,   // CBkyouka, KYOUKA.csv
};
inline constexpr int kPickListCount = 7;

// The pick lists' items: one master-list line each.
struct PickLists {
    std::array<std::vector<UnicodeString>, kPickListCount> items;
    // How many items each list had when loaded or last saved; the items
    // behind them are the entries added since.
    std::array<std::size_t, kPickListCount> kept{};
};

// "\SHELVXGYO\SXI\MISE.csv" ... by kind.
UnicodeString MasterListPath(int kind);
// Loads every master list that exists into its pick list; a missing list
// leaves its items as given (the material kinds start as 図書, 雑誌, AV).
PickLists LoadPickLists();

// Every blank marker (U+8140, a real one too) deleted.
UnicodeString RemoveBlankMarkers(UnicodeStringView text);

// A cell as a value: blank markers removed and each half-width comma made
// "，", so that no value splits a record item or starts one of its own.
UnicodeString CleanCellValue(UnicodeStringView cell);

struct ImportDate {
    UnicodeString text;       // yyyy/mm/dd, empty when the date cannot be read
    std::int32_t date = 0;    // yyyymmdd
    std::int16_t schoolYear = 0;
};
ImportDate NormaliseImportDate(UnicodeStringView text);

// The code:name form of the pick-list line whose second field is the value's
// name; the value unchanged when the list option is off; empty when not found.
UnicodeString ResolveCodeName(UnicodeStringView text, int kind, bool listOption, const PickLists& lists);

// Adds the value's name to the kind's pick list with the next code (for shops
// with the rate and the two formula labels); false when the name is there
// already or the kind is unknown.
bool AddMasterListEntry(int kind, UnicodeStringView text, int discountRate, int discountFormula, int taxFormula,
                        PickLists& lists);

} // namespace sx::inport
