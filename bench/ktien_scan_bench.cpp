// The lending status's scan of every current loan (each loan record file read
// once, each lent book's borrower and short record looked up) and its rebuild
// of the list sorted by due date, on a tree the size of a large school
// library; beside the figures the floor: the same listing, opens and reads
// done bare (the Kbook_ files whole, the user files, the short-record slots,
// the counters record), so what the program's routines add is plain.
//   ktien_scan_bench [loans] [titles] [users]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/DeskFloor.h"
#include "common/DailyLog.h"
#include "common/SchoolSettings.h"
#include "common/TodayDates.h"
#include "lending/BookLoanRecords.h"
#include "lending/ClassDisplayMode.h"
#include "lending/tools/LendingTree.h"
#include "overdue/LoanList.h"
#include "overdue/LoanScan.h"
#include "overdue/StatusStartUp.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"
#include "users/UserFiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace sx::lending;

// The file number is appended to this stem, giving Kbook_0, Kbook_1 and so on. WriteLoans and the
// timed scan share it, so the scan reads exactly the files the loans went into.
constexpr const char16_t* kStem = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_";
constexpr int kRuns = 20;

double Milliseconds(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

using benchfiles::Figures;
using benchfiles::Of;

// Text that is not a number comes back from atoi as 0, which main's range check rejects for all
// three arguments.
int Arg(int argc, char** argv, int i, int fallback)
{
    return argc > i ? std::atoi(argv[i]) : fallback;
}

// What BareScan needs to find a loan's files again: the 1-based book number, the user's number as
// text, and the user kind (1 for pupils, 2 for staff).
struct Loan {
    int n = 0;
    UnicodeString user;
    int kind = 0;
};

// The loans: spread over the catalogue, nine in ten to pupils, a third
// overdue, one in eight reserved.
std::vector<Loan> WriteLoans(int loans, int titles, const LendingTreeSize& size, int today)
{
    // Taken from the same size the tree was made with, so the user numbers below stay within the
    // users it holds.
    const LendingTreeCounts counts = TreeUserCounts(size);
    std::map<int, std::string> files;
    std::vector<Loan> written;
    for (int i = 0; i < loans; ++i) {
        Loan loan;
        // Spreads the loans evenly and, as main requires titles >= loans, gives no book twice.
        // With 3000 loans on 100000 titles, i = 1 gives book 34 and i = 2999 gives book 99967. The
        // long long product keeps large arguments from overflowing.
        loan.n = 1 + static_cast<int>((static_cast<long long>(i) * titles) / loans);
        if (i % 10 == 9 && counts.staff > 0) {
            loan.user = TreeStaffNumber(i % counts.staff);
            loan.kind = 2;
        } else {
            // The remainder wraps round, so with more loans than pupils one pupil holds several
            // books.
            loan.user = TreePupilNumber(i % counts.pupils);
            loan.kind = 1;
        }
        BookLoanRecord r;
        r.userNumber = static_cast<std::uint64_t>(plat::LeadingInt64(loan.user));
        r.userKind = static_cast<std::int8_t>(loan.kind);
        r.lentFlag = 1;
        r.loanDate = today;
        // Due yesterday for i = 0, 3, 6 and so on, otherwise in a week. Both are counted from the
        // same day number that main hands to the scan.
        r.dueDate = i % 3 == 0 ? today - 1 : today + 7;
        r.reservationMark = static_cast<std::int8_t>(i % 8 == 0 ? 1 : 0);
        const int k = (loan.n - 1) / 1000;
        // The first loan of a file finds an empty string here, which is then filled to 1000 zeroed
        // records of 32 bytes; books not on loan keep their zeros.
        std::string& file = files[k];
        if (file.empty())
            file.assign(32000, '\0');
        std::string bytes(32, '\0');
        EncodeBookLoanRecord(r, bytes);
        // Book 34 lands in file 0 at byte 33 * 32 = 1056, book 99967 in file 99 at byte 30912.
        // Replacing 32 bytes with 32 keeps the file's length and the later offsets right.
        file.replace(static_cast<std::size_t>((loan.n - 1) % 1000) * 32, 32, bytes);
        written.push_back(loan);
    }
    for (const auto& [k, bytes] : files)
        plat::WriteWholeFile(UnicodeString(kStem) + plat::IntToStr(k), bytes);
    return written;
}

// ---- the floor (bench/DeskFloor.h's bare reads)

void BareReadWhole(const std::string& path, std::string& buffer)
{
    // The caller's buffer sets how much is read, so it must be as long as a whole loan file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    (void)::fstat(fd, &st);
    (void)!::pread(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
}

void BareScan(const std::vector<Loan>& loans, const std::string& folder, const std::string& counters)
{
    std::string buffer(32000, '\0');
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name).rfind("Kbook_", 0) == 0)
                BareReadWhole(folder + "/" + entry->d_name, buffer);
        ::closedir(dir);
    }
    for (const Loan& loan : loans) {
        deskfloor::BareRead(deskfloor::Resolved(sx::users::UserFilePath(loan.kind, loan.user)), 0, 256);
        const int k = (loan.n - 1) / 1000;
        // Short records are also split 1000 to a file, but in slots of 1024 bytes: book 34 is read
        // from file 0 at byte 33792.
        deskfloor::BareRead(deskfloor::Resolved(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn" + plat::IntToStr(k)),
                            static_cast<off_t>((loan.n - 1) % 1000) * 1024, 1024);
    }
    deskfloor::BareRead(counters, 0, 808);
}

} // namespace

