// A desk lends while the statistics are rebuilt: a forked lender appends
// loans to the text history from before the rebuild reads it until after the
// rebuild has finished. The loans it appended after the reading are counted
// by the swap's check exactly, the swap is refused while they are missing,
// and a rebuild after the lender has stopped puts every loan in the live
// statistics. Three rounds of a few thousand loans.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "StatisticsFixture.h"
#include "lending/DeskLending.h"
#include "lending/LendingHistories.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsSwap.h"

namespace {

using namespace sx::statistics;

constexpr int kRounds = 3;
constexpr int kLinesBefore = 5000; // so the rebuild takes long enough to be lent into
constexpr const char16_t* kHistoryA = u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4";
constexpr const char16_t* kHistoryB = u"\\SHELVXGYO\\KASIKIROKU_B\\2026\\kasikirokuB.4";
// Staff loans on today's day index count in the staff day statistics without a class.
constexpr const char16_t* kStaffDay = u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.";

// Lends until a byte arrives on `stop`, through the desk's history writer.
[[noreturn]] void Lender(int stop)
{
    sx::lending::DeskLending().files.historyA = kHistoryA;
    sx::lending::DeskLending().files.historyB = kHistoryB;
    char byte = 0;
    for (int i = 0; ::read(stop, &byte, 1) != 1; ++i) {
        if (sx::lending::AppendLendingLogs(1, plat::IntToStrZ(1 + i % 900, 6), u"2123000002",
                                           sx::statistics::StatsEnv().dayIndex, 9, 0, 0) != 0)
            ::_exit(1);
        ::usleep(20);
    }
    ::_exit(0);
}

long long LinesOf(const std::string& utf16)
{
    long long lines = 0;
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2)
        lines += utf16[i] == '\n' && utf16[i + 1] == '\0';
    return lines;
}

class SwapRaceTest : public fixture::StatisticsFixture {};

TEST_F(SwapRaceTest, LoansDuringTheRebuildAreCountedOrTheSwapIsRefused)
{
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_B\\2026");
    const UnicodeString line = sx::lending::LendingLogLine(
        {1, u"000001", u"2123000002", 20260410, StatsEnv().dayIndex, 0, 0, 9});
    std::string before;
    for (int i = 0; i < kLinesBefore; ++i)
        before += plat::Utf16ToUtf16Le(line);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        tree.Write(kHistoryA, before);
        plat::DeleteFile(kHistoryB);
        plat::ForceDirectories(u"\\SHELVXGYO\\KASITOUKEI41");
        plat::ForceDirectories(u"\\SHELVXGYO\\KASIKOZIN41");
        tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt", "live");

        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[1]);
            Lender(pipeFds[0]);
        }
        ::close(pipeFds[0]);
        // The lender is at work before the rebuild reads and goes on after it
        // (waited for as long as a busy machine may keep it from its next loan).
        const auto lentSince = [&](std::int64_t bytes) {
            const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < givenUp) {
                if (plat::FileSize(kHistoryA).value_or(0) > bytes)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        EXPECT_TRUE(lentSince(static_cast<std::int64_t>(before.size())));
        RebuildOutcome during;
        ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, during), 0);
        ASSERT_EQ(during.read.size(), 1u);
        EXPECT_TRUE(lentSince(during.read[0].bytes));
        ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
        ::close(pipeFds[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        // Every loan of the history is either in the rebuild or counted as come in since.
        const long long lent = LinesOf(tree.Read(kHistoryA));
        EXPECT_EQ(during.counted, during.events);
        SwapCheck check = CheckBeforeSwap();
        EXPECT_GT(check.newRecords, 0);
        EXPECT_EQ(during.events + check.newRecords, lent);
        EXPECT_EQ(RefreshAndSwap(check), kSwapHistoriesGrew);
        EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt"), "live");

        // With the lender stopped, a rebuild holds them all and the swap puts them in place.
        RebuildOutcome after;
        ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, after), 0);
        EXPECT_EQ(after.counted, lent);
        check = CheckBeforeSwap();
        EXPECT_FALSE(check.HistoriesGrew());
        EXPECT_EQ(RefreshAndSwap(check), kSwapDone);
        const std::string day = tree.Read(kStaffDay + plat::IntToStr(StatsEnv().dayIndex));
        ASSERT_EQ(day.size(), 464u);
        EXPECT_EQ(plat::GetI16(day, 0), lent);
        EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\which.txt"), "live");
        std::printf("round %d: %lld loans, %lld of them after the reading\n", round, lent, lent - during.events);
    }
}

} // namespace
