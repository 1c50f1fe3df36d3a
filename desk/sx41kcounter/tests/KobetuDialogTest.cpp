// The per-collection defaults dialog: sets stored and loaded, the lines of
// other programs kept, the lists, a shop's terms and the new-arrivals switch.
#include "CounterFormFixture.h"
#include "KobetuDialog.h"
#include "RegistrationPanel.h"
#include "vcl/ComCtrls.h"

namespace counter_form_test {
namespace {

// Opens the dialog through the registration panel's link and checks its fields, the files it
// stores and what the panel shows afterwards. A test starts the desk and then works in one or more
// dialog sessions, each run inside the click that opens it. The panel takes over the dialog's
// shop, date and new-arrivals switch when the session ends, so those checks stand after
// WithDialog. Files meant for the desk's start are written before Start; an edited list file is
// read again when its editor button is clicked.
class KobetuDialogTest : public CounterFormTest {
protected:
    void SetUp() override
    {
        CounterFormTest::SetUp();
        // A row holds number, name, discount and the two method indexes, so shop 2 gives 5, 2 and
        // 1. The list puts an entry 0 before the rows, which makes an item's index equal its shop
        // number here.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"1,駅前書店,10,1,0\r\n2,本の森,5,2,1\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\HIMOKU.csv", u"1,図書費\r\n2,寄付\r\n");
    }

    // Runs `act` on the dialog shown from the panel's link, then closes it.
    void WithDialog(TMainForm& form, const std::function<void(TKobetuDialog&)>& act)
    {
        // Registered before the click, because the click returns only once the modal dialog has
        // closed. A failed ASSERT inside act leaves act alone, so Bclose is still clicked and the
        // test cannot hang in the dialog.
        script.OnModal<TKobetuDialog>(u"KobetuDialog", [&](TKobetuDialog& d) {
            act(d);
            vt::Click(*d.Bclose);
        });
        form.Pbooktouroku->Show();
        ASSERT_TRUE(vt::Click(*RegistrationPanelOf(form)->Lkobetukan));
    }
};

TEST_F(KobetuDialogTest, ASetIsStoredWithOtherProgramsLinesAndReadBack)
{
    // $w belongs to the dialog, and its old 3 must give way to the new discount 5. $c, $G and $R
    // are not the dialog's and must come through unchanged, in their old order, after its own
    // lines.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\個別館2.csv", u"$c,900\r\n$w,3\r\n$G,A-1\r\n$R,1\r\n");
    TMainForm& form = Start();
    WithDialog(form, [&](TKobetuDialog& d) {
        ASSERT_TRUE(vt::Choose(*d.CBmise, 2)); // "2:本の森": its discount and methods
        EXPECT_EQ(d.Ewari->Text(), u"5");
        EXPECT_EQ(d.CBwsiki->ItemIndex(), 2);
        EXPECT_EQ(d.CBzsiki->ItemIndex(), 1);
        ASSERT_TRUE(vt::Type(*d.Eszei, u"10"));
        ASSERT_TRUE(vt::Choose(*d.CBhimoku, u"1:図書費"));
        ASSERT_TRUE(vt::Click(*d.Btoday));
        EXPECT_EQ(d.Eukey->Text(), u"2026/4/10");
        // Picking a set loads nothing by itself: the file's $w,3 does not replace the 5 already in
        // the field. Only Bload reads the set.
        ASSERT_TRUE(vt::Click(*d.RBkobetu2));
        ASSERT_TRUE(vt::Click(*d.Bsave));
    });
    EXPECT_TRUE(script.Shown(u"個別館２ファイルを更新しました。"));
    EXPECT_TRUE(Logged(u"201,302,個別館設定ファイル更新：成功,2"));
    // Fields left blank are still written, as a key with an empty value. The methods are stored as
    // whole list texts, so index 2 becomes "2:四捨五入" under $X and index 1 "1:四捨五入" under $e.
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\個別館2.csv"),
              u"$w,5\r\n$E,10\r\n$u,2026/4/10\r\n$O,\r\n$X,2:四捨五入\r\n$e,1:四捨五入\r\n$M,2:本の森\r\n"
              u"$Y,1:図書費\r\n$y,\r\n$q,\r\n$F,\r\n$Z,\r\n$B,\r\n$o,可貸\r\n$x,\r\n"
              u"$c,900\r\n$G,A-1\r\n$R,1\r\n");
    // The panel shows the dialog's shop and date after it closed.
    EXPECT_EQ(RegistrationPanelOf(form)->CBmise->Text(), u"2:本の森");
    EXPECT_EQ(RegistrationPanelOf(form)->Eukey->Text(), u"2026/4/10");

