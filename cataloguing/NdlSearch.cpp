/*
 * Finds a book at the national library by ISBN and turns its record page into fields of the shared
 * fetched record. LookupNdlBook requests the result list and ListNdlCandidates fills the shared
 * panel from it; a single hit goes straight on to FetchNdlBookPage, while several leave the panel
 * open for a later choice. ParseNdlBookPage then runs the table kNdlBookSteps from top to bottom
 * over its copy of the page, with Extract cutting out each text and Store writing it. Text
 * positions count from 1, and 0 means not found.
 */
#include "cataloguing/NdlSearch.h"

#include "cataloguing/FetchedFields.h"
#include "catalogue/RecordTextHelpers.h"
#include "common/GlobalState.h"
#include "common/UiHooks.h"
#include "common/WebServices.h"
#include "web/NdlLookup.h"
#include "web/WebCleanup.h"
#include "web/WebFetch.h"
#include "web/WebScan.h"

namespace sx::cataloguing {
namespace {

using web::Find;
using web::Holds;
using web::MarkUsed;
using web::Window;
using Field = UnicodeString FetchedBook::*;

// How a record page row is read. The page layout is the service's; the rows
// are data so that a changed layout is met here, not in the reading code.
enum class Mark { None, Found, FoundAndTwoOn };
// Where the window begins for a marker found at p: Behind at p plus the marker's length, AtMarker
// at p, so the label itself is included, AfterFirst at p + 1.
enum class Start { Behind, AtMarker, AfterFirst };
enum class Take {
    Window,    // the window itself, cut by the ends
    Link,      // from `key` take 500, then `length` after the next ">", cut by the ends
    AfterChar, // `length` after the first `key`, cut by the ends
    Span,      // the text between "<span>" and "</span>" when both occur
    Flag,      // the marker alone marks the record as forthcoming
    MarkOnly,  // the marker is only spoilt, so a later row passes it over
};
enum class Miss { Keep, Whole, FirstN }; // no end found: field unchanged, the whole text, its first n
enum class Post { None, Title, ListField, Extent, Trim, DotToSlash };

// One row of the table. The rows are initialized by position, so a member added or moved here
// means changing the rows of kNdlBookSteps too.
struct MarkerStep {
    // A label that is the beginning of another must stand after it: with ">出版年月日" before
    // ">出版年月日等", the 等 would be left at the front of the date.
    std::array<const char16_t*, 3> markers; // alternatives, the first present wins
    // At most 4, since search n stores into fields[n]. Above 1 the row also needs a mark, or each
    // search would find the same place again.
    int times;                              // searches, one per field
    bool onlyEmpty;                         // a field already set is not searched for
    Mark mark;
    Start start;
    int window;
    Take take;
    const char16_t* key;
    int length;
    std::array<const char16_t*, 3> ends; // the first of them present cuts (tried in order)
    Miss miss;
    int firstN;
    Post post;
    // Entries not listed are null member pointers; a search with such an entry stores nothing.
    std::array<Field, 4> fields;
};

using B = FetchedBook;
constexpr std::array<const char16_t*, 3> kLt{u"<", nullptr, nullptr};
constexpr std::array<const char16_t*, 3> kNoEnd{nullptr, nullptr, nullptr};

// The order of the rows matters. Author headings come before the plain authors, which only fill
// what is still empty; the year row comes after the date and replaces it; ">出版地（" is spoilt before
// ">出版地" is searched. The ">NDC（" label is read twice, for ClassNumber and later for NdcText, so
// the first reading must leave it unmarked.
const MarkerStep kNdlBookSteps[] = {
    // 1 a record still in preparation
    {{u">書誌作成中", u">近刊図書"},
     1,
     false,
     Mark::None,
     Start::Behind,
     0,
     Take::Flag,
     nullptr,
     0,
     kNoEnd,
     Miss::Keep,
     0,
     Post::None,
     {&B::SpecialNote}},
    // 2 title
    {{u">タイトル"},
     1,
     false,
     Mark::Found,
     Start::Behind,
     500,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::Title,
     {&B::NdlTitle}},
    // 3 author headings
    {{u">著者標目<"},
     3,
     false,
     Mark::Found,
     Start::Behind,
     500,
     Take::Link,
     u"http:",
     100,
     kLt,
     Miss::Keep,
     0,
     Post::ListField,
     {&B::NdlAuthor1, &B::NdlAuthor2, &B::NdlAuthor3}},
    // 4 plain author rows for the headings still empty
    {{u">著者<"},
     3,
     true,
     Mark::Found,
     Start::Behind,
     500,
     Take::Link,
     u"http",
     100,
     {u"著", u"< ", u"<"},
     Miss::Keep,
     0,
     Post::None,
     {&B::NdlAuthor1, &B::NdlAuthor2, &B::NdlAuthor3}},
    // 5 publisher
    {{u">出版社"},
     1,
     false,
     Mark::Found,
     Start::Behind,
     300,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::Publisher}},
    // 6 extent and size "223p;21cm"
    {{u">大きさ、容量等"},
     1,
     false,
     Mark::Found,
     Start::Behind,
     300,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Keep,
     0,
     Post::Extent,
     {&B::Pages, &B::BookSize}},
    // 7 original title
    {{u"注記原タイトル:", u"注記原タイトル"},
     1,
     false,
     Mark::None,
     Start::Behind,
     300,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Keep,
     0,
     Post::None,
     {&B::OriginalTitle}},
    // 8 national bibliography number
    {{u">JP番号"},
     1,
     false,
     Mark::None,
     Start::Behind,
     100,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Keep,
     0,
     Post::None,
     {&B::JpNumber}},
    // 9 price
    {{u">価格"},
     1,
     false,
     Mark::None,
     Start::Behind,
     50,
     Take::Window,
     nullptr,
     0,
     {u"円", u"<"},
     Miss::Whole,
     0,
     Post::None,
     {&B::Price}},
    // 10 date
    {{u">出版年月日等", u">出版年月日"},
     1,
     false,
     Mark::None,
     Start::Behind,
     10,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::PublishDate}},
    // 11 year row, in place of the date
    {{u">出版年("},
     1,
     false,
     Mark::None,
     Start::Behind,
     50,
     Take::AfterChar,
     u")",
     10,
     kLt,
     Miss::Keep,
     0,
     Post::None,
     {&B::PublishDate}},
    // 12 alternative title
    {{u"別タイトル"},
     1,
     true,
     Mark::None,
     Start::AtMarker,
     200,
     Take::Span,
     nullptr,
     0,
     kNoEnd,
     Miss::Keep,
     0,
     Post::None,
     {&B::AltTitle}},
    // 13 subjects: the label is spoilt at two places so no label form finds it again
    {{u"件名（キーワード）", u"（キーワード）", u">件名"},
     4,
     false,
     Mark::FoundAndTwoOn,
     Start::AfterFirst,
     500,
     Take::Link,
     u"http",
     30,
     kLt,
     Miss::Keep,
     0,
     Post::None,
     {&B::Subject1, &B::Subject2, &B::Subject3, &B::Subject4}},
    // 14 classification "NDC（10版）913.6:..."
    {{u">NDC（"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::AfterChar,
     u"）",
     20,
     {u":"},
     Miss::FirstN,
     3,
     Post::None,
     {&B::ClassNumber}},
    // 15 ISBN
    {{u">ISBN"},
     1,
     false,
     Mark::None,
     Start::Behind,
     100,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::FirstN,
     17,
     Post::Trim,
     {&B::NdlIsbn}},
    // 16 general note
    {{u">注記"},
     1,
     false,
     Mark::None,
     Start::Behind,
     500,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::Note}},
    // 17 abstract, as the included works
    {{u">要約・抄録", u">要約", u"抄録"},
     1,
     false,
     Mark::Found,
     Start::Behind,
     500,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::Summary}},
    // 18 place: the country-code row comes first and is passed over
    {{u">出版地（"},
     1,
     false,
     Mark::Found,
     Start::Behind,
     0,
     Take::MarkOnly,
     nullptr,
     0,
     kNoEnd,
     Miss::Keep,
     0,
     Post::None,
     {}},
    {{u">出版地"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::PublishPlace}},
    // 19-22
    {{u">NS-MARC番号"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::NsMarcNumber}},
    {{u">NDLC"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::Ndlc}},
    {{u">対象利用者"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::Audience}},
    {{u">資料の種別"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::Window,
     nullptr,
     0,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::MaterialKind}},
    // 23 language "（ISO639-2形式）jpn:日本語"
    {{u">言語"},
     1,
     false,
     Mark::None,
     Start::Behind,
     200,
     Take::AfterChar,
     u":",
     50,
     kLt,
     Miss::Whole,
     0,
     Post::None,
     {&B::Language}},
    // 24 class keywords, the classification row after its first ":"
    {{u">NDC（"},
     1,
     false,
     Mark::None,
     Start::Behind,
     400,
     Take::AfterChar,
     u":",
     350,
     kLt,
     Miss::Whole,
     0,
     Post::DotToSlash,
     {&B::NdcText}},
};

