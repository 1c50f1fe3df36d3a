// The published-catalogue search through the test driver: start-up, the
// class buttons and the keyword search with their dialogs, the settings
// panel, the activation checks and the notices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ItiranDialog.h"
#include "MainForm.h"
#include "MsgDialog.h"
#include "SyousaiDialog.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "search/PublishedSearch.h"
#include "search/PublishedSearchStart.h"
#include "search/PublishedUpdate.h"
#include "vcl/Vcl.h"
#include "web/tests/ReplayServer.h"

namespace {

namespace vt = vcl::testing;
namespace search = sx::search;
namespace fs = std::filesystem;

// Makes one catalogue line: the accession number, then fourteen fields in the order in which the
// detail dialog's Fill reads them. Nothing is quoted, so a comma in an argument would shift the
// fields after it.
UnicodeString Book(int number, UnicodeStringView title, UnicodeStringView classification, UnicodeStringView series = u"")
{
    return plat::IntToStr(number) + u"," + UnicodeString(title) + u",ヨミ," + UnicodeString(series) +
           u",シリーズヨミ,著者,チョシャ,出版社,2019,20200401," + UnicodeString(classification) +
           u",内容の注記,120,21cm,9784000000000";
}

// Gives each test a small catalogue and publish settings that allow updates and notices. A test
// that needs other files writes them before calling Start, since the form reads them as it starts.
class KoukaiFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(search::PublishedSearchIdentity(), {"1"}); // no launcher shortcut
        tree.WriteCp932(search::kPublishInfoFile, u"3,青葉\r\n5,1\r\n6,1\r\n");
        // The first line is the catalogue's date and the second a heading, which must not count as
        // a book. Numbers 9 and 10 are there because they sort differently as text and as numbers.
        UnicodeString catalogue = u"20260401\r\n学校の図書館だより\r\n";
        catalogue += Book(9, u"学校の怪談", u"913", u"こわい話") + u"\r\n";
        catalogue += Book(10, u"図書館の魔女", u"913", u"ふしぎ") + u"\r\n";
        catalogue += Book(11, u"学校と図書館", u"913", u"あいうえお") + u"\r\n";
        // The only book outside class 9, so its class button and the keyword 海 both give exactly
        // one hit.
        catalogue += Book(20, u"海の生き物", u"481") + u"\r\n";
        tree.WriteCp932(search::kCatalogueFile, catalogue);
    }
    // Show comes last because it triggers the activation checks, and by then the dialogs must be
    // reachable through their globals.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        Make<TItiranDialog>();
        Make<TSyousaiDialog>();
        Make<TMsgDialog>();
        vt::Show(form);
        return form;
    }
    // Ends the modal loop, so that the click or key press which opened the dialog can return to
    // the test.
    static void CloseModal(vcl::TForm& f) { f.SetModalResult(vcl::mrOk); }
};

TEST_F(KoukaiFormTest, StartsWithTitleDateAndSettings)
{
    // Each row is a setting number and its value. Here 2,0 ticks RBnew25, 3,1 ticks RBken300 and
    // 4,1 ticks RBand, so the values count the buttons from 0.
    tree.WriteCp932(search::kLocalSearchFile, u"0,0\r\n1,0\r\n2,0\r\n3,1\r\n4,1\r\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.Ltitle->Caption(), u"青葉図書館");
    EXPECT_EQ(form.Ldate->Caption(), u"2026年4月1日");
    EXPECT_TRUE(form.RBnew25->Checked());
    EXPECT_TRUE(form.RBken300->Checked());
    EXPECT_TRUE(form.RBand->Checked());
    EXPECT_TRUE(form.RBndataNO->Enabled());
    EXPECT_FALSE(form.Lndataoff->Visible());
    EXPECT_FALSE(form.Lmsgari->Visible()); // no notices file
    EXPECT_TRUE(Texts().empty());
}

TEST_F(KoukaiFormTest, AForbiddenUpdateDisablesItsRowButTheButtonStillTries)
{
    tree.WriteCp932(search::kPublishInfoFile, u"0,http://127.0.0.1:1/pub/\r\n3,青葉\r\n5,0\r\n6,0\r\n");
    // The user's file asks for both checks, yet rows 5 and 6 of the publish settings are 0 and
    // win: checkUpdate ends up false.
    tree.WriteCp932(search::kLocalSearchFile, u"0,1\r\n1,1\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.Lndataoff->Visible());
    EXPECT_TRUE(form.RBndataNO->Checked());
    EXPECT_FALSE(form.RBndataOK->Enabled());
    EXPECT_TRUE(form.Lmsgoff->Visible());
    EXPECT_FALSE(form.Local().checkUpdate);
    EXPECT_TRUE(Texts().empty()); // no check ran at activation
    // The button does not look at the forbidden state. It tries the address in row 0, where
    // nothing is expected to listen on port 1, and so reports a failed connection.
    vt::Click(*form.Bdatakousin);
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"更新できませんでした！ err=-1\nサーバーに接続できません。"});
}

