/*
 * Fills the window's pick lists from comma-separated master files and turns a code typed into a
 * field into its full list entry. Loading puts the built-in entries first, and the functions that
 * select by number take the code as the row's position instead of searching for it. Shops carry
 * more: their discount and rounding terms go into a shared table by code, and choosing a shop
 * applies them and recalculates the prices. After an external editor has run, the list it belongs
 * to is loaded again.
 */
#include "cataloguing/PickLists.h"

#include "catalogue/CatalogueFields.h"
#include "cataloguing/PriceTax.h"
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/MasterListFiles.h"
#include "common/ProgramStart.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::cataloguing {
namespace {

// 0 with the file's lines, -1 missing or unreadable, -2 no lines.
int ReadListFile(const char16_t* path, plat::TStringList& lines)
{
    if (!plat::FileExists(path) || lines.LoadFromFile(path) != 0)
        return -1;
    return lines.Count() == 0 ? -2 : 0;
}

// A row for code n is row n; -1 when the typed code has no row.
int RowOfCode(const std::vector<UnicodeString>& items, UnicodeStringView text)
{
    const int code = plat::LeadingInt(text);
    return code < 0 || code >= static_cast<int>(items.size()) ? -1 : code;
}

// Returns 0 when a row was taken, 1 for code 0 and -1 for a code without a row. Only a taken row
// rewrites the text, so "2" becomes the whole of items[2]; code 0 sets itemIndex to -1 and leaves
// the text, and a failure changes nothing.
int SelectCodedRow(std::vector<UnicodeString>& items, UnicodeString& text, int& itemIndex)
{
    const int code = plat::LeadingInt(text);
    if (code == 0) {
        itemIndex = -1;
        return 1;
    }
    const int row = RowOfCode(items, text);
    if (row < 0)
        return -1;
    itemIndex = row;
    text = items[static_cast<std::size_t>(row)];
    return 0;
}

// A row's position is its kind number, which CodeListOf, LoadCodeList and reloadKind use, so the
// rows must keep their order. Subjects have two built-in entries, which SelectSubjectByPrefix
// expects as rows 0 and 1.
const CodeList kLists[] = {
    {kShopListPath, &CatalogueFields::CBmiseItems, &CatalogueFields::CBmise, {u"0:書店未設定"}},
    {kReceivingListPath, &CatalogueFields::CBsyubetuItems, &CatalogueFields::CBsyubetu, {u"0:未設定"}},
    {kExpenseListPath, &CatalogueFields::CBhimokuItems, &CatalogueFields::CBhimoku, {u"0:未設定"}},
    {kSpecialShelfListPath, &CatalogueFields::CBbetuItems, &CatalogueFields::CBbetu, {u"0:未設定"}},
    {kShelfListPath, &CatalogueFields::CBtanaItems, &CatalogueFields::CBtana, {u"0:未設定"}},
    {kSubjectListPath,
     &CatalogueFields::CBkyoukaItems,
     &CatalogueFields::CBkyouka,
     {u"0a:図書館・開架", u"0b:図書館・閉架"}},
    {kMaterialListPath, &CatalogueFields::CBsiryouItems, &CatalogueFields::CBsiryou, {u"0:未設定"}},
};

} // namespace

ShopTermsTable& ShopTerms()
{
    static ShopTermsTable table;
    static ShopTermsTable& registered = RegisteredGlobal(table);
    return registered;
}

const CodeList& CodeListOf(int kind)
{
    return kLists[kind >= 0 && kind <= 6 ? kind : 0];
}

int LoadShopList(CatalogueFields& window)
{
    std::vector<UnicodeString>& items = window.CBmiseItems;
    // Set before the file is read, so a missing file still leaves the entry for code 0.
    items.assign({u"0:書店未設定"});
    plat::TStringList lines;
    if (const int result = ReadListFile(kShopListPath, lines); result != 0)
        return result;
    ShopTermsTable& terms = ShopTerms();
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < 5)
            continue;
        // The entry is listed even when its code lies outside the terms table. "3,ABC,10,1,0"
        // gives the entry "3:ABC" and, if the table reaches that far, rate 10, discount rounding 1
        // and tax rounding 0 at index 3.
        items.push_back(fields[0] + u":" + fields[1]);
        const int code = plat::LeadingInt(fields[0]);
        if (code < 0 || code >= ShopTermsTable::kCodes)
            continue;
        const auto at = static_cast<std::size_t>(code);
        terms.discountRate[at] = fields[2].empty() ? 0 : plat::LeadingInt(fields[2]);
        terms.discountRounding[at] = fields[3].empty() ? 0 : plat::LeadingInt(fields[3]);
        terms.taxRounding[at] = fields[4].empty() ? 0 : plat::LeadingInt(fields[4]);
    }
    return 0;
}

