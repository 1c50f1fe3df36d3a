// Form tests of the launcher's menu bar: the starts of the suite's other
// programs, the downloads, the newer-build question at start, the version
// panel, the desktop icon and the items a pending login holds back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MainForm.h"
#include "common/BuildCheck.h"
#include "common/LoginScramble.h"
#include "common/MakerSite.h"
#include "common/MenuLists.h"
#include "common/MenuLogin.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "launcher/NewerBuild.h"
#include "launcher/OutsideStarts.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "platform/testing/EnvGuard.h"
#include "settings/DesktopShortcut.h"

namespace {

namespace vt = vcl::testing;
namespace sl = sx::launcher;
using plat::StartMode;

// The register while only the launcher is running: its menu number and name. An empty text means
// that it has taken itself out.
constexpr const char16_t* kRegistered = u"1,簡単起動メニュー\r\n";

// Fixture for the menu bar. The login is switched on, but no account files are written, so no
// login is due unless a test adds them.
class KantanMenuBarTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sl::LauncherIdentity(), {});
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n1,簡単起動メニュー,011111000,3\r\n");
        tree.WriteCp932(sx::kSchoolSettingsPath, u"1,7\r\n2,北小学校\r\n");
        // Key 7 at 0 allows the communication with the maker, which the question about a newer
        // build at start depends on.
        tree.WriteCp932(sx::kSystemSettingsPath, u"1,1\r\n2,0\r\n3,0\r\n7,0\r\n");
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n5,1\r\n");
        // 48 is the build of the running launcher, so by default there is nothing newer to offer.
        MenuList(48);
        tree.WriteCp932(sx::kMenuBuildListPath, u"043,sx41info,35,x\r\n");
    }
    void TearDown() override
    {
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }
    // Puts the same number into both build fields of the launcher's own line. MenuList(49) thus
    // makes the running build 48 look outdated; menu 49 in the second line only happens to have
    // the same number.
    void MenuList(int launcherBuild)
    {
        const UnicodeString build = plat::IntToStr(launcherBuild);
        tree.WriteCp932(sx::kMenuListPath, u"R4.1050,x\r\n,1,簡単起動メニュー,sx41kantan.exe," + build + u",起動," +
                                               build + u",1\r\n,49,簡単カウンター,sx41kcounter.exe,80,e,81,1\r\n");
    }
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }

    std::vector<plat::LaunchRecord> launches;
};

