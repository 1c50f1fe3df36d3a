// The flow around the scans: the pending timer and its time-out, the timer
// switched off, F5 and F8, the command codes, a tab click against a page key,
// the books registered at the desk, and a reservation mark set by another
// terminal between the read and the write.
#include "CounterFormFixture.h"
#include "common/LockFiles.h"
#include "lending/LoanCommit.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

namespace counter_form_test {
using namespace sx::lending;

namespace {

// Drives the desk with scans, keys, tab clicks and timer ticks fired by hand, then checks the
// lending files as well as the labels. A book scanned for a selected user is lent at once; a loan
// made from a registered book, or a return read in the loan page's user field, waits until a later
// step settles it. The tests differ in that step: time-out, command code, tab click or F5. The
// last three run with locking on and play a second terminal by creating and deleting the record
// file's lock file.
class CounterFlowTest : public CounterFormTest {};

TEST_F(CounterFlowTest, SelectedUserTimesOutAfterTheTicksOfTheSetting)
{
    SetTimerSetting(1); // 25 ticks of 200 ms
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker));
    EXPECT_EQ(form.Ltimer->Caption(), u"／1"); // 24 ticks: the spinner went round six times
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"1年1組1席：山田　太郎");
    // The 25th tick ends the wait: 25 × 200 ms is 5 seconds. The 24 before it must leave the user
    // selected, so this pins the limit to the exact tick.
    ASSERT_TRUE(vt::FireTimer(*form.Tchecker));

    EXPECT_FALSE(form.Tchecker->Enabled());
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"");
    EXPECT_EQ(form.Ekasiuserbar->Text(), u"");
    EXPECT_EQ(form.ActiveControl(), form.Ekasiuserbar);
    EXPECT_TRUE(Logged(u",49,126,619,タイムオーバー,1"));
    // The user is gone: a book now is not lent.
    Scan(*form.Ekasisiryoubar, BookCode(1));
    EXPECT_EQ(BookRecord(1).lentFlag, 0);
}

TEST_F(CounterFlowTest, PendingReturnIsRecordedAtTheTimeOut)
{
    SetTimerSetting(1);
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(2));
    vt::PressKey(form, vcl::VK_F8);
    vt::PressKey(form, vcl::VK_F8);
    Scan(*form.Ekasiuserbar, BookCode(2));
    // The return only waits so far: the record still says lent. Without this check the test could
    // not tell a return recorded by the time-out from one recorded by the scan.
    ASSERT_EQ(BookRecord(2).lentFlag, 1);
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker));
    // The time-out does not just clear the desk; a waiting return is written first, so the book
    // does not stay on loan.
    EXPECT_EQ(BookRecord(2).lentFlag, 0);
    EXPECT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_TRUE(Logged(u",49,128,619,タイムオーバー,2"));
}

TEST_F(CounterFlowTest, TimerSwitchedOffHidesItsLabelAndNeverTimesOut)
{
    SetTimerSetting(0);
    TMainForm& form = Start();
    EXPECT_FALSE(form.Ltimer->Visible());
    Scan(*form.Ekasiuserbar, Pupil(0));
    // The timer stays off even with a user selected, so the user remains until some other step
    // lets go.
    EXPECT_FALSE(form.Tchecker->Enabled());
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"1年1組1席：山田　太郎");
    Scan(*form.Ekasisiryoubar, BookCode(3));
    EXPECT_EQ(BookRecord(3).lentFlag, 1);
}

TEST_F(CounterFlowTest, F8LetsTheUserGoAndOnAnIdleDeskCloses)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F8));
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"");
    EXPECT_EQ(form.ProcessState(), 0);
    EXPECT_TRUE(form.Visible());
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F8));
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(Logged(u",49,110,003,メニュー終了,－"));
    // The desk's line must leave terminal 1's register on closing, or the menu would still be
    // listed as running.
    EXPECT_EQ(Register().find(u"49,"), UnicodeString::npos);
}

TEST_F(CounterFlowTest, CommandCodeEightLetsTheUserGo)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(1));
    ASSERT_TRUE(Scan(*form.Ekasisiryoubar, u"8888888888"));
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"");
    EXPECT_EQ(form.Ekasiuserbar->Text(), u"");
    EXPECT_EQ(form.CLBkasisiryou->Count(), 0);
    EXPECT_EQ(form.ProcessState(), 0);
    EXPECT_EQ(form.ActiveControl(), form.Ekasiuserbar);
    EXPECT_EQ(BookRecord(1).lentFlag, 1); // the loan stood before the code

    // On an idle desk the code does nothing, unlike F8, which would close the window.
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, u"8888888888"));
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.ProcessState(), 0);
}

