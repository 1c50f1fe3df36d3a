/*
 * Plays the kiosk's dialogs end to end against files in a test tree. A test first writes the files
 * and start arguments that the forms read at start, then builds the forms with StartAll and works
 * them by clicks, typing and gestures. A modal dialog holds up the click that opens it, so its
 * checks are handed to script.OnModal beforehand and must close the dialog themselves. Afterwards
 * the tests look at captions, at files written to the tree, at the messages shown and at the list
 * of modal forms that were opened.
 */
#include "InfoFormFixture.h"

#include "EnvDialog.h"
#include "FormKit.h"
#include "ItiranDialog.h"
#include "JpegDialog.h"
#include "catalogue/NewArrivals.h"
#include "lending/BookLoanRecords.h"
#include "kiosk/PageTextSets.h"
#include "kiosk/PageTexts.h"
#include "kiosk/WindowStates.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

using namespace info_form_test;

namespace {

// Comparing as UTF-8 makes a failed check print readable Japanese instead of character codes.
std::string U8(UnicodeStringView t)
{
    return plat::ToUtf8(t);
}

class DialogsFormTest : public InfoFormTest {
protected:
    void TearDown() override
    {
        // The recorder points at a vector local to a test body, which is gone by now, so it is
        // dropped before the base teardown runs.
        plat::SetLaunchRecorder(nullptr);
        InfoFormTest::TearDown();
    }

    // Every form in the program's order, the main window shown.
    TMainForm& StartAll()
    {
        TMainForm& form = Make<TMainForm>();
        Make<TItiranDialog>();
        Make<TSyousaiDialog>();
        Make<TEnvDialog>();
        Make<TMypageDialog>();
        Make<TJpegDialog>();
        // Shown last, so that the main window's start-up work finds the global pointers of the
        // other dialogs already set.
        vt::Show(form);
        return form;
    }

