/*
 * Turns a query into words, scores catalogue lines against them and prepares the hits, or a set of
 * new-book lines, for display. SearchPublishedCatalogue and MakeListLines both produce ListLines.
 * BuildSortedList orders such a list but keeps only indices into it, which GridRows turns into
 * rows and ShowBookDetail into one book. The same unchanged list must therefore accompany the
 * sorted list, and after a refill the sorting has to be done again.
 */
#include "search/PublishedSearch.h"

#include <algorithm>

#include "settings/KeyedLineFile.h"

namespace sx::search {

UnicodeString HitLimitMessage(int limit)
{
    return u"検索データが " + plat::IntToStr(limit) + u"件 を超えました。\n検索する言葉を追加して下さい。";
}

UnicodeString NoNewBooksMessage(UnicodeStringView code)
{
    return u"新着データに、この分類の本はありません。\n下の検索パネルから分類番号 '" + UnicodeString(code) +
           u"' で検索して下さい。";
}

// Blanks in a row leave an empty word: "a  b" becomes "a,,b" and counts as three words in the
// scoring. An empty query gives no words, and the search then returns no hits.
std::vector<UnicodeString> SplitSearchWords(UnicodeStringView query)
{
    if (query.empty())
        return {};
    UnicodeString text(query);
    for (char16_t& c : text)
        if (c == u' ' || c == u'　')
            c = u',';
    return plat::SplitCommaText(text);
}

namespace {

// A text that JoinKeyedFields writes as it stands, field by field: no quote,
// no blank or control character (commas then only separate fields). Such a
// line's fields joined again give the line back, so it need not be joined.
bool IsPlainText(UnicodeStringView text)
{
    return std::none_of(text.begin(), text.end(), [](char16_t c) { return c == u'"' || c <= u' ' || c == 0x7F; });
}

// The comma-text fields of a line: for a plain line the rule comes down to
// a split at its commas (an empty field between two, one more after a last).
std::vector<UnicodeString> LineFields(UnicodeStringView line, bool plain)
{
    if (!plain)
        return plat::SplitCommaText(line);
    std::vector<UnicodeString> fields;
    fields.reserve(16);
    // Ends after the last comma, not at the last character: "a,,b," yields "a", "", "b" and "",
    // and an empty line yields one empty field.
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(u',', from);
        if (comma == UnicodeStringView::npos) {
            fields.emplace_back(line.substr(from));
            return fields;
        }
        fields.emplace_back(line.substr(from, comma - from));
        from = comma + 1;
    }
}

} // namespace

ListLines MakeListLines(const std::vector<UnicodeString>& lines)
{
    ListLines out;
    out.reserve(lines.size());
    for (const UnicodeString& line : lines)
        out.push_back({line, LineFields(line, IsPlainText(line))});
    return out;
}

SearchOutcome SearchPublishedCatalogue(const std::vector<UnicodeString>& lines, const std::vector<UnicodeString>& words,
                                       int mode, int limit, ListLines& baseList)
{
    SearchOutcome outcome;
    baseList.clear();
    if (words.empty())
        return outcome;
    const int n = static_cast<int>(words.size());
    struct Hit {
        int score;
        const UnicodeString* line;
    };
    std::vector<Hit> hits;
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        int found = 0;
        bool rejected = false;
        for (const UnicodeString& word : words) {
            // With mode 1 an empty word lands in the other branch and so rejects every line;
            // otherwise it only lowers the share of words found.
            if (!word.empty() && line.find(word) != UnicodeString::npos) {
                ++found;
            } else if (mode == 1) {
                rejected = true;
                break;
            }
        }
        if (rejected || found == 0)
            continue;
        // Integer division: 2 of 3 words give 1200 - 66 = 1134, all words give 1100. With found
        // between 1 and n, the score stays within 1100 to 1200.
        hits.push_back({1200 - found * 100 / n, &line});
        // Tested after the push, so a limit of 500 stops at the 501st hit. Lines after it are not
        // scored, even if they would match better.
        if (static_cast<int>(hits.size()) > limit) {
            outcome.overLimit = true;
            break;
        }
    }
    // Taken before short lines are dropped below, so it can exceed baseList.size().
    outcome.hits = static_cast<int>(hits.size());
    // The order of the texts "score,line": every score has four digits, so
    // the score decides first and the line's text then.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.score != b.score)
            return a.score < b.score;
        return plat::CompareText(*a.line, *b.line) < 0;
    });
    baseList.reserve(hits.size());
    for (const Hit& hit : hits) {
        const bool plainLine = IsPlainText(*hit.line);
        std::vector<UnicodeString> fields = LineFields(*hit.line, plainLine);
        if (fields.size() < 15)
            continue;
        // Only a plain line of exactly 15 fields may be extended as text. From 17 fields the
        // resize cuts two, and the line's own text would no longer agree with `fields`.
        const bool plain = plainLine && fields.size() == 15;
        fields.resize(15);
        fields.push_back(plat::IntToStr(hit.score));
        UnicodeString text;
        if (plain) {
            text.reserve(hit.line->size() + 1 + fields.back().size());
            text += *hit.line;
            text += u',';
            text += fields.back();
        } else {
            // Quoted where needed, so a field with a blank stays one field.
            text = JoinKeyedFields(fields);
        }
        baseList.push_back({std::move(text), std::move(fields)});
    }
    return outcome;
}

namespace {

// Kinds without a case of their own, kSortByScore among them, select index 15, where the search
// puts the score. A new-book line of 15 fields has no such index, so BuildSortedList leaves it
// out.
std::size_t KeyField(int sortKind)
{
    switch (sortKind) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    case 3: return 10;
    case 4: return 8;
    default: return 15;
    }
}

} // namespace

