// The windows of sx41init through the test driver: the start, the record
// reset dialog's road, the statistics dialog, hand-overs and window states.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "KasiDialog.h"
#include "MainForm.h"
#include "SyosiDialog.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/LostShare.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "maintenance/InitStartUp.h"
#include "maintenance/InitStatistics.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"

namespace {

namespace vt = vcl::testing;
namespace fs = std::filesystem;

// Each test drives real forms over the file tree prepared here, answers message boxes through
// script, and then checks captions, files, the log and the running menu register.
class InitFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::InitIdentity(), {"38"});
        // These files must be in the tree before a form is made, as the start reads them: 北小学校 in
        // school41.txt is the caption the start test expects. Texts with Japanese in them are
        // written as code page 932; the plain digits need no conversion.
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n38,初期化,11111111,3\r\n"));
        tree.Write(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "3,2,5\r\n7,1\r\n9,1\r\n");
        tree.Write(u"\\SHELVXGYO\\SXI\\school41.txt", plat::Utf16ToCp932(u"1,7\r\n2,北小学校\r\n3,3\r\n"));
        tree.Write(u"C:\\SX41LENV\\wtanmatu.txt", "1,0\r\n");
        // While the recorder is set, a hand-over to another program lands in launches, where a
        // test can look at its name, argument and mode.
        plat::SetLaunchRecorder(&launches);
    }
    void TearDown() override
    {
        ProgramFormTest::TearDown();
        // The recorder points into this fixture, so it is taken away before the launches member is
        // destroyed.
        plat::SetLaunchRecorder(nullptr);
    }
    TMainForm& Start()
    {
        // A refused start terminates the application during creation; such a form is returned
        // without being shown.
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    void WriteRecords() const
    {
        // Three records back to back: numbers 1 and 3 have status 1, number 2 has status 0 and so
        // plays the never-used number in the dialog test.
        std::string holdings;
        for (int n = 1; n <= 3; ++n) {
            sx::HoldingsRecord r;
            r.accessionNumber = n;
            r.status = n == 2 ? 0 : 1;
            holdings += sx::EncodeHoldingsRecord(r);
        }
        tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", holdings);
        tree.Write(sx::TextRecordFilePath(sx::BookMasterRecord, 0), sx::NewTextRecordFile(sx::BookMasterRecord, 0));
        tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), sx::NewTextRecordFile(sx::ShortBookRecord, 0));
    }
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(InitFormTest, ARefusedArgumentEndsAtOnce)
{
    // Replaces the 38 given in SetUp.
    SetArguments({"12"});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    // The refusal comes before the start is logged or registered, so the message box is its one
    // visible trace.
    EXPECT_EQ(Log(), u"");
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
}

TEST_F(InitFormTest, StartShowsTheWarningAndRegisters)
{
    TMainForm& form = Start();
    EXPECT_TRUE(Logged(u",38,104,002,メニュー起動,38,"));
    EXPECT_NE(tree.ReadCp932(sx::RunningMenuRegisterPath(0)).find(u"38,初期化"), UnicodeString::npos);
    EXPECT_TRUE(form.Pwarning->Visible());
    EXPECT_TRUE(form.LnoLock->Visible()); // lock mode 2
    EXPECT_EQ(form.Lschoolname->Caption(), u"北小学校");
    vt::Click(*form.Bpclose);
    EXPECT_FALSE(form.Pwarning->Visible());
    // The start has written to the log already, so the length is compared before and after the
    // click instead of expecting an empty log.
    const std::size_t before = Log().size();
    vt::Click(*form.Label5); // the web holdings: nothing
    EXPECT_EQ(Log().size(), before);
    EXPECT_TRUE(Texts().empty());
    vt::CloseByUser(form);
    EXPECT_TRUE(Logged(u",38,106,003,メニュー終了,－,"));
    // The close takes the entry out of the register again, which the earlier check found there.
    EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(0)).find(u"38,"), UnicodeString::npos);
}

