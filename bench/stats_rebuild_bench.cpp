// The statistics rebuilt from one school year of lending histories (100,000
// loans and returns of 800 pupils and 8,000 books), from the text histories
// and from the binary ones; beside each figure the floor: the histories read
// once and the same tree (its folders and files) made once, bare, and the
// share of the program's time that goes to what the floor does not do (the
// histories' decoding and the counting).
// Each run starts without provisional folders (an earlier rebuild's removal
// is not timed).
//   stats_rebuild_bench [events] [years]     (ten years: 1000000 10)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lending/LendingHistories.h"
#include "BenchFiles.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/testing/TempTree.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsStartUp.h"

namespace {

using namespace sx::statistics;
using benchfiles::Clock;
using benchfiles::Seconds;
using benchfiles::WriteFile;
namespace fs = std::filesystem;

constexpr int kSchoolYear = 2026;
constexpr int kPupils = 800;
constexpr int kBooks = 8000;

std::string ReadFile(const fs::path& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        (void)!::read(fd, bytes.data(), bytes.size());
    }
    ::close(fd);
    return bytes;
}

void Generate(const fs::path& data, long long events, int years)
{
    unsigned seed = 11;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
    const long long perYear = events / years;
    for (int y = kSchoolYear - years + 1; y <= kSchoolYear; ++y) {
        std::map<int, std::u16string> text;
        std::map<int, std::string> records;
        for (long long i = 0; i < perYear; ++i) {
            const int dayIndex = static_cast<int>(next() % 372);
            int month = dayIndex / 31 + 4;
            if (month > 12)
                month -= 12;
            const int day = dayIndex % 31 + 1 > 28 ? 28 : dayIndex % 31 + 1;
            const int year = month < 4 ? y + 1 : y;
            const int pupil = static_cast<int>(next() % kPupils);
            const int grade = pupil % 6 + 1;
            sx::lending::LendingEvent e;
            e.event = i % 2 == 0 ? 1 : 0;
            e.accessionText = plat::IntToStr(static_cast<int>(next() % kBooks) + 1);
            e.date = year * 10000 + month * 100 + day;
            e.dayIndex = dayIndex;
            e.userNumberText =
                u"1123" + plat::IntToStrZ((kSchoolYear - grade + 1) % 100, 2) + plat::IntToStrZ(pupil / 6 + 1, 4);
            e.grade = grade;
            e.classNumber = static_cast<int>(next() % 4) + 1;
            e.classGroup = static_cast<int>(next() % 11);
            text[month] += sx::lending::LendingLogLine(e);
            records[month] += sx::lending::LendingLogRecord(e);
        }
        for (const auto& [month, lines] : text)
            WriteFile(data / "SHELVXGYO" / "KASIKIROKU_A" / std::to_string(y) /
                          ("kasikirokuA." + std::to_string(month)),
                      plat::Utf16ToUtf16Le(lines));
        for (const auto& [month, bytes] : records)
            WriteFile(data / "SHELVXGYO" / "KASIKIROKU_B" / std::to_string(y) /
                          ("kasikirokuB." + std::to_string(month)),
                      bytes);
    }
}

// What the rebuild left: its folders (parents first) and its files with their sizes.
struct RebuiltTree {
    std::vector<fs::path> folders;
    std::vector<std::pair<fs::path, std::uintmax_t>> files;
};

// The same file work bare: every history read once, each folder of the
// rebuilt tree made once and each of its files created and written once.
// Counting the loans in memory is the program's own work and not timed here;
// a sum of the event bytes keeps the reads from being dropped.
struct FloorTimes {
    double read = 0, written = 0;
};

FloorTimes Floor(const fs::path& data, bool text, const RebuiltTree& tree)
{
    FloorTimes times;
    auto start = Clock::now();
    long long seen = 0;
    const fs::path root = data / "SHELVXGYO" / (text ? "KASIKIROKU_A" : "KASIKIROKU_B");
    for (const auto& year : fs::directory_iterator(root))
        for (const auto& file : fs::directory_iterator(year.path())) {
            const std::string bytes = ReadFile(file.path());
            seen += static_cast<long long>(bytes.size()) + (bytes.empty() ? 0 : bytes[0]);
        }
    times.read = Seconds(start);
    start = Clock::now();
    for (const fs::path& folder : tree.folders)
        ::mkdir(folder.c_str(), 0755);
    std::string zeros;
    for (const auto& [path, size] : tree.files) {
        zeros.assign(static_cast<std::size_t>(size), '\0');
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            continue;
        (void)!::write(fd, zeros.data(), zeros.size());
        ::close(fd);
    }
    volatile long long keep = seen;
    (void)keep;
    times.written = Seconds(start);
    return times;
}

