#pragma once
// The one price rule of the suite: purchase price from the list price and
// the discount, price with tax from the purchase price and the tax rate.
// Each product is formed in double and stored in a 32-bit float before it is
// truncated or rounded half up, so results above 262,144 yen come out as the
// libraries' ledgers have always shown them (541,801 at 51 % rounded: 265,483).
#include <cstdint>
#include "platform/UnicodeString.h"

namespace sx {

// Discount methods (item index of "0:税と一括計算", "1:切り捨て", "2:四捨五入").
// Any index but 1 (none chosen, -1, included) rounds half up.
enum DiscountMethod : int { kDiscountWithTax = 0, kDiscountTruncate = 1, kDiscountRound = 2 };
// Tax methods (item index of "0:切り捨て", "1:四捨五入"). Any index but 0 rounds half up.
enum TaxMethod : int { kTaxTruncate = 0, kTaxRound = 1 };

// Where the price with tax starts for discount method 0: the desk forms it
// from the discounted amount before rounding (one rounding for discount and
// tax together); the cataloguing screen forms it from the rounded purchase price.
enum class TaxBase { UnroundedForMethod0, RoundedPrice };

// price * (100 + or - rate) * 0.01, formed in double, stored as float.
float DiscountedAmount(std::int32_t price, int discountRate);
float TaxedAmount(float price, int taxRate);
// The float truncated toward zero, or (x + 0.5) truncated toward zero.
std::int32_t TruncatePrice(float amount);
std::int32_t RoundPriceHalfUp(float amount);

// The purchase price by the discount method (1 truncates, any other rounds).
std::int32_t DiscountedPrice(std::int32_t listPrice, int discountRate, int discountMethod);
// The price with tax of a purchase price by the tax method (0 truncates, any other rounds).
std::int32_t TaxedPrice(std::int32_t price, int taxRate, int taxMethod);

struct BookPrices {
    std::int32_t discounted = 0;
    std::int32_t taxed = 0;
};
// Both prices of a list price above 0. With TaxBase::UnroundedForMethod0 and
// discount method 0, the price with tax comes from the unrounded discounted
// amount; otherwise from the rounded purchase price.
BookPrices ComputeBookPrices(std::int32_t listPrice, int discountRate, int discountMethod, int taxRate, int taxMethod,
                             TaxBase base);

// A price text as typed or fetched, without its thousands separators: every
// ASCII and full-width comma and every half- and full-width blank removed
// ("1,200" and "１，２００" give "1200" and "１２００").
UnicodeString StripPriceSeparators(UnicodeStringView text);
// The whole number of a price text: separators removed, full-width digits
// read as digits, then the leading-integer rule (0 when there are no digits).
std::int32_t PriceTextNumber(UnicodeStringView text);

} // namespace sx
