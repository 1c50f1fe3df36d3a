/*
 * Tests the text files behind the kiosk's pages: one CP932 file per page, with lines of key and
 * text. LoadPageTexts gathers them in one table, where a key lands at its page's base plus the
 * key, and derives the settings from them; SavePageTexts writes one page back. An absent file is
 * created with default lines, while an unreadable one is reported and its defaults apply in
 * memory. ApplyTimerChoice turns a stored choice into a limit.
 */
#include <gtest/gtest.h>

#include "kiosk/PageTexts.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/Encoding.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class PageTextsTest : public testing::KioskFixture {
protected:
    std::string Cp932(UnicodeStringView text) const { return plat::Utf16ToCp932(text); }
};

TEST_F(PageTextsTest, FirstStartWritesAllSixFilesWithTheirDefaultLines)
{
    PageTexts texts;
    ASSERT_EQ(LoadPageTexts(texts, false, 0), 0);
    const char* const expected[] = {
        "1,0\r\n2,0\r\n3,0\r\n4,0\r\n5,0\r\n",
        "1,0\r\n11,マウスでカナをえらびましょう。\r\n12,ことば：\r\n13,べつのことば：\r\n14,べつのことば：\r\n"
        "15,本のいちらん\r\n16,あたらしいしい本\r\n17,本をかりる\r\n18,いちらん\r\n19,きろく\r\n",
        "1,0\r\n11,そうき\r\n12,てつがく\r\n13,れきし\r\n14,しゃかい\r\n15,しぜん\r\n16,こうがく\r\n17,しごと\r\n"
        "18,げいじゅつ\r\n19,がいこくご\r\n20,ぶんがく\r\n21,さがす\r\n22,かりる\r\n23,きろく\r\n",
        "1,0\r\n2,0\r\n3,0\r\n4,0\r\n5,0\r\n11,きょうは\r\n12,です。\r\n13,までにかえしてね！\r\n14,かしだし中\r\n"
        "15,今日のかしだし\r\n16,今日のへんきゃく\r\n17,本をかりるときは はじめにあなたのカードをよんでください。\r\n"
        "18,本をかえすときは 本のバーコードをよんでください。\r\n19,バーコードを よんでね。\r\n"
        "20,まで かりることができます。\r\n21,この本は "
        "へんきゃくばこに\r\n22,いれてね！\r\n23,ちょうしがわるいので、\r\n"
        "24,せんせいを よんでね！\r\n25,本をさがす\r\n26,あたらしい本\r\n27,どくしょきろく\r\n28,0\r\n",
        "1,0\r\n11,さがした本のいちらん\r\n12,さがす ことば：\r\n13,さつ\r\n14,みつかりました。\r\n15,\r\n"
        "16,ばんごう：\r\n17,本のなまえ：\r\n18,シリーズ：\r\n19,さくしゃ：\r\n20,ぶんるい：\r\n21,はつばい：\r\n"
        "22,こうにゅう：\r\n23,もどる\r\n",
        "1,0\r\n11,本のくわしいないよう\r\n12,さがすことば：\r\n13,ばんごう：\r\n14,本のないよう\r\n"
        "15,くわしい ないよう\r\n16,ほかの学校の本\r\n17,本のなまえ：\r\n18,本のなまえ・ヨミ：\r\n19,シリーズ：\r\n"
        "20,シリーズ・ヨミ：\r\n21,さくしゃ：\r\n22,さくしゃ・ヨミ：\r\n23,はつばい：\r\n24,はつばい年：\r\n"
        "25,ぶんるい：\r\n26,ていか：\r\n27,\r\n28,本のばしょ：\r\n29,ほんだな：\r\n30,かしだし：\r\n"
        "31,本のなまえ２：\r\n32,本のなかえ２・ヨミ：\r\n33,さくしゃ２：\r\n34,さいくしゃ２・ヨミ：\r\n"
        "35,げんさくしゃ：\r\n36,\r\n37,\r\n38,本のないよう：\r\n39,さくひん：\r\n40,さくしゃについて：\r\n41,"
        "もどる\r\n",
    };
    for (int kind = 0; kind < kPageKinds; ++kind)
        EXPECT_EQ(tree.Read(PageKindOf(kind).path), Cp932(plat::FromUtf8(expected[kind]))) << kind;

    const ScreenSettings& s = texts.settings;
    // The default lines store choice 0, which gives limit 0. A file that merely lacks a key
    // behaves differently: the next test leaves out key 2 and gets b2 = 3 and a search limit of
    // 30.
    for (const int v : {s.b1, s.b2, s.b3, s.b4, s.b5, s.c1, s.c2, s.c3, s.c4, s.c5, s.c28, s.k1, s.n1, s.i1, s.s1,
                        s.searchLimit, s.lendingLimit, s.scanHoldCount, s.messageCount})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(texts.Value(77), u"本をかりるときは はじめにあなたのカードをよんでください。");
    // Column 0 holds the key, so a key with empty text can be told from a row that was not filled.
    // Key 15 of this page is row 105, from a base of 90.
    EXPECT_EQ(texts.rows[105][0], u"15");
    EXPECT_TRUE(texts.Value(105).empty());
}

