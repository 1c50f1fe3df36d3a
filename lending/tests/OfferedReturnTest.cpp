// A return offered for the loan a book's record showed is written only for
// that loan: the record is judged again under its lock, and the book's
// events in history B since the offer tell a return and a new loan to the
// same pupil on the same day (a renewal) from the loan offered, which the
// record alone reads as one.
#include <gtest/gtest.h>

#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "lending/LoanCommit.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"

namespace {

using namespace sx::lending;

constexpr const char16_t* kB = u"\\SHELVXGYO\\KASIKIROKU_B\\2026\\kasikirokuB.4";
constexpr const char16_t* kPupil = u"1123260001";
constexpr const char16_t* kOtherPupil = u"1123250001";

UnicodeString Six(int n)
{
    return plat::IntToStrZ(n, 6);
}

class OfferedReturnTest : public fixture::LendingFixture {
protected:
    // A loan or return as a desk records it: the record, then the history.
    void Lend(int n, const char16_t* pupil) const
    {
        const LoanCommitResult r = RecordLoan(n, 1, pupil, 0, 0);
        ASSERT_TRUE(BookLendingRecordWritten(r.written));
        for (const LoanCommitResult::Closed& closed : r.closed)
            ASSERT_EQ(AppendLendingLogs(0, Six(n), closed.loan.borrowerText, 9, 9, 1, 1), 0);
        ASSERT_EQ(AppendLendingLogs(1, Six(n), pupil, 9, 9, 1, 1), 0);
    }
    void Return(int n) const
    {
        const ReturnCommitResult r = RecordReturn(n);
        ASSERT_EQ(r.written, kLoanRecordWritten);
        ASSERT_EQ(AppendLendingLogs(0, Six(n), r.closed.borrowerText, 9, 9, 1, 1), 0);
    }
    // The return of n offered now, as the desk offers it: the mark first.
    static OfferedLoan Offer(int n)
    {
        OfferedLoan offered;
        offered.since = MarkLendingHistory();
        EXPECT_EQ(ReadBookLendingRecord(n, offered.loan), kLent);
        return offered;
    }
    static LoanValues Now(int n)
    {
        LoanValues now;
        ReadBookLendingRecord(n, now);
        return now;
    }
};

TEST_F(OfferedReturnTest, TheOfferedLoanIsReturnedWhateverOtherBooksDidMeanwhile)
{
    Lend(5, kPupil);
    const OfferedLoan offered = Offer(5);
    Lend(6, kPupil);
    Return(6);
    Lend(7, kOtherPupil);
    EXPECT_TRUE(StillOfferedLoan(5, Now(5), offered));
    const ReturnCommitResult r = RecordReturn(5, nullptr, &offered);
    EXPECT_EQ(r.written, kLoanRecordWritten);
    EXPECT_EQ(r.closed.borrowerText, kPupil);
    EXPECT_EQ(Now(5).lentFlag, 0);
}

// A renewal since the offer: returned and lent again, or lent again over
// the loan in one write; the record reads as the loan offered in both.
TEST_F(OfferedReturnTest, ARenewalOfTheSameDayIsAnotherLoanAndStaysLent)
{
    for (const bool oneWrite : {false, true}) {
        SCOPED_TRACE(oneWrite);
        const int n = oneWrite ? 8 : 5;
        Lend(n, kPupil);
        const OfferedLoan offered = Offer(n);
        if (!oneWrite)
            Return(n);
        Lend(n, kPupil);
        ASSERT_TRUE(SameLoan(Now(n), offered.loan)) << "the record alone cannot tell";
        EXPECT_FALSE(StillOfferedLoan(n, Now(n), offered));
        const ReturnCommitResult r = RecordReturn(n, nullptr, &offered);
        EXPECT_EQ(r.written, kReturnOfAnotherLoan);
        const LoanValues now = Now(n);
        EXPECT_EQ(now.lentFlag, 1);
        EXPECT_EQ(now.borrowerText, kPupil);
    }
}

TEST_F(OfferedReturnTest, ARecordThatCannotBeReadUnderTheLockIsNotTakenForOneReturned)
{
    Lend(5, kPupil);
    const OfferedLoan offered = Offer(5);
    const std::string whole = tree.Read(DeskLending().files.bookLoanPrefix + u"0");
    tree.Write(DeskLending().files.bookLoanPrefix + u"0", whole.substr(0, 100));
    const ReturnCommitResult r = RecordReturn(5, nullptr, &offered);
    EXPECT_EQ(r.written, kLoanRecordUnread);
    EXPECT_EQ(tree.Read(DeskLending().files.bookLoanPrefix + u"0").size(), 100u) << "nothing written";
}

TEST_F(OfferedReturnTest, TheHistoryTellsTheBooksEventsSinceTheMark)
{
    // No history yet: it ends at 0, and nothing lies after that.
    const LendingHistoryMark empty = MarkLendingHistory();
    EXPECT_EQ(empty.end, 0);
    EXPECT_EQ(BookEventSince(empty, 5), 0);

    ASSERT_EQ(AppendLendingLogs(1, u"000005", kPupil, 9, 9, 1, 1), 0);
    EXPECT_EQ(BookEventSince(empty, 5), 1);
    const LendingHistoryMark afterLoan = MarkLendingHistory();
    EXPECT_EQ(afterLoan.end, kLendingLogRecordBytes);
    ASSERT_EQ(AppendLendingLogs(1, u"000006", kPupil, 9, 9, 1, 1), 0);
    EXPECT_EQ(BookEventSince(afterLoan, 5), 0) << "another book's";
    EXPECT_EQ(BookEventSince(afterLoan, 6), 1);
    ASSERT_EQ(AppendLendingLogs(0, u"000005", kPupil, 9, 9, 1, 1), 0);
    EXPECT_EQ(BookEventSince(afterLoan, 5), 1) << "a return";

    // A record torn at the mark is completed by the next append, which follows it.
    std::string bytes = tree.Read(kB);
    tree.Write(kB, bytes + std::string(10, '\x07'));
    const LendingHistoryMark torn = MarkLendingHistory();
    ASSERT_EQ(AppendLendingLogs(1, u"000007", kPupil, 9, 9, 1, 1), 0);
    EXPECT_EQ(BookEventSince(torn, 7), 1);
    EXPECT_EQ(BookEventSince(torn, 5), 0);

    // It cannot be told: no mark, or a history shorter than marked.
    EXPECT_EQ(BookEventSince(LendingHistoryMark{}, 5), -1);
    tree.Write(kB, bytes.substr(0, kLendingLogRecordBytes));
    EXPECT_EQ(BookEventSince(afterLoan, 5), 0);
    EXPECT_EQ(BookEventSince(torn, 5), -1);
}

} // namespace