TEST_F(KantanMenuBarTest, EachItemStartsItsProgramWithItsArgumentAndMode)
{
    TMainForm& form = Start();
    ASSERT_EQ(Register(), kRegistered);
    // One row for each way to start a program. The items belong to the form, so the table is built
    // after Start.
    struct Case {
        vcl::TMenuItem* item; // the double-click on Lkanrikidou when null
        const char16_t* program;
        const char16_t* argument;
        StartMode mode;
        // Tells whether the start takes the launcher out of the register. This does not follow
        // from the mode: both NoWait and Overlay appear with true and with false.
        bool unregistered;
        const char16_t* logLine;
    };
    const Case cases[] = {
        {form.N13, u"sx41message.exe", u"13 f", StartMode::NoWait, true,
         u",1,117,207,外部メニューコール,sx41message.exe,"},
        {form.N14, u"sx41dialy.exe", u"12 0", StartMode::Wait, true, u",1,118,207,外部メニューコール,sx41dialy.exe,"},
        {form.N2, u"sx41category.exe", u"0", StartMode::Overlay, true,
         u",1,119,207,外部メニューコール,sx41category.exe,"},
        {form.N3, u"sx41menuindex.exe", u"5 ka", StartMode::Overlay, true,
         u",1,120,207,外部メニューコール,sx41menuindex.exe,"},
        {form.N4, u"sx41helpcenter.exe", u"4 ka", StartMode::Overlay, true,
         u",1,121,207,外部メニューコール,sx41helpcenter.exe,"},
        {form.N25, u"sx41notice.exe", u"66", StartMode::NoWait, false,
         u",1,129,207,Shelvixメニューコール,sx41notice.exe,"},
        {nullptr, u"sx41category.exe", u"100", StartMode::Overlay, false,
         u",1,124,207,外部メニューコール,sx41category.exe,"},
    };
    EXPECT_EQ(form.N13->Caption(), u"*メッセージ");
    EXPECT_EQ(form.N2->Caption(), u"*カテゴリーメニュー");
    for (const Case& c : cases) {
        const std::string label = plat::ToUtf8(c.program) + " " + plat::ToUtf8(c.argument);
        // An earlier round may have removed the line. Restoring it, and emptying launches, gives
        // each round the same beginning, so the single record can only come from this click.
        tree.WriteCp932(sx::RunningMenuRegisterPath(0), kRegistered);
        launches.clear();
        ASSERT_TRUE(c.item ? vt::ClickMenu(*c.item) : vt::DblClick(*form.Lkanrikidou)) << label;
        ASSERT_EQ(launches.size(), 1u) << label;
        EXPECT_EQ(launches[0].what, c.program) << label;
        EXPECT_EQ(launches[0].argument, c.argument) << label;
        EXPECT_EQ(launches[0].mode, c.mode) << label;
        // Every program is looked up in the launcher's own folder only, not along the search path.
        EXPECT_EQ(launches[0].lookup, plat::ProgramLookup::OwnFolderOnly) << label;
        EXPECT_EQ(Register(), c.unregistered ? u"" : kRegistered) << label;
        EXPECT_TRUE(Logged(c.logLine)) << label;
        // Handing over to another program does not end the launcher, not even in the overlay rows.
        EXPECT_FALSE(vcl::Application->Terminated()) << label;
    }
    EXPECT_EQ(form.WindowState(), vcl::wsNormal);
}

TEST_F(KantanMenuBarTest, AFailedHandOverKeepsTheLauncherRegistered)
{
    TMainForm& form = Start();
    // The recorder is set a second time, now with a result: starts are still recorded but report a
    // failure. It comes after Start, so only the click below is affected.
    plat::SetLaunchRecorder(&launches, plat::kStartFailed);
    ASSERT_TRUE(vt::ClickMenu(*form.N2));
    // The same item empties the register when its start succeeds. After a failure the launcher is
    // still the running menu, so its line must be there and its window in the normal state.
    EXPECT_EQ(Register(), kRegistered);
    EXPECT_EQ(form.WindowState(), vcl::wsNormal);
}

TEST_F(KantanMenuBarTest, ForceQuitEndsAtOnceLeavingTheRegisterLine)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N6));
    // The application ends without the steps of a normal close: the register line stays behind and
    // no end is logged. The next test shows the other way out.
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Register(), kRegistered);
    EXPECT_FALSE(Logged(u",113,008,"));
}

TEST_F(KantanMenuBarTest, TheEndItemClosesAsTheCloseButtonDoes)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",1,113,008,終了,－,"));
}

TEST_F(KantanMenuBarTest, TheBatchFixEndsWithoutARegisterLine)
{
    // The list is read before Start, so the comparison at the end covers the start-up as well as
    // the click.
    const std::string buildList = tree.Read(sx::kMenuBuildListPath);
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.WinV412));
    EXPECT_TRUE(vcl::Application->Terminated());
    // This end lies between the other two: the register line is removed, but the log has the
    // download and no normal end.
    EXPECT_EQ(Register(), u"");
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{sl::kBatchFixMessage});
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, sl::BatchFixAddress());
    EXPECT_TRUE(Logged(u",1,128,217,一括修正ファイルダウンロード実行,－,"));
    EXPECT_FALSE(Logged(u",113,008,"));
    EXPECT_EQ(tree.Read(sx::kMenuBuildListPath), buildList);
}

