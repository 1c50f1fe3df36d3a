/*
 * Checks how user files are written, read back, listed and sorted. MergeUserFileBytes is tested on
 * raw bytes, then WriteUserFile through the folders, the lock and a failing read or write.
 * ReadUserFile takes single files apart; ListFolderUsers turns a whole folder into comma-separated
 * rows, and SortFolderUsers orders such rows. Most input files are put straight into the fixture's
 * tree, past the writer, so that odd ones can be set up.
 */
#include "users/UserFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/MenuIdentity.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx;
using namespace sx::users;

class UserFilesTest : public sx::testing::ProgramFixture {
protected:
    UserFilesTest()
    {
        UseIdentity(MakeIdentity(u"sx41kuser", 51, u"2019/06/27", u"簡単利用者登録"));
        plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 10));
        TerminalEnv().terminalNumber = 1;
        SetTodayDates(3);
    }

    static std::string Cp932(UnicodeStringView text) { return plat::Utf16ToCp932(text); }

    void WriteUser(UnicodeStringView folder, UnicodeStringView number, UnicodeStringView text) const
    {
        tree.WriteCp932(UnicodeString(kUserRoot) + u"\\" + UnicodeString(folder) + u"\\" + UnicodeString(number), text);
    }
};

TEST_F(UserFilesTest, TheWriterReplacesItsKeysAndKeepsEveryOtherLineAsItStands)
{
    // Unknown keys, a key alone, a later line of a key, a line without a key, an LF line end,
    // and a byte that is no CP932 character: all but the replaced keys' lines go back as read.
    const std::string existing = Cp932(u"0,2,未更新\r\n1,1123190042\r\n4,2\r\n6\r\n7,山田　花子／ヤマダ　ハナコ\r\n"
                                       u"81,yamada\r\n99,誰も知らない\nメモ\r\n") +
                                 "\x85\r\n" + Cp932(u"4,1\r\n12,3,4");
    // The new lines of keys 0, 4 and 6 stand where the first line of each key stood, and the later
    // 4,1 is dropped. Key 13 was not in the file and comes last. The old last line, 12,3,4, had no
    // line end and gets one before 13 is appended; the LF after key 99 stays an LF.
    const std::string merged = MergeUserFileBytes(existing, {u"0,1", u"4,3", u"6,12", u"13,2,7"});
    EXPECT_EQ(merged, Cp932(u"0,1\r\n1,1123190042\r\n4,3\r\n6,12\r\n7,山田　花子／ヤマダ　ハナコ\r\n81,yamada\r\n"
                            u"99,誰も知らない\nメモ\r\n") +
                          "\x85\r\n" + Cp932(u"12,3,4\r\n13,2,7\r\n"));
    EXPECT_EQ(MergeUserFileBytes("", {u"0,1", u"1,1123190042"}), Cp932(u"0,1\r\n1,1123190042\r\n"));
}

TEST_F(UserFilesTest, AFileWithAByteOrderMarkKeepsItsEncoding)
{
    const std::string utf8 = "\xEF\xBB\xBF" + plat::ToUtf8(u"0,1\r\n7,山田　花子\r\n99,x\r\n");
    // The new line is encoded like the rest of the file, here UTF-8 and below UTF-16LE; CP932
    // bytes in it would break the file's encoding.
    EXPECT_EQ(MergeUserFileBytes(utf8, {u"7,山田　太郎"}),
              "\xEF\xBB\xBF" + plat::ToUtf8(u"0,1\r\n7,山田　太郎\r\n99,x\r\n"));
    const std::string utf16 = "\xFF\xFE" + plat::Utf16ToUtf16Le(u"0,1\r\n5,2\r\n");
    EXPECT_EQ(MergeUserFileBytes(utf16, {u"5,3"}), "\xFF\xFE" + plat::Utf16ToUtf16Le(u"0,1\r\n5,3\r\n"));
}

