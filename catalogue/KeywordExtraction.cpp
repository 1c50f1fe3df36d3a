/*
 * Turns the fields of a catalogue record into its sorted list of search keywords. Fields switched
 * on in the index settings give some keywords at once, such as bracketed words, dictionary words,
 * names and numbers, while titles and notes also leave cleaned pieces in m_texts.
 * ProcessKeywordTexts then cuts the deletion words out of those pieces and segments them by
 * script, and ApplyFinalFilters thins the result, so both have to run last and in that order. The
 * lists are kept sorted through InsertSorted, since the removal of prefixes compares neighbours
 * only. m_rules switches between cataloguing and import behaviour.
 */
#include "catalogue/KeywordExtraction.h"
#include "common/GlobalState.h"

#include <algorithm>

#include "platform/StringList.h"

namespace sx {
namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kFullSlash = u'／';
constexpr char16_t kFullComma = u'，';
constexpr UnicodeStringView kCounterWords = u"年月日時分秒章節回円千万億兆";
// CleanKeywordText turns each of these into a full-width slash, at which AddSlashSeparatedTexts
// later splits.
constexpr UnicodeStringView kCleanSeparators = u" ()/;[]\u3000、。「」・（）；［］\uFF61\uFF62\uFF63\uFF64\uFF65";
constexpr UnicodeStringView kOpeningBrackets = u"「｢『";
constexpr UnicodeStringView kClosingBrackets = u"」｣』";
constexpr UnicodeStringView kNoLeadingKana = u"ぁぃぅぇぉっゃゅょゎをんァィゥェォッャュョヮヲン";
constexpr std::size_t kBracketUnits = 14;
constexpr std::size_t kLastPieceUnits = 300;
constexpr std::size_t kSplitRestUnits = 100;
constexpr std::size_t kClassWordUnits = 500;
constexpr long long kDatePartLimit = 1000000000000LL;

enum class CharClass { KanaTail, Kanji, Katakana, Digit, Latin, Other };

// The middle dot 0x30FB and the long-vowel mark 0x30FC count as KanaTail like hiragana: they can
// prolong a run but not open one. What falls in no range is Other, among it the star that marks a
// deletion.
CharClass ClassOf(char16_t ch, bool wide)
{
    if ((ch >= 0x3041 && ch <= 0x309F) || ch == 0x30A0 || ch == 0x30FB || ch == 0x30FC || (wide && ch == 0x1B00))
        return CharClass::KanaTail;
    if ((ch >= 0x4E00 && ch <= 0x9FCF) || (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0x3400 && ch <= 0x4DBF))
        return CharClass::Kanji;
    if (wide && ((ch >= 0x2000 && ch <= 0x2A6D) || (ch >= 0x2A70 && ch <= 0x2B81) || (ch >= 0x2F80 && ch <= 0x2FA1)))
        return CharClass::Kanji;
    if ((ch >= 0x30A1 && ch <= 0x30FA) || (ch >= 0x31F0 && ch <= 0x31FF) || (ch >= 0xFF66 && ch <= 0xFF9F))
        return CharClass::Katakana;
    if ((ch >= u'0' && ch <= u'9') || (ch >= 0xFF10 && ch <= 0xFF19))
        return CharClass::Digit;
    if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= 0xFF21 && ch <= 0xFF3A) ||
        (ch >= 0xFF41 && ch <= 0xFF5A))
        return CharClass::Latin;
    return CharClass::Other;
}

