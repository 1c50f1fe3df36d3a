/*
 * Tests turning half-width kana readings into full-width katakana, and adding a converted reading
 * to a field that may already hold one.
 */
#include <gtest/gtest.h>

#include "cataloguing/Readings.h"
#include "platform/Encoding.h"

namespace {

using namespace sx::cataloguing;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

TEST(ReadingsTest, HalfWidthReadingsBecomeFullWidthKatakana)
{
    struct Case {
        UnicodeString in;
        const char* out;
    };
    // Either sound mark voices ｶ, and ｱ drops it. Digits and letters become full-width blanks, "*"
    // ends the reading, and 299 kana give nothing. A null `out` checks only the length: 298 ｶ plus
    // a mark still make 298.
    const Case cases[] = {
        {u"ﾔﾏﾀﾞ", "ヤマダ"},
        {u"ｶﾞ", "ガ"},
        {u"ﾊﾟ", "パ"},
        {u"ｳﾞ", "ヴ"},
        {u"ｶﾟ", "ガ"},
        {u"ｱﾞ", "ア"},
        {u"ｷｬｯﾄｰ", "キャットー"},
        {u"ｱ1b", "ア　　"},
        {u"ｱｲ*ｳ", "アイ"},
        {u"ｯﾞｱ", ""},
        {u"", ""},
        {UnicodeString(298, u'ｱ'), nullptr},
        {UnicodeString(299, u'ｱ'), ""},
        {UnicodeString(298, u'ｶ') + u"ﾞ", nullptr},
    };
    for (const Case& c : cases) {
        const UnicodeString out = ConvertReadingToFullWidth(c.in);
        if (c.out == nullptr)
            EXPECT_EQ(out.size(), 298u) << c.in.size();
        else
            EXPECT_EQ(U8(out), c.out) << U8(c.in);
    }
}

TEST(ReadingsTest, FillAppendsToAReadingAlreadyThere)
{
    EXPECT_EQ(U8(FillReading(u"", u"ﾔﾏﾀﾞ")), "ヤマダ");
    EXPECT_EQ(U8(FillReading(u"ヤマダ", u"ﾀﾛｳ")), "ヤマダ　タロウ");
    EXPECT_EQ(U8(FillReading(u"ヤマダ", u"")), "ヤマダ");
    // The blank is added although ｯﾞ converts to nothing.
    EXPECT_EQ(U8(FillReading(u"ヤマダ", u"ｯﾞ")), "ヤマダ　");
    EXPECT_EQ(U8(ReadingFieldOf(u"EpubN")), "EpubYomi");
    EXPECT_EQ(U8(ReadingFieldOf(u"Ewriter4N")), "");
}

} // namespace
