#pragma once
// Stores the item on the cataloguing screen under its accession number:
// bibliographic record, holdings record, holdings status record, the number
// and keyword indexes that point at them, the base record, and the
// new-arrivals and re-check lists, in this order.
#include "catalogue/CatalogueFields.h"
#include "catalogue/KeywordExtraction.h"
#include "platform/UnicodeString.h"

namespace sx {

enum RegistrationResult : int {
    kRegistered = 0,            // stored; a failure of a later list or index store was reported by it
    kRegistrationDeclined = -9, // incomplete per-collection data, and the operator said no
    kRegistrationFailed = -1,   // text under 10 characters, the bibliographic, short or status record
                                // not written (each with its message), or a number outside 1..999999
    kRegistrationTooLong = -4,  // a record text does not fit its record (nothing written)
};

inline constexpr const char16_t* kIncompleteQuestion = u"個別館データに未入力があります！　このまま登録しますか?";
inline constexpr const char16_t* kIncompleteCaption = u"登録の確認";
inline constexpr const char16_t* kBibRecordFailedMessage = u"書誌データを記録できませんでした！";
inline constexpr const char16_t* kShortRecordFailedMessage = u"個別館データを記録できませんでした！";
inline constexpr const char16_t* kStatusRecordFailedMessage = u"蔵書エントリーデータを記録できませんでした！";

// `foundIsbn`: the ISBN the web look-up found for the item, the first choice
// for the re-check line's key.
int RegisterCatalogueItem(int n, int keep, CatalogueFields& window, UnicodeStringView foundIsbn = {});

// 0 the per-collection part, 1 the bibliographic part, 3 both, 2 both and the
// accession-number and JAN fields.
void ClearEntryScreen(int kind, CatalogueFields& window);

// What the keyword builder reads of the window once both record texts are built.
KeywordSources KeywordSourcesOf(const CatalogueFields& window);

// The message shown when a record text does not fit its record.
UnicodeString TextTooLongMessage(int fullUnits, int shortUnits);

} // namespace sx
