#pragma once
// The keywords of one imported row, taken from the full record text just
// stored (fields chosen by their tag letters, not by the index settings) and
// filed in the keyword index the kiosk searches.
#include <array>
#include <vector>
#include "catalogue/KeywordDictionaries.h"
#include "catalogue/KeywordExtraction.h"
#include "platform/UnicodeString.h"

namespace sx::inport {

// The field kinds of the tag letters; -1 for a letter that gives no keywords.
int KeywordKindOfTag(char16_t tag);

// Every "-" removed.
UnicodeString RemoveHyphens(UnicodeStringView text);

// A " -- " chain cut into at most five parts; with more, the sixth part on is
// the remainder (count 6). 0 for an empty subject or one beginning with " -- ".
inline constexpr int kSubjectParts = 30;
int SplitSubjectChain(UnicodeStringView subject, std::array<UnicodeString, kSubjectParts>& parts,
                      UnicodeString& remainder);
// The text behind the first "/", else behind the first "／"; empty when neither.
UnicodeString SubjectTail(UnicodeStringView part);

// One row's keyword lists, emptied at the start of every row.
class ImportKeywords {
public:
    explicit ImportKeywords(const KeywordDictionaries& dictionaries)
        : m_dictionaries(dictionaries), m_keywords(KeywordRules::Import())
    {
    }

    // Collects the keywords of the record text ("00,nnnnnn,$T1...,$$") and of
    // the row's per-collection class (added as it stands, then emptied).
    // `step` follows the work (61, 62, 65, 66, 69). 0.
    int BuildKeywordIndex(UnicodeStringView recordText, UnicodeString& classSlot2, int& step);
    void AddFieldKeywords(UnicodeStringView value, int kind);
    void AddBracketKeywords(UnicodeStringView text);
    void AddSlashParts(UnicodeStringView text);
    void AddNumberKeyword(UnicodeStringView text);
    void MergeDictionaryKeywords() { m_keywords.MergeDictionaryKeywords(); }
    // Files every keyword of two characters or more (its first 50) under n. 0.
    int WriteRecordKeywords(int accessionNumber);

    const RecordKeywords& Keywords() const { return m_keywords; }

private:
    void AddSubjectKeywords(UnicodeStringView value);

    const KeywordDictionaries& m_dictionaries;
    RecordKeywords m_keywords;
};

} // namespace sx::inport
