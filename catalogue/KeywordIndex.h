#pragma once
// The two shared indexes that point from search terms to accession numbers:
// the keyword index under \SHELVXIDX (text lines "<index number>,<keyword>,1",
// one file per low bits of the keyword's first two characters) and the
// national-bibliography-number index under \SHELVXZSX (8-byte binary records).
#include <cstdint>
#include <string>
#include <vector>
#include "catalogue/KeywordExtraction.h"
#include "common/FixedRecordFile.h"
#include <string_view>
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kKeywordIndexRoot = u"\\SHELVXIDX";
inline constexpr const char16_t* kBibNumberIndexRoot = u"\\SHELVXZSX";
inline constexpr std::size_t kIndexKeywordUnits = 50; // most characters of a filed keyword
inline constexpr int kHighestBibNumber = 99999999;    // what the number index's layout can place
inline constexpr int kBibNumberRecords = 1000;
inline constexpr int kBibNumberRecordBytes = 8;

// Where the keyword of a text is filed: a = c1 mod 128, b = (c2 div 128) mod 128,
// c = c2 mod 128 of its first two characters.
struct KeywordIndexPlace {
    UnicodeString folder;   // "\SHELVXIDX\<a>\<b>"
    UnicodeString file;     // "\SHELVXIDX\<a>\<b>\<c>"
    UnicodeString lockName; // "index<a><b><c>"
};
// False for a text of fewer than two characters.
bool KeywordIndexPlaceOf(UnicodeStringView keyword, KeywordIndexPlace& place);

// The accession number mod 1000000 in decimal: the first field of an index line.
UnicodeString IndexNumberText(int accessionNumber);
// "<index number>,<keyword>,1"
UnicodeString KeywordIndexLine(int accessionNumber, UnicodeStringView keyword);

// Results of AddKeywordToIndex.
enum KeywordIndexResult : int {
    kKeywordFiled = 0,    // the line is in the file (appended, marked again, or already there)
    kKeywordRefused = -1, // one character, a control character, or the lock was not obtained
    kKeywordFileUnreadable = -2,
    kKeywordFileUnwritable = -3,
};

// Files every non-empty keyword of the build (its first 50 characters) for
// accession number n; a keyword that cannot be filed is skipped (a file error
// is logged) and the loop goes on. 0; -1 for n below 1 (nothing filed).
int WriteRecordKeywords(int accessionNumber); // CurrentRecordKeywords()
int WriteRecordKeywords(const RecordKeywords& keywords, int accessionNumber);

// Files one keyword for the index number set by the last WriteRecordKeywords,
// or for the one given. In lock modes 2 and 3 under the file's lock, released
// on every path. A new line is appended in one write; an existing line of the
// same number and keyword is marked "1" again in its place.
int AddKeywordToIndex(UnicodeStringView keyword);
int AddKeywordToIndex(int accessionNumber, UnicodeStringView keyword);

// The keyword index as the search programs read it: the index numbers of the
// lines of the term's file whose keyword contains the term. The number of
// lines found; 0 also when the file is missing; -1 for a term of fewer than
// two characters or a file that cannot be read.
int SearchKeywordIndex(UnicodeStringView term, std::vector<int>& indexNumbers);
// The scan under SearchKeywordIndex, over bytes of an index file already read:
// field 1, as written, of every line that splits into exactly three fields and
// whose keyword contains the term, in file order. The number of lines found.
int MatchKeywordIndexLines(std::string_view bytes, UnicodeStringView term, std::vector<UnicodeString>& firstFields);
// The same for several terms of one file in one pass over its bytes:
// firstFields[i] is what the scan gives for terms[i].
void MatchKeywordIndexLines(std::string_view bytes, const std::vector<UnicodeString>& terms,
                            std::vector<std::vector<UnicodeString>>& firstFields);

// The byte scan under both: the first place at or after `from` where one of
// `needles` begins in `bytes`, else npos. An empty needle names no keyword:
// a list that holds one is refused (npos).
std::size_t FindKeywordIndexBytes(std::string_view bytes, const std::vector<std::string_view>& needles,
                                  std::size_t from = 0);

// Where a national bibliography number N (0 .. 99999999) lies: s = N + 100000000,
// d1 = N mod 100, d2 = N div 100 mod 100, e = N div 10000 mod 10, slot = N div 100000.
struct BibNumberIndexPlace {
    UnicodeString folder;   // "\SHELVXZSX\<d1>\<d2>"
    UnicodeString file;     // "\SHELVXZSX\<d1>\<d2>\<e>"
    UnicodeString lockName; // "zsx<d1><d2>"
    int slot = 0;
};
// False for a number outside 0 .. 99999999.
bool BibNumberIndexPlaceOf(int number, BibNumberIndexPlace& place);

// The number index as a record family (its places come from
// BibNumberIndexPlaceOf): 1000 zero slots a file, locked in lock modes 2 and
// 3, a short file mended with zero slots, new files not synced.
FixedRecordFile BibNumberIndexFile();

// Records (number, accession number) at the number's slot, creating a missing
// file of 1000 blank records first. 0 written; -1 the file was not created or
// not opened; -2 the record was not written; -3 the lock was not obtained;
// -4 the number lies outside 0 .. 99999999 (nothing created or written).
int WriteBibNumberIndex(int number, int accessionNumber);

// The record at the number's slot. 1 read; 0 the file does not exist; -1 it
// cannot be read or is too short, or the number is outside the layout.
int ReadBibNumberIndex(int number, std::int32_t& storedNumber, std::int32_t& accessionNumber);

} // namespace sx
