/*
 * Feeds literal page texts, headings and keys to the NDL, NII and Calil helpers and checks what
 * they extract. Most helpers work through two shared objects: a test writes input into WebData()
 * or WebPages(), calls a parser, then reads its return value and the fields it left behind. Those
 * objects outlive a call, so the fixture empties the fields before each test, and table loops
 * reset or overwrite what the next row depends on. The last test needs neither object, because its
 * key and address checks take their input as arguments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/testing/ProgramFixture.h"
#include "web/CalilLookup.h"
#include "web/NdlLookup.h"
#include "web/NiiLookup.h"
#include "web/WebBookData.h"
#include "web/WebFetch.h"

namespace {

using namespace sx::web;

// Converting to UTF-8 lets expectations be written as narrow literals and makes failure messages
// print readable Japanese.
std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

class WebParseTest : public sx::testing::ProgramFixture {
protected:
    // GoogleTest builds a new fixture object for every test, so this reset runs before each body
    // and no field value carries over from an earlier test.
    WebParseTest() { ResetWebFields(); }
};

TEST_F(WebParseTest, SubjectListSplitsJoinsAndDropsAdjacentRepeats)
{
    struct Case {
        std::vector<UnicodeString> subjects;
        UnicodeString list;
        std::vector<UnicodeString> lines;
    };
    // Both "--" and ",," separate subjects, and an entry is dropped only when it equals the one
    // kept just before it. In the first row "A--B", "C", "", "C" becomes A, B, C, since the empty
    // subject does not keep the two Cs apart; in the second the later A stays because B lies
    // between. "---" splits into nothing and "-".
    const Case cases[] = {
        {{u"A--B", u"C", u"", u"C"}, u"A／B／C／", {u"A", u"B", u"C"}},
        {{u"A", u"B", u"A", u""}, u"A／B／A／", {u"A", u"B", u"A"}},
        {{u"", u"", u"", u"X"}, u"X／", {u"X"}},
        {{u"A,,B", u"---", u"", u""}, u"A／B／-／", {u"A", u"B", u"-"}},
        {{u"C", u"C", u"C", u"C"}, u"C／", {u"C"}},
    };
    for (const Case& c : cases) {
        WebBookData& data = WebData();
        data.Subject1 = c.subjects[0];
        data.Subject2 = c.subjects[1];
        data.Subject3 = c.subjects[2];
        data.Subject4 = c.subjects[3];
        EXPECT_EQ(U8(BuildSubjectList()), U8(c.list)) << U8(c.list);
        EXPECT_EQ(WebPages().LBkenmei, c.lines) << U8(c.list);
    }

    // No subjects: an empty text and the list left as it was.
    ResetWebFields();
    EXPECT_EQ(BuildSubjectList(), u"");
    // The single "C" is left over from the last table row, so changing that row changes this
    // expectation. It also shows that ResetWebFields does not touch LBkenmei.
    EXPECT_EQ(WebPages().LBkenmei, (std::vector<UnicodeString>{u"C"}));
}

TEST_F(WebParseTest, SummaryRepeatsContentsByLengthOrAnEarlyHead)
{
    // Twenty different characters, so the ten-character head used below can match at one position
    // only.
    const UnicodeString contents = u"0123456789ABCDEFGHIJ";
    struct Case {
        UnicodeString contents;
        UnicodeString summary;
        int expected;
    };
    // Equal length is enough at 200 units even though the texts differ. In the short rows the
    // position of the head decides: index 4 counts as a repeat, index 9 does not, although that
    // summary is 21 units against 20.
    const Case cases[] = {
        {u"", u"x", 0},
        {u"x", u"", 0},
        {UnicodeString(200, u'目'), UnicodeString(200, u'要'), 1},    // equal lengths
        {contents, u"abcd" + contents.substr(0, 10) + u"zz", 1},      // from its fifth character
        {contents, u"abcdefghi" + contents.substr(0, 10) + u"zz", 0}, // from its tenth
        {contents, contents.substr(0, 10) + u"!", 1},                 // from its first
        {contents, u"unrelated text", 0},
    };
    for (const Case& c : cases) {
        WebData().TableOfContents = c.contents;
        WebData().Summary = c.summary;
        EXPECT_EQ(SummaryRepeatsContents(), c.expected) << U8(c.summary);
    }
}

TEST_F(WebParseTest, ResetEmptiesEveryField)
{
    WebBookData& data = WebData();
    data.Title = u"t";
    data.AuthorReading4 = u"r";
    data.AltTitle = u"a";
    data.ClassNumber = u"913";
    ResetWebFields();
    // Compares the whole structure with a default-built one; a field proves something here only if
    // it was given a value first.
    EXPECT_EQ(WebData(), WebBookData{});
}

TEST_F(WebParseTest, SmallNdlHelpers)
{
    // The first comma becomes "，", the second "；", and later ones stay as they are. Spaces are
    // removed, as the next line shows.
    EXPECT_EQ(U8(NormalizeAuthorHeading(u"夏目,漱石,1867-1916,x")), "夏目，漱石；1867-1916,x");
    EXPECT_EQ(U8(NormalizeAuthorHeading(u"A B , C")), "AB，C");
    EXPECT_EQ(U8(NormalizeAuthorHeading(u"")), "");

    WebData().Title = u"before";
    // The separator is a colon with spaces around it. Without one the result is empty and Title
    // keeps its value; with one, the left part goes to Title and the right part is returned.
    EXPECT_EQ(U8(SplitNdlLabeledField(u"A:B")), "");
    EXPECT_EQ(U8(WebData().Title), "before");
    EXPECT_EQ(U8(SplitNdlLabeledField(u"本題 : 副題")), "副題");
    EXPECT_EQ(U8(WebData().Title), "本題");

    EXPECT_EQ(U8(ParseNdlResultEntry(u"T</a><spanstyle=font-weight:normal;>上</span></h3><p>P</span>Q</h3>")),
              "T　上／P／Q／");
}

TEST_F(WebParseTest, SmallNiiHelpers)
{
    // Splits at the first colon only, so "B:C" comes back whole. The flag chooses where the left
    // part goes: false for Title, true for TitleReading.
    EXPECT_EQ(U8(SplitAtColon(u"A:B:C", false)), "B:C");
    EXPECT_EQ(U8(WebData().Title), "A");
    EXPECT_EQ(U8(SplitAtColon(u"ヨミ:ヨミ2", true)), "ヨミ2");
    EXPECT_EQ(U8(WebData().TitleReading), "ヨミ");
    EXPECT_EQ(U8(SplitAtColon(u"no colon", false)), "");
    EXPECT_EQ(U8(WebData().Title), "A");

    WebData().Volume = u"v";
    // A space must precede the parenthesis, otherwise nothing is returned and Volume is untouched.
    // Text after the closing parenthesis is discarded, and a missing one means the value runs to
    // the end.
    EXPECT_EQ(U8(StripParenthesised(u"上(第1巻)")), "");
    EXPECT_EQ(U8(WebData().Volume), "v");
    EXPECT_EQ(U8(StripParenthesised(u"上 (第1巻) 残り")), "第1巻");
    EXPECT_EQ(U8(WebData().Volume), "上");
    EXPECT_EQ(U8(StripParenthesised(u"下 (閉じない")), "閉じない");
    EXPECT_EQ(U8(WebData().Volume), "下");
    // The field itself as the text: read before it is overwritten.
    WebData().Volume = u"中 (第2巻)";
    EXPECT_EQ(U8(StripParenthesised(WebData().Volume)), "第2巻");
    EXPECT_EQ(U8(WebData().Volume), "中");
}

// Record texts as the cleanup leaves them: labels behind a tag, values up to "<".
struct PageCase {
    const char* name;
    UnicodeString page;
    // Expected return of ParseNdlBookPage. A row can expect 0 and still have fields filled, so 0
    // does not mean nothing was read.
    int found;
    std::function<void(const WebBookData&)> check;
};

TEST_F(WebParseTest, NdlRecordRowsAsTheyStand)
{
    const PageCase cases[] = {
        {"three equal headings give the first only",
         u"<th>タイトル本<th>著者標目<ahref=http://a/1>夏目,漱石<th>著者標目<ahref=http://a/1>夏目,漱石"
         u"<th>著者標目<ahref=http://a/1>夏目,漱石<th>",
         1,
         [](const WebBookData& d) {
             EXPECT_EQ(U8(d.NdlTitle), "本");
             EXPECT_EQ(U8(d.NdlAuthor1), "夏目，漱石");
             EXPECT_EQ(U8(d.NdlAuthor2), "");
             EXPECT_EQ(U8(d.NdlAuthor3), "");
         }},
        {"headings over https are not headings", u"<th>著者標目<ahref=https://a/1>夏目<th>", 0,
         [](const WebBookData& d) { EXPECT_EQ(U8(d.NdlAuthor1), ""); }},
        {"plain author rows cut before their role",
         u"<th>著者<ahref=https://s/1>山田太郎著<th>著者<ahref=https://s/2>鈴木花子編<th>", 0,
         [](const WebBookData& d) {
             // A trailing 著 is cut off, while 編 stays part of the name.
             EXPECT_EQ(U8(d.NdlAuthor1), "山田太郎");
             EXPECT_EQ(U8(d.NdlAuthor2), "鈴木花子編");
         }},
        {"extent and size", u"<th>大きさ、容量等254p;20cm<th>", 0,
         [](const WebBookData& d) {
             EXPECT_EQ(U8(d.Pages), "254");
             EXPECT_EQ(U8(d.BookSize), "20cm");
         }},
        {"classification without a colon", u"<th>NDC（9版）E726x<th>", 0,
         [](const WebBookData& d) {
             // Three units are taken after the label, so "E726x" gives "E72".
             EXPECT_EQ(U8(d.ClassNumber), "E72");
             EXPECT_EQ(U8(d.NdcHeading), "");
             EXPECT_EQ(U8(d.NdcText), "");
         }},
        {"a subject of thirty units or more is no subject",
         u"<th>件名（キーワード）<ahref=https://s/1>" + UnicodeString(30, u'長') +
             u"<th>件名（キーワード）<ahref=https://s/2>短い<th>",
         0,
         [](const WebBookData& d) {
             // The rejected subject leaves its slot empty; the next one still goes to Subject2
             // instead of moving up.
             EXPECT_EQ(U8(d.Subject1), "");
             EXPECT_EQ(U8(d.Subject2), "短い");
         }},
        {"the year row replaces the date", u"<th>出版年月日等1927.7<th>出版年(W3CDTF)1927<th>", 0,
         [](const WebBookData& d) { EXPECT_EQ(U8(d.PublishDate), "1927"); }},
        {"price without a yen sign or a closing tag", u"<th>価格1200", 0,
         [](const WebBookData& d) { EXPECT_EQ(U8(d.Price), "1200"); }},
        {"an ISBN row at the very end", u"<th>ISBN", 0, [](const WebBookData& d) { EXPECT_EQ(U8(d.NdlIsbn), ""); }},
    };
    for (const PageCase& c : cases) {
        // Needed because several rows expect empty fields, which values from the row before would
        // spoil.
        ResetWebFields();
        WebPages().NdlDetailText = c.page;
        EXPECT_EQ(ParseNdlBookPage(), c.found) << c.name;
        // The expectations inside the check do not name their row, so the trace adds it to their
        // failure messages.
        SCOPED_TRACE(c.name);
        c.check(WebData());
    }
    WebPages().NdlDetailText.clear();
    EXPECT_EQ(ParseNdlBookPage(), -2);
}

TEST_F(WebParseTest, NdlLinkWithTheLargestItemNumberThatQualifies)
{
    const UnicodeString base = u"https://ndl.shelvix.example/books/R";
    // The number after "-I" decides. 9 is larger but belongs to a recording, 99999 sits in an
    // address with "/../", and "none" is no number. That leaves 5, 7 and 7, and the first 7 wins
    // the tie.
    WebPages().NdlListText = u"<ahref=" + base + u"1-I00005-00>A</div>" + u"<ahref=" + base +
                             u"2-I00009-00>B資料種別:録音</div>" + u"<ahref=" + base + u"3-I00007-00>C</div>" +
                             u"<ahref=" + base + u"4-I00007-00>D</div>" + u"<ahref=" + base +
                             u"5-I99999-00/../x>E</div>" + u"<ahref=" + base + u"6-Inone>F</div>";
    EXPECT_EQ(PickNdlDetailLink(), 7);
    EXPECT_EQ(U8(WebPages().Lndl1Url), U8(base + u"3-I00007-00"));
    // The identifier keeps its leading zeros as text, while the return value is the plain number.
    EXPECT_EQ(U8(WebPages().Lndl1Sid), "00007");

    WebPages().NdlListText = u"<p>nothing</p>";
    EXPECT_EQ(PickNdlDetailLink(), 0);
    // A list without links also clears the address chosen by the previous call.
    EXPECT_EQ(WebPages().Lndl1Url, u"");
    WebPages().NdlListText.clear();
    EXPECT_EQ(PickNdlDetailLink(), -2);
}

TEST_F(WebParseTest, CalilValueAfterTheFirstNdc)
{
    struct Case {
        UnicodeString page;
        int result;
        UnicodeString classNumber;
    };
    const Case cases[] = {
        {u"<th>NDC</th><td> 913.6 </td>", 1, u"913.6"},
        {u"<th>NDC</th><td>913.6\tx</td>", 1, u"913.6"},
        {u"<th>NDC</th><td> 913.612345678</td>", 1, u"913.612345"},       // cut to ten units
        {u"<script>NDC=1;var a=\"<b> xyz\"</script>", 1, u"xyz\"</scri"}, // whatever follows the first one
        {u"<th>NDC</th><td", -2, u"keep"},
        {u"NDC", -2, u"keep"},
        {u"<th>分類</th>", -1, u"keep"},
    };
    for (const Case& c : cases) {
        // The marker value shows whether the parser wrote to the field: both failures, -1 without
        // "NDC" and -2 with no value after it, must leave it alone.
        WebData().ClassNumber = u"keep";
        WebPages().CalilPageText = c.page;
        EXPECT_EQ(ParseCalilPage(), c.result) << U8(c.page);
        EXPECT_EQ(U8(WebData().ClassNumber), U8(c.classNumber)) << U8(c.page);
    }
}

TEST(WebKeys, OnlyPlainCharactersReachAnAddress)
{
    // Only ASCII digits and the check letter survive, with "x" raised to "X"; full-width digits
    // are dropped. JpNumberKey below keeps ASCII letters too, hence the x, y and z in its result.
    EXPECT_EQ(U8(IsbnKey(u"978-4-10-101001-4")), "9784101010014");
    EXPECT_EQ(U8(IsbnKey(u"4-00-310101-x")), "400310101X");
    EXPECT_EQ(U8(IsbnKey(u"978/../4?a=1&b#c")), "97841");
    EXPECT_EQ(U8(IsbnKey(u"９７８")), "");
    EXPECT_EQ(U8(JpNumberKey(u"JP2045/../1234?x=1&y#z")), "JP20451234x1yz");
    EXPECT_EQ(U8(JpNumberKey(u"番号")), "");
    // The dot is encoded as well, although URL rules would let it pass, and 蔵 becomes its three
    // UTF-8 bytes.
    EXPECT_EQ(U8(PercentEncode(u"aZ09-_~ /?&#.%蔵")), "aZ09-_~%20%2F%3F%26%23%2E%25%E8%94%B5");

    const UnicodeString ndl = u"https://ndl.shelvix.example/books/R";
    EXPECT_TRUE(IsNdlRecordLink(ndl + u"100000002-I000012345-00"));
    // The literals are wrapped in UnicodeString because a braced list in a range-for needs
    // elements of one type.
    for (const UnicodeString& bad :
         {ndl + u"1-I2-00/../../admin", ndl + u"1-I2-00?x=1", ndl + u"1-I2 00", ndl + u"1-I2\"00", ndl + u"1<x",
          ndl + u"1\u0001", ndl + u"1\u3000", UnicodeString(u"https://evil.example/books/R1-I2-00"),
          UnicodeString(u"http://ndl.shelvix.example/books/R1-I2-00")})
        EXPECT_FALSE(IsNdlRecordLink(bad)) << U8(bad);

    EXPECT_TRUE(IsNiiPersonPath(u"/creator/DA00000001.html"));
    // A path must start with exactly one slash and name something after it; "..", a colon, a
    // query, a fragment or a space each rule it out.
    for (UnicodeStringView bad :
         {u"creator/DA1.html", u"//evil.example/DA1.html", u"/creator/../admin.html", u"/creator/DA1.html?x",
          u"/creator/DA1#.html", u"/c:/x.html", u"http://evil.example/DA1.html", u"/", u"", u"/creator/DA 1.html"})
        EXPECT_FALSE(IsNiiPersonPath(bad)) << U8(bad);
}

} // namespace
