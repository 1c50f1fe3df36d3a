// Form tests of the running-menu manager: a main terminal with registers for
// terminals 0 and 3, the menu list, lock mode 0 and the build check off.
#include <gtest/gtest.h>

#include "MainForm.h"
#include "common/LockFiles.h"
#include "common/MenuLists.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "launcher/ManagerStartUp.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"
#include "vcl/testing/Driver.h"

namespace {

namespace vt = vcl::testing;

// Lays out the files of a main terminal before the form exists, since the start-up reads them
// while the form is being made. Tests that need other settings overwrite a file before calling
// Start().
class ManagerFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::launcher::ManagerIdentity(), {"10"});
        // Launches are recorded in this vector, so the tests can check the command of a manual or
        // download.
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n10,起動端末管理,011111000,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,0\r\n4,0\r\n9,0\r\n");
        SetSystem(u"3,0,5\r\n7,1\r\n9,1\r\n10,0\r\n");
        // Menu 52 is called 簡単貸出状況 here but has the title 貸出 in the register below, so a test can
        // tell the name from the title.
        tree.WriteCp932(sx::kMenuListPath, u",31,蔵書検索,sx41kensaku.exe,1,a,1,1\r\n"
                                           u",10,起動端末管理,sx41kidoutanmatu.exe,1,a,1,1\r\n"
                                           u",52,簡単貸出状況,sx41ktien.exe,1,a,1,1\r\n");
        PutRegister(3, u"31,蔵書検索\r\n52,貸出\r\n");
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is removed before the fixture is
        // destroyed.
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }
    // Replaces the whole file, so a caller has to give each line it needs.
    void SetSystem(UnicodeStringView text) const { tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", text); }
    void PutRegister(int terminal, UnicodeStringView text) const
    {
        tree.WriteCp932(sx::RunningMenuRegisterPath(terminal), text);
    }
    UnicodeString Register(int terminal) const { return tree.ReadCp932(sx::RunningMenuRegisterPath(terminal)); }
    TMainForm& Start()
    {
        // Making the form runs its start-up. A refused start has already terminated the
        // application, and the form is then not shown.
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(ManagerFormTest, TheStartShowsEveryTerminalAndTheCloseUnregisters)
{
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  起動メニュー一覧");
    // Terminals with a register take the columns in turn: terminal 0 goes to column 0 and terminal
    // 3 to column 1, without gaps for 1 and 2.
    EXPECT_EQ(form.SGdata->Cells(0, 0), u"端末 0");
    EXPECT_EQ(form.SGdata->Cells(0, 1), u"起動中");
    EXPECT_EQ(form.SGdata->Cells(0, 2), u"10:起動端末管理") << "the manager's own line";
    EXPECT_EQ(form.SGdata->Cells(1, 0), u"端末 3");
    EXPECT_EQ(form.SGdata->Cells(1, 3), u"52:簡単貸出状況");
    // The title of the entry at (1, 3) sits 20 columns further right, at (21, 3).
    EXPECT_EQ(form.SGdata->Cells(21, 3), u"貸出");
    EXPECT_EQ(form.SGdata->Cells(1, 99), u"3");
    EXPECT_EQ(form.SGdata->LeftCol(), 0) << "the main terminal's column in sight";
    EXPECT_FALSE(form.Bclosetan->Enabled());
    EXPECT_FALSE(form.BclsKidou->Enabled());
    EXPECT_FALSE(form.Bagain->Visible());
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇") << "web use off";
    EXPECT_EQ(form.Lsyspath->Caption(), plat::GetCurrentDir());
    EXPECT_TRUE(Logged(u",10,104,002,メニュー起動,10,"));

    // The continuous check is on from the activation: a new register shows at the next refresh.
    EXPECT_TRUE(form.Ttimer->Enabled());
    EXPECT_EQ(form.Btimer->Caption(), u"連続検査を無効にする");
    EXPECT_TRUE(form.Lanime->Visible());
    EXPECT_EQ(form.Lanime->Caption(), u"／");
    // An empty register still counts as a terminal. It gets the next free column, 2, and the idle
    // state, but only after the tick.
    PutRegister(5, u"");
    EXPECT_EQ(form.SGdata->Cells(2, 0), u"");
    ASSERT_TRUE(vt::FireTimer(*form.Ttimer));
    EXPECT_EQ(form.SGdata->Cells(2, 0), u"端末 5");
    EXPECT_EQ(form.SGdata->Cells(2, 1), u"休止中");
    std::vector<UnicodeString> frames;
    // Five ticks over four frames show the wrap: the index runs 1, 2, 3, 0, 1.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(vt::FireTimer(*form.Tanime));
        frames.push_back(form.Lanime->Caption());
    }
    EXPECT_EQ(frames, (std::vector<UnicodeString>{u"｜", u"＼", u"―", u"／", u"｜"}));

    ASSERT_TRUE(vt::Click(*form.Btimer));
    EXPECT_FALSE(form.Ttimer->Enabled());
    EXPECT_FALSE(form.Tanime->Enabled());
    EXPECT_FALSE(form.Lanime->Visible());
    EXPECT_EQ(form.Btimer->Caption(), u"連続検査を有効にする");
    // The spinner stopped at index 1, so the first frame below proves that switching on resets it.
    ASSERT_TRUE(vt::Click(*form.Btimer));
    EXPECT_TRUE(form.Ttimer->Enabled());
    EXPECT_EQ(form.Lanime->Caption(), u"／");

    ASSERT_TRUE(vt::Click(*form.BBclose));
    // The manager's own line, seen in the grid above, is gone from its register after the close.
    EXPECT_EQ(Register(0), u"");
    EXPECT_TRUE(Logged(u",10,108,008,メニュー終了,－,"));
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_kidoutan_1.txt")) << "no marker, nothing saved";
}

// The labels start at x 8 and the grid at 132, which leaves 124 pixels for the longest caption.
TEST_F(ManagerFormTest, TheRowLabelsEndLeftOfTheGrid)
{
    TMainForm& form = Start();
    for (vcl::TLabel* label : {form.Label1, form.Label2, form.Label3})
        EXPECT_LE(label->Left() + label->Width(), form.SGdata->Left()) << plat::ToUtf8(label->Caption());
}

TEST_F(ManagerFormTest, ASubTerminalEndsAtOnce)
{
    // Makes this PC terminal 3 instead of the main terminal 0.
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,3\r\n");
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューはメイン端末のみで起動可能です。"});
    // The refusal comes before anything is written: register 3 is unchanged, terminal 0 has none
    // and the log is empty.
    EXPECT_EQ(Register(3), u"31,蔵書検索\r\n52,貸出\r\n");
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_EQ(Log(), u"");
}

TEST_F(ManagerFormTest, AMenuSelectedGetsItsStopRequest)
{
    TMainForm& form = Start();
    // Rows 0 and 1 hold the heading and the state, so row 2 is the first menu of terminal 3.
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 2));
    EXPECT_EQ(form.Ltan->Caption(), u"3");
    EXPECT_EQ(form.Lmn->Caption(), u"31");
    EXPECT_EQ(form.Lmenu->Caption(), u"蔵書検索");
    EXPECT_EQ(form.Ltitle->Caption(), u"蔵書検索");
    EXPECT_TRUE(form.Bclosetan->Enabled());
    EXPECT_TRUE(form.BclsKidou->Enabled());
    ASSERT_TRUE(vt::Click(*form.Bclosetan));
    // The request names the code, the menu name and the title; here the last two are the same
    // text.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KIDOU41\\CLWIN_3.txt"), plat::Utf16ToCp932(u"31,蔵書検索,蔵書検索\r\n"));
    EXPECT_EQ(Texts().back(), u"端末 3 に、{蔵書検索} の終了コードを送信しました。指定したメニューの、実行状態によっては、"
                              u"終了できない場合があります。");
    EXPECT_FALSE(form.Bclosetan->Enabled());
    EXPECT_FALSE(form.BclsKidou->Enabled());

    // The state of terminal 3: a shutdown; the main terminal's state is refused.
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 1));
    ASSERT_TRUE(vt::Click(*form.Bclosetan));
    // The shutdown is appended after the earlier stop request, so a request still waiting in the
    // file is not lost.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KIDOU41\\CLWIN_3.txt"),
              plat::Utf16ToCp932(u"31,蔵書検索,蔵書検索\r\nSDWN,SDWN,SDWN\r\n"));
    EXPECT_EQ(Texts().back(), u"端末 3 に、シャットダウンコードコードを送信しました。指定した端末の実行状態によっては、"
                              u"シャットダウンできない場合があります。");
    // The count is taken first because one click raises both a click and a release event. Each may
    // show the refusal, so the check below asks for at least one more message.
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 0, 1));
    EXPECT_GE(Texts().size(), shown + 1);
    EXPECT_EQ(Texts().back(), u"メイン端末には、シャットダウンコードの送信はできません！");
    EXPECT_FALSE(form.Bclosetan->Enabled());
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KIDOU41\\CLWIN_0.txt"));

    // The arrow keys move the selection too.
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 2));
    // A key press raises no mouse release, so this covers the path through SGdataClick alone: the
    // selection moves from row 2 to row 3.
    ASSERT_TRUE(vt::PressKey(*form.SGdata, vcl::VK_DOWN));
    EXPECT_EQ(form.Lmn->Caption(), u"52");
    EXPECT_EQ(form.Ltitle->Caption(), u"貸出");
}

