/*
 * Exercises TStringList and the splitting functions beside it with GoogleTest, covering parsing,
 * ordering, change notices and file encodings. Text goes in through a splitter, a setter or a
 * load, and the checks read it back as a vector of fields, as rebuilt text or as raw bytes on
 * disk. Parsing rules sit in tables of input and expected result. List state such as sorting,
 * delimiter and noted encoding is followed through sequences of calls, where later checks depend
 * on earlier steps. File tests create a TempTree first and prepare and inspect their files through
 * it.
 */
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace plat {
namespace {

using Fields = std::vector<UnicodeString>;

// Gives a narrow UTF-8 string that can be streamed into a failure message to name the case.
std::string Show(UnicodeStringView text)
{
    return ToUtf8(text);
}

TEST(StringListCommaText, SplitTable)
{
    struct Case {
        UnicodeString line;
        Fields fields;
    };
    // A run of blanks around a comma counts with it as one separator, so "1 ,, 5" has two commas
    // and three fields, the middle one empty. A comma as the very last character opens an empty
    // field, but the blank in "a, " takes that field away. The strings with U+0000 are built with
    // a length, since a bare literal would stop at the first one.
    const Case cases[] = {
        {u"1,5", {u"1", u"5"}},
        {u"1, 5", {u"1", u"5"}},
        {u"1 , 5", {u"1", u"5"}}, // blanks around a comma belong to it
        {u"1 ,, 5", {u"1", u"", u"5"}},
        {u",a", {u"", u"a"}},
        {u"a,", {u"a", u""}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u",,", {u"", u"", u""}},
        {u",", {u"", u""}},
        {u"a, ", {u"a"}}, // the comma is not the last character
        {u"   ", {}},
        {u"", {}},
        {u" \t ", {}},
        {u"  x", {u"x"}},
        {u"a b", {u"a", u"b"}},
        {u"a\tb", {u"a", u"b"}},
        {u"a\x01"
         u"b",
         {u"a", u"b"}}, // any control character separates
        {u"山田,\"東京 都\", 本", {u"山田", u"東京 都", u"本"}},
        {u"\"x\"\"y\"", {u"x\"y"}},
        {u"\"a,b\",c", {u"a,b", u"c"}},
        {u"\"\",x", {u"", u"x"}},
        {u"\"open to end", {u"open to end"}},             // an unclosed quote runs to the end
        {u"\"ab\"cd", {u"ab", u"cd"}},                    // text right after a closing quote is a new field
        {u"ab\"cd\"", {u"ab\"cd\""}},                     // a quote inside a field is ordinary
        {u"山田\u3000太郎,1", {u"山田\u3000太郎", u"1"}}, // U+3000 is never a separator
        {u"a\u3000,\u3000b", {u"a\u3000", u"\u3000b"}},
        {u"2019,1年生", {u"2019", u"1年生"}},
        {u"key,v1,v2\r\n", {u"key", u"v1", u"v2"}},
        {UnicodeString(u"a,b\0,c", 6), {u"a", u"b"}}, // a text ends at U+0000
        {UnicodeString(u"a,\0\0", 4), {u"a", u""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(c.line), c.fields) << Show(c.line);
}

TEST(StringListCommaText, OtherDelimiterAndStrict)
{
    // The last argument is the strict flag. Without it a blank still separates beside the given
    // delimiter, so "b c" becomes two fields.
    EXPECT_EQ(SplitDelimitedText(u"a;b c;'x;y'", u';', u'\'', false), (Fields{u"a", u"b", u"c", u"x;y"}));
    EXPECT_EQ(SplitDelimitedText(u"a,b", u';', u'"', false), (Fields{u"a,b"}));
    // In strict mode blanks no longer separate and stay in the field, while quotes still protect a
    // delimiter. Text of two blanks is therefore one field here, where the non-strict split finds
    // none.
    EXPECT_EQ(SplitDelimitedText(u" a b ;c;", u';', u'"', true), (Fields{u" a b ", u"c", u""}));
    EXPECT_EQ(SplitDelimitedText(u"\"q;r\";s", u';', u'"', true), (Fields{u"q;r", u"s"}));
    EXPECT_EQ(SplitDelimitedText(u"  ", u';', u'"', true), (Fields{u"  "}));
}

TEST(StringListCommaText, Getter)
{
    struct Case {
        Fields fields;
        UnicodeString text;
    };
    // A field holding a blank, tab, comma or quote is written in quotes, with inner quotes
    // doubled. A single empty field needs a pair of quotes because empty text reads back as no
    // fields; two empty fields are already told apart by their comma.
    const Case cases[] = {
        {{}, u""},
        {{u""}, u"\"\""},
        {{u"", u""}, u","},
        {{u"a", u"", u"b"}, u"a,,b"},
        {{u"1", u"山田"}, u"1,山田"},
        {{u"a b"}, u"\"a b\""},
        {{u"a,b"}, u"\"a,b\""},
        {{u"x\"y"}, u"\"x\"\"y\""},
        {{u"tab\there"}, u"\"tab\there\""},
        {{u"全角\u3000空白"}, u"全角\u3000空白"},
        {{u"ab\"", u"c"}, u"\"ab\"\"\",c"},
    };
    for (const auto& c : cases) {
        TStringList list;
        for (const auto& f : c.fields)
            list.Add(f);
        EXPECT_EQ(list.CommaText(), c.text) << Show(c.text);
        // What the getter writes reads back as the same fields.
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(back.Lines(), c.fields) << Show(c.text);
    }
}

TEST(StringListCommaText, DelimitedTextUsesListSettings)
{
    TStringList list;
    list.SetDelimiter(u'|');
    list.SetQuoteChar(u'\'');
    // The blank after the closing quote splits off d, and the final '|' opens the empty fourth
    // field.
    list.SetDelimitedText(u"a|'b|c' d|");
    EXPECT_EQ(list.Lines(), (Fields{u"a", u"b|c", u"d", u""}));
    EXPECT_EQ(list.DelimitedText(), u"a|'b|c'|d|");
    // Comma text keeps its own rule whatever the list is set to.
    list.SetStrictDelimiter(true);
    // Strict mode would keep "x y" whole in delimited text, yet comma text splits it, and the
    // list's own delimiter is still '|' afterwards.
    list.SetCommaText(u"x y,z");
    EXPECT_EQ(list.Lines(), (Fields{u"x", u"y", u"z"}));
    EXPECT_EQ(list.CommaText(), u"x,y,z");
    EXPECT_EQ(list.Delimiter(), u'|');
    list.Clear();
    list.Add(u"p q");
    list.Add(u"r|s");
    // Strict mode is still on, so "p q" goes out bare; "r|s" holds the delimiter and gets the
    // list's quote character.
    EXPECT_EQ(list.DelimitedText(), u"p q|'r|s'");
}

TEST(StringListText, GetterAndSetter)
{
    TStringList list;
    EXPECT_EQ(list.Text(), u"");
    list.Add(u"a");
    list.Add(u"");
    list.Add(u"山");
    // CR LF follows the last line and the empty one too, which keeps an empty list distinct from a
    // list of one empty line.
    EXPECT_EQ(list.Text(), u"a\r\n\r\n山\r\n");

    struct Case {
        UnicodeString text;
        Fields lines;
    };
    // CR LF is one break, a lone CR or LF is one each. A break at the very end opens no further
    // line, unlike a trailing comma in comma text.
    const Case cases[] = {
        {u"a\r\nb\r\n", {u"a", u"b"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\nb\n", {u"a", u"b"}},
        {u"a\rb\r", {u"a", u"b"}},
        {u"a\r\n\r\nb", {u"a", u"", u"b"}},
        {u"a\n\r\nb", {u"a", u"", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}}, // LF then a lone CR: two breaks
        {u"\r\n", {u""}},
        {u"", {}},
        {u" x \r\n", {u" x "}}, // lines are kept as they stand
        {UnicodeString(u"a\r\nb\0\0\0", 7), {u"a", u"b"}},
    };
    for (const auto& c : cases) {
        list.SetText(c.text);
        EXPECT_EQ(list.Lines(), c.lines) << Show(c.text);
    }
}

TEST(StringListText, NulEndsTheTextAndIsNoted)
{
    // A torn write on a share leaves a block of NULs inside a file: the lines
    // past it are gone, and the list says so.
    testing::TempTree tree;
    // The 14 bytes are two lines of five and four NULs; without the count the string would end
    // before the first NUL.
    tree.Write(u"\\SHELVXGYO\\SXI\\torn.txt", std::string("1,a\r\n2,b\r\n\0\0\0\0", 14) + "3,c\r\n4,d\r\n");
    TStringList list;
    ASSERT_EQ(list.LoadFromFile(u"\\SHELVXGYO\\SXI\\torn.txt"), 0);
    EXPECT_EQ(list.Lines(), (Fields{u"1,a", u"2,b"}));
    EXPECT_TRUE(list.CutAtNul());
    TStringList copy;
    copy.Assign(list);
    EXPECT_TRUE(copy.CutAtNul());

    // The note describes the latest text: a SetText without a NUL clears it, and one trailing NUL
    // sets it even though no line is lost.
    list.SetText(u"1,a\r\n2,b\r\n");
    EXPECT_FALSE(list.CutAtNul());
    list.SetText(UnicodeString(u"1,a\0", 4));
    EXPECT_TRUE(list.CutAtNul());
}

TEST(StringListEdit, AddInsertDeleteExchange)
{
    TStringList list;
    EXPECT_EQ(list.Add(u"b"), 0);
    EXPECT_EQ(list.Add(u"c"), 1);
    list.Insert(0, u"a");
    // The list holds three lines here, so index 3 equals the count and Insert appends.
    list.Insert(3, u"d");
    EXPECT_EQ(list.Lines(), (Fields{u"a", u"b", u"c", u"d"}));
    // The order goes from a b c d to d b c a, then d c a, and ends as z c a.
    list.Exchange(0, 3);
    list.Delete(1);
    list.SetStrings(0, u"z");
    EXPECT_EQ(list.Lines(), (Fields{u"z", u"c", u"a"}));
    EXPECT_EQ(list[1], u"c");
    // Lookup ignores case in an unsorted list as well.
    EXPECT_EQ(list.IndexOf(u"A"), 2);
    EXPECT_EQ(list.IndexOf(u"x"), -1);

    EXPECT_THROW(list.Strings(3), std::out_of_range);
    EXPECT_THROW(list.Strings(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(3), std::out_of_range);
    // Insert accepts the count itself as an index, so with three lines the first refused position
    // is 4, not 3.
    EXPECT_THROW(list.Insert(4, u"x"), std::out_of_range);
    EXPECT_THROW(list.SetStrings(5, u"x"), std::out_of_range);
    EXPECT_THROW(list.Exchange(0, 9), std::out_of_range);
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringListSort, SortedListKeepsCompareTextOrder)
{
    TStringList list;
    list.SetSorted(true);
    // The place of '_' shows which way case is folded: 0x5F lies above 'C' (0x43) but below 'c'
    // (0x63), so folding to lower case would move it before the letters.
    for (const UnicodeString s : {u"b", u"_x", u"A", u"c", u"a", u"B", u"あ", u"10", u"9"})
        list.Add(s);
    // Case-insensitive ASCII; equal keys stay in the order added; '_' after letters.
    EXPECT_EQ(list.Lines(), (Fields{u"10", u"9", u"A", u"a", u"b", u"B", u"c", u"_x", u"あ"}));
    // Add returns the index where the entry landed. "ab" goes to 4, behind 10, 9, A and a; the
    // next "a" takes 4 and pushes "ab" to 5 and "b" to 6, as the lookups below expect.
    EXPECT_EQ(list.Add(u"ab"), 4);
    EXPECT_EQ(list.Add(u"a"), 4);     // duplicates accepted, after the equal ones
    EXPECT_EQ(list.IndexOf(u"B"), 6); // first of the equal entries
    EXPECT_EQ(list.IndexOf(u"AB"), 5);
    EXPECT_EQ(list.IndexOf(u"d"), -1);
    // A position or value set by index could break the order, so a sorted list refuses both calls.
    EXPECT_THROW(list.Insert(0, u"z"), std::logic_error);
    EXPECT_THROW(list.SetStrings(0, u"z"), std::logic_error);

    // Replacing the whole content of a sorted list sorts the new lines too.
    list.SetCommaText(u"y,X,w");
    EXPECT_EQ(list.Lines(), (Fields{u"w", u"X", u"y"}));
    list.SetText(u"q\r\nP\r\n");
    EXPECT_EQ(list.Lines(), (Fields{u"P", u"q"}));
}

TEST(StringListSort, SortAndCustomSort)
{
    TStringList list;
    list.SetCommaText(u"b,C,a,B");
    // Sort orders the lines once and leaves the sorted setting off. b stays before B because equal
    // keys keep their former order.
    list.Sort();
    EXPECT_EQ(list.Lines(), (Fields{u"a", u"b", u"B", u"C"}));
    EXPECT_FALSE(list.Sorted());
    // The function tells whether x goes before y, so '>' sorts downwards; it is case-sensitive,
    // and lower-case letters have the higher codes.
    list.CustomSort([](const UnicodeString& x, const UnicodeString& y) { return x > y; });
    EXPECT_EQ(list.Lines(), (Fields{u"b", u"a", u"C", u"B"}));
    list.SetSorted(true);
    EXPECT_EQ(list.Lines(), (Fields{u"a", u"b", u"B", u"C"}));
    // A sorted list keeps its order.
    list.CustomSort([](const UnicodeString& x, const UnicodeString& y) { return x > y; });
    EXPECT_EQ(list.Lines(), (Fields{u"a", u"b", u"B", u"C"}));
    list.SetSorted(false);
    // With sorting off again, Add appends at index 4 and does not look for the equal a.
    list.Add(u"A");
    EXPECT_EQ(list.Strings(4), u"A");
}

TEST(StringListNames, NameValuePairs)
{
    TStringList list;
    list.SetText(u"Key=v1\r\nnoequals\r\nother=a=b\r\nkey=second\r\n=empty\r\n");
    // The name ends at the first '=', so "other=a=b" keeps the second one in its value. A line
    // without '=' has an empty name, yet Values(u"") passes over it and finds "=empty". For a
    // repeated name the first line wins.
    EXPECT_EQ(list.Names(0), u"Key");
    EXPECT_EQ(list.Names(1), u"");
    EXPECT_EQ(list.Names(2), u"other");
    EXPECT_EQ(list.Values(u"KEY"), u"v1");
    EXPECT_EQ(list.Values(u"other"), u"a=b");
    EXPECT_EQ(list.Values(u""), u"empty");
    EXPECT_EQ(list.Values(u"missing"), u"");
    EXPECT_THROW(list.Names(9), std::out_of_range);
}

TEST(StringListCopy, AssignAndAddStrings)
{
    TStringList source;
    source.SetCommaText(u"b,a");
    source.SetSorted(true);
    int targetChanges = 0;
    TStringList target;
    target.OnChange = [&] { ++targetChanges; };
    target.Add(u"old");
    // Lines and the sorted setting are copied, and the target's handler fires once for it: Add and
    // this assignment make two.
    target = source;
    EXPECT_EQ(target.Lines(), (Fields{u"a", u"b"}));
    EXPECT_TRUE(target.Sorted());
    EXPECT_TRUE(static_cast<bool>(target.OnChange)); // the handler stays with the target
    EXPECT_EQ(targetChanges, 2);

    TStringList more;
    more.SetCommaText(u"c,A");
    target.AddStrings(more);
    EXPECT_EQ(target.Lines(), (Fields{u"a", u"A", u"b", u"c"}));
    EXPECT_EQ(targetChanges, 3); // one notice for the whole batch
    target.SetSorted(false);
    // Adding a list to itself must stop at the four lines it began with; a loop checking the
    // growing count would not end.
    target.AddStrings(target);
    EXPECT_EQ(target.Count(), 8);
}

TEST(StringListChange, OnChangeAfterEachChangeNotDuringUpdate)
{
    TStringList list;
    int changes = 0;
    std::vector<int> seenCounts;
    // The handler reads the list while it is being called, so the counts 1, 2 and 3 also show one
    // notice per call, however many lines it replaces.
    list.OnChange = [&] {
        ++changes;
        seenCounts.push_back(list.Count());
    };
    list.Add(u"a");
    list.SetText(u"x\r\ny\r\n");
    list.SetCommaText(u"1,2,3");
    EXPECT_EQ(seenCounts, (std::vector<int>{1, 2, 3})); // fired after the change

    changes = 0;
    // Updates nest: the inner EndUpdate stays silent, and the outer one sends a single notice for
    // all three edits.
    list.BeginUpdate();
    list.Add(u"4");
    list.Delete(0);
    list.BeginUpdate();
    list.Exchange(0, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(StringListFile, Cp932SaveAndLoad)
{
    testing::TempTree tree;
    TStringList list;
    list.Add(u"1,山田～");
    list.Add(u"2,\\x\U0001F4DA");
    ASSERT_EQ(list.SaveToFile(u"\\SHELVXGYO\\SXI\\list.txt"), 0);
    // U+1F4DA has no CP932 code and becomes one '?', although it takes two UTF-16 units.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\list.txt"), "1,\x8E\x52\x93\x63\x81\x60\r\n2,\\x?\r\n");

    tree.Write(u"\\SHELVXGYO\\SXI\\lf.txt", "a,\x87\x40\nb\r\n\nc");
    TStringList loaded;
    ASSERT_EQ(loaded.LoadFromFile(u"\\SHELVXGYO\\SXI\\lf.txt"), 0);
    EXPECT_EQ(loaded.Lines(), (Fields{u"a,①", u"b", u"", u"c"}));
}

TEST(StringListFile, Utf16LeAndUtf8)
{
    testing::TempTree tree;
    TStringList list;
    list.Add(u"A山");
    // A save with a named encoding writes no byte-order mark: the eight bytes are A, 山, CR and LF,
    // low byte first.
    ASSERT_EQ(list.SaveToFile(u"\\SHELVXGYO\\SXI\\w.txt", TextEncoding::Utf16Le), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\w.txt"), std::string("\x41\x00\x71\x5C\x0D\x00\x0A\x00", 8));

    // A mark found on loading is dropped and does not become part of the first line.
    tree.Write(u"\\SHELVXGYO\\SXI\\bom.txt", std::string("\xFF\xFE\x41\x00\x0A\x00\x42\x00", 8));
    TStringList loaded;
    ASSERT_EQ(loaded.LoadFromFile(u"\\SHELVXGYO\\SXI\\bom.txt", TextEncoding::Utf16Le), 0);
    EXPECT_EQ(loaded.Lines(), (Fields{u"A", u"B"}));

    tree.Write(u"\\SHELVXGYO\\SXI\\u8.txt", "\xEF\xBB\xBFx\r\n\xE5\xB1\xB1\r\n");
    ASSERT_EQ(loaded.LoadFromFile(u"\\SHELVXGYO\\SXI\\u8.txt", TextEncoding::Utf8), 0);
    EXPECT_EQ(loaded.Lines(), (Fields{u"x", u"山"}));
    ASSERT_EQ(loaded.SaveToFile(u"\\SHELVXGYO\\SXI\\u8out.txt", TextEncoding::Utf8), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\u8out.txt"), "x\r\n\xE5\xB1\xB1\r\n");
}

TEST(StringListFile, FailuresReportErrnoAndKeepTheList)
{
    testing::TempTree tree;
    TStringList list;
    list.Add(u"keep");
    EXPECT_EQ(list.LoadFromFile(u"\\SHELVXGYO\\SXI\\missing.txt"), ENOENT);
    EXPECT_EQ(list.Lines(), (Fields{u"keep"}));

    tree.Write(u"\\SHELVXGYO\\SXI\\old.txt", "old\r\n");
    // The injected error comes back as the result of the save, and the earlier content must
    // survive it whole.
    InjectWriteFault(1, EIO);
    EXPECT_EQ(list.SaveToFile(u"\\SHELVXGYO\\SXI\\old.txt"), EIO);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\old.txt"), "old\r\n");
}

// User files: read by their byte-order mark and written back as they were read.
TEST(StringListFile, UserFileKeepsTheEncodingItWasReadIn)
{
    struct Case {
        const char* what;
        std::string bytes; // as written by SaveToFileAsRead: CR LF after every line
        Fields lines;
        TextEncoding encoding;
        bool bom;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x00"
    // joined to "1" would be read as one character. The UTF-16 cases count 14 bytes, a two-byte
    // mark and six two-byte units.
    const Case cases[] = {
        {"UTF-8 with mark",
         "\xEF\xBB\xBF"
         "81,\xE5\xB1\xB1\r\n7,\xF0\x9F\x93\x9A\r\n",
         {u"81,山", u"7,\U0001F4DA"},
         TextEncoding::Utf8,
         true},
        {"UTF-16LE with mark",
         std::string("\xFF\xFE"
                     "8\x00"
                     "1\x00,\x00\x71\x5C\r\x00\n\x00",
                     14),
         {u"81,山"},
         TextEncoding::Utf16Le,
         true},
        {"UTF-16BE with mark",
         std::string("\xFE\xFF"
                     "\x00"
                     "8\x00"
                     "1\x00,\x5C\x71\x00\r\x00\n",
                     14),
         {u"81,山"},
         TextEncoding::Utf16Be,
         true},
        {"CP932", "81,\x8E\x52\r\n", {u"81,山"}, TextEncoding::Cp932, false},
        {"a mark and nothing else", "\xEF\xBB\xBF", {}, TextEncoding::Utf8, true},
    };
    for (const Case& c : cases) {
        // A new tree and list for each case keep an encoding noted earlier from carrying over.
        testing::TempTree tree;
        tree.Write(u"\\SHELVXGYO\\KASIDASI\\S25\\2025000001", c.bytes);
        TStringList list;
        // No encoding is named, so the mark decides, and a file without one is read as CP932.
        ASSERT_EQ(list.LoadFromFile(u"\\SHELVXGYO\\KASIDASI\\S25\\2025000001"), 0) << c.what;
        EXPECT_EQ(list.Lines(), c.lines) << c.what;
        EXPECT_EQ(list.Encoding(), c.encoding) << c.what;
        EXPECT_EQ(list.WriteBom(), c.bom) << c.what;
        ASSERT_EQ(list.SaveToFileAsRead(u"\\SHELVXGYO\\KASIDASI\\S25\\2025000001"), 0) << c.what;
        EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIDASI\\S25\\2025000001"), c.bytes) << c.what;
    }
}

TEST(StringListFile, MarkedFileEditedAndWrittenBack)
{
    testing::TempTree tree;
    // LF and CR line ends are read too; the write ends every line with CR LF.
    tree.Write(u"\\SHELVXGYO\\SXI\\u.txt", "\xEF\xBB\xBF"
                                           "0,1\n81,acc\r4,\xE2\x91\xA0");
    TStringList list;
    ASSERT_EQ(list.LoadFromFile(u"\\SHELVXGYO\\SXI\\u.txt"), 0);
    ASSERT_EQ(list.Lines(), (Fields{u"0,1", u"81,acc", u"4,①"}));
    // Removes the 81 line; the last line had no line end when read but gets one on writing.
    list.Delete(1);
    ASSERT_EQ(list.SaveToFileAsRead(u"\\SHELVXGYO\\SXI\\u.txt"), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\u.txt"), "\xEF\xBB\xBF"
                                                     "0,1\r\n4,\xE2\x91\xA0\r\n");

    // The plain save stays the CP932 of settings files, whatever was read.
    ASSERT_EQ(list.SaveToFile(u"\\SHELVXGYO\\SXI\\plain.txt"), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\plain.txt"), "0,1\r\n4,\x87\x40\r\n");

    // A copy writes as the original would; a failed load keeps what the list knew.
    TStringList copy;
    // The copy is taken after the plain save, so the checks also show that SaveToFile left the
    // noted encoding alone.
    copy.Assign(list);
    EXPECT_EQ(copy.Encoding(), TextEncoding::Utf8);
    EXPECT_TRUE(copy.WriteBom());
    EXPECT_EQ(copy.LoadFromFile(u"\\SHELVXGYO\\SXI\\missing.txt"), ENOENT);
    EXPECT_EQ(copy.Encoding(), TextEncoding::Utf8);
    EXPECT_TRUE(copy.WriteBom());
    EXPECT_EQ(copy.Lines(), (Fields{u"0,1", u"4,①"}));
}

TEST(StringListFile, GivenEncodingNotesWhetherTheMarkWasThere)
{
    testing::TempTree tree;
    TStringList list;
    tree.Write(u"\\SHELVXGYO\\SXI\\rec.txt", std::string("A\x00\r\x00\n\x00", 6));
    // Naming the encoding does not imply a mark: this file has none, so WriteBom stays false and
    // the file is written back without one.
    ASSERT_EQ(list.LoadFromFile(u"\\SHELVXGYO\\SXI\\rec.txt", TextEncoding::Utf16Le), 0);
    EXPECT_EQ(list.Encoding(), TextEncoding::Utf16Le);
    EXPECT_FALSE(list.WriteBom());
    ASSERT_EQ(list.SaveToFileAsRead(u"\\SHELVXGYO\\SXI\\rec.txt"), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\rec.txt"), std::string("A\x00\r\x00\n\x00", 6));

    tree.Write(u"\\SHELVXGYO\\SXI\\be.txt", std::string("\xFE\xFF\x00"
                                                        "B",
                                                        4));
    ASSERT_EQ(list.LoadFromFile(u"\\SHELVXGYO\\SXI\\be.txt", TextEncoding::Utf16Be), 0);
    EXPECT_EQ(list.Lines(), (Fields{u"B"}));
    EXPECT_TRUE(list.WriteBom());

    // CP932 carries no mark, so none is written for it.
    list.SetEncoding(TextEncoding::Cp932, true);
    EXPECT_FALSE(list.WriteBom());
}

} // namespace
} // namespace plat
