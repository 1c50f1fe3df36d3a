/*
 * Connects the form's controls and hooks to the look-up, pick list, price, reading and
 * classification logic. The usual path is a round trip: Pull copies the controls into the form's
 * CatalogueFields, a cataloguing function works on them, and Push writes them back to the
 * controls. Some handlers write single controls instead of pushing the whole screen.
 * InstallKztouUnits sets this up, and its handlers keep a plain pointer to the form, so the form
 * must outlive them.
 */
#include "LookupUnits.h"

#include "MainForm.h"
#include "catalogue/BibRecordText.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/Registration.h"
#include "cataloguing/BookSymbol.h"
#include "cataloguing/DefaultsSet.h"
#include "cataloguing/FetchedFields.h"
#include "cataloguing/LookupDriver.h"
#include "cataloguing/NdlSearch.h"
#include "cataloguing/PickLists.h"
#include "cataloguing/PriceTax.h"
#include "cataloguing/Readings.h"
#include "common/UiHooks.h"
#include "web/WebBookData.h"
#include "vcl/Vcl.h"

namespace cat = sx::cataloguing;

namespace {

constexpr int kBookSymbolRow = 10;

// Read from the settings table at each use, so a changed setting counts from the next symbol or
// look-up on.
int BookSymbolMode(const TMainForm& form)
{
    return plat::LeadingInt(form.Settings().table[kBookSymbolRow][1]);
}

// The fields as the logic sees them, with the rounding choices as they stand
// (-1 when none is chosen).
sx::CatalogueFields& Pull(TMainForm& form)
{
    form.FieldsFromControls();
    // This is a reference to the form's own fields, not a copy: what the logic changes here is
    // what a later Push shows.
    sx::CatalogueFields& fields = form.Fields();
    fields.discountRoundingIndex = form.CBwsiki->ItemIndex();
    fields.taxRoundingIndex = form.CBzsiki->ItemIndex();
    return fields;
}

// An index outside the list leaves the selection alone. A rounding choice of -1 taken by Pull
// therefore does not clear the combo box when Push comes back with it.
void SelectItem(vcl::TComboBox* combo, int index)
{
    if (index >= 0 && index < combo->Items().Count())
        combo->SetItemIndex(index);
}

void Push(TMainForm& form)
{
    sx::CatalogueFields& fields = form.Fields();
    // The rounding choices follow separately, as the counterpart of the two indexes that Pull
    // reads by itself.
    form.ControlsFromFields();
    SelectItem(form.CBwsiki, fields.discountRoundingIndex);
    SelectItem(form.CBzsiki, fields.taxRoundingIndex);
}

cat::LookupContext ContextOf(TMainForm& form)
{
    cat::LookupContext context;
    context.autoLoadDefaults = form.AutoLoadOn();
    context.bookSymbolMode = BookSymbolMode(form);
    return context;
}

// Works one way only: a flag that came back false unticks the box, but a true one never ticks it.
void AfterAutoLoad(TMainForm& form, bool autoLoad)
{
    if (!autoLoad && form.CBautokobetuload->Checked())
        form.CBautokobetuload->SetChecked(false);
}

void ShowCandidates(TMainForm& form)
{
    const cat::NdlCandidatePanel& panel = cat::NdlCandidates();
    // The loop runs over the panel's slots, so the form's four control arrays need at least as
    // many entries as there are slots.
    for (std::size_t i = 0; i < panel.slots.size(); ++i) {
        const cat::NdlCandidate& slot = panel.slots[i];
        form.Pndl[i]->SetVisible(slot.visible);
        form.LndlTitle[i]->SetCaption(slot.title);
        form.LndlUrl[i]->SetCaption(slot.url);
        form.LndlSid[i]->SetCaption(slot.sid);
    }
    form.Pndllist->SetVisible(panel.visible);
}

// The cursor and the candidate panel are brought up to date for every outcome. The fields go to
// the screen only when a record is shown, so after any other outcome the entry controls keep their
// contents.
void ShowResult(TMainForm& form, const cat::LookupResult& result, bool autoLoad)
{
    vcl::Screen->SetCursor(vcl::crDefault);
    ShowCandidates(form);
    if (result.outcome != cat::LookupOutcome::Shown)
        return;
    Push(form);
    AfterAutoLoad(form, autoLoad);
    form.Psaikensaku->SetVisible(result.offerResearch);
    form.Bjanenter->SetEnabled(false);
    form.Bopaccan->SetEnabled(false);
    if (form.CBmise->CanFocus())
        form.CBmise->SetFocus();
}

void IsbnLookup(TMainForm& form, int source)
{
    // Done before the swallow test, so the panel is hidden even when the call itself is swallowed.
    if (source == 1)
        form.Psaikensaku->SetVisible(false);
    // The flag works once: it cancels a single look-up and is cleared here, so the next call runs
    // normally.
    if (form.SwallowNext()) {
        form.SetSwallowNext(false);
        return;
    }
    sx::CatalogueFields& fields = Pull(form);
    const UnicodeString code = source == 0 ? form.Ejan->Text() : form.Eisbn->Text();
    form.ResetRegistrationState();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    form.Psyosi->SetEnabled(true);
    form.PCbase->SetActivePage(form.TSbasekihon);
    form.PCkobetu->SetActivePage(form.TSkobetukihon);
    cat::LookupContext context = ContextOf(form);
    const cat::LookupResult result = cat::LookupIsbn(code, fields, context);
    // ShowResult does not push the fields for these two outcomes, so the message in Ljan has to be
    // put on the screen here.
    if (result.outcome == cat::LookupOutcome::NoCode || result.outcome == cat::LookupOutcome::NotFound)
        form.Ljan->SetCaption(fields.Ljan);
    // The context's flag is passed on as it stands after the look-up, not as the check box stood
    // before it, so that AfterAutoLoad can untick the box.
    ShowResult(form, result, context.autoLoadDefaults);
}

void TakeCandidate(TMainForm& form, int slot)
{
    form.ResetRegistrationState();
    // The screen is read, cleared in the fields and written back before the second Pull. Without
    // the write-back, that Pull would read the old entries from the controls again and undo the
    // clearing.
    form.FieldsFromControls();
    sx::ClearEntryScreen(3, form.Fields());
    form.ControlsFromFields();
    sx::CatalogueFields& fields = Pull(form);
    vcl::Screen->SetCursor(vcl::crHourGlass);
    cat::LookupContext context = ContextOf(form);
    const cat::LookupResult result = cat::TakeNdlCandidate(slot, fields, context);
    vcl::Screen->SetCursor(vcl::crDefault);
    if (result.outcome != cat::LookupOutcome::Shown)
        return;
    Push(form);
    AfterAutoLoad(form, context.autoLoadDefaults);
    form.Psaikensaku->SetVisible(result.offerResearch);
    form.Bjanenter->SetEnabled(false);
    form.Bopaccan->SetEnabled(false);
}

void CancelLookup(TMainForm& form)
{
    form.SetScreenEditedFlag(true);
    if (form.AutoLoadOn()) {
        sx::CatalogueFields& fields = Pull(form);
        // This flag is local and is not handed to AfterAutoLoad, so cancelling leaves the
        // automatic loading box as it is.
        bool autoLoad = true;
        cat::LoadCollectionDefaults(2, fields, autoLoad);
        Push(form);
    } else {
        // Without automatic loading no defaults are fetched, and the tax control alone is set,
        // from the registered rate.
        form.SetTaxUpDown(cat::RegisteredTaxRate());
    }
    form.Bjanenter->SetEnabled(false);
    form.Bopaccan->SetEnabled(false);
    vcl::Screen->SetCursor(vcl::crDefault);
    // Leaving the search box for the typed entry opens the commands.
    form.OpenRegistrationCommands(form.EbookN);
}

void LoadDefaults(TMainForm& form, int kind)
{
    sx::CatalogueFields& fields = Pull(form);
    // Kind 1, which the Bkobetucall button uses, counts as automatic loading even when the box is
    // not ticked.
    bool autoLoad = form.AutoLoadOn() || kind == 1;
    cat::LoadCollectionDefaults(kind, fields, autoLoad);
    // For kind 0 the fields are not pushed, so the controls stay as they are apart from the
    // automatic loading box.
    if (kind != 0)
        Push(form);
    AfterAutoLoad(form, autoLoad);
}

void Recalculate(TMainForm& form, bool fromListPrice)
{
    sx::CatalogueFields& fields = Pull(form);
    if (fromListPrice)
        cat::RecalculatePrices(fields);
    else
        cat::RecalculateTaxedPrice(fields);
    // Only the two results are written instead of a full Push, so a recalculation from a key
    // handler does not rewrite the rest of the screen.
    form.Ekprice->SetText(fields.Ekprice);
    form.Ezprice->SetText(fields.Ezprice);
}

// Leaving a price recalculates what depends on it: Eteika renews both results, Ekprice only the
// price with tax. Leaving a rate only moves its up-down control to the typed number.
void PriceExit(TMainForm& form, vcl::TEdit* field)
{
    if (field == form.Eteika)
        Recalculate(form, true);
    else if (field == form.Ekprice)
        Recalculate(form, false);
    else if (field == form.Ewari)
        form.UDwari->SetPosition(plat::LeadingInt(form.Ewari->Text()));
    else if (field == form.Eszei)
        form.UDzei->SetPosition(plat::LeadingInt(form.Eszei->Text()));
}

void ClassExit(TMainForm& form, vcl::TEdit* field)
{
    const UnicodeString text = field->Text();
    if (text.empty())
        return;
    const cat::ClassLetter letter = cat::ClassLetterOf(text);
    // An ordinary class is copied to the other class field if that one is empty. With "913" typed
    // in Ebunrui and nothing in Ebunrui2, both then hold "913"; a filled field is never
    // overwritten on this path.
    if (letter == cat::ClassLetter::None) {
        if (field == form.Ebunrui && form.Ebunrui2->Text().empty())
            form.Ebunrui2->SetText(text);
        else if (field == form.Ebunrui2 && form.Ebunrui->Text().empty())
            form.Ebunrui->SetText(text);
        return;
    }
    vcl::TCheckBox* box = letter == cat::ClassLetter::PictureBook ? form.CBbunE : form.CBbunC;
    const cat::ClassReplacement& replacement = cat::ReplacementFor(letter);
    // A ticked box means the replacement is already agreed, so the question is asked only while it
    // is unticked. Any answer but yes empties Ebunrui, returns the focus to it and leaves the box
    // unticked, so the question comes again next time.
    if (!box->Checked()) {
        if (sx::ShowMessageBox(replacement.question, replacement.caption, plat::MB_YESNO | plat::MB_ICONQUESTION) !=
            plat::IDYES) {
            form.Ebunrui->SetText(u"");
            form.Ebunrui->SetFocus();
            return;
        }
        box->SetChecked(true); // its click puts the choice into the settings table
        // The replacement holds for this run even when the file keeps the old choice.
        if (cat::WriteCataloguingTerminalSettings(form.Settings().table) != 0)
            vcl::ShowMessage(u"端末設定の更新ができませんでした！");
    }
    // Both class fields are overwritten, whichever of them held the letter.
    form.Ebunrui->SetText(replacement.basic);
    form.Ebunrui2->SetText(replacement.collection);
}

void BookSymbol(TMainForm& form, vcl::TEdit* field)
{
    // Leaving the title reading builds the symbol by the set mode from both readings. Leaving the
    // author reading uses that reading alone, whatever the mode.
    if (field == form.EbookY)
        form.Etosyo->SetText(cat::BuildBookSymbol(BookSymbolMode(form), form.EwriterY->Text(), form.EbookY->Text()));
    else if (field == form.EwriterY)
        form.Etosyo->SetText(cat::AuthorSymbol(form.EwriterY->Text()));
}

void ReadingEnter(TMainForm& form, vcl::TEdit* field)
{
    if (!form.AutoReadingOn())
        return;
    // The caption of Lyomi is the collecting place shared with ReadingFill. It is emptied on entry
    // so that readings left from another field are not mixed in.
    form.Lyomi->SetCaption(u"");
    TMainForm* owner = &form;
    field->OnImeCommit = [owner](vcl::TObject*, const UnicodeString&, const UnicodeString& reading) {
        // Each commit is appended, so a name entered in several compositions gives one joined
        // reading. The switch is tested again because it may be turned off while the field has the
        // focus.
        if (owner->AutoReadingOn())
            owner->Lyomi->SetCaption(owner->Lyomi->Caption() + reading);
    };
}

void ReadingFill(TMainForm& form, vcl::TEdit* field)
{
    if (!form.AutoReadingOn())
        return;
    // Unhooked before the early return below, so the field stops collecting even when nothing was
    // typed.
    field->OnImeCommit = nullptr;
    const UnicodeString collected = form.Lyomi->Caption();
    if (collected.empty())
        return;
    // The cast skips the fill when no edit field is found under that name. The collected text is
    // dropped in that case too.
    if (auto* reading = dynamic_cast<vcl::TEdit*>(form.FindComponent(cat::ReadingFieldOf(field->Name()))))
        reading->SetText(cat::FillReading(reading->Text(), collected));
    form.Lyomi->SetCaption(u"");
}

// ---- code lists

struct ListControls {
    vcl::TComboBox* combo;
    vcl::TButton* button;
};

// The load result is ignored and the fields are pushed in every case. The loadShopList hook does
// the same round trip for the shop list but hands the result to its caller.
void Reload(TMainForm& form, int kind)
{
    sx::CatalogueFields& fields = Pull(form);
    if (kind == 0)
        cat::LoadShopList(fields);
    else
        cat::LoadCodeList(kind, fields);
    Push(form);
}

void ShopChosen(TMainForm& form)
{
    sx::CatalogueFields& fields = Pull(form);
    int index = -1;
    const int result = cat::SelectShopByCode(fields, index);
    // A code out of range only empties the box. The return comes before Push, so the prices and
    // rounding choices on the screen stay.
    if (result < 0) {
        form.CBmise->SetText(u"");
        return;
    }
    Push(form);
    // The row is selected after Push, because Push rewrites the controls and could undo an earlier
    // selection.
    if (index >= 0)
        form.CBmise->SetItemIndex(index);
    form.Ekprice->SetFocus();
}

// `picked` tells a click from Enter. It matters only for CBsyubetu, where a click moves on to
// CBhimoku and Enter stays; the other two move on either way.
void CodeChosen(TMainForm& form, vcl::TComboBox* combo, bool picked)
{
    sx::CatalogueFields& fields = Pull(form);
    int index = -1;
    int result = 0;
    vcl::TWinControl* next = nullptr;
    if (combo == form.CBsyubetu) {
        result = cat::SelectKindByCode(fields, index);
        next = picked ? form.CBhimoku : nullptr;
    } else if (combo == form.CBhimoku) {
        result = cat::SelectExpenseItemByCode(fields, index);
        next = form.Eukey;
    } else if (combo == form.CBbetu) {
        result = cat::SelectSeparateShelfByCode(fields, index);
        next = form.CBtana;
    }
    if (result == -1) {
        combo->SetText(u"");
        return;
    }
    // Code 0 still reaches the focus step below: typing 0 and Enter in CBhimoku empties the box
    // and moves to Eukey. A code out of range has returned before this, so the focus stays for
    // another try.
    if (result == 1) {
        combo->SetText(u""); // code 0: nothing chosen
    } else {
        Push(form);
        if (index >= 0)
            combo->SetItemIndex(index);
    }
    if (next && next->CanFocus())
        next->SetFocus();
}

void BindCodeLists(TMainForm& form)
{
    TMainForm* f = &form;
    form.CBmise->OnKeyPress = [f](vcl::TObject*, char16_t& key) {
        if (key == 13) {
            // Setting the key to 0 uses it up, so the combo box does not handle Enter as well.
            key = 0;
            ShopChosen(*f);
        }
    };
    form.CBmise->OnClick = [f](vcl::TObject*) { ShopChosen(*f); };
    for (vcl::TComboBox* combo : {form.CBsyubetu, form.CBhimoku, form.CBbetu}) {
        // The combo box is captured by value, as the loop variable is gone by the time the handler
        // runs.
        combo->OnKeyPress = [f, combo](vcl::TObject*, char16_t& key) {
            if (combo == f->CBbetu)
                f->SetScreenEditedFlag(true);
            if (key != 13)
                return;
            key = 0;
            CodeChosen(*f, combo, false);
        };
        combo->OnClick = [f, combo](vcl::TObject*) { CodeChosen(*f, combo, true); };
    }
    form.CBtana->OnKeyPress = [f](vcl::TObject*, char16_t& key) {
        f->SetScreenEditedFlag(true);
        if (key == 13) {
            key = 0;
            f->CBkyouka->SetFocus();
        }
    };
    form.CBkyouka->OnKeyPress = [f](vcl::TObject*, char16_t& key) {
        f->SetScreenEditedFlag(true);
        if (key != 13)
            return;
        key = 0;
        sx::CatalogueFields& fields = Pull(*f);
        // A text that selects no row gives -1, and the box then keeps what was typed.
        const int row = cat::SelectSubjectByPrefix(fields);
        if (row >= 0)
            f->CBkyouka->SetItemIndex(row);
    };
    // Enter in the material kind does nothing: it has no code look-up of its own.
    form.CBsiryou->OnKeyPress = [](vcl::TObject*, char16_t& key) {
        if (key == 13)
            key = 0;
    };

    const ListControls lists[] = {{form.CBmise, form.Bmise},     {form.CBsyubetu, form.Bsyubetu},
                                  {form.CBhimoku, form.Bhimoku}, {form.CBbetu, form.Bbetu},
                                  {form.CBtana, form.Btana},     {form.CBkyouka, form.Bkyouka},
                                  {form.CBsiryou, form.Bsiryou}};
    for (const ListControls& list : lists) {
        for (const cat::ListEditorCall& call : cat::ListEditorCalls()) {
            // Buttons are matched to editor calls by component name, so renaming a button on the
            // form without changing its row in ListEditorCalls leaves it without this handler.
            if (list.button->Name() != call.button)
                continue;
            // The handler keeps a pointer into the list returned by ListEditorCalls, so that list
            // must stay in place and unchanged while the form lives.
            const cat::ListEditorCall* c = &call;
            list.button->OnClick = [f, c](vcl::TObject*) {
                // The entries are pulled before the editor runs and pushed after the reload, so
                // what was already typed goes through the same fields as the renewed list.
                sx::CatalogueFields& fields = Pull(*f);
                cat::CallListEditor(*c, fields);
                Push(*f);
            };
        }
    }
}

// ---- purchase block

void BindPriceBlock(TMainForm& form)
{
    TMainForm* f = &form;
    form.Bpsaikeisan->OnClick = [f](vcl::TObject*) { Recalculate(*f, true); };
    // The key handlers read the field before the key takes effect.
    form.Ewari->OnKeyPress = [f](vcl::TObject*, char16_t&) {
        f->UDwari->SetPosition(plat::LeadingInt(f->Ewari->Text()));
        Recalculate(*f, true);
    };
    form.Eszei->OnKeyPress = [f](vcl::TObject*, char16_t&) {
        f->UDzei->SetPosition(plat::LeadingInt(f->Eszei->Text()));
        Recalculate(*f, false);
    };
    // The discount acts on the list price, so a change recalculates both results. A change of tax
    // starts from Ekprice and so keeps a purchase price typed by hand.
    form.UDwari->OnClick = [f](vcl::TObject*, vcl::TUDBtnType) { Recalculate(*f, true); };
    form.UDzei->OnClick = [f](vcl::TObject*, vcl::TUDBtnType) { Recalculate(*f, false); };
    form.Ekprice->OnKeyPress = [f](vcl::TObject*, char16_t& key) {
        if (key == 13) {
            key = 0;
            f->Ezprice->SetFocus();
        }
    };
    form.Ezprice->OnKeyPress = [f](vcl::TObject*, char16_t& key) {
        if (key == 13) {
            key = 0;
            f->CBhimoku->SetFocus();
        }
    };
    form.Ekprice->OnKeyDown = [f](vcl::TObject*, unsigned short& key, vcl::TShiftState) {
        // The same two key codes lead from Ekprice to Ezprice and, in the handler below, back
        // again, so either key switches between the two boxes.
        if (key == 0x26 || key == 0x28)
            f->Ezprice->SetFocus();
    };
    form.Ezprice->OnKeyDown = [f](vcl::TObject*, unsigned short& key, vcl::TShiftState) {
        if (key == 0x26 || key == 0x28)
            f->Ekprice->SetFocus();
    };
    form.Bszeisave->OnClick = [f](vcl::TObject*) {
        if (cat::WriteRegisteredTaxRate(f->Eszei->Text()) == 0)
            sx::ShowMessage(cat::kTaxRateSaved);
        else
            sx::ShowMessage(cat::kTaxRateNotSaved);
    };
}

} // namespace

