// Loans at the window: the user card, the book scans, the processed list and
// every file a loan writes; a book still lent to another borrower; a book
// scanned without a user; reserved books; the loan limit.
#include "CounterFormFixture.h"
#include "desk/CounterDesk.h"

namespace counter_form_test {
using namespace sx::lending;

namespace {

using sx::lending::BookLoanRecord;

class CounterLendingTest : public CounterFormTest {};

TEST_F(CounterLendingTest, UserCardThenThreeBooksRecordsEachLoanAtItsScan)
{
    TMainForm& form = Start();
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, Pupil(0)));
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"1年1組1席：山田　太郎");
    EXPECT_EQ(form.Luszan->Caption(), u"0");
    EXPECT_TRUE(form.Tchecker->Enabled()); // the selected user times out until the first book

    for (int n : {1, 2, 3})
        ASSERT_TRUE(Scan(*form.Ekasisiryoubar, BookCode(n)));

    ASSERT_EQ(form.CLBkasisiryou->Count(), 3);
    EXPECT_EQ(form.CLBkasisiryou->Items()[0], u"000001//物語の図書館 1/E,1123260001,000001");
    EXPECT_EQ(form.CLBkasisiryou->Items()[2], u"000003//科学の図書館 3/486,1123260001,000003");
    EXPECT_FALSE(form.Tchecker->Enabled()); // no countdown after a loan
    EXPECT_EQ(form.Luszan->Caption(), u"3");
    EXPECT_EQ(form.Ekasisiryoubar->Text(), u"");

    const BookLoanRecord r = BookRecord(2);
    EXPECT_EQ(r.userNumber, 1123260001u);
    EXPECT_EQ(r.loanDate, 20260410);
    EXPECT_EQ(r.dueDate, 20260424);
    EXPECT_EQ(r.lentFlag, 1);
    EXPECT_EQ(r.userKind, 1);
    EXPECT_EQ(HistoryA(), u"1,000001,20260410,9,1123260001,1,1,7\r\n"
                          u"1,000002,20260410,9,1123260001,1,1,9\r\n"
                          u"1,000003,20260410,9,1123260001,1,1,4\r\n");
    ASSERT_EQ(HistoryB().size(), 96u);
    EXPECT_EQ(HistoryB().substr(64), Hex("03 00 00 00 3a 26 35 01 61 96 f3 42 00 00 00 00"
                                         "01 00 09 00 01 00 01 00 04 00 00 00 00 00 00 00"));
    EXPECT_EQ(LendingCounters(), (Counters{3, 3, 0, 3}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), 3);
    EXPECT_EQ(form.Lckasinum->Caption(), u"3");
}

TEST_F(CounterLendingTest, BookLentToAnotherIsReturnedFromThemBeforeTheLoan)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(5));
    Scan(*form.Ekasisiryoubar, Pupil(1)); // the next card, scanned into the book field
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"2年1組1席：佐藤　太郎");
    Scan(*form.Ekasisiryoubar, BookCode(5));

    EXPECT_EQ(BookRecord(5).userNumber, 1123250001u);
    EXPECT_EQ(HistoryA(), u"1,000005,20260410,9,1123260001,1,1,0\r\n"
                          u"0,000005,20260410,9,1123260001,1,1,0\r\n"
                          u"1,000005,20260410,9,1123250001,2,1,0\r\n");
    EXPECT_EQ(OnLoan(1, Pupil(0)), 0);
    EXPECT_EQ(OnLoan(1, Pupil(1)), 1);
    EXPECT_EQ(LendingCounters(), (Counters{2, 1, 0, 2}));
    // The next pupil's card scanned into the book field starts his own list.
    ASSERT_EQ(form.CLBkasisiryou->Count(), 1);
    EXPECT_NE(form.CLBkasisiryou->Items()[0].find(u",1123250001,000005"), UnicodeString::npos);
}

TEST_F(CounterLendingTest, BookWithoutUserIsNotLentAndSaysSo)
{
    TMainForm& form = Start();
    Scan(*form.Ekasisiryoubar, BookCode(4));

    EXPECT_EQ(BookRecord(4).lentFlag, 0);
    EXPECT_EQ(HistoryA(), u"");
    EXPECT_EQ(form.CLBkasisiryou->Count(), 0);
    EXPECT_TRUE(script.Shown(u"利用者が選択されていないため、貸出を記録できませんでした！\n000004"));
    EXPECT_TRUE(Logged(u",49,150,905,貸出記録エラー,000004/-2"));
}

