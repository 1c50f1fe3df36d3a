// Two desks on one tree: forked processes with drive C roots of their own,
// terminals 1 and 2, lock mode 3, run the window's flow at once and lend to
// the same pupil, then return half of their books; or lend each book at the
// same instant to two pupils. No count may be lost (one stands apart from
// the records only where a desk told its staff it was not written) and
// every history record must be one desk's whole event.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/MenuLogin.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "lending/BookLoanRecords.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tests/KilledTerminal.h"
#include "lending/tests/StaffReports.h"
#include "common/TerminalSettings.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/RacePause.h"

using namespace sx::lending;
using sx::lending::testing::StaffTold;
using plat::testing::RacePause;

namespace sx::desk {
namespace {

constexpr int kBooksEach = 40;
constexpr int kRaceRounds = 300;
constexpr int kKilledDeskBooks = 60;
constexpr int kKills = 25;

// A forked desk's start as terminal `terminal` with a drive C of its own, in
// the tree's lock mode (`lockMode`); its boxes go into `told` when given,
// else nowhere, unless `fixtureBoxes` leaves them to the test's fixture.
bool StartDesk(int terminal, const std::string& driveC, int lockMode = 3, StaffTold* told = nullptr,
               bool fixtureBoxes = false, CounterStartResult* started = nullptr)
{
    ::setenv("SHELVIX_DRIVE_C", driveC.c_str(), 1);
    plat::ResetPathCache();
    plat::ForceDirectories(u"C:\\SX41LENV");
    plat::WriteWholeFile(u"C:\\SX41LENV\\wtanmatu.txt", "1," + std::to_string(terminal) + "\r\n");
    if (!fixtureBoxes)
        Ui() = {};
    if (told)
        sx::lending::testing::TellInto(*told);
    RacePause::Use();
    static char name[] = "sx41kcounter";
    static char menu[] = "49";
    static char* argv[] = {name, menu, nullptr};
    plat::SetCommandLine(2, argv);
    MenuLogin login;
    const CounterStartResult start = CounterStartUp(login, {});
    if (started)
        *started = start;
    const bool ok = start.outcome == CounterStartOutcome::Run && Locking().mode == lockMode;
    Locking().wait = 30;
    return ok;
}

// Desk `terminal` lends books terminal, terminal + 2, ... to pupil 0, then
// returns every other one. A loan the desk refused (a lock held past its
// wait, said in its box) is counted in `told` and the desk goes on; a return
// is asked only of the books it lent.
[[noreturn]] void Desk(int terminal, const std::string& driveC, StaffTold& told)
{
    bool ok = StartDesk(terminal, driveC, 3, &told);
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    std::vector<bool> lent;
    for (int i = 0; ok && i < kBooksEach; ++i) {
        const std::size_t before = desk.view.loans.size();
        desk.view.lendingBookField = u"0123" + plat::IntToStrZ(terminal + 2 * i, 6);
        RacePause::Begin();
        desk.LendingBookEnter();
        lent.push_back(desk.view.loans.size() == before + 1);
        told.refused += lent.back() ? 0 : 1;
        ok = desk.view.loans.size() <= before + 1;
    }
    desk.currentPage = kPageReturn;
    for (int i = 0; ok && i < kBooksEach; i += 2) {
        if (!lent[static_cast<std::size_t>(i)])
            continue;
        const std::size_t before = desk.view.returns.size();
        desk.view.returnBookField = u"0123" + plat::IntToStrZ(terminal + 2 * i, 6);
        RacePause::Begin();
        desk.ReturnBookEnter();
        if (desk.view.returns.size() != before + 1)
            ++told.refused;
        else
            ok = desk.view.returnInfo.empty();
        ok = ok && desk.view.returns.size() <= before + 1;
    }
    ::_exit(ok ? 0 : 1);
}

// Desk `terminal` lends every book to its own pupil (terminal - 1), each
// round starting at the same moment as the other desk's on the same book.
[[noreturn]] void RacingDesk(int terminal, const std::string& driveC, std::atomic<int>* arrived, StaffTold& told,
                             int pupil)
{
    bool ok = StartDesk(terminal, driveC, 3, &told);
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(pupil);
    desk.UserFieldEnter();
    for (int n = 1; ok && n <= kRaceRounds; ++n) {
        arrived[n].fetch_add(1);
        while (arrived[n].load() < 2)
            ::sched_yield();
        const std::size_t before = desk.view.loans.size();
        desk.view.lendingBookField = u"0123" + plat::IntToStrZ(n, 6);
        RacePause::Begin();
        desk.LendingBookEnter();
        told.refused += desk.view.loans.size() == before + 1 ? 0 : 1;
        ok = desk.view.loans.size() <= before + 1;
    }
    ::_exit(ok ? 0 : 1);
}

// A desk that lends on and on until it is killed: four pupils in turn, each
// card scanned into the book field, then a book that another of them may hold.
[[noreturn]] void DeskToBeKilled(const std::string& driveC, int round)
{
    if (!StartDesk(1, driveC, 0))
        ::_exit(1);
    CounterDesk desk;
    for (int i = round;; ++i) {
        desk.view.lendingBookField = TreePupilNumber(i % 4);
        desk.LendingBookEnter();
        desk.view.lendingBookField = u"0123" + plat::IntToStrZ(1 + (i * 37) % kKilledDeskBooks, 6);
        desk.LendingBookEnter();
    }
}

// Round i of a desk lending on: pupil i % 4's card (pupils of two years in
// turn), then book 1 + (i * stride) % kKilledDeskBooks of the first
// thousand, returned at once every `returnEvery`th round.
void LendAndReturn(CounterDesk& desk, int i, int stride, int returnEvery)
{
    const UnicodeString code = u"0123" + plat::IntToStrZ(1 + (i * stride) % kKilledDeskBooks, 6);
    desk.currentPage = kPageLending;
    desk.view.lendingBookField = TreePupilNumber(i % 4);
    desk.LendingBookEnter();
    desk.view.lendingBookField = code;
    RacePause::Begin();
    desk.LendingBookEnter();
    if (i % returnEvery == 0) {
        desk.currentPage = kPageReturn;
        desk.view.returnBookField = code;
        RacePause::Begin();
        desk.ReturnBookEnter();
    }
}

// A desk in lock mode 3 that lends and returns on and on until it is killed.
[[noreturn]] void LockingDeskToBeKilled(const std::string& driveC, int round)
{
    if (!StartDesk(1, driveC))
        ::_exit(1);
    CounterDesk desk;
    for (int i = round;; ++i)
        LendAndReturn(desk, i, 37, 3);
}

// A killed desk's start at once, as a librarian makes it after a crash, in
// a process of its own on the killed desk's drive C: the start frees what
// the kill left, the first activation's recount mends what those locks
// guarded, and the desk lends on (six loans, a return of each second). The
// locks the start released; -1 when it did not start.
int RestartedDeskLendsOn(const std::string& driveC, int round)
{
    CounterStartResult start;
    if (!StartDesk(1, driveC, 3, nullptr, false, &start))
        return -1;
    if (CountLendingAndReservations(MendAtStart(start.releasedLocks)) != 0)
        return -1;
    CounterDesk desk;
    for (int i = round; i < round + 6; ++i)
        LendAndReturn(desk, i, 53, 2);
    CounterClose(desk);
    return static_cast<int>(start.releasedLocks.size());
}

class CounterTwoDesksTest : public sx::testing::ProgramFixture {
protected:
    CounterTwoDesksTest() { UseIdentity(CounterIdentity()); }

