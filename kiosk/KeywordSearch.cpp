#include "kiosk/KeywordSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include "catalogue/KeywordIndex.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "kiosk/KanaVariants.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/KioskRecords.h"

namespace sx::kiosk {

namespace {

// The index file whose read failure was told last, and its errno.
std::pair<UnicodeString, int>& UnreadIndexTold()
{
    static std::pair<UnicodeString, int> told;
    static std::pair<UnicodeString, int>& registered = RegisteredGlobal(told);
    return registered;
}

UnicodeString LastChars(UnicodeStringView text, std::size_t count)
{
    return UnicodeString(text.size() > count ? text.substr(text.size() - count) : text);
}

UnicodeString SixDigits(UnicodeStringView indexNumber)
{
    return LastChars(u"000000" + UnicodeString(indexNumber), 6);
}

UnicodeString FourDigits(int score)
{
    return plat::IntToStr(score + 10000).substr(1);
}

// Line "nnnnnn,ssss,key": the number is the first six characters, the score the next four after the comma.
constexpr std::size_t kScoreAt = 7;

void RemoveAdjacentRepeats(std::vector<UnicodeString>& lines)
{
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

void FillResultLines(HitList& hits)
{
    hits.data.clear();
    hits.mypage.clear();
    for (std::size_t i = 0; i < hits.zn.size(); ++i) {
        const UnicodeString score = hits.per.empty() ? UnicodeString(u"0000") : hits.per[i];
        UnicodeString line = hits.zn[i] + u"/" + score + u"/" + hits.title[i];
        hits.mypage.push_back(line);
        hits.data.push_back(std::move(line));
    }
}

} // namespace

std::vector<UnicodeString> MakeKeyList(UnicodeStringView key)
{
    std::vector<UnicodeString> keys{UnicodeString(key)};
    UnicodeString half = MakeKanaKeyVariant(key);
    UnicodeString full = MakeKanaKeyVariant2(key);
    if (half != key)
        keys.push_back(half);
    if (full != key && full != half)
        keys.push_back(full);
    return keys;
}

namespace {

// Reads an index file whole: 0, ENOENT when missing (the text then finds
// nothing there), else why it could not be read.
int ReadIndexFile(UnicodeStringView path, std::string& bytes)
{
    return plat::ReadWholeFile(path, bytes, plat::kIndexFileBound);
}

} // namespace

int IndexNumbersOf(UnicodeStringView key, std::vector<UnicodeString>& numbers)
{
    numbers.clear();
    KeywordIndexPlace place;
    std::string bytes;
    if (!KeywordIndexPlaceOf(key, place))
        return 0;
    if (const int err = ReadIndexFile(place.file, bytes); err != 0)
        return err == ENOENT ? 0 : -1;
    return MatchKeywordIndexLines(bytes, key, numbers);
}

std::vector<UnicodeString> MergedCandidates(const std::vector<UnicodeString>& keys, int* readError)
{
    if (readError)
        *readError = 0;
    const int score = 1000 / static_cast<int>(keys.size());
    const UnicodeString scoreText = FourDigits(score);
    // The texts of one key list often share their index file (the width
    // variants of a key mostly keep its first two characters): each file is
    // read once and scanned once for all of its texts.
    struct FileTexts {
        UnicodeString file;
        std::vector<UnicodeString> texts;
        std::vector<std::vector<UnicodeString>> numbers;
    };
    std::vector<FileTexts> files;
    std::vector<std::pair<std::size_t, std::size_t>> placeOfKey(keys.size(), {SIZE_MAX, 0});
    for (std::size_t k = 0; k < keys.size(); ++k) {
        KeywordIndexPlace place;
        if (!KeywordIndexPlaceOf(keys[k], place))
            continue;
        auto file = std::find_if(files.begin(), files.end(), [&](const FileTexts& f) { return f.file == place.file; });
        if (file == files.end()) {
            files.push_back({place.file, {}, {}});
            file = files.end() - 1;
        }
        placeOfKey[k] = {static_cast<std::size_t>(file - files.begin()), file->texts.size()};
        file->texts.push_back(keys[k]);
    }
    for (FileTexts& f : files) {
        std::string bytes;
        if (const int err = ReadIndexFile(f.file, bytes); err == ENOENT) {
            bytes.clear();
        } else if (err != 0) {
            // A part of the index not read would find too few books. A search
            // runs at each key typed: the same failure is told once, until
            // the file is read again.
            if (UnreadIndexTold() != std::make_pair(f.file, err)) {
                UnreadIndexTold() = {f.file, err};
                ShowFileError(f.file, err, false);
            }
            if (readError)
                *readError = err;
            return {};
        }
        if (UnreadIndexTold().first == f.file)
            UnreadIndexTold() = {};
        MatchKeywordIndexLines(bytes, f.texts, f.numbers);
    }

    std::vector<UnicodeString> merged;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (placeOfKey[k].first == SIZE_MAX)
            continue;
        const std::vector<UnicodeString>& numbers = files[placeOfKey[k].first].numbers[placeOfKey[k].second];
        std::vector<UnicodeString> perKey;
        perKey.reserve(numbers.size());
        for (const UnicodeString& n : numbers)
            perKey.push_back(SixDigits(n) + u"," + scoreText + u"," + keys[k]);
        std::sort(perKey.begin(), perKey.end());
        // Several keywords of one book in the file count once for this text.
        RemoveAdjacentRepeats(perKey);
        merged.insert(merged.end(), perKey.begin(), perKey.end());
    }
    std::sort(merged.begin(), merged.end());

