// Taking an accession number: the code's reading, the other-school rule, the
// per-book lock, loading an existing record, and the free-number buttons.
#include "KztouFormFixture.h"

namespace kztou_form_test {
namespace {

using NumberEntry = KztouFormTest;

// Enter in an empty number box is no error: no message comes and Psyosi stays disabled, because no
// number was taken.
TEST_F(NumberEntry, EmptyEnterKeepsTheFocus)
{
    TMainForm& form = Start();
    vt::PressEnter(*form.Eznum);
    EXPECT_TRUE(form.Eznum->Focused());
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_FALSE(form.Psyosi->Enabled());
}

// The box pads 123 to 000123 while the caption keeps it short, and the box is disabled so that the
// number cannot change under the lock. The lock file holds this terminal's own number, 2, which
// tells other terminals whose it is.
TEST_F(NumberEntry, NewNumberOpensAnEmptyEntryUnderItsLock)
{
    TMainForm& form = Start();
    Scan(form, u"123");
    EXPECT_EQ(form.Eznum->Text(), u"000123");
    EXPECT_EQ(form.Lznum->Caption(), u"123");
    EXPECT_EQ(form.CurrentNumber(), 123);
    EXPECT_TRUE(form.EbookN->Focused());
    EXPECT_FALSE(form.Eznum->Enabled());
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.N3->Enabled());
    EXPECT_FALSE(form.ScreenEditedFlag());
    EXPECT_EQ(LockHolder(123), u"2\r\n");
    EXPECT_TRUE(script.Messages().empty());
}

TEST_F(NumberEntry, LookupPanelTakesTheFocusWhenShown)
{
    // Key 2 with 1 switches the look-up panel on, so the scan goes to the search box first and
    // registering stays closed until that step is over.
    tree.WriteCp932(sx::kCatalogTerminalPath, u"2,1\r\n");
    TMainForm& form = Start();
    form.hooks.isbnLookup = nullptr;
    Scan(form, u"7");
    EXPECT_TRUE(form.Ejan->Focused());
    EXPECT_TRUE(form.Bopaccan->Enabled());
    EXPECT_FALSE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.Bcancel->Enabled());
    // With no look-up installed, Enter there opens the commands.
    vt::PressEnter(*form.Ejan);
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_TRUE(form.EbookN->Focused());
}

// Rule 0 takes the last six digits whatever the school, so 0099000123 gives 123. Rule 2 refuses
// that code, accepts 0001000124 as 124 and answers eleven digits with the format message. Rule 1
// reads 654321 as 54321, without its first digit.
TEST_F(NumberEntry, CodesAreReadByTheSchoolRule)
{
    const struct {
        int rule;
        const char16_t* code;
        int number; // 0: refused
        const char16_t* message;
    } cases[] = {
        {0, u"0099000123", 123, nullptr}, // another school's code, its last six digits
        {2, u"0099000123", 0, u"他校の資料です！\n他校検査が不要の場合は、\n学校番号検査の設定を変更して下さい。"},
        {2, u"0001000124", 124, nullptr},
        {2, u"12345678901", 0, u"資料バーコードのフォーマットが不正です!"},
        {1, u"654321", 54321, nullptr},
    };
    TMainForm& form = Start();
    // One window serves every case, so each must leave the number box ready for the next: a
    // refusal empties it, an accepted number is cancelled, which also drops its lock. An earlier
    // message must not satisfy a later check.
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.code));
        script.ClearMessages();
        vt::ClickMenu(*form.N31);
        vt::Choose(*form.CBschool, c.rule);
        vt::Click(*form.Ptanmatuclose);
        Scan(form, c.code);
        EXPECT_EQ(form.CurrentNumber(), c.number);
        if (c.message) {
            EXPECT_TRUE(script.Shown(c.message));
            EXPECT_EQ(form.Eznum->Text(), u"");
            EXPECT_TRUE(form.Eznum->Focused());
        } else {
            EXPECT_TRUE(script.Messages().empty());
            EXPECT_EQ(form.Eznum->Text(), sx::AccessionNumberText(c.number));
            vt::Click(*form.Bcancel);
            EXPECT_FALSE(BookLocked(c.number));
        }
    }
}

