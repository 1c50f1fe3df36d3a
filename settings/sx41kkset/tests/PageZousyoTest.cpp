/*
 * Tests the cataloguing page against its terminal file. Open starts the form and turns to the
 * page, the test clicks boxes or chooses list entries, and SaveByUser saves and returns the boxes
 * that appeared. An empty result means there was no change to save; otherwise the file is compared
 * line by line. A test that needs a file of its own writes it before Open.
 */
#include "KksetFormFixture.h"
#include "settings/TerminalFilesStore.h"

using kkset_form_test::Bytes;
using vcl::testing::Choose;
using vcl::testing::Click;

namespace {

const std::vector<UnicodeString> kSaved{u"更新しました。"};

class PageZousyoTest : public kkset_form_test::KksetFormTest {
protected:
    // The window started, this page shown (chosen from code: no prompt) and the start-up's boxes forgotten.
    TMainForm& Open()
    {
        TMainForm& form = StartQuietly();
        form.PCkkankyou->SetActivePageIndex(TMainForm::PageZousyo);
        return form;
    }
    // "変更を保存" as the user clicks it: the boxes it showed.
    std::vector<UnicodeString> SaveByUser(TMainForm& form)
    {
        // Clearing first limits the returned boxes to this save, so one test can save several
        // times and judge each on its own.
        script.ClearMessages();
        vcl::testing::Click(*form.BsaveEnv);
        return Texts();
    }
    // Boxes 1-7, E, C and 11, in key order.
    static std::vector<bool> Boxes(const TZousyoPage& p)
    {
        // Keys 9 and 10 are lists and have no place here. E and C are two boxes that share key 8.
        return {p.CBautokobetuload->Checked(), p.CBndlkensaku->Checked(),  p.CBschool->Checked(),
                p.CBsintyaku->Checked(),       p.CBkobetukanch->Checked(), p.CBkobetuhokan->Checked(),
                p.CBhurigana->Checked(),       p.CBbunE->Checked(),        p.CBbunC->Checked(),
                p.CBchuwagaki->Checked()};
    }
};

TEST_F(PageZousyoTest, AFreshTreeShowsTheCataloguingDefaults)
{
    TMainForm& form = Open();
    TZousyoPage& p = form.zousyoPage;
    // Without a file, box 5 and box E are off. The standard settings further down switch both on,
    // so the two sets of values must not be merged.
    EXPECT_EQ(Boxes(p), (std::vector<bool>{1, 1, 0, 1, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(p.CBwebdatahani->Text(), u"3,可能な全データを取得");
    EXPECT_FALSE(p.CBwebdatahani->Enabled());
    EXPECT_EQ(p.CBtosyoauto->Text(), u"1,著者ヨミを１桁");
    EXPECT_FALSE(p.CBbunK->Visible());
    EXPECT_TRUE(SaveByUser(form).empty());
}

TEST_F(PageZousyoTest, AUserChangeIsSaved)
{
    // Key 9 always shows and saves the full range.
    tree.WriteCp932(sx::kCatalogTerminalPath, u"1,0\r\n8,10\r\n9,1\r\n10,2\r\n");
    TMainForm& form = Open();
    TZousyoPage& p = form.zousyoPage;
    EXPECT_EQ(p.CBwebdatahani->Text(), u"3,可能な全データを取得");
    // Key 8 holds one digit per box: in 10 the first is E, on, and the second is C, off. Clicking
    // C makes it 11.
    EXPECT_TRUE(p.CBbunE->Checked());
    EXPECT_FALSE(p.CBbunC->Checked());

    ASSERT_TRUE(Click(*p.CBbunC));
    EXPECT_EQ(SaveByUser(form), kSaved);
    // The saved value equals the list index, so index 4 turns key 10 from 2 into 4.
    ASSERT_TRUE(Choose(*p.CBtosyoauto, 4));
    ASSERT_TRUE(Click(*p.CBchuwagaki));
    EXPECT_EQ(SaveByUser(form), kSaved);
    // Keys 2 to 7 and 11 were not in the file; a save writes them all, with 0 for a box that is
    // off. Key 9 becomes 3 although it was loaded as 1.
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              Bytes({u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,11", u"9,3", u"10,4", u"11,1"}));
}

TEST_F(PageZousyoTest, StandardSettingsAreShownAndSaved)
{
    TMainForm& form = Open();
    TZousyoPage& p = form.zousyoPage;
    // A fresh page already shows entry 1, so entry 0 is chosen first to make the reset of this
    // list visible.
    ASSERT_TRUE(Choose(*p.CBtosyoauto, 0));
    ASSERT_TRUE(Click(*p.LsetdefaultZousyo));
    EXPECT_EQ(Boxes(p), (std::vector<bool>{1, 1, 0, 1, 1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(p.CBtosyoauto->Text(), u"1,著者ヨミを１桁");
    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              Bytes({u"1,1", u"2,1", u"3,0", u"4,1", u"5,1", u"6,1", u"7,0", u"8,11", u"9,3", u"10,1", u"11,0"}));
}

} // namespace
