// The import's keyword index: rows of about ten keywords filed into an index
// of 200,000 lines, with a 10,000-word kana dictionary and a 2,000-word
// deletion list, against the floor of the filing's file operations done bare:
// for every keyword, in the program's order, its index file read whole, the
// line looked for, then appended (or the file rewritten where a line is
// marked again), its folders made where the file is new, and in lock mode 3
// its lock taken and released around that one update. The floor does no
// keyword extraction: the program's time for it is printed on its own, and
// the ratio is of the whole run (extraction and filing) to the floor. The two
// take turns row by row, each in its own tree; the floor's index is compared
// with the program's afterwards.
//   import_index_bench [rows] [index lines]
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "DeskFloor.h"
#include "catalogue/KeywordDictionaries.h"
#include "catalogue/KeywordIndex.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "import/ImportKeywords.h"
#include "import/InportStartUp.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "platform/testing/TempTree.h"

namespace {

using benchfiles::Clock;
using benchfiles::Seconds;
using deskfloor::Resolved;

std::mt19937 g_random(7);

UnicodeString Word(char16_t from, int span, int length)
{
    UnicodeString w;
    for (int i = 0; i < length; ++i)
        w.push_back(static_cast<char16_t>(from + g_random() % static_cast<unsigned>(span)));
    return w;
}

UnicodeString Kanji(int length)
{
    return Word(0x4E00, 800, length);
}

void Prepare(int mode)
{
    plat::ResetPathCache();
    sx::inport::MakeLocalFolders();
    sx::Locking() = {};
    sx::Locking().mode = mode;
    sx::Locking().wait = 5;
    sx::Locking().logTimeOut = false;
    sx::Locking().showWaitMark = false;
    sx::TerminalEnv().terminalNumber = 1;
}

// The index as it stands before the run: lines spread over the files of a
// pool of words, so the rows' keywords meet files already holding lines.
void WriteIndex(const std::vector<UnicodeString>& pool, int lines)
{
    g_random.seed(11);
    std::map<UnicodeString, UnicodeString> files;
    for (int i = 0; i < lines; ++i) {
        const UnicodeString& word = pool[g_random() % pool.size()];
        sx::KeywordIndexPlace place;
        if (!sx::KeywordIndexPlaceOf(word, place))
            continue;
        files[place.file] += sx::KeywordIndexLine(1 + static_cast<int>(g_random() % 900000), word) + u"\r\n";
    }
    for (const auto& [file, text] : files)
        benchfiles::WriteFile(Resolved(file), plat::Utf16ToCp932(text));
}

sx::KeywordDictionaries Dictionaries()
{
    plat::TStringList kana, deletion;
    for (int i = 0; i < 10000; ++i)
        kana.Add(Word(0x3042, 80, 3 + static_cast<int>(g_random() % 3)));
    for (int i = 0; i < 2000; ++i)
        deletion.Add(Word(0x3042, 80, 2 + static_cast<int>(g_random() % 2)));
    const sx::DictionaryRules rules = sx::DictionaryRules::Import();
    return {sx::DictionaryWordsFromLines(kana, rules), {}, sx::DictionaryWordsFromLines(deletion, rules)};
}

UnicodeString RecordText(int n, const std::vector<UnicodeString>& pool)
{
    auto pick = [&] { return pool[g_random() % pool.size()]; };
    return u"00," + plat::IntToStrZ(n, 6) + u",$T1" + pick() + u"の" + pick() + u",$tタイトル" + plat::IntToStr(n) +
           u",$A1" + pick() + u"，" + pick() + u",$K" + pick() + u"／" + pick() + u",$N" + pick() + u"と" + pick() +
           u",$i978-4-" + plat::IntToStrZ(n, 6) + u",$bK913,$L" + pick() + u",$$";
}

// One keyword as the program files it, with every path resolved before the
// floor's timing starts (the program's path cache resolves each name once).
struct Filing {
    UnicodeString file;
    std::string path, folder, parentFolder, lock;
    std::string prefix, line; // "<number>,<keyword>," and the line, in code page 932
};

Filing FilingOf(int n, UnicodeStringView keyword)
{
    sx::KeywordIndexPlace place;
    sx::KeywordIndexPlaceOf(keyword, place);
    Filing f;
    f.file = place.file;
    f.path = Resolved(place.file);
    f.folder = Resolved(place.folder);
    f.parentFolder = std::filesystem::path(f.folder).parent_path().string();
    f.lock = Resolved(sx::LockFilePath(place.lockName));
    f.prefix = plat::Utf16ToCp932(sx::IndexNumberText(n) + u"," + UnicodeString(keyword) + u",");
    f.line = f.prefix + "1";
    return f;
}

// What AddKeywordToIndex files of a keyword of the list.
bool Filed(UnicodeStringView keyword)
{
    if (keyword.size() < 2)
        return false;
    for (char16_t ch : keyword)
        if (ch < u' ')
            return false;
    return true;
}

bool ReadAll(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st {};
    ::fstat(fd, &st);
    bytes.resize(static_cast<std::size_t>(st.st_size));
    (void)!::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    return true;
}

std::size_t LineStartingWith(const std::string& bytes, const std::string& prefix)
{
    for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
        if (at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == '\r')
            return at;
    }
    return std::string::npos;
}

