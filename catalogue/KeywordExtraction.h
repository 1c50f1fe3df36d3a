#pragma once
// The search keywords of one item, derived from its bibliographic and holdings
// values: every chosen field is cut into candidate words, Japanese text is
// segmented at changes of script, kana-dictionary words are added, deletion
// words dropped, and the collected list is thinned at the end.
#include <array>
#include <vector>
#include "catalogue/KeywordDictionaries.h"
#include "platform/UnicodeString.h"

namespace sx {

// The values the builder reads, in the forms the record texts store them.
// The builder works on its own copies; nothing flows back into the record.
struct KeywordSources {
    UnicodeString title, secondTitle;               // T1, T2   (entry 0)
    UnicodeString titleReading, secondTitleReading; // t1, t2   (entry 1)
    UnicodeString series;                           // S        (entry 2)
    UnicodeString seriesReading;                    // s        (entry 3)
    std::array<UnicodeString, 4> authors;           // A1..A4   (entry 4)
    std::array<UnicodeString, 4> authorReadings;    // a1..a4   (entry 5)
    UnicodeString subject;                          // K        (entry 6)
    UnicodeString relatedKeywords;                  // the related-items keyword value held for the item
    UnicodeString related;                          // the related field on screen, used when that value is empty
    UnicodeString classNumber;                      // b as stored ("E726.6") (entry 9)
    UnicodeString isbn;                             // i        (entry 10)
    UnicodeString ledgerNumber;                     // G        (entry 11)
    UnicodeString includedWorks;                    // I        (entry 13)
    UnicodeString contentsNote;                     // N        (entry 15)
    UnicodeString generalNote;                      // D        (entry 16)
    UnicodeString acceptanceDate;                   // u        (entry 18)
    UnicodeString additionalData;                   // O        (entry 19)
};

// Longest keyword that AddIndexKeyword keeps.
inline constexpr std::size_t kKeywordUnits = 13;

// Where a program's keyword rules differ from the cataloguing program's.
struct KeywordRules {
    UnicodeStringView classC = u"726.1"; // keyword of a class beginning with C or c
    bool markDeletions = false;          // a deletion word leaves one "*" in its place
    bool collectDictionaryWords = false; // kana words found in the texts go to a list of their own
    // The wider class table (symbols and rare ideographs count as kanji), a
    // first kanji kept when kana follows it, and katakana runs as keywords.
    bool scriptRuns = false;
    bool dropShortLatin = true; // the final filter drops keywords of one or two ASCII characters
    static KeywordRules Import() { return {u"779.8", true, true, true, false}; }
};

// One build: the keyword list and the text list, both kept in ascending order
// (letters without regard to case).
class RecordKeywords {
public:
    explicit RecordKeywords(KeywordRules rules = {}) : m_rules(rules) {}

    // Empties both lists and builds the keyword list of the item.
    void BuildRecordKeywords(const KeywordSources& fields, const IndexSettings& settings,
                             const KeywordDictionaries& dictionaries);

    void AddIndexKeyword(UnicodeStringView text);
    void AddSplitKeywords(UnicodeStringView text);
    void AddClassKeyword(UnicodeStringView text);
    UnicodeString CleanKeywordText(UnicodeStringView text, bool addJoined);
    UnicodeString SplitNameKeywords(UnicodeStringView text);
    void AddBracketAndDictionaryKeywords(UnicodeStringView text, const WordList& kanaWords);
    void AddSlashSeparatedTexts(UnicodeStringView text);
    // kanaWords are looked for in the texts only with collectDictionaryWords.
    void ProcessKeywordTexts(const WordList& deletionWords, const WordList& kanaWords = {});
    // The dictionary words found into the keyword list; of equal or
    // prefix-sharing neighbours only the longer stays.
    void MergeDictionaryKeywords();
    void SegmentKeywordText(UnicodeStringView text);
    void ApplyFinalFilters();

    void Clear();
    const std::vector<UnicodeString>& Keywords() const { return m_keywords; }
    const std::vector<UnicodeString>& Texts() const { return m_texts; }
    const std::vector<UnicodeString>& DictionaryWords() const { return m_dictionaryWords; }
    // Adds a keyword as it stands (no marks stripped, no length cap).
    void AddKeyword(UnicodeStringView keyword);
    void AddText(UnicodeStringView text);

private:
    void TitleProcedure(UnicodeString value, bool series, const WordList& kanaWords);
    void NoteProcedure(UnicodeStringView value, const WordList& kanaWords);

    KeywordRules m_rules;
    std::vector<UnicodeString> m_keywords;
    std::vector<UnicodeString> m_texts;
    std::vector<UnicodeString> m_dictionaryWords;
    std::vector<std::uint32_t> m_found; // scratch of the dictionary look-ups
};

// The program's current build, read by WriteRecordKeywords right after the build.
RecordKeywords& CurrentRecordKeywords();
// Builds CurrentRecordKeywords() with the window's index settings and the program's dictionaries.
void BuildRecordKeywords(const KeywordSources& fields, const IndexSettings& settings);

// Full-width digits, "．" and letters to ASCII, "," to "，", then A-Z to a-z.
UnicodeString NormaliseKeywordLetters(UnicodeStringView text);
// Removes every "-", "(" and ")".
UnicodeString StripHyphenBrackets(UnicodeStringView text);
// The class keywords embedded in a related-items value ("分類キーワード:" ... "//"); adds nothing.
UnicodeString AddClassWordKeywords(UnicodeStringView text);
// Shortens `field` to its main part at the first of " : ", "　:　", " ; ",
// "　;　" (tried in this order) and returns the rest.
UnicodeString SplitSubtitle(UnicodeString& field);

} // namespace sx
