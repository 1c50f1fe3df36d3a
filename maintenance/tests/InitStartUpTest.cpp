/*
 * Exercises the start of the initialisation program, the deletion of the new-arrivals file and the
 * hand-overs to other programs. Each test lays files out in the fixture's temporary tree, queues
 * replies for the question boxes with Answer, calls the function and then compares its result with
 * the boxes, log, running-menu register and launches that it left behind. Logs are not emptied
 * between the cases of one test, so a search of the log relies on texts that differ from case to
 * case. Boxes and launches are cleared by hand wherever a check depends on what the latest call
 * added.
 */
#include "maintenance/InitStartUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/NewArrivals.h"
#include "common/MenuIdentity.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Clock.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using namespace sx;
namespace fs = std::filesystem;

class InitStartUpTest : public sx::testing::ProgramFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so the identity is in place before the
    // body runs and no test has to set it.
    InitStartUpTest() { UseIdentity(InitIdentity()); }
    bool Logged(UnicodeStringView part) const { return Log().find(part) != UnicodeString::npos; }
    // Reads the register for number 0, the same number the tests pass to RegisterRunningMenu, so a
    // line registered there is the line seen here.
    UnicodeString Register() const { return tree.ReadCp932(RunningMenuRegisterPath(0)); }
};

TEST_F(InitStartUpTest, DatesAndSettingsAsRead)
{
    // The clock is fixed before SetInitDates reads it. 15 March 2020 still belongs to school year
    // 2019, so a calendar year taken as the school year would show up as 2020.
    plat::SetFixedNow(plat::testing::MakeDateTime(2020, 3, 15));
    SetInitDates();
    EXPECT_EQ(InitEnv().schoolYear, 2019);
    EXPECT_EQ(InitEnv().slashDateText, u"2020/03/15");
    EXPECT_EQ(InitEnv().todayText, u"20200315");

    // None of the three files has been written yet. The system settings answer -2 where the other
    // two answer -1, and the kept years and grades stay empty.
    EXPECT_EQ(ReadInitTerminalEnv(), -1);
    EXPECT_EQ(ReadInitSystemEnv(), -2);
    EXPECT_EQ(ReadInitSchoolEnv(), -1);
    EXPECT_EQ(InitEnv().yearsKept, 0);
    EXPECT_TRUE(InitEnv().grades.empty());

    tree.WriteCp932(kTerminalSettingsPath, u"4,1\r\n\r\n9\r\n1,4\r\n");
    // Row 3 holds the lock mode in its second field. Its third field is 0 here, yet the wait comes
    // out as 5, so a zero wait is not taken over as it stands.
    tree.WriteCp932(kSystemSettingsPath, u"3,3,0\r\n7,1\r\n9,0\r\n10,1\r\n");
    tree.WriteCp932(kSchoolSettingsPath, u"1,12\r\n2,南小学校\r\n3,20\r\n");
    EXPECT_EQ(ReadInitTerminalEnv(), 0);
    EXPECT_EQ(InitEnv().terminalNumber, 4);
    EXPECT_EQ(ReadInitSystemEnv(), 0);
    EXPECT_EQ(InitEnv().lockMode, 3);
    EXPECT_EQ(InitEnv().lockWait, 5);
    EXPECT_TRUE(InitEnv().NoLockLabelShown());
    EXPECT_TRUE(InitEnv().webOff);
    EXPECT_FALSE(InitEnv().updateOff);
    EXPECT_TRUE(InitEnv().localManual);
    EXPECT_EQ(ReadInitSchoolEnv(), 0);
    EXPECT_EQ(InitEnv().schoolName, u"南小学校");
    EXPECT_EQ(InitEnv().yearsKept, 3);
    ASSERT_EQ(InitEnv().grades.size(), 3u);
    // Grades count back from the school year set by SetInitDates above: index 2 is 2019 - 2 =
    // 2017, the entry year of grade 3. Without that earlier call the years would have no base.
    EXPECT_EQ(InitEnv().grades[2].year, 2017);
    EXPECT_EQ(InitEnv().grades[2].grade, 3);

    // A negative lock mode reads as 0. Since mode 3 was read just before, this also shows that a
    // second read replaces the old value instead of keeping it when the new one is out of range.
    tree.WriteCp932(kSystemSettingsPath, u"3,-2,45\r\n");
    ReadInitSystemEnv();
    EXPECT_EQ(InitEnv().lockMode, 0);
    EXPECT_FALSE(InitEnv().NoLockLabelShown());
}

