#pragma once
// The per-collection default set 1 of the cataloguing window: "記憶" stores
// the per-collection fields into 個別館1.csv, "呼出" and the automatic load
// read it into the hidden list LBkobetu1 and apply it to the fields.
#include <vector>
#include "catalogue/CollectionDefaults.h"
#include "platform/UnicodeString.h"

namespace sx {
struct CatalogueFields;
}

namespace sx::cataloguing {

inline constexpr int kCataloguingDefaultSet = 1;

// LBkobetu1: the lines loaded and its tag (1 while it holds a loaded file).
struct LoadedDefaults {
    std::vector<DefaultLine> lines;
    int tag = 0;
};
LoadedDefaults& CollectionDefaultsList();

// The texts of the 17 fields in the order they are stored.
std::vector<UnicodeString> DefaultSetValues(const CatalogueFields& window);

// Stores the fields as set 1, keeping the lines of tags it does not write.
// Shows "個別館１ファイルを更新しました。" after a successful write, else
// "設定を更新できませんでした！". The store's result (0 written).
int StoreCollectionDefaults(const CatalogueFields& window);

enum DefaultsLoadResult : int {
    kDefaultsApplied = 0,
    kDefaultsMissing = -1,     // no file: the automatic load is switched off
    kDefaultsUnreadable = -2,  // the file could not be read (its error shown)
    kDefaultsBadDiscount = -3, // a "w" value that is no whole number (message shown); later lines not applied
};

// Kind 0 loads the file into the list only, 1 loads and applies, 2 applies
// what the list holds (nothing when it holds no loaded file). `autoLoad` is
// switched off when the file is missing.
int LoadCollectionDefaults(int kind, CatalogueFields& window, bool& autoLoad);

// Applies the list's lines to the fields, then the registered tax rate when
// no tax line was applied, the shop's terms when a shop line was, and the
// prices. 0 or kDefaultsBadDiscount.
int ApplyCollectionDefaults(CatalogueFields& window);

} // namespace sx::cataloguing
