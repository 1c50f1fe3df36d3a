/*
 * Tests the price arithmetic of the cataloguing form and the file that holds the registered tax
 * rate. Prices go from the list price through the discount to the purchase price, then through the
 * tax to the taxed price, with a rounding choice at either step. Fields hold text, so blank,
 * negative and non-numeric input is covered too. The rate tests check the stored bytes as well as
 * the rate the program then reports.
 */
#include <gtest/gtest.h>

#include "catalogue/CatalogueFields.h"
#include "cataloguing/PriceTax.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::cataloguing;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

class PriceTaxTest : public sx::testing::ProgramFixture {};

TEST_F(PriceTaxTest, PricesFollowListPriceDiscountAndTax)
{
    struct Case {
        const char16_t* listPrice;
        const char16_t* discount;
        int discountRounding;
        const char16_t* tax;
        int taxRounding;
        const char* purchase;
        const char* taxed;
    };
    // 105 with 10 % tax is 115.5: tax rounding 0 gives 115 and 1 gives 116. 1010 less 5 % is
    // 959.5: discount rounding 1 gives 959, while 0 and no choice (-1) give 960. A blank list
    // price blanks both results, and -50 passes through without discount or tax.
    const Case cases[] = {
        {u"1000", u"15", 2, u"10", 0, "850", "935"},
        {u"105", u"0", 0, u"10", 0, "105", "115"},
        {u"105", u"0", 0, u"10", 1, "105", "116"},
        {u"999", u"5", 1, u"0", 0, "949", "949"},
        {u"999", u"5", 2, u"0", 0, "949", "949"},
        {u"1010", u"5", 1, u"0", 0, "959", "959"},
        {u"1010", u"5", 0, u"0", 0, "960", "960"},
        {u"1010", u"5", -1, u"0", -1, "960", "960"},
        {u"541801", u"51", 2, u"0", 0, "265483", "265483"}, // single precision raises it by one yen
        {u"", u"10", 0, u"10", 0, "", ""},
        {u"0", u"10", 0, u"10", 0, "0", "0"},
        {u"-50", u"10", 0, u"10", 0, "-50", "-50"},
        {u"abc", u"10", 0, u"10", 0, "0", "0"},
    };
    for (const Case& c : cases) {
        sx::CatalogueFields w;
        w.Eteika = c.listPrice;
        w.Ewari = c.discount;
        w.Eszei = c.tax;
        w.discountRoundingIndex = c.discountRounding;
        w.taxRoundingIndex = c.taxRounding;
        RecalculatePrices(w);
        EXPECT_EQ(U8(w.Ekprice), c.purchase) << U8(c.listPrice) << " " << U8(c.discount);
        EXPECT_EQ(U8(w.Ezprice), c.taxed) << U8(c.listPrice) << " " << U8(c.discount);
    }
}

TEST_F(PriceTaxTest, TaxedPriceFromThePurchasePrice)
{
    sx::CatalogueFields w;
    w.Eszei = u"10";
    w.taxRoundingIndex = 1;
    // Only a positive purchase price is taxed here; zero, a negative or text gives "0", whereas
    // RecalculatePrices carries -50 through.
    for (auto [purchase, taxed] : {std::pair{u"105", "116"}, {u"0", "0"}, {u"-3", "0"}, {u"x", "0"}}) {
        w.Ekprice = purchase;
        RecalculateTaxedPrice(w);
        EXPECT_EQ(U8(w.Ezprice), taxed) << U8(purchase);
    }
}

TEST_F(PriceTaxTest, KeysLagOneBehindUntilEnter)
{
    // The key handlers read the field before the pressed key takes effect.
    sx::CatalogueFields w;
    w.Eteika = u"1000";
    w.Ewari = u"";
    // An empty discount counts as 0 %.
    RecalculatePrices(w); // "1" pressed: the text is still empty
    EXPECT_EQ(U8(w.Ekprice), "1000");
    w.Ewari = u"1";
    RecalculatePrices(w); // "0" pressed: the text is "1"
    EXPECT_EQ(U8(w.Ekprice), "990");
    w.Ewari = u"10";
    RecalculatePrices(w); // Enter
    EXPECT_EQ(U8(w.Ekprice), "900");
}

TEST_F(PriceTaxTest, RegisteredRateIsReadAndWritten)
{
    EXPECT_EQ(ReadRegisteredTaxRate(), -1); // missing
    ASSERT_EQ(plat::WriteWholeFile(kTaxRatePath, ""), 0);
    EXPECT_EQ(ReadRegisteredTaxRate(), -1); // empty
    ASSERT_EQ(plat::WriteWholeFile(kTaxRatePath, "8%\r\n10\r\n"), 0);
    // Only the first line counts, and its leading number is taken, so "8%" reads as 8.
    EXPECT_EQ(ReadRegisteredTaxRate(), 8);
    EXPECT_EQ(RegisteredTaxRate(), 8);

    EXPECT_EQ(WriteRegisteredTaxRate(u"10"), 0);
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(kTaxRatePath, bytes), 0);
    // The write replaces the whole file, so the old second line is gone.
    EXPECT_EQ(bytes, "10\r\n");
    EXPECT_EQ(RegisteredTaxRate(), 10);
}

TEST_F(PriceTaxTest, FailedWriteKeepsTheRegisteredRate)
{
    ASSERT_EQ(WriteRegisteredTaxRate(u"8"), 0);
    plat::InjectWriteFault(1);
    // A failed write must leave the old rate both in the file and in what the program reports, so
    // that the two never disagree.
    EXPECT_NE(WriteRegisteredTaxRate(u"10"), 0);
    plat::ClearFaults();
    EXPECT_EQ(RegisteredTaxRate(), 8);
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(kTaxRatePath, bytes), 0);
    EXPECT_EQ(bytes, "8\r\n");
}

} // namespace
