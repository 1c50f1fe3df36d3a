/*
 * Checks the two bulk runs over comma-separated lines: RegisterUsersFromFile, which writes new
 * user files, and UpdatePupilsFromFile, which gives existing users a new grade, class and seat.
 * Both find their fields through a mapping of 1-based columns in which 0 means not mapped.
 * Registration either issues numbers from startId or takes them from the file, and reports an
 * entry for each line it handles; the update marks used lines in the caller's list. Line cleaning,
 * the click mapping and number decoding are tested on their own.
 */
#include <gtest/gtest.h>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "users/UserFiles.h"
#include "users/UserImport.h"

namespace {

using namespace sx::users;

class UserImportTest : public sx::testing::ProgramFixture {
protected:
    std::string Cp932(UnicodeStringView text) const { return plat::Utf16ToCp932(text); }
    void WriteUser(UnicodeStringView folder, UnicodeStringView number, UnicodeStringView text) const
    {
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\" + UnicodeString(folder) + u"\\" + UnicodeString(number), text);
    }
    UnicodeString User(UnicodeStringView folder, UnicodeStringView number) const
    {
        return tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\" + UnicodeString(folder) + u"\\" + UnicodeString(number));
    }

    // Pupils of entry year 2019 at school 012, serials from 7: the first number issued is 1 + 012
    // + 19 + 0007 = 1012190007, in folder S19. start and end are 0-based line indexes, and an end
    // beyond the last line simply takes the rest.
    RegisterFromFileRequest PupilRequest() const
    {
        RegisterFromFileRequest r;
        r.kindIndex = kImportPupils;
        r.entryYear = u"2019";
        r.start = 0;
        r.end = 99;
        r.startId = 7;
        r.schoolNumber3 = u"012";
        r.mapping[kItemName] = 1;
        r.mapping[kItemGrade] = 2;
        r.mapping[kItemClass] = 3;
        r.mapping[kItemSeat] = 4;
        return r;
    }
};

TEST_F(UserImportTest, CleaningDropsEmptyLinesAndFoldsPaddedNames)
{
    std::vector<UnicodeString> lines = {
        u"",
        u"1,,,,,",
        u"2,0,0,0,x",
        u"A  text,1",   // two blanks after one character: one full-width blank
        u"ABCDE  x, y", // after the fourth character: simply removed
        u"*comment",
        u"山田  太郎,1,2,3",
        u" 1 , 2 ",
    };
    CleanImportLines(lines);
    // Cleaning works on the list itself and drops four of the eight lines. The two blanks after 山田
    // follow the second character and become one full-width blank; those after ABCDE follow the
    // fifth and vanish.
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"A\u3000text,1", u"ABCDEx,y", u"山田\u3000太郎,1,2,3", u"1,2"}));
}

TEST_F(UserImportTest, NamesAndClassLabels)
{
    EXPECT_EQ(NormalizeUserName(u"\u3000山田\u3000太郎\u3000"), u"\u3000山田 太郎");
    EXPECT_EQ(NormalizeUserName(u"山田 太郎"), u"山田\u3000太郎");
    EXPECT_EQ(NormalizeUserName(u"山田"), u"山田");
    const std::vector<UnicodeString> classes = {u"1:A組", u"2:B組", u"12:C組"};
    // The text after the colon is compared and the number before it returned, so B組 gives 2; 0
    // means no such class.
    EXPECT_EQ(FindClassNumberByName(classes, u"B組"), 2);
    EXPECT_EQ(FindClassNumberByName(classes, u"D組"), 0);
    // The number in the label counts, not the place in the list: 12 finds the third entry. A
    // number without an entry is returned bare.
    EXPECT_EQ(ClassLabelForNumber(classes, 12), u"12:C組");
    EXPECT_EQ(ClassLabelForNumber(classes, 5), u"5");
}

