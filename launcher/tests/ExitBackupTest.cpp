#include "launcher/ExitBackup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "launcher/tests/LauncherFixture.h"
#include "platform/MessageFlags.h"
#include "platform/testing/EnvGuard.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
namespace fs = std::filesystem;
using Outcome = ExitBackupResult::Outcome;

class ExitBackupTest : public LauncherFixture {
protected:
    ExitBackupTest()
        : volumes(tree.DataRoot().parent_path() / "volumes"), seam("SHELVIX_VOLUMES", volumes.string())
    {
        fs::create_directories(volumes / "stick"); // drive D
        Put(tree.DataRoot() / "SHELVXDAT" / "zousyo1.dat", "books");
        Put(tree.DataRoot() / "SHELVXGYO" / "SXI" / "school41.txt", "1,7\r\n");
        // The copy is expected to leave out both this hidden file and the empty folder below.
        Put(tree.DataRoot() / "SHELVXGYO" / ".hidden", "h");
        fs::create_directories(tree.DataRoot() / "SHELVXGYO" / "EMPTY");
    }
    // Makes the parent folders first, because an ofstream does not create them, and writes in
    // binary so that the bytes land exactly as given.
    static void Put(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    fs::path D() const { return volumes / "stick"; }
    // Must stay declared before seam: members are built in order of declaration, and seam takes
    // its value from this path.
    fs::path volumes;
    plat::testing::EnvGuard seam;
};

TEST_F(ExitBackupTest, StampsAreYearMonthDayAndTensOfMinutes)
{
    struct Case {
        int hour, minute;
        const char16_t* stamp;
    };
    // The last three digits count whole tens of minutes since midnight: 10:30 is 630 minutes and
    // gives 063, 23:59 is 1439 minutes and gives 143.
    for (const Case& c : {Case{10, 30, u"190711063"}, Case{0, 0, u"190711000"}, Case{23, 59, u"190711143"}})
        EXPECT_EQ(MakeBackupStamp(plat::testing::MakeDateTime(2019, 7, 11, c.hour, c.minute)), c.stamp);
    // Nine minutes do not fill the first ten, so the count stays 000; month and day keep their
    // leading zeros.
    EXPECT_EQ(MakeBackupStamp(plat::testing::MakeDateTime(2026, 1, 2, 0, 9)), u"260102000");
}

TEST_F(ExitBackupTest, FixedNamesCopyOnceWithoutHiddenFilesOrEmptyFolders)
{
    const ExitBackupResult first = RunExitBackup(u"D", BackupOptions{});
    EXPECT_EQ(first.outcome, Outcome::Copied);
    EXPECT_EQ(first.failed, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(D() / "SHELVXDBK" / "zousyo1.dat"));
    EXPECT_TRUE(fs::exists(D() / "SHELVXGBK" / "SXI" / "school41.txt"));
    EXPECT_FALSE(fs::exists(D() / "SHELVXGBK" / ".hidden"));
    EXPECT_FALSE(fs::exists(D() / "SHELVXGBK" / "EMPTY"));
    EXPECT_TRUE(Logged(u",1,115,202,バックアップ実行,－,"));
    // The dash in the result line means that no file failed; otherwise the number of failures
    // stands in its place.
    EXPECT_TRUE(Logged(u",1,116,216,バックアップ実行,－,"));

    // A second run finds every copy as new as its source.
    const auto before = fs::last_write_time(D() / "SHELVXDBK" / "zousyo1.dat");
    std::ofstream(D() / "SHELVXGBK" / "SXI" / "school41.txt", std::ios::binary) << "changed on the stick";
    // Sets the copy an hour ahead so that it is surely newer than its source, however coarse the
    // file system's times are.
    fs::last_write_time(D() / "SHELVXGBK" / "SXI" / "school41.txt", fs::file_time_type::clock::now() + std::chrono::hours(1));
    // The small letter must lead to the same volume as the capital one.
    EXPECT_EQ(RunExitBackup(u"d", BackupOptions{}).outcome, Outcome::Copied);
    EXPECT_EQ(fs::last_write_time(D() / "SHELVXDBK" / "zousyo1.dat"), before);
    std::ifstream in(D() / "SHELVXGBK" / "SXI" / "school41.txt");
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "changed on the stick") << "a newer copy is not overwritten";
}

