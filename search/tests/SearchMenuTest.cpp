/*
 * Runs the search menu's start, close, button launches, shortcut and display texts against a
 * simulated drive tree, with no real share, desktop or program involved. The fixture seeds
 * settings files, SearchMenuStartUp reads them into MenuState() and enters the menu in the
 * running-menu register, and the tests then compare that state with the register file, the log and
 * the collected message boxes. Launches go to a recorder instead of starting a program. Files and
 * boxes pile up within one test, so the table-driven cases put them back themselves between rows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/DailyLog.h"
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/LockFiles.h"
#include "common/testing/PcProcesses.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "search/SearchMenu.h"
#include "settings/DesktopShortcut.h"

namespace sx::search {
namespace {

class SearchMenuTest : public testing::ProgramFixture {
protected:
    SearchMenuTest()
    {
        UseIdentity(SearchMenuIdentity());
        // Assigned in place, so a test begins with default values and not with what an earlier
        // start in this process left there.
        MenuState() = SearchMenuState{};
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n3,検索メニュー,11111111,3\r\n");
    }
    // A false flag just skips the writing; it does not delete a file that is already there. A test
    // that calls this repeatedly has to remove the old files itself.
    void WriteSettings(bool terminal = true, bool school = true, bool system = true) const
    {
        if (terminal)
            tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,2\r\n4,1\r\n");
        if (school)
            tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,7\r\n2,青葉小学校\r\n");
        if (system)
            tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,0,45\r\n");
    }
    // The register file is looked up by terminal number. The tests pass 2 because the line "1,2"
    // in wtanmatu.txt makes this PC terminal 2.
    UnicodeString Register(int terminal) const { return tree.ReadCp932(RunningMenuRegisterPath(terminal)); }
};

TEST_F(SearchMenuTest, StartsRegistersAndShowsTheSchoolLine)
{
    WriteSettings();
    ASSERT_TRUE(SearchMenuStartUp());
    // Both values come from wtanmatu.txt: its line "1,2" gives terminal 2 and its line "4,1" gives
    // touch mode 1.
    EXPECT_EQ(MenuState().terminalNumber, 2);
    EXPECT_EQ(MenuState().touchMode, 1);
    // The school number 7 is padded to three digits and joined to the name by a full-width colon.
    EXPECT_EQ(MenuState().schoolLine, u"007：青葉小学校");
    EXPECT_EQ(Register(2), u"3,検索メニュー\r\n");
    EXPECT_NE(Log().find(u"メニュー起動"), UnicodeString::npos);
    EXPECT_EQ(tree.Read(u"C:\\SX41LENV\\readonly.txt"), "0\r\n");
    EXPECT_TRUE(boxes.empty());
    SearchMenuClose();
    EXPECT_EQ(Register(2), u"");
    EXPECT_NE(Log().find(u"メニュー終了"), UnicodeString::npos);
}

// A search menu killed while it held the register's lock: the next start
// frees it and the killed one's line and record, and registers at once.
TEST_F(SearchMenuTest, AStartFreesWhatThisPcsKilledMenuLeftAndRegistersAtOnce)
{
    // The system file is left out here because the next line writes one with other values.
    WriteSettings(true, true, false);
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,2\r\n");
    // Set by hand because the killed program takes its lock before SearchMenuStartUp has read the
    // system file. It equals the second field of the "3,3,2" line above, so both sides lock the
    // same way.
    Locking().mode = 3;
    ASSERT_TRUE(pc_test::KillProgramHolding({u"sx41kensakumenu", u"検索メニュー", 2, {u"kidoumenu"}}));
    // Proves the leftover lock really stands. Without it the checks below could pass with nothing
    // to free.
    ASSERT_EQ(LockFileOwner(u"kidoumenu"), 2);
    ASSERT_TRUE(SearchMenuStartUp());
    // No pause means the start did not wait for the dead menu's lock to run out, although the
    // settings would allow waiting.
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_TRUE(CurrentStart().registered);
    EXPECT_EQ(Register(2), u"3,検索メニュー\r\n");
    EXPECT_TRUE(StandingLocks().empty());
    // Counted before SearchMenuClose, while this process is still registered and its own record is
    // expected to be there.
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.DriveC() / "SX41LENV" / "HAITA"))
        records += entry.path().extension() == ".rec" ? 1 : 0;
    EXPECT_EQ(records, 1) << "the killed menu's record is settled; the one left is this process's";
    SearchMenuClose();
}

TEST_F(SearchMenuTest, EachMissingSettingsFileEndsTheStartWithItsMessageAndLeavesNoRegisterLine)
{
    struct Case {
        bool terminal, school, system;
        const char16_t* message;
        const char16_t* logLine;
        // Whether the "メニュー起動" line is expected: a missing terminal file ends the start before
        // that line is written, a missing school or system file after it.
        bool started;
    };
    // The terminal row has to stay first. Nothing in the loop empties the log, so once a later row
    // has written the start line, a check that it is absent would fail.
    const Case cases[] = {
        {false, true, true, kNoTerminalFileMessage, u"端末設定ファイル不在エラー", false},
        {true, false, true, kNoSchoolFileMessage, u"学校設定ファイル不在エラー", true},
        {true, true, false, kNoSystemFileMessage, u"システム設定ファイル不在エラー", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.logLine));
        // Clears what the previous row wrote, since WriteSettings does not delete.
        // std::filesystem::remove just returns false when the file is not there, so the first row
        // passes through as well.
        std::filesystem::remove(tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
        std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "school41.txt");
        std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "wsysenv41.txt");
        WriteSettings(c.terminal, c.school, c.system);
        // Emptied per row so that the size of 1 below counts this start's message alone.
        boxes.clear();
        EXPECT_FALSE(SearchMenuStartUp());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        const UnicodeString log = Log();
        EXPECT_NE(log.find(c.logLine), UnicodeString::npos);
        EXPECT_NE(log.find(u"605"), UnicodeString::npos);
        EXPECT_EQ(log.find(u"メニュー起動") != UnicodeString::npos, c.started);
        EXPECT_EQ(Register(2), u"");
    }
}

// A school or system file that is there but cannot be read is not missing:
// its error is shown (the lost share in its own words) in place of the
// menu's "not found" message, and the start ends out of the register; a
// share that does not answer is no write protection either.
TEST_F(SearchMenuTest, ASettingsFileThatCannotBeReadEndsTheStartWithItsErrorAlone)
{
    struct Case {
        const char* what;
        bool shareLost;
        const char16_t* box;
        const char16_t* logLine; // when the log can be written
    };
    const Case cases[] = {
        {"a folder at the school file", false,
         u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",3,103,901,学校設定ファイル読込エラー,-9,"},
        {"the share lost", true,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings();
        // Seeded with 0 so that the check at the end of the loop can tell whether this failed
        // start changed it.
        tree.WriteCp932(u"C:\\SX41LENV\\readonly.txt", u"0\r\n");
        const std::filesystem::path school = tree.DataRoot() / "SHELVXGYO" / "SXI" / "school41.txt";
        if (c.shareLost) {
            tree.LoseShare();
        } else {
            std::filesystem::remove(school);
            // A folder with the file's name makes the path exist and yet fail to open, which is
            // the difference from a missing file that this row needs.
            std::filesystem::create_directories(school);
        }
        boxes.clear();
        EXPECT_FALSE(SearchMenuStartUp());
        // Runs before the checks, so that the log and register are read back with the share
        // answering again.
        plat::SimulateHeldRootLost(false);
        ASSERT_FALSE(boxes.empty());
        // Earlier boxes are allowed, but the last one must be the file error, and the loop below
        // makes sure none of them is the "not found" message.
        EXPECT_EQ(boxes.back().text, c.box);
        for (const auto& b : boxes)
            EXPECT_NE(b.text, kNoSchoolFileMessage);
        // The lost-share row has a null logLine, because the log cannot be written while the share
        // is away.
        if (c.logLine) {
            EXPECT_NE(Log().find(c.logLine), UnicodeString::npos) << plat::ToUtf8(Log());
        }
        EXPECT_EQ(Register(2), u"");
        EXPECT_EQ(tree.Read(u"C:\\SX41LENV\\readonly.txt"), "0\r\n") << "not noted as write-protected";
        // The folder must go before the next row, or WriteSettings could not write a file under
        // that name. remove_all takes a plain file as well.
        std::filesystem::remove_all(school);
    }
}

TEST_F(SearchMenuTest, ClockBlinksAndTurnsToASemicolonInTheSecondHalfOfTheMinute)
{
    struct Case {
        int second;
        const char16_t* text;
    };
    // The rows sit around the switch: odd seconds 29 and 31 show a blank, 30 still has the colon,
    // and 32 is the first even second with the semicolon. Minute 7 stays unpadded.
    const Case cases[] = {{29, u"12 7"}, {30, u"12:7"}, {31, u"12 7"}, {32, u"12;7"}, {0, u"12:7"}, {58, u"12;7"}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuClockText(12, 7, c.second), c.text) << c.second;
    EXPECT_EQ(MenuClockText(9, 5, 2), u"9:5");
}

TEST_F(SearchMenuTest, DateShowsNoLeadingZerosAndTheWeekday)
{
    // This Saturday and the Sunday after it pin the weekday names across the weekend, where an
    // index off by one would show.
    EXPECT_EQ(MenuDateText(plat::testing::MakeDateTime(2026, 5, 2)), u"2026/5/2 土");
    EXPECT_EQ(MenuDateText(plat::testing::MakeDateTime(2026, 5, 3)), u"2026/5/3 日"); // a Sunday
    EXPECT_EQ(MenuDateText(plat::testing::MakeDateTime(2016, 12, 31)), u"2016/12/31 土");
    EXPECT_EQ(MenuDateText(plat::testing::MakeDateTime(2026, 4, 6)), u"2026/4/6 月");
}

TEST_F(SearchMenuTest, ButtonsStartTheirProgramInTheProgramFolderAndWait)
{
    WriteSettings();
    ASSERT_TRUE(SearchMenuStartUp());
    plat::SetLaunchRecorder(&launches);
    EXPECT_EQ(StartMenuButton(0), 0);
    // A button without a program also returns 0, but records nothing. Three presses therefore
    // leave two launches, and launches[1] belongs to button 4.
    EXPECT_EQ(StartMenuButton(2), 0); // no program
    EXPECT_EQ(StartMenuButton(4), 0);
    // The recorder is a global hook pointing at this fixture's list, so it is taken out before the
    // fixture is destroyed.
    plat::SetLaunchRecorder(nullptr);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].what, u"sx41skensaku.exe");
    EXPECT_EQ(launches[0].argument, u"23 3");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly);
    EXPECT_EQ(launches[1].what, u"sx41info.exe");
    EXPECT_EQ(launches[1].argument, u"43 j");
    EXPECT_NE(Log().find(u"Shelvixメニューコール"), UnicodeString::npos);
}

TEST_F(SearchMenuTest, AFailedStartIsLogged)
{
    WriteSettings();
    ASSERT_TRUE(SearchMenuStartUp());
    // The second argument is what the recorded launch reports back, which lets the test see
    // StartMenuButton hand the failure on to its caller.
    plat::SetLaunchRecorder(&launches, plat::kStartFailed);
    EXPECT_EQ(StartMenuButton(1), plat::kStartFailed);
    plat::SetLaunchRecorder(nullptr);
    const UnicodeString log = Log();
    EXPECT_NE(log.find(u"608"), UnicodeString::npos);
    EXPECT_NE(log.find(u"113"), UnicodeString::npos);
}

TEST_F(SearchMenuTest, ShortcutIsMadeOnceAndLogged)
{
    // A folder inside the test tree stands in for the desktop, so the user's own is not touched.
    const std::filesystem::path desktop = tree.DriveC() / "Desktop";
    EXPECT_EQ(CreateMenuShortcut(desktop), 0);
    ASSERT_TRUE(std::filesystem::exists(desktop / DesktopFileName(kMenuShortcutName)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kMenuShortcutMade);
    EXPECT_NE(Log().find(u"起動ショートカット作成終了"), UnicodeString::npos);
    // The second call finds the shortcut and returns -1. Comparing the whole log shows that it
    // adds no line, and the box count stays at 1.
    const UnicodeString before = Log();
    EXPECT_EQ(CreateMenuShortcut(desktop), -1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Log(), before);
    EXPECT_TRUE(plat::StartsWith(OsVersionLabel(), u"OSﾊﾞｰｼﾞｮﾝ："));
}

} // namespace
} // namespace sx::search