TEST_F(UserImportTest, RefusedIssuedNumberIsAskedForAgain)
{
    WriteUser(u"S19", u"1012190008", u"0,1\r\n7,先客\r\n");
    const std::vector<UnicodeString> lines = {u"山田\u3000太郎,1,3,5", u"佐藤,1,3,6", u"伊藤,1,A組,7"};
    RegisterFromFileResult r = RegisterUsersFromFile(lines, PupilRequest());
    ASSERT_TRUE(r.refusal.empty());
    // A refused line gives its issued number back, so the next line asks for it again.
    EXPECT_EQ(r.entries,
              (std::vector<UnicodeString>{u"成功：1012190007", u"上書中止：1012190008", u"上書中止：1012190008"}));
    EXPECT_EQ(r.succeeded, 1);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(User(u"S19", u"1012190008"), u"0,1\r\n7,先客\r\n");
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIDASI\\S19\\1012190007"),
              Cp932(u"0,1\r\n1,1012190007\r\n2,0\r\n3,1\r\n4,1\r\n5,3\r\n6,5\r\n7,山田\u3000太郎\r\n11,3,5\r\n"));

    EXPECT_EQ(r.messages,
              (std::vector<UnicodeString>{u"1 件の登録に成功しました。", u"2 件の登録失敗・中止があります。",
                                          u"登録データを有効にするには、\nこのメニューを再起動する必要があります。"}));

    // Once the taken number is out of the way the third line gets it.
    plat::DeleteFile(u"\\SHELVXGYO\\KASIDASI\\S19\\1012190008");
    RegisterFromFileRequest request = PupilRequest();
    request.start = 2;
    request.startId = 8;
    r = RegisterUsersFromFile(lines, request);
    EXPECT_EQ(r.entries, (std::vector<UnicodeString>{u"成功：1012190008"}));
    EXPECT_EQ(User(u"S19", u"1012190008"), u"0,1\r\n1,1012190008\r\n2,0\r\n3,1\r\n4,1\r\n5,A組\r\n6,7\r\n7,伊藤\r\n");
}

TEST_F(UserImportTest, FileNumbersWithAndWithoutOverwrite)
{
    WriteUser(u"S19", u"1012190123", u"0,1\r\n7,先客\r\n99,残る\r\n");
    RegisterFromFileRequest request = PupilRequest();
    request.mapping[kItemId] = 1;
    request.mapping[kItemName] = 2;
    request.mapping[kItemGrade] = 3;
    request.mapping[kItemClass] = 4;
    request.mapping[kItemSeat] = 5;
    request.mapping[kItemAddress] = 6;
    request.classNames = {u"1:A組", u"2:B組"};
    // 19123 is read as year 19 and serial 123, which gives 1012190123. The second line ends before
    // column 6 and so has no address. The name B組 and the number 1 both lead to a label, 2:B組 and
    // 1:A組.
    const std::vector<UnicodeString> lines = {u"19123,山田,2,B組,4,東京", u"19124,佐藤,2,1,5"};
    // Whether numbers come from the file is worked out from the mapping and the fields of the
    // first line; the caller must carry the answer over into the request.
    request.idsFromFile = IdsComeFromFile(request.mapping, ImportFields(lines[0]));
    ASSERT_TRUE(request.idsFromFile);

    RegisterFromFileResult r = RegisterUsersFromFile(lines, request);
    EXPECT_EQ(r.entries, (std::vector<UnicodeString>{u"上書中止：1012190123", u"成功：1012190124"}));
    EXPECT_EQ(User(u"S19", u"1012190123"), u"0,1\r\n7,先客\r\n99,残る\r\n");
    // A mapped field the line lacks is left out; the class name list gives the label.
    EXPECT_EQ(User(u"S19", u"1012190124"),
              u"0,1\r\n1,1012190124\r\n2,0\r\n3,1\r\n4,2\r\n5,1:A組\r\n6,5\r\n7,佐藤\r\n12,1,5\r\n");

    request.overwrite = true;
    r = RegisterUsersFromFile(lines, request);
    EXPECT_EQ(r.entries, (std::vector<UnicodeString>{u"成功：1012190123", u"成功：1012190124"}));
    // Written whole: nothing of the old file stays.
    EXPECT_EQ(User(u"S19", u"1012190123"),
              u"0,1\r\n1,1012190123\r\n2,0\r\n3,1\r\n4,2\r\n5,2:B組\r\n6,4\r\n7,山田\r\n8,東京\r\n12,2,4\r\n");
}

