/*
 * Drives SaveEditorUser with filled-in entries and a target, then compares the user's whole file
 * text, so that a lost, added or moved line fails a test. Put and Get reach the fixture's tree
 * directly in CP932. A save is either merged into the lines that were there or turned down with a
 * SaveRefusal and nothing written. The last two tests cover the reading side: listed rows, state
 * codes and the grade history.
 */
#include "users/UserEditor.h"

#include <gtest/gtest.h>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "users/RegisterStartUp.h"
#include "users/UserFiles.h"

namespace {

using namespace sx::users;

plat::TStringList Lines(UnicodeStringView text)
{
    plat::TStringList lines;
    lines.SetText(text);
    return lines;
}

class UserEditorTest : public sx::testing::ProgramFixture {
protected:
    UserEditorTest()
    {
        UseIdentity(UserRegisterIdentity());
        sx::TerminalEnv().terminalNumber = 1;
    }

    static UnicodeString PathOf(UnicodeStringView folder, UnicodeStringView number)
    {
        return UnicodeString(kUserRoot) + u"\\" + UnicodeString(folder) + u"\\" + UnicodeString(number);
    }
    void Put(UnicodeStringView folder, UnicodeStringView number, UnicodeStringView text) const
    {
        tree.WriteCp932(PathOf(folder, number), text);
    }
    UnicodeString Get(UnicodeStringView folder, UnicodeStringView number) const
    {
        return tree.ReadCp932(PathOf(folder, number));
    }

    // A target for pupil folder S24 of school 005. Numbers that fit it begin with kind, school and
    // year, 1 + 005 + 24 = 100524, and four serial digits follow. The loaded number stays empty
    // for a new user.
    static EditorTarget Pupils(bool newUser, UnicodeStringView loaded = u"")
    {
        return {1, u"S24", u"005", newUser, UnicodeString(loaded)};
    }
    static EditorEntries Pupil(UnicodeStringView number)
    {
        return {u"3", u"2", u"15", u"山田　花子", UnicodeString(number), u"1,通常", u""};
    }
};

TEST_F(UserEditorTest, SavingALoadedPupilKeepsEveryLineItDoesNotSet)
{
    // Grades 1 and 2, an address, the My Page account (81), an unknown key and a key alone stay as they are.
    Put(u"S24", u"1005240007",
        u"0,1,通常\r\n1,1005240007\r\n2,0\r\n3,1\r\n4,2\r\n5,1\r\n6,3\r\n7,山田　花子\r\n8,東京都\r\n"
        u"11,4,9\r\n12,1,3\r\n81,hanako\r\n77,誰も知らない\r\n9\r\n");
    // The class label 3:A組 goes whole into key 5, but only its number into the line of the current
    // grade: key 10 + 3, so 13,3,15 with the seat. That key is new here and is appended.
    EditorEntries e = Pupil(u"1005240007");
    e.className = u"3:A組";
    e.state = kLaggingStateText;
    ASSERT_EQ(SaveEditorUser(e, Pupils(false, u"1005240007"), true), SaveRefusal::None);
    EXPECT_EQ(Get(u"S24", u"1005240007"),
              u"0,2,*未更新\r\n1,1005240007\r\n2,0\r\n3,1\r\n4,3\r\n5,3:A組\r\n6,15\r\n7,山田　花子\r\n8,東京都\r\n"
              u"11,4,9\r\n12,1,3\r\n81,hanako\r\n77,誰も知らない\r\n9\r\n13,3,15\r\n");
    // The lock is released again.
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"1005240007")));
}

