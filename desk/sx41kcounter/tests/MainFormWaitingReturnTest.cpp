// A return that waits on the return page (begun in the user field, or one
// that could not be recorded): a loan of its book ends it, a try that fails
// keeps it waiting for the next, a second book in the user field records it
// before its own return begins, another terminal's loan of its book since it
// was offered stands, and a scan meanwhile is recorded after it or kept in
// its field.
#include <vector>

#include "WaitingReturnFixture.h"
#include "common/SchoolSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "lending/DeskLending.h"
#include "platform/Clock.h"
#include "platform/testing/TempTree.h"

namespace counter_form_test {
namespace {

// ---- a loan of the waiting return's book ---------------------------------

enum class Ending { TabClick, Close };

struct LoanCase {
    const char* name;
    int lockMode;
    Ending ending;
    friend void PrintTo(const LoanCase& c, std::ostream* out) { *out << c.name; }
};

class WaitingReturnLoanTest : public WaitingReturnTest, public ::testing::WithParamInterface<LoanCase> {
protected:
    int LockMode() const override { return GetParam().lockMode; }
};

// Pupil 0's book waits to be returned; pupil 1 is shown and the same book
// scanned for them. The loan takes the book from pupil 0 and lends it to
// pupil 1: the tab click or the close that follows must not return it.
TEST_P(WaitingReturnLoanTest, TheLoanEndsTheWaitingReturnAndThePupilKeepsTheBook)
{
    TMainForm& form = StartWithLoans({5});
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(5)));
    ASSERT_TRUE(form.Bhensyori->Enabled());
    ASSERT_NE(form.Lhenuserinfo->Caption(), u"");
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F1));
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, Pupil(1)));
    script.ClearMessages();
    ASSERT_TRUE(Scan(*form.Ekasisiryoubar, BookCode(5)));

    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_FALSE(form.N14->Visible());
    ASSERT_EQ(form.CLBkasisiryou->Count(), 1);

    if (GetParam().ending == Ending::TabClick)
        ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TShen));
    else
        vt::CloseByUser(form);

    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    const sx::lending::BookLoanRecord r = BookRecord(5);
    EXPECT_EQ(r.lentFlag, 1);
    EXPECT_EQ(r.userNumber, kPupil1);
    EXPECT_EQ(HistoryA(), u"1,000005,20260410,9,1123260001,1,1,0\r\n"
                          u"0,000005,20260410,9,1123260001,1,1,0\r\n"
                          u"1,000005,20260410,9,1123250001,2,1,0\r\n");
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {5, kPupil0, 0}, {5, kPupil1, 1}}));
    EXPECT_EQ(LendingCounters(), (Counters{2, 1, 0, 2}));
    EXPECT_EQ(form.Lckasinum->Caption(), u"1");
    EXPECT_EQ(OnLoan(1, Pupil(0)), 0);
    EXPECT_EQ(OnLoan(1, Pupil(1)), 1);
    EXPECT_EQ(form.CLBhensiryou->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, WaitingReturnLoanTest,
                         ::testing::Values(LoanCase{"TabClickUnlocked", 0, Ending::TabClick},
                                           LoanCase{"TabClickLocked", 3, Ending::TabClick},
                                           LoanCase{"CloseUnlocked", 0, Ending::Close},
                                           LoanCase{"CloseLocked", 3, Ending::Close}),
                         [](const ::testing::TestParamInfo<LoanCase>& info) { return info.param.name; });

struct FailedCase {
    const char* name;
    Try failing; // tried while the lock is held
    Try next;    // tried once it is free
    friend void PrintTo(const FailedCase& c, std::ostream* out) { *out << c.name; }
};

class FailedReturnTest : public RefusedReturnTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedReturnTest, StaysWaitingUntilATryRecordsIt)
{
    const FailedCase& c = GetParam();
    TMainForm& form = StartWithLoans({5, 6});
    const UnicodeString line = RefuseBookFive(form);

