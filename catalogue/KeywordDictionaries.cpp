/*
 * Reads the word files and index settings that steer keyword building, and finds which listed
 * words a text holds. The lines of a word file are split at commas, sorted, stripped of words that
 * begin the next one, and handed in descending order to a WordList, whose Assign builds a
 * character tree for FindIn to walk. The loaded lists live in one shared KeywordDictionaries
 * object, so loading has to come before keywords are built from it. The index settings are handled
 * separately, as lines of entry number and 1 or 0.
 */
#include "catalogue/KeywordDictionaries.h"

#include <cerrno>
#include "common/GlobalState.h"

#include <algorithm>

#include "platform/FileIO.h"

namespace sx {

IndexSettings IndexSettings::Standard()
{
    IndexSettings settings;
    for (int entry : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 15})
        settings.entries[static_cast<std::size_t>(entry)] = true;
    return settings;
}

KeywordDictionaries& KeywordDictionaryEnv()
{
    static KeywordDictionaries dictionaries;
    static KeywordDictionaries& registered = RegisteredGlobal(dictionaries);
    return registered;
}

// Builds a tree with one node for each distinct beginning of the words: カナ and カラ share node 1 for
// カ and end at nodes 2 and 3. The chains hold places in m_words, so the whole index has to be
// rebuilt whenever the list changes.
void WordList::Assign(std::vector<UnicodeString> words)
{
    m_words = std::move(words);
    m_step.clear();
    m_firstEnding.assign(1, -1);
    m_nextSame.assign(m_words.size(), -1);
    std::vector<std::int32_t> lastEnding(1, -1);
    for (std::size_t w = 0; w < m_words.size(); ++w) {
        if (m_words[w].empty())
            continue;
        std::uint32_t node = 0;
        for (const char16_t unit : m_words[w]) {
            // The node number sits above the 16 bits of the code unit, so each pair has its own
            // key. The size of m_firstEnding is the number a new node would get.
            const auto [at, added] =
                m_step.try_emplace(std::uint64_t{node} << 16 | unit, static_cast<std::uint32_t>(m_firstEnding.size()));
            if (added) {
                m_firstEnding.push_back(-1);
                lastEnding.push_back(-1);
            }
            node = at->second;
        }
        const auto word = static_cast<std::int32_t>(w);
        if (lastEnding[node] < 0)
            m_firstEnding[node] = word;
        else
            m_nextSame[static_cast<std::size_t>(lastEnding[node])] = word;
        lastEnding[node] = word;
    }
}

// From each place the walk stops at the first character with which no word goes on, so it is never
// longer than the longest word.
void WordList::FindIn(UnicodeStringView text, std::vector<std::uint32_t>& places) const
{
    places.clear();
    if (m_step.empty())
        return;
    for (std::size_t from = 0; from < text.size(); ++from) {
        std::uint32_t node = 0;
        for (std::size_t at = from; at < text.size(); ++at) {
            const auto step = m_step.find(std::uint64_t{node} << 16 | text[at]);
            if (step == m_step.end())
                break;
            node = step->second;
            for (std::int32_t w = m_firstEnding[node]; w >= 0; w = m_nextSame[static_cast<std::size_t>(w)])
                places.push_back(static_cast<std::uint32_t>(w));
        }
    }
    // A word that stands in the text twice has been pushed twice.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
}

bool KeywordLess(UnicodeStringView a, UnicodeStringView b)
{
    return plat::CompareText(a, b) < 0;
}

void InsertSorted(std::vector<UnicodeString>& list, UnicodeStringView value)
{
    // upper_bound puts a value behind its equals, which keeps them in order of arrival.
    auto at = std::upper_bound(list.begin(), list.end(), value,
                               [](UnicodeStringView v, const UnicodeString& e) { return KeywordLess(v, e); });
    list.insert(at, UnicodeString(value));
}

