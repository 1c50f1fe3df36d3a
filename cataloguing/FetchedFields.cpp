/*
 * Cleans the shared record of the web look-ups in place and copies it into the cataloguing window.
 * The cleanup narrows characters, brings pages, price and size into one form and clears texts by
 * length; the fill then completes the record with author roles and NDL fallbacks before it assigns
 * the controls. Both steps change the record itself, so it should be filled from once per fetch: a
 * second fill would append the roles and the volume again.
 */
#include "cataloguing/FetchedFields.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordTextHelpers.h"
#include "web/WebCleanup.h"
#include "platform/StringList.h"

namespace sx::cataloguing {
namespace {

// Read in parallel with kNarrowForms: a character's index here is the index of its replacement
// there. The comma and the blank run the other way, from half-width to full-width.
constexpr std::u16string_view kWideForms =
    u"０１２３４５６７８９．, ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ！＃＄％＆？＝／＊－＋";
constexpr std::u16string_view kNarrowForms =
    u"0123456789.，　ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&?=/*-+";
// NarrowFetchedText uses an index found in one table on the other, so a character added to just
// one of them must stop the build.
static_assert(kWideForms.size() == 76 && kNarrowForms.size() == 76);

void NarrowIfSet(UnicodeString& field)
{
    if (!field.empty())
        field = NarrowFetchedText(field);
}

void ReplaceFirst(UnicodeString& text, UnicodeStringView part, UnicodeStringView replacement)
{
    const std::size_t p = text.find(part);
    if (p != UnicodeString::npos)
        text.replace(p, part.size(), replacement);
}

void DropWhenShort(UnicodeString& field)
{
    // Five units are dropped, six are kept.
    if (field.size() < 6)
        field.clear();
}

UnicodeString CleanPrice(UnicodeStringView fetched)
{
    // Narrowing has already made commas and blanks full-width, and the loop then removes them:
    // "1,200円" becomes "1，200円", then "1200円", and reads as 1200.
    UnicodeString price = NarrowFetchedText(fetched);
    for (UnicodeStringView blankOrComma : {u",", u"，", u" ", u"　"})
        price = RemoveAllOccurrences(price, blankOrComma);
    int value = plat::LeadingInt(price);
    // A sign or currency mark before the digits would read as 0.
    if (value == 0 && !price.empty()) {
        // "¥1500" first reads as 0; with its first unit overwritten it is "01500" and reads as
        // 1500. Only that one unit is replaced.
        price[0] = u'0';
        value = plat::LeadingInt(price);
    }
    return plat::IntToStr(value);
}

} // namespace

FetchedBook& Fetched()
{
    return web::WebData();
}

UnicodeString StripHtmlTags(UnicodeStringView text)
{
    return ReplaceAllOccurrences(web::StripHtmlTags(text), u"&amp;", u"＆");
}

UnicodeString CleanListMarkup(UnicodeStringView text)
{
    return ReplaceAllOccurrences(web::CleanListMarkup(text), u"&amp;", u"＆");
}

UnicodeString NarrowFetchedText(UnicodeStringView text)
{
    UnicodeString result(text);
    for (char16_t& unit : result) {
        // No replacement character occurs in kWideForms, so narrowing a text twice gives the same
        // result as once.
        const std::size_t at = kWideForms.find(unit);
        if (at != std::u16string_view::npos)
            unit = kNarrowForms[at];
    }
    return result;
}

UnicodeString JoinNdlSubjects(const FetchedBook& book)
{
    const UnicodeString joined = web::JoinedSubjects(book);
    if (joined.empty())
        return {};
    // Unlike the desk's list, this one is split as comma text and sorted.
    std::vector<UnicodeString> items;
    for (UnicodeString& item : plat::SplitCommaText(joined)) {
        if (!item.empty())
            items.push_back(std::move(item));
    }
    // The stable sort keeps the incoming order of items that CompareText holds equal.
    std::stable_sort(items.begin(), items.end(),
                     [](const UnicodeString& a, const UnicodeString& b) { return plat::CompareText(a, b) < 0; });
    return web::SubjectListText(items);
}

void CleanFetchedFields(FetchedBook& book)
{
    for (UnicodeString* field :
         {&book.Title, &book.TitleRest, &book.TitleReading, &book.TitleReadingRest, &book.Series, &book.SeriesReading})
        NarrowIfSet(*field);

    book.Pages = NarrowFetchedText(book.Pages);
    ReplaceFirst(book.Pages, u"，　", u"+");
    ReplaceFirst(book.Pages, u"，", u"+");

    book.Price = CleanPrice(book.Price);
    book.PublishDate = NarrowFetchedText(book.PublishDate);
    book.BookSize = NarrowFetchedText(book.BookSize);
    ReplaceFirst(book.BookSize, u"，", u"×");

    for (UnicodeString* author : {&book.Author1, &book.Author2, &book.Author3, &book.Author4}) {
        // Narrowing comes first, so JoinNameParts meets no half-width comma or blank.
        if (!author->empty())
            *author = JoinNameParts(NarrowFetchedText(*author));
    }
    // An alternative title with six or more Latin letters is cleared; one with five stays.
    if (CountLatinLetters(book.AltTitle) > 5)
        book.AltTitle.clear();

    DropWhenShort(book.Note);
    NarrowIfSet(book.Note);

    // The subjects are narrowed after the join, because JoinNdlSubjects splits at half-width
    // commas, which narrowing removes. It also turns the "／" after each subject into "/". A result
    // of a single unit holds no usable subject and is cleared.
    book.Subject = NarrowFetchedText(JoinNdlSubjects(book));
    if (book.Subject.size() < 2)
        book.Subject.clear();

    DropWhenShort(book.BookDescription);
    NarrowIfSet(book.BookDescription);

    // Compared before the short texts are dropped, since a cleared summary or contents could no
    // longer be compared.
    if (web::SummaryRepeatsContents(book) == 1)
        book.TableOfContents.clear();
    DropWhenShort(book.TableOfContents);
    DropWhenShort(book.Summary);
    book.OriginalTitle = NarrowFetchedText(book.OriginalTitle);
}

UnicodeString BuildReferenceText(const FetchedBook& book)
{
    struct Piece {
        const char16_t* label;
        const UnicodeString& value;
    };
    const Piece pieces[] = {
        {u"分類キーワード：", book.NdcText},
        {u"∥出版地：", book.PublishPlace},
        {u"∥NSマーク番号：", book.NsMarcNumber},
        {u"∥NDLSC番号：", book.Ndlc},
        {u"∥対象：", book.Audience},
        {u"∥資料種別：", book.MaterialKind},
        {u"∥言語：", book.Language},
        {u"∥原文言語：", book.OriginalLanguage},
    };
    UnicodeString text;
    for (const Piece& piece : pieces) {
        // The "∥" belongs to the label, not to a join step, so a record with only a language of
        // "jpn" gives "∥言語：jpn".
        if (!piece.value.empty())
            text += UnicodeString(piece.label) + piece.value;
    }
    return text;
}

int FillScreenFromFetched(FetchedBook& book, CatalogueFields& window)
{
    UnicodeString* authors[] = {&book.Author2, &book.Author3, &book.Author4};
    const UnicodeString* roles[] = {&book.AuthorRole2, &book.AuthorRole3, &book.AuthorRole4};
    // Runs before the fallbacks, so a role is attached only to a name that came with the record,
    // as in "山田:訳", and not to an NDL name put in later.
    for (int i = 0; i < 3; ++i) {
        if (!authors[i]->empty() && !roles[i]->empty())
            *authors[i] += u":" + *roles[i];
    }

    if (book.Title.empty())
        book.Title = book.NdlTitle;
    if (book.TitleRest.empty())
        book.TitleRest = book.NdlSubtitle;
    struct Fallback {
        UnicodeString& author;
        UnicodeString& reading;
        const UnicodeString& ndl;
    };
    const Fallback fallbacks[] = {{book.Author1, book.AuthorReading1, book.NdlAuthor1},
                                  {book.Author2, book.AuthorReading2, book.NdlAuthor2},
                                  {book.Author3, book.AuthorReading3, book.NdlAuthor3}};
    // The reading is cleared along with the replacement because it does not belong to the NDL
    // name. The fourth author has no fallback.
    for (const Fallback& f : fallbacks) {
        if (f.author.empty()) {
            f.author = f.ndl;
            f.reading.clear();
        }
    }
    if (book.NiiIsbn.empty())
        book.NiiIsbn = book.NdlIsbn;
    const UnicodeString reference = BuildReferenceText(book);
    // The volume is shown twice: behind the title after a full-width blank, and on its own in
    // Ekanzi.
    if (!book.Volume.empty())
        book.Title += u"　" + book.Volume;

    window.EbookN = book.Title;
    window.EbookY = book.TitleReading;
    // The alternative title is the last choice, used when neither the record's own subtitle nor
    // the NDL one is there.
    if (book.TitleRest.empty())
        book.TitleRest = book.AltTitle;
    window.Ebook2N = book.TitleRest;
    window.Ebook2Y = book.TitleReadingRest;
    window.EsrN = book.Series;
    window.EsrY = book.SeriesReading;
    window.EwriterN = book.Author1;
    window.EwriterY = book.AuthorReading1;
    window.Ewriter2N = book.Author2;
    window.Ewriter2Y = book.AuthorReading2;
    window.Ewriter3N = book.Author3;
    window.Ewriter3Y = book.AuthorReading3;
    window.Ewriter4N = book.Author4;
    window.Ewriter4Y = book.AuthorReading4;
    window.Ebunrui = book.ClassNumber;
    window.Epage = book.Pages;
    window.Esize = book.BookSize;
    window.Egensyo = book.OriginalTitle;
    window.Ehanb = book.Edition;
    window.Ekanzi = book.Volume;
    window.EpubN = book.Publisher;
    // EpubY takes the publication date, unlike the other fields ending in Y, which take readings;
    // the publisher's reading goes to EpubYomi.
    window.EpubY = book.PublishDate;
    window.EpubYomi = book.PublisherReading;
    window.EsyosiID = book.NdlItemNumber;
    window.Ezenkoku = book.JpNumber;
    window.Eisbn = book.NiiIsbn;
    window.Ljan = book.Jan;
    window.Eteika = book.Price;
    window.Etokki = book.SpecialNote;
    window.EkenmeiN = book.Subject;
    window.EkenmeiY = book.SubjectReading;
    window.Mnaiyou = book.BookDescription;
    window.Msyuuroku = book.Summary;
    window.Mmokuzi = book.TableOfContents;
    window.Mtyuuki = book.Note;
    window.Msankou = reference;
    return book.Forthcoming != 0 ? 1 : 0;
}

} // namespace sx::cataloguing