TEST_F(ManagerFormTest, AMarkedEntryLeavesItsRegisterAtTheUpdate)
{
    TMainForm& form = Start();
    // Kept for comparison, to show that an update for terminal 3 leaves the register of terminal 0
    // alone.
    const UnicodeString terminal0 = Register(0);
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 2));
    ASSERT_TRUE(vt::Click(*form.BclsKidou));
    EXPECT_EQ(form.SGdata->Cells(1, 2), u"");
    EXPECT_FALSE(form.Ttimer->Enabled()) << "the edit stays in sight";
    EXPECT_TRUE(form.Bagain->Visible());
    EXPECT_FALSE(form.BclsKidou->Enabled());
    // Registered meanwhile on terminal 3: it stays.
    PutRegister(3, u"31,蔵書検索\r\n52,貸出\r\n40,新\r\n");
    ASSERT_TRUE(vt::Click(*form.Bagain));
    // The marked line is taken out of the file as it is at the update, not as it was when the view
    // was built, so the line for 40 survives.
    EXPECT_EQ(Register(3), u"52,貸出\r\n40,新\r\n");
    EXPECT_EQ(Register(0), terminal0);
    EXPECT_FALSE(form.Bagain->Visible());
    EXPECT_TRUE(form.Ttimer->Enabled());
    ASSERT_TRUE(vt::FireTimer(*form.Ttimer));
    EXPECT_EQ(form.SGdata->Cells(1, 2), u"52:簡単貸出状況");
    // Code 40 is not in the menu list, so nothing follows the colon.
    EXPECT_EQ(form.SGdata->Cells(1, 3), u"40:");
}

