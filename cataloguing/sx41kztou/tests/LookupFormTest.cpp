/*
 * Drives the cataloguing window with its look-up units installed, from a scanned ISBN, a field
 * exit or a button through to the filled screen and the settings files. Requests to the web
 * services are turned to a local replay server, which answers routed paths from stored cases and
 * remembers the targets asked, so tests can check their order. The terminal file must be written
 * before the window is made, which reads it at the start, and an accession number must be entered
 * before the search box opens. ClassRule runs one exit rule over a table of cases on the same
 * fixture.
 */
#include <algorithm>
#include <filesystem>

#include "KztouFormFixture.h"
#include "LookupUnits.h"
#include "cataloguing/PriceTax.h"
#include "web/tests/ReplayServer.h"
#include "platform/testing/EnvGuard.h"

namespace kztou_form_test {
namespace {

// Three steps up from this source file lead to cataloguing, so the replies lie in
// cataloguing/tests/web.
const std::filesystem::path kCases =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "web";

// One NDL record with its NII book and author pages, in the order asked.
const std::vector<std::string> kOneHitRequests{"/api/openurl?isbn=9784101010013", "/books/R100000002-I000001234-00",
                                               "/webcatplus/details/book/nbn/20123456.html",
                                               "/creator/DA00000001.html"};
// Matched to kOneHitRequests by position, so both lists must keep the same length and order.
const std::vector<std::string> kOneHitCases{"kz-ndl-one.http", "kz-ndl-record.http", "kz-nii-book.http",
                                            "kz-nii-person.http"};

class LookupFormTest : public KztouFormTest {
protected:
    // The environment setting maps the address of each service to the replay server, so the
    // requests of the units arrive there.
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
        // The units are installed before the window is shown, so that their hooks are there when
        // the start-up runs. The application owns the window, so nothing here deletes it.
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
        // An ASSERT cannot be used here, because on failure it returns without a value.
        EXPECT_TRUE(form.Ejan->Enabled());
        return form;
    }

    // Calil is spared by the NDL class.
    void RouteOneHit()
    {
        for (std::size_t i = 0; i < kOneHitRequests.size(); ++i)
            server.Route(kOneHitRequests[i], kOneHitCases[i]);
    }

    // Must stay above m_hosts: members are built in the order of declaration, and m_hosts needs
    // the address of the running server.
    sx::testing::ReplayServer server;

private:
    plat::testing::EnvGuard m_hosts;
};

// The scan with hyphens is asked as the bare 13 digits, and the four pages are fetched in the
// listed order. The class goes into both class fields, and the book symbol is the first two
// characters of the author's reading, ナツ from ナツメ. As NDL gave the title, Psaikensaku stays
// hidden.
TEST_F(LookupFormTest, ScannedIsbnFillsTheScreen)
{
    RouteOneHit();
    TMainForm& form = NewRecord();

    vt::Type(*form.Ejan, u"978-4-10-101001-3\r");

    EXPECT_EQ(server.Targets(), kOneHitRequests);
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

// Without an NDL record there is no national number to ask NII by, so its page is requested by the
// scanned ISBN, and Calil is asked as well. The exact lists show that the maintenance is told once
// and that no NDL record page is fetched.
TEST_F(LookupFormTest, MaintenanceIsShownAndTheOtherServicesFillTheScreen)
{
    // The answer lists a record too: maintenance blocks it all the same.
    server.Route("/api/openurl?isbn=9784101010013", "kz-ndl-maint.http");
    server.Route("/webcatplus/details/book/isbn/9784101010013.html", "kz-nii-book.http");
    server.Route("/creator/DA00000001.html", "kz-nii-person.http");
    server.Route("/book/9784101010013", "kz-calil.http");
    TMainForm& form = NewRecord();

    vt::Type(*form.Ejan, u"9784101010013\r");

    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"現在NDL-OPACはメンテナンス中の為利用できません！"});
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/api/openurl?isbn=9784101010013",
                                                          "/webcatplus/details/book/isbn/9784101010013.html",
                                                          "/creator/DA00000001.html", "/book/9784101010013"}));
    EXPECT_EQ(form.EbookN->Text(), u"吾輩は猫である");
    EXPECT_EQ(form.Ebunrui->Text(), u"913.6");
    EXPECT_TRUE(form.Psaikensaku->Visible()); // no NDL record gave the title
    EXPECT_TRUE(form.N3->Enabled());
}

// The other services have no routes here, so nothing fills the title and one message tells it. The
// caption still shows the number asked for, without its hyphens.
TEST_F(LookupFormTest, NothingFoundKeepsTheScreen)
{
    server.Route("/api/openurl?isbn=9784101010013", "kz-empty.http");
    TMainForm& form = NewRecord();
    vt::Type(*form.Ejan, u"978-4-10-101001-3\r");
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"検索できませんでした！"});
    EXPECT_EQ(form.Ljan->Caption(), u"9784101010013");
    EXPECT_TRUE(form.EbookN->Text().empty());
}

// Leaving the author field turns the captured hiragana into katakana and derives the symbol ヤマ
// from it. A second conversion is added after a wide space and does not replace the first.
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

