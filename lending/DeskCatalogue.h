#pragma once
// The two catalogue files the desk touches for a scanned item: the holdings
// status record (is the number registered?) and the short record (title,
// classification, duplicate-copy data); and the holdings record the desk's
// registration writes. The formats belong to the catalogue store.
#include <cstdint>
#include "platform/UnicodeString.h"

namespace sx::lending {

// 1 registered (status 1, 2 or 3); 0 not (status 0 or 4, or no holdings
// file); -1 the file cannot be opened (or n outside 1..999999); -2 the record
// cannot be read; -3 it holds another accession number. Makes
// \SHELVXDAT\WZFLAG41 when missing.
int ReadHoldingsRecord(int n);

// What the desk's flow takes of the short record.
struct BookItemValues {
    UnicodeString title;     // "$T"; "書誌情報なし" when the record has none
    UnicodeString classText; // "$b"
    int copyGroup = 0;       // "$R": the five characters after the tag
    int copyNumber = 0;      // "$r": likewise
};
inline constexpr const char16_t* kNoBibliographicData = u"書誌情報なし";

// 0 read (`item` set); -1 no short record file; -2 it cannot be opened or
// the record cannot be read (`item` unchanged). Makes \SHELVXDAT\ZLDATA41 when missing.
int ReadShortBookRecord(int n, BookItemValues& item);

// The values of a registration at the desk that its holdings record holds.
struct DeskHoldingsValues {
    std::int32_t acceptDate = 0;
    std::int16_t publishYear = 0;
    std::int16_t schoolYear = 0;
    std::int16_t expenseCode = 0;
    int materialCode = 0;
    int classCode = 10;      // class group 0..9, 10 none
    UnicodeString classText; // Ebunrui: the material letter code
    UnicodeString bookSize;  // the size class
};

// 0 written; -1 a missing file cannot be created; -2 it is still missing;
// -3 it cannot be opened for update (or is short: the file error shown);
// -4 the lock was refused or the record not written whole.
int WriteHoldingsRecord(int n, const DeskHoldingsValues& values);

} // namespace sx::lending