    // The lines of one book fold from the last upwards into the first, the
    // running sum capped at 1000 once it passes 990; the first keeps its key.
    std::vector<UnicodeString> folded;
    folded.reserve(merged.size());
    std::size_t i = 0;
    while (i < merged.size()) {
        std::size_t end = i + 1;
        const UnicodeStringView number = UnicodeStringView(merged[i]).substr(0, 6);
        while (end < merged.size() && UnicodeStringView(merged[end]).substr(0, 6) == number)
            ++end;
        int sum = plat::LeadingInt(UnicodeStringView(merged[end - 1]).substr(kScoreAt, 4));
        for (std::size_t j = end - 1; j > i; --j) {
            sum += plat::LeadingInt(UnicodeStringView(merged[j - 1]).substr(kScoreAt, 4));
            if (sum > 990)
                sum = 1000;
        }
        UnicodeString line = std::move(merged[i]);
        line.replace(kScoreAt, 4, FourDigits(sum));
        folded.push_back(std::move(line));
        i = end;
    }
    return folded;
}

UnicodeString MakeListTitle(UnicodeStringView title)
{
    UnicodeString out(title);
    for (char16_t& c : out)
        if (c == u',' || c == u' ')
            c = u'/';
    return out;
}

UnicodeString HitTitle(int n)
{
    CurrentRecords records;
    ShortRecordFields fields;
    if (ReadHoldingsRecord(n) == 1 && ReadShortBookRecord(n, records) == 1 &&
        ParseShortRecordFields(records.shortText, kShortTitleOnly, fields) == 1 && !fields.LtitleN.empty())
        return MakeListTitle(fields.LtitleN);
    return kMissingTitle;
}

int SearchByKeyword(UnicodeStringView key, HitList& hits)
{
    hits.data.clear();
    hits.mypage.clear();
    hits.keys = MakeKeyList(key);
    int readError = 0;
    const std::vector<UnicodeString> merged = MergedCandidates(hits.keys, &readError);
    hits.zn.clear();
    hits.per.clear();
    hits.hitkey.clear();
    hits.title.clear();
    for (const UnicodeString& line : merged) {
        const UnicodeStringView view(line);
        const std::size_t second = view.find(u',', kScoreAt);
        hits.zn.emplace_back(view.substr(0, 6));
        hits.per.emplace_back(view.substr(kScoreAt, 4));
        hits.hitkey.emplace_back(view.substr(second + 1));
        hits.title.push_back(HitTitle(plat::LeadingInt(view.substr(0, 6))));
    }
    FillResultLines(hits);
    return readError != 0 ? -1 : static_cast<int>(hits.zn.size());
}

int SearchByAdditionalKeywords(UnicodeStringView keyword, HitList& hits)
{
    hits.mypage.clear();
    const std::vector<UnicodeString> keys = MakeKeyList(keyword);
    int readError = 0;
    const std::vector<UnicodeString> merged = MergedCandidates(keys, &readError);
    if (readError != 0)
        return -1;
    hits.keys = keys;
    if (merged.empty())
        return 0;
    std::vector<UnicodeString> found;
    found.reserve(merged.size());
    for (const UnicodeString& line : merged)
        found.emplace_back(UnicodeStringView(line).substr(0, 6));
    // The merged list is in number order, so a binary search finds an entry.
    std::vector<UnicodeString> kept;
    for (const UnicodeString& zn : hits.zn)
        if (std::binary_search(found.begin(), found.end(), zn))
            kept.push_back(zn);
    hits.zn = std::move(kept);
    hits.per.clear();
    hits.hitkey.clear();
    hits.title.clear();
    for (const UnicodeString& zn : hits.zn)
        hits.title.push_back(HitTitle(plat::LeadingInt(zn)));
    FillResultLines(hits);
    return static_cast<int>(hits.zn.size());
}

} // namespace sx::kiosk
