// Registration and keyword look-up on a growing store, against the floor of
// writing the same record bytes with one write each.
//   catalogue_bench [items] [lookups] [lock mode]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "catalogue/BarcodeToAccession.h"
#include "catalogue/CatalogueBase.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/Registration.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

const std::vector<UnicodeString> kWords = {
    u"図書館", u"学校", u"物語", u"歴史", u"科学", u"宇宙", u"動物", u"植物", u"音楽", u"数学",
    u"日本", u"世界", u"地図", u"料理", u"昆虫", u"恐竜", u"鉄道", u"天気", u"魔法", u"冒険",
    u"ひみつ", u"なぞ", u"ふしぎ", u"はじめて", u"たのしい", u"ロボット", u"サッカー", u"プログラミング",
};
const std::vector<UnicodeString> kFamilyNames = {u"山田", u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤", u"渡辺", u"中村"};
const std::vector<UnicodeString> kGivenNames = {u"太郎", u"花子", u"一郎", u"美咲", u"健太", u"陽子"};

// Titles mix a few common words (some index files grow long) with generated
// kanji and katakana words (keywords spread over many files, as in a real collection).
class ItemMaker {
public:
    void Fill(sx::CatalogueFields& w, int n)
    {
        w.Eznum = sx::AccessionNumberText(n);
        w.EbookN = Word() + u"の" + Word() + u" : " + Word() + u"編";
        w.EbookY = Katakana(4) + Katakana(3);
        w.EwriterN = Pick(kFamilyNames) + u"，" + Pick(kGivenNames);
        w.EkenmeiN = Word() + u"－" + Word();
        w.EpubN = u"出版社";
        w.EpubY = plat::IntToStr(1990 + static_cast<int>(m_random() % 35));
        w.Ebunrui = plat::IntToStr(static_cast<int>(m_random() % 1000)) + u".1";
        w.Eisbn = u"978-4-" + plat::IntToStrZ(static_cast<long long>(m_random() % 100000000), 8) + u"-0";
        w.Ezenkoku = plat::IntToStr(20000000 + n);
        w.Mnaiyou = u"「" + Word() + Word() + u"」の" + Word() + u"と" + Word() + u"について";
        w.CBsiryou = u"3:図書";
        w.CBhimoku = u"1:図書費";
        w.CBsyubetu = u"1:購入";
        w.Eszei = u"10";
        w.Ekprice = u"1500";
        w.Eukey = u"2024/04/01";
        w.CBsintyakuN = true;
    }

private:
    UnicodeString Pick(const std::vector<UnicodeString>& from) { return from[m_random() % from.size()]; }
    UnicodeString Word()
    {
        switch (m_random() % 4) {
        case 0:
            return Pick(kWords);
        case 1:
            return Katakana(3 + static_cast<int>(m_random() % 3));
        default: {
            UnicodeString word;
            for (int i = 2 + static_cast<int>(m_random() % 2); i > 0; --i)
                word.push_back(static_cast<char16_t>(0x4E00 + m_random() % 6000));
            return word;
        }
        }
    }
    UnicodeString Katakana(int length)
    {
        UnicodeString word;
        for (int i = 0; i < length; ++i)
            word.push_back(static_cast<char16_t>(0x30A2 + m_random() % 80));
        return word;
    }

    std::mt19937 m_random{20260410};
};

// The floor: the same record bytes, one pwrite each, into files held open.
double WriteFloor(const std::vector<int>& numbers, const std::string& folder)
{
    const std::string full(4096, 'a'), shortRecord(1024, 'b'), status(40, 'c');
    std::vector<int> fds;
    const Clock::time_point start = Clock::now();
    for (const char* name : {"/full", "/short", "/status"})
        fds.push_back(::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    for (int n : numbers) {
        const off_t slot = n - 1;
        if (::pwrite(fds[0], full.data(), full.size(), slot * 4096) < 0 ||
            ::pwrite(fds[1], shortRecord.data(), shortRecord.size(), slot * 1024) < 0 ||
            ::pwrite(fds[2], status.data(), status.size(), slot * 40) < 0)
            std::perror("pwrite");
    }
    for (int fd : fds)
        ::close(fd);
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lookups = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int lockMode = argc > 3 ? std::atoi(argv[3]) : 0;

    plat::testing::TempTree tree;
    sx::Locking().mode = lockMode;
    sx::Locking().wait = 5;
    sx::Locking().showWaitMark = false;
    sx::TerminalEnv().terminalNumber = 1;
    for (const char16_t* folder : {u"\\SHELVXDAT\\WZFLAG41", u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41"})
        plat::ForceDirectories(folder);

    sx::CatalogueFields window;
    sx::ReadCatalogueBase(window);
    ItemMaker maker;
    std::vector<UnicodeString> keywords;
    std::vector<int> numbers;
    int failed = 0;

    const Clock::time_point start = Clock::now();
    for (int n = 1; n <= items; ++n) {
        maker.Fill(window, n);
        if (sx::RegisterCatalogueItem(n, 0, window) != sx::kRegistered)
            ++failed;
        for (const UnicodeString& k : sx::CurrentRecordKeywords().Keywords()) {
            if (k.size() >= 2 && keywords.size() < 200000)
                keywords.push_back(k);
        }
        numbers.push_back(n);
    }
    const double registerSeconds = Seconds(start);

    std::mt19937 random(7);
    long long hits = 0;
    std::vector<int> found;
    const Clock::time_point lookStart = Clock::now();
    for (int i = 0; i < lookups && !keywords.empty(); ++i) {
        const UnicodeString& term = keywords[random() % keywords.size()];
        const int count = sx::SearchKeywordIndex(term.substr(0, 3), found);
        hits += count > 0 ? count : 0;
    }
    const double lookSeconds = Seconds(lookStart);

    const std::string floorFolder = (tree.DataRoot() / "floor").string();
    plat::ForceDirectories(plat::FromUtf8(floorFolder));
    const double floorSeconds = WriteFloor(numbers, floorFolder);

    std::uint64_t indexBytes = 0, indexFiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.DataRoot() / "SHELVXIDX")) {
        if (entry.is_regular_file()) {
            ++indexFiles;
            indexBytes += entry.file_size();
        }
    }

    std::printf("lock mode %d, %d items registered (%d failed) in %.3f s: %.0f items/s, %.3f ms/item\n", lockMode,
                items, failed, registerSeconds, items / registerSeconds, 1000.0 * registerSeconds / items);
    std::printf("keyword index: %llu files, %.1f MB\n", static_cast<unsigned long long>(indexFiles),
                indexBytes / 1e6);
    std::printf("%d look-ups (first three characters of filed keywords) in %.3f s: %.1f us/look-up, "
                "%.1f lines found on average\n", lookups, lookSeconds,
                1e6 * lookSeconds / lookups, static_cast<double>(hits) / lookups);
    std::printf("floor: the same record bytes (4096 + 1024 + 40 per item), one pwrite each into open files: "
                "%.3f s, %.0f items/s\n",
                floorSeconds, items / floorSeconds);
    return failed == 0 ? 0 : 1;
}
