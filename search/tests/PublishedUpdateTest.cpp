#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "web/tests/ReplayServer.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "search/PublishedUpdate.h"

namespace sx::search {
namespace {

namespace fs = std::filesystem;

// The server answers from case files this fixture writes into its own folder.
class PublishedUpdateTest : public testing::ProgramFixture {
protected:
    PublishedUpdateTest() : cases(tree.DriveC() / "cases"), server((fs::create_directories(cases), cases))
    {
        base = plat::FromUtf8(server.Base()) + u"/pub/";
    }
    // `headers`: more header lines, each ended by CR LF (the fixture's own among them).
    void Serve(const std::string& file, const std::string& statusLine, UnicodeStringView body,
               const std::string& headers = "")
    {
        ServeBytes(file, statusLine, plat::Utf16ToCp932(body), headers);
    }
    void ServeBytes(const std::string& file, const std::string& statusLine, const std::string& body,
                    const std::string& headers = "")
    {
        const std::string name = file + "-" + std::to_string(++m_cases) + ".http";
        std::ofstream(cases / name, std::ios::binary)
            << statusLine << "\r\nContent-Type: text/plain; charset=Shift_JIS\r\n" << headers << "\r\n" << body;
        server.Route("/pub/" + file, name);
    }
    static UnicodeString CatalogueText(UnicodeStringView date, int books)
    {
        UnicodeString text = UnicodeString(date) + u"\r\n見出し\r\n";
        for (int i = 0; i < books; ++i)
            text += plat::IntToStr(i + 1) + u",書名,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3\r\n";
        return text;
    }
    const std::string LocalCatalogue = "20260401\r\nold\r\n";

    fs::path cases;
    sx::testing::ReplayServer server;
    UnicodeString base;

private:
    int m_cases = 0;
};

TEST_F(PublishedUpdateTest, ANewerCatalogueIsDownloadedWholeAndSaved)
{
    tree.Write(kCatalogueFile, LocalCatalogue);
    const UnicodeString remote = CatalogueText(u"20260403", 12);
    Serve("webindex.txt", "HTTP/1.1 200 OK", remote);
    EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401), 1);
    EXPECT_EQ(tree.ReadCp932(kCatalogueFile), remote);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNewerCatalogueMessage);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].userAgent, "MyApp");
    // No local file: any dated remote copy is newer.
    EXPECT_EQ(UpdatePublishedCatalogue(base, 0), 1);
}

TEST_F(PublishedUpdateTest, EachFailureKeepsTheLocalFile)
{
    struct Case {
        const char* name;
        std::string status;
        UnicodeString body;
        int result;
    };
    const Case cases_[] = {
        {"equal date", "HTTP/1.1 200 OK", CatalogueText(u"20260401", 12), 0},
        {"older date", "HTTP/1.1 200 OK", CatalogueText(u"20260331", 12), 0},
        {"nine lines", "HTTP/1.1 200 OK", CatalogueText(u"20260403", 7), -3},
        {"error status", "HTTP/1.1 500 Internal Server Error", CatalogueText(u"20260403", 12), -1},
        {"not found", "HTTP/1.1 404 Not Found", u"", -1},
        {"no date", "HTTP/1.1 200 OK", CatalogueText(u"abc", 12), -1},
        {"short date", "HTTP/1.1 200 OK", CatalogueText(u"2026041", 12), -1},
        {"empty", "HTTP/1.1 200 OK", u"", -1},
    };
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.name);
        tree.Write(kCatalogueFile, LocalCatalogue);
        Serve("webindex.txt", c.status, c.body);
        EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401), c.result);
        EXPECT_EQ(tree.Read(kCatalogueFile), LocalCatalogue);
    }
    // Nothing listens there.
    EXPECT_EQ(UpdatePublishedCatalogue(u"http://127.0.0.1:1/pub/", 20260401), -1);
}