    // Runs `desk` as terminals 1 and 2 at once, desk t telling told[t - 1];
    // both must end well.
    // With `sameNumber` both are terminal 1, as two PCs given one number
    // (each with its drive C): desk t still tells told[t - 1].
    template <class DeskMain>
    void RunTwoDesks(sx::lending::testing::SharedStaffTold& told, DeskMain desk, bool sameNumber = false)
    {
        ASSERT_TRUE(told.Ready());
        pid_t pids[2] = {};
        for (int slot = 1; slot <= 2; ++slot) {
            const std::string driveC = (tree.DriveC().parent_path() / ("C" + std::to_string(slot))).string();
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
                desk(sameNumber ? 1 : slot, slot, driveC, told[slot - 1]);
            pids[slot - 1] = pid;
        }
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
};

TEST_F(CounterTwoDesksTest, BothDesksLendToOnePupilAtOnceAndNoCountIsLost)
{
    LendingTreeSize size;
    size.titles = 2 * kBooksEach;
    size.users = 10;
    size.lockMode = 3;
    ASSERT_EQ(MakeLendingTree(size), 0);

    sx::lending::testing::SharedStaffTold told(2);
    RunTwoDesks(told, [](int terminal, int, const std::string& driveC, StaffTold& mine) { Desk(terminal, driveC, mine); });
    const StaffTold sum = told.Sum();
    sx::lending::testing::PrintStaffTold("two desks lending to one pupil", sum);

    // Read as a third desk would: the same tree, today's names.
    SetTodayDates(3);
    PrepareDeskLending();
    const UnicodeString pupil = TreePupilNumber(0);
    const std::uint64_t pupilNumber = static_cast<std::uint64_t>(plat::LeadingInt64(pupil));
    // What the records hold, and the loans and returns the histories show.
    const std::string kbook = tree.Read(DeskLending().files.bookLoanPrefix + u"0");
    ASSERT_EQ(kbook.size(), 32000u);
    int held = 0;
    std::vector<int> lent(2 * kBooksEach + 1);
    for (int n = 1; n <= 2 * kBooksEach; ++n) {
        const BookLoanRecord r =
            DecodeBookLoanRecord(std::string_view(kbook).substr(static_cast<std::size_t>(n - 1) * 32, 32));
        EXPECT_TRUE(r.lentFlag == 0 || r.userNumber == pupilNumber) << n;
        lent[static_cast<std::size_t>(n)] = r.lentFlag > 0 ? 1 : 0;
        held += lent[static_cast<std::size_t>(n)];
    }
    const std::string history = tree.Read(DeskLending().files.historyB);
    ASSERT_EQ(history.size() % kLendingLogRecordBytes, 0u);
    int loans = 0, returns = 0;
    std::vector<int> open(2 * kBooksEach + 1);
    for (std::size_t at = 0; at < history.size(); at += kLendingLogRecordBytes) {
        const std::string_view r(history.data() + at, kLendingLogRecordBytes);
        const int n = plat::GetI32(r, 0);
        ASSERT_TRUE(n >= 1 && n <= 2 * kBooksEach) << n;
        EXPECT_EQ(plat::GetU64(r, 8), pupilNumber);
        const int event = plat::GetI16(r, 16);
        (event == 1 ? loans : returns) += 1;
        open[static_cast<std::size_t>(n)] += event == 1 ? 1 : -1;
    }
    for (int n = 1; n <= 2 * kBooksEach; ++n)
        EXPECT_EQ(open[static_cast<std::size_t>(n)], lent[static_cast<std::size_t>(n)]) << n;
    if (sum.refused == 0) {
        // 2 x 40 lent, 2 x 20 returned: desk t returned its books t, t + 4, t + 8, ...
        EXPECT_EQ(loans, 2 * kBooksEach);
        EXPECT_EQ(returns, kBooksEach);
        for (int n = 1; n <= 2 * kBooksEach; ++n)
            EXPECT_EQ(lent[static_cast<std::size_t>(n)], (n - 1) % 4 < 2 ? 0 : 1) << n;
    }

    const std::string zan = tree.Read(UserRemainingCountPath(1, pupil));
    ASSERT_EQ(zan.size(), 8u);
    EXPECT_TRUE(sx::lending::testing::AsTheRecordsSave("the pupil's count", plat::GetI16(zan, 0), held,
                                                       sum.loanCounts, sum.returnCounts));
    const std::string counters = tree.Read(DeskLending().files.countersFile);
    ASSERT_EQ(counters.size(), 808u);
    EXPECT_EQ(plat::GetI16(counters, 0), loans - sum.loanCounters);
    EXPECT_TRUE(sx::lending::testing::AsTheRecordsSave("books on loan now", plat::GetI16(counters, 4), held,
                                                       sum.loanCounters, sum.returnCounters));
}

// Two desks lend one book at the same instant to two pupils, book after
// book: whoever writes second finds the other's loan under the book's lock and
// returns the book from that pupil first, so every count goes down once.
class CounterTwoDesksRaceTest : public CounterTwoDesksTest, public ::testing::WithParamInterface<bool> {};

// Also with both desks given one terminal number, as two PCs set up alike:
// neither takes nor frees the other's lock (a lock of the number that a
// process did not take is held), so no loan is lost either.
TEST_P(CounterTwoDesksRaceTest, TwoDesksLendingOneBookAtOnceReturnItFromTheFirstBorrower)
{
    const bool sameNumber = GetParam();
    LendingTreeSize size;
    size.titles = kRaceRounds;
    size.users = 10;
    size.lockMode = 3;
    ASSERT_EQ(MakeLendingTree(size), 0);

    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>) * (kRaceRounds + 1), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* arrived = new (shared) std::atomic<int>[kRaceRounds + 1]();
    sx::lending::testing::SharedStaffTold told(2);
    RunTwoDesks(
        told,
        [arrived](int terminal, int slot, const std::string& driveC, StaffTold& mine) {
            RacingDesk(terminal, driveC, arrived, mine, slot - 1);
        },
        sameNumber);
    ::munmap(shared, sizeof(std::atomic<int>) * (kRaceRounds + 1));
    const StaffTold sum = told.Sum();
    sx::lending::testing::PrintStaffTold(
        sameNumber ? "two desks of one number lending one book at once" : "two desks lending one book at once", sum);

