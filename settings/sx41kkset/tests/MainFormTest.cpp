/*
 * Drives the settings window as a user would and checks what reaches the screen, the settings
 * files, the log and the running menu register. Creating the form runs the start-up, which either
 * ends the application or leaves a window to show. Edits set a changed mark, which the save
 * button, a page change and the close consult; saving, answering No and activating the window
 * again clear it. Answers to boxes are scripted before the action that opens them, because the box
 * is handled inside that action. Program launches are recorded in the tests that expect them.
 */
#include "KksetFormFixture.h"

#include "BKDialog.h"
#include "TourokuDialog.h"
#include "common/WindowPlacement.h"
#include "settings/ReadOnlyMarker.h"
#include "settings/tests/UnreadableFiles.h"

using namespace kkset_form_test;

namespace {

const std::vector<UnicodeString> kSaved{u"更新しました。"};

// Returns a marker line when the register is missing or cannot be loaded. An empty result
// therefore means that the file is there and has no entries, which is what the tests expect after
// the program has ended.
std::vector<UnicodeString> RegisterLines(const plat::testing::TempTree& tree, int terminal)
{
    plat::TStringList lines;
    if (!tree.Exists(sx::RunningMenuRegisterPath(terminal)) ||
        lines.LoadFromFile(sx::RunningMenuRegisterPath(terminal)) != 0)
        return {u"<no register>"};
    return lines.Lines();
}

class MainFormTest : public KksetFormTest {};

TEST_F(MainFormTest, FirstStartOnAFreshTree)
{
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"システム設定ファイルを初期化しました。"}) << "the one start-up box";
    EXPECT_EQ(form.Caption(), kKksetCaption);
    EXPECT_EQ(form.PCkkankyou->ActivePageIndex(), TMainForm::PageSystem);
    EXPECT_EQ(form.Lsyspath->Caption(), plat::GetCurrentDir());
    EXPECT_EQ(form.Llelnum->Caption(), u"R4.1000") << "no menu list";
    EXPECT_EQ(System(), Bytes(DefaultSystemLines()));

    // The controls are filled from the default lines written just before: 3,0,5, gives the 5 in
    // CBmatizikan, 4,0,10 gives the total of 10 in Lbktotal, and 8,6, gives the choice that starts
    // with 6 in CBbar56.
    TSystemPage& p = form.systemPage;
    EXPECT_TRUE(p.CBmenuninsyou->Checked());
    EXPECT_EQ(p.CBzyuuhuku->Text(), u"すべて許可");
    EXPECT_EQ(p.CBhaita->Text(), u"単端末運用");
    EXPECT_EQ(p.CBmatizikan->Text(), u"5");
    EXPECT_EQ(p.CBzousyobar->Text(), u"0,標準10桁");
    EXPECT_EQ(p.Lbktotal->Caption(), u"10");
    EXPECT_EQ(p.CBuserbar->Text(), u"0,標準10桁");
    EXPECT_EQ(p.Lustotal->Caption(), u"10");
    EXPECT_EQ(p.CBsyozou->Text(), u"３,可能な全てのデータ");
    EXPECT_FALSE(p.CBsyozou->Enabled());
    EXPECT_EQ(p.CBwebcomm->Text(), u"通信しない");
    EXPECT_FALSE(p.Btest->Enabled());
    EXPECT_EQ(p.CBbar56->Text(), u"6,末尾6桁を資料番号とする");
    EXPECT_EQ(p.CBautomenu->Text(), u"確認しない");
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇") << "web communication is off";
    EXPECT_EQ(p.CBrefman->Text(), u"0,WEB");
    EXPECT_EQ(form.WEB1->Caption(), u"このメニューのマニュアルを参照");
    EXPECT_EQ(form.ChangedMark(), 0);

    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\SXI\\school41.txt")) << "created silently";
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{u"53,簡単環境設定"});
    EXPECT_TRUE(Logged(u",53,001,069,システム設定ファイルを初期化,－"));
    EXPECT_TRUE(Logged(u",53,102,002,メニュー起動,53,"));
    EXPECT_TRUE(form.N8->Checked()) << "no window file: オリジナルに戻す";
    EXPECT_FALSE(form.N9->Checked());

    ASSERT_TRUE(vt::Click(*form.BBclose));
    // The close empties the register but leaves the file itself in place.
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{});
    EXPECT_TRUE(Logged(u",53,106,003,メニュー終了,－"));
    EXPECT_FALSE(tree.Exists(sx::PlacementFilePath(sx::kKksetPlacementFile))) << "no window file unless kept";
}