// The text before the first end present (tried in order), or the miss rule.
bool Cut(const UnicodeString& text, const std::array<const char16_t*, 3>& ends, Miss miss, int firstN,
         UnicodeString& out)
{
    // The order of the ends is a preference, not their order in the text. The price "1,500円<" has
    // 円 at 6, so characters 1 to 5 give "1,500". An end at position 1 gives an empty text that
    // still counts as success, so the field is emptied.
    for (const char16_t* end : ends) {
        if (end == nullptr)
            continue;
        if (const int e = Find(text, end); e > 0) {
            out = Window(text, 1, e - 1);
            return true;
        }
    }
    switch (miss) {
    case Miss::Whole: out = text; return true;
    case Miss::FirstN: out = Window(text, 1, firstN); return true;
    // Keep ends in false, so the caller stores nothing and the field's earlier value stands.
    case Miss::Keep: break;
    }
    return false;
}

bool Extract(const MarkerStep& step, const UnicodeString& window, UnicodeString& out)
{
    switch (step.take) {
    case Take::Window: return Cut(window, step.ends, step.miss, step.firstN, out);
    case Take::Link: {
        UnicodeString text;
        if (!web::NdlLinkText(window, step.key, step.length, text))
            return false;
        return Cut(text, step.ends, step.miss, step.firstN, out);
    }
    case Take::AfterChar: {
        // For a classification the window begins behind ">NDC（", for instance "10版）913.6:". The ）
        // is at 4, so reading starts at 5 and the cut at ":" gives "913.6"; without a ":"
        // Miss::FirstN keeps "913".
        const int q = Find(window, step.key);
        if (q == 0)
            return false;
        const int keyLength = static_cast<int>(std::char_traits<char16_t>::length(step.key));
        return Cut(Window(window, q + keyLength, step.length), step.ends, step.miss, step.firstN, out);
    }
    case Take::Span: {
        const int a = Find(window, u"<span>");
        const int b = Find(window, u"</span>");
        if (a == 0 || b == 0)
            return false;
        // 6 is the length of "<span>". In "<span>ABC</span>" a is 1 and b is 10, so 3 characters
        // from position 7 are taken. Tags with nothing between them, or in reverse order, give an
        // empty text, which is then stored.
        out = b > a + 6 ? Window(window, a + 6, b - a - 6) : UnicodeString();
        return true;
    }
    case Take::Flag:
    case Take::MarkOnly: break;
    }
    return false;
}

