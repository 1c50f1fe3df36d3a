#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "web/tests/ReplayServer.h"
#include "catalogue/CatalogueFields.h"
#include "cataloguing/FetchedFields.h"
#include "cataloguing/LookupDriver.h"
#include "cataloguing/NdlSearch.h"
#include "cataloguing/PriceTax.h"
#include "common/testing/ProgramFixture.h"
#include "web/NiiLookup.h"
#include "platform/Encoding.h"
#include "platform/testing/EnvGuard.h"

namespace {

using namespace sx::cataloguing;
using plat::testing::EnvGuard;
using sx::testing::ReplayServer;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

const std::filesystem::path kCases = std::filesystem::path(__FILE__).parent_path() / "web";

constexpr const char* kOpenUrl = "/api/openurl?isbn=9784101010013";
constexpr const char* kRecordA = "/books/R100000002-I000001234-00";
constexpr const char* kRecordB = "/books/R100000002-I000002222-00";
constexpr const char* kNiiByNumber = "/webcatplus/details/book/nbn/20123456.html";
constexpr const char* kNiiByIsbn = "/webcatplus/details/book/isbn/9784101010013.html";
constexpr const char* kPerson = "/creator/DA00000001.html";
constexpr const char* kCalil = "/book/9784101010013";

// One fixture server answers for all three services; the paths tell them apart.
class LookupDriverTest : public sx::testing::ProgramFixture {
protected:
    LookupDriverTest()
        : server(kCases), m_hosts("SHELVIX_HTTP_HOSTS", "https://ndl.shelvix.example=" + server.Base() +
                                                            ",https://nii.shelvix.example=" + server.Base() +
                                                            ",https://calil.shelvix.example=" + server.Base())
    {
        server.Route(kPerson, "kz-nii-person.http");
        server.Route(kCalil, "kz-calil.http");
        context.resetRegistrationState = [this] { ++resets; };
    }

    std::vector<UnicodeString> Shown() const
    {
        std::vector<UnicodeString> texts;
        for (const sx::testing::ShownBox& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    ReplayServer server;
    sx::CatalogueFields window;
    LookupContext context;
    int resets = 0;

private:
    EnvGuard m_hosts;
};

TEST_F(LookupDriverTest, OneNdlHitFillsTheScreenAndSparesCalil)
{
    server.Route(kOpenUrl, "kz-ndl-one.http");
    server.Route(kRecordA, "kz-ndl-record.http");
    server.Route(kNiiByNumber, "kz-nii-book.http");
    context.bookSymbolMode = 4;
    RegisteredTaxRate() = 10;

    const LookupResult result = LookupIsbn(u"9784101010013", window, context);

    EXPECT_EQ(result.outcome, LookupOutcome::Shown);
    EXPECT_EQ(result.ndl, 1);
    EXPECT_FALSE(window.PsaikensakuVisible);
    EXPECT_EQ(resets, 1);
    // The NDL class spares calil; the NII page is asked by the national number.
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kOpenUrl, kRecordA, kNiiByNumber, kPerson}));
    EXPECT_EQ(U8(window.EbookN), "吾輩は猫である");
    EXPECT_EQ(U8(window.Ebook2N), "改版");
    EXPECT_EQ(U8(window.EwriterN), "夏目　漱石");
    EXPECT_EQ(U8(window.EwriterY), "ナツメ　ソウセキ");
    EXPECT_EQ(U8(window.Ewriter2N), "山田花子"); // the NDL fallback, without reading
    EXPECT_EQ(U8(window.Ewriter2Y), "");
    EXPECT_EQ(U8(window.Ebunrui), "913.6");
    EXPECT_EQ(U8(window.Ebunrui2), "913.6");
    EXPECT_EQ(U8(window.Eteika), "1500");
    EXPECT_EQ(U8(window.Epage), "223");
    EXPECT_EQ(U8(window.Esize), "21cm");
    EXPECT_EQ(U8(window.EkenmeiN), "小説/猫/"); // sorted, then narrowed
    EXPECT_EQ(U8(window.Ezenkoku), "20123456");
    EXPECT_EQ(U8(window.EsyosiID), "000001234");
    EXPECT_EQ(U8(window.Eisbn), "9784101010013");
    EXPECT_EQ(U8(window.Ljan), "9784101010013"); // the record text takes it from the ISBN
    EXPECT_EQ(U8(window.Msankou), "分類キーワード：日本文学／小説∥出版地：東京∥言語：日本語");
    EXPECT_EQ(U8(window.Eszei), "10");
    EXPECT_EQ(U8(window.Etosyo), "ナツワガ");
    EXPECT_FALSE(window.Mbsyosi.empty());
    EXPECT_TRUE(window.unsavedChanges);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LookupDriverTest, HyphenatedCodeIsSearchedWithoutHyphensAndKeptWhenNothingIsFound)
{
    server.Route(kOpenUrl, "kz-empty.http"); // "nothing": 200 and an empty body
    window.EbookN = u"手入力";

    const LookupResult result = LookupIsbn(u"978-4-10-101001-3", window, context);

    EXPECT_EQ(result.outcome, LookupOutcome::NotFound);
    EXPECT_EQ(result.ndl, -1);
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kOpenUrl, kNiiByIsbn, kCalil}));
    EXPECT_EQ(Shown(), std::vector<UnicodeString>{kNotFound});
    EXPECT_EQ(U8(window.Ljan), "9784101010013");
    EXPECT_EQ(U8(window.EbookN), "手入力");
}