class RefusedStartTest : public KksetFormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedStartTest, EndsBeforeAnythingIsWritten)
{
    const std::string argument = GetParam();
    // An empty parameter stands for a start with no argument at all, not for an argument that is
    // an empty string.
    SetArguments(argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    // The number is checked ahead of the first file access, so a refused start leaves no settings
    // file, no register entry and no log line.
    EXPECT_FALSE(tree.Exists(sx::kSystemSettingsPath));
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\wtanmatu.txt"));
    EXPECT_EQ(Log(), u"");
}

// None of these is the program's own number 53: another number, a word, no argument, and a number
// with a leading zero.
INSTANTIATE_TEST_SUITE_P(WrongMenuNumbers, RefusedStartTest, ::testing::Values("17", "abc", "", "049"));

TEST_F(MainFormTest, AModeWordIsIgnored)
{
    SetArguments({"53", "0"});
    Start();
    EXPECT_FALSE(vcl::Application->Terminated());
}

TEST_F(MainFormTest, MissingSchoolFileEndsTheStart)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root creates files in a folder without write rights";
    // A folder that takes no new file keeps the reader from creating it.
    const std::filesystem::path sxi = tree.DataRoot() / "SHELVXGYO" / "SXI";
    ASSERT_EQ(::chmod(sxi.c_str(), 0555), 0);
    // The rights are given back directly after the constructor, ahead of the checks, so a failed
    // assertion cannot leave the folder closed to writing.
    Make<TMainForm>();
    ::chmod(sxi.c_str(), 0755);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"学校設定ファイルが見つかりません。"});
    EXPECT_TRUE(Logged(u",53,103,605,学校設定データ不在エラー,-1"));
    // The register file exists and is empty, so a start that is broken off here leaves no entry
    // that would show the menu as running.
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{});
    EXPECT_FALSE(tree.Exists(sx::kSystemSettingsPath)) << "nothing after the school step is read";
}

// A settings file the start cannot read: the platform's file error, not the
// missing file's message, and the program ends as when the file cannot be
// had, with the file as it was.
class UnreadableAtStartTest : public KksetFormTest, public ::testing::WithParamInterface<settings_test::Unreadable> {};

