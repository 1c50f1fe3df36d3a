// Form tests of the launcher's edit mode, its terminal panel and its
// backup panels: what the user does there and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BackupPanelPart.h"
#include "LayoutEditPart.h"
#include "MainForm.h"
#include "TerminalPanelPart.h"
#include "common/MenuLists.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "launcher/ButtonAssignment.h"
#include "launcher/ExitBackup.h"
#include "launcher/LayoutEdit.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/testing/EnvGuard.h"
#include "settings/BackupSets.h"

namespace {

namespace vt = vcl::testing;
namespace sl = sx::launcher;
namespace fs = std::filesystem;

// The bytes of a CP932 file of these lines, each ended by CR LF.
std::string Lines(std::initializer_list<const char16_t*> lines)
{
    // The text is joined in UTF-16 and converted once at the end, so the result can be compared
    // byte for byte with what tree.Read returns. Lines({u"1,10", u"2,1"}) gives "1,10\r\n2,1\r\n";
    // an empty list gives an empty string.
    UnicodeString text;
    for (const char16_t* line : lines)
        text += UnicodeString(line) + u"\r\n";
    return plat::Utf16ToCp932(text);
}

// Fixture of a launcher started by menu 49, with login off, three menus in the list and one
// assigned button. The tests change these files before they call Start, because the form takes its
// settings from them as it is created.
class KantanLayoutTest : public sx::testing::ProgramFormTest {
protected:
    // The base set-up comes first, since the steps after it work on what the base class provides:
    // the start identity and the file tree.
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sl::LauncherIdentity(), {"49"});
        // From here on starts are noted in launches instead of running a program. The recorder
        // keeps a pointer to the member, so TearDown must take it away while the fixture still
        // exists.
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n1,簡単起動メニュー,011111000,3\r\n");
        tree.WriteCp932(sx::kSchoolSettingsPath, u"1,7\r\n2,北小学校\r\n");
        tree.WriteCp932(sx::kSystemSettingsPath, u"1,0\r\n2,0\r\n3,0\r\n7,1\r\n");
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n2,1\r\n");
        tree.WriteCp932(sx::kMenuListPath, u"R4.1050,x\r\n"
                                           u",1,簡単起動メニュー,sx41kantan.exe,48,起動,48,1\r\n"
                                           u",49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1\r\n"
                                           u",52,簡単貸出状況,sx41ktien.exe,5,延滞,6,1\r\n");
        // The first line holds mode, rows and columns: 0,3,4 is the free placement with 3 rows and
        // 4 columns. The next line puts menu 49 on button 1; the other buttons start empty.
        tree.WriteCp932(sl::kAssignmentPath, u"0,3,4,\r\n1,49,カウンター,sx41kcounter\r\n");
    }
    void TearDown() override
    {
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }
    // A start that ends during the form's creation leaves the application terminated. The window
    // is then not shown, but the form is still returned so that a test can look at it.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(0)); }
    // An item of the menu "メニュー" by its caption.
    static vcl::TMenuItem* MenuItem(TMainForm& form, UnicodeStringView caption)
    {
        // Gives null both when the form has no menu and when the caption is not found. Callers
        // that dereference the result at once therefore rely on the item being there.
        vcl::TMenuItem* menu = form.Menu() ? form.Menu()->Items().Find(u"メニュー") : nullptr;
        return menu ? menu->Find(caption) : nullptr;
    }
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(KantanLayoutTest, TheEditModeAssignsSizesMovesAndSaves)
{
    TMainForm& form = Start();
    TLayoutEditPart& edit = form.LayoutEdit();
    // 192 is the height of the closed panel and 546 that of the open one. The save further down
    // must bring it back to 192.
    EXPECT_EQ(form.Pwarituke->Height(), 192);
    EXPECT_FALSE(edit.Pwarihensyu->Visible());
    ASSERT_TRUE(vt::Click(*edit.Lwariopen));
    EXPECT_TRUE(edit.EditMode());
    EXPECT_EQ(form.Pwarituke->Height(), 546);
    // The open panel ends above the footer labels it lay over.
    for (vcl::TLabel* footer : {form.Lschool, form.Lbkup})
        EXPECT_LE(form.Pwarituke->Top() + form.Pwarituke->Height(), footer->Top()) << plat::ToUtf8(footer->Name());
    EXPECT_LE(edit.Pwarihensyu->Top() + edit.Pwarihensyu->Height(), form.Pwarituke->Height());
    EXPECT_TRUE(edit.Lwariclose->Visible());
    EXPECT_FALSE(edit.Lwariopen->Visible());
    ASSERT_EQ(edit.LBmenulist->Count(), 3);
    EXPECT_EQ(edit.LBmenulist->Items()[2], u"52　簡単貸出状況") << "number and name, not the list's raw line";

    // The list without a selected button only asks for one.
    ASSERT_TRUE(vt::Choose(*edit.LBmenulist, 2));
    // With no button selected the choice has no target, so the only result is the message. The
    // same choice is made again below once a button is selected.
    EXPECT_EQ(Texts().back(), sl::kChooseButtonFirst);

    // A click selects and starts nothing; the list puts its menu on the button.
    vcl::TBitBtn* third = form.MenuButtons()[2];
    ASSERT_TRUE(vt::Click(*third));
    EXPECT_TRUE(launches.empty());
    // The index counts from 0, so the third button is 2. In the assignment file the same button
    // has the number 3.
    EXPECT_EQ(edit.SelectedIndex(), 2);
    ASSERT_TRUE(vt::Choose(*edit.LBmenulist, 2));
    EXPECT_EQ(third->Caption(), u"簡単貸出状況");
    EXPECT_EQ(third->Tag(), 252);
    // Assigning a menu also drops the selection. The size choice below therefore needs its own
    // click on a button first.
    EXPECT_EQ(edit.SelectedIndex(), -1);

    // "2倍" on the first button; then a drag of the second.
    ASSERT_TRUE(vt::Click(*form.MenuButtons()[0]));
    ASSERT_TRUE(vt::Choose(*edit.CBbairitu, u"2倍"));
    // 240 is twice the 120 of an unscaled button. The size goes to the position file as the last
    // field of the button's line, where "2倍" is stored as 5.
    EXPECT_EQ(form.MenuButtons()[0]->Width(), 240);
    EXPECT_EQ(form.MenuButtons()[0]->Height(), 240);
    vcl::TBitBtn* second = form.MenuButtons()[1];
    // The place before the drag is kept because the expected values here and in the saved file are
    // worked out from it.
    const int left = second->Left();
    const int top = second->Top();
    // The button moves by the last point less the point where it was pressed: 60 - 10 = 50 to the
    // right and 50 - 10 = 40 down. The point in between leaves no trace in the result.
    ASSERT_TRUE(vt::Drag(*second, {10, 10}, {{30, 20}, {60, 50}}));
    EXPECT_EQ(second->Left(), left + 50);
    EXPECT_EQ(second->Top(), top + 40);
    EXPECT_TRUE(edit.Modified());

    // Saving writes both files, reports it, leaves the edit mode and closes the panel in one step.
    ASSERT_TRUE(vt::Click(*edit.Bsavewari));
    EXPECT_EQ(Texts().back(), u"メニュー割付データを更新しました。");
    EXPECT_FALSE(edit.EditMode());
    EXPECT_EQ(form.Pwarituke->Height(), 192);
    EXPECT_EQ(tree.Read(sl::kAssignmentPath),
              Lines({u"0,3,4,", u"1,49,カウンター,sx41kcounter", u"2,,,", u"3,52,簡単貸出状況,sx41ktien.bmp"}));
    const UnicodeString moved = u"1," + plat::IntToStr(top + 40) + u"," + plat::IntToStr(left + 50) + u",";
    EXPECT_EQ(tree.ReadCp932(sl::kPositionPath), u"0,0,0,5\r\n" + moved + u"\r\n2,0,0,0\r\n3,0,0,0\r\n");

    // Outside the edit mode a click starts the menu again.
    ASSERT_TRUE(vt::Click(*third));
    ASSERT_EQ(launches.size(), 1u);
}