bool KeptByClean(char16_t ch)
{
    return ch == u'.' || (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') ||
           (ch >= 0x3041 && ch <= 0x30FA) || ch == 0x30FC || (ch >= 0x4E00 && ch <= 0x9FBB) || ch == 0xFF0C ||
           (ch >= 0xFF0F && ch <= 0xFF19) || (ch >= 0xFF21 && ch <= 0xFF3A) || ch == 0xFF3C ||
           (ch >= 0xFF3E && ch <= 0xFF60) || ch >= 0xFF66;
}

bool IsLoneKana(char16_t ch)
{
    return (ch >= 0xFF66 && ch <= 0xFF9D) || (ch >= 0x3041 && ch <= 0x3096) || (ch >= 0x30A0 && ch <= 0x30FA);
}

bool Contains(UnicodeStringView text, UnicodeStringView part)
{
    return text.find(part) != UnicodeStringView::npos;
}

UnicodeString Head(UnicodeStringView text, std::size_t units)
{
    return UnicodeString(text.substr(0, std::min(units, text.size())));
}

UnicodeString RemoveChars(UnicodeStringView text, UnicodeStringView chars)
{
    UnicodeString out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        if (chars.find(ch) == UnicodeStringView::npos)
            out.push_back(ch);
    }
    return out;
}

} // namespace

// The last pass lowers what the second has made: Ａ becomes A and then a, so their order matters. A
// half-width comma goes the other way, to full width, the only form of it that KeptByClean lets
// through. Ｎｏ．１２ comes out as no.12.
UnicodeString NormaliseKeywordLetters(UnicodeStringView text)
{
    UnicodeString out(text);
    for (char16_t& ch : out) {
        if (ch >= 0xFF10 && ch <= 0xFF19)
            ch = static_cast<char16_t>(u'0' + (ch - 0xFF10));
        else if (ch == u'．')
            ch = u'.';
        else if (ch == u',')
            ch = kFullComma;
    }
    for (char16_t& ch : out) {
        if (ch >= 0xFF21 && ch <= 0xFF3A)
            ch = static_cast<char16_t>(u'A' + (ch - 0xFF21));
        else if (ch >= 0xFF41 && ch <= 0xFF5A)
            ch = static_cast<char16_t>(u'a' + (ch - 0xFF41));
    }
    for (char16_t& ch : out) {
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    }
    return out;
}

UnicodeString StripHyphenBrackets(UnicodeStringView text)
{
    return RemoveChars(text, u"-()");
}

// Only returns the text and adds it to no list. The closing // has to lie within the 500 units
// behind the marker; without it the result is empty, just as it is without the marker.
UnicodeString AddClassWordKeywords(UnicodeStringView text)
{
    constexpr UnicodeStringView kMarker = u"分類キーワード:";
    const std::size_t p = text.find(kMarker);
    if (p == UnicodeStringView::npos)
        return {};
    const UnicodeStringView rest = text.substr(p + kMarker.size()).substr(0, kClassWordUnits);
    const std::size_t end = rest.find(u"//");
    if (end == UnicodeStringView::npos)
        return {};
    return UnicodeString(rest.substr(0, end));
}

// Cuts at one separator only. They are tried in the order of the list, not of their place in the
// field, so a colon wins over an earlier semicolon. 日本史 : 近代 leaves 日本史 in `field` and returns 近代.
UnicodeString SplitSubtitle(UnicodeString& field)
{
    if (field.empty())
        return {};
    for (UnicodeStringView separator : {u" : ", u"\u3000:\u3000", u" ; ", u"\u3000;\u3000"}) {
        const std::size_t p = field.find(separator);
        if (p == UnicodeString::npos)
            continue;
        UnicodeString behind = field.substr(p + separator.size());
        // A separator at the very start has nothing before it, so the text behind becomes the
        // title itself and there is no subtitle.
        if (p == 0) {
            field = std::move(behind);
            return {};
        }
        field.resize(p);
        return behind;
    }
    return {};
}

void RecordKeywords::Clear()
{
    m_keywords.clear();
    m_texts.clear();
    m_dictionaryWords.clear();
}

void RecordKeywords::AddText(UnicodeStringView text)
{
    InsertSorted(m_texts, text);
}

void RecordKeywords::AddKeyword(UnicodeStringView keyword)
{
    InsertSorted(m_keywords, keyword);
}