TEST_F(UserFilesTest, WriteUserFileMakesTheFoldersAndHonoursTheLock)
{
    // The folder comes from the number: kind 1 and the digits 19 in 1123190042 give S19. Kind 2
    // goes to T00 further down.
    ASSERT_EQ(WriteUserFile(1, u"1123190042", {u"0,1", u"7,山田　花子"}, true), kUserFileWritten);
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042"), u"0,1\r\n7,山田　花子\r\n");

    SetLocking(3, 1);
    HoldLock(u"1123190042", 7);
    EXPECT_EQ(WriteUserFile(1, u"1123190042", {u"0,0"}, true), kUserFileLockRefused);
    // The lock is still held, but with false as the fourth argument it is not asked for, and the
    // write goes through.
    EXPECT_EQ(WriteUserFile(1, u"1123190042", {u"0,0"}, false), kUserFileWritten);
    // A full disk at the lock is its own failure, not another terminal's lock.
    plat::InjectWriteFault(1, ENOSPC);
    // The first write is the lock file's, so the fault hits before the user file is touched and
    // none is made.
    EXPECT_EQ(WriteUserFile(1, u"1123190043", {u"0,0"}, true), kUserFileLockFileError);
    plat::ClearFaults();
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\S19\\1123190043"));
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042"), u"0,0\r\n7,山田　花子\r\n");
    EXPECT_EQ(WriteUserFile(2, u"2123000005", {u"0,1"}, false, UserFileWrite::ReplaceWhole), kUserFileWritten);
    // ReplaceWhole does not merge: key 0 of the write before is gone, whereas the default mode
    // kept the name of 1123190042.
    EXPECT_EQ(WriteUserFile(2, u"2123000005", {u"3,2"}, false, UserFileWrite::ReplaceWhole), kUserFileWritten);
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000005"), u"3,2\r\n");
}

TEST_F(UserFilesTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    // A directory under the user's name makes the read fail. Merging needs the old lines, so the
    // writer must stop rather than begin with an empty file.
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "E00" / "3123000007");
    EXPECT_EQ(WriteUserFile(3, u"3123000007", {u"0,1"}, false), kUserFileKeptUnreadable);
    EXPECT_TRUE(std::filesystem::is_directory(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "E00" / "3123000007"));
}

