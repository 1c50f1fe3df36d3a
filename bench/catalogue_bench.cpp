// Registration and keyword look-up on a growing store, against the floor of
// the same file operations and the same locks done bare.
//   catalogue_bench [items] [lookups] [lock mode]
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DeskFloor.h"
#include "catalogue/BarcodeToAccession.h"
#include "catalogue/CatalogueBase.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/KeywordExtraction.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/RecordFiles.h"
#include "catalogue/Registration.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBibNumberBase = 20000000; // the items' national bibliography numbers

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

const std::vector<UnicodeString> kWords = {
    u"図書館", u"学校",   u"物語",     u"歴史",     u"科学",     u"宇宙",     u"動物",
    u"植物",   u"音楽",   u"数学",     u"日本",     u"世界",     u"地図",     u"料理",
    u"昆虫",   u"恐竜",   u"鉄道",     u"天気",     u"魔法",     u"冒険",     u"ひみつ",
    u"なぞ",   u"ふしぎ", u"はじめて", u"たのしい", u"ロボット", u"サッカー", u"プログラミング",
};
const std::vector<UnicodeString> kFamilyNames = {u"山田", u"佐藤", u"鈴木", u"高橋",
                                                 u"田中", u"伊藤", u"渡辺", u"中村"};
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
        w.Ezenkoku = plat::IntToStr(kBibNumberBase + n);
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
        case 0: return Pick(kWords);
        case 1: return Katakana(3 + static_cast<int>(m_random() % 3));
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

// What one registration writes, kept to replay it bare.
struct ItemWrites {
    int number = 0;
    std::string numberIndexFile; // relative
    int numberIndexSlot = 0;
    std::vector<std::pair<std::string, std::string>> indexLines; // index file (relative), line bytes
};

// "\SHELVXIDX\a\b\c" as a path below the data root.
std::string Relative(UnicodeStringView systemPath)
{
    std::string relative = plat::ToUtf8(systemPath).substr(1);
    for (char& ch : relative)
        if (ch == '\\')
            ch = '/';
    return relative;
}

std::string IndexFileOf(UnicodeStringView keyword)
{
    sx::KeywordIndexPlace place;
    sx::KeywordIndexPlaceOf(keyword, place);
    return Relative(place.file);
}

ItemWrites WritesOf(int n)
{
    ItemWrites item;
    item.number = n;
    sx::BibNumberIndexPlace place;
    sx::BibNumberIndexPlaceOf(kBibNumberBase + n, place);
    item.numberIndexFile = Relative(place.file);
    item.numberIndexSlot = place.slot;
    for (const UnicodeString& k : sx::CurrentRecordKeywords().Keywords()) {
        const UnicodeString keyword = k.substr(0, sx::kIndexKeywordUnits);
        if (keyword.size() >= 2)
            item.indexLines.emplace_back(IndexFileOf(keyword),
                                         plat::Utf16ToCp932(sx::KeywordIndexLine(n, keyword) + u"\r\n"));
    }
    return item;
}

void Check(bool ok, const char* what)
{
    if (!ok)
        std::perror(what);
}

// Opens, writes at the offset under the file's advisory lock and closes, as
// the store does for each record.
void PWriteOnce(const std::string& path, const std::string& bytes, off_t offset)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    Check(fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size()), "pwrite");
    ::close(fd);
}

// A record file made whole at the first number of its thousand, synced as the store makes it.
void CreateWhole(const std::string& path, std::size_t bytes, bool sync)
{
    const std::string content(bytes, ' ');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0 && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()), "create");
    if (sync)
        ::fsync(fd);
    ::close(fd);
}

// One lock taken and released bare, as the lock protocol needs at the least
// for a free lock: linked to the lock's name from a file holding the owner
// made once in the lock folder (so the lock's content is there the moment
// its name is; the link itself tells a taken name), the name read back for
// the owner's number, and at the release the lock read back for its owner
// and deleted.
class BareLock {
public:
    BareLock(const std::string& folder, const std::string& name, bool needed)
    {
        if (!needed)
            return;
        m_path = folder + "/" + name + "_H.txt";
        static std::map<std::string, std::string> sources;
        std::string& source = sources[folder];
        const auto makeSource = [&] {
            source = folder + "/.sxtmp-floor-source";
            ::unlink(source.c_str());
            const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            Check(fd >= 0 && ::write(fd, "1\r\n", 3) == 3, "lock source");
            ::close(fd);
        };
        if (source.empty())
            makeSource();
        if (::link(source.c_str(), m_path.c_str()) != 0 && errno == ENOENT) {
            makeSource(); // the folder's tree was made anew
            Check(::link(source.c_str(), m_path.c_str()) == 0, "lock link");
        }
        Check(deskfloor::BareHolds(m_path), "lock holds");
    }
    ~BareLock()
    {
        if (m_path.empty())
            return;
        char owner[16];
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        Check(fd >= 0 && ::read(fd, owner, sizeof owner) == 3, "lock read");
        ::close(fd);
        ::unlink(m_path.c_str());
    }
    BareLock(const BareLock&) = delete;
    BareLock& operator=(const BareLock&) = delete;

private:
    std::string m_path;
};