TEST_F(KantanLayoutTest, RowsColumnsAndModeAreStoredForTheNextStart)
{
    TMainForm& form = Start();
    TLayoutEditPart& edit = form.LayoutEdit();
    ASSERT_TRUE(vt::Click(*edit.Lwariopen));
    EXPECT_TRUE(edit.RBfreeset->Checked());
    EXPECT_EQ(edit.CBgyou->Text(), u"3行");
    EXPECT_EQ(edit.CBretu->Text(), u"4列");
    // Paging comes before the row choice, so the checks below also cover that a new row count ends
    // at page 1 with the inner frame at 0.
    ASSERT_TRUE(vt::Click(*form.LmoveLeft));
    ASSERT_TRUE(vt::Choose(*edit.CBgyou, u"2行"));
    EXPECT_EQ(form.Page(), 1);
    EXPECT_EQ(form.PflameIner->Left(), 0);
    // Two rows: the third button opens the second column.
    EXPECT_EQ(form.MenuButtons()[2]->Top(), form.MenuButtons()[0]->Top());
    ASSERT_TRUE(vt::Click(*edit.RBautosort));
    EXPECT_EQ(form.Lmenumode->Caption(), u"フリー配置メニュー") << "the new mode acts at the next start";
    ASSERT_TRUE(vt::Click(*edit.Bsavewari));
    // The stored head was 0,3,4 and is now 1,2,4: automatic order, 2 rows, 4 columns unchanged.
    // Only the head is compared, as the button lines are not the subject here.
    EXPECT_TRUE(plat::StartsWith(tree.ReadCp932(sl::kAssignmentPath), u"1,2,4,\r\n"));
}

