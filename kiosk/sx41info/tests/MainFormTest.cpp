/*
 * Runs the kiosk's main form against settings, index and account files written beforehand, then
 * checks what it shows, logs and enters in the register of running menus. Files and arguments come
 * first, because the form reads them while it is created or started; scripted answers and modal
 * handlers must also stand before the step that opens the box. Clicks, typed text and timer ticks
 * are then sent by hand, so nothing waits for real time. The tests run from start-up and its
 * refusals, through searching and the idle return, to the staff switch with its login.
 */
#include "InfoFormFixture.h"

#include "EnvDialog.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/LoginScramble.h"
#include "common/MenuLogin.h"
#include "common/ProgramStart.h"
#include "platform/Paths.h"
#include "kiosk/KeywordSearch.h"
#include "kiosk/PageTexts.h"

using namespace info_form_test;

namespace {

// Adds two lookups on a started form: a key of the on-screen keyboard and the lines of the hit
// list. Both read the live form, so Key() can only be used before the close, which empties
// ScreenKeys().
class MainFormTest : public InfoFormTest {
protected:
    // The on-screen key whose caption begins with `c`.
    vcl::TButton& Key(TMainForm& form, char16_t c)
    {
        // Compares just the first UTF-16 unit of the caption and takes the first match, so a
        // caption may be longer than the character asked for.
        for (vcl::TButton* key : form.ScreenKeys())
            if (key->Caption()[0] == c)
                return *key;
        // ADD_FAILURE marks the test failed but lets it run on, and a reference has to be
        // returned, so the first key stands in. Later failures in the same test may merely follow
        // from this one.
        ADD_FAILURE() << "no key " << static_cast<int>(c);
        return *form.ScreenKeys().front();
    }
    // The lines are returned by value, so a result already taken does not change when a later
    // search refills the list box.
    std::vector<UnicodeString> Hits(TMainForm& form) const { return form.LBdata->Items().Lines(); }
};

// With no settings files written, the start logs the three absent files and still runs on; only
// the refusals and read errors tested further down end it.
TEST_F(MainFormTest, NormalStartRegistersReadsItsFilesAndCloses)
{
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(form.Caption(), kKioskCaption);
    EXPECT_FALSE(form.BorderIcons().Contains(vcl::biSystemMenu));
    EXPECT_EQ(form.MenuNumber(), 43);
    // The register holds one line for the running menu, its number and its text, ended by CRLF.
    // The close has to take that line out again, which leaves the empty text checked below.
    EXPECT_EQ(Register(), u"43,インフォメーション\r\n");
    EXPECT_TRUE(Logged(u",43,102,002,メニュー起動,43/,"));
    EXPECT_TRUE(Logged(u",43,101,605,端末設定ファイル不在エラー,-1,"));
    EXPECT_TRUE(Logged(u",43,103,605,学校設定ファイル不在エラー,-1,"));
    EXPECT_TRUE(Logged(u",43,104,605,システム設定ファイル不在エラー,-2,"));
    // The start writes the page files itself when none are there. The kind is printed on failure,
    // since the loop would not otherwise tell which file is missing.
    for (int kind = 0; kind < sx::kiosk::kPageKinds; ++kind)
        EXPECT_TRUE(tree.Exists(sx::kiosk::PageKindOf(kind).path)) << kind;
    EXPECT_EQ(form.SGgamen->Cells(1, 26), u"あたらしいしい本");
    EXPECT_EQ(form.ScreenKeys().size(), 98u);
    EXPECT_FALSE(form.BBkasi->Visible());
    EXPECT_FALSE(form.BBsettei->Visible());
    EXPECT_FALSE(form.Pclose->Visible());
    EXPECT_TRUE(form.Pkeybtn->Visible());
    EXPECT_EQ(form.Lidhttp->Caption(), u"◆");
    EXPECT_EQ(form.Lhitnum->Caption(), u"0");
    EXPECT_FALSE(form.Timerbase->Enabled());

    // A double click on this label ends the kiosk. The form object must outlive its own close,
    // because the keys are still read through it on the next line.
    ASSERT_TRUE(vt::DblClick(*form.Lterm));
    EXPECT_TRUE(form.ScreenKeys().empty()) << "the keys are freed at close";
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",43,107,003,メニュー終了,ー,"));
}

