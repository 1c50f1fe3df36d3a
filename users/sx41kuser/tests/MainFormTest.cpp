/*
 * Drives the register's main window through its controls and checks what comes out: list rows,
 * captions, message boxes, recorded program starts, log lines and the user files on the test
 * drive. Files the window has to find at opening are written before Start. From there a folder or
 * entry year fills the list, a row or a new number fills the editor, and Badd checks the editor
 * and writes the user file, so the steps of a test depend on that order. Messages and launches
 * collect in the fixture, so a test clears the messages before it compares a second box.
 */
#include "KuserFormFixture.h"

#include "common/WindowPlacement.h"
#include "users/UserNumbering.h"

using namespace kuser_form_test;

namespace {

// Adds the two step sequences that several tests share. An ASSERT inside a helper leaves only the
// helper, not the test that called it.
class MainFormTest : public KuserFormTest {
protected:
    // Chooses the pupils of entry year 2026 and asks for a new number.
    TMainForm& NewPupilIn2026()
    {
        // EXPECT is used here because ASSERT returns without a value, which a function returning a
        // reference cannot do. On return the editor is open with the next free number of folder
        // S26.
        TMainForm& form = Start();
        EXPECT_TRUE(vt::Choose(*form.CBnnendo, u"2026,1年生"));
        EXPECT_TRUE(vt::Click(*form.Bnewuser));
        return form;
    }

    // Clicks a menu item that passes control to sx41user.exe and checks the whole handover. The
    // place is the third field of the log line: "107" is looked for as ",51,107,004,". The
    // application is terminated afterwards, so this has to be the last step of a test.
    void HandOver(TMainForm&, vcl::TMenuItem& item, UnicodeStringView message, UnicodeStringView argument,
                  UnicodeStringView place)
    {
        ASSERT_TRUE(vt::ClickMenu(item));
        EXPECT_EQ(Texts(), std::vector<UnicodeString>{UnicodeString(message)});
        // Must stop here on a wrong count, because the next lines read launches[0].
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].what, u"sx41user.exe");
        EXPECT_EQ(launches[0].argument, argument);
        EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
        EXPECT_TRUE(Logged(u",51," + UnicodeString(place) + u",004,Shelvixメニューコール,sx41user.exe,"));
        // The register line goes and the end is logged before the other program takes over.
        EXPECT_EQ(Register(), u"");
        EXPECT_TRUE(Logged(u",51,106,002,メニュー終了,－,"));
        EXPECT_TRUE(vcl::Application->Terminated());
    }
};

TEST_F(MainFormTest, TheStartShowsTheFoldersAndTheSettingsAndTheCloseUnregisters)
{
    PutPupil(u"S26", u"1005260001", 1, 1, 1, u"山田　太郎");
    // Entry year 2005 lies outside the current years 2024 to 2026, so this folder is listed as
    // plain S05, while S26 is listed with its grade.
    PutPupil(u"S05", u"1005050001", 3, 1, 1, u"卒業　花子");
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  簡単利用者登録");
    EXPECT_EQ(form.LBtouroku->Items().Lines(), (std::vector<UnicodeString>{u"S05", u"S26,1年"}));
    EXPECT_EQ(form.CBnnendo->Items().Lines(),
              (std::vector<UnicodeString>{u"職員", u"2026,1年生", u"2025,2年生", u"2024,3年生"}));
    EXPECT_EQ(form.CBgakunen->Items().Lines(), (std::vector<UnicodeString>{u"1", u"2", u"3"}));
    // The lines of kyouka.csv follow a fixed first item for "not set", so two subjects give three
    // items.
    EXPECT_EQ(form.CBsyozoku->Items().Lines(),
              (std::vector<UnicodeString>{u"0:教科不明（未設定）", u"1,国語", u"2,数学"}));
    EXPECT_TRUE(Shown(form).empty()) << "nothing is listed before a choice";
    EXPECT_FALSE(form.Bnewuser->Enabled());
    EXPECT_FALSE(form.Bitiran->Enabled());
    EXPECT_FALSE(form.N13->Enabled());
    EXPECT_FALSE(form.Pinput->Enabled());
    EXPECT_FALSE(form.Lhaita->Visible()) << "lock mode 0";
    // Line "7,1" of the system settings turns web use off and gives the hollow mark; with "7,0"
    // the filled one is shown, as the lock mode test expects.
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇") << "web use off";
    EXPECT_TRUE(form.Psetumei->Visible());
    EXPECT_EQ(form.Lusbarmode1->Caption(), u"現在の利用者バーコードモード：10桁標準");
    EXPECT_FALSE(form.Image1->Visible());
    // The line stands in the register of running menus as long as the window runs; the close
    // through N2 below takes it out and logs the end.
    EXPECT_EQ(Register(), u"51,簡単利用者登録\r\n");
    EXPECT_TRUE(Logged(u",51,102,002,メニュー起動,51,"));

    ASSERT_TRUE(vt::Hover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"Shelvix-WEB通信無効");
    ASSERT_TRUE(vt::Unhover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"");

    ASSERT_TRUE(vt::ClickMenu(*form.N2));
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",51,106,002,メニュー終了,－,"));
}

