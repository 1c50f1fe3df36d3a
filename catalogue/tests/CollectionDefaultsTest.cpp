/*
 * Checks the default values kept per collection, stored as CP932 lines of a tag and a value, and
 * the master lists of shops, shelves and material kinds. DefaultSetLines pairs values with the
 * tags of a set in that set's order, StoreDefaultSet merges the lines into the file, and
 * ReadDefaultSet brings them back. The desk and the cataloguing program use the same files with
 * different tag sets and reading rules, so several tests watch that storing one set keeps the
 * other's lines.
 */
#include "catalogue/CollectionDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx;

class CollectionDefaultsTest : public sx::testing::ProgramFixture {
protected:
    // The folder must stand before a set or list can be written; the base fixture, and with it the
    // tree, is already built when this body runs.
    CollectionDefaultsTest() { std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "SXI"); }
};

TEST_F(CollectionDefaultsTest, TheDeskSetIsWrittenInItsOrderAndReadBack)
{
    // Values are matched to tags by position, so the order here has to follow the desk set. Empty
    // values are written too, as in "$Y,", and come back as lines with an empty value.
    const std::vector<UnicodeString> values = {u"10",         u"8",      u"2026/4/1", u"寄贈分", u"1:切り捨て",
                                               u"0:切り捨て", u"3:本屋", u"",         u"1:購入", u"1:図書",
                                               u"2:棚",       u"0:教科", u"",         u"0:可貸", u"3:貸出"};
    const std::vector<DefaultLine> lines = DefaultSetLines(DeskDefaultSet(), values);
    ASSERT_EQ(StoreDefaultSet(2, lines), 0);
    EXPECT_EQ(DefaultSetPath(2), u"\\SHELVXGYO\\SXI\\個別館2.csv");
    EXPECT_EQ(tree.Read(DefaultSetPath(2)),
              plat::Utf16ToCp932(u"$w,10\r\n$E,8\r\n$u,2026/4/1\r\n$O,寄贈分\r\n$X,1:切り捨て\r\n$e,0:切り捨て\r\n"
                                 u"$M,3:本屋\r\n$Y,\r\n$y,1:購入\r\n$q,1:図書\r\n$F,2:棚\r\n$Z,0:教科\r\n$B,\r\n"
                                 u"$o,0:可貸\r\n$x,3:貸出\r\n"));
    std::vector<DefaultLine> read;
    ASSERT_EQ(ReadDefaultSet(2, DeskDefaultSet(), read), 0);
    EXPECT_EQ(read, lines);
}

TEST_F(CollectionDefaultsTest, StoringKeepsTheLinesOfOtherProgramsTags)
{
    // "$w" and "$M" belong to the desk set and are replaced; the other five lines are not the
    // desk's and must follow its block in their old order.
    tree.WriteCp932(DefaultSetPath(1), u"$c,900\r\n$d,990\r\n$w,5\r\n$G,A-12\r\n$M,1:旧書店\r\n$R,1\r\n$b,913.6\r\n");
    // One value is given for the whole set, so the remaining desk tags are written empty, which is
    // why the old shop name disappears.
    ASSERT_EQ(StoreDefaultSet(1, DefaultSetLines(DeskDefaultSet(), {u"10"})), 0);
    const UnicodeString text = tree.ReadCp932(DefaultSetPath(1));
    EXPECT_EQ(text.substr(0, 14), u"$w,10\r\n$E,\r\n$u");
    EXPECT_NE(text.find(u"$x,\r\n$c,900\r\n$d,990\r\n$G,A-12\r\n$R,1\r\n$b,913.6\r\n"), UnicodeString::npos)
        << plat::ToUtf8(text);
    EXPECT_EQ(text.find(u"旧書店"), UnicodeString::npos);

    // The cataloguing set keeps the desk's web-publication line and "$b".
    tree.WriteCp932(DefaultSetPath(1), u"$x,2:閲覧\r\n$b,913.6\r\n$c,1\r\n");
    // "$c" is a cataloguing tag, so the old "$c,1" gives way to "$c,900", while "$x" and "$b" lie
    // outside this set and are carried over.
    ASSERT_EQ(StoreDefaultSet(1, DefaultSetLines(CataloguingDefaultSet(), {u"900", u"990"})), 0);
    const UnicodeString catalogued = tree.ReadCp932(DefaultSetPath(1));
    EXPECT_EQ(catalogued.substr(0, 19), u"$c,900\r\n$d,990\r\n$w,");
    EXPECT_NE(catalogued.find(u"$o,\r\n$x,2:閲覧\r\n$b,913.6\r\n"), UnicodeString::npos);
    EXPECT_EQ(catalogued.find(u"$c,1\r\n"), UnicodeString::npos);
}