TEST_F(CounterLendingTest, UnprocessableCodeIsReportedInEitherField)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, u"1999200001"); // another school's user card
    EXPECT_TRUE(script.Shown(u"1999200001 は、処理できないバーコードです！"));
    EXPECT_EQ(form.Ekasiuserbar->Text(), u"");
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, u"0999000001"); // another school's book
    EXPECT_TRUE(script.Shown(u"他館の資料をスキャンしました！"));
    EXPECT_TRUE(script.Shown(u"0999000001 は、処理できないバーコードです！"));
    EXPECT_EQ(HistoryA(), u"");
}

// A click into the user field selects the last pupil's number, so the next
// card replaces it instead of running on from it.
TEST_F(CounterLendingTest, ClickIntoTheUserFieldAndTheNextCardShowsTheNextPupil)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(1));
    ASSERT_EQ(form.Ekasiuserbar->Text(), Pupil(0));

    ASSERT_TRUE(vt::Click(*form.Ekasiuserbar));
    EXPECT_EQ(form.Ekasiuserbar->SelText(), Pupil(0));
    Scan(*form.Ekasiuserbar, Pupil(1));
    EXPECT_EQ(form.Ekasiuserbar->Text(), Pupil(1));
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"2年1組1席：佐藤　太郎");
    EXPECT_EQ(form.Luszan->Caption(), u"0");
    EXPECT_EQ(form.PCcounter->ActivePageIndex(), 0);
    EXPECT_FALSE(form.Pbooktouroku->Visible());

    Scan(*form.Ekasisiryoubar, BookCode(2));
    EXPECT_EQ(BookRecord(2).userNumber, 1123250001u);
    EXPECT_EQ(BookRecord(1).userNumber, 1123260001u);
}

// Without the tail option a code longer than every layout is refused in the
// user field as a bad code: never read as a book.
TEST_F(CounterLendingTest, CodeLongerThanEveryLayoutIsRefusedInTheUserFieldWithoutTheTailOption)
{
    const UnicodeString codes[] = {
        Pupil(0) + Pupil(1), // two cards run together
        u"9784101010014",    // a publisher's code
        u"11232600011",
    };
    TMainForm& form = Start();
    sx::SystemEnv().trailingDigitsRule = 0;
    for (const UnicodeString& code : codes) {
        SCOPED_TRACE(plat::ToUtf8(code));
        Scan(*form.Ekasiuserbar, code);
        EXPECT_TRUE(script.Shown(code + u" は、処理できないバーコードです！"));
        EXPECT_EQ(form.Ekasiuserbar->Text(), u"");
        EXPECT_EQ(form.PCcounter->ActivePageIndex(), 0);
        EXPECT_FALSE(form.Pbooktouroku->Visible());
        EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    }
    EXPECT_EQ(HistoryA(), u"");
}

// A return begun in the user field empties it: back on the lending page (by
// F2 and F1, or by its tab) the last pupil's name, count and loans are gone with it.
class CounterEmptyUserFieldTest : public CounterLendingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CounterEmptyUserFieldTest, LendingPageShownAgainNoLongerShowsTheLastPupil)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(1));
    Scan(*form.Ekasisiryoubar, BookCode(2));
    Scan(*form.Ekasiuserbar, BookCode(1)); // a return begun in the user field
    ASSERT_EQ(form.PCcounter->ActivePageIndex(), 1);
    ASSERT_EQ(form.Ekasiuserbar->Text(), u"");
    if (GetParam()) {
        vt::PressKey(form, vcl::VK_F2);
        vt::PressKey(form, vcl::VK_F1);
    } else {
        vt::SelectTab(*form.PCcounter, 0);
    }
    ASSERT_EQ(form.PCcounter->ActivePageIndex(), 0);
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"");
    EXPECT_EQ(form.Luszan->Caption(), u"");
    EXPECT_EQ(form.CLBkasisiryou->Count(), 0);
    // A book scanned now goes to nobody.
    Scan(*form.Ekasisiryoubar, BookCode(3));
    EXPECT_EQ(BookRecord(3).lentFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(KeysAndTab, CounterEmptyUserFieldTest, ::testing::Bool());

TEST_F(CounterLendingTest, ReservedBookIsRefusedAndTheWholePageCleared)
{
    // Book 6 carries a reservation mark and is not lent.
    std::string file(32000, '\0');
    file[5 * 32 + 24] = 1; // book 6
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", file);

    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(6));

    EXPECT_TRUE(script.Shown(sx::desk::kReservedCannotLend));
    EXPECT_EQ(form.Ekasiuserbar->Text(), u"");
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"");
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0"), file);
    EXPECT_EQ(HistoryA(), u"");
    // The user is gone: the next book is not lent.
    Scan(*form.Ekasisiryoubar, BookCode(7));
    EXPECT_EQ(BookRecord(7).lentFlag, 0);
}

