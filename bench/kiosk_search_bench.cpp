// The kiosk's keyword search on a large local catalogue, against the floor of
// the same file work done bare (open, read whole and close the index files
// and the record slots, no decoding).
//   kiosk_search_bench [titles] [keywords per title]
// Keywords per title: 0 (default) draws 10 to 30 for each title.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "kiosk/KanaVariants.h"
#include "kiosk/KeywordSearch.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::u16string_view kKatakana = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユ"
                                          u"ヨラリルレロワンガギグゲゴザジズゼゾダデドバビブベボパピプペポッ";
constexpr std::u16string_view kHiragana =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";
constexpr std::u16string_view kKanji =
    u"山川田森林木花草鳥魚虫犬猫馬牛星空雲雨雪海島町村国語数学理科社会音楽図書館本物語歴史宇宙動植科学日本世界地";

struct Vocabulary {
    std::vector<UnicodeString> words;
    std::vector<bool> katakana;
};

// Words of a two-character prefix and a two- to four-character suffix. One
// prefix in twenty words is "ガッ", so its index file is large; the rest
// spread over a few hundred prefixes.
Vocabulary MakeVocabulary(std::mt19937& random, int count)
{
    std::vector<UnicodeString> prefixes;
    std::vector<bool> prefixKatakana;
    auto pick = [&](std::u16string_view from) { return from[random() % from.size()]; };
    for (int i = 0; i < 300; ++i) {
        const int kind = i % 3;
        const std::u16string_view from = kind == 0 ? kKatakana : kind == 1 ? kHiragana : kKanji;
        prefixes.push_back(UnicodeString{pick(from), pick(from)});
        prefixKatakana.push_back(kind == 0);
    }
    Vocabulary v;
    for (int i = 0; i < count; ++i) {
        const bool shared = i % 20 == 0;
        const std::size_t p = random() % prefixes.size();
        UnicodeString word = shared ? UnicodeString(u"ガッ") : prefixes[p];
        const bool kata = shared || prefixKatakana[p];
        const int suffix = 2 + static_cast<int>(random() % 3);
        for (int j = 0; j < suffix; ++j)
            word += kata ? pick(kKatakana) : (j % 2 ? pick(kKanji) : pick(kHiragana));
        v.words.push_back(std::move(word));
        v.katakana.push_back(kata);
    }
    return v;
}

struct Layout {
    Vocabulary vocabulary;
    std::vector<std::vector<int>> titleWords; // per title, its vocabulary entries
    long long indexLines = 0;
    std::size_t indexFiles = 0;
};

Layout LayOut(int titles, int keywordsPerTitle)
{
    std::mt19937 random(20260410);
    Layout layout;
    layout.vocabulary = MakeVocabulary(random, std::max(1000, titles / 5));
    const auto& words = layout.vocabulary.words;

    std::map<UnicodeString, std::string> indexFiles;
    std::string status, shortRecords;
    for (int n = 1; n <= titles; ++n) {
        const int k = keywordsPerTitle > 0 ? keywordsPerTitle : 10 + static_cast<int>(random() % 21);
        std::vector<int> chosen;
        for (int j = 0; j < k; ++j)
            chosen.push_back(static_cast<int>(random() % words.size()));
        for (const int w : chosen) {
            // A katakana keyword is filed half-width in one record of five.
            UnicodeString keyword = words[static_cast<std::size_t>(w)];
            if (layout.vocabulary.katakana[static_cast<std::size_t>(w)] && random() % 5 == 0)
                keyword = sx::kiosk::MakeKanaKeyVariant(keyword);
            sx::KeywordIndexPlace place;
            sx::KeywordIndexPlaceOf(keyword, place);
            indexFiles[place.file] += plat::Utf16ToCp932(sx::KeywordIndexLine(n, keyword) + u"\r\n");
            ++layout.indexLines;
        }
        layout.titleWords.push_back(chosen);

        sx::HoldingsRecord record;
        record.accessionNumber = n;
        record.status = sx::kStatusRegistered;
        status += sx::EncodeHoldingsRecord(record);
        std::string bytes;
        sx::EncodeTextRecord(sx::ShortBookRecord, n,
                             u",$v1,$T" + words[static_cast<std::size_t>(chosen[0])] + u"の" +
                                 words[static_cast<std::size_t>(chosen[1 % chosen.size()])] + u",$$",
                             bytes);
        shortRecords += bytes;
        if (n % 1000 == 0 || n == titles) {
            const int file = sx::RecordFileNumber(n);
            // A last file is filled up to its 1000 records, as the store makes it.
            if (n % 1000 != 0) {
                for (int m = n + 1; m <= (file + 1) * 1000; ++m) {
                    sx::HoldingsRecord blank;
                    blank.accessionNumber = m;
                    status += sx::EncodeHoldingsRecord(blank);
                    shortRecords += sx::BlankTextRecord(sx::ShortBookRecord, m);
                }
            }
            plat::ForceDirectories(u"\\SHELVXDAT\\WZFLAG41");
            plat::ForceDirectories(u"\\SHELVXDAT\\ZLDATA41");
            plat::WriteWholeFile(sx::HoldingsFilePath(file), status);
            plat::WriteWholeFile(sx::TextRecordFilePath(sx::ShortBookRecord, file), shortRecords);
            status.clear();
            shortRecords.clear();
        }
    }
    for (const auto& [path, bytes] : indexFiles) {
        plat::ForceDirectories(path.substr(0, path.rfind(u'\\')));
        plat::WriteWholeFile(path, bytes);
    }
    layout.indexFiles = indexFiles.size();
    return layout;
}

