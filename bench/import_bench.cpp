// The catalogue import on a generated file, against the floor of the same
// file and lock operations done bare on the same disk (see TimedFloor); and
// the preview of a wide file.
//   import_bench [rows]
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DeskFloor.h"
#include "catalogue/CatalogueBase.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "import/ImportPreview.h"
#include "import/ImportRun.h"
#include "import/InportStartUp.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using namespace sx::inport;
using deskfloor::BareLock;
using deskfloor::Resolved;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The twenty fields the generated file maps, by target-field index.
const int kMappedFieldIndexes[20] = {0, 1, 2, 5, 6, 8, 9, 10, 11, 16, 17, 19, 20, 21, 22, 23, 25, 28, 29, 51};

UnicodeString Row(int n)
{
    const UnicodeString s = plat::IntToStr(n);
    const UnicodeString cells[20] = {s,
                                     u"図書館の本" + s,
                                     u"トショカンノホン",
                                     u"学校の物語",
                                     u"ガッコウノモノガタリ",
                                     u"山田 太郎",
                                     u"ヤマダタロウ",
                                     u"佐藤花子",
                                     u"サトウハナコ",
                                     u"第" + s + u"巻",
                                     u"図書館",
                                     u"出版社" + plat::IntToStr(n % 50),
                                     u"シュッパンシャ",
                                     u"2019",
                                     u"240p",
                                     u"21cm",
                                     u"4-06-" + s,
                                     plat::IntToStr(n % 1000),
                                     u"1200",
                                     u"内容の説明" + s};
    UnicodeString line;
    for (int i = 0; i < 20; ++i) {
        if (i)
            line += u',';
        line += cells[i];
    }
    return line;
}

