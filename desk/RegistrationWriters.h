#pragma once
// The desk's writers for a book registered on the spot: its two catalogue
// records, the catalogue base record, the new-arrivals list and the desk's
// re-registration list \SHELVXDAT\再登録41.sxi (the cataloguing program's
// text re-check list is another file).
#include <cstdint>
#include <string>
#include "catalogue/CatalogueBase.h"
#include "common/FixedRecordFile.h"
#include "platform/UnicodeString.h"

namespace sx::desk {

// Record n of the full and the short record files from Registration()'s
// FullRecordText / ShortRecordText: 0 written; -1 a missing file was not
// created; -2 it is still missing; -3 it cannot be opened for update; -4 the
// lock was not obtained, the text does not fit (nothing written) or the
// record was not written whole.
int WriteBookMasterRecord(int n);
int WriteShortBookRecord(int n);
// Makes the folder of a file's system path when missing; false when it cannot be made.
bool MakeFolderOf(UnicodeStringView path);
// Whether both texts fit their records, so neither is written when one cannot be.
bool RecordTextsFit();

// The catalogue base record as the desk read it at start (its highest file
// number 999 when there was none) and as it last wrote it.
CatalogueBase& RememberedCatalogueBase();
// Raises the highest number and file number (the count stays); see
// RaiseCatalogueBase. 0, -1, -2, -3.
int UpdateCatalogueBase(int n);

// One new-arrivals entry; a failure is logged (level 6, "010", "614").
void AppendNewArrival(std::int32_t n, std::int16_t classCode, std::int16_t shelfCode, std::int16_t materialCode,
                      std::int16_t publishYear, std::int16_t schoolYear);

inline constexpr const char16_t* kReRegistrationListPath = u"\\SHELVXDAT\\再登録41.sxi";
inline constexpr int kReRegistrationEntryBytes = 32;

struct ReRegistrationEntry {
    std::int32_t accessionNumber = 0; // 0
    std::int32_t stateCode = 0;       // 4: 1000 * collection data incomplete + 10 * without data
    std::int64_t isbnNumber = 0;      // 8: the search code's leading digits
    std::int16_t classCode = 10;      // 16
                                      // 18-31: reserved, zero
    bool operator==(const ReRegistrationEntry&) const = default;
};

std::string EncodeReRegistrationEntry(const ReRegistrationEntry& entry);
// False when fewer than 32 bytes are given.
bool DecodeReRegistrationEntry(std::string_view bytes, ReRegistrationEntry& entry);
// The list as a record file: whole entries appended, no lock.
FixedRecordFile ReRegistrationListFile();
// The digits from the start of the code up to the first non-digit ("406123456X" -> 406123456); 0 none.
std::int64_t IsbnNumberOf(UnicodeStringView searchCode);

// Appends the entry of n; the without-data digit is Registration().NoDataDigit.
// A failure is logged (level 6, "011", "615", "再登録図書記録失敗").
void AppendReRegistration(std::int32_t n, std::int16_t classCode, std::int16_t collectionIncomplete,
                          UnicodeStringView searchCode);

} // namespace sx::desk