TEST_F(KoukaiFormTest, AClassListOpensSortedAndSortsByItsHeaders)
{
    TMainForm& form = Start();
    int shown = 0;
    // The handler has to be registered before the click, because the click returns only after the
    // dialog has closed.
    script.OnModal<TItiranDialog>(u"ItiranDialog", std::function<void(TItiranDialog&)>([&](TItiranDialog& list) {
        ++shown;
        EXPECT_EQ(list.Lkeyword->Caption(), u"新着分類 文学(900)");
        EXPECT_EQ(list.Lhitnum->Caption(), u"3");
        // By accession number as text: "10" before "9".
        EXPECT_EQ(list.SGitiran->Cells(1, 0), u"10");
        EXPECT_EQ(list.SGitiran->Cells(1, 2), u"9");
        EXPECT_EQ(list.SGitiran->Cells(3, 0), u"ふしぎ");
        EXPECT_EQ(list.SGitiran->Cells(4, 0), u"913");
        EXPECT_EQ(list.SGitiran->Cells(5, 0), u"2019");
        // Row 3 lies past the three hits, so even its number column stays blank.
        EXPECT_EQ(list.SGitiran->Cells(0, 3), u"");
        // Ascending puts 図書館の魔女 first, which agrees with UTF-16 order: 図 is U+56F3 and 学 is
        // U+5B66. Descending then starts with 学校の怪談, as の comes after と.
        vt::Click(*list.sortLabels[1]); // title ascending
        EXPECT_EQ(list.SGitiran->Cells(2, 0), u"図書館の魔女");
        vt::Click(*list.sortLabels[1]); // then descending
        EXPECT_EQ(list.SGitiran->Cells(2, 0), u"学校の怪談");
        // Column 0 numbers the rows on screen, so it still starts at 1 after the order is
        // reversed.
        EXPECT_EQ(list.SGitiran->Cells(0, 0), u"1");
        script.OnModal<TSyousaiDialog>(u"SyousaiDialog",
                                       std::function<void(TSyousaiDialog&)>([&](TSyousaiDialog& detail) {
                                           EXPECT_EQ(detail.Lznum->Caption(), u"9");
                                           EXPECT_EQ(detail.EbookN->Text(), u"学校の怪談");
                                           EXPECT_EQ(detail.EsrY->Text(), u"シリーズヨミ");
                                           EXPECT_EQ(detail.Eukeire->Text(), u"20200401");
                                           EXPECT_EQ(detail.Ebunrui->Text(), u"913");
                                           EXPECT_EQ(detail.Mnaiyou->Text(), u"内容の注記");
                                           EXPECT_EQ(detail.Eisbn->Text(), u"9784000000000");
                                           EXPECT_EQ(detail.Lkeyword->Caption(), u"新着分類 文学(900)");
                                           CloseModal(detail);
                                       }));
        // After the descending sort row 0 holds book 9. Getting its detail shows that the clicked
        // row is looked up in the current order, not in the order of the file.
        vt::ClickCell(*list.SGitiran, 1, 0);
        CloseModal(list);
    }));
    vt::Click(*form.classButtons[9]);
    EXPECT_EQ(shown, 1);
}