TEST_F(UserEditorTest, ANewPupilAndANewStaffMemberGetTheEditorsLinesOnly)
{
    EditorEntries e = Pupil(u"1005240008");
    e.name = u"山田 花子,ヤマダ";
    e.seat = u"";
    ASSERT_EQ(SaveEditorUser(e, Pupils(true), false), SaveRefusal::None);
    // No empty field is written; blank and comma of the name are made full width.
    EXPECT_EQ(Get(u"S24", u"1005240008"),
              u"0,1,通常\r\n1,1005240008\r\n2,0\r\n3,1\r\n4,3\r\n5,2\r\n6\r\n7,山田　花子，ヤマダ\r\n13,2,0\r\n");

    EditorTarget staff{2, u"T00", u"005", true, u""};
    // Staff have no class, seat or grade line: keys 5, 6 and 11 up are missing from the file, and
    // key 4 takes the affiliation instead of the grade.
    EditorEntries s{u"", u"", u"", u"鈴木　一郎", u"2005000001", u"1,通常", kNoAffiliation};
    ASSERT_EQ(SaveEditorUser(s, staff, false), SaveRefusal::None);
    EXPECT_EQ(Get(u"T00", u"2005000001"),
              u"0,1,通常\r\n1,2005000001\r\n2,0\r\n3,2\r\n4,0:教科不明（未設定）\r\n7,鈴木　一郎\r\n");
    s.userNumber = u"2005000002";
    s.affiliation = u"3,国語";
    ASSERT_EQ(SaveEditorUser(s, staff, false), SaveRefusal::None);
    EXPECT_EQ(Get(u"T00", u"2005000002"), u"0,1,通常\r\n1,2005000002\r\n2,0\r\n3,2\r\n4,3,国語\r\n7,鈴木　一郎\r\n");
}

TEST_F(UserEditorTest, RefusedSavesWriteNothing)
{
    Put(u"S24", u"1005240009", u"3,1\r\n7,先客\r\n");
    const UnicodeString kept = Get(u"S24", u"1005240009");
    struct Case {
        const char* what;
        EditorEntries entries;
        EditorTarget target;
        SaveRefusal expected;
    };
    auto with = [](UnicodeStringView number, UnicodeStringView grade) {
        EditorEntries e = Pupil(number);
        e.grade = UnicodeString(grade);
        return e;
    };
    // Each number that gives OtherFolder differs from 100524 in one part: 1005250010 in the year,
    // 1006240010 in the school, 2005240010 in the kind. Ten full-width digits have the right
    // length and are still refused.
    const Case cases[] = {
        {"no folder listed", Pupil(u"1005240010"), {0, u"", u"005", true, u""}, SaveRefusal::NoFolder},
        {"nine digits", Pupil(u"100524001"), Pupils(true), SaveRefusal::NotTenDigits},
        {"full-width digits", Pupil(u"１００５２４００１０"), Pupils(true), SaveRefusal::NotTenDigits},
        {"a path", Pupil(u"..\\..\\x01"), Pupils(true), SaveRefusal::NotTenDigits},
        {"another year", Pupil(u"1005250010"), Pupils(true), SaveRefusal::OtherFolder},
        {"another school", Pupil(u"1006240010"), Pupils(true), SaveRefusal::OtherFolder},
        {"a staff number in a pupil folder", Pupil(u"2005240010"), Pupils(true), SaveRefusal::OtherFolder},
        {"a loaded user's number changed", Pupil(u"1005240011"), Pupils(false, u"1005240010"),
         SaveRefusal::NumberChanged},
        {"a pupil without a grade", with(u"1005240010", u""), Pupils(true), SaveRefusal::NoGrade},
        {"a new user whose file exists", Pupil(u"1005240009"), Pupils(true), SaveRefusal::AlreadyRegistered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SaveEditorUser(c.entries, c.target, true), c.expected);
        EXPECT_FALSE(SaveRefusalMessage(c.expected, c.target).empty());
        EXPECT_FALSE(tree.Exists(PathOf(u"S24", u"1005240010")));
        EXPECT_FALSE(tree.Exists(PathOf(u"S24", u"1005240011")));
        // A lock file counts as left behind only where the number passes IsSafeLockName; for a
        // name it rejects the condition is false whatever the path holds.
        EXPECT_FALSE(tree.Exists(sx::LockFilePath(c.entries.userNumber)) && sx::IsSafeLockName(c.entries.userNumber));
    }
    EXPECT_EQ(Get(u"S24", u"1005240009"), kept);
    EXPECT_NE(SaveRefusalMessage(SaveRefusal::OtherFolder, Pupils(true)).find(u"100524"), UnicodeString::npos);
}

