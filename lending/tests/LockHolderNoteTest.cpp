// What the refusal of a lending lock says of its holder when the lock holds
// this terminal's own number: a program of this PC (live or ended) is named
// as this PC's, never as another PC's; only a young lock that no program of
// this PC took is another PC at work; an old one no record names may be
// this PC's own leftover as well.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/PcProcesses.h"
#include "lending/LendingCounters.h"
#include "lending/LoanCommit.h"
#include "lending/tools/LendingTree.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::lending;

class LockHolderNoteTest : public sx::lending::fixture::LendingFixture {};

TEST_F(LockHolderNoteTest, AHolderOfTheOwnNumberIsNamedAsWhatItIs)
{
    SetLocking(3, 2);
    sx::TerminalEnv().terminalNumber = 1;
    const UnicodeString lock = u"BKkasi0";
    struct Case {
        const char* what;
        std::function<std::unique_ptr<pc_test::LiveProgram>()> arrange;
        const char16_t* says;
        const char16_t* never;
    };
    const pc_test::ProgramPlan desk{u"sx41kcounter", u"簡単カウンター", 1, {lock}};
    const Case cases[] = {
        {"a live program of this PC", [&] { return std::make_unique<pc_test::LiveProgram>(desk); },
         u"このPCの別のプログラムが端末番号1で", u"別のPCも"},
        {"young, taken by no program of this PC",
         [&] {
             tree.Write(sx::LockFilePath(lock), "1\r\n");
             return nullptr;
         },
         u"端末番号1を別のPCも使っていて、そのPCが", nullptr},
        {"old, named by no record of this PC",
         [&] {
             tree.Write(sx::LockFilePath(lock), "1\r\n");
             tree.Age(sx::LockFilePath(lock), std::chrono::minutes(2));
             return nullptr;
         },
         u"このPCか、同じ番号の別のPCで異常終了したプログラムのものです。", u"別のPCも使って"},
        // Last: its record stays until a start of this PC settles it. The
        // record of the first case's program, which took and released the
        // lock, stands beside it and says nothing of this one's take.
        {"a program of this PC killed while it held it",
         [&] {
             EXPECT_TRUE(pc_test::KillProgramHolding(desk));
             return nullptr;
         },
         u"このPCで終了したプログラムの", u"別のPCも"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<pc_test::LiveProgram> live = c.arrange();
        if (live) {
            ASSERT_TRUE(live->Started());
        }
        const UnicodeString note = LockHolderNote(RefusedLockOf(lock));
        EXPECT_NE(note.find(c.says), UnicodeString::npos) << plat::ToUtf8(note);
        EXPECT_NE(note.find(u"排他「BKkasi0」"), UnicodeString::npos) << plat::ToUtf8(note);
        if (c.never) {
            EXPECT_EQ(note.find(c.never), UnicodeString::npos) << plat::ToUtf8(note);
        }
        if (live)
            live->End();
        plat::DeleteFile(sx::LockFilePath(lock));
    }
}

class LostShareCommitTest : public sx::lending::fixture::LendingFixture {
protected:
    LostShareCommitTest()
    {
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        size.lockMode = 3;
        EXPECT_EQ(MakeLendingTree(size), 0);
        SetLocking(3, 5);
    }
    const UnicodeString pupil = TreePupilNumber(0);
};

// A share that does not answer a lending lock's take is no lock held: the
// commit ends at once (no pause of any lock wait, no further take, nothing
// written), and its box says that the shared folder cannot be reached and
// that the loan or return was not recorded.
TEST_F(LostShareCommitTest, ALoanOrReturnWhoseLockTheShareDoesNotAnswerEndsAtOnceNotRecorded)
{
    ASSERT_TRUE(BookLendingRecordWritten(RecordLoan(1, 1, pupil, 0, 0).written));
    LoanValues lent;
    ASSERT_GE(ReadBookLendingRecord(1, lent), 0);
    ASSERT_GT(lent.lentFlag, 0);
    const std::string countBefore = tree.Read(UserRemainingCountPath(1, pupil));
    struct Case {
        const char* what;
        int failingTake; // the take whose create the share does not answer, in the commit's order
        bool loan;
        const char16_t* box;
    };
    const UnicodeString reason = u"ネットワークの接続が切れています。（エラー 107）";
    const Case cases[] = {
        {"a loan, at the pupil's count lock", 1, true, u"貸出"},
        {"a loan, at the counter lock", 2, true, u"貸出"},
        {"a return, at the pupil's count lock", 1, false, u"返却"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::InjectWriteFault(c.failingTake, ENOTCONN);
        plat::SimulateReadFailure(ENOTCONN);
        const int pausesBefore = tree.pauses;
        RefusedLock refused;
        int written = 0;
        if (c.loan) {
            const LoanCommitResult r = RecordLoan(2, 1, pupil, 0, 0);
            written = r.written;
            refused = r.refused;
        } else {
            const OfferedLoan offered{lent, {}};
            const ReturnCommitResult r = RecordReturn(1, nullptr, &offered);
            written = r.written;
            refused = r.refused;
        }
        plat::ClearFaults();
        EXPECT_EQ(tree.pauses, pausesBefore) << "no wait";
        EXPECT_EQ(written, kLoanRecordLockFileError);
        EXPECT_EQ(refused.fileError, ENOTCONN);
        boxes.clear();
        ShowLockRefusal(refused);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  u"共有フォルダーに接続できません！\n" + UnicodeString(c.box) + u"は記録されていません。\n" + reason);
        LoanValues now;
        ASSERT_GE(ReadBookLendingRecord(2, now), 0);
        EXPECT_EQ(now.lentFlag, 0) << "book 2 not lent";
        ASSERT_GE(ReadBookLendingRecord(1, now), 0);
        EXPECT_GT(now.lentFlag, 0) << "book 1 still lent";
        EXPECT_EQ(tree.Read(UserRemainingCountPath(1, pupil)), countBefore);
        sx::ReleaseKeptLocks(); // the share answers: what the take may have made is gone
        EXPECT_TRUE(sx::StandingLocks().empty());
        EXPECT_TRUE(sx::KeptLocks().empty());
    }
}

} // namespace
