// One activation of the statistics window on ten school years of lending
// files (class tab, both book rankings, person tab) and the class tab's
// running total; beside each figure the floor: the same listings, opens and
// reads done bare, the counts added into the ranking table and one scan of
// it per threshold pass. The program and the floor take turns round by
// round, each first in every other round.
//   stats_view_bench [pupils per grade] [rounds]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "platform/ByteOrder.h"
#include "BenchFiles.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"
#include "statistics/BookRanking.h"
#include "statistics/ClassStatistics.h"
#include "statistics/PersonRanking.h"
#include "statistics/RankingList.h"
#include "statistics/StatisticsStartUp.h"

namespace {

using namespace sx::statistics;
using benchfiles::Clock;
using benchfiles::Seconds;
using benchfiles::WriteFile;
namespace fs = std::filesystem;

constexpr int kYears = 10;
constexpr int kSchoolYear = 2026;
constexpr int kEntryGroups = 8;
constexpr int kGrades = 6;
constexpr int kBookFiles = 10;

// open, fstat, pread, close: what each probe costs at the least.
std::size_t BareRead(const std::string& path, std::size_t size, std::string& buffer)
{
    buffer.resize(size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    struct stat st;
    (void)::fstat(fd, &st);
    const ssize_t got = ::pread(fd, buffer.data(), size, 0);
    ::close(fd);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// One scan of the table per threshold the ranking tried, counting the cells
// that reach it; a scan ends once more than the list's limit reached it, as
// the program's passes do, so only the last one reads the whole table.
long long ThresholdScans(const RankingTable& table, int passes, int step)
{
    long long kept = 0;
    int threshold = 1;
    for (int p = 0; p < passes; ++p, threshold += step) {
        kept = 0;
        for (int r = 0; r < 1000 && kept <= static_cast<long long>(kRankingListLimit); ++r)
            for (int c = 0; c < 1000; ++c)
                kept += table.At(r, c) >= threshold;
    }
    return kept;
}

std::string Two(int year)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", ((year % 100) + 100) % 100);
    return text;
}

struct Tree {
    fs::path root; // the data drive
    int pupils = 2000;

    void Generate() const
    {
        const fs::path stats = root / "SHELVXGYO" / "KASITOUKEI41";
        const fs::path persons = root / "SHELVXGYO" / "KASIKOZIN41";
        unsigned seed = 7;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
        for (int y = kSchoolYear - kYears + 1; y <= kSchoolYear; ++y) {
            const fs::path year = stats / std::to_string(y);
            std::vector<std::string> groups{"E", "T"};
            for (int g = 0; g < kEntryGroups; ++g)
                groups.push_back("S" + Two(kSchoolYear - g));
            for (const std::string& group : groups)
                for (int k = 0; k < 372; ++k) {
                    std::string b(464, '\0');
                    for (int i = 0; i < 6; ++i)
                        plat::PutI16(b, 2 + (next() % 231) * 2, static_cast<std::int16_t>(1 + next() % 3));
                    WriteFile(year / group / ("KASI_toukei." + std::to_string(k)), b);
                }
            for (int f = 0; f < kBookFiles; ++f) {
                std::string b(28000, '\0');
                for (int i = 0; i < 1000; ++i)
                    plat::PutI16(b, static_cast<std::size_t>(i) * 28 + (next() % 12) * 2,
                                 static_cast<std::int16_t>(next() % 8));
                WriteFile(year / ("Tbook_" + std::to_string(f)), b);
            }
            for (int g = 0; g < kGrades; ++g) {
                const std::string yy = Two(kSchoolYear - g);
                for (int s = 1; s <= pupils; ++s) {
                    // Loans in a few months, so the ranking's thresholds leave a list to look up.
                    std::string b(32, '\0');
                    for (int m = 0; m < 4; ++m)
                        plat::PutI16(b, (next() % 12) * 2, static_cast<std::int16_t>(next() % 12));
                    char six[32];
                    std::snprintf(six, sizeof six, "%s%04d", yy.c_str(), s);
                    WriteFile(persons / std::to_string(y) / ("S" + yy) / (std::string(six) + "_nendo"), b);
                }
            }
        }
        // The catalogue and the user files the rankings look up.
        std::string holdings;
        std::string titles;
        for (int f = 0; f < kBookFiles; ++f) {
            holdings.clear();
            titles.clear();
            for (int i = 0; i < 1000; ++i) {
                const int n = f * 1000 + i + 1;
                sx::HoldingsRecord record;
                record.accessionNumber = n;
                record.status = sx::kStatusRegistered;
                holdings += sx::EncodeHoldingsRecord(record);
                std::string bytes;
                sx::EncodeTextRecord(sx::ShortBookRecord, n,
                                     u"00," + plat::IntToStrZ(n, 6) + u",$v1,$T本の題 " + plat::IntToStr(n) + u",$$",
                                     bytes);
                titles += bytes;
            }
            WriteFile(root / "SHELVXDAT" / "WZFLAG41" / ("WZFLAGn" + std::to_string(f)), holdings);
            WriteFile(root / "SHELVXDAT" / "ZLDATA41" / ("LSYOSIn" + std::to_string(f)), titles);
        }
        for (int g = 0; g < kGrades; ++g) {
            const std::string yy = Two(kSchoolYear - g);
            for (int s = 1; s <= pupils; ++s) {
                char number[32];
                std::snprintf(number, sizeof number, "1123%s%04d", yy.c_str(), s);
                WriteFile(root / "SHELVXGYO" / "KASIDASI" / ("S" + yy) / number,
                          plat::Utf16ToCp932(u"0,1\r\n4," + plat::IntToStr(g + 1) + u"\r\n5,1\r\n6,1\r\n7,名前\r\n"));
            }
        }
    }
};

// The floor of the class tab: each group folder of each year listed once and
// every day file found in it read, bare (a year or a day without a file
// costs no more than the listing).
double ClassFloor(const fs::path& stats, int firstYear, int lastYear)
{
    std::string buffer;
    std::vector<std::string> groups{"E", "T"};
    for (int g = 0; g < kGrades; ++g)
        groups.push_back("S" + Two(kSchoolYear - g));
    const auto start = Clock::now();
    for (int y = firstYear; y <= lastYear; ++y) {
        const std::string year = (stats / std::to_string(y)).string() + "/";
        for (const std::string& group : groups) {
            const std::string folder = year + group;
            DIR* dir = ::opendir(folder.c_str());
            if (!dir)
                continue;
            std::array<bool, 372> present{};
            while (const dirent* entry = ::readdir(dir))
                if (std::strncmp(entry->d_name, "KASI_toukei.", 12) == 0) {
                    const int k = std::atoi(entry->d_name + 12);
                    if (k >= 0 && k < 372)
                        present[static_cast<std::size_t>(k)] = true;
                }
            ::closedir(dir);
            for (int k = 0; k < 372; ++k)
                if (present[static_cast<std::size_t>(k)])
                    BareRead(folder + "/KASI_toukei." + std::to_string(k), 464, buffer);
        }
    }
    return Seconds(start);
}

// The floor of one book ranking. The least the job needs: each year folder
// listed once (most file numbers have no Tbook_ file, so probing a name per
// number would search the folder for names that are not there; the program
// lists once too), every Tbook_ file found read whole and its records' month
// slots added into the table, the threshold scans, and
// the holdings and short records of the ranked books read.
double BookFloor(const fs::path& data, int firstYear, int lastYear, int passes, std::size_t ranked)
{
    std::string buffer;
    const fs::path stats = data / "SHELVXGYO" / "KASITOUKEI41";
    RankingTable table;
    const auto start = Clock::now();
    for (int y = firstYear; y <= lastYear; ++y) {
        const std::string folder = (stats / std::to_string(y)).string();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, "Tbook_", 6) != 0)
                continue;
            const int f = std::atoi(entry->d_name + 6);
            const std::size_t got = BareRead(folder + "/" + entry->d_name, 28000, buffer);
            for (std::size_t i = 0; i + 28 <= got; i += 28) {
                int sum = 0;
                for (std::size_t m = 0; m < 12; ++m)
                    sum += plat::GetI16(buffer, i + m * 2);
                table.At(f, static_cast<int>(i / 28)) += sum;
            }
        }
        ::closedir(dir);
    }
    volatile long long seen = ThresholdScans(table, passes, 2);
    (void)seen;
    for (std::size_t i = 0; i < ranked; ++i) {
        const int f = static_cast<int>(i) / 1000;
        BareRead((data / "SHELVXDAT" / "WZFLAG41" / ("WZFLAGn" + std::to_string(f))).string(), 40, buffer);
        BareRead((data / "SHELVXDAT" / "ZLDATA41" / ("LSYOSIn" + std::to_string(f))).string(), 1024, buffer);
    }
    return Seconds(start);
}

