#pragma once
// Small text rules shared by the record-text builders and parsers, the holdings
// status writer and the re-check list. Positions in the rules count from 1;
// the code is 0-based. A blank is U+0020, a full-width blank U+3000.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include "platform/UnicodeString.h"

namespace sx {

// The number of characters of the text (0 for an empty text).
std::int32_t BlankOutSeparators(UnicodeStringView text);

// Every "_", ";" and full-width blank becomes a blank, in place.
void BlankOutMarks(UnicodeString& text);

// Mode 0: every "," then every blank removed. Any other mode, each until none
// is left: " ; " -> "；", ", " -> "；", "," -> "，", blank -> full-width blank.
UnicodeString NormalizeNameSeparators(UnicodeStringView text, std::int32_t mode);

// The first "x" becomes "X"; every "-" is removed.
UnicodeString NormalizeIsbn(UnicodeStringView text);

// Half-width ASCII letters only.
std::int32_t CountLatinLetters(UnicodeStringView text);

// The first occurrence of the first separator kind present ("‖", "／", "/",
// ",", blank) becomes "，"; one character at most.
UnicodeString JoinNameParts(UnicodeStringView text);

// By the first character of a class number: "E" 1, "K" 2, "C" 3, else 0.
std::int8_t MapMaterialCode(UnicodeStringView classText);

// Size class of a size text ("25", "21*30", "なし"): 0..5.
std::int8_t MapSizeCode(UnicodeStringView sizeText);

// Removes the first occurrence until none is left (joined pieces included);
// an empty part changes nothing.
UnicodeString RemoveAllOccurrences(UnicodeStringView text, UnicodeStringView part);

// Replaces the first occurrence, searching again from the start, until none is
// left. A `newPart` that contains `oldPart` (or an empty `oldPart`) would never
// end: it is refused and the text comes back unchanged.
UnicodeString ReplaceAllOccurrences(UnicodeStringView text, UnicodeStringView oldPart, UnicodeStringView newPart);

// Several such replacements at once, for parts that cannot overlap one another
// (tags from "<" to ">"), so the order in which their occurrences go does not
// change the result. Refused as a whole when one of them would never end.
struct TextReplacement {
    UnicodeStringView part;
    UnicodeStringView replacement;
};
UnicodeString ReplaceAllOccurrences(UnicodeStringView text, std::initializer_list<TextReplacement> replacements);

// The fields of a tagged record text: for each ",$" the tag character after
// it and the value up to the next ",$". Text before the first ",$" and a last
// segment that no ",$" follows (the closing ",$$" included) are not fields.
void ForEachTaggedField(UnicodeStringView text,
                        const std::function<void(char16_t tag, UnicodeStringView value)>& field);

// An acceptance date ("2019/03/31", "2019.3.31", "20190331"). schoolYear is
// the year, minus 1 for January to March; all members 0 when the text is not a date.
struct AcceptanceDate {
    std::int16_t schoolYear = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    bool Valid() const { return year != 0; }
    std::int32_t YyyyMmDd() const { return year * 10000 + month * 100 + day; }
};
AcceptanceDate ParseAcceptanceDate(UnicodeStringView text);

} // namespace sx