TEST_F(KantanMenuBarTest, ANewerBuildIsOfferedAtStartAndYesEndsUnregistered)
{
    MenuList(49);
    // The answer must be queued before Start, because the question comes up while the form is
    // being started.
    script.Answer(vcl::IDYES, sx::kNotNewestQuestion);
    Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    // The question comes before the registration. After Yes there is no register file at all, not
    // just an empty one, and no end is logged.
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    ASSERT_EQ(launches.size(), 1u);
    // The address is the maker's site followed by the folder for updates and the launcher's own
    // program name.
    EXPECT_EQ(launches[0].what, UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx41kantan.exe");
    EXPECT_TRUE(Logged(u",1,110,215,アップデート実行,sx41kantan.exe,"));
    EXPECT_FALSE(Logged(u",113,"));
}

TEST_F(KantanMenuBarTest, NoGoesOnAndTheItemDownloadsWithoutAskingAgain)
{
    MenuList(49);
    script.Answer(vcl::IDNO, sx::kNotNewestQuestion);
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    // After No the start goes on as usual, including the registration, so the download below has a
    // line to remove.
    EXPECT_EQ(Register(), kRegistered);
    // No further answer is queued for this click, since the newer build is already known from the
    // start.
    ASSERT_TRUE(vt::ClickMenu(*form.N9));
    EXPECT_TRUE(vcl::Application->Terminated()) << "the launcher closes after opening the page";
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",1,125,215,アップデート実行,sx41kantan.exe,"));
}

TEST_F(KantanMenuBarTest, TheNewestBuildOrNoMakerCommunicationAsksOnlyAtTheItem)
{
    // Two reasons for a silent start: the build is the newest, or it is not but the communication
    // is switched off.
    struct Case {
        int build;
        const char16_t* system;
    };
    const Case cases[] = {
        {48, u"1,1\r\n2,0\r\n3,0\r\n7,0\r\n"},
        {49, u"1,1\r\n2,0\r\n3,0\r\n7,1\r\n"}, // communication with the maker off
    };
    for (const Case& c : cases) {
        MenuList(c.build);
        tree.WriteCp932(sx::kSystemSettingsPath, c.system);
        // The script keeps its messages from one round to the next, so without this the second
        // round would find the first one's question.
        script.ClearMessages();
        TMainForm& form = Start();
        ASSERT_FALSE(vcl::Application->Terminated()) << c.build;
        EXPECT_TRUE(Texts().empty()) << c.build;
        // Queued only after the silent start has been checked. The wording is the one for the
        // newest build, also for build 49 in the second case, where the comparison is switched
        // off.
        script.Answer(vcl::IDNO, sx::kNewestQuestion);
        ASSERT_TRUE(vt::ClickMenu(*form.N9));
        EXPECT_FALSE(vcl::Application->Terminated());
        // No leaves everything as it was: nothing is started and the launcher stays open.
        EXPECT_TRUE(launches.empty());
    }
}

TEST_F(KantanMenuBarTest, ThePendingLoginHoldsBackWhatStartsOrWrites)
{
    tree.WriteCp932(sx::kAuthUsersPath, u"5,high," + sx::ScramblePassword(u"pw") + u"\r\n");
    // The launcher is menu 1 and now needs level 2, which makes a login due at its own start. The
    // account above has level 5 and passes.
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"1,x,2\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(form.Pninsyou->Visible());
    // The first list must wait for the login; the second stays usable, so that a user who cannot
    // log in can still leave the program or read the help.
    const std::vector<vcl::TMenuItem*> held = {form.Ntanmatu, form.Npreset, form.Noption, form.N25,
                                               form.N2,       form.N3,      form.N4,      form.N21};
    const std::vector<vcl::TMenuItem*> open = {form.N8, form.N6, form.Win1, form.N9, form.WinV412, form.N10};
    for (vcl::TMenuItem* item : held)
        EXPECT_FALSE(item->Enabled()) << plat::ToUtf8(item->Caption());
    for (vcl::TMenuItem* item : open)
        EXPECT_TRUE(item->Enabled()) << plat::ToUtf8(item->Caption());
    EXPECT_FALSE(form.N13->Reachable());
    EXPECT_FALSE(form.Lkanrikidou->Enabled());
    // The handler is called directly because a disabled label takes no double-click. The handler
    // must refuse by itself as well.
    form.Lkanrikidou->OnDblClick(form.Lkanrikidou);
    EXPECT_TRUE(launches.empty()) << "the hidden label starts nothing while the login is due";

    ASSERT_TRUE(vt::ClickMenu(*form.Win1)) << "the manual stays at hand";
    // What the manual opened is dropped here, so the last check sees only what the login itself
    // would start.
    launches.clear();
    form.Euser->SetText(u"high");
    form.Epass->SetText(u"pw");
    // Enter in the password field submits the login, and the items held back are enabled in the
    // same step.
    ASSERT_TRUE(vt::PressEnter(*form.Epass));
    for (vcl::TMenuItem* item : held)
        EXPECT_TRUE(item->Enabled()) << plat::ToUtf8(item->Caption());
    EXPECT_TRUE(form.N14->Reachable());
    EXPECT_TRUE(form.Lkanrikidou->Enabled());
    EXPECT_TRUE(launches.empty()) << "a pass at activation starts nothing";
}

