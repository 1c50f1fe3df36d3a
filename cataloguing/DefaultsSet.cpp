/*
 * Moves the per-collection defaults between the cataloguing window, the stored set and one shared
 * list in memory. Storing turns the field texts into tagged lines, puts them in the list and
 * writes them; loading fills the list from the file and, depending on the kind, applies it to the
 * window line by line. The list's tag decides whether its lines may be applied without reading the
 * file again.
 */
#include "cataloguing/DefaultsSet.h"

#include <algorithm>

#include "catalogue/CatalogueFields.h"
#include "cataloguing/PickLists.h"
#include "cataloguing/PriceTax.h"
#include "common/GlobalState.h"
#include "common/UiHooks.h"

namespace sx::cataloguing {
namespace {

// An up-down's position takes the range 0 to 100, and its edit shows it.
void SetUpDown(UnicodeString& edit, int& value, int position)
{
    // The edit is written from the clamped value, so the two agree: 150 gives 100 and "100", -5
    // gives 0 and "0".
    value = std::clamp(position, 0, 100);
    edit = plat::IntToStr(value);
}

// A whole number as the platform's strict conversion takes it.
bool ReadWholeNumber(UnicodeStringView text, int& number)
{
    const UnicodeString trimmed = plat::Trim(text);
    std::size_t i = trimmed.size() > 0 && (trimmed[0] == u'-' || trimmed[0] == u'+') ? 1 : 0;
    // A sign alone fails, and at most nine digits pass, which keeps the number within a 32-bit
    // int.
    if (i >= trimmed.size() || trimmed.size() - i > 9)
        return false;
    for (; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return false;
    }
    number = plat::LeadingInt(trimmed);
    return true;
}

} // namespace

LoadedDefaults& CollectionDefaultsList()
{
    static LoadedDefaults list;
    static LoadedDefaults& registered = RegisteredGlobal(list);
    return registered;
}

std::vector<UnicodeString> DefaultSetValues(const CatalogueFields& window)
{
    // The values travel without names, so their position alone tells which field each came from; a
    // changed order here has to match the set's definition.
    return {window.Ekprice,  window.Ezprice, window.Ewari,    window.Eszei,  window.Eukey,    window.Egenbo,
            window.Etuika,   window.CBwsiki, window.CBzsiki,  window.CBmise, window.CBhimoku, window.CBsyubetu,
            window.CBsiryou, window.CBtana,  window.CBkyouka, window.CBbetu, window.CBkinka};
}

int StoreCollectionDefaults(const CatalogueFields& window)
{
    LoadedDefaults& list = CollectionDefaultsList();
    const std::vector<DefaultLine> lines =
        DefaultSetLines(CataloguingDefaultSet(), DefaultSetValues(window));
    // The list takes the new lines before the write and keeps them if it fails. The tag stays as
    // it was, since only a load sets it.
    list.lines = lines;
    const int result = StoreDefaultSet(kCataloguingDefaultSet, lines);
    ShowMessage(result == 0 ? u"個別館１ファイルを更新しました。" : u"設定を更新できませんでした！");
    return result;
}

int LoadCollectionDefaults(int kind, CatalogueFields& window, bool& autoLoad)
{
    LoadedDefaults& list = CollectionDefaultsList();
    if (kind == 0 || kind == 1) {
        // Cleared before the read, so that after a failed load kind 2 applies nothing, even though
        // the earlier lines are still in the list.
        list.tag = 0;
        std::vector<DefaultLine> lines;
        const int read = ReadDefaultSet(kCataloguingDefaultSet, CataloguingDefaultSet(), lines);
        if (read == kDefaultSetMissing) {
            autoLoad = false;
            return kDefaultsMissing;
        }
        if (read != kDefaultSetDone)
            return kDefaultsUnreadable;
        list.lines = std::move(lines);
        list.tag = 1;
        if (kind == 0)
            return kDefaultsApplied;
    }
    if (list.tag == 0)
        return kDefaultsApplied;
    return ApplyCollectionDefaults(window);
}

int ApplyCollectionDefaults(CatalogueFields& window)
{
    bool taxSet = false;
    bool shopSet = false;
    // Lines take effect in list order, so the later of two lines with the same tag wins; unknown
    // tags are passed over.
    for (const DefaultLine& line : CollectionDefaultsList().lines) {
        const UnicodeString& value = line.value;
        switch (line.tag) {
        case u'B': window.CBbetu = value; break;
        case u'E':
            SetUpDown(window.Eszei, window.taxValue, plat::LeadingInt(value));
            taxSet = true;
            break;
        case u'F': window.CBtana = value; break;
        case u'G': window.Egenbo = value; break;
        case u'M':
            window.CBmise = value;
            shopSet = true;
            break;
        case u'O': window.Etuika = value; break;
        case u'X':
            window.discountRoundingIndex = plat::LeadingInt(value);
            window.CBwsiki = value;
            break;
        case u'Y': window.CBhimoku = value; break;
        case u'Z': window.CBkyouka = value; break;
        case u'b': window.Ebunrui2 = value; break;
        case u'c': window.Ekprice = value; break;
        case u'd': window.Ezprice = value; break;
        case u'e':
            window.taxRoundingIndex = plat::LeadingInt(value);
            window.CBzsiki = value;
            break;
        case u'o': window.CBkinka = value; break;
        case u'q': window.CBsiryou = value; break;
        case u'u': window.Eukey = value; break;
        case u'w': {
            int rate = 0;
            // "12" is taken as 12 and "150" is clamped to 100, but "12.5" ends the method here.
            // Fields set by earlier lines keep their new values, and the tax fallback, shop
            // selection and price calculation are not reached.
            if (!ReadWholeNumber(value, rate)) {
                ShowMessage(u"個別館１ファイルの割引率「" + value + u"」は整数ではありません。");
                return kDefaultsBadDiscount;
            }
            SetUpDown(window.Ewari, window.discountValue, rate);
            break;
        }
        case u'y': window.CBsyubetu = value; break;
        default: break;
        }
    }
    if (!taxSet && RegisteredTaxRate() >= 0)
        SetUpDown(window.Eszei, window.taxValue, RegisteredTaxRate());
    // Waits until the loop is over, so the shop's terms come after all the lines wherever the "M"
    // line stood.
    if (shopSet) {
        int itemIndex = -1;
        SelectShopByCode(window, itemIndex);
    }
    // Last, because the lines, the tax fallback and the shop can each change what the prices are
    // worked out from.
    RecalculatePrices(window);
    return kDefaultsApplied;
}

} // namespace sx::cataloguing
