/*
 * Checks the pure text helpers of the catalogue: separators and ISBNs brought into one form, codes
 * and school years derived from text, and the walk over the tagged fields of a stored record. The
 * tests share no state and need no fixture. Several are tables of input and expected result, with
 * the input attached to the failure message so that a broken row names itself. Text is mostly
 * converted to UTF-8 before it is compared, so a mismatch prints as characters.
 */
#include "catalogue/RecordTextHelpers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/UnicodeString.h"

namespace {

using namespace sx;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

TEST(RecordTextHelpersTest, NormalizeNameSeparatorsByMode)
{
    struct Case {
        UnicodeString in;
        int mode;
        UnicodeString out;
    };
    // In mode 1 a separator together with its spaces becomes one mark, and a lone space then
    // becomes U+3000. "a ; ; b" shows the order: " ; " is taken first, which leaves "a；; b", and
    // the second semicolon has no space before it, so it stays. Mode 0 drops commas and spaces
    // altogether. Line breaks come through mode 1 untouched.
    const std::vector<Case> cases = {
        {u"A, B ; C D", 1, u"A；B；C\u3000D"},
        {u"A, B C", 0, u"ABC"},
        {u"本 の, 題", 1, u"本\u3000の；題"},
        {u"a,b", 1, u"a，b"},
        {u"a ; ; b", 1, u"a；;\u3000b"},
        {u"1,234 5", 0, u"12345"},
        {u"", 1, u""},
        {u"", 0, u""},
        {u"行1\r\n行2", 1, u"行1\r\n行2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(NormalizeNameSeparators(c.in, c.mode)), U8(c.out)) << U8(c.in) << " mode " << c.mode;
}

TEST(RecordTextHelpersTest, NormalizeIsbnUpperCasesFirstXAndDropsHyphens)
{
    EXPECT_EQ(U8(NormalizeIsbn(u"4-00-000000-x")), "400000000X");
    EXPECT_EQ(U8(NormalizeIsbn(u"400000000x")), "400000000X");
    // Just the first x is raised, so a second one keeps its case while the hyphen goes.
    EXPECT_EQ(U8(NormalizeIsbn(u"xx-1")), "Xx1");
    EXPECT_EQ(U8(NormalizeIsbn(u"")), "");
    // No cap: a fetched ISBN field of any length comes through whole.
    const UnicodeString longIsbn(40, u'9');
    EXPECT_EQ(NormalizeIsbn(longIsbn), longIsbn);
}

TEST(RecordTextHelpersTest, JoinNamePartsReplacesOneSeparatorOfTheFirstKindPresent)
{
    EXPECT_EQ(U8(JoinNameParts(u"著者/一郎 他")), U8(u"著者，一郎 他"));
    EXPECT_EQ(U8(JoinNameParts(u"A‖B/C")), U8(u"A，B/C"));
    // One separator is replaced per call, even when the same kind occurs again.
    EXPECT_EQ(U8(JoinNameParts(u"A／B／C")), U8(u"A，B／C"));
    EXPECT_EQ(U8(JoinNameParts(u"A,B C")), U8(u"A，B C"));
    EXPECT_EQ(U8(JoinNameParts(u"A B")), U8(u"A，B"));
    EXPECT_EQ(U8(JoinNameParts(u"山田太郎")), U8(u"山田太郎"));
    EXPECT_EQ(U8(JoinNameParts(u"")), "");
}

TEST(RecordTextHelpersTest, MapSizeCodeClassifiesHeights)
{
    // The rows sit on the edges of the height bands: 26 gives 3, 25 and 18 give 0, 17 and 16 give
    // 2, 15 and 14 give 1, 13 gives 5. A multiplication mark gives 4 whatever the numbers are, but
    // a capital X is not taken as one, so "21X30" gets the same code as a height from 18 to 25.
    // Text without a number gives 5, empty text 0.
    const std::vector<std::pair<UnicodeString, int>> cases = {
        {u"26", 3}, {u"30cm", 3}, {u"25", 0},    {u"18", 0},    {u"17", 2},    {u"16", 2},    {u"15", 1},   {u"14", 1},
        {u"13", 5}, {u"abc", 5},  {u"21*30", 4}, {u"21x30", 4}, {u"21×30", 4}, {u"21X30", 0}, {u"なし", 5}, {u"", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(MapSizeCode(text), code) << U8(text);
}

TEST(RecordTextHelpersTest, MapMaterialCodeByFirstCharacter)
{
    // The letter must be an upper-case E, K or C; a lower-case e counts as no letter and gives 0.
    const std::vector<std::pair<UnicodeString, int>> cases = {
        {u"E726.6", 1}, {u"K913", 2}, {u"C726.1", 3}, {u"e", 0}, {u"913", 0}, {u"", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(MapMaterialCode(text), code) << U8(text);
}

TEST(RecordTextHelpersTest, ParseAcceptanceDateGivesTheSchoolYear)
{
    struct Case {
        UnicodeString text;
        int schoolYear;
        int yyyymmdd;
    };
    // The school year turns on 1 April, so 2019/03/31 still belongs to 2018 while 20190401 opens
    // 2019.
    const std::vector<Case> cases = {
        {u"20190401", 2019, 20190401},
        {u"2019.3.31", 2018, 20190331},
        {u"2019/03/31", 2018, 20190331},
        {u"1920/04/01", 0, 0},         // the split form starts at 1950
        {u"19200401", 1920, 19200401}, // the eight-digit form at 1900
        {u"2019/13/01", 0, 0},
        {u"2019/02/31", 2018, 20190231}, // the day is not checked against the month
        {u"2019/4", 0, 0},
        {u"2019/4/1/2", 0, 0},
        {u"2101/04/01", 0, 0},
        {u"2019/04/00", 0, 0},
        {u"", 0, 0},
        {u"abcdefgh", 0, 0},
    };
    for (const Case& c : cases) {
        const AcceptanceDate date = ParseAcceptanceDate(c.text);
        EXPECT_EQ(date.schoolYear, c.schoolYear) << U8(c.text);
        EXPECT_EQ(date.Valid() ? date.YyyyMmDd() : 0, c.yyyymmdd) << U8(c.text);
    }
}

TEST(RecordTextHelpersTest, RemoveAndReplaceRepeatUntilNoneIsLeft)
{
    EXPECT_EQ(U8(RemoveAllOccurrences(u"aabb", u"ab")), "");
    EXPECT_EQ(U8(RemoveAllOccurrences(u"xaabbyab", u"ab")), "xy");
    EXPECT_EQ(U8(RemoveAllOccurrences(u"abc", u"")), "abc");
    EXPECT_EQ(U8(ReplaceAllOccurrences(u"a b  c", u" ", u"\u3000")), U8(u"a\u3000b\u3000\u3000c"));
    EXPECT_EQ(U8(ReplaceAllOccurrences(u"１．２．３", u"．", u"－")), U8(u"１－２－３"));
    // A replacement that joins into a new occurrence is replaced again.
    EXPECT_EQ(U8(ReplaceAllOccurrences(u"aab", u"ab", u"a")), "aa");
    // A new text holding the old one would never end: refused, text unchanged.
    EXPECT_EQ(U8(ReplaceAllOccurrences(u"xax", u"a", u"aa")), "xax");
}

TEST(RecordTextHelpersTest, SmallCounters)
{
    EXPECT_EQ(CountLatinLetters(u"ＡBc1"), 2);
    EXPECT_EQ(CountLatinLetters(u""), 0);
    EXPECT_EQ(BlankOutSeparators(u""), 0);
    // The result is 3, the length of the whole text, although it holds a single separator.
    EXPECT_EQ(BlankOutSeparators(u"本 の"), 3);

    UnicodeString marks = u"著者_一郎;作者\u3000花子";
    BlankOutMarks(marks);
    EXPECT_EQ(U8(marks), U8(u"著者 一郎 作者 花子"));
}

TEST(RecordTextHelpersTest, TaggedFieldsEndAtTheNextMarkAndTheLastSegmentIsDropped)
{
    std::vector<std::pair<char16_t, UnicodeString>> seen;
    auto collect = [&](char16_t tag, UnicodeStringView value) { seen.emplace_back(tag, UnicodeString(value)); };

    // The text before the first ",$" is skipped. After each mark comes one tag character and then
    // the value, so ",$T1本" gives tag T with "1本". The closing ",$$" ends field b, and as no mark
    // follows it, it is not reported itself.
    ForEachTaggedField(u"00,000001junk,$v1,$T1本,$b,$$", collect);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, u'v');
    EXPECT_EQ(U8(seen[0].second), "1");
    EXPECT_EQ(seen[1].first, u'T');
    EXPECT_EQ(U8(seen[1].second), U8(u"1本"));
    EXPECT_EQ(seen[2].first, u'b');
    EXPECT_EQ(U8(seen[2].second), "");

    seen.clear();
    ForEachTaggedField(u",$T1unclosed", collect);
    ForEachTaggedField(u"no marks at all", collect);
    ForEachTaggedField(u",$", collect);
    EXPECT_TRUE(seen.empty());
}

} // namespace