TEST_F(CollectionDefaultsTest, ReadersTakeOnlyLinesOfTwoItemsByTheirVariant)
{
    // An unquoted space separates items as a comma does, so "$M,1:A B" has three and is dropped,
    // while the quoted "$q" value stays whole. "X" has too few items and the "$Y" line too many.
    // The readers differ on two lines: the desk takes the empty "$w" and drops "#E", and
    // cataloguing does the reverse.
    tree.WriteCp932(DefaultSetPath(3),
                    u"$M,1:A B\r\n$w,\r\n#E,8\r\n$q,\"1:図書 室\"\r\nX\r\n$Y,1:教材,余り\r\n$y,2:寄贈\r\n");
    std::vector<DefaultLine> desk;
    ASSERT_EQ(ReadDefaultSet(3, DeskDefaultSet(), desk), 0);
    const std::vector<DefaultLine> deskExpected = {{u'w', u""}, {u'q', u"1:図書 室"}, {u'y', u"2:寄贈"}};
    EXPECT_EQ(desk, deskExpected);
    std::vector<DefaultLine> cataloguing;
    ASSERT_EQ(ReadDefaultSet(3, CataloguingDefaultSet(), cataloguing), 0);
    const std::vector<DefaultLine> catExpected = {{u'E', u"8"}, {u'q', u"1:図書 室"}, {u'y', u"2:寄贈"}};
    EXPECT_EQ(cataloguing, catExpected);
}

TEST_F(CollectionDefaultsTest, AMissingSetChangesNothingAndAnUnreadableOneIsNeverWrittenOver)
{
    // The list starts filled to show that reading a missing set empties it.
    std::vector<DefaultLine> lines = {{u'w', u"1"}};
    EXPECT_EQ(ReadDefaultSet(1, DeskDefaultSet(), lines), kDefaultSetMissing);
    EXPECT_TRUE(lines.empty());

    const auto path = tree.DataRoot() / "SHELVXGYO" / "SXI" / "個別館1.csv";
    std::filesystem::create_directory(path); // a folder where the file should be
    EXPECT_EQ(ReadDefaultSet(1, DeskDefaultSet(), lines), kDefaultSetUnreadable);
    // Storing has to read the file first to keep the lines of other tags. When that fails it must
    // stop, since writing anyway would lose them.
    EXPECT_EQ(StoreDefaultSet(1, DefaultSetLines(DeskDefaultSet(), {u"10"})), kDefaultSetUnreadable);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // One box comes from the read and one from the store; the missing set above opened none.
    EXPECT_EQ(boxes.size(), 2u); // each shows the file error
}

TEST_F(CollectionDefaultsTest, AFailedWriteIsReportedAndKeepsTheOldSet)
{
    tree.WriteCp932(DefaultSetPath(1), u"$w,5\r\n");
    plat::InjectWriteFault(1);
    const int result = StoreDefaultSet(1, DefaultSetLines(DeskDefaultSet(), {u"10"}));
    // Setting the fault back to 0 keeps it from reaching later writes.
    plat::InjectWriteFault(0);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(tree.ReadCp932(DefaultSetPath(1)), u"$w,5\r\n");
}

TEST_F(CollectionDefaultsTest, MasterListsStartWithTheirFirstEntryAndSkipShortLines)
{
    std::vector<UnicodeString> shops;
    std::vector<ShopTerms> terms;
    EXPECT_EQ(ReadShopList(shops, terms), kMasterListMissing);
    // Entry 0 stands for "not set" and is there even without a file.
    EXPECT_EQ(shops, std::vector<UnicodeString>{u"0:書店未設定"});
    // Shop 2 has three items and is skipped; shop 3 has its three terms empty and is kept with
    // zeros. Terms read as their leading number, so "1:切り捨て" is 1 and "x" is 0. Both lists run in
    // step by position, not by shop code: after the skip, shop 3 sits at index 2.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv",
                    u"1,本屋,10,1:切り捨て,0:切り捨て\r\n2,短い行,5\r\n3,\"駅前 書店\",,,\r\n4,書店,x,2,1\r\n");
    EXPECT_EQ(ReadShopList(shops, terms), kMasterListRead);
    const std::vector<UnicodeString> shopsExpected = {u"0:書店未設定", u"1:本屋", u"3:駅前 書店", u"4:書店"};
    EXPECT_EQ(shops, shopsExpected);
    const std::vector<ShopTerms> termsExpected = {{0, 0, 0}, {10, 1, 0}, {0, 0, 0}, {0, 2, 1}};
    EXPECT_EQ(terms, termsExpected);

    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\tana.csv", u"");
    std::vector<UnicodeString> shelves;
    // An empty file is told apart from a missing one, though both leave just the first entry.
    EXPECT_EQ(ReadShelfList(shelves), kMasterListEmpty);
    EXPECT_EQ(shelves, std::vector<UnicodeString>{u"0:書棚未設定"});
    // A surplus item is ignored here, unlike in a default set, where it drops the whole line.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\SIRYOU.csv", u"1,図書\r\n2\r\n3,紙芝居,余り\r\n");
    std::vector<UnicodeString> kinds;
    EXPECT_EQ(ReadMaterialList(kinds), kMasterListRead);
    const std::vector<UnicodeString> kindsExpected = {u"0:資料種別未設定", u"1:図書", u"3:紙芝居"};
    EXPECT_EQ(kinds, kindsExpected);
}

TEST_F(CollectionDefaultsTest, AtMostFiveHundredShopsAreHeld)
{
    UnicodeString text;
    for (int code = 1; code <= 520; ++code)
        text += plat::IntToStr(code) + u",店,0,0,0\r\n";
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", text);
    std::vector<UnicodeString> shops;
    std::vector<ShopTerms> terms;
    ReadShopList(shops, terms);
    // 500 of the 520 shops plus entry 0 make 501. The terms must stop at the same length to stay
    // in step.
    EXPECT_EQ(shops.size(), 501u);
    EXPECT_EQ(shops.back(), u"500:店");
    EXPECT_EQ(terms.size(), 501u);
}

} // namespace
