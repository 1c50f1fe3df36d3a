#pragma once
// The master lists of the per-collection page: shop, acceptance kind,
// expense item, separate location, shelf, subject and material kind, read
// from the shared list files into the window's pick lists, selection by a
// typed code (a list's row n holds code n), and the shop's purchase terms.
#include <array>
#include <cstdint>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {
struct CatalogueFields;
}

namespace sx::cataloguing {

// Discount rate, discount rounding and tax rounding of shop codes 0 to 500.
struct ShopTermsTable {
    static constexpr int kCodes = 501;
    std::array<std::int32_t, kCodes> discountRate{};
    std::array<std::int32_t, kCodes> discountRounding{};
    std::array<std::int32_t, kCodes> taxRounding{};
};
ShopTermsTable& ShopTerms();

// 0 loaded; -1 MISE.csv missing (or unreadable); -2 it has no lines. The
// list keeps its built-in row "0:書店未設定" in every case. A line's terms are
// stored only for a code within 0 to 500; the line is listed either way.
int LoadShopList(CatalogueFields& window);

// Kinds 1 acceptance kind, 2 expense item, 3 separate location, 4 shelf,
// 5 subject, 6 material kind: 0, -1 missing, -2 empty (any other kind: -1).
int LoadCodeList(int kind, CatalogueFields& window);

// The list file of a kind (0 the shop list) and its place on the window.
struct CodeList {
    const char16_t* path; // kShopListPath, ...
    std::vector<UnicodeString> CatalogueFields::*items;
    UnicodeString CatalogueFields::*text;
    std::vector<const char16_t*> builtIn;
};
const CodeList& CodeListOf(int kind);

// Selection by the code typed (the text's integer value). `itemIndex` is the
// selected row afterwards (-1 none).
// Kind and expense item: 1 for code 0 (nothing selected), -1 out of range, else 0.
int SelectKindByCode(CatalogueFields& window, int& itemIndex);
int SelectExpenseItemByCode(CatalogueFields& window, int& itemIndex);
// Separate location: code 0 empties the text (0); -1 out of range; else 0.
int SelectSeparateShelfByCode(CatalogueFields& window, int& itemIndex);
// Shop: -1 out of range (nothing changed). Code 0 clears the shop and sets
// the discount to 0 (the rounding choices stay); any other code takes the
// shop's terms into the discount and both rounding choices. Then the prices
// are recomputed.
int SelectShopByCode(CatalogueFields& window, int& itemIndex);

// Enter in the subject list: "0a…" selects the first row, "0b…" the second;
// other texts stay as typed. The row selected, or -1.
int SelectSubjectByPrefix(CatalogueFields& window);

// The "設定" buttons: the master-list editor's argument, the log place and
// the list kind reloaded afterwards (0 the shop list), by button name.
struct ListEditorCall {
    const char16_t* button;
    const char16_t* place;
    const char16_t* argument;
    int reloadKind;
};
const std::vector<ListEditorCall>& ListEditorCalls();
// Logs the call, starts sx41kobetuenv with the argument and waits, then
// reloads the list (a failed start is reloaded all the same). The start's result.
int CallListEditor(const ListEditorCall& call, CatalogueFields& window);

} // namespace sx::cataloguing
