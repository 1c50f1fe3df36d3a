#include <gtest/gtest.h>

#include "catalogue/CatalogueFields.h"
#include "cataloguing/FetchedFields.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"

namespace {

using namespace sx::cataloguing;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

TEST(FetchedCleanersTest, TextCleanersFollowTheirSteps)
{
    struct Case {
        UnicodeString (*cleaner)(UnicodeStringView);
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {NarrowFetchedText, u"ＡＢＣ　１２３", u"ABC　123"},
        {NarrowFetchedText, u"a, b", u"a，　b"},
        {NarrowFetchedText, u"！＃＄％＆？＝／＊－＋．漢", u"!#$%&?=/*-+.漢"},
        {StripHtmlTags, u"&lt;b&gt;", u"＜b＞"},
        {StripHtmlTags, u"A&amp;B", u"A＆B"},
        {StripHtmlTags, u"x<span>word</span>y", u"xwordy"},
        {CleanListMarkup, u"<li>a</li><li>b</li>", u"／a／b"},
        {CleanListMarkup, u"a</li>b&amp;c", u"ab＆c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(c.cleaner(c.in)), U8(c.out)) << U8(c.in);
}

TEST(FetchedCleanersTest, SubjectsAreSortedWithRepeatsDropped)
{
    FetchedBook book;
    book.Subject1 = u"B";
    book.Subject2 = u"A";
    book.Subject3 = u"B";
    EXPECT_EQ(U8(JoinNdlSubjects(book)), "A／B／");
    book.Subject1 = u"猫--小説";
    book.Subject2.clear();
    book.Subject3 = u"犬 猫";
    EXPECT_EQ(U8(JoinNdlSubjects(book)), "小説／犬／猫／");
    EXPECT_EQ(U8(JoinNdlSubjects(FetchedBook{})), "");
}

class CleanFetchedFieldsTest : public sx::testing::ProgramFixture {};

TEST_F(CleanFetchedFieldsTest, FieldRulesAsATable)
{
    using Field = UnicodeString FetchedBook::*;
    struct Case {
        const char* name;
        Field field;
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {"pages", &FetchedBook::Pages, u"xii，　234p，10", u"xii+234p+10"},
        {"price full-width", &FetchedBook::Price, u"１，５００", u"1500"},
        {"price yen sign", &FetchedBook::Price, u"￥1500", u"1500"},
        {"price none", &FetchedBook::Price, u"価格未定", u"0"},
        {"size", &FetchedBook::BookSize, u"２１，３０ｃｍ", u"21×30cm"},
        {"author separator", &FetchedBook::Author1, u"山田／太郎", u"山田，太郎"},
        {"note of 5", &FetchedBook::Note, u"12345", u""},
        {"note of 6", &FetchedBook::Note, u"１23456", u"123456"},
        {"latin alternative title", &FetchedBook::AltTitle, u"Wagahai", u""},
        {"short latin alternative title", &FetchedBook::AltTitle, u"Neko本", u"Neko本"},
        {"title", &FetchedBook::Title, u"Ｃ言語, 入門", u"C言語，　入門"},
        {"short contents note", &FetchedBook::BookDescription, u"短い", u""},
    };
    for (const Case& c : cases) {
        FetchedBook book;
        book.*c.field = c.in;
        CleanFetchedFields(book);
        EXPECT_EQ(U8(book.*c.field), U8(c.out)) << c.name;
    }
}

TEST_F(CleanFetchedFieldsTest, ContentsThatRepeatTheIncludedWorksGo)
{
    FetchedBook book;
    book.TableOfContents = u"第一章から第十章まで";
    book.Summary = u"全く別の十文字の文章";
    CleanFetchedFields(book);
    EXPECT_EQ(U8(book.TableOfContents), ""); // equal length is enough
    EXPECT_EQ(U8(book.Summary), "全く別の十文字の文章");
}

TEST_F(CleanFetchedFieldsTest, FillAppliesRolesFallbacksAndVolume)
{
    FetchedBook book;
    book.Title = u"本の題";
    book.Volume = u"上";
    book.Author1 = u"著者一";
    book.AuthorRole2 = u"訳";
    book.Author2 = u"山田花子";
    book.NdlAuthor3 = u"佐藤";
    book.AuthorReading3 = u"ヨミ";
    book.NdlIsbn = u"9784000000002";
    book.AltTitle = u"別名";
    book.Language = u"日本語";
    book.Forthcoming = 1;
    sx::CatalogueFields window;
    window.Ljan = u"old";
    EXPECT_EQ(FillScreenFromFetched(book, window), 1);
    EXPECT_EQ(U8(window.EbookN), "本の題　上");
    EXPECT_EQ(U8(window.Ekanzi), "上");
    EXPECT_EQ(U8(window.EwriterN), "著者一");
    EXPECT_EQ(U8(window.Ewriter2N), "山田花子:訳");
    EXPECT_EQ(U8(window.Ewriter3N), "佐藤");
    EXPECT_EQ(U8(window.Ewriter3Y), "");
    EXPECT_EQ(U8(window.Eisbn), "9784000000002");
    EXPECT_EQ(U8(window.Ebook2N), "別名");
    EXPECT_EQ(U8(window.Msankou), "∥言語：日本語");
    EXPECT_EQ(U8(window.Ljan), "");
}

} // namespace