void InstallKztouUnits(TMainForm& form)
{
    // The lambdas capture this pointer by value. Capturing the parameter by reference instead
    // would tie them to this call.
    TMainForm* f = &form;
    KztouHooks& hooks = form.hooks;
    hooks.isbnLookup = [f](int source) { IsbnLookup(*f, source); };
    hooks.cancelLookup = [f] { CancelLookup(*f); };
    hooks.resetRegistrationState = [] { sx::web::ResetWebFields(); };
    hooks.foundIsbn = [] { return cat::Fetched().NdlIsbn; };
    hooks.loadShopList = [f] {
        sx::CatalogueFields& fields = Pull(*f);
        const int result = cat::LoadShopList(fields);
        Push(*f);
        return result;
    };
    hooks.loadCodeList = [f](int kind) { Reload(*f, kind); };
    hooks.loadCollectionDefaults = [f](int kind) { LoadDefaults(*f, kind); };
    hooks.readRegisteredTaxRate = [] { return cat::ReadRegisteredTaxRate(); };
    hooks.registeredTaxRate = [] { return cat::RegisteredTaxRate(); };
    hooks.bookSymbol = [f](vcl::TEdit* field) { BookSymbol(*f, field); };
    hooks.readingEnter = [f](vcl::TEdit* field) { ReadingEnter(*f, field); };
    hooks.readingFill = [f](vcl::TEdit* field) { ReadingFill(*f, field); };
    hooks.classExit = [f](vcl::TEdit* field) { ClassExit(*f, field); };
    hooks.priceExit = [f](vcl::TEdit* field) { PriceExit(*f, field); };

    // The index is captured by value, so each button keeps its own slot number after the loop
    // ends.
    for (std::size_t i = 0; i < form.BndlOK.size(); ++i)
        form.BndlOK[i]->OnClick = [f, i](vcl::TObject*) { TakeCandidate(*f, static_cast<int>(i)); };
    // Closing the candidate list without a choice opens the basic pages and the entry panel, so
    // that the record can be typed by hand from EbookN on.
    form.Lpndllistclose->OnClick = [f](vcl::TObject*) {
        f->Pndllist->SetVisible(false);
        f->PCbase->SetActivePage(f->TSbasekihon);
        f->PCkobetu->SetActivePage(f->TSkobetukihon);
        f->Psyosi->SetEnabled(true);
        f->EbookN->SetFocus();
    };
    // The symbol follows every change of the author reading.
    form.EwriterY->OnChange = [f](vcl::TObject*) {
        // An emptied author reading leaves the last symbol standing instead of replacing it.
        if (!f->EwriterY->Text().empty())
            f->Etosyo->SetText(cat::AuthorSymbol(f->EwriterY->Text()));
    };
    // Pull runs first, so the entries on the screen at the click are what is stored. Nothing is
    // pushed back.
    form.Bkobetukan->OnClick = [f](vcl::TObject*) { cat::StoreCollectionDefaults(Pull(*f)); };
    form.Bkobetucall->OnClick = [f](vcl::TObject*) { LoadDefaults(*f, 1); };
    BindCodeLists(form);
    BindPriceBlock(form);
}
