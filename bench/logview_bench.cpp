// The log viewer on a year of day logs: the start and first activation
// (listing, size watch, the newest log loaded, sorted by time and put into
// the grid's rows), then every day log loaded, sorted and shown in turn,
// repeated (median and best of the rounds), each round beside its floor.
//   logview_bench [days] [lines per day] [rounds]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

std::string ReadBare(const fs::path& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t have = 0;
        ssize_t got = 0;
        while (have < bytes.size() && (got = ::read(fd, bytes.data() + have, bytes.size() - have)) > 0)
            have += static_cast<std::size_t>(got);
        bytes.resize(have);
    }
    ::close(fd);
    return bytes;
}

// The floor: the least a viewer that shows a day log sorted by time must do,
// done bare. Each file is read whole (open, read, close) and decoded from
// CP932 by the suite's decoder; the text is cut into lines at CR LF and each
// line into its comma-separated fields as views (no copy); the lines are put
// in order of their time field by a stable sort (equal times in file order);
// the cell texts of the shown rows (at most the grid's 4,999) are made, one
// string per column, once. No viewer can show the sorted log with less: it
// must read and decode every byte, find every field to sort and show, order
// the lines, and own the texts the grid shows. What the program does beyond
// is its own rule: the comma-text blanks and quotes, the dropped lines, the
// tie order of the whole entry and the menu names of the menu column.
std::size_t FloorAll(const std::vector<fs::path>& files)
{
    std::size_t shown = 0;
    std::vector<std::u16string_view> cells;
    std::vector<std::uint32_t> order;
    std::vector<sx::maintenance::LogRow> rows;
    for (const fs::path& path : files) {
        const UnicodeString text = plat::Cp932ToUtf16(ReadBare(path));
        const std::u16string_view all = text;
        cells.clear();
        std::size_t p = 0;
        while (p < all.size()) {
            std::size_t end = all.find(u'\n', p);
            if (end == std::u16string_view::npos)
                end = all.size();
            std::u16string_view line = all.substr(p, end - p);
            if (!line.empty() && line.back() == u'\r')
                line.remove_suffix(1);
            p = end + 1;
            for (std::size_t c = 0; c < 8; ++c) {
                const std::size_t comma = line.find(u',');
                cells.push_back(line.substr(0, comma));
                line = comma == std::u16string_view::npos ? std::u16string_view() : line.substr(comma + 1);
            }
        }
        order.resize(cells.size() / 8);
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return cells[a * 8] < cells[b * 8]; });
        rows.clear();
        rows.resize(std::min<std::size_t>(order.size(), kMaxShownLines));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < 8; ++c)
                rows[r][c].assign(cells[order[r] * 8 + c]);
        shown += rows.size();
    }
    return shown;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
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
    FloorAll(files);

    auto start = Clock::now();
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

    // Program and floor in turn, so that both meet the same load of the machine.
    std::vector<double> years, floors;
    std::size_t shown = 0, floorShown = 0;
    for (int round = 0; round < rounds; ++round) {
        start = Clock::now();
        shown = 0;
        for (int i = 0; i < static_cast<int>(view.list.size()); ++i) {
            view.Load(i);
            view.ShowSorted(0, names);
            shown += view.rows.size();
        }
        years.push_back(Seconds(start));
        start = Clock::now();
        floorShown = FloorAll(files);
        floors.push_back(Seconds(start));
    }
    const double year = Median(years), floorAll = Median(floors);

    std::printf("logview_bench: %d day logs of %d lines, %.1f MB, %d rounds\n", days, lines,
                static_cast<double>(bytes) / 1e6, rounds);
    std::printf("  start and first activation   %8.3f s  (%zu rows shown)\n", firstActivation, firstRows);
    std::printf("  every day log in turn        %8.3f s median, %.3f s best  (%zu rows shown)\n", year,
                *std::min_element(years.begin(), years.end()), shown);
    std::printf("  floor: read, decode, split, sort by time, fill the cells\n"
                "                               %8.3f s median, %.3f s best  (%zu rows)\n",
                floorAll, *std::min_element(floors.begin(), floors.end()), floorShown);
    std::printf("  year / floor                 %8.2f x (medians)\n", floorAll > 0 ? year / floorAll : 0.0);
    return 0;
}
