/*
 * Turns one row's cells into two item texts plus the codes and state of a ConvertedRow.
 * ConvertRowToRecord finds a mapping position for each cell, from the cell's own tag or from the
 * field mapping, and hands the value to a Converter, which looks the position up in kRules and
 * writes the full text, the short text or both. After the last cell the panel fills tags the row
 * lacked, the classification is written, and prices are recomputed when that is on. The supplied
 * marks, class slots and kept prices in the row carry what one step leaves for the next.
 */
#include "import/RowConversion.h"

#include <algorithm>
#include <climits>

#include "catalogue/BookPrice.h"
#include "catalogue/RecordTextHelpers.h"
#include "platform/StringList.h"

namespace sx::inport {
namespace {

// Selects the case in Converter::Field. Plain values go straight into the texts; the others also
// set a field of the row, change the value, or hold it back for a later step.
enum class Treat {
    Plain,
    Number,
    Title1,
    Title2,
    PublicationYear,
    Size,
    Isbn,
    Class,
    ListPrice,
    PurchasePrice,
    ReceivingPrice,
    CodeName,
    DiscountRate,
    DiscountFormula,
    TaxRate,
    TaxFormula,
    ReceiptDate,
    OwnClass,
    CopyGroup,
    CopyNumber,
    Nothing,
};

// Which holdings code a code:name field sets.
enum class Code { None, Expense, Receiving, Shop, Material, Subject };

// One mapping position. With both tags nullptr, as for the class, Field's table lookup writes no
// text and a later step has to. listKind and code matter to CodeName rows only; Code::None there,
// as for the shelf, means text without a holdings code.
struct FieldRule {
    const char16_t* basic;         // tag of the full record, nullptr none
    const char16_t* perCollection; // tag of the short record, nullptr none
    Treat treat;
    int listKind = -1;
    Code code = Code::None;
};

// By mapping position 0..57.
const FieldRule kRules[] = {
    {u"v", u"v", Treat::Number},
    {u"T1", u"T", Treat::Title1},
    {u"t1", nullptr, Treat::Plain},
    {u"T2", nullptr, Treat::Title2},
    {u"t2", nullptr, Treat::Plain},
    {u"S", nullptr, Treat::Plain},
    {u"s", nullptr, Treat::Plain},
    {u"J", nullptr, Treat::Plain},
    {u"A1", nullptr, Treat::Plain},
    {u"a1", nullptr, Treat::Plain},
    {u"A2", nullptr, Treat::Plain},
    {u"a2", nullptr, Treat::Plain},
    {u"A3", nullptr, Treat::Plain},
    {u"a3", nullptr, Treat::Plain},
    {u"A4", nullptr, Treat::Plain},
    {u"a4", nullptr, Treat::Plain},
    {u"h", nullptr, Treat::Plain},
    {u"K", nullptr, Treat::Plain},
    {u"k", nullptr, Treat::Plain},
    {u"P", nullptr, Treat::Plain},
    {u"V", nullptr, Treat::Plain},
    {u"p", u"p", Treat::PublicationYear},
    {u"g", u"g", Treat::Plain},
    {u"z", u"z", Treat::Size},
    {u"H", nullptr, Treat::Plain},
    {u"i", u"i", Treat::Isbn},
    {u"L", u"L", Treat::Plain},
    {u"Q", u"Q", Treat::Plain},
    {nullptr, nullptr, Treat::Class},
    {u"C", u"C", Treat::ListPrice},
    {nullptr, u"c", Treat::PurchasePrice},
    {nullptr, u"d", Treat::ReceivingPrice},
    {nullptr, u"M", Treat::CodeName, kListShop, Code::Shop},
    {nullptr, u"w", Treat::DiscountRate},
    {nullptr, u"X", Treat::DiscountFormula},
    {nullptr, u"E", Treat::TaxRate},
    {nullptr, u"e", Treat::TaxFormula},
    {nullptr, u"Y", Treat::CodeName, kListExpense, Code::Expense},
    {nullptr, u"u", Treat::ReceiptDate},
    {nullptr, u"y", Treat::CodeName, kListReceiving, Code::Receiving},
    {nullptr, u"q", Treat::CodeName, kListMaterial, Code::Material},
    {nullptr, u"F", Treat::CodeName, kListShelf, Code::None},
    {nullptr, u"B", Treat::CodeName, kListSeparate, Code::None},
    {nullptr, u"Z", Treat::CodeName, kListSubject, Code::Subject},
    {nullptr, u"f", Treat::Plain},
    {nullptr, u"b", Treat::OwnClass},
    {nullptr, u"G", Treat::Plain},
    {nullptr, u"o", Treat::Plain},
    {nullptr, u"R", Treat::CopyGroup},
    {nullptr, u"r", Treat::CopyNumber},
    {u"I", nullptr, Treat::Plain},
    {u"N", nullptr, Treat::Plain},
    {u"W", nullptr, Treat::Plain},
    {u"D", nullptr, Treat::Plain},
    {nullptr, u"O", Treat::Plain},
    {u"x", nullptr, Treat::Plain},
    {u"m", nullptr, Treat::Plain},
    {u"n", nullptr, Treat::Plain},
};
constexpr int kRuleCount = static_cast<int>(sizeof(kRules) / sizeof(kRules[0]));
// The index in kRules is the mapping position, and TagPosition returns the same numbers as
// literals. A rule inserted in the middle shifts every later one, which this count alone does not
// catch if another is removed.
static_assert(kRuleCount == 58);

// The panel's tags in PanelEntry order, and the order they are applied in.
constexpr char16_t kPanelTags[kPanelEntries] = {u'M', u'Y', u'y', u'q', u'B', u'Z', u'F', u'u',
                                                u'G', u'O', u'o', u'w', u'X', u'E', u'e'};
// Decides the order in which panel items are appended to the short text: receipt date to tax
// formula first, then the pick lists. An entry left out here would never be applied.
constexpr int kPanelOrder[kPanelEntries] = {kPanelReceiptDate, kPanelLedger,   kPanelAdditional, kPanelLending,
                                            kPanelDiscountRate, kPanelDiscountFormula, kPanelTaxRate,
                                            kPanelTaxFormula,  kPanelShop,     kPanelExpense,    kPanelReceiving,
                                            kPanelMaterial,    kPanelShelf,    kPanelSeparate,   kPanelSubject};

// Matching is case-sensitive, since "Y" and "y" are different entries. Two-character tags such as
// "T1" have no panel entry and give -1.
int PanelEntryOfTag(UnicodeStringView tag)
{
    if (tag.size() != 1)
        return -1;
    for (int entry = 0; entry < kPanelEntries; ++entry) {
        if (kPanelTags[entry] == tag[0])
            return entry;
    }
    return -1;
}

// The position a tag cell stands for, and for "b1"/"b2" the class slot; -1 ignored.
int TagPosition(char16_t letter, char16_t digit, int& classSlot)
{
    // Cleared first because only "b1" and "b2" set it; for other tags it stays 0, and Field looks
    // at it only for the class position.
    classSlot = 0;
    auto numbered = [&](int first, int count, int step) {
        // Authors sit in the table as alternating pairs, hence the step of 2: "A2" gives k = 1 and
        // 8 + 1 * 2 = 10, "a3" gives 9 + 2 * 2 = 13. A digit outside 1 to 4 gives -1 and the cell
        // is ignored.
        const int k = digit - u'1';
        return k >= 0 && k < count ? first + k * step : -1;
    };
    switch (letter) {
    case u'v': return 0;
    case u'T': return digit == u'1' ? 1 : digit == u'2' ? 3 : -1;
    case u't': return digit == u'1' ? 2 : digit == u'2' ? 4 : -1;
    case u'S': return 5;
    case u's': return 6;
    case u'J': return 7;
    case u'A': return numbered(8, 4, 2);
    case u'a': return numbered(9, 4, 2);
    case u'h': return 16;
    case u'K': return 17;
    case u'k': return 18;
    case u'P': return 19;
    case u'V': return 20;
    case u'p': return 21;
    case u'g': return 22;
    case u'z': return 23;
    case u'H': return 24;
    case u'i': return 25;
    case u'L': return 26;
    case u'Q': return 27;
    case u'b':
        if (digit != u'1' && digit != u'2')
            return -1;
        classSlot = digit - u'0';
        return 28;
    case u'C': return 29;
    case u'c': return 30;
    case u'd': return 31;
    case u'M': return 32;
    case u'w': return 33;
    case u'X': return 34;
    case u'E': return 35;
    case u'e': return 36;
    case u'Y': return 37;
    case u'u': return 38;
    case u'y': return 39;
    case u'q': return 40;
    case u'F': return 41;
    case u'B': return 42;
    case u'Z': return 43;
    case u'f': return 44;
    case u'G': return 46;
    case u'o': return 47;
    case u'R': return 48;
    case u'r': return 49;
    case u'I': return 50;
    case u'N': return 51;
    case u'W': return 52;
    case u'D': return 53;
    case u'O': return 54;
    case u'x': return 55;
    case u'm': return 56;
    case u'n': return 57;
    default: return -1;
    }
}

// Each item begins with its own ",$", so a text can be extended at any time without looking at
// what it holds: tag "v" with value "1120" adds ",$v1120".
void Append(UnicodeString& text, UnicodeStringView tag, UnicodeStringView value)
{
    text += u",$";
    text += tag;
    text += value;
}

// Takes the number in front of a "code:name" text, so "12:name" gives 12.
std::int16_t Code16(UnicodeStringView text)
{
    return static_cast<std::int16_t>(plat::LeadingInt(text));
}

// Works directly on the caller's options and row through references, so both must outlive it. Call
// Field for all cells first, then Panel, then Classification: the last two depend on what the
// cells left in the row.
class Converter {
public:
    Converter(const ConversionOptions& options, ConvertedRow& row) : m_options(options), m_row(row) {}

