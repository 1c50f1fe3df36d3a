#pragma once
// What the import stores for a row: the full and the short bibliographic
// record and the holdings record of its number, through the catalogue
// store's record files and locks; and the catalogue base, read at the start
// of a run and raised as its rows register.
#include <string>
#include "catalogue/CatalogueBase.h"
#include "catalogue/HoldingsStatus.h"
#include "import/RowConversion.h"
#include "platform/UnicodeString.h"

namespace sx::inport {

// The record texts after their head ("00," and six digits): the full text
// keeps its first 2031 units of items, the short text 491, then ",$$" (the
// head and the items together cut to 2040 and 500 units).
UnicodeString ComposeFullText(UnicodeStringView basicText);
UnicodeString ComposeShortText(UnicodeStringView perCollectionText);

// 1 registered (any status but 0 and 4); 0 not registered or no file; -1 the
// file cannot be opened (or n is outside 1..999999); -2 the record cannot be
// read whole; -3 it holds another number.
int CheckHoldingsRegistered(int n);

// The record slots of a number as they stood before a row wrote them.
struct ReplacedRecords {
    std::string full, shortRecord;
};

struct StoreOutcome {
    UnicodeString fullText, shortText; // shown in Mbsyosi and Mlsyosi
    ReplacedRecords replaced;          // what the row's writes replaced
    int restoreResult = 0;             // a failed restore's writer result (the slots then differ)
};
// 1 both records written and n was free; 0 both written over a registered
// n; -1 n outside 1..999999 (nothing written) or a record slot that cannot
// be read before it is replaced; -2 n is registered and `overwrite` is off;
// -3 the holdings record of n could not be read; else the failing writer's
// -1 .. -4, the full record then restored to what it replaced.
int StoreCatalogueRecord(int n, const ConvertedRow& row, bool overwrite, StoreOutcome* outcome = nullptr);
// Both record slots of n back to what the store replaced (a missing or short
// file's slot to its blank record), so a row whose later step failed leaves
// no record behind. 0, or the first failing writer's result.
int RestoreCatalogueRecords(int n, const ReplacedRecords& replaced);

// The holdings record of an imported row: status 1, the row's codes, the
// provisional flags of what it lacks.
HoldingsRecord ImportHoldingsRecord(int n, const ConvertedRow& row);
// 0 written; -1 .. -4 as the record writers.
int WriteImportHoldingsRecord(int n, const ConvertedRow& row);

// At the start of a run: the stored base into `base`; a missing one is
// created with zeros. 0; -1 missing and not creatable; -2 cannot be read.
int ReadImportBase(CatalogueBase& base);
// As rows register and at the run's end: the stored base raised to `highest`
// (its file number too) under "ebase" in lock modes 2 and 3, so another PC's
// raise meanwhile is kept; nothing when `highest` is not an accession number.
// The result of RaiseCatalogueBase, 0 when nothing was to be raised.
int RaiseImportBase(int highest, CatalogueBase& base);
// Whether `base` (as last read or raised) holds n and its file number
// already; a number outside 1..999999 needs nothing. The stored base only
// grows, so what it held then it holds now.
bool ImportBaseCovers(const CatalogueBase& base, int n);

} // namespace sx::inport