TEST_F(UserImportTest, BadFileNumbersAreReportedAndSkipped)
{
    RegisterFromFileRequest request = PupilRequest();
    request.mapping[kItemId] = 5;
    request.idsFromFile = true;
    const std::vector<UnicodeString> lines = {
        u"山田,1,1,1,20123", // year 20: another folder than the entry year's
        u"佐藤,1,1,2",       // no ID field
        u"伊藤,1,1,3,abc",   // no number: serial 0 of year 0
        u"加藤,1,1,4,19001",
    };
    const RegisterFromFileResult r = RegisterUsersFromFile(lines, request);
    // ID不正 repeats the whole line instead of a user number, and the run goes on: 19001 gives
    // 1012190001.
    EXPECT_EQ(r.entries, (std::vector<UnicodeString>{u"ID不正：山田,1,1,1,20123", u"ID不正：佐藤,1,1,2",
                                                     u"ID不正：伊藤,1,1,3,abc", u"成功：1012190001"}));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\S20"));

    request.schoolNumber3 = u"12"; // numbers would be nine characters
    EXPECT_EQ(RegisterUsersFromFile({u"加藤,1,1,4,19001"}, request).entries,
              (std::vector<UnicodeString>{u"ID不正：加藤,1,1,4,19001"}));
}