TEST_F(ManagerFormTest, TheRefreshResumesAfterTheUpdateAndAnActivationUndoesTheMark)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.Btimer)); // the check off
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 3));
    ASSERT_TRUE(vt::Click(*form.BclsKidou));
    EXPECT_EQ(form.SGdata->Cells(1, 3), u"");
    // Called directly to stand for the window being activated again. It starts the timer although
    // the check was switched off and a mark is waiting.
    form.FormActivate(&form);
    EXPECT_TRUE(form.Ttimer->Enabled());
    ASSERT_TRUE(vt::FireTimer(*form.Ttimer));
    EXPECT_EQ(form.SGdata->Cells(1, 3), u"52:簡単貸出状況") << "rebuilt from the files";
    // The button is still visible, since a refresh clears the marks but does not hide it. The
    // click then finds an empty list and removes nothing.
    ASSERT_TRUE(vt::Click(*form.Bagain));
    EXPECT_EQ(Register(3), u"31,蔵書検索\r\n52,貸出\r\n") << "nothing left marked";
    EXPECT_TRUE(form.Ttimer->Enabled());
}

TEST_F(ManagerFormTest, AWholeTerminalGoesOnlyOnYes)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 1));
    ASSERT_TRUE(vt::Click(*form.BclsKidou));
    EXPECT_EQ(Texts().back(), u"＜更新＞をクリックすると、指定した端末の起動メニュー一覧を全て削除します！");
    // Marking a whole terminal leaves its column as it is; the warning is the only sign until the
    // update.
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"起動中");
    // The scripted answer also names the expected question, which begins with the heading of the
    // marked column.
    script.Answer(vcl::IDNO, u"端末 3 の起動メニュー一覧ファイルを削除します。よろしいか?");
    ASSERT_TRUE(vt::Click(*form.Bagain));
    EXPECT_TRUE(tree.Exists(sx::RunningMenuRegisterPath(3)));
    EXPECT_FALSE(form.Bagain->Visible());

    // Answering No dropped the pending deletion, so the terminal has to be selected and marked
    // afresh.
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 1));
    ASSERT_TRUE(vt::Click(*form.BclsKidou));
    script.Answer(vcl::IDYES);
    ASSERT_TRUE(vt::Click(*form.Bagain));
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(3)));
    // No timer has fired since the Yes, so the heading and the number in row 99 were cleared by
    // the update itself.
    EXPECT_EQ(form.SGdata->Cells(1, 0), u"");
    EXPECT_EQ(form.SGdata->Cells(1, 99), u"");
    EXPECT_TRUE(tree.Exists(sx::RunningMenuRegisterPath(0)));
}