TEST_F(KantanLayoutTest, AResetAsksAndDeletesAndPresetsCopy)
{
    TMainForm& form = Start();
    TLayoutEditPart& edit = form.LayoutEdit();
    // The fixture does not write this file. It is made here so that its absence after the reset
    // means that the reset deleted it.
    tree.Write(sl::kAssignmentEnvPath, "x");
    ASSERT_TRUE(vt::Click(*edit.Lwariopen));
    // The answer is queued together with the question it belongs to, before the click that brings
    // the question up. No comes first, while there are still files to keep.
    script.Answer(vcl::IDNO, sl::kResetQuestion);
    ASSERT_TRUE(vt::Click(*edit.Linitwarituke));
    EXPECT_TRUE(tree.Exists(sl::kAssignmentPath));
    script.Answer(vcl::IDYES, sl::kResetQuestion);
    ASSERT_TRUE(vt::Click(*edit.Linitwarituke));
    // Yes deletes the assignment, position and environment files together. The launcher goes on
    // running and only tells the user to restart.
    EXPECT_FALSE(tree.Exists(sl::kAssignmentPath));
    EXPECT_FALSE(tree.Exists(sl::kPositionPath));
    EXPECT_FALSE(tree.Exists(sl::kAssignmentEnvPath));
    EXPECT_EQ(Texts().back(), sl::kRestartToApply);

    // The reset has just removed the assignment file, so the content found at its place later can
    // only come from this preset.
    tree.Write(sl::PresetPath(1, false), "1,3,4,\r\n");
    vcl::TMenuItem* presets = MenuItem(form, u"メニュー割付のプリセット選択");
    ASSERT_NE(presets, nullptr);
    // Four presets and, as the last item at index 4, the way back to the initial state.
    ASSERT_EQ(presets->Count(), 5);
    EXPECT_EQ(presets->Items(4)->Caption(), u"初期状態に戻す");
    ASSERT_TRUE(vt::ClickMenu(*presets->Find(u"高校標準（会員校）")));
    // The preset arrives byte for byte, and the log line names it as set 1, the same number that
    // PresetPath was given.
    EXPECT_EQ(tree.Read(sl::kAssignmentPath), "1,3,4,\r\n");
    EXPECT_EQ(Texts().back(), sl::kPresetRestart);
    EXPECT_TRUE(Logged(u",1,127,608,メニュー割付設定ファイルをコピー,セット 1,"));
}