    WithDialog(form, [&](TKobetuDialog& d) {
        ASSERT_TRUE(vt::Click(*d.Bcls));
        EXPECT_EQ(d.CBmise->Text(), u"");
        EXPECT_EQ(d.Ewari->Text(), u"");
        // Discount and tax are loaded only into fields that are not empty.
        d.Ewari->SetText(u"0");
        ASSERT_TRUE(vt::Click(*d.RBkobetu2));
        ASSERT_TRUE(vt::Click(*d.Bload));
        EXPECT_EQ(d.CBmise->Text(), u"2:本の森");
        EXPECT_EQ(d.CBmise->ItemIndex(), 2);
        EXPECT_EQ(d.Ewari->Text(), u"5");
        EXPECT_EQ(d.UDwari->Position(), 5);
        // The set holds $E,10, but this field was still empty when Bload ran, so the 10 is passed
        // over, while the discount's "0" was replaced by 5.
        EXPECT_EQ(d.Eszei->Text(), u"");
        EXPECT_EQ(d.CBwsiki->ItemIndex(), 2);
        EXPECT_EQ(d.CBhimoku->Text(), u"1:図書費");
        EXPECT_EQ(d.Eukey->Text(), u"2026/4/10");
    });
}

TEST_F(KobetuDialogTest, AShopTextNotInTheListStaysShownAndIsStored)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\個別館1.csv", u"$M,7:閉店した書店\r\n$x,3:貸出\r\n$Y,9:旧費目\r\n");
    TMainForm& form = Start();
    WithDialog(form, [&](TKobetuDialog& d) {
        // Set 1 is loaded at start.
        EXPECT_EQ(d.CBmise->Text(), u"7:閉店した書店");
        // Shop 7 has no row in MISE.csv, so no item can be selected and the text alone carries the
        // value. Code that went by the index would lose the shop.
        EXPECT_EQ(d.CBmise->ItemIndex(), -1);
        EXPECT_EQ(d.CBsyozou->Text(), u"3:貸出");
        EXPECT_EQ(d.CBhimoku->Text(), u"9:旧費目");
        const sx::CollectionDefaultValues v = d.Values();
        EXPECT_EQ(v.CBmise, u"7:閉店した書店");
        EXPECT_EQ(v.CBhimoku, u"9:旧費目");
    });
    EXPECT_EQ(RegistrationPanelOf(form)->CBmise->Text(), u"7:閉店した書店");
}

TEST_F(KobetuDialogTest, AFailedStoreSaysSoAndLogsIt)
{
    TMainForm& form = Start();
    // A directory under the set's file name makes the store fail whatever rights the test runs
    // with. Its parent already exists, since SetUp wrote files there.
    std::filesystem::create_directory(tree.DataRoot() / "SHELVXGYO" / "SXI" / "個別館3.csv");
    WithDialog(form, [&](TKobetuDialog& d) {
        ASSERT_TRUE(vt::Click(*d.RBkobetu3));
        ASSERT_TRUE(vt::Click(*d.Bsave));
    });
    EXPECT_TRUE(script.Shown(u"設定を更新できませんでした！"));
    EXPECT_TRUE(Logged(u"201,803,個別館設定ファイル更新：失敗,3"));
}

TEST_F(KobetuDialogTest, NewArrivalsSwitchAndListEditors)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = *RegistrationPanelOf(form);
    EXPECT_EQ(panel.LsintyakuOK->Caption(), u"新着追加=NO");
    WithDialog(form, [&](TKobetuDialog& d) {
        ASSERT_TRUE(vt::Choose(*d.CBnbook, 1));
        // The editor's start is only recorded, so the test writes beforehand what the editor would
        // have saved. The click then reads the list again: three rows and the list's extra entry
        // make 4.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\HIMOKU.csv", u"1,図書費\r\n2,寄付\r\n3,新しい費目\r\n");
        ASSERT_TRUE(vt::Click(*d.Bhimoku));
        EXPECT_EQ(d.CBhimoku->Items().Count(), 4);
    });
    // The dialog object outlives its closing, so the switch can still be asked here.
    EXPECT_TRUE(panel.Dialog()->NewArrivalsOn());
    EXPECT_EQ(panel.LsintyakuOK->Caption(), u"新着追加=OK");
    ASSERT_FALSE(launches.empty());
    EXPECT_EQ(plat::ToUtf8(launches.back().argument), "18 3");
}

TEST_F(KobetuDialogTest, TheShopListIsReadAtStartAndAgainAfterItsEditor)
{
    TMainForm& form = Start();
    TRegistrationPanel& panel = *RegistrationPanelOf(form);
    ASSERT_EQ(panel.CBmise->Items().Count(), 3);
    EXPECT_EQ(panel.CBmise->Items()[0], u"0:書店未設定");
    EXPECT_EQ(panel.CBmise->Items()[2], u"2:本の森");
    WithDialog(form, [&](TKobetuDialog& d) {
        EXPECT_EQ(d.CBmise->Items().Count(), 3);
        // The shop editor added a shop.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"1,駅前書店,10,1,0\r\n2,本の森,5,2,1\r\n3,新店,20,1,1\r\n");
        ASSERT_TRUE(vt::Click(*d.Bmise));
        // The list grows while the dialog stays open, and the new row's terms come with it:
        // choosing index 3 fills in 20 and method 1.
        ASSERT_EQ(d.CBmise->Items().Count(), 4);
        ASSERT_TRUE(vt::Choose(*d.CBmise, 3));
        EXPECT_EQ(d.Ewari->Text(), u"20");
        EXPECT_EQ(d.CBwsiki->ItemIndex(), 1);
    });
    EXPECT_EQ(plat::ToUtf8(launches.back().argument), "18 1");
    EXPECT_EQ(panel.CBmise->Items().Count(), 4);
    EXPECT_EQ(panel.CBmise->Text(), u"3:新店"); // copied when the dialog closed
    EXPECT_FALSE(Logged(u"個別館設定データ不在エラー"));
}

} // namespace
} // namespace counter_form_test
