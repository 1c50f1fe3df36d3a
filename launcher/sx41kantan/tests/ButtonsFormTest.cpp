// Form tests of the launcher's buttons: the grid from the assignment, the
// pages, a click's start and the login before a guarded menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MainForm.h"
#include "common/DailyLog.h"
#include "common/LoginScramble.h"
#include "common/MenuLists.h"
#include "common/MenuLogin.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "launcher/ButtonAssignment.h"
#include "launcher/MenuTable.h"
#include "platform/Encoding.h"
#include "platform/Process.h"

namespace {

namespace vt = vcl::testing;
namespace sl = sx::launcher;

// Gives each test the same small set of settings and menus. A test writes its own files first and
// then calls Start, because the form reads them as it starts. What the clicks start is collected
// in launches.
class KantanButtonsTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the file tree written to below belongs to it.
        ProgramFormTest::SetUp();
        StartAs(sl::LauncherIdentity(), {"49"});
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n1,簡単起動メニュー,011111000,3\r\n");
        tree.WriteCp932(sx::kSchoolSettingsPath, u"1,7\r\n2,北小学校\r\n");
        tree.WriteCp932(sx::kSystemSettingsPath, u"1,1\r\n2,0\r\n3,0\r\n7,1\r\n");
        // Key 1 is the terminal number, 0 for the main terminal. Key 5 switches the menu login on,
        // without which the login tests would see no panel.
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n5,1\r\n");
        // The tests click menus 49 and 52. Menu 1 is the launcher itself, whose own level decides
        // whether a login is due at the activation.
        tree.WriteCp932(sx::kMenuListPath, u"R4.1050,x\r\n"
                                           u",1,簡単起動メニュー,sx41kantan.exe,48,起動,48,1\r\n"
                                           u",49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1\r\n"
                                           u",52,簡単貸出状況,sx41ktien.exe,5,延滞,6,1\r\n"
                                           u",40,悪い名前,../x.exe,1,x,1,1\r\n");
        // Only menu 49 gets a picture, so the layout test can tell a button with one from a button
        // without.
        tree.Write(u"\\SX41\\Menu\\bmp\\sx41kcounter.bmp", Bitmap());
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is taken away before the fixture
        // goes.
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }
    // A 1 x 1 picture in the BMP format.
    static std::string Bitmap()
    {
        const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1, 0,
                                       0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0, 0,
                                       0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0};
        // The size is passed because the data holds zero bytes, and a plain C string would end at
        // the first of them.
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    // Writes one row per user: level, name and scrambled password, which is pw for everyone. The
    // levels text goes in as given; a row 52,x,3 asks for level 3 before menu 52 opens.
    void Accounts(const std::vector<std::pair<int, const char16_t*>>& users, const char16_t* levels)
    {
        UnicodeString text;
        for (const auto& [level, name] : users)
            text += plat::IntToStr(level) + u"," + name + u"," + sx::ScramblePassword(u"pw") + u"\r\n";
        tree.WriteCp932(sx::kAuthUsersPath, text);
        tree.WriteCp932(sx::kMenuAuthLevelsPath, levels);
    }
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        // One step covers the whole page width of 630, so a page turn is done in a single move
        // instead of 315 moves of 2 pixels.
        form.SetScrollStep(630);
        // The start-up itself may have ended the application; the form is then not shown.
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    // A tag is the button's index times 100 plus its menu number, so 152 is button 1 with menu 52,
    // and the remainder by 100 gives the menu. The first match wins: for menu 0 that is the first
    // blank button. Null when no button has the menu.
    vcl::TBitBtn* ButtonOf(TMainForm& form, int menu)
    {
        for (vcl::TBitBtn* b : form.MenuButtons())
            if (b->Tag() % 100 == menu)
                return b;
        return nullptr;
    }
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(KantanButtonsTest, AFreeLayoutPlacesCaptionsTagsAndPictures)
{
    // After the head row each row holds place, menu, caption and picture name, with place 1 going
    // to button 0. Menu 77 is not in the menu list, yet its button still carries the number.
    tree.WriteCp932(sl::kAssignmentPath,
                    u"0,2,2,\r\n1,49,カウンター,sx41kcounter\r\n2,52,延滞,sx41ktien\r\n3,77,なし,x\r\n");
    // The fields are button, top, left and size. Button 0 has top 0, so its left of 300 is ignored
    // too and it stays at 102, 74.
    tree.WriteCp932(sl::kPositionPath, u"0,0,300,7\r\n1,40,300,5\r\n");
    Accounts({{5, u"librarian"}}, u"52,x,3\r\n");
    TMainForm& form = Start();
    const auto& buttons = form.MenuButtons();
    ASSERT_EQ(buttons.size(), 62u) << "2 rows of 31 columns";
    EXPECT_EQ(form.Lmenumode->Caption(), u"フリー配置メニュー");
    EXPECT_EQ(buttons[0]->Caption(), u"カウンター");
    EXPECT_EQ(buttons[0]->Tag(), 49);
    EXPECT_FALSE(buttons[0]->Glyph().Empty());
    EXPECT_EQ(buttons[1]->Tag(), 152);
    // The assignment names a picture for this button as well, but no such file was written.
    EXPECT_TRUE(buttons[1]->Glyph().Empty());
    EXPECT_EQ(buttons[2]->Tag(), 277);
    EXPECT_EQ(buttons[3]->Tag(), 300) << "an unassigned button carries menu 0";
    // Top 0 keeps the grid place; size 7 is the standard size; size 5 doubles.
    EXPECT_EQ(buttons[0]->Left(), 102);
    EXPECT_EQ(buttons[0]->Top(), 74);
    EXPECT_EQ(buttons[0]->Width(), 120);
    EXPECT_EQ(buttons[1]->Left(), 300);
    EXPECT_EQ(buttons[1]->Top(), 40);
    EXPECT_EQ(buttons[1]->Width(), 240);
    // Button 53 is shown while 54 and the last one, 61, exist hidden, so the size of the list does
    // not tell how many buttons can be seen.
    EXPECT_TRUE(buttons[53]->Visible());
    EXPECT_FALSE(buttons[54]->Visible());
    EXPECT_FALSE(buttons[61]->Visible());
}

