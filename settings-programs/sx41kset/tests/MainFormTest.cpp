// The settings hub's window through the test driver: its buttons and what
// they start, the hover texts, the menu login and the old-list import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "common/LoginScramble.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "settings/MasterLists.h"
#include "settings-programs/sx41kset/OldListImport.h"
#include "vcl/Vcl.h"

namespace {

namespace vt = vcl::testing;

// Runs the hub on a test file tree. Program starts are recorded in launches, so a test can check
// the name, argument and mode of a start.
class KsetFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the tree written to below belongs to it.
        ProgramFormTest::SetUp();
        StartAs(sx::KsetIdentity(), {"17"});
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n17,環境設定,11111111,3\r\n"));
        // The line "1,1" is the system half of login mode. LoginOn() supplies the terminal half,
        // so a test that does not call it runs without a login.
        tree.Write(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "1,1,\r\n3,0,5,\r\n7,1,\r\n9,1,\r\n");
        plat::SetLaunchRecorder(&launches);
    }
    void TearDown() override
    {
        ProgramFormTest::TearDown();
        // The recorder points into this fixture and must be detached before the fixture is
        // destroyed.
        plat::SetLaunchRecorder(nullptr);
    }
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        // A start that was refused has ended the application, and its form is not shown.
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    vcl::TButton& Button(TMainForm& form, UnicodeStringView name)
    {
        for (vcl::TButton* b : form.buttons)
            if (b->Name() == name)
                return *b;
        // ADD_FAILURE does not leave the function, and a reference has to be returned, so the
        // first button stands in after the failure is noted.
        ADD_FAILURE() << "no button";
        return *form.buttons.front();
    }
    // Accounts as the account program writes them.
    void Accounts(const std::vector<std::tuple<int, const char16_t*, const char16_t*>>& rows)
    {
        UnicodeString text;
        // One row is "level,user,scrambled password". The tests pass the plain password and type
        // the same one later.
        for (const auto& [level, user, password] : rows)
            text += plat::IntToStr(level) + u"," + user + u"," + sx::ScramblePassword(password) + u"\r\n";
        tree.Write(sx::kAuthUsersPath, plat::Utf16ToCp932(text));
    }
    void Levels(UnicodeStringView lines) { tree.Write(sx::kMenuAuthLevelsPath, plat::Utf16ToCp932(lines)); }
    // Call it before Start(): the terminal settings are read when the form is created.
    void LoginOn() { tree.Write(u"C:\\SX41LENV\\wtanmatu.txt", "1,2\r\n5,1\r\n"); }

    std::vector<plat::LaunchRecord> launches;
};

TEST_F(KsetFormTest, ARefusedArgumentEndsAtOnce)
{
    // Replaces the argument "17" from SetUp with none.
    SetArguments({});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    // An empty log and a missing register show that the refusal came before the common start-up.
    EXPECT_EQ(Log(), u"");
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
}