    script.ClearMessages();
    Do(form, c.failing);
    // The time-out does not show again the fault the scan's box showed.
    if (c.failing == Try::TimeOut)
        EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    else
        EXPECT_TRUE(OneRefusalShown());
    ExpectWaiting(form, line);
    EXPECT_EQ(BookRecord(6).lentFlag, 1);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 2);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {6, kPupil0, 1}}));

    FreeRecordLock();
    script.ClearMessages();
    Do(form, c.next);
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    EXPECT_EQ(BookRecord(5).lentFlag, 0);
    EXPECT_EQ(BookRecord(6).lentFlag, 1);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {6, kPupil0, 1}, {5, kPupil0, 0}}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    EXPECT_EQ(LendingCounters().onLoan, 1);
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_FALSE(form.N14->Visible());
    EXPECT_EQ(form.PCcounter->ActivePage(), c.next == Try::TabToLending ? form.TSkasi : form.TShen);
}

INSTANTIATE_TEST_SUITE_P(Tries, FailedReturnTest,
                         ::testing::Values(FailedCase{"F5", Try::F5, Try::F5},
                                           FailedCase{"ConfirmButton", Try::ConfirmButton, Try::F5},
                                           FailedCase{"TabChange", Try::TabToLending, Try::TabToLending},
                                           FailedCase{"F5AfterATabChange", Try::TabToLending, Try::F5},
                                           FailedCase{"TimeOutAfterATabChange", Try::TabToLending, Try::TimeOut},
                                           FailedCase{"TimeOutAfterF5", Try::F5, Try::TimeOut},
                                           FailedCase{"TimeOutAfterATimeOut", Try::TimeOut, Try::TimeOut}),
                         [](const ::testing::TestParamInfo<FailedCase>& info) { return info.param.name; });

// ---- another terminal's loan of the waiting book ------------------------------

enum class Retry { F5, TabToLending, TimeOut, Close };
enum class Other {
    Returns,          // the book back on the shelf
    LendsOn,          // and lent to pupil 1
    LendsOnDuringTry, // lent to pupil 1 while the retry waits for the records' lock
    Renews,           // returned and lent to pupil 0 again, the same day
    RenewsInOneScan,  // lent to pupil 0 again while still lent to them
    RenewsDuringTry,  // returned and lent to pupil 0 again while the retry waits for the lock
};

bool Renewal(Other other)
{
    return other == Other::Renews || other == Other::RenewsInOneScan || other == Other::RenewsDuringTry;
}

struct OtherCase {
    const char* name;
    Retry retry;
    Other other;
    friend void PrintTo(const OtherCase& c, std::ostream* out) { *out << c.name; }
};

class OtherTerminalTest : public RefusedReturnTest, public ::testing::WithParamInterface<OtherCase> {
protected:
    void TearDown() override
    {
        plat::SetPauseHook(nullptr);
        RefusedReturnTest::TearDown();
    }

    // The other terminal's desk: book 5 returned, lent to pupil 1 (which
    // takes it from pupil 0 first), or lent to pupil 0 again.
    void OtherTerminal(Other what) const
    {
        sx::desk::CounterDesk other;
        if (what == Other::Returns || what == Other::Renews || what == Other::RenewsDuringTry) {
            other.currentPage = sx::desk::kPageReturn;
            other.view.returnBookField = BookCode(5);
            other.ReturnBookEnter();
            EXPECT_EQ(other.view.returns.size(), 1u);
            if (what == Other::Returns)
                return;
        }
        other.view.userField = Pupil(Renewal(what) ? 0 : 1);
        other.UserFieldEnter();
        other.view.lendingBookField = BookCode(5);
        other.LendingBookEnter();
        EXPECT_EQ(other.view.loans.size(), 1u);
    }
};