TEST_F(ManagerFormTest, AHeldRegisterLockMakesTheUpdateWaitAndKeepsTheFiles)
{
    // Replaces the lock settings of the fixture and has to come before Start(), which reads them.
    SetSystem(u"3,3,1\r\n7,1\r\n9,1\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 2));
    ASSERT_TRUE(vt::Click(*form.BclsKidou));
    // Written only after the start and the marking, so that the update is the first step to meet a
    // lock held by terminal 3.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"3\r\n");
    ASSERT_TRUE(vt::Click(*form.Bagain));
    EXPECT_EQ(Register(3), u"31,蔵書検索\r\n52,貸出\r\n");
    EXPECT_TRUE(Logged(u",10,106,803,排他制御タイムオーバー,1,"));
    // The first eight characters are enough to recognise the busy message.
    EXPECT_EQ(Texts().back().substr(0, 8), u"他の端末が起動情");
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(u"kidoumenu")), u"3\r\n") << "terminal 3's lock is not the manager's";

    // The cell was emptied by the mark, so it can be selected again only after a tick has rebuilt
    // the view from the unchanged register.
    ASSERT_TRUE(vt::FireTimer(*form.Ttimer));
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, 2));
    ASSERT_TRUE(vt::Click(*form.Bclosetan));
    // The stop request runs into the same lock as the update.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KIDOU41\\CLWIN_3.txt")) << "a time-out writes nothing";
    EXPECT_TRUE(form.Bclosetan->Enabled()) << "the selection stays";
}

TEST_F(ManagerFormTest, TheMarkerAloneKeepsTheWindowState)
{
    // The marker is an empty file; that it exists is what counts. No stored state is present yet.
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_start1.txt", u"");
    TMainForm& form = Start();
    EXPECT_EQ(form.Left(), 0);
    EXPECT_EQ(form.Top(), 0);
    const int width = form.Width();
    vt::CloseByUser(form);
    // One value per line: width, height and then the position, which is 0 for both coordinates.
    EXPECT_EQ(tree.ReadCp932(u"C:\\SX41LENV\\SXZ\\sxz_kidoutan_1.txt"),
              plat::IntToStr(width) + u"\r\n" + plat::IntToStr(form.Height()) + u"\r\n0\r\n0\r\n");
}

