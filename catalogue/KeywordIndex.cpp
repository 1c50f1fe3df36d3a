#include "catalogue/KeywordIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/BookNumberLock.h"
#include "common/DailyLog.h"
#include "common/FixedRecordFile.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/PathsForOpen.h"
#include "platform/StringList.h"

namespace sx {
namespace {

UnicodeString g_indexNumber; // set by WriteRecordKeywords for AddKeywordToIndex

UnicodeString TwoDigits(int value)
{
    return plat::IntToStrZ(value, 2);
}

bool HoldsControlCharacter(UnicodeStringView text)
{
    for (char16_t ch : text) {
        if (ch < u' ')
            return true;
    }
    return false;
}

// An index file that cannot be read or written costs its keyword, not the registration.
void LogIndexFailure(UnicodeStringView lockName, int err)
{
    WriteLogLine(6, u"004", u"627", u"キーワード索引記録失敗", UnicodeString(lockName) + u"/" + plat::IntToStr(err));
}

bool IsLineStart(const std::string& bytes, std::size_t at)
{
    // CR and LF are never the trail byte of a double-byte character in code page 932.
    return at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == '\r';
}

std::size_t LineEnd(const std::string& bytes, std::size_t from)
{
    const std::size_t end = bytes.find_first_of("\r\n", from);
    return end == std::string::npos ? bytes.size() : end;
}

// The first line that begins with `prefix`, or npos.
std::size_t FindLineStartingWith(const std::string& bytes, const std::string& prefix)
{
    for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
        if (IsLineStart(bytes, at))
            return at;
    }
    return std::string::npos;
}

int FileKeyword(UnicodeStringView indexNumber, UnicodeStringView keyword)
{
    if (indexNumber.empty() || keyword.size() < 2 || HoldsControlCharacter(keyword))
        return kKeywordRefused;
    KeywordIndexPlace place;
    KeywordIndexPlaceOf(keyword, place);

    // Compared as bytes: the file holds what the keyword becomes in code page 932.
    const std::string prefix = plat::Utf16ToCp932(UnicodeString(indexNumber) + u"," + UnicodeString(keyword) + u",");
    const std::string line = prefix + "1";

    CatalogueFileLock lock(place.lockName, AutomaticLocksInForce());
    if (!lock.Held())
        return kKeywordRefused;

    // Resolved once for the read and the write of this one update. Remembered
    // folders are trusted (no look at them); a file not found through them is
    // looked for along the path resolved in full.
    bool settled = false;
    UnicodeString file = plat::FromUtf8(plat::ResolvePathForOpen(place.file, settled).string());
    std::string bytes;
    int err = file.empty() ? ENOENT : plat::ReadWholeFile(file, bytes, plat::kIndexFileBound);
    if (err == ENOENT && !settled) {
        const UnicodeString full = plat::FromUtf8(plat::ResolvePath(place.file).string());
        if (full != file) {
            file = full;
            err = file.empty() ? ENOENT : plat::ReadWholeFile(file, bytes, plat::kIndexFileBound);
        }
    }
    const bool missing = err == ENOENT;
    if (err != 0 && !missing) {
        LogIndexFailure(place.lockName, err);
        return kKeywordFileUnreadable;
    }

    const std::size_t found = missing ? std::string::npos : FindLineStartingWith(bytes, prefix);
    if (found != std::string::npos) {
        const std::size_t end = LineEnd(bytes, found);
        if (bytes.compare(found, end - found, line) == 0)
            return kKeywordFiled; // already there as it would be written
        bytes.replace(found, end - found, line);
        err = plat::WriteWholeFile(file, bytes);
    } else {
        // A new line is appended in one write; the rest of the file stays as it is.
        std::string append;
        if (!bytes.empty() && bytes.back() != '\n')
            append = bytes.back() == '\r' ? "\n" : "\r\n";
        append += line;
        append += "\r\n";
        err = missing ? plat::ForceDirectories(place.folder) : 0;
        if (err == 0)
            err = plat::AppendToFile(file, append, nullptr, missing);
    }
    if (err != 0) {
        LogIndexFailure(place.lockName, err);
        return kKeywordFileUnwritable;
    }
    return kKeywordFiled;
}

RecordPlace BibNumberRecordPlace(const BibNumberIndexPlace& place)
{
    return {place.file, place.lockName, place.slot, 1};
}

} // namespace