TEST_F(KantanButtonsTest, PagesScrollByAWholePage)
{
    TMainForm& form = Start();
    EXPECT_EQ(form.Lmenumode->Caption(), u"よく使うメニュー優先");
    // The labels name the way the grid moves, not the page: moving right goes back a page, and on
    // page 1 there is nothing to go back to.
    ASSERT_TRUE(vt::Click(*form.LmoveRight));
    EXPECT_EQ(form.Page(), 1);
    EXPECT_EQ(form.PflameIner->Left(), 0);
    // Both left labels do the same, so the two clicks lead from page 1 to page 3. The inner panel
    // then stands at -(3 - 1) * 630 = -1260.
    ASSERT_TRUE(vt::Click(*form.LmoveLeft));
    ASSERT_TRUE(vt::Click(*form.LmoveLeft2));
    EXPECT_EQ(form.Page(), 3);
    EXPECT_EQ(form.PflameIner->Left(), -1260);
    EXPECT_EQ(form.Ppage->Caption(), u"3");
    ASSERT_TRUE(vt::Click(*form.LmoveRight2));
    EXPECT_EQ(form.Page(), 2);
    EXPECT_EQ(form.PflameIner->Left(), -630);
}

TEST_F(KantanButtonsTest, AClickCountsTheUseAndStartsTheMenuWaiting)
{
    // No account file is written here, so no login comes between the click and the start.
    TMainForm& form = Start();
    vcl::TBitBtn* counter = ButtonOf(form, 49);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Caption(), u"簡単カウンター");
    ASSERT_TRUE(vt::Click(*counter));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41kcounter.exe");
    EXPECT_EQ(launches[0].argument, u"49");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly);
    EXPECT_EQ(sl::ReadUsageCount(49), 1);
    EXPECT_TRUE(Logged(u",1,004,007,Shelvixメニューコール,49,"));

    // A blank button counts as menu 0 and logs the call error.
    vcl::TBitBtn* blank = ButtonOf(form, 0);
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(vt::Click(*blank));
    // Still the one launch from before: a blank button starts nothing, though its use is counted
    // below.
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(sl::ReadUsageCount(0), 1);
    EXPECT_TRUE(Logged(u",1,114,608,メニューコールエラー,-1,"));
}