// The refused return of pupil 0's book 5 is tried again after another
// terminal has taken it back (and lent it on): what that terminal recorded
// stands, and the waiting return ends without a write, saying why.
TEST_P(OtherTerminalTest, TheOtherTerminalsLoanStandsAndTheWaitingReturnEndsSayingWhy)
{
    const OtherCase& c = GetParam();
    TMainForm& form = StartWithLoans({5});
    const UnicodeString line = RefuseBookFive(form);
    if (c.other == Other::LendsOnDuringTry || c.other == Other::RenewsDuringTry) {
        plat::SetPauseHook([this, done = false, what = c.other == Other::RenewsDuringTry ? Other::Renews
                                                                                          : Other::LendsOn](int) mutable {
            if (done)
                return;
            done = true;
            FreeRecordLock();
            OtherTerminal(what);
        });
    } else {
        FreeRecordLock();
        OtherTerminal(c.other);
    }

    script.ClearMessages();
    switch (c.retry) {
    case Retry::F5: ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5)); break;
    case Retry::TabToLending: ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TSkasi)); break;
    case Retry::TimeOut:
        for (int tick = 0; tick < form.Desk().tickLimit; ++tick)
            ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
        break;
    case Retry::Close: vt::CloseByUser(form); break;
    }

    const bool lentOn = c.other != Other::Returns;
    const bool renewed = Renewal(c.other);
    const UnicodeString reason = lentOn ? sx::desk::kWaitingReturnLentAgain : sx::desk::kWaitingReturnReturned;
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"000005：" + reason});
    const sx::lending::BookLoanRecord r = BookRecord(5);
    EXPECT_EQ(r.lentFlag, lentOn ? 1 : 0);
    EXPECT_EQ(r.userNumber, !lentOn ? 0u : renewed ? kPupil0 : kPupil1);
    UnicodeString a = u"1,000005,20260410,9,1123260001,1,1,0\r\n"
                      u"0,000005,20260410,9,1123260001,1,1,0\r\n";
    if (lentOn)
        a += renewed ? u"1,000005,20260410,9,1123260001,1,1,0\r\n" : u"1,000005,20260410,9,1123250001,2,1,0\r\n";
    EXPECT_EQ(HistoryA(), a);
    std::vector<Event> b = {{5, kPupil0, 1}, {5, kPupil0, 0}};
    if (lentOn)
        b.push_back({5, renewed ? kPupil0 : kPupil1, 1});
    EXPECT_EQ(EventsB(), b);
    EXPECT_EQ(LendingCounters(), (Counters{lentOn ? 2 : 1, lentOn ? 1 : 0, 0, lentOn ? 2 : 1}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), renewed ? 1 : 0);
    EXPECT_EQ(OnLoan(1, Pupil(1)), lentOn && !renewed ? 1 : -1);
    if (c.retry == Retry::Close)
        return;
    EXPECT_EQ(form.Lhenuserinfo->Caption(), reason + u"//" + line);
    EXPECT_EQ(form.CLBhensiryou->Count(), 0);
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_FALSE(form.N14->Visible());
    // Nothing waits any more: no later try takes the book from pupil 1.
    script.ClearMessages();
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    vt::CloseByUser(form);
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    EXPECT_EQ(BookRecord(5).lentFlag, lentOn ? 1 : 0);
    EXPECT_EQ(EventsB(), b);
}

