// Returns: on the return page, begun in the lending page's user field, of a
// book not lent, of a reserved book, cancelled from the list; and a user card
// on the return page switching to lending.
#include "CounterFormFixture.h"

namespace counter_form_test {
using namespace sx::lending;

namespace {

// Drives returns through the counter window and checks them on the screen, in the book records, in
// the histories and in the counters. A return takes one of two paths: a book scanned into
// Ehensiryoubar is recorded at once, while one scanned into Ekasiuserbar only waits, until the
// next scan or F5 records it or F8 drops it. Tests that need lent books begin with StartWithLoans,
// which lends them to pupil 0 through the same fields and then clears the desk, so the histories
// and counters already hold those loans when the return begins.
class CounterReturnTest : public CounterFormTest {
protected:
    // Pupil 0 borrows the books, then the desk lets the user go (F8).
    TMainForm& StartWithLoans(std::initializer_list<int> books)
    {
        TMainForm& form = Start();
        Scan(*form.Ekasiuserbar, Pupil(0));
        for (int n : books)
            Scan(*form.Ekasisiryoubar, BookCode(n));
        vt::PressKey(form, vcl::VK_F8); // the book's values go
        vt::PressKey(form, vcl::VK_F8); // then the user
        return form;
    }
};

TEST_F(CounterReturnTest, ReturnPageRecordsEachReturnAtItsScan)
{
    TMainForm& form = StartWithLoans({1, 2});
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F2));
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TShen);
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(2)));

    ASSERT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_EQ(form.CLBhensiryou->Items()[0], u"歴史の図書館 2//1年1組1席：山田　太郎/,1123260001,000002");
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    // A button left disabled shows that nothing waits: this path records at the scan and needs no
    // confirmation.
    EXPECT_FALSE(form.Bhensyori->Enabled());
    const sx::lending::BookLoanRecord r = BookRecord(2);
    EXPECT_EQ(r.lentFlag, 0);
    // The return wipes the borrower from the record but keeps the loan's date as the last loan
    // date.
    EXPECT_EQ(r.userNumber, 0u);
    EXPECT_EQ(r.lastLoanDate, 20260410);
    // A history line is 38 characters with its line end, so this cuts out the last one. The
    // leading 0 marks a return, where a loan has 1.
    EXPECT_EQ(HistoryA().substr(HistoryA().size() - 38), u"0,000002,20260410,9,1123260001,1,1,9\r\n");
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    // Two loans and one return: the first and last numbers count loans and do not fall with a
    // return, the second is what is still out, 2 - 1 = 1.
    EXPECT_EQ(LendingCounters(), (Counters{2, 1, 0, 2}));
}

// A book that is not lent gives only a notice: no history line and no entry in the list of
// returns, so there is nothing to cancel later.
TEST_F(CounterReturnTest, BookNotLentIsMarkedAndNothingWritten)
{
    TMainForm& form = Start();
    vt::PressKey(form, vcl::VK_F2);
    Scan(*form.Ehensiryoubar, BookCode(8));
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"未貸出の資料！//000008//数学の図書館 8/");
    EXPECT_EQ(HistoryA(), u"");
    EXPECT_EQ(form.CLBhensiryou->Count(), 0);
}

// The return line's notice of a book stands while other books are lent and
// goes once that book is.
TEST_F(CounterReturnTest, ALineAboutABookGoesOnceThatBookIsLent)
{
    TMainForm& form = Start();
    vt::PressKey(form, vcl::VK_F2);
    Scan(*form.Ehensiryoubar, BookCode(8));
    const UnicodeString notice = u"未貸出の資料！//000008//数学の図書館 8/";
    ASSERT_EQ(form.Lhenuserinfo->Caption(), notice);
    vt::PressKey(form, vcl::VK_F1);
    Scan(*form.Ekasiuserbar, Pupil(0));
    // Book 9 is the control: lending it must leave the notice about book 8 alone, so the clearing
    // has to depend on the book number and not on any loan.
    Scan(*form.Ekasisiryoubar, BookCode(9));
    EXPECT_EQ(form.Lhenuserinfo->Caption(), notice);
    Scan(*form.Ekasisiryoubar, BookCode(8));
    EXPECT_EQ(BookRecord(8).lentFlag, 1);
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    EXPECT_EQ(form.CLBkasisiryou->Count(), 2);
}

TEST_F(CounterReturnTest, BookInTheUserFieldBeginsAPendingReturnThatTheNextScanRecords)
{
    TMainForm& form = StartWithLoans({3});
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(3)));

    EXPECT_EQ(form.PCcounter->ActivePage(), form.TShen);
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"科学の図書館 3//1年1組1席：山田　太郎/,1123260001,000003");
    EXPECT_TRUE(form.Bhensyori->Enabled());
    EXPECT_TRUE(form.N14->Visible());
    // The countdown runs while the return waits, and the loan stays in force until the return is
    // recorded.
    EXPECT_TRUE(form.Tchecker->Enabled());
    EXPECT_EQ(BookRecord(3).lentFlag, 1); // still waiting

    // The same book again in the return field: the pending return is recorded
    // first, then the book reads as not lent.
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(3)));
    EXPECT_EQ(BookRecord(3).lentFlag, 0);
    ASSERT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_EQ(form.CLBhensiryou->Items()[0], u"科学の図書館 3//1年1組1席：山田　太郎/,1123260001,000003");
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"未貸出の資料！//000003//科学の図書館 3/486");
    // The count drops by one only, although the book was scanned twice: the second scan finds it
    // already returned.
    EXPECT_EQ(OnLoan(1, Pupil(0)), 0);
    EXPECT_FALSE(form.N14->Visible());
}

