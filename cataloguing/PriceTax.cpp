/*
 * Turns the typed list price, discount and tax into the purchase price and the price with tax, and
 * keeps the registered tax rate in step with its file. RecalculatePrices starts from the list
 * price and overwrites both results, while RecalculateTaxedPrice takes the purchase price as it
 * stands and changes only the price with tax. Both expect the two rounding indexes to be in the
 * fields already.
 */
#include "cataloguing/PriceTax.h"

#include "catalogue/CatalogueFields.h"
#include "common/GlobalState.h"
#include "catalogue/BookPrice.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::cataloguing {

void CopyPriceTerms(CatalogueFields& window)
{
    window.discountValue = plat::LeadingInt(window.Ewari);
    window.taxValue = plat::LeadingInt(window.Eszei);
}

void RecalculatePrices(CatalogueFields& window)
{
    // This return comes before CopyPriceTerms, so an empty list price leaves the earlier price
    // terms standing.
    if (window.Eteika.empty()) {
        window.Ekprice.clear();
        window.Ezprice.clear();
        return;
    }
    const int listPrice = plat::LeadingInt(window.Eteika);
    CopyPriceTerms(window);
    if (listPrice <= 0) {
        window.Ekprice = plat::IntToStr(listPrice);
        window.Ezprice = window.Ekprice;
        return;
    }
    const BookPrices prices =
        ComputeBookPrices(listPrice, window.discountValue, window.discountRoundingIndex, window.taxValue,
                                window.taxRoundingIndex, TaxBase::RoundedPrice);
    window.Ekprice = plat::IntToStr(prices.discounted);
    window.Ezprice = plat::IntToStr(prices.taxed);
}

void RecalculateTaxedPrice(CatalogueFields& window)
{
    const int price = plat::LeadingInt(window.Ekprice);
    if (price != 0)
        CopyPriceTerms(window);
    // 0 typed by hand, or a negative price, shows 0 with tax.
    const int taxed = price > 0 ? TaxedPrice(price, window.taxValue, window.taxRoundingIndex) : 0;
    window.Ezprice = plat::IntToStr(taxed);
}

int& RegisteredTaxRate()
{
    // Both statics are set up on the first call, so later calls share one variable.
    static int rate = -1;
    static int& registered = RegisteredGlobal(rate);
    return registered;
}

int ReadRegisteredTaxRate()
{
    // Reset first, so that each early return below leaves no rate from an earlier read.
    RegisteredTaxRate() = -1;
    if (!plat::FileExists(kTaxRatePath))
        return -1;
    plat::TStringList lines;
    if (lines.LoadFromFile(kTaxRatePath) != 0 || lines.Count() == 0)
        return -1;
    RegisteredTaxRate() = plat::LeadingInt(lines[0]);
    return RegisteredTaxRate();
}

int WriteRegisteredTaxRate(UnicodeStringView rateText)
{
    plat::TStringList lines;
    lines.Add(rateText);
    const int error = lines.SaveToFile(kTaxRatePath);
    if (error == 0)
        RegisteredTaxRate() = plat::LeadingInt(rateText);
    return error;
}

} // namespace sx::cataloguing
