#pragma once
// Holdings status files \SHELVXDAT\WZFLAG41\WZFLAGn<k>: 1000 binary records of
// 40 bytes each (little-endian, no padding), one per accession number.
#include <cstdint>
#include <string>
#include "common/FixedRecordFile.h"
#include "platform/UnicodeString.h"

namespace sx {

struct CatalogueFields;

inline constexpr int kHoldingsRecordBytes = 40;
inline constexpr const char16_t* kHoldingsFilePrefix = u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn";
inline constexpr const char16_t* kHoldingsLockPrefix = u"wzflag41";

// status: 0 never used, 1 registered, 2 withdrawn, 3 missing, 4 free again.
enum HoldingsStatusCode : std::int8_t {
    kStatusUnused = 0,
    kStatusRegistered = 1,
    kStatusWithdrawn = 2,
    kStatusMissing = 3,
    kStatusFreeAgain = 4,
};
inline bool IsFreeStatus(int status)
{
    return status == kStatusUnused || status == kStatusFreeAgain;
}
inline bool IsRegisteredStatus(int status)
{
    return status >= 1 && status <= 3;
}

struct HoldingsRecord {
    std::int32_t accessionNumber = 0;    // 0
    std::int32_t acceptanceDate = 0;     // 4: yyyymmdd or 0
                                         // 8, 10: reserved int16, 0
    std::int16_t publicationYear = 0;    // 12
    std::int16_t acceptanceYear = 0;     // 14: school year or 0
    std::int16_t expenseItemCode = 0;    // 16
    std::int16_t acceptanceKindCode = 0; // 18
    std::int16_t shopCode = 0;           // 20
    std::int16_t subjectCode = 0;        // 22
    std::int16_t copyReference = 0;      // 24
    std::uint8_t copyNumber = 0;         // 26: 0..250, unsigned in the byte
    std::int8_t materialKindCode = 0;    // 27
    std::int8_t status = 0;              // 28
    std::int8_t provisionalFlags = 0;    // 29: 100 no acceptance year + 10 no expense item + 1 no class
    std::int8_t mainClass = 0;           // 30: class group 0..9, 10 none
    std::int8_t materialCode = 0;        // 31
    std::int8_t sizeCode = 0;            // 32
                                         // 33-39: reserved, 0
};

std::string EncodeHoldingsRecord(const HoldingsRecord& record);
// False when fewer than 40 bytes are given.
bool DecodeHoldingsRecord(std::string_view bytes, HoldingsRecord& record);

// What the status record stores besides the number; filled by the short
// record text builder, its date, expense item and class cleared by the
// registration first.
struct HoldingsValues {
    std::int32_t acceptanceDate = 0; // yyyymmdd within 19,500,000..20,500,000, else 0
    std::int16_t acceptanceYear = 0; // 1950..2050, else 0
    std::int16_t expenseItemCode = 0;
    std::int16_t acceptanceKindCode = 0; // 1..99, else 0
    std::int16_t shopCode = 0;           // 0..256
    std::int16_t subjectCode = 0;
    std::int16_t copyReference = 0;    // not negative
    std::int16_t copyNumber = 0;       // 0..250
    std::int16_t materialKindCode = 0; // 1..99, else 0
    std::int16_t mainClass = 10;       // class group, 10 none
    int withdrawalState = 0;           // 0 in stock, 1 withdrawn, 2 missing
    UnicodeString publicationYearText; // EpubY
    UnicodeString classText;           // Ebunrui
    UnicodeString sizeText;            // Esize
};

// The status files as a record family. A file found short before a write is
// refused with the file error, never mended: a blank record reads as "never
// used", so mending would free numbers whose books and records may still exist.
FixedRecordFile HoldingsFile();

UnicodeString HoldingsFilePath(int fileNumber);
UnicodeString HoldingsLockName(int fileNumber);
// 1000 records, record j holding k * 1000 + j + 1 and zeros elsewhere.
std::string NewHoldingsFile(int fileNumber);
// The record that WriteHoldingsRecord stores for n (status, flags and codes derived).
HoldingsRecord MakeHoldingsRecord(int n, const HoldingsValues& values);

// Record n as stored, read-only (reading never creates or locks anything).
// 1 registered (status 1..3); 0 no file, status 0 or 4; -1 cannot be opened
// (or n outside 1..999999); -2 fewer than 40 bytes; -3 it holds another number.
int ReadHoldingsStatus(int n, HoldingsRecord& record);

// The window's read: clears the provisional flag, then on 1 sets the
// withdrawal state (status 2 -> 1, 3 -> 2) and shows Lkaritouroku with its
// hint when the provisional flags are above 0.
int ReadHoldingsRecord(int n, CatalogueFields& window);

// The nearest free number at or beyond `start`: towards lower numbers when
// `downwards` is 1, else higher. -2 a file cannot be read whole; -4 no free
// number that way (also for a start outside 1..999999).
int FindFreeAccessionNumber(int start, int downwards);

// 0 written; -1 a missing file could not be created (or n outside 1..999999);
// -2 the file still does not exist; -3 it cannot be opened for update, or it
// is short (the file error has been shown, nothing written); -4 the lock was
// not obtained or the record not written whole.
int WriteHoldingsRecord(int n, const HoldingsValues& values);

} // namespace sx
