/*
 * Fetches one book page, keeps a copy in WebPages() and cuts its rows into WebData(), then fetches
 * the person pages found there for the readings of the names. Parsing is marker search on text:
 * Find gives a 1-based position, 0 for absent, and an offset such as p + 3 steps over the marker
 * just found. ParseNiiBookPage has to run before the person pages are read, because it sets their
 * addresses. Title and some other fields are overwritten from this page, while those passed to
 * FillEmpty keep what an earlier look-up stored.
 */
#include "web/NiiLookup.h"

#include <exception>

#include "catalogue/RecordTextHelpers.h"
#include "common/WebServices.h"
#include "web/WebBookData.h"
#include "web/WebCleanup.h"
#include "web/WebFetch.h"
#include "web/WebScan.h"

namespace sx::web {
namespace {

constexpr const char16_t* kFromBookDatabase = u"（BOOKデータベースより）";

// Find of the first marker present, in order; 0 when none is.
int FindFirst(UnicodeStringView text, std::initializer_list<UnicodeStringView> markers)
{
    // The order of the list decides, not the place in the text: a later marker counts only when
    // the earlier ones are absent.
    for (UnicodeStringView marker : markers) {
        if (const int p = Find(text, marker); p > 0)
            return p;
    }
    return 0;
}

// A row that only fills an empty field: Window(p + k, size) after the marker.
// `value` turns the window into the field's text; nothing happens when the
// field is taken or the marker absent.
template <class Value>
void FillEmpty(UnicodeStringView page, UnicodeString& field, UnicodeStringView marker, int k, int size, Value value)
{
    if (!field.empty())
        return;
    const int p = Find(page, marker);
    if (p > 0)
        value(Window(page, p + k, size), field);
}

void UpToOrAll(const UnicodeString& window, UnicodeString& field)
{
    field = UpTo(window, u"<");
}

void UpToIfClosed(const UnicodeString& window, UnicodeString& field)
{
    // Without a "<" the value may run on past the window, so the field stays as it was rather than
    // take a cut-off text.
    if (Holds(window, u"<"))
        field = UpTo(window, u"<");
}

} // namespace

int LookupNiiBook(UnicodeStringView key, bool byNumber)
{
    const UnicodeString plainKey = byNumber ? JpNumberKey(key) : IsbnKey(key);
    if (plainKey.empty())
        return -1;
    const UnicodeString address = UnicodeString(kNiiBase) + u"/webcatplus/details/book/" +
                                  (byNumber ? u"nbn/" : u"isbn/") + PercentEncode(plainKey) + u".html";
    try {
        if (HttpGetText(address) != 0)
            return -1;
    } catch (const std::exception&) {
        FetchedText().clear();
        return -8;
    }
    // Copied before parsing because ParseNiiPersonPage later reads its own pages out of the same
    // FetchedText().
    WebPages().NiiPageText = FetchedText();
    const int result = ParseNiiBookPage();

    WebBookData& data = WebData();
    const UnicodeString* pages[] = {&data.CreatorPage1, &data.CreatorPage2, &data.CreatorPage3, &data.CreatorPage4};
    UnicodeString* readings[] = {&data.AuthorReading1, &data.AuthorReading2, &data.AuthorReading3,
                                 &data.AuthorReading4};
    // Reading i belongs to page i. A person page that fails gives an empty reading and does not
    // change the result of the look-up.
    for (int i = 0; i < 4; ++i) {
        if (!pages[i]->empty())
            *readings[i] = ParseNiiPersonPage(*pages[i]);
    }
    return result;
}

int ParseNiiBookPage()
{
    UnicodeString& page = WebPages().NiiPageText;
    WebBookData& data = WebData();
    int found = 0;

    // The authors block is cut from the page as fetched, up to the next row.
    UnicodeString authors;
    // Both markers are six units long, so p + 6 is right for either one.
    int p = FindFirst(page, {u">著作者等<", u">著作者名<"});
    if (p > 0) {
        const UnicodeString block = Window(page, p + 6, 2000);
        // The names end where the next row label begins; with none of these labels within 2000
        // units, authors stays empty and no author is set below.
        const int q = FindFirst(block, {u">書名ヨミ", u">出版元", u">全国書誌番号"});
        if (q > 0)
            authors = StripHtmlTags(CollapseWhitespace(Window(block, 1, q - 1), true));
    }

    // The page is rewritten in place here, so positions found earlier no longer apply and p is
    // searched anew for each row.
    page = CleanListMarkup(CollapseWhitespace(page, false));

    // Description.
    p = Find(page, u"detailMainText");
    if (p > 0) {
        const UnicodeString block = Window(page, p + 15, 2000);
        const int q = Find(block, u"A>");
        if (q > 0) {
            const UnicodeString text = Window(block, q + 2, 2000);
            const UnicodeString description = UpTo(text, Holds(text, u"</p") ? u"</p" : u"<");
            // A text of five units or fewer is not taken as a description, and the field keeps its
            // value.
            if (description.size() > 5)
                data.BookDescription = description + kFromBookDatabase;
        }
    }

    // Contents: the list items, now joined by "／".
    p = Find(page, u"[目次]");
    if (p > 0) {
        const UnicodeString block = Window(page, p + 5, 2000);
        const int q = Find(block, u"／");
        if (q > 0) {
            const UnicodeString text = Window(block, q + 1, 2000);
            data.TableOfContents = UpTo(text, Holds(text, u"</") ? u"</" : u"<");
            if (!data.TableOfContents.empty())
                data.TableOfContents += kFromBookDatabase;
        }
    }

    // The rows: label and value joined once the cell tags are gone.
    const UnicodeString rows =
        RemoveAllOccurrences(RemoveAllOccurrences(RemoveAllOccurrences(page, u"<td>"), u"</th>"), u"\n");

    // The longer label is tried first because ">ISBN" is also its beginning: with k = 5 on
    // ">ISBN/ISSN" the value would start with "/ISSN".
    int k = 10;
    p = Find(rows, u">ISBN/ISSN");
    if (p == 0) {
        p = Find(rows, u">ISBN");
        k = 5;
    }
    if (p > 0)
        data.NiiIsbn = UpTo(Window(rows, p + k, 30), u"<");

    p = Find(rows, u">書名");
    if (p > 0) {
        data.Title = UpTo(Window(rows, p + 3, 300), u"<");
        if (!data.Title.empty()) {
            // SplitAtColon also shortens data.Title itself: "A:B" leaves "A" there and returns "B"
            // for TitleRest.
            data.TitleRest = SplitAtColon(data.Title, false);
            found = 1;
        }
    }

    p = Find(rows, u">書名ヨミ");
    if (p > 0) {
        data.TitleReading = UpTo(Window(rows, p + 5, 500), u"<");
        if (!data.TitleReading.empty()) {
            data.TitleReadingRest = SplitAtColon(data.TitleReading, true);
        }
    }

    // An alternative title in Latin letters only is of no use here.
    p = Find(rows, u">書名別名");
    if (p > 0) {
        const UnicodeString row = Window(rows, p + 5, 500);
        const int q = Find(row, u"Text>");
        if (q > 0) {
            const UnicodeString value = Window(row, q + 5, 300);
            if (Holds(value, u"<")) {
                data.AltTitle = RemoveApostropheEntity(UpTo(value, u"<"));
                // Equal counts mean that nothing but Latin letters is left: "ABC" has 3 of 3 and
                // is cleared, "ABC論" has 3 of 4 and stays.
                if (static_cast<std::int32_t>(data.AltTitle.size()) == CountLatinLetters(data.AltTitle))
                    data.AltTitle.clear();
            }
        }
    }

    // Author links: site-relative person pages "/creator/<id>.html". A link
    // that is not a plain path on the catalogue's own site is passed over.
    p = FindFirst(rows, {u">著作者等<", u">著作者名<"});
    if (p > 0) {
        UnicodeString links = StripHtmlTags(Window(rows, p + 6, 800));
        UnicodeString* pages[] = {&data.CreatorPage1, &data.CreatorPage2, &data.CreatorPage3, &data.CreatorPage4};
        UnicodeString* ids[] = {&data.CreatorId1, &data.CreatorId2, &data.CreatorId3, &data.CreatorId4};
        // A link that is refused still uses up its number, so page i stays with the i-th link, and
        // its reading with the i-th name read further down.
        for (int i = 0; i < 4; ++i) {
            const int a = Find(links, u"ahref=");
            if (a == 0)
                continue;
            // Marks this link so that the next turn finds the following one; the window is then
            // read at the same a, so marking must not shift the text.
            MarkUsed(links, a);
            const UnicodeString target = Window(links, a + 6, 300);
            const int b = Find(target, u".html>");
            if (b == 0)
                continue;
            // b + 4 keeps ".html" but not the ">": in "/creator/12.html>" b is 12, and 16 units
            // give "/creator/12.html".
            const UnicodeString path = Window(target, 1, b + 4);
            if (!IsNiiPersonPath(path))
                continue;
            *pages[i] = UnicodeString(kNiiBase) + path;
            const int c = Find(*pages[i], u"/creator/");
            if (c > 0) {
                // The nine units of "/creator/" are skipped, so "12.html" remains, d is 3 and the
                // id is "12".
                const UnicodeString id = Window(*pages[i], c + 9, 20);
                const int d = Find(id, u".html");
                if (d > 0)
                    *ids[i] = Window(id, 1, d - 1);
            }
        }
    }

    // Author names, from the block cut before the cleanup.
    if (!authors.empty()) {
        authors = StripHtmlTags(authors);
        UnicodeString* names[] = {&data.Author1, &data.Author2, &data.Author3, &data.Author4};
        for (UnicodeString* name : names) {
            // The name is the text between the end of a link address and the next "<"; the i-th
            // such link fills the i-th author.
            const int a = Find(authors, u"html>");
            if (a == 0)
                continue;
            MarkUsed(authors, a);
            const UnicodeString value = Window(authors, a + 5, 100);
            if (Holds(value, u"<"))
                *name = UpTo(value, u"<");
        }
    }

    // Rows that fill only what is still empty.
    FillEmpty(rows, data.Series, u">シリーズ名<", 7, 500, [](const UnicodeString& row, UnicodeString& field) {
        // The underlined text is preferred; without it the value after the first "=" is taken, up
        // to the ">" that closes the tag.
        if (const int u = Find(row, u"<u>"); u > 0) {
            field = UpTo(Window(row, u + 3, 300), u"<");
        } else if (const int e = Find(row, u"="); e > 0) {
            field = UpTo(Window(row, e + 1, 300), u">");
        }
    });
    FillEmpty(rows, data.Volume, u">巻冊次", 4, 30, [](const UnicodeString& row, UnicodeString& field) {
        UpToIfClosed(row, field);
        // Called for its side effect: it writes WebData().Volume, which is this very field, and
        // the returned part in brackets is dropped. "2 (A)" leaves "2".
        StripParenthesised(field);
    });
    FillEmpty(rows, data.Publisher, u">出版元", 4, 500, UpToOrAll);
    FillEmpty(rows, data.PublishDate, u">刊行年月", 5, 100, UpToOrAll);
    if (data.Edition.empty()) {
        // ">版" is also the beginning of ">版表示", so the offset must follow the label that is
        // present: 4 units or 2.
        const bool full = Find(rows, u">版表示") > 0;
        FillEmpty(rows, data.Edition, full ? u">版表示" : u">版", full ? 4 : 2, 200,
                  [](const UnicodeString& row, UnicodeString& field) {
                      // Cutting at ".<" drops a closing full stop: "第2版.<" gives "第2版".
                      field = UpTo(row, Holds(row, u".<") ? u".<" : u"<");
                  });
    }
    FillEmpty(rows, data.Pages, u">ページ数", 5, 100, [](const UnicodeString& row, UnicodeString& field) {
        // Cutting at "p<" drops the page sign, so "250p<" gives "250".
        field = UpTo(row, Holds(row, u"p<") ? u"p<" : u"<");
    });
    FillEmpty(rows, data.BookSize, u">大きさ", 4, 100, UpToOrAll);
    // The leading ">" in the marker keeps this from matching inside the ">原文言語" label.
    FillEmpty(rows, data.Language, u">言語", 3, 100, UpToIfClosed);
    FillEmpty(rows, data.OriginalLanguage, u">原文言語", 5, 100, UpToIfClosed);

    // The national bibliography row, with the national library's record link.
    if (data.JpNumber.empty()) {
        p = Find(rows, u">全国書誌番号<");
        if (p > 0) {
            const UnicodeString row = Window(rows, p + 8, 700);
            int q = Find(row, u"nbn>");
            if (q > 0) {
                const UnicodeString value = Window(row, q + 4, 50);
                if (Holds(value, u"<"))
                    data.JpNumber = UpTo(value, u"<");
            }
            q = Find(row, u"books/");
            if (q > 0) {
                const UnicodeString link = Window(row, q + 6, 500);
                const int r = Find(link, u"target");
                // The item number is taken from this row only when both it and JpNumber were empty
                // before.
                if (r > 0 && data.NdlItemNumber.empty()) {
                    const UnicodeString record = Window(link, 1, r - 1);
                    const int i = Find(record, u"-I");
                    if (i > 0) {
                        // For "x-I123-00" i is 2, the tail is "123-00" and the number "123";
                        // without a second "-" in 20 units nothing is stored.
                        const UnicodeString tail = Window(record, i + 2, 20);
                        if (Holds(tail, u"-"))
                            data.NdlItemNumber = UpTo(tail, u"-");
                    }
                }
            }
        }
    }
    return found;
}

UnicodeString ParseNiiPersonPage(UnicodeStringView address)
{
    try {
        if (HttpGetText(address) != 0)
            return {};
    } catch (const std::exception&) {
        // Caught here so that one failing person page costs only its reading.
        FetchedText().clear();
        return {};
    }
    const UnicodeString text = CollapseWhitespace(StripHtmlTags(FetchedText()), true);
    const int p = Find(text, u">人物名ヨミ");
    if (p == 0)
        return {};
    const UnicodeString row = Window(text, p + 6, 200);
    // The reading ends where the next label starting with "人物" begins; without one in 200 units
    // the result is empty.
    const int q = Find(row, u"人物");
    return q > 0 ? Window(row, 1, q - 1) : UnicodeString();
}

UnicodeString SplitAtColon(UnicodeStringView original, bool isReading)
{
    // The text may be the very field that is about to be stored.
    const UnicodeString text(original);
    const int p = Find(text, u":");
    if (p == 0)
        return {};
    (isReading ? WebData().TitleReading : WebData().Title) = Window(text, 1, p - 1);
    // The 1-based p is, counted from 0, the unit after the colon: for "A:B" p is 2 and substr(2)
    // is "B".
    return text.substr(static_cast<std::size_t>(p));
}

UnicodeString StripParenthesised(UnicodeStringView original)
{
    // Copied because the volume row passes Volume itself, which is overwritten before the
    // bracketed part is read.
    const UnicodeString text(original);
    const int p = Find(text, u" (");
    if (p == 0)
        return {};
    WebData().Volume = Window(text, 1, p - 1);
    return UpTo(Window(text, p + 2, 200), u")");
}

} // namespace sx::web
