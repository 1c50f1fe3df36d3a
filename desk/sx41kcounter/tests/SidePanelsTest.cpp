// The side panels and menu commands of the desk window, driven as the
// operator does: the new user served at once, the name search, the program
// starts behind the login, the settings panels, the day history, the
// calendar, the window state, the backup and the panels' drag.
#include <filesystem>

#include "CounterFormFixture.h"
#include "SidePanels.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/MenuLogin.h"
#include "common/LoginScramble.h"
#include "common/WindowPlacement.h"
#include "lending/ClassDisplayMode.h"
#include "desk/NameSearch.h"
#include "platform/Process.h"

namespace counter_form_test {
using namespace sx::lending;

namespace {

// Each test starts a desk window on its own, works it through the vt helpers, and then compares
// captions, focus, the files in the test tree and the recorded program starts. A start is recorded
// here, so a test can check the program name, argument and mode.
class SidePanelsTest : public CounterFormTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the recorder is in place only
        // while the base environment exists.
        CounterFormTest::SetUp();
        plat::SetLaunchRecorder(&launches);
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture's own vector, so it is cleared before the
        // fixture, and the vector with it, is destroyed.
        plat::SetLaunchRecorder(nullptr);
        CounterFormTest::TearDown();
    }

    // EXPECT_NE stands here because the ASSERT macros return without a value and so cannot be used
    // in a function that returns a reference.
    TCounterSidePanels& Panels(TMainForm& form)
    {
        TCounterSidePanels* panels = SidePanelsOf(form);
        EXPECT_NE(panels, nullptr);
        return *panels;
    }

    // Starts in the order they were made. Tests compare the size before and after a step, so a
    // start that has to wait shows as an unchanged count.
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(SidePanelsTest, NewUserIsRegisteredAndServedWithTheWrittenGradeAndClass)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, u"1123260099"));
    ASSERT_TRUE(form.Pusertouroku->Visible());
    EXPECT_EQ(p.Lmkusermode->Caption(), u"新規登録");
    EXPECT_EQ(p.Luseridtouroku->Caption(), u"1123260099");
    EXPECT_TRUE(p.Pseito->Visible());
    EXPECT_FALSE(p.Pgaibu->Visible());
    // While the panel is open the pages behind it are disabled, so no book can be scanned until
    // the user is either registered or cancelled.
    EXPECT_FALSE(form.PCcounter->Enabled());

    // The Enter at the end of each entry moves the focus on, from grade to class, seat and name,
    // and at last to the button that stores the record.
    ASSERT_TRUE(vt::Type(*p.Enen, u"2\r"));
    EXPECT_TRUE(p.Ekumi->Focused());
    vt::Type(*p.Ekumi, u"3\r");
    vt::Type(*p.Eseki, u"15\r");
    EXPECT_TRUE(p.Ename->Focused());
    vt::Type(*p.Ename, u"山田 花子\r");
    EXPECT_TRUE(p.Buseradd->Focused());
    ASSERT_TRUE(vt::Click(*p.Buseradd));

    EXPECT_FALSE(form.Pusertouroku->Visible());
    EXPECT_TRUE(form.PCcounter->Enabled());
    // The name was typed with a half-width space and comes back with a full-width one, in the
    // caption and in the stored file alike.
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"2年3組15席・山田　花子");
    EXPECT_TRUE(form.Ekasisiryoubar->Focused());
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\S26\\1123260099"),
              u"0,1\r\n1,1123260099\r\n2,0\r\n3,1\r\n4,2\r\n5,3\r\n6,15\r\n7,山田　花子\r\n"
              u"11,0\r\n12,0\r\n13,0,0,0,0,0\r\n14,0,0,0,0,0,0,0,0,0,0,0\r\n");

    // The user card is not scanned again: registering already made this user the current one. The
    // loan's history line carries the typed grade and class, 2 and 3, after the user number.
    ASSERT_TRUE(Scan(*form.Ekasisiryoubar, BookCode(1)));
    EXPECT_EQ(HistoryA(), u"1,000001,20260410,9,1123260099,2,3,7\r\n");
    EXPECT_EQ(BookRecord(1).userNumber, 1123260099u);
}

