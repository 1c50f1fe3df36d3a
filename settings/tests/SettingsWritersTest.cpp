// The writers other programs call beside the settings pages: one line of the
// system settings, entries appended to a master list, a backup set.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/SystemSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings/BackupSets.h"
#include "settings/MasterLists.h"
#include "settings/SystemSettingsStore.h"
#include "settings/tests/UnreadableFiles.h"

namespace {

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class SettingsWritersTest : public sx::testing::ProgramFixture {};

TEST_F(SettingsWritersTest, TheDeskRewritesSystemLineEightAlone)
{
    // As the settings store left it, and a line another program added.
    const std::string before =
        Cp932(u"1,1,\r\n2,0,\r\n3,3,5,\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n8,6,\r\n99,手書き\n10,0,\r\n");
    // Key 99 ends with a lone LF and holds text from another program. Both must survive, which a
    // writer that rebuilt the whole file from known keys would not manage.
    tree.Write(sx::kSystemSettingsPath, before);
    SetLocking(3, 2);
    // The given text replaces the whole line, so the trailing comma of 8,6, goes as well.
    EXPECT_EQ(sx::RewriteSystemLine(8, u"8,9", 1, 3), 0);
    EXPECT_EQ(tree.Read(sx::kSystemSettingsPath),
              Cp932(u"1,1,\r\n2,0,\r\n3,3,5,\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n8,9\r\n99,手書き\n10,0,\r\n"));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(sx::kSystemEnvLockName)));
}

TEST_F(SettingsWritersTest, ASystemLineIsNotWrittenUnderAForeignLockNorIntoAMissingFile)
{
    tree.Write(sx::kSystemSettingsPath, "3,3,1,\r\n8,6,\r\n");
    SetLocking(3, 1);
    HoldLock(sx::kSystemEnvLockName, 5);
    EXPECT_EQ(sx::RewriteSystemLine(8, u"8,0", 1, 3), sx::kSettingsLockRefused);
    EXPECT_EQ(tree.Read(sx::kSystemSettingsPath), "3,3,1,\r\n8,6,\r\n");
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(sx::kSystemEnvLockName)), u"5\r\n");

    plat::DeleteFile(sx::kSystemSettingsPath);
    // The lock file of terminal 5 still stands, yet the answer is the missing file and not a
    // refused lock. A single line is never enough to make up a new system settings file.
    EXPECT_EQ(sx::RewriteSystemLine(8, u"8,0", 1, 0), sx::kSettingsFileMissing);
    EXPECT_FALSE(tree.Exists(sx::kSystemSettingsPath));
}

