/*
 * Checks two settings files, one for cataloguing and one for searching, against the pages built
 * from them. A read creates a missing file with its defaults and turns the number,value lines into
 * boxes, list positions and display texts; a save is given just the page and writes the lines in
 * ascending order. Display texts have to become numbers again on the way back, so the helpers for
 * leading counts and two-digit flags are also tested directly.
 */
#include "settings/sx41kkset/TerminalFilesPages.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/FileIO.h"
#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

constexpr const char* kCatalogDefaults =
    "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,1\r\n7,0\r\n8,1\r\n9,3\r\n10,1\r\n11,0\r\n";
constexpr const char* kSearchDefaults =
    "1,1000\r\n2,30\r\n3,0\r\n4,0\r\n5,0\r\n6,11\r\n7,0\r\n8,0\r\n9,11\r\n10,11\r\n11,0\r\n12,0\r\n";

class TerminalFilesStoreTest : public kkset_test::KksetFixture {
protected:
    sx::CatalogTerminalPage catalog;
    sx::SearchTerminalPage search;
};

TEST_F(TerminalFilesStoreTest, AFreshPCGetsBothDefaultFilesAndShowsThem)
{
    ASSERT_FALSE(tree.Exists(sx::kCatalogTerminalPath));
    ASSERT_EQ(sx::ReadCatalogTerminalEnv(catalog), 0);
    ASSERT_EQ(sx::ReadSearchTerminalEnv(search), 0);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath), kCatalogDefaults);
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath), kSearchDefaults);

    EXPECT_TRUE(catalog.autoKobetuLoad);
    EXPECT_TRUE(catalog.ndlKensaku);
    EXPECT_FALSE(catalog.school);
    EXPECT_TRUE(catalog.sintyaku);
    EXPECT_FALSE(catalog.kobetuKanch);
    EXPECT_TRUE(catalog.kobetuHokan);
    EXPECT_FALSE(catalog.hurigana);
    EXPECT_FALSE(catalog.bunE);
    EXPECT_TRUE(catalog.bunC);
    // A list position equals the number at the start of the entry text, so 9,3 selects position 3
    // and 10,1 position 1.
    EXPECT_EQ(UnicodeString(sx::WebDataRangeItems()[catalog.webDataRange]), u"3,可能な全データを取得");
    EXPECT_EQ(UnicodeString(sx::BookMarkItems()[catalog.bookMark]), u"1,著者ヨミを１桁");
    EXPECT_FALSE(catalog.chuwagaki);

    EXPECT_EQ(search.maxHitText, u"1000冊");
    EXPECT_EQ(search.matchText, u"30％以上");
    EXPECT_EQ(search.startMode, 0);
    sx::SearchSwitches both;
    both.autoSplit = both.kanaTango = both.hukugou = true;
    EXPECT_EQ(search.index, both);
    EXPECT_EQ(search.fullText, both);
    EXPECT_FALSE(search.zenKobetu);
}

TEST_F(TerminalFilesStoreTest, UnchangedPagesAreWrittenBackByteForByte)
{
    // The search page holds 1000冊 and 30％以上 as text, so getting the same bytes back depends on the
    // save taking 1000 and 30 out of them.
    sx::ReadCatalogTerminalEnv(catalog);
    sx::ReadSearchTerminalEnv(search);
    ASSERT_EQ(sx::WriteCatalogTerminalEnv(catalog), 0);
    ASSERT_EQ(sx::WriteSearchTerminalEnv(search), 0);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath), kCatalogDefaults);
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath), kSearchDefaults);
}

TEST_F(TerminalFilesStoreTest, NoLimitAndAllAreShownForZero)
{
    tree.Write(sx::kSearchTerminalPath, "1,0\r\n2,0\r\n3,1\r\n");
    sx::ReadSearchTerminalEnv(search);
    EXPECT_EQ(search.maxHitText, u"制限なし");
    EXPECT_EQ(search.matchText, u"すべて");
    EXPECT_EQ(search.startMode, 1);
    tree.Write(sx::kSearchTerminalPath, "2,100\r\n");
    sx::ReadSearchTerminalEnv(search);
    EXPECT_EQ(search.matchText, u"100％（完全一致）");
}

TEST_F(TerminalFilesStoreTest, ChosenListItemsAreWrittenAsTheirNumbers)
{
    sx::ReadSearchTerminalEnv(search);
    // The list entries use full-width digits, while a read shows half-width ones such as 1000冊.
    // The save accepts both: ５００冊 becomes 1,500.
    search.maxHitText = sx::MaxHitItems()[2]; // "５００冊"
    search.matchText = sx::MatchItems()[3];   // "５０％以上"
    ASSERT_EQ(sx::WriteSearchTerminalEnv(search), 0);
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath),
              "1,500\r\n2,50\r\n3,0\r\n4,0\r\n5,0\r\n6,11\r\n7,0\r\n8,0\r\n9,11\r\n10,11\r\n11,0\r\n12,0\r\n");
}

// The count is read from the front and ends at the first character that is not a digit, so
// １００％（完全一致） gives 100. Text without digits, or no text, gives 0, and a leading space is skipped.
TEST_F(TerminalFilesStoreTest, LeadingCountsTakeAsciiAndFullWidthDigits)
{
    struct Case {
        const char16_t* text;
        int count;
    };
    const Case cases[] = {{u"５００冊", 500}, {u"１０００冊", 1000},          {u"1000冊", 1000}, {u"制限なし", 0},
                          {u"すべて", 0},     {u"１００％（完全一致）", 100}, {u"", 0},          {u" 70％以上", 70}};
    for (const Case& c : cases)
        EXPECT_EQ(sx::LeadingCount(c.text), c.count) << plat::ToUtf8(c.text);
}

