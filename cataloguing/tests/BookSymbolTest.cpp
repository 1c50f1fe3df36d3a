#include <gtest/gtest.h>

#include "cataloguing/BookSymbol.h"
#include "platform/Encoding.h"

namespace {

using namespace sx::cataloguing;

TEST(BookSymbolTest, ModesTakeAuthorAndTitleCharacters)
{
    struct Case {
        int mode;
        const char16_t* author;
        const char16_t* title;
        const char* symbol;
    };
    const Case cases[] = {
        {0, u"ヤマダ", u"ホシゾラ", ""},
        {1, u"ヤマダ", u"ホシゾラ", "ヤ"},
        {2, u"ヤマダ", u"ホシゾラ", "ヤマ"},
        {3, u"ヤマダ", u"ホシゾラ", "ヤホ"},
        {4, u"ヤマダ", u"ホシゾラ", "ヤマホシ"},
        {3, u"", u"アカイ", "・ア"},
        {4, u"", u"アカイ", "・・アカ"},
        {1, u"", u"アカイ", ""},
        {4, u"ヤ", u"", "ヤ"},
        {9, u"ヤマダ", u"ホシゾラ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ToUtf8(BuildBookSymbol(c.mode, c.author, c.title)), c.symbol) << c.mode;
    EXPECT_EQ(plat::ToUtf8(AuthorSymbol(u"ヤマダ")), "ヤマ");
}

TEST(BookSymbolTest, LetterClassesAreReplaced)
{
    EXPECT_EQ(ClassLetterOf(u"e"), ClassLetter::PictureBook);
    EXPECT_EQ(ClassLetterOf(u"E12"), ClassLetter::PictureBook);
    EXPECT_EQ(ClassLetterOf(u"c"), ClassLetter::Comic);
    EXPECT_EQ(ClassLetterOf(u"913.6"), ClassLetter::None);
    EXPECT_EQ(plat::ToUtf8(ReplacementFor(ClassLetter::PictureBook).collection), "E726");
    EXPECT_EQ(plat::ToUtf8(ReplacementFor(ClassLetter::Comic).basic), "726.1");
}

} // namespace