TEST_F(SettingsWritersTest, MasterEntriesAreNumberedAfterTheFileAsItIsNow)
{
    // The numbers have a gap and the first line ends with LF. New entries go on from 7 with 8 and
    // 9, not from the count of two lines, and the old bytes stay as they are.
    tree.Write(u"\\SHELVXGYO\\SXI\\TANA.csv", Cp932(u"1,A棚\n7,B棚\r\n"));
    std::vector<UnicodeString> written;
    int last = 0;
    ASSERT_EQ(sx::AppendMasterListEntries(sx::ListTana, {u"C棚", u"D棚"}, 3, 1, &written, &last), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\TANA.csv"), Cp932(u"1,A棚\n7,B棚\r\n8,C棚\r\n9,D棚\r\n"));
    // The caller gets the complete list as it now stands, old lines included, and the last number
    // given out, so it need not read the file again.
    EXPECT_EQ(written, (std::vector<UnicodeString>{u"1,A棚", u"7,B棚", u"8,C棚", u"9,D棚"}));
    EXPECT_EQ(last, 9);

    // A shop carries the list's tail; a missing list starts at 1.
    ASSERT_EQ(sx::AppendMasterListEntries(sx::ListMise, {u"駅前書店"}, 3, 0), 0);
    // The caller passes only the shop's name; the number in front and the three fields behind it
    // are added by the writer.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\MISE.csv"), Cp932(u"1,駅前書店,0,0:税と一括計算,0:切り捨て\r\n"));
}

TEST_F(SettingsWritersTest, MasterEntriesWaitForAForeignLockAndAnUnreadableList)
{
    SetLocking(1, 1);
    HoldLock(u"tana", 6);
    // The list does not exist yet, so a refusal must also keep it from being created.
    EXPECT_EQ(sx::AppendMasterListEntries(sx::ListTana, {u"C棚"}, 3, 1), sx::kSettingsLockRefused);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\TANA.csv"));

    // Opening a FIFO for reading normally blocks until a writer comes, so this also shows that the
    // call tells what the name is without hanging on it.
    ASSERT_TRUE(settings_test::MakeUnreadable(u"\\SHELVXGYO\\SXI\\BETU.csv", settings_test::Unreadable::Fifo));
    EXPECT_NE(sx::AppendMasterListEntries(sx::ListBetu, {u"地域資料"}, 3, 0), 0);
    EXPECT_EQ(settings_test::Snapshot(u"\\SHELVXGYO\\SXI\\BETU.csv"), "fifo");
    // The count covers the whole test: the refused lock above left no box, and the unreadable list
    // exactly one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(plat::StartsWith(boxes[0].text, u"ファイル \"\\SHELVXGYO\\SXI\\BETU.csv\" を開けません。"));
}

TEST_F(SettingsWritersTest, ABackupSetIsSevenDayLines)
{
    // The index is the day. Days without a drive letter are still written, as 1, for day 1, so
    // that the file has its seven lines.
    sx::BackupSchedule days;
    days[0] = u"E";
    days[4] = u"F";
    ASSERT_EQ(sx::WriteBackupSetFile(2, days), 0);
    EXPECT_EQ(tree.Read(sx::BackupSetPath(2)), "0,E\r\n1,\r\n2,\r\n3,\r\n4,F\r\n5,\r\n6,\r\n");

    sx::BackupSchedule read;
    EXPECT_EQ(sx::ReadBackupSetFile(2, read), 0);
    EXPECT_EQ(read, days);
    EXPECT_EQ(sx::ReadBackupSetFile(3, read), sx::kBackupSetMissing);
    // Set 6 lies outside the numbers allowed and is refused with EINVAL before any file is named.
    EXPECT_EQ(sx::WriteBackupSetFile(6, days), EINVAL);

    tree.Write(sx::BackupSetPath(3), "0,E\r\n");
    // One line is a file of the wrong shape, which is told apart both from a missing set and from
    // one that cannot be opened.
    EXPECT_EQ(sx::ReadBackupSetFile(3, read), sx::kBackupSetNotSevenLines);
    ASSERT_TRUE(settings_test::MakeUnreadable(sx::BackupSetPath(4), settings_test::Unreadable::DanglingLink));
    int err = 0;
    EXPECT_EQ(sx::ReadBackupSetFile(4, read, &err), sx::kBackupSetUnreadable);
    EXPECT_NE(err, 0);
}

TEST_F(SettingsWritersTest, TheLaunchersBackupSetsGoByPositionAndKeepASetZero)
{
    using sx::BackupSetLines;
    using sx::BackupSetNumbers;
    sx::BackupSchedule read;
    // Line j is day j whatever field 0 says; any count of lines; only two-field lines count.
    tree.Write(sx::BackupSetPath(1), "9,D\r\n1,\r\n5,G\r\n3,X,Y\r\n");
    EXPECT_EQ(sx::ReadBackupSetFile(1, read, nullptr, BackupSetLines::ByPosition), 0);
    EXPECT_EQ(read, (sx::BackupSchedule{u"D", u"", u"G", u"", u"", u"", u""}));
    EXPECT_EQ(sx::ReadBackupSetFile(1, read), sx::kBackupSetNotSevenLines) << "the store's own reading";

    sx::BackupSchedule days;
    days[6] = u"E";
    // Set 0 is refused unless the caller asks for the wider range, on writing here and with the
    // same option on reading below.
    EXPECT_EQ(sx::WriteBackupSetFile(0, days), EINVAL);
    ASSERT_EQ(sx::WriteBackupSetFile(0, days, BackupSetNumbers::ZeroToFive), 0);
    EXPECT_EQ(tree.Read(sx::BackupSetPath(0)), "0,\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,\r\n6,E\r\n");
    EXPECT_EQ(sx::ReadBackupSetFile(0, read, nullptr, BackupSetLines::ByPosition, BackupSetNumbers::ZeroToFive), 0);
    EXPECT_EQ(read, days);
}

TEST_F(SettingsWritersTest, PatternDaysAndDriveItems)
{
    EXPECT_EQ(sx::PresetDays(1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sx::PresetDays(2), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(sx::PresetDays(3), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(sx::PresetDays(4), (std::vector<int>{0}));
    // Patterns 4 to 10 stand for single days, so 4 gives day 0 and 10 gives day 6. Numbers outside
    // 1 to 10 give an empty list and no error.
    EXPECT_EQ(sx::PresetDays(10), (std::vector<int>{6}));
    EXPECT_TRUE(sx::PresetDays(0).empty());
    EXPECT_TRUE(sx::PresetDays(11).empty());
    // F has an empty path and gets no item. C is listed although its flag is false, and it comes
    // before E although it was given after it; the text for no backup stays in front.
    const std::vector<plat::DriveInfo> drives{{u'E', "/e", true}, {u'C', "/c", false}, {u'F', "", true}};
    EXPECT_EQ(sx::BackupDriveItems(drives, u"ﾊﾞｯｸｱｯﾌﾟしない"), (std::vector<UnicodeString>{u"ﾊﾞｯｸｱｯﾌﾟしない", u"C", u"E"}));
}

} // namespace