// F5 records the waiting return without a second scan, stops the countdown and puts the focus in
// the return field for the next book.
TEST_F(CounterReturnTest, PendingReturnIsRecordedByF5)
{
    TMainForm& form = StartWithLoans({3});
    Scan(*form.Ekasiuserbar, BookCode(3));
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    EXPECT_EQ(BookRecord(3).lentFlag, 0);
    EXPECT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_FALSE(form.N14->Visible());
    EXPECT_FALSE(form.Tchecker->Enabled());
    EXPECT_EQ(form.ActiveControl(), form.Ehensiryoubar);
}

TEST_F(CounterReturnTest, F8DropsAPendingReturn)
{
    TMainForm& form = StartWithLoans({3});
    Scan(*form.Ekasiuserbar, BookCode(3));
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F8));
    // The record and the pupil's count stay as they were before the scan, as a waiting return has
    // written nothing to them yet.
    EXPECT_EQ(BookRecord(3).lentFlag, 1);
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
}

TEST_F(CounterReturnTest, UserCardOnTheReturnPageSwitchesToLending)
{
    TMainForm& form = StartWithLoans({1});
    vt::PressKey(form, vcl::VK_F2);
    Scan(*form.Ehensiryoubar, BookCode(1));
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, Pupil(1)));
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TSkasi);
    EXPECT_EQ(form.Ekasiuserbar->Text(), Pupil(1));
    // The finished returns leave the list when the desk turns to the next pupil; the return of
    // book 1 itself stands, so the book can be lent below.
    EXPECT_EQ(form.CLBhensiryou->Count(), 0);
    EXPECT_EQ(form.ActiveControl(), form.Ekasisiryoubar);
    Scan(*form.Ekasisiryoubar, BookCode(1));
    EXPECT_EQ(BookRecord(1).userNumber, 1123250001u);
}

TEST_F(CounterReturnTest, ReservedBookInTheUserFieldAsksToHandOverToTheFullCounter)
{
    TMainForm& form = StartWithLoans({4});
    // The mark goes in after the loan, since a reserved book would be refused on the lending page.
    // Records are 32 bytes, starting with book 1, so byte 24 of book 4 lies at 3 * 32 + 24 = 120.
    // Reading the file first keeps the loan just written.
    std::string file = tree.Read(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0");
    file[3 * 32 + 24] = 1; // book 4
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", file);

    // The answer has to be in place before the scan, because the question comes up while the scan
    // is being handled.
    script.Answer(vcl::IDNO, sx::desk::kHandOverQuestion);
    Scan(*form.Ekasiuserbar, BookCode(4));
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"処理を中止しました！//000004//宇宙の図書館 4/210.1");
    // Answering no leaves the whole file unchanged, byte for byte: the book is still lent and
    // still reserved.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0"), file);

    plat::SetLaunchRecorder(&launches, -1); // the start fails: the desk stays
    // The refused scan left the return page open, so F1 goes back to the lending page for the
    // second attempt.
    vt::PressKey(form, vcl::VK_F1);
    script.Answer(vcl::IDYES, sx::desk::kHandOverQuestion);
    Scan(*form.Ekasiuserbar, BookCode(4));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41counter.exe");
    EXPECT_EQ(launches[0].argument, u"30");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    EXPECT_TRUE(Logged(u",49,121,003,カウンター,コール"));
    // The desk keeps its entry in the register when the other program could not be started, as it
    // goes on running.
    EXPECT_NE(Register().find(u"49,簡単カウンター"), UnicodeString::npos);
}

TEST_F(CounterReturnTest, CancellingTickedReturnsLendsTheBooksAgain)
{
    TMainForm& form = StartWithLoans({1, 2});
    vt::PressKey(form, vcl::VK_F2);
    Scan(*form.Ehensiryoubar, BookCode(1));
    Scan(*form.Ehensiryoubar, BookCode(2));
    ASSERT_EQ(form.CLBhensiryou->Count(), 2);
    // Lines stand in the order of the scans, so index 1 is book 2. Book 1 is left unticked and
    // must stay returned, even though its line goes too.
    vt::SetCheck(*form.CLBhensiryou, 1, true);
    ASSERT_TRUE(vt::Click(*form.Bremovehensiryou));

    EXPECT_EQ(form.CLBhensiryou->Count(), 0);
    EXPECT_EQ(BookRecord(1).lentFlag, 0);
    EXPECT_EQ(BookRecord(2).lentFlag, 1);
    EXPECT_EQ(BookRecord(2).userNumber, 1123260001u);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    // The short form: the loan again in the histories and counters, not in the year's statistics.
    EXPECT_EQ(HistoryA().substr(HistoryA().size() - 38), u"1,000002,20260410,9,1123260001,1,1,9\r\n");
    // Two loans, two returns and one loan restored: 3 loans counted, 3 - 2 = 1 still out.
    EXPECT_EQ(LendingCounters(), (Counters{3, 1, 0, 3}));
    EXPECT_EQ(form.ActiveControl(), form.Ehensiryoubar);
}

} // namespace
} // namespace counter_form_test
