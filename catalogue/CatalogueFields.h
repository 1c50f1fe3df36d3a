#pragma once
// What the catalogue operations read and fill of the cataloguing window, as
// plain values: the entry fields under their control names, the record memos
// and labels, and the state the window keeps for the item on screen. The
// window copies its controls into this set and back; tests fill it directly.
#include <array>
#include <vector>
#include "catalogue/CatalogueBase.h"
#include "catalogue/HoldingsStatus.h"
#include "platform/UnicodeString.h"

namespace sx {

// Values of the item being registered that the full record builder keeps, in
// their normalised form; a member is set only when its field is non-empty.
struct BibliographicValues {
    UnicodeString title, secondTitle, titleReading, secondTitleReading;
    UnicodeString series, seriesReading;
    std::array<UnicodeString, 4> authors, authorReadings;
    UnicodeString sourceTitle;
    UnicodeString subject, subjectReading;
    UnicodeString publisher, publisherReading;
    int publicationYear = 0; // leading number of the year text
    UnicodeString isbn, jan;
    UnicodeString classValue; // as stored after "$b" ("E726.6" for "E")
    int classGroup = 10;      // 0..9, 7 for "E"/"C", 10 "K" or none
    UnicodeString generalNote, contentsNote, includedWorks, detailedContents, referenceBibliography;
    // Positions (1-based, 0 absent) of the re-check markers in a stored special note.
    int forthcomingMark = 0; // "近刊図書"
    int noRecordMark = 0;    // "書誌なし図書"
    int researchMark = 0;    // "NDL再検索"
};

// The three-state withdrawal box CBzyoseki: tag 0 in stock, 1 withdrawn, 2 missing.
struct WithdrawalBox {
    int tag = 0;
    bool checked = false;
    UnicodeString caption = u"除籍資料";
};

struct CatalogueFields {
    // ---- bibliographic fields ----
    UnicodeString Eznum; // accession number as shown (tag v)
    UnicodeString EbookN, Ebook2N, EbookY, Ebook2Y;
    UnicodeString EsrN, EsrY, Ekanzi;
    UnicodeString EwriterN, Ewriter2N, Ewriter3N, Ewriter4N;
    UnicodeString EwriterY, Ewriter2Y, Ewriter3Y, Ewriter4Y;
    UnicodeString Egensyo, EkenmeiN, EkenmeiY, Ehanb;
    UnicodeString EpubN, EpubYomi, EpubY, Epage, Esize, Eisbn;
    UnicodeString Ljan; // hidden JAN label
    UnicodeString Ekanren, Etokki, Ebunrui, Eteika, Ezenkoku, EsyosiID;
    UnicodeString Mtyuuki, Mnaiyou, Msyuuroku, Mmokuzi, Msankou;
    UnicodeString Ejan; // the JAN entry field (not stored)

    // ---- per-collection fields (CB...: choice texts "code:name") ----
    UnicodeString CBsiryou, CBmise, Ewari, CBwsiki, Eszei, CBzsiki, Ekprice, Ezprice;
    UnicodeString Ebunrui2, CBhimoku, Eukey, Etosyo, CBbetu, CBtana, CBkyouka, Etuika;
    UnicodeString CBkinka = u"0:可貸";
    UnicodeString CBsyubetu, Egenbo, Ehukuref, Ehukuhon;
    WithdrawalBox CBzyoseki;

    // Pick lists of the choices, as the window holds them.
    std::vector<UnicodeString> CBsiryouItems, CBmiseItems, CBhimokuItems, CBsyubetuItems;
    std::vector<UnicodeString> CBbetuItems, CBtanaItems, CBkinkaItems;
    std::vector<UnicodeString> CBkyoukaItems{u"0a;図書館・開架", u"0b:図書館・閉架"};
    std::vector<UnicodeString> CBwsikiItems{u"0:税と一括処理", u"1:切り捨て", u"2:四捨五入"};
    std::vector<UnicodeString> CBzsikiItems{u"0:切り捨て", u"1:四捨五入"};

    // ---- record memos and labels ----
    UnicodeString Mbsyosi, Mlsyosi, Mbsansyou;
    bool PsansyouVisible = false; // reference panel shown
    int Lkihonsize = 0, Lkihonsize2 = 0, Lkobetusize = 0, Lkobetusize2 = 0;
    int Llastzn = 0, Ltotalzn = 0;
    UnicodeString SBhelpPanel1; // "仮登録" while provisional
    bool LkaritourokuVisible = false;
    UnicodeString LkaritourokuHint;

    // ---- state kept for the item on screen ----
    bool alreadyRegistered = false;      // the number entered is a registered item
    int withdrawalState = 0;             // display state: 0 in stock, 1 withdrawn, 2 missing
    int provisional = 0;                 // 1: class, expense item or acceptance date missing
    UnicodeString relatedKeywordValue;   // class keywords of the related field
    int discountValue = 0, taxValue = 0; // whole percent
    int discountRoundingIndex = 0;       // CBwsiki's item index
    int taxRoundingIndex = 0;            // CBzsiki's item index; not 0 rounds half up
    bool unsavedChanges = false;

    // The texts last built, which the record writers store.
    UnicodeString fullRecordText, shortRecordText;
    BibliographicValues bib;
    HoldingsValues holdings;
    // Further values the short record builder keeps.
    std::int16_t separateShelfCode = 0;
    long long purchasePrice = 0, priceIncludingTax = 0;
    UnicodeString ledgerNumberText, acceptanceDateText, additionalDataText;

    // The base record held from start-up, and the highest record file number met.
    CatalogueBase base;
    int currentHighestFileNumber = 0;

    // ---- accession entry and registration options ----
    UnicodeString Lschoolnum; // this school's number as text
    int CBschool = 0;         // other-school rule 0, 1, 2
    int scannedSchoolNumber = 0;
    bool CBkobetukanhokan = false; // fill in empty choices
    bool CBkobetuminyuu = false;   // check for empty per-collection data
    bool CBsintyakuN = false;      // add a new-arrivals entry
    // Index settings boxes CB01..CB20: entry n is box n + 1 (standard values).
    std::array<bool, 20> indexBoxes{true, true, true,  true,  true,  true, true,  true,  false, true,
                                    true, true, false, false, false, true, false, false, false, false};
    bool perBookLockHeld = false;
    bool commandsEnabled = true; // N3, N4, N5, N10, N30, Ejan, Bjanenter, Bopaccan
    bool hourglassCursor = false;
    bool PsaikensakuVisible = false;
    bool CBtenkyokenmeiVisible = false;
    int recordPageIndex = 0; // shown page of both record page controls
    std::vector<UnicodeString> LBhukubase, LBhukuhon;
    std::vector<UnicodeString> recheckSummaries; // the hidden list of re-check entries
};

// Sets the withdrawal box to a state (0, 1, 2) as a reload leaves it.
void SetWithdrawalBox(CatalogueFields& window, int state);
// One click on the box: in stock -> withdrawn -> missing -> in stock.
void AdvanceWithdrawalBox(CatalogueFields& window);

} // namespace sx
