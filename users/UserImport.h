#pragma once
// Users from files: registering many users at once from a class list with a
// column mapping, and the yearly update of grade, class and seat from the
// new year's list. Both work on the cleaned lines of the chosen file.
#include <array>
#include <vector>
#include "common/SystemSettings.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::users {

// ---- shared by both

// The lines of an import file, read whole (a byte-order mark selects UTF-8 or
// UTF-16, else CP932) and cleaned. 0, or the errno of the failure.
int LoadImportFile(UnicodeStringView path, std::vector<UnicodeString>& lines);
// Drops empty lines and lines of empty or zero fields (",,,,", ",0,0,0,");
// two blanks near the start (a one- to three-character family name padded
// to width) become one full-width blank, every other ASCII blank goes.
void CleanImportLines(std::vector<UnicodeString>& lines);
// The fields of a loaded line by the comma-text rule.
std::vector<UnicodeString> ImportFields(UnicodeStringView line);

// Full-width blanks become ASCII ones, the end is trimmed, and the first
// blank left becomes a full-width blank again.
UnicodeString NormalizeUserName(UnicodeStringView text);
// The class-name list holds "3:A組" entries: the number of the first entry
// containing `text`, else 0; the first entry numbered `n`, else n in decimal.
int FindClassNumberByName(const std::vector<UnicodeString>& classNames, UnicodeStringView text);
UnicodeString ClassLabelForNumber(const std::vector<UnicodeString>& classNames, int n);

// The two-click mapping of the import grids (row 0 the items, row 1 their
// field numbers, row 2 the fields of the clicked line). Every click drops
// the cell picked for cancelling; a row-0 click picks an item, a row-1 click
// a cell to cancel, a row-2 click gives the picked item that field.
struct MappingClickState {
    int selectedItem = 0; // column, 0 none
    int selectedCell = 0; // column of row 1, 0 none (the cancel button's tag)
};
// The column whose row-1 cell now gets `col` as its field number, or 0.
int MappingClick(MappingClickState& state, int col, int row);

// ---- registration from a file

// Items of the mapping grid, by column: the 1-based field number that feeds
// each (0 = not used).
enum ImportItem : int {
    kItemId = 1,
    kItemName,
    kItemGrade, // grade, or affiliation for staff
    kItemClass,
    kItemSeat,
    kItemAddress,
    kItemContact,
    kItemMyPage,
    kImportItemCount = 9
};
using ImportMapping = std::array<int, kImportItemCount>;

// The user kinds of the kind list, by index.
inline constexpr int kImportPupils = 0;
inline constexpr int kImportStaff = 1;
inline constexpr int kImportGeneral = 2;
inline constexpr int kImportKindFromFile = 3;

// The mapping of the older export layout for a kind index.
ImportMapping V3ImportMapping(int kindIndex);
// IDs come from the file when the ID item is mapped and the last clicked
// line has that field filled.
bool IdsComeFromFile(const ImportMapping& mapping, const std::vector<UnicodeString>& clickedFields);

struct RegisterFromFileRequest {
    int kindIndex = kImportPupils;
    UnicodeString entryYear; // four digits, pupils
    int start = 0, end = 0;  // positions, inclusive
    int startId = 0;         // the first serial issued
    bool overwrite = false;  // registered numbers are written over
    ImportMapping mapping{};
    bool idsFromFile = false;
    UnicodeString schoolNumber3;
    std::vector<UnicodeString> affiliations; // the AffiliationList
    std::vector<UnicodeString> classNames;   // empty when no class names are used
    bool lockNeeded = false;
};

struct RegisterFromFileResult {
    UnicodeString refusal; // non-empty: nothing was written
    std::vector<UnicodeString> entries;
    int succeeded = 0, failed = 0;
    std::vector<UnicodeString> messages; // shown one after another at the end
};

inline constexpr const char16_t* kKindFromFileRefusal =
    u"「ファイルで指定」では登録できません。\n利用者種別を「生徒」「職員」「一般」から選択して下さい！";
inline constexpr const char16_t* kEntryYearRefusal = u"入学年度を西暦４桁で入力して下さい！";

// Writes one user file per line from start to end, each under the user lock.
RegisterFromFileResult RegisterUsersFromFile(const std::vector<UnicodeString>& lines,
                                             const RegisterFromFileRequest& request);

// ---- the yearly update

inline constexpr const char16_t* kUpdateMappingPath = u"C:\\SX41TMP\\userkousintaiou.txt";
// The five mapping cells (ID, name, grade, class, seat) as five lines. 0, or the errno.
int SaveUpdateMapping(const std::vector<UnicodeString>& cells);
// 0 and the lines, ENOENT when none is saved, else the errno.
int LoadUpdateMapping(std::vector<UnicodeString>& lines);

// The items of the update's mapping: field numbers, 1-based, 0 unset.
struct UpdateMapping {
    int id = 0, name = 0, grade = 0, className = 0, seat = 0;
};

struct UpdateRow {
    UnicodeString id, name, grade, className, seat;
    UnicodeString nameKey; // the name without blanks
    bool used = false;     // matched in this run
};
// The name split at ASCII and full-width blanks into up to three parts:
// name "family　given", key "familygiven".
void SplitRowName(UpdateRow& row);

struct StoredName {
    UnicodeString family, given, third;
    UnicodeString Key() const { return family + given; }
};
// The name of a loaded user file (key 7, its reading dropped). 0, or -2 when
// family and given name are both empty.
int SplitStoredUserName(const plat::TStringList& lines, StoredName& name);

// The kind of an ID (0..3) and its year part under the user barcode layout in
// force; a custom layout tells kinds apart by the custom ID format's lines.
// -1 bad length, -2 bad kind, -3 (six-digit mode) not beginning with 9.
int DecodeUserId(const sx::UserBarcodeLayout& layout, const std::vector<UnicodeString>& customLines,
                 UnicodeStringView id, UnicodeString& yearPart);

// The update of one user by ID: 0 updated, -1 no such file or nothing
// changed, -2 empty file, another negative value when it could not be written.
int UpdateUserById(UnicodeStringView id, int kind, UnicodeStringView yearPart, UnicodeStringView grade,
                   UnicodeStringView className, UnicodeStringView seat, bool lockNeeded);

struct UpdateRequest {
    bool byId = true;
    UnicodeString folder; // "S19", by name
    int start = 0, end = 0;
    UpdateMapping mapping;
    int addToId = 0;
    sx::UserBarcodeLayout layout;
    std::vector<UnicodeString> customLines; // the custom ID format file's lines
    bool lockNeeded = false;
};
struct UpdateResult {
    UnicodeString refusal;
    int updated = 0, failed = 0;
};
// Runs the update over `lines`; used lines get "o ," put in front, lines
// whose user could not be updated by ID "x ,".
UpdateResult UpdatePupilsFromFile(std::vector<UnicodeString>& lines, const UpdateRequest& request);

} // namespace sx::users