TEST_F(UserImportTest, FullNumbersStandAsTheyAreShortOnesAreDecoded)
{
    struct Case {
        int kindIndex;
        UnicodeString given;
        UnicodeString entry;
    };
    // Ten digits are taken as they are once kind, school and entry year fit. Shorter ones are
    // split at the thousands: 19123 is 19 and 123, and staff keep only the 123 because their
    // folder has no year.
    const Case cases[] = {
        {kImportStaff, u"2012001234", u"成功：2012001234"},
        {kImportPupils, u"1012190123", u"成功：1012190123"},
        {kImportPupils, u"19123", u"成功：1012190123"},
        {kImportStaff, u"19123", u"成功：2012000123"},
        {kImportStaff, u"2013001234", u"ID不正：2013001234,x"}, // another school's number
        {kImportStaff, u"1012001234", u"ID不正：1012001234,x"}, // a pupil's number offered as staff
        {kImportPupils, u"1012200123", u"ID不正：1012200123,x"}, // another entry year
        {kImportStaff, u"20120012345", u"ID不正：20120012345,x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.given));
        RegisterFromFileRequest request = PupilRequest();
        request.kindIndex = c.kindIndex;
        if (c.kindIndex != kImportPupils)
            request.entryYear.clear();
        request.mapping = {};
        request.mapping[kItemId] = 1;
        request.mapping[kItemName] = 2;
        request.idsFromFile = true;
        // The cases share one tree, and two of them give 1012190123; without overwrite the second
        // would end in 上書中止.
        request.overwrite = true;
        const RegisterFromFileResult r = RegisterUsersFromFile({c.given + u",x"}, request);
        EXPECT_EQ(r.entries, (std::vector<UnicodeString>{c.entry}));
    }
    // The other staff member's file stays untouched by a full number next to it.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\T00\\2012000234"));
    // Split at the thousands, this number would have become serial 234, the file checked just
    // above.
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\T00\\2012001234"));
}

TEST_F(UserImportTest, KeysTheDeskReadsStandEmptyWhenNotMapped)
{
    RegisterFromFileRequest request = PupilRequest();
    request.mapping = {};
    request.mapping[kItemId] = 1;
    request.idsFromFile = true;

    RegisterUsersFromFile({u"19123"}, request);
    // Without a mapping a pupil's keys 4 to 7 are written with an empty value, not left out. No
    // grade line follows, as grade, class and seat are unknown.
    EXPECT_EQ(User(u"S19", u"1012190123"), u"0,1\r\n1,1012190123\r\n2,0\r\n3,1\r\n4,\r\n5,\r\n6,\r\n7,\r\n");

    request.entryYear.clear();
    request.kindIndex = kImportStaff;
    request.mapping[kItemName] = 2;
    RegisterUsersFromFile({u"123,田中"}, request);
    EXPECT_EQ(User(u"T00", u"2012000123"), u"0,1\r\n1,2012000123\r\n2,0\r\n3,2\r\n4,\r\n7,田中\r\n");

    request.kindIndex = kImportGeneral;
    request.mapping[kItemContact] = 3;
    RegisterUsersFromFile({u"123,田中,0312345678"}, request);
    // General users have no key 4; the unmapped address is written empty as 8, and the contact
    // goes to key 9.
    EXPECT_EQ(User(u"E00", u"3012000123"), u"0,1\r\n1,3012000123\r\n2,0\r\n3,3\r\n7,田中\r\n8,\r\n9,0312345678\r\n");
}

TEST_F(UserImportTest, StaffTakeTheirAffiliationEntry)
{
    RegisterFromFileRequest request = PupilRequest();
    request.kindIndex = kImportStaff;
    request.entryYear.clear();
    request.mapping = {};
    request.mapping[kItemId] = 1;
    request.mapping[kItemName] = 2;
    // For staff the grade column holds the affiliation number: 2 gives 2,数学, while 150 and 7 have
    // no entry in the list and fall back to the first one.
    request.mapping[kItemGrade] = 3;
    request.idsFromFile = true;
    request.affiliations = {u"0:教科不明（未設定）", u"1,国語", u"2,数学"};
    const RegisterFromFileResult r = RegisterUsersFromFile({u"123,田中,2", u"5,鈴木,150", u"6,高橋,7"}, request);
    EXPECT_EQ(r.entries, (std::vector<UnicodeString>{u"成功：2012000123", u"成功：2012000005", u"成功：2012000006"}));
    EXPECT_EQ(User(u"T00", u"2012000123"), u"0,1\r\n1,2012000123\r\n2,0\r\n3,2\r\n4,2,数学\r\n7,田中\r\n");
    EXPECT_EQ(User(u"T00", u"2012000005"),
              u"0,1\r\n1,2012000005\r\n2,0\r\n3,2\r\n4,0:教科不明（未設定）\r\n7,鈴木\r\n");
    EXPECT_NE(User(u"T00", u"2012000006").find(u"4,0:教科不明（未設定）"), UnicodeString::npos);
}

TEST_F(UserImportTest, Refusals)
{
    RegisterFromFileRequest request = PupilRequest();
    request.kindIndex = kImportKindFromFile;
    RegisterFromFileResult r = RegisterUsersFromFile({u"山田,1,1,1"}, request);
    EXPECT_EQ(r.refusal, kKindFromFileRefusal);
    EXPECT_TRUE(r.entries.empty());

    request = PupilRequest();
    // A two-digit entry year is refused for the whole run, with a refusal text instead of an entry
    // per line.
    request.entryYear = u"19";
    EXPECT_EQ(RegisterUsersFromFile({u"山田,1,1,1"}, request).refusal, kEntryYearRefusal);
    std::vector<UnicodeString> root;
    plat::ListDirectory(u"\\SHELVXGYO\\KASIDASI", root, plat::EntryKind::Files);
    EXPECT_TRUE(root.empty());

    // Start after end: nothing is written and the count says so.
    request = PupilRequest();
    request.start = 5;
    request.end = 2;
    // Six lines, so that index 5 exists and only start being greater than end can keep the run
    // from writing.
    r = RegisterUsersFromFile({u"a,1,1,1", u"b,1,1,1", u"c,1,1,1", u"d,1,1,1", u"e,1,1,1", u"f,1,1,1"}, request);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(r.messages.front(), u"0 件の登録に成功しました。");
}

TEST_F(UserImportTest, BulkWriterTakesTheUserLock)
{
    SetLocking(3, 0);
    UnicodeString lockName;
    ASSERT_TRUE(sx::UserNumberLockName(u"1012190008", lockName));
    HoldLock(lockName, 5);
    RegisterFromFileRequest request = PupilRequest();
    request.lockNeeded = true;
    const RegisterFromFileResult r = RegisterUsersFromFile({u"a,1,1,1", u"b,1,1,2", u"c,1,1,3"}, request);
    // Serial 8 is locked. The second line fails and gives it back, the third asks for it again and
    // fails as well, so serial 9 is never reached.
    EXPECT_EQ(r.entries,
              (std::vector<UnicodeString>{u"成功：1012190007", u"登録失敗：1012190008", u"登録失敗：1012190008"}));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\S19\\1012190009"));
}

TEST_F(UserImportTest, MappingTakesTwoClicks)
{
    // state carries the picked item from call to call. A click with 0 as the last argument picks,
    // here item 3; one with 2 returns the picked item for that column; with 1 nothing is assigned,
    // but selectedCell still moves.
    MappingClickState state;
    EXPECT_EQ(MappingClick(state, 2, 2), 0); // no item picked yet
    EXPECT_EQ(MappingClick(state, 3, 0), 0);
    EXPECT_EQ(MappingClick(state, 5, 2), 3);
    EXPECT_EQ(MappingClick(state, 6, 2), 3); // the item stays picked
    EXPECT_EQ(MappingClick(state, 4, 1), 0);
    EXPECT_EQ(state.selectedCell, 4);
    EXPECT_EQ(MappingClick(state, 0, 2), 0); // the title column
    EXPECT_EQ(state.selectedCell, 0);
    EXPECT_EQ(state.selectedItem, 3);
}

// ---- the yearly update

class UserUpdateTest : public UserImportTest {
protected:
    // The mapping's places are ID, name, grade, class and seat; here the ID is unmapped and the
    // name is column 1.
    UpdateRequest ByName() const
    {
        UpdateRequest r;
        r.byId = false;
        r.folder = u"S19";
        r.start = 0;
        r.end = 99;
        r.mapping = {0, 1, 2, 3, 4};
        return r;
    }
};

TEST_F(UserUpdateTest, ExactNameBeforeSubstring)
{
    // 山田 comes first in the folder, the row of 小山田 first in the file.
    WriteUser(u"S19", u"1012190001", u"0,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田\u3000太郎／ヤマダ\u3000タロウ\r\n11,1,1\r\n");
    WriteUser(u"S19", u"1012190002", u"0,1\r\n4,1\r\n5,2\r\n6,2\r\n7,小山田\u3000太郎\r\n");
    WriteUser(u"S19", u"1012190003", u"0,1\r\n4,1\r\n6,3\r\n7,佐藤\u3000花子\r\n");
    WriteUser(u"S19", u"1012190004", u"0,1\r\n4,1\r\n5,1\r\n6,4\r\n7,伊藤\u3000一郎\r\n");
    std::vector<UnicodeString> lines = {u"小山田\u3000太郎,2,3,9", u"山田太郎,2,1,7", u"佐藤\u3000花子,2,4,5",
                                        u"伊藤,2,2,2"};
    // Names are compared without blanks and without the reading after ／. The row 小山田太郎 contains
    // 山田太郎, the name in 1012190001, so a substring match alone would give that pupil class 3 and
    // seat 9. Exact matches must be settled first.
    const UpdateResult r = UpdatePupilsFromFile(lines, ByName());
    ASSERT_TRUE(r.refusal.empty());
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(User(u"S19", u"1012190001"),
              u"0,1\r\n4,2\r\n5,1\r\n6,7\r\n7,山田\u3000太郎／ヤマダ\u3000タロウ\r\n11,1,1\r\n12,1,7\r\n");
    EXPECT_EQ(User(u"S19", u"1012190002"), u"0,1\r\n4,2\r\n5,3\r\n6,9\r\n7,小山田\u3000太郎\r\n12,3,9\r\n");
    // No class line: grade and seat change, the per-grade line has class 0.
    EXPECT_EQ(User(u"S19", u"1012190003"), u"0,1\r\n4,2\r\n6,5\r\n7,佐藤\u3000花子\r\n12,0,5\r\n");
    // The family name alone is no match.
    EXPECT_EQ(User(u"S19", u"1012190004"), u"0,1\r\n4,1\r\n5,1\r\n6,4\r\n7,伊藤\u3000一郎\r\n");
    // The mark goes in front of the used lines in the caller's own list. By name, a line without a
    // match stays unmarked.
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"o ,小山田\u3000太郎,2,3,9", u"o ,山田太郎,2,1,7",
                                                 u"o ,佐藤\u3000花子,2,4,5", u"伊藤,2,2,2"}));

    // A second run leaves the used lines alone.
    const UpdateResult again = UpdatePupilsFromFile(lines, ByName());
    EXPECT_EQ(again.updated, 0);
    EXPECT_EQ(User(u"S19", u"1012190004"), u"0,1\r\n4,1\r\n5,1\r\n6,4\r\n7,伊藤\u3000一郎\r\n");
}

