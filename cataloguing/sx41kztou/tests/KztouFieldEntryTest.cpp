// The keyboard flow through the entry fields, the exit rules, the withdrawn
// box, and the window-level behaviour: placement, gestures, panel drag and
// the index settings panel.
#include "KztouFormFixture.h"

#include "catalogue/KeywordDictionaries.h"

namespace kztou_form_test {
namespace {

// Checks how the cataloguing window answers the keyboard, mouse, gestures and its settings files.
// The FieldEntry tests begin with a number taken, so that the entry fields can be used; the Window
// tests need none. Several tests walk a table of cases over one form, so what a case leaves behind
// is there for the next unless it is cleared. Expected results are read from the controls, from
// the form's own flags and from the files on the test drives.
class FieldEntry : public KztouFormTest {
protected:
    TMainForm& StartEntry()
    {
        TMainForm& form = Start();
        Scan(form, u"100");
        return form;
    }
    // Looks an edit up by component name, so that the case tables can hold names. A component of
    // another kind counts as not found.
    vcl::TEdit& Field(TMainForm& form, UnicodeStringView name)
    {
        auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent(name));
        EXPECT_NE(edit, nullptr) << plat::ToUtf8(name);
        return *edit;
    }
};

TEST_F(FieldEntry, LeavingAFieldSplitsAndNormalisesItsText)
{
    // A ｜ sends the rest to the second field and a ／ sends it to the reading field, but only if
    // that is empty: with ヨミ already there, the writer's text stays whole. The last rows rewrite
    // separators in place, and in EpubY just the first slash changes, so 2013/12/1 becomes
    // 2013.12/1. For rows without a split, `other` is a field that must stay empty.
    const struct {
        const char16_t* field;
        const char16_t* typed;
        const char16_t* before; // a text already in `other`, or nullptr
        const char16_t* other;  // the field that receives a split part
        const char16_t* kept;
        const char16_t* otherAfter;
    } cases[] = {
        {u"EbookN", u"本の題名｜上巻", nullptr, u"Ebook2N", u"本の題名", u"上巻"},
        {u"EbookN", u"題名だけ", nullptr, u"Ebook2N", u"題名だけ", u""},
        {u"EbookY", u"ホンノダイメイ｜ジョウカン", nullptr, u"Ebook2Y", u"ホンノダイメイ", u"ジョウカン"},
        {u"EwriterN", u"山田太郎／ヤマダ　タロウ", nullptr, u"EwriterY", u"山田太郎", u"ヤマダ　タロウ"},
        {u"EwriterN", u"山田太郎／ヤマダ　タロウ", u"ヨミ", u"EwriterY", u"山田太郎／ヤマダ　タロウ", u"ヨミ"},
        {u"EwriterN", u"山田太郎｜鈴木一郎", nullptr, u"Ewriter2N", u"山田太郎", u"鈴木一郎"},
        {u"EwriterY", u"ヤマダ｜スズキ", nullptr, u"Ewriter2Y", u"ヤマダ", u"スズキ"},
        {u"EpubN", u"出版社／シュッパンシャ", nullptr, u"EpubYomi", u"出版社", u"シュッパンシャ"},
        {u"Esize", u"25*30", nullptr, u"Epage", u"25X30", u""},
        {u"Esize", u"25 30", nullptr, u"Epage", u"25X30", u""},
        {u"Epage", u"216/25", nullptr, u"Esize", u"216+25", u""},
        {u"EpubY", u"2013/12", nullptr, u"Esize", u"2013.12", u""},
        {u"EpubY", u"2013/12/1", nullptr, u"Esize", u"2013.12/1", u""},
    };
    TMainForm& form = StartEntry();
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(UnicodeString(c.field) + u" " + c.typed));
        // The form is shared by all rows, so both fields are emptied first. Otherwise the 上巻 left
        // in Ebook2N by the first row would fail the second, which expects it empty.
        for (const char16_t* name : {c.field, c.other})
            Field(form, name).SetText(u"");
        if (c.before)
            Field(form, c.other).SetText(c.before);
        vt::Type(Field(form, c.field), c.typed);
        // The rules run when the field is left, not while typing. Ekanzi serves as the place to go
        // because no row uses it.
        vt::Focus(*form.Ekanzi);
        EXPECT_EQ(Field(form, c.field).Text(), c.kept);
        EXPECT_EQ(Field(form, c.other).Text(), c.otherAfter);
    }
}