TEST_F(ExitBackupTest, TheDateGoesIntoBothFolderNames)
{
    // With the clock fixed the stamp is known: 10:30 gives 190711063, the same for both folders.
    plat::SetFixedNow(plat::testing::MakeDateTime(2019, 7, 11, 10, 30));
    BackupOptions options;
    options.dateAppended = true;
    EXPECT_EQ(RunExitBackup(u"D", options).outcome, Outcome::Copied);
    EXPECT_TRUE(fs::exists(D() / "SHELVXDBK190711063" / "zousyo1.dat"));
    EXPECT_TRUE(fs::exists(D() / "SHELVXGBK190711063" / "SXI" / "school41.txt"));
    EXPECT_FALSE(fs::exists(D() / "SHELVXDBK"));
}

TEST_F(ExitBackupTest, TheOverwriteWarningAnsweredNoCopiesNothing)
{
    // One of the two target folders is enough to bring up the question; the other does not exist
    // yet.
    fs::create_directories(D() / "SHELVXGBK");
    BackupOptions options;
    options.warnOverwrite = true;
    Answer({plat::IDNO});
    EXPECT_EQ(RunExitBackup(u"D", options).outcome, Outcome::Declined);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kOverwriteQuestion);
    EXPECT_EQ(boxes[0].caption, kOverwriteCaption);
    // The question has to come before the first write: neither the missing folder is made nor
    // anything put into the existing one.
    EXPECT_FALSE(fs::exists(D() / "SHELVXDBK"));
    EXPECT_TRUE(fs::is_empty(D() / "SHELVXGBK"));
    EXPECT_FALSE(Logged(u",116,"));

    // Declining left the volume as it was, so the same call meets the same folder again, and now
    // Yes lets it go through.
    Answer({plat::IDYES});
    EXPECT_EQ(RunExitBackup(u"D", options).outcome, Outcome::Copied);
    EXPECT_TRUE(fs::exists(D() / "SHELVXDBK" / "zousyo1.dat"));
}

TEST_F(ExitBackupTest, AFileThatCannotBeReadIsCountedAndTheRestCopied)
{
    // A pipe has a name in the folder but no content to copy. A plain open for reading would wait
    // for a writer that never comes, so the copy has to give the file up rather than block.
    const fs::path fifo = tree.DataRoot() / "SHELVXGYO" / "SXI" / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ExitBackupResult result = RunExitBackup(u"D", BackupOptions{});
    EXPECT_EQ(result.outcome, Outcome::Copied);
    EXPECT_EQ(result.failed, 1);
    EXPECT_TRUE(fs::exists(D() / "SHELVXGBK" / "SXI" / "school41.txt"));
    EXPECT_TRUE(fs::exists(D() / "SHELVXDBK" / "zousyo1.dat"));
    EXPECT_TRUE(Logged(u",1,116,216,バックアップ実行,コピー失敗 1,"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"コピーできなかったファイルが 1 件あります。\nそれ以外のファイルはバックアップしました。");
}

TEST_F(ExitBackupTest, WhenEveryFileFailsTheBoxDoesNotSayTheRestWasBackedUp)
{
    // Both backup folders' places on the volume are taken by files: nothing can go in.
    Put(D() / "SHELVXDBK", "x");
    Put(D() / "SHELVXGBK", "x");
    const ExitBackupResult result = RunExitBackup(u"D", BackupOptions{});
    ASSERT_GE(result.failed, 2); // every file of the two folders, the day log with them
    // The number depends on which other files, such as the day log, lie in the data folders, so
    // the expected texts are built from the result itself.
    const UnicodeString count = plat::IntToStr(result.failed);
    EXPECT_TRUE(Logged(u",1,116,216,バックアップ実行,コピー失敗 " + count + u","));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"コピーできなかったファイルが " + count + u" 件あります。\nバックアップできたファイルはありません。");
}