// The second argument "j" turns menu 43 into menu 50: register and log carry 50, while the logged
// start arguments stay as they were passed, 43/j.
TEST_F(MainFormTest, JuniorModeLogsAndRegistersAsMenuFifty)
{
    SetArguments({"43", "j"});
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.MenuNumber(), 50);
    EXPECT_EQ(Register(), u"50,インフォメーション\r\n");
    EXPECT_TRUE(Logged(u",50,102,002,メニュー起動,43/j,"));
    EXPECT_TRUE(form.BBkasi->Visible());
    EXPECT_TRUE(form.BBkasi1->Visible());
    // Both labels show one day in two forms, 2026/4/10 with its weekday and 20260410. The expected
    // texts are constants, so the tests need a clock held at that day.
    EXPECT_EQ(form.Ltoday->Caption(), u"2026/4/10(金)");
    EXPECT_EQ(form.Lkasidate->Caption(), u"20260410");
    ASSERT_TRUE(vt::Click(*form.BBkasi));
    EXPECT_EQ(form.CurrentPage(), TMainForm::PageLending);
    EXPECT_TRUE(form.Pkasi->Visible());
}

// The build list has the same line as in the test of an accepted update, where it brings up the
// download question. Here that question must not come, and the read-only marker file must withhold
// both My Page and the lending start page, although the page file asks for them with 5,1 and 1,2.
TEST_F(MainFormTest, WebOffSkipsTheBuildCheckAndMyPageNeedsAWritableDrive)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,0,5\r\n7,1\r\n");
    tree.WriteCp932(sx::kMenuBuildListPath, u"043,sx41info,35,x\r\n");
    tree.WriteCp932(u"C:\\SX41LENV\\readonly.txt", u"1\r\n");
    tree.WriteCp932(sx::kiosk::PageKindOf(0).path, u"1,2\r\n5,1\r\n");
    SetArguments({"43", "9"});
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated()) << "no update question with web use off";
    // Comparing the whole list proves that the write-protect notice came exactly once and that no
    // other box was shown.
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{kMypageWriteProtected});
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇");
    EXPECT_FALSE(form.MypageOffered());
    EXPECT_FALSE(form.BBmypage->Visible());
    EXPECT_EQ(form.StartPage(), TMainForm::PageSearch) << "no lending start page on a write-protected drive";
    EXPECT_TRUE(form.BBkasi->Visible()) << "administrator mode offers lending";
    ASSERT_TRUE(vt::Hover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"Shelvix-WEB通信無効");
}

// The settings dialog opens modally while it is being created, so its handler has to be registered
// before Make<TEnvDialog>. The form is made with Make rather than Start to let the test place that
// handler between the two.
TEST_F(MainFormTest, AdministratorModeIsTheSettingsDialogAndItsCloseEndsTheKiosk)
{
    SetArguments({"43", "9"});
    TMainForm& form = Make<TMainForm>();
    Make<TSyousaiDialog>();
    // Starts as false and is set only inside the handler, so a dialog that never opens fails the
    // test as well.
    bool seenOverMinimised = false;
    script.OnModal(u"EnvDialog", [&](vcl::TForm& dialog) {
        seenOverMinimised = form.Visible() && form.WindowState() == vcl::wsMinimized;
        EXPECT_EQ(Register(), u"43,インフォメーション\r\n") << "the kiosk runs while the dialog is up";
        // Ends the modal dialog. By the time creation returns, the kiosk has terminated, left the
        // register and freed its keys.
        dialog.Close();
    });
    Make<TEnvDialog>();
    EXPECT_EQ(script.ModalForms(), std::vector<UnicodeString>{u"EnvDialog"}) << "opened at once at creation";
    EXPECT_TRUE(seenOverMinimised);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",43,107,003,メニュー終了,ー,"));
    EXPECT_TRUE(form.ScreenKeys().empty());
}

// The parameter is the mode argument. Only "9" opens the settings dialog at creation, so no mode,
// "j" and the unknown "x" must all leave it closed.
class NonAdministratorModeTest : public InfoFormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NonAdministratorModeTest, TheSettingsDialogWaitsForItsButton)
{
    const std::string mode = GetParam();
    // An empty parameter stands for a missing argument: the program then gets {"43"} alone and not
    // {"43", ""}.
    SetArguments(mode.empty() ? std::vector<std::string>{"43"} : std::vector<std::string>{"43", mode});
    TMainForm& form = Start();
    Make<TEnvDialog>();
    EXPECT_TRUE(script.ModalForms().empty());
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_NE(form.WindowState(), vcl::wsMinimized);
    EXPECT_TRUE(form.Active());
}

INSTANTIATE_TEST_SUITE_P(Modes, NonAdministratorModeTest, ::testing::Values("", "j", "x"));