TEST_F(FieldEntry, EnterMovesOnAndMarksTheScreen)
{
    TMainForm& form = StartEntry();
    EXPECT_FALSE(form.ScreenEditedFlag());
    const char16_t* chain[] = {u"EbookN", u"EbookY",  u"EsrN",  u"EsrY",  u"EwriterN", u"EwriterY", u"EpubN",
                               u"EpubY",  u"Ebunrui", u"Epage", u"Esize", u"Eteika",   u"Eisbn"};
    vt::Focus(*form.EbookN);
    // Thirteen fields give twelve steps; the last one, Eisbn, has no successor in the list and is
    // tried separately below.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        vt::PressEnter(Field(form, chain[i]));
        EXPECT_TRUE(Field(form, chain[i + 1]).Focused()) << plat::ToUtf8(chain[i]);
    }
    // No text was typed, so walking on with Enter is enough to mark the screen as edited.
    EXPECT_TRUE(form.ScreenEditedFlag());
    // Enter in Eisbn names a hidden field: the next field the user can reach.
    vt::PressEnter(*form.Eisbn);
    EXPECT_TRUE(form.EbookN->Focused());
}

TEST_F(FieldEntry, EnterTowardsAnotherPageStaysOnThePageShown)
{
    TMainForm& form = StartEntry();
    vt::SelectTab(*form.PCbase, *form.TSbasekihon2);
    vt::PressEnter(*form.Ewriter2N); // towards the hidden Ewriter2Y
    EXPECT_TRUE(form.Ewriter4N->Focused());
    vt::PressEnter(*form.Ehanb); // towards Ekanzi of the basic page
    // The page must not turn under the user: when the target lies on another page, focus goes to a
    // field of the page shown.
    EXPECT_TRUE(form.TSbasekihon2->Showing());
    EXPECT_TRUE(form.Ebook2N->Focused());
    vt::PressEnter(*form.Etokki); // towards Epage of the basic page
    EXPECT_TRUE(form.Ehanb->Focused());
}

TEST_F(FieldEntry, ArrowsMoveByTheirTable)
{
    TMainForm& form = StartEntry();
    // Up is not simply Down reversed: Down from Eisbn reaches EbookN, but Up from EbookN goes to
    // Eteika. Ekprice and Ezprice form a closed pair, where both arrows from Ekprice lead to
    // Ezprice.
    const struct {
        const char16_t* from;
        unsigned short key;
        const char16_t* to;
    } cases[] = {
        {u"EbookN", vcl::VK_UP, u"Eteika"},     {u"EbookN", vcl::VK_DOWN, u"EbookY"},
        {u"EwriterY", vcl::VK_UP, u"Esize"},    {u"Eisbn", vcl::VK_DOWN, u"EbookN"},
        {u"Ekprice", vcl::VK_UP, u"Ezprice"},   {u"Ekprice", vcl::VK_DOWN, u"Ezprice"},
        {u"Ezprice", vcl::VK_DOWN, u"Ekprice"}, {u"Eukey", vcl::VK_UP, u"Etosyo"},
    };
    for (const auto& c : cases) {
        vt::PressKey(Field(form, c.from), c.key);
        EXPECT_TRUE(Field(form, c.to).Focused()) << plat::ToUtf8(c.from);
    }
}

TEST_F(FieldEntry, WithdrawnBoxCyclesThroughItsThreeStates)
{
    TMainForm& form = StartEntry();
    vt::SelectTab(*form.PCkobetu, *form.TSkobetusyousai);
    // A check box has two looks for three states, so the caption tells marks 1 and 2 apart while
    // it is checked. The third click must also put the first caption back, or the next round would
    // start with the wrong word.
    const struct {
        bool checked;
        const char16_t* caption;
        int mark;
    } steps[] = {{true, u"除籍資料", 1}, {true, u"不明資料", 2}, {false, u"除籍資料", 0}};
    for (const auto& s : steps) {
        vt::Click(*form.CBzyoseki);
        EXPECT_EQ(form.CBzyoseki->Checked(), s.checked);
        EXPECT_EQ(form.CBzyoseki->Caption(), s.caption);
        EXPECT_EQ(form.WithdrawalMark(), s.mark);
    }
    // Missing, registered: the status record says so.
    vt::Click(*form.CBzyoseki);
    // The loop ended at mark 0, so two clicks reach mark 2.
    vt::Click(*form.CBzyoseki);
    vt::Type(*form.EbookN, u"不明の本");
    vt::Click(*form.Btouroku);
    EXPECT_EQ(StoredStatus(100), sx::kStatusMissing);
}

