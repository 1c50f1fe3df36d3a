/*
 * Exercises the stored panel defaults of a collection and the pick lists behind them. The first
 * tests take small files through the read, code lookup and write functions and compare the outcome
 * down to the bytes. The later ones feed rows of cells to the check, which adds unknown names to
 * the lists in memory and flags each list it extended; the save then goes by those flags when it
 * appends to the list files. Lists and flags belong to the fixture, so within one test they carry
 * over from one check to the next.
 */
#include "import/CollectionData.h"

#include <gtest/gtest.h>

#include "catalogue/CollectionDefaults.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "import/InportStartUp.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::inport;
using Lines = std::vector<UnicodeString>;
using Grid = std::vector<std::vector<UnicodeString>>;

class CollectionDataTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        UseIdentity(InportIdentity());
        sx::Ui() = {};
        MakeLocalFolders();
    }
    // Columns count from 0 and rows from 1, so grid row 1 is rows[0]. A column past the end of a
    // short row reads as empty text. Results pile up in `lists` and `extended`, which are not
    // cleared here.
    void Check(const Grid& rows, bool tagMode, const FieldMapping* mapping = nullptr)
    {
        CollectionCheckSource source;
        source.tagMode = tagMode;
        source.mapping = mapping;
        source.cell = [rows](int col, int row) {
            const auto& cells = rows[static_cast<std::size_t>(row - 1)];
            return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : UnicodeString();
        };
        CheckImportCollectionData(1, static_cast<int>(rows.size()), source, lists, extended);
    }
    PickLists lists;
    std::array<bool, kPickListCount> extended{};
};

TEST_F(CollectionDataTest, DefaultFilesAreListedNumberedAndOnlyTheSuitesOwnAreTaken)
{
    tree.WriteCp932(sx::DefaultSetPath(1), u"$w,1\r\n");
    tree.WriteCp932(sx::DefaultSetPath(2), u"$w,2\r\n");
    // Number 20 is a valid file number, as the lookup below shows, but it lies past the gap at 3:
    // it is not listed, and the next new file takes 3 rather than 21.
    tree.WriteCp932(sx::DefaultSetPath(20), u"$w,20\r\n");
    EXPECT_EQ(ListCollectionFiles(), (Lines{sx::DefaultSetPath(1), sx::DefaultSetPath(2)}));
    EXPECT_EQ(NewCollectionFilePath(), sx::DefaultSetPath(3));
    EXPECT_EQ(CollectionFileNumber(sx::DefaultSetPath(20)), 20);
    // A path must match the suite's own form exactly. Number 50 is refused although the name has
    // the right pattern, and so is a path that reaches the right folder by way of "..".
    for (const char16_t* foreign : {u"", u"\\SHELVXGYO\\SXI\\MISE.csv", u"/etc/passwd", u"\\SHELVXGYO\\SXI\\個別館50.csv",
                                    u"\\SHELVXGYO\\SXI\\..\\SXI\\個別館1.csv"})
        EXPECT_EQ(CollectionFileNumber(foreign), 0) << plat::ToUtf8(foreign);

    CollectionDefaultsRead read;
    EXPECT_EQ(ReadCollectionDefaults(u"\\SHELVXGYO\\SXI\\MISE.csv", lists, read), -1);
    CollectionPanelTexts texts;
    // With a value set, the -1 below is the refusal of the path; an empty panel would take the
    // branch that deletes the file and returns 1.
    texts.wari = u"5";
    EXPECT_EQ(WriteCollectionDefaults(u"\\SHELVXGYO\\SXI\\other.csv", texts), -1);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\other.csv"));
}

TEST_F(CollectionDataTest, TheHandlingFileReadsInAnyOrderAndIsWrittenInThree)
{
    CollectionMode absent;
    EXPECT_EQ(ReadCollectionMode(absent), -1);
    // Each line is recognised by its leading code, not its place. The unknown code 9 and the "1"
    // without a value are passed over, and "1,1" still sets the panel option.
    tree.WriteCp932(kCollectionModePath, u"2,\\SHELVXGYO\\SXI\\個別館3.csv\r\n9,x\r\n1\r\n1,1\r\n0,1\r\n");
    CollectionMode mode;
    EXPECT_EQ(ReadCollectionMode(mode), 0);
    EXPECT_TRUE(mode.listMode);
    EXPECT_EQ(mode.panelOption, 1);
    EXPECT_EQ(mode.file, sx::DefaultSetPath(3));

    // The path holds a blank, so it is written in quotes and comes back in one piece.
    ASSERT_EQ(WriteCollectionMode(false, true, u"\\SHELVXGYO\\SXI\\個別館 3.csv"), 0);
    EXPECT_EQ(tree.ReadCp932(kCollectionModePath), u"0,0\r\n1,1\r\n2,\"\\SHELVXGYO\\SXI\\個別館 3.csv\"\r\n");
    CollectionMode back;
    ReadCollectionMode(back);
    EXPECT_EQ(back.file, u"\\SHELVXGYO\\SXI\\個別館 3.csv");
    EXPECT_EQ(back.panelOption, 1);
}