TEST_P(UnreadableAtStartTest, TheSchoolFileEndsTheStart)
{
    ASSERT_TRUE(settings_test::MakeUnreadable(u"\\SHELVXGYO\\SXI\\school41.txt", GetParam()));
    // The state is taken before the start and compared afterwards, since a file that cannot be
    // read could still be replaced or recreated by the program.
    const std::string before = settings_test::Snapshot(u"\\SHELVXGYO\\SXI\\school41.txt");
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    ASSERT_EQ(Texts().size(), 1u);
    // Only the beginning is compared; the reason that follows the line break may differ between
    // the kinds of unreadable file.
    EXPECT_TRUE(plat::StartsWith(Texts()[0], u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"))
        << plat::ToUtf8(Texts()[0]);
    EXPECT_TRUE(Logged(u",53,103,605,学校設定データ不在エラー,-2"));
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{});
    EXPECT_EQ(settings_test::Snapshot(u"\\SHELVXGYO\\SXI\\school41.txt"), before);
    EXPECT_FALSE(tree.Exists(sx::kSystemSettingsPath)) << "nothing after the school step is read";
}

TEST_P(UnreadableAtStartTest, TheSystemFileEndsTheStartAndIsNeverSavedOver)
{
    // An unreadable file must not be taken for a missing one. A missing system file is replaced by
    // the defaults with log event 069, which here would wipe out the settings in place; the single
    // box, the absent 069 line and the equal snapshots together rule that out.
    ASSERT_TRUE(settings_test::MakeUnreadable(sx::kSystemSettingsPath, GetParam(), Bytes(DefaultSystemLines())));
    const std::string before = settings_test::Snapshot(sx::kSystemSettingsPath);
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    ASSERT_EQ(Texts().size(), 1u) << "neither the defaults' notice nor the missing file's message";
    EXPECT_TRUE(plat::StartsWith(Texts()[0], u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n"))
        << plat::ToUtf8(Texts()[0]);
    EXPECT_TRUE(Logged(u",53,104,605,システム設定ファイル不在エラー,-2"));
    EXPECT_FALSE(Logged(u"069"));
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{});
    EXPECT_EQ(settings_test::Snapshot(sx::kSystemSettingsPath), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableAtStartTest, ::testing::ValuesIn(settings_test::UnreadableKinds()),
                         [](const auto& info) {
                             std::string name = settings_test::NameOf(info.param);
                             // Test names in GoogleTest may hold letters, digits and underscores,
                             // so the spaces in the names of the kinds have to go.
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(MainFormTest, AnUnreadableTerminalFileLeavesTheOtherPageUnsaved)
{
    WriteSystem(DefaultSystemLines());
    ASSERT_TRUE(settings_test::MakeUnreadable(sx::kTerminalSettingsPath, settings_test::Unreadable::Fifo));
    // Unlike the school and system files, the terminal file is not needed for the start: the
    // failure is shown and logged, and the window opens with terminal number 0.
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated()) << "a terminal file that cannot be had only is logged";
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(plat::StartsWith(Texts()[0], u"ファイル \"C:\\SX41LENV\\wtanmatu.txt\" を開けません。\n"));
    EXPECT_TRUE(Logged(u",53,101,605,端末設定ファイル不在エラー,-2"));
    EXPECT_EQ(form.State().terminalNumber, 0) << "the locks' owner is the register's terminal 0";
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{u"53,簡単環境設定"});

    script.ClearMessages();
    ASSERT_TRUE(vt::SelectTab(*form.PCkkankyou, *form.TSother));
    // A change is needed first, because the save button does nothing while the mark is clear.
    ASSERT_TRUE(vt::Click(*form.otherPage.CBtoutch));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    const std::vector<UnicodeString> texts = Texts();
    // The save meets the unreadable file again, so the file error comes first and the failed
    // update second.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(plat::StartsWith(texts[0], u"ファイル \"C:\\SX41LENV\\wtanmatu.txt\" を開けません。\n"));
    EXPECT_TRUE(plat::StartsWith(texts[1], u"更新できませんでした！ errno="));
    // The snapshot still reads fifo, so the save did not put an ordinary file in its place.
    EXPECT_EQ(settings_test::Snapshot(sx::kTerminalSettingsPath), "fifo");
}

TEST_F(MainFormTest, ReleaseVersionComesFromTheMenuList)
{
    // The label takes the first field of the list; the text after the comma is left out.
    tree.WriteCp932(sx::kMenuListPath, u"R4.1050,ほか\r\n");
    TMainForm& form = StartQuietly();
    EXPECT_EQ(form.Llelnum->Caption(), u"R4.1050");
}

TEST_F(MainFormTest, SaveButtonWithoutChangeDoesNothing)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    // The changed mark is clear, so the click writes nothing and does not even show the box for a
    // finished save.
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(System(), Bytes(DefaultSystemLines()));
    vt::CloseByUser(form);
    EXPECT_TRUE(Texts().empty()) << "nothing changed: the close asks nothing";
}

TEST_F(MainFormTest, FailedSaveIsReportedAndLogged)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    ASSERT_TRUE(vt::Choose(*form.systemPage.CBzyuuhuku, 1));
    // The first write from here on fails with error number 28, and the same number must turn up in
    // the box and in the log.
    plat::InjectWriteFault(1, 28);
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"更新できませんでした！ errno=28"});
    EXPECT_TRUE(Logged(u",53,107,639,設定ファイル保存エラー,28"));
    EXPECT_EQ(System(), Bytes(DefaultSystemLines()));
    // A failed save clears the mark as well. The new choice further down sets it again, which is
    // what lets the second save go ahead.
    EXPECT_EQ(form.ChangedMark(), 0);
    EXPECT_EQ(form.systemPage.CBzyuuhuku->ItemIndex(), 1) << "the edited value stands";

    // The fault is lifted before the second attempt, so that this save can succeed.
    plat::ClearFaults();
    ASSERT_TRUE(vt::Choose(*form.systemPage.CBzyuuhuku, 2));
    script.ClearMessages();
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), kSaved) << "a later change saves again";
}

