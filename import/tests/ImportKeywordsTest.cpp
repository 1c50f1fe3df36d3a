/*
 * Follows an import's keywords from record text to index file. The free functions come first:
 * dictionary loading, the cutting of text into runs, and the splitting of subject chains. The
 * fixture then drives one ImportKeywords object in the order a run needs: build the words of a
 * record, merge the dictionary words, write them to the index. That object is used for several
 * records in a row, so the tests also check that nothing of one record reaches the next.
 */
#include "import/ImportKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/KeywordIndex.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/StringList.h"

namespace {

using sx::inport::ImportKeywords;
using Words = std::vector<UnicodeString>;

// The index files hold CP932 bytes, so expected content written as UTF-16 literals has to be
// converted before it is compared.
std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

// Runs one text through the import's segmentation rules. The deletion words act in the second
// step, on text that has already been added.
Words Segmented(UnicodeStringView part, const Words& deletion = {})
{
    sx::RecordKeywords build(sx::KeywordRules::Import());
    build.AddText(part);
    build.ProcessKeywordTexts(deletion);
    return build.Keywords();
}

TEST(ImportDictionaries, LongestWordOfAPrefixFamilyStaysAndAllWordsAreTakenInDescendingOrder)
{
    const sx::DictionaryRules import = sx::DictionaryRules::Import();
    plat::TStringList family;
    family.Add(u"としょ,としょかん");
    // としょ is the beginning of としょかん, so only the longer word is kept.
    EXPECT_EQ(sx::DictionaryWordsFromLines(family, import), (Words{u"としょかん"}));

    plat::TStringList three;
    three.Add(u"a,b");
    three.Add(u"c");
    EXPECT_EQ(sx::DictionaryWordsFromLines(three, import), (Words{u"c", u"b", u"a"}));
    // The cataloguing loader keeps its own rule.
    EXPECT_EQ(sx::DictionaryWordsFromLines(three), (Words{u"c"}));
}

TEST(ImportSegmentation, PartsGiveNumbersKanjiAndKatakanaRuns)
{
    // A number takes the kanji after it, and that kanji may also open a run of its own: 1億兆 gives
    // 1億 and 億兆. A kanji run keeps one hiragana at its end, as in 図書館の. Katakana is cut after five
    // characters, so コンピューター gives コンピュー and ター, while a single ガ gives nothing.
    const struct {
        const char16_t* part;
        Words keywords;
    } cases[] = {
        {u"第3章", {u"3章"}},
        {u"12月と3月", {u"12月", u"3月"}},
        {u"3人", {}},
        {u"1億兆", {u"1億", u"億兆"}},
        {u"1冊", {}},
        {u"図書館の本", {u"図書館の"}},
        {u"本を読む", {u"本を"}},
        {u"テレビ", {u"テレビ"}},
        {u"コンピューター", {u"コンピュー", u"ター"}},
        {u"ガ", {}},
        {u"ガ島の本", {}},
        {u"※注意書き", {u"※注意書き"}}, // symbols count as kanji here
    };
    for (const auto& c : cases)
        EXPECT_EQ(Segmented(c.part), c.keywords) << plat::ToUtf8(c.part);
}

TEST(ImportSegmentation, DeletionWordLeavesAMarkThatEndsTheRun)
{
    // Without the deletion word the same text gives 図書館の, as in the table above.
    EXPECT_EQ(Segmented(u"図書館の本", {u"の"}), (Words{u"図書館"}));
}

TEST(ImportSubjects, ChainsAndTails)
{
    std::array<UnicodeString, sx::inport::kSubjectParts> parts;
    UnicodeString rest;
    EXPECT_EQ(sx::inport::SplitSubjectChain(u"日本 -- 歴史 -- 江戸時代", parts, rest), 3);
    EXPECT_EQ(parts[0], u"日本");
    EXPECT_EQ(parts[1], u"歴史");
    EXPECT_EQ(parts[2], u"江戸時代");
    EXPECT_EQ(rest, u"");

    // Five parts at most are filled from the chain. With seven, the count is 6, the sixth slot
    // stays empty, and everything from "f" on is left unsplit in `rest`.
    EXPECT_EQ(sx::inport::SplitSubjectChain(u"a -- b -- c -- d -- e -- f -- g", parts, rest), 6);
    EXPECT_EQ(parts[4], u"e");
    EXPECT_EQ(parts[5], u"");
    EXPECT_EQ(rest, u"f -- g");

    EXPECT_EQ(sx::inport::SplitSubjectChain(u"", parts, rest), 0);
    // A chain that opens with the separator has an empty first part and counts as no chain.
    EXPECT_EQ(sx::inport::SplitSubjectChain(u" -- 日本", parts, rest), 0);
    EXPECT_EQ(parts[0], u"");

    EXPECT_EQ(sx::inport::SubjectTail(u"日本史/江戸"), u"江戸");
    EXPECT_EQ(sx::inport::SubjectTail(u"日本史／江戸/x"), u"x");
    EXPECT_EQ(sx::inport::SubjectTail(u"日本史／江戸"), u"江戸");
    // The tail needs text before the slash, so a leading slash gives an empty tail just as a
    // missing one does.
    EXPECT_EQ(sx::inport::SubjectTail(u"/江戸"), u"");
    EXPECT_EQ(sx::inport::SubjectTail(u"江戸"), u"");
}

class ImportKeywordsTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // Locking, terminal settings and log state are shared by the whole process, so each test
        // sets them back before it starts.
        sx::Locking() = {};
        sx::Locking().showWaitMark = false;
        sx::TerminalEnv() = {};
        sx::TerminalEnv().terminalNumber = 1;
        sx::CurrentLogState() = {};
    }

    // The slot is passed by value because the build empties it, which is checked here, and callers
    // hand in literals. The merge must follow the build, since it adds the dictionary words to the
    // words of that record.
    Words Build(UnicodeStringView record, UnicodeString classSlot = {})
    {
        int step = 0;
        EXPECT_EQ(keywords.BuildKeywordIndex(record, classSlot, step), 0);
        EXPECT_EQ(step, 69);
        EXPECT_TRUE(classSlot.empty());
        keywords.MergeDictionaryKeywords();
        return keywords.Keywords().Keywords();
    }
    std::string IndexFile(UnicodeStringView keyword) const
    {
        sx::KeywordIndexPlace place;
        sx::KeywordIndexPlaceOf(keyword, place);
        return tree.Read(place.file);
    }

    // Must be declared before `keywords`, which is constructed from it. Words put in later still
    // take effect, as the dictionary test shows.
    sx::KeywordDictionaries dictionaries;
    ImportKeywords keywords{dictionaries};
};