TEST_F(UserUpdateTest, SubstringMatchStillServesAnOddlyWrittenName)
{
    WriteUser(u"S19", u"1012190001", u"0,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田\u3000太郎\r\n");
    // The row holds the whole name from the user file plus an addition. Equality fails, and
    // looking for the file's name inside the row's finds the pupil. 伊藤 for 伊藤一郎 fails in the test
    // above because there the row is the shorter one.
    std::vector<UnicodeString> lines = {u"山田太郎(転入),2,1,7"};
    EXPECT_EQ(UpdatePupilsFromFile(lines, ByName()).updated, 1);
    EXPECT_EQ(User(u"S19", u"1012190001"), u"0,1\r\n4,2\r\n5,1\r\n6,7\r\n7,山田\u3000太郎\r\n12,1,7\r\n");
}

TEST_F(UserUpdateTest, ByIdWithTheNumberToAdd)
{
    UseIdentity({});
    WriteUser(u"S19", u"1012190001", u"0,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田\r\n");
    WriteUser(u"T00", u"2012000005", u"0,1\r\n4,3\r\n5,1\r\n6,1\r\n7,田中\r\n");
    UpdateRequest r = ByName();
    r.byId = true;
    // ID in column 1, no name. The folder comes from each number, so the staff member in T00 is
    // updated although the request says S19.
    r.mapping = {1, 0, 2, 3, 4};
    std::vector<UnicodeString> lines = {u"1012190001,2,3,4", u"2012000005,1,2,3", u"1012190099,2,3,4",
                                        u"3012190001,2,3,4", u"10121900/1,2,3,4"};
    const UpdateResult result = UpdatePupilsFromFile(lines, r);
    EXPECT_EQ(result.updated, 2);
    EXPECT_EQ(User(u"S19", u"1012190001"), u"0,1\r\n4,2\r\n5,3\r\n6,4\r\n7,山田\r\n12,3,4\r\n");
    EXPECT_EQ(User(u"T00", u"2012000005"), u"0,1\r\n4,1\r\n5,2\r\n6,3\r\n7,田中\r\n11,2,3\r\n");
    // The missing user is marked and logged; other kinds and bad names are skipped silently.
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"o ,1012190001,2,3,4", u"o ,2012000005,1,2,3", u"x ,1012190099,2,3,4",
                                                 u"3012190001,2,3,4", u"10121900/1,2,3,4"}));
    EXPECT_NE(Log().find(u"301,819,更新失敗,2"), UnicodeString::npos) << plat::ToUtf8(Log());

    lines = {u"12190001,5,6,7"};
    // 12190001 + 1000000000 = 1012190001: the file's numbers lack the leading digits, and the sum
    // restores them before the lookup.
    r.addToId = 1000000000;
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).updated, 1);
    // Grade 5 writes key 15, and 12,3,4 from the run before stays as history.
    EXPECT_EQ(User(u"S19", u"1012190001"), u"0,1\r\n4,5\r\n5,6\r\n6,7\r\n7,山田\r\n12,3,4\r\n15,6,7\r\n");
}

