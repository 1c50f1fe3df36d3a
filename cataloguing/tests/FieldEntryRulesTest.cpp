// The field-entry rules on plain texts: the separator and split rules and
// the Enter and arrow tables.
#include <gtest/gtest.h>

#include "cataloguing/FieldEntry.h"

namespace {

namespace cat = sx::cataloguing;

TEST(FieldEntryRules, SeparatorRulesReplaceOnlyTheFirstInTheirOrder)
{
    const struct {
        UnicodeString (*rule)(UnicodeStringView);
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {cat::NormalizeSize, u"25*30", u"25X30"},
        {cat::NormalizeSize, u"25/30*2", u"25/30X2"},
        {cat::NormalizeSize, u"25,30 2", u"25X30 2"},
        {cat::NormalizeSize, u"25", u"25"},
        {cat::NormalizePages, u"216/25", u"216+25"},
        {cat::NormalizePages, u"216*25/3", u"216*25+3"},
        {cat::NormalizePages, u"216 25", u"216+25"},
        {cat::NormalizePages, u"", u""},
        {cat::NormalizePublicationYear, u"2013/12/1", u"2013.12/1"},
        {cat::NormalizePublicationYear, u"2013 12*1", u"2013.12*1"},
        {cat::NormalizePublicationYear, u"2013*12", u"2013.12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rule(c.in), c.out);
}

TEST(FieldEntryRules, SplitLooksOnlyWithinItsLimit)
{
    UnicodeString field = UnicodeString(600, u'あ') + u"｜後";
    UnicodeString target = u"前の値";
    EXPECT_FALSE(cat::SplitAtSeparator(field, target, cat::kSplitBar));
    EXPECT_EQ(target, u"前の値");
    EXPECT_TRUE(cat::SplitAtSeparator(field, target, cat::kSplitBar, 999));
    EXPECT_EQ(target, u"後");
    EXPECT_EQ(field.size(), 600u);
}

TEST(FieldEntryRules, AuthorSplitsAtTheBarThenAtTheSlash)
{
    cat::NameFields f;
    f.EwriterN = u"山田太郎／ヤマダ｜鈴木一郎／スズキ";
    EXPECT_TRUE(cat::ApplyNameExitRule(u"EwriterN", f));
    EXPECT_EQ(f.EwriterN, u"山田太郎");
    EXPECT_EQ(f.EwriterY, u"ヤマダ");
    EXPECT_EQ(f.Ewriter2N, u"鈴木一郎／スズキ");
    // Not a name field.
    EXPECT_FALSE(cat::ApplyNameExitRule(u"Ekanzi", f));
}

TEST(FieldEntryRules, EnterAndArrowTables)
{
    EXPECT_EQ(cat::EnterTarget(u"EwriterY"), u"EpubN");
    EXPECT_EQ(cat::EnterTarget(u"Ebunrui2"), u"CBhimoku");
    EXPECT_EQ(cat::EnterTarget(u"Ewriter4N"), u"");
    EXPECT_TRUE(cat::KeySetsEditedFlag(u"Etokki"));
    EXPECT_FALSE(cat::KeySetsEditedFlag(u"Eukey"));
    EXPECT_FALSE(cat::KeySetsEditedFlag(u"Ewriter4N"));
    EXPECT_EQ(cat::ArrowTarget(u"Ebunrui2", true), u"Ekprice");
    EXPECT_EQ(cat::ArrowTarget(u"Ebunrui2", false), u"Etosyo");
    EXPECT_EQ(cat::ArrowTarget(u"Ebook2N", false), u"");
}

} // namespace
