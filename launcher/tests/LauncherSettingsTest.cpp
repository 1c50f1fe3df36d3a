/*
 * Checks how the terminal, school and system settings and the read-only marker are read into a
 * LauncherState, and which label texts come out of it. Each test writes the files, calls the
 * reader and compares the state; the readers must also keep the program-wide values behind
 * sx::TerminalEnv and sx::Locking in step with it. The school label needs two reads, ReadSchoolEnv
 * for the number and name and ReadSystemEnv for the width. Missing files, unreadable files and odd
 * values each have their own expected result.
 */
#include "launcher/LauncherSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/LockFiles.h"
#include "launcher/tests/LauncherFixture.h"
#include "platform/Paths.h"
#include "settings/BackupSets.h"
#include "settings/ReadOnlyMarker.h"

namespace launcher_test {
namespace {

using sx::launcher::LauncherState;
namespace fs = std::filesystem;

class LauncherSettingsTest : public LauncherFixture {
protected:
    LauncherState state;
};

TEST_F(LauncherSettingsTest, AMissingTerminalFileIsCreatedWithTheOneDefaultList)
{
    ASSERT_FALSE(tree.Exists(sx::kTerminalSettingsPath));
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), 0);
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath),
              Lines({u"1,0", u"2,1", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sx::launcher::kTerminalCreatedMessage);
    EXPECT_TRUE(Logged(u",1,002,501,端末設定ファイルが不在の為、設定ファイルを初期化しました。,－,"));
    EXPECT_EQ(state.terminalNumber, 0);
    EXPECT_EQ(state.startMenu, 1);
    EXPECT_EQ(state.terminal[2][0], u"2");
    EXPECT_EQ(state.terminal[2][1], u"1");
    EXPECT_EQ(sx::TerminalEnv().startMenu, 1);

    // Read again: nothing shown, nothing logged a second time.
    boxes.clear();
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherSettingsTest, TerminalSwitchesAreOnOnlyForExactlyOne)
{
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,3\r\n\r\n4,1\r\n5,01\r\n6,1 \r\n7,1,x\r\n8,2\r\n9,1\r\n2,\r\n");
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), 0);
    EXPECT_EQ(state.terminalNumber, 3);
    EXPECT_EQ(sx::TerminalEnv().terminalNumber, 3);
    EXPECT_TRUE(state.touch);
    // The switch is compared as text with "1"; turning it into a number first would read "01" as
    // on.
    EXPECT_EQ(state.terminalLogin, 0) << "\"01\" is not on";
    EXPECT_EQ(sx::TerminalEnv().loginMode, 0);
    EXPECT_TRUE(state.clock) << "the blank ends the field";
    EXPECT_TRUE(state.backupAtExit);
    EXPECT_EQ(state.terminal[7][1], u"1");
    EXPECT_EQ(state.terminal[7][2], u"x");
    EXPECT_EQ(state.backupSet, 2);
    EXPECT_EQ(state.spreadsheetKind, 1);
    EXPECT_EQ(state.terminal[2][0], u"2") << "an empty value still makes a line of two fields";
    EXPECT_EQ(state.terminal[2][1], u"");
    // An empty value counts as 0. The default of 1 applies when the file is created or cannot be
    // read.
    EXPECT_EQ(state.startMenu, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherSettingsTest, TodaysBackupDriveComesFromTheSetsLineOfToday)
{
    plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 12)); // a Sunday
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n7,1\r\n8,2\r\n");
    // Line j is day j; the seventh line is Sunday's whatever its first field says.
    tree.WriteCp932(sx::BackupSetPath(2), u"0,D\r\n1,\r\n\r\n3,\r\n4,\r\n5,\r\n6,E\r\n");
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), 0);
    // The week starts with Monday as 0, so Sunday is 6 and takes "6,E". The blank third line keeps
    // its place as a day; skipping it would leave no seventh line.
    EXPECT_EQ(state.weekdayIndex, 6);
    EXPECT_EQ(state.todayBackupDrive, u"E");
    EXPECT_EQ(sx::launcher::BackupLabelText(state), u"バックアップ→E");

    // Backup off, or set 0: no drive.
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n7,0\r\n8,2\r\n");
    // The same state is filled again, so the E from the first read has to be cleared and not just
    // left unset.
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), 0);
    EXPECT_EQ(sx::launcher::BackupLabelText(state), u"バックアップなし");
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n7,1\r\n8,0\r\n");
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), 0);
    EXPECT_EQ(state.todayBackupDrive, u"");
}