TEST_F(SidePanelsTest, NotUpdatedUserIsPrefilledAndKeepsTheLinesThePanelDoesNotWrite)
{
    const UnicodeString path = u"\\SHELVXGYO\\KASIDASI\\S26\\" + Pupil(0);
    tree.WriteCp932(path, u"0,2\r\n1," + Pupil(0) +
                              u"\r\n2,0\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田　太郎／ヤマダ\r\n"
                              u"11,1,1\r\n81,taro,x\r\n");
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, Pupil(0)));
    ASSERT_TRUE(form.Pusertouroku->Visible());
    EXPECT_EQ(p.Lmkusermode->Caption(), u"学年更新");
    EXPECT_EQ(p.Ename->Text(), u"山田　太郎／ヤマダ");
    EXPECT_EQ(p.Enen->Text(), u"1");
    p.Enen->SetText(u"2");
    ASSERT_TRUE(vt::Click(*p.Buseradd));
    EXPECT_EQ(tree.ReadCp932(path), u"0,1\r\n1," + Pupil(0) +
                                        u"\r\n2,0\r\n3,1\r\n4,2\r\n5,1\r\n6,1\r\n"
                                        u"7,山田　太郎／ヤマダ\r\n11,1,1\r\n81,taro,x\r\n");
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"2年1組1席・山田　太郎");
}

TEST_F(SidePanelsTest, CancelledNewUserWritesNothingAndLendsNothing)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    Scan(*form.Ekasiuserbar, u"1123260099");
    ASSERT_TRUE(vt::Click(*p.Busercan));
    EXPECT_FALSE(form.Pusertouroku->Visible());
    EXPECT_TRUE(form.PCcounter->Enabled());
    EXPECT_EQ(form.Ekasiuserbar->Text(), u"");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\S26\\1123260099"));
    // The cancel also ended the user's turn, so this scan finds nobody to lend to and the book
    // record keeps user number 0.
    Scan(*form.Ekasisiryoubar, BookCode(1));
    EXPECT_EQ(BookRecord(1).userNumber, 0u);
}

TEST_F(SidePanelsTest, NameSearchPutsTheChosenUserIntoTheUserField)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    // Without an index there is nothing to search, so F6 shows a message and the panel stays shut.
    // The same key opens it once the index file exists.
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F6));
    EXPECT_FALSE(form.Puskensaku->Visible());
    EXPECT_TRUE(script.Shown(sx::desk::kNoNameIndexMessage));

    std::filesystem::create_directories(tree.DataRoot() / "WUSERIDX" / "127");
    // The second row matches the name too, but holds a relative path where a user number belongs.
    // It must not be listed, hence the count of one below.
    tree.WriteCp932(sx::desk::NameIndexPath(u"山田"), Pupil(0) + u",山田太郎,1\r\n..\\x,山田,1\r\n");
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F6));
    ASSERT_TRUE(form.Puskensaku->Visible());
    EXPECT_TRUE(p.Eusname->Focused());
    ASSERT_TRUE(vt::Type(*p.Eusname, u"山田\r"));
    ASSERT_EQ(p.LBkensakudata->Count(), 1);
    // The line shows more than the index row holds: the reading of the name, the kind of user, the
    // class and the seat come from elsewhere than the index.
    EXPECT_EQ(p.LBkensakudata->Items()[0], Pupil(0) + u",山田　太郎／ヤマダ,生徒,1年1組1席,");

    // Choosing a line just fills the user field and closes the panel. The Enter that follows
    // serves the user, as it would after a scan.
    ASSERT_TRUE(vt::Choose(*p.LBkensakudata, 0));
    EXPECT_FALSE(form.Puskensaku->Visible());
    EXPECT_EQ(form.Ekasiuserbar->Text(), Pupil(0));
    ASSERT_TRUE(vt::PressEnter(*form.Ekasiuserbar));
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"1年1組1席：山田　太郎");
}

