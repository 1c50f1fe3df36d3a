#include "lending/UserLookup.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "common/LendingRules.h"
#include "common/LostShare.h"
#include "common/SchoolSettings.h"
#include "lending/ClassDisplayMode.h"
#include "lending/LendingCounters.h"
#include "users/UserFiles.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"

using namespace sx::users;

namespace {

using namespace sx::lending;

constexpr const char16_t* kPupilFile = u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042";
constexpr const char16_t* kPupilText =
    u"0,1,通常\r\n1,1123190042\r\n2,0\r\n3,1\r\n4,3\r\n5,3:B組\r\n6,15\r\n7,山田　花子／ヤマダ　ハナコ\r\n";
constexpr const char16_t* kStaffText = u"0,1\r\n1,2123000005\r\n2,0\r\n3,2\r\n4,3\r\n7,佐藤　一郎\r\n";
constexpr const char16_t* kGeneralText =
    u"0,1\r\n1,3123000007\r\n2,0\r\n3,3\r\n7,鈴木　次郎\r\n8,東京都千代田区\r\n9,03-1234-5678\r\n";

class UserLookupTest : public fixture::LendingFixture {
protected:
    UserLookupTest()
    {
        tree.WriteCp932(kPupilFile, kPupilText);
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000005", kStaffText);
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\E00\\3123000007", kGeneralText);
    }