void WriteCsv(UnicodeStringView path, int rows, const std::function<UnicodeString(int)>& row)
{
    std::string bytes;
    for (int n = 1; n <= rows; ++n)
        bytes += plat::Utf16ToCp932(row(n) + u"\r\n");
    const int fd = ::open(Resolved(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

void Prepare(int mode)
{
    plat::ResetPathCache();
    MakeLocalFolders();
    sx::Locking() = {};
    sx::Locking().mode = mode;
    sx::Locking().wait = 5;
    sx::Locking().logTimeOut = false;
    sx::Locking().showWaitMark = false;
    sx::TerminalEnv().terminalNumber = 1;
}

// Returns the seconds of the run and leaves the files in the tree.
double TimedImport(int rows, int& imported)
{
    ImportFile file;
    LoadImportFile(u"\\in.csv", file);
    ConversionOptions options;
    for (int i = 0; i < 20; ++i)
        options.mapping.column[static_cast<std::size_t>(kMappedFieldIndexes[i])] = i;
    RunHooks hooks;
    hooks.cell = [&](int col, int row) -> UnicodeString {
        const auto& cells = file.cells[static_cast<std::size_t>(row - 1)];
        return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : UnicodeString();
    };
    hooks.result = [](const UnicodeString&) {};
    RunCounts counts;
    const auto t0 = Clock::now();
    ImportCatalogueRows(1, rows, options, hooks, counts);
    const double s = Seconds(t0);
    imported = counts.imported;
    return s;
}

void BareRead(const std::string& path, off_t at, std::size_t size)
{
    std::string buffer(size, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        struct stat st;
        (void)::fstat(fd, &st);
        (void)!::pread(fd, buffer.data(), size, at);
        ::close(fd);
    }
}

void BareWrite(bool locked, const std::string& lock, const std::string& path, off_t at, const std::string& bytes)
{
    if (locked)
        BareLock(lock);
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd >= 0) {
        struct stat st;
        (void)::fstat(fd, &st);
        // The file layer writes a record in place under the file's advisory lock.
        (void)::flock(fd, LOCK_EX);
        (void)!::pwrite(fd, bytes.data(), bytes.size(), at);
        ::close(fd);
    }
    if (locked)
        deskfloor::BareUnlock(lock);
}

void BareCreate(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    (void)::link(temp.c_str(), path.c_str());
    ::unlink(temp.c_str());
}

// The floor: the same file operations in the same order, bare. Per row the
// status read, the reads of the full and short record slots the row
// replaces (kept so that a failed step can put them back), then the three
// record writes (each file made whole at its first record, each write under
// its lock in lock mode 3), then the base read and rewritten under its lock
// (lock mode 2 and above), so that a run cut at any row leaves a base that
// covers every row registered. That is the least an import of restorable
// rows needs.
// Every path, lock paths too, is resolved before the timing starts: the
// program's path cache resolves each name once, so resolving inside the
// loop would time work the program does not do.
double TimedFloor(int rows, int mode)
{
    const bool recordLocks = mode >= 3;
    const std::string full(4096, 'x'), shortRecord(1024, 'x'), holdings(40, 'x');
    struct Thousand {
        std::string b, l, w, bLock, lLock, wLock;
    };
    std::vector<Thousand> thousands;
    for (int k = 0; k <= (rows - 1) / 1000; ++k) {
        const UnicodeString kt = plat::IntToStr(k);
        thousands.push_back({Resolved(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn" + kt),
                             Resolved(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn" + kt),
                             Resolved(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn" + kt),
                             Resolved(sx::LockFilePath(u"bsyosi41" + kt)), Resolved(sx::LockFilePath(u"lsyosi41" + kt)),
                             Resolved(sx::LockFilePath(u"wzflag41" + kt))});
    }
    const std::string base = Resolved(sx::kCatalogueBasePath);
    const std::string baseLock = Resolved(sx::LockFilePath(u"ebase"));
    const auto t0 = Clock::now();
    BareCreate(base, std::string(128, '\0'));
    for (int n = 1; n <= rows; ++n) {
        const Thousand& t = thousands[static_cast<std::size_t>((n - 1) / 1000)];
        const off_t slot = (n - 1) % 1000;
        BareRead(t.w, slot * 40, 40);
        BareRead(t.b, slot * 4096, 4096);
        BareRead(t.l, slot * 1024, 1024);
        if (slot == 0)
            BareCreate(t.b, std::string(4096 * 1000, ' '));
        BareWrite(recordLocks, t.bLock, t.b, slot * 4096, full);
        if (slot == 0)
            BareCreate(t.l, std::string(1024 * 1000, ' '));
        BareWrite(recordLocks, t.lLock, t.l, slot * 1024, shortRecord);
        if (slot == 0)
            BareCreate(t.w, std::string(40 * 1000, '\0'));
        BareWrite(recordLocks, t.wLock, t.w, slot * 40, holdings);
        BareRead(base, 0, 128);
        BareWrite(mode >= 2, baseLock, base, 0, std::string(128, '\0'));
    }
    return Seconds(t0);
}

std::string TreeBytes(const plat::testing::TempTree& tree, int rows)
{
    std::string all;
    for (int k = 0; k <= (rows - 1) / 1000; ++k) {
        const UnicodeString kt = plat::IntToStr(k);
        all += tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn" + kt);
        all += tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn" + kt);
        all += tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn" + kt);
    }
    return all + tree.Read(sx::kCatalogueBasePath);
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::string firstFiles;
    for (int mode : {0, 3}) {
        double run = 0, floor = 0;
        int imported = 0;
        std::string files;
        {
            plat::testing::TempTree tree;
            Prepare(mode);
            WriteCsv(u"\\in.csv", rows, Row);
            run = TimedImport(rows, imported);
            files = TreeBytes(tree, rows);
        }
        {
            plat::testing::TempTree tree;
            Prepare(mode);
            floor = TimedFloor(rows, mode);
        }
        if (mode == 0)
            firstFiles = files;
        std::printf("lock mode %d: %d of %d rows imported in %.3f s: %.0f rows/s; floor %.3f s: %.0f rows/s; %.2fx "
                    "the floor%s\n",
                    mode, imported, rows, run, rows / run, floor, rows / floor, run / floor,
                    mode == 0 || files == firstFiles ? "" : "; FILES DIFFER from lock mode 0");
    }

    plat::testing::TempTree tree;
    Prepare(0);
    WriteCsv(u"\\wide.csv", 5000, [](int n) {
        UnicodeString line = plat::IntToStr(n);
        for (int c = 1; c < 60; ++c)
            line += u",値 " + plat::IntToStr(c);
        return line;
    });
    ImportFile file;
    const auto t0 = Clock::now();
    LoadImportFile(u"\\wide.csv", file);
    const double preview = Seconds(t0);
    BareRead(Resolved(u"\\wide.csv"), 0, 1 << 22);
    std::printf("preview of %zu rows x %zu columns: %.3f s\n", file.cells.size(),
                file.cells.empty() ? std::size_t{0} : file.cells[0].size(), preview);
    return 0;
}