// The parameter is the whole command line as a single argument; the empty one means no argument at
// all.
class RefusedStartTest : public InfoFormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedStartTest, EndsBeforeAnythingIsRegistered)
{
    const std::string argument = GetParam();
    SetArguments(argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    // Checks that the register file is absent, which says more than an empty register: the refusal
    // comes before the file is first created. The page files, written later in the start, are
    // absent too.
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_FALSE(tree.Exists(sx::kiosk::PageKindOf(0).path));
}

// "50 j" arrives as one argument with a blank inside, not as menu and mode, and is refused like a
// wrong number.
INSTANTIATE_TEST_SUITE_P(Arguments, RefusedStartTest, ::testing::Values("", "42", "x", "50 j"));

// A settings file that stands but cannot be read (a folder at its name) is
// told and ends the start: the kiosk runs on none of its defaults and leaves
// the register; the page texts of a later step are not made.
struct UnreadSettings {
    // Used twice: a folder is made under this name, and the message shown must contain it.
    const char16_t* path;
    const char* mode;
    // Part of the log that must be present. It begins with 43 or 50, since the mode is already
    // applied when the settings are read.
    const char16_t* logged;
};

class UnreadSettingsStartTest : public InfoFormTest, public ::testing::WithParamInterface<UnreadSettings> {};

TEST_P(UnreadSettingsStartTest, EndsTheStartWithItsErrorTold)
{
    const UnreadSettings& c = GetParam();
    // Zero means the folder was made. A folder under the file's name makes the path exist and yet
    // fail to read, which differs from the absent files that a normal start tolerates.
    ASSERT_EQ(plat::ForceDirectories(c.path), 0);
    // The mode is passed even when empty, so two of the rows run with an empty second argument and
    // still count as menu 43.
    SetArguments({"43", c.mode});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(c.path), UnicodeString::npos) << plat::ToUtf8(Texts()[0]);
    EXPECT_TRUE(Logged(c.logged)) << plat::ToUtf8(Log());
    EXPECT_EQ(Register(), u"");
    if (std::string(c.mode).empty()) {
        EXPECT_FALSE(tree.Exists(sx::kiosk::PageKindOf(0).path));
    }
}

// The error value tells the cases apart: an absent file logs -1 or -2 in the normal start, one
// that cannot be read logs -9. The rows also show that menu 50 reads wsysenv.txt where menu 43
// reads wsysenv41.txt.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadSettingsStartTest,
    ::testing::Values(UnreadSettings{u"\\SHELVXGYO\\SXI\\school41.txt", "", u",43,103,901,学校設定ファイル読込エラー,-9,"},
                      UnreadSettings{u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "", u",43,104,902,システム設定ファイル読込エラー,-9,"},
                      UnreadSettings{u"\\SHELVXGYO\\SXI\\wsysenv.txt", "j", u",50,104,902,システム設定ファイル読込エラー,-9,"},
                      UnreadSettings{u"\\SHELVXGYO\\SXI\\KASIENV41.txt", "j", u",50,106,903,貸出設定ファイル読込エラー,-9,"}));

TEST_F(MainFormTest, ASecondStartIsRefusedWithTheBox)
{
    // Another kiosk of this log-on holds the instance.
    int ready[2];
    // The pipe orders the two processes: the child writes its byte only after taking the instance,
    // and the parent blocks in read() until then. Without it the parent could start first and be
    // let in.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        plat::AcquireSingleInstance(u"sx41info");
        const char done = 1;
        (void)!write(ready[1], &done, 1);
        // The child has to stay alive, as the instance is held by a running process. Should a
        // signal handler return, _exit leaves without running the parent's inherited exit handlers
        // or the rest of the tests.
        pause();
        _exit(0);
    }
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);

    // An argv array ends with a null pointer that the count of 2 leaves out. The casts are needed
    // because argv is declared as char* and not const char*.
    std::vector<char*> argv{const_cast<char*>("sx41info"), const_cast<char*>("43"), nullptr};
    bool ran = false;
    // The body only notes that it ran. A refused start must return -1 without calling it; the 0 it
    // returns would show up as a different result.
    const int result = sx::RunProgramEntry(sx::kiosk::KioskIdentity(), 2, argv.data(), [&] {
        ran = true;
        return 0;
    });
    // The child is killed and reaped before the checks, so a failing expectation leaves neither a
    // waiting process nor a zombie behind.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"既に起動しています！\nタスクバーを確認して下さい。"});
}

