/*
 * Checks how the keyword dictionaries and the index settings are loaded from CP932 files, and how
 * a word list is searched for the words that occur in a text. Each load replaces a list in a
 * shared environment, which the fixture clears before and after every test. Failures are simulated
 * either by an injected read error or by a folder standing where the file should be. The settings
 * tests cover both directions, reading lines of number and value and writing them back.
 */
#include "catalogue/KeywordDictionaries.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/UnicodeString.h"
#include "platform/testing/TempTree.h"

namespace {

using plat::testing::TempTree;
using Words = std::vector<UnicodeString>;

class KeywordDictionariesTest : public ::testing::Test {
protected:
    TempTree tree;
    void SetUp() override { sx::KeywordDictionaryEnv() = {}; }
    void TearDown() override { sx::KeywordDictionaryEnv() = {}; }
};

// Sorted, the words are アイ, イカ, ハリー, ハリーポッター. The first two are left out, then ハリー goes because
// the word after it begins with it. A blank outside quotes separates words just as a comma does.
TEST_F(KeywordDictionariesTest, WordThatBeginsALongerWordAndTheFirstTwoAreNotTakenOver)
{
    tree.WriteCp932(sx::kKanaDictionaryPath, u"ハリー,アイ\r\nイカ ハリーポッター\r\n");
    EXPECT_EQ(sx::LoadKanaDictionary(), 0);
    EXPECT_EQ(sx::KeywordDictionaryEnv().kana, Words{u"ハリーポッター"});
}

TEST_F(KeywordDictionariesTest, WordsAreKeptInDescendingOrderFromEveryField)
{
    tree.WriteCp932(sx::kDeletionDictionaryPath, u"山田,\"東京 都\", 本\r\nA,B,,\r\n");
    EXPECT_EQ(sx::LoadDeletionDictionary(), 0);
    // A and B are the first two in ascending order and drop out; the empty fields behind them do
    // not use up these places. The rest stand in descending UTF-16 order: 東 is 6771, 本 is 672C, 山
    // is 5C71. By CP932 codes 本 would come first.
    EXPECT_EQ(sx::KeywordDictionaryEnv().deletion, (Words{u"東京 都", u"本", u"山田"}));
}

TEST_F(KeywordDictionariesTest, TwoDistinctWordsGiveAnEmptyList)
{
    tree.WriteCp932(sx::kKanaDictionaryPath, u"ねこ,いぬ\r\n");
    // Losing both words is no failure, so the result is 0 although the list ends up empty.
    EXPECT_EQ(sx::LoadKanaDictionary(), 0);
    EXPECT_TRUE(sx::KeywordDictionaryEnv().kana.empty());
}

TEST_F(KeywordDictionariesTest, OlderFileNamesAreTheFallback)
{
    // The words a and b are there to be the two that drop out, leaving one word to look for.
    tree.WriteCp932(sx::kKanaDictionaryOldPath, u"a,b,かなもじ\r\n");
    tree.WriteCp932(sx::kDeletionDictionaryOldPath, u"a,b,けすもじ\r\n");
    EXPECT_EQ(sx::LoadKanaDictionary(), 0);
    EXPECT_EQ(sx::LoadDeletionDictionary(), 0);
    EXPECT_EQ(sx::KeywordDictionaryEnv().kana, Words{u"かなもじ"});
    EXPECT_EQ(sx::KeywordDictionaryEnv().deletion, Words{u"けすもじ"});

    tree.WriteCp932(sx::kKanaDictionaryPath, u"a,b,あたらしい\r\n");
    EXPECT_EQ(sx::LoadKanaDictionary(), 0);
    EXPECT_EQ(sx::KeywordDictionaryEnv().kana, Words{u"あたらしい"});
}

TEST_F(KeywordDictionariesTest, TheOlderFileStandsInOnlyForADictionaryThatIsNotThere)
{
    tree.WriteCp932(sx::kKanaDictionaryPath, u"a,b,あたらしい\r\n");
    tree.WriteCp932(sx::kKanaDictionaryOldPath, u"a,b,ふるい\r\n");
    // The first look (at the current name) does not answer; the old file would.
    sx::KeywordDictionaryEnv().kana = {u"のこり"};
    // Only the first read fails. A fallback taken after any failure would load ふるい from the old
    // file and return 0, whereas here the list must be emptied and -1 returned.
    plat::SimulateReadFailure(ENOTCONN, 1);
    EXPECT_EQ(sx::LoadKanaDictionary(), -1);
    plat::ClearFaults();
    EXPECT_TRUE(sx::KeywordDictionaryEnv().kana.empty());

    std::filesystem::remove(plat::ResolvePath(sx::kKanaDictionaryPath));
    EXPECT_EQ(sx::LoadKanaDictionary(), 0);
    EXPECT_EQ(sx::KeywordDictionaryEnv().kana, Words{u"ふるい"});
}

TEST_F(KeywordDictionariesTest, MissingOrEmptyFileEmptiesTheList)
{
    // The leftover word shows that a failed load clears the list and does not keep the former one.
    sx::KeywordDictionaryEnv().kana = {u"のこり"};
    EXPECT_EQ(sx::LoadKanaDictionary(), -1);
    EXPECT_TRUE(sx::KeywordDictionaryEnv().kana.empty());

    tree.Write(sx::kDeletionDictionaryPath, "");
    sx::KeywordDictionaryEnv().deletion = {u"のこり"};
    EXPECT_EQ(sx::LoadDeletionDictionary(), -1);
    EXPECT_TRUE(sx::KeywordDictionaryEnv().deletion.empty());
}

TEST_F(KeywordDictionariesTest, CompoundWordDictionaryIsNeverRead)
{
    // The file exists and holds a usable word, so -1 cannot come from a missing dictionary.
    tree.WriteCp932(sx::kCompoundWordDictionaryPath, u"a,b,ふくごうご\r\n");
    EXPECT_EQ(sx::LoadCompoundWordDictionary(), -1);
    EXPECT_TRUE(sx::KeywordDictionaryEnv().compound.empty());
}

// The look-up by the text's substrings finds exactly the words a search of
// the text for every word of the list finds, in list order.
TEST(WordList, FindsWhatSearchingForEveryWordFinds)
{
    const sx::WordList words = {
        u"としょかん", u"としょ",   u"しょか",               // prefixes of each other and overlapping
        u"かん",       u"ん",       u"",                     // a one-character word; an empty word is never found
        u"ｶﾀｶﾅ",       u"カタカナ", u"ＡＢ",   u"ab", u"AB", // half and full width, letter case
        u"𠮷野",       u"𠮷",                                // a character outside the basic plane (two code units)
        u"かん",                                             // a word listed twice is found at both places
    };
    // The lone D842 is the first half of 𠮷, and it must match neither 𠮷 nor 𠮷野.
    const UnicodeString texts[] = {
        u"としょかん",     u"としょ",   u"しょかんばん", u"こうかんと としょ",
        u"ｶﾀｶﾅとカタカナ", u"ＡＢとab", u"Ab",           u"𠮷野家",
        u"\xD842",         u"",         u"かんかんかん", u"よみもの",
    };
    for (const UnicodeString& text : texts) {
        std::vector<std::uint32_t> scanned;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // find reports an empty word at position 0 of every text, so without this check the
            // scan would list index 5 each time.
            if (!words[i].empty() && text.find(words[i]) != UnicodeString::npos)
                scanned.push_back(static_cast<std::uint32_t>(i));
        }
        std::vector<std::uint32_t> found{99}; // emptied by the look-up
        words.FindIn(text, found);
        EXPECT_EQ(found, scanned) << plat::ToUtf8(text);
    }
    std::vector<std::uint32_t> found;
    words.FindIn(u"としょかん", found);
    // Written out by hand so that the test does not rest on the scan alone. Index 13 is the second
    // かん.
    EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 13}));

    sx::WordList none;
    none.FindIn(u"としょかん", found);
    EXPECT_TRUE(found.empty());
    none = Words{u"かん"}; // a list set anew is looked up anew
    none.FindIn(u"としょかん", found);
    EXPECT_EQ(found, std::vector<std::uint32_t>{0});
}

