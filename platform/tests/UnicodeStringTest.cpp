/*
 * Pins down the exact results of the UTF-16 text helpers, edge case by edge case. The tests are
 * independent and share nothing but Show. The larger ones loop over a table of inputs and expected
 * results, and most of those stream the input into the failure message so the failing row can be
 * told. Several helpers look alike but differ on purpose: LeadingInt forgives and saturates,
 * StrToIntDef refuses, IsSwitchOn takes one exact text.
 */
#include "platform/UnicodeString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace plat {
namespace {

// Gives gtest's message stream a narrow string, which it can print where UTF-16 text would not do.
std::string Show(UnicodeStringView text)
{
    return ToUtf8(text);
}

TEST(UnicodeStringUtf8, RoundTripsJapaneseAndAstral)
{
    // Eight characters of one unit each, blanks included, plus a surrogate pair make the ten
    // units. U+1F4DA less 0x10000 is 0xF4DA: its top bits 0x3D give 0xD83D, its low ten bits 0x0DA
    // give 0xDCDA.
    const std::string utf8 = "山田 太郎 ①ｱ\xF0\x9F\x93\x9A"; // U+1F4DA at the end
    UnicodeString text = FromUtf8(utf8);
    ASSERT_EQ(text.size(), 10u);
    EXPECT_EQ(text[0], u'山');
    EXPECT_EQ(text[6], u'①');
    EXPECT_EQ(text[7], u'ｱ');
    EXPECT_EQ(text[8], char16_t(0xD83D));
    EXPECT_EQ(text[9], char16_t(0xDCDA));
    EXPECT_EQ(ToUtf8(text), utf8);
}

TEST(UnicodeStringUtf8, InvalidSequencesBecomeReplacement)
{
    struct Case {
        std::string in;
        UnicodeString out;
    };
    // A truncated but so far valid prefix gives one U+FFFD, while bytes that can't belong together
    // give one each: E0 may not be followed by 80, so E0 80 AF counts as three. The literal is
    // split before "b" because a hex escape would otherwise swallow it as a further digit.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},       // byte that never starts a sequence
        {"\xC3", u"\uFFFD"}, // truncated at the end
        {"\xE3\x81"
         "x",
         u"\uFFFDx"},                                      // truncated subpart is one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\x80z", u"\uFFFDz"},                             // lone continuation byte
        {"\xE3\x81\x82", u"あ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromUtf8(c.in), c.out) << "input bytes of length " << c.in.size();
}

TEST(UnicodeStringUtf8, LoneSurrogatesWriteReplacement)
{
    // The unit after an unpaired high surrogate must survive: it is not consumed as the missing
    // half.
    const UnicodeString high{u'a', char16_t(0xD800), u'b'};
    const UnicodeString low{char16_t(0xDC00)};
    const UnicodeString highAtEnd{u'x', char16_t(0xDBFF)};
    EXPECT_EQ(ToUtf8(high), "a\xEF\xBF\xBD"
                            "b");
    EXPECT_EQ(ToUtf8(low), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8(highAtEnd), "x\xEF\xBF\xBD");
}

TEST(UnicodeStringLeadingInt, Table)
{
    struct Case {
        UnicodeString in;
        int out;
    };
    // Blanks, then at most one sign, then digits up to the first other character; without digits
    // the result is 0. The twenty-digit rows exceed even 64 bits, so a parser that clamps only at
    // the end would wrap. The row of zeros shows that the value counts, not the number of digits.
    const Case cases[] = {
        {u"01", 1},
        {u"2x", 2},
        {u"-1", -1},
        {u" 7", 7},
        {u"+3", 3},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"+", 0},
        {u"- 1", 0},
        {u"--1", 0},
        {u"\t12", 12},
        {u"  -42abc", -42},
        {u"3 4", 3},
        {u"1.9", 1},
        {u"１２", 0},    // full-width digits are no digits
        {u"\u30007", 0}, // U+3000 is no blank
        {u"2147483647", INT_MAX},
        {u"2147483648", INT_MAX},
        {u"99999999999999999999", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-2147483649", INT_MIN},
        {u"-99999999999999999999", INT_MIN},
        {u"000000000000000000000000000005", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInt(c.in), c.out) << Show(c.in);
}

TEST(UnicodeStringLeadingInt, SixtyFourBitSaturates)
{
    EXPECT_EQ(LeadingInt64(u"9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(LeadingInt64(u"9223372036854775808"), LLONG_MAX);
    EXPECT_EQ(LeadingInt64(u"-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(LeadingInt64(u"-9223372036854775809x"), LLONG_MIN);
    // This is 2 to the 32nd, which would come out as 0 if the value passed through 32 bits.
    EXPECT_EQ(LeadingInt64(u"4294967296"), 4294967296LL);
    EXPECT_EQ(LeadingInt64(u"x1"), 0);
}

TEST(UnicodeStringLeadingInt, SwitchOnlyForExactlyOne)
{
    EXPECT_TRUE(IsSwitchOn(u"1"));
    // LeadingInt would read 1 from "01", " 1" and "1 ", so a switch can't be tested through it.
    for (const UnicodeString off : {u"", u"0", u"01", u" 1", u"1 ", u"2", u"１"})
        EXPECT_FALSE(IsSwitchOn(off)) << Show(off);
}

TEST(UnicodeStringConvert, StrToIntDefIsStrict)
{
    struct Case {
        UnicodeString in;
        int out;
    };
    // No input here spells -99, so that result can only be the default. Numbers out of range also
    // give the default: 2147483648 is refused, where LeadingInt would return INT_MAX.
    const Case cases[] = {
        {u"12", 12},
        {u"-12", -12},
        {u"+7", 7},
        {u"007", 7},
        {u"", -99},
        {u"-", -99},
        {u" 1", -99},
        {u"1 ", -99},
        {u"1x", -99},
        {u"0x10", -99},
        {u"2147483647", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"2147483648", -99},
        {u"-2147483649", -99},
        {u"99999999999999999999999", -99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDef(c.in, -99), c.out) << Show(c.in);
}

TEST(UnicodeStringConvert, IntToStrAndZeroPadding)
{
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-17), u"-17");
    // LLONG_MIN has no positive counterpart, so negating it before writing the digits would
    // overflow.
    EXPECT_EQ(IntToStr(LLONG_MIN), u"-9223372036854775808");
    EXPECT_EQ(IntToStr(LLONG_MAX), u"9223372036854775807");
    // The width counts digits only, so -5 at width 3 takes four characters. It is a minimum: a
    // longer number is never cut.
    EXPECT_EQ(IntToStrZ(49, 3), u"049");
    EXPECT_EQ(IntToStrZ(-5, 3), u"-005");
    EXPECT_EQ(IntToStrZ(12345, 3), u"12345");
    EXPECT_EQ(IntToStrZ(7, 0), u"7");
    EXPECT_EQ(IntToStrZ(0, 6), u"000000");
}

TEST(UnicodeStringTrim, ControlAndBlankButNotIdeographicSpace)
{
    // U+3000 stops the trimming from both ends, so the blanks beyond it go and it stays itself, as
    // does the blank between x and y.
    const UnicodeString text = u" \t\r\n\u3000x y\u3000\x01 ";
    EXPECT_EQ(Trim(text), u"\u3000x y\u3000");
    EXPECT_EQ(TrimLeft(text), u"\u3000x y\u3000\x01 ");
    EXPECT_EQ(TrimRight(text), u" \t\r\n\u3000x y\u3000");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(TrimLeft(u""), u"");
}

TEST(UnicodeStringCase, AsciiOnly)
{
    EXPECT_EQ(UpperCase(u"abcXYZ_ａｂ1"), u"ABCXYZ_ａｂ1");
    EXPECT_EQ(LowerCase(u"ABCxyz@ＡＢ"), u"abcxyz@ＡＢ");
    EXPECT_TRUE(SameText(u"Kasienv41.TXT", u"KASIENV41.txt"));
    EXPECT_FALSE(SameText(u"ａ", u"Ａ"));
    EXPECT_FALSE(SameText(u"abc", u"abcd"));
}

TEST(UnicodeStringCase, CompareTextOrder)
{
    EXPECT_EQ(CompareText(u"abc", u"ABC"), 0);
    EXPECT_LT(CompareText(u"abc", u"abd"), 0);
    EXPECT_GT(CompareText(u"b", u"A"), 0);
    // When one text is the start of the other, the shorter sorts first.
    EXPECT_LT(CompareText(u"ab", u"abc"), 0);
    EXPECT_GT(CompareText(u"abc", u"ab"), 0);
    EXPECT_LT(CompareText(u"", u"a"), 0);
    // Letters compare as upper case, so '_' (0x5F) sorts after every letter.
    EXPECT_LT(CompareText(u"z", u"_"), 0);
    EXPECT_LT(CompareText(u"Z", u"あ"), 0);
}

TEST(UnicodeStringWidth, HalfAndFullWidth)
{
    // The blank maps to U+3000; the other characters move by 0xFEE0, as 'A' (0x41) to U+FF21.
    EXPECT_EQ(ToFullWidth(u"A1 ~!"), u"Ａ１\u3000～！");
    EXPECT_EQ(ToHalfWidth(u"Ａ１\u3000～！"), u"A1 ~!");
    // Outside the ASCII range nothing moves.
    EXPECT_EQ(ToFullWidth(u"ｱ山\t"), u"ｱ山\t");
    // U+FF00 and U+FF61 lie just outside U+FF01 to U+FF5E, the range that has ASCII partners.
    EXPECT_EQ(ToHalfWidth(u"ｱ山\uFF61\uFF00"), u"ｱ山\uFF61\uFF00");
}

TEST(UnicodeStringHelpers, DigitsPrefixesReplaceSplit)
{
    EXPECT_TRUE(IsAsciiDigits(u"0123456789"));
    EXPECT_FALSE(IsAsciiDigits(u""));
    EXPECT_FALSE(IsAsciiDigits(u"12a"));
    EXPECT_FALSE(IsAsciiDigits(u"-1"));
    EXPECT_FALSE(IsAsciiDigits(u"１"));

    EXPECT_TRUE(StartsWith(u"ZN000123", u"ZN"));
    EXPECT_TRUE(StartsWith(u"ZN", u""));
    EXPECT_FALSE(StartsWith(u"Z", u"ZN"));
    EXPECT_TRUE(EndsWith(u"x_H.txt", u"_H.txt"));
    EXPECT_FALSE(EndsWith(u"txt", u"_H.txt"));

    EXPECT_EQ(ReplaceAll(u"a,b,,c", u",", u"、"), u"a、b、、c");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third is left over.
    EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
    // An empty search text matches nothing, so the input comes back unchanged.
    EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(ReplaceAll(u"abab", u"ab", u""), u"");

    // Each separator adds a field, even at the end: three commas give four fields, and an empty
    // text still gives one empty field.
    EXPECT_EQ(Split(u"a,,b,", u','), (std::vector<UnicodeString>{u"a", u"", u"b", u""}));
    EXPECT_EQ(Split(u"", u','), (std::vector<UnicodeString>{u""}));
    EXPECT_EQ(Split(u"abc", u'/'), (std::vector<UnicodeString>{u"abc"}));
}

} // namespace
} // namespace plat
