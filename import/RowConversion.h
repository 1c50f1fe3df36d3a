#pragma once
// One data row of a catalogue import turned into the two record texts, the
// registration number and the holdings codes, in tag mode (each cell names
// its own tag) or by the field mapping.
#include <array>
#include <cstdint>
#include <functional>
#include "import/FieldMapping.h"
#include "import/ImportValues.h"
#include "platform/UnicodeString.h"

namespace sx::inport {

// The per-collection panel's fifteen values in the order the run takes them
// from the controls (CBmise, CBhimoku, CBsyubetu, CBsiryou, CBbetu,
// CBkyouka, CBtana, Eukey, Egenbo, Etuika, CBkinka, Ewari, CBwsiki, Eszei, CBzsiki).
inline constexpr int kPanelEntries = 15;
enum PanelEntry : int {
    kPanelShop, kPanelExpense, kPanelReceiving, kPanelMaterial, kPanelSeparate, kPanelSubject, kPanelShelf,
    kPanelReceiptDate, kPanelLedger, kPanelAdditional, kPanelLending, kPanelDiscountRate, kPanelDiscountFormula,
    kPanelTaxRate, kPanelTaxFormula,
};
struct PanelValue {
    UnicodeString text;
    bool present = false;
};
using PanelValues = std::array<PanelValue, kPanelEntries>;
// The values as the run takes them: the seven pick lists' "code,name" texts
// become "code:name" when they split into at least two parts; the other
// eight are taken as they stand; an empty control is absent.
PanelValues TakePanelValues(const std::array<UnicodeString, kPanelEntries>& controlTexts);
// The record tag each entry stands for.
char16_t PanelTag(int entry);

// What stays fixed for a run, and what is read for each row.
struct ConversionOptions {
    bool tagMode = false;       // CBtaiou
    int numberOffset = 0;       // CBaddnum / Eaddnum
    bool listOption = false;    // RBkobetu_list
    bool panelOption = false;   // CBkoteiKobetu
    bool recompute = false;     // CBsaikeisan
    PanelValues panel;
    FieldMapping mapping;
    const PickLists* lists = nullptr;
};

// Supplied state of a per-collection tag.
enum Supplied : std::int16_t { kNotSupplied = 0, kFromRow = 1, kFromPanel = 2 };

struct ConvertedRow {
    UnicodeString basicText;         // items of the full record
    UnicodeString perCollectionText; // items of the short record
    std::int32_t registrationNumber = 0;
    std::int16_t titleState = 0; // 0 none, 1 タイトル1 last, 2 タイトル2 last
    UnicodeString classSlot1, classSlot2;
    std::int32_t listPrice = 0;
    UnicodeString keptPurchasePrice, keptReceivingPrice;
    UnicodeString rowDiscountRate, rowDiscountFormula, rowTaxRate, rowTaxFormula;
    // By panel entry (PanelEntry order).
    std::array<std::int16_t, kPanelEntries> supplied{};
    bool ownPerCollectionClass = false; // 分類番号（個別館） gave the short record's class
    // Holdings codes.
    std::int32_t receiptDate = 0;
    std::int16_t receiptSchoolYear = 0;
    std::int16_t publicationYear = 0;
    std::int16_t expenseCode = 0, receivingCode = 0, shopCode = 0, materialCode = 0, subjectCode = 0;
    std::int16_t copyGroup = 0, copyNumber = 0;
    std::int8_t classDigit = 10;
    std::int8_t materialLetter = 0;
    std::int8_t sizeCode = 0;

    // What the run does before each row: everything back to its start.
    void Reset() { *this = ConvertedRow(); }
};

// A cell of the row by preview column ("" past its end).
using RowCells = std::function<UnicodeString(int col)>;

// Fills `row` (reset by the caller) from the row's cells.
void ConvertRowToRecord(const RowCells& cells, const ConversionOptions& options, ConvertedRow& row);

// The purchase and receiving prices computed from the list price, the
// discount and the tax (the row's values before the panel's), appended as
// "$c" and "$d"; without a list price the kept prices as the file had them.
void RecomputePrices(ConvertedRow& row, const PanelValues& panel);

// The class digit of a classification: its leading integer, a leading letter
// read as 0, divided by 100; 10 for an empty text.
int ImportClassDigit(UnicodeStringView classification);

} // namespace sx::inport