// A single kana left over once the marks are gone is dropped, while a single kanji or letter goes
// on. Longer texts are cut to kKeywordUnits.
void RecordKeywords::AddIndexKeyword(UnicodeStringView text)
{
    UnicodeString t(text);
    // Three characters at each mark, not one: a mark and the two behind it.
    for (;;) {
        const std::size_t star = t.find(u'*');
        const std::size_t blank = t.find(kIdeographicSpace);
        if (star == UnicodeString::npos && blank == UnicodeString::npos)
            break;
        if (star != UnicodeString::npos)
            t.erase(star, 3);
        // Looked up again, because the erase above may have moved or removed the blank found
        // before. Each round takes out at least one character, so the loop ends.
        const std::size_t nextBlank = t.find(kIdeographicSpace);
        if (nextBlank != UnicodeString::npos)
            t.erase(nextBlank, 3);
    }
    if (t.size() == 1 && IsLoneKana(t[0]))
        return;
    AddKeyword(Head(t, kKeywordUnits));
}

// A dash is looked for before a slash, so slashes split only what stands behind the last dash:
// A／B－C／D gives A／B, C and D. What follows the first cut is limited to 100 units in total.
void RecordKeywords::AddSplitKeywords(UnicodeStringView text)
{
    UnicodeString rest(text);
    const std::size_t bar = rest.find(u'∥');
    // What stands behind the bar is left out, even a keyword mark, since the mark is searched for
    // in the shortened text.
    if (bar != UnicodeString::npos)
        rest.resize(bar);
    constexpr UnicodeStringView kKeywordMark = u"キーワード：";
    const std::size_t mark = rest.find(kKeywordMark);
    if (mark != UnicodeString::npos)
        rest = Head(UnicodeStringView(rest).substr(mark + kKeywordMark.size()), kSplitRestUnits);
    for (;;) {
        std::size_t cut = rest.find(u'－');
        if (cut == UnicodeString::npos)
            cut = rest.find(kFullSlash);
        if (cut == UnicodeString::npos)
            break;
        AddIndexKeyword(UnicodeStringView(rest).substr(0, cut));
        rest = Head(UnicodeStringView(rest).substr(cut + 1), kSplitRestUnits);
    }
    if (!rest.empty())
        AddIndexKeyword(rest);
}

// The first letter, in half width, chooses the keyword. For K the letter is left out and up to six
// units behind it are taken, so K913.6 gives 913.6; a text without E, C or K in front goes in as
// it is.
void RecordKeywords::AddClassKeyword(UnicodeStringView text)
{
    const char16_t first = text.empty() ? u'\0' : text[0];
    if (first == u'E' || first == u'e')
        AddIndexKeyword(u"726.6");
    else if (first == u'C' || first == u'c')
        AddIndexKeyword(m_rules.classC);
    else if (first == u'K' || first == u'k')
        AddIndexKeyword(text.substr(1, 6));
    else
        AddIndexKeyword(text);
}

// 日本の歴史 (上) becomes 日本の歴史／／上／, and with addJoined the keyword 日本の歴史上 is added as well. Characters
// that are neither separators nor kept vanish without leaving a cut, so their neighbours close up.
UnicodeString RecordKeywords::CleanKeywordText(UnicodeStringView text, bool addJoined)
{
    if (text.empty())
        return {};
    UnicodeString out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        if (kCleanSeparators.find(ch) != UnicodeStringView::npos)
            out.push_back(kFullSlash);
        else if (KeptByClean(ch))
            out.push_back(ch);
    }
    if (addJoined)
        AddIndexKeyword(RemoveChars(out, u"，\u3000／"));
    return out;
}

