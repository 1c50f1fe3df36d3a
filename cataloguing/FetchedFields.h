#pragma once
// The cleanup of the look-up's fetched record before it is shown, and the
// fill of the cataloguing window from it. The fetched record is the web
// look-ups' one book record (sx::web::WebData()); its fields named Ndl* serve
// only as fallbacks.
#include "web/WebBookData.h"
#include "platform/UnicodeString.h"

namespace sx {
struct CatalogueFields;
}

namespace sx::cataloguing {

using FetchedBook = web::WebBookData;

// The one fetched record of the window (the web look-ups' record).
FetchedBook& Fetched();

// The web look-ups' tag cleanup, with "&amp;" becoming "＆" at the end.
UnicodeString StripHtmlTags(UnicodeStringView text);
// The list cleanup ("<li>" to "／"), with "&amp;" becoming "＆" at the end.
UnicodeString CleanListMarkup(UnicodeStringView text);

// Full-width digits, letters and the signs ．！＃＄％＆？＝／＊－＋ become
// half-width; a half-width comma becomes "，" and a half-width blank "　", so
// that no half-width comma enters a field. Other characters stay.
UnicodeString NarrowFetchedText(UnicodeStringView text);

// The NDL subjects 1-4 joined with "--", split at "--", commas and blanks,
// sorted, repeats dropped, each followed by "／"; "" when none.
UnicodeString JoinNdlSubjects(const FetchedBook& book);

// Normalises the fetched record in place (narrowing, pages, price, size,
// author separators, and the length rules of the notes and contents).
void CleanFetchedFields(FetchedBook& book);

// The reference memo: class keywords, place, NS-MARC number, NDLC, audience,
// material kind, language and original language, each with its label.
UnicodeString BuildReferenceText(const FetchedBook& book);

// Writes the record into the window's fields after the author roles and the
// NDL fallbacks are applied (these change the record too). Fields that no
// service fills empty their controls. 1 when the record is forthcoming (the
// caller warns after the fill), else 0.
int FillScreenFromFetched(FetchedBook& book, CatalogueFields& window);

inline constexpr const char16_t* kForthcomingWarning =
    u"この資料は「近刊図書」の為、NDLの書誌情報は不十分です。\n後日、再検索して書誌データを修正して下さい。";

} // namespace sx::cataloguing