    SetTodayDates(3);
    PrepareDeskLending();
    const std::uint64_t pupils[2] = {static_cast<std::uint64_t>(plat::LeadingInt64(TreePupilNumber(0))),
                                     static_cast<std::uint64_t>(plat::LeadingInt64(TreePupilNumber(1)))};
    // Every book has one holder; each pupil's count is the books the records
    // show (a return that ran ahead of the other desk's count of its loan
    // would have been stopped at 0 and left that count one too high), apart
    // only by what the desks told.
    int held[2] = {};
    for (int n = 1; n <= kRaceRounds; ++n) {
        LoanValues loan;
        ASSERT_EQ(ReadBookLendingRecord(n, loan), kLent) << n;
        EXPECT_TRUE(loan.borrower == pupils[0] || loan.borrower == pupils[1]) << n;
        ++held[loan.borrower == pupils[0] ? 0 : 1];
    }
    for (int p = 0; p < 2; ++p) {
        const std::string zan = tree.Read(UserRemainingCountPath(1, TreePupilNumber(p)));
        ASSERT_EQ(zan.size(), 8u);
        // Desk p + 1 lent to pupil p alone; the loans it closed were the other pupil's.
        EXPECT_TRUE(sx::lending::testing::AsTheRecordsSave(("pupil " + std::to_string(p) + "'s count").c_str(),
                                                           plat::GetI16(zan, 0), held[p], told[p].loanCounts,
                                                           told[1 - p].returnCounts));
    }
    const int loans = 2 * kRaceRounds - sum.refused;
    const std::string counters = tree.Read(DeskLending().files.countersFile);
    ASSERT_EQ(counters.size(), 808u);
    EXPECT_EQ(plat::GetI16(counters, 0), loans - sum.loanCounters);
    EXPECT_TRUE(sx::lending::testing::AsTheRecordsSave("books on loan now", plat::GetI16(counters, 4), kRaceRounds,
                                                       sum.loanCounters, sum.returnCounters));