// Starts from a complete school file and the default system file, so a saved edit shows up as a
// single changed line and the start has no defaults to announce.
class PageChangePromptTest : public KksetFormTest {
protected:
    void SetUp() override
    {
        KksetFormTest::SetUp();
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,9\r\n2,北小学校\r\n3,6\r\n4,3\r\n5,35\r\n");
        WriteSystem(DefaultSystemLines());
    }
    // The user leaves the school page for the per-collection page after a change.
    TMainForm& ChangeSchoolNameAndLeave(int answer)
    {
        TMainForm& form = StartQuietly();
        vt::SelectTab(*form.PCkkankyou, *form.TSschool);
        EXPECT_TRUE(Texts().empty()) << "nothing changed yet";
        // The old name is emptied first, so that the typed text replaces it instead of being added
        // to it. Typing is also what sets the mark.
        form.schoolPage.Eschoolname->SetText(u"");
        vt::Type(*form.schoolPage.Eschoolname, u"南小学校");
        EXPECT_EQ(form.ChangedMark(), 1);
        // The prompt opens while the tab is being changed, so its answer must be ready before that
        // call.
        script.Answer(answer, kSavePromptText);
        vt::SelectTab(*form.PCkkankyou, *form.TSkobetu);
        return form;
    }
    std::string School() const { return tree.Read(u"\\SHELVXGYO\\SXI\\school41.txt"); }
};

TEST_F(PageChangePromptTest, YesSavesThePageLeft)
{
    TMainForm& form = ChangeSchoolNameAndLeave(vcl::IDYES);
    // The question comes before the save, and the tab change goes on after it: the remembered page
    // is then the per-collection page.
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{kSavePromptText, u"更新しました。"}));
    EXPECT_EQ(script.Messages()[0].Caption, kSavePromptCaption);
    EXPECT_EQ(School(), Bytes({u"1,9", u"2,南小学校", u"3,6", u"4,3", u"5,35"}));
    EXPECT_EQ(form.RememberedPage(), TMainForm::PageKobetu);
    EXPECT_EQ(form.ChangedMark(), 0);
    EXPECT_FALSE(Logged(u",107,639,"));

    script.ClearMessages();
    vt::SelectTab(*form.PCkkankyou, *form.TSsystem);
    EXPECT_TRUE(Texts().empty()) << "nothing changed on the page left this time";
}

TEST_F(PageChangePromptTest, NoKeepsTheEditOnlyOnTheScreen)
{
    TMainForm& form = ChangeSchoolNameAndLeave(vcl::IDNO);
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{kSavePromptText});
    // No leaves the old name in the file while the edit box goes on showing the new one, and the
    // mark is cleared all the same.
    EXPECT_EQ(School(), Bytes({u"1,9", u"2,北小学校", u"3,6", u"4,3", u"5,35"}));
    EXPECT_EQ(form.schoolPage.Eschoolname->Text(), u"南小学校");
    EXPECT_EQ(form.ChangedMark(), 0);

    script.ClearMessages();
    vt::CloseByUser(form);
    EXPECT_TRUE(Texts().empty()) << "No cleared the mark: the close asks nothing";
    EXPECT_EQ(School(), Bytes({u"1,9", u"2,北小学校", u"3,6", u"4,3", u"5,35"}));
}

TEST_F(PageChangePromptTest, CloseWithAChangeSavesThePageShown)
{
    TMainForm& form = StartQuietly();
    vt::SelectTab(*form.PCkkankyou, *form.TSschool);
    form.schoolPage.Egakunen->SetText(u"");
    vt::Type(*form.schoolPage.Egakunen, u"3");
    script.Answer(vcl::IDYES, kSavePromptText);
    ASSERT_TRUE(vt::Click(*form.BBclose));
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{kSavePromptText, u"更新しました。"}));
    // The grade line goes from 3,6 to 3,3 and the rest stays, which shows that the close saved the
    // page on display.
    EXPECT_EQ(School(), Bytes({u"1,9", u"2,北小学校", u"3,3", u"4,3", u"5,35"}));
    EXPECT_TRUE(Logged(u",53,106,003,メニュー終了,－"));
}

