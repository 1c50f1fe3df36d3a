/*
 * CallDeskProgram maps a panel command to a program, and these tests follow it through its
 * possible ends: started and logged, held back by the login panel, refused with a message, or
 * unknown. Required levels reach MenuLogin when ReadAtStart runs, so a change in the files counts
 * only after that call. Launches go to the fixture's recorder instead of running, apart from the
 * account program, which really runs to create accounts and levels. The last group covers
 * RunDataBackup, which copies two data folders into dated folders without starting a program.
 */
#include "desk/DeskProgramCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/DailyLog.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/LostShare.h"
#include "common/MakerSite.h"
#include "common/TerminalSettings.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

using namespace sx::desk;
using namespace sx::lending;
using Focus = sx::LoginPanel::Focus;

class DeskProgramCallsTest : public fixture::LendingFixture {
protected:
    // Each hook notes how many launches had been recorded when it ran. A menu started between the
    // two therefore leaves "minimise:0" and "restore:1", which proves the order.
    DeskProgramCallsTest()
    {
        login.WindowHooks().minimise = [this] { window.push_back("minimise:" + std::to_string(launches.size())); };
        login.WindowHooks().restore = [this] { window.push_back("restore:" + std::to_string(launches.size())); };
    }

    // Runs the account program's stand-in (built beside the tests) for real, then records again.
    void Accounts(std::initializer_list<const char16_t*> arguments)
    {
        // With the recorder in place StartProgram would only be noted and no account files would
        // appear.
        plat::SetLaunchRecorder(nullptr);
        // The arguments run in the given order, each one finished before the next starts.
        for (const char16_t* argument : arguments)
            ASSERT_EQ(plat::StartProgram(u"sx41ninsyou", argument, plat::StartMode::Wait), 0)
                << plat::ToUtf8(argument);
        plat::SetLaunchRecorder(&launches);
        // Has to come after the runs, since login works with the levels it read last.
        login.ReadAtStart();
    }

    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }

    sx::MenuLogin login;
    std::vector<std::string> window;
};

TEST_F(DeskProgramCallsTest, EachCommandLogsThenStartsItsProgram)
{
    struct Case {
        const char16_t* command;
        const char16_t* program;
        const char16_t* argument;
        plat::StartMode mode;
        const char16_t* logLine;
    };
    // In these rows a start without waiting is logged with 207 and a waiting start with 201. The
    // number that opens the argument is also the one levels are set for: N17 passes 52, and "59
    // level 52 3" guards it.
    const Case cases[] = {
        {u"N33", u"sx41skensaku.exe", u"23 kc", plat::StartMode::NoWait,
         u",132,207,Shelvixメニューコール,sx41skensaku.exe,"},
        {u"N17", u"sx41ktien.exe", u"52 co", plat::StartMode::NoWait, u",114,207,Shelvixメニューコール,sx41ktien.exe,"},
        {u"N18", u"sx41kuser.exe", u"51 co", plat::StartMode::NoWait, u",115,207,Shelvixメニューコール,sx41kuser.exe,"},
        {u"N20", u"sx41barcode.exe", u"47 co", plat::StartMode::NoWait,
         u",116,207,Shelvixメニューコール,sx41barcode.exe,"},
        {u"Bcallkasienv", u"sx41kasienv.exe", u"58 co", plat::StartMode::Wait,
         u",119,201,Shelvixメニューコール,sx41kasienv.exe,"},
    };
    for (const Case& c : cases) {
        launches.clear();
        EXPECT_EQ(CallDeskProgram(c.command, login), CallOutcome::Started);
        ASSERT_EQ(launches.size(), 1u) << plat::ToUtf8(c.command);
        EXPECT_EQ(launches[0].what, c.program);
        EXPECT_EQ(launches[0].argument, c.argument);
        EXPECT_EQ(launches[0].mode, c.mode);
        EXPECT_TRUE(Logged(c.logLine)) << plat::ToUtf8(c.logLine);
    }
    EXPECT_EQ(CallDeskProgram(u"N35", login), CallOutcome::UnknownCommand);
    EXPECT_FALSE(login.Panel().visible);
}