    // A case that ends in break goes on to write the value unchanged through Both at the end. A
    // case that returns has written its own text, put the value aside, or dropped it. Positions
    // outside the table, including the -1 of an unknown tag, are ignored.
    void Field(int position, const UnicodeString& value, int classSlot)
    {
        if (position < 0 || position >= kRuleCount)
            return;
        const FieldRule& rule = kRules[position];
        switch (rule.treat) {
        case Treat::Number: {
            // Added in 64 bits and then clamped, so a large offset cannot overflow int. A cell of
            // "120" with an offset of 1000 stores 1120 and writes that number, not the cell's,
            // into both texts.
            long long sum = static_cast<long long>(plat::LeadingInt(value)) + m_options.numberOffset;
            sum = std::clamp<long long>(sum, INT_MIN, INT_MAX);
            m_row.registrationNumber = static_cast<std::int32_t>(sum);
            Both(rule, plat::IntToStr(sum));
            return;
        }
        case Treat::Title1: m_row.titleState = 1; break;
        case Treat::Title2: m_row.titleState = 2; break;
        case Treat::PublicationYear: m_row.publicationYear = Code16(value); break;
        case Treat::Size: m_row.sizeCode = static_cast<std::int8_t>(MapSizeCode(value)); break;
        case Treat::Isbn:
            // A value whose leading integer is 0 leaves no item in either text.
            if (plat::LeadingInt(value) == 0)
                return;
            break;
        // Only stored here, because the two slots can fill each other and that is not known until
        // all cells are read; Classification writes the text.
        case Treat::Class:
            (classSlot == 2 ? m_row.classSlot2 : m_row.classSlot1) = value;
            return;
        case Treat::ListPrice: m_row.listPrice = plat::LeadingInt(value); break;
        case Treat::PurchasePrice:
            // Held back while recomputing, since RecomputePrices will append the "c" item itself,
            // computed or kept. Writing it here as well would give the record two of them.
            if (Recomputing()) {
                m_row.keptPurchasePrice = value;
                return;
            }
            break;
        case Treat::ReceivingPrice:
            if (Recomputing()) {
                m_row.keptReceivingPrice = value;
                return;
            }
            break;
        case Treat::CodeName: {
            static const PickLists none;
            const UnicodeString resolved =
                ResolveCodeName(value, rule.listKind, m_options.listOption, m_options.lists ? *m_options.lists : none);
            // Returning before Both leaves the tag marked as not supplied, so the panel's value
            // can still take its place.
            if (resolved.empty())
                return;
            SetCode(rule.code, Code16(resolved));
            Both(rule, resolved);
            return;
        }
        case Treat::DiscountRate: m_row.rowDiscountRate = value; break;
        case Treat::DiscountFormula: m_row.rowDiscountFormula = value; break;
        case Treat::TaxRate: m_row.rowTaxRate = value; break;
        case Treat::TaxFormula: m_row.rowTaxFormula = value; break;
        case Treat::ReceiptDate: {
            const ImportDate date = NormaliseImportDate(value);
            // A date that normalises to nothing counts as not supplied, which leaves the receipt
            // date open to the panel. Otherwise the normalised text is written, not the cell's.
            if (date.text.empty())
                return;
            m_row.receiptDate = date.date;
            m_row.receiptSchoolYear = date.schoolYear;
            Both(rule, date.text);
            return;
        }
        // The break writes this "b" item into the short text at once; the flag then keeps
        // Classification from adding a second one. The slot is still filled so that it can stand
        // in for an empty first slot.
        case Treat::OwnClass:
            m_row.classSlot2 = value;
            m_row.ownPerCollectionClass = true;
            break;
        case Treat::CopyGroup: m_row.copyGroup = Code16(value); break;
        case Treat::CopyNumber: m_row.copyNumber = Code16(value); break;
        case Treat::Plain:
        case Treat::Nothing: break;
        }
        Both(rule, value);
    }