    void PutText(const sx::TextRecordFormat& format, int n, UnicodeStringView text) const
    {
        // In a helper ASSERT_TRUE leaves only the helper; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(sx::kiosk::testing::PutRecord(tree, format, n, text));
    }
    // A registered book with both records.
    void PutFullBook(int n, UnicodeStringView title, UnicodeStringView author = u"さくしゃ")
    {
        PutBook(n, title);
        // The pieces come back in the list's row: title after $T1, author after $A1, class 913
        // after $b and year 2001 after $p. An empty author leaves its mark in place with nothing
        // behind it.
        PutText(sx::BookMasterRecord, n,
                u",$v1,$T1" + UnicodeString(title) + u",$S,$A1" + UnicodeString(author) + u",$b913,$p2001,$$");
    }
    // Writes one 32-byte loan record. A file holds 1000 books, so book 1000 is the last in file 0
    // and book 1001 the first in file 1; book 10 starts at byte 9 * 32 = 288. The due date is a
    // plain number such as 20260424.
    void PutLoan(int n, int lent, int mark, int due) const
    {
        const UnicodeString path = UnicodeString(sx::lending::kBookLoanPathPrefix) + plat::IntToStr((n - 1) / 1000);
        // An existing file is read and patched, so loans written earlier in the same test survive.
        // A new one starts as 1000 zeroed records.
        std::string file = tree.Exists(path) ? tree.Read(path) : std::string(32000, '\0');
        std::string r(32, '\0');
        plat::PutI32(r, 12, due);
        r[23] = static_cast<char>(lent);
        r[24] = static_cast<char>(mark);
        file.replace(static_cast<std::size_t>((n - 1) % 1000) * 32, 32, r);
        tree.Write(path, file);
    }
    // Fills the hit box directly, without running a search. The number before the first slash is
    // the book's, and the key typed here is what the list and the detail dialog show as the search
    // key.
    void SetHits(TMainForm& form, const std::vector<UnicodeString>& lines)
    {
        plat::TStringList list;
        for (const UnicodeString& line : lines)
            list.Add(line);
        form.LBdata->Items().Assign(list);
        form.Ekey1->SetText(u"ほん");
    }
    // Reads the first rows of one column. Asking for one row more than expected also proves that
    // the list ends there.
    static std::vector<UnicodeString> Column(TItiranDialog& d, int col, int rows)
    {
        std::vector<UnicodeString> cells;
        for (int r = 0; r < rows; ++r)
            cells.push_back(d.SGitiran->Cells(col, r));
        return cells;
    }
};

// Five hits give three rows: book 7 has only its short record and book 8 has none, so both drop
// out without a message. The others keep the order of the hit box, 10, 9, 100, until a heading is
// clicked.
TEST_F(DialogsFormTest, HitListFillsSortsPagesAndOpensADetail)
{
    PutFullBook(10, u"b い", u"山田 一郎");
    PutFullBook(9, u"a", u"");
    PutFullBook(100, u"b い", u"あべ");
    PutBook(7, u"no full record");
    // Lent, with a due date; the detail dialog at the end turns this into the loan text with
    // 2026/4/24.
    PutLoan(10, 1, 0, 20260424);
    TMainForm& form = StartAll();
    SetHits(form, {u"000010/0500/b", u"000009/0400/a", u"000100/0300/b", u"000007/0200/x", u"000008/0100/none"});

    script.OnModal<TItiranDialog>(u"ItiranDialog", [&](TItiranDialog& d) {
        EXPECT_EQ(d.FormStyle(), vcl::fsStayOnTop);
        EXPECT_EQ(d.Lkeyword->Caption(), u"ほん");
        EXPECT_EQ(d.Lhitnum->Caption(), u"3");
        EXPECT_EQ(d.Lhitnum->Tag(), 3);
        EXPECT_EQ(Column(d, 1, 4), (std::vector<UnicodeString>{u"10", u"9", u"100", u""}));
        EXPECT_EQ(U8(d.SGitiran->Cells(4, 0)), U8(u"山田 一郎"));
        EXPECT_EQ(U8(d.LBkari->Items()[0]), U8(u"10,b い,,山田 一郎,913,2001,,,"));
        EXPECT_EQ(vt::CellColor(*d.SGitiran, 2, 1), static_cast<vcl::TColor>(16645869));

        vcl::TLabel& byNumber = *d.sortHeadings[0];
        vcl::TLabel& byTitle = *d.sortHeadings[1];
        ASSERT_TRUE(vt::Click(byNumber));
        // Numbers sort as text here: "10", "100", "9", where a numeric sort would give 9, 10, 100.
        EXPECT_EQ(Column(d, 1, 3), (std::vector<UnicodeString>{u"10", u"100", u"9"})) << "by text";
        ASSERT_TRUE(vt::Click(byTitle));
        EXPECT_EQ(Column(d, 1, 3), (std::vector<UnicodeString>{u"9", u"10", u"100"}))
            << "equal titles by the rest of the line";
        EXPECT_EQ(U8(d.SGitiran->Cells(4, 1)), U8(u"山田 一郎")) << "a blank shifts no column";
        // A second click on the same heading reverses the whole order, including the two books
        // with equal titles.
        ASSERT_TRUE(vt::Click(byTitle));
        EXPECT_EQ(Column(d, 1, 3), (std::vector<UnicodeString>{u"100", u"10", u"9"}));
        // The first column is the position in the list, so it stays 1, 2, 3 whatever the sort does
        // to the rows.
        EXPECT_EQ(Column(d, 0, 3), (std::vector<UnicodeString>{u"1", u"2", u"3"}));

        // Paging and the gestures' bounds.
        ASSERT_TRUE(vt::Click(*d.Lbtm));
        EXPECT_EQ(d.SGitiran->TopRow(), 0) << "3 - 18 is below 0";
        bool handled = false;
        // Sixty strokes are more than enough to reach the bound, so the value checked is the limit
        // and not a number of steps. The label then moves 20 rows from there, 989 to 1009, and
        // back.
        for (int i = 0; i < 60; ++i)
            d.FormGesture(&d, {vcl::sgiDown, {}}, handled);
        EXPECT_EQ(d.SGitiran->TopRow(), 989);
        ASSERT_TRUE(vt::Click(*d.Ldown));
        EXPECT_EQ(d.SGitiran->TopRow(), 1009) << "the label has no such bound";
        ASSERT_TRUE(vt::Click(*d.Lup));
        EXPECT_EQ(d.SGitiran->TopRow(), 989);
        ASSERT_TRUE(vt::Click(*d.Ltop));
        EXPECT_EQ(d.SGitiran->TopRow(), 0);
        const int width = d.Width();
        d.FormGesture(&d, {vcl::sgiSemiCircleRight, {}}, handled);
        EXPECT_EQ(d.Width(), static_cast<int>(width * 1.2));
        // One enlargement is undone by more shrinking than it needs, so the width has to stop at
        // the lower limit.
        for (int i = 0; i < 5; ++i)
            d.FormGesture(&d, {vcl::sgiSemiCircleLeft, {}}, handled);
        EXPECT_EQ(d.Width(), width) << "never below the created size";

        // A click on an empty row does nothing; a hit opens its details.
        ASSERT_TRUE(vt::ClickCell(*d.SGitiran, 1, 5));
        // After the reversed title sort the rows are 100, 10, 9, so row 1 is book 10, the number
        // the detail dialog must show.
        ASSERT_TRUE(vt::ClickCell(*d.SGitiran, 1, 1));
        d.Close();
    });
    // Registered before the list is opened, because this dialog opens from within the list's own
    // callback above.
    script.OnModal<TSyousaiDialog>(u"SyousaiDialog", [&](TSyousaiDialog& s) {
        EXPECT_EQ(s.Lznum->Caption(), u"10");
        EXPECT_EQ(s.Lkeyword->Caption(), u"ほん");
        EXPECT_EQ(U8(s.EbookN->Text()), U8(u"b い"));
        EXPECT_EQ(U8(s.Lkasidasi->Caption()), U8(u"貸し出し中！ 返却予定日：2026/4/24"));
        s.Close();
    });
    ASSERT_TRUE(vt::Click(*form.BBitiran2));
    EXPECT_EQ(script.ModalForms(), (std::vector<UnicodeString>{u"ItiranDialog", u"SyousaiDialog"}));
    // Neither the two dropped hits nor the opened detail may have produced a message.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DialogsFormTest, AHitBoxPastTheRowLimitFillsTheLimitAndTheBottomLabelShowsItsLastRows)
{
    // Two books more than the limit, so the cut is seen in the count and in the row after the
    // last.
    const int books = sx::kiosk::kHitRowLimit + 2;
    sx::kiosk::testing::PutBooks(tree, 1, books, u"$T1ほん", u"$u20200401");
    TMainForm& form = StartAll();
    std::vector<UnicodeString> hits;
    for (int n = 1; n <= books; ++n)
        hits.push_back(plat::IntToStr(n) + u"/0100/ほん");
    SetHits(form, hits);
    script.OnModal<TItiranDialog>(u"ItiranDialog", [&](TItiranDialog& d) {
        EXPECT_EQ(d.Lhitnum->Caption(), u"5001");
        // Rows count from 0, so book 5001 stands in row 5000 and row 5001 must be empty.
        EXPECT_EQ(d.SGitiran->Cells(1, 5000), u"5001");
        EXPECT_EQ(d.SGitiran->Cells(1, 5001), u"");
        ASSERT_TRUE(vt::Click(*d.Lbtm));
        // The bottom label shows the last 18 rows: 5001 - 18 = 4983.
        EXPECT_EQ(d.SGitiran->TopRow(), 4983);
        d.Close();
    });
    ASSERT_TRUE(vt::Click(*form.BBitiran2));
    EXPECT_EQ(script.ModalForms(), (std::vector<UnicodeString>{u"ItiranDialog"}));
}

// Opens the same list dialog twice, with three rows and then with one, to prove that the second
// filling removes what the first left behind.
TEST_F(DialogsFormTest, ANewBooksListAfterALongerSearchLeavesNoOldRow)
{
    for (int n : {1, 2, 3})
        PutFullBook(n, u"本" + plat::IntToStr(n));
    std::string entries;
    // Books 2 and 5 are in class 7 and book 3 in class 1. Book 5 has no record, which separates
    // the two sources: the counts come from the arrivals, so class 7 shows 2, while the list needs
    // the records and shows only book 2.
    for (auto [n, klass] : {std::pair{2, 7}, {5, 7}, {3, 1}}) {
        sx::NewArrivalRecord r;
        r.accessionNumber = n;
        r.mainClass = static_cast<std::int16_t>(klass);
        entries += sx::EncodeNewArrivalRecord(r);
    }
    tree.Write(sx::kNewArrivalsPath, entries);
    // A shelf's number is one more than its panel's index: 1 shows panel 0, 3 shows panel 2, and
    // as there is no line for 2, panel 1 stays hidden.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\BETU.csv", u"1,えほん\r\n3,かみしばい\r\n5,なし\r\n");
    TMainForm& form = StartAll();
    EXPECT_EQ(form.Lnbooknum->Caption(), u"3");
    EXPECT_EQ(form.countLabels[7]->Caption(), u"2");
    EXPECT_EQ(form.countLabels[7]->Tag(), 2);
    EXPECT_EQ(form.countLabels[1]->Caption(), u"1");
    EXPECT_EQ(form.countLabels[0]->Caption(), u"0");
    EXPECT_TRUE(form.shelfPanels[0]->Visible());
    EXPECT_FALSE(form.shelfPanels[1]->Visible());
    EXPECT_TRUE(form.shelfPanels[2]->Visible());
    EXPECT_EQ(U8(form.shelfButtons[2]->Caption()), U8(u"かみしばい"));

    SetHits(form, {u"000001/0500/a", u"000002/0500/b", u"000003/0500/c"});
    script.OnModal(u"ItiranDialog", [](vcl::TForm& d) { d.Close(); });
    ASSERT_TRUE(vt::Click(*form.BBitiran));
    // The dialog object outlives its closing, so its grid can still be read here and is the one
    // filled again below.
    TItiranDialog& list = *ItiranDialog;
    ASSERT_EQ(Column(list, 1, 3), (std::vector<UnicodeString>{u"1", u"2", u"3"}));

    script.OnModal<TItiranDialog>(u"ItiranDialog", [&](TItiranDialog& d) {
        EXPECT_EQ(U8(d.Lkeyword->Caption()), U8(u"芸術(700)"));
        EXPECT_EQ(Column(d, 1, 3), (std::vector<UnicodeString>{u"2", u"", u""}))
            << "book 5 has no record; no row of the search stays";
        EXPECT_EQ(Column(d, 0, 3), (std::vector<UnicodeString>{u"1", u"", u""}));
        ASSERT_TRUE(vt::ClickCell(*d.SGitiran, 1, 2)) << "an emptied row opens nothing";
        d.Close();
    });
    ASSERT_TRUE(vt::Click(*form.BBnew));
    ASSERT_TRUE(vt::Click(*form.classButtons[7]));
    ASSERT_TRUE(vt::Click(*form.classButtons[0])) << "a count of 0 opens nothing";
    // The search list and class 7 make two; the class with count 0 has added none.
    EXPECT_EQ(script.ModalForms().size(), 2u);
}

TEST_F(DialogsFormTest, DetailLoanStatesJuniorTabsOtherHoldingsAndTheEditButton)
{
    // The run mode is taken from the start arguments, so they must be set before the forms are
    // created.
    SetArguments({"43", "j"});
    PutFullBook(4, u"よやく");
    // Not lent, but with mark 2: the loan text must then say that the book is held for a
    // reservation.
    PutLoan(4, 0, 2, 0);
    TMainForm& form = StartAll();
    TSyousaiDialog& detail = *SyousaiDialog;
    EXPECT_FALSE(detail.TSweb->TabVisible()) << "junior mode has no other-holdings tab";
    script.OnModal<TSyousaiDialog>(u"SyousaiDialog", [&](TSyousaiDialog& s) {
        EXPECT_EQ(U8(s.Lkasidasi->Caption()), U8(u"予約引当中！ しばらく利用できません。"));
        EXPECT_FALSE(s.TSkobetu->TabVisible());
        bool handled = false;
        s.FormGesture(&s, {vcl::sgiLeft, {}}, handled);
        EXPECT_EQ(s.PCbase->ActivePage(), s.TSsyousai);
        s.FormGesture(&s, {vcl::sgiLeft, {}}, handled);
        EXPECT_EQ(s.PCbase->ActivePage(), s.TSkihon) << "the junior ring skips the web tab";
        // Backwards from the basic tab would lead to the web tab in normal mode; here it must land
        // on the detail tab.
        s.FormGesture(&s, {vcl::sgiRight, {}}, handled);
        EXPECT_EQ(s.PCbase->ActivePage(), s.TSsyousai);
        // The check gesture closes the dialog, so this callback needs no Close of its own.
        s.FormGesture(&s, {vcl::sgiCheck, {}}, handled);
    });
    SetHits(form, {u"000004/0500/よやく"});
    // A choice in the hit box opens the detail as from the search page, the way in that stops the
    // idle timer.
    ASSERT_TRUE(vt::Choose(*form.LBdata, 0));
    EXPECT_EQ(script.ModalForms(), std::vector<UnicodeString>{u"SyousaiDialog"});
    EXPECT_FALSE(form.Timerbase->Enabled()) << "the start page after the close";
}

TEST_F(DialogsFormTest, OtherHoldingsTabAndTheEditProgram)
{
    PutFullBook(12, u"ほか");
    std::vector<plat::LaunchRecord> launches;
    // Starts of other programs are collected in this list, so the edit button can be checked by
    // what it would have launched.
    plat::SetLaunchRecorder(&launches, 0);
    TMainForm& form = StartAll();
    TSyousaiDialog& detail = *SyousaiDialog;
    EXPECT_TRUE(detail.TSweb->TabVisible());
    ASSERT_TRUE(vt::DblClick(*form.LkanriCHAR)) << "administrator controls on";
    EXPECT_TRUE(detail.Bhenkou->Visible());
    script.OnModal<TSyousaiDialog>(u"SyousaiDialog", [&](TSyousaiDialog& s) {
        EXPECT_EQ(U8(s.Lkasidasi->Caption()), U8(u"貸し出されていません。")) << "no loan file";
        EXPECT_TRUE(s.TSkobetu->TabVisible());
        // Selecting the tab runs its change handler at once: one message, the title copied to the
        // request, and back to the basic tab before the next check.
        ASSERT_TRUE(vt::SelectTab(*s.PCbase, *s.TSweb));
        EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"Webに所蔵データはありません！"});
        EXPECT_EQ(s.PCbase->ActivePage(), s.TSkihon);
        EXPECT_EQ(U8(s.Lsiryou->Caption()), U8(u"ほか"));
        ASSERT_TRUE(vt::Click(*s.Bhenkou));
        s.Close();
    });
    // Called directly, this returns only after the callback above has closed the dialog.
    ASSERT_TRUE(detail.ShowBookDetails(12, u"ほ", TSyousaiDialog::FromHitList));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41ztouroku.exe");
    EXPECT_EQ(launches[0].argument, u"19 12");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);

    // Number 0 is refused before the launch, so the count of launches has to stay at 1.
    detail.Lznum->SetCaption(u"0");
    detail.BhenkouClick(detail.Bhenkou);
    EXPECT_EQ(script.LastMessage()->Text, u"登録番号を確認して下さい！");
    EXPECT_EQ(launches.size(), 1u);

    EXPECT_FALSE(detail.ShowBookDetails(5000, u"", TSyousaiDialog::FromHitList));
    EXPECT_EQ(script.LastMessage()->Text, kRecordUnreadable);
    // Cleared so that the last check sees only messages from the second call; both calls ask for a
    // book without a record.
    script.ClearMessages();
    EXPECT_FALSE(detail.ShowBookDetails(5000, u"", TSyousaiDialog::FromSearchPage));
    EXPECT_TRUE(Texts().empty()) << "from the search page nothing is said";
}