TEST_F(LauncherSettingsTest, AnUnreadableTerminalFileIsNeverWrittenOver)
{
    // A folder under the file's name makes opening fail although the name exists, which tells an
    // unreadable file from a missing one. Treating it as missing would write the defaults over a
    // terminal's settings.
    fs::create_directories(tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
    EXPECT_EQ(sx::launcher::ReadTerminalEnv(state), -1);
    EXPECT_TRUE(fs::is_directory(tree.DriveC() / "SX41LENV" / "wtanmatu.txt"));
    ASSERT_EQ(boxes.size(), 1u) << "the file error";
    EXPECT_NE(boxes[0].text.find(u"wtanmatu.txt"), UnicodeString::npos);
    // 501 is logged when the defaults are written, which must not happen here.
    EXPECT_FALSE(Logged(u",501,"));
    // The state still gets the defaults, terminal 0 and start menu 1, even though the read reports
    // -1.
    EXPECT_EQ(state.terminalNumber, 0);
    EXPECT_EQ(state.startMenu, 1);
}

TEST_F(LauncherSettingsTest, SchoolNumberIsThreeDigitsAndPaddedToTheBarcodesLength)
{
    struct Case {
        const char16_t* number;
        const char16_t* line4; // nullptr: none
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"7", u"4,0,10,1,5,2,3,5,6", u"00007"},  {u"7", u"4,0,10,1,4,2", u"0007"},
        {u"7", u"4,0,10,1,3", u"007"},             {u"7", u"4,0,10,1,7", u"007"}, // four short: unchanged
        {u"7", u"4,0,10,1,1", u"007"},             {u"7", u"4,0,10,1", u"007"},   // four fields: not read
        {u"1234", u"4,0,10,1,6", u"000234"},       {u"7", nullptr, u"007"},
        {u"7", u"4,0,,1,5", u"00007"}, // an empty field before it: still read from the line
    };
    for (const Case& c : cases) {
        // The name holds a blank, and the label is expected to show only the part before it.
        tree.WriteCp932(sx::kSchoolSettingsPath, u"1," + UnicodeString(c.number) + u"\r\n2,北小学校 分校\r\n");
        tree.WriteCp932(sx::kSystemSettingsPath,
                        u"1,0\r\n" + (c.line4 ? UnicodeString(c.line4) + u"\r\n" : UnicodeString()));
        ASSERT_EQ(sx::launcher::ReadSchoolEnv(state), 0);
        sx::launcher::ReadSystemEnv(state);
        EXPECT_EQ(sx::launcher::SchoolLabelText(state), UnicodeString(c.shown) + u"：北小学校")
            << plat::ToUtf8(c.line4 ? c.line4 : u"-");
    }
}