void Store(const MarkerStep& step, FetchedBook& book, UnicodeString& field, const UnicodeString& value)
{
    switch (step.post) {
    case Post::None: field = value; break;
    case Post::Title:
        field = value;
        book.NdlSubtitle = web::SplitNdlLabeledField(field);
        break;
    case Post::ListField: field = web::SplitNdlListField(value); break;
    case Post::Extent:
        // The two halves are taken independently, and the field passed in is not used. "223p;21cm"
        // has its semicolon at 5, so BookSize becomes "21cm", at most 10 characters; without "p;"
        // Pages stays unchanged.
        if (Holds(value, u"p;"))
            book.Pages = web::UpTo(value, u"p;");
        if (const int semicolon = Find(value, u";"); semicolon > 0)
            book.BookSize = Window(value, semicolon + 1, 10);
        break;
    case Post::Trim: field = plat::Trim(value); break;
    case Post::DotToSlash: field = ReplaceAllOccurrences(value, u"．", u"／"); break;
    }
}

} // namespace

NdlCandidatePanel& NdlCandidates()
{
    static NdlCandidatePanel panel;
    static NdlCandidatePanel& registered = RegisteredGlobal(panel);
    return registered;
}

// Tags go first, so that the white space left around them is collapsed too. The markers of
// kNdlBookSteps are matched against this result, so a change here can stop rows from being found.
UnicodeString CleanNdlPage(UnicodeStringView text)
{
    return web::CollapseWhitespace(StripHtmlTags(text), false);
}