TEST_F(DialogsFormTest, SettingsSavesTheLendingTabByteForByte)
{
    TMainForm& form = StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSkasidasi));
    ASSERT_TRUE(vt::Click(*env.RByomi));
    // Typing adds to the text already in the field, so きょうは becomes きょうは！ in the saved file.
    ASSERT_TRUE(vt::Type(*env.textFields[sx::kiosk::kLendingScreen][0], u"！"));
    ASSERT_TRUE(vt::Click(*env.saveButtons[sx::kiosk::kLendingScreen]));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{kSettingsSaved});
    UnicodeString expected;
    // The expected file is the default set with exactly two lines changed: 28 for the reading
    // button and 11 for the typed text. The other lines must come through untouched, in order and
    // with CRLF ends.
    for (const UnicodeString& line : sx::kiosk::DefaultPageLines(3))
        expected += (line == u"28,0" ? u"28,1" : line == u"11,きょうは" ? u"11,きょうは！" : line) + u"\r\n";
    EXPECT_EQ(U8(tree.ReadCp932(sx::kiosk::PageKindOf(3).path)), U8(expected));
    EXPECT_EQ(form.SGgamen->Cells(1, 88), u"1");

    // A timer choice acts at once; a save that fails says so.
    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSkihon));
    ASSERT_TRUE(vt::Choose(*env.CBkentimer, u"６０秒"));
    // The choice is held twice: as its number in the list, 4, which is what the file stores, and
    // as the limit of 60.
    EXPECT_EQ(form.PageTextTable().settings.b2, 4);
    EXPECT_EQ(form.PageTextTable().settings.searchLimit, 60);
    ASSERT_TRUE(vt::Click(*env.RBmypgOK));
    EXPECT_TRUE(form.BBmypage->Visible()) << "before any save";
    // Makes the next write fail. The fault is cleared right after the click, so the second save
    // can succeed.
    plat::InjectWriteFault(1);
    ASSERT_TRUE(vt::Click(*env.Bsavebase));
    plat::ClearFaults();
    EXPECT_EQ(script.LastMessage()->Text, kSettingsNotSaved);
    ASSERT_TRUE(vt::Click(*env.Bsavebase));
    EXPECT_EQ(tree.ReadCp932(sx::kiosk::PageKindOf(0).path), u"1,0\r\n2,4\r\n3,0\r\n4,0\r\n5,1\r\n");
}