TEST_F(MainFormTest, NewerBuildAcceptedEndsTheKioskOutOfTheRegister)
{
    tree.WriteCp932(sx::kMenuBuildListPath, u"043,sx41info,35,x\r\n");
    // The question comes up while the form is created, so the answer has to be queued before Make.
    script.Answer(vcl::IDYES, u"このメニューは最新版ではありません。\nWebからダウンロードしますか?");
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(Logged(u",43,105,215,メニューアップデート実行,sx41info.exe,"));
    EXPECT_TRUE(Logged(u",43,107,003,メニュー終了,ー,"));
    EXPECT_EQ(Register(), u"");
    EXPECT_FALSE(tree.Exists(sx::kiosk::PageKindOf(0).path)) << "the start-up ended there";
}

TEST_F(MainFormTest, OnScreenKeysBuildTheKeyAndTheThirdCharacterSearches)
{
    // The key アイウ is looked up under both the full-width and the half-width heading. Of the
    // entries, 5 (アイウエオ) and 7 (ｱｲｳ) match, while 6 (アイス) differs in its third character.
    PutIndex(u"アイ", {u"5,アイウエオ,1", u"6,アイス,1"});
    PutIndex(u"ｱｲ", {u"7,ｱｲｳ,1"});
    PutBook(5, u"あいうえお の ほん");
    TMainForm& form = Start();

    ASSERT_TRUE(vt::Click(Key(form, u'あ')));
    ASSERT_TRUE(vt::Click(Key(form, u'い')));
    EXPECT_EQ(form.Lkey0->Caption(), u"アイ");
    EXPECT_EQ(form.Ekey0->Text(), u"アイ");
    EXPECT_TRUE(Hits(form).empty());
    ASSERT_TRUE(vt::Click(Key(form, u'う')));
    // Numbers are padded to six digits and the blanks of the title become slashes. Book 7 was
    // never put into the master, so the fixed text for a missing title takes its place.
    EXPECT_EQ(Hits(form), (std::vector<UnicodeString>{u"000005/0500/あいうえお/の/ほん",
                                                      u"000007/0500/" + UnicodeString(sx::kiosk::kMissingTitle)}));
    EXPECT_EQ(form.Lhitnum->Caption(), u"2");
    EXPECT_EQ(MypageDialog->LBitiran->Count(), 2);

    // Back to two characters: the hits stay.
    ASSERT_TRUE(vt::Click(*form.Bdelback));
    EXPECT_EQ(form.Lkey0->Caption(), u"アイ");
    EXPECT_EQ(Hits(form).size(), 2u);

    // Sound marks and the keys that enter ASCII or nothing.
    ASSERT_TRUE(vt::Click(*form.Bdelall));
    EXPECT_TRUE(Hits(form).empty());
    EXPECT_EQ(form.Lhitnum->Caption(), u"0");
    // Traced: か with ゛ gives ガ, あ takes no mark and stays ア, は with ゜ gives パ, and the full-width
    // Ａ, ５ and － enter a, 5 and -. Nine presses therefore leave six characters.
    for (const char16_t c : {u'か', u'゛', u'あ', u'゛', u'は', u'゜', u'Ａ', u'５', u'－'})
        ASSERT_TRUE(vt::Click(Key(form, c)));
    EXPECT_EQ(form.Lkey0->Caption(), u"ガアパa5-");
    ASSERT_TRUE(vt::Click(*form.Bspace));
    EXPECT_EQ(form.Ekey0->Text(), u"ガアパa5-　");
    ASSERT_TRUE(vt::Click(*form.Bdelall));
    ASSERT_TRUE(vt::Click(Key(form, u'゛')));
    EXPECT_EQ(form.Lkey0->Caption(), u"");
}

