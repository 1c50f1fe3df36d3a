// The per-collection settings program's catalogue check: 100 short-record
// files (100,000 records, a third of them in use with a shop field) read and
// counted. Beside it the floor: the same 100 files opened and read whole with
// bare system calls, nothing counted. That is the least the check needs: it
// has to see every record of every file to count them, and the files are
// read once each, whole; what the check does beyond it (finding the in-use
// mark in each record, reading the list's field of the records in use and
// filing its names) is what it is measured on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/DeskFloor.h"
#include "catalogue/RecordFiles.h"
#include "platform/testing/TempTree.h"
#include "settings-programs/sx41kobetuenv/CollectionCheck.h"

namespace {

double Milliseconds(benchfiles::Clock::time_point from)
{
    return benchfiles::Seconds(from) * 1000.0;
}

// One open, one fstat and one read of the whole file into a reused buffer.
void BareReadWhole(const std::string& path, std::string& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        buffer.resize(static_cast<std::size_t>(st.st_size));
        (void)!::pread(fd, buffer.data(), buffer.size(), 0);
    }
    ::close(fd);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    plat::testing::TempTree tree;
    const auto made = benchfiles::Clock::now();
    const char16_t* shops[] = {u"3:あおば書店", u"3:みどり書房", u"12:そら堂", u":名無し", u"7:くも 書店"};
    for (int f = 0; f < 100; ++f) {
        std::string bytes = sx::NewTextRecordFile(sx::ShortBookRecord, f);
        for (int s = 0; s < sx::kRecordsPerFile; s += 3) {
            const int n = f * sx::kRecordsPerFile + s + 1;
            const std::u16string text = u",$v" + plat::IntToStr(n) + u",$Tある本の題名,$M" + shops[n % 5] + u",$F2:棚,$$";
            std::string record;
            if (sx::EncodeTextRecord(sx::ShortBookRecord, n, text, record))
                bytes.replace(static_cast<std::size_t>(s) * record.size(), record.size(), record);
        }
        benchfiles::WriteFile(deskfloor::Resolved(sx::TextRecordFilePath(sx::ShortBookRecord, f)), bytes);
    }
    std::printf("tree: 100 files, 100000 records, 33400 in use: made in %.2f s\n", benchfiles::Seconds(made));

    std::vector<double> checks, floors;
    sx::CollectionCheckResult result;
    for (int run = 0; run < runs; ++run) {
        auto t = benchfiles::Clock::now();
        sx::CheckCollectionData(1, result);
        checks.push_back(Milliseconds(t));
        t = benchfiles::Clock::now();
        std::string buffer;
        for (int f = 0; f < 100; ++f)
            BareReadWhole(deskfloor::Resolved(sx::TextRecordFilePath(sx::ShortBookRecord, f)), buffer);
        floors.push_back(Milliseconds(t));
    }
    const double check = Median(checks), floor = Median(floors);
    std::printf("check: median %8.2f ms   (%d in use, %d with a code)\n", check, result.inUse, result.withCode);
    std::printf("floor: median %8.2f ms   (the same files read bare)\n", floor);
    std::printf("ratio: %.2f x the floor (target within 2 x)\n", check / floor);
    return 0;
}