TEST_F(FieldEntry, CancelSwallowsTheNextLeaveOnce)
{
    TMainForm& form = StartEntry();
    // Leaving the field would normally split this text at the ｜, so the cancel moves the focus
    // away from a field whose exit rule has work to do.
    vt::Type(*form.EbookN, u"本の題名｜上巻");
    script.Answer(vcl::IDYES, u"現在のデータを登録しません。よろしいか?");
    vt::ClickMenu(*form.N5);
    EXPECT_TRUE(form.Eznum->Focused());
    // The focus change of the cancel itself cleared the flag at Eznum.
    EXPECT_FALSE(form.SwallowNext());
    EXPECT_EQ(form.EbookN->Text(), u"");
}

class Window : public KztouFormTest {};

TEST_F(Window, PlacementFileIsCheckedReadAndWritten)
{
    const UnicodeString path = u"C:\\SX41LENV\\SXZ\\sxz_kztou.txt";
    // The first line is the width, the third the left edge and the fourth the top. The width of
    // 300 gives way to the design width and 5000 is not taken over, while 20 is kept: each value
    // is judged by itself.
    tree.WriteCp932(path, u"300\r\n600\r\n5000\r\n20\r\n");
    TMainForm& form = Start();
    // The design width is 1024 of client area plus whatever the window frame adds.
    const int designWidth = 1024 + (form.Width() - form.ClientWidth());
    EXPECT_TRUE(form.N13->Checked());
    EXPECT_EQ(form.Width(), designWidth);
    EXPECT_EQ(form.Top(), 20);
    EXPECT_NE(form.Left(), 5000);
    // Remembering on: every close writes the file.
    vt::CloseByUser(form);
    // The first line now holds the width really used, not the 300 that was read.
    const UnicodeString written = tree.ReadCp932(path);
    EXPECT_EQ(written.substr(0, written.find(u"\r\n")), plat::IntToStr(designWidth));
}

TEST_F(Window, PlacementIsForgottenByOriginalAndKeptByRemember)
{
    const UnicodeString path = u"C:\\SX41LENV\\SXZ\\sxz_kztou.txt";
    TMainForm& form = Start();
    EXPECT_FALSE(form.N13->Checked());
    vt::ClickMenu(*form.N13);
    EXPECT_TRUE(form.N13->Checked());
    // The file appears at once, without waiting for a close. Its presence is also what ticks N13
    // at the next start, as the test above shows.
    EXPECT_TRUE(tree.Exists(path));
    vt::ClickMenu(*form.N12);
    EXPECT_FALSE(form.N13->Checked());
    EXPECT_FALSE(tree.Exists(path));
    // Remembering off: the close writes nothing.
    vt::CloseByUser(form);
    EXPECT_FALSE(tree.Exists(path));
}

TEST_F(Window, GesturesTurnThePagesInARing)
{
    // Entry 4 turns the touch strips on. The whole file is replaced, so the terminal number 2 has
    // to be given again.
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"4,1\r\n1,2\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.Pgesture1->Visible());
    EXPECT_TRUE(form.Pgesture2->Visible());
    bool handled = false;
    // Left goes forward and Right goes back: TSbasekihon to TSbasesyosi, back again, then past the
    // start of the ring to TSbasenaiyou.
    form.PgestureGesture(form.Pgesture1, vcl::sgiLeft, handled);
    EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasesyosi);
    form.PgestureGesture(form.Pgesture1, vcl::sgiRight, handled);
    EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasekihon);
    form.PgestureGesture(form.Pgesture1, vcl::sgiRight, handled);
    EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasenaiyou);
    // The strip passed as sender decides which set of pages turns: Pgesture1 works PCbase,
    // Pgesture2 works PCkobetu.
    form.PgestureGesture(form.Pgesture2, vcl::sgiRight, handled);
    EXPECT_EQ(form.PCkobetu->ActivePage(), form.TSkobetusyousai);
    // A page outside the ring: nothing changes.
    form.PCbase->SetActivePage(form.TSbasekihon2);
    form.PgestureGesture(form.Pgesture1, vcl::sgiRight, handled);
    EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasekihon2);
    form.PgestureGesture(form.Pgesture1, vcl::sgiCheck, handled);
    EXPECT_TRUE(vcl::Application->Terminated());
}