TEST_F(KantanLayoutTest, TheTerminalPanelSavesItsChoices)
{
    // The file has gaps at keys 4, 6 and 8 and a surplus field at key 7. This shows what a save
    // does with an incomplete file.
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n2,1\r\n3,2\r\n5,1\r\n7,0,x\r\n9,1\r\n");
    TMainForm& form = Start();
    TTerminalPanelPart& panel = form.TerminalPanel();
    EXPECT_FALSE(panel.Ptanmatu->Visible());
    ASSERT_TRUE(vt::ClickMenu(*MenuItem(form, u"スタートメニューの端末設定")));
    ASSERT_TRUE(panel.Ptanmatu->Visible());
    EXPECT_EQ(panel.CBtannum->Text(), u"0（メイン端末）");
    EXPECT_EQ(panel.CBcategory->Text(), u"事務管理");
    EXPECT_TRUE(panel.RBloginOk->Checked());
    EXPECT_TRUE(panel.RBtouchNo->Checked());
    EXPECT_EQ(panel.CBcalc->Text(), u"LibreOffice");
    // Filling the controls from the file must not count as an edit, or closing an untouched panel
    // would ask whether to save.
    EXPECT_FALSE(panel.Modified());

    EXPECT_EQ(form.Ltanmatu->Caption(), u"端末番号： 0 メイン端末");
    // This entry stands for a number of its own: it is saved as 10, and the header then shows 10
    // without the main terminal's addition.
    ASSERT_TRUE(vt::Choose(*panel.CBtannum, u"任意設定"));
    ASSERT_TRUE(vt::Click(*panel.RBtouchOk));
    EXPECT_TRUE(panel.Modified());
    EXPECT_EQ(form.Ltanmatu->Caption(), u"端末番号： 0 メイン端末") << "not before the save";
    ASSERT_TRUE(vt::Click(*panel.BsaveTanmatu));
    EXPECT_EQ(Texts().back(), sl::kTerminalSavedMessage);
    EXPECT_EQ(form.Ltanmatu->Caption(), u"端末番号： 10") << "the header shows the number saved";
    EXPECT_FALSE(panel.Ptanmatu->Visible());
    EXPECT_FALSE(panel.Modified());
    // Key 1 takes the new number and key 4 the touch choice. The missing keys 6 and 8 are filled
    // with 0, key 7 loses its surplus field, and keys 2, 3, 5 and 9 keep their values.
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath),
              Lines({u"1,10", u"2,1", u"3,2", u"4,1", u"5,1", u"6,0", u"7,0", u"8,0", u"9,1"}));
    EXPECT_TRUE(Logged(u",1,001,006,端末設定ファイルを更新しました。,－,"));
}

TEST_F(KantanLayoutTest, AFailedTerminalWriteSaysSoAndKeepsTheEdits)
{
    TMainForm& form = Start();
    TTerminalPanelPart& panel = form.TerminalPanel();
    // The menu handler is called directly, which opens the panel without going through the menu
    // bar. It gets by without a sender.
    panel.N6Click(nullptr);
    ASSERT_TRUE(vt::Choose(*panel.CBtannum, u"3"));
    // The file's place is taken by a folder: the write fails.
    fs::remove(plat::ResolvePath(sx::kTerminalSettingsPath));
    // The file had to be removed first, because a directory cannot be created where a regular file
    // stands.
    fs::create_directories(plat::ResolvePath(sx::kTerminalSettingsPath));
    ASSERT_TRUE(vt::Click(*panel.BsaveTanmatu));
    ASSERT_FALSE(Texts().empty());
    // Only the start is compared, as the error number after it depends on the system.
    EXPECT_TRUE(plat::StartsWith(Texts().back(), u"端末設定ファイルの更新に失敗しました！errno="));
    EXPECT_NE(Texts().back(), sl::kTerminalSavedMessage);
    EXPECT_TRUE(panel.Ptanmatu->Visible());
    // The panel stays open and modified, so the user's choices are not lost and the save can be
    // tried again.
    EXPECT_TRUE(panel.Modified());
    EXPECT_FALSE(Logged(u",006,"));
    EXPECT_EQ(form.Ltanmatu->Caption(), u"端末番号： 0 メイン端末") << "nothing was saved";

    // Closing the panel still asks; No closes it without writing.
    script.Answer(vcl::IDNO, u"端末設定データを保存します。よろしいか?");
    ASSERT_TRUE(vt::Click(*panel.PtanmatuClose));
    EXPECT_FALSE(panel.Ptanmatu->Visible());
}