TEST_F(LauncherSettingsTest, SystemSettingsGiveTheCountTheLockAndTheLabels)
{
    struct Case {
        const char16_t* file;
        int result;
        int lockMode;
        int lockWait;
        const char16_t* lockText;
        const char16_t* duplicateText;
        const char16_t* mark;
    };
    // A wait of 0 or none becomes 5, 45 is held to 30 and 12 is kept. Lock mode -2 and duplicate
    // policy -4 both fall back to 0. The result is one below the number of lines counted: "2,1"
    // with "3,2,45" gives 1, and a file with no usable line gives -1 but still leaves the
    // defaults.
    const Case cases[] = {
        {u"1,1\r\n2,0\r\n3,3,0\r\n4,0,10,1,1,2\r\n7,0\r\n10,1\r\n", 4, 3, 5, u"排他制御有効", u"メニューの重複起動は全て許可", u"◆"},
        {u"2,1\r\n3,2,45\r\n", 1, 2, 30, u"自動排他制御有効", u"メニューの重複起動は全て禁止", u"◆"},
        {u"2,2\r\n3,1\r\n7,1\r\n", 2, 1, 5, u"排他制御しない", u"排他制御メニューのみ重複起動許可", u"◇"},
        {u"2,3\r\n3,-2,12\r\n", 1, 0, 12, u"排他制御しない", u"排他制御メニューのみ禁止", u"◆"},
        {u"5,0,10\r\n6,1\r\n4,0,10\r\n", -1, 0, 5, u"排他制御しない", u"メニューの重複起動は全て許可", u"◆"},
        {u"2,-4\r\n", 0, 0, 5, u"排他制御しない", u"メニューの重複起動は全て許可", u"◆"},
    };
    tree.WriteCp932(sx::kSchoolSettingsPath, u"1,7\r\n2,北小学校\r\n");
    for (const Case& c : cases) {
        tree.WriteCp932(sx::kSystemSettingsPath, c.file);
        // A new state for each case, so that a value missing from the file cannot be covered by
        // the case before.
        LauncherState fresh;
        ASSERT_EQ(sx::launcher::ReadSchoolEnv(fresh), 0);
        EXPECT_EQ(sx::launcher::ReadSystemEnv(fresh), c.result) << plat::ToUtf8(c.file);
        EXPECT_EQ(fresh.lockMode, c.lockMode) << plat::ToUtf8(c.file);
        EXPECT_EQ(fresh.lockWait, c.lockWait) << plat::ToUtf8(c.file);
        EXPECT_EQ(sx::Locking().mode, c.lockMode);
        EXPECT_EQ(sx::Locking().wait, c.lockWait);
        EXPECT_EQ(sx::launcher::LockModeText(fresh.lockMode), c.lockText);
        EXPECT_EQ(sx::launcher::DuplicateStartText(fresh.duplicatePolicy), c.duplicateText) << plat::ToUtf8(c.file);
        EXPECT_EQ(sx::launcher::MakerMarkText(fresh), c.mark);
    }
    tree.WriteCp932(sx::kSystemSettingsPath, u"1,1\r\n10,1\r\n");
    // Both lines are stored, yet the result is 0, so only one of them is counted.
    EXPECT_EQ(sx::launcher::ReadSystemEnv(state), 0);
    EXPECT_EQ(state.menuLogin, 1);
    EXPECT_TRUE(state.localManual);

    std::filesystem::remove(plat::ResolvePath(sx::kSystemSettingsPath));
    // A missing file has its own result, apart from the -1 for a file without usable lines. The
    // reader shows no box; telling the user is left to its caller.
    EXPECT_EQ(sx::launcher::ReadSystemEnv(state), -2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherSettingsTest, TheTerminalLabelShowsThisPcsNumber)
{
    // Only number 0 is given the words for the main terminal.
    EXPECT_EQ(sx::launcher::TerminalLabelText(0), u"端末番号： 0 メイン端末");
    EXPECT_EQ(sx::launcher::TerminalLabelText(3), u"端末番号： 3");
    EXPECT_EQ(sx::launcher::TerminalLabelText(10), u"端末番号： 10");
}

TEST_F(LauncherSettingsTest, AFirstStartProbesTheDriveALaterOneReadsTheMarker)
{
    // 0 means that no menu started the launcher. The drive is then tried by writing the probe
    // file, and the finding is kept in the marker for later starts.
    EXPECT_EQ(sx::launcher::ReadOnlyStateAtStart(0), 0);
    EXPECT_EQ(tree.Read(sx::kReadOnlyProbePath), "TEST\r\n");
    EXPECT_EQ(tree.Read(sx::kReadOnlyMarkerPath), "0\r\n");

    tree.WriteCp932(sx::kReadOnlyMarkerPath, u"1\r\n");
    EXPECT_EQ(sx::launcher::ReadOnlyStateAtStart(49), 1);
    EXPECT_EQ(tree.Read(sx::kReadOnlyMarkerPath), "1\r\n") << "a later start writes nothing";
    std::filesystem::remove(plat::ResolvePath(sx::kReadOnlyMarkerPath));
    // Without a marker a start from a menu takes the drive as writable.
    EXPECT_EQ(sx::launcher::ReadOnlyStateAtStart(49), 0);

    // The 1 is a read-only state as returned above, and it has to reach the program-wide lock
    // settings that the lock code works from.
    sx::launcher::UseLauncherLocking(1);
    EXPECT_TRUE(sx::Locking().readOnlyDrive);
    EXPECT_FALSE(sx::Locking().showWaitMark);
    EXPECT_EQ(sx::Locking().timeOutPlace, u"003");
    EXPECT_TRUE(sx::Locking().timeOutDetailWaitOnly);
}

} // namespace
} // namespace launcher_test