TEST_F(PageTextsTest, MissingKeysKeepTheirInitialValuesAndForeignKeysStayOut)
{
    tree.WriteCp932(PageKindOf(0).path, u"1,1\r\n");
    // This page's base is 10, so key 15 goes to row 25. Keys -3 and 40 would reach rows 7 and 50,
    // outside the page's block, and must be ignored or they would overwrite another page's text.
    tree.WriteCp932(PageKindOf(1).path,
                    u"1,1\r\n"
                    u"nokey\r\n"        // no comma
                    u",empty\r\n"       // empty key field
                    u"x,notanumber\r\n" // key 0: the page base, never saved
                    u"5,five\r\n"
                    u"15,two,fields,more\r\n"
                    u"-3,negative\r\n" // below the block
                    u"15,later wins\r\n"
                    u"40,another screen\r\n" // row 50 belongs to the new-books page
                    u" 12, blank kept \r\n");
    tree.WriteCp932(PageKindOf(3).path, u"1,2\r\n2,5\r\n");
    tree.WriteCp932(PageKindOf(5).path, u"190,beyond the table\r\n");
    PageTexts texts;
    LoadPageTexts(texts, false, 0);
    EXPECT_EQ(texts.settings.b1, 1);
    EXPECT_EQ(texts.settings.b2, 3);
    EXPECT_EQ(texts.settings.searchLimit, 30);
    EXPECT_EQ(texts.settings.b5, 0);
    EXPECT_EQ(texts.settings.k1, 1);
    // Choices 2 and 5 from the page of kind 3, turned into 45 and 270 as in the ApplyTimerChoice
    // table.
    EXPECT_EQ(texts.settings.scanHoldCount, 45);
    EXPECT_EQ(texts.settings.messageCount, 270);
    EXPECT_EQ(texts.Value(10), u"notanumber");
    EXPECT_EQ(texts.Value(25), u"later wins");
    EXPECT_TRUE(texts.rows[35][0].empty()) << "row 35 is the new-books page's";
    EXPECT_EQ(texts.Value(22), u" blank kept ");
    EXPECT_EQ(texts.rows[22][0], u"12");
    EXPECT_EQ(texts.Value(50), u"ぶんがく") << "the new-books page keeps its own row";
    EXPECT_TRUE(texts.rows[7][0].empty());

    ASSERT_EQ(SavePageTexts(1, texts), 0);
    // Rows are saved by rising key. Row 10 is left out as key 0, the later 15 has replaced the
    // earlier one, and key 12 has lost its blank while its text keeps both of its own.
    EXPECT_EQ(tree.ReadCp932(PageKindOf(1).path), u"1,1\r\n5,five\r\n12, blank kept \r\n15,later wins\r\n");
    // An empty set is refused, so it cannot wipe the page's file.
    EXPECT_EQ(SavePageTexts(2, PageTexts{}), -1);
    EXPECT_TRUE(tree.Exists(PageKindOf(2).path));
}

TEST_F(PageTextsTest, LendingStartPageOnlyInJuniorOrAdministratorModeOnAWritableDrive)
{
    tree.WriteCp932(PageKindOf(0).path, u"1,2\r\n");
    const struct {
        bool juniorOrAdministrator;
        int readOnly;
        int b1;
    } cases[] = {{false, 0, 0}, {true, 0, 2}, {true, 1, 0}};
    // Only choice 2 is held back to 0; choice 1 passes without junior or administrator mode in the
    // test above. The second case still finds 2 after the first, so loading does not write the
    // changed value back.
    for (const auto& c : cases) {
        PageTexts texts;
        LoadPageTexts(texts, c.juniorOrAdministrator, c.readOnly);
        EXPECT_EQ(texts.settings.b1, c.b1) << c.juniorOrAdministrator << c.readOnly;
    }
}

TEST_F(PageTextsTest, AFileThatCannotBeReadIsLoggedAndItsDefaultsApply)
{
    // A folder where the search page's file should be.
    std::filesystem::create_directories(tree.DriveC() / "SX41LENV" / "wtanmatu_infoK.txt");
    tree.WriteCp932(PageKindOf(0).path, u"1,1\r\n");
    PageTexts texts;
    std::vector<PageTextFault> faults;
    LoadPageTexts(texts, false, 0, &faults);
    // Four other files are absent here, yet only the folder counts as a fault: an absent file is
    // created, not reported.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, 1);
    EXPECT_TRUE(faults[0].reading);
    EXPECT_EQ(texts.Value(26), u"あたらしいしい本");
    EXPECT_EQ(texts.settings.b1, 1);
    EXPECT_NE(Log().find(u"wtanmatu_infoK.txt"), UnicodeString::npos);
    // Saving over what could not be read is refused.
    EXPECT_NE(SavePageTexts(1, texts), 0);
}

TEST(ApplyTimerChoiceTest, IndexesToLimits)
{
    // The index is the stored choice, and choices outside the table give 0. Kinds 3 and 4 have
    // their own table, so choice 3 means 30 for kinds 0 to 2 but 90 for these.
    const int pages[] = {0, 10, 20, 30, 60, 180, 300, 600, 0};
    for (int i = 0; i <= 8; ++i)
        for (int kind = 0; kind <= 2; ++kind)
            EXPECT_EQ(ApplyTimerChoice(kind, i), pages[i]) << kind << " " << i;
    const int messages[] = {0, 25, 45, 90, 135, 270, 0};
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(ApplyTimerChoice(3, i), messages[i]);
        EXPECT_EQ(ApplyTimerChoice(4, i), messages[i]);
    }
    EXPECT_EQ(ApplyTimerChoice(0, -1), 0);
}

} // namespace
} // namespace sx::kiosk
