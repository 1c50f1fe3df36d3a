/*
 * Converts between the window's per-collection fields and the short record text, a run of ",$" +
 * tag + value pieces closed by ",$$". BuildShortRecordText goes from fields to text and on the way
 * sets the numeric codes, prices and provisional flag. ShowShortRecord takes the text in Mlsyosi
 * apart and puts each value back in its field. Its rounding indexes and percentages are window
 * state that a later build uses to work out the tax. The small helpers turn choice texts such as
 * "3:name" into codes, with 0 standing for anything out of range.
 */
#include "catalogue/HoldingsRecordText.h"

#include <algorithm>
#include <limits>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordTextHelpers.h"
#include "platform/StringList.h"

namespace sx {
namespace {

constexpr std::int32_t kNumberMode = 0;
constexpr std::int32_t kTextMode = 1;

bool StartsWithDigit(UnicodeStringView text)
{
    return !text.empty() && text[0] >= u'0' && text[0] <= u'9';
}

// The leading number as the price calculation reads it: 0 without a leading digit.
int WholeNumber(UnicodeStringView text)
{
    // The digit test comes first, so a text such as "-5" gives 0 rather than a negative
    // percentage.
    return StartsWithDigit(text) ? plat::LeadingInt(text) : 0;
}

std::int16_t Int16Or0(long long value)
{
    // A value that does not fit becomes 0 instead of wrapping in the cast: 40000 gives 0, not a
    // negative code.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(value);
}

std::int16_t InRangeOr0(long long value, long long low, long long high)
{
    return value >= low && value <= high ? static_cast<std::int16_t>(value) : 0;
}

void Append(UnicodeString& text, UnicodeStringView tag, UnicodeStringView value)
{
    text += u",$";
    text += tag;
    text += value;
}

// A field that is not empty is normalised in place and appended, cut to
// `maxUnits` in the text (0: whole); false for an empty field.
bool AppendField(UnicodeString& text, UnicodeStringView tag, UnicodeString& field, std::int32_t mode,
                 std::size_t maxUnits = 0)
{
    if (field.empty())
        return false;
    // The window's field itself is changed, so code that reads it after the append sees the
    // normalised text. The cut below touches only the view, so the field keeps its full length.
    field = NormalizeNameSeparators(field, mode);
    UnicodeStringView value = field;
    if (maxUnits > 0 && value.size() > maxUnits)
        value = value.substr(0, maxUnits);
    Append(text, tag, value);
    return true;
}

// A choice is stored as its text stands.
bool AppendChoice(UnicodeString& text, UnicodeStringView tag, const UnicodeString& choice)
{
    if (choice.empty())
        return false;
    Append(text, tag, choice);
    return true;
}

int CollectionClassGroup(UnicodeStringView classText)
{
    // Needs a non-empty text. "913.6" gives 913 / 100 = 9, "E726.6" gives 7, "K12" gives 1, and a
    // K without a digit gives 10, meaning no group.
    switch (classText[0]) {
    case u'E':
    case u'C': return 7;
    case u'K': return classText.size() > 1 && StartsWithDigit(classText.substr(1)) ? classText[1] - u'0' : 10;
    default: return StartsWithDigit(classText) ? plat::LeadingInt(classText) / 100 : 0;
    }
}

int ItemIndexOf(const std::vector<UnicodeString>& items, UnicodeStringView text)
{
    const auto it = std::find(items.begin(), items.end(), text);
    // A text that is not in the list gives 0, the same as the first item.
    return it == items.end() ? 0 : static_cast<int>(it - items.begin());
}

void AddStoredClass(UnicodeString& field)
{
    // Only these two exact texts gain their letter; a longer number such as "726.65" stays as it
    // is.
    if (field == u"726.6")
        field = u"E726.6";
    else if (field == u"726.1")
        field = u"C726.1";
}

} // namespace

std::int16_t MapChoiceCode(UnicodeStringView text)
{
    if (text.empty())
        return 0;
    // "5:name" gives 5; 0 and codes from 100 up give 0.
    return InRangeOr0(plat::LeadingInt(text), 1, 99);
}

std::int16_t MapSubjectCode(UnicodeStringView text, const std::vector<UnicodeString>& rows)
{
    // Tested before the number, because the letter after the 0 would leave no number to read from
    // the second character on.
    if (text.find(u"0a:") != UnicodeStringView::npos)
        return 0;
    if (text.find(u"0b:") != UnicodeStringView::npos)
        return 1;

    UnicodeString name;
    if (text.find(u':') != UnicodeStringView::npos) {
        // Codes read from the second character on ("K12:国語" is 12).
        const int n = plat::LeadingInt(text.substr(1));
        // One is added because 0 and 1 stand for the two library entries above: "K12:国語" is stored
        // as 13.
        if (n > 0 && n < 150)
            return static_cast<std::int16_t>(n + 1);
        UnicodeString copy(text);
        // With the colon turned into a comma, the comma-text rule separates code and name: "K0:国語"
        // has no usable number and is looked up as "国語".
        std::replace(copy.begin(), copy.end(), u':', u',');
        const std::vector<UnicodeString> items = plat::SplitCommaText(copy);
        if (items.size() >= 2)
            name = items[1];
        else if (!items.empty())
            name = items[0];
    } else {
        name = UnicodeString(text);
    }
    if (name.empty())
        return 0;
    // The first row that contains the name anywhere wins, so the order of the list matters; row 4
    // gives 3.
    for (std::size_t row = 2; row < rows.size(); ++row) {
        if (rows[row].find(name) != UnicodeString::npos)
            return static_cast<std::int16_t>(row - 1);
    }
    return 0;
}

// Call it once bib.classGroup is set, since the main class and the provisional flag depend on it.
// The order of the appends is the order of the tags in the record. Shop, expense item, acceptance
// date, subject and copy values are assigned only when their field is filled; an empty field
// leaves what `holdings` had.
void BuildShortRecordText(CatalogueFields& window)
{
    CatalogueFields& w = window;
    HoldingsValues& values = w.holdings;
    w.purchasePrice = 0;
    w.priceIncludingTax = 0;
    w.ledgerNumberText.clear();
    w.acceptanceDateText.clear();
    w.additionalDataText.clear();

    UnicodeString text = u",$v" + w.Eznum;
    // The status record follows the box as it is now, in stock included.
    values.withdrawalState = w.CBzyoseki.tag == 1 || w.CBzyoseki.tag == 2 ? w.CBzyoseki.tag : 0;
    if (values.withdrawalState == 1)
        text += u",$U1";
    else if (values.withdrawalState == 2)
        text += u",$U2";

    // Zeroed first because an empty choice skips the assignment below.
    values.materialKindCode = 0;
    if (AppendChoice(text, u"q", w.CBsiryou))
        values.materialKindCode = MapChoiceCode(w.CBsiryou);
    // The collection's own class number goes before the bibliographic one, which is stored only
    // when the former is empty.
    AppendField(text, u"b", w.Ebunrui2.empty() ? w.Ebunrui : w.Ebunrui2, kNumberMode);
    if (AppendChoice(text, u"M", w.CBmise))
        values.shopCode = InRangeOr0(plat::LeadingInt(w.CBmise), 0, 256);
    if (AppendField(text, u"w", w.Ewari, kNumberMode))
        w.discountValue = WholeNumber(w.Ewari);
    if (AppendField(text, u"E", w.Eszei, kNumberMode))
        w.taxValue = WholeNumber(w.Eszei);

    // An empty price becomes "0" in the window too, so the c tag is written even for an item
    // without a price.
    if (w.Ekprice.empty())
        w.Ekprice = u"0";
    AppendField(text, u"c", w.Ekprice, kNumberMode);
    w.purchasePrice = plat::LeadingInt64(w.Ekprice);
    // A price already entered is kept; only an empty one is calculated, using the tax percentage
    // read above. For 1235 at 10 percent, 110 * 1235 = 135850 gives 1358 when truncated; adding 50
    // first gives 1359.
    if (w.Ezprice.empty()) {
        const long long roundHalfUp = w.taxRoundingIndex != 0 ? 50 : 0;
        w.Ezprice = plat::IntToStr(((100 + w.taxValue) * w.purchasePrice + roundHalfUp) / 100);
    }
    AppendField(text, u"d", w.Ezprice, kNumberMode);
    // Read back from the text, so an entered price and a calculated one take the same path.
    w.priceIncludingTax = plat::LeadingInt64(w.Ezprice);

    if (AppendChoice(text, u"Y", w.CBhimoku))
        values.expenseItemCode = Int16Or0(plat::LeadingInt(w.CBhimoku));
    if (AppendField(text, u"u", w.Eukey, kNumberMode)) {
        w.acceptanceDateText = w.Eukey;
        const AcceptanceDate date = ParseAcceptanceDate(w.Eukey);
        const std::int32_t yyyymmdd = date.YyyyMmDd();
        // The upper bound lies below any real day of 2050: 20491231 is kept, 20500101 becomes 0.
        // The school year is checked separately and may be 2050.
        values.acceptanceDate = yyyymmdd >= 19500000 && yyyymmdd <= 20500000 ? yyyymmdd : 0;
        values.acceptanceYear = InRangeOr0(date.schoolYear, 1950, 2050);
    }
    values.acceptanceKindCode = 0;
    if (AppendChoice(text, u"y", w.CBsyubetu))
        values.acceptanceKindCode = MapChoiceCode(w.CBsyubetu);
    AppendChoice(text, u"X", w.CBwsiki);
    AppendChoice(text, u"e", w.CBzsiki);
    w.separateShelfCode = 0;
    if (AppendChoice(text, u"B", w.CBbetu))
        w.separateShelfCode = MapChoiceCode(w.CBbetu);
    if (AppendChoice(text, u"Z", w.CBkyouka))
        values.subjectCode = MapSubjectCode(w.CBkyouka, w.CBkyoukaItems);
    AppendChoice(text, u"F", w.CBtana);
    if (AppendField(text, u"G", w.Egenbo, kNumberMode))
        w.ledgerNumberText = w.Egenbo;
    AppendField(text, u"f", w.Etosyo, kNumberMode);
    AppendChoice(text, u"o", w.CBkinka);
    if (AppendField(text, u"R", w.Ehukuref, kNumberMode))
        values.copyReference = std::max<std::int16_t>(Int16Or0(plat::LeadingInt(w.Ehukuref)), 0);
    if (AppendField(text, u"r", w.Ehukuhon, kNumberMode))
        values.copyNumber = InRangeOr0(plat::LeadingInt(w.Ehukuhon), 0, 250);
    if (AppendField(text, u"O", w.Etuika, kTextMode))
        w.additionalDataText = w.Etuika;
    AppendField(text, u"i", w.Eisbn, kNumberMode);
    AppendField(text, u"L", w.Ezenkoku, kNumberMode);
    AppendField(text, u"Q", w.EsyosiID, kNumberMode);
    AppendField(text, u"C", w.Eteika, kNumberMode);
    // At most four units go into the record, while the field keeps its whole text for
    // publicationYearText below.
    AppendField(text, u"p", w.EpubY, kNumberMode, 4);
    AppendField(text, u"T", w.EbookN, kTextMode);
    AppendField(text, u"z", w.Esize, kNumberMode, 10);
    AppendField(text, u"g", w.Epage, kNumberMode, 4);

    text += u",$$";
    // Runs over the finished text, so no value can bring in a half-width space; the length stays
    // the same and the window's fields keep their own spaces.
    std::replace(text.begin(), text.end(), u' ', u'\u3000');
    // Copied before the move below, which gives up the contents of `text`.
    w.Mlsyosi = text;
    w.shortRecordText = std::move(text);

    w.provisional = 0;
    // The collection's class fills in only when the bibliographic one gave no group: 10 with
    // "913.6" becomes 9. This must come before mainClass and the provisional test, which both use
    // the result.
    if (w.bib.classGroup == 10 && !w.Ebunrui2.empty())
        w.bib.classGroup = CollectionClassGroup(w.Ebunrui2);
    values.mainClass = static_cast<std::int16_t>(w.bib.classGroup);
    if (w.bib.classGroup == 10 || values.expenseItemCode == 0 || values.acceptanceDate == 0)
        w.provisional = 1;

    // Taken after the appends, so the year and size are in normalised form but not cut.
    values.publicationYearText = w.EpubY;
    values.classText = w.Ebunrui;
    values.sizeText = w.Esize;

    const int units = static_cast<int>(w.Mlsyosi.size());
    w.Lkobetusize = units;
    // Twice the unit count, so 1000 units show 2000; from 2048 units on it shows 0.
    w.Lkobetusize2 = units >= 2048 ? 0 : units * 2;
}

// Only fields whose tag occurs in the record are set; the others keep their text, so clear them
// first when changing items. The withdrawal box follows window.withdrawalState, not the U tag of
// the text.
void ShowShortRecord(CatalogueFields& window)
{
    CatalogueFields& w = window;
    w.SBhelpPanel1 = w.provisional == 1 ? u"仮登録" : u"";
    if (w.withdrawalState != 1 && w.withdrawalState != 2)
        w.withdrawalState = 0;
    SetWithdrawalBox(w, w.withdrawalState);

    w.Lkobetusize = static_cast<int>(w.Mlsyosi.size());
    // A record of 2048 units or more counts as empty: its length is shown, but no field is filled
    // from it.
    const UnicodeString text = w.Mlsyosi.size() >= 2048 ? UnicodeString() : w.Mlsyosi;
    if (text.find(u",$") == UnicodeString::npos)
        return;
    w.Lkobetusize2 = static_cast<int>(text.size()) * 2;

    ForEachTaggedField(text, [&](char16_t tag, UnicodeStringView value) {
        const UnicodeString v(value);
        switch (tag) {
        case u'B': w.CBbetu = v; break;
        case u'E':
            w.Eszei = v;
            w.taxValue = plat::LeadingInt(v);
            break;
        case u'F': w.CBtana = v; break;
        case u'G': w.Egenbo = v; break;
        case u'L': w.Ezenkoku = v; break;
        case u'M': w.CBmise = v; break;
        case u'O': w.Etuika = v; break;
        case u'Q': w.EsyosiID = v; break;
        case u'R': w.Ehukuref = v; break;
        case u'X':
            // Older records named "tax included" by its truncation item.
            w.CBwsiki = v.find(u"0:切り捨て") != UnicodeString::npos ? UnicodeString(u"0:税と一括処理") : v;
            // Looked up after the replacement above, so an older record finds the current item's
            // index.
            w.discountRoundingIndex = ItemIndexOf(w.CBwsikiItems, w.CBwsiki);
            break;
        case u'Y': w.CBhimoku = v; break;
        case u'Z': w.CBkyouka = v; break;
        case u'b':
            w.Ebunrui2 = v;
            // A stored "726.6" shows as "E726.6".
            AddStoredClass(w.Ebunrui2);
            break;
        case u'c': w.Ekprice = v; break;
        case u'd': w.Ezprice = v; break;
        case u'e':
            w.CBzsiki = v;
            // Any index but 0 makes the next build round the tax half up.
            w.taxRoundingIndex = ItemIndexOf(w.CBzsikiItems, v);
            break;
        case u'f': w.Etosyo = v; break;
        case u'o': w.CBkinka = v; break;
        case u'q': w.CBsiryou = v; break;
        case u'r': w.Ehukuhon = v; break;
        case u'u': w.Eukey = v; break;
        case u'w':
            w.Ewari = v;
            w.discountValue = plat::LeadingInt(v);
            break;
        case u'y': w.CBsyubetu = v; break;
        default: break; // the bibliographic tags come from the full record
        }
    });
}

} // namespace sx