TEST_F(KsetFormTest, EachButtonStartsItsProgramAndWaits)
{
    TMainForm& form = Start();
    EXPECT_TRUE(Logged(u",17,103,002,メニュー起動,17,"));
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(sx::RunningMenuRegisterPath(0))), u"17,環境設定\r\n");
    // The argument is the menu number and the list kind. Eight buttons share sx41kobetuenv.exe and
    // menu 18 and differ in the kind alone, such as "18 3" for Bhimoku and "18 5" for Btana. The
    // place is the number expected in the log line and is not unique: 109 occurs three times.
    struct Case {
        const char16_t* button;
        const char16_t* program;
        const char16_t* argument;
        const char16_t* place;
    } cases[] = {
        {u"Bschool", u"sx41school.exe", u"14 0", u"105"},      {u"Bsystem", u"sx41system.exe", u"15 0", u"106"},
        {u"Btanmatu", u"sx41tanmatu.exe", u"16 0", u"107"},    {u"Bninsyou", u"sx41ninsyou.exe", u"59 0", u"108"},
        {u"BcounterEnv", u"sx41kasienv.exe", u"58 0", u"109"}, {u"Bsiryou", u"sx41kobetuenv.exe", u"18 8", u"110"},
        {u"Bmise", u"sx41kobetuenv.exe", u"18 1", u"111"},     {u"Bhimoku", u"sx41kobetuenv.exe", u"18 3", u"112"},
        {u"Bukeire", u"sx41kobetuenv.exe", u"18 2", u"113"},   {u"Btana", u"sx41kobetuenv.exe", u"18 5", u"114"},
        {u"Bbetu", u"sx41kobetuenv.exe", u"18 4", u"115"},     {u"Bkyouka", u"sx41kobetuenv.exe", u"18 6", u"116"},
        {u"Bclass", u"sx41kobetuenv.exe", u"18 7", u"117"},    {u"BinfoEnv", u"sx41info.exe", u"43 9", u"109"},
        {u"BkantanEnv", u"sx41kkset.exe", u"53 0", u"109"},
    };
    // A button added to the hub fails here until it has a row in the table.
    ASSERT_EQ(form.buttons.size(), std::size(cases));
    for (const Case& c : cases) {
        // Emptied per button, so that the count of one below proves a single start for this click.
        launches.clear();
        ASSERT_TRUE(vt::Click(Button(form, c.button)));
        ASSERT_EQ(launches.size(), 1u) << plat::ToUtf8(c.button);
        EXPECT_EQ(launches[0].what, c.program);
        EXPECT_EQ(launches[0].argument, c.argument);
        EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
        EXPECT_TRUE(Logged(UnicodeString(u",17,") + c.place + u",201,Shelvixメニューコール," + c.program + u","))
            << plat::ToUtf8(c.button);
        EXPECT_TRUE(form.Visible());
    }
    // A user's close goes through FormCloseQuery, whose work shows in the end line of the log and
    // the emptied register.
    vt::CloseByUser(form);
    EXPECT_TRUE(Logged(u",17,118,002,メニュー終了,－"));
    EXPECT_EQ(tree.Read(sx::RunningMenuRegisterPath(0)), "");
}

TEST_F(KsetFormTest, AFailedStartIsLogged)
{
    TMainForm& form = Start();
    // The recorder now reports -1 for a start. The log line keeps the button's place 105 but has
    // 608 in place of 201, and the -1 follows the program name.
    plat::SetLaunchRecorder(&launches, -1);
    ASSERT_TRUE(vt::Click(Button(form, u"Bschool")));
    EXPECT_TRUE(Logged(u",17,105,608,Shelvixメニューコール,sx41school.exe/-1,")) << plat::ToUtf8(Log());
    EXPECT_TRUE(form.Visible());
}

TEST_F(KsetFormTest, HoverTextsAndTheWebMark)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Hover(Button(form, u"Bsystem")));
    EXPECT_EQ(form.Lexp->Caption(),
              u"Shelvixの基本動作を設定します。\nメニュー認証、排他制御や使用するバーコードの形式などを設定します。");
    // A free spot on the panel: the lowest button row ends at y = 360, so 400 lies below it.
    ASSERT_TRUE(vt::MouseMove(*form.Pbase, {640, 400}));
    EXPECT_EQ(form.Lexp->Caption(), u"");
    ASSERT_TRUE(vt::Hover(Button(form, u"Bmise")));
    EXPECT_FALSE(form.Lexp->Caption().empty()) << "the bookshops have their text too";

    EXPECT_EQ(form.Lidhttp->Caption(), u"◇") << "web use off";
    ASSERT_TRUE(vt::MouseMove(*form.Lidhttp, {2, 2}));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"Shelvix-WEB通信無効");
    ASSERT_TRUE(vt::Unhover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"");
}

