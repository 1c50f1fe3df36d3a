// A loan and a return whose writes fail one after another, each step on its
// own (a lock file that cannot be made counts as a write): every count moves
// exactly when the desk reported it recorded, so that what the boxes name as
// not recorded is not, and what they do not name is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "desk/tests/StartedDesk.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/tests/StaffReports.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Process.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

constexpr int kMaxSteps = 40;

// The counts one loan or return of book n by a pupil moves.
struct Counts {
    int loansOfYear = 0, onLoan = 0, loansToday = 0, pupilOnLoan = 0, pupilMonth = 0, dayStatistics = 0,
        itemCount = 0, lent = 0, historyA = 0, historyB = 0;
};

// Which counts a follow-up box item stands for.
struct Item {
    const char16_t* name;
    std::vector<int Counts::*> counts;
    int step = 1; // what a recorded event adds
    // Named, at least one of the counts lacks the event (the two histories are
    // named as one: a failed append of one leaves the other written).
    bool namedAny = false;
};

class CounterRecordingFailuresTest : public sx::testing::ProgramFixture {
protected:
    CounterRecordingFailuresTest()
    {
        UseIdentity(CounterIdentity());
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        LendingTreeSize size;
        size.titles = kMaxSteps;
        size.users = kMaxSteps + 10;
        size.lockMode = 3;
        testing::StartDeskOnTree(size);
        EXPECT_EQ(Locking().mode, 3);
        Locking().wait = 0;
        // Every box looks into the lock folder first: none may be shown while
        // a lock of this terminal stands (another PC would wait on it).
        auto recorded = Ui().messageBox;
        Ui().messageBox = [this, recorded](UnicodeStringView text, UnicodeStringView caption, int flags) {
            for (const UnicodeString& lock : StandingLocks())
                if (LockFileOwner(lock) == TerminalEnv().terminalNumber)
                    heldUnderBox.push_back(plat::ToUtf8(lock) + " under \"" + plat::ToUtf8(text) + "\"");
            return recorded(text, caption, flags);
        };
    }

    int I16(UnicodeStringView path, std::size_t at) const
    {
        const std::string b = tree.Read(path);
        return b.size() >= at + 2 ? plat::GetI16(b, at) : 0;
    }

    Counts Read(const UnicodeString& pupil, int n) const
    {
        const DeskLendingState& s = DeskLending();
        const TodayValues& today = Today();
        Counts c;
        c.loansOfYear = I16(s.files.countersFile, 0);
        c.onLoan = I16(s.files.countersFile, 4);
        c.loansToday = I16(s.files.countersFile, static_cast<std::size_t>(8 + 2 * today.dayIndex));
        c.pupilOnLoan = I16(UserRemainingCountPath(1, pupil), 0);
        c.pupilMonth = I16(UserYearCountPath(1, pupil), static_cast<std::size_t>((today.month - 1) * 2));
        std::vector<UnicodeString> groups;
        plat::ListDirectory(s.files.statisticsFolder, u"S*", groups, plat::EntryKind::Folders);
        for (const UnicodeString& g : groups)
            c.dayStatistics +=
                I16(s.files.statisticsFolder + u"\\" + g + u"\\KASI_toukei." + plat::IntToStr(today.dayIndex), 0);
        c.itemCount = I16(s.files.bookCountPrefix + u"0",
                          static_cast<std::size_t>((n - 1) * kBookCountBytes + (today.month - 1) * 2));
        LoanValues loan;
        c.lent = ReadBookLendingRecord(n, loan) == kLent ? 1 : 0;
        const UnicodeString lines = plat::Utf16LeToUtf16(tree.Read(s.files.historyA));
        for (std::size_t at = lines.find(u"\r\n"); at != UnicodeString::npos; at = lines.find(u"\r\n", at + 2))
            ++c.historyA;
        c.historyB = static_cast<int>(tree.Read(s.files.historyB).size() / kLendingLogRecordBytes);
        return c;
    }