TEST_F(SidePanelsTest, ProgramStartsAndTheLoginPanel)
{
    // The password is stored scrambled, so the test writes it through the same function. The 52 in
    // the levels file is the tag the login panel holds once N17 is clicked.
    tree.WriteCp932(sx::kAuthUsersPath, u"5,librarian," + sx::ScramblePassword(u"s3cret") + u"\r\n");
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"52,簡単貸出状況,3\r\n");
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);

    ASSERT_TRUE(vt::ClickMenu(*form.N33));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41skensaku.exe");
    EXPECT_EQ(launches[0].argument, u"23 kc");
    EXPECT_TRUE(Logged(u",132,207,Shelvixメニューコール,sx41skensaku.exe"));

    ASSERT_TRUE(vt::ClickMenu(*form.N17));
    // The start is held back: the count stays at one and the panel's tag remembers which menu
    // entry is waiting for the login.
    EXPECT_EQ(launches.size(), 1u);
    ASSERT_TRUE(form.Pacount->Visible());
    EXPECT_EQ(form.Login().Panel().tag, 52);
    EXPECT_TRUE(p.Euser->Focused());
    EXPECT_EQ(p.Epass->PasswordChar(), u'*');

    vt::Type(*p.Euser, u"librarian\r");
    EXPECT_TRUE(p.Epass->Focused());
    vt::Type(*p.Epass, u"wrong\r");
    // A failed login is logged with its error and keeps both the panel and the waiting entry, so
    // the right password alone, without the user name typed again, starts the program below.
    EXPECT_TRUE(Logged(u",136,809,メニュー認証,失敗：err=-3"));
    EXPECT_TRUE(form.Pacount->Visible());
    EXPECT_EQ(launches.size(), 1u);

    vt::Type(*p.Epass, u"s3cret\r");
    EXPECT_TRUE(Logged(u",135,224,メニュー認証,成功"));
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[1].what, u"sx41ktien.exe");
    EXPECT_EQ(launches[1].argument, u"52 0 ");
    EXPECT_EQ(launches[1].mode, plat::StartMode::Wait);
    EXPECT_FALSE(form.Pacount->Visible());
    // The desk waits for this program to end, and its window must not be left minimised
    // afterwards. The user name is emptied so that the next login starts blank.
    EXPECT_FALSE(vcl::Application->Minimized());
    EXPECT_EQ(p.Euser->Text(), u"");

    // A cancel leaves nothing waiting.
    vt::ClickMenu(*form.N17);
    vt::Type(*p.Euser, u"x");
    ASSERT_TRUE(vt::Click(*p.Lninclose));
    EXPECT_FALSE(form.Pacount->Visible());
    EXPECT_EQ(form.Login().Panel().tag, 0);
    EXPECT_EQ(p.Euser->Text(), u"");
    EXPECT_EQ(launches.size(), 2u);
}

TEST_F(SidePanelsTest, LendingSettingsPanelAndTheRunTimeRegistrationSwitch)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    ASSERT_TRUE(vt::ClickMenu(*form.N13));
    ASSERT_TRUE(form.Pkasienv->Visible());
    // The file is read before the switch is used and compared after both clicks, which shows that
    // the switch changes the running program and leaves the stored rules alone.
    const std::string rules = tree.Read(sx::kLendingRulesPath);
    // The starting state is read, not assumed, so the expected captions hold either way. If
    // registration is on, the first click shows NO and the second OK again.
    const bool on = sx::LendingRulesEnv().autoRegistration != 0;
    ASSERT_TRUE(vt::Click(*p.LopacCH));
    EXPECT_EQ(p.Lopac->Caption(), on ? u"登録しない" : u"登録する（NDLを検索）");
    EXPECT_EQ(form.LopacOK->Caption(), on ? u"OPAC自動登録=NO" : u"OPAC自動登録=OK");
    vt::Click(*p.LopacCH);
    EXPECT_EQ(form.LopacOK->Caption(), on ? u"OPAC自動登録=OK" : u"OPAC自動登録=NO");
    EXPECT_EQ(tree.Read(sx::kLendingRulesPath), rules);

    // A display box put back at once.
    const bool shown = p.CBswitches[0]->Checked();
    vt::Click(*p.CBswitches[0]);
    EXPECT_EQ(p.CBswitches[0]->Checked(), shown);

    ASSERT_TRUE(vt::Click(*p.Bcallkasienv));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41kasienv.exe");
    EXPECT_EQ(launches[0].argument, u"58 co");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    vt::Click(*p.LclosePkasienv);
    EXPECT_FALSE(form.Pkasienv->Visible());
}

TEST_F(SidePanelsTest, ForcedItemNumberOptionIsStoredInLine8)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    ASSERT_TRUE(form.Pbarcodeformat->Visible());
    // The store button is enabled only when there is a choice to store, and goes back to disabled
    // after a successful store.
    EXPECT_FALSE(p.Bbkforceok->Enabled());
    // Ticking one variant also ticks the main box and leaves the other variant clear. The running
    // rule becomes 9 at once, before anything is written to the file.
    ASSERT_TRUE(vt::Click(*p.CBbkawsnum3));
    EXPECT_TRUE(p.CBbkawsnum->Checked());
    EXPECT_FALSE(p.CBbkawsnum2->Checked());
    EXPECT_EQ(sx::SystemEnv().trailingDigitsRule, 9);
    ASSERT_TRUE(vt::Click(*p.Bbkforceok));
    EXPECT_FALSE(p.Bbkforceok->Enabled());
    EXPECT_TRUE(script.Shown(u"システム設定データを更新しました。"));
    const UnicodeString settings = tree.ReadCp932(sx::kSystemSettingsPath);
    // The line breaks on both sides make this match a whole line, so neither 18,9 nor 8,90 would
    // pass.
    EXPECT_NE(settings.find(u"\r\n8,9\r\n"), UnicodeString::npos) << plat::ToUtf8(settings);

    vt::Click(*p.LclosePbar);
    EXPECT_FALSE(form.Pbarcodeformat->Visible());
    EXPECT_TRUE(form.Ekasiuserbar->Focused());
}