TEST_F(Window, NoGestureStripsWithoutTouch)
{
    TMainForm& form = Start();
    EXPECT_FALSE(form.Pgesture1->Visible());
    EXPECT_FALSE(form.Pgesture2->Visible());
}

TEST_F(Window, FloatingPanelFollowsALeftDrag)
{
    TMainForm& form = Start();
    vt::ClickMenu(*form.N31);
    // Read after the panel is opened, so that any placing done on opening does not count as part
    // of the drag.
    const int left = form.Ptanmatu->Left(), top = form.Ptanmatu->Top();
    vt::Drag(*form.Ptanmatu, {10, 10}, {{30, 25}, {50, 40}});
    // Movement is measured from the point of the press: from 10,10 to the last point 50,40 makes
    // 40 across and 30 down, and the stop at 30,25 adds nothing.
    EXPECT_EQ(form.Ptanmatu->Left(), left + 40);
    EXPECT_EQ(form.Ptanmatu->Top(), top + 30);
}

TEST_F(Window, WebIndicatorTellsTheServiceState)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::MouseMove(*form.Lidhttp, {5, 5}));
    // The fixture's system settings have the web service off, hence this text.
    EXPECT_EQ(vt::StatusText(*form.SBhelp, 0), u"Shelvix-WEB通信無効");
    ASSERT_TRUE(vt::Unhover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp, 0), u"");
}

TEST_F(Window, IndexSettingsPanelRestoresSavesAndCloses)
{
    tree.WriteCp932(sx::kIndexSettingsPath, u"8,1\r\n");
    TMainForm& form = Start();
    // The file's choice replaced the standard one.
    EXPECT_TRUE(form.CBindex[8]->Checked());
    EXPECT_FALSE(form.CBindex[0]->Checked());
    vt::ClickMenu(*form.N8);
    vt::Click(*form.Bsetdef);
    EXPECT_TRUE(form.CBindex[0]->Checked());
    EXPECT_FALSE(form.CBindex[8]->Checked());
    // Bsetdef changes just the boxes. Closing here writes nothing, so the file keeps its single
    // line.
    vt::Click(*form.Lpindexclose);
    EXPECT_FALSE(form.Pselect->Visible());
    EXPECT_EQ(tree.ReadCp932(sx::kIndexSettingsPath), u"8,1\r\n");

    // Closing did not bring the file's choice back: the boxes still hold the standard set, so this
    // save turns 8,1 into 8,0.
    vt::ClickMenu(*form.N8);
    vt::Click(*form.Bsaveindex);
    EXPECT_TRUE(script.Shown(u"更新しました。"));
    // All twenty boxes are written, the cleared ones as 0.
    EXPECT_EQ(tree.ReadCp932(sx::kIndexSettingsPath),
              u"0,1\r\n1,1\r\n2,1\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n7,1\r\n8,0\r\n9,1\r\n10,1\r\n11,1\r\n12,0\r\n13,0\r\n"
              u"14,0\r\n15,1\r\n16,0\r\n17,0\r\n18,0\r\n19,0\r\n");
    EXPECT_FALSE(form.Pselect->Visible());
}

TEST_F(Window, FailedIndexSaveIsNoUpdate)
{
    TMainForm& form = Start();
    // A folder under the settings file's name makes the save fail. It is made after the start, so
    // the window opens as usual.
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "SXI" / "indexset.txt");
    script.SetFallbackAnswer(vcl::IDOK);
    vt::ClickMenu(*form.N8);
    vt::Click(*form.Bsaveindex);
    // Both messages are checked, because announcing the update before knowing the result of the
    // write would show the two together.
    EXPECT_FALSE(script.Shown(u"更新しました。"));
    EXPECT_TRUE(script.Shown(u"インデックス設定を保存できませんでした！"));
}

} // namespace
} // namespace kztou_form_test