TEST_F(DialogsFormTest, JuniorSwitchesApplyAtOnceAndNormalModeChangesNothing)
{
    SetArguments({"43", "j"});
    TMainForm& form = StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    EXPECT_EQ(env.Lmode->Caption(), u"Jrモード");
    EXPECT_EQ(U8(form.lendingLabels[0]->Caption()), U8(u"きょうは")) << "the standard set at start";
    EXPECT_EQ(U8(ItiranDialog->Caption()), U8(u"インフォメーション　見つかった本のまとめ"));
    EXPECT_EQ(U8(form.Lken02->Caption()), U8(u"キーワード:"));

    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSkasidasi));
    // Set in the field without saving, to show that the edited button takes the dialog's present
    // text and not the file's.
    env.textFields[sx::kiosk::kLendingScreen][1]->SetText(u"だよ");
    ASSERT_TRUE(vt::Click(*env.editedButtons[sx::kiosk::kLendingScreen]));
    EXPECT_EQ(U8(form.lendingLabels[1]->Caption()), U8(u"だよ")) << "the field as it is, unsaved";
    EXPECT_EQ(U8(form.BBnew2->Caption()), U8(u"あたらしい本"));
    EXPECT_EQ(U8(form.BBmypage2->Caption()), U8(u"どくしょきろく"));
    EXPECT_EQ(U8(form.BBmypage->Caption()), U8(u"マイページ")) << "no other screen changes";
    // The way back: the standard button restores the built-in texts of this screen, whatever the
    // fields contain.
    ASSERT_TRUE(vt::Click(*env.standardButtons[sx::kiosk::kLendingScreen]));
    EXPECT_EQ(U8(form.lendingLabels[1]->Caption()), U8(u"です。"));
    EXPECT_EQ(U8(form.BBmypage2->Caption()), U8(u"マイページ"));

    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSitiran));
    ASSERT_TRUE(vt::Click(*env.editedButtons[sx::kiosk::kListScreen]));
    EXPECT_EQ(ItiranDialog->Lban->Caption(), u"") << "key 15 of the default file is empty";
    EXPECT_EQ(U8(ItiranDialog->Ltitle->Caption()), U8(u"さがした本のいちらん"));
}

