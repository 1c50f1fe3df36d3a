/*
 * Pins the price arithmetic of the catalogue. A list price, a discount percentage and a tax
 * percentage go in, and a discounted and a taxed whole price come out, each step with its own
 * rounding method. Fixed cases run through ComputeBookPrices under both tax bases, DiscountedPrice
 * is compared with plain integer arithmetic for smaller amounts, and typed price texts are turned
 * into numbers.
 */
#include "catalogue/BookPrice.h"

#include <gtest/gtest.h>

namespace {

using namespace sx;

TEST(BookPriceTest, DeskPricesOverTheThreeDiscountAndTwoTaxMethods)
{
    struct Case {
        int list, discount, discountMethod, tax, taxMethod;
        int discounted, taxed;
    };
    // Rows are picked where the methods part. 1010 less 5 % is 959.5, so truncating gives 959 and
    // rounding 960, while 999 less 5 % is 949.05 and both give 949. 105 with 10 % tax is 115.5,
    // hence 115 or 116.
    const Case cases[] = {
        // 1234 at 15 % is 1048.9; method 0 taxes the unrounded amount (1132.81...)
        {1234, 15, kDiscountWithTax, 8, kTaxTruncate, 1049, 1132},
        {1234, 15, kDiscountWithTax, 8, kTaxRound, 1049, 1133},
        {1234, 15, kDiscountTruncate, 8, kTaxTruncate, 1048, 1131},
        {1234, 15, kDiscountTruncate, 8, kTaxRound, 1048, 1132},
        {1234, 15, kDiscountRound, 8, kTaxTruncate, 1049, 1132},
        {1234, 15, kDiscountRound, 8, kTaxRound, 1049, 1133},
        {1000, 15, kDiscountRound, 10, kTaxTruncate, 850, 935},
        {105, 0, kDiscountRound, 10, kTaxTruncate, 105, 115},
        {105, 0, kDiscountRound, 10, kTaxRound, 105, 116},
        {999, 5, kDiscountTruncate, 0, kTaxTruncate, 949, 949},
        {999, 5, kDiscountRound, 0, kTaxTruncate, 949, 949},
        {1010, 5, kDiscountTruncate, 0, kTaxTruncate, 959, 959},
        {1010, 5, kDiscountRound, 0, kTaxTruncate, 960, 960},
        {1010, 5, -1, 0, -1, 960, 960}, // nothing chosen rounds both
        // single precision raises this one by a yen over integer arithmetic
        {541801, 51, kDiscountRound, 0, kTaxTruncate, 265483, 265483},
    };
    for (const Case& c : cases) {
        const BookPrices p =
            ComputeBookPrices(c.list, c.discount, c.discountMethod, c.tax, c.taxMethod, TaxBase::UnroundedForMethod0);
        EXPECT_EQ(p.discounted, c.discounted) << c.list << " " << c.discount << " " << c.discountMethod;
        EXPECT_EQ(p.taxed, c.taxed) << c.list << " " << c.discount << " " << c.discountMethod << " " << c.taxMethod;
    }
}

TEST(BookPriceTest, TheCataloguingBaseTaxesTheRoundedPriceForMethodZero)
{
    // 1048.9 rounds to 1049; 1049 * 1.08 = 1132.92
    const BookPrices p = ComputeBookPrices(1234, 15, kDiscountWithTax, 8, kTaxTruncate, TaxBase::RoundedPrice);
    EXPECT_EQ(p.discounted, 1049);
    EXPECT_EQ(p.taxed, 1132);
    EXPECT_EQ(ComputeBookPrices(1001, 15, kDiscountWithTax, 10, kTaxRound, TaxBase::RoundedPrice).taxed,
              TaxedPrice(851, 10, kTaxRound));
    // 850.85 * 1.10 = 935.935 (unrounded) against 851 * 1.10 = 936.1
    EXPECT_EQ(ComputeBookPrices(1001, 15, kDiscountWithTax, 10, kTaxTruncate, TaxBase::UnroundedForMethod0).taxed, 935);
    EXPECT_EQ(ComputeBookPrices(1001, 15, kDiscountWithTax, 10, kTaxTruncate, TaxBase::RoundedPrice).taxed, 936);
}

TEST(BookPriceTest, SmallPricesEqualIntegerArithmetic)
{
    // b is the percentage that remains, so 108 and 110 pass a negative discount and raise the
    // price. For a = 105 and b = 110 the product is 11550: truncated 115, rounded (11550 + 50) /
    // 100 = 116.
    for (int a : {1, 99, 105, 999, 1234, 9999, 123457, 262143}) {
        for (int b : {49, 85, 95, 100, 108, 110}) {
            const long long product = static_cast<long long>(a) * b;
            EXPECT_EQ(DiscountedPrice(a, 100 - b, kDiscountTruncate), product / 100) << a << " " << b;
            EXPECT_EQ(DiscountedPrice(a, 100 - b, kDiscountRound), (product + 50) / 100) << a << " " << b;
        }
    }
}

TEST(BookPriceTest, APriceTextReadsAsItsWholeNumber)
{
    // Full-width digits, commas and spaces count like the ASCII ones, and what follows the number
    // is ignored. A text without a number gives 0, the same as an empty one.
    const std::pair<const char16_t*, int> cases[] = {
        {u"1200", 1200},           {u"1,200", 1200}, {u"１，２００", 1200}, {u"1 200", 1200},   {u"１　２００円", 1200},
        {u"12,345,678", 12345678}, {u"", 0},         {u"価格不明", 0},      {u"980円+税", 980},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(PriceTextNumber(text), number) << plat::ToUtf8(text);
    // Stripping takes out commas and spaces of either width but keeps the full-width digits and
    // the yen sign as typed.
    EXPECT_EQ(StripPriceSeparators(u"１，２００ 円,"), u"１２００円");
}

} // namespace