TEST_F(PublishedUpdateTest, ACatalogueThatIsNotWholeKeepsTheLocalFileAndSaysWhy)
{
    const std::string whole = plat::Utf16ToCp932(CatalogueText(u"20260403", 2999)); // 3,001 lines
    // Cut in the middle of a line.
    std::size_t cut = whole.size() / 2;
    while (whole.compare(cut - 2, 2, "\r\n") == 0 || whole.compare(cut - 1, 2, "\r\n") == 0)
        ++cut;
    const std::string half = whole.substr(0, cut);
    std::string withNul = whole;
    withNul[whole.size() / 3] = '\0';
    const std::string lastLineCut = half.substr(0, half.rfind("\r\n")) + "\r\n12,書名\r\n";
    // About 4 KB lost from the middle, the body still ending whole: the seam
    // joins the head of book 1500's line to the tail of a line further on,
    // leaving one line of too few fields or of too many.
    const auto afterCommas = [&](std::size_t lineStart, int commas) {
        std::size_t at = lineStart;
        for (int i = 0; i < commas; ++i)
            at = whole.find(',', at) + 1;
        return at;
    };
    const std::size_t line1500 = whole.find("\r\n1500,") + 2;
    const std::size_t lineLater = whole.find("\r\n", line1500 + 4096) + 2;
    const std::size_t inTitle = afterCommas(line1500, 1) + 2; // after the first character of 書名
    const std::string tooFew = whole.substr(0, inTitle) + whole.substr(afterCommas(lineLater, 10));
    const std::string tooMany = whole.substr(0, afterCommas(line1500, 10)) + whole.substr(afterCommas(lineLater, 1));
    const UnicodeString seam = u"受信したデータの途中が欠けています（1502 行目が書誌の行になっていません）。";
    struct Case {
        const char* name;
        std::string body, headers;
        UnicodeString why;
    };
    const Case cases_[] = {
        {"closed half-way without a length", whole, "X-Fixture-Send-Only: " + std::to_string(half.size()) +
                                                        "\r\nX-Fixture-No-Length: 1\r\n",
         u"受信が途中で切れました（最後の行が改行で終わっていません）。"},
        {"closed before the announced length", whole, "X-Fixture-Send-Only: " + std::to_string(half.size()) + "\r\n",
         u"受信が途中で切れました（予告された長さに足りません）。"},
        {"a NUL in the body", withNul, "", u"受信したデータが壊れています（NUL 文字があります）。"},
        {"the last line no whole book line", lastLineCut, "",
         u"受信が途中で切れました（最後の行が書誌の行として欠けています）。"},
        {"a block missing from the middle, a line of too few fields", tooFew, "", seam},
        {"a block missing from the middle, a line of too many fields", tooMany, "", seam},
    };
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.name);
        tree.Write(kCatalogueFile, LocalCatalogue);
        ServeBytes("webindex.txt", "HTTP/1.1 200 OK", c.body, c.headers);
        UnicodeString why;
        EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401, &why), -2);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(tree.Read(kCatalogueFile) == LocalCatalogue); // not printed: the file may be large
    }
    // The whole file is taken, and its message names the code and the reason.
    ServeBytes("webindex.txt", "HTTP/1.1 200 OK", whole, "X-Fixture-No-Length: 1\r\n");
    EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401), 1);
    EXPECT_TRUE(tree.Read(kCatalogueFile) == whole);
    EXPECT_EQ(UpdateFailedMessage(u"更新できませんでした！", -2, u"受信が途中で切れました。"),
              u"更新できませんでした！ err=-2\n受信が途中で切れました。");
}

TEST_F(PublishedUpdateTest, BookLinesAreCountedByTheirCommasAndAlikeAmongThemselves)
{
    // 3,001 lines; book n on line n + 2. Each case changes some book lines.
    const auto catalogue = [](const std::function<UnicodeString(int n, UnicodeString line)>& change) {
        UnicodeString text = u"20260403\r\n見出し\r\n";
        for (int n = 1; n <= 2999; ++n)
            text += change(n, plat::IntToStr(n) + u",書名,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3") +
                    u"\r\n";
        return text;
    };
    const auto atBook1500 = [](UnicodeStringView line) {
        return [line = UnicodeString(line)](int n, UnicodeString whole) { return n == 1500 ? line : whole; };
    };
    const UnicodeString seam = u"受信したデータの途中が欠けています（1502 行目が書誌の行になっていません）。";
    struct Case {
        const char* name;
        UnicodeString body;
        UnicodeString why; // empty: taken
    };
    const Case cases_[] = {
        {"an unquoted blank in a title",
         catalogue(atBook1500(u"1500,Harry Potter,ハリー ポッター,,,J. K. Rowling,,出版社,2020,20200401,933,,1,2,3")),
         u""},
        {"a quoted comma in a title",
         catalogue(atBook1500(u"1500,\"上, 下\",ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3")), u""},
        {"a 16th, empty field on every line", catalogue([](int, UnicodeString line) { return line + u","; }), u""},
        {"one line without the 16th field",
         catalogue([](int n, UnicodeString line) { return n == 1500 ? line : line + u","; }), seam},
        {"a line of 15 fields whose first is no accession number",
         catalogue(atBook1500(u"書名,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3,4")), seam},
        {"every line short of 15 fields",
         catalogue([](int, UnicodeString line) { return line.substr(0, line.rfind(u',')); }),
         u"受信したデータの途中が欠けています（3 行目が書誌の行になっていません）。"},
    };
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.name);
        tree.Write(kCatalogueFile, LocalCatalogue);
        Serve("webindex.txt", "HTTP/1.1 200 OK", c.body);
        UnicodeString why;
        const int result = UpdatePublishedCatalogue(base, 20260401, &why);
        EXPECT_EQ(why, c.why);
        if (c.why.empty()) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(tree.ReadCp932(kCatalogueFile) == c.body);
        } else {
            EXPECT_EQ(result, -2);
            EXPECT_TRUE(tree.Read(kCatalogueFile) == LocalCatalogue);
        }
    }
}

