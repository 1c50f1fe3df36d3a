// The kiosk's keyword search on a large local catalogue, against the floor of
// the same work done bare (the index files read whole and scanned for the
// key's bytes, and the record slots of the hits read, nothing decoded).
//   kiosk_search_bench [titles] [keywords per title]
// Keywords per title: 0 (default) draws 10 to 30 for each title.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "kiosk/KeywordSearch.h"
#include "kiosk/tools/SearchTree.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the floor's work from being optimised away.
volatile std::size_t g_floorSink = 0;

// The start of the line that holds `at`.
std::size_t LineStart(std::string_view bytes, std::size_t at)
{
    while (at > 0 && bytes[at - 1] != '\n')
        --at;
    return at;
}

// The bare work of one search: each index file of its key texts read whole
// once and scanned in one pass of the index's byte scan for the bytes of its
// texts (the first field of each line found taken as it stands, nothing
// decoded or split), and for every hit its status slot and short-record slot.
std::size_t Floor(const std::vector<UnicodeString>& keys, const std::vector<UnicodeString>& zn)
{
    std::size_t found = 0;
    std::string data;
    std::vector<UnicodeString> files;
    std::vector<std::string_view> numbers;
    for (const UnicodeString& key : keys) {
        sx::KeywordIndexPlace place;
        if (!sx::KeywordIndexPlaceOf(key, place) || std::find(files.begin(), files.end(), place.file) != files.end())
            continue;
        files.push_back(place.file);
        if (plat::ReadWholeFile(place.file, data) != 0)
            continue;
        std::vector<std::string> texts;
        for (const UnicodeString& text : keys) {
            sx::KeywordIndexPlace same;
            if (sx::KeywordIndexPlaceOf(text, same) && same.file == place.file)
                texts.push_back(plat::Utf16ToCp932(text));
        }
        const std::vector<std::string_view> needles(texts.begin(), texts.end());
        const std::string_view bytes(data);
        for (std::size_t from = 0; from < bytes.size();) {
            const std::size_t at = sx::FindKeywordIndexBytes(bytes, needles, from);
            if (at == std::string_view::npos)
                break;
            const std::size_t start = LineStart(bytes, at);
            numbers.push_back(bytes.substr(start, bytes.find(',', start) - start));
            const std::size_t end = bytes.find('\n', at);
            from = end == std::string_view::npos ? bytes.size() : end + 1;
        }
        found += numbers.size();
        numbers.clear();
    }
    for (const UnicodeString& number : zn) {
        const int n = plat::LeadingInt(number);
        plat::ReadAt(sx::HoldingsFilePath(sx::RecordFileNumber(n)), sx::RecordSlot(n) * 40, 40, data);
        found += data.size();
        plat::ReadAt(sx::TextRecordFilePath(sx::ShortBookRecord, sx::RecordFileNumber(n)),
                     static_cast<std::int64_t>(sx::RecordSlot(n)) * 1024, 1024, data);
        found += data.size();
    }
    return found;
}

struct Timing {
    double median = 0, p95 = 0;
};

Timing Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

} // namespace

int main(int argc, char** argv)
{
    const int titles = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int perTitle = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    plat::testing::TempTree tree;

    const auto start = Clock::now();
    const sx::kiosk::SearchTree layout = sx::kiosk::MakeSearchTree(titles, perTitle);
    std::printf("laid out %d titles, %lld index lines in %zu files, in %.1f s\n", titles, layout.indexLines,
                layout.indexFiles, std::chrono::duration<double>(Clock::now() - start).count());

    const std::vector<sx::kiosk::SearchQuery> queries = sx::kiosk::SearchTreeQueries(layout, 8);

    constexpr int kRounds = 15;
    std::printf("%-14s %-12s %6s %10s %10s %10s %12s %12s\n", "kind", "key", "hits", "per s", "median ms", "p95 ms",
                "floor med", "floor p95");
    std::map<std::string, std::vector<double>> allByKind, floorByKind;
    for (const sx::kiosk::SearchQuery& q : queries) {
        sx::kiosk::HitList hits;
        int found = 0;
        std::vector<double> ms, floorMs;
        // The first round warms the cache and is not counted.
        for (int round = 0; round <= kRounds; ++round) {
            const auto t0 = Clock::now();
            found = sx::kiosk::SearchByKeyword(q.key, hits);
            if (!q.narrowBy.empty())
                found = sx::kiosk::SearchByAdditionalKeywords(q.narrowBy, hits);
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            std::vector<UnicodeString> keys = sx::kiosk::MakeKeyList(q.key);
            std::vector<UnicodeString> zn = hits.zn;
            sx::kiosk::HitList first;
            if (!q.narrowBy.empty()) {
                const auto more = sx::kiosk::MakeKeyList(q.narrowBy);
                keys.insert(keys.end(), more.begin(), more.end());
                sx::kiosk::SearchByKeyword(q.key, first);
                zn.insert(zn.end(), first.zn.begin(), first.zn.end());
            }
            const auto f0 = Clock::now();
            g_floorSink = g_floorSink + Floor(keys, zn);
            const double floorTook = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
            if (round == 0)
                continue;
            ms.push_back(took);
            floorMs.push_back(floorTook);
            allByKind[q.kind].push_back(took);
            floorByKind[q.kind].push_back(floorTook);
        }
        const Timing t = Summarise(ms);
        const Timing f = Summarise(floorMs);
        std::printf("%-14s %-12s %6d %10.0f %10.3f %10.3f %12.3f %12.3f\n", q.kind,
                    plat::ToUtf8(q.key + (q.narrowBy.empty() ? UnicodeString() : u"+" + q.narrowBy)).c_str(), found,
                    1000.0 / t.median, t.median, t.p95, f.median, f.p95);
    }
    std::printf("\nsummary by kind (all rounds of all keys)\n");
    for (const auto& [kind, ms] : allByKind) {
        const Timing t = Summarise(ms);
        const Timing f = Summarise(floorByKind[kind]);
        std::printf("%-14s searches/s %8.0f  median %7.3f ms  p95 %7.3f ms   floor median %7.3f ms  p95 %7.3f ms"
                    "   ratio %.1fx\n",
                    kind.c_str(), 1000.0 / t.median, t.median, t.p95, f.median, f.p95,
                    f.median > 0 ? t.median / f.median : 0.0);
    }
    return 0;
}