// A volume that is a link into the data tree, or to the data root itself,
// would put each backup inside the data, to be copied again with the next.
TEST_F(ExitBackupTest, AVolumeThatLeadsIntoTheDataIsRefused)
{
    struct Case {
        const char* name;
        fs::path linkTo;
    };
    const Case cases[] = {{"into the business folder", tree.DataRoot() / "SHELVXGYO" / "SXI"},
                          {"the data root", tree.DataRoot()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Takes away the empty folder in the first round and the link in the second. fs::remove
        // deletes a link itself and does not follow it, so the data it points to stays.
        fs::remove(D());
        fs::create_directory_symlink(c.linkTo, D());
        const ExitBackupResult result = RunExitBackup(u"D", BackupOptions{});
        EXPECT_EQ(result.outcome, Outcome::Refused);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"バックアップ先ドライブ「D」は、データのフォルダーの中にあります。\nバックアップは行いませんでした。");
        // Looks at the link's target, where folders made through the volume would have appeared.
        EXPECT_FALSE(fs::exists(c.linkTo / "SHELVXDBK"));
        EXPECT_FALSE(fs::exists(c.linkTo / "SHELVXGBK"));
        EXPECT_FALSE(Logged(u",116,"));
    }
}

TEST_F(ExitBackupTest, ADriveWithoutAVolumeCopiesNothingAndSaysSo)
{
    // E and A are letters without a volume, "." and "\" are not letters, and "DE" must not be cut
    // down to the existing drive D.
    for (const char16_t* drive : {u"E", u".", u"\\", u"", u"DE", u"A"}) {
        boxes.clear();
        EXPECT_EQ(RunExitBackup(drive, BackupOptions{}).outcome, Outcome::NoDrive) << plat::ToUtf8(drive);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(u"バックアップは行いませんでした。"), UnicodeString::npos);
    }
    EXPECT_FALSE(fs::exists(tree.DataRoot() / "SHELVXDBK"));
    EXPECT_FALSE(fs::exists(D() / "SHELVXDBK"));
    EXPECT_FALSE(Logged(u",116,"));
    EXPECT_EQ(BackupDriveLetter(u"C"), u'C');
    EXPECT_EQ(BackupDriveLetter(u"d"), u'D');
}

TEST_F(ExitBackupTest, OptionsReadFromTwoLinesAndWriteBack)
{
    // Without an options file the date is off.
    EXPECT_FALSE(ReadBackupOptions().dateAppended);
    tree.Write(kBackupOptionsPath, "0,1\r\n1,1\r\n");
    BackupOptions read = ReadBackupOptions();
    EXPECT_TRUE(read.dateAppended);
    EXPECT_TRUE(read.warnOverwrite);
    // A third line makes the reader drop the whole file, even though its first two lines are the
    // valid ones from above.
    tree.Write(kBackupOptionsPath, "0,1\r\n1,1\r\n2,2\r\n");
    EXPECT_FALSE(ReadBackupOptions().dateAppended) << "not exactly two lines";

    // Only the date is switched off; warnOverwrite is still on from the earlier read and has to
    // survive the write as "1,1".
    read.dateAppended = false;
    EXPECT_EQ(WriteBackupOptions(read), 0);
    EXPECT_EQ(tree.Read(kBackupOptionsPath), "0,0\r\n1,1\r\n");
    EXPECT_FALSE(ReadBackupOptions().dateAppended);
    EXPECT_TRUE(ReadBackupOptions().warnOverwrite);
}

TEST_F(ExitBackupTest, PatternsWriteTheirDaysOnly)
{
    // Index 0 is Monday and 6 is Sunday. Sunday starts with E to show that the patterns for single
    // weekdays leave it alone.
    sx::BackupSchedule days{u"", u"", u"", u"", u"", u"", u"E"};
    ApplyBackupPattern(days, 2, u"F"); // Monday, Wednesday, Friday
    // Pattern 2 sets indexes 0, 2 and 4 and touches no other day.
    EXPECT_EQ(days, (sx::BackupSchedule{u"F", u"", u"F", u"", u"F", u"", u"E"}));
    ApplyBackupPattern(days, 4, u"G"); // every Monday
    EXPECT_EQ(days[0], u"G");
    ApplyBackupPattern(days, 3, u""); // Tuesday, Thursday, Saturday: no backup
    // Indexes 1, 3 and 5 were empty already, so clearing them must leave G, both F and E standing.
    EXPECT_EQ(days, (sx::BackupSchedule{u"G", u"", u"F", u"", u"F", u"", u"E"}));
    ApplyBackupPattern(days, 1, u"H");
    EXPECT_EQ(days, (sx::BackupSchedule{u"H", u"H", u"H", u"H", u"H", u"H", u"H"}));
    // Pattern 0 clears the whole week, Sunday included, and ignores the drive passed with it.
    ApplyBackupPattern(days, 0, u"H");
    EXPECT_EQ(days, sx::BackupSchedule{});
}

} // namespace
} // namespace launcher_test