TEST_F(NumberEntry, ExistingRecordIsLoadedWithTheNotice)
{
    PutRecord(5, u",$T1本の題名,$t1ホンノダイメイ,$A1山田太郎,$i4-00-000000-0", u",$u2019/8/8,$U1",
              sx::kStatusWithdrawn);
    TMainForm& form = Start();
    Scan(form, u"5");
    EXPECT_TRUE(script.Shown(u"既登録の蔵書です。上書き修正が可能です。"));
    EXPECT_EQ(form.EbookN->Text(), u"本の題名");
    EXPECT_EQ(form.EbookY->Text(), u"ホンノダイメイ");
    EXPECT_EQ(form.EwriterN->Text(), u"山田太郎");
    EXPECT_EQ(form.Eukey->Text(), u"2019/8/8");
    EXPECT_TRUE(form.CBzyoseki->Checked());
    EXPECT_EQ(form.WithdrawalMark(), 1);
    // A loaded record counts as edited at once, unlike a new number.
    EXPECT_TRUE(form.ScreenEditedFlag());
    EXPECT_TRUE(form.OverwriteMode());
}

TEST_F(NumberEntry, NoticeFollowsItsBox)
{
    // Key 11 with 0 turns the notice off; the record is loaded all the same.
    tree.WriteCp932(sx::kCatalogTerminalPath, u"11,0\r\n");
    PutRecord(5, u",$T1本の題名", u",$u2019/8/8");
    TMainForm& form = Start();
    Scan(form, u"5");
    EXPECT_FALSE(script.Shown(u"既登録の蔵書です。上書き修正が可能です。"));
    EXPECT_EQ(form.EbookN->Text(), u"本の題名");
}

// The record is stored whole before its short file is cut, so the short record is what fails. The
// lock must go with the number, or other terminals would be warned about a book nobody is working
// on.
TEST_F(NumberEntry, UnreadableShortRecordGivesUpTheNumberAndItsLock)
{
    PutRecord(5, u",$T1本の題名", u",$u2019/8/8");
    // The per-collection file cut short.
    tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), "00,");
    TMainForm& form = Start();
    Scan(form, u"5");
    EXPECT_TRUE(script.Shown(u"個別館書誌エラー！"));
    EXPECT_FALSE(form.ScreenEditedFlag());
    EXPECT_FALSE(form.Psyosi->Enabled());
    EXPECT_TRUE(form.Eznum->Enabled());
    EXPECT_FALSE(BookLocked(5));
}

TEST_F(NumberEntry, UnreadableStatusGivesUpTheNumberAndItsLock)
{
    tree.Write(sx::HoldingsFilePath(0), std::string(20, '\0'));
    TMainForm& form = Start();
    Scan(form, u"5");
    EXPECT_TRUE(script.Shown(u"書誌登録管理ファイルを作成できません！"));
    EXPECT_FALSE(form.Psyosi->Enabled());
    EXPECT_FALSE(BookLocked(5));
}

// Terminal 5 holds the lock of book 8. After No the window forgets the number, but the lock file
// must still say 5: removing it would free a book the other terminal may be working on.
TEST_F(NumberEntry, ForeignLockAnsweredNoGivesUpTheNumber)
{
    tree.WriteCp932(sx::LockFilePath(u"ZN8"), u"5\r\n");
    script.Answer(vcl::IDNO, u"作業を継続しますか?");
    TMainForm& form = Start();
    Scan(form, u"8");
    EXPECT_TRUE(script.Shown(u"この資料は、他の端末で登録・修正中の可能性があります。\n他の端末を確認して作業の重複があ"
                             u"れば、\n登録（修正）を中止して下さい。"));
    EXPECT_EQ(form.CurrentNumber(), 0);
    EXPECT_EQ(form.BookLockState(), 0);
    EXPECT_EQ(form.Eznum->Text(), u"");
    EXPECT_TRUE(form.Eznum->Focused());
    EXPECT_EQ(LockHolder(8), u"5\r\n");
}