TEST_F(DialogsFormTest, EveryScreensStandardAndEditedSetsReachAllTheirControls)
{
    SetArguments({"43", "j"});
    TMainForm& form = StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    // Both arrays are indexed by the screen number and must keep its order. The first three
    // screens are parts of the main form, the last two are dialogs of their own.
    vcl::TTabSheet* const tabs[] = {env.TSkensaku, env.TSsintyaku, env.TSkasidasi, env.TSitiran, env.TSsyousai};
    vcl::TForm* const screens[] = {&form, &form, &form, ItiranDialog, SyousaiDialog};
    for (int screen = 0; screen < sx::kiosk::kScreens; ++screen) {
        SCOPED_TRACE(screen);
        vcl::TForm& target = *screens[screen];
        ASSERT_TRUE(vt::SelectTab(*env.PCenv, *tabs[screen]));
        // Marks of our own, so a control the set misses keeps a visible other caption.
        const auto& fields = env.textFields[static_cast<std::size_t>(screen)];
        // Field i is marked with i + 11, so the first becomes "#11". A control that shows "#" and
        // its own key therefore proves that field order and key order agree.
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i]->SetText(u"#" + plat::IntToStr(static_cast<int>(i) + 11));
        ASSERT_TRUE(vt::Click(*env.editedButtons[static_cast<std::size_t>(screen)]));
        const auto& keyed = sx::kiosk::EditedControls(screen);
        ASSERT_EQ(keyed.size(), fields.size()) << "one edit field a key";
        for (const sx::kiosk::KeyedControl& k : keyed) {
            // A key may be stored without having a control on the screen; there is then no caption
            // to check.
            if (!k.control)
                continue;
            ASSERT_NE(target.FindComponent(k.control), nullptr) << U8(k.control);
            EXPECT_EQ(U8(kiosk_forms::CaptionOf(target, k.control)), "#" + std::to_string(k.key)) << U8(k.control);
        }
        // Run while the marks are still on the controls, so one that the standard set misses would
        // still show its mark.
        ASSERT_TRUE(vt::Click(*env.standardButtons[static_cast<std::size_t>(screen)]));
        for (const sx::kiosk::ControlText& t : sx::kiosk::StandardTexts(screen)) {
            if (*t.control) {
                ASSERT_NE(target.FindComponent(t.control), nullptr) << U8(t.control);
            }
            EXPECT_EQ(U8(kiosk_forms::CaptionOf(target, t.control)), U8(t.text)) << U8(t.control);
        }
    }
}

