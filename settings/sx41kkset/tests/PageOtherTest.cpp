/*
 * Tests the page with a terminal's own settings and its weekly backup plan. The plan is edited in
 * a grid of seven days and saved as a numbered backup set by its own button, while the switch and
 * the chosen set number go into the terminal file with the ordinary save. Tests prepare either
 * file before the window opens, work the controls and compare grid, message boxes and files.
 * Others cover reading the terminal file, the standard settings and a note panel that opens and
 * closes.
 */
#include <filesystem>
#include <fstream>

#include "KksetFormFixture.h"
#include "settings/BackupSets.h"

namespace fs = std::filesystem;
using kkset_form_test::Bytes;
using vcl::testing::Choose;
using vcl::testing::Click;
using vcl::testing::ClickCell;

namespace {

const std::vector<UnicodeString> kSaved{u"更新しました。"};
constexpr const char16_t* kTerminalFile = u"C:\\SX41LENV\\wtanmatu.txt";

class PageOtherTest : public kkset_form_test::KksetFormTest {
protected:
    // The window started, this page shown (chosen from code: no prompt) and the start-up's boxes forgotten.
    TMainForm& Open()
    {
        TMainForm& form = StartQuietly();
        form.PCkkankyou->SetActivePageIndex(TMainForm::PageOther);
        return form;
    }
    // "変更を保存" as the user clicks it: the boxes it showed.
    std::vector<UnicodeString> SaveByUser(TMainForm& form)
    {
        script.ClearMessages();
        vcl::testing::Click(*form.BsaveEnv);
        return Texts();
    }
    // Row 0 of the grid holds the weekday headings and row 1 the drives, with one column for each
    // day.
    static std::vector<UnicodeString> DriveRow(const TOtherPage& page)
    {
        std::vector<UnicodeString> row;
        for (int d = 0; d < sx::kBackupDays; ++d)
            row.push_back(page.SGbkSKJL->Cells(d, 1));
        return row;
    }
};

TEST_F(PageOtherTest, ABackupSetIsWrittenFromTheEditor)
{
    TMainForm& form = Open();
    TOtherPage& p = form.otherPage;
    EXPECT_FALSE(p.CBtanbkup->Checked());
    EXPECT_FALSE(p.Pbkset->Enabled());
    EXPECT_EQ(p.CBbkset->Text(), u"バックアップしない");
    for (int d = 0; d < sx::kBackupDays; ++d)
        EXPECT_EQ(p.SGbkSKJL->Cells(d, 0), sx::BackupWeekdayHeaders()[d]);

    ASSERT_TRUE(Click(*p.CBtanbkup));
    EXPECT_TRUE(p.Pbkset->Enabled());
    // Set 2 has no file yet, so choosing it asks the user to create one. The create button stays
    // off until a drive is placed.
    ASSERT_TRUE(Choose(*p.CBbkset, u"セット２"));
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"セットを作成してください。"});
    EXPECT_FALSE(p.BsetSKJL->Enabled());

    ASSERT_TRUE(Choose(*p.CBbkdrive, u"C"));
    // The schedules add up. With drive C chosen, this one fills columns 0, 2 and 4, and the
    // Saturday one adds column 5 without clearing them; Monday is therefore column 0.
    ASSERT_TRUE(Choose(*p.CBbksuke, u"月水金曜日（隔日）"));
    ASSERT_TRUE(Choose(*p.CBbksuke, u"毎土曜日"));
    EXPECT_EQ(DriveRow(p), (std::vector<UnicodeString>{u"C", u"", u"C", u"", u"C", u"C", u""}));

    script.ClearMessages();
    ASSERT_TRUE(Click(*p.BsetSKJL));
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"バックアップセットを作成しました。"});
    // All seven days are written, and a day without a backup keeps its number with nothing after
    // the comma.
    EXPECT_EQ(tree.Read(sx::BackupSetPath(2)), Bytes({u"0,C", u"1,", u"2,C", u"3,", u"4,C", u"5,C", u"6,"}));
    // With the set written, the button goes off again until the grid changes.
    EXPECT_FALSE(p.BsetSKJL->Enabled());

    // The switch and the set number go into the terminal settings with the page.
    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(tree.Read(kTerminalFile),
              Bytes({u"1,0", u"2,1", u"3,0", u"4,0", u"5,0", u"6,0", u"7,1", u"8,2", u"9,0"}));
}

