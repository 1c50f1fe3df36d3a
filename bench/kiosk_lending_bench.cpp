// The kiosk's self lending, over and over on a tree the size of a large
// school library in lock mode 3, uncontended: a card and a book scanned and
// lent, then the book scanned alone and returned, as the lending page does
// (classification, the pupil's file, the book's records, the commit). Beside
// each figure the floor: the same file operations done bare, with the
// lending and update locks and this process's record as the lock layer
// makes them (bench/DeskFloor.h), the two taking turns block by block.
//   kiosk_lending_bench [rounds] [titles]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/DeskFloor.h"
#include "catalogue/BarcodeToAccession.h"
#include "common/LockFiles.h"
#include "common/SchoolSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "lending/tools/LendingTree.h"
#include "kiosk/KioskLending.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/KioskRecords.h"
#include "kiosk/KioskScan.h"
#include "kiosk/KioskSelfLending.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace sx::kiosk;

double Since(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

struct Figures {
    double median = 0, p95 = 0;
};
Figures FiguresOf(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    if (us.empty())
        return {};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 95 / 100)]};
}

ScanSettings Settings()
{
    return {sx::SchoolEnv().schoolNumber, sx::SchoolEnv().schoolNumber3, 0, 0};
}

// The page's loan: card, then book.
bool Loan(const UnicodeString& card, const UnicodeString& book)
{
    ScanValues user;
    if (FindUserByBarcode(card, Settings(), user) != kScanPupil)
        return false;
    ScanValues parsed;
    PupilValues pupil;
    if (ParseUserId(user.code, sx::SchoolEnv().schoolNumber, parsed) != 1 ||
        ReadKioskUserFile(PupilTarget::Chosen, user.code, false, pupil) < 0)
        return false;
    ScanValues scanned;
    if (FindUserByBarcode(book, Settings(), scanned) != kScanBook)
        return false;
    const int n = scanned.accession;
    CurrentRecords records;
    const bool shortRead = ReadHoldingsRecord(n) == 1 && ReadShortBookRecord(n, records) == 1;
    ScanInHand scan{scanned.code, n, {}, 10};
    BuildKioskBookLine(shortRead ? UnicodeStringView(records.shortText) : UnicodeStringView(), false, scan);
    if (scan.classGroup == 10)
        scan.classGroup = ReadClassGroup(n);
    return CommitKioskLending(pupil, scan) == 0;
}

// The page's return: the book alone.
bool Return(const UnicodeString& book)
{
    ScanValues scanned;
    if (FindUserByBarcode(book, Settings(), scanned) != kScanBook)
        return false;
    const int n = scanned.accession;
    CurrentRecords records;
    const bool shortRead = ReadHoldingsRecord(n) == 1 && ReadShortBookRecord(n, records) == 1;
    ScanInHand scan{scanned.code, n, {}, 10};
    BuildKioskBookLine(shortRead ? UnicodeStringView(records.shortText) : UnicodeStringView(), true, scan);
    if (scan.classGroup == 10)
        scan.classGroup = ReadClassGroup(n);
    if (ReadBookLendingRecord(n) != 1)
        return false;
    return CommitKioskReturn(ReturnKind::Plain, n, KioskLending().borrower, scan) == 0;
}

// The floor: the same file operations, bare (bench/DeskFloor.h: KioskLoan, KioskReturn).
using namespace deskfloor;

// The size of the kiosk's own day statistics file.
constexpr std::size_t kKioskDayBytes = 5546;

