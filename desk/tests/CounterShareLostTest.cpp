// A desk loan and a desk return with the share lost at each file-layer call
// in turn: before the call (the share stops answering there), and after it
// with its answer lost (the call acted; a write in place is answered at its
// close). For each: the scan ends within the lock wait and a second, every
// box names the lost share, and once the share answers, after the desk's
// next action and after the next start, every record, count, counter and
// history line agree (a line the staff were told was not written aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "desk/tests/StartedDesk.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tests/StaffReports.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

constexpr int kBook = 3;
constexpr int kWait = 1;

class CounterShareLostTest : public sx::testing::ProgramFixture {
protected:
    CounterShareLostTest()
    {
        UseIdentity(CounterIdentity());
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        LendingTreeSize size;
        size.titles = 20;
        size.users = 20;
        size.lockMode = 3;
        testing::StartDeskOnTree(size);
        EXPECT_EQ(Locking().mode, 3);
        Locking().wait = kWait;
    }

    int I16(UnicodeStringView path, std::size_t at) const
    {
        const std::string b = tree.Read(path);
        return b.size() >= at + 2 ? plat::GetI16(b, at) : 0;
    }
    int PupilLoans() const { return CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(pupil))); }

    std::pair<int, int> HistoryEvents(const UnicodeString& path, bool textual) const
    {
        int loans = 0, returns = 0;
        if (textual) {
            const UnicodeString lines = plat::Utf16LeToUtf16(tree.Read(path));
            for (std::size_t at = 0; at < lines.size();) {
                std::size_t end = lines.find(u"\r\n", at);
                if (end == UnicodeString::npos)
                    end = lines.size();
                LendingEvent e;
                if (DecodeLendingLogLine(UnicodeStringView(lines).substr(at, end - at), e))
                    ++(e.event == 1 ? loans : returns);
                at = end + 2;
            }
            return {loans, returns};
        }
        const std::string b = tree.Read(path);
        for (std::size_t at = 0; at + kLendingLogRecordBytes <= b.size(); at += kLendingLogRecordBytes)
            ++(plat::GetI16(b, at + 16) == 1 ? loans : returns);
        return {loans, returns};
    }

    // "" when every record, count, counter and history line agree.
    std::string Disagreements() const
    {
        const DeskLendingState& s = DeskLending();
        std::string out;
        const int lent = PupilLoans();
        const auto differs = [&](const std::string& what, int found, int low, int high) {
            lending::testing::NoteDisagreement(out, what, found, low, high);
        };
        differs("pupil's count", I16(UserRemainingCountPath(1, pupil), 0), lent, lent);
        differs("items on loan", I16(s.files.countersFile, 4), lent, lent);
        for (const bool textual : {true, false}) {
            const auto [loans, returns] = HistoryEvents(textual ? s.files.historyA : s.files.historyB, textual);
            const std::string which = textual ? "history A " : "history B ";
            differs(which + "records lent", lent, loans - returns - lost.returns, loans - returns + lost.loans);
            if (!textual) {
                differs("loans of the year", I16(s.files.countersFile, 0), loans, loans + lost.loans);
                differs("loans today", I16(s.files.countersFile, static_cast<std::size_t>(8 + 2 * Today().dayIndex)),
                        loans, loans + lost.loans);
            }
        }
        for (const UnicodeString& name : GuardedToMend())
            if (IsLendingLockName(name))
                out += "still noted: " + plat::ToUtf8(name) + "; ";
        if (!StandingLocks().empty())
            out += "a lock stands: " + plat::ToUtf8(StandingLocks().front()) + "; ";
        return out;
    }

    void ShowPupil(CounterDesk& desk) const
    {
        desk.currentPage = kPageLending;
        desk.view.userField = pupil;
        desk.UserFieldEnter();
    }
    void ScanLoan(CounterDesk& desk) const
    {
        desk.currentPage = kPageLending;
        desk.view.lendingBookField = code;
        desk.LendingBookEnter();
    }
    void ScanReturn(CounterDesk& desk) const
    {
        desk.currentPage = kPageReturn;
        desk.view.returnBookField = code;
        desk.ReturnBookEnter();
    }

    // This PC's next start of the desk: the leftovers freed and mended.
    static void NextStart()
    {
        sx::testing::EndThisProcessNormally();
        CountLendingAndReservations(MendAtStart(ReleaseOwnLendingLeftovers()));
    }

    struct Table {
        int cases = 0, passes = 0;
        unsigned long long longestMs = 0;
    };
    // The scan with the share lost at call k (k from 1 to the calls of a
    // clean scan, and one past them), before the call and with its answer
    // lost. `prepare` brings the book to the state the scan starts from,
    // `act` is the scan. A case passes when all its checks hold.
    Table Run(const char* what, const std::function<void(CounterDesk&)>& prepare,
              const std::function<void(CounterDesk&)>& act)
    {
        long calls = 0;
        {
            CounterDesk desk;
            ShowPupil(desk);
            prepare(desk);
            const long before = plat::ShareCallsMade();
            act(desk);
            calls = plat::ShareCallsMade() - before;
        }
        EXPECT_GT(calls, 10) << what;
        EXPECT_EQ(Disagreements(), "") << what << ": the clean scan";
        Table table;
        for (const bool answerLost : {false, true}) {
            for (long k = 1; k <= calls + 1; ++k) {
                const std::string name = std::string(what) + (answerLost ? ", answer lost at call " : ", share gone at call ") +
                                         std::to_string(k) + " of " + std::to_string(calls);
                SCOPED_TRACE(name);
                const int failures = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
                CounterDesk desk;
                ShowPupil(desk);
                prepare(desk);
                boxes.clear();
                plat::SimulateShareLost(static_cast<int>(k), answerLost);
                const unsigned long long start = plat::TickCountMs();
                act(desk);
                const unsigned long long took = plat::TickCountMs() - start;
                plat::SimulateShareLost(0);
                table.longestMs = std::max(table.longestMs, took);
                EXPECT_LE(took, static_cast<unsigned long long>((kWait + 1) * 1000)) << "the scan outlasted the wait";
                for (const auto& box : boxes)
                    EXPECT_TRUE(lending::testing::NamesTheLostShare(box.text)) << "a box not naming the lost share: "
                                                             << plat::ToUtf8(box.text);
                lost.Tally(boxes);
                const bool mayStand = std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
                    return box.text.find(u"記録されたかもしれません") != UnicodeString::npos;
                });
                // The share answers: the desk's next action.
                boxes.clear();
                if (desk.ReturnPending())
                    desk.ConfirmKey();
                ShowPupil(desk);
                EXPECT_EQ(Disagreements(), "") << "after the next action";
                if (mayStand && k <= calls) {
                    // The scan again, as the box asked: a loan found standing is
                    // answered as recorded, not lent twice.
                    const int lines = static_cast<int>(HistoryEvents(DeskLending().files.historyB, false).first);
                    act(desk);
                    EXPECT_EQ(Disagreements(), "") << "after the scan again";
                    if (std::string(what).find("loan") != std::string::npos) {
                        EXPECT_EQ(HistoryEvents(DeskLending().files.historyB, false).first, lines)
                            << "the loan recorded twice";
                    }
                }
                lost.Tally(boxes);
                NextStart();
                EXPECT_EQ(Disagreements(), "") << "after the next start";
                // A lock left standing (failed above) is taken away, so each case is judged on its own.
                for (const UnicodeString& lock : StandingLocks())
                    plat::DeleteFile(LockFilePath(lock));
                ++table.cases;
                if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == failures)
                    ++table.passes;
            }
        }
        return table;
    }

    const UnicodeString pupil = TreePupilNumber(1);
    const UnicodeString code = u"0123" + plat::IntToStrZ(kBook, 6);
    // The history lines the boxes of this case said were not written.
    lending::testing::LostHistoryLines lost;
};