    void UseClassNames(std::vector<UnicodeString> numbers, std::vector<UnicodeString> names)
    {
        sx::LendingRulesEnv().classNames = true;
        sx::ClassListEnv().numbers = std::move(numbers);
        sx::ClassListEnv().names = std::move(names);
        sx::ClassListEnv().count = static_cast<int>(sx::ClassListEnv().names.size());
    }
};

TEST_F(UserLookupTest, EachKindUnderEachClassDisplayMode)
{
    struct Case {
        int kind;
        const char16_t* number;
        int mode;
        const char16_t* classText;
        int classNumber, grade;
        const char16_t* name;
    };
    const Case cases[] = {
        {1, u"1123190042", kClassWhole, u"3:B組", 3, 3, u"山田　花子"},
        {1, u"1123190042", kClassNameOnly, u"B組", 3, 3, u"山田　花子"},
        {1, u"1123190042", kClassNumberOnly, u"3", 3, 3, u"山田　花子"},
        {2, u"2123000005", kClassNameOnly, u"", 0, 3, u"佐藤　一郎"},
        {3, u"3123000007", kClassNumberOnly, u"", 0, 0, u"鈴木　次郎"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " mode " << c.mode);
        ClassDisplayModeEnv() = c.mode;
        UserLendingValues v;
        ASSERT_EQ(ReadUserLendingFile(c.kind, c.number, v), kUserValid);
        EXPECT_EQ(v.classText, UnicodeString(c.classText));
        EXPECT_EQ(v.classNumber, c.classNumber);
        EXPECT_EQ(v.gradeNumber, c.grade);
        EXPECT_EQ(v.name, UnicodeString(c.name));
    }
    UserLendingValues v;
    ASSERT_EQ(ReadUserLendingFile(3, u"3123000007", v), kUserValid);
    EXPECT_EQ(v.address, u"東京都千代田区");
    EXPECT_EQ(v.contact, u"03-1234-5678");
    ASSERT_EQ(ReadUserLendingFile(1, u"1123190042", v), kUserValid);
    EXPECT_EQ(v.address, u"");
    EXPECT_EQ(v.seat, u"15");
}

TEST_F(UserLookupTest, StatesAndShortFiles)
{
    struct Case {
        const char16_t* stateLine;
        int result;
    };
    const Case cases[] = {{u"0,0,無効", kUserInvalid},
                          {u"0,2,*未更新", kUserNotUpdated},
                          {u"0,1,通常", kUserValid},
                          {u"0", kUserValid},
                          {u"0,", kUserValid}};
    for (const Case& c : cases) {
        tree.WriteCp932(kPupilFile, UnicodeString(c.stateLine) + u"\r\n" + UnicodeString(kPupilText).substr(8));
        UserLendingValues v;
        EXPECT_EQ(ReadUserLendingFile(1, u"1123190042", v), c.result) << plat::ToUtf8(c.stateLine);
    }
    UserLendingValues v;
    EXPECT_EQ(ReadUserLendingFile(1, u"1123190043", v), kUserNoFile);
    // Seven lines are too few for a pupil; six are enough for staff.
    tree.WriteCp932(kPupilFile, u"0,1\r\n1,1123190042\r\n3,1\r\n4,3\r\n5,3\r\n6,15\r\n7,山田\r\n");
    EXPECT_EQ(ReadUserLendingFile(1, u"1123190042", v), kUserTooFewLines);
    EXPECT_EQ(ReadUserLendingFile(2, u"2123000005", v), kUserValid);
    EXPECT_EQ(ReadUserLendingFile(4, u"2123000005", v), kUserBadKind);
    std::filesystem::create_directory(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "S19" / "1123190044");
    EXPECT_EQ(ReadUserLendingFile(1, u"1123190044", v), kUserUnreadable);
}

TEST_F(UserLookupTest, AFileOfAnotherNumberOrWithoutKeyedLinesIsNoUser)
{
    const UnicodeString tail = UnicodeString(kPupilText).substr(UnicodeString(kPupilText).find(u"2,0"));
    struct Case {
        const char* what;
        UnicodeString text;
    };
    const Case cases[] = {
        {"key 1 names another pupil", u"0,1\r\n1,1123190099\r\n" + tail},
        {"no key 1", u"0,1\r\n" + tail + u"99,x\r\n"},
        {"no keyed line at all", u"山田\r\n,1\r\nx\r\n\r\n \r\n,,\r\nabc\r\n-\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.WriteCp932(kPupilFile, c.text);
        UserLendingValues v;
        EXPECT_EQ(ReadUserLendingFile(1, u"1123190042", v), kUserOtherNumber);
        EXPECT_EQ(v.name, u"");
    }
}

TEST_F(UserLookupTest, ClassNamesAreLookedUpInTheClassList)
{
    UseClassNames({u"1", u"2", u"25"}, {u"A組", u"B組", u"Z組"});
    struct Case {
        const char16_t* classLine;
        int result, number;
    };
    const Case cases[] = {{u"5,3", kUserValid, 3}, // a number is taken as it stands
                          {u"5,B組", kUserValid, 2},
                          {u"5,Z組", kUserValid, 0}, // listed, but outside 1..20
                          {u"5,C組", kUserClassNotListed, 0}};
    for (const Case& c : cases) {
        boxes.clear();
        tree.WriteCp932(kPupilFile, u"0,1\r\n1,1123190042\r\n2,0\r\n3,1\r\n4,3\r\n" + UnicodeString(c.classLine) +
                                        u"\r\n6,15\r\n7,山田\r\n");
        UserLendingValues v;
        EXPECT_EQ(ReadUserLendingFile(1, u"1123190042", v), c.result) << plat::ToUtf8(c.classLine);
        if (c.result == kUserValid) {
            EXPECT_EQ(v.classNumber, c.number);
        }
        EXPECT_EQ(boxes.size(), c.result == kUserValid ? 0u : 2u);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"警告：利用者のクラス名が、クラス名データに一致しません！");
    EXPECT_EQ(boxes[1].text, u"警告：利用者のクラス名が、正しい形式でない可能性があります。この利用者データを確認して下"
                             u"さい。｛利用者管理｝");

    UseClassNames({}, {});
    UserLendingValues v;
    EXPECT_EQ(ReadUserLendingFile(1, u"1123190042", v), kUserValid);
    EXPECT_EQ(v.classNumber, 0);
}

TEST_F(UserLookupTest, TheNameBeforeItsReading)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {{u"山田　花子／ヤマダ　ハナコ", u"山田　花子"},
                                                                 {u"／ヤマダ", u""},
                                                                 {u"a/b／c", u"a/b"},
                                                                 {u"a/b", u"a"},
                                                                 {u"山田", u"山田"},
                                                                 {u"", u""}};
    for (const auto& [text, name] : cases)
        EXPECT_EQ(TextBeforeSeparator(text), UnicodeString(name)) << plat::ToUtf8(text);
}

TEST_F(UserLookupTest, EveryWriterKeepsTheLinesItDoesNotSet)
{
    tree.WriteCp932(kPupilFile, UnicodeString(kPupilText) + u"81,yamada01\r\n12,2,7\r\n99,未知の行\r\n");
    // The desk's new-user panel, a pupil updated to grade 4.
    const std::vector<UnicodeString> prepared = {
        u"0,1", u"1,1123190042", u"2,0",  u"3,1",  u"4,4",          u"5,1",
        u"6,3", u"7,山田　花子", u"11,0", u"12,0", u"13,0,0,0,0,0", u"14,0,0,0,0,0,0,0,0,0,0,0"};
    ASSERT_EQ(CreateUserLendingFile(1, u"1123190042", prepared), kUserFileCreated);
    const UnicodeString expected = u"0,1\r\n1,1123190042\r\n2,0\r\n3,1\r\n4,4\r\n5,1\r\n6,3\r\n7,山田　花子\r\n"
                                   u"81,yamada01\r\n12,0\r\n99,未知の行\r\n11,0\r\n13,0,0,0,0,0\r\n"
                                   u"14,0,0,0,0,0,0,0,0,0,0,0\r\n";
    EXPECT_EQ(tree.ReadCp932(kPupilFile), expected);
    // The register's editor (a line with its key alone for an empty value) keeps them too.
    ASSERT_EQ(WriteUserFile(1, u"1123190042", {u"0,1,通常", u"6", u"15,2,8"}, false), kUserFileWritten);
    EXPECT_NE(tree.ReadCp932(kPupilFile).find(u"81,yamada01\r\n12,0\r\n99,未知の行\r\n"), UnicodeString::npos);
    EXPECT_NE(tree.ReadCp932(kPupilFile).find(u"\r\n6\r\n"), UnicodeString::npos);
}

TEST_F(UserLookupTest, AFailedRewriteIsNoCreatedFile)
{
    plat::InjectWriteFault(1);
    EXPECT_EQ(CreateUserLendingFile(1, u"1123190042", {u"0,0"}), kUserFileCreateMissing);
    EXPECT_EQ(tree.ReadCp932(kPupilFile), kPupilText);
}

// The look after a write that was made: only a name not there is a file not
// written; a look the share did not answer, or any other failed look, is told
// and leaves the create's outcome unknown.
TEST_F(UserLookupTest, TheLookAfterTheWriteIsMissingOnlyWhenTheNameIsNotThere)
{
    const struct {
        int err;
        int result;
        const char16_t* told; // "" no box
    } cases[] = {
        {ENOENT, kUserFileCreateMissing, u""},
        {ENOTCONN, kUserFileCreateUnknown, sx::kLostShareHeading},
        {ESTALE, kUserFileCreateUnknown, sx::kLostShareHeading},
        {EACCES, kUserFileCreateUnknown, u"を開けません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        tree.WriteCp932(kPupilFile, kPupilText);
        boxes.clear();
        // The writer's read of the old file is answered; the look after the write is not.
        plat::SimulateReadFailure(c.err, 1, 1);
        EXPECT_EQ(CreateUserLendingFile(1, u"1123190042", {u"4,4"}), c.result);
        plat::ClearFaults();
        // The write itself was made whatever the look says.
        EXPECT_NE(tree.ReadCp932(kPupilFile).find(u"\r\n4,4\r\n"), UnicodeString::npos);
        if (UnicodeStringView(c.told).empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.told), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
            EXPECT_NE(boxes[0].text.find(u"1123190042"), UnicodeString::npos);
        }
    }
}

TEST_F(UserLookupTest, CreatingUnderARefusedLockSaysSo)
{
    SetLocking(3, 1);
    HoldLock(u"2123000009", 7);
    EXPECT_EQ(CreateUserLendingFile(2, u"2123000009", {u"0,1"}), kUserFileCreateLockRefused);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"排他抑制により、ファイルを作成できませんでした！");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000009"));
    EXPECT_EQ(CreateUserLendingFile(4, u"2123000009", {u"0,1"}), kUserFileCreateBadKind);
    // A full disk at the lock: its own result after the file error, not the refusal's message.
    boxes.clear();
    plat::InjectWriteFault(1, ENOSPC);
    EXPECT_EQ(CreateUserLendingFile(2, u"2123000011", {u"0,1"}), kUserFileCreateLockFileError);
    plat::ClearFaults();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"ディスクに十分な空き領域がありません。"), UnicodeString::npos);
    EXPECT_EQ(CreateUserLendingFile(2, u"2123000010", {u"0,1", u"3,2"}), kUserFileCreated);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"2123000010")));
}