TEST_F(DialogsFormTest, NormalModeSwitchOnlyStoresTheValue)
{
    TMainForm& form = StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    EXPECT_EQ(env.CBkidoupage->Items().Count(), 2) << "no lending start page outside junior mode";
    // The caption before the click is kept for comparison: outside junior mode the button stores
    // its choice in the settings and leaves the screen as designed.
    const UnicodeString design = form.Lken02->Caption();
    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSkensaku));
    ASSERT_TRUE(vt::Click(*env.editedButtons[sx::kiosk::kSearchScreen]));
    EXPECT_EQ(form.PageTextTable().settings.k1, 1);
    EXPECT_EQ(form.Lken02->Caption(), design);
    EXPECT_EQ(U8(SyousaiDialog->Caption()), U8(u"インフォメーション・書誌詳細"));
}

TEST_F(DialogsFormTest, WindowStateFilesAreWrittenAndReleased)
{
    TMainForm& form = StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    // Turning on the remembering of moves also ticks the restore box, but only the flag file is
    // written; the settings window's own file appears when its box is clicked by hand.
    ASSERT_TRUE(vt::Click(*env.CBwin_move));
    EXPECT_EQ(tree.Read(sx::kiosk::kRememberFlagPath), "1\r\n");
    EXPECT_TRUE(env.CBwin_state->Checked());
    EXPECT_FALSE(tree.Exists(sx::kiosk::WindowStatePath(sx::kiosk::kEnvWindow)));
    ASSERT_TRUE(vt::Click(*env.CBwin_state)); // off
    ASSERT_TRUE(vt::Click(*env.CBwin_state)); // on again: the marker with the dialog's placement
    const std::string marker = tree.Read(sx::kiosk::WindowStatePath(sx::kiosk::kEnvWindow));
    // Four lines: width, height, left and top. A negative position is written as 0.
    EXPECT_EQ(marker,
              U8(plat::IntToStr(env.Width()) + u"\r\n" + plat::IntToStr(env.Height()) + u"\r\n" +
                 plat::IntToStr(std::max(0, env.Left())) + u"\r\n" + plat::IntToStr(std::max(0, env.Top())) + u"\r\n"));

    // With remembering on, closing the list is enough to write its own placement file.
    script.OnModal(u"ItiranDialog", [](vcl::TForm& d) { d.Close(); });
    PutFullBook(1, u"ひとつ");
    SetHits(form, {u"000001/0500/ひとつ"});
    ASSERT_TRUE(vt::Click(*form.BBitiran2));
    EXPECT_TRUE(tree.Exists(sx::kiosk::WindowStatePath(sx::kiosk::kListWindow)));

    ASSERT_TRUE(vt::Click(*env.Bwin_kaijo));
    // Releasing removes the placement files of slots 0 to 5 and the flag, and also turns restoring
    // off in the running program.
    for (int slot = 0; slot <= 5; ++slot)
        EXPECT_FALSE(tree.Exists(sx::kiosk::WindowStatePath(slot))) << slot;
    EXPECT_FALSE(tree.Exists(sx::kiosk::kRememberFlagPath));
    EXPECT_FALSE(env.CBwin_state->Checked());
    EXPECT_FALSE(sx::kiosk::KioskWindowStates().restore);
}