// Fields whose label is missing keep what they held, so the shared record has to be emptied before
// another book is read; the look-ups do that in StartLookup, not here.
int ParseNdlBookPage(UnicodeString page)
{
    if (page.empty())
        return -2;
    FetchedBook& book = Fetched();
    int found = 0;
    for (const MarkerStep& step : kNdlBookSteps) {
        for (int n = 0; n < step.times; ++n) {
            UnicodeString* field = step.fields[static_cast<std::size_t>(n)] != nullptr
                                       ? &(book.*step.fields[static_cast<std::size_t>(n)])
                                       : nullptr;
            // Skipped before the search, so a filled field uses up no label: with NdlAuthor1 set,
            // the first ">著者<" row goes to NdlAuthor2.
            if (step.onlyEmpty && field != nullptr && !field->empty())
                continue;
            int p = 0;
            int skip = 0;
            for (const char16_t* marker : step.markers) {
                if (marker == nullptr)
                    continue;
                // Each search starts at the top of the page again, so the rows need not follow the
                // order of the page.
                p = Find(page, marker);
                if (p > 0) {
                    skip = static_cast<int>(std::char_traits<char16_t>::length(marker));
                    break;
                }
            }
            if (p == 0)
                continue;
            if (step.mark != Mark::None)
                MarkUsed(page, p);
            if (step.mark == Mark::FoundAndTwoOn)
                MarkUsed(page, p + 2);
            if (step.take == Take::Flag) {
                book.Forthcoming = 1;
                book.SpecialNote = u"近刊図書";
                continue;
            }
            if (step.take == Take::MarkOnly)
                continue;
            // Set as soon as the label is found, even if no text can be cut out below: 1 tells of
            // a title label, not of a filled NdlTitle.
            if (step.post == Post::Title)
                found = 1;
            // With ">タイトル" at 101, Behind starts at 106, after its 5 characters.
            const int from = step.start == Start::Behind ? p + skip : step.start == Start::AtMarker ? p : p + 1;
            UnicodeString value;
            if (Extract(step, Window(page, from, step.window), value) && field != nullptr)
                Store(step, book, *field, value);
        }
        // Only the heading row has this Post, so the check runs once, before the plain author row.
        // Headings A, A, B become A, empty, B, and the plain row may then fill the gap.
        if (step.post == Post::ListField) {
            if (book.NdlAuthor2 == book.NdlAuthor1)
                book.NdlAuthor2.clear();
            if (book.NdlAuthor3 == book.NdlAuthor1 || book.NdlAuthor3 == book.NdlAuthor2)
                book.NdlAuthor3.clear();
        }
    }
    return found;
}

int ListNdlCandidates(UnicodeStringView resultPage)
{
    NdlCandidatePanel& panel = NdlCandidates();
    panel.visible = false;
    // Hiding a slot leaves its old texts in place; only slots with visible set belong to the
    // present listing.
    for (NdlCandidate& slot : panel.slots)
        slot.visible = false;
    if (resultPage.empty())
        return -2;

    UnicodeString page(resultPage);
    const UnicodeString marker = UnicodeString(kNdlBase) + u"/books/R";
    int n = 0;
    // The search goes on from p itself, which relies on MarkUsed having spoilt the marker there;
    // otherwise the same link would be found again.
    for (int p = Find(page, marker); p > 0; p = Find(page, marker, p)) {
        // Read before the marker is spoilt, because the window starts with the address itself.
        const web::NdlListEntry entry = web::ReadNdlListEntry(Window(page, p, 2000));
        MarkUsed(page, p);
        if (Holds(entry.text, u"資料種別"))
            continue;
        NdlCandidate& slot = panel.slots[static_cast<std::size_t>(n)];
        slot.title = entry.text;
        slot.url = entry.address;
        slot.sid = entry.itemText;
        slot.visible = true;
        // Stops at the size of slots, so a count of 5 can also mean that further links were left
        // out.
        if (++n == 5)
            break;
    }
    return n;
}

int FetchNdlBookPage(UnicodeStringView address)
{
    // Only a record page of the service itself is fetched, whatever the list held.
    if (!web::IsNdlRecordLink(address) || web::HttpGetText(address) != 0)
        return -6;
    // The kept page stays unspoilt, as ParseNdlBookPage takes its page by value and marks only
    // that copy.
    web::WebPages().NdlDetailText = CleanNdlPage(web::FetchedText());
    return ParseNdlBookPage(web::WebPages().NdlDetailText);
}

int LookupNdlBook(UnicodeStringView code)
{
    const UnicodeString key = web::IsbnKey(code);
    if (key.empty())
        return -1;
    if (web::HttpGetText(UnicodeString(kNdlBase) + u"/api/openurl?isbn=" + web::PercentEncode(key)) != 0)
        return -1;
    const UnicodeString answer = web::FetchedText();
    if (Find(answer, u"maintenance") > 0) {
        ShowMessage(kNdlMaintenance);
        return -2;
    }
    // The list starts at the first of these two markers that occurs, tried in this order; with
    // neither, the whole answer is used. Find counts from 1 and substr from 0, hence p - 1.
    int p = Find(answer, u"material_category2");
    if (p == 0)
        p = Find(answer, u"item_summarywrapper");
    UnicodeString& list = web::WebPages().NdlListText;
    list = CleanNdlPage(p > 0 ? UnicodeStringView(answer).substr(static_cast<std::size_t>(p - 1))
                              : UnicodeStringView(answer));

    const int count = ListNdlCandidates(list);
    // Covers both a list without links and the -2 for an empty one.
    if (count <= 0)
        return -3;
    NdlCandidatePanel& panel = NdlCandidates();
    if (count >= 2) {
        panel.visible = true;
        return -9;
    }
    Fetched().NdlItemNumber = panel.slots[0].sid;
    if (panel.slots[0].url.empty())
        return -5;
    return FetchNdlBookPage(panel.slots[0].url);
}

} // namespace sx::cataloguing