// What the initialisation clears goes by the school years kept and the lock
// mode: a missing settings file is logged and the start goes on, as it always
// has; one that is there but cannot be read (a folder in its place, the share
// not answering) shows its error, the lost share in its own words, and the
// program ends out of the register.
TEST_F(InitStartUpTest, ASettingsFileThatCannotBeReadEndsTheStart)
{
    // Missing removes the file, Folder puts a directory under its name, and ShareLost leaves the
    // files alone but takes away the share they are on.
    enum class Fault { Missing, Folder, ShareLost };
    struct Case {
        const char16_t* path;
        Fault fault;
        bool started;
        const char16_t* box;    // among the boxes, or none
        const char16_t* logged; // when the log can be written
    };
    // Only the missing file lets the start go on. The logged texts differ in their codes (605,
    // 901, 902), which keeps a line from one case from satisfying the search of a later one. A
    // null box or logged text means that the case makes no check of it.
    const Case cases[] = {
        {kSchoolSettingsPath, Fault::Missing, true, nullptr, u",38,103,605,学校設定ファイル不在エラー,-1,"},
        {kSchoolSettingsPath, Fault::Folder, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",38,103,901,学校設定ファイル読込エラー,-9,"},
        {kSystemSettingsPath, Fault::Folder, false,
         u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",38,102,902,システム設定ファイル読込エラー,-9,"},
        {kSchoolSettingsPath, Fault::ShareLost, false,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n38,初期化,011111000,3\r\n");
    tree.WriteCp932(kTerminalSettingsPath, u"1,0\r\n");
    // argv needs writable character pointers, so the arguments live in strings that outlast the
    // loop. The count is 2 because the closing null pointer is not an argument.
    std::string program = "sx41init", menu = "38";
    char* argv[] = {program.data(), menu.data(), nullptr};
    plat::SetCommandLine(2, argv);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // Both files are written afresh for each case, because the previous case removed one of
        // them at its end. That leaves the fault set up below as the only thing wrong.
        tree.WriteCp932(kSystemSettingsPath, u"3,1,5\r\n");
        tree.WriteCp932(kSchoolSettingsPath, u"1,12\r\n3,3\r\n");
        const fs::path file = plat::ResolvePath(c.path);
        if (c.fault == Fault::ShareLost) {
            tree.LoseShare();
        } else {
            // The file has to go first even for the folder case, since a directory cannot be
            // created under a name that a plain file still holds.
            fs::remove(file);
            if (c.fault == Fault::Folder)
                fs::create_directories(file);
        }
        boxes.clear();

        EXPECT_EQ(InitStartUp(), c.started);
        // The simulated loss ends before the log and register are read, as both checks below need
        // the tree to answer again.
        plat::SimulateHeldRootLost(false);
        if (c.box)
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == c.box; }));
        if (c.logged)
            EXPECT_TRUE(Logged(c.logged)) << plat::ToUtf8(Log());
        // A start that succeeded leaves exactly one line, number 38 with the title. A start that
        // ended must leave the register empty, not merely without an error.
        EXPECT_EQ(Register(), c.started ? u"38," + Identity().title + u"\r\n" : u"");
        // Takes out the line of a case that started, so that the next case, which expects an empty
        // register, does not find it.
        UnregisterMenu();
        // remove_all copes with the three states a case can leave: a file, a directory or nothing
        // at all. A directory left here would stand in the way of the next write to that path.
        fs::remove_all(file);
    }
}