// Yes overwrites the lock file, from 5 to 2, and the entry goes on as for an unlocked number.
TEST_F(NumberEntry, ForeignLockAnsweredYesIsTakenOver)
{
    tree.WriteCp932(sx::LockFilePath(u"ZN8"), u"5\r\n");
    script.Answer(vcl::IDYES, u"作業を継続しますか?");
    TMainForm& form = Start();
    Scan(form, u"8");
    EXPECT_EQ(form.CurrentNumber(), 8);
    EXPECT_EQ(form.BookLockState(), 1);
    EXPECT_EQ(LockHolder(8), u"2\r\n");
    EXPECT_TRUE(form.EbookN->Focused());
}

// Both buttons search from the last number entered, which survives a cancel, and skip registered
// numbers: up from 10 passes 11 and 12 to 13, and down from 13 passes them again to 10. The lowest
// number is 1, so down from 0 or 1 takes none.
TEST_F(NumberEntry, FreeNumberButtonsAtTheirEdges)
{
    PutRecord(11, u",$T1一", u",$u2019/8/8");
    PutRecord(12, u",$T1二", u",$u2019/8/8");
    script.SetFallbackAnswer(vcl::IDOK);
    TMainForm& form = Start();
    // Nothing entered yet: the last number is 0.
    vt::Click(*form.Bzdown);
    EXPECT_TRUE(form.Eznum->Focused());
    EXPECT_EQ(form.CurrentNumber(), 0);
    vt::Click(*form.Bzup);
    EXPECT_EQ(form.CurrentNumber(), 1);
    EXPECT_EQ(form.Eznum->Text(), u"000001");
    vt::Click(*form.Bcancel);
    // From 1 downwards: only the focus.
    vt::Click(*form.Bzdown);
    EXPECT_EQ(form.CurrentNumber(), 0);
    EXPECT_TRUE(form.Eznum->Focused());
    // Upwards from 10 passes over the two registered numbers.
    Scan(form, u"10");
    vt::Click(*form.Bcancel);
    vt::Click(*form.Bzup);
    EXPECT_EQ(form.CurrentNumber(), 13);
    vt::Click(*form.Bcancel);
    vt::Click(*form.Bzdown);
    EXPECT_EQ(form.CurrentNumber(), 10);
}

// The unknown number 6 leaves the OK button disabled, and Bsanagain starts another try. Record 5
// is shown in the memo before it is copied. The copy marks the screen as edited, but the entry
// keeps its own number, 20, and the log names the pair.
TEST_F(NumberEntry, ReferenceRecordIsCopiedUnderTheCurrentNumber)
{
    PutRecord(5, u",$T1参照の本,$A1著者", u",$u2019/8/8");
    TMainForm& form = Start();
    Scan(form, u"20");
    vt::ClickMenu(*form.N30);
    EXPECT_TRUE(form.Psansyou->Visible());
    vt::Type(*form.Esansyounum, u"6\r");
    EXPECT_TRUE(script.Shown(u"指定した書誌が見つかりません！"));
    EXPECT_FALSE(form.Boksansyou->Enabled());
    vt::Click(*form.Bsanagain);
    vt::Type(*form.Esansyounum, u"5\r");
    EXPECT_NE(form.Mbsansyou->Text().find(u"参照の本"), UnicodeString::npos);
    vt::Click(*form.Boksansyou);
    EXPECT_FALSE(form.Psansyou->Visible());
    EXPECT_EQ(form.EbookN->Text(), u"参照の本");
    EXPECT_TRUE(form.ScreenEditedFlag());
    EXPECT_EQ(form.CurrentNumber(), 20);
    EXPECT_TRUE(Logged(u"123,064,書誌登録・他書誌参照,20→5"));
}

} // namespace
} // namespace kztou_form_test
