// Times the published-catalogue search on a generated catalogue: the start's
// load (the file read whole, split, the new-book lists built) and one
// keyword search with its sorted list and grid rows, each beside its floor:
// the same file read and decoded bare, and the same substring scan of the
// lines without the scores and lists.
//   koukai_search_bench [books] [searches]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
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

std::string ReadBare(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const int books = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int searches = argc > 2 ? std::atoi(argv[2]) : 20;
    plat::testing::TempTree tree;
    const std::string path = (tree.DataRoot() / "webindex.txt").string();
    benchfiles::WriteFile(path, CatalogueBytes(books));

    auto start = benchfiles::Clock::now();
    sx::search::PublishedCatalogue catalogue;
    for (int i = 0; i < 5; ++i)
        sx::search::LoadPublishedCatalogue(catalogue, 200);
    const double load = benchfiles::Seconds(start) / 5;
    start = benchfiles::Clock::now();
    std::size_t floorLines = 0;
    for (int i = 0; i < 5; ++i) {
        const UnicodeString text = plat::Cp932ToUtf16(ReadBare(path));
        floorLines = 0;
        for (std::size_t at = 0; (at = text.find(u'\n', at)) != UnicodeString::npos; ++at)
            ++floorLines;
    }
    const double loadFloor = benchfiles::Seconds(start) / 5;

    // A rare word walks the whole catalogue; a common pair stops at the hit limit.
    struct Query {
        const char16_t* text;
        const char* what;
    };
    const Query queries[] = {{u"149999", "one book"}, {u"学校　音楽", "over the limit"}};
    struct Timing {
        double search = 0, floor = 0;
        int hits = 0, rows = 0, floorHits = 0;
    } timings[2];
    for (int q = 0; q < 2; ++q) {
        const std::vector<UnicodeString> words = sx::search::SplitSearchWords(queries[q].text);
        std::vector<UnicodeString> base;
        Timing& t = timings[q];
        start = benchfiles::Clock::now();
        for (int i = 0; i < searches; ++i) {
            t.hits = sx::search::SearchPublishedCatalogue(catalogue.lines, words, 0, 1000, base).hits;
            const plat::TStringList sorted =
                sx::search::BuildSortedList(base, sx::search::kSortByScore, sx::search::ListSearchResults);
            t.rows = static_cast<int>(sx::search::GridRows(sorted, sx::search::ListSearchResults, true).size());
        }
        t.search = benchfiles::Seconds(start) / searches;
        start = benchfiles::Clock::now();
        for (int i = 0; i < searches; ++i) {
            int found = 0;
            for (const UnicodeString& line : catalogue.lines) {
                bool any = false;
                for (const UnicodeString& w : words)
                    any = line.find(w) != UnicodeString::npos || any;
                found += any ? 1 : 0;
                if (found > 1000)
                    break;
            }
            t.floorHits = found;
        }
        t.floor = benchfiles::Seconds(start) / searches;
    }

    std::printf("catalogue of %d books (%zu lines)\n", books, floorLines);
    std::printf("load:   %8.2f ms   floor (read and decode bare): %8.2f ms\n", load * 1e3, loadFloor * 1e3);
    for (int q = 0; q < 2; ++q)
        std::printf("search, %-14s %8.3f ms   floor (substring scan alone): %8.3f ms   (%d hits, %d rows; floor %d)\n",
                    queries[q].what, timings[q].search * 1e3, timings[q].floor * 1e3, timings[q].hits, timings[q].rows,
                    timings[q].floorHits);
    return 0;
}