TEST_F(ImportKeywordsTest, FieldsAreChosenByTagLetter)
{
    // The letter after "$" decides the treatment. An i value loses its hyphens and the "(pbk)", b
    // turns C into 779.8 and E into 726.6 but keeps the digits of K913, and K gives the whole
    // subject and its tail. For A the joined name and the part after the comma remain.
    const struct {
        const char16_t* record;
        Words keywords;
    } cases[] = {
        // The bracket phrase and the joined title; the shorter prefix gives way to the longer.
        {u"00,000001,$T1「吾輩」は猫である,$$", {u"吾輩は猫である"}},
        {u"00,000001,$i978-4-00-310101-8,$$", {u"9784003101018"}},
        {u"00,000001,$i4-00-310101-4(pbk),$$", {u"4003101014"}},
        {u"00,000001,$bC,$$", {u"779.8"}},
        {u"00,000001,$bE,$$", {u"726.6"}},
        {u"00,000001,$bK913,$$", {u"913"}},
        {u"00,000001,$Lab12,$$", {u"ab12"}},
        {u"00,000001,$K日本史/江戸,$$", {u"日本史/江戸", u"江戸"}},
        {u"00,000001,$A1夏目，漱石,$$", {u"夏目漱石", u"漱石"}},
        // Letters the index does not take, short items and the end mark give nothing.
        {u"00,000001,$G12345,$D注記です,$T1,$Sx,$$図書館", {u"x"}},
        // A value with a blank gives only its part before the blank.
        {u"00,000001,$Labc def,$$", {u"abc"}},
        // Keywords of a leading small kana are dropped.
        {u"00,000001,$Lんあい,$Lッドア,$$", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.record), c.keywords) << plat::ToUtf8(c.record);
}

TEST_F(ImportKeywordsTest, ClassSlotIsAddedAsItStands)
{
    EXPECT_EQ(Build(u"00,000001,$$", u"E913*ab"), (Words{u"E913*ab"}));
}

TEST_F(ImportKeywordsTest, DictionaryWordsAreMergedAndDoNotCarryToTheNextRow)
{
    dictionaries.kana = {u"ねこ"};
    EXPECT_EQ(Build(u"00,000001,$Nしろいねこ／くろいいぬ,$$"), (Words{u"ねこ"}));
    EXPECT_EQ(Build(u"00,000002,$Nくろいいぬ,$$"), (Words{}));
}

TEST_F(ImportKeywordsTest, KeywordsReachTheIndexFiles)
{
    // The second line belongs to the record under test but is marked 0, so the test can tell a
    // line that is marked again in place from one that is appended.
    tree.Write(u"\\SHELVXIDX\\115\\77\\120", Cp932(u"7,図書室,1\r\n1234,図書館,0\r\n"));
    // Sixty characters, ten more than are filed. It starts with あい so that it lands in the same
    // index file as あいか.
    const UnicodeString longSlot = u"あい" + UnicodeString(58, u'う');
    UnicodeString slot = longSlot;
    int step = 0;
    keywords.BuildKeywordIndex(u"00,001234,$L図書館,$L図書,$Lあいか,$$", slot, step);
    keywords.MergeDictionaryKeywords();
    // 1001234 is filed as 1234, the number without its leading million; the later call with plain
    // 1234 reaches the same record.
    EXPECT_EQ(keywords.WriteRecordKeywords(1001234), 0);
    // 図書 gave way to 図書館, whose line is marked again in its place.
    EXPECT_EQ(IndexFile(u"図書"), Cp932(u"7,図書室,1\r\n1234,図書館,1\r\n"));
    // Two keywords of one file; the class slot filed with its first 50 characters.
    const UnicodeString filedSlot = u"1234," + longSlot.substr(0, 50) + u",1\r\n";
    EXPECT_EQ(IndexFile(u"あい"), Cp932(filedSlot + u"1234,あいか,1\r\n"));
    // The first build emptied `slot`, so this one adds no second line for it. Lines already in the
    // file stay, and あいう is appended.
    keywords.BuildKeywordIndex(u"00,001234,$Lあいう,$$", slot, step);
    EXPECT_EQ(keywords.WriteRecordKeywords(1234), 0);
    EXPECT_EQ(IndexFile(u"あい"), Cp932(filedSlot + u"1234,あいか,1\r\n1234,あいう,1\r\n"));
}

} // namespace
