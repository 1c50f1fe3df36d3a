// A lending program's start on a lock folder that holds many young locks of
// its terminal number that no record of the PC names (another PC given the
// number at work): the leftovers of this PC's ended programs freed, the
// notice of another PC found, the lending leftovers freed. Beside it the
// floor: one walk of the lock folder with each lock file read and its time
// looked at, one probe of the folder's clock, and one read of each record of
// this PC's processes, done bare.
//   lending_start_bench [locks] [rounds]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "lending/LoanCommit.h"
#include "platform/testing/TempTree.h"

namespace {

using benchfiles::Clock;
using benchfiles::Figures;
using benchfiles::Of;

double Milliseconds(Clock::time_point from)
{
    return benchfiles::Seconds(from) * 1000;
}

int Arg(int argc, char** argv, int i, int fallback)
{
    return argc > i ? std::atoi(argv[i]) : fallback;
}

// What the start must at least do, bare.
std::size_t BareLook(const std::string& lockFolder, const std::string& recordFolder)
{
    std::size_t read = 0;
    char buffer[64];
    if (DIR* dir = ::opendir(lockFolder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() < 6 || name.compare(name.size() - 6, 6, "_H.txt") != 0)
                continue;
            const std::string path = lockFolder + "/" + name;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            read += n > 0 ? 1 : 0;
        }
        ::closedir(dir);
    }
    const std::string probe = lockFolder + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat st;
        ::fstat(fd, &st);
        ::close(fd);
        ::unlink(probe.c_str());
    }
    if (DIR* dir = ::opendir(recordFolder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const int rfd = ::open((recordFolder + "/" + entry->d_name).c_str(), O_RDONLY | O_CLOEXEC);
            if (rfd >= 0) {
                (void)!::read(rfd, buffer, sizeof buffer);
                ::close(rfd);
            }
        }
        ::closedir(dir);
    }
    return read;
}

} // namespace

int main(int argc, char** argv)
{
    const int locks = Arg(argc, argv, 1, 1000);
    const int rounds = Arg(argc, argv, 2, 20);
    if (locks < 1 || rounds < 1) {
        std::fputs("usage: lending_start_bench [locks >= 1] [rounds >= 1]\n", stderr);
        return 2;
    }
    plat::testing::TempTree tree;
    sx::Locking().mode = 3;
    sx::Locking().wait = 5;
    sx::TerminalEnv().terminalNumber = 1;
    int boxes = 0;
    sx::Ui().messageBox = [&](UnicodeStringView, UnicodeStringView, int) {
        ++boxes;
        return 1;
    };
    const std::string lockFolder = (tree.DataRoot() / "SHELVXGYO" / "HAITA41").string();
    for (int i = 0; i < locks; ++i) {
        const char* kinds[] = {"BKkasi", "userkasizanS", "ZN"};
        benchfiles::WriteFile(lockFolder + "/" + kinds[i % 3] + std::to_string(i) + "_H.txt", "1\r\n");
    }
    // This process's own record: the start reads every record of the PC.
    sx::LockSharedFile(u"kidoumenu", 1, 1);
    sx::LockSharedFile(u"kidoumenu", 1, 9);
    const std::string recordFolder = (tree.DriveC() / "SX41LENV" / "HAITA").string();

    std::vector<double> starts, floors;
    std::size_t found = 0, read = 0;
    for (int round = 0; round < rounds; ++round) {
        auto t = Clock::now();
        sx::FreeEndedProgramsLeftovers();
        const std::vector<UnicodeString> released = sx::lending::ReleaseOwnLendingLeftovers();
        starts.push_back(Milliseconds(t));
        found = sx::SameNumberLocksInUse(1).size();
        if (!released.empty())
            return 1; // young locks of another PC are never freed
        t = Clock::now();
        read = BareLook(lockFolder, recordFolder);
        floors.push_back(Milliseconds(t));
    }
    const Figures start = Of(starts), floor = Of(floors);
    std::printf("%d young locks of the number, no record naming them (%zu seen in use, %zu read bare)\n", locks,
                found, read);
    std::printf("start: median %8.2f ms   p95 %8.2f ms   (leftovers freed, notice found, lending leftovers freed)\n",
                start.median, start.p95);
    std::printf("floor: median %8.2f ms   p95 %8.2f ms   (one walk, each lock read and its time, one probe, each "
                "record read, bare)\n",
                floor.median, floor.p95);
    std::printf("start over floor: %.1fx (%d notices shown)\n", start.median / floor.median, boxes);
    return found == static_cast<std::size_t>(locks) ? 0 : 1;
}