TEST_F(InitFormTest, TheRecordDialogsRoad)
{
    WriteRecords();
    Start();
    TSyosiDialog& dialog = Make<TSyosiDialog>();
    vt::Show(dialog);
    // Listing is offered after both ends of the range have been entered, not before.
    EXPECT_FALSE(dialog.Bchdata->Enabled());
    vt::Type(*dialog.Estnum, u"3");
    vt::PressEnter(*dialog.Estnum);
    // With 3 typed first and 1 second, Enter in the second field puts the ends in order, giving 1
    // to 3 and thus three rows.
    vt::Type(*dialog.Eednum, u"1");
    vt::PressEnter(*dialog.Eednum);
    EXPECT_EQ(dialog.Estnum->Text(), u"1"); // swapped
    EXPECT_EQ(dialog.Eednum->Text(), u"3");
    ASSERT_TRUE(dialog.Bchdata->Enabled());
    vt::Click(*dialog.Bchdata);
    EXPECT_EQ(dialog.Lselnum->Caption(), u"3");
    EXPECT_EQ(dialog.SGsyosi->Cells(2, 2), u"本登録/未登録");
    EXPECT_EQ(dialog.SGsyosi->Cells(1, 0), u"番号");

    vt::ClickCell(*dialog.SGsyosi, 1, 2); // never used: no tick
    EXPECT_EQ(dialog.LsyosiSel->Caption(), u"0");
    EXPECT_FALSE(dialog.Binitsyosi->Enabled());
    // The range fills rows 1 to 3, so row 5 has no number to tick.
    vt::ClickCell(*dialog.SGsyosi, 1, 5); // an empty row
    EXPECT_EQ(dialog.LsyosiSel->Caption(), u"0");
    vt::ClickCell(*dialog.SGsyosi, 1, 1);
    EXPECT_EQ(dialog.SGsyosi->Cells(0, 1), sx::kTickMark);
    EXPECT_EQ(dialog.LsyosiSel->Caption(), u"1");
    ASSERT_TRUE(dialog.Binitsyosi->Enabled());

    // No to the question: nothing changes.
    const std::string holdings = tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0");
    // The answer is queued before the click, because the question is asked and answered inside it.
    script.Answer(plat::IDNO);
    vt::Click(*dialog.Binitsyosi);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0"), holdings);
    EXPECT_EQ(dialog.Lkekka->Caption(), u"0");

    script.Answer(plat::IDYES);
    vt::Click(*dialog.Binitsyosi);
    EXPECT_EQ(dialog.Lkekka->Caption(), u"1");
    EXPECT_EQ(dialog.Lerr->Caption(), u"0");
    // A finished row trades its tick for ◎, and with no ticked row left the button goes off again.
    EXPECT_EQ(dialog.SGsyosi->Cells(0, 1), u"◎");
    EXPECT_EQ(dialog.SGsyosi->Cells(2, 1), u"初期化成功");
    ASSERT_EQ(dialog.CBlog->Items().Count(), 1);
    EXPECT_EQ(dialog.CBlog->Items()[0], u"1：初期化成功/0/0/0");
    EXPECT_FALSE(dialog.Binitsyosi->Enabled());
    // The first record keeps its accession number 1, low byte first, and the bytes after it are
    // zero, so its status is back at the 0 that WriteRecords gave number 2.
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0").substr(0, 40), std::string("\x01", 1) + std::string(39, '\0'));

    vt::Click(*dialog.Lselallkihon);
    EXPECT_EQ(dialog.LsyosiSel->Caption(), u"2");
    vt::Click(*dialog.Bselagain);
    // Starting again empties the range, the rows, the ticks and the log list together, and listing
    // is locked until a new range is entered.
    EXPECT_EQ(dialog.Estnum->Text(), u"");
    EXPECT_EQ(dialog.SGsyosi->Cells(1, 1), u"");
    EXPECT_EQ(dialog.SGsyosi->Cells(0, 1), u""); // the move to row 1 ticked nothing
    EXPECT_EQ(dialog.LsyosiSel->Caption(), u"0");
    EXPECT_EQ(dialog.CBlog->Items().Count(), 0);
    EXPECT_FALSE(dialog.Bchdata->Enabled());
}

TEST_F(InitFormTest, TheStatisticsDialogDeletesAndGoesBackToTheNewestYear)
{
    // Two years: 2026 with one file under E, 2025 with two files under S20. The newest year is the
    // one shown first.
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\E\\KASI_toukei.1", "x");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.3", "x");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.4", "x");
    Start();
    TKasiDialog& dialog = Make<TKasiDialog>();
    vt::Show(dialog);
    ASSERT_EQ(dialog.CBnendo->Items().Count(), 2);
    EXPECT_EQ(dialog.CBnendo->Text(), u"2026");
    // The class marks follow the chosen year: for 2026 the first year's mark is S26.
    EXPECT_EQ(dialog.LBexpSG->Items()[0], u"S26 = 1年生");
    EXPECT_EQ(dialog.CBkasiinfo->Text(), sx::kNotFoundText);

    vt::Choose(*dialog.CBnendo, u"2025");
    EXPECT_TRUE(dialog.BnendoInit->Enabled());
    ASSERT_EQ(dialog.CBktoukeiDir->Items().Count(), 1);
    vt::Choose(*dialog.CBktoukeiDir, 0);
    // Choosing a folder offers the deletion of that folder; deleting a single file needs a file
    // chosen as well, as the next steps show.
    EXPECT_EQ(dialog.CBktoukei->Text(), u"2 件のファイルがあります。");
    EXPECT_TRUE(dialog.BktoukeiDirInit->Enabled());
    EXPECT_FALSE(dialog.BktoukeiInit->Enabled());
    vt::Choose(*dialog.CBktoukei, 0);
    ASSERT_TRUE(dialog.BktoukeiInit->Enabled());

    script.Answer(plat::IDYES);
    vt::Click(*dialog.BktoukeiInit);
    EXPECT_TRUE(script.Shown(u"初期化しました。"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.3"));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\S20\\KASI_toukei.4"));
    // After a deletion the dialog is back at the newest year, so 2025 is chosen again before the
    // next step.
    EXPECT_EQ(dialog.CBnendo->Text(), u"2026");

    vt::Choose(*dialog.CBnendo, u"2025");
    script.Answer(plat::IDNO);
    vt::Click(*dialog.BnendoInit);
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025"));
    vt::Choose(*dialog.CBnendo, u"2025");
    script.Answer(plat::IDYES);
    vt::Click(*dialog.BnendoInit);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025"));
    // Deleting 2025 takes its remaining file along and leaves 2026 alone, which makes the year
    // list one entry long.
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\E\\KASI_toukei.1"));
    EXPECT_TRUE(Logged(u",38,309,041,データ初期化:成功,\\SHELVXGYO\\KASITOUKEI41\\2025,"));
    EXPECT_EQ(dialog.CBnendo->Items().Count(), 1);
}

