#pragma once
// The files that steer the keyword builder: the kana dictionary (words that
// become keywords wherever a field holds them), the deletion dictionary (words
// cut out of texts before segmentation) and the index settings (which fields
// feed the keyword index).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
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

// The words of one dictionary in the order the builder walks them, with an
// index of their characters made when the list is set: the words a text
// holds are found by walking the text once from each of its places, not by
// searching the text for every word of the list.
class WordList {
public:
    using const_iterator = std::vector<UnicodeString>::const_iterator;
    using iterator = const_iterator;
    using value_type = UnicodeString;

    WordList() = default;
    WordList(std::vector<UnicodeString> words) { Assign(std::move(words)); }
    WordList(std::initializer_list<UnicodeString> words) { Assign(std::vector<UnicodeString>(words)); }
    WordList& operator=(std::vector<UnicodeString> words)
    {
        Assign(std::move(words));
        return *this;
    }
    WordList& operator=(std::initializer_list<UnicodeString> words)
    {
        Assign(std::vector<UnicodeString>(words));
        return *this;
    }

    const std::vector<UnicodeString>& Words() const { return m_words; }
    bool empty() const { return m_words.empty(); }
    std::size_t size() const { return m_words.size(); }
    const UnicodeString& operator[](std::size_t i) const { return m_words[i]; }
    const_iterator begin() const { return m_words.begin(); }
    const_iterator end() const { return m_words.end(); }
    void clear() { Assign({}); }

    // The places in the list of every non-empty word that occurs in `text`,
    // ascending (list order); a word listed twice is given at both places.
    void FindIn(UnicodeStringView text, std::vector<std::uint32_t>& places) const;

    friend bool operator==(const WordList& a, const WordList& b) { return a.m_words == b.m_words; }
    friend bool operator==(const WordList& a, const std::vector<UnicodeString>& b) { return a.m_words == b; }

private:
    void Assign(std::vector<UnicodeString> words);

    std::vector<UnicodeString> m_words;
    // Node 0 is the root; a step is keyed by the node and the next code unit.
    std::unordered_map<std::uint64_t, std::uint32_t> m_step;
    std::vector<std::int32_t> m_firstEnding; // per node: the first word ending there, or -1
    std::vector<std::int32_t> m_nextSame;    // per word: the next place of the same word, or -1
};

// The two word lists, in the order the builder walks them: descending, with no
// word that begins a longer word of the same list.
struct KeywordDictionaries {
    WordList kana;
    WordList compound; // never filled by the cataloguing program
    WordList deletion;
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
int LoadDictionary(UnicodeStringView path, UnicodeStringView fallbackPath, WordList& words, DictionaryRules rules = {});
std::vector<UnicodeString> DictionaryWordsFromLines(const plat::TStringList& lines, DictionaryRules rules = {});

// The settings live in the window's boxes (CatalogueFields::indexBoxes); the
// window passes them in and takes them back.
// Sets the 20 entries from the file when it exists (all off first); a missing
// file, or one that cannot be read, leaves them as they are. 0, or the errno
// of a file that is there but could not be read (it is then not to be
// written over with entries that never came from it).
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
