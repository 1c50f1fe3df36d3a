// Form tests of the launcher's window: the start-up through its creation
// handler, the labels it shows, the activation and the close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "common/DailyLog.h"
#include "common/MenuLists.h"
#include "common/MenuLogin.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "launcher/TerminalStartLog.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace {

namespace vt = vcl::testing;
namespace sl = sx::launcher;

// Fixture of a launcher started without an argument, that is, not by another menu, with login off
// and no backup set up. Tests rewrite single files before they call Start.
class KantanFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sl::LauncherIdentity(), {});
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n1,簡単起動メニュー,011111000,3\r\n");
        tree.WriteCp932(sx::kSchoolSettingsPath, u"1,7\r\n2,北小学校\r\n");
        tree.WriteCp932(sx::kSystemSettingsPath, u"1,0\r\n2,0\r\n3,0\r\n7,1\r\n");
        tree.WriteCp932(sx::kMenuListPath, u"R4.1050,x\r\n,49,簡単カウンター,sx41kcounter.exe,80,e,81,1\r\n");
        // Only the terminal number is given. A test that needs the login or the backup adds the
        // keys for it.
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n");
    }
    void TearDown() override
    {
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }
    // A test may call this more than once; each call makes a new form from the files as they stand
    // at that moment.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    UnicodeString Register(int terminal = 0) const { return tree.ReadCp932(sx::RunningMenuRegisterPath(terminal)); }

    // The recorder writes into this vector through a pointer, from SetUp until TearDown clears it.
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(KantanFormTest, LabelsShowTheSettingsAsRead)
{
    // The first two fields are file contents, the rest is what the window must show for them.
    struct Case {
        const char16_t* system;
        const char16_t* terminal;
        const char16_t* school;
        const char16_t* dup;
        const char16_t* lock;
        int wait;
        const char16_t* terminalLabel;
        const char16_t* mark;
    };
    // Key 4 in the first case pads school number 7 to five digits; without it there are three. Key
    // 2 picks the text on duplicate starts, key 3 the lock mode. The lock wait is held between 5
    // and 30: 0 becomes 5, 45 becomes 30, and 12 stays. The hollow mark appears only with key 7 at
    // 1; a missing key 7 counts as 0.
    const Case cases[] = {
        {u"2,0\r\n3,0\r\n4,0,10,1,5,2\r\n7,0\r\n", u"1,0", u"00007：北小学校", u"メニューの重複起動は全て許可",
         u"排他制御しない", 5, u"端末番号： 0 メイン端末", u"◆"},
        {u"2,1\r\n3,1,0\r\n7,1\r\n", u"1,3", u"007：北小学校", u"メニューの重複起動は全て禁止", u"排他制御しない", 5,
         u"端末番号： 3", u"◇"},
        {u"2,2\r\n3,2,45\r\n", u"1,3", u"007：北小学校", u"排他制御メニューのみ重複起動許可", u"自動排他制御有効", 30,
         u"端末番号： 3", u"◆"},
        {u"2,3\r\n3,3,12\r\n", u"1,0", u"007：北小学校", u"排他制御メニューのみ禁止", u"排他制御有効", 12,
         u"端末番号： 0 メイン端末", u"◆"},
    };
    for (const Case& c : cases) {
        // Both files are rewritten before each Start, so no round sees the settings of the one
        // before it.
        tree.WriteCp932(sx::kSystemSettingsPath, c.system);
        tree.WriteCp932(sx::kTerminalSettingsPath, UnicodeString(c.terminal) + u"\r\n");
        TMainForm& form = Start();
        ASSERT_FALSE(vcl::Application->Terminated());
        // The system settings name the round in a failure message, since the cases have no names
        // of their own.
        const std::string label = plat::ToUtf8(c.system);
        EXPECT_EQ(form.Lschool->Caption(), c.school) << label;
        EXPECT_EQ(form.Lmenudupri->Caption(), c.dup) << label;
        EXPECT_EQ(form.Lhaita->Caption(), c.lock) << label;
        EXPECT_EQ(form.State().lockWait, c.wait) << label;
        EXPECT_EQ(form.Ltanmatu->Caption(), c.terminalLabel) << label;
        EXPECT_EQ(form.Lidhttp->Caption(), c.mark) << label;
        EXPECT_EQ(form.Lrelver->Caption(), u"R4.1050");
        EXPECT_EQ(form.Lsetupdrive->Caption(), u"セットアップドライブ　" + plat::FromUtf8(plat::DataDriveRoot().string()));
        // None of the terminal files here has a backup key and none of the system files switches
        // the login on, so these two labels are the same in every round.
        EXPECT_EQ(form.Lbkup->Caption(), u"バックアップなし");
        EXPECT_EQ(form.Lninsyou->Caption(), u"");
    }
}

