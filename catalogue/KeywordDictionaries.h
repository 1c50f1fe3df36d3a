#pragma once
// The files that steer the keyword builder: the kana dictionary (words that
// become keywords wherever a field holds them), the deletion dictionary (words
// cut out of texts before segmentation) and the index settings (which fields
// feed the keyword index).
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kKanaDictionaryPath = u"\\SHELVXGYO\\SXI\\kana_zisyo.txt";
inline constexpr const char16_t* kKanaDictionaryOldPath = u"\\SHELVXGYO\\SXI\\chkana.txt";
inline constexpr const char16_t* kDeletionDictionaryPath = u"\\SHELVXGYO\\SXI\\del_zisyo.txt";
inline constexpr const char16_t* kDeletionDictionaryOldPath = u"\\SHELVXGYO\\SXI\\delkotoba.txt";
inline constexpr const char16_t* kCompoundWordDictionaryPath = u"\\SHELVXGYO\\SXI\\hukugougo_zisyo.txt";
inline constexpr const char16_t* kIndexSettingsPath = u"\\SHELVXGYO\\SXI\\indexset.txt";

// Entries of the index settings, as the panel's boxes CB01..CB20 (entry n is box n+1).
enum IndexSettingEntry : int {
    kIndexTitle = 0,
    kIndexTitleReading = 1,
    kIndexSeries = 2,
    kIndexSeriesReading = 3,
    kIndexAuthor = 4,
    kIndexAuthorReading = 5,
    kIndexSubject = 6,
    kIndexSubjectReading = 7,
    kIndexPublisher = 8,
    kIndexClass = 9,
    kIndexIsbn = 10,
    kIndexLedgerNumber = 11,
    kIndexSourceTitle = 12,
    kIndexIncludedWorks = 13,
    kIndexAuthorDetails = 14,
    kIndexContentsNote = 15,
    kIndexGeneralNote = 16,
    kIndexLedgerCaption = 17,
    kIndexAcceptanceDate = 18,
    kIndexAdditionalData = 19,
};
inline constexpr int kIndexSettingCount = 20;

struct IndexSettings {
    std::array<bool, kIndexSettingCount> entries{};

    bool operator[](int entry) const { return entries[static_cast<std::size_t>(entry)]; }
    // Entries 0 to 7, 9, 10, 11 and 15 on, the others off ("標準設定に戻す").
    static IndexSettings Standard();
    static IndexSettings None() { return {}; }
};

// The two word lists, in the order the builder walks them: descending, with no
// word that begins a longer word of the same list.
struct KeywordDictionaries {
    std::vector<UnicodeString> kana;
    std::vector<UnicodeString> compound; // never filled by the cataloguing program
    std::vector<UnicodeString> deletion;
};

// The program's word lists, loaded once at start-up and never reloaded.
KeywordDictionaries& KeywordDictionaryEnv();

// Where a program's loading differs from the cataloguing program's: the
// import takes every surviving word over (the cataloguing loader never takes
// the first two sorted words) and reads the compound-word file.
struct DictionaryRules {
    bool takeAllWords = false;
    bool readCompoundFile = false;
    static DictionaryRules Import() { return {true, true}; }
};

// The start-up calls, in this order. Results: 0 a file was read, -1 neither
// file exists or it has no lines (the list stays empty). Without
// readCompoundFile the compound-word file is not opened (-1).
int LoadKanaDictionary(DictionaryRules rules = {});
int LoadCompoundWordDictionary(DictionaryRules rules = {});
int LoadDeletionDictionary(DictionaryRules rules = {});
int LoadDictionary(UnicodeStringView path, UnicodeStringView fallbackPath, std::vector<UnicodeString>& words,
                   DictionaryRules rules = {});
std::vector<UnicodeString> DictionaryWordsFromLines(const plat::TStringList& lines, DictionaryRules rules = {});

// The settings live in the window's boxes (CatalogueFields::indexBoxes); the
// window passes them in and takes them back.
// Sets the 20 entries from the file when it exists (all off first); a missing
// file, or one that cannot be read, leaves them as they are. Returns 0.
int ReadIndexSettings(IndexSettings& settings);
// Writes the 20 lines "n,1" / "n,0" as the whole new file. 0 written, -1 not.
int WriteIndexSettings(const IndexSettings& settings);
void ReadIndexSettingsLines(const plat::TStringList& lines, IndexSettings& settings);
plat::TStringList IndexSettingsLines(const IndexSettings& settings);

// The order of the keyword and text lists: ascending, letters without regard
// to case; equal entries keep the order in which they came.
bool KeywordLess(UnicodeStringView a, UnicodeStringView b);
void InsertSorted(std::vector<UnicodeString>& list, UnicodeStringView value);

} // namespace sx
