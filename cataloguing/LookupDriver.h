#pragma once
// The ISBN look-up of a new book: the national library first (with the
// candidate choice when it lists several records), then the university
// catalogue and, while no classification is known, the holdings service;
// then the fetched record is cleaned and shown with the per-collection
// defaults and the book symbol.
#include <functional>
#include "platform/UnicodeString.h"

namespace sx {
struct CatalogueFields;
}

namespace sx::cataloguing {

// The services the look-up asks, replaceable so that a test can make one
// raise its error result; by default the web look-ups.
struct LookupServices {
    std::function<int(UnicodeStringView code)> ndl;
    std::function<int(UnicodeStringView key, bool byNumber)> nii;
    std::function<int(UnicodeStringView isbn)> calil;
};
LookupServices& LookupServiceCalls();

// What the window supplies for one look-up.
struct LookupContext {
    bool autoLoadDefaults = false; // 自動ﾛｰﾄﾞ
    int bookSymbolMode = 0;        // CBtosyoauto's item index
    // Empties the registration state of the window (the fetched record is
    // emptied by the look-up itself).
    std::function<void()> resetRegistrationState;
};

enum class LookupOutcome {
    NoCode,     // nothing to look up: the focus goes to the title
    Candidates, // the candidate panel is open; the choice goes on there
    NotFound,   // "検索できませんでした！" was shown; the screen is unchanged
    Shown,      // the record fills the screen
};

struct LookupResult {
    LookupOutcome outcome = LookupOutcome::NoCode;
    int ndl = 0;                // the national library's answer
    bool offerResearch = false; // Psaikensaku: the national library gave no titled record
};

// The look-up of `code` (the text of Ejan or Eisbn).
LookupResult LookupIsbn(UnicodeStringView code, CatalogueFields& window, LookupContext& context);

// "この書誌を利用" of candidate slot `slot` (0 to 4).
LookupResult TakeNdlCandidate(int slot, CatalogueFields& window, LookupContext& context);

// Cleans the fetched record and shows it: fill, record text, defaults or
// the registered tax rate, second class, book symbol; warns of a record in
// preparation.
void ShowFetchedRecord(CatalogueFields& window, LookupContext& context);

inline constexpr const char16_t* kNotFound = u"検索できませんでした！";

} // namespace sx::cataloguing