// One keyword's update, bare.
void FloorFiling(const Filing& f, bool locked)
{
    if (locked)
        deskfloor::BareLock(f.lock);
    std::string bytes;
    const bool present = ReadAll(f.path, bytes);
    const std::size_t found = present ? LineStartingWith(bytes, f.prefix) : std::string::npos;
    if (found != std::string::npos) {
        std::size_t end = bytes.find_first_of("\r\n", found);
        end = end == std::string::npos ? bytes.size() : end;
        if (bytes.compare(found, end - found, f.line) != 0) {
            bytes.replace(found, end - found, f.line);
            const std::string temp = f.path + ".floor";
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
            ::rename(temp.c_str(), f.path.c_str());
        }
    } else {
        if (!present) {
            ::mkdir(f.parentFolder.c_str(), 0755);
            ::mkdir(f.folder.c_str(), 0755);
        }
        std::string append;
        if (!bytes.empty() && bytes.back() != '\n')
            append = bytes.back() == '\r' ? "\n" : "\r\n";
        append += f.line + "\r\n";
        const int fd = ::open(f.path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        (void)::flock(fd, LOCK_EX); // as the file layer appends
        (void)!::write(fd, append.data(), append.size());
        ::close(fd);
    }
    if (locked) {
        // The release reads the lock first: only a lock of this terminal is removed.
        deskfloor::BareUnlock(f.lock);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int indexLines = argc > 2 ? std::atoi(argv[2]) : 200000;
    std::vector<UnicodeString> pool;
    for (int i = 0; i < 20000; ++i)
        pool.push_back(Kanji(2 + static_cast<int>(g_random() % 3)));
    const sx::KeywordDictionaries dictionaries = Dictionaries();
    std::vector<UnicodeString> records;
    for (int n = 1; n <= rows; ++n)
        records.push_back(RecordText(n, pool));

    // The keywords each row files: the extraction reads no index file, so
    // they are known before the timing and the floor can follow row by row.
    std::vector<std::vector<UnicodeString>> rowKeywords(static_cast<std::size_t>(rows) + 1);
    std::set<UnicodeString> touched;
    std::size_t keywordCount = 0;
    for (int n = 1; n <= rows; ++n) {
        sx::inport::ImportKeywords build(dictionaries);
        UnicodeString slot;
        int step = 0;
        build.BuildKeywordIndex(records[static_cast<std::size_t>(n - 1)], slot, step);
        build.MergeDictionaryKeywords();
        for (const UnicodeString& k : build.Keywords().Keywords()) {
            const UnicodeStringView keyword = UnicodeStringView(k).substr(0, sx::kIndexKeywordUnits);
            if (!Filed(keyword))
                continue;
            rowKeywords[static_cast<std::size_t>(n)].emplace_back(keyword);
            sx::KeywordIndexPlace place;
            sx::KeywordIndexPlaceOf(keyword, place);
            touched.insert(place.file);
            ++keywordCount;
        }
    }

    for (int mode : {0, 3}) {
        // The floor's tree, its paths resolved before the timing.
        plat::testing::TempTree floorTree;
        Prepare(mode);
        WriteIndex(pool, indexLines);
        std::vector<std::vector<Filing>> rowFilings(rowKeywords.size());
        for (int n = 1; n <= rows; ++n)
            for (const UnicodeString& keyword : rowKeywords[static_cast<std::size_t>(n)])
                rowFilings[static_cast<std::size_t>(n)].push_back(FilingOf(n, keyword));

        // Program and floor take turns row by row, so that both meet the
        // machine's load alike.
        double extraction = 0, filing = 0, floor = 0;
        bool sameKeywords = true;
        std::map<UnicodeString, std::string> programFiles;
        {
            plat::testing::TempTree tree;
            Prepare(mode);
            WriteIndex(pool, indexLines);
            const auto floorRow = [&](int n) {
                const auto f0 = Clock::now();
                for (const Filing& f : rowFilings[static_cast<std::size_t>(n)])
                    FloorFiling(f, mode >= 2);
                floor += Seconds(f0);
            };
            for (int n = 1; n <= rows; ++n) {
                if (n % 2)
                    floorRow(n);
                const auto t0 = Clock::now();
                sx::inport::ImportKeywords build(dictionaries);
                UnicodeString slot;
                int step = 0;
                build.BuildKeywordIndex(records[static_cast<std::size_t>(n - 1)], slot, step);
                build.MergeDictionaryKeywords();
                const auto t1 = Clock::now();
                build.WriteRecordKeywords(n);
                filing += Seconds(t1);
                extraction += std::chrono::duration<double>(t1 - t0).count();
                if (n % 2 == 0)
                    floorRow(n);
                std::size_t at = 0;
                for (const UnicodeString& k : build.Keywords().Keywords()) {
                    const UnicodeStringView keyword = UnicodeStringView(k).substr(0, sx::kIndexKeywordUnits);
                    if (Filed(keyword))
                        sameKeywords = sameKeywords && at < rowKeywords[static_cast<std::size_t>(n)].size() &&
                                       rowKeywords[static_cast<std::size_t>(n)][at++] == keyword;
                }
                sameKeywords = sameKeywords && at == rowKeywords[static_cast<std::size_t>(n)].size();
            }
            for (const UnicodeString& file : touched)
                programFiles[file] = tree.Read(file);
        }
        bool same = sameKeywords;
        for (const auto& [file, bytes] : programFiles)
            same = same && floorTree.Read(file) == bytes;

        const double run = extraction + filing;
        std::printf("lock mode %d: %d rows, %zu keywords into %zu files in %.3f s: %.0f rows/s (extraction %.3f s, "
                    "filing %.3f s); floor %.3f s: %.0f rows/s; %.2fx the floor, the filing alone %.2fx%s\n",
                    mode, rows, keywordCount, touched.size(), run, rows / run, extraction, filing, floor, rows / floor,
                    run / floor, filing / floor, same ? "" : "; FLOOR FILES DIFFER from the program's");
    }
    return 0;
}