TEST_F(UserEditorTest, ALockHeldElsewhereOrAnUnreadableFileStopsTheSave)
{
    SetLocking(3, 1);
    HoldLock(u"1005240012", 7);
    EXPECT_EQ(SaveEditorUser(Pupil(u"1005240012"), Pupils(true), true), SaveRefusal::LockRefused);
    EXPECT_FALSE(tree.Exists(PathOf(u"S24", u"1005240012")));

    // A folder where the file should be cannot be read: nothing is saved over it.
    tree.Write(PathOf(u"S24", u"1005240013") + u"\\x", "x");
    // Saved without the lock, so that the refusal comes from the failed read and not from locking.
    EXPECT_EQ(SaveEditorUser(Pupil(u"1005240013"), Pupils(false, u"1005240013"), false), SaveRefusal::Unreadable);
}

TEST_F(UserEditorTest, ListedRowsComeApartForTheEditor)
{
    ListedUser u;
    // A pupil's row has eight fields. lagging comes from the text in the seventh, *未更新, while the
    // state code in the eighth is still 1.
    ASSERT_TRUE(ParseUserListRow(u"1,1005240007,3,3:A組,15,山田　花子,*未更新,1", u));
    EXPECT_EQ(u.kind, 1);
    EXPECT_EQ(u.number, u"1005240007");
    EXPECT_EQ(u.className, u"3:A組");
    EXPECT_TRUE(u.lagging);
    ASSERT_TRUE(ParseUserListRow(u"2,2005000003,3,国語,鈴木　一郎,1", u));
    EXPECT_EQ(u.kind, 2);
    EXPECT_EQ(u.affiliation, 3);
    EXPECT_EQ(u.name, u"鈴木　一郎");
    EXPECT_FALSE(ParseUserListRow(u"1,1005240007,3", u));
    EXPECT_FALSE(ParseUserListRow(u"3,3005000001,x,y,z", u));
    EXPECT_FALSE(ParseUserListRow(u"", u));

    struct StateCase {
        const char16_t* code;
        bool lagging;
        int item;
    };
    // Code 0 wins over the lagging flag; with 1 or the unknown 9 the flag gives item 2. An empty
    // code without the flag falls back to item 1.
    for (const StateCase& c : {StateCase{u"2", false, 2}, StateCase{u"0", true, 0}, StateCase{u"1", false, 1},
                               StateCase{u"1", true, 2}, StateCase{u"", false, 1}, StateCase{u"9", true, 2}}) {
        SCOPED_TRACE(plat::ToUtf8(c.code));
        EXPECT_EQ(StateItemOfCode(c.code, c.lagging), c.item);
    }
    // With key 0 twice the later line counts, and only the code before the next comma is returned.
    EXPECT_EQ(StateCodeOf(Lines(u"0,1\r\n7,x\r\n0,2,未更新\r\n")), u"2");
}

TEST_F(UserEditorTest, TheGradeHistoryShowsTheRealGradesOnly)
{
    const plat::TStringList lines = Lines(u"7,山田\r\n11,2,5\r\n12,3,7\r\n13,4\r\n14,0,0,0\r\n81,hanako\r\n10,1,1\r\n");
    // Key minus 10 is the grade, so 11,2,5 is grade 1, class 2, seat 5; a missing seat reads as 0.
    // Key 10 would be grade 0 and is left out, and 14 is beyond the limit of 3. With 12 as the
    // limit, 14 is shown too, which makes four.
    EXPECT_EQ(GradeHistory(lines, 3), (std::vector<UnicodeString>{u"1年2組5席", u"2年3組7席", u"3年4組0席"}));
    EXPECT_EQ(GradeHistory(lines, 12).size(), 4u); // 81 is the My Page account, never grade 71

    std::vector<UnicodeString> items;
    // -1 means no file, -2 a file without any line, 0 a history read.
    EXPECT_EQ(ReadGradeHistory(u"1005240007", 3, items), -1);
    Put(u"S24", u"1005240007", u"");
    EXPECT_EQ(ReadGradeHistory(u"1005240007", 3, items), -2);
    Put(u"S24", u"1005240007", u"11,2,5\r\n");
    EXPECT_EQ(ReadGradeHistory(u"1005240007", 3, items), 0);
    EXPECT_EQ(items, std::vector<UnicodeString>{u"1年2組5席"});
}

} // namespace