// Works on parts divided by full-width commas: 山田，太郎，1950- adds 山田 and 太郎 and returns 山田太郎, which
// the caller adds too. With a single part the caller adds the same keyword again, and
// ApplyFinalFilters removes the double.
UnicodeString RecordKeywords::SplitNameKeywords(UnicodeStringView text)
{
    if (text.empty())
        return {};
    UnicodeString t(text);
    std::replace(t.begin(), t.end(), u'‖', u' ');
    const std::size_t blank = t.find(kIdeographicSpace);
    // Everything from the first full-width blank on is dropped. The blank put in for ‖ above is
    // half-width and does not cut.
    if (blank != UnicodeString::npos)
        t.resize(blank);
    UnicodeString a, b;
    const std::size_t comma = t.find(kFullComma);
    if (comma != UnicodeString::npos) {
        a = t.substr(0, comma);
        const UnicodeStringView r = UnicodeStringView(t).substr(comma + 1).substr(0, kSplitRestUnits);
        b = UnicodeString(r.substr(0, r.find(kFullComma)));
        if (Contains(b, u"-")) // a life span ("1950-"), not a given name
            b.clear();
    } else {
        a = t;
    }
    if (!a.empty())
        AddIndexKeyword(a);
    if (!b.empty())
        AddIndexKeyword(b);
    return a + b;
}

// Brackets become underscores, so positions stay the same and the two arrays remember which was
// which. Any closing bracket ends any opening one: 「甲『乙』丙」 gives 甲_乙. These keywords go in through
// AddKeyword, without the length cut and the single-kana check of AddIndexKeyword.
void RecordKeywords::AddBracketAndDictionaryKeywords(UnicodeStringView text, const WordList& kanaWords)
{
    UnicodeString t(text);
    std::vector<char> opening(t.size(), 0);
    std::vector<char> closing(t.size(), 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (kOpeningBrackets.find(t[i]) != UnicodeStringView::npos) {
            opening[i] = 1;
            t[i] = u'_';
        } else if (kClosingBrackets.find(t[i]) != UnicodeStringView::npos) {
            closing[i] = 1;
            t[i] = u'_';
        }
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!opening[i])
            continue;
        std::size_t q = i + 1;
        while (q < t.size() && !closing[q])
            ++q;
        if (q >= t.size())
            break; // an opening bracket without a closing one ends the scan
        const std::size_t length = q - i - 1;
        if (length >= 1 && length <= kBracketUnits)
            AddKeyword(UnicodeStringView(t).substr(i + 1, length));
        // The scan goes on behind the closing bracket, so an opening bracket inside the pair
        // starts no keyword of its own.
        i = q;
    }
    kanaWords.FindIn(t, m_found);
    for (const std::uint32_t w : m_found)
        AddKeyword(kanaWords[w]);
}

// Empty pieces, as between two slashes, are stored too; ProcessKeywordTexts removes them. Only the
// last piece is cut to 300 units.
void RecordKeywords::AddSlashSeparatedTexts(UnicodeStringView text)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = text.find(kFullSlash, start);
        if (cut == UnicodeStringView::npos) {
            InsertSorted(m_texts, text.substr(start).substr(0, kLastPieceUnits));
            return;
        }
        InsertSorted(m_texts, text.substr(start, cut - start));
        start = cut + 1;
    }
}

