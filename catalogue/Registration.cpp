/*
 * Turns the filled cataloguing screen into two record texts and stores them, followed by the
 * status, indexes and lists that depend on them. The steps of RegisterCatalogueItem work through
 * the shared CatalogueFields object: codes are reset, the text builders run, and later steps read
 * what is then in the window, so their order cannot be changed freely. A failed bibliographic,
 * short or status record ends the run with a message; the results of the later stores are not
 * looked at here. ClearEntryScreen empties the same object for the next item.
 */
#include "catalogue/Registration.h"

#include <limits>

#include "catalogue/BibRecordText.h"
#include "catalogue/BookNumberLock.h"
#include "catalogue/CatalogueBase.h"
#include "catalogue/HoldingsRecordText.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordDictionaries.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/NewArrivals.h"
#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "platform/MessageFlags.h"

namespace sx {
namespace {

constexpr std::size_t kShortestFullText = 10;

// Keeps a choice already made. Otherwise it takes the second entry of the list, so a list with
// fewer than two entries leaves the choice empty.
void FillInChoice(UnicodeString& choice, const std::vector<UnicodeString>& items)
{
    if (choice.empty() && items.size() >= 2)
        choice = items[1];
}

// A value outside 16 bits becomes 0 instead of wrapping: a plain cast would turn 40000 into
// -25536.
std::int16_t ToInt16(int value)
{
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()
               ? static_cast<std::int16_t>(value)
               : 0;
}

// Gives the log the accession number and the store's result code, for example "123,-1".
UnicodeString Detail(int n, int result)
{
    return plat::IntToStr(n) + u"," + plat::IntToStr(result);
}

} // namespace

// Shows each length beside its capacity, so the operator can tell which of the two texts has to be
// shortened.
UnicodeString TextTooLongMessage(int fullUnits, int shortUnits)
{
    return u"登録データが記録できる大きさを超えています！\n書誌データ：" + plat::IntToStr(fullUnits) + u"／" +
           plat::IntToStr(BookMasterRecord.textCapacity) + u"文字　個別館データ：" + plat::IntToStr(shortUnits) +
           u"／" + plat::IntToStr(ShortBookRecord.textCapacity) + u"文字\n入力内容を短くして下さい。";
}

KeywordSources KeywordSourcesOf(const CatalogueFields& window)
{
    KeywordSources s;
    s.title = window.EbookN;
    s.secondTitle = window.Ebook2N;
    s.titleReading = window.EbookY;
    s.secondTitleReading = window.Ebook2Y;
    s.series = window.EsrN;
    s.seriesReading = window.EsrY;
    s.authors = {window.EwriterN, window.Ewriter2N, window.Ewriter3N, window.Ewriter4N};
    s.authorReadings = {window.EwriterY, window.Ewriter2Y, window.Ewriter3Y, window.Ewriter4Y};
    s.subject = window.EkenmeiN;
    s.relatedKeywords = window.relatedKeywordValue;
    s.related = window.Ekanren;
    // Comes from the value the text build left in `bib`, not from the entry field, so it is
    // current only after that build.
    s.classNumber = window.bib.classValue;
    s.isbn = window.Eisbn;
    s.ledgerNumber = window.ledgerNumberText;
    s.includedWorks = window.Msyuuroku;
    s.contentsNote = window.Mnaiyou;
    s.generalNote = window.Mtyuuki;
    s.acceptanceDate = window.acceptanceDateText;
    s.additionalData = window.additionalDataText;
    return s;
}

void ClearEntryScreen(int kind, CatalogueFields& w)
{
    w.unsavedChanges = false;
    w.recordPageIndex = 0;
    w.PsaikensakuVisible = false;
    w.LkaritourokuVisible = false;

    // Kinds 2 and 3 pass through both field blocks, kind 1 only through the second. Ebunrui2
    // stands in both lists and is therefore cleared with either part.
    if (kind == 0 || kind == 2 || kind == 3) {
        // The box, the window's state and the holdings' state are reset together, so the next item
        // does not inherit a withdrawal.
        SetWithdrawalBox(w, 0);
        w.withdrawalState = 0;
        w.holdings.withdrawalState = 0;
        // A field is cleared only if it is named in one of these lists; a new entry field has to
        // be added to the right one.
        for (UnicodeString* text :
             {&w.Ebunrui2, &w.Ekprice,  &w.Ezprice,  &w.Ewari,  &w.Eszei,   &w.Eukey,    &w.Egenbo,
              &w.Ehukuref, &w.Ehukuhon, &w.Etosyo,   &w.Etuika, &w.CBmise,  &w.CBhimoku, &w.CBsyubetu,
              &w.CBsiryou, &w.CBtana,   &w.CBkyouka, &w.CBbetu, &w.CBkinka, &w.CBwsiki,  &w.CBzsiki})
            text->clear();
    }
    if (kind > 0) {
        for (UnicodeString* text :
             {&w.Ebunrui2,  &w.EbookN,    &w.EbookY,    &w.Ebook2N,   &w.Ebook2Y,   &w.EwriterN,  &w.EwriterY,
              &w.Ewriter2N, &w.Ewriter2Y, &w.Ewriter3N, &w.Ewriter3Y, &w.Ewriter4N, &w.Ewriter4Y, &w.EsrN,
              &w.EsrY,      &w.EkenmeiN,  &w.EkenmeiY,  &w.EpubN,     &w.EpubYomi,  &w.Ebunrui,   &w.Eteika,
              &w.Eisbn,     &w.Ljan,      &w.Ezenkoku,  &w.EsyosiID,  &w.Egensyo,   &w.Epage,     &w.Esize,
              &w.Ehanb,     &w.Mtyuuki,   &w.Mnaiyou,   &w.Msyuuroku, &w.Mmokuzi,   &w.Msankou,   &w.EpubY,
              &w.Ekanzi,    &w.Ekanren,   &w.Etokki})
            text->clear();
    }
    // Only kind 2 gives up the number, so after kind 3 the operator can go on under the same one.
    if (kind == 2) {
        w.Eznum.clear();
        w.Ejan.clear();
    }

    // Runs for every kind, because the memos and sizes describe a record whose fields have just
    // been at least partly emptied.
    w.Mbsyosi.clear();
    w.Mlsyosi.clear();
    w.Lkihonsize = w.Lkihonsize2 = w.Lkobetusize = w.Lkobetusize2 = 0;
    w.LBhukubase.clear();
    w.LBhukuhon.clear();
    w.CBtenkyokenmeiVisible = false;
}

// Each early return leaves the records written before it in place; nothing is rolled back, and a
// retry runs all steps again for the same `n`. With `keep` 0 a stored item clears the screen, any
// other value leaves it filled.
int RegisterCatalogueItem(int n, int keep, CatalogueFields& w, UnicodeStringView foundIsbn)
{
    // Logged before the number is checked, so refused numbers appear in the log as well.
    WriteLogLine(0, u"001", u"063", u"書誌登録", plat::IntToStr(n) + u"/" + plat::IntToStr(keep));
    // Every store's lock below reports a time-out to its writer only.
    CataloguingLockVariant lockVariant;
    if (!IsAccessionNumber(n))
        return kRegistrationFailed;

    // Done before the test for missing entries, so a choice filled in here no longer counts as
    // missing. Eszei and Eukey get no such default.
    if (w.CBkobetukanhokan) {
        FillInChoice(w.CBsiryou, w.CBsiryouItems);
        FillInChoice(w.CBhimoku, w.CBhimokuItems);
        FillInChoice(w.CBsyubetu, w.CBsyubetuItems);
    }

    // Kept after the operator has agreed to go on: it also decides further down whether the item
    // enters the re-check list.
    const bool incomplete = w.CBkobetuminyuu && (w.CBhimoku.empty() || w.CBsiryou.empty() || w.CBsyubetu.empty() ||
                                                 w.Eszei.empty() || w.Eukey.empty());
    if (incomplete &&
        ShowMessageBox(kIncompleteQuestion, kIncompleteCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return kRegistrationDeclined;

    const bool marked = RecheckMarks(0, w.Etokki) != 0;

    // Set only after the question, so a declined registration leaves the commands, the cursor and
    // the unsaved mark as they were.
    w.commandsEnabled = false;
    w.hourglassCursor = true;
    w.unsavedChanges = false;

    // These values stand for "not given". They are set before the texts are built and compared
    // again below to find what is missing, so a value left from the previous item cannot hide a
    // gap.
    w.holdings.acceptanceDate = 0;
    w.holdings.acceptanceYear = 0;
    w.holdings.expenseItemCode = 0;
    w.holdings.mainClass = 10;
    w.bib.classGroup = 10;

    BuildFullRecordText(w);
    // The build fills Mbsyosi with the same text as fullRecordText. A text this short ends the run
    // before any write and without a message.
    if (w.Mbsyosi.size() < kShortestFullText)
        return kRegistrationFailed;
    BuildShortRecordText(w);

    // Refused whole before the first write: a record that would hold half an item helps nobody.
    if (!TextFitsRecord(BookMasterRecord, w.fullRecordText) || !TextFitsRecord(ShortBookRecord, w.shortRecordText)) {
        ShowMessageBox(
            TextTooLongMessage(static_cast<int>(w.fullRecordText.size()), static_cast<int>(w.shortRecordText.size())),
            u"登録の確認", plat::MB_OK | plat::MB_ICONSTOP);
        return kRegistrationTooLong;
    }

    // Unlike the two failures below, this one clears the whole screen, number included, so the
    // item has to be entered again.
    if (WriteBookMasterRecord(n, w) != 0) {
        ShowMessage(kBibRecordFailedMessage);
        ClearEntryScreen(2, w);
        return kRegistrationFailed;
    }

    const int shortResult = WriteShortBookRecord(n, w);
    // A status saying "registered" over a missing short record would make the book impossible to open again:
    // stop here, so the screen and its lock stay for a retry.
    if (shortResult != 0) {
        ShowMessage(kShortRecordFailedMessage);
        WriteLogLine(7, u"001", u"064", u"個別館データ記録失敗", Detail(n, shortResult));
        return kRegistrationFailed;
    }

    // Without its status the item is not in the collection: no index, count or new-arrival entry may point at it.
    const int statusResult = WriteHoldingsRecord(n, w.holdings);
    if (statusResult != 0) {
        ShowMessage(kStatusRecordFailedMessage);
        WriteLogLine(7, u"001", u"065", u"蔵書エントリー記録失敗", Detail(n, statusResult));
        return kRegistrationFailed;
    }
    // Ezenkoku has precedence and EsyosiID is read only when it yields 0: "20000001" and "12345"
    // give 20000001.
    int bibNumber = plat::LeadingInt(w.Ezenkoku);
    if (bibNumber == 0)
        bibNumber = plat::LeadingInt(w.EsyosiID);
    WriteBibNumberIndex(bibNumber, n);
    // The second call receives only the number, so it relies on the keywords built directly before
    // it; keep the two together.
    BuildRecordKeywords(KeywordSourcesOf(w), IndexSettings{w.indexBoxes});
    WriteRecordKeywords(n);

    UpdateCatalogueBase(n, w);

    if (w.CBsintyakuN)
        AppendNewArrival(n, w.holdings.mainClass, w.separateShelfCode, w.holdings.materialKindCode,
                         ToInt16(w.bib.publicationYear), w.holdings.acceptanceYear);

    // The sum is above 0 as soon as one of the three values still has its "not given" setting.
    const int missingFlags = (w.holdings.mainClass == 10 ? kMissingClass : 0) +
                             (w.holdings.expenseItemCode == 0 ? kMissingExpenseItem : 0) +
                             (w.holdings.acceptanceDate == 0 ? kMissingAcceptanceDate : 0);
    // An item with nothing missing still gets an entry when its note carries a mark or the
    // operator accepted incomplete data; the flags are then 0.
    if (missingFlags > 0 || marked || incomplete) {
        RecheckItem item{w.Etokki, UnicodeString(foundIsbn), w.Eisbn, w.Ljan};
        SaveRecheckEntry(n, static_cast<std::int16_t>(missingFlags), incomplete ? 1 : 0, item, &w.recheckSummaries);
    }

    // Has to come last: the re-check entry above still reads Etokki, Eisbn and Ljan from the
    // screen.
    if (keep == 0)
        ClearEntryScreen(2, w);
    return kRegistered;
}

} // namespace sx
