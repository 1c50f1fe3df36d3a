#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>

#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/UiHooks.h"
#include "kiosk/KioskScan.h"
#include "kiosk/KioskSelfLending.h"
#include "kiosk/MyPageFiles.h"
#include "kiosk/tests/SelfLendingFixture.h"
#include "lending/BookLoanRecords.h"
#include "lending/testing/LostCountSeam.h"
#include "lending/tests/KilledTerminal.h"
#include "lending/tests/StaffReports.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/testing/RacePause.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

using namespace testing;

constexpr int kDayIndex = 73; // 12 June

const UnicodeString kDayStats = kGyo + u"KASITOUKEI41\\2026\\S\\KASI_toukei.73";
const UnicodeString kBookCount = kGyo + u"KASITOUKEI41\\2026\\Tbook_1";
const UnicodeString kYearCount = kGyo + u"KASIKOZIN41\\2026\\S19\\190042_nendo";

std::string Zeros(std::size_t n)
{
    return std::string(n, '\0');
}
std::string With16(std::string bytes, std::size_t at, int value)
{
    plat::PutI16(bytes, at, static_cast<std::int16_t>(value));
    return bytes;
}

class KioskSelfLendingTest : public testing::SelfLendingFixture {
protected:
    void PutPupil(UnicodeStringView number, int grade, int classNumber) const
    {
        tree.WriteCp932(users::UserFilePath(1, number), u"0,1\r\n3,1\r\n4," + plat::IntToStr(grade) + u"\r\n5," +
                                                            plat::IntToStr(classNumber) +
                                                            u"\r\n6,1\r\n7,山田\r\n8,\r\n9,\r\n");
    }
    // The pupil and a classmate of another class, both registered.
    std::array<PupilValues, 2> TwoPupils() const
    {
        std::array<PupilValues, 2> pupils = {pupil, pupil};
        pupils[1].numberText = u"1012190043";
        pupils[1].number = 1012190043;
        pupils[1].classNumber = 5;
        PutPupil(pupils[0].numberText, 3, 2);
        PutPupil(pupils[1].numberText, 3, 5);
        return pupils;
    }
    std::string LoanRecord() const { return tree.Read(kLoanFile).substr(233 * 32, 32); }
    // A loan record as the desk's format lays it out.
    static std::string Loan(std::uint64_t user, int loan, int due, int last, int copyGroup, int copyNumber, int lent,
                            int mark, int byte25, int kind)
    {
        std::string b = Zeros(32);
        plat::PutU64(b, 0, user);
        plat::PutI32(b, 8, loan);
        plat::PutI32(b, 12, due);
        plat::PutI32(b, 16, last);
        plat::PutI16(b, 20, static_cast<std::int16_t>(copyGroup));
        b[22] = static_cast<char>(copyNumber);
        b[23] = static_cast<char>(lent);
        b[24] = static_cast<char>(mark);
        b[25] = static_cast<char>(byte25);
        b[26] = static_cast<char>(kind);
        return b;
    }
    void PutLoanRecord(const std::string& record) const
    {
        std::string file = tree.Exists(kLoanFile) ? tree.Read(kLoanFile) : Zeros(32000);
        file.replace(233 * 32, 32, record);
        tree.Write(kLoanFile, file);
    }
    static std::string HistoryRecord(int kind, std::uint64_t user, int grade, int classNumber, int group)
    {
        std::string b = Zeros(32);
        plat::PutI32(b, 0, kBook);
        plat::PutI32(b, 4, 20260612);
        plat::PutU64(b, 8, user);
        plat::PutI16(b, 16, static_cast<std::int16_t>(kind));
        plat::PutI16(b, 18, kDayIndex);
        plat::PutI16(b, 20, static_cast<std::int16_t>(grade));
        plat::PutI16(b, 22, static_cast<std::int16_t>(classNumber));
        plat::PutI16(b, 24, static_cast<std::int16_t>(group));
        return b;
    }
    UnicodeString HistoryLines() const { return plat::Utf16LeToUtf16(tree.Read(kHistoryA)); }
    // Two kiosks (terminals 1 and 2) as forked processes, each running
    // `rounds` to its end or first false; both must end well. Each kiosk's
    // boxes go into told[kiosk], and its lock waits pause as a race needs.
    template <class Rounds>
    static void RunTwoKiosks(lending::testing::SharedStaffTold& told, Rounds rounds)
    {
        ASSERT_TRUE(told.Ready());
        std::vector<pid_t> children;
        for (int kiosk = 0; kiosk < 2; ++kiosk) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                Ui() = {};
                lending::testing::TellInto(told[kiosk]);
                TerminalEnv().terminalNumber = kiosk + 1;
                plat::testing::RacePause::Use();
                ::_exit(rounds(kiosk) ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    // One loan of a race, its pauses short again; false when the kiosk
    // refused it (nothing recorded, and the kiosk said so).
    static bool RaceLoan(const PupilValues& who, ScanInHand& s, lending::testing::StaffTold& told)
    {
        plat::testing::RacePause::Begin();
        if (CommitKioskLending(who, s) == 0)
            return true;
        ++told.refused;
        return false;
    }

    // Two kiosks lend one book to two pupils at the same instant, book after
    // book, three times over each book (see the test below); the
    // disagreements of the files with the records and with what the kiosks
    // told. `dropInKiosk1`: the lost-count seam drops that raise of kiosk 1's.
    std::vector<std::string> OneBookAtOnceRace(int dropInKiosk1 = 0)
    {
        constexpr int kRounds = 300;
        constexpr int kBooks = 100;
        SetLocking(3, 30);
        const std::array<PupilValues, 2> pupils = TwoPupils();
        lending::testing::SharedStaffTold told(2);

        int ready[2][2];
        EXPECT_EQ(::pipe(ready[0]), 0);
        EXPECT_EQ(::pipe(ready[1]), 0);
        RunTwoKiosks(told, [&](int kiosk) {
            if (kiosk == 0)
                lending::testing::DropNthCountRaise(dropInKiosk1);
            for (int i = 0; i < kRounds; ++i) {
                char token = 'x';
                if (::write(ready[kiosk][1], &token, 1) != 1 || ::read(ready[1 - kiosk][0], &token, 1) != 1)
                    return false;
                const int n = 1 + i % kBooks;
                ScanInHand s{u"0012" + plat::IntToStrZ(n, 6), n, u"//かぶ//913,0,0,,", 9};
                RaceLoan(pupils[kiosk], s, told[kiosk]);
            }
            return true;
        });
        for (int fd : {ready[0][0], ready[0][1], ready[1][0], ready[1][1]})
            ::close(fd);
        const lending::testing::StaffTold sum = told.Sum();
        lending::testing::PrintStaffTold("two kiosks lending one book at once", sum);

        std::vector<std::string> faults;
        const auto check = [&](const ::testing::AssertionResult& r) {
            if (!r)
                faults.push_back(r.message());
        };
        const auto equal = [&](const char* what, long long got, long long wanted) {
            if (got != wanted)
                faults.push_back(std::string(what) + ": " + std::to_string(got) + " where " + std::to_string(wanted));
        };
        const int loans = 2 * kRounds - sum.refused;
        std::map<std::uint64_t, int> held;
        const std::string records = tree.Read(kGyo + u"KASIKIROKU41\\Kbook_0");
        equal("the loan records' size", static_cast<long long>(records.size()), 32000);
        for (int n = 1; n <= kBooks && records.size() == 32000u; ++n) {
            const std::string r = records.substr(static_cast<std::size_t>(n - 1) * 32, 32);
            equal(("book " + std::to_string(n) + " lent").c_str(), r[23], 1);
            ++held[plat::GetU64(r, 0)];
        }
        equal("pupils holding the books", static_cast<long long>(held.size()), 2);

        // History B, written whatever a count did: every loan but each book's
        // last closed exactly once, from the pupil who held it.
        const std::string history = tree.Read(kHistoryB);
        std::map<int, int> open;
        std::map<std::uint64_t, int> balance;
        int historyLoans = 0;
        for (std::size_t at = 0; at + 32 <= history.size(); at += 32) {
            const bool loan = plat::GetI16(history, at + 16) == 1;
            historyLoans += loan ? 1 : 0;
            open[plat::GetI32(history, at)] += loan ? 1 : -1;
            balance[plat::GetU64(history, at + 8)] += loan ? 1 : -1;
        }
        equal("history B's records", static_cast<long long>(history.size() / 32), 2LL * loans - kBooks);
        equal("history B's loans", historyLoans, loans);
        for (int n = 1; n <= kBooks; ++n)
            equal(("book " + std::to_string(n) + "'s loans open").c_str(), open[n], 1);
        for (const PupilValues& p : pupils)
            equal(("pupil " + plat::ToUtf8(p.numberText) + "'s loans less returns").c_str(), balance[p.number],
                  held[p.number]);

        // The counts and counters, apart from the records only by what was told.
        const std::string counters = tree.Read(kCounters);
        equal("the counters' size", static_cast<long long>(counters.size()), 808);
        if (counters.size() == 808u) {
            equal("loans of the year", plat::GetI16(counters, 0), loans - sum.loanCounters);
            equal("loans of the day", plat::GetI16(counters, 8 + 2 * kDayIndex), loans - sum.loanCounters);
            check(lending::testing::AsTheRecordsSave("books on loan now", plat::GetI16(counters, 4), kBooks,
                                                     sum.loanCounters, sum.returnCounters));
        }
        for (int k = 0; k < 2; ++k) {
            const UnicodeString path = kGyo + u"KASIKOZIN41\\S19\\" + pupils[k].numberText.substr(4) + u"_zan";
            const std::string zan = tree.Exists(path) ? tree.Read(path) : Zeros(8);
            check(lending::testing::AsTheRecordsSave(plat::ToUtf8(path).c_str(), plat::GetI16(zan, 0),
                                                     held[pupils[k].number], told[k].loanCounts, sum.returnCounts));
        }
        equal("pupil 1's loans of the month", plat::GetI16(tree.Read(kYearCount), 10),
              kRounds - told[0].refused - told[0].yearCounts);
        equal("the day statistics", plat::GetI16(tree.Read(kGyo + u"KASITOUKEI41\\2026\\S24\\KASI_toukei.73"), 0),
              loans);
        std::vector<UnicodeString> locks;
        plat::ListDirectory(kGyo + u"HAITA41", u"*_H.txt", locks);
        equal("lock files left", static_cast<long long>(locks.size()), 0);
        return faults;
    }
};

TEST_F(KioskSelfLendingTest, LoanWritesEveryFileInTheDesksFormats)
{
    plat::CreateDir(kGyo + u"KASITOUKEI41\\2026\\S");
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);

    const std::string loanFile = tree.Read(kLoanFile);
    ASSERT_EQ(loanFile.size(), 32000u) << "created whole";
    EXPECT_EQ(LoanRecord(), Loan(1012190042, 20260612, kDue, 20260612, 0, 0, 1, 0, 0, 1));
    EXPECT_EQ(U8(HistoryLines()), "1,001234,20260612,73,1012190042,3,2,9\r\n");
    EXPECT_EQ(tree.Read(kHistoryB), HistoryRecord(1, 1012190042, 3, 2, 9));
    // Group 9, grade 3 (row 2), class 2.
    EXPECT_EQ(tree.Read(kDayStats), With16(With16(Zeros(5546), 0, 1), 2 + 2 * (9 * 252 + 2 * 21 + 2), 1));
    std::string counts = Zeros(28000);
    plat::PutI16(counts, 233 * 28 + 5 * 2, 1);
    EXPECT_EQ(tree.Read(kBookCount), counts);
    EXPECT_EQ(tree.Read(kCounters), With16(With16(With16(Zeros(808), 0, 1), 4, 1), 8 + 2 * kDayIndex, 1));
    EXPECT_EQ(tree.Read(kYearCount), With16(Zeros(32), 10, 1)) << "June in slot 5";
    EXPECT_EQ(tree.Read(kRemaining), With16(Zeros(8), 0, 1));
    EXPECT_EQ(scan.classGroup, 10) << "set back for the next scan";
    EXPECT_EQ(KioskCountersShown().itemsOnLoan, 1);
    EXPECT_EQ(KioskCountersShown().loansToday, 1);
    EXPECT_TRUE(Log().empty()) << U8(Log());
}

TEST_F(KioskSelfLendingTest, ReservedBookIsLentAndItsMarkKept)
{
    PutLoanRecord(Loan(0, 0, 0, 20260101, 3, 2, 0, 1, 7, 0));
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_EQ(LoanRecord(), Loan(1012190042, 20260612, kDue, 20260612, 0, 0, 1, 1, 7, 1));
}

TEST_F(KioskSelfLendingTest, ReturnKeepsCopyMarkAndSpareBytesAndCountsDown)
{
    PutPupil(u"1012190042", 3, 2);
    PutLoanRecord(Loan(1012190042, 20260601, 20260615, 20260601, 3, 2, 1, 1, 7, 1));
    tree.Write(kCounters, With16(With16(Zeros(808), 0, 5), 4, 2));
    tree.Write(kRemaining, With16(Zeros(8), 0, 1));
    ASSERT_EQ(CommitKioskReturn(ReturnKind::Plain, kBook, 1012190042, scan), 0);

    EXPECT_EQ(LoanRecord(), Loan(0, 0, 0, 20260601, 3, 2, 0, 1, 7, 0));
    EXPECT_EQ(U8(HistoryLines()), "0,001234,20260612,73,1012190042,3,2,0\r\n");
    EXPECT_EQ(tree.Read(kHistoryB), HistoryRecord(0, 1012190042, 3, 2, 0));
    EXPECT_EQ(tree.Read(kRemaining), Zeros(8));
    EXPECT_EQ(tree.Read(kCounters), With16(With16(Zeros(808), 0, 5), 4, 1)) << "only the books on loan change";
    EXPECT_FALSE(tree.Exists(kYearCount));
    EXPECT_FALSE(tree.Exists(kBookCount));
    EXPECT_EQ(scan.classGroup, 10);
}

TEST_F(KioskSelfLendingTest, ReturnOfStaffLoanCountsTheStaffFolderAndNeverCreatesACount)
{
    PutLoanRecord(Loan(2012000007, 20260601, 20260615, 20260601, 0, 0, 1, 0, 0, 2));
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_EQ(U8(HistoryLines()), "0,001234,20260612,73,2012000007,0,0,0\r\n"
                                  "1,001234,20260612,73,1012190042,3,2,9\r\n")
        << "no pupil file: grade 0";
    EXPECT_FALSE(tree.Exists(kGyo + u"KASIKOZIN41\\T\\000007_zan")) << "a return creates no count";

    tree.Write(kGyo + u"KASIKOZIN41\\T\\000007_zan", With16(Zeros(8), 0, 0));
    PutLoanRecord(Loan(2012000007, 20260601, 20260615, 20260601, 0, 0, 1, 0, 0, 2));
    CommitKioskReturn(ReturnKind::Plain, kBook, 2012000007, scan);
    EXPECT_EQ(tree.Read(kGyo + u"KASIKOZIN41\\T\\000007_zan"), Zeros(8)) << "never below 0";
}

TEST_F(KioskSelfLendingTest, ReturnOfABookNotLentWritesHistoriesAndNoCounter)
{
    tree.Write(kCounters, With16(Zeros(808), 4, 2));
    ASSERT_EQ(CommitKioskReturn(ReturnKind::Plain, kBook, 0, scan), 0);
    EXPECT_EQ(LoanRecord(), Zeros(32));
    EXPECT_EQ(U8(HistoryLines()), "0,001234,20260612,73,0,0,0,0\r\n");
    EXPECT_EQ(tree.Read(kCounters), With16(Zeros(808), 4, 2));
}

// The page reads the book free; another kiosk lends it before the commit
// takes the lock. The commit finds that loan in the record and closes it.
TEST_F(KioskSelfLendingTest, LoanOverALoanFoundUnderTheLockReturnsItFirst)
{
    PutPupil(u"1012200007", 2, 5);
    PutLoanRecord(Loan(1012200007, 20260601, 20260615, 20260601, 0, 0, 1, 0, 0, 1));
    const UnicodeString otherRemaining = kGyo + u"KASIKOZIN41\\S20\\200007_zan";
    tree.Write(otherRemaining, With16(Zeros(8), 0, 1));
    tree.Write(kCounters, With16(With16(Zeros(808), 0, 1), 4, 1));
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_EQ(U8(HistoryLines()), "0,001234,20260612,73,1012200007,2,5,0\r\n"
                                  "1,001234,20260612,73,1012190042,3,2,9\r\n");
    EXPECT_EQ(tree.Read(kHistoryB), HistoryRecord(0, 1012200007, 2, 5, 0) + HistoryRecord(1, 1012190042, 3, 2, 9));
    EXPECT_EQ(LoanRecord(), Loan(1012190042, 20260612, kDue, 20260612, 0, 0, 1, 0, 0, 1));
    EXPECT_EQ(tree.Read(otherRemaining), Zeros(8)) << "the other pupil's book came back";
    EXPECT_EQ(tree.Read(kRemaining), With16(Zeros(8), 0, 1));
    const std::string counters = tree.Read(kCounters);
    EXPECT_EQ(plat::GetI16(counters, 0), 2) << "a loan of the year";
    EXPECT_EQ(plat::GetI16(counters, 4), 1) << "one book out, not two";
}

// A plain return closes the loan the record holds under the lock, not the
// one the page read.
TEST_F(KioskSelfLendingTest, ReturnClosesTheLoanFoundUnderTheLock)
{
    PutPupil(u"1012200007", 2, 5);
    PutLoanRecord(Loan(1012200007, 20260601, 20260615, 20260601, 0, 0, 1, 0, 0, 1));
    const UnicodeString otherRemaining = kGyo + u"KASIKOZIN41\\S20\\200007_zan";
    tree.Write(otherRemaining, With16(Zeros(8), 0, 1));
    tree.Write(kRemaining, With16(Zeros(8), 0, 1));
    ASSERT_EQ(CommitKioskReturn(ReturnKind::Plain, kBook, 1012190042, scan), 0);
    EXPECT_EQ(U8(HistoryLines()), "0,001234,20260612,73,1012200007,2,5,0\r\n");
    EXPECT_EQ(tree.Read(otherRemaining), Zeros(8));
    EXPECT_EQ(tree.Read(kRemaining), With16(Zeros(8), 0, 1)) << "the page's pupil still has their book";
}

// The statistics program's class grid reads the desk's day statistics: a
// kiosk loan is counted there as the desk counts one (folder of the entry
// year, group by class), besides the kiosk's own file.
TEST_F(KioskSelfLendingTest, LoanCountsInTheDayStatisticsTheStatisticsRead)
{
    const UnicodeString deskDay = kGyo + u"KASITOUKEI41\\2026\\S24\\KASI_toukei.73"; // grade 3 entered in 2024
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_EQ(tree.Read(deskDay), With16(With16(Zeros(464), 0, 1), 2 + 2 * (9 * 21 + 2), 1));
    pupil.classNumber = 4;
    scan.classGroup = 4;
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_EQ(tree.Read(deskDay),
              With16(With16(With16(Zeros(464), 0, 2), 2 + 2 * (9 * 21 + 2), 1), 2 + 2 * (4 * 21 + 4), 1));
}

TEST_F(KioskSelfLendingTest, RefusedLockWritesNothing)
{
    SetLocking(3, 1);
    HoldLock(u"BKkasi1", 99);
    EXPECT_EQ(CommitKioskLending(pupil, scan), -1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(U8(boxes.back().text), "排他抑制により、ファイルを作成できませんでした！\n貸出は記録されていません。\n"
                                     "（端末99が排他「BKkasi1」を使用中です。しばらくしてから、もう一度やり直して下さい。）");
    for (const UnicodeString& path : {kLoanFile, kHistoryA, kHistoryB, kBookCount, kYearCount})
        EXPECT_FALSE(tree.Exists(path)) << U8(path);
    // The count rises before the record and is taken back when it was not
    // written; the counter is written only once the record stands.
    EXPECT_FALSE(tree.Exists(kCounters));
    EXPECT_EQ(tree.Read(kRemaining), Zeros(8));
    EXPECT_NE(Log().find(u",004,905,貸出記録:エラー,1234/1012190042"), UnicodeString::npos) << U8(Log());
}

// A return whose record is not written leaves the book lent and says so
// (the page shows its fault panel): its lock refused, or the write failing.
TEST_F(KioskSelfLendingTest, AReturnNotWrittenLeavesTheBookLent)
{
    PutPupil(u"1012190042", 3, 2);
    const std::string lent = Loan(1012190042, 20260601, 20260615, 20260601, 0, 0, 1, 0, 0, 1);
    PutLoanRecord(lent);
    tree.Write(kRemaining, With16(Zeros(8), 0, 1));
    SetLocking(3, 0);
    HoldLock(u"BKkasi1", 99);
    EXPECT_EQ(CommitKioskReturn(ReturnKind::Plain, kBook, 1012190042, scan), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"端末99"), UnicodeString::npos) << U8(boxes[0].text);
    EXPECT_EQ(LoanRecord(), lent);
    EXPECT_EQ(tree.Read(kRemaining), With16(Zeros(8), 0, 1));

    plat::DeleteFile(LockFilePath(u"BKkasi1"));
    bool failedOnce = false;
    for (int nth = 1; nth <= 6 && !failedOnce; ++nth) {
        PutLoanRecord(lent);
        plat::InjectWriteFault(nth);
        const int result = CommitKioskReturn(ReturnKind::Plain, kBook, 1012190042, scan);
        plat::InjectWriteFault(0);
        if (LoanRecord() == lent) {
            EXPECT_EQ(result, -1) << "the record write failed at write " << nth;
            failedOnce = true;
        }
    }
    EXPECT_TRUE(failedOnce);
}

// A loan whose record stands but whose history could not be appended: the
// loan holds, and the staff are told which part is missing.
TEST_F(KioskSelfLendingTest, ALoanWhoseHistoryFailsTellsTheStaff)
{
    plat::RemoveTree(kGyo + u"KASIKIROKU_A\\2026");
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_EQ(LoanRecord(), Loan(1012190042, 20260612, kDue, 20260612, 0, 0, 1, 0, 0, 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U8(boxes[0].text), "貸出の記録に失敗したものがあります：貸出履歴");
}

TEST_F(KioskSelfLendingTest, ShortBookLineRecordsNothing)
{
    scan.bookLine.clear();
    EXPECT_EQ(CommitKioskLending(pupil, scan), -1);
    scan.bookLine = u"//x//y";
    EXPECT_EQ(CommitKioskLending(pupil, scan), -1);
    EXPECT_FALSE(tree.Exists(kLoanFile));
}

TEST_F(KioskSelfLendingTest, MissingHistoryFoldersAreLoggedAndTheRestWritten)
{
    plat::RemoveTree(kGyo + u"KASIKIROKU_A\\2026");
    plat::RemoveTree(kGyo + u"KASIKIROKU_B\\2026");
    PrepareKioskLending(kDue);
    ASSERT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_FALSE(tree.Exists(kGyo + u"KASIKIROKU_A\\2026")) << "the kiosk makes no folder";
    EXPECT_NE(Log().find(u",002,908,貸出記録A保存失敗,1/73"), UnicodeString::npos) << U8(Log());
    EXPECT_NE(Log().find(u",003,909,貸出記録B保存失敗,1/73"), UnicodeString::npos) << U8(Log());
    EXPECT_TRUE(tree.Exists(kCounters));
    EXPECT_TRUE(tree.Exists(kRemaining));
    EXPECT_FALSE(tree.Exists(kDayStats)) << "no S folder: nothing counted";
}

TEST_F(KioskSelfLendingTest, DayStatisticsCellsAndGrades)
{
    plat::CreateDir(kGyo + u"KASITOUKEI41\\2026\\S");
    std::string stats = Zeros(5546);
    plat::PutI16(stats, 2 + 2 * (9 * 252 + 2 * 21 + 2), 1001);
    tree.Write(kDayStats, stats);
    CommitKioskLending(pupil, scan);
    EXPECT_EQ(plat::GetI16(tree.Read(kDayStats), 2 + 2 * (9 * 252 + 2 * 21 + 2)), 11) << "1001 taken for damage";

    const struct {
        int grade, classNumber;
        int cell; // -1: not counted
    } cases[] = {{0, 2, -1}, {13, 2, -1}, {12, 21, 9 * 252 + 11 * 21}, {1, 0, 9 * 252}};
    for (const auto& c : cases) {
        tree.Write(kDayStats, Zeros(5546));
        pupil.gradeNumber = static_cast<std::int16_t>(c.grade);
        pupil.classNumber = static_cast<std::int16_t>(c.classNumber);
        scan.classGroup = 9;
        CommitKioskLending(pupil, scan);
        const std::string now = tree.Read(kDayStats);
        if (c.cell < 0) {
            EXPECT_EQ(now, Zeros(5546)) << c.grade;
        } else {
            EXPECT_EQ(plat::GetI16(now, 0), 1) << c.grade;
            EXPECT_EQ(plat::GetI16(now, static_cast<std::size_t>(2 + 2 * c.cell)), 1) << c.grade << "/" << c.classNumber;
        }
    }
}

TEST_F(KioskSelfLendingTest, BookCountAbove360IsLoggedAndBecomesTen)
{
    std::string counts = Zeros(28000);
    plat::PutI16(counts, 233 * 28 + 5 * 2, 360);
    tree.Write(kBookCount, counts);
    CommitKioskLending(pupil, scan);
    EXPECT_EQ(plat::GetI16(tree.Read(kBookCount), 233 * 28 + 5 * 2), 10);
    EXPECT_NE(Log().find(u",007,723,図書貸出回数異常値：BKtoukei[0].kasi_count,1234/6/361"), UnicodeString::npos)
        << U8(Log());
}

TEST_F(KioskSelfLendingTest, ReadingLogOnlyWhenItsFirstLineIsExactlyOne)
{
    pupil.account = u"hanako";
    const UnicodeString path = KioskReadingLogPath(u"hanako");
    ASSERT_EQ(U8(path), "\\SHELVXMYPG\\104\\hanako");
    const struct {
        const char16_t* first;
        bool added;
    } cases[] = {{u"1", true}, {u"1 ", false}, {u"10", false}, {u"0", false}};
    for (const auto& c : cases) {
        tree.WriteCp932(path, UnicodeString(c.first) + u"\r\nold\r\n");
        CommitKioskLending(pupil, scan);
        const UnicodeString expected = UnicodeString(c.first) + u"\r\nold\r\n" +
                                       (c.added ? u"2026/6/12,おおきなかぶ,\r\n" : u"");
        EXPECT_EQ(U8(tree.ReadCp932(path)), U8(expected)) << U8(c.first);
    }
    pupil.account = u"..";
    EXPECT_TRUE(KioskReadingLogPath(pupil.account).empty());
    EXPECT_EQ(CommitKioskLending(pupil, scan), 0) << "no log, the loan still goes";
}

TEST_F(KioskSelfLendingTest, AReadingLogThatCannotBeReadIsToldAndTheLoanStands)
{
    pupil.account = u"hanako";
    const UnicodeString path = KioskReadingLogPath(u"hanako");
    // Missing: the log is off, quietly.
    EXPECT_EQ(CommitKioskLending(pupil, scan), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(tree.Exists(path));

    // A folder at its name: the loan is recorded and the staff told the log was not.
    ASSERT_EQ(plat::ForceDirectories(path), 0);
    EXPECT_EQ(CommitKioskLending(pupil, scan), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"読書記録"), UnicodeString::npos) << U8(boxes[0].text);
    EXPECT_TRUE(plat::DirectoryExists(path));
}

TEST_F(KioskSelfLendingTest, BookLinesAndReadingEntries)
{
    const struct {
        const char16_t* shortText;
        bool returning;
        const char16_t* line;
        int group;
    } cases[] = {
        {u",$v1,$Tおおきな かぶ,$b913,$$", false, u"//おおきな かぶ//913,0,0,,", 9},
        {u",$v1,$Tえほん,$bE,$$", true, u"001234//えほん//E,0,0,,", 7},
        {u",$v1,$Tじしょ,$$", false, u"//じしょ//---,0,0,,", 10},
        {u",$v1,$bK,$$", true, u"001234//なまえのわからない本//,0,0,,", 10},
        {u"", false, u"//なまえのわからない本//,0,0,,", 10},
    };
    for (const auto& c : cases) {
        ScanInHand s{u"0012001234", kBook, {}, 0};
        BuildKioskBookLine(c.shortText, c.returning, s);
        EXPECT_EQ(U8(s.bookLine), U8(c.line)) << U8(c.shortText);
        EXPECT_EQ(s.classGroup, c.group) << U8(c.shortText);
    }
    EXPECT_EQ(U8(BuildReadingEntry(u"001234//えほん//E,0,0,,")), "えほん,001234");
    EXPECT_EQ(U8(BuildReadingEntry(u"//えほん")), "//えほん,");
    EXPECT_EQ(U8(BuildReadingEntry(u"えほん")), "えほん,--");
    EXPECT_EQ(KioskClassGroup(u"4"), 4);
    EXPECT_EQ(KioskClassGroup(u"K913"), 10);
    EXPECT_EQ(KioskClassGroup(u"x"), 10);
    EXPECT_EQ(KioskClassGroup(u""), 10);
}

TEST_F(KioskSelfLendingTest, ClassGroupFromTheFullRecord)
{
    EXPECT_EQ(ReadClassGroup(kBook), 10) << "no record file";
    PutRecord(BookMasterRecord, kBook, u",$v1,$Tかぶ,$b489,$$");
    EXPECT_EQ(ReadClassGroup(kBook), 4);
    PutRecord(BookMasterRecord, kBook, u",$v1,$Tかぶ,$b,$$");
    EXPECT_EQ(ReadClassGroup(kBook), 10);
    PutRecord(BookMasterRecord, kBook, u",$v1,$Tかぶ,$$");
    EXPECT_EQ(ReadClassGroup(kBook), 10);
}

// Two kiosks lend at once: none of their counts may be lost, but for those
// a kiosk told its staff it could not write (a lock refused after its wait).
TEST_F(KioskSelfLendingTest, TwoProcessesRaiseTheCountersAndNoneIsLost)
{
    SetLocking(3, 30);
    constexpr int kRounds = 40;
    lending::testing::SharedStaffTold told(2);
    RunTwoKiosks(told, [&](int kiosk) {
        const int terminal = kiosk + 1;
        for (int i = 0; i < kRounds; ++i) {
            ScanInHand s{u"00120" + plat::IntToStrZ(terminal * 1000 + i, 5), terminal * 1000 + i,
                         u"//かぶ//913,0,0,,", 9};
            RaceLoan(pupil, s, told[kiosk]);
        }
        return true;
    });
    const lending::testing::StaffTold sum = told.Sum();
    lending::testing::PrintStaffTold("two kiosks lending to one pupil", sum);
    const int loans = 2 * kRounds - sum.refused;
    const std::string counters = tree.Read(kCounters);
    EXPECT_EQ(plat::GetI16(counters, 0), loans - sum.loanCounters);
    EXPECT_EQ(plat::GetI16(counters, 4), loans - sum.loanCounters);
    EXPECT_EQ(plat::GetI16(counters, 8 + 2 * kDayIndex), loans - sum.loanCounters);
    EXPECT_EQ(plat::GetI16(tree.Read(kRemaining), 0), loans - sum.loanCounts);
    EXPECT_EQ(plat::GetI16(tree.Read(kYearCount), 10), loans - sum.yearCounts);
    EXPECT_EQ(HistoryLines().size(), static_cast<std::size_t>(loans) * 39u) << "every history line whole";
}

// Two kiosks lend one book to two pupils at the same instant, book after
// book (each child waits for the other before every book), three times over
// each book. Every loan must be closed exactly once: the record read under
// the book's lock decides which kiosk returns whose loan. Each count and
// counter is what the records make, apart only by what the kiosks told.
TEST_F(KioskSelfLendingTest, TwoKiosksLendingOneBookAtOnceCloseEveryLoanOnce)
{
    const std::vector<std::string> faults = OneBookAtOnceRace();
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

// The checks above against a commit that loses a count without a word: the
// lost-count seam drops the 250th raise of kiosk 1's pupil's count (her
// count then stands at some fifty books, far from the 0 a return stops at).
TEST_F(KioskSelfLendingTest, ACountLostWithoutAWordFailsTheOneBookRace)
{
    const std::vector<std::string> faults = OneBookAtOnceRace(250);
    for (const std::string& fault : faults)
        std::printf("found: %s\n", fault.c_str());
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    ASSERT_EQ(faults.size(), 1u) << all;
    EXPECT_EQ(faults[0].rfind("\\SHELVXGYO\\KASIKOZIN41\\S19\\190042_zan holds ", 0), 0u) << faults[0];
    EXPECT_NE(faults[0].find("(the terminals told of 0 raise(s)"), std::string::npos) << faults[0];
}

// kill -9 at random moments of a kiosk's loans and returns: each lock is
// held around one file operation, so what a kill leaves rarely refuses
// another kiosk's loan of another book of the same thousand; the killed
// kiosk's restart at once frees what it left and mends what it guarded, and
// after it lends on every count and the counter agree with the records.
TEST_F(KioskSelfLendingTest, AKilledKioskRarelyLeavesALockAndItsRestartAtOnceFreesAndMendsIt)
{
    constexpr int kKills = 30;
    constexpr int kBooks = 60;
    const std::array<PupilValues, 2> pupils = TwoPupils();
    const lending::testing::OwnRuntimeFolder runtime(tree.DriveC().parent_path() / "run");
    const auto lend = [&](int i) {
        const int n = 1 + (i * 37) % kBooks;
        ScanInHand s{u"0012" + plat::IntToStrZ(n, 6), n, u"//かぶ//913,0,0,,", 9};
        plat::testing::RacePause::Begin();
        CommitKioskLending(pupils[i % 2], s);
        plat::testing::RacePause::Begin();
        if (i % 3 == 0)
            CommitKioskReturn(ReturnKind::Plain, n, pupils[i % 2].number, s);
    };
    const lending::testing::KillFigures f = lending::testing::KillAtRandomMoments(
        kKills, 1,
        [&](int k) {
            // Terminal 1 lends to the two pupils in turn and returns every third book.
            Ui() = {};
            TerminalEnv().terminalNumber = 1;
            SetLocking(3, 30);
            plat::testing::RacePause::Use();
            for (int i = k * 13;; ++i)
                lend(i);
        },
        [&](int k) {
            // Terminal 2 lends another book of that thousand at once (no wait).
            TerminalEnv().terminalNumber = 2;
            SetLocking(3, 0);
            const int n = kBooks + 1 + k;
            ScanInHand s{u"0012" + plat::IntToStrZ(n, 6), n, u"//かぶ//913,0,0,,", 9};
            const bool recorded = CommitKioskLending(pupils[k % 2], s) == 0;
            lending::LoanValues loan;
            EXPECT_EQ(lending::ReadBookLendingRecord(n, loan) == lending::kLent, recorded) << "book " << n;
            return recorded;
        },
        [&](int k) {
            // Terminal 1 again at once: the kiosk's start frees and mends, then lends on.
            Ui() = {};
            TerminalEnv().terminalNumber = 1;
            SetLocking(3, 30);
            plat::testing::RacePause::Use();
            const std::vector<UnicodeString> released = lending::ReleaseOwnLendingLeftovers();
            lending::MendStoppedCommits(released);
            for (int i = k * 7; i < k * 7 + 6; ++i)
                lend(i);
            return static_cast<int>(released.size());
        },
        [&](int) {
            return lending::testing::CountsAgainstRecords(
                {pupils[0].numberText, pupils[1].numberText});
        });
    lending::testing::PrintKillFigures("a kiosk", f);
    EXPECT_EQ(f.kills, kKills);
    lending::testing::ExpectOnlyTheRecordsOwnLockRefuses(f);
    EXPECT_EQ(f.countsRight, f.kills);
}

} // namespace
} // namespace sx::kiosk
