/*
 * Checks how the master lists travel between their CSV files and memory. ReadMasterLists fills the
 * page from the fixture's file tree, AddMasterListEntry appends a numbered line in memory and sets
 * the changed mark, and WriteMasterLists merges the added names into what the files hold at that
 * moment. The tests look at both ends, comparing the page's fields and the exact CP932 bytes on
 * disk. Two tests turn locking on to see what a foreign lock and a failed write leave behind.
 */
#include "settings/sx41kkset/MasterListsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

class MasterListsTest : public kkset_test::KksetFixture {
protected:
    // Running as terminal 2 makes a lock file that holds 5 belong to another terminal.
    MasterListsTest() { state.terminalNumber = 2; }

    void UseLocks(int wait) { SetLocking(1, wait); }
    bool LockFolderEmpty() const { return tree.LockFolderEntries().empty(); }

    sx::MasterListsPage page;
};

TEST_F(MasterListsTest, NextCodeFollowsTheHighestCodeInAnyOrder)
{
    // The lines are out of order on purpose: the last number is 5 but the highest is 7, so the
    // next code is 8. The blank line and the non-numeric x stay as items without counting as
    // codes.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\TANA.csv", u"3,絵本\r\n7,文庫\r\n\r\n5,新書\r\nx,名前なし\r\n");
    ASSERT_EQ(sx::ReadMasterLists(page), 0);
    const sx::MasterList& shelves = page.lists[sx::ListTana];
    EXPECT_FALSE(shelves.missing);
    EXPECT_EQ(shelves.items, (std::vector<UnicodeString>{u"3,絵本", u"7,文庫", u"", u"5,新書", u"x,名前なし"}));
    EXPECT_EQ(shelves.nextCode, 8);
    // A list without a file is no error: the read still returns 0, and its codes start at 1.
    EXPECT_TRUE(page.lists[sx::ListMise].missing);
    EXPECT_EQ(page.lists[sx::ListMise].nextCode, 1);
}

TEST_F(MasterListsTest, AdditionsToAMissingListAreWrittenWithCodesFromOne)
{
    sx::ReadMasterLists(page);
    ASSERT_EQ(sx::AddMasterListEntry(page, state, sx::ListBetu, u"郷土資料"), sx::MasterEntryAdded);
    ASSERT_EQ(sx::AddMasterListEntry(page, state, sx::ListBetu, u"参考図書"), sx::MasterEntryAdded);
    // The mark is a flag and not a counter: two additions leave it at 1.
    EXPECT_EQ(state.changedMark, 1);
    EXPECT_EQ(page.lists[sx::ListBetu].items, (std::vector<UnicodeString>{u"1,郷土資料", u"2,参考図書"}));
    EXPECT_EQ(page.lists[sx::ListBetu].nextCode, 3);

    ASSERT_EQ(sx::WriteMasterLists(page, state), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\BETU.csv"), Cp932(u"1,郷土資料\r\n2,参考図書\r\n"));
    EXPECT_FALSE(page.lists[sx::ListBetu].changed);
    // Lists without additions are not touched: they stay missing.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\MISE.csv"));
}

TEST_F(MasterListsTest, AShopCarriesTheStandardDiscountFields)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"7,駅前書店,5,1:切り捨て,1:四捨五入\r\n");
    sx::ReadMasterLists(page);
    sx::AddMasterListEntry(page, state, sx::ListMise, u"学校書房");
    // The code is one above the highest, 7 + 1 = 8. The discount fields are fixed starting values,
    // not copies of the 5 and the 1s in the line before.
    EXPECT_EQ(page.lists[sx::ListMise].items.back(), u"8,学校書房,0,0:税と一括計算,0:切り捨て");
    EXPECT_EQ(page.lists[sx::ListMise].nextCode, 9);
    sx::AddMasterListEntry(page, state, sx::ListTana, u"絵本");
    // Only the name and code go into a shelf line; the three extra fields belong to shops.
    EXPECT_EQ(page.lists[sx::ListTana].items.back(), u"1,絵本");

    ASSERT_EQ(sx::WriteMasterLists(page, state), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\MISE.csv"),
              Cp932(u"7,駅前書店,5,1:切り捨て,1:四捨五入\r\n8,学校書房,0,0:税と一括計算,0:切り捨て\r\n"));
}

