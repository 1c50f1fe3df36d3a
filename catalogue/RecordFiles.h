#pragma once
// The two text record files of the catalogue: 1000 fixed-size UTF-16LE records
// to a file. Record n lives in file (n - 1) div 1000 at slot (n - 1) mod 1000.
//
// A record: "00," + the six-digit number (the head, 9 units), the tagged text
// from ",$v" to ",$$", CR LF, U+0000 up to the last two units, CR LF.
// A blank record (every slot of a new file): the head, blanks, CR LF.
#include <cstdint>
#include <string>
#include "common/FixedRecordFile.h"
#include "platform/UnicodeString.h"

namespace sx {

struct CatalogueFields;

inline constexpr int kHighestAccessionNumber = 999999;
inline constexpr int kRecordsPerFile = 1000;
inline constexpr int kRecordHeadUnits = 9;

inline bool IsAccessionNumber(int n)
{
    return n >= 1 && n <= kHighestAccessionNumber;
}
inline int RecordFileNumber(int n)
{
    return (n - 1) / kRecordsPerFile;
}
inline int RecordSlot(int n)
{
    return (n - 1) % kRecordsPerFile;
}

struct TextRecordFormat {
    int units;                  // record size in UTF-16 units
    int textCapacity;           // most units of text, ",$v" to ",$$" inclusive
    const char16_t* filePrefix; // the file's system path before its file number
    const char16_t* lockPrefix; // the lock name before the file number
    int Bytes() const { return units * 2; }
};

// Full bibliographic record (4096 bytes) and per-collection short record (1024 bytes).
inline constexpr TextRecordFormat BookMasterRecord{2048, 2035, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn", u"bsyosi41"};
inline constexpr TextRecordFormat ShortBookRecord{512, 499, u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn", u"lsyosi41"};

// "\SHELVXDAT\ZBDATA41\BSYOSIn2" for file number 2.
UnicodeString TextRecordFilePath(const TextRecordFormat& format, int fileNumber);
// "bsyosi41" + file number.
UnicodeString TextRecordLockName(const TextRecordFormat& format, int fileNumber);

bool TextFitsRecord(const TextRecordFormat& format, UnicodeStringView text);
// The record's bytes; false (and `bytes` empty) when the text does not fit.
bool EncodeTextRecord(const TextRecordFormat& format, int n, UnicodeStringView text, std::string& bytes);
// The bytes of a blank record, and of a whole new file (1000 blank records).
std::string BlankTextRecord(const TextRecordFormat& format, int n);
std::string NewTextRecordFile(const TextRecordFormat& format, int fileNumber);

// The record file family of a format (common/FixedRecordFile; its
// CreateMissingRecordFile makes a missing file whole). A file found short
// before a write is mended with blank records: a blank record claims
// nothing (the holdings status says which numbers are registered).
FixedRecordFile TextRecordFile(const TextRecordFormat& format);

// Results of the text record operations.
enum TextRecordResult : int {
    kRecordRead = 1,          // read
    kRecordWritten = 0,       // written
    kRecordNoFile = 0,        // read: the file does not exist
    kRecordOpenFailed = -1,   // read: cannot be opened; write: a missing file was not created
    kRecordShort = -2,        // read: less than one record; write: file still missing
    kRecordUpdateFailed = -3, // write: the file cannot be opened for update
    kRecordNotWritten = -4,   // write: lock not obtained, the text does not fit
                              // (refused before anything is written) or not written whole
    kRecordDamaged = -5,      // read: the record's head is not "00," and its own six-digit number
};

// A writer's result for the errno of its in-place write: 0, -3 when the file
// could not be opened for update, -4 when the write itself failed.
int InPlaceWriteResult(int err);
// The writers' result for what the record layer did: 0 written; -1 a missing
// file was not created (or a bad number); -2 it is still missing; -3 it cannot
// be opened for update, or is short and refused; -4 the lock was not obtained
// or the record not written whole.
int RecordWriteResult(RecordResult result);

// Reads record n: its units up to the first U+0000 (head included).
// 1, 0, -1, -2, -5 as above; -1 also for n outside 1..999999. No lock.
int ReadTextRecord(const TextRecordFormat& format, int n, UnicodeString& text);
// Writes `text` as record n: creates a missing file first, then (lock mode 3
// only) takes the file's lock, writes the one record in place and releases
// the lock. 0, -1 .. -4 as above; -1 also for n outside 1..999999.
int WriteTextRecord(const TextRecordFormat& format, int n, UnicodeStringView text);

// The cataloguing window's operations. The reads put the text into Mbsyosi
// (Mbsansyou while the reference panel is visible) or Mlsyosi; a result other
// than 1 leaves the memo as it was.
int ReadBookMasterRecord(int n, CatalogueFields& window);
int ReadShortBookRecord(int n, CatalogueFields& window);
// Write the text last built (fullRecordText / shortRecordText). The full
// record's write raises the current highest file number first.
int WriteBookMasterRecord(int n, CatalogueFields& window);
int WriteShortBookRecord(int n, CatalogueFields& window);

} // namespace sx
