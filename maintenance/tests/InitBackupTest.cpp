/*
 * Exercises the backup of the library's data folders and the small list file written beside each
 * backup. RunBackup takes the path of that list file and copies the folders of the chosen kind
 * into the folder that holds it. The tests then compare the copied bytes, the outcome, the log
 * lines and the last message box. Sources are written in the data tree, while the usual target
 * lies next to it, since a target inside a source is refused.
 */
#include "maintenance/InitBackup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "common/testing/ProgramFixture.h"
#include "maintenance/InitStartUp.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace {

using namespace sx;
namespace fs = std::filesystem;

class InitBackupTest : public sx::testing::ProgramFixture {
protected:
    InitBackupTest()
    {
        UseIdentity(InitIdentity());
        SetInitDates();
        target = tree.DataRoot().parent_path() / "backup place";
        fs::create_directories(target);
    }
    // The target is outside the data tree, so the test removes it itself.
    ~InitBackupTest() override { fs::remove_all(target); }
    UnicodeString ListFile() const { return plat::FromUtf8((target / "BKinfo.txt").string()); }
    // Reads the bytes unchanged, so CR LF can be compared. A file that cannot be opened gives an
    // empty text.
    std::string InTarget(const std::string& relative) const
    {
        std::ifstream in(target / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    fs::path target;
};

TEST_F(InitBackupTest, ListFilesNameTheKindAndTheDate)
{
    ASSERT_EQ(WriteBackupList(0, ListFile()), 0);
    EXPECT_EQ(InTarget("BKinfo.txt"), plat::Utf16ToCp932(u"2026/04/10\r\n0,書誌データのバックアップ\r\n"));
    // Each call replaces the file: only the date and the new kind remain.
    ASSERT_EQ(WriteBackupList(9, ListFile()), 0);
    EXPECT_EQ(InTarget("BKinfo.txt"), plat::Utf16ToCp932(u"2026/04/10\r\n9,貸出統計のバックアップ\r\n"));
    // Kind 3 has no name of its own. The list is still written and the call succeeds, with just
    // the common ending after the comma.
    ASSERT_EQ(WriteBackupList(3, ListFile()), 0);
    EXPECT_EQ(InTarget("BKinfo.txt"), plat::Utf16ToCp932(u"2026/04/10\r\n3,のバックアップ\r\n"));
}

TEST_F(InitBackupTest, ASecondBackupCopiesOnlyWhatChanged)
{
    tree.Write(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", "full");
    tree.Write(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0", "short");
    tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", "flags");
    // Hidden files and empty folders are left out of a backup; the checks below look for both.
    tree.Write(u"\\SHELVXDAT\\WZFLAG41\\.hidden", "no");
    fs::create_directories(plat::ResolvePath(u"\\SHELVXDAT\\WZFLAG41\\empty"));
    BackupOutcome first = RunBackup(BackupKind::Catalogue, ListFile());
    ASSERT_TRUE(first.Complete());
    EXPECT_EQ(boxes.back().text, u"バックアップが完了しました。");
    EXPECT_EQ(InTarget("ZBDATA41/BSYOSIn0"), "full");
    EXPECT_EQ(InTarget("WZFLAG41/WZFLAGn0"), "flags");
    EXPECT_FALSE(fs::exists(target / "WZFLAG41" / ".hidden"));
    EXPECT_FALSE(fs::exists(target / "WZFLAG41" / "empty"));
    EXPECT_EQ(InTarget("BKinfo.txt"), plat::Utf16ToCp932(u"2026/04/10\r\n0,書誌データのバックアップ\r\n"));
    // The number after the slash is the folder's error code, 0 for success.
    EXPECT_TRUE(Logged(u",038,202,042,データバックアップ実行,ZBDATA41 /0,"));
    EXPECT_TRUE(Logged(u",038,204,042,データバックアップ実行,ZFLAG41 /0,"));

    // A copy left as it was is not copied again; a newer source is.
    {
        // The changed text shows whether the file is copied again. The stream closes at the end of
        // this statement, so the time read next is the copy's final one, and the source is then
        // set an hour older.
        std::ofstream(target / "ZLDATA41" / "LSYOSIn0", std::ios::binary) << "marked";
        const auto copyTime = fs::last_write_time(target / "ZLDATA41" / "LSYOSIn0");
        fs::last_write_time(plat::ResolvePath(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"), copyTime - std::chrono::hours(1));
    }
    tree.Write(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", "full, changed");
    // The time is set after the write, which would otherwise replace it. A full hour keeps the
    // result independent of how finely the file system stores times.
    fs::last_write_time(plat::ResolvePath(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"),
                        fs::last_write_time(target / "ZBDATA41" / "BSYOSIn0") + std::chrono::hours(1));
    ASSERT_TRUE(RunBackup(BackupKind::Catalogue, ListFile()).Complete());
    EXPECT_EQ(InTarget("ZLDATA41/LSYOSIn0"), "marked");
    EXPECT_EQ(InTarget("ZBDATA41/BSYOSIn0"), "full, changed");
}

TEST_F(InitBackupTest, TheLendingBackupTakesTheYearFoldersToo)
{
    tree.Write(u"\\SHELVXGYO\\KASIDASI\\a.txt", "a");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI\\b.txt", "b");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\E\\KASI_toukei.0", "c");
    tree.Write(u"\\SHELVXGYO\\KASIKOZIN41\\2025\\T\\000001_nendo", "d");
    // The lending kind covers four folders, two of them with a level for each year, and the paths
    // below the year must be kept. Each folder is logged under its own number: 301, 302, 313 and
    // 314.
    const BackupOutcome outcome = RunBackup(BackupKind::Lending, ListFile());
    ASSERT_TRUE(outcome.Complete());
    ASSERT_EQ(outcome.folders.size(), 4u);
    EXPECT_EQ(InTarget("KASIDASI/a.txt"), "a");
    EXPECT_EQ(InTarget("KASITOUKEI/b.txt"), "b");
    EXPECT_EQ(InTarget("KASITOUKEI41/2025/E/KASI_toukei.0"), "c");
    EXPECT_EQ(InTarget("KASIKOZIN41/2025/T/000001_nendo"), "d");
    EXPECT_EQ(InTarget("BKinfo.txt"), plat::Utf16ToCp932(u"2026/04/10\r\n9,貸出統計のバックアップ\r\n"));
    for (const char16_t* line : {u",038,301,301,イメージバックアップ実行,KASIDASI /0,",
                                 u",038,302,301,イメージバックアップ実行,KASITOUKEI /0,",
                                 u",038,313,301,イメージバックアップ実行,KASITOUKEI41 /0,",
                                 u",038,314,301,イメージバックアップ実行,KASIKOZIN41 /0,"})
        EXPECT_TRUE(Logged(line)) << plat::ToUtf8(line);
}

TEST_F(InitBackupTest, AFailedCopyIsReportedWithItsFolder)
{
    // Only the first of the four folders exists. Its file is still copied, so one failing folder
    // does not stop the others, but the outcome as a whole is not complete.
    tree.Write(u"\\SHELVXGYO\\KASIDASI\\a.txt", "a");
    const BackupOutcome outcome = RunBackup(BackupKind::Lending, ListFile());
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(InTarget("KASIDASI/a.txt"), "a");
    EXPECT_TRUE(Logged(u",038,302,301,イメージバックアップ実行,KASITOUKEI /2,"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(u"バックアップできなかったフォルダーがあります。"), UnicodeString::npos);
    EXPECT_NE(boxes.back().text.find(u"\\SHELVXGYO\\KASITOUKEI  err=2"), UnicodeString::npos);
    // The box names only the folders that failed, so the one that was copied must not appear.
    EXPECT_EQ(boxes.back().text.find(u"KASIDASI"), UnicodeString::npos);
}

TEST_F(InitBackupTest, ABackupOfNothingSaysSo)
{
    // The one entry of the lending folders is a FIFO (no file to copy), the
    // other folders are missing: no file was backed up, and the box says so.
    fs::create_directories(plat::ResolvePath(u"\\SHELVXGYO\\KASIDASI"));
    ASSERT_EQ(::mkfifo((plat::ResolvePath(u"\\SHELVXGYO\\KASIDASI") / "pipe").c_str(), 0600), 0);
    const BackupOutcome outcome = RunBackup(BackupKind::Lending, ListFile());
    EXPECT_FALSE(outcome.Complete());
    ASSERT_FALSE(boxes.empty());
    const UnicodeString& text = boxes.back().text;
    // Searching backwards from position 0 can match only at the start, so this tests what the text
    // begins with.
    EXPECT_EQ(text.rfind(u"バックアップできませんでした。", 0), 0u) << plat::ToUtf8(text);
    EXPECT_EQ(text.find(u"できなかったフォルダーがあります"), UnicodeString::npos);
    EXPECT_EQ(text.find(u"それ以外"), UnicodeString::npos);
    // The three folders that do not exist give error 2. For the one with the pipe only the
    // presence of an error is checked, not its number.
    for (const char16_t* folder : {u"KASIDASI  err=", u"KASITOUKEI  err=2", u"KASITOUKEI41  err=2", u"KASIKOZIN41  err=2"})
        EXPECT_NE(text.find(folder), UnicodeString::npos) << plat::ToUtf8(folder);
}

TEST_F(InitBackupTest, APlaceInsideASourceIsRefusedBeforeAnythingIsWritten)
{
    tree.Write(u"\\SHELVXGYO\\KASIDASI\\a.txt", "a");
    tree.Write(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", "full");
    // This place lies in KASITOUKEI41, one of the lending sources, so a backup there would copy
    // the folder into itself.
    const fs::path inside = tree.DataRoot() / "SHELVXGYO" / "KASITOUKEI41" / "bk";
    fs::create_directories(inside);
    const BackupOutcome image = RunBackup(BackupKind::Image, plat::FromUtf8((inside / "BKinfo.txt").string()));
    EXPECT_TRUE(image.refused);
    const BackupOutcome lending = RunBackup(BackupKind::Lending, plat::FromUtf8((inside / "BKinfo.txt").string()));
    EXPECT_TRUE(lending.refused);
    // A refusal must come before the list file, the first copy and the log line, so the folder
    // stays empty and the log has no entry.
    EXPECT_TRUE(fs::is_empty(inside));
    EXPECT_EQ(Log().find(u"バックアップ実行"), UnicodeString::npos);
    // The data root chosen: every source would be its own target.
    const UnicodeString atRoot = plat::FromUtf8((tree.DataRoot() / "BKinfo.txt").string());
    EXPECT_TRUE(RunBackup(BackupKind::Image, atRoot).refused);
    EXPECT_FALSE(fs::exists(tree.DataRoot() / "BKinfo.txt"));
    // The catalogue folders do not hold it: that backup goes ahead.
    EXPECT_FALSE(RunBackup(BackupKind::Catalogue, plat::FromUtf8((inside / "BKinfo.txt").string())).refused);
    EXPECT_TRUE(fs::exists(inside / "ZBDATA41" / "BSYOSIn0"));
}

} // namespace