INSTANTIATE_TEST_SUITE_P(Roads, OtherTerminalTest,
                         ::testing::Values(OtherCase{"F5AfterALoan", Retry::F5, Other::LendsOn},
                                           OtherCase{"TabChangeAfterALoan", Retry::TabToLending, Other::LendsOn},
                                           OtherCase{"TimeOutAfterALoan", Retry::TimeOut, Other::LendsOn},
                                           OtherCase{"CloseAfterALoan", Retry::Close, Other::LendsOn},
                                           OtherCase{"F5DuringALoan", Retry::F5, Other::LendsOnDuringTry},
                                           OtherCase{"TabChangeDuringALoan", Retry::TabToLending,
                                                     Other::LendsOnDuringTry},
                                           OtherCase{"TimeOutDuringALoan", Retry::TimeOut, Other::LendsOnDuringTry},
                                           OtherCase{"CloseDuringALoan", Retry::Close, Other::LendsOnDuringTry},
                                           OtherCase{"F5AfterAReturn", Retry::F5, Other::Returns},
                                           OtherCase{"TabChangeAfterAReturn", Retry::TabToLending, Other::Returns},
                                           OtherCase{"TimeOutAfterAReturn", Retry::TimeOut, Other::Returns},
                                           OtherCase{"CloseAfterAReturn", Retry::Close, Other::Returns},
                                           OtherCase{"F5AfterARenewal", Retry::F5, Other::Renews},
                                           OtherCase{"TabChangeAfterARenewal", Retry::TabToLending, Other::Renews},
                                           OtherCase{"TimeOutAfterARenewal", Retry::TimeOut, Other::Renews},
                                           OtherCase{"CloseAfterARenewal", Retry::Close, Other::Renews},
                                           OtherCase{"F5AfterARenewalInOneScan", Retry::F5, Other::RenewsInOneScan},
                                           OtherCase{"CloseAfterARenewalInOneScan", Retry::Close,
                                                     Other::RenewsInOneScan},
                                           OtherCase{"F5DuringARenewal", Retry::F5, Other::RenewsDuringTry},
                                           OtherCase{"TimeOutDuringARenewal", Retry::TimeOut, Other::RenewsDuringTry},
                                           OtherCase{"CloseDuringARenewal", Retry::Close, Other::RenewsDuringTry}),
                         [](const ::testing::TestParamInfo<OtherCase>& info) { return info.param.name; });

// ---- another PC's renewal in another month's history ----------------------

struct DaysCase {
    const char* name;
    plat::DateTime deskStart;  // this desk's day
    plat::DateTime otherStart; // the other PC's day, the loan's and the renewal's
    plat::DateTime now;        // the clock while the return waits
    friend void PrintTo(const DaysCase& c, std::ostream* out) { *out << c.name; }
};

class RenewalElsewhereTest : public RefusedReturnTest, public ::testing::WithParamInterface<DaysCase> {
protected:
    // `what` done by a desk of another PC started on `day`: today and the
    // lending files are that desk's while it runs, this desk's again after.
    void AtDeskStartedOn(const plat::DateTime& day, const std::function<void(sx::desk::CounterDesk&)>& what) const
    {
        const plat::DateTime now = plat::Now();
        const sx::TodayValues desk = sx::Today();
        const sx::LendingFileNames files = sx::lending::DeskLending().files;
        plat::SetFixedNow(day);
        sx::SetTodayDates(sx::SchoolEnv().grades);
        sx::lending::DeskLending().files = sx::PrepareLendingFolders();
        {
            sx::desk::CounterDesk other;
            what(other);
        }
        plat::SetFixedNow(plat::testing::MakeDateTime(desk.year, desk.month, desk.day));
        sx::SetTodayDates(sx::SchoolEnv().grades);
        sx::lending::DeskLending().files = files;
        plat::SetFixedNow(now);
    }

    // Pupil 0 of the tree, whatever school year a desk's day is in.
    static void Lend(sx::desk::CounterDesk& desk)
    {
        desk.view.userField = plat::IntToStr(static_cast<long long>(kPupil0));
        desk.UserFieldEnter();
        desk.view.lendingBookField = BookCode(5);
        desk.LendingBookEnter();
        EXPECT_EQ(desk.view.loans.size(), 1u);
    }

    // The events of history B of a day's month.
    std::vector<Event> EventsOfMonth(const plat::DateTime& day) const
    {
        const int schoolYear = sx::SchoolYearOf(day.year, day.month);
        const UnicodeString path = sx::PrepareFolders(sx::FolderSet::LendingNamesOnly, plat::IntToStr(schoolYear),
                                                      plat::IntToStr(day.month))
                                       .historyB;
        const std::string b = tree.Read(path);
        std::vector<Event> events;
        for (std::size_t at = 0; at + sx::lending::kLendingLogRecordBytes <= b.size();
             at += sx::lending::kLendingLogRecordBytes)
            events.push_back({plat::GetI32(b, at), plat::GetU64(b, at + 8), plat::GetI16(b, at + 16)});
        return events;
    }
};