bool KeywordIndexPlaceOf(UnicodeStringView keyword, KeywordIndexPlace& place)
{
    if (keyword.size() < 2)
        return false;
    const int a = keyword[0] % 128;
    const int b = (keyword[1] / 128) % 128;
    const int c = keyword[1] % 128;
    const UnicodeString as = plat::IntToStr(a), bs = plat::IntToStr(b), cs = plat::IntToStr(c);
    place.folder = UnicodeString(kKeywordIndexRoot) + u"\\" + as + u"\\" + bs;
    place.file = place.folder + u"\\" + cs;
    place.lockName = u"index" + as + bs + cs;
    return true;
}

UnicodeString IndexNumberText(int accessionNumber)
{
    return plat::IntToStr(accessionNumber % 1000000);
}

UnicodeString KeywordIndexLine(int accessionNumber, UnicodeStringView keyword)
{
    return IndexNumberText(accessionNumber) + u"," + UnicodeString(keyword) + u",1";
}

int WriteRecordKeywords(const RecordKeywords& keywords, int accessionNumber)
{
    if (accessionNumber < 1)
        return -1;
    g_indexNumber = IndexNumberText(accessionNumber);
    for (const UnicodeString& keyword : keywords.Keywords()) {
        if (keyword.empty())
            continue;
        AddKeywordToIndex(UnicodeStringView(keyword).substr(0, kIndexKeywordUnits));
    }
    return 0;
}

int WriteRecordKeywords(int accessionNumber)
{
    return WriteRecordKeywords(CurrentRecordKeywords(), accessionNumber);
}

int AddKeywordToIndex(UnicodeStringView keyword)
{
    return FileKeyword(g_indexNumber, keyword);
}

int AddKeywordToIndex(int accessionNumber, UnicodeStringView keyword)
{
    if (accessionNumber < 1)
        return kKeywordRefused;
    return FileKeyword(IndexNumberText(accessionNumber), keyword);
}