void RecordKeywords::ProcessKeywordTexts(const WordList& deletionWords, const WordList& kanaWords)
{
    // Going down from the end, each text is compared with the survivor behind it: 日本 goes when 日本史
    // follows, and of equal texts one stays. An erase moves only entries already dealt with.
    for (std::size_t i = m_texts.size(); i-- > 0;) {
        if (m_texts[i].empty() || (i + 1 < m_texts.size() && plat::StartsWith(m_texts[i + 1], m_texts[i])))
            m_texts.erase(m_texts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_rules.collectDictionaryWords) {
        // Looked up before the deletion words are cut, so a dictionary word counts even where the
        // next step would break it up.
        for (const UnicodeString& text : m_texts) {
            kanaWords.FindIn(text, m_found);
            for (const std::uint32_t w : m_found)
                InsertSorted(m_dictionaryWords, kanaWords[w]);
        }
    }
    for (UnicodeString& part : m_texts) {
        // The cataloguing rule segments a changed copy; the import changes the part itself.
        UnicodeString copy;
        // Both branches name an existing string, so `text` refers to the part or to the copy, and
        // the cuts below reach m_texts only with markDeletions.
        UnicodeString& text = m_rules.markDeletions ? part : (copy = part);
        // The deletion words in list order, each cut where it first stands
        // in the text as changed so far. Only the words the text holds are
        // tried; a cut joins characters that may now hold a later word, so
        // the words behind the cut one are looked up again.
        deletionWords.FindIn(text, m_found);
        for (std::size_t next = 0; next < m_found.size();) {
            const std::uint32_t w = m_found[next++];
            const UnicodeString& word = deletionWords[w];
            const std::size_t at = text.find(word);
            if (at == UnicodeString::npos)
                continue;
            text.erase(at, word.size());
            // The star keeps the two sides apart: cutting X from AXB leaves A*B, where a plain cut
            // leaves AB, which may be a later deletion word or join two runs.
            if (m_rules.markDeletions)
                text.insert(at, 1, u'*');
            deletionWords.FindIn(text, m_found);
            // Goes on behind w in the fresh list, so each entry of the deletion list is cut at
            // most once per text.
            next = static_cast<std::size_t>(std::upper_bound(m_found.begin(), m_found.end(), w) - m_found.begin());
        }
        if (!text.empty())
            SegmentKeywordText(text);
    }
}

// Uses the words collected by ProcessKeywordTexts, so it has to come after it; BuildRecordKeywords
// does not call it. Going down, the longer keyword moves into the place of the one removed and
// meets the next: a, ab, abc shrink to abc.
void RecordKeywords::MergeDictionaryKeywords()
{
    for (const UnicodeString& word : m_dictionaryWords)
        InsertSorted(m_keywords, word);
    auto& list = m_keywords;
    for (std::size_t i = list.size(); i-- > 1;) {
        if (list[i] == list[i - 1] || plat::StartsWith(list[i], list[i - 1]))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

// Adds numbers with their counter word first, then runs of kanji, and with scriptRuns also runs of
// katakana. Without scriptRuns 読書の秋 gives 読書の: the run takes its kana along, while 秋 has no kanji
// beside it and is dropped.
void RecordKeywords::SegmentKeywordText(UnicodeStringView text)
{
    // Positions count from 1; c[0] and the five places behind the text are "other".
    const std::size_t n = text.size();
    const std::size_t last = n + 2;
    // The spare places let the loops look at the next class without a bounds check, and a kanji
    // run reaching the end of the text is closed there by the Other behind it.
    std::vector<CharClass> c(n + 7, CharClass::Other);
    for (std::size_t k = 1; k <= n; ++k)
        c[k] = ClassOf(text[k - 1], m_rules.scriptRuns);
    auto chars = [&](std::size_t from, std::size_t to) { return text.substr(from - 1, to - from + 1); };

    for (std::size_t j = 1; j <= last; ++j) {
        // Stops at the last digit of a group and, if a counter word follows, walks back to the
        // first: 第12回大会 gives 12回. The test j + 1 > n keeps text[j], the character after position
        // j, inside the text.
        if (c[j] != CharClass::Digit || c[j + 1] == CharClass::Digit || j + 1 > n)
            continue;
        if (kCounterWords.find(text[j]) == UnicodeStringView::npos)
            continue;
        std::size_t s = j;
        while (s > 1 && c[s - 1] == CharClass::Digit)
            --s;
        AddIndexKeyword(chars(s, j + 1));
    }

    std::size_t from = 1;
    if (m_rules.scriptRuns) {
        // A first kanji stays when kana follows it.
        if (c[1] == CharClass::Kanji && c[2] != CharClass::Kanji && c[2] != CharClass::KanaTail)
            c[1] = CharClass::Other;
        from = 2;
    }
    for (std::size_t k = from; k <= last; ++k) {
        // A kanji without another on either side is taken out here, so it cannot open a run below.
        if (c[k] == CharClass::Kanji && c[k - 1] != CharClass::Kanji && c[k + 1] != CharClass::Kanji)
            c[k] = CharClass::Other;
    }

    // Runs of one script with their trailing kana.
    auto runs = [&](CharClass script, std::size_t firstPosition) {
        std::size_t s = c[1] == script ? 1 : 0; // 0: no open start
        for (std::size_t l = firstPosition; l <= last; ++l) {
            const bool inScript = c[l] == script;
            const bool tail = c[l] == CharClass::KanaTail;
            const bool nextInScript = c[l + 1] == script;
            const bool nextTail = c[l + 1] == CharClass::KanaTail;
            if (s && inScript && nextTail) {
                continue;
            } else if (s && inScript && !nextInScript && !nextTail) {
                AddIndexKeyword(chars(s, l));
                s = 0;
            } else if (!s && !inScript && nextInScript) {
                s = l + 1;
            } else if (s && tail && !nextTail) {
                AddIndexKeyword(chars(s, l));
                s = 0;
            } else if (!s && inScript) {
                s = l;
            }
        }
    };
    if (m_rules.scriptRuns) {
        runs(CharClass::Kanji, 1);
        runs(CharClass::Katakana, 1);
    } else {
        runs(CharClass::Kanji, 2);
    }
}

// Both passes run downwards, so an erase does not shift the entries still to be looked at.
void RecordKeywords::ApplyFinalFilters()
{
    auto& list = m_keywords;
    for (std::size_t i = list.size(); i-- > 0;) {
        const UnicodeString& k = list[i];
        if (k.empty())
            continue;
        // The character { follows z in code order, so dropShortLatin removes ab and 12 but leaves
        // 日本, whose code units lie far above it.
        if (k == u"*" || (m_rules.dropShortLatin && k.size() <= 2 && k[0] < u'{')) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A chain of prefixes collapses to its longest member.
        while (i > 0 && plat::StartsWith(list[i], list[i - 1])) {
            // Equal keywords begin each other as well, so this also removes doubles. The index
            // follows the longer keyword down to its new place.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
            --i;
        }
    }
    for (std::size_t i = list.size(); i-- > 0;) {
        if (!list[i].empty() && kNoLeadingKana.find(list[i][0]) != UnicodeStringView::npos)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// `value` is a copy because SplitSubtitle shortens it; title and subtitle then go through the same
// steps as two separate texts.
void RecordKeywords::TitleProcedure(UnicodeString value, bool series, const WordList& kanaWords)
{
    UnicodeString subtitle = SplitSubtitle(value);
    for (UnicodeString* part : {&value, &subtitle}) {
        if (part->empty())
            continue;
        UnicodeString x = series ? StripHyphenBrackets(*part) : *part;
        // Has to come before the cleaning, which turns brackets into slashes or drops them.
        AddBracketAndDictionaryKeywords(x, kanaWords);
        x = CleanKeywordText(x, true);
        AddSlashSeparatedTexts(x);
    }
}

// Unlike a title, a note is not split at a subtitle mark and adds no joined keyword of its whole
// text.
void RecordKeywords::NoteProcedure(UnicodeStringView value, const WordList& kanaWords)
{
    AddBracketAndDictionaryKeywords(value, kanaWords);
    AddSlashSeparatedTexts(CleanKeywordText(value, false));
}

void RecordKeywords::BuildRecordKeywords(const KeywordSources& fields, const IndexSettings& settings,
                                         const KeywordDictionaries& dictionaries)
{
    Clear();
    const WordList& kana = dictionaries.kana;

    if (settings[kIndexTitle]) {
        for (const UnicodeString* f : {&fields.title, &fields.secondTitle})
            if (!f->empty())
                TitleProcedure(*f, false, kana);
    }
    if (settings[kIndexTitleReading]) {
        for (const UnicodeString* f : {&fields.titleReading, &fields.secondTitleReading})
            if (!f->empty())
                TitleProcedure(*f, false, kana);
    }
    if (settings[kIndexSeries] && !fields.series.empty())
        TitleProcedure(fields.series, true, kana);
    if (settings[kIndexSeriesReading] && !fields.seriesReading.empty())
        TitleProcedure(fields.seriesReading, true, kana);

    for (int entry : {kIndexAuthor, kIndexAuthorReading}) {
        if (!settings[entry])
            continue;
        for (const UnicodeString& name : entry == kIndexAuthor ? fields.authors : fields.authorReadings) {
            if (name.empty())
                continue;
            const UnicodeString joined = SplitNameKeywords(name);
            if (!joined.empty())
                AddIndexKeyword(joined);
        }
    }

    if (settings[kIndexSubject]) {
        if (!fields.subject.empty())
            AddSplitKeywords(fields.subject);
        // Only one of the two fields is used: `related` counts only when relatedKeywords is empty.
        const UnicodeString& related = fields.relatedKeywords.empty() ? fields.related : fields.relatedKeywords;
        if (!related.empty())
            AddSplitKeywords(related);
    }

    if (settings[kIndexGeneralNote] && !fields.generalNote.empty())
        NoteProcedure(fields.generalNote, kana);
    if (settings[kIndexContentsNote] && !fields.contentsNote.empty())
        NoteProcedure(fields.contentsNote, kana);
    if (settings[kIndexIncludedWorks] && !fields.includedWorks.empty())
        NoteProcedure(fields.includedWorks, kana);

    if (settings[kIndexClass] && !fields.classNumber.empty())
        AddClassKeyword(fields.classNumber);
    if (settings[kIndexLedgerNumber] && !fields.ledgerNumber.empty())
        AddIndexKeyword(NormaliseKeywordLetters(fields.ledgerNumber));
    if (settings[kIndexAdditionalData] && !fields.additionalData.empty())
        NoteProcedure(NormaliseKeywordLetters(fields.additionalData), kana);

    if (settings[kIndexIsbn] && !fields.isbn.empty()) {
        // Without a bracket, find gives npos and substr takes the whole text. 4-00-000000-0(1)
        // becomes 4000000000.
        const UnicodeStringView isbn = UnicodeStringView(fields.isbn).substr(0, fields.isbn.find(u'('));
        AddIndexKeyword(RemoveChars(isbn, u"-"));
    }

    if (settings[kIndexAcceptanceDate] && !fields.acceptanceDate.empty()) {
        UnicodeString date = fields.acceptanceDate;
        // 2001-4-5, 2001/4/5 and 2001.4.5 all become three comma-separated parts and give 20010405
        // below; a date with fewer than three parts adds no keyword.
        std::replace_if(
            date.begin(), date.end(), [](char16_t ch) { return ch == u'-' || ch == u'/' || ch == u'.'; }, u',');
        const std::vector<UnicodeString> parts = plat::SplitCommaText(date);
        if (parts.size() > 2) {
            // Bounded so that a silly year cannot overflow the sum.
            auto part = [&](int i) {
                return std::clamp(plat::LeadingInt64(parts[static_cast<std::size_t>(i)]), -kDatePartLimit,
                                  kDatePartLimit);
            };
            const long long value = part(0) * 10000 + part(1) * 100 + part(2);
            AddIndexKeyword(plat::IntToStr(value));
        }
    }

    // Segmenting adds new keywords, so the filters can only run once it is done.
    ProcessKeywordTexts(dictionaries.deletion);
    ApplyFinalFilters();
}

// One builder shared by all callers: its lists hold the last record until the next
// BuildRecordKeywords clears them, so results have to be taken before that.
RecordKeywords& CurrentRecordKeywords()
{
    static RecordKeywords build;
    static RecordKeywords& registered = RegisteredGlobal(build);
    return registered;
}

void BuildRecordKeywords(const KeywordSources& fields, const IndexSettings& settings)
{
    CurrentRecordKeywords().BuildRecordKeywords(fields, settings, KeywordDictionaryEnv());
}

} // namespace sx
