/*
 * Builds a repeatable artificial catalogue on disk and draws searches that suit it. A vocabulary
 * is made first, then each title picks words from it; these go into index lines collected per
 * index file, and into a holdings record and a short record written out a thousand at a time. The
 * returned tree keeps the words and each title's picks, from which the queries are drawn later.
 * Both steps use fixed seeds, so adding, dropping or reordering a single draw changes whatever is
 * drawn after it.
 */
#include "kiosk/tools/SearchTree.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "kiosk/KanaVariants.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx::kiosk {
namespace {

constexpr std::u16string_view kKatakana = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユ"
                                          u"ヨラリルレロワンガギグゲゴザジズゼゾダデドバビブベボパピプペポッ";
constexpr std::u16string_view kHiragana =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";
constexpr std::u16string_view kKanji =
    u"山川田森林木花草鳥魚虫犬猫馬牛星空雲雨雪海島町村国語数学理科社会音楽図書館本物語歴史宇宙動植科学日本世界地";

// Words of a two-character prefix and a two- to four-character suffix. One
// prefix in twenty words is "ガッ"; the rest spread over a few hundred prefixes.
void MakeVocabulary(std::mt19937& random, int count, SearchTree& tree)
{
    std::vector<UnicodeString> prefixes;
    std::vector<bool> prefixKatakana;
    // The standard fixes the numbers mt19937 yields but not those of its distributions, so a plain
    // remainder keeps the draws the same on other libraries.
    auto pick = [&](std::u16string_view from) { return from[random() % from.size()]; };
    for (int i = 0; i < 300; ++i) {
        const int kind = i % 3;
        const std::u16string_view from = kind == 0 ? kKatakana : kind == 1 ? kHiragana : kKanji;
        // Braces evaluate from left to right, which fixes the order of the two draws; as arguments
        // of an ordinary call they could swap.
        prefixes.push_back(UnicodeString{pick(from), pick(from)});
        prefixKatakana.push_back(kind == 0);
    }
    for (int i = 0; i < count; ++i) {
        // Words 0, 20, 40 and so on get the shared prefix. SearchTreeQueries finds them again by
        // this spacing, so the two must change together.
        const bool shared = i % 20 == 0;
        const std::size_t p = random() % prefixes.size();
        UnicodeString word = shared ? UnicodeString(u"ガッ") : prefixes[p];
        const bool kata = shared || prefixKatakana[p];
        const int suffix = 2 + static_cast<int>(random() % 3);
        // Outside katakana words the suffix alternates, hiragana first and then kanji.
        for (int j = 0; j < suffix; ++j)
            word += kata ? pick(kKatakana) : (j % 2 ? pick(kKanji) : pick(kHiragana));
        tree.words.push_back(std::move(word));
        tree.katakana.push_back(kata);
    }
}

} // namespace