TEST_F(MasterListsTest, SavingWithoutAdditionsWritesNothingAndBlankLinesSurvive)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KYOUKA.csv", u"1,国語\n\n2,算数\n"); // LF lines
    sx::ReadMasterLists(page);
    // With no additions the file must keep its bytes, so its LF line ends are not turned into CR
    // LF.
    ASSERT_EQ(sx::WriteMasterLists(page, state), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\KYOUKA.csv"), Cp932(u"1,国語\n\n2,算数\n"));

    sx::AddMasterListEntry(page, state, sx::ListKyouka, u"理科");
    ASSERT_EQ(sx::WriteMasterLists(page, state), 0);
    // The lines read stay as they were, line ends and all; the new one ends with CR LF.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\KYOUKA.csv"), Cp932(u"1,国語\n\n2,算数\n3,理科\r\n"));
}

TEST_F(MasterListsTest, AnotherPCsAdditionMadeMeanwhileIsKept)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\SIRYOU.csv", u"1,図書\r\n2,雑誌\r\n");
    sx::ReadMasterLists(page);
    sx::AddMasterListEntry(page, state, sx::ListSiryou, u"紙芝居");
    // In memory the new entry takes 2 + 1 = 3, a code that holds only until the save looks at the
    // file again.
    EXPECT_EQ(page.lists[sx::ListSiryou].items.back(), u"3,紙芝居");

    // Another PC saves its own entry with the code this window also counted on.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\SIRYOU.csv", u"1,図書\r\n2,雑誌\r\n3,ＤＶＤ\r\n");
    // The save numbers the name afresh from the file: 3 is now taken, so 紙芝居 moves to 4 and the
    // next code becomes 5. Writing the remembered line instead would put code 3 in the file twice.
    ASSERT_EQ(sx::WriteMasterLists(page, state), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\SIRYOU.csv"), Cp932(u"1,図書\r\n2,雑誌\r\n3,ＤＶＤ\r\n4,紙芝居\r\n"));
    EXPECT_EQ(page.lists[sx::ListSiryou].items,
              (std::vector<UnicodeString>{u"1,図書", u"2,雑誌", u"3,ＤＶＤ", u"4,紙芝居"}));
    EXPECT_EQ(page.lists[sx::ListSiryou].nextCode, 5);
    // A name that reached the file no longer waits to be added.
    EXPECT_TRUE(page.lists[sx::ListSiryou].addedNames.empty());
}

TEST_F(MasterListsTest, NamesAreRefusedWhenEmptyAndKeptWholeWhenTheyHoldSeparators)
{
    sx::ReadMasterLists(page);
    EXPECT_EQ(sx::AddMasterListEntry(page, state, sx::ListHimoku, u""), sx::MasterEntryEmptyName);
    EXPECT_EQ(sx::AddMasterListEntry(page, state, sx::ListHimoku, u"  \t "), sx::MasterEntryEmptyName);
    // List number 8 lies outside the known lists. This refusal, like the two for blank names, must
    // leave the mark, the list and its next code alone.
    EXPECT_EQ(sx::AddMasterListEntry(page, state, 8, u"x"), sx::MasterEntryBadList);
    EXPECT_EQ(state.changedMark, 0);
    EXPECT_FALSE(page.lists[sx::ListHimoku].changed);
    EXPECT_EQ(page.lists[sx::ListHimoku].nextCode, 1);

    // The outer spaces are trimmed, while the inner comma, space and quotes become their
    // full-width forms. The name then can't break the comma-separated line.
    ASSERT_EQ(sx::AddMasterListEntry(page, state, sx::ListHimoku, u" 図書費,消耗品 \"A\" "), sx::MasterEntryAdded);
    EXPECT_EQ(page.lists[sx::ListHimoku].items.back(), u"1,図書費，消耗品　＂A＂");
    ASSERT_EQ(sx::WriteMasterLists(page, state), 0);
    const UnicodeString line = tree.ReadCp932(u"\\SHELVXGYO\\SXI\\HIMOKU.csv");
    ASSERT_TRUE(plat::EndsWith(line, u"\r\n"));
    // The CR LF is two characters and has to go before the split, or it would end up in the last
    // field. A name that kept its half-width comma would give three fields here.
    const auto fields = plat::SplitCommaText(line.substr(0, line.size() - 2));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1], u"図書費，消耗品　＂A＂");
}

