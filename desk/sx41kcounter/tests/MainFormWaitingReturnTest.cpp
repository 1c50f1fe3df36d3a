// A return that waits on the return page (begun in the user field, or one
// that could not be recorded): a loan of its book ends it, a try that fails
// keeps it waiting for the next, and a second book in the user field records
// it before its own return begins.
#include <cstdint>
#include <vector>

#include "CounterFormFixture.h"
#include "common/LockFiles.h"
#include "desk/CounterDesk.h"
#include "lending/LendingHistories.h"
#include "lending/LoanCommit.h"
#include "platform/FileIO.h"

namespace counter_form_test {
namespace {

// One event of history B.
struct Event {
    int n = 0;
    std::uint64_t user = 0;
    int event = 0; // 1 loan, 0 return
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << (e.event == 1 ? "loan " : "return ") << e.n << " " << e.user;
}

constexpr std::uint64_t kPupil0 = 1123260001u;
constexpr std::uint64_t kPupil1 = 1123250001u;

class WaitingReturnTest : public CounterFormTest {
protected:
    // The desk, once pupil 0 has borrowed the books at another desk of the terminal.
    TMainForm& StartWithLoans(std::initializer_list<int> books)
    {
        TMainForm& form = Start();
        sx::desk::CounterDesk other;
        other.view.userField = Pupil(0);
        other.UserFieldEnter();
        for (int n : books) {
            other.view.lendingBookField = BookCode(n);
            other.LendingBookEnter();
            EXPECT_EQ(BookRecord(n).lentFlag, 1) << n;
        }
        return form;
    }

    std::vector<Event> EventsB() const
    {
        const std::string b = HistoryB();
        std::vector<Event> events;
        for (std::size_t at = 0; at + sx::lending::kLendingLogRecordBytes <= b.size();
             at += sx::lending::kLendingLogRecordBytes)
            events.push_back({plat::GetI32(b, at), plat::GetU64(b, at + 8), plat::GetI16(b, at + 16)});
        return events;
    }

    // Another terminal holds the book records' lock.
    void HoldRecordLock() const { tree.Write(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt", "2\r\n"); }
    void FreeRecordLock() const { plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\BKkasi0_H.txt"); }
    // The boxes since the last ClearMessages are one: the refusal of the held lock.
    ::testing::AssertionResult OneRefusalShown() const
    {
        const std::vector<UnicodeString> texts = script.Texts();
        if (texts.size() == 1 && texts[0].starts_with(sx::lending::kLoanRecordLockMessage) &&
            texts[0].find(u"BKkasi0") != UnicodeString::npos)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult out = ::testing::AssertionFailure() << texts.size() << " box(es):";
        for (const UnicodeString& text : texts)
            out << " \"" << plat::ToUtf8(text) << "\"";
        return out;
    }
};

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

// ---- a return that could not be recorded ---------------------------------

enum class Try { F5, ScanIntoReturnField, TabToLending, TabToReturn, TimeOut, ScanIntoUserField, ScanIntoUserFieldThenF5 };

struct FailedCase {
    const char* name;
    Try failing;               // tried while the lock is held
    Try next;                  // tried once it is free
    std::vector<int> returned; // the books whose returns that records, in order
    friend void PrintTo(const FailedCase& c, std::ostream* out) { *out << c.name; }
};

class FailedReturnTest : public WaitingReturnTest, public ::testing::WithParamInterface<FailedCase> {
protected:
    int LockMode() const override { return 3; }

    // The second book of each case is book 6.
    void Do(TMainForm& form, Try what)
    {
        switch (what) {
        case Try::F5: ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5)); break;
        case Try::ScanIntoReturnField: ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(6))); break;
        case Try::TabToLending: ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TSkasi)); break;
        case Try::TabToReturn: ASSERT_TRUE(vt::SelectTab(*form.PCcounter, *form.TShen)); break;
        case Try::TimeOut:
            ASSERT_TRUE(form.Tchecker->Enabled());
            for (int tick = 0; tick < 2000 && form.Tchecker->Enabled(); ++tick)
                ASSERT_TRUE(vt::FireTimer(*form.Tchecker));
            ASSERT_FALSE(form.Tchecker->Enabled());
            break;
        case Try::ScanIntoUserField:
        case Try::ScanIntoUserFieldThenF5:
            ASSERT_TRUE(vt::PressKey(form, vcl::VK_F1));
            ASSERT_TRUE(Scan(*form.Ekasiuserbar, BookCode(6)));
            if (what == Try::ScanIntoUserFieldThenF5)
                ASSERT_TRUE(vt::PressKey(form, vcl::VK_F5));
            break;
        }
    }
};

TEST_P(FailedReturnTest, StaysWaitingUntilATryRecordsIt)
{
    const FailedCase& c = GetParam();
    TMainForm& form = StartWithLoans({5, 6});
    ASSERT_TRUE(vt::PressKey(form, vcl::VK_F2));
    HoldRecordLock();
    ASSERT_TRUE(Scan(*form.Ehensiryoubar, BookCode(5)));
    const UnicodeString line = form.Lhenuserinfo->Caption();
    ASSERT_EQ(line, u"動物の図書館 5//1年1組1席：山田　太郎/,1123260001,000005");
    ASSERT_TRUE(form.Bhensyori->Enabled());

    script.ClearMessages();
    Do(form, c.failing);
    EXPECT_TRUE(OneRefusalShown());
    EXPECT_EQ(form.Lhenuserinfo->Caption(), line);
    EXPECT_TRUE(form.Bhensyori->Enabled());
    EXPECT_EQ(form.N14->Visible(), form.PCcounter->ActivePage() == form.TShen);
    EXPECT_EQ(BookRecord(5).lentFlag, 1);
    EXPECT_EQ(BookRecord(6).lentFlag, 1);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 2);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}, {6, kPupil0, 1}}));

    FreeRecordLock();
    script.ClearMessages();
    Do(form, c.next);
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    std::vector<Event> events = {{5, kPupil0, 1}, {6, kPupil0, 1}};
    for (int n : c.returned) {
        events.push_back({n, kPupil0, 0});
        EXPECT_EQ(BookRecord(n).lentFlag, 0) << n;
    }
    EXPECT_EQ(EventsB(), events);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 2 - static_cast<int>(c.returned.size()));
    EXPECT_EQ(LendingCounters().onLoan, 2 - static_cast<int>(c.returned.size()));
    EXPECT_EQ(form.Lhenuserinfo->Caption(), u"");
    EXPECT_FALSE(form.Bhensyori->Enabled());
    EXPECT_FALSE(form.N14->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Tries, FailedReturnTest,
    ::testing::Values(FailedCase{"F5", Try::F5, Try::F5, {5}},
                      FailedCase{"NextScan", Try::ScanIntoReturnField, Try::ScanIntoReturnField, {5, 6}},
                      FailedCase{"TabChange", Try::TabToLending, Try::TabToReturn, {5}},
                      FailedCase{"TimeOutAfterF5", Try::F5, Try::TimeOut, {5}},
                      FailedCase{"NextBookInTheUserField", Try::ScanIntoUserField,
                                 Try::ScanIntoUserFieldThenF5, {5, 6}}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return info.param.name; });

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

    EXPECT_TRUE(OneRefusalShown());
    EXPECT_TRUE(Logged(u",49,151,905,返却記録エラー,000005/-999"));
    EXPECT_EQ(BookRecord(5).lentFlag, 1);
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}}));
}

} // namespace
} // namespace counter_form_test
