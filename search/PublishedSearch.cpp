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

ListLines MakeListLines(const std::vector<UnicodeString>& lines)
{
    ListLines out;
    out.reserve(lines.size());
    for (const UnicodeString& line : lines)
        out.push_back({line, plat::SplitCommaText(line)});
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
            if (!word.empty() && line.find(word) != UnicodeString::npos) {
                ++found;
            } else if (mode == 1) {
                rejected = true;
                break;
            }
        }
        if (rejected || found == 0)
            continue;
        hits.push_back({1200 - found * 100 / n, &line});
        if (static_cast<int>(hits.size()) > limit) {
            outcome.overLimit = true;
            break;
        }
    }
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
        std::vector<UnicodeString> fields = plat::SplitCommaText(*hit.line);
        if (fields.size() < 15)
            continue;
        fields.resize(15);
        fields.push_back(plat::IntToStr(hit.score));
        // Quoted where needed, so a field with a blank stays one field.
        UnicodeString text = JoinKeyedFields(fields);
        baseList.push_back({std::move(text), std::move(fields)});
    }
    return outcome;
}

namespace {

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

SortedList BuildSortedList(const ListLines& baseList, int sortKind, int listKind)
{
    const std::size_t need = listKind == ListSearchResults ? 16 : 15;
    const std::size_t key = KeyField(sortKind);
    std::vector<UnicodeString> entries(baseList.size());
    SortedList sorted;
    sorted.base.reserve(baseList.size());
    for (std::size_t i = 0; i < baseList.size(); ++i) {
        const ListLine& line = baseList[i];
        if (line.text.empty() || line.fields.size() < need || key >= line.fields.size())
            continue;
        entries[i] = JoinKeyedFields({line.fields[key]}) + u"," + line.text;
        sorted.base.push_back(i);
    }
    std::stable_sort(sorted.base.begin(), sorted.base.end(),
                     [&](std::size_t a, std::size_t b) { return plat::CompareText(entries[a], entries[b]) < 0; });
    return sorted;
}

std::vector<GridRow> GridRows(const ListLines& baseList, const SortedList& sorted, int listKind, bool ascending)
{
    std::vector<GridRow> rows;
    // The entry's fields less its key.
    const std::size_t exact = listKind == ListSearchResults ? 16 : 15;
    const int count = sorted.Count();
    for (int i = 0; i < count && static_cast<int>(rows.size()) < kGridMaxFilled; ++i) {
        const int entry = ascending ? i : count - 1 - i;
        const std::vector<UnicodeString>& f = baseList[sorted.base[static_cast<std::size_t>(entry)]].fields;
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
    for (std::size_t k = 1; k <= 14; ++k)
        detail.fields[k - 1] = f[k];
    return 0;
}

int ShowBookDetail(const ListLines& baseList, const SortedList& sorted, int index, BookDetail& detail)
{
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
