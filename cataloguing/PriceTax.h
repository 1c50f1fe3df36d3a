#pragma once
// The purchase block of the per-collection page: purchase price and price
// with tax from the list price, the discount and the tax by the suite's one
// price rule, and the tax rate the library registers in SZEI.txt.
#include "platform/UnicodeString.h"

namespace sx {
struct CatalogueFields;
}

namespace sx::cataloguing {

inline constexpr const char16_t* kTaxRatePath = u"\\SHELVXGYO\\SXI\\SZEI.txt";

// Recomputes Ekprice and Ezprice from Eteika: an empty list price empties
// both; 0 or less is copied into both. The screen's rates and rounding
// indexes go into the price terms first.
void RecalculatePrices(CatalogueFields& window);
// Recomputes Ezprice from Ekprice ("0" for 0 or less).
void RecalculateTaxedPrice(CatalogueFields& window);
// Copies the discount and tax texts and the two rounding indexes into the price terms.
void CopyPriceTerms(CatalogueFields& window);

// The registered rate for the life of the window; -1 when none.
int& RegisteredTaxRate();

// Reads SZEI.txt: the integer value of its first line, or -1 when the file is
// missing, empty or cannot be read. Sets RegisteredTaxRate.
int ReadRegisteredTaxRate();

// Writes SZEI.txt anew with the one line `rateText`; on success the
// registered rate becomes its integer value and 0 comes back, else the
// errno of the failed write and the registered rate stays as it was.
int WriteRegisteredTaxRate(UnicodeStringView rateText);

inline constexpr const char16_t* kTaxRateSaved = u"消費税率を保存しました。";
inline constexpr const char16_t* kTaxRateNotSaved = u"消費税率を保存できませんでした！";

} // namespace sx::cataloguing
