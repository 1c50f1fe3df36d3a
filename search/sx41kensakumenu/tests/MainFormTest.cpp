// The search terminal's menu through the test driver: start-up, the design
// file on the window, the settings panel and its password, the buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MainForm.h"
#include "common/PasswordDigest.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "search/SearchMenu.h"
#include "settings/DesktopShortcut.h"
#include "vcl/Vcl.h"

namespace {

namespace vt = vcl::testing;
namespace search = sx::search;

// Runs the menu under its own identity on the test tree. HOME points at the tree's drive C, so the
// desktop and the shortcut made there belong to the test, and the value found before is put back
// in TearDown. SetUp writes no design file: a test that wants one calls Design() before Start().
class KensakumenuFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the lines below work with its tree and StartAs().
        ProgramFormTest::SetUp();
        StartAs(search::SearchMenuIdentity(), {});
        // MenuState() hands out state that outlives a form. Without this reset, a password or
        // design set by one test would still count in the next.
        search::MenuState() = search::SearchMenuState{};
        // The desktop of these tests is the tree's.
        if (const char* home = std::getenv("HOME"))
            m_home = home;
        ::setenv("HOME", tree.DriveC().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n3,検索メニュー,11111111,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,0\r\n4,0\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,7\r\n2,青葉小学校\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,0,5\r\n");
    }
    void TearDown() override
    {
        if (!m_home.empty())
            ::setenv("HOME", m_home.c_str(), 1);
        ProgramFormTest::TearDown();
    }
    // Replaces the whole design file. The form takes its design at start-up, so a call after
    // Start() would not change the window.
    void Design(UnicodeStringView text) const { tree.WriteCp932(search::kMenuScreenSettingsPath, text); }
    // Makes the form and shows it unless its start-up has already ended the application. The form
    // is returned in both cases, so a test can also check that a refused start left it invisible.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
    // Matches the HOME set in SetUp: the desktop is the folder "Desktop" directly below drive C of
    // the tree.
    std::filesystem::path Shortcut() const
    {
        return tree.DriveC() / "Desktop" / sx::DesktopFileName(search::kMenuShortcutName);
    }

private:
    std::string m_home;
};

TEST_F(KensakumenuFormTest, StartsWithTheSchoolLineClockDateAndShortcut)
{
    Design(u"2,255\r\n");
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.Lschool->Caption(), u"007：青葉小学校");
    EXPECT_EQ(form.Ldate->Caption(), u"2026/4/10 金");
    // Hour and minute carry no leading zeros, so 9:05 shows as 9 and 5. The separator is a blank
    // at second 3, while ClockTicks gets a semicolon at second 32.
    EXPECT_EQ(form.Ltime->Caption(), u"9 5"); // 09:05:03
    EXPECT_TRUE(plat::StartsWith(form.Losversion->Caption(), u"OSﾊﾞｰｼﾞｮﾝ："));
    EXPECT_FALSE(form.Lreadonly->Visible());
    EXPECT_EQ(Register(), u"3,検索メニュー\r\n");
    EXPECT_TRUE(std::filesystem::exists(Shortcut()));
    // The full message list is compared, so one extra message at start-up fails the test too.
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{search::kMenuShortcutMade});
    EXPECT_FALSE(form.Psettei->Visible());

    // The window and the panel turn red; fonts, buttons and the picture keep their design.
    EXPECT_EQ(form.Color(), 255);
    EXPECT_EQ(form.Psettei->Color(), 255);
    EXPECT_EQ(form.buttons[0]->Caption(), u"蔵書書誌検索");
    EXPECT_TRUE(form.buttons[4]->Enabled());

    vt::CloseByUser(form);
    // The line written at start-up must go when the user closes the window, or the menu would
    // still count as running.
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u"メニュー終了"));
}

