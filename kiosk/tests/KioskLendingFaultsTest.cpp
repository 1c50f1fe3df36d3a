// The kiosk's loan when its writes fail: a loan over a book still lent to a
// borrower of another count lock (closed first) with each write failing in
// turn, a count lock or counter lock that another terminal left, and a
// pupil's count that cannot be made. Whatever the kiosk could not write is
// named to the staff; nothing it wrote is left unsaid.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "kiosk/KioskScan.h"
#include "kiosk/KioskSelfLending.h"
#include "kiosk/tests/SelfLendingFixture.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/tests/StaffReports.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

using namespace testing;

const UnicodeString kStaff = u"2012000007";
const UnicodeString kStaffRemaining = kGyo + u"KASIKOZIN41\\T\\000007_zan";

std::string Counted(int value, std::size_t bytes = 8)
{
    std::string b(bytes, '\0');
    plat::PutI16(b, 0, static_cast<std::int16_t>(value));
    return b;
}

// A file's own lock held by another process of this PC until this goes.
class FileLockHeldElsewhere {
public:
    explicit FileLockHeldElsewhere(UnicodeStringView systemPath)
    {
        const std::string path = plat::ResolvePath(systemPath).string();
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(up[1], &held, 1);
            char none;
            (void)!::read(down[0], &none, 1); // until the test lets it go
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_release = down[1];
        char held = 'n';
        m_held = m_pid > 0 && ::read(up[0], &held, 1) == 1 && held == 'y';
        ::close(up[0]);
    }
    ~FileLockHeldElsewhere()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    FileLockHeldElsewhere(const FileLockHeldElsewhere&) = delete;
    FileLockHeldElsewhere& operator=(const FileLockHeldElsewhere&) = delete;
    bool Held() const { return m_held; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

class KioskLendingFaultsTest : public testing::SelfLendingFixture {
protected:
    // The staff member's loan of the book, as the desk writes it, and their count.
    void LendToStaff() const
    {
        ASSERT_EQ(lending::WriteBookLendingRecord(1, kBook, 2, 2012000007, 0, 0), 0);
        tree.Write(kStaffRemaining, Counted(1));
        tree.Write(kCounters, [] {
            std::string b(808, '\0');
            plat::PutI16(b, 4, 1);
            return b;
        }());
    }

    // Return events of the book by `user` in history A and in history B.
    std::pair<int, int> ReturnsOf(UnicodeStringView user) const
    {
        const UnicodeString lines = plat::Utf16LeToUtf16(tree.Read(kHistoryA));
        const UnicodeString line = u"0,001234,20260612,73," + UnicodeString(user) + u",";
        int a = 0;
        for (std::size_t at = lines.find(line); at != UnicodeString::npos; at = lines.find(line, at + 1))
            a += at == 0 || lines[at - 1] == u'\n';
        const std::string b = tree.Read(kHistoryB);
        const auto number = static_cast<std::uint64_t>(plat::LeadingInt64(user));
        int bCount = 0;
        for (std::size_t at = 0; at + 32 <= b.size(); at += 32)
            bCount += plat::GetI32(b, at) == kBook && plat::GetU64(b, at + 8) == number && plat::GetI16(b, at + 16) == 0;
        return {a, bCount};
    }

    // A box of `what` ("貸出", "返却") names this item.
    bool Named(UnicodeStringView what, UnicodeStringView item) const
    {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const auto& box) { return lending::testing::NamesNotWritten(box.text, item, what); });
    }

    int I16(UnicodeStringView path, std::size_t at) const
    {
        const std::string b = tree.Read(path);
        return b.size() >= at + 2 ? plat::GetI16(b, at) : 0;
    }
};