TEST_F(MainFormTest, StartedWithoutFiftyOneItRefusesAndRegistersNothing)
{
    // Replaces the "51" that the fixture set. The form then terminates the application while it is
    // being made, and Start returns before showing it.
    SetArguments({"52"});
    Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    EXPECT_EQ(Register(), u"");
}

TEST_F(MainFormTest, AFolderChoiceListsItsUsersInTheChosenOrder)
{
    // The folder of grade 3 (S24): a pupil still in grade 2 is marked.
    PutPupil(u"S24", u"1005240002", 3, 1, 5, u"あべ　一");
    // The file itself says 通常. The mark is worked out while listing: entry year 2024 means grade 3
    // in 2026 (2026 - 2024 + 1), and the pupil has 2. By number and by grade this pupil comes
    // first, by name the other one, so the sort buttons can be told apart.
    PutPupil(u"S24", u"1005240001", 2, 2, 1, u"わだ　二");
    PutUser(u"T00", u"2005000001", u"0,1,通常\r\n3,2\r\n4,2,数学\r\n7,佐藤　先生\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(ChooseFolder(form, u"S24"));
    EXPECT_EQ(Shown(form), (std::vector<UnicodeString>{u"1,1005240001,2,2,1,わだ　二,*未更新,1",
                                                       u"1,1005240002,3,1,5,あべ　一,通常,1"}));
    EXPECT_EQ(form.Ltourokunum->Caption(), u"2");
    // The folder choice also sets the entry year box, S24 giving 2024 and T00 giving 職員, so both
    // ways of choosing stay in step.
    EXPECT_EQ(form.CBnnendo->Text(), u"2024");
    EXPECT_TRUE(form.LseitoS->Visible());
    EXPECT_FALSE(form.Psyoku->Visible());
    EXPECT_TRUE(form.Bnewuser->Enabled());
    EXPECT_TRUE(form.Bitiran->Enabled());
    EXPECT_TRUE(form.N13->Enabled());

    ASSERT_TRUE(vt::Click(*form.RBsortDnm));
    EXPECT_EQ(Shown(form)[0], u"1,1005240002,3,1,5,あべ　一,通常,1");
    ASSERT_TRUE(vt::Click(*form.RBsortSgr));
    EXPECT_EQ(Shown(form)[0], u"1,1005240001,2,2,1,わだ　二,*未更新,1");

    // The staff folder swaps the pupil fields for the affiliation panel, and its rows carry the
    // affiliation in place of grade, class and seat.
    ASSERT_TRUE(ChooseFolder(form, u"T00"));
    EXPECT_EQ(Shown(form), std::vector<UnicodeString>{u"2,2005000001,2,数学,佐藤　先生,1"});
    EXPECT_TRUE(form.Psyoku->Visible());
    EXPECT_TRUE(form.PsortT->Visible());
    EXPECT_EQ(form.CBnnendo->Text(), u"職員");
}

TEST_F(MainFormTest, ATypedEntryYearListsLikeItsItem)
{
    PutPupil(u"S25", u"1005250001", 2, 1, 1, u"山田　太郎");
    PutUser(u"T00", u"2005000001", u"3,2\r\n4,1,国語\r\n7,佐藤\r\n");
    TMainForm& form = Start();
    // Two digits are widened to the full year, so "25" has to reach the same folder S25 as "2025".
    // The grade follows from the year: 2026 - 2025 + 1 = 2.
    for (const char16_t* typed : {u"2025\r", u"25\r"}) {
        SCOPED_TRACE(plat::ToUtf8(typed));
        form.CBnnendo->SetText(u"");
        ASSERT_TRUE(vt::Type(*form.CBnnendo, typed));
        EXPECT_EQ(Shown(form), std::vector<UnicodeString>{u"1,1005250001,2,1,1,山田　太郎,通常,1"});
        EXPECT_EQ(form.CBgakunen->Text(), u"2");
    }
    // A graduated year lists nothing and leaves the buttons as they were.
    form.CBnnendo->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.CBnnendo, u"2019\r"));
    EXPECT_TRUE(Shown(form).empty());
    EXPECT_TRUE(form.Bnewuser->Enabled());

    form.CBnnendo->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.CBnnendo, u"職員\r"));
    EXPECT_EQ(Shown(form), std::vector<UnicodeString>{u"2,2005000001,1,国語,佐藤,"});

    // The year of grade 1 has no folder yet: an empty list, and a new number can be had.
    ASSERT_TRUE(vt::Choose(*form.CBnnendo, u"2026,1年生"));
    EXPECT_TRUE(Shown(form).empty());
    ASSERT_TRUE(vt::Click(*form.Bnewuser));
    // The number is built from 1 for a pupil, the school number as 005, the entry year as 26 and a
    // serial of four digits, here the first one.
    EXPECT_EQ(form.Eid->Text(), u"1005260001");
    EXPECT_EQ(form.CBgakunen->Text(), u"1");
}