TEST_F(SidePanelsTest, StoreRefusedByAForeignLockCanBeTriedAgain)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    const std::string before = tree.Read(sx::kSystemSettingsPath);
    // These locking settings make the store respect the lock file written below and give up after
    // a short wait.
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    tree.WriteCp932(sx::LockFilePath(u"wsysenv"), u"5\r\n"); // another terminal's
    vt::ClickMenu(*form.N8);
    ASSERT_TRUE(vt::Click(*p.CBbkawsnum2));
    ASSERT_TRUE(vt::Click(*p.Bbkforceok));
    EXPECT_TRUE(script.Shown(sx::desk::kSystemSettingsLockedMessage));
    // A refused store must leave the file as it was, byte for byte. The button stays enabled,
    // unlike after a success, so the operator can press it again once the lock is gone.
    EXPECT_EQ(tree.Read(sx::kSystemSettingsPath), before);
    EXPECT_TRUE(p.Bbkforceok->Enabled());
    // The option holds for this run all the same.
    EXPECT_EQ(sx::SystemEnv().trailingDigitsRule, 5);
}

TEST_F(SidePanelsTest, DayHistoryListsTodaysLoans)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(1));
    ASSERT_TRUE(vt::ClickMenu(*form.N23));
    ASSERT_TRUE(form.Prireki->Visible());
    // The panel opens on the current day with its list already filled, so the loan just made is
    // there without a date being entered.
    EXPECT_EQ(p.Erirekidate->Text(), u"20260410");
    ASSERT_EQ(p.LBkasirireki->Count(), 1);
    EXPECT_EQ(p.Lrirekinum->Caption(), u"1 件の履歴があります。");
    ASSERT_TRUE(vt::Choose(*p.LBkasirireki, 0));
    EXPECT_EQ(p.LrirekiMODE->Caption(), u"貸出");
    EXPECT_EQ(p.LrirekiZNUM->Caption(), u"000001");

    // This button empties the list for another date. The day typed next exists in the calendar and
    // is refused even so.
    ASSERT_TRUE(vt::Click(*p.Brirekiagain));
    EXPECT_EQ(p.LBkasirireki->Count(), 0);
    vt::Type(*p.Erirekidate, u"20170331\r");
    EXPECT_TRUE(script.Shown(u"不正な日付です！"));
    // The same menu entry opens and closes the panel.
    vt::ClickMenu(*form.N23);
    EXPECT_FALSE(form.Prireki->Visible());
}

TEST_F(SidePanelsTest, CalendarDayBecomesTheDueDateOfTheNextLoan)
{
    TMainForm& form = Start();
    TCounterSidePanels& p = Panels(form);
    EXPECT_EQ(form.Pcal->Height(), sx::desk::kCalendarCollapsed);
    ASSERT_TRUE(vt::Click(*p.Lcal));
    EXPECT_EQ(form.Pcal->Height(), sx::desk::kCalendarExpanded);
    EXPECT_EQ(p.Lcaldate->Caption(), u"2026年4月");
    EXPECT_EQ(p.SGentyouCal2->Cells(6, 1), u"5 "); // a closed Sunday

    Scan(*form.Ekasiuserbar, Pupil(0));
    // Columns run from Monday to Sunday and the 1st is a Wednesday, so row 1 ends with Sunday the
    // 5th. Row 2 then starts on the 6th, row 3 on the 13th and row 4 on the 20th.
    ASSERT_TRUE(vt::ClickCell(*p.SGentyouCal2, 0, 4)); // Monday the 20th
    EXPECT_EQ(form.Lhday->Caption(), u"20");
    EXPECT_EQ(form.Lhweek->Caption(), u"月");
    EXPECT_EQ(form.Pcal->Height(), sx::desk::kCalendarCollapsed);
    Scan(*form.Ekasisiryoubar, BookCode(2));
    EXPECT_EQ(BookRecord(2).dueDate, 20260420);

    vt::Click(*p.Lcal);
    // The answer is queued before the click because the question is asked within it. A day before
    // today needs a yes; with no, the 20th stays and the calendar remains open for another choice.
    script.Answer(vcl::mrNo);
    vt::ClickCell(*p.SGentyouCal2, 3, 2); // Thursday the 9th, yesterday
    EXPECT_EQ(form.Lhday->Caption(), u"20");
    EXPECT_EQ(form.Pcal->Height(), sx::desk::kCalendarExpanded);
}

