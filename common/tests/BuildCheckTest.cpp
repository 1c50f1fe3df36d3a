/*
 * Tests how a program learns that a newer build of itself is listed, offers the download at its
 * start, and serves the help command, the manual and the version box. The fixture runs as menu 49
 * at build 80 with one line in the running-menu register. A typical test writes a build list,
 * makes the call and then looks at the traces: boxes, launches, day log and register. The
 * newer-build flag is shared state that outlives a call, so the fixture clears it on both sides of
 * a test, and within a test one call's flag can steer the next.
 */
#include "common/BuildCheck.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "common/MenuIdentity.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace {

class BuildCheckTest : public sx::testing::ProgramFixture {
protected:
    BuildCheckTest()
    {
        UseIdentity(sx::MakeIdentity(u"sx41kcounter", 80, u"2019/06/27", u"簡単カウンター"));
        // UseIdentity replaces the whole log state, so the menu number for the log lines has to be
        // set after it.
        sx::CurrentLogState().menuNumberText = u"49";
        sx::ResetNewerBuildFlag();
        // The menu's own register line; whether it is still there afterwards tells an accepted
        // offer from the calls that leave the register alone.
        tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"49,簡単カウンター\r\n");
    }
    ~BuildCheckTest() override { sx::ResetNewerBuildFlag(); }

    void WriteBuildList(UnicodeStringView text) { tree.WriteCp932(sx::kBuildListPath, text); }
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
};

const UnicodeString kDownload = u"https://www.shelvix.example/UpdateMenu/sx41kcounter.exe";

TEST_F(BuildCheckTest, ReadBuildListComparesThisProgramsLine)
{
    // Fields compare as numbers with blanks around them ignored: "049,081" reads as menu 49 and
    // build 81, and 81 > 80 makes it newer. An equal or lower build does not count.
    struct Case {
        const char16_t* list;
        bool newer;
    } cases[] = {
        {u"49,81\r\n", true},
        {u"49,80\r\n", false},
        {u"49,79\r\n", false},
        {u"049,081\r\n", true},
        {u"49,81,sx41kcounter,2019/07/01\r\n", true},
        {u"49\r\n50,99\r\n", false},   // a one-field line and another menu
        {u"49,81\r\n49,70\r\n", true}, // a later line cannot switch it off
        {u"49,70\r\n\r\n 49 , 81\r\n", true},
        {u"", false},
    };
    // The flag is not reset between rows. Row 1 leaves it on and row 2 expects it off, so a read
    // has to set it afresh and not merely switch it on.
    for (const auto& c : cases) {
        WriteBuildList(c.list);
        EXPECT_EQ(sx::ReadBuildList(), 0) << plat::ToUtf8(c.list);
        EXPECT_EQ(sx::NewerBuildListed(), c.newer) << plat::ToUtf8(c.list);
    }
}

TEST_F(BuildCheckTest, MissingBuildListClearsTheFlagQuietly)
{
    // The flag is switched on by a real read first; otherwise the check after the removal would
    // pass without anything having been cleared.
    WriteBuildList(u"49,81\r\n");
    ASSERT_EQ(sx::ReadBuildList(), 0);
    ASSERT_TRUE(sx::NewerBuildListed());
    std::filesystem::remove(plat::ResolvePath(sx::kBuildListPath));

    // -1 stands for a missing list, against 0 for one that was read, even if it had no line for
    // this menu.
    EXPECT_EQ(sx::ReadBuildList(), -1);
    EXPECT_FALSE(sx::NewerBuildListed());
    EXPECT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::NoList);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Log(), u"");
}

// A list the share did not answer for, or a folder at its name, is told and
// offers nothing: neither missing nor up to date.
TEST_F(BuildCheckTest, ABuildListThatCannotBeReadIsToldAndOffersNothing)
{
    enum class Fault { ShareLost, FolderAtName };
    for (const Fault fault : {Fault::ShareLost, Fault::FolderAtName}) {
        SCOPED_TRACE(static_cast<int>(fault));
        boxes.clear();
        std::filesystem::remove_all(plat::ResolvePath(sx::kBuildListPath));
        WriteBuildList(u"49,81\r\n");
        // Kept to show further down that the failed read left the list's bytes as they were.
        const std::string list = tree.Read(sx::kBuildListPath);
        if (fault == Fault::FolderAtName) {
            std::filesystem::remove(plat::ResolvePath(sx::kBuildListPath));
            std::filesystem::create_directory(plat::ResolvePath(sx::kBuildListPath));
        }
        // Set by hand, so that the flag being off afterwards proves that the failed read cleared
        // it.
        sx::SetNewerBuildFlag(true);
        if (fault == Fault::ShareLost)
            plat::SimulateReadFailure(ENOTCONN);
        EXPECT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::NoList);
        plat::ClearFaults();
        EXPECT_FALSE(sx::NewerBuildListed());
        ASSERT_EQ(boxes.size(), 1u) << "the file error, and no question";
        EXPECT_NE(boxes[0].text.find(sx::kBuildListPath), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        // Compares two truth values: the lost-share heading has to be in the text for the lost
        // share and absent for the folder.
        EXPECT_EQ(boxes[0].text.find(sx::kLostShareHeading) != UnicodeString::npos, fault == Fault::ShareLost)
            << plat::ToUtf8(boxes[0].text);
        EXPECT_TRUE(launches.empty());
        EXPECT_EQ(Register(), u"49,簡単カウンター\r\n");
        if (fault == Fault::ShareLost) {
            EXPECT_EQ(tree.Read(sx::kBuildListPath), list);
            // Starts as true because the failing read has to write false into it; a result left
            // untouched would be taken for a newer build.
            bool newer = true;
            plat::SimulateReadFailure(ENOTCONN);
            EXPECT_EQ(sx::ReadBuildList(49, 80, newer), sx::kBuildListUnreadable);
            plat::ClearFaults();
            EXPECT_FALSE(newer);
        }
    }
}

