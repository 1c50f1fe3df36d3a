/*
 * Tests the page where entries are added to the master lists, as a user would work it. Text typed
 * into an edit field and ended with Enter goes into the combo box beside it with the next free
 * code, and the save button then writes the changed lists to their CSV files. One test changes a
 * file behind the open window, to see that the save merges and doesn't overwrite. Deleting the
 * class name file is the exception, as it acts at once and without a save.
 */
#include "KksetFormFixture.h"

#include "settings/MasterLists.h"

using namespace kkset_form_test;

namespace {

class PageKobetuTest : public KksetFormTest {
protected:
    void SetUp() override
    {
        KksetFormTest::SetUp();
        // The system lines must be in place before StartOnKobetu, as the window reads its files at
        // the start.
        WriteSystem(DefaultSystemLines());
    }
    TMainForm& StartOnKobetu()
    {
        TMainForm& form = StartQuietly();
        vt::SelectTab(*form.PCkkankyou, *form.TSkobetu);
        return form;
    }
    static std::vector<UnicodeString> Items(const vcl::TComboBox& list) { return list.Items().Lines(); }
};

TEST_F(PageKobetuTest, EnterAddsAnEntryThatTheSaveWrites)
{
    // The codes run 3, 7, 5, so the next one has to follow the highest and not the last.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"3,東書店,0,0:税と一括計算,0:切り捨て\r\n7,西書店,5,1:切り捨て,1:"
                                                   u"四捨五入\r\n5,南書店,0,0:税と一括計算,0:切り捨て\r\n");
    TMainForm& form = StartOnKobetu();
    TKobetuPage& p = form.kobetuPage;
    ASSERT_EQ(p.CBmise->Items().Count(), 3);
    // The notice is only the box's text and not an item, so the first shelf still gets code 1.
    EXPECT_EQ(p.CBtana->Text(), sx::kMasterListMissingText);

    // The closing \r is the Enter key that commits the entry.
    ASSERT_TRUE(vt::Type(*p.Emise, u"北書店\r"));
    EXPECT_EQ(Items(*p.CBmise).back(), u"8,北書店,0,0:税と一括計算,0:切り捨て");
    EXPECT_EQ(p.Emise->Text(), u"") << "the field is emptied";
    EXPECT_EQ(form.ChangedMark(), 1);
    ASSERT_TRUE(vt::Type(*p.Emise, u"中央書店\r"));
    // Codes go on counting in memory: 9 follows the unsaved 8.
    EXPECT_EQ(Items(*p.CBmise).back(), u"9,中央書店,0,0:税と一括計算,0:切り捨て");
    ASSERT_TRUE(vt::Type(*p.Etana, u"第1書棚\r"));
    EXPECT_EQ(Items(*p.CBtana), std::vector<UnicodeString>{u"1,第1書棚"}) << "a shelf has no tail";

    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"更新しました。"});
    // The file was written as MISE.csv and is read as mise.csv, so the tree matches names without
    // regard to case.
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\mise.csv"),
              u"3,東書店,0,0:税と一括計算,0:切り捨て\r\n7,西書店,5,1:切り捨て,1:四捨五入\r\n5,南書店,0,0:税と一括計算,"
              u"0:切り捨て\r\n"
              u"8,北書店,0,0:税と一括計算,0:切り捨て\r\n9,中央書店,0,0:税と一括計算,0:切り捨て\r\n");
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\tana.csv"), u"1,第1書棚\r\n");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\betu.csv")) << "an untouched list is not written";
}

TEST_F(PageKobetuTest, AnotherPcsAdditionSurvivesTheSave)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\himoku.csv", u"1,図書費\r\n");
    TMainForm& form = StartOnKobetu();
    TKobetuPage& p = form.kobetuPage;
    // The window has already read the file, so it doesn't know about code 2 when 備品費 is typed.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\himoku.csv", u"1,図書費\r\n2,寄付\r\n");
    ASSERT_TRUE(vt::Type(*p.Ehimoku, u"備品費\r"));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\himoku.csv"), u"1,図書費\r\n2,寄付\r\n3,備品費\r\n");
    // The combo box is filled again after the save, and shows the other PC's entry and the new
    // code 3.
    EXPECT_EQ(Items(*p.CBhimoku), (std::vector<UnicodeString>{u"1,図書費", u"2,寄付", u"3,備品費"}));
}

TEST_F(PageKobetuTest, EmptyEntryIsRefused)
{
    TMainForm& form = StartOnKobetu();
    TKobetuPage& p = form.kobetuPage;
    // Spaces alone count as empty, just like the bare Enter below; neither may mark the page as
    // changed.
    ASSERT_TRUE(vt::Type(*p.Ebetu, u"  \r"));
    EXPECT_TRUE(Items(*p.CBbetu).empty());
    EXPECT_EQ(form.ChangedMark(), 0);
    ASSERT_TRUE(vt::Type(*p.Ebetu, u"\r"));
    EXPECT_TRUE(Items(*p.CBbetu).empty());
}

TEST_F(PageKobetuTest, ClassNameFileIsDeletedWithoutAQuestion)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,さくら\r\n2,もも\r\n");
    TMainForm& form = StartOnKobetu();
    TKobetuPage& p = form.kobetuPage;
    ASSERT_EQ(p.CBclass->Items().Count(), 2);
    ASSERT_TRUE(vt::Click(*p.BdelCLfile));
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\KUMI.csv"));
    EXPECT_EQ(p.CBclass->Items().Count(), 0);
    // The file is already gone, so no save is owed for it.
    EXPECT_EQ(form.ChangedMark(), 0);
    ASSERT_TRUE(vt::Click(*p.BdelCLfile));
    EXPECT_TRUE(Texts().empty()) << "a missing file: nothing happens";
}

TEST_F(PageKobetuTest, FieldsExplainThemselves)
{
    TMainForm& form = StartOnKobetu();
    TKobetuPage& p = form.kobetuPage;
    ASSERT_TRUE(vt::Hover(*p.Ekyouka));
    EXPECT_EQ(p.LexpKobetu->Caption(), u"追加するデータを入力してエンターキーを押して下さい。");
    // The explanation appears twice, in the page's label and in the window's status bar.
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"追加するデータを入力してエンターキーを押して下さい。");
    ASSERT_TRUE(vt::Hover(*p.CBtana));
    EXPECT_EQ(p.LexpKobetu->Caption(),
              u"資料を配架する書棚名を登録します。書棚以外の管理項目として利用することもできます。");
    ASSERT_TRUE(vt::Hover(*p.Pkobetufile));
    EXPECT_EQ(p.LexpKobetu->Caption(), u"");
}

} // namespace