TEST_F(CollectionDataTest, CodesSelectTheItemOfThatCode)
{
    // `item` is an index from 0, `code` the number at the head of a list line. Code 2 is therefore
    // item 1 in a list that starts at 1, and item 2 in one that starts at 0. An absent code gives
    // -1, as does code 0 in an empty list.
    const struct {
        Lines items;
        int code;
        int item;
    } cases[] = {
        {{u"1,本屋,0,0:税と一括計算,0:切り捨て", u"2,駅前書店,10,2:四捨五入,1:四捨五入"}, 2, 1}, // numbered from 1
        {{u"0,未設定", u"1,本屋", u"2,駅前書店"}, 2, 2},                                           // numbered from 0
        {{u"1,本屋", u"2,駅前書店"}, 3, -1},
        {{u"図書", u"雑誌", u"AV"}, 1, 1}, // a list without codes goes by position
        {{}, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickItemOfCode(c.items, c.code), c.item);
}

TEST_F(CollectionDataTest, DefaultFileLoadsAndSavesByteForByteKeepingOtherProgramsLines)
{
    lists.items[kListShop] = {u"1,本屋,0,0:税と一括計算,0:切り捨て", u"2,駅前書店,10,2:四捨五入,1:四捨五入"};
    lists.items[kListShelf] = {u"0,未設定", u"1,A棚"};
    tree.WriteCp932(sx::DefaultSetPath(3),
                    u"$w,10\r\n$M,2,駅前書店,10,2:四捨五入,1:四捨五入\r\n$F,1:A棚\r\n$Y,7:消えた費目\r\n$R,1\r\n"
                    u"$x,desk\r\n$c,2\r\n");
    CollectionDefaultsRead read;
    ASSERT_EQ(ReadCollectionDefaults(sx::DefaultSetPath(3), lists, read), 0);
    EXPECT_EQ(read.texts.wari, u"10");
    EXPECT_EQ(read.pickItem[kListShop], 1);
    EXPECT_EQ(read.pickItem[kListShelf], 1);
    EXPECT_EQ(read.pickItem[kListExpense], -1);
    // The text of a pick is the whole current list line, not the part that was stored in the file.
    EXPECT_EQ(read.texts.picks[kListShop], lists.items[kListShop][1]);
    EXPECT_TRUE(read.texts.recalc);

    // A whole list line is stored as code:name; empty values leave no line.
    CollectionPanelTexts texts = read.texts;
    texts.wari.clear();
    texts.ukey = u"2026/12/16";
    ASSERT_EQ(WriteCollectionDefaults(sx::DefaultSetPath(3), texts), 0);
    // The program's own lines come first, then $x and $c as they were. The $Y line is gone, since
    // its code 7 matched no item.
    EXPECT_EQ(tree.ReadCp932(sx::DefaultSetPath(3)),
              u"$u,2026/12/16\r\n$M,2:駅前書店\r\n$F,1:A棚\r\n$R,1\r\n$x,desk\r\n$c,2\r\n");
    CollectionDefaultsRead again;
    ASSERT_EQ(ReadCollectionDefaults(sx::DefaultSetPath(3), lists, again), 0);
    // The short form "2:駅前書店" finds the same item as the full line did before.
    EXPECT_EQ(again.pickItem[kListShop], 1);

    CollectionPanelTexts onlyRate;
    onlyRate.wari = u"10";
    ASSERT_EQ(WriteCollectionDefaults(sx::DefaultSetPath(4), onlyRate), 0);
    EXPECT_EQ(tree.ReadCp932(sx::DefaultSetPath(4)), u"$w,10\r\n");
    onlyRate.recalc = true;
    ASSERT_EQ(WriteCollectionDefaults(sx::DefaultSetPath(4), onlyRate), 0);
    EXPECT_EQ(tree.ReadCp932(sx::DefaultSetPath(4)), u"$w,10\r\n$R,1\r\n");
    // An empty panel leaves nothing to keep: the file goes.
    EXPECT_EQ(WriteCollectionDefaults(sx::DefaultSetPath(4), CollectionPanelTexts()), 1);
    EXPECT_FALSE(tree.Exists(sx::DefaultSetPath(4)));
}

TEST_F(CollectionDataTest, TagModeStopsARowAtItsFirstListValueMappingModeLooksAtAll)
{
    lists.items[kListExpense] = {u"1,図書費"};
    lists.items[kListShelf] = {u"3,B棚"};
    // In row 1 the expense ends the look, so A番の棚 is not added. In row 2 the subject is not
    // checked, and the look goes on to the shelf. New entries get the code after the last one: 1
    // gives 2, and 3 gives 4.
    Check({{u"v11", u"Y?文房具費", u"F?A番の棚"}, {u"v12", u"Z?国語", u"F?C番の棚"}}, true);
    EXPECT_EQ(lists.items[kListExpense], (Lines{u"1,図書費", u"2,文房具費"}));
    EXPECT_EQ(lists.items[kListShelf], (Lines{u"3,B棚", u"4,C番の棚"}));
    EXPECT_TRUE(lists.items[kListSubject].empty()); // a tag and two characters is not checked
    EXPECT_TRUE(extended[kListExpense] && extended[kListShelf] && !extended[kListSubject]);

    // Indexes are field numbers and values are grid columns. Fields 33, 34 and 36 hold the shop's
    // terms, which end up in the new shop line with "2" and "1" written out as code and name.
    FieldMapping mapping;
    mapping.column[37] = 1;
    mapping.column[41] = 2;
    mapping.column[32] = 3;
    mapping.column[33] = 4;
    mapping.column[34] = 5;
    mapping.column[36] = 6;
    Check({{u"x", u"教材費", u"A棚", u"駅前書店", u"10", u"2", u"1"}, {u"x", u"", u"A棚"}}, false, &mapping);
    EXPECT_EQ(lists.items[kListExpense].back(), u"3,教材費");
    EXPECT_EQ(lists.items[kListShelf], (Lines{u"3,B棚", u"4,C番の棚", u"5,A棚"})); // two rows, one entry
    EXPECT_EQ(lists.items[kListShop], (Lines{u"1,駅前書店,10,2:四捨五入,1:四捨五入"}));
}

TEST_F(CollectionDataTest, SavingAppendsOnlyTheExtendedListsAndKeepsWhatOthersAdded)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\TANA.csv", u"0,未設定\r\n1,A棚\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"1,本屋,0,0:税と一括計算,0:切り捨て\r\n");
    lists = LoadPickLists();
    // In memory the new shelf follows code 1. By the time of the save code 2 is taken in the file,
    // so the entry must be numbered afresh and becomes 3.
    Check({{u"v1", u"F?新しい棚"}}, true);
    EXPECT_TRUE(extended[kListShelf]);
    // Another PC adds a shelf meanwhile.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\TANA.csv", u"0,未設定\r\n1,A棚\r\n2,他の棚\r\n");
    ASSERT_EQ(SaveExtendedMasterLists(lists, extended, 1, 0), 0);
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\TANA.csv"), u"0,未設定\r\n1,A棚\r\n2,他の棚\r\n3,新しい棚\r\n");
    EXPECT_EQ(lists.items[kListShelf], (Lines{u"0,未設定", u"1,A棚", u"2,他の棚", u"3,新しい棚"}));
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\MISE.csv"), u"1,本屋,0,0:税と一括計算,0:切り捨て\r\n");

    // A shop keeps its row's terms.
    lists = LoadPickLists();
    // Without this reset the shelf flag of the first half would still be set, and the save would
    // handle that list again.
    extended = {};
    Check({{u"v1", u"M?駅前書店", u"w?10%", u"X?2:四捨五入", u"e?1:四捨五入"}}, true);
    ASSERT_EQ(SaveExtendedMasterLists(lists, extended, 1, 0), 0);
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\MISE.csv"),
              u"1,本屋,0,0:税と一括計算,0:切り捨て\r\n2,駅前書店,10,2:四捨五入,1:四捨五入\r\n");
}

} // namespace
