/*
 * Checks the download of a newer catalogue and of notices against a local replay server, and the
 * restart of the program. Tests write response files, route a name under /pub/ to them and call
 * the update functions, which compare the remote date with the local one, check the body and then
 * replace the saved file. A result of 1 means saved, 0 nothing newer, and a negative one a failure
 * that keeps the local file. The large table also reads each accepted catalogue back, so that the
 * check and the reader agree on what a book is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <numeric>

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
    // The comma expression makes the folder before the server is constructed on it. tree belongs
    // to the base class and is therefore ready here.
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
        // Each call writes a file of its own and points the route at it, so a test can serve the
        // same name again with another answer. The file is opened as binary to keep CR LF and raw
        // body bytes unchanged.
        const std::string name = file + "-" + std::to_string(++m_cases) + ".http";
        std::ofstream(cases / name, std::ios::binary)
            << statusLine << "\r\nContent-Type: text/plain; charset=Shift_JIS\r\n" << headers << "\r\n" << body;
        server.Route("/pub/" + file, name);
    }
    // The text has two lines more than there are books: the date and a heading come first.
    static UnicodeString CatalogueText(UnicodeStringView date, int books)
    {
        UnicodeString text = UnicodeString(date) + u"\r\n見出し\r\n";
        for (int i = 0; i < books; ++i)
            text += plat::IntToStr(i + 1) + u",書名,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3\r\n";
        return text;
    }
    const std::string LocalCatalogue = "20260401\r\nold\r\n";

    // server is initialised from cases, so cases has to be declared first.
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
    // The head is fetched first to compare dates; the second request brings the whole file.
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
    // Twelve books give 14 lines, enough to pass the length check that seven books (nine lines)
    // fail with -3, so the cases with twelve turn on their date or status alone.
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
        // Written afresh so that one case cannot hide the damage done by the one before.
        tree.Write(kCatalogueFile, LocalCatalogue);
        Serve("webindex.txt", c.status, c.body);
        EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401), c.result);
        EXPECT_EQ(tree.Read(kCatalogueFile), LocalCatalogue);
    }
    // Nothing listens there.
    EXPECT_EQ(UpdatePublishedCatalogue(u"http://127.0.0.1:1/pub/", 20260401), -1);
}

// Book n's line as the server writes it: class 913, a title whose length
// varies with n (so lines differ in length as real ones do), and `tail`
// after the 15th field.
std::string BookLine(int n, std::string_view tail = "")
{
    UnicodeString title = u"書名";
    for (int i = 0; i < n % 4; ++i)
        title += u"の本";
    // The tail is added after the encoding, as raw bytes: ",1" makes a 16th field and "," an empty
    // one.
    return plat::Utf16ToCp932(plat::IntToStr(n) + u"," + title + u",ショメイ,,,著者,チョシャ,出版社,2020,20200401,913,," +
                              plat::IntToStr(100 + n) + u",21cm,9784000000000") +
           std::string(tail);
}

// A catalogue dated 20260403 of books 1 to `books`, every line ended by
// `eol`; `line(n, text)` (when given) gives what stands for book n's line.
std::string Body(int books, std::string_view eol = "\r\n", std::string_view tail = "",
                 const std::function<std::string(int, std::string)>& line = {})
{
    std::string body = "20260403" + std::string(eol) + plat::Utf16ToCp932(u"見出し") + std::string(eol);
    // A replacement may hold several lines or raw bytes; eol is added after it. Book n stands on
    // line n + 2 unless an earlier replacement adds or drops line ends.
    for (int n = 1; n <= books; ++n)
        body += (line ? line(n, BookLine(n, tail)) : BookLine(n, tail)) + std::string(eol);
    return body;
}

// Book 5's line in place of the usual one.
std::string Book5(int books, UnicodeStringView text, std::string_view eol = "\r\n")
{
    return Body(books, eol, "", [&](int n, std::string line) { return n == 5 ? plat::Utf16ToCp932(text) : line; });
}

// `body` less the 4,096 bytes that begin after the `commas`-th comma of book
// n's line: the line left there is the head of that line and the tail of
// one about 45 lines further on.
std::string WithoutBlock(const std::string& body, int n, int commas)
{
    // The search includes the line feed before the number and the comma after it, so that the same
    // digits inside another field do not match. Each pass then moves just past the next comma;
    // with 0 commas the cut starts at the line's first byte. The body has to reach at least 4,096
    // bytes past that point, or substr throws.
    std::size_t at = body.find("\n" + std::to_string(n) + ",") + 1;
    for (int i = 0; i < commas; ++i)
        at = body.find(',', at) + 1;
    return body.substr(0, at) + body.substr(at + 4096);
}

// The fields of the 0-based line of a body without quotes.
std::size_t FieldsOfLine(const std::string& body, std::size_t line)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i)
        at = body.find('\n', at) + 1;
    // Needs CR LF line ends: the text stops at the CR, and the number of fields is the commas plus
    // one.
    const std::string text = body.substr(at, body.find('\r', at) - at);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
}

// The accession numbers the reader of the saved catalogue lists as new
// books, in order (-1 for a first field that is no number).
std::vector<int> BooksTheReaderFinds()
{
    PublishedCatalogue catalogue;
    // The limit holds for each class; the largest body has 200 books of class 913, so none is cut
    // off.
    LoadPublishedCatalogue(catalogue, 200);
    std::vector<int> numbers;
    for (const auto& list : catalogue.newBooks)
        for (const UnicodeString& line : list) {
            const UnicodeString first = plat::SplitCommaText(line).at(0);
            numbers.push_back(plat::IsAsciiDigits(first) ? plat::StrToIntDef(first, -1) : -1);
        }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

TEST_F(PublishedUpdateTest, ABodyIsTakenAsItsReaderReadsItOrRefusedWithTheLocalFileKept)
{
    const UnicodeString cutOff = u"受信が途中で切れました（最後の行が改行で終わっていません）。";
    const auto seamAt = [](int line) {
        return u"受信したデータの途中が欠けています（" + plat::IntToStr(line) + u" 行目が書誌の行になっていません）。";
    };
    const std::string big = Body(200);
    const std::string bigOf16 = Body(200, "\r\n", ",1");
    const std::string twelve = Body(12);
    std::string withNul = big;
    withNul[big.size() / 3] = '\0';
    // Every two lines joined into one: the line end between them lost.
    std::string joinedPairs = "20260403\r\n" + plat::Utf16ToCp932(u"見出し") + "\r\n";
    // Each joined line has 15 + 15 - 1 = 29 fields, because the last field of one book and the
    // number of the next run together.
    for (int n = 1; n <= 24; ++n)
        joinedPairs += BookLine(n) + (n % 2 == 0 ? "\r\n" : "");
    // The 4 KB cuts: the head of the line of book 100 (line 102) or 91 (line
    // 93) and the tail of a line further on.
    const std::string cut24 = WithoutBlock(big, 100, 11);
    const std::string cut20 = WithoutBlock(bigOf16, 91, 10);
    const std::string cut6 = WithoutBlock(big, 100, 0);
    // The cuts depend on the exact length of the lines. These checks stop the test if a change to
    // BookLine moves them, since the cases below would then no longer have the field counts they
    // name.
    ASSERT_EQ(FieldsOfLine(cut24, 101), 24u);
    ASSERT_EQ(FieldsOfLine(cut20, 92), 20u);
    ASSERT_EQ(FieldsOfLine(cut6, 101), 6u);
    std::size_t half = big.size() / 2; // in the middle of a line
    // Moves the cut on until the byte before it is no line end; a body cut just after a line end
    // would look shorter but complete.
    while (big[half - 1] == '\r' || big[half - 1] == '\n')
        ++half;
    const std::string halfLength = std::to_string(half);

    struct Case {
        const char* name;
        std::string body;
        int result;        // 1 taken
        int books;         // taken: the reader finds books 1 to this
        UnicodeString why; // refused
        std::string headers = "";
    };
    // Lines of 14 to 16 comma-separated fields are taken here, even mixed, while 6, 12, 20, 24 or
    // 29 are refused. The count alone is not enough: the first field must be a number, which
    // catches a line of fifteen fields that has lost its own. Where twelve loses its last 7 bytes,
    // the last line still has fifteen fields, so the missing line end is what gives the cut away,
    // also with a ^Z after it.
    const Case cases_[] = {
        {"CR LF line ends", twelve, 1, 12, u""},
        {"LF line ends", Body(12, "\n"), 1, 12, u""},
        {"CR line ends", Body(12, "\r"), 1, 12, u""},
        {"a final ^Z", twelve + "\x1A", 1, 12, u""},
        {"LF line ends and a final ^Z", Body(12, "\n") + "\x1A", 1, 12, u""},
        {"no stated length: the connection's end ends the body", big, 1, 200, u"", "X-Fixture-No-Length: 1\r\n"},
        {"an unquoted comma in a title (16 fields)",
         Book5(12, u"5,上,下,ジョウゲ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,9784000000000"), 1, 12, u""},
        {"unquoted blanks in a title",
         Book5(12, u"5,Harry Potter,ハリー ポッター,,,J. K. Rowling,,出版社,2020,20200401,933,,105,21cm,1"), 1, 12,
         u""},
        {"a quoted comma in a title",
         Book5(12, u"5,\"上, 下\",ジョウゲ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,9784000000000"), 1, 12,
         u""},
        {"a quoted line break in a title",
         Book5(12, u"5,\"上巻\r\n下巻\",ジョウゲ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,9784000000000"),
         1, 12, u""},
        {"quoted LFs and an empty line in a title, LF line ends",
         Book5(12, u"5,\"上巻\n\n中巻\n下巻\",ジョウゲ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,1", "\n"), 1,
         12, u""},
        {"a title beginning with a quote",
         Book5(12, u"5,\"ぼく\"のうた,ボクノウタ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,9784000000000"), 1,
         12, u""},
        {"a line of one blank, of one tab and an empty line",
         Body(12, "\r\n", "", [](int n, std::string line) { return n == 5 ? line + "\r\n \r\n\t\r\n" : line; }), 1, 12,
         u""},
        {"blanks before the accession number",
         Body(12, "\r\n", "", [](int n, std::string line) { return n == 5 ? " " + line : n == 6 ? " \t" + line : line; }),
         1, 12, u""},
        {"every 2nd line with one extra trailing comma",
         Body(12, "\r\n", "", [](int n, std::string line) { return n % 2 == 0 ? line + "," : line; }), 1, 12, u""},
        {"a line of 14 fields (its empty last field left off)",
         Book5(12, u"5,書名,ショメイ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm"), 1, 12, u""},
        // Bytes that a decode and encode would change: the NEC form of an IBM
        // extension (ED 40, encoded back as FA 5C) and an undefined byte (A0).
        {"characters that are kept only as bytes",
         Body(12, "\r\n", "", [](int n, std::string line) { return n == 5 ? line + "\xED\x40\xA0" : line; }), 1,
         12, u""},
        {"a 16th, empty field on every line", Body(12, "\r\n", ","), 1, 12, u""},
        {"a 16th field on every line but one",
         Body(12, "\r\n", ",", [](int n, std::string line) { return n == 5 ? BookLine(5) : line; }), 1, 12, u""},

        {"lines joined in pairs (29 fields)", joinedPairs, -2, 0, seamAt(3)},
        {"4 KB cut from the middle: 24 fields where 15 are usual", cut24, -2, 0, seamAt(102)},
        {"4 KB cut from the middle: 20 fields where 16 are usual", cut20, -2, 0, seamAt(93)},
        {"4 KB cut from the middle: 6 fields", cut6, -2, 0, seamAt(102)},
        {"closed before the stated length", big, -2, 0, u"受信が途中で切れました（予告された長さに足りません）。",
         "X-Fixture-Send-Only: " + halfLength + "\r\n"},
        {"closed half-way without a stated length", big, -2, 0, cutOff,
         "X-Fixture-Send-Only: " + halfLength + "\r\nX-Fixture-No-Length: 1\r\n"},
        {"the last line cut", twelve.substr(0, twelve.size() - 7), -2, 0, cutOff},
        {"the last line cut, then a ^Z", twelve.substr(0, twelve.size() - 7) + "\x1A", -2, 0, cutOff},
        {"the last line cut after its title, with its line end", twelve + BookLine(13).substr(0, 9) + "\r\n", -2, 0,
         u"受信が途中で切れました（最後の行が書誌の行として欠けています）。"},
        {"a NUL", withNul, -2, 0, u"受信したデータが壊れています（NUL 文字があります）。"},
        {"a quote that never closes (the reader would find two fields)",
         Book5(12, u"5,\"上巻,ジョウゲ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,9784000000000"), -2, 0,
         seamAt(7)},
        {"a quote that never closes, and a later title beginning with a quote",
         Body(12, "\r\n", "",
              [](int n, std::string line) {
                  return n == 5 ? line.replace(line.find(',') + 1, 0, "\"")
                         : n == 9 ? line.replace(line.find(',') + 1, 0, "\"x\"") : line;
              }),
         -2, 0, seamAt(7)},
        {"a line of 15 fields whose first is no accession number",
         Book5(12, u"書名,ショメイ,,,著者,チョシャ,出版社,2020,20200401,913,,105,21cm,9784000000000,1"), -2, 0,
         seamAt(7)},
        {"every line of 12 fields",
         Body(12, "\r\n", "", [](int, std::string line) { return line.substr(0, line.rfind(',', line.rfind(",21cm") - 1)); }), -2, 0,
         seamAt(3)},
    };
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.name);
        tree.Write(kCatalogueFile, LocalCatalogue);
        ServeBytes("webindex.txt", "HTTP/1.1 200 OK", c.body, c.headers);
        UnicodeString why;
        EXPECT_EQ(UpdatePublishedCatalogue(base, 20260401, &why), c.result);
        EXPECT_EQ(why, c.why);
        if (c.result == 1) {
            EXPECT_TRUE(tree.Read(kCatalogueFile) == c.body); // as received; not printed: it may be large
            // The expected numbers run from 1 without gaps: a body that is taken must not lose or
            // merge a book when the catalogue reader loads it.
            std::vector<int> all(static_cast<std::size_t>(c.books));
            std::iota(all.begin(), all.end(), 1);
            EXPECT_EQ(BooksTheReaderFinds(), all);
        } else {
            EXPECT_EQ(tree.Read(kCatalogueFile), LocalCatalogue);
        }
    }
    EXPECT_EQ(UpdateFailedMessage(u"更新できませんでした！", -2, u"受信が途中で切れました。"),
              u"更新できませんでした！ err=-2\n受信が途中で切れました。");
}

TEST_F(PublishedUpdateTest, NoticesWithANulAreNotSaved)
{
    tree.WriteCp932(kNoticesFile, u"20260401\r\n1,古い,お知らせ\r\n");
    // The length 26 is given because the text holds NULs, at which a string built from the bare
    // literal would end: 10 bytes for the date line, 9 and 7 for the notices.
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
    // The served file has 2002 lines; fewer than 30 here shows that the head is all that was
    // handed over.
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
    // A body over the limit hands over no partial lines.
    EXPECT_TRUE(lines.empty());
}

TEST_F(PublishedUpdateTest, AFailedWriteIsANegativeResult)
{
    fs::create_directory(tree.DataRoot() / "webindex.txt"); // a name that cannot be replaced by a file
    Serve("webindex.txt", "HTTP/1.1 200 OK", CatalogueText(u"20260403", 12));
    // Download and checks succeed, so -4 comes from the save alone.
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
    // The caller's Notices are updated along with the file, and the next check compares with this
    // new date.
    EXPECT_EQ(notices.date, 20260410);
    ASSERT_EQ(notices.lines.size(), 2u);
    // A later check of the same run finds nothing new.
    EXPECT_EQ(UpdateNotices(base, notices), 0);

    // A date without a notice is too short (-2) even though it is newer, and the error status
    // below gives -1 although its body would do. Neither replaces the file saved before.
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
    // Taken off before the first assertion: a failing ASSERT returns at once and would leave the
    // recorder pointing at a list that is destroyed with the fixture.
    plat::SetLaunchRecorder(nullptr);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx4koukai");
    EXPECT_EQ(launches[0].argument, u"");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly);
}

} // namespace
} // namespace sx::search