std::vector<UnicodeString> DictionaryWordsFromLines(const plat::TStringList& lines, DictionaryRules rules)
{
    std::vector<UnicodeString> scratch;
    for (const UnicodeString& line : lines.Lines()) {
        for (UnicodeString& field : plat::SplitCommaText(line)) {
            if (!field.empty())
                scratch.push_back(std::move(field));
        }
    }
    std::stable_sort(scratch.begin(), scratch.end(),
                     [](const UnicodeString& a, const UnicodeString& b) { return KeywordLess(a, b); });

    // A word that begins the next one is marked; only the longer word is looked for.
    for (std::size_t i = 1; i < scratch.size(); ++i) {
        // Only the entry already compared is overwritten, so chains work: with a, ab, abc first a
        // and then ab is marked. Of equal words the last one stays.
        if (plat::StartsWith(scratch[i], scratch[i - 1]))
            scratch[i - 1] = u"****";
    }
    // Taken over from the end; in the cataloguing rule the first two sorted words never are.
    std::vector<UnicodeString> words;
    // Under the cataloguing rule a file of two words or fewer thus gives an empty list, and
    // LoadDictionary still reports 0.
    const std::size_t stop = rules.takeAllWords ? 0 : 2;
    for (std::size_t i = scratch.size(); i > stop; --i) {
        const UnicodeString& word = scratch[i - 1];
        if (word[0] != u'*')
            words.push_back(word);
    }
    return words;
}

int LoadDictionary(UnicodeStringView path, UnicodeStringView fallbackPath, WordList& words, DictionaryRules rules)
{
    // Emptied first, so a failing return leaves an empty list and not the words of an earlier
    // load.
    words.clear();
    UnicodeStringView chosen;
    // The old name stands in only for a dictionary that is not there, never
    // for one that could not be looked at.
    const int look = plat::LookAtFile(path);
    if (look == 0)
        chosen = path;
    else if (look == ENOENT && !fallbackPath.empty() && plat::FileExists(fallbackPath))
        chosen = fallbackPath;
    else
        return -1;
    plat::TStringList lines;
    if (lines.LoadFromFile(chosen) != 0 || lines.Count() == 0)
        return -1;
    words = DictionaryWordsFromLines(lines, rules);
    return 0;
}

int LoadKanaDictionary(DictionaryRules rules)
{
    return LoadDictionary(kKanaDictionaryPath, kKanaDictionaryOldPath, KeywordDictionaryEnv().kana, rules);
}

int LoadCompoundWordDictionary(DictionaryRules rules)
{
    KeywordDictionaryEnv().compound.clear();
    if (!rules.readCompoundFile)
        return -1;
    return LoadDictionary(kCompoundWordDictionaryPath, u"", KeywordDictionaryEnv().compound, rules);
}

int LoadDeletionDictionary(DictionaryRules rules)
{
    return LoadDictionary(kDeletionDictionaryPath, kDeletionDictionaryOldPath, KeywordDictionaryEnv().deletion, rules);
}

// Entries not named in the lines end up off. A line counts only with exactly two fields and an
// entry number in 0..19; for an entry named twice the later line wins.
void ReadIndexSettingsLines(const plat::TStringList& lines, IndexSettings& settings)
{
    settings = IndexSettings::None();
    for (const UnicodeString& line : lines.Lines()) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() != 2)
            continue;
        const int entry = plat::LeadingInt(fields[0]);
        if (entry < 0 || entry >= kIndexSettingCount)
            continue;
        settings.entries[static_cast<std::size_t>(entry)] = fields[1] == u"1";
    }
}

plat::TStringList IndexSettingsLines(const IndexSettings& settings)
{
    plat::TStringList lines;
    for (int entry = 0; entry < kIndexSettingCount; ++entry)
        lines.Add(plat::IntToStr(entry) + (settings[entry] ? u",1" : u",0"));
    return lines;
}

int ReadIndexSettings(IndexSettings& settings)
{
    plat::TStringList lines;
    const int rc = lines.LoadFromFile(kIndexSettingsPath);
    // The entries stay in force when the file cannot be had.
    if (rc == 0)
        ReadIndexSettingsLines(lines, settings);
    // A missing file is a normal state and reports 0, so the result does not tell it from a file
    // that was read.
    return rc == ENOENT ? 0 : rc;
}

int WriteIndexSettings(const IndexSettings& settings)
{
    return IndexSettingsLines(settings).SaveToFile(kIndexSettingsPath) == 0 ? 0 : -1;
}

} // namespace sx