TEST_F(MainFormTest, ContinuousEntryAddsOnePupilAfterAnother)
{
    TMainForm& form = NewPupilIn2026();
    EXPECT_EQ(form.Eid->Text(), u"1005260001");
    EXPECT_EQ(form.Badd->Caption(), u"追　加");
    EXPECT_EQ(form.CBstate->Text(), u"1,通常");
    EXPECT_EQ(form.CBgakunen->Text(), u"1");
    // With continuous entry ticked, a save prepares the next user instead of closing the editor.
    ASSERT_TRUE(vt::Click(*form.CBrenzoku));
    ASSERT_TRUE(vt::Type(*form.Ekumi, u"2\r"));
    ASSERT_TRUE(vt::Type(*form.Eseki, u"40\r"));
    ASSERT_TRUE(vt::Type(*form.Ename, u"山田　太郎\r"));
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(User(u"S26", u"1005260001"),
              u"0,1,通常\r\n1,1005260001\r\n2,0\r\n3,1\r\n4,1\r\n5,2\r\n6,40\r\n7,山田　太郎\r\n11,2,40\r\n");
    EXPECT_EQ(Shown(form), std::vector<UnicodeString>{u"1,1005260001,1,2,40,山田　太郎,通常,1"});

    // The next pupil: the next serial, the next seat, grade and class kept, the save waits for the name.
    EXPECT_EQ(form.Eid->Text(), u"1005260002");
    // The next seat is simply the last one plus one. It goes past the 40 seats of school41.txt,
    // and 41 is saved below like any other.
    EXPECT_EQ(form.Eseki->Text(), u"41");
    EXPECT_EQ(form.Ekumi->Text(), u"2");
    EXPECT_EQ(form.CBgakunen->Text(), u"1");
    EXPECT_EQ(form.Ename->Text(), u"");
    EXPECT_EQ(form.Badd->Caption(), u"登録");
    // The name is the one field not carried over, so the button stays disabled and the focus waits
    // there until a name is entered.
    EXPECT_FALSE(form.Badd->Enabled());
    EXPECT_EQ(form.ActiveControl(), form.Ename);
    ASSERT_TRUE(vt::Type(*form.Ename, u"鈴木　花子\r"));
    EXPECT_TRUE(form.Badd->Enabled());
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(User(u"S26", u"1005260002"),
              u"0,1,通常\r\n1,1005260002\r\n2,0\r\n3,1\r\n4,1\r\n5,2\r\n6,41\r\n7,鈴木　花子\r\n11,2,41\r\n");
    EXPECT_EQ(form.Ltourokunum->Caption(), u"2");
    EXPECT_EQ(form.Eid->Text(), u"1005260003");

    // Cancel leaves the continuous entry: the prepared number 1005260003 is dropped and the button
    // gets its idle caption back.
    ASSERT_TRUE(vt::Click(*form.Bcan));
    EXPECT_FALSE(form.Pinput->Enabled());
    EXPECT_EQ(form.Eid->Text(), u"");
    EXPECT_EQ(form.Badd->Caption(), u"更新･登録");
}