TEST_F(KantanLayoutTest, EditsSurviveAWaitedProgramsReturn)
{
    TMainForm& form = Start();
    int activations = 0;
    // The form's own handler is kept and called from the wrapper. Activation thus does its usual
    // work, including whatever could reload the settings, and is counted as well.
    auto activate = form.OnActivate;
    form.OnActivate = [&](vcl::TObject* s) {
        ++activations;
        activate(s);
    };
    TTerminalPanelPart& panel = form.TerminalPanel();
    panel.N6Click(nullptr);
    // From here to the closing of the edit mode both parts collect unsaved changes: a terminal
    // number in one, a button size in the other.
    ASSERT_TRUE(vt::Choose(*panel.CBtannum, u"2"));
    ASSERT_TRUE(vt::Click(*form.LayoutEdit().Lwariopen));
    ASSERT_TRUE(vt::Click(*form.MenuButtons()[0]));
    ASSERT_TRUE(vt::Choose(*form.LayoutEdit().CBbairitu, u"1.2倍"));
    // The edit mode is closed without saving. This is needed because a click on a button inside it
    // would select the button instead of starting its menu.
    ASSERT_TRUE(vt::Click(*form.LayoutEdit().Lwariclose));

    ASSERT_TRUE(vt::Click(*form.MenuButtons()[0])); // menu 49, waited for
    ASSERT_EQ(launches.size(), 1u);
    // At least one activation is asked for, not an exact number. Without any, the checks that the
    // edits survived would prove nothing.
    EXPECT_GE(activations, 1) << "the window became active again";
    EXPECT_TRUE(panel.Modified());
    EXPECT_TRUE(form.LayoutEdit().Modified());
    script.Answer(vcl::IDYES, u"端末設定データを保存します。よろしいか?");
    ASSERT_TRUE(vt::Click(*panel.PtanmatuClose));
    // The number saved is the 2 chosen before the program was started, not the 0 that still stood
    // in the file while it ran.
    EXPECT_TRUE(plat::StartsWith(tree.ReadCp932(sx::kTerminalSettingsPath), u"1,2\r\n"));
}