namespace {

std::size_t ViewLineEnd(std::string_view bytes, std::size_t at)
{
    const std::size_t end = bytes.find_first_of("\r\n", at);
    return end == std::string_view::npos ? bytes.size() : end;
}

std::size_t ViewLineStart(std::string_view bytes, std::size_t at)
{
    while (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r')
        --at;
    return at;
}

// Finds where one of a few byte strings begins. Sixteen places are tried at
// once on two bytes of each string, its last and the last before it that is
// no common lead byte of double-byte kana or symbols: the lines of one index
// file mostly begin their keywords with the same two characters, so the
// head of a string says little and its tail much. A place whose two bytes
// agree is then compared whole. Strings of one byte are found one by one.
class NeedleScan {
public:
    explicit NeedleScan(const std::vector<std::string_view>& needles) : m_needles(needles)
    {
        for (const std::string_view n : m_needles) {
            Probe probe;
            probe.last = n.size() - 1;
            probe.other = 0;
            for (std::size_t j = probe.last; j-- > 0;) {
                const unsigned char c = static_cast<unsigned char>(n[j]);
                if (c < 0x81 || c > 0x84) {
                    probe.other = j;
                    break;
                }
            }
            probe.lastByte = Broadcast(n[probe.last]);
            probe.otherByte = Broadcast(n[probe.other]);
            m_reach = std::max(m_reach, probe.last);
            m_shortest = std::min(m_shortest, n.size());
            m_probes.push_back(probe);
        }
    }

    // The first place at or after `from` where a string begins, else npos.
    std::size_t Find(std::string_view hay, std::size_t from) const
    {
        if (m_needles.empty())
            return std::string_view::npos;
        if (m_shortest < 2) {
            std::size_t first = std::string_view::npos;
            for (const std::string_view n : m_needles)
                first = std::min(first, hay.find(n, from));
            return first;
        }
        const std::size_t size = hay.size();
        const char* const data = hay.data();
        std::size_t at = from;
        for (; at + m_reach + kLanes <= size; at += kLanes) {
            Lanes any{};
            for (const Probe& p : m_probes)
                any |= (Load(data + at + p.last) == p.lastByte) & (Load(data + at + p.other) == p.otherByte);
            if (!Any(any))
                continue;
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                if (any[lane] && StartsHere(hay, at + lane))
                    return at + lane;
        }
        for (; at + m_shortest <= size; ++at)
            if (StartsHere(hay, at))
                return at;
        return std::string_view::npos;
    }

private:
    static constexpr std::size_t kLanes = 16;
    using Bytes = unsigned char __attribute__((vector_size(kLanes)));
    using Lanes = signed char __attribute__((vector_size(kLanes))); // what comparing two Bytes gives

    struct Probe {
        std::size_t last = 0, other = 0;
        Bytes lastByte{}, otherByte{};
    };

    static Bytes Broadcast(char c)
    {
        Bytes v;
        for (std::size_t i = 0; i < kLanes; ++i)
            v[i] = static_cast<unsigned char>(c);
        return v;
    }
    static Bytes Load(const char* at)
    {
        Bytes v;
        std::memcpy(&v, at, kLanes);
        return v;
    }
    static bool Any(Lanes lanes)
    {
        std::uint64_t halves[2];
        std::memcpy(halves, &lanes, sizeof halves);
        return (halves[0] | halves[1]) != 0;
    }
    bool StartsHere(std::string_view hay, std::size_t at) const
    {
        for (const std::string_view n : m_needles)
            if (n.size() <= hay.size() - at && std::char_traits<char>::compare(hay.data() + at, n.data(), n.size()) == 0)
                return true;
        return false;
    }

    std::vector<std::string_view> m_needles;
    std::vector<Probe> m_probes;
    std::size_t m_reach = 0;
    std::size_t m_shortest = SIZE_MAX;
};

// One term of a scan: its bytes in the file's encoding, or, when the encoding
// does not give the term back, none: every line is then read as text for it.
struct ScanTerm {
    UnicodeStringView text;
    std::string bytes;
    bool asText = false;
};

// One line of the file, read as text and split at most once, matched against
// every term whose bytes it holds (or that is matched as text).
void MatchLine(std::string_view line, const std::vector<ScanTerm>& terms,
               std::vector<std::vector<UnicodeString>>& firstFields)
{
    std::vector<UnicodeString> fields;
    bool split = false;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const ScanTerm& term = terms[i];
        if (term.text.empty() || (!term.asText && line.find(term.bytes) == std::string_view::npos))
            continue;
        if (!split) {
            fields = plat::SplitCommaText(plat::Cp932ToUtf16(line));
            split = true;
            if (fields.size() != 3)
                return;
        }
        // A byte match may straddle two double-byte characters: the text decides.
        if (fields[1].find(term.text) != UnicodeString::npos)
            firstFields[i].push_back(fields[0]);
    }
}

} // namespace

std::size_t FindKeywordIndexBytes(std::string_view bytes, const std::vector<std::string_view>& needles, std::size_t from)
{
    // The scan's probes stand on each needle's last byte.
    for (const std::string_view n : needles)
        if (n.empty())
            return std::string_view::npos;
    return NeedleScan(needles).Find(bytes, from);
}

void MatchKeywordIndexLines(std::string_view bytes, const std::vector<UnicodeString>& terms,
                            std::vector<std::vector<UnicodeString>>& firstFields)
{
    firstFields.assign(terms.size(), {});
    std::vector<ScanTerm> scan(terms.size());
    bool anyAsText = false;
    std::vector<std::string_view> needles;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        scan[i].text = terms[i];
        if (terms[i].empty())
            continue;
        scan[i].bytes = plat::Utf16ToCp932(terms[i]);
        scan[i].asText = plat::Cp932ToUtf16(scan[i].bytes) != terms[i];
        anyAsText = anyAsText || scan[i].asText;
    }
    if (anyAsText) {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = ViewLineEnd(bytes, at);
            if (end > at)
                MatchLine(bytes.substr(at, end - at), scan, firstFields);
            at = end + 1;
        }
        return;
    }
    for (const ScanTerm& term : scan)
        if (!term.text.empty())
            needles.push_back(term.bytes);
    // Only the lines that hold the bytes of some term are read as text.
    const NeedleScan needleScan(needles);
    for (std::size_t from = 0; from < bytes.size();) {
        const std::size_t found = needleScan.Find(bytes, from);
        if (found == std::string_view::npos)
            break;
        const std::size_t start = ViewLineStart(bytes, found);
        const std::size_t end = ViewLineEnd(bytes, found);
        MatchLine(bytes.substr(start, end - start), scan, firstFields);
        from = end + 1;
    }
}

