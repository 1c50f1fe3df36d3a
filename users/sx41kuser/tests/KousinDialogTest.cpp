/*
 * Exercises the dialog that brings existing pupils up to date from a new class list, finding them
 * by name within one entry year or by ID. Three user files in S25 and a matching list are written
 * beforehand; a test loads the list, marks a range, maps the fields and runs the update. The
 * changed files are then compared as a whole, along with the mark that updated lines get in the
 * list. A counter shows whether the dialog's owner was told to refresh.
 */
#include "../KousinDialog.h"
#include "ClassListDialogFixture.h"

namespace {

namespace vt = vcl::testing;

class KousinDialogTest : public kuser_form_test::ClassListDialogTest<TKousinDialog> {
protected:
    void SetUp() override
    {
        ClassListDialogTest::SetUp();
        auto& env = StartRegister();
        // Set before the dialog opens. The ID test relies on seven digits clashing with the
        // ten-digit numbers in its file.
        env.userBarcode.mode = 1;
        env.userBarcode.totalDigits = 7;
        OpenDialog();
        dialog->OnUsersUpdated = [this] { ++relisted; };

        // The names are chosen to be confused: one has a reading attached, the second contains the
        // first, and the list gives only the family name of the third.
        User(u"1012250001", u"0,1\r\n4,1\r\n5,1\r\n6,1\r\n7,山田\u3000太郎／ヤマダ\u3000タロウ\r\n11,1,1\r\n");
        User(u"1012250002", u"0,1\r\n4,1\r\n5,2\r\n6,2\r\n7,小山田\u3000太郎\r\n");
        User(u"1012250003", u"0,1\r\n4,1\r\n5,1\r\n6,3\r\n7,伊藤\u3000一郎\r\n");
        PutClassList("shinkyu.csv", u"氏名,学年,組,席\r\n"
                                    u"小山田　太郎,2,3,9\r\n"
                                    u"山田 太郎,2,1,7\r\n"
                                    u"伊藤,2,2,2\r\n");
    }
    void User(UnicodeStringView number, UnicodeStringView text) const
    {
        tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S25\\" + UnicodeString(number), text);
    }
    UnicodeString Read(UnicodeStringView number) const
    {
        return tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\S25\\" + UnicodeString(number));
    }

    int relisted = 0;
};

TEST_F(KousinDialogTest, UpdatesAYearByNameExactNamesFirst)
{
    EXPECT_EQ(dialog->CBinnendo->Items().Lines(),
              (std::vector<UnicodeString>{u"IDで更新", u"2026,1年", u"2025,2年", u"2024,3年"}));
    // Index 0 means updating by ID; index 2 is the entry year 2025, whose folder is S25.
    vt::Choose(*dialog->CBinnendo, 2);
    EXPECT_EQ(dialog->LtourokuNY->Caption(), u"S25");
    Load();
    EXPECT_EQ(dialog->Lsted->Caption(), u"開始データをクリックして下さい。");
    vt::Choose(*dialog->LBfiledata, 1);
    EXPECT_EQ(dialog->Lsted->Caption(), u"終了データをクリックして下さい。");
    EXPECT_EQ(dialog->Eendnum->Text(), u"3");
    // Accepts the range, with the end still at the proposed last line, 3.
    vt::Click(*dialog->Bstedend);
    EXPECT_FALSE(dialog->Lsted->Visible());
    Map(2, 1);
    Map(3, 2);
    Map(4, 3);
    Map(5, 4);
    vt::Click(*dialog->Btouroku);

    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{u"更新した生徒情報を表示します。結果を確認して下さい。"}));
    EXPECT_EQ(relisted, 1);
    EXPECT_EQ(Read(u"1012250001"),
              u"0,1\r\n4,2\r\n5,1\r\n6,7\r\n7,山田\u3000太郎／ヤマダ\u3000タロウ\r\n11,1,1\r\n12,1,7\r\n");
    // 小山田 gets its own data, although the name contains 山田太郎.
    EXPECT_EQ(Read(u"1012250002"), u"0,1\r\n4,2\r\n5,3\r\n6,9\r\n7,小山田\u3000太郎\r\n12,3,9\r\n");
    // A family name alone is no match, so this file stays as it was and its line gets no mark.
    EXPECT_EQ(Read(u"1012250003"), u"0,1\r\n4,1\r\n5,1\r\n6,3\r\n7,伊藤\u3000一郎\r\n");
    EXPECT_EQ(dialog->LBfiledata->Items().Lines(),
              (std::vector<UnicodeString>{u"氏名,学年,組,席", u"o ,小山田\u3000太郎,2,3,9", u"o ,山田太郎,2,1,7",
                                          u"伊藤,2,2,2"}));
}