TEST_F(BuildCheckTest, OfferAcceptedOpensThePageAndLeavesTheRegister)
{
    WriteBuildList(u"49,81\r\n");
    // Only the question gets a scripted answer. The notice that follows takes the fixture's
    // default, IDOK.
    Answer({plat::IDYES});

    EXPECT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::Accepted);

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"このメニューは最新版ではありません。\nWebからダウンロードしますか?");
    EXPECT_EQ(boxes[0].caption, u"更新の確認");
    EXPECT_EQ(boxes[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
    EXPECT_EQ(boxes[1].text, u"実行中のメニューを更新する事はできません。\nこのメッセージボックスを閉じると、"
                             u"実行中のメニューを終了し、\nダウンロードダイアログが開きますので、\n"
                             u"SX41\\Bin フォルダーに保存して下さい。");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, kDownload);
    EXPECT_EQ(Log(), u",49,107,215,メニューアップデート実行,sx41kcounter.exe,,\r\n");
    // Accepting ends the start in favour of the download, so the menu's line is taken out of the
    // register here. The help command's test expects the opposite.
    EXPECT_EQ(Register(), u"");
}

TEST_F(BuildCheckTest, OfferTakesTheBuildListAndTheLogLineAskedFor)
{
    // The suite's list says nothing; the menu build list (keyed "049", build in field 3) does.
    WriteBuildList(u"49,80\r\n");
    tree.WriteCp932(sx::kMenuBuildListPath, u"043,sx41info,99,x\r\n049,sx41kcounter,81,x\r\n");
    // Build 80 against a listed 80 is up to date, so no box uses up an answer before the second
    // call.
    EXPECT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::UpToDate);

    Answer({plat::IDYES});
    // 110, 216 and 更新 come back in the log line below in place of the default 107, 215 and
    // メニューアップデート実行.
    sx::UpdateLog log{u"110", u"216", 7, u"更新"};
    EXPECT_EQ(sx::OfferNewerBuildAtStart({}, log, sx::BuildListFormat::MenuBuildList(sx::kMenuBuildListPath, u"049")),
              sx::BuildOffer::Accepted);
    EXPECT_EQ(Log(), u",49,110,216,更新,sx41kcounter.exe,,\r\n");
}

TEST_F(BuildCheckTest, OfferDeclinedGoesOnWithTheStart)
{
    WriteBuildList(u"49,81\r\n");
    Answer({plat::IDNO});

    EXPECT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::Declined);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(Log(), u"");
    EXPECT_EQ(Register(), u"49,簡単カウンター\r\n");
    // Declining keeps the flag on, which is what lets the help command skip its own question
    // later.
    EXPECT_TRUE(sx::NewerBuildListed());
}

TEST_F(BuildCheckTest, UpToDateAsksNothing)
{
    WriteBuildList(u"49,80\r\n");
    EXPECT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::UpToDate);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(launches.empty());
}

