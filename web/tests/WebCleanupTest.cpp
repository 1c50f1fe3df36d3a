/*
 * Checks the scanning and cleanup rules on small texts with known results, and compares the
 * removal helpers with slow, literal versions of the same rules. RemoveFirstRepeatedly and
 * AlternateRemoval are those references: they search from the start after each removal, so they
 * show what a faster method has to give when one removal forms the next match. The last test runs
 * the cleanup on a very long page.
 */
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/RecordTextHelpers.h"
#include "web/WebCleanup.h"
#include "web/WebScan.h"
#include "platform/UnicodeString.h"

namespace {

using namespace sx::web;

// Both sides are compared as UTF-8, so that the expected text can be a plain literal and a
// mismatch is printed as readable text.
std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

TEST(WebScan, PositionsCountFromOneAndNeverReadPastTheEnd)
{
    // Six units with "<" at 3 and 6, so 7 is the first position past the end.
    const UnicodeString text = u"ab<cd<";
    EXPECT_EQ(Find(text, u"<"), 3);
    EXPECT_EQ(Find(text, u"<", 4), 6);
    EXPECT_EQ(Find(text, u"<", 7), 0);
    EXPECT_EQ(Find(text, u"x"), 0);
    EXPECT_EQ(Find(text, u""), 0);
    EXPECT_EQ(Find(u"", u"<"), 0);

    EXPECT_EQ(U8(Window(text, 3, 2)), "<c");
    EXPECT_EQ(U8(Window(text, 5, 100)), "d<"); // shorter at the end
    EXPECT_EQ(U8(Window(text, 7, 5)), "");     // just past the end
    EXPECT_EQ(U8(Window(text, 1000, 5)), "");
    EXPECT_EQ(U8(Window(text, 0, 2)), "ab"); // below 1 counts as 1
    EXPECT_EQ(U8(Window(text, 2, 0)), "");

    EXPECT_EQ(U8(UpTo(text, u"<")), "ab");
    EXPECT_EQ(U8(UpTo(text, u"x")), "ab<cd<"); // the whole text without one
    EXPECT_TRUE(Holds(text, u"cd"));
    EXPECT_FALSE(Holds(text, u""));
}

TEST(WebScan, AMarkedMatchLetsTheNextFindReachTheFollowingOne)
{
    // The marker stands at 1 and, as ">著者<一" takes five units, again at 6. Marking replaces a unit
    // without changing the length, so positions found earlier stay valid.
    UnicodeString page = u">著者<一>著者<二";
    int p = Find(page, u">著者<");
    ASSERT_EQ(p, 1);
    MarkUsed(page, p);
    EXPECT_EQ(U8(page), "_著者<一>著者<二");
    EXPECT_EQ(Find(page, u">著者<"), 6);
    MarkUsed(page, 6);
    EXPECT_EQ(Find(page, u">著者<"), 0);
    MarkUsed(page, 0); // out of range: nothing
    MarkUsed(page, 100);
    EXPECT_EQ(U8(page), "_著者<一_著者<二");
}

// One row of the table: a cleanup step, its input and the text it has to give. The name is printed
// when the row fails.
struct CleanCase {
    const char* name;
    std::function<UnicodeString(UnicodeStringView)> step;
    UnicodeString input;
    UnicodeString expected;
};

TEST(WebCleanup, StepsTurnTextsAsTheMarkersExpect)
{
    // The lambdas give all steps the same one-argument form and fix keepBlanks, so that one table
    // can hold them.
    auto strip = [](UnicodeStringView t) { return StripHtmlTags(t); };
    auto collapse = [](UnicodeStringView t) { return CollapseWhitespace(t, false); };
    auto keep = [](UnicodeStringView t) { return CollapseWhitespace(t, true); };
    auto list = [](UnicodeStringView t) { return CleanListMarkup(t); };
    auto apostrophe = [](UnicodeStringView t) { return RemoveApostropheEntity(t); };
    // Tags are matched as whole literals: "<th class="l">" is not "<th>" and stays, while its
    // "</th>" goes. The full-width signs are written as escapes because they are easily confused
    // with the ASCII ones.
    const CleanCase cases[] = {
        {"comma blank and blanks", collapse, u"A, B C", u"A\u3000BC"},
        {"blanks kept", keep, u"A, B C", u"A\u3000B\u3000C"},
        {"anchor loses blank and quotes", collapse, u"<a href=\"x.html\">T</a>", u"<ahref=x.html>T</a>"},
        {"control characters and apostrophes", collapse, u"a\r\nb\tc\fd'e\"f", u"abcdef"},
        {"empty", collapse, u"", u""},
        {"ampersand entity kept, encoded tag", strip, u"&amp;&lt;b&gt;", u"&amp;\uFF1Cb\uFF1E"},
        {"capital anchor only with its blank", strip, u"x </A>y</A>z<A>", u"xy</A>z<A>"},
        {"plain tags go, tags with attributes stay", strip,
         u"<tr><th class=\"l\">L</th><td>V</td></tr><br /><h2>H</h2>", u"<th class=\"l\">LVH"},
        {"entities", strip, u"a&nbsp;b&rsquo;c&#38;d", u"abcd"},
        {"a strong formed by a removal goes too", strip, u"<str<strong>ong>x</strong>", u"x"},
        {"a closing tag formed by an opening one's removal", strip, u"</<span>span>x", u"x"},
        {"paragraphs", strip, u"<p>a</p><p>b</p>", u"ab"},
        {"span with the st class after the collapse", strip, u"<spanclass=st>hit", u"hit"},
        {"list of two", list, u"<ul><li>A</li><li>B</li></ul>", u"<ul>\uFF0FA\uFF0FB</ul>"},
        {"closing item alone", list, u"a</li>b", u"ab"},
        {"list entities", list, u"&lt;x&gt;<strong>y</strong>&#034;", u"\uFF1Cx\uFF1Ey;"},
        {"apostrophe entity keeps its semicolon", apostrophe, u"It&#039;s", u"It;s"},
    };
    for (const CleanCase& c : cases)
        EXPECT_EQ(U8(c.step(c.input)), U8(c.expected)) << c.name;
}

// "Remove the first occurrence and search again from the start", literally.
UnicodeString RemoveFirstRepeatedly(UnicodeString text, UnicodeStringView part)
{
    // For "aabab" and "ab" the match at index 1 goes first and leaves "aab", the next leaves "a".
    // An empty part would be found for ever, so callers must not pass one.
    for (std::size_t at; (at = text.find(part)) != UnicodeString::npos;)
        text.erase(at, part.size());
    return text;
}

// The alternating rule of the tag pairs, literally.
UnicodeString AlternateRemoval(UnicodeString text, UnicodeStringView a, UnicodeStringView b)
{
    for (;;) {
        bool removed = false;
        // Each round takes out at most one a and then one b, the b being searched in the text that
        // the first removal left. A round that removes neither ends the loop.
        for (UnicodeStringView part : {a, b}) {
            const std::size_t at = text.find(part);
            if (at != UnicodeString::npos) {
                text.erase(at, part.size());
                removed = true;
            }
        }
        if (!removed)
            return text;
    }
}

TEST(WebCleanup, OnePassRemovalGivesWhatRepeatedFirstRemovalGives)
{
    struct Case {
        UnicodeString text;
        UnicodeString part;
    };
    const Case cases[] = {
        {u"ababa", u"aba"},                             // overlapping occurrences: the first wins
        {u"aabab", u"ab"},          {u"aaabbb", u"ab"}, // each removal forms the next
        {u"<t<td>d><td>", u"<td>"}, {u"xyz", u"q"},     {u"", u"a"}, {u"abcabc", u"abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(sx::RemoveAllOccurrences(c.text, c.part)), U8(RemoveFirstRepeatedly(c.text, c.part)))
            << U8(c.text);
    }
    // Matches are taken from the left: of the three hyphens the first two become "," and the third
    // stays.
    EXPECT_EQ(U8(sx::ReplaceAllOccurrences(u"a--b---c", u"--", u",")), "a,b,-c");
    EXPECT_EQ(U8(sx::ReplaceAllOccurrences(u"aab", u"ab", u"b")), "b");   // a replacement that forms the part again
    EXPECT_EQ(U8(sx::ReplaceAllOccurrences(u"aXb", u"X", u"XX")), "aXb"); // would never end: refused

    // Texts in which removing one tag forms another. In the first, round one turns
    // "<str<strong>ong>" into "<strong>" and "</str</strong>ong>" into "</strong>", and round two
    // removes both, leaving "a".
    const UnicodeString pairs[] = {
        u"<str<strong>ong>a</str</strong>ong>",
        u"</<strong>strong><<strong>/strong>",
        u"<span></span>x<span>",
        u"<</p>p>y</<p>p>",
        u"plain",
    };
    // The references run in the order StripHtmlTags uses, with "</p>" before "<p>". The texts hold
    // no other markup, so its remaining steps find nothing to change.
    for (const UnicodeString& text : pairs) {
        EXPECT_EQ(U8(StripHtmlTags(text)),
                  U8(AlternateRemoval(
                      AlternateRemoval(AlternateRemoval(text, u"<strong>", u"</strong>"), u"<span>", u"</span>"),
                      u"</p>", u"<p>")))
            << U8(text);
    }
}

TEST(WebCleanup, AHostilePageFullOfTagsIsCleanedWhole)
{
    UnicodeString page;
    // Makes 1,600,000 units of tags. Erasing them one by one from the front would move the rest
    // each time, about 3.2e11 units in all, so a method of that kind would show here as a very
    // slow test.
    for (int i = 0; i < 400000; ++i)
        page += u"<td>";
    page += u"end";
    EXPECT_EQ(U8(StripHtmlTags(page)), "end");
    EXPECT_EQ(U8(sx::RemoveAllOccurrences(page, u"<td>")), "end");
}

} // namespace