TEST_F(DialogsFormTest, JuniorStartReadsTheLendingFilesAndBarcodeModes)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv.txt", u"4,2\r\n5,2\r\n");
    // The day counters are 16-bit values from byte 8 on, counted from 1 April as slot 0, so slot 9
    // lies at byte 26. Byte 4 holds the other number shown, 12.
    std::string counters(808, '\0');
    plat::PutI16(counters, 4, 12);
    plat::PutI16(counters, 8 + 2 * 9, 3); // 10 April: slot 9
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", counters);
    SetArguments({"43", "j"});
    TMainForm& form = StartAll();
    // Two weeks after 10 April, the day of the counter slot used above.
    EXPECT_EQ(U8(form.Lhenday->Caption()), U8(u"2026/4/24(金)"));
    EXPECT_EQ(form.Lhendatemsg->Caption(), form.Lhenday->Caption());
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\ENTYOU2026"));
    EXPECT_EQ(form.Lckasinum->Caption(), u"12");
    EXPECT_EQ(form.Ltkasinum->Caption(), u"3");
    EXPECT_EQ(form.BarcodeModes().book, 2);
    EXPECT_EQ(form.BarcodeModes().user, 2);
}

// The counterpart of the junior start: the same barcode line is in the settings file, yet the mode
// stays 0, no return date is shown and no lending file is created.
TEST_F(DialogsFormTest, NormalStartReadsNoLendingFile)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv.txt", u"4,2\r\n");
    TMainForm& form = StartAll();
    EXPECT_EQ(form.BarcodeModes().book, 0);
    EXPECT_EQ(form.Lhenday->Caption(), u"");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\KASIDASI\\ENTYOU2026"));
}