TEST_F(MainFormTest, KeyboardFieldsSearchOnEnterAndNarrow)
{
    // The narrowing can be followed from these lists: ねこ gives 12, 34 and 56, いぬ leaves 12 and 56,
    // and とり leaves 56.
    PutIndex(u"ねこ", {u"12,ねこ,1", u"34,ねこ,1", u"56,ねこ,1"});
    PutIndex(u"いぬ", {u"56,いぬ,1", u"12,いぬ,1"});
    PutIndex(u"とり", {u"56,とり,1"});
    TMainForm& form = Start();

    ASSERT_TRUE(vt::Click(*form.Lkeyinput));
    EXPECT_FALSE(form.Pkeybtn->Visible());
    EXPECT_TRUE(form.Bimemode->Visible());
    EXPECT_EQ(form.Ekey1->ImeMode(), vcl::imHira);
    ASSERT_TRUE(vt::Click(*form.Bimemode));
    EXPECT_EQ(form.Ekey1->ImeMode(), vcl::imKata);
    ASSERT_TRUE(vt::Click(*form.Bimemode));
    EXPECT_EQ(form.Ekey1->ImeMode(), vcl::imHira);

    // "\r" is the Enter key. Typing adds to what the field holds, so the second call completes ねこ
    // rather than starting again.
    ASSERT_TRUE(vt::Type(*form.Ekey1, u"ね\r"));
    EXPECT_TRUE(Hits(form).empty()) << "one character runs no search";
    ASSERT_TRUE(vt::Type(*form.Ekey1, u"こ\r"));
    EXPECT_EQ(Hits(form).size(), 3u);
    EXPECT_EQ(form.Lhitnum->Caption(), u"3");
    // Every key in Ekey1 empties the list; the count stays.
    ASSERT_TRUE(vt::Type(*form.Ekey1, u"x"));
    EXPECT_TRUE(Hits(form).empty());
    EXPECT_EQ(form.Lhitnum->Caption(), u"3");
    vt::PressKey(*form.Ekey1, vcl::VK_BACK);
    // Sets the text directly, so the search that follows starts from a known key whatever the keys
    // before it left in the field.
    form.Ekey1->SetText(u"ねこ");
    ASSERT_TRUE(vt::PressEnter(*form.Ekey1));
    ASSERT_EQ(Hits(form).size(), 3u);

    ASSERT_TRUE(vt::Type(*form.Ekey2, u"いぬ\r"));
    const UnicodeString missing = sx::kiosk::kMissingTitle;
    // The hits come as 12, 56 although the いぬ index names 56 first.
    EXPECT_EQ(Hits(form), (std::vector<UnicodeString>{u"000012/0000/" + missing, u"000056/0000/" + missing}));
    ASSERT_TRUE(vt::Type(*form.Ekey3, u"とり\r"));
    EXPECT_EQ(Hits(form), std::vector<UnicodeString>{u"000056/0000/" + missing});
    EXPECT_EQ(form.Lhitnum->Caption(), u"1");

    ASSERT_TRUE(vt::Click(*form.Lkeyinagain));
    EXPECT_TRUE(Hits(form).empty());
    EXPECT_EQ(form.Ekey2->Text(), u"");
    // An on-screen key brings the key panel back with an empty key.
    form.Lkey0->SetCaption(u"old");
    // The caption "old" was planted as a leftover. The key must read ア and not oldア, so the switch
    // back to the key panel has to clear it before the press is entered.
    ASSERT_TRUE(vt::Click(*form.ScreenKeys()[0]));
    EXPECT_TRUE(form.Pkeybtn->Visible());
    EXPECT_EQ(form.Lkey0->Caption(), u"ア");
}

TEST_F(MainFormTest, IdleReturnToTheStartPageOnTheTickPastTheLimit)
{
    // Start page: new books; search page 60 s; new-books page without a timer.
    tree.WriteCp932(sx::kiosk::PageKindOf(0).path, u"1,1\r\n2,4\r\n3,0\r\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.CurrentPage(), TMainForm::PageNewBooks);
    EXPECT_TRUE(form.Pnew->Visible());
    EXPECT_FALSE(form.Timerbase->Enabled());

    ASSERT_TRUE(vt::Click(*form.BBkensaku1));
    EXPECT_EQ(form.CurrentPage(), TMainForm::PageSearch);
    EXPECT_FALSE(form.Pnew->Visible());
    ASSERT_TRUE(form.Timerbase->Enabled());
    ASSERT_TRUE(vt::Type(*form.Ekey1, u"ab")); // typing does not reset the idle count
    // The limit itself does not switch: after 60 ticks the search page still stands, and the 61st
    // returns to the start page and stops the timer.
    for (int tick = 1; tick <= 60; ++tick)
        ASSERT_TRUE(vt::FireTimer(*form.Timerbase));
    EXPECT_EQ(form.CurrentPage(), TMainForm::PageSearch);
    ASSERT_TRUE(vt::FireTimer(*form.Timerbase));
    EXPECT_EQ(form.CurrentPage(), TMainForm::PageNewBooks);
    EXPECT_TRUE(form.Pnew->Visible());
    EXPECT_FALSE(form.Timerbase->Enabled());
}

TEST_F(MainFormTest, IdleReturnToTheSearchPageClearsIt)
{
    // Search page is the start page; the new-books page times out after 10 s.
    tree.WriteCp932(sx::kiosk::PageKindOf(0).path, u"1,0\r\n2,0\r\n3,1\r\n");
    PutIndex(u"ねこ", {u"12,ねこ,1"});
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.Lkeyinput));
    ASSERT_TRUE(vt::Type(*form.Ekey1, u"ねこ\r"));
    ASSERT_EQ(form.Lhitnum->Caption(), u"1");
    ASSERT_TRUE(vt::Click(*form.BBnew));
    ASSERT_TRUE(form.Timerbase->Enabled());
    // The same rule with a limit of 10: the 11th tick returns.
    for (int tick = 1; tick <= 11; ++tick)
        ASSERT_TRUE(vt::FireTimer(*form.Timerbase));
    EXPECT_EQ(form.CurrentPage(), TMainForm::PageSearch);
    EXPECT_FALSE(form.Pnew->Visible());
    // The return resets the count as well, unlike typing in the first field, which empties the
    // list and leaves the count standing.
    EXPECT_EQ(form.Lhitnum->Caption(), u"0");
    EXPECT_TRUE(Hits(form).empty());
    EXPECT_EQ(form.Ekey1->Text(), u"");
}