TEST_F(PageOtherTest, NoBackupPlacedIntoADayEmptiesIt)
{
    tree.WriteCp932(sx::BackupSetPath(1), u"0,C\r\n1,C\r\n2,C\r\n3,C\r\n4,C\r\n5,\r\n6,\r\n");
    tree.WriteCp932(kTerminalFile, u"1,0\r\n2,0\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,1\r\n8,1\r\n9,0\r\n");
    TMainForm& form = Open();
    TOtherPage& p = form.otherPage;
    EXPECT_TRUE(p.CBtanbkup->Checked());
    EXPECT_TRUE(p.Pbkset->Enabled());
    EXPECT_EQ(p.CBbkset->Text(), u"セット１");
    EXPECT_EQ(DriveRow(p), (std::vector<UnicodeString>{u"C", u"C", u"C", u"C", u"C", u"", u""}));

    // This item takes the place of a drive letter, so placing it in a day clears that day.
    ASSERT_TRUE(Choose(*p.CBbkdrive, sx::kNoBackupItem));
    // A click on a cell changes one day, here Tuesday in column 1; the schedule chosen next clears
    // Friday in column 4. The other days keep C.
    ASSERT_TRUE(ClickCell(*p.SGbkSKJL, 1, 1));
    ASSERT_TRUE(Choose(*p.CBbksuke, u"毎金曜日"));
    EXPECT_EQ(DriveRow(p), (std::vector<UnicodeString>{u"C", u"", u"C", u"C", u"", u"", u""}));
    EXPECT_TRUE(p.BsetSKJL->Enabled());

    ASSERT_TRUE(Click(*p.BsetSKJL));
    EXPECT_EQ(tree.Read(sx::BackupSetPath(1)), Bytes({u"0,C", u"1,", u"2,C", u"3,C", u"4,", u"5,", u"6,"}));
}

TEST_F(PageOtherTest, ADayClickWithoutADriveAsksForOne)
{
    // Backup is on but set 0 means none is chosen. The lines left out show that a partial file is
    // accepted.
    tree.WriteCp932(kTerminalFile, u"1,0\r\n7,1\r\n8,0\r\n");
    TMainForm& form = Open();
    TOtherPage& p = form.otherPage;
    ASSERT_TRUE(ClickCell(*p.SGbkSKJL, 3, 1));
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"バックアップ先ドライブを指定してください。"});
    EXPECT_EQ(p.SGbkSKJL->Cells(3, 1), u"");
    EXPECT_FALSE(p.BsetSKJL->Enabled());
}

TEST_F(PageOtherTest, ReadIsTheProgramsTerminalReader)
{
    tree.WriteCp932(kTerminalFile, u"1,3\r\n2,2\r\n3,4\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,0\r\n9,1\r\n");
    TMainForm& form = Open();
    TOtherPage& p = form.otherPage;
    // The page's read also fills the settings shared by the whole program, not only its own
    // controls.
    EXPECT_EQ(sx::TerminalEnv().terminalNumber, 3);
    EXPECT_EQ(p.CBtanmatunum->Text(), u"3,サブ端末3");
    EXPECT_EQ(p.CBstartmenu->Text(), u"検索端末メニュー");
    EXPECT_EQ(p.CBcategory->Text(), u"補助機能");
    EXPECT_TRUE(p.CBtoutch->Checked());
    EXPECT_TRUE(p.CBtanninsyou->Checked());
    EXPECT_TRUE(p.CBtokei->Checked());
    EXPECT_EQ(p.CBcalc->Text(), u"1,LibreOffice");

    // No terminal folder can be made: the reader reports the missing file.
    const fs::path folder = tree.DriveC() / "SX41LENV";
    // A plain file now has the folder's name, so the folder can't be created again and the read
    // has to fail with a negative result.
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    EXPECT_LT(p.Read(), 0);
}

TEST_F(PageOtherTest, StandardSettingsTurnTheBackupOffAndKeepTheSpreadsheet)
{
    tree.WriteCp932(sx::BackupSetPath(3), u"0,C\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,\r\n6,C\r\n");
    tree.WriteCp932(kTerminalFile, u"1,2\r\n2,1\r\n3,3\r\n4,1\r\n5,1\r\n6,1\r\n7,1\r\n8,3\r\n9,1\r\n");
    TMainForm& form = Open();
    TOtherPage& p = form.otherPage;
    ASSERT_TRUE(Click(*p.LsetdefaultOther));
    EXPECT_FALSE(p.CBtanbkup->Checked());
    EXPECT_FALSE(p.Pbkset->Enabled());
    EXPECT_EQ(p.CBbkset->Text(), u"バックアップしない");
    // A vector built from a count alone holds that many empty texts, one for each day.
    EXPECT_EQ(DriveRow(p), std::vector<UnicodeString>(sx::kBackupDays));
    EXPECT_EQ(p.CBcalc->Text(), u"1,LibreOffice");

    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(tree.Read(kTerminalFile),
              Bytes({u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,1"}));
    // The set itself stays as written.
    EXPECT_EQ(tree.Read(sx::BackupSetPath(3)), Bytes({u"0,C", u"1,", u"2,", u"3,", u"4,", u"5,", u"6,C"}));
}

TEST_F(PageOtherTest, TheLibreOfficeNoteOpensAndCloses)
{
    TMainForm& form = Open();
    TOtherPage& p = form.otherPage;
    EXPECT_FALSE(p.Pcalcseigen->Visible());
    ASSERT_TRUE(Click(*p.Lcalcseigen));
    EXPECT_TRUE(p.Pcalcseigen->Visible());
    ASSERT_TRUE(Click(*p.LclosePC));
    EXPECT_FALSE(p.Pcalcseigen->Visible());
    // The same label opens and closes the note: the first of these clicks shows it again and the
    // second hides it.
    ASSERT_TRUE(Click(*p.Lcalcseigen));
    ASSERT_TRUE(Click(*p.Lcalcseigen));
    EXPECT_FALSE(p.Pcalcseigen->Visible());
    // Opening the note is no setting, so the page has nothing to save.
    EXPECT_TRUE(SaveByUser(form).empty());
}

} // namespace
