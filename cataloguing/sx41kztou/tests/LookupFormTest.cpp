#include <algorithm>
#include <filesystem>

#include "KztouFormFixture.h"
#include "LookupUnits.h"
#include "cataloguing/PriceTax.h"
#include "desk/tests/ReplayServer.h"
#include "platform/testing/EnvGuard.h"

namespace kztou_form_test {
namespace {

const std::filesystem::path kCases =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "web";

class LookupFormTest : public KztouFormTest {
protected:
    LookupFormTest()
        : server(kCases), m_hosts("SHELVIX_HTTP_HOSTS", "https://ndl.shelvix.example=" + server.Base() +
                                                            ",https://nii.shelvix.example=" + server.Base() +
                                                            ",https://calil.shelvix.example=" + server.Base())
    {}

    // This PC's settings with the look-up panel on (key 2) and the automatic
    // readings as asked (key 7).
    void UseTerminal(bool autoReading)
    {
        tree.WriteCp932(sx::kCatalogTerminalPath, UnicodeString(u"1,0\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,") +
                                                      (autoReading ? u"1" : u"0") +
                                                      u"\r\n8,11\r\n9,3\r\n10,2\r\n11,1\r\n");
    }

    // The window with its look-up units, made and shown as the program does.
    TMainForm& StartWithUnits()
    {
        auto* form = new TMainForm(vcl::Application);
        InstallKztouUnits(*form);
        vcl::Application->AddForm(form);
        vt::Show(*form);
        return *form;
    }

    // A new accession number, so that the search box opens.
    TMainForm& NewRecord(bool autoReading = false)
    {
        UseTerminal(autoReading);
        TMainForm& form = StartWithUnits();
        Scan(form, u"15");
        EXPECT_TRUE(form.Ejan->Enabled());
        return form;
    }

    sx::testing::ReplayServer server;

private:
    plat::testing::EnvGuard m_hosts;
};

TEST_F(LookupFormTest, ScannedIsbnFillsTheScreen)
{
    server.Route("/api/openurl?isbn=9784101010013", "kz-ndl-one.http");
    server.Route("/books/R100000002-I000001234-00", "kz-ndl-record.http");
    server.Route("/webcatplus/details/book/nbn/20123456.html", "kz-nii-book.http");
    server.Route("/creator/DA00000001.html", "kz-nii-person.http");
    TMainForm& form = NewRecord();

    vt::Type(*form.Ejan, u"978-4-10-101001-3\r");

    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/api/openurl?isbn=9784101010013", "/books/R100000002-I000001234-00",
                                        "/webcatplus/details/book/nbn/20123456.html", "/creator/DA00000001.html"}));
    EXPECT_EQ(form.EbookN->Text(), u"吾輩は猫である");
    EXPECT_EQ(form.EwriterY->Text(), u"ナツメ　ソウセキ");
    EXPECT_EQ(form.Ebunrui->Text(), u"913.6");
    EXPECT_EQ(form.Ebunrui2->Text(), u"913.6");
    EXPECT_EQ(form.Eteika->Text(), u"1500");
    EXPECT_EQ(form.Etosyo->Text(), u"ナツ"); // book-symbol mode 2 of the terminal settings
    EXPECT_FALSE(form.Psaikensaku->Visible());
    EXPECT_TRUE(form.N3->Enabled());
    EXPECT_FALSE(form.Bjanenter->Enabled());
}

TEST_F(LookupFormTest, SeveralRecordsAreOfferedAndOneIsTaken)
{
    server.Route("/api/openurl?isbn=9784101010013", "kz-ndl-several.http");
    server.Route("/books/R100000002-I000012345-00", "kz-ndl-record-b.http");
    server.Route("/webcatplus/details/book/isbn/9784000000002.html", "kz-nii-book.http");
    server.Route("/book/9784000000002", "kz-calil.http");
    TMainForm& form = NewRecord();

    vt::Type(*form.Ejan, u"9784101010013\r");
    EXPECT_TRUE(form.Pndllist->Visible());
    EXPECT_TRUE(form.Pndl[1]->Visible());
    EXPECT_FALSE(form.Pndl[2]->Visible());
    EXPECT_EQ(form.LndlSid[1]->Caption(), u"000012345");
    EXPECT_TRUE(form.EbookN->Text().empty());

    vt::Click(*form.BndlOK[1]);
    EXPECT_TRUE(script.Shown(
        u"この資料は「近刊図書」の為、NDLの書誌情報は不十分です。\n後日、再検索して書誌データを修正して下さい。"));
    EXPECT_EQ(form.EbookN->Text(), u"吾輩は猫である");
    EXPECT_EQ(form.Etokki->Text(), u"近刊図書");
    EXPECT_TRUE(form.Psaikensaku->Visible());
    EXPECT_EQ(form.Ebunrui->Text(), u"913.6");
}

TEST_F(LookupFormTest, NothingFoundKeepsTheScreen)
{
    server.Route("/api/openurl?isbn=9784101010013", "kz-empty.http");
    TMainForm& form = NewRecord();
    vt::Type(*form.Ejan, u"978-4-10-101001-3\r");
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"検索できませんでした！"});
    EXPECT_EQ(form.Ljan->Caption(), u"9784101010013");
    EXPECT_TRUE(form.EbookN->Text().empty());
}

TEST_F(LookupFormTest, ReadingsFillThemselvesFromTheInputMethod)
{
    TMainForm& form = NewRecord(true);
    ASSERT_TRUE(form.AutoReadingOn());
    vt::Focus(*form.EwriterN);
    vt::ImeConvert(*form.EwriterN, u"やまだ", u"山田");
    vt::Focus(*form.EpubN);
    EXPECT_EQ(form.EwriterY->Text(), u"ヤマダ");
    EXPECT_EQ(form.Etosyo->Text(), u"ヤマ");
    vt::Focus(*form.EwriterN);
    vt::ImeConvert(*form.EwriterN, u"たろう", u"太郎");
    vt::Focus(*form.EpubN);
    EXPECT_EQ(form.EwriterY->Text(), u"ヤマダ　タロウ");
}

TEST_F(LookupFormTest, TypedShopCodeSetsTermsAndPrices)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"1,駅前書店,5,1,0\r\n2,本町書店,10,2,1\r\n");
    TMainForm& form = NewRecord();
    ASSERT_EQ(form.CBmise->Items().Count(), 3);
    form.Eteika->SetText(u"1000");
    form.Eszei->SetText(u"10");
    vt::Type(*form.CBmise, u"2\r");
    EXPECT_EQ(form.CBmise->Text(), u"2:本町書店");
    EXPECT_EQ(form.Ewari->Text(), u"10");
    EXPECT_EQ(form.CBwsiki->Text(), u"2:四捨五入");
    EXPECT_EQ(form.CBzsiki->Text(), u"1:四捨五入");
    EXPECT_EQ(form.Ekprice->Text(), u"900");
    EXPECT_EQ(form.Ezprice->Text(), u"990");
}

TEST_F(LookupFormTest, TaxRateIsRegistered)
{
    TMainForm& form = NewRecord();
    form.Eszei->SetText(u"10");
    vt::Click(*form.Bszeisave);
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"消費税率を保存しました。"});
    EXPECT_EQ(tree.ReadCp932(sx::cataloguing::kTaxRatePath), u"10\r\n");
    EXPECT_EQ(sx::cataloguing::RegisteredTaxRate(), 10);
}

} // namespace
} // namespace kztou_form_test
