/*
 * Searches for users by name in a small data tree and checks the lines handed back for display.
 * The fixture writes one user file per kind, and a test then plants index files under the keys it
 * will search. An index line yields a user number; the name and place shown come from the user
 * file, which is why expected lines hold blanks and readings that the index names lack. The
 * affiliation list, the lending rules and simulated faults are shared state that also shapes the
 * results.
 */
#include "desk/NameSearch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/LostShare.h"

#include "common/LendingRules.h"
#include "desk/DeskNewUser.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::desk;
using namespace sx::lending;

class NameSearchTest : public fixture::LendingFixture {
protected:
    NameSearchTest()
    {
        // LookAtNameIndex judges the index by this folder: with 127 gone it answers ENOENT even
        // while other folders remain under WUSERIDX.
        std::filesystem::create_directories(tree.DataRoot() / "WUSERIDX" / "127");
        // A line is a field number and its value. Fields 4, 5 and 6 become year, class and seat,
        // so 3, 2 and 15 give 3年2組15席. The folder's two digits match the fifth and sixth of the
        // user number: 1123190042 lies in S19.
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042",
                        u"0,1\r\n1,1123190042\r\n3,1\r\n4,3\r\n5,2\r\n6,15\r\n7,山田　花子／ヤマダ　ハナコ\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000005",
                        u"0,1\r\n1,2123000005\r\n3,2\r\n4,3\r\n7,山田　太郎\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\E00\\3123000007",
                        u"0,1\r\n1,3123000007\r\n3,3\r\n7,鈴木　花子\r\n9,03-1234-5678\r\n");
        DeskAffiliations() = {u"0:教科未設定", u"1:国語", u"2:数学", u"3:理科"};
    }

    void Index(UnicodeStringView key, UnicodeStringView lines) { tree.WriteCp932(NameIndexPath(key), lines); }

    std::vector<UnicodeString> Search(UnicodeStringView text, UnicodeStringView filter = u"111")
    {
        std::vector<UnicodeString> results;
        const int n = SearchUserByName(text, filter, results);
        EXPECT_EQ(n, static_cast<int>(results.size()));
        return results;
    }

    static constexpr const char16_t* kPupilLine = u"1123190042,山田　花子／ヤマダ　ハナコ,生徒,3年2組15席,";
    static constexpr const char16_t* kStaffLine = u"2123000005,山田　太郎,職員,3:理科,3,";
    static constexpr const char16_t* kGeneralLine = u"3123000007,鈴木　花子,一般,03-1234-5678,";
};

TEST_F(NameSearchTest, IndexFileIsChosenByTheFirstTwoUnits)
{
    // The first unit gives its remainder by 128, the second its quotient and remainder: A is 65,
    // and B is 66 = 0 × 128 + 66. A third character has no effect, so names sharing a file are
    // told apart by matching the lines.
    EXPECT_EQ(NameIndexPath(u"AB"), u"\\WUSERIDX\\65\\0\\66");
    EXPECT_EQ(NameIndexPath(u"ABC"), u"\\WUSERIDX\\65\\0\\66");
    // One character gets "＊" (U+FF0A): (0xFF0A div 128) mod 128 = 126, 0xFF0A mod 128 = 10.
    EXPECT_EQ(NameIndexPath(u"A"), u"\\WUSERIDX\\65\\126\\10");
    // 山 U+5C71 mod 128 = 113; 田 U+7530: 234 mod 128 = 106, 48.
    EXPECT_EQ(NameIndexPath(u"山田"), u"\\WUSERIDX\\113\\106\\48");
    EXPECT_EQ(NameIndexPath(u""), u"");
}

