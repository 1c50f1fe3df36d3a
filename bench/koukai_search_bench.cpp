// Times the published-catalogue search on a generated catalogue: the start's
// load (the file read whole, split, the new-book lists built) and one
// keyword search with its sorted list and grid rows, each beside its floor
// (see LoadFloor and SearchFloor for what a floor does and why).
//   koukai_search_bench [books] [searches]
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchFiles.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/UnicodeString.h"
#include "platform/testing/TempTree.h"
#include "search/PublishedFiles.h"
#include "search/PublishedSearch.h"

namespace {

std::string CatalogueBytes(int books)
{
    static const char16_t* const words[] = {u"学校", u"図書館", u"海", u"山", u"宇宙", u"音楽", u"歴史", u"動物"};
    UnicodeString text = u"20260401\r\n見出し\r\n";
    for (int i = 0; i < books; ++i) {
        const UnicodeString a = words[i % 8], b = words[(i / 8) % 8];
        text += plat::IntToStr(100000 + i) + u"," + a + u"と" + b + u"のはなし,ヨミ,シリーズ" + plat::IntToStr(i % 50) +
                u",シリーズヨミ,著者" + plat::IntToStr(i % 300) + u",チョシャ,出版社,2019,20200401," +
                plat::IntToStr((i * 37) % 1000) + u"," + b + u"について書いた本,120,21cm,9784000000000\r\n";
    }
    return plat::Utf16ToCp932(text);
}

// The field `index` of a book line as a view, found by its commas alone.
UnicodeStringView BareField(UnicodeStringView line, int index)
{
    std::size_t from = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t comma = line.find(u',', from);
        if (comma == UnicodeStringView::npos)
            return {};
        from = comma + 1;
    }
    const std::size_t end = line.find(u',', from);
    return line.substr(from, end == UnicodeStringView::npos ? UnicodeStringView::npos : end - from);
}

// The load's floor, the least a start needs: the file read once into a
// buffer of its size, decoded from CP932 by one call of the converter into a
// buffer that cannot be outgrown (a byte never gives more than one UTF-16
// unit), its lines found, and the new-book lists filled from lines 3 to 2000
// by each line's classification field. The lines stay views into the one
// decoded text and the lists hold views; nothing is zero-filled first, and
// the fields are found by bare commas, with no quote handling. The last
// round's buffers live on until the next round replaces them, as the
// program's catalogue does: each round pays for its memory once.
struct BareCatalogue {
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<char16_t[]> text;
    std::vector<UnicodeStringView> lines;
    std::vector<std::vector<UnicodeStringView>> lists;
};

std::size_t LoadFloor(const std::string& path, int newBookCount, BareCatalogue& held)
{
    static const iconv_t decoder = ::iconv_open(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", "CP932");
    BareCatalogue c;
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    c.bytes.reset(new char[size]);
    const ssize_t got = ::read(fd, c.bytes.get(), size);
    ::close(fd);
    c.text.reset(new char16_t[size]);
    char* in = c.bytes.get();
    std::size_t inLeft = got < 0 ? 0 : static_cast<std::size_t>(got);
    char* out = reinterpret_cast<char*>(c.text.get());
    std::size_t outLeft = size * sizeof(char16_t);
    ::iconv(decoder, &in, &inLeft, &out, &outLeft);
    const UnicodeStringView text(c.text.get(), (size * sizeof(char16_t) - outLeft) / sizeof(char16_t));
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(u'\n', at);
        if (end == UnicodeStringView::npos)
            end = text.size();
        const std::size_t cut = end > at && text[end - 1] == u'\r' ? end - 1 : end;
        c.lines.push_back(text.substr(at, cut - at));
        at = end + 1;
    }
    c.lists.resize(sx::search::kBookClasses);
    for (std::size_t i = 2; i < std::min<std::size_t>(c.lines.size(), sx::search::kNewBookLastLine); ++i) {
        auto& list = c.lists[static_cast<std::size_t>(sx::search::BookClass(BareField(c.lines[i], 10)))];
        if (static_cast<int>(list.size()) < newBookCount)
            list.push_back(c.lines[i]);
    }
    held = std::move(c);
    return held.lines.size();
}

struct FloorRow {
    std::array<UnicodeString, 6> cells;
};