TEST_F(KantanLayoutTest, TheSchedulePanelBuildsASet)
{
    // The folder lies beside the data root, so it is not part of the data tree.
    const fs::path volumes = tree.DataRoot().parent_path() / "volumes";
    fs::create_directories(volumes / "a");
    fs::create_directories(volumes / "b");
    // Each folder in here counts as a drive, lettered in name order after C: a becomes D and b
    // becomes E. The guard is set before Start because the drive lists are already filled when
    // Start returns.
    plat::testing::EnvGuard seam("SHELVIX_VOLUMES", volumes.string());
    // The lines are the days of the week from 0 for Monday to 6 for Sunday, so this set backs up
    // to E on Mondays and Sundays.
    tree.WriteCp932(sx::BackupSetPath(2), u"0,E\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,\r\n6,E\r\n");
    TMainForm& form = Start();
    TBackupPanelPart& backup = form.BackupPanel();
    // "No backup" and the drives C, D and E make four entries. The list for a single backup has
    // three, without the choice of no backup.
    ASSERT_EQ(backup.CBbkdrive->Items().Count(), 4);
    EXPECT_EQ(backup.CBbkdrive->Items()[0], u"ﾊﾞｯｸｱｯﾌﾟしない");
    EXPECT_EQ(backup.CBbkdrive->Items()[1], u"C");
    EXPECT_EQ(backup.CBbkdrive->Items()[3], u"E");
    EXPECT_EQ(backup.CBchbkdrive->Items().Count(), 3);

    form.TerminalPanel().N6Click(nullptr);
    ASSERT_TRUE(vt::Click(*form.TerminalPanel().RBbkOk));
    ASSERT_TRUE(backup.Pskj->Visible());
    ASSERT_TRUE(vt::Choose(*backup.CBbkset, u"セット２"));
    // The grid has one column for each day and keeps the drive in row 0 and the day's name in row
    // 1. Column 6 is Sunday, column 2 is Wednesday.
    EXPECT_EQ(backup.SGbkSKJL->Cells(6, 0), u"E");
    EXPECT_EQ(backup.SGbkSKJL->Cells(2, 1), u"水");
    // The set number belongs to the terminal file, so choosing a set counts as an edit of the
    // terminal panel, although the schedule is saved separately.
    EXPECT_TRUE(form.TerminalPanel().Modified());

    // A pattern needs a drive; Monday, Wednesday and Friday F keeps Sunday E.
    ASSERT_TRUE(vt::Choose(*backup.CBbkpre, u"月水金曜日（隔日）"));
    EXPECT_EQ(Texts().back(), u"バックアップ先ドライブを指定して下さい。");
    ASSERT_TRUE(vt::Choose(*backup.CBbkdrive, u"D"));
    ASSERT_TRUE(vt::Choose(*backup.CBbkpre, u"月水金曜日（隔日）"));
    // With "no backup" as the drive, a click on a day clears it. The pattern had set column 2 to
    // D, and the next step empties it again.
    ASSERT_TRUE(vt::Choose(*backup.CBbkdrive, u"ﾊﾞｯｸｱｯﾌﾟしない"));
    ASSERT_TRUE(vt::ClickCell(*backup.SGbkSKJL, 2, 0));
    EXPECT_EQ(backup.SGbkSKJL->LeftCol(), 0);
    ASSERT_TRUE(vt::Click(*backup.BsetSKJL));
    EXPECT_EQ(Texts().back(), u"セット２ を保存しました。");
    // Monday's E was replaced by the pattern's D, Wednesday was cleared by hand, Friday keeps D,
    // and Sunday keeps E because the pattern does not touch it.
    EXPECT_EQ(tree.Read(sx::BackupSetPath(2)), "0,D\r\n1,\r\n2,\r\n3,\r\n4,D\r\n5,\r\n6,E\r\n");

    // "バックアップしない" keeps its schedule in the file of set 0.
    ASSERT_TRUE(vt::Choose(*backup.CBbkset, u"バックアップしない"));
    ASSERT_TRUE(vt::Click(*backup.BsetSKJL));
    EXPECT_TRUE(tree.Exists(sx::BackupSetPath(0)));
    ASSERT_TRUE(vt::Click(*backup.LclosePskj));
    EXPECT_FALSE(backup.Pskj->Visible());

    // The set chosen is key 8 of the terminal file.
    ASSERT_TRUE(vt::Click(*form.TerminalPanel().BsaveTanmatu));
    // Key 8 is 0 because "no backup" was the last set chosen, not set 2. Key 7 is 1 from the
    // backup radio button. Key 3 is not in the old file and is not added, unlike the other missing
    // keys.
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath),
              Lines({u"1,0", u"2,1", u"4,0", u"5,0", u"6,0", u"7,1", u"8,0", u"9,0"}));
}

// Backup at exit to a stand-in volume: today (2026-04-10) is a Friday, day 4.
class KantanExitBackupTest : public KantanLayoutTest {
protected:
    void SetUp() override
    {
        // The base fixture writes its own terminal file, so it must run before the one below
        // replaces it.
        KantanLayoutTest::SetUp();
        volumes = tree.DataRoot().parent_path() / "volumes";
        fs::create_directories(volumes / "stick");
        // The guard is held by pointer so that it can begin here, when the folder's path is known,
        // and end in TearDown.
        seam = std::make_unique<plat::testing::EnvGuard>("SHELVIX_VOLUMES", volumes.string());
        // Key 7 turns the backup on and key 8 picks set 3. That set has a drive only at day 4, so
        // today's backup goes to D, the first and only volume, "stick".
        tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n7,1\r\n8,3\r\n");
        tree.WriteCp932(sx::BackupSetPath(3), u"0,\r\n1,\r\n2,\r\n3,\r\n4,D\r\n5,\r\n6,\r\n");
        // One file in each of the two source trees, the program folder and the data folder, lets a
        // test see that both are copied.
        std::ofstream(tree.DataRoot() / "SHELVXGYO" / "SXI" / "a.txt") << "a";
        fs::create_directories(tree.DataRoot() / "SHELVXDAT");
        std::ofstream(tree.DataRoot() / "SHELVXDAT" / "b.dat") << "b";
    }
    void TearDown() override
    {
        // The environment variable is restored before the base fixture takes down the tree that
        // its value points into.
        seam.reset();
        KantanLayoutTest::TearDown();
    }
    fs::path volumes;
    std::unique_ptr<plat::testing::EnvGuard> seam;
};