TEST_F(MainFormTest, OpeningAListedPupilAndSavingKeepsTheLinesTheEditorDoesNotSet)
{
    PutUser(u"S24", u"1005240007",
            u"0,1,通常\r\n1,1005240007\r\n2,0\r\n3,1\r\n4,2\r\n5,1\r\n6,3\r\n7,山田　花子\r\n11,2,5\r\n12,1,3\r\n"
            u"81,hanako\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(ChooseFolder(form, u"S24"));
    ASSERT_TRUE(vt::Choose(*form.LBtourokuuser, 0));
    EXPECT_TRUE(form.Pinput->Enabled());
    EXPECT_EQ(form.EditedRow(), 0);
    EXPECT_EQ(form.Badd->Caption(), u"更　新");
    EXPECT_EQ(form.Eid->Text(), u"1005240007");
    EXPECT_TRUE(form.Eid->ReadOnly()) << "a loaded user's number stays";
    EXPECT_EQ(form.CBgakunen->Text(), u"2");
    EXPECT_EQ(form.Eseki->Text(), u"3");
    // The folder is grade 3's: the pupil lags, and the state shows it.
    EXPECT_EQ(form.CBstate->Text(), u"2,*未更新");
    // The history shows the real grades, not the My Page line 81.
    EXPECT_EQ(form.CBseitoS->Items().Lines(), (std::vector<UnicodeString>{u"1年2組5席", u"2年1組3席"}));

    ASSERT_TRUE(vt::Choose(*form.CBgakunen, u"3"));
    form.Eseki->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.Eseki, u"12"));
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(User(u"S24", u"1005240007"),
              u"0,2,*未更新\r\n1,1005240007\r\n2,0\r\n3,1\r\n4,3\r\n5,1\r\n6,12\r\n7,山田　花子\r\n11,2,5\r\n12,1,3\r\n"
              u"81,hanako\r\n13,1,12\r\n");
    EXPECT_EQ(form.EditedRow(), -1);
    EXPECT_FALSE(form.Badd->Enabled());
}

TEST_F(MainFormTest, ContinuousEntryOverListedUsersOpensTheNextAndEmptiesAfterTheLast)
{
    PutPupil(u"S26", u"1005260001", 1, 1, 1, u"一");
    PutPupil(u"S26", u"1005260002", 1, 1, 2, u"二");
    TMainForm& form = Start();
    ASSERT_TRUE(ChooseFolder(form, u"S26"));
    ASSERT_TRUE(vt::Choose(*form.LBtourokuuser, 0));
    ASSERT_TRUE(vt::Click(*form.CBrenzoku));
    // Saving a listed user with continuous entry on moves to the row below. After the last row the
    // editor empties; no new number is prepared, unlike when pupils are being added.
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(form.EditedRow(), 1);
    EXPECT_EQ(form.Eid->Text(), u"1005260002");
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(form.EditedRow(), -1);
    EXPECT_EQ(form.Eid->Text(), u"");
}