TEST_F(DeskProgramCallsTest, LendingSettingsAreReadAgainAfterTheirProgram)
{
    // Values that the files do not hold, so that a reload shows: the pupil limit goes from 99 to
    // the 4 written below, and the timer index returns to its default because this test writes no
    // terminal settings.
    sx::LendingRulesEnv().pupilLimit = 99;
    sx::CounterTerminalEnv().timerIndex = 7;
    tree.WriteCp932(sx::kLendingRulesPath, u"1,4\r\n");
    EXPECT_EQ(CallDeskProgram(u"Bcallkasienv", login), CallOutcome::Started);
    EXPECT_EQ(sx::LendingRulesEnv().pupilLimit, 4);
    EXPECT_EQ(sx::CounterTerminalEnv().timerIndex, sx::DeskTerminalSettings{}.timerIndex);
}

TEST_F(DeskProgramCallsTest, RequiredLevelOpensTheLoginPanelInstead)
{
    // Menu 52 now needs level 3. The librarian has level 5 and the helper level 1, which the login
    // test below relies on as well.
    Accounts({u"59 add 5 librarian s3cret", u"59 add 1 helper h3lp", u"59 level 52 3"});
    // Taken after the account runs, so the comparison covers the guarded call alone: asking for a
    // login must not be logged as a start.
    const UnicodeString before = Log();
    EXPECT_EQ(CallDeskProgram(u"N17", login), CallOutcome::LoginAsked);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(login.Panel().tag, 52);
    EXPECT_TRUE(login.Panel().visible);
    EXPECT_EQ(login.Panel().focus, Focus::User);
    // A menu without a level still starts at once.
    EXPECT_EQ(CallDeskProgram(u"N33", login), CallOutcome::Started);
    EXPECT_EQ(launches.size(), 1u);
}

TEST_F(DeskProgramCallsTest, LoginPassStartsTheMenuWaitingWithTheWindowMinimised)
{
    Accounts({u"59 add 5 librarian s3cret", u"59 add 1 helper h3lp", u"59 level 52 3"});
    ASSERT_EQ(CallDeskProgram(u"N17", login), CallOutcome::LoginAsked);

    // The password is right but level 1 is below the required 3, so the attempt is refused and
    // logged with -3. The panel stays open for another try.
    login.Panel().user = u"helper";
    login.Panel().password = u"h3lp";
    EXPECT_EQ(login.UserEnter(), sx::LoginRefused);
    EXPECT_TRUE(Logged(u",134,809,メニュー認証,失敗：err=-3,"));
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(login.Panel().visible);

    login.Panel().user = u"librarian";
    login.Panel().password = u"s3cret";
    EXPECT_EQ(login.PasswordEnter(), sx::LoginPassed);
    EXPECT_TRUE(Logged(u",135,224,メニュー認証,成功,"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41ktien.exe");
    // After a login the argument is "52 0 " instead of "52 co", and the start waits, because the
    // window may be restored only once the menu has ended.
    EXPECT_EQ(launches[0].argument, u"52 0 ");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(window, (std::vector<std::string>{"minimise:0", "restore:1"}));
    // A pass also empties the panel, so neither the tag nor the user name carries over to the next
    // guarded command.
    EXPECT_FALSE(login.Panel().visible);
    EXPECT_EQ(login.Panel().tag, 0);
    EXPECT_EQ(login.Panel().user, u"");
}

TEST_F(DeskProgramCallsTest, NoAccountPassesWithoutTheAccountFile)
{
    // Sets a level but adds no account, so the users file does not exist. The menu is guarded all
    // the same.
    Accounts({u"59 level 58 1"});
    ASSERT_FALSE(tree.Exists(sx::kAuthUsersPath));
    ASSERT_EQ(CallDeskProgram(u"Bcallkasienv", login), CallOutcome::LoginAsked);
    // There is no built-in account to fall back on: with no users file this pair is refused like
    // any other name.
    login.Panel().user = u"admin";
    login.Panel().password = u"admin";
    EXPECT_EQ(login.UserEnter(), sx::LoginRefused);
    login.Panel().user = u"";
    login.Panel().password = u"x";
    EXPECT_EQ(login.PasswordEnter(), 0);
    EXPECT_TRUE(launches.empty());

    // An account file that cannot be read lets no one in either: the menu is
    // refused in words, with no panel to try.
    std::filesystem::create_directories(plat::ResolvePath(sx::kAuthUsersPath));
    // Closes the panel left open by the attempts above, so the later visibility check speaks for
    // the new call.
    login.Cancel();
    boxes.clear();
    login.ReadAtStart();
    EXPECT_EQ(CallDeskProgram(u"Bcallkasienv", login), CallOutcome::Refused);
    EXPECT_FALSE(login.Panel().visible);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(sx::kAuthUsersPath), UnicodeString::npos);
    EXPECT_TRUE(launches.empty());
}

TEST_F(DeskProgramCallsTest, LevelsTheShareDidNotGiveRefuseEveryGuardedCommand)
{
    Accounts({u"59 add 5 librarian s3cret", u"59 level 52 3"});
    const std::string levels = tree.Read(sx::kMenuAuthLevelsPath);
    // The share is away only while the levels are read. The refusals below therefore come from
    // what login remembers, not from the state of the share at the time of the call.
    tree.LoseShare();
    login.ReadAtStart();
    tree.MountShareAgain();
    const UnicodeString before = Log();
    // N33 has no level of its own, yet it is refused too: with the levels unread, nothing can tell
    // a free menu from a guarded one.
    for (const char16_t* command : {u"N33", u"N17", u"N18", u"N20", u"Bcallkasienv"}) {
        boxes.clear();
        EXPECT_EQ(CallDeskProgram(command, login), CallOutcome::Refused) << plat::ToUtf8(command);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(sx::kLostShareHeading), UnicodeString::npos);
        EXPECT_NE(boxes[0].text.find(sx::kMenuAuthLevelsPath), UnicodeString::npos);
        EXPECT_FALSE(login.Panel().visible);
    }
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(tree.Read(sx::kMenuAuthLevelsPath), levels);
    // Once the files are read again the levels guard as they say.
    login.ReadAtStart();
    EXPECT_EQ(CallDeskProgram(u"N33", login), CallOutcome::Started);
    EXPECT_EQ(CallDeskProgram(u"N17", login), CallOutcome::LoginAsked);
}

