/*
 * Turns what is known of one book into two tagged texts, a full record and a short one, and into
 * the numbers stored beside them. The work runs over two shared stores, the web data and the
 * single RegistrationValues, which are emptied first, then filled and cleaned, then read by the
 * two builders. BuildFullRecordText goes before BuildShortRecordText, which reads the class code
 * and the ISBN it settled. Both texts grow field by field through Append, and CloseRecord ends
 * them.
 */
#include "desk/Registration.h"

#include "catalogue/RecordTextHelpers.h"
#include "common/GlobalState.h"
#include "common/TodayDates.h"
#include "catalogue/BookPrice.h"
#include "web/WebBookData.h"

namespace sx::desk {

namespace {

// The full-width comma is not in the list: turned into "," it would look like the start of the
// next field in a record text.
bool IsHalfWidthSign(char16_t c)
{
    switch (c) {
    case u'．':
    case u'？':
    case u'！':
    case u'／':
    case u'＋':
    case u'－':
    case u'＝':
    case u'＄':
    case u'％':
    case u'＃':
    case u'＆':
    case u'＊': return true;
    default: return false;
    }
}

// The text with each character replaced by map(character).
template <typename Map>
UnicodeString MapEach(UnicodeStringView text, Map map)
{
    UnicodeString out(text);
    for (char16_t& c : out)
        c = map(c);
    return out;
}

char16_t FullWidthBlank(char16_t c)
{
    return c == u' ' ? u'\u3000' : c;
}

// The first occurrence only, as the cleaning steps say.
void ReplaceFirst(UnicodeString& text, UnicodeStringView part, UnicodeStringView replacement)
{
    const std::size_t at = text.find(part);
    if (at != UnicodeString::npos)
        text.replace(at, part.size(), replacement);
}

UnicodeString FirstUnits(const UnicodeString& text, std::size_t count)
{
    return text.substr(0, std::min(count, text.size()));
}

// A field is ",$", its tag and its value, so tag v with 123 gives ",$v123". An empty value adds
// nothing, not even the tag. RecordValue keeps commas out of the value, so a half-width comma in
// the text stands only before a "$".
void Append(UnicodeString& record, UnicodeStringView tag, UnicodeStringView value)
{
    if (value.empty())
        return;
    record += u",$";
    record += tag;
    record += RecordValue(value);
}

// Goes after the last Append, as it adds the end mark. Blanks are changed here over the whole text
// because some values, the publisher for one, arrive without having passed ToHalfWidth.
void CloseRecord(UnicodeString& record)
{
    record += u",$$";
    record = MapEach(record, FullWidthBlank);
}

// Shorter than six characters counts as nothing.
void DropShort(UnicodeString& field, std::size_t below = 6)
{
    if (field.size() < below)
        field.clear();
}

} // namespace

// Both variables are static, so the registering happens once, on the first call, and later calls
// return the same reference.
RegistrationValues& Registration()
{
    static RegistrationValues values;
    static RegistrationValues& registered = RegisteredGlobal(values);
    return registered;
}

// Must run before any data of the new book is set, since it empties the web fields too. A
// NoDataDigit left at 1 would keep the next book out of the new arrivals and mark it as without
// data. The record texts, price texts and methods are not cleared here: the two builders assign
// them anew on each run.
void ResetRegistration()
{
    web::ResetWebFields();
    RegistrationValues& r = Registration();
    r.AccessionText.clear();
    r.EnteredCode.clear();
    r.NoDataMark.clear();
    r.NotesText.clear();
    r.NoDataDigit = 0;
    r.ClassCode = 0;
    r.PublishYear = 0;
    r.MaterialCode = 0;
    r.SeparateShelfCode = 0;
    r.ExpenseCode = 0;
    r.AcceptDate = 0;
    r.SchoolYear = 0;
    r.PriceNumber = 0;
    r.DiscountedPrice = 0;
    r.TaxedPrice = 0;
}

UnicodeString ToHalfWidth(UnicodeStringView text)
{
    return MapEach(text, [](char16_t c) -> char16_t {
        // Tested before the rest because the comma goes the other way, from half to full width. A
        // second pass over the result changes nothing.
        if (c == u',')
            return u'，';
        // The full-width forms lie 0xFEE0 above their ASCII partners: "０" is U+FF10 and becomes
        // U+0030, "0".
        if ((c >= u'０' && c <= u'９') || (c >= u'Ａ' && c <= u'Ｚ') || (c >= u'ａ' && c <= u'ｚ') ||
            IsHalfWidthSign(c))
            return static_cast<char16_t>(c - 0xFEE0);
        return FullWidthBlank(c);
    });
}

// "2019/3/31" becomes "2019,3,31", is split into 2019, 3 and 31 and gives 20190331; "2019.4" gives
// 20190400. Month and day are not checked, so the caller tests the range. SchoolYear is
// overwritten on every call, also when the text holds no usable date.
int ParseDateText(UnicodeStringView text)
{
    RegistrationValues& r = Registration();
    r.SchoolYear = 0;
    UnicodeString t(text);
    for (char16_t& c : t)
        if (c == u'.' || c == u'/')
            c = u',';
    std::vector<UnicodeString> parts;
    UnicodeString part;
    // The added comma closes the last part. Empty parts are skipped, so doubled separators, as in
    // "2019//3", do no harm.
    for (char16_t c : t + u",") {
        if (c == u',' || c == u' ') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.size() < 2)
        return plat::LeadingInt(text);
    const int y = plat::LeadingInt(parts[0]);
    const int m = plat::LeadingInt(parts[1]);
    r.SchoolYear = static_cast<std::int16_t>(SchoolYearOf(y, m));
    const int d = parts.size() >= 3 ? plat::LeadingInt(parts[2]) : 0;
    return y * 10000 + m * 100 + d;
}

UnicodeString RecordValue(UnicodeStringView value)
{
    return MapEach(value, [](char16_t c) { return c == u',' ? u'，' : c == u'"' ? u'＂' : c; });
}

// "913.6" gives 913 / 100 = 9, and "K913" is read as "0913" and gives 9 as well. The empty text
// must be dealt with first, because the later tests look at the first character.
std::int16_t DeskRecordClassCode(UnicodeStringView classText)
{
    if (classText.empty())
        return 10;
    if (classText.size() > 1 && classText[0] == u'K')
        return static_cast<std::int16_t>(plat::LeadingInt(u"0" + UnicodeString(classText.substr(1))) / 100);
    if (classText[0] == u'E' || classText[0] == u'C')
        return 7;
    return static_cast<std::int16_t>(plat::LeadingInt(classText) / 100);
}

// Works on the web data in place, so it belongs after the last look-up and before
// BuildFullRecordText. The class number is left as it came.
void BuildRecordFromWebData()
{
    web::WebBookData& d = web::WebData();
    for (UnicodeString* field : {&d.Title, &d.TitleRest, &d.TitleReading, &d.TitleReadingRest, &d.Series})
        *field = ToHalfWidth(*field);
    if (!d.Pages.empty()) {
        d.Pages = ToHalfWidth(d.Pages);
        ReplaceFirst(d.Pages, u"，\u3000", u"+");
        ReplaceFirst(d.Pages, u", ", u"+");
        ReplaceFirst(d.Pages, u",", u"+");
        ReplaceFirst(d.Pages, u"，", u"+");
    }
    if (!d.Price.empty()) {
        // The thousands separator goes too, in either width, so "1,200" is 1200.
        d.Price = StripPriceSeparators(ToHalfWidth(d.Price));
        Registration().PriceNumber = PriceTextNumber(d.Price);
        // A price text that gives no number is stored as "0", so the record still carries a $C
        // field.
        if (Registration().PriceNumber == 0)
            d.Price = u"0";
    }
    d.PublishDate = ToHalfWidth(d.PublishDate);
    if (!d.BookSize.empty()) {
        d.BookSize = ToHalfWidth(d.BookSize);
        ReplaceFirst(d.BookSize, u"，", u"×");
        ReplaceFirst(d.BookSize, u",", u"×");
    }
    for (UnicodeString* author : {&d.Author1, &d.Author2, &d.Author3, &d.Author4})
        if (!author->empty())
            *author = JoinNameParts(ToHalfWidth(*author));
    DropShort(d.Note);
    d.Note = ToHalfWidth(d.Note);
    d.NdcHeading = ToHalfWidth(web::BuildSubjectList());
    DropShort(d.NdcHeading, 2);
    // The length is taken with "amp;" still inside: "A&amp;B" has seven characters, so it stays
    // and becomes "A&B".
    DropShort(d.BookDescription);
    if (!d.BookDescription.empty())
        d.BookDescription = ToHalfWidth(RemoveAllOccurrences(d.BookDescription, u"amp;"));
    DropShort(d.Note);
    if (!d.Note.empty())
        d.Note = ToHalfWidth(RemoveAllOccurrences(d.Note, u"amp;"));
    // Compared before the short texts are dropped, while the summary and the contents are both
    // still as they came.
    if (web::SummaryRepeatsContents() == 1)
        d.TableOfContents.clear();
    DropShort(d.TableOfContents);
    DropShort(d.Summary);
}

// Changes the web data as well as reading it: the fields filled here, such as the ISBN, are read
// again by BuildShortRecordText. Call it once per book, since a second call would add the creator
// numbers to the authors again.
void BuildFullRecordText()
{
    web::WebBookData& d = web::WebData();
    RegistrationValues& r = Registration();
    r.ClassCode = 10;
    r.PublishYear = 0;
    auto fill = [](UnicodeString& field, const UnicodeString& from) {
        if (field.empty())
            field = from;
    };
    // Only empty fields are filled, so a value already found wins over the national library's.
    // This comes before the creator numbers are added, so an author filled here gets its number
    // too.
    fill(d.TitleRest, d.NdlSubtitle);
    fill(d.Series, d.NdlSeries);
    fill(d.Author1, d.NdlAuthor1);
    fill(d.Author2, d.NdlAuthor2);
    fill(d.Author3, d.NdlAuthor3);
    fill(d.NiiIsbn, d.NdlIsbn);
    UnicodeString* authors[] = {&d.Author1, &d.Author2, &d.Author3, &d.Author4};
    const UnicodeString* ids[] = {&d.CreatorId1, &d.CreatorId2, &d.CreatorId3, &d.CreatorId4};
    // An author "X" with the number 001 becomes "X:001"; without an author the number is not used.
    for (int i = 0; i < 4; ++i)
        if (!authors[i]->empty() && !ids[i]->empty())
            *authors[i] += u":" + *ids[i];

    r.NotesText.clear();
    const std::pair<const char16_t*, const UnicodeString*> notes[] = {
        {u"分類キーワード：", &d.NdcText},
        {u"∥出版地：", &d.PublishPlace},
        {u"∥NSマーク番号：", &d.NsMarcNumber},
        {u"∥NDLSC番号：", &d.Ndlc},
        {u"∥対象：", &d.Audience},
        {u"∥資料種別：", &d.MaterialKind},
        {u"∥言語：", &d.Language},
        {u"∥原文言語：", &d.OriginalLanguage},
    };
    // Each label after the first brings its own "∥", so the parts need no other separator.
    for (const auto& [label, field] : notes)
        if (!field->empty())
            r.NotesText += label + *field;

    UnicodeString t;
    Append(t, u"v", r.AccessionText);
    Append(t, u"T1", d.Title);
    Append(t, u"t1", d.TitleReading);
    Append(t, u"T2", d.TitleRest);
    Append(t, u"t2", d.TitleReadingRest);
    Append(t, u"S", d.Series);
    Append(t, u"h", d.Volume);
    // The case of the letter tells the tags apart: A1 is the first author and a1 its reading, as
    // T1 and t1 are for the title.
    const UnicodeString* readings[] = {&d.AuthorReading1, &d.AuthorReading2, &d.AuthorReading3, &d.AuthorReading4};
    for (int i = 0; i < 4; ++i) {
        Append(t, u"A" + plat::IntToStr(i + 1), *authors[i]);
        Append(t, u"a" + plat::IntToStr(i + 1), *readings[i]);
    }
    Append(t, u"K", d.NdcHeading);
    Append(t, u"H", d.Edition);
    Append(t, u"P", d.Publisher);
    // The leading number of the date is the year: "2019.4" gives 2019. Without a date the year
    // stays 0.
    if (!d.PublishDate.empty())
        r.PublishYear = static_cast<std::int16_t>(plat::LeadingInt(d.PublishDate));
    Append(t, u"p", d.PublishDate);
    Append(t, u"g", d.Pages);
    Append(t, u"z", d.BookSize);
    Append(t, u"C", d.Price);
    Append(t, u"i", d.NiiIsbn);
    Append(t, u"j", r.EnteredCode);
    Append(t, u"D", d.Note);
    Append(t, u"N", d.BookDescription);
    Append(t, u"I", d.Summary);
    Append(t, u"W", d.TableOfContents);
    if (!d.ClassNumber.empty())
        r.ClassCode = DeskRecordClassCode(d.ClassNumber);
    Append(t, u"b", d.ClassNumber);
    Append(t, u"L", d.JpNumber);
    Append(t, u"Q", d.NdlItemNumber);
    Append(t, u"x", r.NotesText);
    Append(t, u"n", r.NoDataMark);
    CloseRecord(t);
    r.FullRecordText = std::move(t);
}

// Codes are read from the leading number of each dialog text, while the record gets the text
// itself. Tags have their own meaning in each record: x holds the notes in the full one and
// v.CBsyozou here.
void BuildShortRecordText(const CollectionDefaultValues& v)
{
    const web::WebBookData& d = web::WebData();
    RegistrationValues& r = Registration();
    r.AcceptDate = 0;
    r.ExpenseCode = 0;
    r.DiscountedPrice = 0;
    r.TaxedPrice = 0;
    r.SeparateShelfCode = 0;
    r.MaterialCode = 1;
    // Today's school year holds only while the dialog gives no acceptance date; ParseDateText
    // replaces it below.
    r.SchoolYear = static_cast<std::int16_t>(Today().schoolYear);
    r.DiscountedPriceText.clear();
    r.TaxedPriceText.clear();
    int discountRate = 0;
    int taxRate = 0;

    UnicodeString t;
    Append(t, u"v", r.AccessionText);
    if (!v.CBsiryou.empty())
        r.MaterialCode = static_cast<std::int16_t>(plat::LeadingInt(v.CBsiryou));
    Append(t, u"q", v.CBsiryou);
    Append(t, u"b", d.ClassNumber);
    Append(t, u"M", v.CBmise);
    if (!v.Ewari.empty())
        discountRate = plat::LeadingInt(v.Ewari);
    Append(t, u"w", v.Ewari);
    if (!v.Eszei.empty())
        taxRate = plat::LeadingInt(v.Eszei);
    Append(t, u"E", v.Eszei);
    // The method is the position in the list, not a number read from the text. An empty text or a
    // position of 0 or below gives method 0.
    r.DiscountMethod = static_cast<std::int16_t>(!v.CBwsiki.empty() && v.wsikiIndex > 0 ? v.wsikiIndex : 0);
    Append(t, u"X", v.CBwsiki);
    r.TaxMethod = static_cast<std::int16_t>(!v.CBzsiki.empty() && v.zsikiIndex > 0 ? v.zsikiIndex : 0);
    Append(t, u"e", v.CBzsiki);

    if (r.PriceNumber > 0) {
        const BookPrices prices = ComputeBookPrices(r.PriceNumber, discountRate, r.DiscountMethod, taxRate, r.TaxMethod,
                                                    TaxBase::UnroundedForMethod0);
        r.DiscountedPrice = prices.discounted;
        r.DiscountedPriceText = plat::IntToStr(prices.discounted);
        // The taxed price is set only when something is left after the discount. Texts not set
        // stay empty, so $c and $d are then missing from the record rather than 0.
        if (r.DiscountedPrice > 0) {
            r.TaxedPrice = prices.taxed;
            r.TaxedPriceText = plat::IntToStr(prices.taxed);
        }
    }
    Append(t, u"c", r.DiscountedPriceText);
    Append(t, u"d", r.TaxedPriceText);

    if (!v.CBhimoku.empty())
        r.ExpenseCode = static_cast<std::int16_t>(plat::LeadingInt(v.CBhimoku));
    Append(t, u"Y", v.CBhimoku);
    if (!v.Eukey.empty()) {
        r.AcceptDate = ParseDateText(v.Eukey);
        // A date out of range counts as none, which marks the collection data incomplete below. A
        // date typed as one number, such as "20190331", passes this test but leaves SchoolYear at
        // 0.
        if (r.AcceptDate < 19500000 || r.AcceptDate > 20500000)
            r.AcceptDate = 0;
        if (r.SchoolYear < 1950 || r.SchoolYear > 2050)
            r.SchoolYear = 0;
    }
    Append(t, u"u", v.Eukey);
    if (!v.CBbetu.empty())
        r.SeparateShelfCode = static_cast<std::int16_t>(plat::LeadingInt(v.CBbetu));
    Append(t, u"B", v.CBbetu);
    Append(t, u"Z", v.CBkyouka);
    Append(t, u"F", v.CBtana);
    Append(t, u"o", v.CBkinka);
    Append(t, u"O", v.Etuika);
    Append(t, u"x", v.CBsyozou);
    Append(t, u"y", v.CBsyubetu);
    Append(t, u"i", d.NiiIsbn);
    Append(t, u"L", d.JpNumber);
    Append(t, u"Q", d.NdlItemNumber);
    Append(t, u"C", d.Price);
    Append(t, u"p", d.PublishDate);
    Append(t, u"T", d.Title);
    // The short record takes only the start of these two: pages "xii+300p" are stored as "xii+".
    Append(t, u"z", FirstUnits(d.BookSize, 10));
    Append(t, u"g", FirstUnits(d.Pages, 4));
    CloseRecord(t);
    r.ShortRecordText = std::move(t);
    // ClassCode is the one BuildFullRecordText set. One missing value of the three is enough to
    // give 1.
    r.CollectionDataIncomplete =
        static_cast<std::int16_t>(r.ClassCode == 10 || r.ExpenseCode == 0 || r.AcceptDate == 0);
}

} // namespace sx::desk