TEST_F(InitFormTest, TheStatisticsListsOfAShareThatDoesNotAnswerSaySoOnceAndOfferNothing)
{
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", "x");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\E\\KASI_toukei.1", "x");
    Start();
    TKasiDialog& dialog = Make<TKasiDialog>();
    vt::Show(dialog);
    ASSERT_EQ(dialog.CBnendo->Text(), u"2026");
    ASSERT_EQ(dialog.CBktoukeiDir->Items().Count(), 1);
    // Forgets earlier messages so that the counts below start from zero.
    script.ClearMessages();

    // The lists were filled while the share still answered; from here on reads fail as on a lost
    // connection.
    plat::SimulateReadFailure(ENOTCONN);
    // A folder of the list whose files cannot be listed now.
    vt::Choose(*dialog.CBktoukeiDir, 0);
    // The folder is known but its content is not, so the box says unread and the deletion stays
    // locked.
    EXPECT_EQ(dialog.CBktoukei->Text(), sx::kUnreadText);
    EXPECT_FALSE(dialog.BktoukeiDirInit->Enabled());
    ASSERT_EQ(Texts().size(), 1u);
    // The year's lists again: one box for all of them.
    vt::Choose(*dialog.CBnendo, u"2026");
    plat::ClearFaults();
    EXPECT_EQ(dialog.CBkasiinfo->Text(), sx::kUnreadText);
    EXPECT_EQ(dialog.CBttk->Text(), sx::kUnreadText);
    EXPECT_FALSE(dialog.BkasiinfoInit->Enabled());
    EXPECT_FALSE(dialog.BttkInit->Enabled());
    // One box came from the folder and one from the year, although the year refills several lists;
    // a box for each list would make the count higher.
    ASSERT_EQ(Texts().size(), 2u);
    for (const UnicodeString& text : Texts()) {
        EXPECT_NE(text.find(sx::kLostShareHeading), UnicodeString::npos) << plat::ToUtf8(text);
        // kasi_info.2026 does exist, so calling it not found would be false.
        EXPECT_EQ(text.find(sx::kNotFoundText), UnicodeString::npos);
    }
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"));
}

TEST_F(InitFormTest, AHandOverLeavesTheRegisterAndEnds)
{
    TMainForm& form = Start();
    // The hand-over asks first; Yes lets it go on.
    script.Answer(plat::IDYES);
    vt::Click(*form.Label18);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41kset.exe");
    EXPECT_EQ(launches[0].argument, u"17");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(0)).find(u"38,"), UnicodeString::npos);
    // A hand-over is logged as the menu's end with 122, where the close by the user in the start
    // test gives 106.
    EXPECT_TRUE(Logged(u",38,122,003,メニュー終了,－,"));
}

TEST_F(InitFormTest, BackToOriginalDeletesTheThreeStateFiles)
{
    // The state files are there before the start, which is why N9 comes up checked; going back to
    // the original unchecks it and removes all three files, not just the main window's.
    for (const char16_t* name : {u"C:\\SX41LENV\\SXZ\\sxz_init_1.txt", u"C:\\SX41LENV\\SXZ\\sxz_init_2.txt",
                                 u"C:\\SX41LENV\\SXZ\\sxz_init_3.txt"})
        tree.Write(name, "700\r\n500\r\n10\r\n10\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.N9->Checked());
    vt::ClickMenu(*form.N8);
    EXPECT_FALSE(form.N9->Checked());
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_init_1.txt"));
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_init_2.txt"));
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_init_3.txt"));
}

} // namespace