// The floor of the person ranking: each pupil's year count file of the
// grades read by its name (the program probes the serials 1 to 2000 as the
// numbering leaves them) and its months added into the table, the threshold
// scans, and the user files of the ranked pupils read.
double PersonFloor(const fs::path& data, int pupils, int passes, std::size_t ranked)
{
    std::string buffer;
    RankingTable table;
    const auto start = Clock::now();
    for (int g = 0; g < kGrades; ++g) {
        const std::string yy = Two(kSchoolYear - g);
        const std::string folder =
            (data / "SHELVXGYO" / "KASIKOZIN41" / std::to_string(kSchoolYear) / ("S" + yy)).string() + "/";
        for (int s = 1; s <= 2000; ++s) {
            char six[32];
            std::snprintf(six, sizeof six, "%s%04d", yy.c_str(), s);
            if (BareRead(folder + six + "_nendo", 32, buffer) != 32)
                continue;
            int sum = 0;
            for (std::size_t m = 0; m < 12; ++m)
                sum += plat::GetI16(buffer, m * 2);
            const int value = std::atoi(six);
            table.At(value / 1000, value % 1000) += sum;
        }
    }
    volatile long long seen = ThresholdScans(table, passes, 1);
    (void)seen;
    for (std::size_t i = 0; i < ranked && i < static_cast<std::size_t>(pupils) * kGrades; ++i) {
        const std::string yy = Two(kSchoolYear - static_cast<int>(i) % kGrades);
        char number[32];
        std::snprintf(number, sizeof number, "1123%s%04d", yy.c_str(), static_cast<int>(i) / kGrades + 1);
        BareRead((data / "SHELVXGYO" / "KASIDASI" / ("S" + yy) / number).string(), 4096, buffer);
    }
    return Seconds(start);
}