TEST_F(CounterShareLostTest, ALoanWithTheShareLostAtAnyCallEndsNamesItAndAgreesOnceTheShareAnswers)
{
    const Table table = Run(
        "desk loan",
        [&](CounterDesk& desk) {
            // The book back on the shelf.
            if (PupilLoans() > 0) {
                ScanReturn(desk);
                if (desk.ReturnPending())
                    desk.ConfirmKey();
                ShowPupil(desk);
            }
            ASSERT_EQ(PupilLoans(), 0);
        },
        [&](CounterDesk& desk) { ScanLoan(desk); });
    std::printf("desk loan: %d cases, %d passed, the longest %llu ms\n", table.cases, table.passes, table.longestMs);
    EXPECT_EQ(table.passes, table.cases);
}

TEST_F(CounterShareLostTest, AReturnWithTheShareLostAtAnyCallEndsNamesItAndAgreesOnceTheShareAnswers)
{
    const Table table = Run(
        "desk return",
        [&](CounterDesk& desk) {
            if (PupilLoans() == 0)
                ScanLoan(desk);
            ASSERT_EQ(PupilLoans(), 1);
        },
        [&](CounterDesk& desk) { ScanReturn(desk); });
    std::printf("desk return: %d cases, %d passed, the longest %llu ms\n", table.cases, table.passes, table.longestMs);
    EXPECT_EQ(table.passes, table.cases);
}

} // namespace
} // namespace sx::desk