TEST_F(KeywordDictionariesTest, IndexSettingsFileSetsEveryEntry)
{
    sx::IndexSettings settings = sx::IndexSettings::Standard();
    EXPECT_EQ(sx::ReadIndexSettings(settings), 0);
    EXPECT_EQ(settings.entries, sx::IndexSettings::Standard().entries) << "a missing file keeps the values";

    tree.WriteCp932(sx::kIndexSettingsPath, u"3,1\r\n");
    // The file replaces the settings and does not merge into them: the standard entries not named
    // in it are switched off.
    EXPECT_EQ(sx::ReadIndexSettings(settings), 0);
    sx::IndexSettings only3;
    only3.entries[3] = true;
    EXPECT_EQ(settings.entries, only3.entries);

    // Three fields, a number outside 0..19 and "01" set nothing; a later line wins.
    tree.WriteCp932(sx::kIndexSettingsPath, u"0,1,1\r\n20,1\r\n-1,1\r\n5,01\r\n7,1\r\n9,1\r\n9,0\r\nx,1\r\n");
    EXPECT_EQ(sx::ReadIndexSettings(settings), 0);
    sx::IndexSettings expected;
    expected.entries[7] = true;
    expected.entries[0] = true; // "x" has no digits: entry 0
    EXPECT_EQ(settings.entries, expected.entries);
}