// Pupil 0's book 5, lent at a PC whose day is another month's than this
// desk's, waits here to be returned (refused); that PC takes it back and
// lends it to pupil 0 again the same day. The record reads as the loan
// offered; the other month's history tells the renewal, which stands.
TEST_P(RenewalElsewhereTest, ARenewalInTheHistoryOfTheLoansMonthEndsTheWaitingReturn)
{
    const DaysCase& c = GetParam();
    plat::SetFixedNow(c.deskStart);
    TMainForm& form = Start();
    plat::SetFixedNow(c.now);
    AtDeskStartedOn(c.otherStart, Lend);
    ASSERT_EQ(BookRecord(5).loanDate, c.otherStart.YyyyMmDd());

    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F2));
    HoldRecordLock();
    script.ClearMessages();
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(5)));
    ASSERT_TRUE(OneRefusalShown());
    const UnicodeString line = form.Lhenuserinfo->Caption();

    FreeRecordLock();
    AtDeskStartedOn(c.otherStart, [](sx::desk::CounterDesk& other) {
        other.currentPage = sx::desk::kPageReturn;
        other.view.returnBookField = BookCode(5);
        other.ReturnBookEnter();
        EXPECT_EQ(other.view.returns.size(), 1u);
        Lend(other);
    });
    ASSERT_EQ(BookRecord(5).loanDate, c.otherStart.YyyyMmDd());

    script.ClearMessages();
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"000005：" + UnicodeString(sx::desk::kWaitingReturnLentAgain)});
    EXPECT_EQ(form.Lhenuserinfo->Caption(), UnicodeString(sx::desk::kWaitingReturnLentAgain) + u"//" + line);
    const sx::lending::BookLoanRecord r = BookRecord(5);
    EXPECT_EQ(r.lentFlag, 1);
    EXPECT_EQ(r.userNumber, kPupil0);
    EXPECT_EQ(EventsOfMonth(c.otherStart), (std::vector<Event>{{5, kPupil0, 1}, {5, kPupil0, 0}, {5, kPupil0, 1}}));
    EXPECT_EQ(EventsB(), std::vector<Event>{});
    EXPECT_EQ(OnLoan(1, plat::IntToStr(static_cast<long long>(kPupil0))), 1);

    // Nothing waits any more: the close takes nothing back.
    script.ClearMessages();
    vt::CloseByUser(form);
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    EXPECT_EQ(BookRecord(5).lentFlag, 1);
    EXPECT_EQ(EventsB(), std::vector<Event>{});
}

using plat::testing::MakeDateTime;
INSTANTIATE_TEST_SUITE_P(
    Days, RenewalElsewhereTest,
    ::testing::Values(DaysCase{"TheDeskRunsIntoANewMonth", MakeDateTime(2026, 4, 30, 16), MakeDateTime(2026, 5, 1, 8),
                               MakeDateTime(2026, 5, 1, 9)},
                      DaysCase{"TheOtherPcRunsIntoANewMonth", MakeDateTime(2026, 5, 1, 8), MakeDateTime(2026, 4, 30, 16),
                               MakeDateTime(2026, 5, 1, 9)},
                      DaysCase{"TheDeskRunsIntoANewSchoolYear", MakeDateTime(2027, 3, 31, 16),
                               MakeDateTime(2027, 4, 1, 8), MakeDateTime(2027, 4, 1, 9)}),
    [](const ::testing::TestParamInfo<DaysCase>& info) { return info.param.name; });

// ---- a scan while a refused return waits ---------------------------------

enum class Field {
    ReturnBook,    // book 6 on the return page
    LendingBook,   // book 7 for pupil 1, shown before the refusal
    UserFieldBook, // book 6 into the user field (its return begins)
    UserFieldUser, // pupil 2's card
};

struct ScanCase {
    const char* name;
    Field field;
    bool freedFirst; // the lock is free again before the scan
    friend void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }
};

class ScanWhileReturnWaitsTest : public RefusedReturnTest, public ::testing::WithParamInterface<ScanCase> {};