TEST_F(LookupDriverTest, SeveralRecordsOpenThePanelAndAskNothingElse)
{
    server.Route(kOpenUrl, "kz-ndl-several.http");

    const LookupResult result = LookupIsbn(u"9784101010013", window, context);

    EXPECT_EQ(result.outcome, LookupOutcome::Candidates);
    EXPECT_EQ(server.Targets(), std::vector<std::string>{kOpenUrl});
    const NdlCandidatePanel& panel = NdlCandidates();
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(panel.slots[1].visible);
    EXPECT_FALSE(panel.slots[2].visible);
    EXPECT_EQ(U8(panel.slots[0].title), "吾輩は猫である上／／新潮社　2003");
    EXPECT_EQ(U8(panel.slots[1].sid), "000012345");
    EXPECT_TRUE(window.EbookN.empty());

    // Taking the second asks its page, then NII by its number (none here) or
    // its ISBN, and calil while no class is known.
    server.Route("/books/R100000002-I000012345-00", "kz-ndl-record-b.http");
    server.Route("/webcatplus/details/book/isbn/9784000000002.html", "kz-nii-book.http");
    server.Route("/book/9784000000002", "kz-calil.http");
    const LookupResult taken = TakeNdlCandidate(1, window, context);

    EXPECT_EQ(taken.outcome, LookupOutcome::Shown);
    EXPECT_TRUE(taken.offerResearch); // the record page had no title
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kOpenUrl, "/books/R100000002-I000012345-00",
                                                          "/webcatplus/details/book/isbn/9784000000002.html", kPerson,
                                                          "/book/9784000000002"}));
    EXPECT_EQ(U8(window.EbookN), "吾輩は猫である");
    EXPECT_EQ(U8(window.EsyosiID), ""); // a chosen slot's ID is not copied
    EXPECT_EQ(U8(window.Etokki), "近刊図書");
    EXPECT_EQ(Shown(), std::vector<UnicodeString>{kForthcomingWarning});
}

TEST_F(LookupDriverTest, MaintenanceBlocksTheRecordButTheChainGoesOn)
{
    server.Route(kOpenUrl, "kz-ndl-maint.http");
    server.Route(kNiiByIsbn, "kz-nii-book.http");

    const LookupResult result = LookupIsbn(u"9784101010013", window, context);

    EXPECT_EQ(result.ndl, -2);
    EXPECT_EQ(result.outcome, LookupOutcome::Shown);
    EXPECT_TRUE(window.PsaikensakuVisible);
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kOpenUrl, kNiiByIsbn, kPerson, kCalil}));
    EXPECT_EQ(Shown(), std::vector<UnicodeString>{kNdlMaintenance});
    EXPECT_EQ(U8(window.Ebunrui), "913.6");
}

TEST_F(LookupDriverTest, NiiIsAskedAgainByIsbnOnlyAfterItsErrorResult)
{
    struct Case {
        const char* name;
        int byNumberAnswer; // -8 the request raised an error; otherwise the real answer
        const char* byNumberCase;
        bool retried;
    };
    const Case cases[] = {
        {"error result", -8, nullptr, true},
        {"page without title", 0, "kz-nii-notitle.http", false},
        {"page not fetched", 0, "kz-empty.http", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayServer local(kCases);
        EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://ndl.shelvix.example=" + local.Base() +
                                                 ",https://nii.shelvix.example=" + local.Base() +
                                                 ",https://calil.shelvix.example=" + local.Base());
        local.Route(kOpenUrl, "kz-ndl-one.http");
        local.Route(kRecordA, "kz-ndl-record.http");
        local.Route(kNiiByIsbn, "kz-nii-book.http");
        if (c.byNumberCase != nullptr)
            local.Route(kNiiByNumber, c.byNumberCase);
        std::vector<bool> calls;
        LookupServiceCalls().nii = [&](UnicodeStringView key, bool byNumber) {
            calls.push_back(byNumber);
            if (byNumber && c.byNumberAnswer == -8)
                return -8;
            return sx::web::LookupNiiBook(key, byNumber);
        };
        sx::CatalogueFields fields;
        LookupIsbn(u"9784101010013", fields, context);
        EXPECT_EQ(calls, c.retried ? (std::vector<bool>{true, false}) : (std::vector<bool>{true}));
        const std::vector<std::string> targets = local.Targets();
        const bool askedByIsbn = std::find(targets.begin(), targets.end(), kNiiByIsbn) != targets.end();
        EXPECT_EQ(askedByIsbn, c.retried);
    }
}

TEST_F(LookupDriverTest, EmptyCodeMakesNoRequest)
{
    const LookupResult result = LookupIsbn(u"", window, context);
    EXPECT_EQ(result.outcome, LookupOutcome::NoCode);
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_EQ(resets, 1);
}

TEST_F(LookupDriverTest, AKeyIsOnlyDigitsAndXAndARecordLinkOnlyOfTheService)
{
    // Letters and signs of a scanned code never reach the address.
    server.Route("/api/openurl?isbn=4101010013X", "kz-empty.http");
    LookupIsbn(u"4101010013X&a=b c", window, context);
    ASSERT_FALSE(server.Targets().empty());
    EXPECT_EQ(server.Targets().front(), "/api/openurl?isbn=4101010013X");

    // A slot whose address is not a plain record address of the service is not fetched.
    NdlCandidates().slots[0].url = u"https://ndl.shelvix.example/books/R1/../../admin";
    EXPECT_EQ(FetchNdlBookPage(NdlCandidates().slots[0].url), -6);
    EXPECT_EQ(FetchNdlBookPage(u"https://elsewhere.example/books/R1-I1-00"), -6);
}

} // namespace