TEST_F(KensakumenuFormTest, ASecondStartMakesNoSecondShortcut)
{
    Design(u"2,255\r\n");
    std::filesystem::create_directories(Shortcut().parent_path());
    // Makes the shortcut in advance with the menu's own function, where 0 means success.
    // ClearMessages then leaves just what Start() itself reports.
    ASSERT_EQ(search::CreateMenuShortcut(Shortcut().parent_path()), 0);
    script.ClearMessages();
    Start();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(KensakumenuFormTest, MissingSchoolFileEndsWithoutWindowOrRegisterLine)
{
    // Takes away the file SetUp wrote. The form then terminates the application during its
    // start-up, before the register gets a line, and Start() skips the show.
    std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "school41.txt");
    TMainForm& form = Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{search::kNoSchoolFileMessage});
    EXPECT_TRUE(Logged(u"学校設定ファイル不在エラー"));
    EXPECT_EQ(Register(), u"");
}

TEST_F(KensakumenuFormTest, DesignLinesShapeTheWindow)
{
    // The first field picks the target: 1 picture, 2 window colour, 3 fill colour of opaque
    // labels, 4 and up the labels, 9 the buttons. In a label line the second field 1 means opaque
    // and 0 transparent, followed by font name, colour and size, each of which may be empty.
    Design(u"1,/nowhere/none.png\r\n"
           u"2,65280\r\n"
           u"3,128\r\n"
           u"4,1,ＭＳ+Ｐ明朝,128,24\r\n"
           u"5,0,,,\r\n"
           u"6,1,Gothic,5\r\n" // four fields: skipped
           u"8,1,,255,\r\n"
           u"9,1,1,0,1,0,0\r\n");
    TMainForm& form = Start();
    // A "+" in the file stands for a blank in the font name. The settings field below keeps the
    // "+" form.
    EXPECT_EQ(form.Ltitle1->Font().Name(), u"ＭＳ Ｐ明朝");
    EXPECT_EQ(form.Ltitle1->Font().Color(), 128);
    EXPECT_EQ(form.Ltitle1->Font().Size(), 24);
    EXPECT_FALSE(form.Ltitle1->Transparent());
    EXPECT_EQ(form.fontFields[0]->Text(), u"ＭＳ+Ｐ明朝,128,24");
    EXPECT_TRUE(form.Ltitle2->Transparent());
    EXPECT_EQ(form.fontFields[1]->Text(), u"");
    EXPECT_TRUE(form.Lschool->Transparent());
    EXPECT_EQ(form.Ldate->Font().Color(), 255);
    EXPECT_EQ(form.Ltime->Font().Color(), 255);
    EXPECT_FALSE(form.Ltime->Transparent());
    EXPECT_EQ(form.Ldate->Color(), 128);
    // The picture cannot be loaded: the design colour shows.
    EXPECT_EQ(form.Color(), 65280);
    for (int n : {0, 1, 3})
        EXPECT_TRUE(form.buttons[static_cast<std::size_t>(n)]->Enabled()) << n;
    for (int n : {2, 4, 5}) {
        EXPECT_EQ(form.buttons[static_cast<std::size_t>(n)]->Caption(), u"") << n;
        EXPECT_FALSE(form.buttons[static_cast<std::size_t>(n)]->Enabled()) << n;
        EXPECT_FALSE(form.CBmenu[static_cast<std::size_t>(n)]->Checked()) << n;
    }
}

