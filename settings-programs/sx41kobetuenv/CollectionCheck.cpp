#include "settings-programs/sx41kobetuenv/CollectionCheck.h"

#include <string.h>

#include <algorithm>

#include "catalogue/RecordFiles.h"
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
// ",$v" in UTF-16LE.
constexpr char kInUseBytes[] = {',', 0, '$', 0, 'v', 0};

// Whether the record's bytes hold ",$v" as whole units before its first
// U+0000 unit: the record's text ends there, and a blank record has none.
// Each comma byte is found by memchr (a blank record holds one, in its head),
// so a record is passed over at memory speed rather than matched byte by byte.
bool HoldsInUseMark(const char* record, std::size_t bytes)
{
    const char* end = record + bytes;
    for (const char* p = record; p < end;) {
        const void* hit = memchr(p, ',', static_cast<std::size_t>(end - p));
        if (!hit)
            return false;
        const char* c = static_cast<const char*>(hit);
        const std::size_t offset = static_cast<std::size_t>(c - record);
        if (offset % 2 == 0 && offset + sizeof kInUseBytes <= bytes &&
            memcmp(c, kInUseBytes, sizeof kInUseBytes) == 0) {
            // Before the text's end only: no U+0000 unit ahead of the mark.
            for (std::size_t u = 0; u < offset; u += 2)
                if (record[u] == 0 && record[u + 1] == 0)
                    return false;
            return true;
        }
        p = c + 1;
    }
    return false;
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
    std::array<NameSet, kCheckTableRows> names;
    result.codes[1] = u"0（不明）";
    const std::size_t recordBytes = static_cast<std::size_t>(ShortBookRecord.Bytes());
    std::string bytes;
    UnicodeString text;
    text.reserve(static_cast<std::size_t>(ShortBookRecord.units));
    for (int f = 0; f < 100; ++f) {
        if (fileDone)
            fileDone(f);
        // The buffer is kept between files: a read into it fills it without clearing it first.
        if (plat::ReadAt(TextRecordFilePath(ShortBookRecord, f), 0, recordBytes * kRecordsPerFile, bytes) != 0)
            continue;
        const std::size_t records = bytes.size() / recordBytes;
        for (std::size_t s = 0; s < records; ++s) {
            const int n = f * kRecordsPerFile + static_cast<int>(s) + 1;
            const char* record = bytes.data() + s * recordBytes;
            // Most records are not in use: look for ",$v" in the raw UTF-16LE
            // bytes of the text before decoding anything.
            if (!HoldsInUseMark(record, recordBytes))
                continue;
            const unsigned char* p = reinterpret_cast<const unsigned char*>(record);
            std::size_t units = 0;
            while (units < static_cast<std::size_t>(ShortBookRecord.units) && (p[2 * units] | p[2 * units + 1]))
                ++units;
            text.resize(units);
            for (std::size_t u = 0; u < units; ++u) {
                const char16_t c = static_cast<char16_t>(p[2 * u] | (p[2 * u + 1] << 8));
                text[u] = c == u' ' ? u'_' : c;
            }
            if (text.find(u",$v") == UnicodeString::npos)
                continue;
            ++result.inUse;
            const std::size_t at = text.find(tag);
            if (at == UnicodeString::npos) {
                ++result.untagged;
                result.untaggedNumbers.push_back(n);
                continue;
            }
            ++result.tagged;
            const std::size_t start = at + tag.size();
            std::size_t end = text.find(u',', start);
            if (end == UnicodeString::npos)
                end = text.size();
            const UnicodeString value = text.substr(start, std::min(end - start, kValueLimit));
            if (value.empty()) {
                ++result.faults;
                result.faultNumbers.push_back(n);
                continue;
            }
            const int code = plat::LeadingInt(value);
            const std::size_t colon = value.find(u':');
            const UnicodeString name = colon == UnicodeString::npos ? value : value.substr(colon + 1);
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
            if (code > 0)
                result.codes[row] = plat::IntToStr(code);
            if (!name.empty())
                names[row].insert(name);
        }
    }
    for (std::size_t row = 1; row < kCheckTableRows; ++row)
        result.names[row] = Joined(names[row]);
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