TEST_F(UserUpdateTest, RefusalsInOrder)
{
    std::vector<UnicodeString> lines = {u"山田,1,1,1"};
    UpdateRequest r = ByName();
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIDASI\\S19");
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"指定のフォルダーに利用者ファイルはありません！");
    WriteUser(u"S19", u"1012190001", u"7,山田\r\n");
    // From here each mapping leaves one gap that counts, moving from name or ID on to the seat, so
    // that each message is seen alone.
    r.mapping = {0, 0, 2, 3, 4};
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"利用者｢氏名｣データへの対応が指定されていません！");
    r.byId = true;
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"利用者｢ID｣データへの対応が指定されていません！");
    r.mapping = {1, 1, 0, 3, 4};
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"利用者｢学年｣データへの対応が指定されていません！");
    r.mapping = {1, 1, 2, 0, 4};
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"利用者｢組｣データへの対応が指定されていません！");
    r.mapping = {1, 1, 2, 3, 0};
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"利用者｢席｣データへの対応が指定されていません！");
    // The seat is still unmapped here, yet the missing root folder is what is reported: it is
    // checked before the mapping.
    plat::RemoveTree(u"\\SHELVXGYO\\KASIDASI");
    EXPECT_EQ(UpdatePupilsFromFile(lines, r).refusal, u"KASIDASIフォルダーが見つかりません！");
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"山田,1,1,1"}));
}