RebuiltTree TreeOf(const fs::path& data)
{
    RebuiltTree tree;
    tree.folders.push_back(data / "floor");
    tree.folders.push_back(data / "floor" / "SHELVXGYO");
    for (const char* folder : {"k_KASITOUKEI41", "k_KASIKOZIN41"}) {
        tree.folders.push_back(data / "floor" / "SHELVXGYO" / folder);
        for (const auto& entry : fs::recursive_directory_iterator(data / "SHELVXGYO" / folder)) {
            const fs::path copy = data / "floor" / fs::relative(entry.path(), data);
            if (entry.is_directory())
                tree.folders.push_back(copy); // listed before what it holds
            else if (entry.is_regular_file())
                tree.files.emplace_back(copy, entry.file_size());
        }
    }
    return tree;
}

} // namespace

int main(int argc, char** argv)
{
    const long long events = argc > 1 ? std::atoll(argv[1]) : 100000;
    const int years = argc > 2 ? std::atoi(argv[2]) : 1;
    plat::testing::TempTree tempTree;
    plat::SetFixedNow(plat::testing::MakeDateTime(kSchoolYear + 1, 3, 31));
    std::printf("generating %lld events over %d school year(s) ...\n", events, years);
    Generate(tempTree.DataRoot(), events, years);
    SetStatisticsDates();
    StatisticsEnv& env = StatsEnv();
    env.grades = 6;
    env.classes = 4;
    env.highestFileNumber = 0;

    RebuildOptions options;
    options.recheckClassification = false;
    for (const bool text : {true, false}) {
        // Each run on a tree without an earlier rebuild's folders, as the floor writes.
        for (const char* folder : {"k_KASITOUKEI41", "k_KASIKOZIN41"})
            fs::remove_all(tempTree.DataRoot() / "SHELVXGYO" / folder);
        RebuildOutcome outcome;
        // The rebuild reads and decodes every history before its first
        // event, and counts its last event before it writes the tree: its
        // progress tells the three parts apart (a look at the clock an event).
        Clock::time_point firstEvent{}, lastEvent{};
        options.progress = [&](long long done, long long) {
            lastEvent = Clock::now();
            if (done == 1)
                firstEvent = lastEvent;
        };
        const auto start = Clock::now();
        RebuildFromRecords(text ? HistorySource::TextA : HistorySource::RecordsB, options, outcome);
        const double seconds = Seconds(start);
        const double readAndDecoded = std::chrono::duration<double>(firstEvent - start).count();
        const double counted = std::chrono::duration<double>(lastEvent - firstEvent).count();
        const auto tree = TreeOf(tempTree.DataRoot());
        const FloorTimes floor = Floor(tempTree.DataRoot(), text, tree);
        const double floorSeconds = floor.read + floor.written;
        fs::remove_all(tempTree.DataRoot() / "floor");
        std::printf("%-26s %8.3f s   floor %8.3f s   x%.2f   (%lld loans, %zu folders, %zu files)\n",
                    text ? "rebuild from histories A" : "rebuild from histories B", seconds, floorSeconds,
                    floorSeconds > 0 ? seconds / floorSeconds : 0.0, outcome.counted, tree.folders.size(),
                    tree.files.size());
        // What the bare floor does not do: the decoding (what the reads took
        // beyond the floor's reads) and the events taken apart and counted.
        const double notInFloor = std::max(0.0, readAndDecoded - floor.read) + counted;
        std::printf("  read%s %.3f s (floor's reads %.3f s), events taken apart and counted %.3f s, tree written "
                    "%.3f s (floor's %.3f s): %s and counting are %.0f%% of the program's time\n",
                    text ? " and decoded" : "", readAndDecoded, floor.read, counted,
                    seconds - readAndDecoded - counted, floor.written, text ? "text decoding" : "record decoding",
                    seconds > 0 ? 100.0 * notInFloor / seconds : 0.0);
    }
    return 0;
}
