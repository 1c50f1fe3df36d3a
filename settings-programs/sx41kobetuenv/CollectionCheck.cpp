#include "settings-programs/sx41kobetuenv/CollectionCheck.h"

#include <string.h>

#include <algorithm>
#include <string_view>

#include "catalogue/RecordFiles.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"

namespace sx {
namespace {

// The suite's collation, with ties broken by the exact text so equal items stand together.
struct NameOrder {
    bool operator()(const UnicodeString& a, const UnicodeString& b) const
    {
        const int c = plat::CompareText(a, b);
        return c != 0 ? c < 0 : a < b;
    }
};
using NameSet = std::set<UnicodeString, NameOrder>;

UnicodeString Joined(const NameSet& names)
{
    UnicodeString text;
    for (const UnicodeString& name : names)
        text += name + u",";
    return text;
}

constexpr std::size_t kValueLimit = 100;

// The record's bytes as UTF-16LE units, read where they lie (no decoding of
// the whole record: most of it is never looked at).
char16_t UnitAt(const char* record, std::size_t unit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(record) + 2 * unit;
    return static_cast<char16_t>(p[0] | (p[1] << 8));
}

// Whether units [0, units) hold a U+0000: the record's text ends at its first one.
bool HoldsNulBefore(const char* record, std::size_t units)
{
    for (std::size_t u = 0; u < units; ++u)
        if (record[2 * u] == 0 && record[2 * u + 1] == 0)
            return true;
    return false;
}

// A tag's three units as UTF-16LE bytes: a compare of a known size is done in place.
using TagBytes = std::array<char, 6>;

TagBytes TagBytesOf(UnicodeStringView tag)
{
    TagBytes bytes{};
    const std::string le = plat::Utf16ToUtf16Le(tag.substr(0, 3));
    std::copy(le.begin(), le.end(), bytes.begin());
    return bytes;
}

// The unit at which `pattern` (UTF-16LE bytes of units) first stands as whole
// units in the record's text, or npos. Its first byte is found by memchr.
// Only the first whole match can lie in the text (which ends at its first
// U+0000; a match holds none), so the text's end is looked for only before
// that match.
std::size_t FindInText(const char* record, std::size_t bytes, const TagBytes& pattern)
{
    const char* end = record + bytes;
    for (const char* p = record; p < end;) {
        const void* hit = memchr(p, pattern[0], static_cast<std::size_t>(end - p));
        if (!hit)
            return std::string_view::npos;
        const char* c = static_cast<const char*>(hit);
        const std::size_t offset = static_cast<std::size_t>(c - record);
        if (offset % 2 == 0 && offset + pattern.size() <= bytes && memcmp(c, pattern.data(), pattern.size()) == 0)
            return HoldsNulBefore(record, offset / 2) ? std::string_view::npos : offset / 2;
        p = c + 1;
    }
    return std::string_view::npos;
}

// The next record in use at or after record `first` of a file's records: one
// whose text holds ",$v" as whole units. Its "$" is found by memchr over the
// whole rest of the file (a blank record holds none, and most records are
// blank), so runs of blank records are passed over at memory speed. npos at
// the file's end.
std::size_t NextRecordInUse(const std::string& bytes, std::size_t recordBytes, std::size_t first)
{
    const char* data = bytes.data();
    const std::size_t size = bytes.size() / recordBytes * recordBytes;
    for (std::size_t from = first * recordBytes; from < size;) {
        const void* hit = memchr(data + from, '$', size - from);
        if (!hit)
            return std::string_view::npos;
        const std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        const std::size_t s = offset / recordBytes;
        const char* record = data + s * recordBytes;
        const std::size_t at = offset - s * recordBytes;
        const bool mark = at % 2 == 0 && at >= 2 && at + 4 <= recordBytes && record[at - 2] == ',' &&
                          record[at - 1] == 0 && record[at + 1] == 0 && record[at + 2] == 'v' && record[at + 3] == 0;
        if (!mark) {
            from = offset + 1;
            continue;
        }
        // The record's first mark: in its text unless a U+0000 ends the text before it.
        if (!HoldsNulBefore(record, at / 2 - 1))
            return s;
        from = (s + 1) * recordBytes;
    }
    return std::string_view::npos;
}

// The value after a tag at unit `start`: up to the next comma or the text's
// end, its first kValueLimit units, a blank shown as "_".
void ReadTagValue(const char* record, std::size_t units, std::size_t start, UnicodeString& value)
{
    value.clear();
    for (std::size_t u = start; u < units && value.size() < kValueLimit; ++u) {
        const char16_t c = UnitAt(record, u);
        if (c == u',' || c == u'\0')
            break;
        value.push_back(c == u' ' ? u'_' : c);
    }
}

} // namespace

UnicodeString CollectionTag(int kind)
{
    switch (kind) {
    case 1: return u",$M";
    case 2: return u",$y";
    case 3: return u",$Y";
    case 4: return u",$B";
    case 5: return u",$F";
    case 6: return u",$Z";
    case 8: return u",$q";
    default: return u"";
    }
}

UnicodeString MergeNameList(UnicodeStringView commaText)
{
    NameSet names;
    for (UnicodeString& item : plat::SplitCommaText(commaText))
        if (!item.empty())
            names.insert(std::move(item));
    return Joined(names);
}

int CheckCollectionData(int kind, CollectionCheckResult& result, const std::function<void(int)>& fileDone)
{
    result = {};
    const UnicodeString tag = CollectionTag(kind);
    if (tag.empty())
        return -1;
    // The distinct names of each row by their exact text while the files are
    // read (a lookup by view, no copy of a name already seen); sorted by the
    // suite's collation once at the end.
    std::array<std::set<UnicodeString, std::less<>>, kCheckTableRows> seen;
    result.codes[1] = u"0（不明）";
    const std::size_t recordBytes = static_cast<std::size_t>(ShortBookRecord.Bytes());
    const std::size_t recordUnits = static_cast<std::size_t>(ShortBookRecord.units);
    const TagBytes tagBytes = TagBytesOf(tag);
    std::string bytes;
    UnicodeString value;
    value.reserve(kValueLimit);
    for (int f = 0; f < 100; ++f) {
        if (fileDone)
            fileDone(f);
        // The buffer is kept between files: a read into it fills it without clearing it first.
        if (plat::ReadAt(TextRecordFilePath(ShortBookRecord, f), 0, recordBytes * kRecordsPerFile, bytes) != 0)
            continue;
        for (std::size_t s = NextRecordInUse(bytes, recordBytes, 0); s != std::string_view::npos;
             s = NextRecordInUse(bytes, recordBytes, s + 1)) {
            const int n = f * kRecordsPerFile + static_cast<int>(s) + 1;
            const char* record = bytes.data() + s * recordBytes;
            ++result.inUse;
            const std::size_t at = FindInText(record, recordBytes, tagBytes);
            if (at == std::string_view::npos) {
                ++result.untagged;
                result.untaggedNumbers.push_back(n);
                continue;
            }
            ++result.tagged;
            ReadTagValue(record, recordUnits, at + tag.size(), value);
            if (value.empty()) {
                ++result.faults;
                result.faultNumbers.push_back(n);
                continue;
            }
            const int code = plat::LeadingInt(value);
            const std::size_t colon = value.find(u':');
            const UnicodeStringView name =
                colon == UnicodeString::npos ? UnicodeStringView(value) : UnicodeStringView(value).substr(colon + 1);
            if (code > 0 && !name.empty()) {
                ++result.withCode;
            } else if (!name.empty()) {
                ++result.noCode;
                result.noCodeNumbers.push_back(n);
            } else {
                ++result.faults;
                result.faultNumbers.push_back(n);
            }
            // Codes past the table are counted but have no row.
            const std::size_t row = code > 0 ? static_cast<std::size_t>(code) + 1 : 1;
            if (row >= kCheckTableRows)
                continue;
            if (code > 0 && result.codes[row].empty())
                result.codes[row] = plat::IntToStr(code);
            if (!name.empty() && seen[row].find(name) == seen[row].end())
                seen[row].emplace(name);
        }
    }
    for (std::size_t row = 1; row < kCheckTableRows; ++row)
        result.names[row] = Joined(NameSet(seen[row].begin(), seen[row].end()));
    return 0;
}

int SaveNumberList(UnicodeStringView systemPath, const std::vector<int>& numbers)
{
    std::vector<UnicodeString> lines;
    lines.reserve(numbers.size());
    for (int n : numbers)
        lines.push_back(plat::IntToStr(n));
    return plat::WriteWholeFile(systemPath, SettingsFileBytes(lines));
}

} // namespace sx