// The line of shop 2 gives 10 percent off and the choices 2 and 1 for the two rounding boxes. 1000
// less 10 percent is 900, and 10 percent tax makes 990. Price and rate are set first, because
// Enter on the code calculates with them.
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

// The flag swallows one Enter: no request goes out, but the commands open and the flag is cleared,
// so the next Enter searches with the ISBN still in the box.
TEST_F(LookupFormTest, SwallowedEnterAsksNothingButOpensTheCommands)
{
    server.Route("/api/openurl?isbn=9784101010013", "kz-empty.http");
    TMainForm& form = NewRecord();
    EXPECT_FALSE(form.N3->Enabled());
    // Switched off by hand, to show that a click into the search box turns it on again.
    form.Bjanenter->SetEnabled(false);
    vt::Click(*form.Ejan);
    EXPECT_TRUE(form.Bjanenter->Enabled());

    form.SetSwallowNext(true); // as the cancel leaves it
    vt::Type(*form.Ejan, u"9784101010013\r");
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_FALSE(form.SwallowNext());
    EXPECT_TRUE(form.N3->Enabled());
    EXPECT_TRUE(form.Btouroku->Enabled());
    EXPECT_FALSE(form.Bjanenter->Enabled());
    EXPECT_TRUE(form.EbookN->Focused());

    vt::Focus(*form.Ejan);
    vt::PressEnter(*form.Ejan);
    ASSERT_FALSE(server.Targets().empty());
    EXPECT_EQ(server.Targets().front(), "/api/openurl?isbn=9784101010013");
}

// The flag also covers one exit from the box: the first move away just clears it and the commands
// stay closed, the second opens them.
TEST_F(LookupFormTest, LeavingTheSearchBoxOpensTheCommandsUnlessSwallowed)
{
    TMainForm& form = NewRecord();
    ASSERT_TRUE(form.Ejan->Focused());
    form.SetSwallowNext(true);
    vt::Focus(*form.EbookN);
    EXPECT_FALSE(form.SwallowNext());
    EXPECT_FALSE(form.N3->Enabled());
    vt::Focus(*form.Ejan);
    vt::Focus(*form.EbookN);
    EXPECT_TRUE(form.N3->Enabled());
    EXPECT_TRUE(form.N5->Enabled());
    EXPECT_TRUE(form.Btouroku->Enabled());
}

TEST_F(LookupFormTest, ResearchButtonFollowsTheIsbnAndSearchesByIt)
{
    RouteOneHit();
    TMainForm& form = NewRecord();
    EXPECT_FALSE(form.Bndlagain->Visible());
    vt::Type(*form.Eisbn, u"9");
    EXPECT_TRUE(form.Bndlagain->Visible());
    form.Eisbn->SetText(u"");
    EXPECT_FALSE(form.Bndlagain->Visible());

    form.Eisbn->SetText(u"978-4-10-101001-3");
    // Shown by hand first, so that its hiding after the search is really tested.
    form.Psaikensaku->SetVisible(true);
    vt::Click(*form.Bndlagain);
    EXPECT_EQ(server.Targets(), kOneHitRequests);
    EXPECT_EQ(form.EbookN->Text(), u"吾輩は猫である");
    EXPECT_FALSE(form.Psaikensaku->Visible());
}

TEST_F(LookupFormTest, WebDataRangeIsShownAndStoredOnly)
{
    TMainForm& form = NewRecord();
    ASSERT_FALSE(form.CBwebdatahani->Enabled()); // created so
    // The box is created disabled, so the test enables it to reach the choice.
    form.CBwebdatahani->SetEnabled(true);
    vt::ClickMenu(*form.N31);
    vt::Choose(*form.CBwebdatahani, 1);
    EXPECT_EQ(form.WebDataRange(), 1);
    EXPECT_EQ(form.Lndltype->Caption(), u"内容データを取得");
    // The choice is in row 9 of the grid at once; the file gets it on saving, where 9,3 becomes
    // 9,1.
    EXPECT_EQ(form.SGtanmatu->Cells(1, 9), u"1");
    vt::Click(*form.Bsavetanmatu);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,0\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,0\r\n8,11\r\n9,1\r\n10,2\r\n11,1\r\n");
}

// Leaving a class field: E and C are replaced by the terminal's choice, asked
// for while it is off; any other class fills the empty twin field.
struct ClassCase {
    const char* name;
    const char* z8;          // the terminal's replacement row: E and C digits
    const char16_t* field;   // the field left
    const char16_t* preset2; // Ebunrui2 before
    const char16_t* typed;
    int answer; // 0: no question may come
    const char16_t* question;
    const char16_t* basic;      // Ebunrui afterwards
    const char16_t* collection; // Ebunrui2 afterwards
    const char* z8After;        // the row in the file afterwards
};

