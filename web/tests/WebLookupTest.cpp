/*
 * Runs the book look-ups for the national library, the university catalogue and the holdings
 * service, and the fetch beneath them, against canned answers from loopback servers. The
 * SHELVIX_HTTP_HOSTS variable maps each https host to a ReplayServer; a test routes paths to
 * answer files, calls a look-up, then compares its return code, the fields in WebData(), the
 * message boxes and the exact list of requests. WebData(), FetchedText(), the fetch options and
 * the boxes are shared state that outlives one look-up, so a case that compares them has to reset
 * or preset them first. The later tests chain the look-ups, then feed them broken answers and keys
 * full of path characters.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReplayServer.h"
#include "common/testing/ProgramFixture.h"
#include "web/CalilLookup.h"
#include "web/NdlLookup.h"
#include "web/NiiLookup.h"
#include "web/WebBookData.h"
#include "web/WebFetch.h"
#include "web/WebLookup.h"
#include "platform/Encoding.h"
#include "platform/testing/EnvGuard.h"

namespace {

using namespace sx::web;
using plat::testing::EnvGuard;
using sx::testing::ReplayServer;

// Brings UTF-16 text to a std::string, so that values compare with plain literals and print
// readably when an expectation fails.
std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

// Compared character for character with the box LookupNdlBook shows; this text goes with result
// -2, kNoLink with result -3.
constexpr const char16_t* kMaintenance = u"現在NDL-OPACはメンテナンス中の為利用できません！";
constexpr const char16_t* kNoLink = u"書誌へのリンクが見つかりません！";
// Ends the expected description and table of contents of the university catalogue. It comes out
// whole even where the page text before it is misread, so it is added after decoding and not read
// from the page.
constexpr const char16_t* kFromBookDatabase = u"（BOOKデータベースより）";

using Field = UnicodeString WebBookData::*;
// Pairs a pointer to member with its spelling, so one loop can compare all listed fields and still
// say which one differs.
struct NamedField {
    const char* name;
    Field field;
};
// The stringised argument and the member pointer come from the same token, so a name in a failure
// cannot drift from the field it reports.
#define WEB_FIELD(f)                                                                                                   \
    NamedField                                                                                                         \
    {                                                                                                                  \
#f, &WebBookData::f                                                                                            \
    }
// ExpectData sees only what is listed here. A field added to WebBookData goes unchecked in the
// table cases until it gets an entry, both for its value and for staying empty when nothing should
// fill it.
const NamedField kFields[] = {
    WEB_FIELD(Title),           WEB_FIELD(TitleRest),      WEB_FIELD(TitleReading),   WEB_FIELD(TitleReadingRest),
    WEB_FIELD(Series),          WEB_FIELD(Author1),        WEB_FIELD(Author2),        WEB_FIELD(Author3),
    WEB_FIELD(Author4),         WEB_FIELD(AuthorReading1), WEB_FIELD(AuthorReading2), WEB_FIELD(AuthorReading3),
    WEB_FIELD(AuthorReading4),  WEB_FIELD(CreatorPage1),   WEB_FIELD(CreatorPage2),   WEB_FIELD(CreatorPage3),
    WEB_FIELD(CreatorPage4),    WEB_FIELD(CreatorId1),     WEB_FIELD(CreatorId2),     WEB_FIELD(CreatorId3),
    WEB_FIELD(CreatorId4),      WEB_FIELD(NiiIsbn),        WEB_FIELD(NdlTitle),       WEB_FIELD(NdlSubtitle),
    WEB_FIELD(NdlSeries),       WEB_FIELD(NdlAuthor1),     WEB_FIELD(NdlAuthor2),     WEB_FIELD(NdlAuthor3),
    WEB_FIELD(NdlIsbn),         WEB_FIELD(Publisher),      WEB_FIELD(PublishDate),    WEB_FIELD(Pages),
    WEB_FIELD(BookSize),        WEB_FIELD(OriginalTitle),  WEB_FIELD(Price),          WEB_FIELD(ClassNumber),
    WEB_FIELD(NdcHeading),      WEB_FIELD(Volume),         WEB_FIELD(Edition),        WEB_FIELD(Subject1),
    WEB_FIELD(Subject2),        WEB_FIELD(Subject3),       WEB_FIELD(Subject4),       WEB_FIELD(TableOfContents),
    WEB_FIELD(BookDescription), WEB_FIELD(Summary),        WEB_FIELD(Note),           WEB_FIELD(JpNumber),
    WEB_FIELD(NdlItemNumber),   WEB_FIELD(PublishPlace),   WEB_FIELD(NsMarcNumber),   WEB_FIELD(Ndlc),
    WEB_FIELD(Audience),        WEB_FIELD(MaterialKind),   WEB_FIELD(Language),       WEB_FIELD(OriginalLanguage),
    WEB_FIELD(NdcText),         WEB_FIELD(AltTitle),
};
#undef WEB_FIELD

// Every field as expected, named in the failure.
void ExpectData(const WebBookData& expected)
{
    // EXPECT_EQ and not ASSERT_EQ, so one run reports each differing field. Fields the expected
    // data leaves unset must be empty in WebData(), which catches values left over or put in the
    // wrong place.
    for (const NamedField& f : kFields)
        EXPECT_EQ(U8(WebData().*f.field), U8(expected.*f.field)) << f.name;
}

// Lets a case table build its expected data inline: the lambda names only the fields that matter
// and the rest keep their defaults. An empty function is allowed and gives the data untouched.
WebBookData Filled(const std::function<void(WebBookData&)>& fill)
{
    WebBookData data;
    if (fill)
        fill(data);
    return data;
}

// A text as it comes out when Shift-JIS bytes are decoded as UTF-8.
UnicodeString AsMisread(UnicodeStringView text)
{
    // Bytes that form no valid UTF-8 become U+FFFD here, so the expected text goes through the
    // same loss as the fetched page and need not be spelled out by hand.
    return plat::FromUtf8(plat::Utf16ToCp932(text));
}

// A loopback port with nothing listening on it.
int ClosedPort()
{
    // The port is zero from the value initialisation, so bind lets the system choose a free one
    // and getsockname reads it back. The socket never listens and is closed before return, so a
    // connection to the port is refused at once.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Goes in as the size of the buffer and comes back as the size getsockname filled, so it has
    // to be set before the call.
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // sin_port is in network byte order; the caller puts the number into a URL and needs it in
    // host order.
    return ntohs(address.sin_port);
}

// Fetches from the fixture servers come at once, but a loaded machine may
// take long over one: their time limit is one no such machine reaches, so a
// case ends by its own fault. The slow answer's case alone has a short limit
// (curl's smallest), on an answer that comes far later (fault-slow.http).
constexpr long kPatientSeconds = 60;
// One second against an answer due after thirty: a look-up that keeps the limit returns long
// before the answer could arrive.
constexpr long kImpatientSeconds = 1;
// Has to be long enough for the result list to arrive and yet well below kSlowAnswerDelay, because
// the list and the slow record page are fetched under one setting.
constexpr long kListBeforeTheSlowPageSeconds = 5;
// The upper bound for look-ups on the slow answer. With limits of 1 and 5 seconds it leaves 29 and
// 25 seconds of slack, so a busy machine does not fail the check but a look-up that waits does.
constexpr auto kSlowAnswerDelay = std::chrono::seconds(30);

// One fixture server per service, reached only through the host rewrite;
// "plain" answers a downgrade to http, should one ever be followed.
class WebLookupTest : public sx::testing::ProgramFixture {
protected:
    // The addresses come from the running servers, so the mapping is built anew for each test. The
    // entry for plain is the only one with http on the left; it exists so that a downgraded
    // redirect would land on a server that records it.
    WebLookupTest()
        : m_hosts("SHELVIX_HTTP_HOSTS", "https://ndl.shelvix.example=" + ndl.Base() + ",https://nii.shelvix.example=" +
                                            nii.Base() + ",https://calil.shelvix.example=" + calil.Base() +
                                            ",http://plain.shelvix.example=" + plain.Base())
    {
        // The options are shared by all fetches and some tests shorten the total limit, so both
        // limits are set again before each test.
        WebFetchOptions().connectTimeoutSeconds = kPatientSeconds;
        WebFetchOptions().totalTimeoutSeconds = kPatientSeconds;
        ResetWebFields();
        // Gives a downgrade something to fetch, so following one would succeed and show up in
        // plain.Requests() instead of failing for want of a route.
        plain.Route("/moved", "plain-page.http");
    }
    ~WebLookupTest() override
    {
        // Checked on destruction, after the test body, for the four servers of the fixture; a
        // server made inside a case needs its own check. The streamed front() is evaluated only
        // when the expectation fails, so it is never called on an empty list.
        for (const ReplayServer* server : {&ndl, &nii, &calil, &plain})
            EXPECT_TRUE(server->Problems().empty()) << server->Problems().front();
    }

    // Each request a plain GET with the agent and the library's own headers, nothing more.
    static void ExpectRequests(const ReplayServer& server, const std::vector<std::string>& targets)
    {
        // The whole list is compared, in order, so an extra, missing, repeated or reordered
        // request fails as well as a wrong path. The server keeps its requests for its lifetime,
        // so the list must cover everything asked of it so far.
        EXPECT_EQ(server.Targets(), targets);
        for (const sx::testing::SeenRequest& request : server.Requests()) {
            EXPECT_EQ(request.method, "GET") << request.target;
            EXPECT_EQ(request.userAgent, "MyApp") << request.target;
            // Names and order must match exactly, so a cookie, referer or language header creeping
            // into the fetch shows here.
            EXPECT_EQ(request.headerNames, (std::vector<std::string>{"Host", "User-Agent", "Accept"}))
                << request.target;
        }
    }

    // Copies the texts of the boxes recorded so far, oldest first, into a form that compares with
    // a case's list of messages.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes)
            texts.push_back(U8(box.text));
        return texts;
    }

    // Must stay declared before m_hosts: members are built in this order, and the mapping is made
    // from the addresses these servers already have.
    ReplayServer ndl, nii, calil, plain;

private:
    // Declared last and so destroyed first: the mapping goes before the servers it points to.
    EnvGuard m_hosts;
};

// ---- the fetch -------------------------------------------------------------------------

TEST_F(WebLookupTest, FetchTakesAnyBodyAndDecodesItOnceAsUtf8)
{
    // Routes for the whole test; /not-routed is left out on purpose and serves as the failing
    // fetch below.
    ndl.Route("/error", "fetch-error-body.http");
    ndl.Route("/empty", "fetch-empty.http");
    ndl.Route("/straddle", "fetch-straddle.http");
    ndl.Route("/sjis", "fetch-sjis.http");
    const std::string base = "https://ndl.shelvix.example";

    // An error page with a body counts as fetched.
    EXPECT_EQ(HttpGetText(plat::FromUtf8(base + "/error")), 0);
    EXPECT_EQ(U8(FetchedText()), "<html><body>not here</body></html>");

    // A character whose bytes straddle the 1024th byte comes out whole.
    EXPECT_EQ(HttpGetText(plat::FromUtf8(base + "/straddle")), 0);
    // The 1023 letters fill bytes 1 to 1023, so the three UTF-8 bytes of the first character are
    // bytes 1024 to 1026. Decoding the body in pieces of 1024 bytes would break that character;
    // decoding it once at the end keeps it.
    EXPECT_EQ(U8(FetchedText()), std::string(1023, 'a') + "蔵書");

    // Shift-JIS is read as UTF-8 all the same.
    EXPECT_EQ(HttpGetText(plat::FromUtf8(base + "/sjis")), 0);
    EXPECT_EQ(U8(FetchedText()), U8(u"ISBN " + AsMisread(u"蔵書")));
    // Makes sure the sample really holds bytes that are invalid as UTF-8; without this the
    // comparison above could pass on text that was never damaged.
    EXPECT_NE(FetchedText().find(u'\uFFFD'), UnicodeString::npos);

    // An empty body fails, and a failing fetch leaves nothing of the one before.
    EXPECT_EQ(HttpGetText(plat::FromUtf8(base + "/empty")), -1);
    EXPECT_EQ(FetchedText(), u"");
    // Fills the text again, so the failing fetch that follows has something to clear.
    EXPECT_EQ(HttpGetText(plat::FromUtf8(base + "/straddle")), 0);
    EXPECT_EQ(HttpGetText(plat::FromUtf8(base + "/not-routed")), -1);
    EXPECT_EQ(FetchedText(), u"");

    // Each call makes one request and no more, the failing ones included: nothing is retried and
    // nothing is answered from memory.
    ExpectRequests(ndl, {"/error", "/straddle", "/sjis", "/empty", "/straddle", "/not-routed"});
}

// ---- the national library --------------------------------------------------------------

const char* kRecord12345 = "/books/R100000002-I000012345-00";

// Also the base of the combined test below, which lays the catalogue's fields over it. Title and
// Author1 stay empty because this look-up writes NdlTitle and the NdlAuthor fields, while
// Publisher, Pages and the like are shared with the catalogue.
WebBookData NdlNormal()
{
    return Filled([](WebBookData& d) {
        d.NdlTitle = u"吾輩は猫である";
        d.NdlAuthor1 = u"夏目，漱石；1867-1916";
        d.NdlAuthor2 = u"夏目漱石";
        d.Publisher = u"新潮社";
        d.PublishDate = u"2003.6";
        d.Pages = u"610";
        d.BookSize = u"16cm";
        d.Note = u"年譜あり";
        d.NdlIsbn = u"978-4-10-101001-4";
        d.Price = u"750";
        d.JpNumber = u"20451234";
        d.Subject1 = u"猫--小説";
        d.Subject2 = u"明治時代";
        d.ClassNumber = u"913.6";
        d.NdcHeading = u"小説－物語";
        d.NdcText = u"小説／物語";
        d.Ndlc = u"KH313";
        d.Summary = u"中学教師の家に飼われる猫の目から見た人間社会。";
        d.PublishPlace = u"東京";
        d.NsMarcNumber = u"123456789012";
        d.Audience = u"一般";
        d.MaterialKind = u"図書";
        d.Language = u"日本語";
        // Matches the part of the record link after the I: R100000002-I000012345-00 gives
        // 000012345.
        d.NdlItemNumber = u"000012345";
    });
}

TEST_F(WebLookupTest, NdlLookupCases)
{
    // One result list and at most one record page per case. The first entry of targets is also the
    // path the list is routed under, so it must hold the cleaned ISBN: 978-4-00-310101-8 is asked
    // for as 9784003101018.
    struct Case {
        const char* name;
        const char* isbn;
        const char* listCase;
        const char* detailTarget; // routed when not empty
        const char* detailCase;
        // 1 is a record read and 0 a record page read without success. Below zero, -1 is a list
        // that could not be fetched, -2 maintenance, -3 a list without a record link and -6 a
        // record page that could not be fetched; only -2 and -3 show a box.
        int result;
        std::vector<std::string> messages;
        WebBookData data;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {"normal book",
         "9784101010014",
         "ndl-list-normal.http",
         kRecord12345,
         "ndl-book-normal.http",
         1,
         {},
         NdlNormal(),
         {"/api/openurl?isbn=9784101010014", kRecord12345}},
        {"series and several authors",
         "978-4-00-310101-8",
         "ndl-list-series.http",
         "/books/R100000002-I000020000-00",
         "ndl-book-series.http",
         1,
         {},
         Filled([](WebBookData& d) {
             d.NdlTitle = u"こころ";
             d.NdlSeries = u"岩波文庫;緑11-1";
             d.NdlAuthor1 = u"夏目漱石";
             d.NdlAuthor2 = u"山田太郎";
             d.Publisher = u"岩波書店";
             d.PublishDate = u"1927";
             d.Pages = u"285";
             d.BookSize = u"15cm";
             d.OriginalTitle = u"Kokoro";
             d.Note = u"原タイトル:Kokoro";
             d.Subject2 = u"夏目漱石"; // the first subject is too long to be one
             d.Language = u"日本語";
             d.NdlItemNumber = u"000020000";
         }),
         {"/api/openurl?isbn=9784003101018", "/books/R100000002-I000020000-00"}},
        {"no hit",
         "9784101010014",
         "ndl-list-nohit.http",
         "",
         "",
         -3,
         {U8(kNoLink)},
         {},
         {"/api/openurl?isbn=9784101010014"}},
        {"maintenance",
         "9784101010014",
         "ndl-maintenance.http",
         "",
         "",
         -2,
         {U8(kMaintenance)},
         {},
         {"/api/openurl?isbn=9784101010014"}},
        {"error status with a body",
         "9784101010014",
         "ndl-error-body.http",
         "",
         "",
         -3,
         {U8(kNoLink)},
         {},
         {"/api/openurl?isbn=9784101010014"}},
        {"error status with an empty body",
         "9784101010014",
         "ndl-error-empty.http",
         "",
         "",
         -1,
         {},
         {},
         {"/api/openurl?isbn=9784101010014"}},
        {"record page not there",
         "9784101010014",
         "ndl-list-normal.http",
         "",
         "",
         -6,
         {},
         Filled([](WebBookData& d) { d.NdlItemNumber = u"000012345"; }),
         {"/api/openurl?isbn=9784101010014", kRecord12345}},
        {"record page cut off mid-row",
         "9784101010014",
         "ndl-list-normal.http",
         kRecord12345,
         "ndl-book-cut.http",
         1,
         {},
         Filled([](WebBookData& d) {
             d.NdlTitle = u"吾輩は猫である";
             d.NdlAuthor1 = u"夏目，漱石；1867-1916";
             d.NdlAuthor2 = u"夏目漱石";
             d.Publisher = u"新潮";
             // A cut page still counts as a hit: the publisher keeps the part that arrived, two
             // characters of 新潮社, and the rows after it stay empty.
             d.NdlItemNumber = u"000012345";
         }),
         {"/api/openurl?isbn=9784101010014", kRecord12345}},
        {"marker at the very end",
         "9784101010014",
         "ndl-list-normal.http",
         kRecord12345,
         "ndl-book-end.http",
         1,
         {},
         Filled([](WebBookData& d) {
             d.NdlTitle = u"坊っちゃん";
             d.NdlItemNumber = u"000012345";
         }),
         {"/api/openurl?isbn=9784101010014", kRecord12345}},
        {"record page in Shift-JIS",
         "9784101010014",
         "ndl-list-normal.http",
         kRecord12345,
         "ndl-book-sjis.http",
         0,
         {},
         Filled([](WebBookData& d) {
             // The fields whose values are plain ASCII survive the wrong decoding and are kept,
             // although the look-up reports 0.
             d.NdlIsbn = u"978-4-10-101001-4";
             d.Ndlc = u"KH313";
             d.NdlItemNumber = u"000012345";
         }),
         {"/api/openurl?isbn=9784101010014", kRecord12345}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case starts with an empty request list, which ExpectRequests needs to
        // compare the whole of it. The guard after it points the host there for this case only, in
        // place of the fixture's mapping.
        ReplayServer server;
        EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://ndl.shelvix.example=" + server.Base());
        server.Route(c.targets.front(), c.listCase);
        // In the case where the record page is missing it gets no route, yet its path still stands
        // in targets, because the look-up does ask for it.
        if (*c.detailTarget)
            server.Route(c.detailTarget, c.detailCase);
        // Without the reset a case would inherit fields from the one before, and the boxes would
        // pile up over the loop.
        ResetWebFields();
        boxes.clear();

        EXPECT_EQ(LookupNdlBook(plat::FromUtf8(c.isbn)), c.result);
        EXPECT_EQ(BoxTexts(), c.messages);
        ExpectData(c.data);
        ExpectRequests(server, c.targets);
        // The fixture's destructor looks only at its own four servers, so the one made for this
        // case is checked here.
        EXPECT_TRUE(server.Problems().empty());
    }
}

// ---- the university catalogue ----------------------------------------------------------

const char* kNiiByNumber = "/webcatplus/details/book/nbn/20451234.html";
const char* kNiiNormalIsbn = "/webcatplus/details/book/isbn/9784101010014.html";

// Shared by the catalogue cases and the combined test. JpNumber carries a JP prefix that the
// national library's value lacks, which lets the combined test tell whose number was kept.
WebBookData NiiNormal()
{
    return Filled([](WebBookData& d) {
        d.Title = u"吾輩は猫である";
        d.TitleRest = u"改版";
        d.TitleReading = u"ワガハイワネコデアル";
        d.TitleReadingRest = u"カイハン";
        d.Author1 = u"夏目\u3000漱石";
        d.AuthorReading1 = u"ナツメ\u3000ソウセキ";
        d.CreatorPage1 = u"https://nii.shelvix.example/creator/DA00000001.html";
        d.CreatorId1 = u"DA00000001";
        d.NiiIsbn = u"9784101010014";
        d.Publisher = u"新潮社";
        d.PublishDate = u"2003.6";
        d.Edition = u"改版";
        d.Pages = u"610";
        d.BookSize = u"16cm";
        d.Language = u"日本語";
        d.OriginalLanguage = u"英語";
        d.JpNumber = u"JP20451234";
        d.NdlItemNumber = u"000012345";
        d.BookDescription =
            UnicodeString(u"中学教師苦沙弥先生の書斎に集まる明治の俗物紳士達の語る珍談・奇譚。") + kFromBookDatabase;
        d.TableOfContents = UnicodeString(u"一／二／三") + kFromBookDatabase;
    });
}

TEST_F(WebLookupTest, NiiLookupCases)
{
    // The path for the ISBN without hyphens, used both to route the page and to expect the
    // request.
    const char* series = "/webcatplus/details/book/isbn/9784003101018.html";
    struct Case {
        const char* name;
        const char* key;
        // Chooses the path: true asks under nbn with a number, false under isbn with a cleaned
        // ISBN.
        bool byNumber;
        const char* pageCase;
        // 1 is a record read, 0 a page fetched without a usable record, which covers no hit,
        // maintenance and an error page with a body, and -1 a page that could not be fetched.
        // Unlike the national library's look-up, none of these cases shows a box.
        int result;
        WebBookData data;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {"normal book by number",
         "20451234",
         true,
         "nii-book-normal.http",
         1,
         NiiNormal(),
         {kNiiByNumber, "/creator/DA00000001.html"}},
        {"series and several authors by ISBN",
         "978-4-00-310101-8",
         false,
         "nii-book-series.http",
         1,
         Filled([](WebBookData& d) {
             d.Title = u"こころ";
             d.TitleReading = u"ココロ";
             d.AltTitle = u"Kokoro2";
             d.Author1 = u"夏目\u3000漱石";
             d.Author2 = u"山田\u3000太郎";
             d.Author3 = u"鈴木\u3000花子";
             d.Author4 = u"佐藤\u3000一郎";
             d.AuthorReading1 = u"ナツメ\u3000ソウセキ";
             d.AuthorReading2 = u"ヤマダ\u3000タロウ";
             // The page address and the id of the fourth author are set all the same, since they
             // come from the book page; a missing person page costs only the reading, and the
             // result stays 1.
             d.AuthorReading3 = u"スズキ\u3000ハナコ"; // the fourth person page is not there
             d.CreatorPage1 = u"https://nii.shelvix.example/creator/DA00000001.html";
             d.CreatorPage2 = u"https://nii.shelvix.example/creator/DA00000003.html";
             d.CreatorPage3 = u"https://nii.shelvix.example/creator/DA00000004.html";
             d.CreatorPage4 = u"https://nii.shelvix.example/creator/DA00000005.html";
             d.CreatorId1 = u"DA00000001";
             d.CreatorId2 = u"DA00000003";
             d.CreatorId3 = u"DA00000004";
             d.CreatorId4 = u"DA00000005";
             d.Series = u"岩波文庫";
             d.Volume = u"緑11-1";
             d.Publisher = u"岩波書店";
             d.PublishDate = u"1989.5";
             d.Edition = u"第2刷";
             d.Pages = u"285";
             d.BookSize = u"15cm";
             d.NiiIsbn = u"4003101014";
             d.Language = u"日本語";
         }),
         {series, "/creator/DA00000001.html", "/creator/DA00000003.html", "/creator/DA00000004.html",
          "/creator/DA00000005.html"}},
        {"no hit", "9784101010014", false, "nii-nohit.http", 0, {}, {kNiiNormalIsbn}},
        {"maintenance", "9784101010014", false, "nii-maintenance.http", 0, {}, {kNiiNormalIsbn}},
        {"error status with a body", "20451234", true, "nii-error-body.http", 0, {}, {kNiiByNumber}},
        {"error status with an empty body", "20451234", true, "nii-error-empty.http", -1, {}, {kNiiByNumber}},
        {"page cut off mid-row",
         "20451234",
         true,
         "nii-book-cut.http",
         1,
         Filled([](WebBookData& d) {
             // The cut falls inside the title, so no author is known and no person page is asked
             // for.
             d.Title = u"吾輩は";
             d.BookDescription = NiiNormal().BookDescription;
             d.TableOfContents = NiiNormal().TableOfContents;
         }),
         {kNiiByNumber}},
        {"marker at the very end",
         "20451234",
         true,
         "nii-book-end.http",
         1,
         Filled([](WebBookData& d) { d.Title = u"坊っちゃん"; }),
         {kNiiByNumber}},
        {"page in Shift-JIS",
         "20451234",
         true,
         "nii-book-sjis.http",
         0,
         Filled([](WebBookData& d) {
             d.NiiIsbn = u"9784101010014";
             d.BookDescription =
                 AsMisread(u"中学教師苦沙弥先生の書斎に集まる明治の俗物紳士達の語る珍談・奇譚。") + kFromBookDatabase;
         }),
         {kNiiByNumber}},
        {"person pages off the site are not fetched",
         "20451234",
         true,
         "nii-book-bad-paths.http",
         1,
         Filled([](WebBookData& d) {
             // The first three authors keep their names but get no page, id or reading, and the
             // request list holds the fourth person page alone. A refused link therefore does not
             // stop the authors after it.
             d.Title = u"坊っちゃん";
             d.Author1 = u"一";
             d.Author2 = u"二";
             d.Author3 = u"三";
             d.Author4 = u"夏目\u3000漱石";
             d.CreatorPage4 = u"https://nii.shelvix.example/creator/DA00000001.html";
             d.CreatorId4 = u"DA00000001";
             d.AuthorReading4 = u"ナツメ\u3000ソウセキ";
             d.Publisher = u"新潮社";
         }),
         {kNiiByNumber, "/creator/DA00000001.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayServer server;
        EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://nii.shelvix.example=" + server.Base());
        server.Route(c.targets.front(), c.pageCase);
        // Routed for each case whether it needs them or not. DA00000005 is left out so that the
        // series case meets a missing person page; a request that was not expected is caught by
        // ExpectRequests, not by a missing route.
        for (const char* id : {"DA00000001", "DA00000003", "DA00000004"})
            server.Route(std::string("/creator/") + id + ".html", std::string("nii-person-") + id + ".http");
        ResetWebFields();

        EXPECT_EQ(LookupNiiBook(plat::FromUtf8(c.key), c.byNumber), c.result);
        ExpectData(c.data);
        ExpectRequests(server, c.targets);
        EXPECT_TRUE(boxes.empty());
    }
    // Both keys come to nothing: one is empty, the other has no character that may go into the
    // path, and -1 is the answer in either case.
    EXPECT_EQ(LookupNiiBook(u"", false), -1);
    EXPECT_EQ(LookupNiiBook(u"番号", true), -1);
}

// ---- the library-holdings service -------------------------------------------------------

TEST_F(WebLookupTest, CalilLookupCases)
{
    struct Case {
        const char* name;
        const char* isbn;
        const char* pageCase;
        int result;
        // The class expected afterwards; keep means the look-up must not have written to the
        // field.
        const char16_t* classNumber;
    };
    const Case cases[] = {
        {"normal book", "9784003101018", "calil-normal.http", 1, u"913.6"},
        {"hyphens go before the look-up", "978-4-00-310101-8", "calil-normal.http", 1, u"913.6"},
        {"a long value is cut to ten units", "9784003101018", "calil-long.http", 1, u"913.612345"},
        {"no hit", "9784003101018", "calil-nohit.http", -1, u"keep"},
        {"maintenance", "9784003101018", "calil-maintenance.http", -1, u"keep"},
        {"error status with a body", "9784003101018", "calil-error-body.http", -1, u"keep"},
        {"error status with an empty body", "9784003101018", "calil-error-empty.http", -1, u"keep"},
        {"page cut off inside the row", "9784003101018", "calil-cut.http", -2, u"keep"},
        {"marker at the very end", "9784003101018", "calil-end.http", -2, u"keep"},
        {"page in Shift-JIS", "9784003101018", "calil-sjis.http", 1, u"913.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayServer server;
        EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://calil.shelvix.example=" + server.Base());
        // One path for all cases, so the hyphenated ISBN finds its page only if the hyphens are
        // removed first.
        server.Route("/book/9784003101018", c.pageCase);
        ResetWebFields();
        // A marker that no page supplies. An empty start could not show whether a failing look-up
        // had cleared the field or left it alone.
        WebData().ClassNumber = u"keep";

        EXPECT_EQ(LookupCalilBook(plat::FromUtf8(c.isbn)), c.result);
        EXPECT_EQ(U8(WebData().ClassNumber), U8(c.classNumber));
        ExpectRequests(server, {"/book/9784003101018"});
    }
    // Nothing is left of the key once the hyphens are gone, so the look-up fails.
    EXPECT_EQ(LookupCalilBook(u"---"), -1);
}

// ---- the three in the registration's order --------------------------------------------------

TEST_F(WebLookupTest, TheCatalogueFillsOnlyWhatTheNationalLibraryLeftEmpty)
{
    // The record gives the number 20451234, and LookupNdlThenNii uses it to ask the catalogue by
    // number; the page is therefore routed under nbn and not under isbn.
    ndl.Route("/api/openurl?isbn=9784101010014", "ndl-list-normal.http");
    ndl.Route(kRecord12345, "ndl-book-normal.http");
    nii.Route(kNiiByNumber, "nii-book-normal.http");
    nii.Route("/creator/DA00000001.html", "nii-person-DA00000001.http");

    const WebLookupResults results = LookupNdlThenNii(u"9784101010014");
    EXPECT_EQ(results.ndl, 1);
    EXPECT_EQ(results.nii, 1);
    WebBookData expected = NdlNormal();
    const WebBookData nii = NiiNormal();
    // These are the fields NiiNormal sets and NdlNormal leaves empty. Where both have a value the
    // first one wins, so JpNumber stays 20451234 and does not become JP20451234.
    for (Field f : {&WebBookData::Title, &WebBookData::TitleRest, &WebBookData::TitleReading,
                    &WebBookData::TitleReadingRest, &WebBookData::Author1, &WebBookData::AuthorReading1,
                    &WebBookData::CreatorPage1, &WebBookData::CreatorId1, &WebBookData::NiiIsbn, &WebBookData::Edition,
                    &WebBookData::OriginalLanguage, &WebBookData::BookDescription, &WebBookData::TableOfContents})
        expected.*f = nii.*f;
    // Publisher, date, pages, size, language and the number stay the national library's.
    ExpectData(expected);
    EXPECT_FALSE(WebData().ClassNumber.empty()); // so the registration asks no further
    ExpectRequests(ndl, {"/api/openurl?isbn=9784101010014", kRecord12345});
    // The local nii holds the expected data and hides the server of the same name, hence this->.
    ExpectRequests(this->nii, {kNiiByNumber, "/creator/DA00000001.html"});
    // The combined look-up never goes to the holdings service by itself; that step is left to its
    // caller.
    ExpectRequests(calil, {});
}

TEST_F(WebLookupTest, WithoutANumberTheCatalogueIsAskedByIsbnAndTheHoldingsServiceForTheClass)
{
    // This record has neither a number nor a class, which is what sends the catalogue look-up to
    // the ISBN path and leaves the class for the holdings service.
    ndl.Route("/api/openurl?isbn=9784003101018", "ndl-list-series.http");
    ndl.Route("/books/R100000002-I000020000-00", "ndl-book-series.http");
    nii.Route("/webcatplus/details/book/isbn/9784003101018.html", "nii-book-series.http");
    calil.Route("/book/9784003101018", "calil-normal.http");

    const WebLookupResults results = LookupNdlThenNii(u"9784003101018");
    EXPECT_EQ(results.ndl, 1);
    EXPECT_EQ(results.nii, 1);
    // An ASSERT, since the step below only means something while the class is still missing.
    ASSERT_TRUE(WebData().ClassNumber.empty());
    EXPECT_EQ(LookupCalilBook(u"9784003101018"), 1);

    EXPECT_EQ(U8(WebData().Title), "こころ");
    EXPECT_EQ(U8(WebData().Publisher), "岩波書店"); // the national library's
    // The catalogue page says 1989.5, so 1927 shows that its date did not replace the earlier one.
    EXPECT_EQ(U8(WebData().PublishDate), "1927");
    EXPECT_EQ(U8(WebData().Series), "岩波文庫");
    EXPECT_EQ(U8(WebData().NdlItemNumber), "000020000");
    EXPECT_EQ(U8(WebData().ClassNumber), "913.6");
    ExpectRequests(nii, {"/webcatplus/details/book/isbn/9784003101018.html", "/creator/DA00000001.html",
                         "/creator/DA00000003.html", "/creator/DA00000004.html", "/creator/DA00000005.html"});
    ExpectRequests(calil, {"/book/9784003101018"});
}

TEST_F(WebLookupTest, AFailedLookupByNumberIsRepeatedByIsbn)
{
    ndl.Route("/api/openurl?isbn=9784101010014", "ndl-list-normal.http");
    ndl.Route(kRecord12345, "ndl-book-normal.http");
    // The page is reachable by ISBN alone, so the first request, by number, fails and only the
    // second can fill the fields.
    nii.Route(kNiiNormalIsbn, "nii-book-normal.http"); // nothing under the number

    const WebLookupResults results = LookupNdlThenNii(u"9784101010014");
    EXPECT_EQ(results.ndl, 1);
    EXPECT_EQ(results.nii, 1);
    EXPECT_EQ(U8(WebData().Title), "吾輩は猫である");
    // The order matters: number first, ISBN second, person page last, so the failed attempt led to
    // no person page.
    ExpectRequests(nii, {kNiiByNumber, kNiiNormalIsbn, "/creator/DA00000001.html"});
}

// ---- failing soft ----------------------------------------------------------------------------

TEST_F(WebLookupTest, SlowBrokenOrHostileAnswersFailSoftWithinTheBound)
{
    struct Service {
        const char* name;
        ReplayServer* server;
        std::string target;
        std::function<int()> lookup;
        const char* movedCase; // what the redirect within the scheme reaches
    };
    // The national library must stay first: the direct fetch in the loop runs for services[0] and
    // has its host written in. Each name is also used as the first label of the host when the
    // closed port is mapped.
    const Service services[] = {
        {"ndl", &ndl, "/api/openurl?isbn=9784101010014", [] { return LookupNdlBook(u"9784101010014"); },
         "ndl-list-normal.http"},
        {"nii", &nii, kNiiByNumber, [] { return LookupNiiBook(u"20451234", true); }, "nii-book-normal.http"},
        {"calil", &calil, "/book/9784003101018", [] { return LookupCalilBook(u"9784003101018"); }, "calil-normal.http"},
    };
    // The second pages are needed only by the redirect check at the end of each service, where the
    // look-up runs through to success.
    ndl.Route(kRecord12345, "ndl-book-normal.http");
    nii.Route("/creator/DA00000001.html", "nii-person-DA00000001.http");
    ndl.Route("/loop", "redirect-loop.http");
    nii.Route("/loop", "redirect-loop.http");
    calil.Route("/loop", "redirect-loop.http");

    struct Fault {
        const char* name;
        const char* caseFile; // empty: the service's port is closed
        int cause;            // what the fetch underneath reports: curl's code, or -1 for a refusal
        long timeLimitSeconds;
    };
    // The direct fetch must fail with exactly this cause, which tells a cut transfer from a reset
    // or a time-out; the look-ups fold them all into -1. The body above the cap shows as curl's
    // write error, 23, and not as a network fault.
    const Fault faults[] = {
        {"slow answer", "fault-slow.http", 28, kImpatientSeconds},
        {"reset mid-body", "fault-reset.http", 56, kPatientSeconds},
        {"transfer cut off half-way", "fault-cut.http", 18, kPatientSeconds},
        {"body above the cap", "fault-oversized.http", 23, kPatientSeconds},
        {"redirect from https to http", "redirect-to-http.http", -1, kPatientSeconds},
        {"redirect to file:", "redirect-to-file.http", -1, kPatientSeconds},
        {"endless redirects", "redirect-loop.http", 47, kPatientSeconds},
        {"connection refused", "", 7, kPatientSeconds},
    };
    // Stands for a book looked up earlier, with values in fields that the look-ups write, so that
    // any write or reset by a failing one would show.
    const WebBookData before = Filled([](WebBookData& d) {
        d.Title = u"前の題";
        d.NdlTitle = u"前の題";
        d.ClassNumber = u"000";
        d.Publisher = u"前の出版社";
    });
    for (const Service& service : services) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(service.name) + ": " + fault.name);
            // Lives until the end of this round. Its value replaces the whole mapping, and once it
            // is gone the fixture's mapping is back, which the redirect check after the loop
            // needs.
            std::unique_ptr<EnvGuard> closed;
            if (*fault.caseFile) {
                // Routing the same path again replaces the answer of the round before.
                service.server->Route(service.target, fault.caseFile);
            } else {
                closed = std::make_unique<EnvGuard>(
                    "SHELVIX_HTTP_HOSTS", "https://" + std::string(service.name) +
                                              ".shelvix.example=http://127.0.0.1:" + std::to_string(ClosedPort()));
            }
            WebFetchOptions().totalTimeoutSeconds = fault.timeLimitSeconds;
            // Each fails for its own reason, not by chance (asked once, the slow one costs a second).
            if (&service == &services[0]) {
                const std::string address = "https://ndl.shelvix.example" + service.target;
                const plat::HttpResult raw = plat::HttpGet(address, WebFetchOptions());
                EXPECT_EQ(raw.error, fault.cause) << raw.errorText;
                EXPECT_TRUE(raw.body.empty());
            }

            // Set anew in each round, so a field changed by one fault is not blamed on the next.
            WebData() = before;
            const auto started = std::chrono::steady_clock::now();
            EXPECT_EQ(service.lookup(), -1);
            if (fault.timeLimitSeconds == kImpatientSeconds) {
                // Only the slow case is timed; the others end by their own fault, and a time bound
                // there would only measure the machine.
                EXPECT_LT(std::chrono::steady_clock::now() - started, kSlowAnswerDelay) << "it waited for the answer";
            }
            // A failure on the first page leaves all fields as they were, while the fetched text
            // is emptied.
            EXPECT_EQ(WebData(), before);
            EXPECT_EQ(FetchedText(), u"");
        }
        // Checked after all faults of the service, the redirect from https to http among them: a
        // refused downgrade is never even asked for.
        EXPECT_TRUE(plain.Requests().empty()) << service.name;

        // A redirect within the scheme is followed.
        SCOPED_TRACE(std::string(service.name) + ": redirect within the scheme");
        // The faults may have left a shorter limit behind, and this look-up has to succeed.
        WebFetchOptions().totalTimeoutSeconds = kPatientSeconds;
        service.server->Route(service.target, "redirect-within.http");
        service.server->Route("/moved", service.movedCase);
        ResetWebFields();
        EXPECT_EQ(service.lookup(), 1);
        // Either field will do, since no single one is filled by all three: the national library
        // and the holdings service set the class, the catalogue sets the title.
        EXPECT_FALSE(WebData().ClassNumber.empty() && WebData().Title.empty());
    }
    // None of the faults is reported to the user by the look-ups; the caller learns of them from
    // the result alone.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WebLookupTest, AFaultOnTheRecordPageFailsTheNationalLibraryLookUpSoft)
{
    // The list arrives whole each time, so the fault can only strike the second fetch, which is
    // why the result is -6 and not -1.
    ndl.Route("/api/openurl?isbn=9784101010014", "ndl-list-normal.http");
    for (const char* fault : {"fault-slow.http", "fault-cut.http", "redirect-to-file.http", "redirect-to-http.http"}) {
        SCOPED_TRACE(fault);
        ndl.Route(kRecord12345, fault);
        ResetWebFields();
        const bool slow = std::string_view(fault) == "fault-slow.http";
        // The list before the record page is fetched under the same limit:
        // a few seconds, which its small answer needs not even on a loaded machine.
        WebFetchOptions().totalTimeoutSeconds = slow ? kListBeforeTheSlowPageSeconds : kPatientSeconds;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(LookupNdlBook(u"9784101010014"), -6);
        if (slow) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, kSlowAnswerDelay) << "it waited for the answer";
        }
        // The item number was taken from the link in the list before the record page was asked
        // for, so it stays although the page failed.
        ExpectData(Filled([](WebBookData& d) { d.NdlItemNumber = u"000012345"; }));
    }
    EXPECT_TRUE(plain.Requests().empty());
}

// ---- keys --------------------------------------------------------------------------------------

TEST_F(WebLookupTest, KeysNeverChangeThePathAskedFor)
{
    // An ISBN key keeps digits and the letter x, which becomes a capital, and drops everything
    // else. For 978/../4?a=1&b#c that leaves 978, 4 and 1, so 97841; in ..%2F..%2F9784#x the 2 of
    // each %2F stays as well, giving 229784X.
    struct Case {
        const char* isbn;
        const char* key;
    };
    const Case cases[] = {
        {"978/../4?a=1&b#c", "97841"},          {"9784101010014/../../admin", "9784101010014"},
        {"97841?isbn=1&x=2", "978411X2"},       {"..%2F..%2F9784#x", "229784X"},
        {"978-4-00-310101-x", "978400310101X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isbn);
        // The results are ignored: nothing is routed for these keys, and only the paths asked for
        // matter. Each failed look-up leaves exactly one request behind.
        LookupNdlBook(plat::FromUtf8(c.isbn));
        LookupNiiBook(plat::FromUtf8(c.isbn), false);
        LookupCalilBook(plat::FromUtf8(c.isbn));
    }
    // Collected in the order of the cases, because the servers keep their requests from the whole
    // loop.
    std::vector<std::string> ndlTargets, niiTargets, calilTargets;
    for (const Case& c : cases) {
        ndlTargets.push_back(std::string("/api/openurl?isbn=") + c.key);
        niiTargets.push_back(std::string("/webcatplus/details/book/isbn/") + c.key + ".html");
        calilTargets.push_back(std::string("/book/") + c.key);
    }
    ExpectRequests(ndl, ndlTargets);
    ExpectRequests(nii, niiTargets);
    ExpectRequests(calil, calilTargets);

    // A number read from a page, and record links of a hostile result list.
    ndl.Route("/api/openurl?isbn=9784101010014", "ndl-list-hostile.http");
    // The one record page that is routed; the item number below shows that this link was chosen
    // from the list.
    ndl.Route("/books/R100000002-I000000777-00", "ndl-book-hostile.http");
    const WebLookupResults results = LookupNdlThenNii(u"9784101010014");
    EXPECT_EQ(results.ndl, 1);
    EXPECT_EQ(U8(WebData().NdlItemNumber), "000000777");
    // The field keeps the number just as the page has it, entity included; it is cleaned only when
    // a path is built from it.
    EXPECT_EQ(U8(WebData().JpNumber), "2045/../1234?x=1&amp;y#z");
    EXPECT_EQ(ndl.Targets().back(), "/books/R100000002-I000000777-00");
    const std::vector<std::string> nii = this->nii.Targets();
    // An ASSERT, because the next line reads the last entry but one.
    ASSERT_GE(nii.size(), 2u);
    // Letters and digits are kept and the rest is dropped: 2045, 1234, x, 1, amp, y and z join to
    // 20451234x1ampyz. Unlike in an ISBN key, other letters than x stay and the case is not
    // changed.
    EXPECT_EQ(nii[nii.size() - 2], "/webcatplus/details/book/nbn/20451234x1ampyz.html");
    // Nothing is found under that number, so the look-up falls back to the ISBN it was first
    // given.
    EXPECT_EQ(nii.back(), "/webcatplus/details/book/isbn/9784101010014.html");
}

} // namespace