TEST_F(MainFormTest, RefusedSavesAreToldAndWriteNothing)
{
    PutPupil(u"S26", u"1005260005", 1, 1, 5, u"先客");
    TMainForm& form = NewPupilIn2026();
    // The new number follows the highest one in use: with 5 taken it is 6, and the unused serials
    // 1 to 4 are not filled.
    EXPECT_EQ(form.Eid->Text(), u"1005260006");

    // Typing a number already in use warns at once.
    form.Eid->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.Eid, u"1005260005"));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"既登録のIDです！\n確認して下さい。"});
    // The warning while typing and the refusal at the save have different texts; clearing in
    // between lets the next check see the second one alone.
    script.ClearMessages();
    ASSERT_TRUE(vt::Type(*form.Ename, u"別人\r"));
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"既登録のIDです！\n別のＩＤ番号で登録して下さい。"});
    // The earlier pupil's name is still in the file, so the refused save did not overwrite it.
    EXPECT_NE(User(u"S26", u"1005260005").find(u"先客"), UnicodeString::npos);

    struct Case {
        const char16_t* number;
        const char16_t* message;
    };
    // Each number breaks one rule: the first has ten digits but begins with 100525 where the
    // folder wants 100526, the second begins correctly but has only eight digits.
    for (const Case& c :
         {Case{u"1005250001", u"ＩＤ番号の先頭６桁が選択されているフォルダーと一致しません！\n（100526）"},
          Case{u"10052600", u"ＩＤ番号は半角数字１０桁で入力して下さい！"}}) {
        script.ClearMessages();
        form.Eid->SetText(c.number);
        ASSERT_TRUE(vt::Click(*form.Badd));
        EXPECT_EQ(Texts(), std::vector<UnicodeString>{c.message});
    }
    script.ClearMessages();
    // This number is free, complete and fits the folder, so the missing grade is the only reason
    // left to refuse.
    form.Eid->SetText(u"1005260007");
    form.CBgakunen->SetItemIndex(-1);
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"学年が選択されていません！\n学年を選択して下さい。"});
    EXPECT_FALSE(tree.Exists(UserPath(u"S26", u"1005260007")));
    EXPECT_FALSE(tree.Exists(UserPath(u"S25", u"1005250001")));
    EXPECT_EQ(form.Eid->Text(), u"1005260007") << "the editor keeps what was typed";
}

TEST_F(MainFormTest, TheClassEntryTakesDigitsOrAClassName)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"3,A組\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KASIENV41.txt", u"19,1\r\n");
    // With KUMI.csv present and this marker missing, the activation would ask about the class
    // update and put a box in the way of the test.
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\update_seito_kumi.txt", u"1\r\n");
    TMainForm& form = NewPupilIn2026();
    EXPECT_TRUE(form.Pclass->Visible());
    // "3A" is neither digits nor a class name from the list. Leaving the field empties it and
    // brings the focus back, while "03" below is accepted as typed.
    ASSERT_TRUE(vt::Type(*form.Ekumi, u"3A"));
    ASSERT_TRUE(vt::Focus(*form.Eseki));
    EXPECT_EQ(form.Ekumi->Text(), u"");
    EXPECT_EQ(form.ActiveControl(), form.Ekumi);
    ASSERT_TRUE(vt::Type(*form.Ekumi, u"03"));
    ASSERT_TRUE(vt::Focus(*form.Eseki));
    EXPECT_EQ(form.Ekumi->Text(), u"03");
    // Choosing a name writes number and name into the class field and moves on to the seat.
    ASSERT_TRUE(vt::Choose(*form.CBclname, u"3:A組"));
    EXPECT_EQ(form.Ekumi->Text(), u"3:A組");
    EXPECT_EQ(form.ActiveControl(), form.Eseki);
    ASSERT_TRUE(vt::Type(*form.Eseki, u"1\r"));
    ASSERT_TRUE(vt::Type(*form.Ename, u"山田 太郎\r"));
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(User(u"S26", u"1005260001"),
              u"0,1,通常\r\n1,1005260001\r\n2,0\r\n3,1\r\n4,1\r\n5,3:A組\r\n6,1\r\n7,山田　太郎\r\n11,3,1\r\n");

    // The class-name settings program is waited for, then the list is read again.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"3,A組\r\n4,B組\r\n");
    ASSERT_TRUE(vt::Click(*form.Bsetclass));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx4kobetuenv.exe");
    EXPECT_EQ(launches[0].argument, u"7");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(form.CBclname->Items().Lines(), (std::vector<UnicodeString>{u"3:A組", u"4:B組"}));
}

