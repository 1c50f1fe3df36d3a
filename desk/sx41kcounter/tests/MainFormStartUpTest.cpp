// The window at start and at close: what it shows once it is ready, a later
// activation, the hand-over when the school settings are missing, and the
// close that records what waits.
#include "CounterFormFixture.h"
#include "common/SchoolSettings.h"
#include "platform/FileIO.h"

namespace counter_form_test {
namespace {

// Checks the counter window from its start to its close, mostly by what it leaves in the captions,
// the day log and the register of running desks. Settings files are read during Start(), so a test
// that needs other settings changes or deletes them in the tree before calling it. A normal start
// enters the desk in the register and a close takes it out again; a start without school settings
// launches another program instead and leaves no entry.
class CounterWindowStartTest : public CounterFormTest {};

TEST_F(CounterWindowStartTest, ReadyWindowShowsTodayTheDueDateAndTheSettings)
{
    std::string base = tree.Read(u"\\SHELVXDAT\\Ebase41");
    ASSERT_EQ(base.size(), 128u);
    // Byte 8 of the settings file comes back below as CatalogueBaseValue(); the value 5 is written
    // here so that the check shows it was read from the file.
    base[8] = 5;
    tree.Write(u"\\SHELVXDAT\\Ebase41", base);
    TMainForm& form = Start();
    EXPECT_EQ(form.Ltmonth->Caption(), u"4");
    EXPECT_EQ(form.Ltday->Caption(), u"10");
    EXPECT_EQ(form.Ltweek->Caption(), u"金");
    EXPECT_EQ(form.Lkasidate->Caption(), u"20260410");
    EXPECT_EQ(form.Lhmonth->Caption(), u"4");
    // Fourteen days after the loan date: 10 + 14 = 24, still in April.
    EXPECT_EQ(form.Lhday->Caption(), u"24");
    EXPECT_EQ(form.Lschoolnum->Caption(), u"123");
    EXPECT_EQ(form.LbkbarMode->Caption(), u"資料バーコード=標準10桁");
    EXPECT_EQ(form.LusbarMode->Caption(), u"利用者バーコード=標準10桁");
    EXPECT_EQ(form.LopacOK->Caption(), u"OPAC自動登録=OK");
    EXPECT_EQ(form.LmitourokuOK->Caption(), u"未登録貸出=NO");
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇"); // the tree has the web switched off
    EXPECT_FALSE(form.Lhaita->Visible());     // lock mode 0
    EXPECT_EQ(form.Lkk2fnm->Caption(), u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_");
    // This path follows the date: the folder is the year, and the extension is the month without a
    // leading zero.
    EXPECT_EQ(form.Lkk0fnm->Caption(), u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4");
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TSkasi);
    EXPECT_EQ(form.ActiveControl(), form.Ekasiuserbar);
    EXPECT_FALSE(form.N14->Visible());
    EXPECT_FALSE(form.Bkasisyori->Visible());
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_FALSE(form.N12->Visible());
    EXPECT_EQ(form.N12->ShortCut(), vcl::ShortCut(vcl::VK_F3, {}));
    EXPECT_EQ(form.CatalogueBaseValue(), 5);
    EXPECT_EQ(Register(), u"49,簡単カウンター\r\n");
    EXPECT_TRUE(Logged(u",49,102,002,メニュー起動,49/,,"));
}

TEST_F(CounterWindowStartTest, MissingShopListIsLoggedAtItsPlaceInTheStart)
{
    TMainForm& form = Start();
    // Without the file the list still holds its entry 0, which stands for no shop.
    EXPECT_EQ(form.ShopEntries(), (std::vector<UnicodeString>{u"0:書店未設定"}));
    const UnicodeString log = Log();
    const std::size_t shops = log.find(u",49,109,705,個別館設定データ不在エラー,書店/-1,,");
    ASSERT_NE(shops, UnicodeString::npos) << plat::ToUtf8(log);
    // The start line must come first. If it were absent, find would give npos, the largest value,
    // and the comparison would fail as well.
    EXPECT_LT(log.find(u",49,102,002,メニュー起動,"), shops);
}

TEST_F(CounterWindowStartTest, ShopListIsReadWithItsTermsAtStart)
{
    // The second row has only three of the five fields and is skipped without an error in the log.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"7,みどり書店,15,1,2\r\n8,短い行,5\r\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.ShopEntries(), (std::vector<UnicodeString>{u"0:書店未設定", u"7:みどり書店"}));
    ASSERT_EQ(form.ShopTerms().size(), 2u);
    // Terms share their index with the entries: index 0 belongs to the entry for no shop, so the
    // first shop's 15, 1, 2 are at 1.
    EXPECT_EQ(form.ShopTerms()[1], (sx::ShopTerms{15, 1, 2}));
    EXPECT_FALSE(Logged(u",109,705,"));
}

TEST_F(CounterWindowStartTest, LaterActivationShowsTheLendingPageAndKeepsWhatWaits)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(1));
    vt::PressKey(form, vcl::VK_F8);
    vt::PressKey(form, vcl::VK_F8);
    Scan(*form.Ekasiuserbar, BookCode(1)); // a return waits on the return page
    const UnicodeString waiting = form.Lhenuserinfo->Caption();
    ASSERT_NE(waiting, u"");
    // Called directly to stand for the window becoming active again after its start.
    form.FormActivate(nullptr);
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TSkasi);
    // CurrentPage() counts from 1, while the page control's own index of the lending page is 0.
    EXPECT_EQ(form.CurrentPage(), 1);
    EXPECT_EQ(form.Lhenuserinfo->Caption(), waiting);
    EXPECT_EQ(BookRecord(1).lentFlag, 1);
}

TEST_F(CounterWindowStartTest, MissingSchoolSettingsHandOverAndTheWindowNeverShows)
{
    // Has to come before Start(), which finds the file gone, reports it and hands over.
    plat::DeleteFile(sx::kSchoolSettingsPath);
    TMainForm& form = Start();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_FALSE(form.Visible());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41school.exe");
    EXPECT_EQ(launches[0].argument, u"14 4");
    EXPECT_TRUE(script.Shown(sx::desk::kSchoolFileMissing));
    EXPECT_EQ(Register(), u"");
}

TEST_F(CounterWindowStartTest, CloseRecordsThePendingLoanAndLeavesTheRegister)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    // The pending loan goes to the user selected at the desk, so the card is scanned first.
    // Nothing else records it before the close; its last argument, 7, ends the history line below.
    form.MakeRegisteredLoanPending(20, u"新しい本", u"E", 7);
    vt::CloseByUser(form);
    EXPECT_EQ(BookRecord(20).lentFlag, 1);
    EXPECT_EQ(HistoryA(), u"1,000020,20260410,9,1123260001,1,1,7\r\n");
    EXPECT_EQ(Register(), u"");
    const UnicodeString log = Log();
    // The closing line is 24 characters with its line end, so this also shows that nothing is
    // logged after it.
    EXPECT_EQ(log.substr(log.size() - 24), u",49,110,003,メニュー終了,－,,\r\n");
}

} // namespace
} // namespace counter_form_test