TEST_F(KsetFormTest, TheLoginAsksForGuardedMenusOnly)
{
    LoginOn();
    // The menus 18, 14 and 15 need the levels 2, 0 and 3. Menus 58 and 43 have no row, which like
    // level 0 means no login.
    Levels(u"18,sx41kobetuenv,2\r\n14,sx41school,0\r\n15,sx41system,3\r\n");
    // The name kato stands twice with one password, at level 1 and at level 5, for the check of
    // double rows further down.
    Accounts({{2, u"sato", u"pw2"}, {3, u"ito", u"pw3"}, {1, u"kato", u"same"}, {5, u"kato", u"same"}});
    TMainForm& form = Start();

    ASSERT_TRUE(vt::Click(Button(form, u"Bschool")));
    EXPECT_EQ(launches.size(), 1u) << "level 0: no login";
    EXPECT_FALSE(form.Pninsyou->Visible());
    ASSERT_TRUE(vt::Click(Button(form, u"BcounterEnv")));
    EXPECT_EQ(launches.size(), 2u) << "no level for 58: no login";
    ASSERT_TRUE(vt::Click(Button(form, u"BinfoEnv")));
    EXPECT_EQ(launches.size(), 3u);

    launches.clear();
    ASSERT_TRUE(vt::Click(Button(form, u"Bsystem")));
    ASSERT_TRUE(form.Pninsyou->Visible());
    EXPECT_TRUE(launches.empty());
    ASSERT_TRUE(vt::Type(*form.Euser, u"sato\r"));
    EXPECT_TRUE(form.Epass->Focused()) << "Enter with the password empty moves the focus";
    ASSERT_TRUE(vt::Type(*form.Epass, u"pw2\r"));
    EXPECT_TRUE(launches.empty()) << "level 2 is below 3";
    EXPECT_TRUE(form.Pninsyou->Visible());
    EXPECT_EQ(form.Euser->Text(), u"sato");
    EXPECT_EQ(form.Epass->Text(), u"") << "a refused password is not kept";
    EXPECT_TRUE(form.Epass->Focused());
    // The focus is already in the password field after the refusal, so the name is set directly
    // and Enter comes from the password.
    form.Euser->SetText(u"ito");
    ASSERT_TRUE(vt::Type(*form.Epass, u"pw3\r"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41system.exe");
    EXPECT_EQ(launches[0].argument, u"15 0");
    EXPECT_FALSE(form.Pninsyou->Visible());
    // A start after a login is logged with place 120, whichever button was used; without a login
    // this button would give 106.
    EXPECT_TRUE(Logged(u",17,120,201,Shelvixメニューコール,sx41system.exe 15 0,"));
    EXPECT_FALSE(Logged(u"pw3")) << "no password is logged";

    // Two rows of one name: the second has the level.
    launches.clear();
    // Menu 18 needs level 2. The first kato row has 1 and the second 5, so a search ending at the
    // first match would refuse.
    ASSERT_TRUE(vt::Click(Button(form, u"Bhimoku")));
    ASSERT_TRUE(vt::Type(*form.Euser, u"kato"));
    // Enter is pressed once, with both fields filled, so the check runs at once and no focus
    // change comes between.
    ASSERT_TRUE(vt::Type(*form.Epass, u"same\r"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argument, u"18 3");
    EXPECT_TRUE(Logged(u",17,120,201,Shelvixメニューコール,sx41kobetuenv.exe 18 3,"));

    // An account removed is refused after the next activation.
    Accounts({{2, u"sato", u"pw2"}});
    // Hiding and showing activates the form, which rereads the accounts. Without it the hub would
    // still hold the rows read earlier and let kato in.
    form.Hide();
    form.Show();
    launches.clear();
    ASSERT_TRUE(vt::Click(Button(form, u"Bhimoku")));
    ASSERT_TRUE(vt::Type(*form.Euser, u"kato"));
    ASSERT_TRUE(vt::Type(*form.Epass, u"same\r"));
    EXPECT_TRUE(launches.empty());
    ASSERT_TRUE(vt::Click(*form.Lninclose));
    EXPECT_FALSE(form.Pninsyou->Visible());
}

TEST_F(KsetFormTest, LoginModeFollowsTheTerminalAndTheSystemSettings)
{
    // The three menus clicked below have a level of at least 1, so whether a login appears depends
    // on login mode alone.
    Levels(u"14,sx41school,1\r\n58,sx41kasienv,2\r\n53,sx41kkset,1\r\n");
    Accounts({{5, u"a", u"b"}});
    struct Case {
        const char* terminal;
        const char* system; // nullptr: no system settings file
        bool asks;
    } cases[] = {
        {"1,0\r\n5,1\r\n", "1,1,\r\n7,1,\r\n9,1,\r\n", true},
        {"1,0\r\n5,1\r\n", "1,0,\r\n7,1,\r\n9,1,\r\n", false},
        {"1,0\r\n5,1\r\n", nullptr, true},
        {"1,0\r\n5,0\r\n", "1,1,\r\n7,1,\r\n9,1,\r\n", false},
        {"1,0\r\n", "1,1,\r\n7,1,\r\n9,1,\r\n", false},
    };
    for (const Case& c : cases) {
        tree.Write(u"C:\\SX41LENV\\wtanmatu.txt", c.terminal);
        if (c.system)
            tree.Write(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", c.system);
        else
            plat::DeleteFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt");
        // A new form per case, because the settings are read at creation; a form kept from the
        // case before would still use the old ones.
        TMainForm& form = Make<TMainForm>();
        vt::Show(form);
        for (const char16_t* name : {u"Bschool", u"BcounterEnv", u"BkantanEnv"}) {
            launches.clear();
            ASSERT_TRUE(vt::Click(Button(form, name)));
            // A click either starts the program or opens the login, so an empty launch list must
            // coincide with a login being asked.
            EXPECT_EQ(launches.empty(), c.asks) << c.terminal << (c.system ? c.system : "none");
            EXPECT_EQ(form.Pninsyou->Visible(), c.asks);
            // Cancels the request, so the next button starts with the panel hidden and its state
            // can be checked afresh.
            if (form.Pninsyou->Visible())
                vt::Click(*form.Lninclose);
        }
        form.Hide();
    }
}

TEST_F(KsetFormTest, TheOldClassListIsImportedAfterAYes)
{
    const UnicodeString old = u"C:\\SX41TMP\\Kumi.sxi";
    // The first line is a heading, which the import skips. The six blanks behind a name are cut at
    // the first run of three, and the line end goes with them, leaving "1組" and "2組".
    tree.Write(old, plat::Utf16ToCp932(u"見出し\r\n1組      \r\n2組      \r\n"));
    const UnicodeString target = sx::MasterListTable()[sx::ListKumi].path;
    // Content unlike the import, so that the test can tell an untouched list from a replaced one.
    tree.Write(target, "1,A\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N3));
    ASSERT_TRUE(form.Pv32inport->Visible());
    EXPECT_FALSE(form.Bsavesxi->Enabled());

    // The file the open dialog will return; it is queued before the click because the click opens
    // the dialog.
    script.QueueFile(old);
    ASSERT_TRUE(vt::Click(*form.importButtons[sx::OldClasses]));
    EXPECT_EQ(form.LBsxidata->Items().Lines(), (std::vector<UnicodeString>{u"1,1組,", u"2,2組,"}));
    ASSERT_TRUE(form.Bsavesxi->Enabled());
    // Also checks the wording of the question.
    script.Answer(vcl::IDNO, u"実行すると現在の環境データは上書きされます。\nインポートしますか?");
    ASSERT_TRUE(vt::Click(*form.Bsavesxi));
    EXPECT_EQ(tree.Read(target), "1,A\r\n") << "No leaves the list";
    EXPECT_EQ(form.LBsxidata->Items().Count(), 0);
    EXPECT_FALSE(form.Bsavesxi->Enabled());

    // The No has cleared the preview too, so the file must be chosen a second time before saving
    // is possible.
    script.QueueFile(old);
    ASSERT_TRUE(vt::Click(*form.importButtons[sx::OldClasses]));
    script.Answer(vcl::IDYES);
    ASSERT_TRUE(vt::Click(*form.Bsavesxi));
    // The old line "1,A" is gone: the import replaces the list and does not add to it.
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(target)), u"1,1組,\r\n2,2組,\r\n");
    EXPECT_EQ(Texts().back(), UnicodeString(target) + u" に保存しました。");
}

} // namespace
