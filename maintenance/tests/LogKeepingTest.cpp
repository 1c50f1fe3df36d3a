/*
 * Checks how old logs are kept in bounds, deleted by hand and exported. The size watch adds up the
 * listed files, compares the sum with a limit in KB and either warns or deletes one old day. It
 * works on a list filled beforehand by ListLogFiles, so that call comes first, and again once
 * files have changed. Deletion and export are judged by the files left in the tree, the boxes
 * shown and the entries in the program's own log.
 */
#include "maintenance/LogKeeping.h"

#include "maintenance/LogView.h"
#include "maintenance/tests/LogFixture.h"

namespace sx::maintenance {
namespace {

class LogKeepingTest : public fixture::LogFixture {};

TEST_F(LogKeepingTest, SizeWatchAtTheLimitAndAbove)
{
    struct Case {
        std::size_t bytes;
        bool deleteOldest;
        int result;
        const char16_t* message;
        std::size_t left;
    };
    // The limit is 1024 KB. 1048576 bytes are exactly that and still within it; 1049600 bytes are
    // 1025 KB and over. `left` is the number of logs remaining, both in the list and in the
    // folder.
    const Case cases[] = {
        {1048576, false, kWithinLimit, u"", 2},
        {1048576, true, kWithinLimit, u"", 2},
        {1049600, false, kWarned, kSizeWarning, 2},
        {1049600, true, kOldestDeletedResult, kOldestDeleted, 1},
    };
    for (const Case& c : cases) {
        WriteSized(u"20260301.log", 1024);
        // Together with the 1024 bytes of the older log this makes the case's total.
        WriteSized(u"20260409.log", c.bytes - 1024);
        std::vector<UnicodeString> list;
        ListLogFiles(LogViewMode::Day, list);
        UnicodeString message;
        EXPECT_EQ(CheckLogSize(list, 1024, c.deleteOldest, u"20260410.log", message), c.result) << c.bytes;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(list.size(), c.left);
        EXPECT_EQ(tree.Exists(InFolder(u"20260301.log")), c.left == 2);
    }
}

TEST_F(LogKeepingTest, OneDeletionPerWatchAndTodayStays)
{
    for (const char16_t* name : {u"20260407.log", u"20260408.log", u"20260409.log", u"20260410.log"})
        WriteSized(name, 400 * 1024);
    UnicodeString message;
    std::vector<UnicodeString> list;
    ListLogFiles(LogViewMode::Day, list);
    // Four logs of 400 KB are 1600 KB against 512. One watch removes just the oldest, though the
    // remaining 1200 KB are still too much.
    EXPECT_EQ(CheckLogSize(list, 512, true, u"20260410.log", message), kOldestDeletedResult);
    EXPECT_FALSE(tree.Exists(InFolder(u"20260407.log")));
    EXPECT_TRUE(tree.Exists(InFolder(u"20260408.log")));

    // Two passes delete the 8th and 9th; the other three find today's log alone and must leave it,
    // even when it is over the limit by itself.
    for (int i = 0; i < 5; ++i) {
        ListLogFiles(LogViewMode::Day, list);
        CheckLogSize(list, 512, true, u"20260410.log", message);
    }
    ListLogFiles(LogViewMode::Day, list);
    EXPECT_EQ(list, std::vector<UnicodeString>{u"20260410.log"});
    // 400 KB against 100 with deletion on: as today's log is not to be deleted, the answer is the
    // warning.
    EXPECT_EQ(CheckLogSize(list, 100, true, u"20260410.log", message), kWarned);
    EXPECT_EQ(message, kSizeWarning);
    EXPECT_TRUE(tree.Exists(InFolder(u"20260410.log")));
}

TEST_F(LogKeepingTest, UnreadableSizesCountNothing)
{
    WriteSized(u"20260409.log", 2 * 1024 * 1024);
    // The log of the 8th is listed but was not written. It counts as 0, so the sum is the 2 MB of
    // the other, 2048 KB.
    const std::vector<UnicodeString> list{u"20260408.log", u"20260409.log"};
    EXPECT_EQ(ListedLogsKb(list), 2048);
}

TEST_F(LogKeepingTest, DeletesTheDayAndEveryOlderOne)
{
    // Only the 9th and 20251231 qualify. The 10th is newer, names up to 20100000 are not taken as
    // days, and a ninth digit or a letter after the date rules a name out.
    for (const char16_t* name : {u"20260410.log", u"20260409.log", u"20251231.log", u"20100000.log", u"20091231.log",
                                 u"SETUP_a.log", u"020260408.log", u"20260408x.log"})
        WriteSized(name, 5);
    EXPECT_EQ(DeleteLogFiles(u"20260409.log", true), 2);
    EXPECT_FALSE(tree.Exists(InFolder(u"20260409.log")));
    EXPECT_FALSE(tree.Exists(InFolder(u"20251231.log")));
    for (const char16_t* kept : {u"20260410.log", u"20100000.log", u"20091231.log", u"SETUP_a.log", u"020260408.log",
                                 u"20260408x.log"})
        EXPECT_TRUE(tree.Exists(InFolder(kept))) << plat::ToUtf8(kept);
    EXPECT_NE(Log().find(u"104,071,ログファイル削除,2件"), UnicodeString::npos);
}

TEST_F(LogKeepingTest, SetupLogWithTheBoxDeletesNothing)
{
    WriteSized(u"SETUP_a.log", 5);
    WriteSized(u"20260401.log", 5);
    // A setup log has no day to count back from, so with the box ticked not even the named file
    // goes. The run is still logged, with a count of 0.
    EXPECT_EQ(DeleteLogFiles(u"SETUP_a.log", true), 0);
    EXPECT_TRUE(tree.Exists(InFolder(u"SETUP_a.log")));
    EXPECT_TRUE(tree.Exists(InFolder(u"20260401.log")));
    EXPECT_NE(Log().find(u"104,071,ログファイル削除,0件"), UnicodeString::npos);

    // Without the box the named file itself is deleted, and the entry begins with 105 instead of
    // 104.
    EXPECT_EQ(DeleteLogFiles(u"SETUP_a.log", false), 1);
    EXPECT_NE(Log().find(u"105,071,ログファイル削除,1件"), UnicodeString::npos);
}

TEST_F(LogKeepingTest, FileThatCannotGoStaysAndIsShown)
{
    // A folder under a log's name cannot be deleted as a file.
    WriteSized(u"20260401.log\\inside", 5);
    EXPECT_EQ(DeleteLogFiles(u"20260401.log", false), 0);
    EXPECT_TRUE(plat::DirectoryExists(InFolder(u"20260401.log")));
    EXPECT_EQ(boxes.size(), 1u);
    // Unlike the count of 0 above, a deletion that failed leaves no entry; the box is what tells
    // of it.
    EXPECT_EQ(Log().find(u"ログファイル削除"), UnicodeString::npos);
}

TEST_F(LogKeepingTest, ExportWritesTheLinesAndReportsAFailure)
{
    plat::TStringList loaded;
    loaded.Add(u"12:00:01,42,102,002,メニュー起動,42,PC01,taro");
    loaded.Add(u"12:00:02,42,106,003,メニュー終了,ー,PC01,taro");
    EXPECT_EQ(ExportLogLines(u"\\out.txt", u"20260409.log", loaded), 0);
    EXPECT_EQ(tree.ReadCp932(u"\\out.txt"), u"20260409.log\r\n" + loaded[0] + u"\r\n" + loaded[1] + u"\r\n");

    plat::InjectWriteFault(1);
    // The empty name would give another first line, so finding the old name there afterwards shows
    // that the file was not replaced.
    EXPECT_NE(ExportLogLines(u"\\out.txt", u"", loaded), 0);
    plat::ClearFaults();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(tree.ReadCp932(u"\\out.txt").substr(0, 12), u"20260409.log"); // the old file stays

    // The extension is dropped; the dashes have none and come back as they are.
    EXPECT_EQ(ExportNameOfShown(u"20260409.log"), u"20260409");
    EXPECT_EQ(ExportNameOfShown(u"--------"), u"--------");
}

} // namespace
} // namespace sx::maintenance