int main(int argc, char** argv)
{
    const int loans = Arg(argc, argv, 1, 3000);
    LendingTreeSize size;
    size.titles = Arg(argc, argv, 2, 100000);
    size.users = Arg(argc, argv, 3, 1000);
    // titles >= loans keeps the book numbers distinct; otherwise two loans would share a record
    // and the final row count would fall short.
    if (loans < 1 || loans > sx::overdue::kListedLoansMax || size.titles < loans || size.users < 10) {
        std::fputs("usage: ktien_scan_bench [loans (1..5000)] [titles >= loans] [users >= 10]\n", stderr);
        return 2;
    }

    plat::testing::TempTree tree;
    auto started = Clock::now();
    if (MakeLendingTree(size) != 0) {
        std::fputs("ktien_scan_bench: the tree could not be made\n", stderr);
        return 1;
    }
    sx::InitMenuIdentity(sx::overdue::LendingStatusIdentity());
    sx::CurrentLogState().recordLevel = 0;
    // Must come before Today() is read below, for both the loans' dates and the scan.
    sx::SetTodayDates(1);
    sx::overdue::StatusSettings& env = sx::overdue::StatusEnv();
    sx::overdue::MakeLocalFolders(env);
    sx::ReadClassList();
    ReadClassDisplayMode();
    const int today = sx::Today().today;
    const std::vector<Loan> written = WriteLoans(loans, size.titles, size, today);
    std::printf("tree: %d titles, %d users, %d loans: made in %.2f s\n", size.titles, size.users, loans,
                Milliseconds(started) / 1000);

    // The first scan corrects the counters; the timed ones find them right.
    int remembered = 0;
    sx::overdue::ScanAndCheckLoans(kStem, today, sx::Today().schoolYearText, remembered);
    std::vector<double> scans, rebuilds, floors;
    std::size_t rows = 0;
    sx::overdue::LoanListChoice byDueDate;
    byDueDate.sortEntry = 5;
    for (int run = 0; run < kRuns; ++run) {
        auto t = Clock::now();
        const sx::overdue::ScanOutcome outcome =
            sx::overdue::ScanAndCheckLoans(kStem, today, sx::Today().schoolYearText, remembered);
        scans.push_back(Milliseconds(t));
        rows = outcome.scan.rows.size();
        t = Clock::now();
        const std::vector<sx::overdue::LoanRow> sorted = sx::overdue::BuildLoanList(outcome.scan.rows, byDueDate);
        rebuilds.push_back(Milliseconds(t));
        // Sorting may only reorder: a list with more or fewer rows than the scan ends the run with
        // 1.
        if (sorted.size() != rows)
            return 1;
    }
    // Both paths are worked out before the clock starts, so this part is not charged to the floor.
    const std::string folder = deskfloor::Resolved(u"\\SHELVXGYO\\KASIKIROKU41");
    const std::string counters = deskfloor::Resolved(sx::overdue::CountersPath(sx::Today().schoolYearText));
    for (int run = 0; run < kRuns; ++run) {
        const auto t = Clock::now();
        BareScan(written, folder, counters);
        floors.push_back(Milliseconds(t));
    }

    const Figures scan = Of(scans), rebuild = Of(rebuilds), floor = Of(floors);
    std::printf("scan:    median %8.2f ms   p95 %8.2f ms   (%zu rows)\n", scan.median, scan.p95, rows);
    std::printf("rebuild: median %8.2f ms   p95 %8.2f ms   (sorted by due date)\n", rebuild.median, rebuild.p95);
    std::printf("floor:   median %8.2f ms   p95 %8.2f ms   (listing, loan files whole, user files, short-record "
                "slots, counters, bare)\n",
                floor.median, floor.p95);
    // Adds the two medians before dividing: 30 ms and 2 ms over a floor of 16 ms print as 2.0x.
    std::printf("scan + rebuild over floor: %.1fx\n", (scan.median + rebuild.median) / floor.median);
    // Succeeds only if the last timed scan returned one row for each loan written.
    return rows == static_cast<std::size_t>(loans) ? 0 : 1;
}