// The search's floor: the same substring scan of the lines, stopping one hit
// past the limit, the hits put in order of their score (a stable sort of
// small numbers), and each hit's grid row formatted once from its fields as
// views. The least the job needs: every hit must be found, ordered and shown
// with its six cells; no list text is built and nothing is split twice.
std::vector<FloorRow> SearchFloor(const std::vector<UnicodeString>& lines, const std::vector<UnicodeString>& words,
                                  int limit, int& hits)
{
    struct Hit {
        int score;
        const UnicodeString* line;
    };
    std::vector<Hit> found;
    const int n = static_cast<int>(words.size());
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        int count = 0;
        for (const UnicodeString& w : words) {
            if (line.find(w) != UnicodeString::npos)
                ++count;
        }
        if (count == 0)
            continue;
        found.push_back({1200 - count * 100 / n, &line});
        if (static_cast<int>(found.size()) > limit)
            break;
    }
    hits = static_cast<int>(found.size());
    std::stable_sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.score < b.score; });
    std::vector<FloorRow> rows;
    rows.reserve(found.size());
    for (const Hit& hit : found) {
        UnicodeStringView f[15];
        UnicodeStringView rest = *hit.line;
        int got = 0;
        while (got < 15) {
            const std::size_t comma = rest.find(u',');
            f[got++] = rest.substr(0, comma);
            if (comma == UnicodeStringView::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (got < 15 || static_cast<int>(rows.size()) >= sx::search::kGridMaxFilled)
            continue;
        FloorRow row;
        row.cells = {plat::IntToStr(static_cast<long long>(rows.size()) + 1), UnicodeString(f[0]), UnicodeString(f[1]),
                     UnicodeString(f[3]), UnicodeString(f[10]), UnicodeString(f[8])};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    const int books = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int searches = argc > 2 ? std::atoi(argv[2]) : 20;
    plat::testing::TempTree tree;
    const std::string path = (tree.DataRoot() / "webindex.txt").string();
    benchfiles::WriteFile(path, CatalogueBytes(books));

    // The rounds of the program and of the floor alternate, here and in the
    // searches, so that a busy machine weighs on both alike.
    sx::search::PublishedCatalogue catalogue;
    std::size_t floorLines = 0;
    BareCatalogue bare;
    double load = 0, loadFloor = 0;
    for (int i = 0; i < 5; ++i) {
        auto from = benchfiles::Clock::now();
        sx::search::LoadPublishedCatalogue(catalogue, 200);
        load += benchfiles::Seconds(from) / 5;
        from = benchfiles::Clock::now();
        floorLines = LoadFloor(path, 200, bare);
        loadFloor += benchfiles::Seconds(from) / 5;
    }

    // A rare word walks the whole catalogue; a common pair stops at the hit limit.
    struct Query {
        const char16_t* text;
        const char* what;
    };
    const Query queries[] = {{u"149999", "one book"}, {u"学校　音楽", "over the limit"}};
    struct Timing {
        double search = 0, floor = 0;
        int hits = 0, rows = 0, floorHits = 0, floorRows = 0;
    } timings[2];
    for (int q = 0; q < 2; ++q) {
        const std::vector<UnicodeString> words = sx::search::SplitSearchWords(queries[q].text);
        sx::search::ListLines base;
        Timing& t = timings[q];
        const auto program = [&] {
            const auto from = benchfiles::Clock::now();
            t.hits = sx::search::SearchPublishedCatalogue(catalogue.lines, words, 0, 1000, base).hits;
            const sx::search::SortedList sorted =
                sx::search::BuildSortedList(base, sx::search::kSortByScore, sx::search::ListSearchResults);
            t.rows = static_cast<int>(sx::search::GridRows(base, sorted, sx::search::ListSearchResults, true).size());
            t.search += benchfiles::Seconds(from) / searches;
        };
        const auto floor = [&] {
            const auto from = benchfiles::Clock::now();
            t.floorRows = static_cast<int>(SearchFloor(catalogue.lines, words, 1000, t.floorHits).size());
            t.floor += benchfiles::Seconds(from) / searches;
        };
        // Round by round, the program's search and the floor's by turns, each first in every other round.
        for (int i = 0; i < searches; ++i) {
            if (i % 2 == 0) {
                program();
                floor();
            } else {
                floor();
                program();
            }
        }
    }

    std::printf("catalogue of %d books (%zu lines)\n", books, floorLines);
    std::printf("load:   %8.2f ms   floor (one read, one decode, line views, new-book classes): %8.2f ms   ratio %.2f\n",
                load * 1e3, loadFloor * 1e3, load / loadFloor);
    for (int q = 0; q < 2; ++q)
        std::printf("search, %-14s %8.3f ms   floor (scan, order, rows once): %8.3f ms   ratio %.2f   "
                    "(%d hits, %d rows; floor %d hits, %d rows)\n",
                    queries[q].what, timings[q].search * 1e3, timings[q].floor * 1e3,
                    timings[q].search / timings[q].floor, timings[q].hits, timings[q].rows, timings[q].floorHits,
                    timings[q].floorRows);
    return 0;
}