    // The row takes precedence: an entry is used only when no cell supplied its tag and the panel
    // holds a non-empty text. This adds the item and its mark; the holdings codes stay as the
    // cells set them.
    void Panel()
    {
        if (!m_options.panelOption)
            return;
        for (int entry : kPanelOrder) {
            const PanelValue& value = m_options.panel[static_cast<std::size_t>(entry)];
            std::int16_t& supplied = m_row.supplied[static_cast<std::size_t>(entry)];
            if (supplied != kNotSupplied || !value.present || value.text.empty())
                continue;
            Append(m_row.perCollectionText, UnicodeString(1, kPanelTags[entry]), value.text);
            supplied = kFromPanel;
        }
    }

    void Classification()
    {
        // A single classification serves both records, whichever slot it came in. With both slots
        // filled, each record keeps its own.
        if (m_row.classSlot1.empty() && !m_row.classSlot2.empty())
            m_row.classSlot1 = m_row.classSlot2;
        else if (m_row.classSlot2.empty() && !m_row.classSlot1.empty())
            m_row.classSlot2 = m_row.classSlot1;
        if (!m_row.classSlot1.empty()) {
            Append(m_row.basicText, u"b", m_row.classSlot1);
            const char16_t first = m_row.classSlot1[0];
            // Letter and digit are both taken from the first slot: "E913" gives letter 1 and, with
            // the E read as 0, digit 9.
            m_row.materialLetter = first == u'E' ? 1 : first == u'K' ? 2 : first == u'C' ? 3 : 0;
            m_row.classDigit = static_cast<std::int8_t>(ImportClassDigit(m_row.classSlot1));
        }
        if (!m_row.ownPerCollectionClass && !m_row.classSlot2.empty())
            Append(m_row.perCollectionText, u"b", m_row.classSlot2);
    }

private:
    // Must stay the same condition as the one before RecomputePrices in ConvertRowToRecord. If
    // they differed, held-back prices would be lost or price items written twice.
    bool Recomputing() const { return m_options.panelOption && m_options.recompute; }