// Taken after the waiting return is recorded, or kept in its field (named
// in the box) until it can be: never lost.
TEST_P(ScanWhileReturnWaitsTest, IsRecordedAfterTheWaitingReturnOrKeptInItsField)
{
    const ScanCase& c = GetParam();
    TMainForm& form = StartWithLoans({5, 6});
    if (c.field == Field::LendingBook) {
        ASSERT_TRUE(Scan(*form.Ekasiuserbar, Pupil(1)));
    }
    const UnicodeString line = RefuseBookFive(form);
    if (c.field != Field::ReturnBook) {
        ASSERT_TRUE(vt::PressKey(form, vcl::VK_F1));
    }

    vcl::TEdit* field = c.field == Field::ReturnBook    ? form.Ehensiryoubar
                        : c.field == Field::LendingBook ? form.Ekasisiryoubar
                                                        : form.Ekasiuserbar;
    const UnicodeString code = c.field == Field::LendingBook     ? BookCode(7)
                               : c.field == Field::UserFieldUser ? Pupil(2)
                                                                 : BookCode(6);
    const UnicodeString note = c.field == Field::LendingBook     ? u"000007の貸出は処理されていません"
                               : c.field == Field::UserFieldUser ? u"利用者1123240001は処理されていません"
                                                                 : u"000006の返却は処理されていません";
    if (c.freedFirst)
        FreeRecordLock();
    script.ClearMessages();
    ASSERT_TRUE(Scan(*field, code));
    if (!c.freedFirst) {
        EXPECT_TRUE(OneRefusalShown(note));
        EXPECT_EQ(field->Text(), code);
        EXPECT_EQ(field->SelLength(), static_cast<int>(code.size()));
        EXPECT_EQ(form.ActiveControl(), field);
        EXPECT_EQ(form.Lhenuserinfo->Caption(), line);
        EXPECT_TRUE(form.Bhensyori->Enabled());
        EXPECT_EQ(form.ProcessState(), 3);
        EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {6, kPupil0, 1}}));
        // Once the file can be written, Enter in the field takes it.
        FreeRecordLock();
        script.ClearMessages();
        ASSERT_TRUE(vt::Type(*field, u"\r"));
    }
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    std::vector<Event> events = {{5, kPupil0, 1}, {6, kPupil0, 1}, {5, kPupil0, 0}};
    switch (c.field) {
    case Field::ReturnBook:
        events.push_back({6, kPupil0, 0});
        EXPECT_EQ(form.CLBhensiryou->Count(), 2);
        break;
    case Field::LendingBook:
        events.push_back({7, kPupil1, 1});
        EXPECT_EQ(form.CLBkasisiryou->Count(), 1);
        EXPECT_EQ(form.PCcounter->ActivePage(), form.TSkasi);
        break;
    case Field::UserFieldBook:
        EXPECT_EQ(form.Lhenuserinfo->Caption(), u"植物の図書館 6//1年1組1席：山田　太郎/,1123260001,000006");
        ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
        events.push_back({6, kPupil0, 0});
        break;
    case Field::UserFieldUser:
        EXPECT_EQ(form.Ekasiuserbar->Text(), Pupil(2));
        EXPECT_NE(form.Lkasiuserinfo->Caption(), u"");
        EXPECT_EQ(form.ProcessState(), 1);
        EXPECT_EQ(form.PCcounter->ActivePage(), form.TSkasi);
        break;
    }
    EXPECT_EQ(EventsB(), events);
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
}