TEST_F(DeskProgramCallsTest, PrintMacroPageFollowsTheSpreadsheetProgram)
{
    // Kind 1 leads to the .ods page and kind 0 to the .xls page. The address goes through the same
    // launcher as a program, so the recorder catches it.
    sx::TerminalEnv().spreadsheetKind = 1;
    EXPECT_EQ(PrintMacroAddress(), UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx4fpkasidasi.ods");
    sx::TerminalEnv().spreadsheetKind = 0;
    OpenPrintMacroPage();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx4fpkasidasi.xls");
}

class DataBackupTest : public DeskProgramCallsTest {
protected:
    // One file at the top, one in a subfolder and an empty folder in the first source, plus one
    // nested file in the second, so that both trees and the recursion are covered.
    DataBackupTest()
    {
        tree.Write(u"\\SHELVXDAT\\a.dat", "A");
        tree.Write(u"\\SHELVXDAT\\sub\\b.dat", "B");
        std::filesystem::create_directories(tree.DataRoot() / "SHELVXDAT" / "empty");
        tree.Write(u"\\SHELVXGYO\\SXI\\x.txt", "X");
    }
    // Moves a file's time ahead, as a change after the last backup would.
    void Touch(UnicodeStringView systemPath, int seconds) const
    {
        // Shifts from the file's own time, not from the clock. A negative count moves it back.
        const auto path = plat::ResolvePath(systemPath);
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
    }
};

TEST_F(DataBackupTest, CopiesBothFoldersIntoTheChosenFolder)
{
    // Only the folder part of the chosen path is used: abc.csv itself is not created. The dated
    // folders take the fixture's day, giving SHELVXDBK_20260410 and SHELVXGBK_20260410.
    RunDataBackup(u"C:\\Save\\abc.csv");
    EXPECT_EQ(tree.Read(u"C:\\Save\\SHELVXDBK_20260410\\a.dat"), "A");
    EXPECT_EQ(tree.Read(u"C:\\Save\\SHELVXDBK_20260410\\sub\\b.dat"), "B");
    EXPECT_EQ(tree.Read(u"C:\\Save\\SHELVXGBK_20260410\\SXI\\x.txt"), "X");
    // Folders come into being with the files copied into them, so an empty source folder has no
    // copy.
    EXPECT_FALSE(std::filesystem::exists(tree.DriveC() / "Save" / "SHELVXDBK_20260410" / "empty"));
    EXPECT_FALSE(tree.Exists(u"C:\\Save\\abc.csv"));
    EXPECT_TRUE(Logged(u",118,216,V4.1データイメージバックアップ実行,完了,"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"完了しました･");
    EXPECT_TRUE(launches.empty());
}

TEST_F(DataBackupTest, SecondRunCopiesOnlyChangedFiles)
{
    RunDataBackup(u"C:\\Save\\abc.csv");
    // A copy that is as new as its source is left alone, whatever it holds.
    tree.Write(u"C:\\Save\\SHELVXDBK_20260410\\a.dat", "kept");
    // One second back can leave the copy slightly older than its source, and it must still count
    // as up to date. The changed text "kept" would be lost if it were copied again.
    Touch(u"C:\\Save\\SHELVXDBK_20260410\\a.dat", -1);
    tree.Write(u"\\SHELVXDAT\\sub\\b.dat", "B2");
    // A full minute ahead puts the source clearly past its copy, so this file must be copied
    // again.
    Touch(u"\\SHELVXDAT\\sub\\b.dat", 60);
    RunDataBackup(u"C:\\Save\\abc.csv");
    EXPECT_EQ(tree.Read(u"C:\\Save\\SHELVXDBK_20260410\\a.dat"), "kept");
    EXPECT_EQ(tree.Read(u"C:\\Save\\SHELVXDBK_20260410\\sub\\b.dat"), "B2");
}

TEST_F(DataBackupTest, HostilePathCopiesIntoThatFolderAndRunsNothing)
{
    // The name is full of characters a shell would act on. It must be taken as a plain folder
    // name, with both backups inside it.
    const UnicodeString folder = u"C:\\my save & \"x\" ; $(touch pwned) `touch pwned2`";
    RunDataBackup(folder + u"\\SX41BackUp.csv");
    EXPECT_EQ(tree.Read(folder + u"\\SHELVXDBK_20260410\\a.dat"), "A");
    EXPECT_EQ(tree.Read(folder + u"\\SHELVXGBK_20260410\\SXI\\x.txt"), "X");
    EXPECT_TRUE(launches.empty());
    // The working directory is searched too, because a relative touch would leave its file there.
    // The test is for names that begin with "pwned": the backup folder's own name contains the
    // word further in and must not count.
    for (const auto& root : {tree.DataRoot(), tree.DriveC(), std::filesystem::current_path()})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            EXPECT_EQ(entry.path().filename().string().find("pwned") == 0, false) << entry.path();
}

TEST_F(DataBackupTest, LinuxPathFromTheDialogGetsItsFoldersInside)
{
    const std::filesystem::path folder = tree.DriveC() / "usb" / "Save";
    std::filesystem::create_directories(folder);
    // The path is absolute with forward slashes, as a Linux file dialog returns it, and must not
    // be resolved as a drive path.
    RunDataBackup(plat::FromUtf8((folder / "SX41BackUp.csv").string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "SHELVXDBK_20260410" / "sub" / "b.dat"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "SHELVXGBK_20260410" / "SXI" / "x.txt"));
}

TEST_F(DataBackupTest, FolderOfTheChosenPath)
{
    // The cut is made at the last separator, backslash or slash. A bare file name has none and
    // gives an empty folder.
    EXPECT_EQ(BackupFolderOf(u"D:\\Save\\abc.csv"), u"D:\\Save");
    EXPECT_EQ(BackupFolderOf(u"/media/usb/Save/abc.csv"), u"/media/usb/Save");
    EXPECT_EQ(BackupFolderOf(u"abc.csv"), u"");
}

} // namespace