TEST_F(KoukaiFormTest, AClassWithOneBookOpensItsDetailAndOneWithNoneSaysWhereToSearch)
{
    TMainForm& form = Start();
    script.OnModal<TSyousaiDialog>(u"SyousaiDialog", std::function<void(TSyousaiDialog&)>([&](TSyousaiDialog& d) {
                                       EXPECT_EQ(d.Lznum->Caption(), u"20");
                                       EXPECT_EQ(d.EbookN->Text(), u"海の生き物");
                                       CloseModal(d);
                                   }));
    // Button 4 has the single book 20 and skips the list. Button 3 has no book, and its message
    // names the class as 300.
    vt::Click(*form.classButtons[4]);
    vt::Click(*form.classButtons[3]);
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{search::NoNewBooksMessage(u"300")});
}

TEST_F(KoukaiFormTest, KeywordSearchListsScoredHits)
{
    TMainForm& form = Start();
    script.OnModal<TItiranDialog>(u"ItiranDialog", std::function<void(TItiranDialog&)>([&](TItiranDialog& list) {
        EXPECT_EQ(list.Lkeyword->Caption(), u"学校　図書館");
        EXPECT_EQ(list.Lhitnum->Caption(), u"3");
        // Book 11 holds both words and scores highest. Books 10 and 9 hold one word each and
        // follow in text order, 10 before 9. They appear at all only because the default mode does
        // not demand every word.
        EXPECT_EQ(list.SGitiran->Cells(1, 0), u"11"); // both words
        EXPECT_EQ(list.SGitiran->Cells(1, 1), u"10");
        EXPECT_EQ(list.SGitiran->Cells(1, 2), u"9");
        CloseModal(list);
    }));
    vt::Type(*form.Ekeyword, u"学校　図書館");
    vt::PressEnter(*form.Ekeyword);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(KoukaiFormTest, SearchOutcomesWithoutAList)
{
    TMainForm& form = Start();
    script.OnModal<TSyousaiDialog>(u"SyousaiDialog", std::function<void(TSyousaiDialog&)>([&](TSyousaiDialog& d) {
                                       EXPECT_EQ(d.Lznum->Caption(), u"20");
                                       EXPECT_EQ(d.Lkeyword->Caption(), u"海");
                                       CloseModal(d);
                                   }));
    // One hit opens the detail dialog directly, with the typed keyword as its caption.
    vt::Type(*form.Ekeyword, u"海");
    vt::PressEnter(*form.Ekeyword);

    struct Case {
        const char16_t* query;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"", search::kNoWordsMessage},
        {u"宇宙", search::kNothingFoundMessage},
        {u"だより", search::kNothingFoundMessage}, // only the heading line holds it
        {u"学校  図書館", search::kNothingFoundMessage}, // in AND mode the empty word is never found
    };
    // Needed for the last case: two half-width spaces leave an empty word between 学校 and 図書館, and
    // in AND mode that rules out even book 11, which holds both.
    form.RBand->SetChecked(true);
    for (const Case& c : cases) {
        // Messages pile up in the script, so without this each case would also see those of the
        // cases before it.
        script.ClearMessages();
        form.Ekeyword->SetText(c.query);
        vt::PressEnter(*form.Ekeyword);
        EXPECT_EQ(Texts(), std::vector<UnicodeString>{c.message}) << plat::ToUtf8(c.query);
    }
}

TEST_F(KoukaiFormTest, PagingMovesTheTopRowByFifteen)
{
    UnicodeString catalogue = u"20260401\r\nx\r\n";
    // Fifty books are enough for two full steps down, to row 30, with rows left below.
    for (int i = 0; i < 50; ++i)
        catalogue += Book(100 + i, u"本", u"913") + u"\r\n";
    tree.WriteCp932(search::kCatalogueFile, catalogue);
    TMainForm& form = Start();
    script.OnModal<TItiranDialog>(u"ItiranDialog", std::function<void(TItiranDialog&)>([&](TItiranDialog& list) {
        EXPECT_EQ(list.Lhitnum->Caption(), u"50");
        vt::Click(*list.Bdown);
        vt::Click(*list.Bdown);
        EXPECT_EQ(list.SGitiran->TopRow(), 30);
        vt::Click(*list.Bup);
        vt::Click(*list.Bup);
        // The first two clicks go from 30 to 15 to 0; the third checks that the top row stops at 0
        // and does not go negative.
        vt::Click(*list.Bup);
        EXPECT_EQ(list.SGitiran->TopRow(), 0);
        CloseModal(list);
    }));
    vt::Click(*form.classButtons[9]);
}