    void Both(const FieldRule& rule, UnicodeStringView value)
    {
        if (rule.basic)
            Append(m_row.basicText, rule.basic, value);
        if (rule.perCollection) {
            Append(m_row.perCollectionText, rule.perCollection, value);
            // The mark is set together with the text, so it tells Panel exactly which tags the row
            // has. Tags without a panel entry, such as "p", give -1 and need no mark.
            const int entry = PanelEntryOfTag(rule.perCollection);
            if (entry >= 0)
                m_row.supplied[static_cast<std::size_t>(entry)] = kFromRow;
        }
    }

    void SetCode(Code code, std::int16_t value)
    {
        switch (code) {
        case Code::Expense: m_row.expenseCode = value; break;
        case Code::Receiving: m_row.receivingCode = value; break;
        case Code::Shop: m_row.shopCode = value; break;
        case Code::Material: m_row.materialCode = value; break;
        case Code::Subject: m_row.subjectCode = value; break;
        case Code::None: break;
        }
    }

    const ConversionOptions& m_options;
    ConvertedRow& m_row;
};

// A code of the price rule: the row's text when it has one, else the panel's, else 0.
int PriceCode(const UnicodeString& rowText, const PanelValue& panel)
{
    if (!rowText.empty())
        return plat::LeadingInt(rowText);
    if (panel.present && !panel.text.empty())
        return plat::LeadingInt(panel.text);
    return 0;
}

} // namespace

PanelValues TakePanelValues(const std::array<UnicodeString, kPanelEntries>& controlTexts)
{
    PanelValues values;
    for (int entry = 0; entry < kPanelEntries; ++entry) {
        const UnicodeString& text = controlTexts[static_cast<std::size_t>(entry)];
        PanelValue& value = values[static_cast<std::size_t>(entry)];
        if (text.empty())
            continue;
        // Relies on PanelEntry listing the seven pick lists first, with the shelf last among them.
        // Only the first two parts are used, so "3,main,x" becomes "3:main"; a text with fewer
        // parts leaves the entry absent.
        if (entry <= kPanelShelf) {
            const std::vector<UnicodeString> parts = plat::SplitCommaText(text);
            if (parts.size() >= 2) {
                value.text = parts[0] + u":" + parts[1];
                value.present = true;
            }
        } else {
            value.text = text;
            value.present = true;
        }
    }
    return values;
}

// An entry outside the panel gives the null character instead of reading past the table.
char16_t PanelTag(int entry)
{
    return entry >= 0 && entry < kPanelEntries ? kPanelTags[entry] : u'\0';
}

int ImportClassDigit(UnicodeStringView classification)
{
    if (classification.empty())
        return 10;
    UnicodeString digits(classification);
    const char16_t first = digits[0];
    // Only one leading letter is replaced, and the integer division drops the rest: "E913" becomes
    // "0913", and 913 / 100 is 9, while "E13" gives 13 / 100 = 0.
    if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
        digits[0] = u'0';
    return plat::LeadingInt(digits) / 100;
}

void ConvertRowToRecord(const RowCells& cells, const ConversionOptions& options, ConvertedRow& row)
{
    // The caller resets the texts and the number; everything else starts here.
    row.titleState = 0;
    row.classSlot1.clear();
    row.classSlot2.clear();
    row.keptPurchasePrice.clear();
    row.keptReceivingPrice.clear();
    row.rowDiscountRate.clear();
    row.rowDiscountFormula.clear();
    row.rowTaxRate.clear();
    row.rowTaxFormula.clear();
    row.listPrice = 0;
    row.supplied.fill(kNotSupplied);
    row.ownPerCollectionClass = false;
    row.receiptDate = 0;
    row.receiptSchoolYear = 0;
    row.publicationYear = 0;
    row.expenseCode = row.receivingCode = row.shopCode = row.materialCode = row.subjectCode = 0;
    row.copyGroup = row.copyNumber = 0;
    // These values stand for a row without a classification, because Classification sets the digit
    // and the letter only when a slot is filled. 10 matches what ImportClassDigit returns for an
    // empty text.
    row.classDigit = 10;
    row.materialLetter = 0;
    row.sizeCode = 0;

    Converter converter(options, row);
    // The index means two things: in tag mode it is the column to read, and the cell's tag gives
    // the position; otherwise it is the position, and the mapping gives the column, negative when
    // unmapped.
    for (int i = 0; i < kMappedFields; ++i) {
        if (options.tagMode) {
            const UnicodeString cell = cells(i);
            if (cell.empty())
                continue;
            const UnicodeString value = CleanCellValue(cell);
            // The tag takes two characters even when it is a single letter, so a value needs at
            // least three: "T1abc" is position 1 with "abc". The length is checked after cleaning,
            // which may shorten the cell.
            if (value.size() < 3)
                continue;
            int classSlot = 0;
            const int position = TagPosition(value[0], value[1], classSlot);
            converter.Field(position, value.substr(2), classSlot);
        } else {
            const int col = options.mapping.column[static_cast<std::size_t>(i)];
            if (col < 0)
                continue;
            const UnicodeString cell = cells(col);
            if (cell.empty())
                continue;
            const UnicodeString value = CleanCellValue(cell);
            if (value.empty())
                continue;
            // A mapped class column fills the first slot; in this mode the second slot comes from
            // the own-class position or from Classification's copy.
            converter.Field(i, value, 1);
        }
    }
    // Must wait for the end of the loop, as a later cell may still supply a tag that the panel
    // would otherwise fill.
    converter.Panel();
    converter.Classification();
    if (options.panelOption && options.recompute)
        RecomputePrices(row, options.panel);
}

// Appends without looking for earlier "c" or "d" items, so it should run once per row, after Field
// has held the file's prices back.
void RecomputePrices(ConvertedRow& row, const PanelValues& panel)
{
    // A missing or unreadable list price leaves 0 here, and a negative one is treated alike:
    // nothing is computed and the kept prices are used.
    if (row.listPrice >= 1) {
        const int w = PriceCode(row.rowDiscountRate, panel[kPanelDiscountRate]);
        const int x = PriceCode(row.rowDiscountFormula, panel[kPanelDiscountFormula]);
        const int e = PriceCode(row.rowTaxRate, panel[kPanelTaxRate]);
        const int t = PriceCode(row.rowTaxFormula, panel[kPanelTaxFormula]);
        const BookPrices prices = ComputeBookPrices(row.listPrice, w, x, e, t, TaxBase::UnroundedForMethod0);
        Append(row.perCollectionText, u"c", plat::IntToStr(prices.discounted));
        Append(row.perCollectionText, u"d", plat::IntToStr(prices.taxed));
        return;
    }
    // Each kept price is tested by itself, so a row that had only one of them gets only that item.
    if (!row.keptPurchasePrice.empty())
        Append(row.perCollectionText, u"c", row.keptPurchasePrice);
    if (!row.keptReceivingPrice.empty())
        Append(row.perCollectionText, u"d", row.keptReceivingPrice);
}

} // namespace sx::inport
