/*
 * Checks the main form from the program's start to its end: entry in the register and log, the
 * choice of a kind, the way through the file dialog into the data dialog, and the offer of a newer
 * build. Files that steer the start have to be written before Start(), because the form reads them
 * while it is being created. Answers to boxes and file dialogs are queued before the action that
 * opens them.
 */
#include "InportFormFixture.h"

#include <filesystem>

using namespace inport_form_test;

namespace {

class MainFormTest : public InportFormTest {};

TEST_F(MainFormTest, TheStartRegistersAndTheCloseUnregisters)
{
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  データインポート");
    EXPECT_EQ(Register(), u"45,インポート\r\n");
    EXPECT_TRUE(Logged(u",45,102,002,メニュー起動,45,"));
    // The fresh tree has neither settings file. Their absence is logged with -1 and -2, but the
    // start goes on.
    EXPECT_TRUE(Logged(u",45,101,605,端末設定ファイル不在エラー,-1,"));
    EXPECT_TRUE(Logged(u",45,103,605,システム設定ファイル不在エラー,-2,"));
    EXPECT_TRUE(std::filesystem::is_directory(tree.DataRoot() / "SHELVXDAT" / "ZBDATA41"));
    EXPECT_FALSE(form.Lhaitaexp->Visible());
    EXPECT_FALSE(form.L3->Visible());
    EXPECT_FALSE(form.L4->Visible());
    EXPECT_FALSE(form.Bdatanext->Visible());
    EXPECT_FALSE(form.Bfile->Enabled());
    ASSERT_TRUE(vt::ClickMenu(*form.N2));
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",45,105,003,メニュー終了,－,"));
}

TEST_F(MainFormTest, StartedWithoutFortyFiveItRefusesAndRegistersNothing)
{
    // Replaces the 45 set by the fixture and must come before Start(). The refusal happens before
    // the register or the log is touched, so neither may contain anything.
    SetArguments({"46"});
    Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_EQ(Log(), u"");
}

TEST_F(MainFormTest, LockModeShowsTheNoteAndTheRegisterIsLocked)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,2,45\r\n");
    // The terminal number 6 in this file decides which register is used: the entry is expected
    // under 6 and not under 0.
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"4,0\r\n1,6\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.Lhaitaexp->Visible());
    EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(6)), u"45,インポート\r\n");
    // The lock on the register is held just for the writing, so its file must be gone afterwards.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\HAITA41\\kidoumenu_H.txt"));
}

TEST_F(MainFormTest, AKindIsChosenByOneClickAndTakenBackByTheSecond)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.L1));
    EXPECT_EQ(form.DataKind(), 1);
    EXPECT_TRUE(form.Psyosi->Visible());
    EXPECT_TRUE(form.Bdatanext->Visible());
    EXPECT_EQ(form.L1->Font().Color(), vcl::clRed);
    ASSERT_TRUE(vt::Click(*form.L1));
    EXPECT_EQ(form.DataKind(), 0);
    EXPECT_FALSE(form.Psyosi->Visible());
    EXPECT_FALSE(form.Bdatanext->Visible());

    ASSERT_TRUE(vt::Click(*form.L1));
    ASSERT_TRUE(vt::Click(*form.L2));
    EXPECT_EQ(form.DataKind(), 2);
    EXPECT_FALSE(form.Psyosi->Visible());
    EXPECT_TRUE(form.Phat->Visible());
    // The kinds exclude one another: choosing the second turns the first label back from red to
    // blue and swaps the panels.
    EXPECT_EQ(form.L1->Font().Color(), vcl::clBlue);
    // The back label hides its panel; the kind stays.
    ASSERT_TRUE(vt::Click(*form.Label10));
    EXPECT_FALSE(form.Phat->Visible());
    EXPECT_EQ(form.DataKind(), 2);
    EXPECT_TRUE(form.Bdatanext->Visible());
}

TEST_F(MainFormTest, ACancelledFileDialogLeavesTheFileButtonAndNoDialog)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.L1));
    // A cancel leaves the kind's next button hidden and Bfile as the way to try again; the data
    // dialog is not opened.
    script.QueueFileCancel();
    ASSERT_TRUE(vt::Click(*form.Bdatanext));
    EXPECT_TRUE(form.Bfile->Enabled());
    EXPECT_FALSE(form.Bdatanext->Visible());
    EXPECT_TRUE(script.ModalForms().empty());
    // The file button opens the dialog again.
    script.QueueFileCancel();
    ASSERT_TRUE(vt::Click(*form.Bfile));
    EXPECT_TRUE(form.Bfile->Enabled());
}

TEST_F(MainFormTest, AChosenFileOpensTheDialogWithIt)
{
    const UnicodeString path = PutFile(u"books.csv", u"1,本\r\n");
    TMainForm& form = Start();
    // Not a kind the form uses, so the check below fails if the dialog does not open.
    int kind = -1;
    UnicodeString shown;
    OpenCatalogueFile(form, path, [&](TDataDialog& dialog) {
        kind = dialog.Lfilename->Tag();
        shown = dialog.Lfilename->Caption();
        EXPECT_EQ(dialog.BBcan->Caption(), u"中止");
    });
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(shown, form.Efilename->Text());
    EXPECT_TRUE(form.Lfileagain->Visible());
    EXPECT_FALSE(form.Bfile->Enabled());
    // The activation after the dialog takes the kind back.
    EXPECT_EQ(form.DataKind(), 0);
    ASSERT_TRUE(vt::Click(*form.Lfileagain));
    EXPECT_EQ(form.Efilename->Text(), u"");
    EXPECT_TRUE(form.Bfile->Enabled());
}

TEST_F(MainFormTest, ANewerListedBuildIsOfferedAndAYesEndsTheProgram)
{
    // Build 29 is above the program's own, which is why the download is offered. The key is the
    // menu number with three digits, 045.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\menubldlist41.txt", u"045,sx41inport,29,x\r\n");
    script.Answer(vcl::IDYES, u"このメニューは最新版ではありません。\nWebからダウンロードしますか?");
    Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(Logged(u",45,104,215,メニューアップデート実行,sx41inport.exe,"));
    EXPECT_EQ(Register(), u"");
}

TEST_F(MainFormTest, TheSameOrAnUnkeyedBuildIsNotOffered)
{
    // The first line has the right key but build 28, which is not newer. The second has a far
    // higher build under 45 instead of 045 and is passed over.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\menubldlist41.txt", u"045,sx41inport,28,x\r\n45,sx41inport,99,x\r\n");
    TMainForm& form = Start();
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_TRUE(Texts().empty());
    (void)form;
}

} // namespace