    // History B: per book a loan of each desk that was not refused, and one
    // return from the pupil who lost it wherever both were recorded.
    const std::string history = tree.Read(DeskLending().files.historyB);
    ASSERT_EQ(history.size(), static_cast<std::size_t>((2 * loans - kRaceRounds) * kLendingLogRecordBytes));
    std::vector<int> loansOf(kRaceRounds + 1), returns(kRaceRounds + 1);
    for (std::size_t at = 0; at < history.size(); at += kLendingLogRecordBytes) {
        const std::string_view r(history.data() + at, kLendingLogRecordBytes);
        const int n = plat::GetI32(r, 0);
        ASSERT_TRUE(n >= 1 && n <= kRaceRounds) << n;
        if (plat::GetI16(r, 16) == 1) {
            ++loansOf[static_cast<std::size_t>(n)];
            continue;
        }
        ++returns[static_cast<std::size_t>(n)];
        LoanValues loan;
        ReadBookLendingRecord(n, loan);
        EXPECT_NE(plat::GetU64(r, 8), loan.borrower) << "returned from its holder: " << n;
    }
    for (int n = 1; n <= kRaceRounds; ++n) {
        const int lentTimes = loansOf[static_cast<std::size_t>(n)];
        EXPECT_TRUE(lentTimes == 2 || (sum.refused > 0 && lentTimes == 1)) << n;
        EXPECT_EQ(returns[static_cast<std::size_t>(n)], lentTimes - 1) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, CounterTwoDesksRaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OneNumber" : "TwoNumbers";
                         });

// A second PC started with the number of another PC on the tree is told so
// at its start, before it lends. The first PC's menu line alone may as well
// be a leftover of a program that ended abnormally: the box says both and
// where each is mended. A young lock of the number that the second PC did
// not take proves a PC at work, and is told as such.
TEST_F(CounterTwoDesksTest, ADeskStartedWithTheNumberOfAWorkingPcIsTold)
{
    LendingTreeSize size;
    size.titles = 10;
    size.users = 4;
    size.lockMode = 3;
    ASSERT_EQ(MakeLendingTree(size), 0);
    int up[2], down[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    const std::string firstPc = (tree.DriveC().parent_path() / "C1").string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char started = StartDesk(1, firstPc) ? 'y' : 'n';
        (void)!::write(up[1], &started, 1);
        // 'l': take a loan record's lock, as a loan under way does; else end.
        char c;
        while (::read(down[0], &c, 1) == 1 && c == 'l') {
            const char taken = sx::LockSharedFile(u"BKkasi0", 1, 1) == 1 ? 'y' : 'n';
            (void)!::write(up[1], &taken, 1);
        }
        ::_exit(0);
    }
    char started = 'n';
    ASSERT_EQ(::read(up[0], &started, 1), 1);
    ASSERT_EQ(started, 'y');

    const std::string secondPc = (tree.DriveC().parent_path() / "C2").string();
    ASSERT_TRUE(StartDesk(1, secondPc, 3, nullptr, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(u"端末番号1の起動中のメニューに、このPCで起動していないものがあります。\n起動中のメニュー：49,", 0),
              0u)
        << plat::ToUtf8(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(u"ランチャーの端末設定"), UnicodeString::npos);
    EXPECT_NE(boxes[0].text.find(u"起動端末管理"), UnicodeString::npos);

    (void)!::write(down[1], "l", 1);
    char taken = 'n';
    ASSERT_EQ(::read(up[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    ASSERT_TRUE(StartDesk(1, secondPc, 3, nullptr, true));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind(u"端末番号1は、別のPCでも使われています。", 0), 0u) << plat::ToUtf8(boxes[1].text);
    EXPECT_NE(boxes[1].text.find(u"使用中の排他：BKkasi0"), UnicodeString::npos);
    EXPECT_NE(boxes[1].text.find(u"ランチャーの端末設定"), UnicodeString::npos);
    (void)!::write(down[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // Its own menu, or an ended program's of its own, is no other PC.
    ASSERT_TRUE(StartDesk(1, firstPc, 3, nullptr, true));
    EXPECT_EQ(boxes.size(), 2u) << "no box more";
}

// A desk killed (kill -9) in the middle of its loans leaves counts that
// disagree with the book-loan records, too high or too low; the next desk's
// recount, which reads every record anyway, makes each agree again.
TEST_F(CounterTwoDesksTest, CountsLeftByAKilledDeskAgreeWithTheRecordsAfterTheRecount)
{
    LendingTreeSize size;
    size.titles = kKilledDeskBooks;
    size.users = 10;
    ASSERT_EQ(MakeLendingTree(size), 0);
    sx::SchoolEnv().schoolNumber3 = u"123";
    const std::string driveC = (tree.DriveC().parent_path() / "C1").string();
    const auto stored = [this](int p) {
        const std::string zan = tree.Read(UserRemainingCountPath(1, TreePupilNumber(p)));
        return zan.size() == 8 ? plat::GetI16(zan, 0) : 0;
    };
    const auto books = [](int p) {
        return CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(TreePupilNumber(p))));
    };
    int disagreed = 0;
    for (int k = 0; k < kKills; ++k) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            DeskToBeKilled(driveC, k * 13);
        ::usleep(static_cast<useconds_t>(15000 + (k * 7919) % 25000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the desk ended before the kill";

        SetTodayDates(3);
        PrepareDeskLending();
        for (int p = 0; p < 4; ++p)
            disagreed += stored(p) != books(p) ? 1 : 0;
        ASSERT_EQ(CountLendingAndReservations(), 0);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(stored(p), books(p)) << "kill " << k << ", pupil " << p;
    }
    std::printf("%d kills: %d of %d counts disagreed with the records before the recount\n", kKills, disagreed,
                4 * kKills);
}

} // namespace
} // namespace sx::desk

namespace sx::desk {
namespace {

// kill -9 at random moments of a locking desk's loans and returns: each
// lock is held around one file operation (the count lock around the count
// and the record), so what a kill leaves rarely refuses another terminal's
// loan of another book of the same thousand; the killed terminal's restart
// at once frees what it left, and after it lends on, every count and the
// counter agree with the records.
TEST_F(CounterTwoDesksTest, AKilledDeskRarelyLeavesALockAndItsRestartAtOnceFreesAndMendsIt)
{
    LendingTreeSize size;
    size.titles = kKilledDeskBooks + kKills;
    size.users = 20;
    size.lockMode = 3;
    ASSERT_EQ(MakeLendingTree(size), 0);
    const std::string driveC = (tree.DriveC().parent_path() / "C1").string();
    const lending::testing::OwnRuntimeFolder runtime(tree.DriveC().parent_path() / "run");
    std::vector<UnicodeString> users;
    for (int p = 0; p < 4; ++p)
        users.push_back(TreePupilNumber(p));
    const lending::testing::KillFigures f = lending::testing::KillAtRandomMoments(
        kKills, 1, [&](int k) { LockingDeskToBeKilled(driveC, k * 13); },
        [&](int k) {
            // Terminal 2 lends another book of that thousand at once (no wait) to staff.
            SetTodayDates(3);
            PrepareDeskLending();
            SetLocking(3, 0);
            TerminalEnv().terminalNumber = 2;
            return BookLendingRecordWritten(RecordLoan(kKilledDeskBooks + 1 + k, 2, TreeStaffNumber(0), 0, 0).written);
        },
        [&](int k) { return RestartedDeskLendsOn(driveC, k); },
        [&](int) {
            SetTodayDates(3);
            PrepareDeskLending();
            return lending::testing::CountsAgainstRecords(users);
        });
    lending::testing::PrintKillFigures("a locking desk", f);
    lending::testing::ExpectOnlyTheRecordsOwnLockRefuses(f);
    EXPECT_EQ(f.countsRight, f.kills);
}

// A counter lock another terminal left: a loan waits for it alone, with no
// other lock held, so a second PC's loan of another book of the same
// thousand meanwhile is recorded; the first loan stands with its counter
// failure named.
TEST_F(CounterTwoDesksTest, AStaleCounterLockCostsOnlyTheCounter)
{
    LendingTreeSize size;
    size.titles = 10;
    size.users = 10;
    size.lockMode = 3;
    ASSERT_EQ(MakeLendingTree(size), 0);
    SetTodayDates(3);
    PrepareDeskLending();
    HoldLock(LendingCountersLockName(), 7);
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Terminal 1 lends book 1, waiting for the counter lock (two seconds).
        plat::SetPauseHook([](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); });
        Ui() = {};
        SetLocking(3, 2);
        TerminalEnv().terminalNumber = 1;
        const LoanCommitResult r = RecordLoan(1, 1, TreePupilNumber(0), 0, 0);
        const bool holderNamed = r.refusedLocks.size() == 1 && r.refusedLocks[0].name == LendingCountersLockName() &&
                                 r.refusedLocks[0].holder == 7;
        ::_exit(r.written == kLoanRecordWritten && r.counterResult == -999 && holderNamed ? 0 : 1);
    }
    // Terminal 2, meanwhile, lends book 2 of the same record file (no wait).
    ::usleep(300000);
    SetLocking(3, 0);
    TerminalEnv().terminalNumber = 2;
    const LoanCommitResult r = RecordLoan(2, 1, TreePupilNumber(1), 0, 0);
    EXPECT_EQ(r.written, kLoanRecordWritten);
    EXPECT_FALSE(r.refused.Refused());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "terminal 1's loan with its counter named";
    LoanValues loan;
    EXPECT_EQ(ReadBookLendingRecord(1, loan), kLent);
    EXPECT_EQ(ReadBookLendingRecord(2, loan), kLent);
    // The follow-up that names the counter as not written names its holder:
    // a lock as young as a live take's is in use, an older one left behind.
    EXPECT_EQ(LockHolderNote(RefusedLockOf(LendingCountersLockName())),
              u"\n（端末7が排他「" + LendingCountersLockName() + u"」を使用中です。しばらくしてから、もう一度やり直して下さい。）");
    tree.Age(sx::LockFilePath(LendingCountersLockName()), std::chrono::minutes(2));
    EXPECT_EQ(LockHolderNote(RefusedLockOf(LendingCountersLockName())),
              u"\n（端末7の排他「" + LendingCountersLockName() + u"」が残っています。その端末のメニューを起動しなおして下さい。）");
}

} // namespace
} // namespace sx::desk