int LoadCodeList(int kind, CatalogueFields& window)
{
    // Kind 0 is refused here because shop lines have further columns, which LoadShopList reads.
    if (kind < 1 || kind > 6)
        return -1;
    const CodeList& list = kLists[kind];
    std::vector<UnicodeString>& items = window.*list.items;
    items.assign(list.builtIn.begin(), list.builtIn.end());
    plat::TStringList lines;
    if (const int result = ReadListFile(list.path, lines); result != 0)
        return result;
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() >= 2)
            items.push_back(fields[0] + u":" + fields[1]);
    }
    return 0;
}

int SelectKindByCode(CatalogueFields& window, int& itemIndex)
{
    return SelectCodedRow(window.CBsyubetuItems, window.CBsyubetu, itemIndex);
}

int SelectExpenseItemByCode(CatalogueFields& window, int& itemIndex)
{
    return SelectCodedRow(window.CBhimokuItems, window.CBhimoku, itemIndex);
}

int SelectSeparateShelfByCode(CatalogueFields& window, int& itemIndex)
{
    // Unlike in SelectCodedRow, code 0 empties the text and counts as success.
    if (plat::LeadingInt(window.CBbetu) == 0) {
        itemIndex = -1;
        window.CBbetu.clear();
        return 0;
    }
    const int row = RowOfCode(window.CBbetuItems, window.CBbetu);
    if (row < 0)
        return -1;
    itemIndex = row;
    window.CBbetu = window.CBbetuItems[static_cast<std::size_t>(row)];
    return 0;
}

int SelectShopByCode(CatalogueFields& window, int& itemIndex)
{
    const int code = plat::LeadingInt(window.CBmise);
    // Without a shop the discount becomes 0, both as text and as number, while the rounding
    // choices stay as they are.
    if (code == 0) {
        itemIndex = -1;
        window.CBmise.clear();
        window.Ewari = u"0";
        window.discountValue = 0;
    } else {
        const int row = RowOfCode(window.CBmiseItems, window.CBmise);
        if (row < 0)
            return -1;
        itemIndex = row;
        window.CBmise = window.CBmiseItems[static_cast<std::size_t>(row)];
        // A code beyond the terms table has no terms: it counts as all 0.
        const ShopTermsTable& terms = ShopTerms();
        const bool known = code < ShopTermsTable::kCodes;
        const auto at = static_cast<std::size_t>(known ? code : 0);
        const int rate = known ? terms.discountRate[at] : 0;
        const int discountRounding = known ? terms.discountRounding[at] : 0;
        const int taxRounding = known ? terms.taxRounding[at] : 0;
        window.discountValue = rate;
        window.Ewari = plat::IntToStr(rate);
        window.discountRoundingIndex = discountRounding;
        window.taxRoundingIndex = taxRounding;
        // An index without an entry shows an empty text, though the index itself remains set in
        // the window.
        const auto pick = [](const std::vector<UnicodeString>& items, int index) {
            return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                        : UnicodeString();
        };
        window.CBwsiki = pick(window.CBwsikiItems, discountRounding);
        window.CBzsiki = pick(window.CBzsikiItems, taxRounding);
    }
    // Runs last so that it works with the new discount and rounding. A code without a row has
    // returned earlier, with nothing changed.
    RecalculatePrices(window);
    return 0;
}

// Goes by the first two characters because both entries begin with 0, so the number alone could
// not tell them apart. Returns the row, or -1 for other text or a list not yet loaded.
int SelectSubjectByPrefix(CatalogueFields& window)
{
    const std::vector<UnicodeString>& items = window.CBkyoukaItems;
    int row = -1;
    if (plat::StartsWith(window.CBkyouka, u"0a"))
        row = 0;
    else if (plat::StartsWith(window.CBkyouka, u"0b"))
        row = 1;
    if (row < 0 || row >= static_cast<int>(items.size()))
        return -1;
    window.CBkyouka = items[static_cast<std::size_t>(row)];
    return row;
}

// The last value of each entry is the kind to load again, the same number as its row in kLists.
const std::vector<ListEditorCall>& ListEditorCalls()
{
    static const std::vector<ListEditorCall> calls = {
        {u"Bmise", u"110", u"18 1", 0},   {u"Bsyubetu", u"111", u"18 2", 1}, {u"Bhimoku", u"112", u"18 3", 2},
        {u"Bbetu", u"113", u"18 4", 3},   {u"Btana", u"114", u"18 5", 4},    {u"Bkyouka", u"115", u"18 6", 5},
        {u"Bsiryou", u"121", u"18 8", 6},
    };
    return calls;
}

int CallListEditor(const ListEditorCall& call, CatalogueFields& window)
{
    // The line names the editor's argument too, so the log tells which list was edited.
    WriteLogLine(2, call.place, u"201", u"Shelvixメニューコール", u"sx41kobetuenv.exe " + UnicodeString(call.argument));
    // Waits for the editor, so that the loading below reads the file as the editor left it. The
    // list is loaded whatever the result, and the caller gets the result of the call, not that of
    // the loading.
    const int result = MenuCall(u"sx41kobetuenv.exe", call.argument, plat::StartMode::Wait, CallLog{});
    if (call.reloadKind == 0)
        LoadShopList(window);
    else
        LoadCodeList(call.reloadKind, window);
    return result;
}

} // namespace sx::cataloguing