TEST_F(KensakumenuFormTest, AllFlagsOnChangeNothingAndASaveWritesTheDesignBack)
{
    Design(u"9,1,1,1,1,1,1\r\n");
    TMainForm& form = Start();
    // Six ones are not taken literally: box 2 keeps its default, off. The save below therefore
    // writes 1,1,0,1,1,0 and not the six ones that were read.
    EXPECT_FALSE(form.CBmenu[2]->Checked());
    vt::DblClick(*form.Lenv1);
    ASSERT_TRUE(form.Psettei->Visible());
    vt::Click(*form.Bsaveenv);
    EXPECT_EQ(Texts().back(), u"設定を保存しました。");
    EXPECT_FALSE(form.Psettei->Visible());
    EXPECT_TRUE(Logged(u"端末メニュー環境設定更新"));
    const std::string saved = tree.Read(search::kMenuScreenSettingsPath);
    EXPECT_NE(saved.find("9,1,1,0,1,1,0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("3,16766421\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("10,"), std::string::npos);
}

TEST_F(KensakumenuFormTest, MissingDesignFileOpensThePanelAtEveryActivation)
{
    TMainForm& form = Start();
    EXPECT_EQ(Texts()[0], search::kNoDesignFileMessage);
    EXPECT_TRUE(Logged(u"検索端末設定ファイル不在エラー"));
    EXPECT_TRUE(form.Psettei->Visible());
    vt::Click(*form.Lcancel);
    EXPECT_FALSE(form.Psettei->Visible());
    // Calls the handler directly to stand for a later activation; with the design file still
    // missing, the panel must open again.
    form.OnActivate(&form);
    EXPECT_TRUE(form.Psettei->Visible());
}

TEST_F(KensakumenuFormTest, PanelPasswordIsStoredOneWayAndAskedAfterARestart)
{
    Design(u"2,255\r\n");
    {
        TMainForm& form = Start();
        vt::DblClick(*form.Lenv1);
        ASSERT_TRUE(form.Psettei->Visible());
        form.Epass->SetText(u"kagi42");
        vt::Click(*form.Bsaveenv);
        vt::CloseByUser(form);
    }
    const std::string saved = tree.Read(search::kMenuScreenSettingsPath);
    EXPECT_EQ(saved.find("kagi42"), std::string::npos);
    EXPECT_NE(saved.find("10,$A2$"), std::string::npos);
    EXPECT_FALSE(Logged(u"kagi42"));

    // Clears what the first form left in memory, as a new process would, so the password can come
    // only from the saved file.
    search::MenuState() = search::SearchMenuState{};
    TMainForm& again = Make<TMainForm>();
    vt::Show(again);
    // The field shows a placeholder for a stored password, neither the password nor its digest.
    EXPECT_EQ(again.Epass->Text(), search::kPasswordPlaceholder);
    vt::DblClick(*again.Lenv1);
    EXPECT_TRUE(again.Pninsyou->Visible());
    EXPECT_FALSE(again.Psettei->Visible());
    script.ClearMessages();
    vt::Type(*again.Epass2, u"kagi41");
    vt::PressEnter(*again.Epass2);
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"正しいパスワードを入力して下さい！"});
    EXPECT_TRUE(again.Pninsyou->Visible());
    // A wrong entry keeps the question open and empties the field, so the next attempt starts from
    // nothing.
    EXPECT_EQ(again.Epass2->Text(), u"");
    vt::Type(*again.Epass2, u"kagi42");
    vt::PressEnter(*again.Epass2);
    EXPECT_FALSE(again.Pninsyou->Visible());
    EXPECT_TRUE(again.Psettei->Visible());
    EXPECT_EQ(again.Epass2->Text(), u"");

    // Emptying the field and saving removes line 10.
    again.Epass->SetText(u"");
    vt::Click(*again.Bsaveenv);
    EXPECT_EQ(tree.Read(search::kMenuScreenSettingsPath).find("10,"), std::string::npos);
}

