#pragma once
// The kiosk's reading of the two text records of a book and the field sets
// its screens show of them. The kiosk only reads the record files.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

// The parsers' limits: a longer text counts as holding no field.
inline constexpr std::size_t kFullRecordTextLimit = 2046;
inline constexpr std::size_t kShortRecordTextLimit = 511;

// The texts of the last records read (the main window's Mbsyosi, Mlsyosi);
// a read that does not return 1 leaves its text as it was.
struct CurrentRecords {
    UnicodeString fullText;
    UnicodeString shortText;
};

// 1 read; 0 no file (also for a number outside 1..999999: an index line holds
// the number mod 1000000); -1 cannot be opened; -2 not read whole; -5 the
// record's head names another number.
int ReadBookMasterRecord(int n, CurrentRecords& records);
int ReadShortBookRecord(int n, CurrentRecords& records);

// One tagged element ",$" + tag + value of a record text.
struct RecordField {
    char16_t tag = 0;
    UnicodeString value;
};
// The fields of a text. `limit`: longer texts hold none. `keepUnclosedLast`:
// the full-record parsers take a last field that no comma closes, the
// short-record parsers drop it. False when the text holds no ",$".
bool SplitRecordFields(UnicodeStringView text, std::size_t limit, bool keepUnclosedLast,
                       std::vector<RecordField>& fields);

// What the detail dialog and My Page show of a full record.
struct BookDetailFields {
    UnicodeString EbookN, EbookY, Ebook2N, Ebook2Y;
    UnicodeString EsrN, EsrY;
    UnicodeString EwriterN, EwriterY, Ewriter2N, Ewriter2Y;
    UnicodeString Mtyosya, EpubN, EpubY, Ebunrui, Eteika, Epage, Eisbn, Ehanb;
    UnicodeString EkenmeiN, EkenmeiY, Ezenkoku, EsyosiID, Mtyuuki, Mnaiyou, Msyuuroku;
    // The first title (mark 1): the current title and My Page's Ltitle2.
    UnicodeString currentTitle;
    // My Page's Ltyosya: the first author.
    UnicodeString firstAuthor;
};
// 0; -1 when the text holds no field (the fields stay empty).
int ParseBookRecordFields(UnicodeStringView fullText, BookDetailFields& out);

// What the detail dialog shows of a short record, and its title (LtitleN).
struct ShortRecordFields {
    UnicodeString CBbetu, CBtana, CBkinka, CBmise, Ekprice, Eszei, Ezprice, Egenbo, Ewari;
    UnicodeString Ebunrui2, CBsyubetu, Etosyo, CBhimoku, CBsiryou, Eukey, CBkyouka;
    UnicodeString CBhukuref, CBhukuhon, CBweb;
    UnicodeString LtitleN;
};
enum ShortParseMode : int { kShortAllFields = 0, kShortTitleOnly = 1, kShortAllFromSearch = 9 };
// Title mode: 1 when a title field was read, else 0. Modes 0 and 9: 0.
// -1 when the text holds no field. Commas of values become ":".
int ParseShortRecordFields(UnicodeStringView shortText, int mode, ShortRecordFields& out);

// One row of the hit-list grid: columns 2..7.
struct HitRow {
    UnicodeString title, series, author, classNumber, publicationYear, acceptanceDate;
};
// Source 0 (full record): 0 a title was read, -2 none, -1 no field.
// Source 1 (short record): 0 (the acceptance date), -1 no field.
int FillHitRow(int source, UnicodeStringView text, HitRow& row);

// The class field of a full record; `classText` keeps its value without one.
int ReadRecordClass(UnicodeStringView fullText, UnicodeString& classText);

struct ShortRecordCodes {
    UnicodeString specialShelf; // B
    UnicodeString classCode;    // b
    UnicodeString materialKind; // q
};
int ReadShortRecordCodes(UnicodeStringView shortText, ShortRecordCodes& codes);

UnicodeString ReplaceCommasWithSlashes(UnicodeStringView text);

} // namespace sx::kiosk
