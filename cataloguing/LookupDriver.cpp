/*
 * Looks up a book by a typed code or a chosen candidate, letting several web services fill one
 * shared fetched record and then copying that record to the window. Both look-ups clear the old
 * state in StartLookup, read the shared record between calls to choose the next key, and end in
 * Finish, which judges success by whether the record has a title. When a code lists several
 * records the look-up stops early, and TakeNdlCandidate carries on from the slots that listing
 * left.
 */
#include "cataloguing/LookupDriver.h"

#include "catalogue/BibRecordText.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordTextHelpers.h"
#include "cataloguing/BookSymbol.h"
#include "cataloguing/DefaultsSet.h"
#include "cataloguing/FetchedFields.h"
#include "cataloguing/NdlSearch.h"
#include "cataloguing/PriceTax.h"
#include "common/GlobalState.h"
#include "common/UiHooks.h"
#include "web/CalilLookup.h"
#include "web/NiiLookup.h"
#include "web/WebBookData.h"

namespace sx::cataloguing {
namespace {

// The university catalogue's answer when its request raised an error.
constexpr int kNiiRequestError = -8;

LookupServices DefaultServices()
{
    return {[](UnicodeStringView code) { return LookupNdlBook(code); },
            [](UnicodeStringView key, bool byNumber) { return web::LookupNiiBook(key, byNumber); },
            [](UnicodeStringView isbn) { return web::LookupCalilBook(isbn); }};
}

void StartLookup(CatalogueFields& window, LookupContext& context)
{
    // An empty std::function throws when called, so the callback may be left unset.
    if (context.resetRegistrationState)
        context.resetRegistrationState();
    web::ResetWebFields();
    // From here on each way out has to switch the hourglass off: the early returns of LookupIsbn
    // do it themselves, the others through Finish.
    window.hourglassCursor = true;
}

// Steps shared by both look-ups once the services have answered.
LookupResult Finish(LookupResult result, bool ndlGaveTitle, CatalogueFields& window, LookupContext& context)
{
    window.hourglassCursor = false;
    FetchedBook& book = Fetched();
    // The national library's title is only a fallback; a Title already filled is kept.
    if (book.Title.empty() && !book.NdlTitle.empty())
        book.Title = book.NdlTitle;
    if (book.Title.empty()) {
        ShowMessage(kNotFound);
        result.outcome = LookupOutcome::NotFound;
        return result;
    }
    result.offerResearch = !ndlGaveTitle;
    window.PsaikensakuVisible = result.offerResearch;
    ShowFetchedRecord(window, context);
    result.outcome = LookupOutcome::Shown;
    return result;
}

} // namespace

LookupServices& LookupServiceCalls()
{
    static LookupServices services = DefaultServices();
    static LookupServices& registered = RegisteredGlobal(services);
    return registered;
}

LookupResult LookupIsbn(UnicodeStringView code, CatalogueFields& window, LookupContext& context)
{
    LookupResult result;
    StartLookup(window, context);
    // An empty code still clears the old state before NoCode is returned.
    if (code.empty()) {
        window.hourglassCursor = false;
        return result;
    }
    const UnicodeString normalized = NormalizeIsbn(code);
    window.Ljan = normalized;
    LookupServices& services = LookupServiceCalls();

    result.ndl = services.ndl(normalized);
    if (result.ndl == -9) {
        window.hourglassCursor = false;
        result.outcome = LookupOutcome::Candidates;
        return result;
    }
    const FetchedBook& book = Fetched();
    if (!book.JpNumber.empty()) {
        // Only a request that raised an error is tried again by the ISBN; a
        // page without a title is an answer.
        if (services.nii(book.JpNumber, true) == kNiiRequestError)
            services.nii(normalized, false);
    } else {
        services.nii(normalized, false);
    }
    // book refers to the shared record, so this test already sees a ClassNumber filled in by the
    // calls above.
    if (book.ClassNumber.empty())
        services.calil(normalized);
    return Finish(result, result.ndl == 1, window, context);
}

LookupResult TakeNdlCandidate(int slot, CatalogueFields& window, LookupContext& context)
{
    LookupResult result;
    if (slot < 0 || slot >= 5)
        return result;
    // Copied before StartLookup, so that nothing the resets do can change which page is fetched.
    const UnicodeString address = NdlCandidates().slots[static_cast<std::size_t>(slot)].url;
    StartLookup(window, context);
    result.ndl = FetchNdlBookPage(address);
    LookupServices& services = LookupServiceCalls();
    const FetchedBook& book = Fetched();
    // No typed code is passed in here, so the keys come from the record page; without JpNumber and
    // NdlIsbn no further service is asked.
    if (!book.JpNumber.empty())
        services.nii(book.JpNumber, true);
    else if (!book.NdlIsbn.empty())
        services.nii(book.NdlIsbn, false);
    if (book.ClassNumber.empty() && !book.NdlIsbn.empty())
        services.calil(book.NdlIsbn);
    return Finish(result, result.ndl == 1, window, context);
}

void ShowFetchedRecord(CatalogueFields& window, LookupContext& context)
{
    FetchedBook& book = Fetched();
    CleanFetchedFields(book);
    window.hourglassCursor = false;
    const bool forthcoming = FillScreenFromFetched(book, window) == 1;
    BuildFullRecordText(window);
    // The registered rate counts only when no defaults are loaded. A negative value means none is
    // registered, while 0 is a rate and is shown as "0".
    if (context.autoLoadDefaults) {
        LoadCollectionDefaults(2, window, context.autoLoadDefaults);
    } else if (RegisteredTaxRate() >= 0) {
        window.taxValue = RegisteredTaxRate();
        window.Eszei = plat::IntToStr(RegisteredTaxRate());
    }
    // Done after the defaults, so an Ebunrui2 already set by then is kept.
    if (!window.Ebunrui.empty() && window.Ebunrui2.empty())
        window.Ebunrui2 = window.Ebunrui;
    if (!window.EwriterY.empty())
        window.Etosyo = BuildBookSymbol(context.bookSymbolMode, window.EwriterY, window.EbookY);
    window.unsavedChanges = true;
    if (forthcoming)
        ShowMessage(kForthcomingWarning);
}

} // namespace sx::cataloguing
