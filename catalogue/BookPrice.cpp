/*
 * Works out purchase price and price with tax from a list price, and reads price texts as numbers.
 * Amounts are formed unrounded first, then truncated or rounded by the chosen method; nothing is
 * kept between calls.
 */
#include "catalogue/BookPrice.h"

namespace sx {

float DiscountedAmount(std::int32_t price, int discountRate)
{
    // Converting price to double first keeps the product out of 32-bit integers, which 30,000,000
    // * 90 would overflow.
    return static_cast<float>(static_cast<double>(price) * (100 - discountRate) * 0.01);
}

float TaxedAmount(float price, int taxRate)
{
    return static_cast<float>(static_cast<double>(price) * (100 + taxRate) * 0.01);
}

std::int32_t TruncatePrice(float amount)
{
    return static_cast<std::int32_t>(amount);
}

std::int32_t RoundPriceHalfUp(float amount)
{
    return static_cast<std::int32_t>(static_cast<float>(static_cast<double>(amount) + 0.5));
}

std::int32_t DiscountedPrice(std::int32_t listPrice, int discountRate, int discountMethod)
{
    const float x = DiscountedAmount(listPrice, discountRate);
    return discountMethod == kDiscountTruncate ? TruncatePrice(x) : RoundPriceHalfUp(x);
}

std::int32_t TaxedPrice(std::int32_t price, int taxRate, int taxMethod)
{
    const float y = TaxedAmount(static_cast<float>(price), taxRate);
    return taxMethod == kTaxTruncate ? TruncatePrice(y) : RoundPriceHalfUp(y);
}

BookPrices ComputeBookPrices(std::int32_t listPrice, int discountRate, int discountMethod, int taxRate, int taxMethod,
                             TaxBase base)
{
    BookPrices prices;
    prices.discounted = DiscountedPrice(listPrice, discountRate, discountMethod);
    // At 99 yen, 10 % discount and 10 % tax, truncated, this path takes 89.1 to 98.01 and gives
    // 98. The other starts from 89, reaches 97.9 and gives 97.
    if (base == TaxBase::UnroundedForMethod0 && discountMethod == kDiscountWithTax) {
        const float y = TaxedAmount(DiscountedAmount(listPrice, discountRate), taxRate);
        prices.taxed = taxMethod == kTaxTruncate ? TruncatePrice(y) : RoundPriceHalfUp(y);
    } else {
        prices.taxed = TaxedPrice(prices.discounted, taxRate, taxMethod);
    }
    return prices;
}

UnicodeString StripPriceSeparators(UnicodeStringView text)
{
    UnicodeString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u',' || c == u'，' || c == u' ' || c == u'\u3000')
            continue;
        out += c;
    }
    return out;
}

std::int32_t PriceTextNumber(UnicodeStringView text)
{
    // Separators must go first, since a comma would end the leading integer: "1,200" would read as
    // 1.
    UnicodeString digits = StripPriceSeparators(text);
    for (char16_t& c : digits) {
        if (c >= u'０' && c <= u'９')
            c = static_cast<char16_t>(c - u'０' + u'0');
    }
    return plat::LeadingInt(digits);
}

} // namespace sx