TEST_F(CounterLendingTest, LimitNoticeAtTheLimitAndTheNextLoanIsRecordedToo)
{
    // The tree's lending rules: three books for pupils, no limit for staff.
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    for (int n = 1; n <= 2; ++n)
        Scan(*form.Ekasisiryoubar, BookCode(n));
    EXPECT_FALSE(form.Pkasiover->Visible());
    Scan(*form.Ekasisiryoubar, BookCode(3));
    EXPECT_TRUE(form.Pkasiover->Visible());
    Scan(*form.Ekasisiryoubar, BookCode(4));
    EXPECT_TRUE(form.Pkasiover->Visible());
    EXPECT_EQ(OnLoan(1, Pupil(0)), 4);
    EXPECT_EQ(BookRecord(4).lentFlag, 1);

    // The card of a pupil at the limit shows it at once; staff never see it.
    Scan(*form.Ekasisiryoubar, Pupil(0));
    EXPECT_TRUE(form.Pkasiover->Visible());
    Scan(*form.Ekasisiryoubar, Staff());
    EXPECT_FALSE(form.Pkasiover->Visible());
    for (int n = 10; n <= 16; ++n)
        Scan(*form.Ekasisiryoubar, BookCode(n));
    EXPECT_FALSE(form.Pkasiover->Visible());
    EXPECT_EQ(OnLoan(2, Staff()), 7);
}

TEST_F(CounterLendingTest, CancellingTickedLoansReturnsThemAndEmptiesTheList)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    for (int n : {1, 2, 3})
        Scan(*form.Ekasisiryoubar, BookCode(n));
    ASSERT_TRUE(vt::SetCheck(*form.CLBkasisiryou, 0, true));
    ASSERT_TRUE(vt::SetCheck(*form.CLBkasisiryou, 2, true));
    ASSERT_TRUE(vt::Click(*form.Bremovekasisiryou));

    EXPECT_EQ(form.CLBkasisiryou->Count(), 0);
    EXPECT_EQ(BookRecord(1).lentFlag, 0);
    EXPECT_EQ(BookRecord(2).lentFlag, 1);
    EXPECT_EQ(BookRecord(3).lentFlag, 0);
    EXPECT_EQ(HistoryA().substr(HistoryA().size() - 76), u"0,000003,20260410,9,1123260001,1,1,4\r\n"
                                                         u"0,000001,20260410,9,1123260001,1,1,7\r\n");
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    EXPECT_EQ(LendingCounters(), (Counters{3, 1, 0, 3}));
    // The user stays selected for the next book.
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"1年1組1席：山田　太郎");
    Scan(*form.Ekasisiryoubar, BookCode(4));
    EXPECT_EQ(BookRecord(4).userNumber, 1123260001u);
}

TEST_F(CounterLendingTest, TickAllTicksEveryLineAndFocusesTheCancelButton)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(1));
    Scan(*form.Ekasisiryoubar, BookCode(2));
    ASSERT_TRUE(vt::Click(*form.Bkasiallcheck));
    EXPECT_TRUE(form.CLBkasisiryou->Checked(0));
    EXPECT_TRUE(form.CLBkasisiryou->Checked(1));
    EXPECT_EQ(form.ActiveControl(), form.Bremovekasisiryou);
}

} // namespace
} // namespace counter_form_test