TEST_F(UserUpdateTest, DecodesIdsByMode)
{
    sx::UserBarcodeLayout custom;
    // Positions count from 1: in 51912345 the kind is digit 1, which is 5, and the year is digits
    // 2 and 3, which are 19.
    custom.mode = 3;
    custom.totalDigits = 8;
    custom.idStart = 1;
    custom.idLength = 1;
    custom.yearStart = 2;
    custom.yearLength = 2;
    // The first field of the third, fourth and fifth line is the kind digit for the results 0, 1
    // and 2, so 5 gives 1.
    const std::vector<UnicodeString> customLines{u"a", u"b", u"9,x", u"5,y", u"6,z"};
    sx::UserBarcodeLayout ten, seven, six;
    seven.mode = 1;
    six.mode = 2;
    // A negative kind is a refusal. With -2 the year is still filled in; with -1, the wrong
    // length, and with -3 it is empty.
    struct Case {
        const sx::UserBarcodeLayout* layout;
        const char16_t* id;
        int kind;
        const char16_t* year;
    } cases[] = {
        {&ten, u"1012190001", 1, u"19"},  {&ten, u"2012000005", 2, u"00"},  {&ten, u"3012190001", -2, u"19"},
        {&ten, u"101219001", -1, u""},    {&seven, u"1190001", 1, u"19"},   {&seven, u"7190001", -2, u"19"},
        {&six, u"988001", 2, u"88"},      {&six, u"919001", 0, u"19"},      {&six, u"819001", -3, u""},
        {&custom, u"51912345", 1, u"19"}, {&custom, u"61912345", 2, u"19"}, {&custom, u"91912345", 0, u"19"},
        {&custom, u"7191234", -1, u""},
    };
    for (const Case& c : cases) {
        UnicodeString year;
        EXPECT_EQ(DecodeUserId(*c.layout, c.layout == &custom ? customLines : std::vector<UnicodeString>{}, c.id, year),
                  c.kind)
            << plat::ToUtf8(c.id);
        EXPECT_EQ(year, c.year) << plat::ToUtf8(c.id);
    }
}

TEST_F(UserUpdateTest, MappingFileRoundTrip)
{
    std::vector<UnicodeString> lines;
    EXPECT_EQ(LoadUpdateMapping(lines), ENOENT);
    ASSERT_EQ(SaveUpdateMapping({u"1", u"", u"3", u"4", u"5"}), 0);
    // An unmapped item is an empty line, not a missing one, since a line's place tells which item
    // it belongs to.
    EXPECT_EQ(tree.Read(kUpdateMappingPath), "1\r\n\r\n3\r\n4\r\n5\r\n");
    ASSERT_EQ(LoadUpdateMapping(lines), 0);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"1", u"", u"3", u"4", u"5"}));
}

} // namespace