// Closing a dialog activates the main window again, and the activation clears the changed mark.
// The choice made before the dialog is therefore not written by the save button, and the system
// file still holds the defaults at the end.
TEST_F(MainFormTest, ExplanationDialogsAndActivationClearTheMark)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    struct Case {
        vcl::TMenuItem* item;
        const char16_t* formName;
        const char16_t* caption;
    };
    const Case cases[] = {
        {form.N4, u"TourokuDialog", u"システム設定・このメニューの説明"},
        {form.N3, u"BKDialog", u"バックアップについて"},
    };
    for (const Case& c : cases) {
        // The second round picks the entry that is already selected, and this sets the mark as
        // well.
        ASSERT_TRUE(vt::Choose(*form.systemPage.CBhaita, 2));
        ASSERT_EQ(form.ChangedMark(), 1);
        UnicodeString shownCaption;
        // The handler runs while the dialog is open, so it has to close the dialog itself before
        // ClickMenu can return. An assertion that fails inside it leaves the handler only, not the
        // test.
        script.OnModal(c.formName, [&](vcl::TForm& dialog) {
            shownCaption = dialog.Caption();
            auto* close = dynamic_cast<vcl::TBitBtn*>(dialog.FindComponent(u"BBclose"));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->Caption(), u"閉じる");
            vt::Click(*close);
        });
        ASSERT_TRUE(vt::ClickMenu(*c.item));
        EXPECT_EQ(shownCaption, c.caption);
        EXPECT_EQ(form.ChangedMark(), 0) << "activated again when the dialog closed";
        ASSERT_TRUE(vt::Click(*form.BsaveEnv));
        EXPECT_TRUE(Texts().empty());
    }
    EXPECT_EQ(System(), Bytes(DefaultSystemLines()));
}

TEST_F(MainFormTest, WriteProtectedDriveRefusesTheDownloadOnly)
{
    // A marker file starting with 1 sets the read-only flag, while the x used in the next test
    // leaves it at 0. The flag stops the download before its log event 215 but has no effect on
    // saving a page.
    tree.Write(sx::kReadOnlyMarkerPath, "1\r\n");
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    EXPECT_EQ(form.ReadOnlyFlag(), 1);
    ASSERT_TRUE(vt::ClickMenu(*form.N6));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{kWriteProtectedMessage});
    EXPECT_FALSE(Logged(u",215,"));
    EXPECT_TRUE(form.Visible());

    script.ClearMessages();
    ASSERT_TRUE(vt::Choose(*form.systemPage.CBzyuuhuku, 1));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), kSaved) << "the pages still save";
}

TEST_F(MainFormTest, DownloadDeclinedWhenUpToDate)
{
    tree.Write(sx::kReadOnlyMarkerPath, "x\r\n");
    TMainForm& form = StartQuietly();
    EXPECT_EQ(form.ReadOnlyFlag(), 0);
    // This test writes no build list, and the question asked is then the one for a program that is
    // up to date.
    script.Answer(vcl::IDNO, sx::kNewestQuestion);
    ASSERT_TRUE(vt::ClickMenu(*form.N6));
    EXPECT_FALSE(Logged(u",108,215,"));
    EXPECT_TRUE(form.Visible());
}

TEST_F(MainFormTest, WindowFileIsAppliedAtActivationAndKeptOnRequest)
{
    // The file gives width, height, left and top, so the window has to appear at 10, 20 with 900
    // by 700.
    tree.Write(sx::PlacementFilePath(sx::kKksetPlacementFile), "900\r\n700\r\n10\r\n20\r\n");
    TMainForm& form = StartQuietly();
    EXPECT_TRUE(form.N9->Checked());
    EXPECT_FALSE(form.N8->Checked());
    EXPECT_EQ((sx::WindowRect{form.Left(), form.Top(), form.Width(), form.Height()}),
              (sx::WindowRect{10, 20, 900, 700}));

    // Going back to the original placement deletes the file, and the two menu items swap their
    // check marks.
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    EXPECT_FALSE(tree.Exists(sx::PlacementFilePath(sx::kKksetPlacementFile)));
    EXPECT_TRUE(form.N8->Checked());
    EXPECT_FALSE(form.N9->Checked());

    // The bounds are changed before each write, so the file can only match if it was written from
    // the window's current position: first by N9 at once, then by the close through N2.
    form.SetBounds(30, 40, 820, 660);
    ASSERT_TRUE(vt::ClickMenu(*form.N9));
    EXPECT_EQ(tree.Read(sx::PlacementFilePath(sx::kKksetPlacementFile)), "820\r\n660\r\n30\r\n40\r\n");
    form.SetBounds(50, 60, 840, 680);
    ASSERT_TRUE(vt::ClickMenu(*form.N2));
    EXPECT_EQ(tree.Read(sx::PlacementFilePath(sx::kKksetPlacementFile)), "840\r\n680\r\n50\r\n60\r\n")
        << "rewritten at close while kept";
}