TEST_F(MasterListsTest, AForeignLockStopsTheSaveAndKeepsTheEntries)
{
    // With a wait of 0 the test doesn't sit waiting for a lock that won't be freed.
    UseLocks(0);
    tree.Write(u"\\SHELVXGYO\\HAITA41\\kumi_H.txt", "5\r\n");
    sx::ReadMasterLists(page);
    sx::AddMasterListEntry(page, state, sx::ListKumi, u"ひまわり");
    // The refused save shows its message, creates no list and leaves the other terminal's lock
    // file as it was. The list stays marked as changed, which lets a later save try again.
    EXPECT_EQ(sx::WriteMasterLists(page, state), -1);
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{sx::kForeignLockMessage}));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\KUMI.csv"));
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\HAITA41\\kumi_H.txt"), "5\r\n");
    EXPECT_TRUE(page.lists[sx::ListKumi].changed);

    // Freed: the next save writes the entry and leaves no lock behind.
    plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\kumi_H.txt");
    EXPECT_EQ(sx::WriteMasterLists(page, state), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\KUMI.csv"), Cp932(u"1,ひまわり\r\n"));
    EXPECT_TRUE(LockFolderEmpty());
}

TEST_F(MasterListsTest, AFailedWriteIsReportedAndTheLockReleased)
{
    UseLocks(5);
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\SYUBETU.csv", u"1,購入\r\n");
    sx::ReadMasterLists(page);
    sx::AddMasterListEntry(page, state, sx::ListSyubetu, u"寄贈");
    // The first write-like operation is the lock; the second the list.
    plat::InjectWriteFault(2, EIO);
    // The error number comes back to the caller, the file keeps its old line and the lock is gone.
    // Since the entry is still pending, the same call succeeds once the fault is cleared.
    EXPECT_EQ(sx::WriteMasterLists(page, state), EIO);
    plat::ClearFaults();
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\SYUBETU.csv"), Cp932(u"1,購入\r\n"));
    EXPECT_TRUE(LockFolderEmpty());
    EXPECT_TRUE(page.lists[sx::ListSyubetu].changed);
    EXPECT_EQ(sx::WriteMasterLists(page, state), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\SYUBETU.csv"), Cp932(u"1,購入\r\n2,寄贈\r\n"));
}

TEST_F(MasterListsTest, TheClassNameFileIsDeletedWithoutAQuestion)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,さくら\r\n");
    sx::ReadMasterLists(page);
    // The deletion acts at once on both the file and the list in memory, so there is nothing left
    // to save and the changed mark stays 0.
    EXPECT_EQ(sx::DeleteClassNameFile(page), 0);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\KUMI.csv"));
    EXPECT_TRUE(page.lists[sx::ListKumi].items.empty());
    EXPECT_EQ(state.changedMark, 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(sx::DeleteClassNameFile(page), 0); // already gone
}

TEST_F(MasterListsTest, ControlsNameTheirLists)
{
    // Edit fields and combo boxes both lead to a list number. The names must match the form's
    // controls: the class list is reached by Eclass, while Ekumi gives -1 although the list itself
    // is ListKumi.
    EXPECT_EQ(sx::MasterListOfControl(u"Eukeire"), sx::ListSyubetu);
    EXPECT_EQ(sx::MasterListOfControl(u"CBkyoukaKobetu"), sx::ListKyouka);
    EXPECT_EQ(sx::MasterListOfControl(u"Eclass"), sx::ListKumi);
    EXPECT_EQ(sx::MasterListOfControl(u"Ekumi"), -1);
}

} // namespace
