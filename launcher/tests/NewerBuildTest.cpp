/*
 * Checks how the launcher finds out that a newer build of itself is listed, how it offers the
 * download, and how the batch fix and the manual are opened. CheckNewerMenuBuild takes the parsed
 * menu list and the state and leaves its finding in a flag shared across the program.
 * OfferNewerMenuBuild and DownloadNewestLauncher then act on that flag, so a test has to run the
 * check before either of them. Message boxes are answered by script and opened pages end up in
 * launches.
 */
#include "launcher/NewerBuild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/LostShare.h"
#include "common/MakerSite.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "launcher/tests/LauncherFixture.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;

class NewerBuildTest : public LauncherFixture {
protected:
    NewerBuildTest() { tree.WriteCp932(sx::kMenuBuildListPath, u"043,sx41info,35,x\r\n"); }
    // Writes a list with a release line, the given launcher lines and menu 49, then parses it. The
    // ASSERT inside ends only this helper, so a test carries on after a failed read.
    void MenuList(const char16_t* launcherLine)
    {
        tree.WriteCp932(sx::kMenuListPath, UnicodeString(u"R4.1050,x\r\n") + launcherLine +
                                               u",49,簡単カウンター,sx41kcounter.exe,80,e,81,1\r\n");
        ASSERT_EQ(ReadMenuList(menus), 0);
    }
    int Check() { return CheckNewerMenuBuild(menus, state); }
    // The qualified name is needed because the member function MenuList hides the type inside this
    // class.
    sx::launcher::MenuList menus;
    LauncherState state;
};

TEST_F(NewerBuildTest, TheLauncherLineOfTheMenuListDecides)
{
    struct Case {
        const char16_t* lines;
        int result;
        bool newer;
    };
    // Build 49 counts as newer and 48 does not. The build field decides, not the second build:
    // "0049x" is read as 49 and counts as newer although the second build is 1. In the fourth case
    // the 99 of the short line and the 99 after the first full line are both ignored, so 48
    // stands.
    const Case cases[] = {
        {u",1,簡単起動メニュー,sx41kantan.exe,49,起動,49,1\r\n", 0, true},
        {u",1,簡単起動メニュー,sx41kantan.exe,48,起動,48,1\r\n", 0, false},
        {u",1,簡単起動メニュー,sx41kantan.exe,0049x,起動,1,1\r\n", 0, true},
        // Fewer than eight fields: not the line; the first full line of menu 1 ends the walk.
        {u",1,簡単起動メニュー,sx41kantan.exe,99,起動,99\r\n,1,a,sx41kantan.exe,48,b,48,1\r\n"
         u",1,a,sx41kantan.exe,99,b,99,1\r\n",
         0, false},
        {u"", 0, false},
    };
    for (const Case& c : cases) {
        MenuList(c.lines);
        // The flag starts with the opposite value, so the check has to set it or clear it itself
        // to pass.
        sx::SetNewerBuildFlag(!c.newer);
        EXPECT_EQ(Check(), c.result) << plat::ToUtf8(c.lines);
        EXPECT_EQ(sx::NewerBuildListed(), c.newer) << plat::ToUtf8(c.lines);
    }
}

TEST_F(NewerBuildTest, AWriteProtectedDriveOrAMissingBuildListSkipsTheCheck)
{
    MenuList(u",1,簡単起動メニュー,sx41kantan.exe,49,起動,49,1\r\n");
    const std::string buildList = tree.Read(sx::kMenuBuildListPath);
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(tree.Read(sx::kMenuBuildListPath), buildList) << "the shared build list is only looked at";

    // The write-protected drive is told apart from the missing build list by its result, -1
    // against -2.
    state.readOnlyDrive = 1;
    EXPECT_EQ(Check(), -1);
    state.readOnlyDrive = 0;
    std::filesystem::remove(plat::ResolvePath(sx::kMenuBuildListPath));
    EXPECT_EQ(Check(), -2);
    // The first check in this test ran with build 49 listed, so the flag must have been taken back
    // since.
    EXPECT_FALSE(sx::NewerBuildListed());
    EXPECT_FALSE(tree.Exists(sx::kMenuBuildListPath));
    EXPECT_FALSE(OfferNewerMenuBuild());
    EXPECT_TRUE(boxes.empty());
}

