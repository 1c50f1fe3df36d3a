/*
 * Runs the manager's start from the command line up to the callback that shows the view, then
 * checks what it leaves behind: the running-menu register, the daily log, message boxes, locks and
 * the settings read. The settings files must be in the tree before a start, because the start
 * reads them and may refuse to go on. A start that runs adds a register line, and CloseManager
 * takes it out again. ManagerEnv and Locking are shared state, so a later start or read in the
 * same test changes what they report.
 */
#include "launcher/ManagerStartUp.h"

#include <filesystem>

#include "ManagerFixture.h"
#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/MakerSite.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "common/testing/PcProcesses.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::launcher;
using manager_test::ManagerFixture;

class ManagerStartUpTest : public ManagerFixture {
protected:
    ManagerStartUpTest()
    {
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,0\r\n4,0\r\n9,0\r\n");
        SetSystem(u"3,0,5\r\n7,1\r\n9,1\r\n10,0\r\n");
        PutMenuList();
    }
    void SetSystem(UnicodeStringView text) const { tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", text); }
    ManagerStart Start(UnicodeStringView commandLine)
    {
        // Reset here so that the count covers just the latest start, as some tests start more than
        // once.
        views = 0;
        return RunManagerStartUp(sx::ParseStartParams(commandLine), ManagerEnv(), sx::ScreenLimits{1280, 1024},
                                 [this] { ++views; });
    }
    int views = 0;
};

TEST_F(ManagerStartUpTest, AStartAsTenRegistersLogsAndShowsTheView)
{
    // The argument is read as a leading number, so blanks before it, zeros in front and letters
    // behind it all still give 10.
    for (const char16_t* argument : {u"10", u"10abc", u" 10", u"010"}) {
        SCOPED_TRACE(plat::ToUtf8(argument));
        ASSERT_EQ(Start(argument), ManagerStart::Run);
        EXPECT_EQ(views, 1);
        EXPECT_EQ(Register(0), Bytes(u"10,起動端末管理\r\n"));
        // Closing inside the loop empties the register, so the exact comparison above holds for
        // the next argument too.
        CloseManager();
        EXPECT_EQ(Register(0), "");
    }
    EXPECT_TRUE(Logged(u",10,104,002,メニュー起動,10,"));
    EXPECT_TRUE(Logged(u",10,108,008,メニュー終了,－,"));
    for (const char16_t* folder : {u"C:\\SX41LENV\\SXZ", u"\\SHELVXGYO\\KIDOU41"})
        EXPECT_TRUE(plat::DirectoryExists(folder));
}

TEST_F(ManagerStartUpTest, RefusedStartsRegisterNothing)
{
    // A null message means that no box may appear, and a null logged text means that the log must
    // stay empty.
    struct Case {
        const char* what;
        const char16_t* argument;
        const char16_t* terminalFile; // nullptr: missing
        bool systemFile;
        const char16_t* message;
        const char16_t* logged;
    };
    // Refusals come in two kinds. A wrong argument or a sub terminal shows a box and logs nothing;
    // a missing settings file logs its error code and shows no box.
    const Case cases[] = {
        {"menu 9", u"9", u"1,0\r\n", true, u"このメニューを単独で起動することはできません！", nullptr},
        {"no argument", u"", u"1,0\r\n", true, u"このメニューを単独で起動することはできません！", nullptr},
        {"a sub terminal", u"10", u"4,0\r\n1,3\r\n", true, kMainTerminalOnlyMessage, nullptr},
        {"no terminal file", u"10", nullptr, true, nullptr, u",10,101,903,端末設定・失敗,-1,"},
        {"no system settings", u"10", u"1,0\r\n", false, nullptr, u",10,102,903,システム設定・失敗,-2,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log and the boxes outlast a single case, so both are cleared; otherwise an earlier
        // refusal could satisfy or spoil the checks of the next one.
        plat::DeleteFile(sx::DailyLogPath(plat::IntToStr(plat::Now().YyyyMmDd())));
        boxes.clear();
        if (c.terminalFile)
            tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", c.terminalFile);
        else
            plat::DeleteFile(u"C:\\SX41LENV\\wtanmatu.txt");
        if (c.systemFile)
            SetSystem(u"3,0,5\r\n7,1\r\n9,1\r\n");
        else
            plat::DeleteFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt");
        EXPECT_EQ(Start(c.argument), ManagerStart::Ended);
        EXPECT_EQ(views, 0);
        EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
        EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(3)));
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.logged)
            EXPECT_TRUE(Logged(c.logged)) << plat::ToUtf8(Log());
        else
            EXPECT_EQ(Log(), u"");
    }
}

TEST_F(ManagerStartUpTest, ARegisterTimeOutIsShownAndLoggedAndTheStartGoesOn)
{
    SetSystem(u"3,3,2\r\n7,1\r\n9,1\r\n");
    HoldLock(u"kidoumenu", 4);
    ASSERT_EQ(Start(u"10"), ManagerStart::Run);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNotRegisteredMessage);
    EXPECT_TRUE(Logged(u",10,106,803,排他制御タイムオーバー,2,")) << plat::ToUtf8(Log());
    // The failed record replaces the usual 104 start line, so exactly one of the two may be in the
    // log. The view still opens.
    EXPECT_TRUE(Logged(u",10,103,609,メニュー起動・記録失敗,-999,"));
    EXPECT_FALSE(Logged(u",10,104,"));
    EXPECT_EQ(views, 1);
    EXPECT_FALSE(sx::Locking().showWaitMark);
}