TEST_F(ManagerFormTest, AStoredStateNeedsTheMarker)
{
    // A width of 900 differs from the designed one, so applying it by mistake would be noticed.
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_kidoutan_1.txt", u"900\r\n700\r\n-20\r\n40\r\n");
    {
        TMainForm& form = Start();
        EXPECT_NE(form.Width(), 900) << "no marker";
        vt::CloseByUser(form);
    }
    // Without the marker the close does not write either, so the old values stay as they were.
    EXPECT_EQ(tree.ReadCp932(u"C:\\SX41LENV\\SXZ\\sxz_kidoutan_1.txt"), u"900\r\n700\r\n-20\r\n40\r\n");
}

TEST_F(ManagerFormTest, TheHelpPanelOpensTheManualTheDownloadAndTheVersion)
{
    // Set before Start(), because the web mark is drawn from these settings when the form is
    // activated.
    SetSystem(u"3,0,5\r\n7,0\r\n9,1\r\n10,1\r\n");
    // The star expected before the manual button's caption below stands for a manual found
    // locally; the file's content does not matter, as the launch is only recorded.
    tree.Write(u"\\SX41\\マニュアル\\ShelvixV41・起動端末.pdf", "%PDF-1.4\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.Lidhttp->Caption(), u"◆");
    ASSERT_TRUE(vt::MouseMove(*form.Lidhttp, vcl::TPoint{4, 4}));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"Shelvix-WEB通信許可");
    ASSERT_TRUE(vt::Unhover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"");

    EXPECT_EQ(form.Bwebman->Caption(), u"*このメニューのマニュアルを参照");
    ASSERT_TRUE(vt::Click(*form.Lhelp));
    EXPECT_TRUE(form.Phelp->Visible());
    ASSERT_TRUE(vt::Click(*form.Bwebman));
    EXPECT_FALSE(form.Phelp->Visible());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].what.find(u"ShelvixV41・起動端末.pdf"), UnicodeString::npos);

    ASSERT_TRUE(vt::Click(*form.Lhelp));
    ASSERT_TRUE(vt::Click(*form.Bver));
    // A search that may match only at position 0 makes this a prefix test, so text after the two
    // lines is ignored.
    EXPECT_EQ(Texts().back().rfind(u"Bld.014 2019/07/18\nShelvixV4.1 sx41kidoutanmatu.exe(005)\n", 0), 0u);
    EXPECT_FALSE(form.Phelp->Visible());
    ASSERT_TRUE(vt::Click(*form.Lhelp));
    ASSERT_TRUE(vt::Click(*form.LhpClose));
    EXPECT_FALSE(form.Phelp->Visible());

    // Not newer: asked first; No stays.
    script.Answer(vcl::IDNO, u"このメニューは最新版です。Webからダウンロードしますか?");
    ASSERT_TRUE(vt::Click(*form.Lhelp));
    ASSERT_TRUE(vt::Click(*form.Bupload));
    // Still the one launch from the manual: answering No starts no download and leaves the window
    // open for the next click.
    EXPECT_EQ(launches.size(), 1u);
    script.Answer(vcl::IDYES);
    ASSERT_TRUE(vt::Click(*form.Lhelp));
    ASSERT_TRUE(vt::Click(*form.Bupload));
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_NE(launches[1].what.find(u"sx41kidoutanmatu.exe"), UnicodeString::npos);
    EXPECT_TRUE(Logged(u",10,107,215,アップデート実行,sx41kidoutanmatu.exe,"));
    // The accepted download closes the window by the normal way, with the log entry and the
    // emptied register of any other close.
    EXPECT_TRUE(Logged(u",10,108,008,メニュー終了,－,")) << "the window closed";
    EXPECT_EQ(Register(0), u"");
}

} // namespace
