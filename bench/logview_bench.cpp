// The log viewer on a year of day logs: the start and first activation
// (listing, size watch, the newest log loaded, sorted by time and put into
// the grid's rows), then every day log loaded, sorted and shown in turn.
// Beside it the floor: the same files opened, read whole and closed bare.
//   logview_bench [days] [lines per day]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "common/DailyLog.h"
#include "maintenance/LogCodes.h"
#include "maintenance/LogKeeping.h"
#include "maintenance/LogView.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using benchfiles::Clock;
using benchfiles::Seconds;
namespace fs = std::filesystem;
using namespace sx::maintenance;

std::size_t BareReadAll(const std::vector<fs::path>& files)
{
    std::size_t total = 0;
    std::string buffer(1 << 20, '\0');
    for (const fs::path& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ssize_t got = 0;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += static_cast<std::size_t>(got);
        ::close(fd);
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 2000;
    plat::testing::TempTree tree;
    const fs::path folder = plat::ResolvePath(sx::kLogFolder);

    // Day logs as the programs write them: menus, places, codes and messages vary.
    const char16_t* messages[] = {u"メニュー起動", u"メニュー終了", u"Shelvixメニューコール", u"端末設定ファイル不在エラー"};
    const char16_t* codes[] = {u"002", u"003", u"004", u"605"};
    std::vector<fs::path> files;
    int y = 2025, m = 4, d = 11;
    const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned seed = 11;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int day = 0; day < days; ++day) {
        UnicodeString text;
        for (int i = 0; i < lines; ++i) {
            const unsigned r = next();
            const int second = static_cast<int>(next() % 86400);
            text += plat::IntToStrZ(second / 3600, 2) + u":" + plat::IntToStrZ(second / 60 % 60, 2) + u":" +
                    plat::IntToStrZ(second % 60, 2) + u"," + plat::IntToStr(static_cast<int>(1 + r % 60)) + u"," +
                    plat::IntToStr(static_cast<int>(101 + r % 9)) + u"," + codes[r % 4] + u"," + messages[r % 4] +
                    u"," + plat::IntToStr(static_cast<int>(r % 100)) + u",PC0" + plat::IntToStr(static_cast<int>(r % 9)) +
                    u",user" + plat::IntToStr(static_cast<int>(r % 40)) + u"\r\n";
        }
        char name[48];
        std::snprintf(name, sizeof name, "%04d%02d%02d.log", y, m, d);
        files.push_back(folder / name);
        benchfiles::WriteFile(files.back(), plat::Utf16ToCp932(text));
        if (++d > monthDays[m - 1]) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    std::uintmax_t bytes = 0;
    for (const fs::path& f : files)
        bytes += fs::file_size(f);

    // Warm the cache the same way for both sides.
    BareReadAll(files);

    auto start = Clock::now();
    const std::size_t bareBytes = BareReadAll(files);
    const double floorAll = Seconds(start);

    start = Clock::now();
    LogView view;
    MenuNames names;
    LoadMenuNames(names);
    plat::TStringList codeList;
    LoadLogCodeList(codeList);
    ListLogFiles(LogViewMode::Day, view.list);
    UnicodeString message;
    CheckLogSize(view.list, sx::LogSizeLimitKb(1), false, u"20260410.log", message);
    view.Load(-1);
    view.ShowSorted(0, names);
    const double firstActivation = Seconds(start);
    const std::size_t firstRows = view.rows.size();

    start = Clock::now();
    std::size_t shown = 0;
    for (int i = 0; i < static_cast<int>(view.list.size()); ++i) {
        view.Load(i);
        view.ShowSorted(0, names);
        shown += view.rows.size();
    }
    const double year = Seconds(start);

    std::printf("logview_bench: %d day logs of %d lines, %.1f MB\n", days, lines, static_cast<double>(bytes) / 1e6);
    std::printf("  start and first activation   %8.3f s  (%zu rows shown)\n", firstActivation, firstRows);
    std::printf("  every day log in turn        %8.3f s  (%zu rows shown)\n", year, shown);
    std::printf("  floor: read every file bare  %8.3f s  (%zu bytes)\n", floorAll, bareBytes);
    std::printf("  year / floor                 %8.1f x\n", floorAll > 0 ? year / floorAll : 0.0);
    return 0;
}
