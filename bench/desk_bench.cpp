// One loan and one return at the desk, over and over, on a tree the size of a
// large school library, through the desk's own recording routines; beside
// each figure the floor: the same file operations done bare
// (bench/DeskFloor.h: open, read or write at the offset, close; in lock mode
// 3 the lending and update locks taken and released and this process's
// record written as the lock layer does), so what the desk's routines add is
// plain. The tree can be laid out in a given empty folder, such as a mounted
// share (drive C stays local, as on a PC).
//   desk_bench [rounds] [titles] [lock mode] [folder]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/BarcodeToAccession.h"
#include "common/LendingRules.h"
#include "bench/DeskFloor.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "desk/BarcodeClassification.h"
#include "lending/BookLoanRecords.h"
#include "lending/ClassDisplayMode.h"
#include "lending/DeskCatalogue.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "lending/LoanCommit.h"
#include "lending/ReturnCalendar.h"
#include "users/UserFiles.h"
#include "lending/UserLookup.h"
#include "lending/tools/LendingTree.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

using namespace sx::users;

namespace {

using namespace sx::desk;
using namespace sx::lending;
using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from, int count)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count() / count;
}

// A book's class group as the desk's recording computes it.
int ClassGroup(const UnicodeString& classText)
{
    if (classText.empty())
        return 10;
    if (classText[0] == u'E' || classText[0] == u'C')
        return 7;
    if (classText[0] == u'K' && classText.size() >= 2)
        return plat::LeadingInt(u"0" + classText.substr(1)) / 100;
    return plat::LeadingInt(classText) / 100;
}

struct Scanned {
    UnicodeString user;
    int kind = 0;
    UserLendingValues values;
    int n = 0;
    BookItemValues item;
    LoanValues loan;
};

// The scan of a user card and of a book on the lending page, then the loan
// as the desk records it: the locked writes of the record and the counts,
// the histories, the pupil's year count, the day's statistics and the
// book's loan count.
bool Loan(Scanned& s, const UnicodeString& userCode, const UnicodeString& bookCode)
{
    UnicodeString id;
    s.kind = ClassifyBarcode(userCode, 0, id);
    s.user = id;
    if (ReadUserLendingFile(s.kind, s.user, s.values) != kUserValid)
        return false;
    UpdateUserRemainingCount(s.kind, s.user, 2);
    if (ClassifyBarcode(bookCode, 1, id) != kScanBook)
        return false;
    s.n = plat::LeadingInt(id);
    if (ReadHoldingsRecord(s.n) != 1 || ReadShortBookRecord(s.n, s.item) != 0)
        return false;
    ReadBookLendingRecord(s.n, s.loan);
    const int group = ClassGroup(s.item.classText);
    const LoanCommitResult r = RecordLoan(s.n, s.kind, s.user, s.item.copyGroup, s.item.copyNumber);
    if (!BookLendingRecordWritten(r.written) || r.written == kLoanRecordWasNotLent || r.countResult != 0 ||
        r.counterResult != 0)
        return false;
    const sx::TodayValues& today = sx::Today();
    return AppendLendingLogs(1, id, s.user, today.dayIndex, group, s.values.gradeNumber, s.values.classNumber) == 0 &&
           UpdateUserYearCount(s.kind, s.user, 1) == 0 &&
           UpdateLendingStatistics(s.kind, today.dayIndex, group, s.values.gradeNumber, s.values.classNumber) == 0 &&
           UpdateBookLendingCount(s.n, today.month) == 0;
}

// The scan of a lent book on the return page, its borrower, then the return
// as the desk records it: the locked writes and the histories.
bool Return(const UnicodeString& bookCode)
{
    UnicodeString id;
    if (ClassifyBarcode(bookCode, 1, id) != kScanBook)
        return false;
    const int n = plat::LeadingInt(id);
    BookItemValues item;
    LoanValues loan;
    if (ReadHoldingsRecord(n) != 1 || ReadShortBookRecord(n, item) != 0 || ReadBookLendingRecord(n, loan) != kLent)
        return false;
    const int kind = loan.borrowerText.empty() ? 0 : loan.borrowerText[0] - u'0';
    UserLendingValues user;
    if (ReadUserLendingFile(kind, loan.borrowerText, user) < 0)
        return false;
    const ReturnCommitResult r = RecordReturn(n);
    if (r.written != kLoanRecordWritten || r.countResult != 0 || r.counterResult != 0)
        return false;
    return AppendLendingLogs(0, id, r.closed.borrowerText, sx::Today().dayIndex, ClassGroup(item.classText),
                             user.gradeNumber, user.classNumber) == 0;
}

// The floor: the same file operations, bare (bench/DeskFloor.h).
using namespace deskfloor;