TEST_F(InitStartUpTest, NewArrivalsDeletion)
{
    tree.Write(kNewArrivalsPath, "list");
    // The results tell the outcomes apart: 2 for a declined question, 1 for a file deleted, 0 for
    // one already missing and -1 for a deletion that failed.
    Answer({plat::IDNO});
    EXPECT_EQ(DeleteNewArrivals(), 2);
    EXPECT_TRUE(tree.Exists(kNewArrivalsPath));

    Answer({plat::IDYES});
    EXPECT_EQ(DeleteNewArrivals(), 1);
    EXPECT_FALSE(tree.Exists(kNewArrivalsPath));
    EXPECT_TRUE(Logged(u",038,110,113,新着ファイル削除実行,,")) << plat::ToUtf8(Log());
    EXPECT_EQ(boxes.back().text, u"新着データファイルを削除しました。");

    // The log is kept as it stands after the one real deletion. Both later calls must leave it
    // unchanged, so neither a missing file nor a failed deletion may add a line.
    const UnicodeString before = Log();
    Answer({plat::IDYES});
    EXPECT_EQ(DeleteNewArrivals(), 0); // missing: the same message, no line
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(boxes.back().text, u"新着データファイルを削除しました。");

    // A folder with something inside takes the file's name, which a plain file removal cannot
    // delete. Two boxes are then expected, the question and an error, and the last must not be the
    // message of success.
    fs::create_directories(plat::ResolvePath(kNewArrivalsPath) / "inside");
    boxes.clear();
    Answer({plat::IDYES});
    EXPECT_EQ(DeleteNewArrivals(), -1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes.back().text, u"新着データファイルを削除しました。");
    EXPECT_EQ(Log(), before);
}

TEST_F(InitStartUpTest, RefusedNewArrivalsDeletionSaysTheDeletionFailed)
{
    // The new-arrivals file is a link to a file outside the data tree: the
    // removal check refuses it, and the box tells a deletion refused, not a
    // file that could not be created.
    const fs::path outside = tree.DataRoot().parent_path() / "outside-newarrivals.sxi";
    {
        std::ofstream(outside) << "elsewhere";
    }
    // The link's parent directory has to exist before the link can be made, and this test has
    // written nothing into the tree that would have created it.
    fs::create_directories(plat::ResolvePath(kNewArrivalsPath).parent_path());
    fs::create_symlink(outside, plat::ResolvePath(kNewArrivalsPath));
    boxes.clear();
    Answer({plat::IDYES});
    EXPECT_EQ(DeleteNewArrivals(), -1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes.back().text.find(u"を削除できません。"), UnicodeString::npos) << plat::ToUtf8(boxes.back().text);
    EXPECT_NE(boxes.back().text.find(u"リンク"), UnicodeString::npos);
    EXPECT_EQ(boxes.back().text.find(u"作成"), UnicodeString::npos);
    // Both ends must survive: the file outside, which following the link would have deleted, and
    // the link itself, which a plain removal would have taken.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(plat::ResolvePath(kNewArrivalsPath)));
    // The file stands beside the data root and not in it, so the test removes it itself.
    fs::remove(outside);
}