TEST_F(KensakumenuFormTest, AnOlderClearPasswordWorksAndTheNextSaveMakesItOneWay)
{
    Design(u"2,255\r\n10,oldpass\r\n");
    TMainForm& form = Start();
    vt::DblClick(*form.Lenv1);
    ASSERT_TRUE(form.Pninsyou->Visible());
    vt::Type(*form.Epass2, u"oldpass");
    vt::PressEnter(*form.Epass2);
    ASSERT_TRUE(form.Psettei->Visible());
    vt::Click(*form.Bsaveenv);
    const std::string saved = tree.Read(search::kMenuScreenSettingsPath);
    EXPECT_EQ(saved.find("oldpass"), std::string::npos);
    const auto at = saved.find("10,");
    ASSERT_NE(at, std::string::npos);
    // Cuts the digest out of its line: at + 3 skips "10,", and the length runs to the line end
    // less those three characters.
    const UnicodeString digest = plat::FromUtf8(saved.substr(at + 3, saved.find("\r\n", at) - at - 3));
    EXPECT_TRUE(sx::VerifyPasswordDigest(u"oldpass", digest));
}

TEST_F(KensakumenuFormTest, ATypedPasswordAppliedWithoutSavingGuardsThisRunOnly)
{
    Design(u"2,255\r\n");
    TMainForm& form = Start();
    vt::DblClick(*form.Lenv1);
    form.Epass->SetText(u"only");
    // Csetenv applies the panel in memory without saving. The password is asked from then on, yet
    // the file stays byte for byte as it was.
    vt::Click(*form.Csetenv);
    EXPECT_FALSE(form.Psettei->Visible());
    vt::DblClick(*form.Lenv1);
    EXPECT_TRUE(form.Pninsyou->Visible());
    vt::Click(*form.LclosePpass);
    EXPECT_FALSE(form.Pninsyou->Visible());
    EXPECT_EQ(tree.Read(search::kMenuScreenSettingsPath), "2,255\r\n");
}

TEST_F(KensakumenuFormTest, AppliedBoxesShowTheirCaptions)
{
    Design(u"2,255\r\n");
    TMainForm& form = Start();
    vt::DblClick(*form.Lenv1);
    form.CBmenu[2]->SetChecked(true);
    form.CBmenu[1]->SetChecked(false);
    vt::Click(*form.Csetenv);
    EXPECT_EQ(form.buttons[2]->Caption(), u"未実装");
    EXPECT_TRUE(form.buttons[2]->Enabled());
    EXPECT_EQ(form.buttons[1]->Caption(), u"");
    EXPECT_FALSE(form.buttons[1]->Enabled());
}

TEST_F(KensakumenuFormTest, ButtonsStartTheirProgramsAndExplainThemselves)
{
    Design(u"2,255\r\n");
    TMainForm& form = Start();
    vt::MouseMove(*form.buttons[1], {10, 10});
    EXPECT_EQ(form.Lexp->Caption(), u"インターネットに接続して、資料の検索を行います。");
    // Moving onto the bare panel clears the explanation the button had shown.
    vt::MouseMove(*form.Panel1, {2, 2});
    EXPECT_EQ(form.Lexp->Caption(), u"");

    std::vector<plat::LaunchRecord> launches;
    // The recorder holds a pointer to a local vector, so it is taken off again before the first
    // ASSERT could leave the test.
    plat::SetLaunchRecorder(&launches);
    vt::Click(*form.buttons[0]);
    vt::Click(*form.buttons[3]);
    vt::Click(*form.buttons[2]); // no program
    plat::SetLaunchRecorder(nullptr);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].what, u"sx41skensaku.exe");
    EXPECT_EQ(launches[0].argument, u"23 3");
    EXPECT_EQ(launches[1].what, u"sx41info.exe");
    EXPECT_EQ(launches[1].argument, u"43 3");
    EXPECT_FALSE(vcl::Application->Minimized());
    EXPECT_TRUE(Logged(u"Shelvixメニューコール"));
}

TEST_F(KensakumenuFormTest, ClockTicks)
{
    Design(u"2,255\r\n");
    TMainForm& form = Start();
    plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 10, 12, 7, 32));
    // Runs the timer's handler at once, so the test need not wait for a real tick.
    vt::FireTimer(*form.Timer1);
    EXPECT_EQ(form.Ltime->Caption(), u"12;7");
}

} // namespace