// The kiosk reads a loan of another count lock under the book lock, closes
// it on its own and tries the pupil's loan again; each write of that fails
// in turn. Whenever the staff member's record was cleared, their return is
// in both histories or named, and their count and the counter moved as named.
TEST_F(KioskLendingFaultsTest, AReturnClosedBeforeAFailedLoanIsRecordedOrNamed)
{
    SetLocking(3, 0);
    bool reachedTheEnd = false;
    for (int step = 1; step <= 40 && !reachedTheEnd; ++step) {
        SCOPED_TRACE("write step " + std::to_string(step));
        for (const UnicodeString& path : {kHistoryA, kHistoryB, kRemaining})
            plat::DeleteFile(path);
        LendToStaff();
        boxes.clear();
        plat::InjectWriteFault(step);
        const int result = CommitKioskLending(pupil, scan);
        // The fault outlived the scan: it had fewer writes.
        reachedTheEnd = plat::AppendToFile(u"\\probe.txt", "x") == EIO;
        plat::InjectWriteFault(0);

        lending::LoanValues loan;
        const int state = lending::ReadBookLendingRecord(kBook, loan);
        const bool lent = state == lending::kLent && loan.borrowerText == pupil.numberText;
        EXPECT_EQ(result == 0, lent);
        const bool closed = !(state == lending::kLent && loan.borrowerText == kStaff);
        const auto [a, b] = ReturnsOf(kStaff);
        if (closed) {
            EXPECT_TRUE((a == 1 && b == 1) || Named(u"返却", u"返却履歴")) << a << "/" << b;
            EXPECT_EQ(1 - I16(kStaffRemaining, 0), Named(u"返却", u"利用者貸出数") ? 0 : 1);
        } else {
            EXPECT_EQ(a + b, 0);
            EXPECT_EQ(I16(kStaffRemaining, 0), 1);
        }
        const int loanMoved = lent && !Named(u"貸出", u"貸出数") ? 1 : 0;
        const int returnMoved = closed && !Named(u"返却", u"貸出数") ? 1 : 0;
        EXPECT_EQ(I16(kCounters, 4) - 1, loanMoved - returnMoved);
    }
    EXPECT_TRUE(reachedTheEnd) << "a loan of more write steps than tried";
}

// A count or counter lock another terminal left: the loan stands, and the
// staff are told which count was not written and which terminal's lock
// stands, as the record's lock names its holder.
TEST_F(KioskLendingFaultsTest, ARefusedCountOrCounterLockNamesItsHolder)
{
    struct Case {
        UnicodeString lock;
        const char16_t* part;
    };
    const Case cases[] = {{u"userkasizanS19", u"利用者貸出数(-999)"}, {u"kasiinfo2026", u"貸出数(-999)"}};
    SetLocking(3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.lock));
        HoldLock(c.lock, 2);
        boxes.clear();
        ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
        lending::LoanValues loan;
        EXPECT_EQ(lending::ReadBookLendingRecord(kBook, loan), lending::kLent);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"貸出の記録に失敗したものがあります：" + UnicodeString(c.part) + u"\n（端末2が排他「" +
                                     c.lock + u"」を使用中です。しばらくしてから、もう一度やり直して下さい。）");
        EXPECT_NE(Log().find(u"803,排他制御タイムオーバー," + c.lock + u"/0"), UnicodeString::npos) << U8(Log());
        plat::DeleteFile(LockFilePath(c.lock));
        ASSERT_EQ(lending::WriteBookLendingRecord(0, kBook, 1, 0, 0, 0), 0);
    }
}

