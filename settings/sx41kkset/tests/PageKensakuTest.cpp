/*
 * Tests the search page of the settings window, whose two columns of eight switches steer index
 * search and full-text search. Clicks on the preset links and the standard button change the
 * switches, and the save button writes them to the search terminal file. There, the two columns
 * share a line for each switch, packed into one two-digit number. The tests read the controls back
 * through the column helpers and compare the file line by line. The last test covers the help
 * texts shown under the mouse.
 */
#include "KksetFormFixture.h"
#include "settings/TerminalFilesStore.h"

using kkset_form_test::Bytes;
using vcl::testing::Choose;
using vcl::testing::Click;

namespace {

// Seeing exactly this box after a save means the page was marked as changed and was written.
const std::vector<UnicodeString> kSaved{u"更新しました。"};

// The eight switches of a column, in the order 類語, 自動区切り, 単語区切り,
// １語, かな･単語辞書, 複合語辞書, 単漢字辞書, カナ拡張.
using Switches = std::vector<bool>;

class PageKensakuTest : public kkset_form_test::KksetFormTest {
protected:
    // The window started, this page shown (chosen from code: no prompt) and the start-up's boxes forgotten.
    TMainForm& Open()
    {
        TMainForm& form = StartQuietly();
        form.PCkkankyou->SetActivePageIndex(TMainForm::PageKensaku);
        return form;
    }
    // "変更を保存" as the user clicks it: the boxes it showed.
    std::vector<UnicodeString> SaveByUser(TMainForm& form)
    {
        // Forgets earlier boxes, so that the returned ones come from this save alone.
        script.ClearMessages();
        vcl::testing::Click(*form.BsaveEnv);
        return Texts();
    }
    // Returns the switches in the fixed order given above, so a column compares directly with a
    // preset's row of flags. FullTextColumn keeps the same order for the other column.
    static Switches IndexColumn(const TKensakuPage& p)
    {
        return {p.CBruigo->Checked(),           p.CBauto->Checked(),
                p.CBtango->Checked(),           p.CBmono->Checked(),
                p.CBkanatango_zisyo->Checked(), p.CBhukugou_zisyo->Checked(),
                p.CBtankanji_zisyo->Checked(),  p.CBkana->Checked()};
    }
    static Switches FullTextColumn(const TKensakuPage& p)
    {
        return {p.CBruigo2->Checked(),           p.CBauto2->Checked(),
                p.CBtango2->Checked(),           p.CBmono2->Checked(),
                p.CBkanatango_zisyo2->Checked(), p.CBhukugou_zisyo2->Checked(),
                p.CBtankanji_zisyo2->Checked(),  p.CBkana2->Checked()};
    }
};

TEST_F(PageKensakuTest, EachPresetSetsItsColumnOnly)
{
    struct Case {
        // A pointer to a member, so the table can name a link before there is a form; it is joined
        // to the page in the loop.
        vcl::TLabel* TKensakuPage::*link;
        bool fullText;
        Switches expected;
        bool zenKobetu; // what a full-text preset gives 個別館も検索
    };
    // Each index preset has a full-text twin with the same eight flags. They differ in
    // CBzenKobetu, which index presets leave alone while full-text ones set it, on only for
    // LsetZenMax.
    const Case cases[] = {
        {&TKensakuPage::LsetInNormal, false, {0, 1, 0, 0, 1, 1, 0, 0}, false},
        {&TKensakuPage::LsetInTan, false, {0, 1, 1, 0, 0, 0, 0, 0}, false},
        {&TKensakuPage::LsetInMax, false, {1, 1, 1, 1, 1, 1, 1, 0}, false},
        {&TKensakuPage::LsetInKugiri, false, {0, 0, 0, 1, 0, 0, 1, 0}, false},
        {&TKensakuPage::LsetZenNormal, true, {0, 1, 0, 0, 1, 1, 0, 0}, false},
        {&TKensakuPage::LsetZenTan, true, {0, 1, 1, 0, 0, 0, 0, 0}, false},
        {&TKensakuPage::LsetZenMax, true, {1, 1, 1, 1, 1, 1, 1, 0}, true},
        {&TKensakuPage::LsetZenKugiri, true, {0, 0, 0, 1, 0, 0, 1, 0}, false},
    };
    TMainForm& form = Open();
    TKensakuPage& p = form.kensakuPage;
    for (const Case& c : cases) {
        vcl::TLabel* link = p.*c.link;
        SCOPED_TRACE(plat::ToUtf8(link->Name()));
        // Every switch of both columns on, and the kana switches too, so each preset shows what it clears.
        for (vcl::TCheckBox* box :
             {p.CBruigo, p.CBauto, p.CBtango, p.CBmono, p.CBkanatango_zisyo, p.CBhukugou_zisyo, p.CBtankanji_zisyo,
              p.CBkana, p.CBruigo2, p.CBauto2, p.CBtango2, p.CBmono2, p.CBkanatango_zisyo2, p.CBhukugou_zisyo2,
              p.CBtankanji_zisyo2, p.CBkana2, p.CBzenKobetu})
            box->SetChecked(true);
        // This save clears the mark that the setup left. The box after the click can then come
        // only from the preset.
        ASSERT_TRUE(SaveByUser(form) == kSaved);

        ASSERT_TRUE(Click(*link));
        const Switches all(8, true);
        EXPECT_EQ(c.fullText ? FullTextColumn(p) : IndexColumn(p), c.expected);
        // The column the preset doesn't own must still have all eight switches on.
        EXPECT_EQ(c.fullText ? IndexColumn(p) : FullTextColumn(p), all);
        // For an index preset true is expected, as the setup turned the box on and nothing may
        // touch it.
        EXPECT_EQ(p.CBzenKobetu->Checked(), c.fullText ? c.zenKobetu : true);
        // A preset is a change of the page.
        EXPECT_EQ(SaveByUser(form), kSaved);
    }
}

TEST_F(PageKensakuTest, PresetsAreSavedAsTwoDigitFlags)
{
    TMainForm& form = Open();
    TKensakuPage& p = form.kensakuPage;
    EXPECT_EQ(p.CBmaxhitnum->Text(), u"1000冊");
    EXPECT_EQ(p.CBittido->Text(), u"30％以上");
    EXPECT_EQ(p.CBkidoumode->Text(), u"インデックス検索");

    // The two presets are chosen to differ, so the saved numbers show which column each digit
    // comes from.
    ASSERT_TRUE(Click(*p.LsetInMax));
    ASSERT_TRUE(Click(*p.LsetZenKugiri));
    ASSERT_TRUE(Choose(*p.CBmaxhitnum, u"５００冊"));
    ASSERT_TRUE(Choose(*p.CBittido, u"５０％以上"));
    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath), Bytes({u"1,500", u"2,50", u"3,0", u"4,10", u"5,0", u"6,10", u"7,10",
                                                         u"8,11", u"9,10", u"10,10", u"11,11", u"12,0"}));
}

