// Two desks on one tree: forked processes with drive C roots of their own,
// terminals 1 and 2, lock mode 3, run the window's flow at once and lend to
// the same pupil, then return half of their books. No count may be lost and
// every history record must be one desk's whole event.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "common/LockFiles.h"
#include "common/MenuLogin.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "lending/BookLoanRecords.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

constexpr int kBooksEach = 40;

// Desk `terminal` lends books terminal, terminal + 2, ... to pupil 0, then returns every other one.
[[noreturn]] void Desk(int terminal, const std::string& driveC)
{
    ::setenv("SHELVIX_DRIVE_C", driveC.c_str(), 1);
    plat::ResetPathCache();
    plat::ForceDirectories(u"C:\\SX41LENV");
    plat::WriteWholeFile(u"C:\\SX41LENV\\wtanmatu.txt", "1," + std::to_string(terminal) + "\r\n");
    Ui() = {};
    // A refused check waits a moment for real, so the other desk gets on.
    plat::SetPauseHook([](int) { ::usleep(1000); });
    static char name[] = "sx41kcounter";
    static char menu[] = "49";
    static char* argv[] = {name, menu, nullptr};
    plat::SetCommandLine(2, argv);
    MenuLogin login;
    bool ok = CounterStartUp(login, {}).outcome == CounterStartOutcome::Run && Locking().mode == 3;
    Locking().wait = 30;

    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    for (int i = 0; ok && i < kBooksEach; ++i) {
        desk.view.lendingBookField = u"0123" + plat::IntToStrZ(terminal + 2 * i, 6);
        desk.LendingBookEnter();
        ok = desk.view.loans.size() == static_cast<std::size_t>(i + 1);
    }
    desk.currentPage = kPageReturn;
    for (int i = 0; ok && i < kBooksEach; i += 2) {
        desk.view.returnBookField = u"0123" + plat::IntToStrZ(terminal + 2 * i, 6);
        desk.ReturnBookEnter();
        ok = desk.view.returnInfo.empty();
    }
    ::_exit(ok ? 0 : 1);
}

class CounterTwoDesksTest : public sx::testing::ProgramFixture {
protected:
    CounterTwoDesksTest() { UseIdentity(CounterIdentity()); }
};

TEST_F(CounterTwoDesksTest, BothDesksLendToOnePupilAtOnceAndNoCountIsLost)
{
    LendingTreeSize size;
    size.titles = 2 * kBooksEach;
    size.users = 10;
    size.lockMode = 3;
    ASSERT_EQ(MakeLendingTree(size), 0);

    const auto started = std::chrono::steady_clock::now();
    pid_t pids[2] = {};
    for (int terminal = 1; terminal <= 2; ++terminal) {
        const std::string driveC = (tree.DriveC().parent_path() / ("C" + std::to_string(terminal))).string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            Desk(terminal, driveC);
        pids[terminal - 1] = pid;
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    // Read as a third desk would: the same tree, today's names.
    SetTodayDates(3);
    PrepareDeskLending();
    const UnicodeString pupil = TreePupilNumber(0);
    const std::string zan = tree.Read(UserRemainingCountPath(1, pupil));
    ASSERT_EQ(zan.size(), 8u);
    EXPECT_EQ(plat::GetI16(zan, 0), kBooksEach); // 2 x 40 lent, 2 x 20 returned
    const std::string counters = tree.Read(DeskLending().files.countersFile);
    ASSERT_EQ(counters.size(), 808u);
    EXPECT_EQ(plat::GetI16(counters, 0), 2 * kBooksEach);
    EXPECT_EQ(plat::GetI16(counters, 4), kBooksEach);

    const std::string history = tree.Read(DeskLending().files.historyB);
    ASSERT_EQ(history.size(), static_cast<std::size_t>(3 * kBooksEach * kLendingLogRecordBytes));
    int loans = 0, returns = 0;
    for (std::size_t at = 0; at < history.size(); at += kLendingLogRecordBytes) {
        const std::string_view r(history.data() + at, kLendingLogRecordBytes);
        const int n = plat::GetI32(r, 0);
        EXPECT_TRUE(n >= 1 && n <= 2 * kBooksEach) << n;
        EXPECT_EQ(plat::GetU64(r, 8), static_cast<std::uint64_t>(plat::LeadingInt64(pupil)));
        const int event = plat::GetI16(r, 16);
        (event == 1 ? loans : returns) += 1;
    }
    EXPECT_EQ(loans, 2 * kBooksEach);
    EXPECT_EQ(returns, kBooksEach);

    const std::string kbook = tree.Read(DeskLending().files.bookLoanPrefix + u"0");
    ASSERT_EQ(kbook.size(), 32000u);
    for (int n = 1; n <= 2 * kBooksEach; ++n) {
        const BookLoanRecord r =
            DecodeBookLoanRecord(std::string_view(kbook).substr(static_cast<std::size_t>(n - 1) * 32, 32));
        // Desk t returned its books t, t + 4, t + 8, ...: those are (n - 1) mod 4 < 2.
        const bool returned = (n - 1) % 4 < 2;
        EXPECT_EQ(r.lentFlag, returned ? 0 : 1) << n;
        EXPECT_EQ(r.userNumber, returned ? 0u : static_cast<std::uint64_t>(plat::LeadingInt64(pupil))) << n;
    }
}

} // namespace
} // namespace sx::desk