int Arg(int argc, char** argv, int i, int fallback)
{
    return argc > i ? std::atoi(argv[i]) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = Arg(argc, argv, 1, 2000);
    LendingTreeSize size;
    size.titles = Arg(argc, argv, 2, 100000);
    size.lockMode = Arg(argc, argv, 3, 3);
    if (rounds < 1 || size.titles < 1 || size.lockMode < 0 || size.lockMode > 3) {
        std::fputs("usage: desk_bench [rounds] [titles] [lock mode] [empty folder]\n", stderr);
        return 2;
    }

    plat::testing::TempTree tree;
    if (argc > 4) {
        if (::chdir(argv[4]) != 0) {
            std::perror(argv[4]);
            return 2;
        }
        plat::ResetPathCache();
    }
    auto started = Clock::now();
    if (MakeLendingTree(size) != 0) {
        std::fputs("desk_bench: the tree could not be made\n", stderr);
        return 1;
    }
    std::printf("tree: %d titles, %d users, lock mode %d: made in %.2f s\n", size.titles, size.users, size.lockMode,
                Microseconds(started, 1) / 1e6);

    sx::ReadTerminalEnv();
    sx::TerminalEnv().terminalNumber = 1;
    sx::ReadSchoolEnv();
    sx::ReadSystemEnv();
    sx::ReadClassList();
    sx::ReadLendingRules();
    sx::SetTodayDates(sx::SchoolEnv().grades);
    PrepareDeskLending();
    ComputeDueDates();
    ShowDueDate(1);
    ReadClassDisplayMode();

    const int pupils = TreeUserCounts(size).pupils;
    std::vector<UnicodeString> userCodes, bookCodes;
    for (int i = 0; i < rounds; ++i) {
        userCodes.push_back(TreePupilNumber(i % pupils));
        const int n = 1 + static_cast<int>((static_cast<long long>(i) * 7919) % size.titles);
        bookCodes.push_back(u"0123" + sx::AccessionNumberText(n));
    }

    // The first pass meets every user's counter files, the day's statistics
    // and the record files new and creates them; the second runs on files
    // that are all there, as a desk does most of the year. The desk and the
    // floor take turns, a block of scans each, so that both meet the same
    // load of the machine; the first pass's floor makes what the desk's
    // loans created whole on the way, in fresh folders of its own.
    constexpr int kBlock = 50;
    double loanUs[2] = {0, 0}, returnUs[2] = {0, 0};
    double bareLoanUs = 0, bareReturnUs = 0, bareFirstLoanUs = 0;
    int failed = 0;
    const bool locked = size.lockMode == 3;
    FirstPassFloor firstFloor;
    const auto bookOf = [&](int i) { return plat::LeadingInt(bookCodes[static_cast<std::size_t>(i)].substr(4)); };
    for (int i = 0; i < rounds; ++i)
        firstFloor.NoteMissing(PathsOf(userCodes[static_cast<std::size_t>(i)], bookOf(i)));
    for (int pass = 0; pass < 2; ++pass) {
        for (int from = 0; from < rounds; from += kBlock) {
            const int to = std::min(rounds, from + kBlock);
            for (int i = from; i < to; ++i) {
                Scanned s;
                auto t = Clock::now();
                failed +=
                    Loan(s, userCodes[static_cast<std::size_t>(i)], bookCodes[static_cast<std::size_t>(i)]) ? 0 : 1;
                loanUs[pass] += Microseconds(t, 1);
                t = Clock::now();
                failed += Return(bookCodes[static_cast<std::size_t>(i)]) ? 0 : 1;
                returnUs[pass] += Microseconds(t, 1);
            }
            for (int i = from; i < to; ++i) {
                const int n = bookOf(i);
                FloorPaths p = PathsOf(userCodes[static_cast<std::size_t>(i)], n);
                auto t = Clock::now();
                if (pass == 0) {
                    firstFloor.Create(p);
                    DeskCard(p);
                    DeskLoan(p, n, locked);
                    bareFirstLoanUs += Microseconds(t, 1);
                    DeskReturn(p, n, locked);
                    continue;
                }
                DeskCard(p);
                DeskLoan(p, n, locked);
                bareLoanUs += Microseconds(t, 1);
                t = Clock::now();
                DeskReturn(p, n, locked);
                bareReturnUs += Microseconds(t, 1);
            }
        }
    }

    started = Clock::now();
    CountLendingAndReservations();
    const double recountUs = Microseconds(started, 1);

    std::printf("loan:    %8.1f us   first pass %8.1f us   floor %8.1f us   ratio %.2fx\n", loanUs[1] / rounds,
                loanUs[0] / rounds, bareLoanUs / rounds, bareLoanUs > 0 ? loanUs[1] / bareLoanUs : 0.0);
    std::printf("return:  %8.1f us   first pass %8.1f us   floor %8.1f us   ratio %.2fx\n", returnUs[1] / rounds,
                returnUs[0] / rounds, bareReturnUs / rounds, bareReturnUs > 0 ? returnUs[1] / bareReturnUs : 0.0);
    std::printf("first-pass loan: %8.1f us   floor %8.1f us   ratio %.1fx\n", loanUs[0] / rounds,
                bareFirstLoanUs / rounds, bareFirstLoanUs > 0 ? loanUs[0] / bareFirstLoanUs : 0.0);
    std::printf("recount: %8.1f ms   (%d book-loan files, the month's history)\n", recountUs / 1000,
                (size.titles + 999) / 1000);
    if (failed)
        std::printf("%d operations failed\n", failed);
    return failed ? 1 : 0;
}