    // The follow-up box of the step names this item (of `what` only, when given).
    bool Named(const char16_t* item, UnicodeStringView what = {}) const
    {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const auto& box) { return lending::testing::NamesNotWritten(box.text, item, what); });
    }

    // The pupil of write step `step`, shown at a new desk (a pupil and a book
    // of their own each step: the pupil's count files are made anew).
    void ShowPupil(CounterDesk& desk, int step) const
    {
        desk.view.userField = TreePupilNumber(step);
        desk.UserFieldEnter();
    }

    // Runs `scan` with its `step`th write failing; false when the scan had
    // fewer writes (the fault still waits for one).
    static bool FailingStep(int step, const std::function<void()>& scan)
    {
        plat::InjectWriteFault(step);
        scan();
        const bool reached = plat::AppendToFile(u"\\probe.txt", "x") != EIO;
        plat::InjectWriteFault(0);
        return reached;
    }

    // The counts of write step `step` around the loan of its own book to its
    // pupil, shown at `desk`, with that step's write failing.
    struct StepLoan {
        Counts before, after;
        bool reached = false; // false when the loan had fewer writes
    };
    StepLoan LendFailingAt(CounterDesk& desk, int step)
    {
        const UnicodeString pupil = TreePupilNumber(step);
        ShowPupil(desk, step);
        boxes.clear();
        StepLoan loan;
        loan.before = Read(pupil, step);
        loan.reached = FailingStep(step, [&] {
            desk.view.lendingBookField = u"0123" + plat::IntToStrZ(step, 6);
            desk.LendingBookEnter();
        });
        loan.after = Read(pupil, step);
        return loan;
    }

    // Each count moved by its item's step when the event was recorded and the
    // item not named, else not at all; "" when so.
    std::string Disagreements(const Counts& before, const Counts& after, bool recorded,
                              const std::vector<Item>& items) const
    {
        std::string out;
        for (const Item& item : items) {
            const int expected = recorded && !Named(item.name) ? item.step : 0;
            if (item.namedAny && recorded && expected == 0) {
                const bool lacking = std::any_of(item.counts.begin(), item.counts.end(),
                                                 [&](int Counts::*count) { return after.*count == before.*count; });
                if (!lacking)
                    out += plat::ToUtf8(item.name) + " named but written whole; ";
                continue;
            }
            for (int Counts::*count : item.counts) {
                const int moved = after.*count - before.*count;
                if (moved != expected)
                    out += plat::ToUtf8(item.name) + " moved " + std::to_string(moved) + " (expected " +
                           std::to_string(expected) + "); ";
            }
        }
        return out;
    }

    // Return events of book n by `user` in history A and in history B.
    std::pair<int, int> ReturnsOf(int n, UnicodeStringView user) const
    {
        const DeskLendingState& s = DeskLending();
        const UnicodeString lines = plat::Utf16LeToUtf16(tree.Read(s.files.historyA));
        const UnicodeString head = u"0," + plat::IntToStrZ(n, 6) + u",";
        int a = 0;
        for (std::size_t from = 0; from < lines.size();) {
            std::size_t end = lines.find(u"\r\n", from);
            if (end == UnicodeString::npos)
                end = lines.size();
            const UnicodeString line = lines.substr(from, end - from);
            if (line.compare(0, head.size(), head) == 0 && line.find(u"," + UnicodeString(user) + u",") != UnicodeString::npos)
                ++a;
            from = end + 2;
        }
        const std::string b = tree.Read(s.files.historyB);
        const auto number = static_cast<std::uint64_t>(plat::LeadingInt64(user));
        int bCount = 0;
        for (std::size_t at = 0; at + kLendingLogRecordBytes <= b.size(); at += kLendingLogRecordBytes)
            bCount += plat::GetI32(b, at) == n && plat::GetU64(b, at + 8) == number && plat::GetI16(b, at + 16) == 0;
        return {a, bCount};
    }

    std::vector<std::string> heldUnderBox;
};