TEST_F(KantanExitBackupTest, TheCloseOffersTheBackupAndCopiesOnce)
{
    TMainForm& form = Start();
    EXPECT_EQ(form.Lbkup->Caption(), u"バックアップ→D");
    // The first close is refused: the panel opens in its place and the program goes on, still
    // registered and without an end in the log.
    ASSERT_TRUE(vt::Click(*form.BBclose));
    TBackupPanelPart& backup = form.BackupPanel();
    EXPECT_FALSE(vcl::Application->Terminated());
    ASSERT_TRUE(backup.Pbkup->Visible());
    EXPECT_EQ(backup.Lbkdrive->Caption(), u"バックアップドライブ：D");
    EXPECT_EQ(Register(), u"1,簡単起動メニュー\r\n") << "a refused close leaves the register";
    EXPECT_FALSE(Logged(u",113,008,"));

    // The backup closes the window itself when it has finished, so no second click on the close
    // button is needed.
    ASSERT_TRUE(vt::Click(*backup.Bbkup));
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(fs::exists(volumes / "stick" / "SHELVXDBK" / "b.dat"));
    EXPECT_TRUE(fs::exists(volumes / "stick" / "SHELVXGBK" / "SXI" / "a.txt"));
    EXPECT_TRUE(Logged(u",1,115,202,バックアップ実行,－,"));
    EXPECT_TRUE(Logged(u",1,116,216,バックアップ実行,－,"));
    EXPECT_EQ(Register(), u"");
    const UnicodeString log = Log();
    const auto first = log.find(u",113,008,");
    ASSERT_NE(first, UnicodeString::npos);
    // The close ran twice, once refused and once after the backup. A second search starting just
    // behind the first hit shows that only one of them was logged.
    EXPECT_EQ(log.find(u",113,008,", first + 1), UnicodeString::npos) << "the end is logged once";
}

TEST_F(KantanExitBackupTest, CancellingClosesWithoutCopying)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.BBclose));
    // Declining lets the close go through, with the usual log line for the end. Neither a backup
    // folder nor a backup log line is left.
    ASSERT_TRUE(vt::Click(*form.BackupPanel().Bnobkup));
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_FALSE(fs::exists(volumes / "stick" / "SHELVXDBK"));
    EXPECT_FALSE(Logged(u",115,"));
    EXPECT_TRUE(Logged(u",1,113,008,終了,－,"));
}

TEST_F(KantanExitBackupTest, OptionsAndAnotherDriveForThisTime)
{
    fs::create_directories(volumes / "zz"); // drive E
    // The clock is fixed because the date option puts the day into the folder name: 2026-04-10
    // appears there as 260410.
    plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 10, 10, 30));
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.BBclose));
    TBackupPanelPart& backup = form.BackupPanel();
    ASSERT_TRUE(vt::Click(*backup.RBbkdate));
    ASSERT_TRUE(vt::Click(*backup.CBbkwarn));
    ASSERT_TRUE(vt::Click(*backup.Label41));
    EXPECT_EQ(Texts().back(), u"設定を保存しました。");
    // Each of the two options has its own line, and both are now 1. They are written when the
    // label is clicked, before any backup runs.
    EXPECT_EQ(tree.Read(sl::kBackupOptionsPath), "0,1\r\n1,1\r\n");
    // This drive replaces the scheduled D for the coming backup. The checks at the end look at
    // both volumes, so a copy to the scheduled one as well would fail the test.
    ASSERT_TRUE(vt::Choose(*backup.CBchbkdrive, u"E"));
    EXPECT_EQ(backup.Lbkdrive->Caption(), u"バックアップドライブ：E");
    ASSERT_TRUE(vt::Click(*backup.Bbkup));
    EXPECT_TRUE(fs::exists(volumes / "zz" / "SHELVXDBK260410063" / "b.dat"));
    EXPECT_FALSE(fs::exists(volumes / "stick" / "SHELVXDBK260410063"));
}

} // namespace