TEST_F(KousinDialogTest, RefusesWithoutMappingsAndTellsOfTheRange)
{
    Load();
    vt::Click(*dialog->Bstedend);
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{u"開始データを指定して下さい。"}));
    vt::Choose(*dialog->LBfiledata, 1);
    // Bed asks for the end again, so the end proposed by the click before no longer counts.
    vt::Click(*dialog->Bed);
    vt::Click(*dialog->Bstedend);
    EXPECT_EQ(Texts().back(), u"終了データを指定して下さい。");

    script.ClearMessages();
    vt::Click(*dialog->Btouroku);
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{u"利用者｢ID｣データへの対応が指定されていません！"}));
    // The empty folder is reported even though no name is mapped either.
    vt::Choose(*dialog->CBinnendo, 1); // S26 holds no users
    vt::Click(*dialog->Btouroku);
    EXPECT_EQ(Texts().back(), u"指定のフォルダーに利用者ファイルはありません！");
    EXPECT_EQ(relisted, 0);
}

TEST_F(KousinDialogTest, ByIdAfterTheProvisionalTenDigitStandard)
{
    // Replaces the list of SetUp under the same path with one that has no header, one ten-digit ID
    // and one of eight digits.
    tree.Write(file, "1012250001,3,4,5\r\n12250003,3,2,1\r\n");
    Load();
    vt::Choose(*dialog->LBfiledata, 0);
    vt::ClickCell(*dialog->SGtaiou, 1, 0);
    vt::ClickCell(*dialog->SGtaiou, 1, 2);
    // Seven digits are set, the file holds ten.
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{u"ファイルのIDデータの形式が、設定形式と異なります！"}));
    EXPECT_TRUE(dialog->Pid->Visible());
    EXPECT_EQ(dialog->Lgetid->Caption(), u"1012250001");
    EXPECT_EQ(dialog->Lusbarmode->Caption(), u"7桁標準");
    // The change goes straight into the shared settings, not only into the dialog's label.
    vt::Click(*dialog->Bchbarmode);
    EXPECT_EQ(dialog->Lusbarmode->Caption(), u"10桁標準に仮設定");
    EXPECT_EQ(sx::users::RegisterEnv().userBarcode.totalDigits, 10);
    Map(3, 2);
    Map(4, 3);
    Map(5, 4);

    script.ClearMessages();
    vt::Click(*dialog->Btouroku);
    // No year was chosen: the ID alone leads to the file in S25. Grade 3 adds its line under 13.
    EXPECT_EQ(Read(u"1012250001"),
              u"0,1\r\n4,3\r\n5,4\r\n6,5\r\n7,山田\u3000太郎／ヤマダ\u3000タロウ\r\n11,1,1\r\n13,4,5\r\n");
    // Eight digits decode to no kind and are skipped without a mark.
    EXPECT_EQ(dialog->Lines(), (std::vector<UnicodeString>{u"o ,1012250001,3,4,5", u"12250003,3,2,1"}));
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{u"更新した生徒情報を表示します。結果を確認して下さい。"}));

    // With the number to add, the short ID finds its file.
    vt::Type(*dialog->Eaddid, u"1000000000");
    vt::Click(*dialog->Baddid);
    vt::Click(*dialog->Btouroku);
    EXPECT_EQ(Read(u"1012250003"), u"0,1\r\n4,3\r\n5,2\r\n6,1\r\n7,伊藤\u3000一郎\r\n13,2,1\r\n");
    EXPECT_EQ(relisted, 2);
}

TEST_F(KousinDialogTest, MappingFileSavedAndLoaded)
{
    vt::Click(*dialog->Lloadtaiou);
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{u"設定は保存されていません！"}));
    Load();
    vt::Choose(*dialog->LBfiledata, 1);
    Map(2, 1);
    Map(5, 4);
    vt::Click(*dialog->Lsavetaiou);
    EXPECT_EQ(Texts().back(), u"設定を保存しました。");
    // One line for each of the items 1 to 5, left empty where no field is set; here only 2 and 5
    // have one.
    EXPECT_EQ(tree.Read(u"C:\\SX41TMP\\userkousintaiou.txt"), "\r\n1\r\n\r\n\r\n4\r\n");
    // Cleared first, so the values checked below can come only from the saved file.
    vt::Click(*dialog->Bclearset);
    vt::Click(*dialog->Lloadtaiou);
    EXPECT_EQ(dialog->SGtaiou->Cells(2, 1), u"1");
    EXPECT_EQ(dialog->SGtaiou->Cells(5, 1), u"4");
}

TEST_F(KousinDialogTest, IdPanelIsDraggedWithTheLeftButton)
{
    vt::Click(*dialog->Bidopen);
    ASSERT_TRUE(dialog->Pid->Visible());
    const int left = dialog->Pid->Left(), top = dialog->Pid->Top();
    // From (10, 10) to (50, 40) is 40 across and 30 down. The stop between must not be added on
    // top.
    vt::Drag(*dialog->Pid, {10, 10}, {{30, 25}, {50, 40}});
    EXPECT_EQ(dialog->Pid->Left(), left + 40);
    EXPECT_EQ(dialog->Pid->Top(), top + 30);
    vt::Click(*dialog->Lpidclose);
    EXPECT_FALSE(dialog->Pid->Visible());
}

} // namespace