SearchTree MakeSearchTree(int titles, int keywordsPerTitle)
{
    std::mt19937 random(20260410);
    SearchTree tree;
    // At least 1000 words, so there are 50 or more with the shared prefix; 50000 titles give 10000
    // words.
    MakeVocabulary(random, std::max(1000, titles / 5), tree);
    const auto& words = tree.words;

    std::map<UnicodeString, std::string> indexFiles;
    std::string status, shortRecords;
    for (int n = 1; n <= titles; ++n) {
        const int k = keywordsPerTitle > 0 ? keywordsPerTitle : 10 + static_cast<int>(random() % 21);
        std::vector<int> chosen;
        // A word may be drawn twice for one title and then gives two index lines.
        for (int j = 0; j < k; ++j)
            chosen.push_back(static_cast<int>(random() % words.size()));
        for (const int w : chosen) {
            UnicodeString keyword = words[static_cast<std::size_t>(w)];
            if (tree.katakana[static_cast<std::size_t>(w)] && random() % 5 == 0)
                keyword = MakeKanaKeyVariant(keyword);
            KeywordIndexPlace place;
            KeywordIndexPlaceOf(keyword, place);
            // Titles are handled in ascending order, so the lines within an index file ascend by
            // number too. They stay in memory until the end because one title's keywords scatter
            // over many files.
            indexFiles[place.file] += plat::Utf16ToCp932(KeywordIndexLine(n, keyword) + u"\r\n");
            ++tree.indexLines;
        }
        tree.titleWords.push_back(chosen);

        HoldingsRecord record;
        record.accessionNumber = n;
        record.status = kStatusRegistered;
        status += EncodeHoldingsRecord(record);
        std::string bytes;
        // The title text joins the first two keywords; with a single keyword 1 % 1 is 0 and the
        // first is used twice.
        EncodeTextRecord(ShortBookRecord, n,
                         u",$v1,$T" + words[static_cast<std::size_t>(chosen[0])] + u"の" +
                             words[static_cast<std::size_t>(chosen[1 % chosen.size()])] + u",$$",
                         bytes);
        shortRecords += bytes;
        if (n % 1000 == 0 || n == titles) {
            const int file = RecordFileNumber(n);
            if (n % 1000 != 0) {
                // Fills the last file with blank records: 2500 titles end in file 2, so 2501 to
                // 3000 are added. A last title on a full thousand needs none.
                for (int m = n + 1; m <= (file + 1) * 1000; ++m) {
                    HoldingsRecord blank;
                    blank.accessionNumber = m;
                    status += EncodeHoldingsRecord(blank);
                    shortRecords += BlankTextRecord(ShortBookRecord, m);
                }
            }
            plat::ForceDirectories(u"\\SHELVXDAT\\WZFLAG41");
            plat::ForceDirectories(u"\\SHELVXDAT\\ZLDATA41");
            plat::WriteWholeFile(HoldingsFilePath(file), status);
            plat::WriteWholeFile(TextRecordFilePath(ShortBookRecord, file), shortRecords);
            status.clear();
            shortRecords.clear();
        }
    }
    for (const auto& [path, bytes] : indexFiles) {
        plat::ForceDirectories(path.substr(0, path.rfind(u'\\')));
        plat::WriteWholeFile(path, bytes);
    }
    tree.indexFiles = indexFiles.size();
    return tree;
}

// The tree must hold at least one title and twenty words, since both counts serve as divisors.
std::vector<SearchQuery> SearchTreeQueries(const SearchTree& tree, int perKind)
{
    const auto& words = tree.words;
    std::vector<SearchQuery> queries;
    std::mt19937 random(7);
    for (int i = 0; i < perKind; ++i) {
        std::size_t w = random() % words.size();
        // Draws again until the word is neither one with the shared prefix nor katakana, which
        // leaves hiragana and kanji words.
        while (w % 20 == 0 || tree.katakana[w])
            w = random() % words.size();
        queries.push_back({"rare key", words[w], {}});
    }
    // With 1000 words the draw is 0 to 49, times 20: exactly the indexes 0 to 980 that carry the
    // shared prefix.
    for (int i = 0; i < perKind; ++i)
        queries.push_back({"shared prefix", words[(random() % (words.size() / 20)) * 20], {}});
    for (int i = 0; i < perKind; ++i) {
        // Full width up to the third character, half width after it.
        const UnicodeString word = words[(random() % (words.size() / 20)) * 20];
        // These words have at least four characters, two of prefix and two of suffix, so something
        // is always left to convert after the third.
        queries.push_back({"mixed width", word.substr(0, 3) + MakeKanaKeyVariant(word.substr(3)), {}});
    }
    for (int i = 0; i < perKind; ++i) {
        // Both words come from the same title, so at least that title was filed under the two of
        // them.
        const auto& chosen = tree.titleWords[random() % tree.titleWords.size()];
        queries.push_back({"narrowing", words[static_cast<std::size_t>(chosen[0])],
                           words[static_cast<std::size_t>(chosen[1 % chosen.size()])]});
    }
    return queries;
}

} // namespace sx::kiosk