TEST_F(MainFormTest, AStaffMemberIsSavedWithTheChosenAffiliation)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Choose(*form.CBnnendo, u"職員"));
    ASSERT_TRUE(vt::Click(*form.Bnewuser));
    EXPECT_EQ(form.Eid->Text(), u"2005000001");
    ASSERT_TRUE(vt::Choose(*form.CBsyozoku, u"2,数学"));
    EXPECT_EQ(form.ActiveControl(), form.Ename);
    ASSERT_TRUE(vt::Type(*form.Ename, u"佐藤　先生\r"));
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_EQ(User(u"T00", u"2005000001"), u"0,1,通常\r\n1,2005000001\r\n2,0\r\n3,2\r\n4,2,数学\r\n7,佐藤　先生\r\n");
    ASSERT_TRUE(vt::Choose(*form.LBtourokuuser, 0));
    EXPECT_EQ(form.CBsyozoku->Text(), u"2,数学");
    EXPECT_TRUE(form.CBseitoS->Items().Lines().empty());
}

TEST_F(MainFormTest, TheExplanationFlagKeepsThePanelClosedAtTheNextStart)
{
    {
        TMainForm& form = Start();
        ASSERT_TRUE(vt::Click(*form.CBexpnoagain));
        // The tick is written at once, not when the panel or the window closes.
        EXPECT_EQ(tree.Read(sx::users::kExplanationFlagPath), "1\r\n");
        ASSERT_TRUE(vt::Click(*form.Bcloseexp));
        EXPECT_FALSE(form.Psetumei->Visible());
        ASSERT_TRUE(vt::ClickMenu(*form.N10));
        EXPECT_TRUE(form.Psetumei->Visible());
        ASSERT_TRUE(vt::ClickMenu(*form.N2));
    }
    EXPECT_TRUE(sx::users::ExplanationHiddenAtStart());
}

TEST_F(MainFormTest, AFlagFileOfOneHidesThePanelAndUntickingDeletesIt)
{
    tree.Write(sx::users::kExplanationFlagPath, "1\r\n");
    TMainForm& form = Start();
    EXPECT_FALSE(form.Psetumei->Visible());
    EXPECT_TRUE(form.CBexpnoagain->Checked());
    ASSERT_TRUE(vt::ClickMenu(*form.N10));
    ASSERT_TRUE(vt::Click(*form.CBexpnoagain));
    // Unticking removes the file, and closing the panel then writes it again with 0. Both states
    // mean that the panel opens at the next start.
    EXPECT_FALSE(tree.Exists(sx::users::kExplanationFlagPath));
    ASSERT_TRUE(vt::Click(*form.Bcloseexp));
    EXPECT_EQ(tree.Read(sx::users::kExplanationFlagPath), "0\r\n");
}

