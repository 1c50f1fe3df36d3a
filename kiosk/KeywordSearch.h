#pragma once
// The kiosk's keyword search over the shared keyword index: the key and its
// kana variants, a score per book by how many of them found it, and a title
// for each hit from its short record. Nothing is cached between searches.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr const char16_t* kMissingTitle = u"タイトル不明　　　　　　　　";

// The current hit list: LBzn, LBper, LBhitkey, LBtitle (one entry a hit),
// the result lines of the search page's LBdata and those of My Page's
// LBitiran. The forms copy `data` and `mypage` into their list boxes.
struct HitList {
    std::vector<UnicodeString> zn;
    std::vector<UnicodeString> per;
    std::vector<UnicodeString> hitkey;
    std::vector<UnicodeString> title;
    std::vector<UnicodeString> data;
    std::vector<UnicodeString> mypage;
    // LBkeylist of the last search or narrowing.
    std::vector<UnicodeString> keys;
};

// The key, then its half-width and full-width variants where they differ from
// the texts before them.
std::vector<UnicodeString> MakeKeyList(UnicodeStringView key);

// Field 1 of every line of the key's index file that splits into exactly
// three fields and whose keyword contains the key (code units, no folding);
// none for a key of fewer than two characters or a missing file. The number
// of lines found; -1 when the file stands but cannot be read.
int IndexNumbersOf(UnicodeStringView key, std::vector<UnicodeString>& numbers);

// The merged candidate lines "nnnnnn,ssss,key" of a key list in ascending text
// order, one line a book, its score the capped sum over the texts that found it.
// An index file that stands but cannot be read has its file error shown and
// gives none at all, its errno in `readError`.
std::vector<UnicodeString> MergedCandidates(const std::vector<UnicodeString>& keys, int* readError = nullptr);

// Replaces the hit list; the number of hits, or -1 (the list empty) when an
// index file could not be read (its file error shown).
int SearchByKeyword(UnicodeStringView key, HitList& hits);
// Keeps the hits that the keyword also finds (score 0000); the number of hits.
// A keyword that finds nothing leaves the hit list (but not My Page's list) as it was;
// -1 leaves the hit list as it was when an index file could not be read (its error shown).
int SearchByAdditionalKeywords(UnicodeStringView keyword, HitList& hits);

// Every comma and blank into "/".
UnicodeString MakeListTitle(UnicodeStringView title);

// The list title of a hit: the short record's title when the book's status is
// in use and its short record can be read, else the missing-title text.
UnicodeString HitTitle(int n);

} // namespace sx::kiosk