TEST_F(SidePanelsTest, FloatingPanelIsDraggedByItsBackground)
{
    TMainForm& form = Start();
    vt::ClickMenu(*form.N13);
    const int left = form.Pkasienv->Left(), top = form.Pkasienv->Top();
    // The panel moves by the last point less the first: 340 - 300 = 40 across and 470 - 440 = 30
    // down. The stop in between must not be counted twice.
    ASSERT_TRUE(vt::Drag(*form.Pkasienv, {300, 440}, {{320, 450}, {340, 470}}));
    EXPECT_EQ(form.Pkasienv->Left(), left + 40);
    EXPECT_EQ(form.Pkasienv->Top(), top + 30);
    EXPECT_FALSE(Panels(form).drag.Dragging());
}

TEST_F(SidePanelsTest, WindowStateKeptThenBackToTheOriginal)
{
    TMainForm& form = Start();
    const UnicodeString file = sx::PlacementFilePath(u"sxz_counter_1");
    EXPECT_FALSE(form.N27->Checked());
    // Nothing stored yet: still back to the default and saving off.
    ASSERT_TRUE(vt::ClickMenu(*form.N26));
    EXPECT_FALSE(form.N27->Checked());
    // The width is taken after the return to the default, so it is the default width that the last
    // check compares with.
    const int width = form.Width();

    // The window is made narrower before its state is kept. Without this change the return to the
    // original width would prove nothing.
    form.SetBounds(form.Left() + 10, form.Top(), width - 100, form.Height());
    ASSERT_TRUE(vt::ClickMenu(*form.N27));
    EXPECT_TRUE(form.N27->Checked());
    EXPECT_TRUE(tree.Exists(file));
    ASSERT_TRUE(vt::ClickMenu(*form.N26));
    EXPECT_FALSE(tree.Exists(file));
    EXPECT_FALSE(form.N27->Checked());
    EXPECT_EQ(form.Width(), width);
}

TEST_F(SidePanelsTest, BackupIntoTheChosenFolderOrNothingOnCancel)
{
    TMainForm& form = Start();
    // The dialog opens inside the menu click, so its result has to be queued first. A cancel must
    // leave neither a log entry nor a folder.
    script.QueueFileCancel();
    ASSERT_TRUE(vt::ClickMenu(*form.detanobakkuappu1));
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(Logged(u",118,216,"));
    EXPECT_FALSE(std::filesystem::exists(tree.DriveC() / "Save"));

    script.ClearMessages();
    // The name holds a space, an ampersand, quotes and a dollar sign, which a command shell would
    // interpret. The backup has to reach this folder exactly as named, and the empty launch list
    // shows that no program was started for it.
    const std::filesystem::path folder = tree.DriveC() / "Save & \"x\" $(y)";
    std::filesystem::create_directories(folder);
    // The chosen file serves to point out its folder: the backup goes into a dated subfolder
    // beside it.
    script.QueueFile(plat::FromUtf8((folder / "SX41BackUp.csv").string()));
    ASSERT_TRUE(vt::ClickMenu(*form.detanobakkuappu1));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "SHELVXGBK_20260410" / "SXI"));
    EXPECT_TRUE(Logged(u",118,216,V4.1データイメージバックアップ実行,完了"));
    EXPECT_TRUE(script.Shown(u"完了しました･"));
    EXPECT_TRUE(launches.empty());
}

TEST_F(SidePanelsTest, ClassDisplayModeIsMarkedAndSaved)
{
    TMainForm& form = Start();
    EXPECT_TRUE(form.N36->Checked());
    // The three display modes exclude each other, so marking one clears the rest. The choice works
    // at once but reaches the file only through N40, so no file exists until then.
    ASSERT_TRUE(vt::ClickMenu(*form.N37));
    EXPECT_TRUE(form.N37->Checked());
    EXPECT_FALSE(form.N36->Checked());
    EXPECT_FALSE(form.N38->Checked());
    EXPECT_EQ(sx::lending::ClassDisplayModeEnv(), sx::lending::kClassNameOnly);
    EXPECT_FALSE(tree.Exists(sx::lending::kClassDisplayModePath));
    ASSERT_TRUE(vt::ClickMenu(*form.N40));
    EXPECT_EQ(tree.Read(sx::lending::kClassDisplayModePath), "1\r\n");
    EXPECT_TRUE(script.Shown(u"設定を保存しました。"));
}

} // namespace
} // namespace counter_form_test