TEST_F(PublishedUpdateTest, NoticesWithANulAreNotSaved)
{
    tree.WriteCp932(kNoticesFile, u"20260401\r\n1,古い,お知らせ\r\n");
    ServeBytes("osirase.txt", "HTTP/1.1 200 OK", std::string("20260410\r\n1,a\0\0,b\r\n2,c,d\r\n", 26));
    Notices notices;
    notices.date = 20260401;
    EXPECT_EQ(UpdateNotices(base, notices), -1);
    EXPECT_EQ(tree.ReadCp932(kNoticesFile), u"20260401\r\n1,古い,お知らせ\r\n");
    EXPECT_EQ(notices.date, 20260401);
}

TEST_F(PublishedUpdateTest, TheHeadReadAloneDecidesAnEqualDate)
{
    Serve("webindex.txt", "HTTP/1.1 200 OK", CatalogueText(u"20260401", 2000));
    std::vector<UnicodeString> lines;
    ASSERT_EQ(DownloadPublishedFile(base, DownloadCatalogueHead, lines), 0);
    EXPECT_LT(lines.size(), 30u);
    EXPECT_EQ(lines[0], u"20260401");
    EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PublishedUpdateTest, AnOversizeOrBrokenTransferFails)
{
    Serve("webindex.txt", "HTTP/1.1 200 OK", CatalogueText(u"20260403", 200));
    std::vector<UnicodeString> lines;
    EXPECT_EQ(DownloadPublishedFile(base, DownloadCatalogue, lines, 1000), -2);
    EXPECT_TRUE(lines.empty());
}

TEST_F(PublishedUpdateTest, AFailedWriteIsANegativeResult)
{
    fs::create_directory(tree.DataRoot() / "webindex.txt"); // a name that cannot be replaced by a file
    Serve("webindex.txt", "HTTP/1.1 200 OK", CatalogueText(u"20260403", 12));
    EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401), -4);
    EXPECT_TRUE(fs::is_directory(tree.DataRoot() / "webindex.txt"));
}

TEST_F(PublishedUpdateTest, NewerNoticesAreSavedOnceAndTheirDateCountsFromThen)
{
    const UnicodeString text = u"20260410\r\n1,休館,あした||やすみ|\r\n";
    Serve("osirase.txt", "HTTP/1.1 200 OK", text);
    Notices notices;
    notices.date = 20260401;
    EXPECT_EQ(UpdateNotices(base, notices), 1);
    EXPECT_EQ(tree.ReadCp932(kNoticesFile), text);
    EXPECT_EQ(notices.date, 20260410);
    ASSERT_EQ(notices.lines.size(), 2u);
    // A later check of the same run finds nothing new.
    EXPECT_EQ(UpdateNotices(base, notices), 0);

    Serve("osirase.txt", "HTTP/1.1 200 OK", u"20260420\r\n");
    EXPECT_EQ(UpdateNotices(base, notices), -2);
    Serve("osirase.txt", "HTTP/1.1 503 Service Unavailable", u"20260420\r\n1,a,b\r\n");
    EXPECT_EQ(UpdateNotices(base, notices), -1);
    EXPECT_EQ(tree.ReadCp932(kNoticesFile), text);
}

TEST_F(PublishedUpdateTest, RestartStartsTheProgramsOwnFileInPlaceOfThisOne)
{
    plat::SetLaunchRecorder(&launches);
    RestartPublishedSearch();
    plat::SetLaunchRecorder(nullptr);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx4koukai");
    EXPECT_EQ(launches[0].argument, u"");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly);
}

} // namespace
} // namespace sx::search