TEST_F(CounterFlowTest, CommandCodeNineRecordsWhatWaitsAndClosesTheDesk)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    // Sets up a loan that is shown but not yet written, which a scan would not leave behind, since
    // it lends at once.
    form.MakeRegisteredLoanPending(9, u"新しい本", u"913", 9);
    ASSERT_TRUE(Scan(*form.Ekasisiryoubar, u"9999999999"));
    EXPECT_TRUE(vcl::Application->Terminated());
    // The waiting loan has to be written before the desk ends; a close that merely dropped it
    // would leave this flag 0.
    EXPECT_EQ(BookRecord(9).lentFlag, 1);
    EXPECT_EQ(Register().find(u"49,"), UnicodeString::npos);
}

TEST_F(CounterFlowTest, TabClickRecordsThePendingLoanAndThePageKeyDoesNot)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    form.MakeRegisteredLoanPending(9, u"新しい本", u"913", 9);
    EXPECT_EQ(form.Lkasisiryouinfo->Caption(), u"000009//新しい本/913");
    EXPECT_TRUE(form.Bkasisyori->Visible());

    // The page key changes the page and leaves the loan waiting, so coming back with F1 finds the
    // same label. The tab click further down makes the same change of page but records the loan
    // first.
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F2));
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TShen);
    EXPECT_EQ(BookRecord(9).lentFlag, 0);
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F1));
    EXPECT_EQ(form.Lkasisiryouinfo->Caption(), u"000009//新しい本/913");

    ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TShen));
    EXPECT_EQ(BookRecord(9).lentFlag, 1);
    EXPECT_EQ(BookRecord(9).userNumber, 1123260001u);
    EXPECT_EQ(form.Lkasisiryouinfo->Caption(), u"");
    EXPECT_EQ(form.CLBkasisiryou->Count(), 0); // both lists are emptied by the change
    // State 0 means that nothing waits, not that no user is selected: the pupil is still there.
    EXPECT_EQ(form.ProcessState(), 0);
    // The user survives the change.
    EXPECT_EQ(form.Lkasiuserinfo->Caption(), u"1年1組1席：山田　太郎");
    // A line opens with 1 for a loan or 0 for a return, then the book in six digits and the date;
    // the fifth field is the user's number.
    EXPECT_EQ(HistoryA(), u"1,000009,20260410,9,1123260001,1,1,9\r\n");
}

TEST_F(CounterFlowTest, F3ShowsTheHiddenReservationPageAndF4DoesNothing)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F3));
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TSyoyaku);
    // F3 opens the page without making its tab visible, so the page must not be judged by its tab.
    EXPECT_FALSE(form.TSyoyaku->TabVisible());
    EXPECT_EQ(form.CurrentPage(), 3);
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F4));
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TSyoyaku);
}

TEST_F(CounterFlowTest, RegisteredBookReturnedAtOnceOnTheReturnPage)
{
    TMainForm& form = Start();
    vt::PressKey(form, vcl::VK_F2);
    form.ReturnRegisteredBook(11, u"新しい本", u"E", 7);
    // A book just registered was never lent.
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"未貸出の資料です。//新しい本//,,000011");
    // A refused return leaves no history line, since there is no loan for it to end.
    EXPECT_EQ(HistoryA(), u"");
}

class CounterLockedFlowTest : public CounterFormTest {
protected:
    // The fixture's SetUp asks for this while laying out the tree, so locking is already in the
    // settings when the desk starts.
    int LockMode() const override { return 3; }

