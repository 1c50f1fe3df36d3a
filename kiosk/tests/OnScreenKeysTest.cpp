/*
 * Tests how presses on the on-screen kana keys build up a search text, and how the keys are laid
 * out. A press adds the key's converted character, except that the marks ゛ and ゜ change the last
 * character already there.
 */
#include <gtest/gtest.h>

#include "kiosk/OnScreenKeys.h"

namespace sx::kiosk {
namespace {

TEST(OnScreenKeysTest, WhatEachKeyEnters)
{
    // Empty output means nothing to enter: a blank key, or a character without a form for that
    // mark, as ア has no voiced one.
    const struct {
        char16_t c;
        KeyConversion mode;
        const char16_t* out;
    } cases[] = {
        {u'あ', KeyConversion::Plain, u"ア"},      {u'ー', KeyConversion::Plain, u"ー"},
        {u'っ', KeyConversion::Plain, u"ッ"},      {u'Ａ', KeyConversion::Plain, u"a"},
        {u'Ｚ', KeyConversion::Plain, u"z"},       {u'５', KeyConversion::Plain, u"5"},
        {u'．', KeyConversion::Plain, u"."},       {u'－', KeyConversion::Plain, u"-"},
        {u'　', KeyConversion::Plain, u""},        {u'カ', KeyConversion::Voiced, u"ガ"},
        {u'ウ', KeyConversion::Voiced, u"ヴ"},     {u'ア', KeyConversion::Voiced, u""},
        {u'ハ', KeyConversion::SemiVoiced, u"パ"}, {u'カ', KeyConversion::SemiVoiced, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertKeyCharacter(c.c, c.mode), c.out) << static_cast<int>(c.c);
}

TEST(OnScreenKeysTest, PressesBuildTheKey)
{
    EXPECT_EQ(PressScreenKey(PressScreenKey(u"", u'あ'), u'い'), u"アイ");
    EXPECT_EQ(PressScreenKey(u"カ", u'゛'), u"ガ");
    // The conversion gives empty text here, but the press must keep the ア rather than delete it.
    EXPECT_EQ(PressScreenKey(u"ア", u'゛'), u"ア");
    EXPECT_EQ(PressScreenKey(u"ハ", u'゜'), u"パ");
    EXPECT_EQ(PressScreenKey(u"", u'゛'), u"");
    EXPECT_EQ(PressScreenKey(u"ア", u'　'), u"ア");
}

TEST(OnScreenKeysTest, LayoutOfFourteenColumnsOfSeven)
{
    EXPECT_EQ(ScreenKeyCaption(0), u"あｱ");
    EXPECT_EQ(ScreenKeyCaption(6), u"Ｏo");
    EXPECT_EQ(ScreenKeyCaption(7), u"かｶ");
    EXPECT_EQ(ScreenKeyCaption(52), u"ー ");
    EXPECT_EQ(ScreenKeyCaption(66), u"゛ ");
    EXPECT_EQ(ScreenKeyCaption(97), u"－-");
    // Keys run down the columns: 97 = 13 * 7 + 6, so column 13 and row 6, both from 0.
    EXPECT_EQ(ScreenKeyColumn(97), 13);
    EXPECT_EQ(ScreenKeyRow(97), 6);
    EXPECT_EQ(ScreenKeyColumn(7), 1);
    EXPECT_EQ(ScreenKeyRow(7), 0);
}

} // namespace
} // namespace sx::kiosk