// What no user number is never becomes a path: not for the user file, nor
// for the counters, nor for a lock.
TEST_F(UserLookupTest, BadUserNumbersReadAndCreateNothing)
{
    SetLocking(3, 1);
    // What the first bad number would reach if it became a path.
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "S" / "1123");
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S\\xx", kPupilText);
    const auto before = Snapshot();
    const UnicodeString bad[] = {u"1123\\..\\xx",         u"112319004",  u"11231900421",
                                 u"１１２３１９００４２", u"1123 90042", u" 123190042",
                                 u"112319004a",           u"",           UnicodeString(u"112319004\0", 10)};
    for (const UnicodeString& number : bad) {
        SCOPED_TRACE(plat::ToUtf8(number));
        UserLendingValues v;
        EXPECT_EQ(ReadUserLendingFile(1, number, v), kUserBadNumber);
        EXPECT_EQ(CreateUserLendingFile(1, number, {u"0,1"}), kUserFileCreateBadNumber);
        EXPECT_EQ(WriteUserFile(1, number, {u"0,1"}, true), kUserFileBadNumber);
        for (int mode : {0, 1, 2})
            EXPECT_EQ(UpdateUserRemainingCount(1, number, mode), kCountBadNumber);
        EXPECT_EQ(UpdateUserYearCount(1, number, 1), kCountBadNumber);
        EXPECT_EQ(UserFilePath(1, number), u"");
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UserLookupTest, ClassNumberOfANameByEachRule)
{
    struct Case {
        const char16_t* text;
        int desk, oneWhenNone, afterColon;
    };
    UseClassNames({u"3", u"25", u"4"}, {u"ひまわり", u"ばら", u"3:ひまわり"});
    const Case listed[] = {
        {u"ひまわり", 3, 3, 3},
        {u"ばら", 0, 25, 25},          // beyond 20 only the desk's rule holds to 0
        {u"3:ひまわり", 4, 4, 3},      // the statistics look up the name after ":"
        {u"すみれ", -1, 1, -9},
        {u"2:すみれ", -1, 1, -9},
    };
    for (const Case& c : listed) {
        SCOPED_TRACE(plat::ToUtf8(c.text));
        EXPECT_EQ(ClassNumberFromName(c.text, ClassNumberRule::Desk), c.desk);
        EXPECT_EQ(ClassNumberFromName(c.text, ClassNumberRule::OneWhenNone), c.oneWhenNone);
        EXPECT_EQ(ClassNumberFromName(c.text, ClassNumberRule::NameAfterColon), c.afterColon);
    }
    UseClassNames({}, {});
    EXPECT_EQ(ClassNumberFromName(u"7", ClassNumberRule::Desk), 7);
    EXPECT_EQ(ClassNumberFromName(u"0", ClassNumberRule::OneWhenNone), 1);
    EXPECT_EQ(ClassNumberFromName(u"7", ClassNumberRule::NameAfterColon), -9);
}

} // namespace