// With no settings file the menu login is off, so the switch acts at once. It also changes a
// button on the details dialog, which must therefore exist before the double click.
TEST_F(MainFormTest, AdministratorSwitchTogglesTheStaffControls)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::DblClick(*form.LkanriCHAR));
    EXPECT_TRUE(form.BBsettei->Visible());
    EXPECT_TRUE(form.Pclose->Visible());
    EXPECT_TRUE(SyousaiDialog->Bhenkou->Visible());
    ASSERT_TRUE(vt::DblClick(*form.LkanriCHAR));
    EXPECT_FALSE(form.BBsettei->Visible());
    EXPECT_FALSE(SyousaiDialog->Bhenkou->Visible());
}

TEST_F(MainFormTest, WithTheMenuLoginOnTheSwitchAsksForAStaffAccount)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"1,1\r\n3,0,5\r\n");
    // An account line holds a number, the user name and the scrambled password; the login below
    // types the plain one.
    tree.WriteCp932(sx::kAuthUsersPath, u"1," + UnicodeString(u"sensei,") + sx::ScramblePassword(u"himitu") + u"\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(vt::DblClick(*form.LkanriCHAR));
    EXPECT_FALSE(form.BBsettei->Visible());
    ASSERT_TRUE(form.Pacount->Visible());

    ASSERT_TRUE(vt::Type(*form.Euser, u"sensei\r"));
    ASSERT_TRUE(vt::Type(*form.Epass, u"wrong\r"));
    EXPECT_FALSE(form.BBsettei->Visible());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"ユーザー名またはパスワードが違います！"});

    // Only the password is typed again, so a refused login has to keep the user name and empty the
    // password field. Otherwise the new text would be added to the wrong one.
    ASSERT_TRUE(vt::Type(*form.Epass, u"himitu\r"));
    EXPECT_TRUE(form.BBsettei->Visible());
    EXPECT_TRUE(form.Pclose->Visible());
    EXPECT_FALSE(form.Pacount->Visible());
    EXPECT_EQ(form.Epass->Text(), u"");
    // Switching off needs no login.
    ASSERT_TRUE(vt::DblClick(*form.LkanriCHAR));
    EXPECT_FALSE(form.BBsettei->Visible());

    // The account file there but not readable: refused, and said why.
    const std::filesystem::path accounts = plat::ResolvePath(sx::kAuthUsersPath);
    std::filesystem::remove(accounts);
    // A folder in place of the file makes the path exist but fail to read, which must not be
    // reported as a wrong password.
    std::filesystem::create_directory(accounts);
    ASSERT_TRUE(vt::DblClick(*form.LkanriCHAR));
    ASSERT_TRUE(form.Pacount->Visible());
    // Drops the message of the earlier refused login, so that the count of one below covers this
    // attempt alone.
    script.ClearMessages();
    ASSERT_TRUE(vt::Type(*form.Euser, u"sensei\r"));
    ASSERT_TRUE(vt::Type(*form.Epass, u"himitu\r"));
    EXPECT_FALSE(form.BBsettei->Visible());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(u"scrt.sxi"), UnicodeString::npos) << plat::ToUtf8(Texts()[0]);
    EXPECT_EQ(Texts()[0].find(u"パスワードが違います"), UnicodeString::npos);
}

} // namespace