TEST_F(CounterRecordingFailuresTest, AFailedStepOfALoanMovesNoCountTheDeskReportsAsRecordedOrTheReverse)
{
    const std::vector<Item> items = {
        {u"貸出数", {&Counts::loansOfYear, &Counts::onLoan, &Counts::loansToday}},
        {u"利用者貸出数", {&Counts::pupilOnLoan}},
        {u"利用者個人貸出統計", {&Counts::pupilMonth}},
        {u"貸出統計", {&Counts::dayStatistics}},
        {u"資料貸出統計", {&Counts::itemCount}},
        {u"貸出履歴", {&Counts::historyA, &Counts::historyB}, 1, true},
    };
    bool reachedTheEnd = false;
    for (int step = 1; step <= kMaxSteps && !reachedTheEnd; ++step) {
        SCOPED_TRACE("write step " + std::to_string(step));
        CounterDesk desk;
        const auto [before, after, reached] = LendFailingAt(desk, step);
        const bool recorded = desk.view.loans.size() == 1;
        EXPECT_EQ(after.lent, recorded ? 1 : 0);
        EXPECT_EQ(Disagreements(before, after, recorded, items), "");
        reachedTheEnd = !reached;
    }
    EXPECT_TRUE(reachedTheEnd) << "a loan of more write steps than tried";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(heldUnderBox, std::vector<std::string>{});
}

TEST_F(CounterRecordingFailuresTest, AFailedStepOfAReturnMovesNoCountTheDeskReportsAsRecordedOrTheReverse)
{
    const std::vector<Item> items = {
        {u"貸出数", {&Counts::onLoan}, -1},
        {u"利用者貸出数", {&Counts::pupilOnLoan}, -1},
        {u"返却履歴", {&Counts::historyA, &Counts::historyB}, 1, true},
    };
    bool reachedTheEnd = false;
    for (int step = 1; step <= kMaxSteps && !reachedTheEnd; ++step) {
        SCOPED_TRACE("write step " + std::to_string(step));
        const UnicodeString pupil = TreePupilNumber(step);
        CounterDesk desk;
        ShowPupil(desk, step);
        const UnicodeString code = u"0123" + plat::IntToStrZ(step, 6);
        desk.view.lendingBookField = code;
        desk.LendingBookEnter();
        ASSERT_EQ(desk.view.loans.size(), 1u);
        boxes.clear();
        const Counts before = Read(pupil, step);
        const bool reached = FailingStep(step, [&] {
            desk.currentPage = kPageReturn;
            desk.view.returnBookField = code;
            desk.ReturnBookEnter();
        });
        const Counts after = Read(pupil, step);
        const bool recorded = desk.view.returns.size() == 1;
        // A return whose book record was not cleared stays pending, its line
        // shown, and its box says so and names the fault in words.
        EXPECT_EQ(recorded, !desk.ReturnPending());
        if (!recorded) {
            const bool waitTold = std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
                return box.text.find(u"この返却は保留されています。処理確定（F5）") != UnicodeString::npos;
            });
            const bool faultNamed = std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
                return box.text.find(FileErrorReason(EIO)) != UnicodeString::npos ||
                       box.text.find(u"貸出記録ファイル") != UnicodeString::npos;
            });
            EXPECT_TRUE(waitTold && faultNamed) << (boxes.empty() ? "no box" : plat::ToUtf8(boxes.back().text));
        }
        EXPECT_EQ(after.lent, recorded ? 0 : 1);
        EXPECT_EQ(Disagreements(before, after, recorded, items), "");
        reachedTheEnd = !reached;
    }
    EXPECT_TRUE(reachedTheEnd) << "a return of more write steps than tried";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(heldUnderBox, std::vector<std::string>{});
}