// A manager killed while it held the register's lock: the next start frees
// it and the killed one's line and record, and registers at once.
TEST_F(ManagerStartUpTest, AStartFreesWhatThisPcsKilledManagerLeftAndRegistersAtOnce)
{
    SetSystem(u"3,3,2\r\n7,1\r\n9,1\r\n");
    ASSERT_TRUE(pc_test::KillProgramHolding({u"sx41kidoutanmatu", u"起動端末管理", 0, {u"kidoumenu"}}));
    ASSERT_TRUE(sx::LockFileOwner(u"kidoumenu") == 0);
    ASSERT_EQ(Start(u"10"), ManagerStart::Run);
    EXPECT_TRUE(boxes.empty()) << "registered, no box";
    // With a wait of 2 set, waiting on the dead manager's lock would show up as pauses; zero
    // proves that it was freed first.
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_TRUE(Logged(u",10,104,002,メニュー起動,10,"));
    // The exact match also shows that the killed manager's line was removed, since a leftover
    // would make two lines.
    EXPECT_EQ(Register(0), Bytes(u"10,起動端末管理\r\n"));
    EXPECT_TRUE(sx::StandingLocks().empty());
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.DriveC() / "SX41LENV" / "HAITA"))
        records += entry.path().extension() == ".rec" ? 1 : 0;
    EXPECT_EQ(records, 1) << "the killed manager's record is settled; the one left is this process's";
    CloseManager();
}

TEST_F(ManagerStartUpTest, TakingTheNewerBuildLeavesNoRegisterLine)
{
    SetSystem(u"3,0,5\r\n7,0\r\n9,0\r\n");
    tree.WriteCp932(u"\\SX41\\Menu\\sx41bldlist.txt", u"10,13\r\n");
    // Launches go to the recorder, so the test can inspect the updater call. It is unset after the
    // start because it points at a member of this fixture, which is destroyed with the test.
    plat::SetLaunchRecorder(&launches);
    Answer({plat::IDYES});
    EXPECT_EQ(Start(u"10"), ManagerStart::Updating);
    plat::SetLaunchRecorder(nullptr);
    EXPECT_EQ(Register(0), "");
    EXPECT_TRUE(Logged(u",10,105,215,メニューアップデート実行,sx41kidoutanmatu.exe,"));
    // The start ended before the manager was registered, so no menu end may be logged either.
    EXPECT_FALSE(Logged(u",10,108,"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].what.find(u"sx41kidoutanmatu.exe"), UnicodeString::npos);

    // No: the start goes on with the newer build noted.
    Answer({plat::IDNO});
    EXPECT_EQ(Start(u"10"), ManagerStart::Run);
    EXPECT_TRUE(ManagerEnv().newerBuild);
}

TEST_F(ManagerStartUpTest, EveryLineFileIsTakenInTextOrder)
{
    // In file order the menu's own line would come first and stop the reading;
    // in text order the head line switching the log off is read first.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"10,起動端末管理,111111111,3\r\n0,9\r\n");
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"9,1\r\n4,0\r\n1,0\r\n");
    // Sorted as text the lines run 10,1 then 3,2 then 7,1 then 9,1, because the character 1 comes
    // before 3. The reader must therefore not expect numeric order.
    SetSystem(u"9,1\r\n7,1\r\n3,2\r\n10,1\r\n");
    ASSERT_EQ(Start(u"10"), ManagerStart::Run);
    EXPECT_EQ(Log(), u"") << "logging off";
    EXPECT_EQ(ManagerEnv().terminalNumber, 0);
    EXPECT_EQ(ManagerEnv().lockMode, 2);
    EXPECT_EQ(ManagerEnv().lockWait, 5) << "a lock line without its wait";
    EXPECT_TRUE(ManagerEnv().localManual);
    EXPECT_TRUE(ManagerEnv().webOff);

    SetSystem(u"3,2,45\r\n");
    ASSERT_EQ(ReadManagerSystemEnv(ManagerEnv()), 0);
    EXPECT_EQ(ManagerEnv().lockWait, 30);
    EXPECT_EQ(sx::Locking().wait, 30);
}

TEST_F(ManagerStartUpTest, TheVersionBoxNamesItsOwnBuild)
{
    // The expected text is spelled out, so a change to either version constant has to be repeated
    // here. The build tag is a separate string held in the identity that the fixture sets.
    EXPECT_EQ(sx::VersionBoxText(kManagerVersionLine, kManagerProgramLine),
              UnicodeString(u"Bld.014 2019/07/18\nShelvixV4.1 sx41kidoutanmatu.exe(005)\n") + sx::kMakerNotice);
    EXPECT_EQ(sx::Identity().buildTag, u"BBLD1012,2019/01/08$");
}

} // namespace