TEST_F(PageKensakuTest, StandardSettingsCheckAllButKanaInBothColumns)
{
    // Each value differs from the standard: 0 stands for no limit and for every match rate, 1
    // starts in full-text search, and 12,11 turns the kana switch on in both columns so that the
    // button has something to clear.
    tree.WriteCp932(sx::kSearchTerminalPath, u"1,0\r\n2,0\r\n3,1\r\n12,11\r\n");
    TMainForm& form = Open();
    TKensakuPage& p = form.kensakuPage;
    EXPECT_EQ(p.CBmaxhitnum->Text(), u"制限なし");
    EXPECT_EQ(p.CBittido->Text(), u"すべて");
    EXPECT_EQ(p.CBkidoumode->Text(), u"全文検索");

    ASSERT_TRUE(Click(*p.LsetdefalutKensaku));
    const Switches standard{1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(IndexColumn(p), standard);
    EXPECT_EQ(FullTextColumn(p), standard);
    EXPECT_TRUE(p.CBzenKobetu->Checked());
    EXPECT_EQ(p.CBmaxhitnum->Text(), u"５００冊");
    EXPECT_EQ(p.CBittido->Text(), u"５０％以上");
    EXPECT_EQ(p.CBkidoumode->Text(), u"インデックス検索");

    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath), Bytes({u"1,500", u"2,50", u"3,0", u"4,11", u"5,1", u"6,11", u"7,11",
                                                         u"8,11", u"9,11", u"10,11", u"11,11", u"12,0"}));
}

TEST_F(PageKensakuTest, MouseEnteringAFieldExplainsItAndTheBackgroundEmptiesIt)
{
    TMainForm& form = Open();
    TKensakuPage& p = form.kensakuPage;
    EXPECT_EQ(p.Lkensaku_exp->Caption(), u"書誌検索にかかわる説明を表示");
    ASSERT_TRUE(vcl::testing::Hover(*p.CBzenKobetu));
    EXPECT_EQ(p.Lkensaku_exp->Caption(), u"全文検索時に、「個別館書誌データ」も検索対象にします。購入書店や費目、原簿番"
                                         u"号、受入年月日、追加データなども検索対象にすることができます。");
    // The panel behind the fields has no explanation of its own, so moving onto it clears the last
    // one.
    ASSERT_TRUE(vcl::testing::Hover(*p.Panel8));
    EXPECT_EQ(p.Lkensaku_exp->Caption(), u"");
}

} // namespace