TEST_F(KantanFormTest, AFirstStartFillsTheOperatingSystemLabelAStartByAMenuDoesNot)
{
    TMainForm& first = Start();
    EXPECT_EQ(first.Losversion2->Caption(), u"OSﾊﾞｰｼﾞｮﾝ：" + plat::OperatingSystemLabel());
    EXPECT_FALSE(first.Pversion->Visible());

    // The second start gets a menu number as its argument. It becomes callerMenu and is logged,
    // and the system label keeps only its heading.
    SetArguments({"49"});
    TMainForm& byMenu = Start();
    EXPECT_EQ(byMenu.Losversion2->Caption(), u"OSﾊﾞｰｼﾞｮﾝ：");
    EXPECT_EQ(byMenu.State().callerMenu, 49);
    EXPECT_TRUE(Logged(u",1,101,002,メニュー起動,49,"));
}

TEST_F(KantanFormTest, TheActivationEnablesTheButtonAreaAndShowsTheLogin)
{
    // The login is switched on for the system here and for this terminal in the next file.
    tree.WriteCp932(sx::kSystemSettingsPath, u"1,1\r\n3,0\r\n");
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n5,1\r\n");
    // The login files: an account, and a level for another menu only.
    tree.WriteCp932(sx::kAuthUsersPath, u"5,librarian,xyz\r\n");
    // The level is for menu 52, not for the launcher's own menu 1. The start therefore shows the
    // login as active but asks for none, and the buttons can be enabled at once.
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"52,x,3\r\n");
    // Make is used in place of Start to look at the form between its creation and its first
    // activation, while the button area is still disabled.
    TMainForm& form = Make<TMainForm>();
    EXPECT_FALSE(form.PflameIner->Enabled());
    EXPECT_FALSE(form.LmoveLeft->Enabled());
    vt::Show(form);
    EXPECT_TRUE(form.Activated());
    EXPECT_TRUE(form.PflameIner->Enabled());
    EXPECT_TRUE(form.Pwarituke->Enabled());
    for (vcl::TLabel* l : {form.LmoveLeft, form.LmoveRight, form.LmoveLeft2, form.LmoveRight2})
        EXPECT_TRUE(l->Enabled()) << plat::ToUtf8(l->Name());
    EXPECT_EQ(form.Lninsyou->Caption(), u"認証有効");
}

// Both "Shelvixの終了" buttons close the window as its close box does.
class KantanCloseTest : public KantanFormTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each button: false clicks BBclose, true clicks BBclose2.
TEST_P(KantanCloseTest, TheCloseButtonUnregistersAndLogsTheEnd)
{
    TMainForm& form = Start();
    // The register line is checked before the close, so that the empty register afterwards shows a
    // removal and not a line that was never written.
    ASSERT_EQ(Register(), u"1,簡単起動メニュー\r\n");
    EXPECT_EQ(tree.Read(sl::kTerminalStartLogPath), "090503,0,1\r\n");
    ASSERT_TRUE(vt::Click(GetParam() ? *form.BBclose2 : *form.BBclose));
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",1,113,008,終了,－,"));
}

// Bool() supplies false and true, which makes two tests from the one body.
INSTANTIATE_TEST_SUITE_P(HeaderAndFooter, KantanCloseTest, ::testing::Bool());

TEST_F(KantanFormTest, AStartThatEndsShowsNoWindowAndRegistersNothing)
{
    // Without the school settings the start cannot go on. The form ends the application while it
    // is being created, so Start does not show it.
    std::filesystem::remove(plat::ResolvePath(sx::kSchoolSettingsPath));
    TMainForm& form = Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_FALSE(form.Visible());
    // The failed start still launches one program before it ends.
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_TRUE(Logged(u",1,104,901,学校設定・失敗,-1,"));
    // The end comes before the registration, so there is no register file at all, and the log has
    // the error but no normal end.
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_FALSE(Logged(u",113,"));
}

TEST_F(KantanFormTest, WithoutATerminalFileTheStartShowsTheMessageAndGoesOn)
{
    std::filesystem::remove(plat::ResolvePath(sx::kTerminalSettingsPath));
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    // The whole list is compared: the message on the new file must be the only one.
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{sl::kTerminalCreatedMessage});
    EXPECT_EQ(form.Ltanmatu->Caption(), u"端末番号： 0 メイン端末");
    // Only the first two lines are compared. Each has 5 bytes with its line end, which gives the
    // 10.
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath).substr(0, 10), "1,0\r\n2,1\r\n");
}

} // namespace