TEST_F(MainFormTest, StatusBarAndExplanationFollowTheMouse)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    EXPECT_EQ(p.LexpSystem->Caption(), u"書誌検索にかかわる説明を表示");
    // The same hint feeds two places: the label gets the whole explanation, the status bar its
    // first sentence.
    ASSERT_TRUE(vt::Hover(*p.CBzyuuhuku));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"異なる端末で、同じメニューを同時に起動可能にするかどうかを指定します。");
    EXPECT_EQ(p.LexpSystem->Caption(),
              u"異なる端末で、同じメニューを同時に起動可能にするかどうかを指定します。通常は、「すべて禁止」に設定"
              u"して下さい。（同一端末では、常に重複起動は抑制されます。）");
    // The panel behind the controls has an empty hint, so moving onto it clears both places.
    ASSERT_TRUE(vt::Hover(*p.Panel1));
    EXPECT_EQ(p.LexpSystem->Caption(), u"");
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"");
}

// Sends program launches to a recorder, so the tests can read what would be started, with which
// argument and in which mode.
class LaunchTest : public KksetFormTest {
protected:
    void SetUp() override
    {
        KksetFormTest::SetUp();
        plat::SetLaunchRecorder(&launches);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture and has to be taken out before the
        // fixture is destroyed.
        plat::SetLaunchRecorder(nullptr);
        KksetFormTest::TearDown();
    }
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(LaunchTest, HandOverAsksNothingAndSkipsTheCloseSteps)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,9\r\n2,北小学校\r\n");
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    vt::SelectTab(*form.PCkkankyou, *form.TSschool);
    form.schoolPage.Eschoolname->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.schoolPage.Eschoolname, u"南小学校"));
    // Calling the other menu replaces this program at once. The unsaved name is dropped without a
    // question and no end line is logged, but the register entry is still removed.
    ASSERT_TRUE(vt::Click(*form.schoolPage.LcallSchool));
    EXPECT_TRUE(Texts().empty()) << "no save prompt";
    EXPECT_TRUE(vcl::Application->Terminated());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41school.exe");
    EXPECT_EQ(launches[0].argument, u"14");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_TRUE(Logged(u",53,111,004,Shelvixメニューコール,sx41school.exe 14"));
    EXPECT_FALSE(Logged(u"メニュー終了"));
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{});
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\school41.txt"), u"1,9\r\n2,北小学校\r\n") << "the change is lost";
}

TEST_F(LaunchTest, NewerBuildAcceptedAtStartEndsTheProgram)
{
    std::vector<UnicodeString> lines = DefaultSystemLines();
    // Indexes 6 and 8 are the lines with keys 7 and 9. Both are 1 in the defaults, shown as no
    // communication and no check; with 0 in both, the start compares builds.
    lines[6] = u"7,0,";
    lines[8] = u"9,0,";
    WriteSystem(lines);
    // The list names build 25 for menu 53 and the program is build 24, so the question is the one
    // for an outdated program. The line for menu 49 has no bearing on it.
    tree.WriteCp932(sx::kBuildListPath, u"49,80\r\n53,25\r\n");
    script.Answer(vcl::IDYES, sx::kNotNewestQuestion);
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{sx::kNotNewestQuestion, sx::kCannotUpdateRunning}));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, sx::DownloadAddress());
    // The log gives 105 for a download accepted at the start; the same event from the menu item
    // carries 108.
    EXPECT_TRUE(Logged(u",53,105,215,メニューアップデート実行,sx41kkset.exe"));
    EXPECT_EQ(RegisterLines(tree, 0), std::vector<UnicodeString>{});
    EXPECT_FALSE(tree.Exists(sx::PlacementFilePath(sx::kKksetPlacementFile)));
}

TEST_F(LaunchTest, DownloadFromTheMenuClosesTheWindow)
{
    // The listed build equals the program's own 24, so the other question is asked, and Yes still
    // starts the download.
    tree.WriteCp932(sx::kBuildListPath, u"53,24\r\n");
    TMainForm& form = StartQuietly();
    script.Answer(vcl::IDYES, sx::kNewestQuestion);
    ASSERT_TRUE(vt::ClickMenu(*form.N6));
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{sx::kNewestQuestion, sx::kCannotUpdateRunning}));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_TRUE(Logged(u",53,108,215,メニューアップデート実行,sx41kkset.exe"));
    EXPECT_TRUE(Logged(u",53,106,003,メニュー終了,－")) << "the close steps run";
}

} // namespace
