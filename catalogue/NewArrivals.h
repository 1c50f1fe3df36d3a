#pragma once
// Two shared lists written at registration: the new-arrivals list (32-byte
// binary entries the kiosk counts for its new-books guide) and the re-check
// list (one text line for every item registered with something missing or
// marked for a later web correction).
#include <cstdint>
#include <string>
#include <vector>
#include "common/FixedRecordFile.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kNewArrivalsPath = u"\\SHELVXDAT\\新着41.sxi";
inline constexpr const char16_t* kRecheckListPath = u"\\SHELVXDAT\\再登録41n.sxi";
inline constexpr int kNewArrivalRecordBytes = 32;

struct NewArrivalRecord {
    std::int32_t accessionNumber = 0;  // 0
    std::int16_t publicationYear = 0;  // 4: leading number of the year text, 0 none
    std::int16_t acceptanceYear = 0;   // 6: school year of the acceptance date, 0 none
    std::int16_t mainClass = 10;       // 8: class group 0..9, 10 none
    std::int16_t shelfCode = 0;        // 10: separate-shelf code 1..99, else 0
    std::int16_t materialKindCode = 0; // 12: material-kind code 1..99, else 0
                                       // 14-31: reserved, zero
};

// A list file of fixed-size entries (the new-arrivals list, the desk's
// re-registration list): whole entries appended, no lock; an entry cut short
// by a torn append is completed with zeros before the next one.
FixedRecordFile AppendedListFile(UnicodeStringView path, int entryBytes);
// The new-arrivals list as such a file.
FixedRecordFile NewArrivalsFile();

std::string EncodeNewArrivalRecord(const NewArrivalRecord& record);
// False when fewer than 32 bytes are given.
bool DecodeNewArrivalRecord(std::string_view bytes, NewArrivalRecord& record);

// The entry of n with its codes.
NewArrivalRecord MakeNewArrivalRecord(std::int32_t n, std::int16_t mainClass, std::int16_t shelfCode,
                                      std::int16_t materialKindCode, std::int16_t publicationYear,
                                      std::int16_t acceptanceYear);

// Appends one entry in one write (the file is created when missing). A failure
// writes nothing and is logged. 0 appended, -1 not.
int AppendNewArrival(std::int32_t n, std::int16_t mainClass, std::int16_t shelfCode, std::int16_t materialKindCode,
                     std::int16_t publicationYear, std::int16_t acceptanceYear);
// The same for a record filled by the caller, whose failure is logged with
// the caller's place, kind and detail (level 6, text "新着記録失敗").
int AppendNewArrival(const NewArrivalRecord& record, UnicodeStringView logPlace, UnicodeStringView logKind,
                     UnicodeStringView logDetail);

// Digits of the re-check line's two number fields.
enum RecheckMissing : int {
    kMissingAccessionNumber = 1000,
    kMissingAcceptanceDate = 100,
    kMissingExpenseItem = 10,
    kMissingClass = 1
};
enum RecheckMark : int { kMarkIncomplete = 1000, kMarkForthcoming = 100, kMarkNoRecord = 10, kMarkResearch = 1 };

// What the line takes of the item besides its number and flags.
struct RecheckItem {
    UnicodeString specialNote; // Etokki: "近刊図書", "書誌なし図書", "NDL再検索"
    UnicodeString foundIsbn;   // the ISBN the web look-up found
    UnicodeString isbn;        // Eisbn
    UnicodeString jan;         // Ljan
};

// incomplete * 1000 plus the special-note markers.
int RecheckMarks(int incomplete, UnicodeStringView specialNote);
// The found ISBN, else the ISBN, else the JAN code, through NormalizeIsbn;
// control characters and commas are left out.
UnicodeString RecheckKey(const RecheckItem& item);
// "n,missingFlags,marks,key,0"
UnicodeString RecheckLine(std::int32_t n, int missingFlags, int marks, UnicodeStringView key);
// The display summary of a valid line (five fields at its commas), else empty:
// "000055,/費目不明/受入日不明/個別館不足/NDL再検索/,110,1001,4000000000,0".
UnicodeString RecheckSummary(UnicodeStringView line);

// Reads the list: the summaries of its valid lines. -9 when the file does not
// exist (and no summaries), else the number of valid lines.
int LoadRecheckList(std::vector<UnicodeString>& summaries);

// Appends the line of item n as one line in one write; its summary also goes
// into `summaries` (the window's hidden list) when given. A failure is logged.
// 0 appended, -1 not.
int SaveRecheckEntry(std::int32_t n, std::int16_t missingFlags, std::int16_t incomplete, const RecheckItem& item,
                     std::vector<UnicodeString>* summaries = nullptr);

} // namespace sx