TEST_F(UserFilesTest, ReadUserFileTakesTheRegistersKeys)
{
    WriteUser(u"S19", u"1123190042", u"0,1,通常\r\n3,1\r\n4,3\r\n5,2:B組\r\n6,15\r\n7,山田　花子\r\n");
    UserSummary s;
    // The return value is the kind from key 3. Key 0 yields only its code, 1, while the class
    // label of key 5 is kept whole.
    EXPECT_EQ(ReadUserFile(u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042", 1, s), 1);
    EXPECT_EQ(s.state, u"1");
    EXPECT_EQ(s.grade, u"3");
    EXPECT_EQ(s.className, u"2:B組");
    EXPECT_EQ(s.seat, u"15");
    EXPECT_EQ(s.name, u"山田　花子");

    struct Case {
        const char16_t* key4;
        const char16_t* affiliation;
    };
    // The affiliation is put into the form number,name: a plain number fills the first part, text
    // the second. 03 with its leading zero counts as text and gives ,03.
    const Case cases[] = {{u"4,3", u"3,"}, {u"4,国語", u",国語"}, {u"4,3,国語", u"3,国語"}, {u"4,03", u",03"}};
    for (const Case& c : cases) {
        WriteUser(u"T00", u"2123000005", u"3,2\r\n" + UnicodeString(c.key4) + u"\r\n7,佐藤 一郎\r\n");
        EXPECT_EQ(ReadUserFile(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000005", 2, s), 2);
        EXPECT_EQ(s.affiliation, UnicodeString(c.affiliation)) << plat::ToUtf8(c.key4);
        EXPECT_EQ(s.name, u"佐藤"); // a half-width blank ends the field
    }
    WriteUser(u"T00", u"2123000006", u"4,3\r\n7,佐藤\r\n");
    EXPECT_EQ(ReadUserFile(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000006", 2, s), kUserFileNoKind);
    WriteUser(u"T00", u"2123000007", u"3,2\r\n7,\r\n");
    EXPECT_EQ(ReadUserFile(u"\\SHELVXGYO\\KASIDASI\\T00\\2123000007", 2, s), kUserFileNoName);
}

TEST_F(UserFilesTest, AFolderIsListedFromItsDirectory)
{
    WriteUser(u"S19", u"1123190001", u"0,1\r\n3,1\r\n4,3\r\n5,1\r\n6,1\r\n7,一番\r\n");
    WriteUser(u"S19", u"1123193000", u"0,1\r\n3,1\r\n4,2\r\n5,1\r\n6,2\r\n7,三千番\r\n");
    WriteUser(u"S19", u"1123199999", u"0,2\r\n3,1\r\n4,3\r\n5,1\r\n6,3\r\n7,最後\r\n");
    WriteUser(u"S19", u"1123190000", u"3,1\r\n7,零番\r\n"); // serial 0000 is no user
    WriteUser(u"S19", u"1999190002", u"3,1\r\n7,他校\r\n"); // another school's prefix
    WriteUser(u"S19", u"1123190003.bak", u"3,1\r\n7,控え\r\n");
    WriteUser(u"S19", u"1123190004", u"3,3\r\n7,一般\r\n"); // kind 3 is not listed
    std::filesystem::create_directory(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "S19" / "1123190005");

    FolderListing listing;
    ASSERT_EQ(ListFolderUsers(u"S19", u"123", 3, listing), 0);
    // The grade passed in is 3, so the pupil in grade 2 shows *未更新 although the state code in the
    // file is 1. State 2 in the last file leaves 通常 and only changes the final field.
    EXPECT_EQ(listing.rows,
              (std::vector<UnicodeString>{u"1,1123190001,3,1,1,一番,通常,1", u"1,1123193000,2,1,2,三千番,*未更新,1",
                                          u"1,1123199999,3,1,3,最後,通常,2"}));
    EXPECT_EQ(listing.countLabel, u"3");

    WriteUser(u"T00", u"2123000005", u"0,1\r\n3,2\r\n4,3,国語\r\n7,佐藤\r\n");
    ASSERT_EQ(ListFolderUsers(u"T00", u"123", 0, listing), 0);
    EXPECT_EQ(listing.rows, (std::vector<UnicodeString>{u"2,2123000005,3,国語,佐藤,1"}));

    std::filesystem::create_directory(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "S20");
    // An empty folder is a success with count 0; a missing one, or a name with a path in it, gives
    // -1.
    ASSERT_EQ(ListFolderUsers(u"S20", u"123", 1, listing), 0);
    EXPECT_EQ(listing.countLabel, u"0");
    EXPECT_EQ(ListFolderUsers(u"S21", u"123", 1, listing), -1);
    EXPECT_EQ(listing.countLabel, u"");
    EXPECT_EQ(ListFolderUsers(u"S19\\..", u"123", 1, listing), -1);
}

// A folder or a user file that cannot be read lists no rows and says which:
// a list without some users is never shown as the folder's.
TEST_F(UserFilesTest, AFolderThatCannotBeReadListsNothingAndTellsWhy)
{
    const UnicodeString folder = UnicodeString(kUserRoot) + u"\\S19";
    const UnicodeString big = folder + u"\\1123190002";
    struct Case {
        const char* name;
        void (*fault)();
        bool bigFile;
        int err;
        UnicodeString path;
    };
    // Where the folder itself fails, unreadPath names the folder; where one file in it fails, it
    // names that file, and the readable user beside it is not listed either.
    const Case cases[] = {
        {"the share lost", [] { plat::SimulateShareLost(1); }, false, ENOTCONN, folder},
        {"a read not answered", [] { plat::SimulateReadFailure(ENOTCONN); }, false, ENOTCONN, folder},
        {"a user file too large to be one", [] {}, true, plat::kErrTooLarge, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUser(u"S19", u"1123190001", u"0,1\r\n3,1\r\n4,3\r\n5,1\r\n6,1\r\n7,一番\r\n");
        plat::DeleteFile(big);
        if (c.bigFile)
            tree.Write(big, std::string(plat::kSettingsFileBound + 1, 'x'));
        // Read before the fault is set and compared after ClearFaults, so that the fault touches
        // only the listing.
        const std::string before = tree.Read(folder + u"\\1123190001");
        FolderListing listing;
        c.fault();
        EXPECT_EQ(ListFolderUsers(u"S19", u"123", 3, listing), c.err);
        plat::ClearFaults();
        EXPECT_TRUE(listing.rows.empty());
        EXPECT_EQ(listing.countLabel, u"");
        EXPECT_EQ(listing.unreadPath, c.path);
        EXPECT_EQ(tree.Read(folder + u"\\1123190001"), before);
    }
    // The share answering and the large file gone, the folder lists again;
    // a folder not there is still none.
    plat::DeleteFile(big);
    FolderListing listing;
    ASSERT_EQ(ListFolderUsers(u"S19", u"123", 3, listing), 0);
    EXPECT_EQ(listing.countLabel, u"1");
    EXPECT_EQ(ListFolderUsers(u"S21", u"123", 1, listing), -1);
    EXPECT_EQ(listing.unreadPath, u"");
}

TEST_F(UserFilesTest, SortsTheListedRows)
{
    const std::vector<UnicodeString> pupils = {u"1,1123190001,3,2,5,いとう,通常,1", u"1,1123190002,1,3,1,あべ,通常,1",
                                               u"1,1123190003,3,1,9,うえだ,通常,1"};
    // Order 1 goes by grade, then class: grade 1 first, then class 1 before class 2 in grade 3.
    // Order 2 goes by name, order 0 by number.
    EXPECT_EQ(SortFolderUsers(pupils, 1, 1), (std::vector<UnicodeString>{pupils[1], pupils[2], pupils[0]}));
    EXPECT_EQ(SortFolderUsers(pupils, 1, 2), (std::vector<UnicodeString>{pupils[1], pupils[0], pupils[2]}));
    // A row with too few fields is dropped, not sorted.
    EXPECT_EQ(SortFolderUsers({pupils[2], pupils[0], u"1,short"}, 1, 0),
              (std::vector<UnicodeString>{pupils[0], pupils[2]}));
    const std::vector<UnicodeString> staff = {u"2,2123000002,5,理科,鈴木,1", u"2,2123000001,12,国語,佐藤,1"};
    // Text order: "12" before "5".
    EXPECT_EQ(SortFolderUsers(staff, 2, 1), (std::vector<UnicodeString>{staff[1], staff[0]}));
}

TEST_F(UserFilesTest, TheFolderScanListsWhatExists)
{
    for (const char* folder : {"S19", "S18", "T00", "S2019", "E00"})
        std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / folder);
    const EntryYears years = SetEntryYears(plat::testing::MakeDateTime(2020, 2, 10), 3);
    // 10 February 2020 still belongs to the school year 2019, so S19 is grade 1 and S18 grade 2.
    EXPECT_EQ(years.schoolYear, 2019);
    EXPECT_EQ(years.dateText, u"2020/2/10");
    const UserFolderLists lists = ScanUserFolders(years);
    // S2019 has no two-digit year and stands without a label; E00 is not listed.
    EXPECT_EQ(lists.folders, (std::vector<UnicodeString>{u"T00,職員", u"S18,2年", u"S19,1年", u"S2019"}));
    // Made from the school year alone: 2017 is offered although no folder S17 exists.
    EXPECT_EQ(lists.entryYears, (std::vector<UnicodeString>{u"職員", u"2019,1年生", u"2018,2年生", u"2017,3年生"}));
    // A school year ending in 01: grade 3's two-digit year is -1, no folder gets its label.
    EXPECT_EQ(SetEntryYears(plat::testing::MakeDateTime(2001, 5, 1), 3).twoDigit, (std::vector<int>{1, 0, -1}));
}

} // namespace