TEST_F(NameSearchTest, FamilyGivenAndFullNameKeysGiveEachUserOnceInNumberOrder)
{
    // The lines stand in falling number order and 1123190042 is in both files, so the expected
    // result needs sorting as well as removal of the duplicate.
    Index(u"山田", u"2123000005,山田太郎,2\r\n1123190042,山田花子,1\r\n");
    Index(u"花子", u"3123000007,鈴木花子,3\r\n1123190042,山田花子,1\r\n");
    for (const UnicodeString text : {u"山田　花子", u"山田 花子"}) {
        EXPECT_EQ(Search(text), (std::vector<UnicodeString>{kPupilLine, kStaffLine, kGeneralLine}))
            << plat::ToUtf8(text);
    }
    // Without a blank only the family key is searched.
    EXPECT_EQ(Search(u"花子"), (std::vector<UnicodeString>{kPupilLine, kGeneralLine}));
    // This text opens the same file as 山田, but the indexed name must contain the whole text, which
    // drops 山田太郎.
    EXPECT_EQ(Search(u"山田花子"), (std::vector<UnicodeString>{kPupilLine}));
}

TEST_F(NameSearchTest, EmptyTextChangesNothing)
{
    std::vector<UnicodeString> results{u"kept"};
    EXPECT_EQ(SearchUserByName(u"", u"111", results), -2);
    EXPECT_EQ(results, std::vector<UnicodeString>{u"kept"});
}

TEST_F(NameSearchTest, OneCharacterKeyIsMatchedWithTheMark)
{
    // The key becomes 林＊, so 林田 in the same file does not match although it starts with 林.
    Index(u"林", u"1123190042,林＊,1\r\n2123000005,林田,2\r\n");
    EXPECT_EQ(Search(u"林"), std::vector<UnicodeString>{kPupilLine});
}

TEST_F(NameSearchTest, LeadingBlankSearchesOnlyTheGivenKeyCutToTen)
{
    // Twelve letters are typed but the indexed name holds just the first ten, so a hit proves the
    // cut to ABCDEFGHIJ. The leading x shows that the key may stand inside the name.
    Index(u"AB", u"3123000007,xABCDEFGHIJx,3\r\n");
    EXPECT_EQ(Search(u" ABCDEFGHIJKL"), std::vector<UnicodeString>{kGeneralLine});
    // Blanks inside the given part are removed before the key is used.
    EXPECT_EQ(Search(u"　ABC DEF"), std::vector<UnicodeString>{kGeneralLine});
}

TEST_F(NameSearchTest, KindFilter)
{
    Index(u"山田", u"2123000005,山田太郎,2\r\n1123190042,山田花子,1\r\n");
    EXPECT_EQ(Search(u"山田", u"000"), std::vector<UnicodeString>{});
    EXPECT_EQ(Search(u"山田", KindFilter(true, false, false)), std::vector<UnicodeString>{kPupilLine});
    EXPECT_EQ(Search(u"山田", KindFilter(false, true, true)), std::vector<UnicodeString>{kStaffLine});

    struct Case {
        const char16_t* kind;
        const char16_t* filter;
        int ticked;
    };
    // The filter has a digit each for pupils, staff and general users, in that order. A kind other
    // than a single 1, 2 or 3 is not ticked, nor is kind 3 when the filter has just two digits.
    for (const Case c : {Case{u"1", u"100", 1}, Case{u"2", u"100", 0}, Case{u"3", u"001", 1}, Case{u"4", u"111", 0},
                         Case{u"", u"111", 0}, Case{u"12", u"111", 0}, Case{u"3", u"11", 0}})
        EXPECT_EQ(UserKindTicked(c.kind, c.filter), c.ticked) << plat::ToUtf8(c.kind) << "/" << plat::ToUtf8(c.filter);
}

TEST_F(NameSearchTest, HostileIndexLinesAreSkipped)
{
    // A file planted where a path built from an index line could lead.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\1123190042", u"0,1\r\n3,1\r\n7,秘密\r\n");
    // The user number goes into a file path, so a line counts when it has three fields and the
    // number is ten half-width digits. The rejected lines hold path text, nine digits, full-width
    // digits, eleven digits, four fields, two fields and nothing.
    Index(u"山田", u"..\\..\\SXI\\1123190042,山田,1\r\n"
                   u"S19\\1123190042,山田,1\r\n"
                   u"112319004,山田,1\r\n"
                   u"１１２３１９００４２,山田,1\r\n"
                   u"11231900421,山田,1\r\n"
                   u"2123000005,山田,2,extra\r\n"
                   u"3123000007,山田\r\n"
                   u"\r\n"
                   u"1123190042,山田花子,1\r\n");
    EXPECT_EQ(Search(u"山田"), std::vector<UnicodeString>{kPupilLine});
}