namespace {

// CompareText of the entries key + "," + text, without building them.
int CompareEntries(UnicodeStringView keyA, UnicodeStringView textA, UnicodeStringView keyB, UnicodeStringView textB)
{
    // Keys "12" and "123" agree over n = 2 characters; then the comma that follows "12" is
    // compared with the "3".
    const std::size_t n = std::min(keyA.size(), keyB.size());
    if (const int c = plat::CompareText(keyA.substr(0, n), keyB.substr(0, n)); c != 0)
        return c;
    if (keyA.size() == keyB.size())
        return plat::CompareText(textA, textB);
    // One key runs on where the other's comma stands.
    const bool aShorter = keyA.size() < keyB.size();
    const char16_t next = aShorter ? keyB[n] : keyA[n];
    if (next != u',')
        return aShorter ? plat::CompareText(u",", UnicodeStringView(&next, 1))
                        : plat::CompareText(UnicodeStringView(&next, 1), u",");
    // The longer key has a comma at that place too, so one character settles nothing and the whole
    // entries are needed.
    const UnicodeString a = UnicodeString(keyA) + u"," + UnicodeString(textA);
    const UnicodeString b = UnicodeString(keyB) + u"," + UnicodeString(textB);
    return plat::CompareText(a, b);
}

} // namespace

SortedList BuildSortedList(const ListLines& baseList, int sortKind, int listKind)
{
    const std::size_t need = listKind == ListSearchResults ? 16 : 15;
    const std::size_t key = KeyField(sortKind);
    // Each entry's key as the entry would hold it: quoted only where needed.
    std::vector<UnicodeString> quoted(baseList.size());
    // Views into baseList or `quoted`, both indexed by base line. `quoted` has its full size from
    // the start, because growing it would move its strings and leave these views dangling.
    std::vector<UnicodeStringView> keys(baseList.size());
    SortedList sorted;
    sorted.base.reserve(baseList.size());
    for (std::size_t i = 0; i < baseList.size(); ++i) {
        const ListLine& line = baseList[i];
        if (line.text.empty() || line.fields.size() < need || key >= line.fields.size())
            continue;
        const UnicodeString& field = line.fields[key];
        if (IsPlainText(field) && field.find(u',') == UnicodeString::npos) {
            keys[i] = field;
        } else {
            quoted[i] = JoinKeyedFields({field});
            keys[i] = quoted[i];
        }
        sorted.base.push_back(i);
    }
    std::stable_sort(sorted.base.begin(), sorted.base.end(), [&](std::size_t a, std::size_t b) {
        return CompareEntries(keys[a], baseList[a].text, keys[b], baseList[b].text) < 0;
    });
    return sorted;
}

std::vector<GridRow> GridRows(const ListLines& baseList, const SortedList& sorted, int listKind, bool ascending)
{
    std::vector<GridRow> rows;
    rows.reserve(std::min<std::size_t>(sorted.base.size(), kGridMaxFilled));
    // The entry's fields less its key.
    const std::size_t exact = listKind == ListSearchResults ? 16 : 15;
    const int count = sorted.Count();
    for (int i = 0; i < count && static_cast<int>(rows.size()) < kGridMaxFilled; ++i) {
        // `entry` is the position in ascending order whichever way the walk goes, so it serves as
        // the index for ShowBookDetail. With 3 entries descending, rows 1, 2, 3 show entries 2, 1,
        // 0.
        const int entry = ascending ? i : count - 1 - i;
        const std::vector<UnicodeString>& f = baseList[sorted.base[static_cast<std::size_t>(entry)]].fields;
        // BuildSortedList also admits longer lines, which are passed over here. The row number
        // comes from rows.size(), so it runs on without a gap.
        if (f.size() != exact)
            continue;
        GridRow row;
        row.entry = entry;
        row.cells = {plat::IntToStr(static_cast<long long>(rows.size()) + 1), f[0], f[1], f[3], f[10], f[8]};
        rows.push_back(std::move(row));
    }
    return rows;
}

int ShowBookDetail(const ListLine& line, BookDetail& detail)
{
    detail = BookDetail{};
    const std::vector<UnicodeString>& f = line.fields;
    if (f.size() < 15)
        return 254;
    detail.accession = f[0];
    // Field 0 went to the accession, so field k lands at k - 1. A search result's score at index
    // 15 is not copied.
    for (std::size_t k = 1; k <= 14; ++k)
        detail.fields[k - 1] = f[k];
    return 0;
}

int ShowBookDetail(const ListLines& baseList, const SortedList& sorted, int index, BookDetail& detail)
{
    // `index` must prove in range before sorted.base is read with it. The last test covers a base
    // list shorter than the one that was sorted.
    if (index < 0 || index >= sorted.Count() || sorted.base[static_cast<std::size_t>(index)] >= baseList.size()) {
        detail = BookDetail{};
        return 255;
    }
    return ShowBookDetail(baseList[sorted.base[static_cast<std::size_t>(index)]], detail);
}

const std::array<ClassButton, 11>& ClassButtons()
{
    static const std::array<ClassButton, 11> buttons{{
        {u"総記(000)", u"000"}, {u"哲学(100)", u"100"}, {u"歴史(200)", u"200"}, {u"社会(300)", u"300"},
        {u"自然(400)", u"400"}, {u"技術(500)", u"500"}, {u"産業(600)", u"600"}, {u"芸術(700)", u"700"},
        {u"言語(800)", u"800"}, {u"文学(900)", u"900"}, {u"分類不明(---)", u"---"},
    }};
    return buttons;
}

} // namespace sx::search