TEST_F(KeywordDictionariesTest, IndexSettingsThatCouldNotBeReadSayWhyAndKeepTheValues)
{
    tree.WriteCp932(sx::kIndexSettingsPath, u"3,1\r\n");
    // The error number itself is returned, so a caller can tell an unreadable file from a missing
    // one, which gives 0.
    for (int err : {ENOTCONN, EIO}) {
        sx::IndexSettings settings = sx::IndexSettings::Standard();
        plat::SimulateReadFailure(err);
        EXPECT_EQ(sx::ReadIndexSettings(settings), err);
        plat::ClearFaults();
        EXPECT_EQ(settings.entries, sx::IndexSettings::Standard().entries);
    }
    std::filesystem::remove(plat::ResolvePath(sx::kIndexSettingsPath));
    std::filesystem::create_directories(plat::ResolvePath(sx::kIndexSettingsPath));
    sx::IndexSettings settings;
    EXPECT_NE(sx::ReadIndexSettings(settings), 0) << "a folder at the name is no missing file";
}

TEST_F(KeywordDictionariesTest, WritesTheStandardValuesAsTwentyLines)
{
    EXPECT_EQ(sx::WriteIndexSettings(sx::IndexSettings::Standard()), 0);
    EXPECT_EQ(tree.Read(sx::kIndexSettingsPath),
              "0,1\r\n1,1\r\n2,1\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,1\r\n8,0\r\n9,1\r\n10,1\r\n11,1\r\n"
              "12,0\r\n13,0\r\n14,0\r\n15,1\r\n16,0\r\n17,0\r\n18,0\r\n19,0\r\n");

    // Starting from no entries set matters, because a read that found no file would return 0 and
    // leave the values alone.
    sx::IndexSettings back = sx::IndexSettings::None();
    sx::ReadIndexSettings(back);
    EXPECT_EQ(back.entries, sx::IndexSettings::Standard().entries);
}

TEST_F(KeywordDictionariesTest, FailedWriteIsReported)
{
    // A folder under the file's name makes the write fail without any injected fault.
    std::filesystem::create_directories(plat::ResolvePath(sx::kIndexSettingsPath));
    EXPECT_EQ(sx::WriteIndexSettings(sx::IndexSettings::Standard()), -1);
}

} // namespace