TEST_F(BuildCheckTest, WebOffOrCheckOffSkipsTheOfferButNotTheHelpCommand)
{
    WriteBuildList(u"49,81\r\n");
    // Either switch is enough to skip the offer. The fourth combination, both off, is what the
    // other tests pass as {}.
    struct Case {
        bool webOff, checkOff;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        sx::SystemSettings settings;
        settings.webCommunicationOff = c.webOff;
        settings.updateCheckOff = c.checkOff;
        EXPECT_TRUE(sx::NewerBuildCheckSkipped(settings));
        EXPECT_EQ(sx::OfferNewerBuildAtStart(settings), sx::BuildOffer::Skipped);
        // The list names build 81, yet a skipped offer leaves the flag off, so the help command
        // below takes this program for the newest.
        EXPECT_FALSE(sx::NewerBuildListed());
    }
    EXPECT_TRUE(boxes.empty());

    // With the flag off the help command asks first.
    Answer({plat::IDNO, plat::IDYES});
    // The first answer, IDNO, ends the command without a launch. The second call gets IDYES and
    // goes on to the notice, which makes three boxes: question, question, notice.
    EXPECT_FALSE(sx::DownloadNewestBuild());
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(sx::DownloadNewestBuild());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, u"このメニューは最新版です。Webからダウンロードしますか?");
    EXPECT_EQ(boxes[0].caption, u"更新の確認");
    EXPECT_EQ(boxes[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, kDownload);
    EXPECT_EQ(Log(), u",49,107,217,メニューアップデート実行,sx41kcounter.exe,,\r\n");
    // The help command leaves the register to the normal close.
    EXPECT_EQ(Register(), u"49,簡単カウンター\r\n");
}

TEST_F(BuildCheckTest, HelpCommandSkipsItsQuestionWhenANewerBuildIsListed)
{
    WriteBuildList(u"49,81\r\n");
    Answer({plat::IDNO});
    // Sets up the state under test: a declined offer leaves the flag on and the answer queue
    // empty.
    ASSERT_EQ(sx::OfferNewerBuildAtStart({}), sx::BuildOffer::Declined);
    boxes.clear();

    EXPECT_TRUE(sx::DownloadNewestBuild({u"108", u"215"}));
    ASSERT_EQ(boxes.size(), 1u); // the notice only
    // Only the button bits are compared; MB_OK shows that this box is the notice and not a yes/no
    // question.
    EXPECT_EQ(boxes[0].flags & 0xF, plat::MB_OK);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(Log(), u",49,108,215,メニューアップデート実行,sx41kcounter.exe,,\r\n");
}

TEST_F(BuildCheckTest, ManualOpensTheWebCopyOrTheLocalFile)
{
    sx::SystemSettings settings;
    sx::OpenManual(sx::ManualNames::Desk(), settings);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"https://www.shelvix.example/Manual41/sx41counter.pdf");

    const UnicodeString local = u"\\SX41\\マニュアル\\ShelvixV41・カウンター（通常・簡単）.pdf";
    // The launch is expected to carry the path in this drive-rooted form, not the place in the
    // temporary tree that it resolves to.
    tree.Write(local, "%PDF-1.4\n");
    settings.localManual = true;
    sx::OpenManual(sx::ManualNames::Desk(), settings);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[1].what, local);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BuildCheckTest, VersionBoxShowsBuildProductAndNotice)
{
    sx::ShowVersionBox();
    ASSERT_EQ(boxes.size(), 1u);
    // The build is padded to three digits, 80 becoming "080".
    EXPECT_EQ(boxes[0].text, u"Bld.080 2019/06/27\nShelvixV4.1 sx41kcounter.exe\n"
                             u"Copyright (C) Shelvix Project. All rights reserved.");
    // The second tag carries a 2 before the padded build where the first has a 1: build 80 gives
    // 2080, and 1028 below gives 2028.
    EXPECT_EQ(sx::SecondBuildTag(sx::Identity()), u"BBLD2080,2019/06/27$");

    // A tag whose date follows a blank, and one without a date.
    auto tagged = sx::MakeIdentity(u"sx41kantan", 28, u"2019/07/11", u"簡単起動メニュー");
    tagged.buildTag = u"BBLD1028 2019/07/18$";
    // The date in the tag wins over the one given to MakeIdentity: 07/18, not 07/11.
    EXPECT_EQ(sx::BuildDate(tagged), u"2019/07/18");
    // The first 19 characters are the whole first line: 7 for "Bld.028", a blank, 10 for the date
    // and the line break.
    EXPECT_EQ(sx::VersionBoxText(tagged).substr(0, 19), u"Bld.028 2019/07/18\n");
    EXPECT_EQ(sx::SecondBuildTag(tagged), u"BBLD2028,2019/07/18$");
    tagged.buildTag = u"BBLD1028,2019/07/19";
    EXPECT_EQ(sx::BuildDate(tagged), u"2019/07/19");
    tagged.buildTag = u"BBLD1028$";
    // A tag without a date gives an empty date; it does not fall back on the identity's
    // 2019/07/11.
    EXPECT_EQ(sx::BuildDate(tagged), u"");

    const auto kkset = sx::MakeIdentity(u"sx41kkset", 24, u"2019/08/08", u"簡単環境設定");
    EXPECT_EQ(sx::VersionBoxText(kkset), u"Bld.024 2019/08/08\nShelvixV4.1 sx41kkset.exe\n"
                                         u"Copyright (C) Shelvix Project. All rights reserved.");
}

} // namespace