// The floor: the same file operations done bare, each file opened, used and
// closed: the three record writes at their offsets (the files made whole at
// the first number of each thousand), the number index and base records, the
// new-arrivals entry, then each keyword's index file opened, read whole,
// appended to and closed. Each is done under the lock registration takes for
// it in the lock mode, taken bare: in mode 2 and above one for the number
// index, the base record and each keyword line's index file, in mode 3 one
// more for each record file write (17 an item on average). That is the least
// the job needs: every one of these files is written by each registration,
// and another terminal may write any of them meanwhile.
double WriteFloor(const std::vector<ItemWrites>& items, const std::string& folder, int lockMode)
{
    const bool automatic = lockMode >= 2, records = lockMode == 3;
    const std::string locks = folder + "/HAITA41";
    std::filesystem::create_directories(locks);
    const std::string full(4096, 'a'), shortRecord(1024, 'b'), status(40, 'c'), number(8, 'd'), base(128, 'e'),
        arrival(32, 'f');
    std::string bytes;
    const Clock::time_point start = Clock::now();
    CreateWhole(folder + "/base", 128, true);
    for (const ItemWrites& item : items) {
        const int k = (item.number - 1) / 1000;
        const off_t slot = (item.number - 1) % 1000;
        const std::string suffix = std::to_string(k);
        if (slot == 0 || item.number == items.front().number) {
            CreateWhole(folder + "/full" + suffix, 4096000, true);
            CreateWhole(folder + "/short" + suffix, 1024000, true);
            CreateWhole(folder + "/status" + suffix, 40000, true);
        }
        {
            BareLock lock(locks, "full" + suffix, records);
            PWriteOnce(folder + "/full" + suffix, full, slot * 4096);
        }
        {
            BareLock lock(locks, "short" + suffix, records);
            PWriteOnce(folder + "/short" + suffix, shortRecord, slot * 1024);
        }
        {
            BareLock lock(locks, "status" + suffix, records);
            PWriteOnce(folder + "/status" + suffix, status, slot * 40);
        }
        const std::string numberFile = folder + "/" + item.numberIndexFile;
        {
            BareLock lock(locks, "number", automatic);
            if (::access(numberFile.c_str(), F_OK) != 0) {
                std::filesystem::create_directories(std::filesystem::path(numberFile).parent_path());
                CreateWhole(numberFile, 8000, false);
            }
            PWriteOnce(numberFile, number, static_cast<off_t>(item.numberIndexSlot) * 8);
        }
        {
            BareLock lock(locks, "base", automatic);
            PWriteOnce(folder + "/base", base, 0);
        }
        // Appends, like the record writes, under the file's advisory lock.
        const int list = ::open((folder + "/arrivals").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        Check(list >= 0 && ::flock(list, LOCK_EX) == 0 && ::write(list, arrival.data(), arrival.size()) == 32, "append");
        ::close(list);

        for (const auto& [file, line] : item.indexLines) {
            const std::string path = folder + "/" + file;
            BareLock lock(locks, "index", automatic);
            int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 && errno == ENOENT) {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            }
            struct stat st {};
            Check(fd >= 0 && ::fstat(fd, &st) == 0, "index open");
            bytes.resize(static_cast<std::size_t>(st.st_size));
            Check(::pread(fd, bytes.data(), bytes.size(), 0) == st.st_size, "index read");
            Check(::flock(fd, LOCK_EX) == 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()),
                  "index append");
            ::close(fd);
        }
    }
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
    std::vector<ItemWrites> writes;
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
        writes.push_back(WritesOf(n));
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
    const double floorSeconds = WriteFloor(writes, floorFolder, lockMode);
    std::size_t indexWrites = 0;
    for (const ItemWrites& item : writes)
        indexWrites += item.indexLines.size();

    std::uint64_t indexBytes = 0, indexFiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.DataRoot() / "SHELVXIDX")) {
        if (entry.is_regular_file()) {
            ++indexFiles;
            indexBytes += entry.file_size();
        }
    }

    std::printf("lock mode %d, %d items registered (%d failed) in %.3f s: %.0f items/s, %.3f ms/item\n", lockMode,
                items, failed, registerSeconds, items / registerSeconds, 1000.0 * registerSeconds / items);
    std::printf("keyword index: %llu files, %.1f MB\n", static_cast<unsigned long long>(indexFiles), indexBytes / 1e6);
    std::printf("%d look-ups (first three characters of filed keywords) in %.3f s: %.1f us/look-up, "
                "%.1f lines found on average\n",
                lookups, lookSeconds, 1e6 * lookSeconds / lookups, static_cast<double>(hits) / lookups);
    const double lockedWrites = static_cast<double>(indexWrites) / items + 2;
    const double locksPerItem = lockMode == 3 ? lockedWrites + 3 : lockMode == 2 ? lockedWrites : 0;
    std::printf("floor: the same file operations done bare (3 record pwrites, number index, base record and "
                "new-arrivals entry, then %.1f index files a item opened, read whole, appended and closed; "
                "record files made whole and synced at each thousand; %.1f locks an item taken and released "
                "bare): %.3f s, %.0f items/s, %.3f ms/item\n",
                static_cast<double>(indexWrites) / items, locksPerItem, floorSeconds, items / floorSeconds,
                1000.0 * floorSeconds / items);
    std::printf("registration / floor: %.1fx\n", registerSeconds / floorSeconds);
    return failed == 0 ? 0 : 1;
}
