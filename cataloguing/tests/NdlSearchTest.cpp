#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cataloguing/FetchedFields.h"
#include "cataloguing/NdlSearch.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"

namespace {

using namespace sx::cataloguing;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

// The body of a recorded case, cleaned as every page is.
UnicodeString CleanedCase(const char* name)
{
    std::ifstream in(std::string(SHELVIX_CATALOGUING_CASES) + "/" + name);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    return CleanNdlPage(plat::FromUtf8(text.substr(text.find("\n\n") + 2)));
}

class NdlSearchTest : public sx::testing::ProgramFixture {};

TEST_F(NdlSearchTest, RecordPageOfTitleAuthorsExtentClassAndPlace)
{
    ASSERT_EQ(ParseNdlBookPage(CleanedCase("kz-ndl-record.http")), 1);
    const FetchedBook& b = Fetched();
    // Blanks are gone before the markers are searched, so " : " never splits.
    EXPECT_EQ(U8(b.NdlTitle), "吾輩は猫である:上");
    EXPECT_EQ(U8(b.NdlSubtitle), "");
    EXPECT_EQ(U8(b.Title), "");
    EXPECT_EQ(U8(b.NdlAuthor1), "夏目，漱石");
    EXPECT_EQ(U8(b.NdlAuthor2), "山田花子"); // the repeated heading gave way to the plain row
    EXPECT_EQ(U8(b.NdlAuthor3), "");
    EXPECT_EQ(U8(b.Publisher), "新潮社");
    EXPECT_EQ(U8(b.Pages), "223");
    EXPECT_EQ(U8(b.BookSize), "21cm");
    EXPECT_EQ(U8(b.JpNumber), "20123456");
    EXPECT_EQ(U8(b.Price), "1,500");
    EXPECT_EQ(U8(b.PublishDate), "2003.6");
    EXPECT_EQ(U8(b.Subject1), "猫");
    EXPECT_EQ(U8(b.Subject2), "小説");
    EXPECT_EQ(U8(b.Subject3), "");
    EXPECT_EQ(U8(b.ClassNumber), "913.6");
    EXPECT_EQ(U8(b.NdcText), "日本文学／小説");
    EXPECT_EQ(U8(b.NdlIsbn), "978-4-10-101001-3");
    EXPECT_EQ(U8(b.PublishPlace), "東京"); // the country-code row is passed over
    EXPECT_EQ(U8(b.Language), "日本語");
    EXPECT_EQ(b.Forthcoming, 0);
}

TEST_F(NdlSearchTest, RecordPageOfAForthcomingBookWithNotesAndCodes)
{
    EXPECT_EQ(ParseNdlBookPage(CleanedCase("kz-ndl-record-b.http")), 0);
    const FetchedBook& b = Fetched();
    EXPECT_EQ(b.Forthcoming, 1);
    EXPECT_EQ(U8(b.SpecialNote), "近刊図書");
    EXPECT_EQ(U8(b.NdlTitle), "");
    EXPECT_EQ(U8(b.NdlAuthor1), "鈴木一郎");
    EXPECT_EQ(U8(b.OriginalTitle), "Cat");
    EXPECT_EQ(U8(b.Note), "注記原タイトル:Cat");
    EXPECT_EQ(U8(b.PublishDate), "2024");
    EXPECT_EQ(U8(b.Summary), "猫が語る長い物語です。");
    EXPECT_EQ(U8(b.NsMarcNumber), "123456");
    EXPECT_EQ(U8(b.Ndlc), "KH123");
    EXPECT_EQ(U8(b.Audience), "一般");
    EXPECT_EQ(U8(b.MaterialKind), "図書");
    EXPECT_EQ(U8(b.Pages), ""); // no "p;" and no ";"
    EXPECT_EQ(U8(b.BookSize), "");
    EXPECT_EQ(U8(b.Price), "1200");
    EXPECT_EQ(U8(b.NdlIsbn), "9784000000002");
}

TEST_F(NdlSearchTest, EmptyPageAnswersMinusTwo)
{
    EXPECT_EQ(ParseNdlBookPage(u""), -2);
    EXPECT_EQ(ListNdlCandidates(u""), -2);
}

TEST_F(NdlSearchTest, CandidatesSkipMaterialEntriesAndStopAtFive)
{
    UnicodeString page;
    for (int i = 1; i <= 7; ++i) {
        const UnicodeString n = plat::IntToStr(i);
        page += u"<div><h3><a href=\"https://ndl.shelvix.example/books/R1-I00" + n + u"-00\">本" + n + u"</a></h3>" +
                (i == 2 ? u"<p>資料種別: 録音図書</p>" : u"") + u"</div>";
    }
    ASSERT_EQ(ListNdlCandidates(CleanNdlPage(page)), 5);
    const NdlCandidatePanel& panel = NdlCandidates();
    const char* expected[] = {"001", "003", "004", "005", "006"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(panel.slots[static_cast<std::size_t>(i)].visible);
        EXPECT_EQ(U8(panel.slots[static_cast<std::size_t>(i)].sid), expected[i]);
    }
    EXPECT_EQ(U8(panel.slots[1].title), "本3／");
    EXPECT_EQ(U8(panel.slots[1].url), "https://ndl.shelvix.example/books/R1-I003-00");
    EXPECT_FALSE(panel.visible); // opened by the look-up, not by the listing
}

} // namespace
