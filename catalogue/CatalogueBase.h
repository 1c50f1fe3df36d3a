#pragma once
// \SHELVXDAT\Ebase41: one 128-byte little-endian record summarising the catalogue.
#include <array>
#include <cstdint>
#include <string>
#include "common/FixedRecordFile.h"
#include "platform/UnicodeString.h"

namespace sx {

struct CatalogueFields;

inline constexpr const char16_t* kCatalogueBasePath = u"\\SHELVXDAT\\Ebase41";
inline constexpr int kCatalogueBaseBytes = 128;
inline constexpr const char16_t* kCatalogueBaseLockName = u"ebase";

struct CatalogueBase {
    std::int32_t registeredCount = 0;         // bytes 0-3
    std::int32_t highestAccessionNumber = 0;  // bytes 4-7
    std::int32_t highestFileNumber = 0;       // bytes 8-11
    std::array<std::uint8_t, 116> reserved{}; // bytes 12-127, written back as read
};

// The record as a one-record file, locked under "ebase" in lock modes 2 and 3.
FixedRecordFile CatalogueBaseFile();

std::string EncodeCatalogueBase(const CatalogueBase& base);
// Takes what `bytes` holds (at most 128); members beyond its end keep their values.
void DecodeCatalogueBase(std::string_view bytes, CatalogueBase& base);

// At start-up: reads the record into window.base (creating a missing one of
// zeros), sets window.currentHighestFileNumber and the labels Llastzn, Ltotalzn.
// 0 read or created; -1 a missing record was not created; -2 it cannot be read.
int ReadCatalogueBase(CatalogueFields& window);

// Counts the registration of n: under the lock "ebase" (lock modes 2 and 3)
// the record is read again, raised (unless window.alreadyRegistered) and
// written in place, so other terminals' counts survive and a failure never
// leaves an empty or shortened record. 0 written; -1 a missing record was not
// created; -2 the record cannot be read or written (nothing changed); -3 the
// lock was not obtained (nothing written); -4 n is outside 1..999999 (nothing done).
int UpdateCatalogueBase(int n, CatalogueFields& window);

// The desk's variant for a book it registers on the spot: the count is left
// as stored (1 when the record is created); the highest accession number and
// file number are raised to n and its file number, never lowered. Under
// "ebase" (lock modes 2 and 3) the stored record is read, raised and written
// in place, so a higher number another terminal wrote stays; a record that
// cannot be read is not written over. A missing record is created by
// exclusive create with count 1, n and the larger of n's file number and
// remembered.highestFileNumber; one another PC created meanwhile is raised
// instead. `remembered` (what the program read at start) gets the record
// written. 0 done; -1 a missing record was not created; -2 the record cannot
// be read or written (nothing changed); -3 the lock was not obtained; -4 n
// is outside 1..999999.
int RaiseCatalogueBase(int n, CatalogueBase& remembered);

} // namespace sx