// The bare file work of one search: each index file of its key texts read whole once,
// and for every hit its status slot and short-record slot.
std::size_t Floor(const std::vector<UnicodeString>& keys, const std::vector<UnicodeString>& zn)
{
    std::size_t bytes = 0;
    std::string data;
    std::vector<UnicodeString> files;
    for (const UnicodeString& key : keys) {
        sx::KeywordIndexPlace place;
        if (!sx::KeywordIndexPlaceOf(key, place) || std::find(files.begin(), files.end(), place.file) != files.end())
            continue;
        files.push_back(place.file);
        if (plat::ReadWholeFile(place.file, data) == 0)
            bytes += data.size();
    }
    for (const UnicodeString& number : zn) {
        const int n = plat::LeadingInt(number);
        plat::ReadAt(sx::HoldingsFilePath(sx::RecordFileNumber(n)), sx::RecordSlot(n) * 40, 40, data);
        bytes += data.size();
        plat::ReadAt(sx::TextRecordFilePath(sx::ShortBookRecord, sx::RecordFileNumber(n)),
                     static_cast<std::int64_t>(sx::RecordSlot(n)) * 1024, 1024, data);
        bytes += data.size();
    }
    return bytes;
}

struct Timing {
    double median = 0, p95 = 0;
};

Timing Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

struct Query {
    const char* kind;
    UnicodeString key;
    UnicodeString narrowBy; // empty: a plain search
};

} // namespace

int main(int argc, char** argv)
{
    const int titles = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int perTitle = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    plat::testing::TempTree tree;

    const auto start = Clock::now();
    const Layout layout = LayOut(titles, perTitle);
    std::printf("laid out %d titles, %lld index lines in %zu files, in %.1f s\n", titles, layout.indexLines,
                layout.indexFiles, std::chrono::duration<double>(Clock::now() - start).count());

    const auto& words = layout.vocabulary.words;
    std::vector<Query> queries;
    std::mt19937 random(7);
    for (int i = 0; i < 8; ++i) {
        std::size_t w = random() % words.size();
        while (w % 20 == 0 || layout.vocabulary.katakana[w])
            w = random() % words.size();
        queries.push_back({"rare key", words[w], {}});
    }
    for (int i = 0; i < 8; ++i)
        queries.push_back({"shared prefix", words[(random() % (words.size() / 20)) * 20], {}});
    for (int i = 0; i < 8; ++i) {
        // Full width up to the third character, half width after it.
        const UnicodeString word = words[(random() % (words.size() / 20)) * 20];
        queries.push_back({"mixed width", word.substr(0, 3) + sx::kiosk::MakeKanaKeyVariant(word.substr(3)), {}});
    }
    for (int i = 0; i < 8; ++i) {
        const auto& chosen = layout.titleWords[random() % layout.titleWords.size()];
        queries.push_back({"narrowing", words[static_cast<std::size_t>(chosen[0])],
                           words[static_cast<std::size_t>(chosen[1 % chosen.size()])]});
    }

    constexpr int kRounds = 15;
    std::printf("%-14s %-12s %6s %10s %10s %10s %12s %12s\n", "kind", "key", "hits", "per s", "median ms", "p95 ms",
                "floor med", "floor p95");
    std::map<std::string, std::vector<double>> allByKind, floorByKind;
    for (const Query& q : queries) {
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
            Floor(keys, zn);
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
        std::printf("%-14s searches/s %8.0f  median %7.3f ms  p95 %7.3f ms   floor median %7.3f ms  p95 %7.3f ms\n",
                    kind.c_str(), 1000.0 / t.median, t.median, t.p95, f.median, f.p95);
    }
    return 0;
}
