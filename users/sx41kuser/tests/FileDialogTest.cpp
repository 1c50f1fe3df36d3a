/*
 * Exercises the dialog that registers new users from a class list. The fixture puts a small CSV
 * with a header, odd spacing and an empty line on the data drive; a test loads it through a queued
 * file choice, picks the range of lines, ties fields to items by clicks and registers. The outcome
 * is read back from the result list, the messages and the user files in folder S26. Loading has to
 * come first, because the range and the mapping work on the loaded lines.
 */
#include "../FileDialog.h"
#include "ClassListDialogFixture.h"

namespace {

namespace vt = vcl::testing;

class FileDialogTest : public kuser_form_test::ClassListDialogTest<TFileDialog> {
protected:
    void SetUp() override
    {
        ClassListDialogTest::SetUp();
        // Set before the dialog opens. The three digits reappear in the registered numbers: 1,
        // 012, 26 and 0002 make 1012260002.
        StartRegister().schoolNumber3 = u"012";
        OpenDialog();
        // A class list as another system exports it: a header, a padded name, an empty line.
        PutClassList("meibo.csv", u"氏名,番号,学年,組,席\r\n"
                                  u"山田  太郎,26001,1,3,5\r\n"
                                  u"佐藤 花子,26002,1,3,6\r\n"
                                  u"\r\n"
                                  u"伊藤,26003,1,3,7\r\n");
    }
    // Reads from S26 only, the folder of the pupils who entered in 2026, so it suits users
    // registered as grade one.
    UnicodeString User(UnicodeStringView number) const
    {
        return tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\S26\\" + UnicodeString(number));
    }
};

TEST_F(FileDialogTest, ActivationSetsThePupilsOfGradeOne)
{
    EXPECT_EQ(dialog->CBusersyubetu->ItemIndex(), 0);
    EXPECT_EQ(dialog->Enendo->Text(), u"2026");
    EXPECT_EQ(dialog->CBgakunen->Items().Count(), 3);
    // Index 2 is the third grade, whose pupils entered two years before grade one: 2026 - 2 =
    // 2024.
    vt::Choose(*dialog->CBgakunen, 2);
    EXPECT_EQ(dialog->Enendo->Text(), u"2024");
    vt::Choose(*dialog->CBusersyubetu, 1);
    EXPECT_FALSE(dialog->Pseito->Visible());
    EXPECT_TRUE(dialog->CBv3->Visible());
    vt::Choose(*dialog->CBusersyubetu, 3);
    EXPECT_FALSE(dialog->CBv3->Visible());
}

TEST_F(FileDialogTest, LoadsCleanedLinesAndSetsTheRangeByClicks)
{
    Load();
    // Two half-width spaces inside a name become one full-width space, a single one is dropped,
    // and the empty line goes. The header therefore has index 0 and the pupils 1 to 3.
    EXPECT_EQ(dialog->LBkari->Items().Lines(),
              (std::vector<UnicodeString>{u"氏名,番号,学年,組,席", u"山田\u3000太郎,26001,1,3,5",
                                          u"佐藤花子,26002,1,3,6", u"伊藤,26003,1,3,7"}));
    // The first click sets the start and proposes the last line, 3, as the end. It also puts the
    // fields of that line into row 2 of the grid, from which they are picked.
    vt::Choose(*dialog->LBkari, 1);
    EXPECT_EQ(dialog->Estartnum->Text(), u"1");
    EXPECT_EQ(dialog->Eendnum->Text(), u"3");
    EXPECT_EQ(dialog->Estartid->Text(), u"2");
    EXPECT_EQ(dialog->SGtaiou->Cells(1, 2), u"山田\u3000太郎");
    vt::Choose(*dialog->LBkari, 2);
    EXPECT_EQ(dialog->Eendnum->Text(), u"2");
    vt::Click(*dialog->Bed);
    vt::Choose(*dialog->LBkari, 3);
    EXPECT_EQ(dialog->Eendnum->Text(), u"3");
    EXPECT_EQ(dialog->Estartnum->Text(), u"1");
}

TEST_F(FileDialogTest, MappingByClicksAndItsCancel)
{
    Load();
    vt::Choose(*dialog->LBkari, 1);
    Map(2, 1);
    Map(3, 3);
    // Row 1 holds the number of the field that feeds each item: item 2 takes field 1, the name.
    EXPECT_EQ(dialog->SGtaiou->Cells(2, 1), u"1");
    EXPECT_EQ(dialog->SGtaiou->Cells(3, 1), u"3");
    vt::ClickCell(*dialog->SGtaiou, 4, 2); // the grade item stays picked
    EXPECT_EQ(dialog->SGtaiou->Cells(3, 1), u"4");
    vt::ClickCell(*dialog->SGtaiou, 3, 1);
    // Bcan empties the picked item alone, here 3, and leaves item 2; Bclearset then empties that
    // one too.
    vt::Click(*dialog->Bcan);
    EXPECT_EQ(dialog->SGtaiou->Cells(3, 1), u"");
    EXPECT_EQ(dialog->SGtaiou->Cells(2, 1), u"1");
    vt::Click(*dialog->Bclearset);
    EXPECT_EQ(dialog->SGtaiou->Cells(2, 1), u"");

    // One click on CBv3 fills in a ready mapping, with item 1 from field 1, item 2 from field 5
    // and item 5 from field 4.
    vt::Click(*dialog->CBv3);
    EXPECT_EQ(dialog->SGtaiou->Cells(1, 1), u"1");
    EXPECT_EQ(dialog->SGtaiou->Cells(2, 1), u"5");
    EXPECT_EQ(dialog->SGtaiou->Cells(5, 1), u"4");
}

TEST_F(FileDialogTest, RegistersWithIssuedNumbers)
{
    Load();
    vt::Choose(*dialog->LBkari, 1);
    // Item 1, the number, is left without a field, so the dialog issues numbers itself, counting
    // up from 2.
    Map(2, 1);
    Map(3, 3);
    Map(4, 4);
    Map(5, 5);
    vt::Click(*dialog->Btouroku);
    EXPECT_EQ(Texts(),
              (std::vector<UnicodeString>{u"3 件の登録に成功しました。",
                                          u"登録データを有効にするには、\nこのメニューを再起動する必要があります。"}));
    EXPECT_EQ(dialog->CBkekka->Items().Lines(),
              (std::vector<UnicodeString>{u"成功：1012260002", u"成功：1012260003", u"成功：1012260004"}));
    // The raw bytes are compared, which also checks the code page and line ends. Class 3 and seat
    // 5 stand under keys 5 and 6 and again under 11, the key for grade 1 (10 + 1).
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIDASI\\S26\\1012260002"),
              plat::Utf16ToCp932(
                  u"0,1\r\n1,1012260002\r\n2,0\r\n3,1\r\n4,1\r\n5,3\r\n6,5\r\n7,山田\u3000太郎\r\n11,3,5\r\n"));
    EXPECT_EQ(User(u"1012260003"),
              u"0,1\r\n1,1012260003\r\n2,0\r\n3,1\r\n4,1\r\n5,3\r\n6,6\r\n7,佐藤花子\r\n11,3,6\r\n");
}