TEST_F(DialogsFormTest, TheMainWindowTakesItsStoredPlaceAndSavesItAtClose)
{
    // These files must exist before StartAll. The flag asks for placements to be saved, the
    // settings window's file is the marker that turns restoring on, and the third file holds the
    // main window's own place.
    tree.WriteCp932(sx::kiosk::kRememberFlagPath, u"1\r\n");
    tree.WriteCp932(sx::kiosk::WindowStatePath(sx::kiosk::kEnvWindow), u"900\r\n640\r\n0\r\n0\r\n");
    tree.WriteCp932(sx::kiosk::WindowStatePath(sx::kiosk::kMainWindow), u"800\r\n600\r\n40\r\n30\r\n");
    TMainForm& form = StartAll();
    EXPECT_TRUE(sx::kiosk::KioskWindowStates().restore);
    EXPECT_EQ(form.Width(), 800);
    EXPECT_EQ(form.Height(), 600);
    EXPECT_EQ(form.Left(), 40);
    EXPECT_EQ(form.Top(), 30);
    // A position just outside the screen: at closing the size is stored as it is, while left and
    // top are raised from -8 to 0.
    form.SetBounds(-8, -8, 820, 610);
    ASSERT_TRUE(vt::DblClick(*form.Lterm));
    EXPECT_EQ(tree.Read(sx::kiosk::WindowStatePath(sx::kiosk::kMainWindow)), "820\r\n610\r\n0\r\n0\r\n");
}

} // namespace