int MatchKeywordIndexLines(std::string_view bytes, UnicodeStringView term, std::vector<UnicodeString>& firstFields)
{
    std::vector<std::vector<UnicodeString>> found;
    MatchKeywordIndexLines(bytes, {UnicodeString(term)}, found);
    firstFields = std::move(found.front());
    return static_cast<int>(firstFields.size());
}

int SearchKeywordIndex(UnicodeStringView term, std::vector<int>& indexNumbers)
{
    indexNumbers.clear();
    KeywordIndexPlace place;
    if (!KeywordIndexPlaceOf(term, place))
        return -1;
    std::string bytes;
    const int err = plat::ReadWholeFile(place.file, bytes, plat::kIndexFileBound);
    if (err == ENOENT)
        return 0;
    if (err != 0)
        return -1;
    std::vector<UnicodeString> firstFields;
    MatchKeywordIndexLines(bytes, term, firstFields);
    indexNumbers.reserve(firstFields.size());
    for (const UnicodeString& field : firstFields)
        indexNumbers.push_back(plat::LeadingInt(field));
    return static_cast<int>(indexNumbers.size());
}

bool BibNumberIndexPlaceOf(int number, BibNumberIndexPlace& place)
{
    if (number < 0 || number > kHighestBibNumber)
        return false;
    const UnicodeString d1 = TwoDigits(number % 100);
    const UnicodeString d2 = TwoDigits(number / 100 % 100);
    const UnicodeString e = plat::IntToStr(number / 10000 % 10);
    place.folder = UnicodeString(kBibNumberIndexRoot) + u"\\" + d1 + u"\\" + d2;
    place.file = place.folder + u"\\" + e;
    place.lockName = u"zsx" + d1 + d2;
    place.slot = number / 100000;
    return true;
}

FixedRecordFile BibNumberIndexFile()
{
    FixedRecordFormat f;
    f.recordBytes = kBibNumberRecordBytes;
    f.recordsPerFile = kBibNumberRecords;
    f.locking = RecordLocking::ModeTwoAndAbove;
    // Blank slots are zeros, "no entry": a short file is mended with them.
    f.shortFile = ShortFileRule::Repair;
    // Almost every registration meets a new file of this index: like the
    // record writes that follow, it is not synced.
    f.syncNewFile = false;
    return FixedRecordFile(std::move(f));
}

int WriteBibNumberIndex(int number, int accessionNumber)
{
    BibNumberIndexPlace place;
    if (!BibNumberIndexPlaceOf(number, place))
        return -4;
    if (!plat::FileExists(place.file) && plat::ForceDirectories(place.folder) != 0)
        return -1;

    std::string record(kBibNumberRecordBytes, '\0');
    plat::PutI32(record, 0, number);
    plat::PutI32(record, 4, accessionNumber);
    // A time-out is reported to the writer only, as for every store of the cataloguing program.
    CataloguingLockVariant variant;
    switch (BibNumberIndexFile().WriteAt(BibNumberRecordPlace(place), record)) {
    case RecordResult::Done: return 0;
    case RecordResult::LockRefused: return -3;
    case RecordResult::NotCreated:
    case RecordResult::StillMissing:
    case RecordResult::UpdateFailed: return -1;
    default: return -2;
    }
}

int ReadBibNumberIndex(int number, std::int32_t& storedNumber, std::int32_t& accessionNumber)
{
    storedNumber = 0;
    accessionNumber = 0;
    BibNumberIndexPlace place;
    if (!BibNumberIndexPlaceOf(number, place))
        return -1;
    std::string bytes;
    switch (BibNumberIndexFile().ReadAt(BibNumberRecordPlace(place), bytes)) {
    case RecordResult::Done: break;
    case RecordResult::NoFile: return 0;
    default: return -1;
    }
    storedNumber = plat::GetI32(bytes, 0);
    accessionNumber = plat::GetI32(bytes, 4);
    return 1;
}

} // namespace sx