TEST_F(KantanButtonsTest, TheLoginGuardsAMenuAndThreeFailuresClose)
{
    // The two accounts lie on either side of the level 3 that menu 52 asks for: 2 is refused, 5 is
    // let in.
    Accounts({{2, u"low"}, {5, u"high"}}, u"52,x,3\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(form.PflameIner->Enabled()) << "menu 1 needs no login";
    EXPECT_EQ(form.Lninsyou->Caption(), u"認証有効");
    vcl::TBitBtn* tien = ButtonOf(form, 52);
    ASSERT_NE(tien, nullptr);

    // One press of Enter: the field contents, the field it is pressed in, and what must hold
    // afterwards. The failures are the running total, not those of the single case.
    struct Case {
        const char16_t* user;
        const char16_t* password;
        bool fromUser;
        int failures;
        bool focusOnPassword;
    };
    // The order matters, because all cases run on one form and the count carries over: it stays 0
    // for five cases, then goes to 1 and 2. A third failure in this table would close the launcher
    // before the successful login below.
    const Case cases[] = {
        {u"", u"", true, 0, true},        // only the focus moves: no check
        {u"low", u"", true, 0, true},     // to the password
        {u"", u"pw", false, 0, false},    // from the password to the empty user name
        {u"", u"pw", true, 0, false},     // no user name: -1, no failure
        {u"high", u"", false, 0, true},   // no password: -2
        {u"low", u"pw", false, 1, false}, // level 2 of 3
        {u"high", u"bad", false, 2, false},
    };
    // The click only opens the panel; menu 52 stays pending until a login succeeds.
    ASSERT_TRUE(vt::Click(*tien));
    EXPECT_TRUE(form.Pninsyou->Visible());
    EXPECT_TRUE(launches.empty());
    for (const Case& c : cases) {
        form.Euser->SetText(c.user);
        form.Epass->SetText(c.password);
        ASSERT_TRUE(vt::PressEnter(c.fromUser ? *form.Euser : *form.Epass));
        EXPECT_EQ(form.LoginFailures(), c.failures) << plat::ToUtf8(c.user);
        EXPECT_EQ(form.ActiveControl(), c.focusOnPassword ? form.Epass : form.Euser) << plat::ToUtf8(c.user);
        EXPECT_TRUE(launches.empty());
    }
    form.Euser->SetText(u"high");
    form.Epass->SetText(u"pw");
    // Level 5 meets the 3 asked for, and the pending menu starts at once without another click on
    // its button.
    ASSERT_TRUE(vt::PressEnter(*form.Epass));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41ktien.exe");
    EXPECT_EQ(launches[0].argument, u"52");
    EXPECT_EQ(form.Euser->Text(), u"");
    EXPECT_EQ(form.Epass->Text(), u"");

    // Shown again at the activation after the guarded menu, the count reset:
    // the third failure from here closes the launcher.
    EXPECT_TRUE(form.Pninsyou->Visible());
    EXPECT_EQ(form.LoginFailures(), 0);
    // Had the two earlier failures still counted, the first round would already end the
    // application; it must end at the third and not before.
    for (int i = 1; i <= 3; ++i) {
        form.Euser->SetText(u"low");
        form.Epass->SetText(u"pw");
        ASSERT_TRUE(vt::PressEnter(*form.Epass));
        EXPECT_EQ(vcl::Application->Terminated(), i == 3) << i;
    }
    EXPECT_TRUE(Logged(u",1,113,008,終了,－,"));
}

TEST_F(KantanButtonsTest, AnAccountPastTheHundredthRowIsNotRead)
{
    // The pupils fill the first 100 rows, so the account that would be let in is row 101.
    std::vector<std::pair<int, const char16_t*>> users(100, {1, u"pupil"});
    users.push_back({5, u"high"});
    Accounts(users, u"52,x,3\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*ButtonOf(form, 52)));
    form.Euser->SetText(u"high");
    form.Epass->SetText(u"pw");
    ASSERT_TRUE(vt::PressEnter(*form.Epass));
    // Name, password and level are all right, yet the login fails, as for a user who does not
    // exist.
    EXPECT_EQ(form.LoginFailures(), 1);
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(form.Pninsyou->Visible());
}

TEST_F(KantanButtonsTest, MovingOverAButtonExplainsItsMenu)
{
    TMainForm& form = Start();
    vcl::TBitBtn* counter = ButtonOf(form, 49);
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(vt::MouseMove(*counter, {10, 10}));
    // The build line shows the last two fields of the menu's row, 1 and 81, the last one first;
    // the 80 after the program name does not appear.
    EXPECT_EQ(form.Lmenuexp->Caption(), u"簡単カウンター sx41kcounter.exe\nBld=1/81\n貸出と返却");
    // A free spot of the button area clears the text, so an explanation does not outlast its
    // button.
    ASSERT_TRUE(vt::MouseMove(*form.PflameIner, {600, 500}));
    EXPECT_EQ(form.Lmenuexp->Caption(), u"");
    ASSERT_TRUE(vt::MouseMove(*ButtonOf(form, 0), {1, 1}));
    EXPECT_EQ(form.Lmenuexp->Caption(), u" \nBld=/\n") << "a blank button explains nothing";
}

TEST_F(KantanButtonsTest, WithoutAnAccountFileNoPanelIsAsked)
{
    // Only the level file exists. A missing account file switches the login off, so menu 52 starts
    // although it asks for level 3; an account file that is there but unreadable keeps it shut, as
    // a later test shows.
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"52,x,3\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(Logged(u",1,112,607,ユーザー認証データリードエラー,-1,"));
    EXPECT_EQ(form.Lninsyou->Caption(), u"");
    ASSERT_TRUE(vt::Click(*ButtonOf(form, 52)));
    EXPECT_FALSE(form.Pninsyou->Visible());
    EXPECT_EQ(launches.size(), 1u);
}

TEST_F(KantanButtonsTest, AGuardedLauncherAsksAtActivationAndItsCancelCloses)
{
    // The level is set on menu 1, the launcher itself, so the panel asks at the activation, before
    // a button can be used.
    Accounts({{5, u"high"}}, u"1,x,2\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.Pninsyou->Visible());
    EXPECT_FALSE(form.PflameIner->Enabled());
    // No menu is open behind this login, so giving it up ends the launcher instead of returning to
    // the buttons.
    ASSERT_TRUE(vt::Click(*form.Lninclose));
    EXPECT_TRUE(vcl::Application->Terminated());
}

// A login file with a folder at its name: there, but not readable.
TEST_F(KantanButtonsTest, AnAccountFileThatCannotBeReadRefusesTheGuardedMenus)
{
    Accounts({{5, u"high"}}, u"52,x,3\r\n");
    // The folder can only be made once the file that Accounts wrote under the same name is gone.
    plat::DeleteFile(sx::kAuthUsersPath);
    ASSERT_EQ(plat::CreateDir(sx::kAuthUsersPath), 0);
    TMainForm& form = Start();
    // Not missing: the login stays on, and menu 1 (no level) opens the buttons.
    EXPECT_EQ(form.Lninsyou->Caption(), u"認証有効");
    ASSERT_TRUE(form.PflameIner->Enabled());
    // The start passes without a message; the unreadable file is reported only when a guarded menu
    // is clicked.
    EXPECT_TRUE(Texts().empty());
    ASSERT_TRUE(vt::Click(*ButtonOf(form, 52)));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(sx::kAuthUsersPath), UnicodeString::npos);
    EXPECT_FALSE(form.Pninsyou->Visible());
    EXPECT_TRUE(launches.empty());
    // A menu whose level is 0 is none of the login's business.
    ASSERT_TRUE(vt::Click(*ButtonOf(form, 49)));
    EXPECT_EQ(launches.size(), 1u);
    // Still the one message from menu 52: the start of menu 49 added none.
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(KantanButtonsTest, ALevelFileThatCannotBeReadKeepsEveryButtonShut)
{
    Accounts({{5, u"high"}}, u"52,x,3\r\n");
    // The account file stays readable here, so what shuts the buttons is the level file alone.
    plat::DeleteFile(sx::kMenuAuthLevelsPath);
    ASSERT_EQ(plat::CreateDir(sx::kMenuAuthLevelsPath), 0);
    TMainForm& form = Start();
    // No level is known, the launcher's own neither: what it guards stays shut, told once.
    EXPECT_EQ(form.Lninsyou->Caption(), u"認証有効");
    EXPECT_FALSE(form.PflameIner->Enabled());
    EXPECT_FALSE(form.Pninsyou->Visible());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(sx::kMenuAuthLevelsPath), UnicodeString::npos);
    // A second activation keeps the buttons shut but does not repeat the message.
    form.FormActivate(&form);
    EXPECT_FALSE(form.PflameIner->Enabled());
    EXPECT_EQ(Texts().size(), 1u);
    // The handler is called directly because the button area is disabled. It must refuse by
    // itself, even for menu 49, and it shows its message again.
    form.BBmenuClick(ButtonOf(form, 49));
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_TRUE(launches.empty());
}

} // namespace