TEST_F(TerminalFilesStoreTest, TwoDigitFlagsPairTheBoxes)
{
    struct Case {
        int value;
        bool first, second;
    };
    // The first box is the tens digit and the second the units digit, and 0, 1, 10 and 11 are the
    // values understood. The others here clear both boxes instead of being taken digit by digit:
    // 12 does not tick the first box, nor does 110.
    const Case cases[] = {{0, false, false}, {1, false, true},   {10, true, false},  {11, true, true},
                          {2, false, false}, {12, false, false}, {-1, false, false}, {110, false, false}};
    for (const Case& c : cases) {
        // Starts from the opposite of the expected result, so a call that leaves its arguments
        // alone fails.
        bool first = !c.first, second = !c.second;
        sx::SplitTwoDigitFlag(c.value, first, second);
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(second, c.second) << c.value;
        if (c.value == 0 || c.value == 1 || c.value == 10 || c.value == 11) {
            EXPECT_EQ(sx::TwoDigitFlag(first, second), c.value);
        }
    }
}

TEST_F(TerminalFilesStoreTest, SynonymPairAndRangeFollowTheirRules)
{
    tree.Write(sx::kSearchTerminalPath, "4,10\r\n");
    sx::ReadSearchTerminalEnv(search);
    EXPECT_TRUE(search.index.ruigo);
    EXPECT_FALSE(search.fullText.ruigo);
    search.fullText.ruigo = true;
    sx::WriteSearchTerminalEnv(search);
    EXPECT_NE(tree.Read(sx::kSearchTerminalPath).find("\r\n4,11\r\n"), std::string::npos);

    // The disabled range list always shows and writes item 3.
    tree.Write(sx::kCatalogTerminalPath, "9,1\r\n");
    sx::ReadCatalogTerminalEnv(catalog);
    EXPECT_EQ(catalog.webDataRange, 3);
    sx::WriteCatalogTerminalEnv(catalog);
    EXPECT_NE(tree.Read(sx::kCatalogTerminalPath).find("\r\n9,3\r\n"), std::string::npos);
}

TEST_F(TerminalFilesStoreTest, AListWithNothingChosenKeepsItsValueInsteadOfMinusOne)
{
    // 7 and 5 have no list entry, so both pages show -1, yet the save writes the old values. Boxes
    // without a line are written as 0, and the range without a line as 3.
    tree.Write(sx::kCatalogTerminalPath, "1,1\r\n10,7\r\n");
    tree.Write(sx::kSearchTerminalPath, "3,5\r\n");
    sx::ReadCatalogTerminalEnv(catalog);
    sx::ReadSearchTerminalEnv(search);
    EXPECT_EQ(catalog.bookMark, -1);
    EXPECT_EQ(search.startMode, -1);
    sx::WriteCatalogTerminalEnv(catalog);
    sx::WriteSearchTerminalEnv(search);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,1\r\n2,0\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,3\r\n10,7\r\n11,0\r\n");
    EXPECT_NE(tree.Read(sx::kSearchTerminalPath).find("\r\n3,5\r\n"), std::string::npos);

    // No line at all: none is made up.
    tree.Write(sx::kCatalogTerminalPath, "1,1\r\n");
    tree.Write(sx::kSearchTerminalPath, "1,50\r\n");
    sx::CatalogTerminalPage freshCatalog;
    sx::SearchTerminalPage freshSearch;
    sx::ReadCatalogTerminalEnv(freshCatalog);
    sx::ReadSearchTerminalEnv(freshSearch);
    sx::WriteCatalogTerminalEnv(freshCatalog);
    sx::WriteSearchTerminalEnv(freshSearch);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath).find("10,"), std::string::npos);
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath).find("\r\n3,"), std::string::npos);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath).find("-1"), std::string::npos);
}

TEST_F(TerminalFilesStoreTest, UnknownKeysAndShortLinesAreDroppedOnSave)
{
    tree.Write(sx::kCatalogTerminalPath, "11,1\r\n3\r\n99,5\r\n2,1\r\n");
    sx::ReadCatalogTerminalEnv(catalog);
    EXPECT_TRUE(catalog.chuwagaki);
    EXPECT_TRUE(catalog.ndlKensaku);
    sx::WriteCatalogTerminalEnv(catalog);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,3\r\n11,1\r\n");
}

TEST_F(TerminalFilesStoreTest, AFailedWriteReturnsTheErrorAndKeepsTheOldFile)
{
    sx::ReadCatalogTerminalEnv(catalog);
    // Makes the new content differ from the old, so unchanged bytes prove that nothing was
    // replaced.
    catalog.school = true;
    plat::InjectWriteFault(1, ENOSPC);
    EXPECT_EQ(sx::WriteCatalogTerminalEnv(catalog), ENOSPC);
    plat::ClearFaults();
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath), kCatalogDefaults);
}

TEST_F(TerminalFilesStoreTest, AFileThatCannotBeCreatedReadsAsMissing)
{
    // The first write here is the read creating its default file. That failure gives -1 rather
    // than EACCES, and the hit text stays empty.
    plat::InjectWriteFault(1, EACCES);
    EXPECT_EQ(sx::ReadSearchTerminalEnv(search), -1);
    plat::ClearFaults();
    EXPECT_TRUE(search.maxHitText.empty());
    EXPECT_FALSE(tree.Exists(sx::kSearchTerminalPath));
}

} // namespace