INSTANTIATE_TEST_SUITE_P(Fields, ScanWhileReturnWaitsTest,
                         ::testing::Values(ScanCase{"ReturnPageRefused", Field::ReturnBook, false},
                                           ScanCase{"ReturnPageRecorded", Field::ReturnBook, true},
                                           ScanCase{"LendingPageRefused", Field::LendingBook, false},
                                           ScanCase{"LendingPageRecorded", Field::LendingBook, true},
                                           ScanCase{"BookIntoTheUserFieldRefused", Field::UserFieldBook, false},
                                           ScanCase{"BookIntoTheUserFieldRecorded", Field::UserFieldBook, true},
                                           ScanCase{"UserCardRefused", Field::UserFieldUser, false},
                                           ScanCase{"UserCardRecorded", Field::UserFieldUser, true}),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

// Every box of the desk fires the pending timer past its limit while it is
// open, as the event loop under a box would: the timer tries nothing there,
// so one box stands at a time, and its countdown runs once the box is gone.
TEST_F(RefusedReturnTest, TheTimerTriesNothingUnderABoxOfTheDesk)
{
    struct UnderBoxes {
        TMainForm* form = nullptr;
        int ticks = 0;
    };
    const auto under = std::make_shared<UnderBoxes>();
    const auto below = sx::Ui().messageBox;
    sx::Ui().messageBox = [under, below](UnicodeStringView text, UnicodeStringView caption, int flags) {
        if (TMainForm* form = under->form)
            for (int tick = 0; tick <= form->Desk().tickLimit && form->Tchecker->Enabled(); ++tick, ++under->ticks)
                vt::FireTimer(*form->Tchecker);
        return below(text, caption, flags);
    };
    TMainForm& form = StartWithLoans({5, 6});
    under->form = &form;
    const UnicodeString line = RefuseBookFive(form);

    script.ClearMessages();
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(6)));
    EXPECT_TRUE(OneRefusalShown(u"000006の返却は処理されていません"));
    EXPECT_GT(under->ticks, 0);
    ExpectWaiting(form, line);

    under->form = nullptr;
    script.ClearMessages();
    for (int tick = 0; tick < form.Desk().tickLimit; ++tick)
        ASSERT_TRUE(vt::FireTimer(*form.Tchecker)) << tick;
    // Tried, and the fault already shown stays in the status line alone.
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    EXPECT_TRUE(form.SBhelp->SimpleText().starts_with(u"000005の返却は保留されています："));
    EXPECT_TRUE(Logged(u",49,128,619,タイムオーバー,2"));
    ExpectWaiting(form, line);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {6, kPupil0, 1}}));
}

class WaitingReturnFlowTest : public WaitingReturnTest {
protected:
    int LockMode() const override { return 3; }
};

TEST_F(WaitingReturnFlowTest, SecondBookIntoTheUserFieldRecordsTheWaitingReturnFirst)
{
    TMainForm& form = StartWithLoans({5, 6});
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(5)));
    const UnicodeString first = form.Lhenuserinfo->Caption();
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F1));
    script.ClearMessages();
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(6)));

    EXPECT_EQ(BookRecord(5).lentFlag, 0);
    EXPECT_EQ(BookRecord(6).lentFlag, 1); // its return waits now
    ASSERT_EQ(form.CLBhensiryou->Count(), 1);
    EXPECT_EQ(form.CLBhensiryou->Items()[0], first);
    const UnicodeString second = form.Lhenuserinfo->Caption();
    EXPECT_EQ(second, u"植物の図書館 6//1年1組1席：山田　太郎/,1123260001,000006");
    EXPECT_TRUE(form.Bhensyori->Enabled());
    EXPECT_EQ(form.PCcounter->ActivePage(), form.TShen);

    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
    EXPECT_EQ(BookRecord(6).lentFlag, 0);
    ASSERT_EQ(form.CLBhensiryou->Count(), 2);
    EXPECT_EQ(form.CLBhensiryou->Items()[1], second);
    EXPECT_EQ(EventsB(),
              (std::vector<Event>{{5, kPupil0, 1}, {6, kPupil0, 1}, {5, kPupil0, 0}, {6, kPupil0, 0}}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), 0);
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
}

TEST_F(WaitingReturnFlowTest, ReturnThatFailsAtTheCloseIsReportedAndNotRecorded)
{
    TMainForm& form = StartWithLoans({5});
    ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(5)));
    HoldRecordLock();
    script.ClearMessages();
    vt::CloseByUser(form);

    // No later try to promise.
    EXPECT_TRUE(OneRefusalShown({}, false));
    EXPECT_TRUE(Logged(u",49,151,905,返却記録エラー,000005/-999"));
    EXPECT_EQ(BookRecord(5).lentFlag, 1);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}}));
}

} // namespace
} // namespace counter_form_test