// A build list the share did not answer for, or a folder at its name, is
// neither "no newer build" in silence nor ground for an offer.
TEST_F(NewerBuildTest, ABuildListThatCannotBeLookedAtIsToldAndOffersNothing)
{
    enum class Fault { ShareLost, FolderAtName };
    // The folder case has to come last: it leaves a folder at the name of the build list, which a
    // further pass could not read as a file.
    for (const Fault fault : {Fault::ShareLost, Fault::FolderAtName}) {
        SCOPED_TRACE(static_cast<int>(fault));
        boxes.clear();
        MenuList(u",1,簡単起動メニュー,sx41kantan.exe,49,起動,49,1\r\n");
        const std::string buildList = tree.Read(sx::kMenuBuildListPath);
        if (fault == Fault::FolderAtName) {
            std::filesystem::remove(plat::ResolvePath(sx::kMenuBuildListPath));
            std::filesystem::create_directory(plat::ResolvePath(sx::kMenuBuildListPath));
        } else {
            // Set only after the menu list has been read, so that the failure meets the check and
            // not the preparation.
            plat::SimulateReadFailure(ENOTCONN);
        }
        sx::SetNewerBuildFlag(true);
        EXPECT_EQ(Check(), sx::kBuildListUnreadable);
        // The simulated failure is taken away before the build list is read back below.
        plat::ClearFaults();
        EXPECT_FALSE(sx::NewerBuildListed());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(sx::kMenuBuildListPath), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        // The lost-share heading may appear for a lost share only; a folder at the name is told
        // without it.
        EXPECT_EQ(boxes[0].text.find(sx::kLostShareHeading) != UnicodeString::npos, fault == Fault::ShareLost)
            << plat::ToUtf8(boxes[0].text);
        EXPECT_FALSE(OfferNewerMenuBuild());
        // The offer asks nothing here, so the message of the check stays the only box.
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(launches.empty());
        if (fault == Fault::ShareLost) {
            EXPECT_EQ(tree.Read(sx::kMenuBuildListPath), buildList);
        }
    }
}

TEST_F(NewerBuildTest, TheOfferAtStartOpensTheDownloadOnYes)
{
    MenuList(u",1,簡単起動メニュー,sx41kantan.exe,49,起動,49,1\r\n");
    ASSERT_EQ(Check(), 0);
    Answer({plat::IDNO});
    EXPECT_FALSE(OfferNewerMenuBuild());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sx::kNotNewestQuestion);
    EXPECT_EQ(boxes[0].caption, sx::kUpdateCaption);
    EXPECT_TRUE(launches.empty());

    Answer({plat::IDYES});
    EXPECT_TRUE(OfferNewerMenuBuild());
    // The boxes add up over both calls: the question answered No, the question answered Yes, then
    // the notice that a running program cannot be updated.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, sx::kCannotUpdateRunning);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx41kantan.exe");
    EXPECT_TRUE(Logged(u",1,110,215,アップデート実行,sx41kantan.exe,"));
}

TEST_F(NewerBuildTest, TheDownloadItemAsksFirstWhenThisIsTheNewest)
{
    // With build 48 the flag stays down, and the download item asks before it opens the page. Its
    // log line has 125 where the offer at start has 110, which keeps the two ways in apart.
    MenuList(u",1,簡単起動メニュー,sx41kantan.exe,48,起動,48,1\r\n");
    ASSERT_EQ(Check(), 0);
    Answer({plat::IDNO});
    EXPECT_FALSE(DownloadNewestLauncher());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"このメニューは最新版です。Webからダウンロードしますか?");
    EXPECT_TRUE(launches.empty());
    Answer({plat::IDYES});
    EXPECT_TRUE(DownloadNewestLauncher());
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_TRUE(Logged(u",1,125,215,アップデート実行,sx41kantan.exe,"));

    // A newer build listed: no question before the download.
    MenuList(u",1,簡単起動メニュー,sx41kantan.exe,50,起動,50,1\r\n");
    ASSERT_EQ(Check(), 0);
    // The boxes of the earlier calls are dropped so that the count shows the notice alone, without
    // a question.
    boxes.clear();
    EXPECT_TRUE(DownloadNewestLauncher());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sx::kCannotUpdateRunning);
}