TEST_F(NameSearchTest, HitWithoutUserFileIsANotice)
{
    Index(u"山田", u"1123190099,山田次郎,1\r\n");
    const auto results = Search(u"山田");
    ASSERT_EQ(results, std::vector<UnicodeString>{u"1123190099,利用者情報を取得できません！"});
    EXPECT_TRUE(IsNoticeLine(results[0]));
    EXPECT_FALSE(IsNoticeLine(kPupilLine));
}

TEST_F(NameSearchTest, StaffAffiliationOutsideTheListShowsTheFirstItem)
{
    // Code 9 is beyond the four items 0 to 3: the text falls back to the first one, while the
    // stored 9 stays in the next field.
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000005", u"1,2123000005\r\n3,2\r\n4,9\r\n7,山田　太郎\r\n");
    Index(u"山田", u"2123000005,山田太郎,2\r\n");
    EXPECT_EQ(Search(u"山田"), std::vector<UnicodeString>{u"2123000005,山田　太郎,職員,0:教科未設定,9,"});
}

TEST_F(NameSearchTest, VariantCharactersAreSearchedInTheirFirstForm)
{
    tree.WriteCp932(kNameVariantsPath, u"斉斎齋\r\n辺邊邉\r\n");
    ASSERT_EQ(LoadNameVariants(), 0);
    EXPECT_EQ(NormaliseVariantCharacters(u"齋藤　邉 x"), u"斉藤　辺 x");
    // The two spellings lie in different files, 斉 giving 9 and 齋 75 as the first folder, so the
    // user found tells which key was used.
    Index(u"斉藤", u"1123190042,斉藤花子,1\r\n");
    Index(u"齋藤", u"2123000005,齋藤太郎,2\r\n");

    sx::LendingRulesEnv().nameVariants = true;
    EXPECT_EQ(Search(u"齋藤"), std::vector<UnicodeString>{kPupilLine});
    sx::LendingRulesEnv().nameVariants = false;
    EXPECT_EQ(Search(u"齋藤"), std::vector<UnicodeString>{kStaffLine});
}

TEST_F(NameSearchTest, IndexFolderTellsWhetherTheIndexExists)
{
    EXPECT_TRUE(NameIndexExists());
    std::filesystem::remove_all(tree.DataRoot() / "WUSERIDX");
    EXPECT_FALSE(NameIndexExists());
}

// An index the share did not answer for is not "not made yet", nor "no user
// of that name": told, and what was listed stays.
TEST_F(NameSearchTest, AnIndexThatCannotBeReadIsToldNotTakenAsEmptyOrMissing)
{
    Index(u"山田", u"1123190042,山田花子,1\r\n");
    const std::string index = tree.Read(NameIndexPath(u"山田"));
    std::vector<UnicodeString> results{u"listed before"};
    // The fault lasts until ClearFaults. NameIndexExists is false here just as for a missing
    // index, so telling the two apart takes LookAtNameIndex.
    plat::SimulateReadFailure(ENOTCONN);
    EXPECT_EQ(LookAtNameIndex(), ENOTCONN);
    EXPECT_FALSE(NameIndexExists());
    EXPECT_EQ(SearchUserByName(u"山田", u"111", results), kNameIndexUnreadable);
    plat::ClearFaults();
    EXPECT_EQ(results, std::vector<UnicodeString>{u"listed before"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(sx::kLostShareHeading), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(NameIndexPath(u"山田")), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
    EXPECT_EQ(tree.Read(NameIndexPath(u"山田")), index);

    // A file standing at the folder's name is no index either, and is told so.
    std::filesystem::remove_all(tree.DataRoot() / "WUSERIDX" / "127");
    tree.Write(u"\\WUSERIDX\\127", "x");
    EXPECT_EQ(LookAtNameIndex(), ENOTDIR);
    std::filesystem::remove(tree.DataRoot() / "WUSERIDX" / "127");
    EXPECT_EQ(LookAtNameIndex(), ENOENT);
    // A key whose index file is missing finds no one, quietly.
    boxes.clear();
    EXPECT_EQ(SearchUserByName(u"鈴木", u"111", results), 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