TEST_F(KantanMenuBarTest, TheVersionPanelShowsTheBuildAndTheSystem)
{
    TMainForm& form = Start();
    EXPECT_FALSE(form.Pversion->Visible());
    ASSERT_TRUE(vt::ClickMenu(*form.N10));
    EXPECT_TRUE(form.Pversion->Visible());
    std::vector<UnicodeString> captions;
    // Only the labels on the panel are collected; for other controls the cast gives null. The
    // texts are then looked up in any order, so moving a label does not break the test.
    for (int i = 0; i < form.Pversion->ControlCount(); ++i)
        if (auto* label = dynamic_cast<vcl::TLabel*>(form.Pversion->Controls(i)))
            captions.push_back(label->Caption());
    for (const char16_t* text :
         {u"バージョン情報", u"メニュー名：", u"ShelvixV4.1簡単起動メニュー", u"実行ファイル名：", u"SX41kantan.exe",
          u"BLD番号：", u"Bld.048", u"リリース年月日：", u"2019.7.13", u"ＯＳバージョン："})
        EXPECT_NE(std::find(captions.begin(), captions.end(), UnicodeString(text)), captions.end())
            << plat::ToUtf8(text);
    EXPECT_EQ(form.Losversion2->Caption(), u"OSﾊﾞｰｼﾞｮﾝ：" + plat::OperatingSystemLabel());
    // There are two ways to close the panel: a click on it, and the menu item a second time, which
    // the next lines check by opening and closing it with the same item.
    ASSERT_TRUE(vt::Click(*form.Pversion));
    EXPECT_FALSE(form.Pversion->Visible());
    ASSERT_TRUE(vt::ClickMenu(*form.N10));
    ASSERT_TRUE(vt::ClickMenu(*form.N10));
    EXPECT_FALSE(form.Pversion->Visible());

    ASSERT_TRUE(vt::Click(*form.Lsupport));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, sx::kMakerSite);
}

TEST_F(KantanMenuBarTest, TheDesktopIconIsMadeOnce)
{
    // The home folder lies in the test's own tree, so the icon does not land on the real desktop.
    const std::filesystem::path home = tree.DataRoot() / "home";
    plat::testing::EnvGuard homeGuard("HOME", home.string());
    // Without a value the guard removes the variable. The user's own configuration then cannot
    // point to another desktop folder, and the entry is expected under home/Desktop.
    plat::testing::EnvGuard configGuard("XDG_CONFIG_HOME", std::nullopt);
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N21));
    const std::filesystem::path entry = home / "Desktop" / sx::DesktopFileName(sl::kShortcutName);
    EXPECT_TRUE(std::filesystem::exists(entry));
    // The second click finds the entry made by the first and only reports it.
    ASSERT_TRUE(vt::ClickMenu(*form.N21));
    // The extra parentheses are needed because the macro would take the comma inside the braces as
    // the start of another argument.
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{sl::kShortcutMade, sl::kShortcutExists}));
}

} // namespace
