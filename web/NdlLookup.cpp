#include "web/NdlLookup.h"

#include <exception>

#include "catalogue/RecordTextHelpers.h"
#include "common/UiHooks.h"
#include "common/WebServices.h"
#include "web/WebBookData.h"
#include "web/WebCleanup.h"
#include "web/WebFetch.h"
#include "web/WebScan.h"

namespace sx::web {
namespace {

// A fetch that throws (out of memory on a huge page, say) is a failed fetch.
int FetchSoftly(UnicodeStringView address)
{
    try {
        return HttpGetText(address);
    } catch (const std::exception&) {
        FetchedText().clear();
        return -1;
    }
}

UnicodeString CleanedPage(UnicodeStringView text)
{
    return CollapseWhitespace(StripHtmlTags(text), false);
}

// A row "marker value<": the field becomes Window(p + k, size) up to "<", or
// the whole window; a missing row leaves it as it was.
void PlainRow(UnicodeStringView page, UnicodeStringView marker, int k, int size, UnicodeString& field)
{
    const int p = Find(page, marker);
    if (p > 0)
        field = UpTo(Window(page, p + k, size), u"<");
}

} // namespace

bool NdlLinkText(UnicodeStringView window, UnicodeStringView scheme, int length, UnicodeString& text)
{
    const int q = Find(window, scheme);
    if (q == 0)
        return false;
    const UnicodeString link = Window(window, q, 500);
    const int r = Find(link, u">");
    if (r == 0)
        return false;
    text = Window(link, r + 1, length);
    return true;
}

int LookupNdlBook(UnicodeStringView isbn)
{
    WebPageTexts& pages = WebPages();
    const UnicodeString key = IsbnKey(isbn);
    if (key.empty())
        return -1;
    if (FetchSoftly(UnicodeString(kNdlBase) + u"/api/openurl?isbn=" + PercentEncode(key)) != 0)
        return -1;

    const UnicodeString& answer = FetchedText();
    if (Find(answer, u"maintenance") > 0) {
        ShowMessage(u"現在NDL-OPACはメンテナンス中の為利用できません！");
        return -2;
    }
    int p = Find(answer, u"material_category2");
    if (p == 0)
        p = Find(answer, u"item_summarywrapper");
    pages.NdlListText = CleanedPage(p > 0 ? UnicodeStringView(answer).substr(p - 1) : UnicodeStringView(answer));

    if (PickNdlDetailLink() == 0) {
        ShowMessage(u"書誌へのリンクが見つかりません！");
        return -3;
    }
    WebData().NdlItemNumber = pages.Lndl1Sid;
    if (pages.Lndl1Url.empty())
        return -5;
    if (FetchSoftly(pages.Lndl1Url) != 0)
        return -6;
    pages.NdlDetailText = CleanedPage(FetchedText());
    return ParseNdlBookPage();
}

int PickNdlDetailLink()
{
    WebPageTexts& pages = WebPages();
    pages.Lndl1Url.clear();
    pages.Lndl1Sid.clear();
    UnicodeString& list = pages.NdlListText;
    if (list.empty())
        return -2;

    const UnicodeString marker = UnicodeString(kNdlBase) + u"/books/R";
    int best = 0;
    // Each match is marked as used, so the next one lies after it: searching on
    // from there finds what a search from the start would.
    for (int p = Find(list, marker); p > 0; p = Find(list, marker, p)) {
        const NdlListEntry entry = ReadNdlListEntry(Window(list, p, 2000));
        MarkUsed(list, p);
        const int number = plat::LeadingInt(entry.itemText);
        if (Holds(entry.text, u"資料種別") || number <= best || !IsNdlRecordLink(entry.address))
            continue;
        pages.Lndl1Url = entry.address;
        pages.Lndl1Sid = entry.itemText;
        best = number;
    }
    return best;
}

NdlListEntry ReadNdlListEntry(UnicodeStringView window)
{
    NdlListEntry entry;
    const int q = Find(window, u">");
    if (q == 0)
        return entry;
    entry.address = Window(window, 1, q - 1);
    const UnicodeString rest = Window(window, q + 1, 2000);
    for (UnicodeStringView end : {u"</div><pstyle=text-align:right;>", u"</div><pstyle", u"</div>"}) {
        if (const int e = Find(rest, end); e > 0) {
            entry.text = ParseNdlResultEntry(Window(rest, 1, e - 1));
            break;
        }
    }
    if (const int i = Find(entry.address, u"-I"); i > 0) {
        const UnicodeString tail = Window(entry.address, i + 2, 20);
        if (Holds(tail, u"-"))
            entry.itemText = UpTo(tail, u"-");
    }
    return entry;
}

UnicodeString ParseNdlResultEntry(UnicodeStringView text)
{
    UnicodeString entry = ReplaceAllOccurrences(text, u"</a>", u"\u3000");
    entry = RemoveAllOccurrences(entry, u"<spanstyle=font-weight:normal;>");
    entry = ReplaceAllOccurrences(entry, u"</span></h3><p>", u"\uFF0F");
    entry = ReplaceAllOccurrences(entry, u"<spanclass=publisher>", u"\uFF0F");
    entry = ReplaceAllOccurrences(entry, u"</span>", u"\uFF0F");
    return ReplaceAllOccurrences(entry, u"</h3>", u"\uFF0F");
}

UnicodeString NormalizeAuthorHeading(UnicodeStringView text)
{
    UnicodeString heading(text);
    for (char16_t separator : {u'\uFF0C', u'\uFF1B'}) {
        const std::size_t comma = heading.find(u',');
        if (comma != UnicodeString::npos)
            heading[comma] = separator;
    }
    return RemoveAllOccurrences(heading, u" ");
}

UnicodeString SplitNdlLabeledField(UnicodeStringView text)
{
    const int p = Find(text, u" : ");
    if (p == 0)
        return {};
    WebData().Title = Window(text, 1, p - 1);
    return UnicodeString(text.substr(static_cast<std::size_t>(p - 1 + 3)));
}

int ParseNdlBookPage()
{
    UnicodeString& page = WebPages().NdlDetailText;
    WebBookData& data = WebData();
    if (page.empty())
        return -2;
    int found = 0;

    // Title.
    int p = Find(page, u">タイトル");
    if (p > 0) {
        MarkUsed(page, p);
        data.NdlTitle = UpTo(Window(page, p + 5, 500), u"<");
        data.NdlSubtitle = SplitNdlLabeledField(data.NdlTitle);
        found = 1;
    }

    // Series.
    int k = 6;
    p = Find(page, u"シリーズ名<");
    if (p == 0) {
        p = Find(page, u"シリーズ名");
        k = 5;
    }
    if (p > 0) {
        MarkUsed(page, p);
        const UnicodeString row = Window(page, p + k, 500);
        const int q = Find(row, u">");
        if (q > 0) {
            const UnicodeString value = Window(row, q + 1, 300);
            if (Holds(value, u"<"))
                data.NdlSeries = UpTo(value, u"<");
        }
    }

    // Author headings, each a link "http:…>name<"; repeats of an earlier one dropped.
    UnicodeString* headings[] = {&data.NdlAuthor1, &data.NdlAuthor2, &data.NdlAuthor3};
    for (int n = 0; n < 3; ++n) {
        p = Find(page, u">著者標目<");
        if (p > 0) {
            MarkUsed(page, p);
            UnicodeString text;
            if (NdlLinkText(Window(page, p + 6, 500), u"http:", 100, text) && Holds(text, u"<"))
                *headings[n] = NormalizeAuthorHeading(UpTo(text, u"<"));
        }
        if (n == 1 && data.NdlAuthor2 == data.NdlAuthor1)
            data.NdlAuthor2.clear();
        if (n == 2) {
            if (data.NdlAuthor3 == data.NdlAuthor1)
                data.NdlAuthor3.clear();
            if (data.NdlAuthor3 == data.NdlAuthor2)
                data.NdlAuthor3.clear();
        }
    }

    // Plain author rows fill the headings still empty, cut before "著".
    for (UnicodeString* heading : headings) {
        if (!heading->empty())
            continue;
        p = Find(page, u">著者<");
        if (p == 0)
            continue;
        MarkUsed(page, p);
        UnicodeString text;
        if (!NdlLinkText(Window(page, p + 5, 500), u"http", 100, text))
            continue;
        int e = Find(text, u"著");
        if (e == 0)
            e = Find(text, u"<");
        if (e > 0)
            *heading = Window(text, 1, e - 1);
    }

    // Publisher.
    p = Find(page, u">出版社");
    if (p > 0) {
        MarkUsed(page, p);
        data.Publisher = UpTo(Window(page, p + 4, 300), u"<");
    }

    // Extent and size: "254p;20cm".
    p = Find(page, u">大きさ、容量等");
    if (p > 0) {
        MarkUsed(page, p);
        const UnicodeString row = Window(page, p + 8, 300);
        const UnicodeString extent = Holds(row, u"<") ? UpTo(row, u"<") : UnicodeString();
        if (Holds(extent, u"p;"))
            data.Pages = UpTo(extent, u"p;");
        if (Holds(extent, u";"))
            data.BookSize = Window(extent, Find(extent, u";") + 1, 10);
    }

    // Original title.
    k = 8;
    p = Find(page, u"注記原タイトル:");
    if (p == 0) {
        p = Find(page, u"注記原タイトル");
        k = 7;
    }
    if (p > 0) {
        const UnicodeString row = Window(page, p + k, 300);
        if (Holds(row, u"<"))
            data.OriginalTitle = UpTo(row, u"<");
    }

    // National bibliography number.
    p = Find(page, u">JP番号");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 5, 100);
        if (Holds(row, u"<"))
            data.JpNumber = UpTo(row, u"<");
    }

    // Price, without the yen sign.
    p = Find(page, u">価格");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 3, 50);
        data.Price = UpTo(row, Holds(row, u"円") ? u"円" : u"<");
    }

    // Date, then the year row in its place when there is one.
    k = 7;
    p = Find(page, u">出版年月日等");
    if (p == 0) {
        p = Find(page, u">出版年月日");
        k = 6;
    }
    if (p > 0)
        data.PublishDate = UpTo(Window(page, p + k, 10), u"<");
    p = Find(page, u">出版年(");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 5, 50);
        const int q = Find(row, u")");
        if (q > 0) {
            const UnicodeString value = Window(row, q + 1, 10);
            if (Holds(value, u"<"))
                data.PublishDate = UpTo(value, u"<");
        }
    }

    // Subjects: each row's label is spoilt at two places so that none of the
    // three label forms finds it again.
    UnicodeString* subjects[] = {&data.Subject1, &data.Subject2, &data.Subject3, &data.Subject4};
    for (UnicodeString* subject : subjects) {
        p = Find(page, u"件名（キーワード）");
        if (p == 0)
            p = Find(page, u"（キーワード）");
        if (p == 0)
            p = Find(page, u">件名");
        if (p == 0)
            continue;
        MarkUsed(page, p);
        MarkUsed(page, p + 2);
        UnicodeString text;
        if (NdlLinkText(Window(page, p + 1, 500), u"http", 30, text) && Holds(text, u"<"))
            *subject = UpTo(text, u"<");
    }

    // Classification: "NDC（10版）913.6:heading".
    p = Find(page, u">NDC（");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 5, 200);
        const int q = Find(row, u"）");
        if (q > 0) {
            const UnicodeString value = Window(row, q + 1, 20);
            const int colon = Find(value, u":");
            data.ClassNumber = colon > 0 ? Window(value, 1, colon - 1) : Window(value, 1, 3);
            if (data.NdcHeading.empty() && colon > 0) {
                data.NdcHeading = UpTo(Window(value, colon + 1, 100), u"<");
                data.NdcHeading = ReplaceAllOccurrences(data.NdcHeading, u"\uFF0E", u"\uFF0D");
            }
        }
    }

    // ISBN.
    p = Find(page, u">ISBN");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 5, 100);
        data.NdlIsbn = plat::Trim(Holds(row, u"<") ? UpTo(row, u"<") : Window(row, 1, 17));
    }

    PlainRow(page, u">注記", 3, 500, data.Note);

    // Summary.
    k = 6;
    p = Find(page, u">要約・抄録");
    if (p == 0) {
        p = Find(page, u">要約");
        k = 3;
    }
    if (p == 0) {
        p = Find(page, u"抄録");
        k = 2;
    }
    if (p > 0) {
        MarkUsed(page, p);
        data.Summary = UpTo(Window(page, p + k, 500), u"<");
    }

    // Place: the country-code row comes first and is passed over.
    p = Find(page, u">出版地（");
    if (p > 0)
        MarkUsed(page, p);
    PlainRow(page, u">出版地", 4, 200, data.PublishPlace);

    struct Row {
        const char16_t* marker;
        int k;
        UnicodeString* field;
    };
    const Row rows[] = {
        {u">NS-MARC番号", 10, &data.NsMarcNumber},
        {u">NDLC", 5, &data.Ndlc},
        {u">対象利用者", 6, &data.Audience},
        {u">資料の種別", 6, &data.MaterialKind},
    };
    for (const Row& row : rows)
        PlainRow(page, row.marker, row.k, 200, *row.field);

    // Language: "（ISO639-2形式）jpn:日本語".
    p = Find(page, u">言語");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 3, 200);
        const int q = Find(row, u":");
        if (q > 0)
            data.Language = UpTo(Window(row, q + 1, 50), u"<");
    }

    // Classification text: the same row, after its first ":".
    p = Find(page, u">NDC（");
    if (p > 0) {
        const UnicodeString row = Window(page, p + 5, 400);
        const int q = Find(row, u":");
        if (q > 0)
            data.NdcText = ReplaceAllOccurrences(UpTo(Window(row, q + 1, 350), u"<"), u"\uFF0E", u"\uFF0F");
    }
    return found;
}

} // namespace sx::web