class ClassRule : public LookupFormTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassRule, ReplacesAsksAndCopies)
{
    const ClassCase& c = GetParam();
    // A whole file with just the value of key 8 taken from the case, so the comparison at the end
    // also shows that no other line changed.
    const std::string before =
        std::string("1,0\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,0\r\n8,") + c.z8 + "\r\n9,3\r\n10,2\r\n11,1\r\n";
    tree.Write(sx::kCatalogTerminalPath, before);
    auto* form = new TMainForm(vcl::Application);
    InstallKztouUnits(*form);
    vcl::Application->AddForm(form);
    vt::Show(*form);
    Scan(*form, u"15");
    form->Ebunrui2->SetText(c.preset2);
    // The view makes this compare characters; two bare pointers would compare addresses.
    vcl::TEdit& left = c.field == UnicodeStringView(u"Ebunrui") ? *form->Ebunrui : *form->Ebunrui2;
    if (c.answer != 0)
        script.Answer(c.answer, c.question);
    vt::Focus(left);
    vt::Type(left, c.typed);
    vt::Focus(*form->Etosyo);

    EXPECT_EQ(form->Ebunrui->Text(), c.basic);
    EXPECT_EQ(form->Ebunrui2->Text(), c.collection);
    if (c.answer == 0) {
        EXPECT_TRUE(script.Messages().empty());
    } else {
        ASSERT_EQ(script.Messages().size(), 1u);
        const bool pictureBook = c.question == UnicodeStringView(u"絵本の置換を設定しますか？");
        EXPECT_EQ(script.Messages()[0].Caption, pictureBook ? u"Ｅ→絵本の置換設定" : u"Ｃ→コミックの置換設定");
    }
    // No sends the focus to Ebunrui even when Ebunrui2 was the field left, as in
    // ComicOffAnsweredNo.
    if (c.answer == vcl::IDNO) {
        EXPECT_TRUE(form->Ebunrui->Focused());
    }
    std::string after = before;
    // Replaces the two digits after the first "8," in the file, for example 01 by 11 after a Yes.
    // No earlier line contains that text, so the row of key 8 is the one found.
    after.replace(after.find("8,") + 2, 2, c.z8After);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath), after);
    EXPECT_EQ(form->CBbunE->Checked(), c.z8After[0] == '1');
    EXPECT_EQ(form->CBbunC->Checked(), c.z8After[1] == '1');
}

// E becomes 726 in Ebunrui and E726 in Ebunrui2, C becomes 726.1 and C726.1, in either letter case
// and without what was typed after it, as with c12. After No the typed C stays and Ebunrui stays
// empty. Another class such as 913.6 is copied to the twin field if that is empty, while a filled
// E726 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassRule,
    ::testing::Values(
        ClassCase{"PictureBookOnAsksNothing", "11", u"Ebunrui2", u"", u"e", 0, nullptr, u"726", u"E726", "11"},
        ClassCase{"ComicOnDropsTheRest", "11", u"Ebunrui", u"", u"c12", 0, nullptr, u"726.1", u"C726.1", "11"},
        ClassCase{"PictureBookOffAnsweredYes", "01", u"Ebunrui", u"", u"E5", vcl::IDYES, u"絵本の置換を設定しますか？",
                  u"726", u"E726", "11"},
        ClassCase{"ComicOffAnsweredNo", "10", u"Ebunrui2", u"", u"C", vcl::IDNO, u"コミックの置換を設定しますか？", u"",
                  u"C", "10"},
        ClassCase{"OtherClassFillsTheTwin", "11", u"Ebunrui", u"", u"913.6", 0, nullptr, u"913.6", u"913.6", "11"},
        ClassCase{"OtherClassKeepsAFilledTwin", "11", u"Ebunrui", u"E726", u"913.6", 0, nullptr, u"913.6", u"E726",
                  "11"},
        ClassCase{"OtherClassFromTheTwin", "11", u"Ebunrui2", u"", u"913.6", 0, nullptr, u"913.6", u"913.6", "11"}),
    [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// The switch and the file can differ: with the lock held by terminal 5 the failure is reported and
// the row stays 8,01, yet the box is checked and the class is replaced.
TEST_F(LookupFormTest, ClassReplacementSwitchedOnButNotSavedIsReported)
{
    tree.Write(sx::kCatalogTerminalPath, "1,0\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,0\r\n8,01\r\n9,3\r\n10,"
                                         "2\r\n11,1\r\n");
    TMainForm& form = StartWithUnits();
    Scan(form, u"15");
    // Another terminal holds the file's lock.
    tree.WriteCp932(sx::LockFilePath(sx::cataloguing::kTerminalLockName), u"5\r\n");
    script.Answer(vcl::IDYES, u"絵本の置換を設定しますか？");
    script.SetFallbackAnswer(vcl::IDOK);
    vt::Focus(*form.Ebunrui);
    vt::Type(*form.Ebunrui, u"e");
    vt::Focus(*form.Etosyo);
    EXPECT_TRUE(script.Shown(u"端末設定の更新ができませんでした！"));
    EXPECT_EQ(form.Ebunrui->Text(), u"726"); // for this run all the same
    EXPECT_TRUE(form.CBbunE->Checked());
    EXPECT_NE(tree.Read(sx::kCatalogTerminalPath).find("8,01\r\n"), std::string::npos);
}

} // namespace
} // namespace kztou_form_test