TEST_F(KoukaiFormTest, SettingsPanelSavesItsButtons)
{
    TMainForm& form = Start();
    vt::Click(*form.Lsettei);
    ASSERT_TRUE(form.Psettei->Visible());
    vt::Click(*form.RBnew200);
    vt::Click(*form.RBken1000);
    vt::Click(*form.RBmsgOK);
    // The new limit is in force from the click itself, before anything is saved.
    EXPECT_EQ(form.Local().hitLimit, 1000);
    EXPECT_TRUE(form.Local().checkNotices);
    // Switched back off so that the saved file must show the last state, 1,0, and not the earlier
    // tick.
    vt::Click(*form.RBmsgNO);
    EXPECT_FALSE(form.Local().checkNotices);
    vt::Click(*form.Bsaveset);
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"更新しました。"});
    EXPECT_FALSE(form.Psettei->Visible());
    // RBnew200 and RBken1000 are each the fourth button of their group, hence 2,3 and 3,3. The
    // untouched rows are written too, with their defaults.
    EXPECT_EQ(tree.Read(search::kLocalSearchFile), "0,0\r\n1,0\r\n2,3\r\n3,3\r\n4,0\r\n");
}

TEST_F(KoukaiFormTest, SettingsThatCouldNotBeReadAreNeverSavedOver)
{
    // A folder at the file's name: there, but nothing to read. The buttons
    // show the defaults, which must not replace what the name holds.
    const std::filesystem::path at = tree.DataRoot() / "koukailocal.txt";
    std::filesystem::create_directory(at);
    // The file inside makes it visible if a save removes or replaces the folder.
    std::ofstream(at / "kept.txt") << "x";
    TMainForm& form = Start();
    vt::Click(*form.Lsettei);
    vt::Click(*form.RBnew200);
    vt::Click(*form.Bsaveset);
    ASSERT_EQ(Texts().size(), 1u);
    // The message must name the file that could not be read, and the next check makes sure that it
    // does not also claim success.
    EXPECT_NE(Texts()[0].find(u"koukailocal.txt"), UnicodeString::npos) << plat::ToUtf8(Texts()[0]);
    EXPECT_EQ(Texts()[0].find(u"更新しました"), UnicodeString::npos);
    EXPECT_TRUE(std::filesystem::exists(at / "kept.txt"));
    // The next save of a start whose file was missing writes (SettingsPanelSavesItsButtons).
}

// Adds a local replay server, so that the update and notice checks run over real HTTP requests
// with replies chosen by the test.
class KoukaiUpdateFormTest : public KoukaiFormTest {
protected:
    void SetUp() override
    {
        KoukaiFormTest::SetUp();
        fs::create_directories(tree.DriveC() / "cases");
        server = std::make_unique<sx::testing::ReplayServer>(tree.DriveC() / "cases");
        // Replaces the publish settings of the base fixture and has to follow the server's
        // creation, since row 0 carries its address. There is no row 3 here, so these tests should
        // not expect a library name.
        tree.WriteCp932(search::kPublishInfoFile, u"0," + plat::FromUtf8(server->Base()) + u"/pub/\r\n5,1\r\n6,1\r\n");
    }
    // Writes a reply file and routes the path to it. The counter gives each call its own file, so
    // a later reply does not overwrite an earlier one. The body is sent as CP932, and with no
    // Content-Length header it ends when the connection closes.
    void Serve(const std::string& file, UnicodeStringView body)
    {
        const std::string name = file + std::to_string(++m_n) + ".http";
        std::ofstream(tree.DriveC() / "cases" / name, std::ios::binary)
            << "HTTP/1.1 200 OK\r\n\r\n" << plat::Utf16ToCp932(body);
        server->Route("/pub/" + file, name);
    }
    std::unique_ptr<sx::testing::ReplayServer> server;

private:
    int m_n = 0;
};