TEST_F(FileDialogTest, FileNumbersWithAndWithoutOverwrite)
{
    // Takes the number that the second pupil's 26002 leads to, so one of the three registrations
    // meets an existing file.
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S26\\1012260002", u"0,1\r\n7,先客\r\n");
    Load();
    vt::Choose(*dialog->LBkari, 1);
    Map(1, 2);
    Map(2, 1);
    Map(3, 3);
    vt::Click(*dialog->Btouroku);
    // The pupil who meets the existing file is passed over and reported, and the others are still
    // written.
    EXPECT_EQ(dialog->CBkekka->Items().Lines(),
              (std::vector<UnicodeString>{u"成功：1012260001", u"上書中止：1012260002", u"成功：1012260003"}));
    EXPECT_EQ(Texts()[1], u"1 件の登録失敗・中止があります。");
    EXPECT_EQ(User(u"1012260002"), u"0,1\r\n7,先客\r\n");

    script.ClearMessages();
    // With overwriting on, the second run replaces all three files, including the two that the
    // first run wrote.
    vt::Click(*dialog->CBuwagaki);
    vt::Click(*dialog->Btouroku);
    EXPECT_EQ(dialog->CBkekka->Items().Lines(),
              (std::vector<UnicodeString>{u"成功：1012260001", u"成功：1012260002", u"成功：1012260003"}));
    // The class and seat the file does not give stand empty, as the desk reads them.
    EXPECT_EQ(User(u"1012260002"), u"0,1\r\n1,1012260002\r\n2,0\r\n3,1\r\n4,1\r\n5,\r\n6,\r\n7,佐藤花子\r\n");
}

TEST_F(FileDialogTest, KindFromTheFileIsRefused)
{
    Load();
    vt::Choose(*dialog->LBkari, 1);
    Map(1, 2);
    Map(2, 1);
    vt::Choose(*dialog->CBusersyubetu, 3);
    vt::Click(*dialog->Btouroku);
    // The refusal is the only message, and no file may appear in the folder, so it has to come
    // before anything is written.
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{sx::users::kKindFromFileRefusal}));
    std::vector<UnicodeString> names;
    plat::ListDirectory(u"\\SHELVXGYO\\KASIDASI", names, plat::EntryKind::Files);
    EXPECT_TRUE(names.empty());
}

TEST_F(FileDialogTest, UnreadableFileChangesNothing)
{
    Load();
    const std::vector<UnicodeString> before = dialog->LBkari->Items().Lines();
    // A folder with the name of the chosen file cannot be read as one, which makes the load fail
    // after the file was picked.
    plat::ForceDirectories(u"\\folder.csv");
    script.QueueFile(plat::FromUtf8((tree.DataRoot() / "folder.csv").string()));
    vt::Click(*dialog->Bfile);
    EXPECT_EQ(dialog->LBkari->Items().Lines(), before);
    EXPECT_EQ(Texts().size(), 1u);
    // A cancelled choice leaves the list alone as well.
    script.QueueFileCancel();
    vt::Click(*dialog->Bfile);
    EXPECT_EQ(dialog->LBkari->Items().Lines(), before);
}

} // namespace