// A file the kiosk writes whose own lock another program of this PC holds
// past the wait: a loan or return whose record could not be written says
// so and why; one whose record stands names what was not written, and why.
// A lock file of another terminal is named with its holder instead
// (ARefusedCountOrCounterLockNamesItsHolder).
TEST_F(KioskLendingFaultsTest, AFileHeldByAnotherProgramIsNamedWithTheReason)
{
    const UnicodeString kReason = u"\n（別のプログラムがファイルを使用中です。しばらくしてから、もう一度やり直して下さい。）";
    const UnicodeString kNotWritten = u"排他抑制により、ファイルを作成できませんでした！\n";
    struct Case {
        const char* what;
        UnicodeString file;
        bool returning;   // a return of the pupil's loan, else a loan
        bool recorded;    // the loan record written
        UnicodeString box; // what the staff are told
    };
    const Case cases[] = {
        {"the loan record, on a loan", kLoanFile, false, false, kNotWritten + u"貸出は記録されていません。" + kReason},
        {"the loan record, on a return", kLoanFile, true, false, kNotWritten + u"返却は記録されていません。" + kReason},
        {"the pupil's count, on a loan", kRemaining, false, true,
         u"貸出の記録に失敗したものがあります：利用者貸出数(-999)" + kReason},
        {"the pupil's count, on a return", kRemaining, true, true,
         u"返却の記録に失敗したものがあります：利用者貸出数(-999)" + kReason},
        {"the library's counter, on a loan", kCounters, false, true,
         u"貸出の記録に失敗したものがあります：貸出数(-999)" + kReason},
        {"the pupil's year count", kGyo + u"KASIKOZIN41\\2026\\S19\\190042_nendo", false, true,
         u"貸出の記録に失敗したものがあります：利用者個人貸出統計(-999)" + kReason},
        {"the day statistics (grade 3 entered 2024)", kGyo + u"KASITOUKEI41\\2026\\S24\\KASI_toukei.73", false, true,
         u"貸出の記録に失敗したものがあります：貸出統計(-3)" + kReason},
        {"the book's lending count", kGyo + u"KASITOUKEI41\\2026\\Tbook_1", false, true,
         u"貸出の記録に失敗したものがあります：資料貸出統計(-3)" + kReason},
    };
    for (const Case& c : cases) {
        for (int mode : {3, 0}) {
            SCOPED_TRACE(std::string(c.what) + ", lock mode " + std::to_string(mode));
            SetLocking(mode, 0);
            // Every file of a loan stands, the book not lent.
            ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
            if (!c.returning) {
                ASSERT_EQ(CommitKioskReturn(ReturnKind::Plain, kBook, pupil.number, scan), 0);
            }
            boxes.clear();
            const std::string counterBefore = tree.Read(kCounters);
            int result;
            {
                const FileLockHeldElsewhere holder(c.file);
                ASSERT_TRUE(holder.Held());
                result = c.returning ? CommitKioskReturn(ReturnKind::Plain, kBook, pupil.number, scan)
                                     : CommitKioskLending(pupil, scan);
            }
            lending::LoanValues loan;
            const int state = lending::ReadBookLendingRecord(kBook, loan);
            EXPECT_EQ(result == 0, c.recorded);
            EXPECT_EQ(state == lending::kLent, c.returning != c.recorded);
            if (!c.recorded) {
                EXPECT_EQ(tree.Read(kCounters), counterBefore) << "nothing of it written";
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(U8(boxes[0].text), U8(c.box));
            if (state == lending::kLent) {
                ASSERT_EQ(CommitKioskReturn(ReturnKind::Plain, kBook, pupil.number, scan), 0);
            }
        }
    }
}

// A pupil without a count file yet whose count cannot be made: the loan
// stands and the staff are told the count is missing.
TEST_F(KioskLendingFaultsTest, ACountThatCannotBeMadeIsNamed)
{
    ASSERT_EQ(plat::RemoveTree(kGyo + u"KASIKOZIN41"), 0);
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_FALSE(tree.Exists(kRemaining));
    EXPECT_TRUE(Named(u"貸出", u"利用者貸出数"));
    bool minusFour = false;
    for (const auto& box : boxes)
        minusFour = minusFour || box.text.find(u"利用者貸出数(-4)") != UnicodeString::npos;
    EXPECT_TRUE(minusFour) << (boxes.empty() ? std::string("no box") : U8(boxes.back().text));
}

// A loan whose record lock another terminal holds gives up its round after
// the pupil's count rose, and takes the count back; each write failing in
// turn, a take-back that was not written (the count left one too high) is
// named, and one that was leaves the count as it was.
TEST_F(KioskLendingFaultsTest, AFailedTakeBackOfTheCountIsNamed)
{
    SetLocking(3, 0);
    HoldLock(u"BKkasi1", 7);
    bool reachedTheEnd = false, leftHigh = false;
    for (int step = 1; step <= 40 && !reachedTheEnd; ++step) {
        SCOPED_TRACE("write step " + std::to_string(step));
        // The count as the records make it (no book lent): a count left high
        // before is mended by the commit's first step, which then writes nothing.
        tree.Write(kRemaining, Counted(0));
        boxes.clear();
        plat::InjectWriteFault(step);
        EXPECT_EQ(CommitKioskLending(pupil, scan), -1);
        // The fault outlived the scan: it had fewer writes.
        reachedTheEnd = plat::AppendToFile(u"\\probe.txt", "x") == EIO;
        plat::InjectWriteFault(0);
        const int count = I16(kRemaining, 0);
        EXPECT_LE(count, 1);
        if (count == 1) {
            leftHigh = true;
            EXPECT_TRUE(Named(u"貸出", u"利用者貸出数"));
        } else {
            EXPECT_EQ(count, 0);
            EXPECT_FALSE(Named(u"貸出", u"利用者貸出数"));
        }
    }
    EXPECT_TRUE(reachedTheEnd);
    EXPECT_TRUE(leftHigh) << "no step failed the take-back";
}

} // namespace
} // namespace sx::kiosk
