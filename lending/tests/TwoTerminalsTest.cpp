// Two terminals lend at once in lock mode 3: forked processes with terminal
// numbers 1 and 2 write the same book-loan records and count into the same
// counter files, a few hundred times each. No count may be lost and every
// record must be one terminal's whole loan.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/testing/RacePause.h"

namespace {

using namespace sx::lending;

constexpr int kRounds = 300;
constexpr int kItems = 40;
constexpr const char16_t* kCountedUser = u"1123190001";

struct TerminalUser {
    std::uint64_t number;
    int kind;
    int dueDate;
};
const TerminalUser kUsers[3] = {{}, {1123190001, 1, 20260424}, {2123000002, 2, 20260501}};

// Items in two record files.
int Item(int i)
{
    return 1 + (i % kItems) * 50;
}

// Retries what another terminal's hold refused (each try waits some twenty
// seconds for it); any other failure ends the run.
template <class Write>
bool Retrying(Write write, int refused)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        plat::testing::RacePause::Begin();
        const int result = write();
        if (result != refused)
            return result >= 0;
    }
    return false;
}

[[noreturn]] void Terminal(int terminal)
{
    sx::Ui() = {};
    sx::Locking().showWaitMark = false;
    sx::TerminalEnv().terminalNumber = terminal;
    plat::testing::RacePause::Use();
    const TerminalUser& user = kUsers[terminal];
    DeskLending().currentDueDate = user.dueDate;
    bool ok = true;
    for (int i = 0; i < kRounds && ok; ++i) {
        ok = Retrying([&] { return WriteBookLendingRecord(1, Item(i), user.kind, user.number, 0, 0); },
                      kLoanRecordLockRefused) &&
             Retrying([] { return UpdateLendingInfo(1); }, -999) &&
             Retrying([] { return UpdateUserRemainingCount(1, kCountedUser, 1); }, kCountLockRefused) &&
             Retrying([] { return UpdateUserYearCount(1, kCountedUser, 1); }, kCountLockRefused);
    }
    ::_exit(ok ? 0 : 1);
}

class TwoTerminalsTest : public fixture::LendingFixture {};

TEST_F(TwoTerminalsTest, NoCountLostAndNoRecordTorn)
{
    SetLocking(3, 30);
    std::vector<pid_t> children;
    for (int terminal = 1; terminal <= 2; ++terminal) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            Terminal(terminal);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const std::string info = tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026");
    ASSERT_EQ(info.size(), 808u);
    EXPECT_EQ(plat::GetI16(info, 0), 2 * kRounds);
    EXPECT_EQ(plat::GetI16(info, 4), 2 * kRounds);
    EXPECT_EQ(plat::GetI16(info, 8 + 9 * 2), 2 * kRounds);
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASIKOZIN41\\S19\\190001_zan"), 0), 2 * kRounds);
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASIKOZIN41\\2026\\S19\\190001_nendo"), 3 * 2), 2 * kRounds);

    for (int i = 0; i < kItems; ++i) {
        SCOPED_TRACE(Item(i));
        LoanValues v;
        ASSERT_EQ(ReadBookLendingRecord(Item(i), v), kLent);
        ASSERT_TRUE(v.userKind == 1 || v.userKind == 2);
        const TerminalUser& user = kUsers[v.userKind];
        EXPECT_EQ(v.borrower, user.number);
        EXPECT_EQ(v.dueDate, user.dueDate);
        EXPECT_EQ(v.loanDate, 20260410);
    }
    // Nothing else was written in the two files, and no lock was left behind.
    for (const char16_t* file : {u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1"}) {
        const std::string bytes = tree.Read(file);
        ASSERT_EQ(bytes.size(), 32000u);
        int lent = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 32)
            lent += bytes[at + 23];
        EXPECT_EQ(lent, kItems / 2);
    }
    std::vector<UnicodeString> locks;
    plat::ListDirectory(u"\\SHELVXGYO\\HAITA41", u"*_H.txt", locks);
    EXPECT_TRUE(locks.empty());
}

} // namespace
