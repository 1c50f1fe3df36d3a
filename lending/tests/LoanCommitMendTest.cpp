// A loan whose count or counter could not be written stands recorded with
// those figures wrong: the box names them, and the program's own next commit
// or this PC's next lending start puts them right, whatever made the write fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "lending/LendingCounters.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/tests/LendingFixture.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace sx::lending {
namespace {

// Another program of this PC holding a file's own lock past the wait.
class HeldFileLock {
public:
    explicit HeldFileLock(const UnicodeString& path)
    {
        m_fd = ::open(plat::ResolvePath(path).c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldFileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class LoanCommitMendTest : public fixture::LendingFixture {
protected:
    LoanCommitMendTest()
    {
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        size.lockMode = 3;
        EXPECT_EQ(MakeLendingTree(size), 0);
        SetLocking(3, 0);
    }

    int I16(const UnicodeString& path, std::size_t at) const
    {
        const std::string b = tree.Read(path);
        return b.size() >= at + 2 ? plat::GetI16(b, at) : 0;
    }
    int PupilCount() const { return I16(UserRemainingCountPath(1, pupil), 0); }
    int PupilLoans() const { return CountLoansOf(static_cast<std::uint64_t>(plat::LeadingInt64(pupil))); }
    int CounterOnLoan() const { return I16(DeskLending().files.countersFile, 4); }

    // This PC's next lending start: the leftovers freed and what they guarded mended.
    void NextStart()
    {
        sx::testing::EndThisProcessNormally();
        MendStoppedCommits(ReleaseOwnLendingLeftovers());
    }

    const UnicodeString pupil = TreePupilNumber(0);
};

TEST_F(LoanCommitMendTest, ACountOrCounterNotWrittenIsRightAgainAfterTheNextStart)
{
    // The files of the pupil's count and of the counter made by a first loan.
    ASSERT_EQ(RecordLoan(1, 1, pupil, 0, 0).countResult, 0);
    ASSERT_EQ(PupilCount(), 1);
    ASSERT_EQ(CounterOnLoan(), 1);

    struct Case {
        const char* what;
        std::function<UnicodeString()> heldFile;
        bool countShort, counterShort;
    };
    const Case cases[] = {
        {"the pupil's count file in use", [&] { return UserRemainingCountPath(1, pupil); }, true, false},
        {"the counter file in use", [] { return DeskLending().files.countersFile; }, false, true},
    };
    int n = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoanCommitResult r;
        {
            const HeldFileLock held(c.heldFile());
            ASSERT_TRUE(held.Held());
            r = RecordLoan(n, 1, pupil, 0, 0);
        }
        ASSERT_TRUE(BookLendingRecordWritten(r.written));
        EXPECT_EQ(r.countResult != 0, c.countShort);
        EXPECT_EQ(r.counterResult != 0, c.counterShort);
        EXPECT_EQ(PupilCount() != PupilLoans(), c.countShort) << "the fault shows";
        EXPECT_EQ(CounterOnLoan() != PupilLoans(), c.counterShort);
        // The pupil's next loan first mends what this one left noted.
        ASSERT_EQ(RecordLoan(n + 1, 1, pupil, 0, 0).countResult, 0);
        EXPECT_EQ(PupilCount(), PupilLoans());
        EXPECT_EQ(CounterOnLoan(), PupilLoans());

        NextStart();
        EXPECT_EQ(PupilCount(), PupilLoans());
        EXPECT_EQ(CounterOnLoan(), PupilLoans());
        EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty());
        EXPECT_TRUE(StandingLocks().empty());
        n += 2;
    }
}

// The share lost at the end of a loan: no lock it took can be deleted. They
// stay this terminal's (its next take has them at once, no other PC's loan
// gets in), and the next start frees them and mends what they guarded.
TEST_F(LoanCommitMendTest, ALoanWhoseLocksCouldNotBeDeletedIsMendedByTheNextStart)
{
    ASSERT_EQ(RecordLoan(1, 1, pupil, 0, 0).countResult, 0);
    plat::SimulateDeleteFailure(ENOTCONN);
    const LoanCommitResult r = RecordLoan(2, 1, pupil, 0, 0);
    ASSERT_TRUE(BookLendingRecordWritten(r.written));
    EXPECT_FALSE(StandingLocks().empty());
    const std::vector<UnicodeString> kept = KeptLocks();
    EXPECT_NE(std::find(kept.begin(), kept.end(), UserRemainingCountLockName(1, pupil)), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), LendingCountersLockName()), kept.end());
    // Still this terminal's own: its next loan is not refused on them.
    EXPECT_TRUE(BookLendingRecordWritten(RecordLoan(3, 1, pupil, 0, 0).written));
    // The count raised for a loan whose record the lost share took with it.
    tree.Write(UserRemainingCountPath(1, pupil), [&] {
        std::string b(kUserRemainingBytes, '\0');
        plat::PutI16(b, 0, static_cast<std::int16_t>(PupilLoans() + 1));
        return b;
    }());
    sx::ReleaseKeptLocks();
    plat::SimulateDeleteFailure(0);

    NextStart();
    EXPECT_TRUE(StandingLocks().empty());
    EXPECT_TRUE(sx::SameNumberLocksInUse(1).empty());
    EXPECT_EQ(PupilCount(), PupilLoans());
    EXPECT_EQ(CounterOnLoan(), PupilLoans());
}

} // namespace
} // namespace sx::lending
