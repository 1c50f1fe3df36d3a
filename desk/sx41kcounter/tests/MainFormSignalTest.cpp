// A termination signal while a return that could not be recorded waits (a
// PC shut down with the desk open): whether it lands inside the lock wait of
// a retry (F5, the time-out) or just before one, the desk ends within one
// lock wait and a second of it, tries the return no more than once after
// it, and the day log tells the return once: not recorded, the book still
// lent, to be scanned again once the desk runs again; never a promise of a
// later try.
#include <csignal>
#include <vector>

#include "WaitingReturnFixture.h"
#include "common/LockFiles.h"
#include "platform/Clock.h"

namespace counter_form_test {
namespace {

enum class Moment {
    InsideTheTry, // inside the lock wait of the retry, a second into it
    BeforeTheTry, // the retry's input comes after the signal, before the close
};

struct SignalCase {
    const char* name;
    Try retry;
    Moment moment;
    friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

class SignalWhileReturnWaitsTest : public RefusedReturnTest, public ::testing::WithParamInterface<SignalCase> {
protected:
    void TearDown() override
    {
        plat::SetPauseHook(nullptr);
        RefusedReturnTest::TearDown();
    }

    // The day log's lines that hold `part`.
    std::vector<UnicodeString> LogLinesWith(UnicodeStringView part) const
    {
        std::vector<UnicodeString> lines;
        const UnicodeString log = Log();
        std::size_t at = 0;
        while (at < log.size()) {
            std::size_t end = log.find(u'\n', at);
            if (end == UnicodeString::npos)
                end = log.size();
            const UnicodeString line = log.substr(at, end - at);
            if (line.find(part) != UnicodeString::npos)
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }
};

TEST_P(SignalWhileReturnWaitsTest, TheDeskEndsWithinOneLockWaitAndLogsTheReturnOnceAsNotRecorded)
{
    const SignalCase& c = GetParam();
    vt::TerminationSignalsOn signals;
    TMainForm& form = StartWithLoans({5});
    const UnicodeString line = RefuseBookFive(form);
    const unsigned long long waitMs = static_cast<unsigned long long>(sx::Locking().wait) * 1000;
    ASSERT_GE(waitMs, 2000u);
    const std::size_t refusedBefore = LogLinesWith(u",905,返却記録エラー,000005/").size();
    script.ClearMessages();

    unsigned long long signalledAt = 0;
    const auto signal = [&] {
        signalledAt = plat::TickCountMs();
        std::raise(SIGTERM);
    };
    if (c.moment == Moment::InsideTheTry) {
        plat::SetPauseHook([&](int ms) {
            // The first pause between two looks at the held lock.
            if (signalledAt == 0 && ms >= 1000)
                signal();
        });
    } else {
        signal();
    }
    Do(form, c.retry);
    ASSERT_NE(signalledAt, 0u);
    // The window thread takes the signal up, and its close follows.
    vt::ProcessEvents();
    EXPECT_TRUE(vcl::Application->TerminationRequested());
    vt::CloseByUser(form);
    const unsigned long long took = plat::TickCountMs() - signalledAt;
    RecordProperty("signal_to_end_ms", static_cast<int>(took));
    RecordProperty("lock_wait_ms", static_cast<int>(waitMs));

    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_LE(took, waitMs + 1000) << "the desk ended " << took << " ms after the signal";
    // No one is at the desk: nothing in a box, the day log says it once.
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{});
    const std::vector<UnicodeString> told = LogLinesWith(u",905,返却未記録,");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(u",156,905,返却未記録,000005/1123260001/"), UnicodeString::npos);
    for (const char16_t* words : {u"BKkasi0", u"000005の返却は記録されていません。", u"資料は利用者1123260001に貸し出されたままです。",
                                  u"このメニューを起動し直してから、もう一度読み取って下さい。"})
        EXPECT_NE(told[0].find(words), UnicodeString::npos) << plat::ToUtf8(words);
    EXPECT_EQ(LogLinesWith(u"もう一度記録します"), std::vector<UnicodeString>{});
    // One try after the signal, the one under way or the close's.
    EXPECT_EQ(LogLinesWith(u",905,返却記録エラー,000005/").size(), refusedBefore + 1);
    EXPECT_TRUE(Logged(u"メニュー終了"));
    EXPECT_EQ(Register().find(u"49,"), UnicodeString::npos);

    const sx::lending::BookLoanRecord r = BookRecord(5);
    EXPECT_EQ(r.lentFlag, 1);
    EXPECT_EQ(r.userNumber, kPupil0);
    EXPECT_EQ(EventsB(), (std::vector<Event>{{5, kPupil0, 1}}));
    EXPECT_EQ(OnLoan(1, Pupil(0)), 1);
    EXPECT_EQ(LendingCounters().onLoan, 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalWhileReturnWaitsTest,
                         ::testing::Values(SignalCase{"InsideTheWaitOfF5", Try::F5, Moment::InsideTheTry},
                                           SignalCase{"InsideTheWaitOfTheTimeOut", Try::TimeOut, Moment::InsideTheTry},
                                           SignalCase{"InsideTheWaitOfATabChange", Try::TabToLending,
                                                      Moment::InsideTheTry},
                                           SignalCase{"JustBeforeF5", Try::F5, Moment::BeforeTheTry},
                                           SignalCase{"JustBeforeTheTimeOut", Try::TimeOut, Moment::BeforeTheTry}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

} // namespace
} // namespace counter_form_test