// The rounds of one figure: the program's and the floor's by turns, each
// first in every other round, so both meet warm or cold memory alike.
struct Rounds {
    std::vector<double> program, floor;
    double Program() const { return Median(program); }
    double Floor() const { return Median(floor); }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
};

template <typename Program, typename Floor>
Rounds Alternate(int rounds, Program program, Floor floor)
{
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            r.program.push_back(program());
            r.floor.push_back(floor());
        } else {
            r.floor.push_back(floor());
            r.program.push_back(program());
        }
    }
    return r;
}

void Report(const char* what, double seconds, double floor, double firstProgram, double firstFloor)
{
    std::printf("%-34s %8.3f s   floor %8.3f s   x%.2f   (first round %.3f s, floor %.3f s)\n", what, seconds, floor,
                floor > 0 ? seconds / floor : 0.0, firstProgram, firstFloor);
}

void Report(const char* what, const Rounds& r)
{
    Report(what, r.Program(), r.Floor(), r.program.front(), r.floor.front());
}

} // namespace

int main(int argc, char** argv)
{
    plat::testing::TempTree tempTree;
    plat::SetFixedNow(plat::testing::MakeDateTime(kSchoolYear, 6, 15));
    Tree tree{tempTree.DataRoot(), argc > 1 ? std::atoi(argv[1]) : 2000};
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    std::printf("generating %d school years ...\n", kYears);
    tree.Generate();

    SetStatisticsDates();
    StatisticsEnv& env = StatsEnv();
    env.schoolNumberText = u"123";
    env.schoolNumber3 = u"123";
    env.grades = kGrades;
    env.classes = 20;
    env.highestFileNumber = 999;
    const fs::path stats = tree.root / "SHELVXGYO" / "KASITOUKEI41";

    // Each figure is the median of its rounds; the first round, whose
    // program call is its first in this process, is shown beside it.
    ClassSums sums;
    const auto timed = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return Seconds(start);
    };
    const Rounds classYear = Alternate(
        rounds,
        [&] {
            return timed([&] { SumClassStatistics(ClassSource::FromEnv(env), kSchoolYear, kAllUsers, 0, 0, 0, 0, sums); });
        },
        [&] { return ClassFloor(stats, kSchoolYear, kSchoolYear); });

    std::size_t yearRanked = 0, runningRanked = 0, personsRanked = 0;
    const Rounds bookYear = Alternate(
        rounds,
        [&] { return timed([&] { yearRanked = ShowBookRanking(BookSource::FromEnv(env), kSchoolYear, kSchoolYear, 0).size(); }); },
        [&] { return BookFloor(tree.root, kSchoolYear, kSchoolYear, LastRankingPasses(), yearRanked); });
    const Rounds bookRunning = Alternate(
        rounds, [&] { return timed([&] { runningRanked = ShowBookRanking(BookSource::FromEnv(env), 0, kSchoolYear, 0).size(); }); },
        [&] { return BookFloor(tree.root, kFirstStatisticsYear, kSchoolYear, LastRankingPasses(), runningRanked); });
    const Rounds person = Alternate(
        rounds, [&] { return timed([&] { personsRanked = ShowPersonRanking(PersonSource::FromEnv(env), 2, 0, 1).size(); }); },
        [&] { return PersonFloor(tree.root, tree.pupils, LastRankingPasses(), personsRanked); });
    const Rounds running = Alternate(
        rounds,
        [&] { return timed([&] { SumClassStatisticsAllYears(ClassSource::FromEnv(env), kAllUsers, 0, 0, 0, 0, sums); }); },
        [&] { return ClassFloor(stats, kFirstStatisticsYear, kSchoolYear); });

    std::printf("ranked: %zu books of the year, %zu of all years, %zu pupils; the median of %d rounds\n", yearRanked,
                runningRanked, personsRanked, rounds);
    Report("class tab, school year", classYear);
    Report("book tab, year ranking", bookYear);
    Report("book tab, running ranking", bookRunning);
    Report("person tab, all pupils", person);
    Report("one activation", classYear.Program() + bookYear.Program() + bookRunning.Program() + person.Program(),
           classYear.Floor() + bookYear.Floor() + bookRunning.Floor() + person.Floor(),
           classYear.program.front() + bookYear.program.front() + bookRunning.program.front() + person.program.front(),
           classYear.floor.front() + bookYear.floor.front() + bookRunning.floor.front() + person.floor.front());
    Report("class tab, running total", running);
    return 0;
}
