#pragma once
// The full record text: ",$v" + number, ",$U1"/",$U2", then ",$" + tag + value
// for each non-empty bibliographic field in a fixed order, closed by ",$$".
#include <functional>
#include "platform/UnicodeString.h"

namespace sx {

struct CatalogueFields;

// Units above which the builder reports an overflow to the operator.
inline constexpr int kFullTextOverflowUnits = 4000;

// Builds the text from the window's bibliographic fields, writes each
// normalised value back into its field, keeps window.bib, and puts the text
// into window.fullRecordText and Mbsyosi with its sizes (Lkihonsize, Lkihonsize2).
void BuildFullRecordText(CatalogueFields& window);

// The class keywords of a related-items value (the keyword extraction's
// AddClassWordKeywords); the record text does not link the extraction itself.
using ClassWordKeywordsFn = std::function<UnicodeString(UnicodeStringView)>;

// Splits Mbsyosi into the (empty) bibliographic fields. The related field's
// keyword value becomes classWordKeywords(value), or empty when none is given.
void ShowFullRecord(CatalogueFields& window, const ClassWordKeywordsFn& classWordKeywords = {});

// The class group of a class number as the full record builder derives it:
// "E"/"C" 7, "K" 10, else (leading number) div 100 (0 without a digit).
int FullRecordClassGroup(UnicodeStringView classText);

// Where the class group rules differ: the full record counts any "K" text as
// 10; the desk's lending statistics read "K913.6" as 913.6 (group 9) and a
// lone "K" by its number (0).
// The kiosk's lending takes the first character: a digit its value, "E" 7, anything else 10.
// The statistics' re-check of a recorded group takes a leading digit's value
// and counts anything else but "E"/"C" as 10.
enum class ClassGroupRule { FullRecord, Desk, Kiosk, Recheck };
// Empty 10; "E"/"C" 7; "K" by the rule; else (leading digits) div 100, 0 without a digit;
// Recheck: a leading digit's value, else 10.
int ClassGroupOf(UnicodeStringView classText, ClassGroupRule rule);

} // namespace sx