TEST_F(MainFormTest, TheWindowStateIsKeptAndPutBackWithTheOneSwitch)
{
    // The file holds width, height, left and top in this order, one to a line. Finding such a file
    // at the start is what turns the keep switch on.
    tree.WriteCp932(sx::PlacementFilePath(u"sxz_kuser_1"), u"1000\r\n700\r\n40\r\n30\r\n");
    tree.WriteCp932(sx::PlacementFilePath(u"sxz_kuser_4"), u"600\r\n500\r\n10\r\n10\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(sx::users::RegisterEnv().keepWindowStates);
    EXPECT_TRUE(form.N15->Checked());
    EXPECT_EQ(form.Width(), 1000);
    EXPECT_EQ(form.Height(), 700);
    EXPECT_EQ(form.Left(), 40);

    // Going back to the original size turns the switch off and deletes the files of all the
    // register's windows, the list dialog's included.
    ASSERT_TRUE(vt::ClickMenu(*form.N14));
    EXPECT_FALSE(form.N15->Checked());
    EXPECT_FALSE(sx::users::RegisterEnv().keepWindowStates);
    for (const UnicodeString& name : sx::users::RegisterPlacementFiles())
        EXPECT_FALSE(tree.Exists(sx::PlacementFilePath(name)));

    ASSERT_TRUE(vt::ClickMenu(*form.N15));
    EXPECT_TRUE(form.N15->Checked());
    EXPECT_TRUE(tree.Exists(sx::PlacementFilePath(u"sxz_kuser_1")));
    // Ticking N15 already wrote a file. Moving the window afterwards shows that the close writes
    // the bounds of that moment again.
    form.SetBounds(50, 60, 980, 690);
    ASSERT_TRUE(vt::ClickMenu(*form.N2));
    EXPECT_EQ(tree.ReadCp932(sx::PlacementFilePath(u"sxz_kuser_1")), u"980\r\n690\r\n50\r\n60\r\n");
}

TEST_F(MainFormTest, RegisterFromAFileHandsOverToTheFullUserProgram)
{
    TMainForm& form = Start();
    HandOver(form, *form.N3, u"｛利用者管理｝「ファイルを利用して登録」をコールします。", u"33 kf", u"107");
}

TEST_F(MainFormTest, UpdateFromAFileHandsOverToTheFullUserProgram)
{
    TMainForm& form = Start();
    HandOver(form, *form.N9, u"｛利用者管理｝「ファイルを利用して更新」をコールします。", u"33 kk", u"108");
}

TEST_F(MainFormTest, AMissingClassUpdateIsOfferedAtActivation)
{
    // The class list brings up the question; without KUMI.csv the other tests start with no box
    // although the marker is missing there too.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,A組\r\n");
    // The answer has to be queued before Start, because the question comes while the window is
    // being shown.
    script.Answer(vcl::IDNO);
    TMainForm& form = Start();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], u"生徒の組情報アップデートメニューを起動します。\nよろしいか？");
    EXPECT_TRUE(launches.empty());
    EXPECT_FALSE(vcl::Application->Terminated());

    script.ClearMessages();
    script.Answer(vcl::IDYES);
    // A refusal is not remembered: the next activation asks again as long as the marker is
    // missing.
    form.FormActivate(&form);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41upuser.exe");
    EXPECT_EQ(launches[0].argument, u"65");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_TRUE(Logged(u",51,110,201,Shelvixメニューコール,sx41upuser.exe,"));
    EXPECT_EQ(Register(), u"");

    // With the marker present nothing is asked.
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\update_seito_kumi.txt", u"1\r\n");
    script.ClearMessages();
    form.FormActivate(&form);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MainFormTest, TheListCommandsCallTheListSeam)
{
    PutPupil(u"S26", u"1005260001", 1, 1, 1, u"一");
    TMainForm& form = Start();
    std::vector<bool> calls;
    // The argument tells where the call came from: false for the button, true for the menu item.
    form.OnShowUserList = [&calls](bool byMenu) { calls.push_back(byMenu); };
    ASSERT_TRUE(ChooseFolder(form, u"S26"));
    ASSERT_TRUE(vt::Click(*form.Bitiran));
    ASSERT_TRUE(vt::ClickMenu(*form.N13));
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    // The list dialog opens a row the way a click does.
    EXPECT_EQ(form.OpenUserRow(0), 0);
    EXPECT_EQ(form.Eid->Text(), u"1005260001");
    // The list has one row, so row 5 does not exist. The call returns -1 and the row opened before
    // is no longer being edited.
    EXPECT_EQ(form.OpenUserRow(5), -1);
    EXPECT_EQ(form.EditedRow(), -1);
}