    // Another terminal holds the record file's lock and, while the desk
    // waits for it, marks book n reserved, then lets the lock go.
    void ReserveWhileWaiting(int n)
    {
        HoldRecordLock();
        m_reserve = n;
        plat::SetPauseHook([this](int) {
            // The hook runs at each pause of the desk's wait, but the mark must be set once.
            // m_reserve is cleared before the file work, so later pauses return here.
            if (m_reserve == 0)
                return;
            const int n = m_reserve;
            m_reserve = 0;
            // File 0 holds books 1 to 1000 at 32 bytes each, so n must lie in that range.
            const UnicodeString path = sx::lending::DeskLending().files.bookLoanPrefix + u"0";
            std::string file = tree.Read(path);
            // A file shorter than 1000 records is filled up with zero bytes, so that the write
            // below stays inside the string.
            if (file.size() < 32000)
                file.resize(32000, '\0');
            // Byte 24 of a record is its reservation mark. For book 12 that is 11 × 32 + 24 = 376.
            file[static_cast<std::size_t>(n - 1) * 32 + 24] = 1;
            tree.Write(path, file);
            // Lets the desk go on. If the file stayed, the wait would end in a refusal, as in the
            // last test.
            plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt");
        });
    }
    void HoldRecordLock() const { tree.Write(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt", "2\r\n"); }

private:
    int m_reserve = 0;
};

TEST_F(CounterLockedFlowTest, ReservationMarkSetBeforeTheLoanIsWrittenStillRecordsTheWholeLoan)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    // Set up after the user's scan, so that the first wait for the record lock is the loan's own.
    ReserveWhileWaiting(12);
    Scan(*form.Ekasisiryoubar, BookCode(12));

    const sx::lending::BookLoanRecord r = BookRecord(12);
    EXPECT_EQ(r.lentFlag, 1);
    EXPECT_EQ(r.reservationMark, 1);
    EXPECT_EQ(HistoryA(), u"1,000012,20260410,9,1123260001,1,1,4\r\n");
    // One loan this year, one item on loan, one loan today. Reservations stay 0 because the hook
    // changes only the mark in the book's record, not the counters.
    EXPECT_EQ(LendingCounters(), (Counters{1, 1, 0, 1}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    EXPECT_EQ(form.CLBkasisiryou->Count(), 1);
    EXPECT_TRUE(script.Shown(sx::desk::kReservedAfterWrite));
}

TEST_F(CounterLockedFlowTest, ReservationMarkSetBeforeTheReturnIsWrittenStillRecordsTheWholeReturn)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(13));
    vt::PressKey(form, vcl::VK_F2);
    // Called only after the loan is through, so the lock and the mark meet the return alone.
    ReserveWhileWaiting(13);
    Scan(*form.Ehensiryoubar, BookCode(13));

    const sx::lending::BookLoanRecord r = BookRecord(13);
    EXPECT_EQ(r.lentFlag, 0);
    EXPECT_EQ(r.reservationMark, 1);
    EXPECT_EQ(HistoryA(), u"1,000013,20260410,9,1123260001,1,1,2\r\n"
                          u"0,000013,20260410,9,1123260001,1,1,2\r\n");
    // A return lowers only the items on loan; the loans of the year and of today keep counting the
    // loan that was made.
    EXPECT_EQ(LendingCounters(), (Counters{1, 0, 0, 1}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), 0);
    EXPECT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_TRUE(script.Shown(sx::desk::kReservedAfterWrite));
}

TEST_F(CounterLockedFlowTest, RefusedLockLeavesTheReturnPendingAndTheOperatorTold)
{
    TMainForm& form = Start();
    Scan(*form.Ekasiuserbar, Pupil(0));
    Scan(*form.Ekasisiryoubar, BookCode(14));
    vt::PressKey(form, vcl::VK_F2);
    // No hook is set here, so nothing removes the lock and the desk's wait runs out.
    HoldRecordLock();
    Scan(*form.Ehensiryoubar, BookCode(14));

    EXPECT_EQ(BookRecord(14).lentFlag, 1);
    sx::lending::RefusedLock refused = sx::lending::RefusedLockOf(u"BKkasi0");
    // The whole list of texts is compared, so a second message box would fail the test too.
    refused.notRecorded = u"返却";
    // The refusal, and that the return waits for F5, the timer, a tab change or the next scan.
    EXPECT_EQ(script.Texts(),
              std::vector<UnicodeString>{sx::lending::LockRefusalMessage(refused) +
                                         u"\nこの返却は保留されています。処理確定（F5）、タイマーの時間切れ、"
                                         u"タブの切り替え、次の読み取りで、もう一度記録します。"});
    EXPECT_TRUE(Logged(u",49,151,905,返却記録エラー,000014/-999"));
    EXPECT_TRUE(form.Bhensyori->Enabled());
    EXPECT_TRUE(form.N14->Visible());
    // The book's label stays, so the operator can see which return is waiting.
    EXPECT_NE(form.Lhenuserinfo->Caption(), u"");

    // The other terminal lets go: F5 records the waiting return.
    plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt");
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    // F5 writes the return kept from the refused scan; the book is not read again. The list entry
    // and the user's count, back from 1 to 0, follow that write.
    EXPECT_EQ(BookRecord(14).lentFlag, 0);
    EXPECT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 0);
}

} // namespace
} // namespace counter_form_test
