// The kiosk's rebuild of the new-arrivals list on a large catalogue, against
// the floor of the same file work done bare (the list read whole, each
// book's status slot and both record slots read, the list written whole).
//   kiosk_newbooks_bench [books] [entries]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue/NewArrivals.h"
#include "kiosk/NewBooks.h"
#include "kiosk/tests/KioskTreeWrites.h"
#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds on the steady clock, so a change of the system time during a run cannot
// bend a figure.
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Entries of random books, so duplicates occur and the order is mixed.
std::string MakeList(std::mt19937& random, int books, int entries, std::set<int>& numbers)
{
    std::string bytes;
    for (int k = 0; k < entries; ++k) {
        sx::NewArrivalRecord r;
        // The remainder plus one keeps the number within 1 to `books`, the range main lays out, so
        // no entry names a book without records.
        r.accessionNumber = 1 + static_cast<int>(random() % static_cast<unsigned>(books));
        r.mainClass = static_cast<std::int16_t>(random() % 11);
        // A set, so a book drawn three times gives three entries in the list but one number here.
        numbers.insert(r.accessionNumber);
        bytes += sx::EncodeNewArrivalRecord(r);
    }
    return bytes;
}

// Takes the distinct numbers ready made, so finding the duplicates costs the floor nothing. The
// set runs in ascending order, and each book's three slots are read once however often the list
// names it.
std::size_t Floor(const std::set<int>& numbers)
{
    std::string list, data;
    plat::ReadWholeFile(sx::kNewArrivalsPath, list);
    std::size_t bytes = list.size();
    for (const int n : numbers) {
        const int file = sx::RecordFileNumber(n);
        // 64 bits wide, so that slot times record size is worked out in 64 bits too.
        const std::int64_t slot = sx::RecordSlot(n);
        plat::ReadAt(sx::HoldingsFilePath(file), slot * sx::kHoldingsRecordBytes, sx::kHoldingsRecordBytes, data);
        bytes += data.size();
        plat::ReadAt(sx::TextRecordFilePath(sx::BookMasterRecord, file), slot * sx::BookMasterRecord.Bytes(),
                     static_cast<std::size_t>(sx::BookMasterRecord.Bytes()), data);
        bytes += data.size();
        plat::ReadAt(sx::TextRecordFilePath(sx::ShortBookRecord, file), slot * sx::ShortBookRecord.Bytes(),
                     static_cast<std::size_t>(sx::ShortBookRecord.Bytes()), data);
        bytes += data.size();
    }
    // Zero bytes stand in for the records: only the amount written counts, one record per distinct
    // book. The list is no longer usable afterwards and must be laid again before the next
    // rebuild.
    plat::WriteWholeFile(sx::kNewArrivalsPath, std::string(numbers.size() * sx::kNewArrivalRecordBytes, '\0'));
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const int books = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    // A quarter more entries than books: the default 20000 books give 25000 entries, which name
    // roughly 14300 different ones.
    const int entries = argc > 2 ? std::max(1, std::atoi(argv[2])) : books + books / 4;
    plat::testing::TempTree tree;
    const Clock::time_point laid = Clock::now();
    sx::kiosk::testing::PutBooks(tree, 1, books, u"$T1ほん,$b913", u"$B1,$b913,$q2");
    // The fixed seed draws the same list in every run with the same arguments, so figures of two
    // runs can be compared.
    std::mt19937 random(20);
    std::set<int> numbers;
    const std::string list = MakeList(random, books, entries, numbers);
    std::printf("laid out %d books, %d entries of %zu books, in %.1f s\n", books, entries, numbers.size(),
                MsSince(laid) / 1000);

    std::printf("%5s %12s %12s %8s\n", "round", "rebuild ms", "floor ms", "kept");
    for (int round = 1; round <= 5; ++round) {
        // Laid afresh outside the timed span, since the round before left the floor's zero bytes
        // in its place.
        tree.Write(sx::kNewArrivalsPath, list);
        sx::kiosk::RebuildReport report;
        const Clock::time_point r0 = Clock::now();
        const int result = sx::kiosk::RebuildNewBooksFile(&report);
        // Taken before the result is looked at, so the checks and the second laying of the list
        // stay out of the figure.
        const double rebuildMs = MsSince(r0);
        if (result != sx::kiosk::kRebuildDone) {
            std::printf("rebuild failed: %d (errno %d)\n", result, report.error);
            return 1;
        }
        // The rebuild has rewritten the list, so the full one is put back for the floor to read as
        // many bytes as the rebuild met.
        tree.Write(sx::kNewArrivalsPath, list);
        const Clock::time_point f0 = Clock::now();
        Floor(numbers);
        std::printf("%5d %12.1f %12.1f %8d\n", round, rebuildMs, MsSince(f0), report.kept);
    }
    return 0;
}