TEST_F(MainFormTest, ALockModeShowsItsLabelAndAHeldLockStopsTheSave)
{
    // Lock mode 3 with a wait of 1, web use on and the build check still off.
    SetSystem(u"3,3,1\r\n5,0,10\r\n7,0\r\n9,1\r\n");
    PutPupil(u"S26", u"1005260001", 1, 1, 1, u"一");
    TMainForm& form = Start();
    EXPECT_TRUE(form.Lhaita->Visible());
    EXPECT_EQ(form.Lhaita->Caption(), u"排他有効");
    EXPECT_EQ(form.Lidhttp->Caption(), u"◆");
    ASSERT_TRUE(ChooseFolder(form, u"S26"));
    ASSERT_TRUE(vt::Choose(*form.LBtourokuuser, 0));
    // The lock appears only after the row was opened, so it is the save that meets it. The save
    // gives up without a box, and the file keeps the old name.
    tree.WriteCp932(u"\\SHELVXGYO\\HAITA41\\1005260001_H.txt", u"7\r\n");
    form.Ename->SetText(u"変更");
    ASSERT_TRUE(vt::Click(*form.Badd));
    EXPECT_TRUE(Texts().empty());
    EXPECT_NE(User(u"S26", u"1005260001").find(u"7,一"), UnicodeString::npos);
    EXPECT_EQ(form.Ename->Text(), u"変更") << "the editor keeps its contents";
}

TEST_F(MainFormTest, TheHelpCommandsShowTheirPanelsAndTheManual)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N5));
    ASSERT_NE(HelpDialog, nullptr);
    EXPECT_TRUE(HelpDialog->Visible());
    EXPECT_EQ(HelpDialog->PChelp->ActivePageIndex(), 0);

    ASSERT_TRUE(vt::ClickMenu(*form.N19));
    EXPECT_TRUE(form.Pusbarmode->Visible());
    EXPECT_EQ(form.Lusbarmode2->Caption(), u"10桁標準");
    ASSERT_TRUE(vt::Click(*form.Lpbmode));
    EXPECT_FALSE(form.Pusbarmode->Visible());
    ASSERT_TRUE(vt::ClickMenu(*form.N16));
    EXPECT_TRUE(form.Pkousinrireki->Visible());
    // The same command opens and closes this panel, while the barcode panel above is closed by a
    // click on it.
    ASSERT_TRUE(vt::ClickMenu(*form.N16));
    EXPECT_FALSE(form.Pkousinrireki->Visible());

    // The manual: the maker's copy, as the system settings do not choose the local file.
    ASSERT_TRUE(vt::ClickMenu(*form.N6));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].what.find(u"/Manual41/sx41user.pdf"), std::u16string::npos);
}

TEST_F(MainFormTest, SemicirclesZoomTheWindowAroundItsCentre)
{
    TMainForm& form = Start();
    const int width = form.Width(), height = form.Height(), left = form.Left();
    form.Gesture(&form, vcl::sgiSemiCircleRight, false);
    // The size grows by a fifth, cut to whole pixels, and the window moves left by half the
    // growth: a width of 1000 becomes 1200 and the left edge goes back by 100.
    EXPECT_EQ(form.Width(), static_cast<int>(width * 1.2));
    EXPECT_EQ(form.Height(), static_cast<int>(height * 1.2));
    EXPECT_EQ(form.Left(), left - (form.Width() - width) / 2);
    form.Gesture(&form, vcl::sgiSemiCircleLeft, false);
    // Two steps down after one step up would end below the starting size, so this reaches the
    // lower limit.
    form.Gesture(&form, vcl::sgiSemiCircleLeft, false);
    EXPECT_EQ(form.Width(), width) << "never smaller than at creation";
}

} // namespace