TEST_F(NewerBuildTest, TheBatchFixLeavesTheRegisterBehind)
{
    tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n23,蔵書検索\r\n");
    DownloadBatchFix();
    // Only the launcher's own line goes; the entry of menu 23 has to stay in the register.
    EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(0)), u"23,蔵書検索\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kBatchFixMessage);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx41packall.EXE");
    EXPECT_TRUE(Logged(u",1,128,217,一括修正ファイルダウンロード実行,－,"));
    EXPECT_FALSE(Logged(u",113,"));
}

// Set while a termination signal has come; the forms layer refuses every
// start from then on, and so does this stand-in of it.
bool g_ending = false;

// After a termination signal the batch fix opens no page: its box promises
// none and its download is not logged; the register line goes as ever.
TEST_F(NewerBuildTest, TheBatchFixAfterASignalPromisesAndLogsNothing)
{
    // The refusal is a function, not a value, so a change of g_ending while the box is open
    // already counts for the start that follows it.
    plat::SetStartRefusal([] { return g_ending; });
    // The pass without the replaced box hook comes first, because the replacement stays in place
    // once it is set.
    for (const bool underTheBox : {false, true}) {
        SCOPED_TRACE(underTheBox ? "the signal under the box" : "the signal before the item");
        // Each pass needs the launcher line back and an empty log, or the first pass could decide
        // the checks of the second.
        tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"1,簡単起動メニュー\r\n23,蔵書検索\r\n");
        tree.Write(sx::DailyLogPath(u"20260410"), "");
        boxes.clear();
        launches.clear();
        g_ending = !underTheBox;
        if (underTheBox) {
            // Stands in for the box of the fixture: it raises the flag while the box is open and
            // then answers OK, without adding to boxes.
            sx::Ui().messageBox = [](UnicodeStringView, UnicodeStringView, int) {
                g_ending = true;
                return int(plat::IDOK);
            };
        }

        DownloadBatchFix();
        EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(0)), u"23,蔵書検索\r\n");
        // boxes.front() is evaluated only when the expectation fails, and then boxes has at least
        // one entry.
        EXPECT_TRUE(boxes.empty()) << plat::ToUtf8(boxes.front().text);
        EXPECT_TRUE(launches.empty());
        EXPECT_FALSE(Logged(u",128,217,")) << plat::ToUtf8(Log());
    }
    // The refusal and the flag both outlive the test, so they are reset for the tests that run
    // after it in the same process.
    plat::SetStartRefusal(nullptr);
    g_ending = false;
}

TEST_F(NewerBuildTest, TheManualIsTheLocalFileOrTheWebCopy)
{
    OpenLauncherManual(state);
    state.localManual = true;
    // The local manual is used when the state asks for it and the file is there; the first call,
    // without the setting, went to the web copy.
    tree.Write(u"\\SX41\\マニュアル\\ShelvixV41・簡単起動メニュー.pdf", "%PDF-1.4\n");
    OpenLauncherManual(state);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].what, UnicodeString(sx::kMakerSite) + u"Manual41/sx41kantan.pdf");
    EXPECT_EQ(launches[1].what, u"\\SX41\\マニュアル\\ShelvixV41・簡単起動メニュー.pdf");
    EXPECT_EQ(SupportAddress(), sx::kMakerSite);
}

} // namespace
} // namespace launcher_test