TEST_F(InitStartUpTest, HandOversStartTheirProgramsFromOurFolder)
{
    struct Expected {
        const char16_t* program;
        const char16_t* argument;
        plat::StartMode mode;
        const char16_t* endLine;
        const char16_t* callLine;
    };
    const Expected expected[] = {
        {u"sx41ztksyuukei.exe", u"56", plat::StartMode::Wait, nullptr,
         u",038,111,201,Shelvixメニューコール,sx41ztksyuukei.exe,"},
        {u"sx41zhaiki.exe", u"26", plat::StartMode::Overlay, u",038,112,003,", u",038,113,004,Shelvixメニューコール,sx41zhaiki.exe,"},
        {u"sx41hat.exe", u"37", plat::StartMode::Overlay, u",038,114,003,", u",038,115,004,"},
        {u"sx41yosan.exe", u"36", plat::StartMode::Overlay, u",038,116,003,", u",038,117,004,"},
        {u"sx41user.exe", u"33", plat::StartMode::Overlay, u",038,118,003,", u",038,119,004,"},
        {u"sx41datamente.exe", u"57", plat::StartMode::Overlay, u",038,120,003,", u",038,121,004,"},
        {u"sx41kset.exe", u"17", plat::StartMode::Overlay, u",038,122,003,", u",038,123,004,"},
        {u"sx41mkindex.exe", u"28", plat::StartMode::Overlay, u",038,124,003,メニュー終了,－,",
         u",038,125,004,Shelvixメニューコール,sx41mkindex.exe,"},
    };
    // Launches go into the fixture's list, and the second argument is the result the start appears
    // to have: 0 counts as started, while plat::kStartFailed in the next test makes it fail.
    plat::SetLaunchRecorder(&launches, 0);
    for (int i = 0; i < kHandOvers; ++i) {
        launches.clear();
        // An overlay hand-over empties the register, so the program registers again for each
        // entry. Otherwise the check for an emptied register would pass from the second overlay on
        // without proving anything.
        ASSERT_EQ(RegisterRunningMenu(0, kInitMenuNumber, 1), 0);
        Answer({plat::IDNO});
        EXPECT_EQ(RunHandOver(i), HandOverResult::Declined);
        EXPECT_TRUE(launches.empty());
        Answer({plat::IDYES});
        EXPECT_EQ(RunHandOver(i), HandOverResult::Done) << i;
        ASSERT_EQ(launches.size(), 1u) << i;
        EXPECT_EQ(launches[0].what, expected[i].program);
        EXPECT_EQ(launches[0].argument, expected[i].argument);
        EXPECT_EQ(launches[0].mode, expected[i].mode);
        EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly);
        EXPECT_TRUE(Logged(expected[i].callLine)) << i;
        if (expected[i].endLine) {
            EXPECT_TRUE(Logged(expected[i].endLine)) << i;
            EXPECT_EQ(Register().find(u"38,"), UnicodeString::npos) << i; // emptied before the overlay
        } else {
            // With the waiting start this program carries on afterwards, so its line must still be
            // in the register and the user is told that the work was done.
            EXPECT_NE(Register().find(u"38,初期化"), UnicodeString::npos);
            EXPECT_EQ(boxes.back().text, u"再集計を実行しました。");
        }
    }
    // Detaches the recorder from a list that belongs to the fixture and is gone once the test
    // ends.
    plat::SetLaunchRecorder(nullptr);
}

TEST_F(InitStartUpTest, AHandOverThatCannotStartRegistersAgain)
{
    plat::SetLaunchRecorder(&launches, plat::kStartFailed);
    ASSERT_EQ(RegisterRunningMenu(0, kInitMenuNumber, 1), 0);
    Answer({plat::IDYES});
    // Entry 1 is an overlay, whose start empties the register beforehand. When it fails this
    // program lives on, so its line has to be back. The log keeps call place 113 but carries code
    // 608 instead of 004, with /-1 after the program name.
    EXPECT_EQ(RunHandOver(1), HandOverResult::Failed);
    EXPECT_TRUE(Logged(u",038,113,608,Shelvixメニューコール,sx41zhaiki.exe/-1,"));
    EXPECT_NE(Register().find(u"38,初期化"), UnicodeString::npos);

    boxes.clear();
    Answer({plat::IDYES});
    // Entry 0 is the waiting start. Its failure must not be followed by the message that the
    // recount was carried out, which the box count below proves.
    EXPECT_EQ(RunHandOver(0), HandOverResult::Failed);
    EXPECT_TRUE(Logged(u",038,111,608,Shelvixメニューコール,sx41ztksyuukei.exe/-1,"));
    ASSERT_EQ(boxes.size(), 1u); // the question only: no "done"
    plat::SetLaunchRecorder(nullptr);
}

} // namespace
