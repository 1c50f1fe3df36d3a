#pragma once
// The mapping grid's content as plain values: which preview column feeds
// each target field of the data kind, the captions of the fields, and the
// field-mapping file the user may save and load.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::inport {

// Data kinds of the import.
enum DataKind : int { kKindNone = 0, kKindCatalogue = 1, kKindOrders = 2, kKindUsers = 3, kKindLending = 4 };

inline constexpr int kMappingColumns = 65;
inline constexpr int kMappedFields = 60;     // columns 60..64 take no part
inline constexpr int kMappingFileLines = 50; // fields 50..64 are not kept in the file
inline constexpr int kMappingReadLines = 65;

// Row 1 of the mapping grid: per target field the header text of its preview
// column, or empty when unmapped.
using MappingRow = std::array<UnicodeString, kMappingColumns>;

// Row 0 of the mapping grid for a kind, from column 0 (blank captions
// included): 58, 25, 15 or 15 captions; none for another kind.
const std::vector<UnicodeString>& TargetFieldCaptions(int kind);

// The number shown while a run goes on: "蔵書番号", "発注番号", "登録番号", "データ番号".
UnicodeString DataNumberCaption(int kind);

// The column that follows the current target column after a mapping: the
// next one, from column 49 (and beyond) back to 0.
int NextTargetColumn(int current);

// The field mapping of a run: per field index 0..59 its preview column, or -1.
struct FieldMapping {
    std::array<int, kMappedFields> column{};
    FieldMapping() { column.fill(-1); }
};
// Turns row 1 into the mapping (the leading integer of a non-empty cell);
// true when at least one field is mapped.
bool PrepareFieldMapping(const MappingRow& row1, FieldMapping& mapping);

// f_SaveTaiou: writes row 1 of columns 0..49 as 50 lines, CR LF each,
// replacing the file. 0 when the file exists afterwards, else -1 (logged).
int SaveFieldMapping(UnicodeStringView path, const MappingRow& row1);
// f_LoadTaiou: line k of the file (at most 65) into column k - 1; the other
// columns keep their mapping. 0 read; -1 the file does not exist (logged) or
// cannot be read; -2 it holds a NUL (damaged). Row 1 is unchanged but on 0.
int LoadFieldMapping(UnicodeStringView path, MappingRow& row1);

} // namespace sx::inport