// A book still lent to a member of staff (another count lock) is scanned
// for a pupil with each write failing in turn: the commit closes the staff
// loan first and then tries the pupil's. Whenever that closing cleared the
// record, the return is in both histories or named as missing, and the
// counts moved as the boxes say, whatever became of the loan itself.
TEST_F(CounterRecordingFailuresTest, AReturnClosedBeforeAFailedLoanIsRecordedOrNamed)
{
    const UnicodeString staff = TreeStaffNumber(0);
    const UnicodeString staffCount = UserRemainingCountPath(2, staff);
    bool reachedTheEnd = false;
    for (int step = 1; step <= kMaxSteps && !reachedTheEnd; ++step) {
        SCOPED_TRACE("write step " + std::to_string(step));
        const UnicodeString code = u"0123" + plat::IntToStrZ(step, 6);
        {
            CounterDesk first;
            first.view.userField = staff;
            first.UserFieldEnter();
            first.view.lendingBookField = code;
            first.LendingBookEnter();
            ASSERT_EQ(first.view.loans.size(), 1u);
        }
        const UnicodeString pupil = TreePupilNumber(step);
        CounterDesk desk;
        ShowPupil(desk, step);
        boxes.clear();
        const Counts before = Read(pupil, step);
        const int staffBefore = I16(staffCount, 0);
        const bool reached = FailingStep(step, [&] {
            desk.view.lendingBookField = code;
            desk.LendingBookEnter();
        });
        const Counts after = Read(pupil, step);
        LoanValues loan;
        const int state = ReadBookLendingRecord(step, loan);
        const bool lent = desk.view.loans.size() == 1;
        const bool closed = state != kLent || loan.borrowerText != staff;
        EXPECT_EQ(lent, state == kLent && loan.borrowerText == pupil);

        const auto [a, b] = ReturnsOf(step, staff);
        if (closed) {
            EXPECT_TRUE((a == 1 && b == 1) || Named(u"返却履歴", u"返却")) << a << "/" << b;
            EXPECT_LE(a, 1);
            EXPECT_LE(b, 1);
            EXPECT_EQ(staffBefore - I16(staffCount, 0), Named(u"利用者貸出数", u"返却") ? 0 : 1);
        } else {
            EXPECT_EQ(a + b, 0);
            EXPECT_EQ(I16(staffCount, 0), staffBefore);
        }
        const int loanMoved = lent && !Named(u"貸出数", u"貸出") ? 1 : 0;
        const int returnMoved = closed && !Named(u"貸出数", u"返却") ? 1 : 0;
        EXPECT_EQ(after.onLoan - before.onLoan, loanMoved - returnMoved);
        // Named, the pupil's count is not what the loan makes it (a take-back
        // that failed leaves it one too high, the loan recorded or not).
        const int pupilMoved = after.pupilOnLoan - before.pupilOnLoan;
        if (Named(u"利用者貸出数", u"貸出"))
            EXPECT_NE(pupilMoved, lent ? 1 : 0);
        else
            EXPECT_EQ(pupilMoved, lent ? 1 : 0);
        reachedTheEnd = !reached;
    }
    EXPECT_TRUE(reachedTheEnd) << "a loan of more write steps than tried";
    EXPECT_EQ(heldUnderBox, std::vector<std::string>{});
}

// A loan whose record lock another terminal holds gives up after the
// pupil's count rose and takes the count back. With each write failing in
// turn, a take-back that was not written (the count left one too high) is
// named as a count not written; otherwise the count is as it was.
TEST_F(CounterRecordingFailuresTest, AFailedTakeBackOfTheCountIsNamed)
{
    HoldLock(u"BKkasi0", 7);
    bool reachedTheEnd = false, leftHigh = false;
    for (int step = 1; step <= kMaxSteps && !reachedTheEnd; ++step) {
        SCOPED_TRACE("write step " + std::to_string(step));
        CounterDesk desk;
        const auto [before, after, reached] = LendFailingAt(desk, step);
        EXPECT_TRUE(desk.view.loans.empty());
        const int moved = after.pupilOnLoan - before.pupilOnLoan;
        EXPECT_EQ(moved, Named(u"利用者貸出数", u"貸出") ? 1 : 0);
        leftHigh = leftHigh || moved == 1;
        EXPECT_EQ(desk.view.userOnLoanText, plat::IntToStr(after.pupilOnLoan));
        reachedTheEnd = !reached;
    }
    EXPECT_TRUE(reachedTheEnd) << "a loan of more write steps than tried";
    EXPECT_TRUE(leftHigh) << "no step failed the take-back";
    EXPECT_EQ(heldUnderBox, std::vector<std::string>{});
}

} // namespace
} // namespace sx::desk