int Arg(int argc, char** argv, int i, int fallback)
{
    return argc > i ? std::atoi(argv[i]) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = Arg(argc, argv, 1, 1000);
    sx::lending::LendingTreeSize size;
    size.titles = Arg(argc, argv, 2, 100000);
    size.lockMode = 3;
    if (rounds < 1 || size.titles < 1) {
        std::fputs("usage: kiosk_lending_bench [rounds] [titles]\n", stderr);
        return 2;
    }
    plat::testing::TempTree tree;
    if (sx::lending::MakeLendingTree(size) != 0) {
        std::fputs("kiosk_lending_bench: the tree could not be made\n", stderr);
        return 1;
    }
    sx::ReadTerminalEnv();
    sx::TerminalEnv().terminalNumber = 1;
    KioskSettings settings;
    ReadKioskSchoolEnv(settings);
    ReadKioskSystemEnv(settings);
    UseKioskLocking();
    const sx::TodayValues& today = sx::SetTodayDates(3);
    // The lending folders as the desk's start lays them out, and the kiosk's statistics folder.
    sx::PrepareFolders(sx::FolderSet::WithLending, today.schoolYearText, today.monthText);
    plat::CreateDir(u"\\SHELVXGYO\\KASITOUKEI41\\" + today.schoolYearText + u"\\S");
    ReadKioskLendingRules();
    LoadKioskReturnCalendar(today.year, kCurrentYearRecord);
    PrepareKioskLending(ComputeDueDate().date);

    const int pupils = sx::lending::TreeUserCounts(size).pupils;
    std::vector<UnicodeString> cards, books;
    for (int i = 0; i < rounds; ++i) {
        cards.push_back(sx::lending::TreePupilNumber(i % pupils));
        const int n = 1 + static_cast<int>((static_cast<long long>(i) * 7919) % size.titles);
        books.push_back(u"0" + settings.schoolNumber3 + sx::AccessionNumberText(n));
    }

    const UnicodeString daySystemPath = u"\\SHELVXGYO\\KASITOUKEI41\\" + today.schoolYearText + u"\\S\\KASI_toukei." +
                                        plat::IntToStr(today.dayIndex);
    const KioskDay day{OnDataDrive(daySystemPath), UpdateLockOf(daySystemPath), kKioskDayBytes};

    // A first pass meets the counter files new; the measured one runs on
    // files that are there, as a kiosk does most of the year. The kiosk and
    // the floor take turns, a block of scans each, so that both meet the
    // same load of the machine.
    constexpr int kBlock = 50;
    std::vector<double> loans, returns, bareLoans, bareReturns;
    int failed = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int from = 0; from < rounds; from += kBlock) {
            const int to = std::min(rounds, from + kBlock);
            for (int i = from; i < to; ++i) {
                auto t = Clock::now();
                failed += Loan(cards[static_cast<std::size_t>(i)], books[static_cast<std::size_t>(i)]) ? 0 : 1;
                if (pass == 1)
                    loans.push_back(Since(t));
                t = Clock::now();
                failed += Return(books[static_cast<std::size_t>(i)]) ? 0 : 1;
                if (pass == 1)
                    returns.push_back(Since(t));
            }
            if (pass == 0)
                continue;
            for (int i = from; i < to; ++i) {
                const int n = plat::LeadingInt(books[static_cast<std::size_t>(i)].substr(4));
                const FloorPaths p = PathsOf(cards[static_cast<std::size_t>(i)], n);
                auto t = Clock::now();
                KioskLoan(p, day, n);
                bareLoans.push_back(Since(t));
                t = Clock::now();
                KioskReturn(p, n);
                bareReturns.push_back(Since(t));
            }
        }
    }

    const Figures loan = FiguresOf(loans), ret = FiguresOf(returns);
    const Figures bareLoan = FiguresOf(bareLoans), bareReturn = FiguresOf(bareReturns);
    std::printf("tree: %d titles, %d users, lock mode 3, %d rounds\n", size.titles, size.users, rounds);
    std::printf("loan:   median %8.1f us  p95 %8.1f us   floor median %8.1f us  p95 %8.1f us   ratio %.2fx\n",
                loan.median, loan.p95, bareLoan.median, bareLoan.p95,
                bareLoan.median > 0 ? loan.median / bareLoan.median : 0.0);
    std::printf("return: median %8.1f us  p95 %8.1f us   floor median %8.1f us  p95 %8.1f us   ratio %.2fx\n",
                ret.median, ret.p95, bareReturn.median, bareReturn.p95,
                bareReturn.median > 0 ? ret.median / bareReturn.median : 0.0);
    if (failed)
        std::printf("%d operations failed\n", failed);
    return failed ? 1 : 0;
}