TEST_F(KoukaiUpdateFormTest, ActivationReportsACurrentCatalogueEachTime)
{
    // Turns on the catalogue check alone; the served date equals the one in the local catalogue,
    // so nothing is newer.
    tree.WriteCp932(search::kLocalSearchFile, u"0,1\r\n");
    Serve("webindex.txt", u"20260401\r\n");
    TMainForm& form = Start();
    const UnicodeString current = u"書誌データの更新状況を確認しました。\n既に最新のデータです。";
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{current});
    // Calls the handler directly to stand for a return from a dialog. The same message must come a
    // second time, as the check is not limited to the first activation.
    form.OnActivate(&form); // as after a dialog closed
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{current, current}));
}

TEST_F(KoukaiUpdateFormTest, ANewerCatalogueIsSavedAndTheProgramStartsAgain)
{
    UnicodeString remote = u"20260405\r\nx\r\n";
    for (int i = 0; i < 10; ++i)
        remote += Book(500 + i, u"新しい本", u"913") + u"\r\n";
    Serve("webindex.txt", remote);
    TMainForm& form = Start();
    std::vector<plat::LaunchRecord> launches;
    // The recorder keeps a pointer to the local vector, so it is reset right after the click; left
    // set, it would dangle once the test ends.
    plat::SetLaunchRecorder(&launches);
    vt::Click(*form.Bdatakousin);
    plat::SetLaunchRecorder(nullptr);
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{search::kNewerCatalogueMessage, search::kRestartMessage}));
    // The whole remote text must replace the old catalogue before the restart, as the new instance
    // reads this file.
    EXPECT_EQ(tree.ReadCp932(search::kCatalogueFile), remote);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx4koukai");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    // The running instance has to end itself once its successor is launched.
    EXPECT_TRUE(vcl::Application->Terminated());
}

TEST_F(KoukaiUpdateFormTest, NewNoticesShowTheLinkOnceAndFillTheDialog)
{
    // The stored notices are dated 20260401 and the served ones 20260410, which is what makes them
    // new.
    tree.WriteCp932(search::kNoticesFile, u"20260401\r\n1,古いお知らせ,x\r\n");
    tree.WriteCp932(search::kLocalSearchFile, u"1,1\r\n");
    // The rows come as 2 then 1 on purpose: the leading number chooses the box, so 休館 lands in the
    // first and としょだより in the second.
    Serve("osirase.txt", u"20260410\r\n2,としょだより,はる||なつ|\r\n1,休館,あした\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.Lmsgari->Visible());
    EXPECT_EQ(form.Lmsgari->Caption(), u"図書館から新しいお知らせがあります。");
    // One request in all: the notices were fetched, and the catalogue check stayed off because the
    // local settings have no row 0.
    EXPECT_EQ(server->Requests().size(), 1u);
    // Emptied so that a second activation which announced the notices again would be caught
    // writing the caption.
    form.Lmsgari->SetCaption(u"");
    form.OnActivate(&form);
    EXPECT_EQ(form.Lmsgari->Caption(), u""); // nothing new the second time
    // The notices window is modeless, so the click returns with it still open and it can be
    // examined without a scripted handler.
    vt::Click(*form.Lmsgari);
    ASSERT_TRUE(MsgDialog->Visible());
    EXPECT_EQ(MsgDialog->Lmsgdate->Caption(), u"20260410");
    EXPECT_EQ(MsgDialog->boxTitles[1]->Caption(), u"としょだより");
    // The memo keeps no empty last line after the final line feed.
    EXPECT_EQ(MsgDialog->boxMemos[1]->Text(), u"はる\r\nなつ");
    EXPECT_EQ(MsgDialog->boxTitles[0]->Caption(), u"休館");
    // No row is numbered 3, so the third box keeps its placeholder.
    EXPECT_EQ(MsgDialog->boxMemos[2]->Text(), u"お知らせはありません。");
}

} // namespace
