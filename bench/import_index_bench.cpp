// The import's keyword index: rows of about ten keywords filed into an index
// of 200,000 lines, with a 10,000-word kana dictionary and a 2,000-word
// deletion list, against the floor of reading and writing every touched
// index file once, whole, with bare calls.
//   import_index_bench [rows] [index lines]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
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

    for (int mode : {0, 3}) {
        plat::testing::TempTree tree;
        Prepare(mode);
        g_random.seed(11);
        WriteIndex(pool, indexLines);

        std::map<UnicodeString, UnicodeString> touched; // file, its lock
        long long keywords = 0;
        const auto t0 = Clock::now();
        for (int n = 1; n <= rows; ++n) {
            sx::inport::ImportKeywords build(dictionaries);
            UnicodeString slot;
            int step = 0;
            build.BuildKeywordIndex(records[static_cast<std::size_t>(n - 1)], slot, step);
            build.MergeDictionaryKeywords();
            build.WriteRecordKeywords(n);
            for (const UnicodeString& k : build.Keywords().Keywords()) {
                sx::KeywordIndexPlace place;
                if (sx::KeywordIndexPlaceOf(k, place)) {
                    ++keywords;
                    touched.emplace(place.file, place.lockName);
                }
            }
        }
        const double run = Seconds(t0);

        // The floor: each touched file read whole and written whole once,
        // under its lock where the mode takes one.
        const auto f0 = Clock::now();
        for (const auto& [file, lockName] : touched) {
            const std::string lock = Resolved(sx::LockFilePath(lockName));
            if (mode >= 2)
                deskfloor::BareLock(lock);
            const std::string path = Resolved(file);
            std::string bytes;
            const int in = ::open(path.c_str(), O_RDONLY);
            if (in >= 0) {
                struct stat st {};
                ::fstat(in, &st);
                bytes.resize(static_cast<std::size_t>(st.st_size));
                (void)!::read(in, bytes.data(), bytes.size());
                ::close(in);
            }
            const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            if (out >= 0) {
                (void)!::write(out, bytes.data(), bytes.size());
                ::close(out);
            }
            if (mode >= 2)
                ::unlink(lock.c_str());
        }
        const double floor = Seconds(f0);
        std::printf("lock mode %d: %d rows, %lld keywords into %zu files in %.3f s (%.0f keywords/s); floor %.3f s "
                    "(%.0f keywords/s), %.1fx\n",
                    mode, rows, keywords, touched.size(), run, keywords / run, floor, keywords / floor, run / floor);
    }
    return 0;
}
