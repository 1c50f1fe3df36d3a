#include "search/PublishedSearch.h"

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

SearchOutcome SearchPublishedCatalogue(const std::vector<UnicodeString>& lines, const std::vector<UnicodeString>& words,
                                       int mode, int limit, std::vector<UnicodeString>& baseList)
{
    SearchOutcome outcome;
    baseList.clear();
    if (words.empty())
        return outcome;
    const int n = static_cast<int>(words.size());
    plat::TStringList hits;
    hits.SetSorted(true);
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
        hits.Add(plat::IntToStr(1200 - found * 100 / n) + u"," + line);
        if (hits.Count() > limit) {
            outcome.overLimit = true;
            break;
        }
    }
    outcome.hits = hits.Count();
    for (const UnicodeString& hit : hits.Lines()) {
        std::vector<UnicodeString> fields = plat::SplitCommaText(hit);
        if (fields.size() <= 15)
            continue;
        std::vector<UnicodeString> entry(fields.begin() + 1, fields.begin() + 16);
        entry.push_back(fields[0]);
        // Quoted where needed, so a field with a blank stays one field.
        baseList.push_back(JoinKeyedFields(entry));
    }
    return outcome;
}

namespace {

int KeyField(int sortKind)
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

plat::TStringList BuildSortedList(const std::vector<UnicodeString>& baseList, int sortKind, int listKind)
{
    plat::TStringList sorted;
    sorted.SetSorted(true);
    const std::size_t need = listKind == ListSearchResults ? 16 : 15;
    const auto key = static_cast<std::size_t>(KeyField(sortKind));
    for (const UnicodeString& line : baseList) {
        if (line.empty())
            continue;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(line);
        if (fields.size() < need || key >= fields.size())
            continue;
        sorted.Add(JoinKeyedFields({fields[key]}) + u"," + line);
    }
    return sorted;
}

std::vector<GridRow> GridRows(const plat::TStringList& sorted, int listKind, bool ascending)
{
    std::vector<GridRow> rows;
    const std::size_t exact = listKind == ListSearchResults ? 17 : 16;
    const int count = sorted.Count();
    for (int i = 0; i < count && static_cast<int>(rows.size()) < kGridMaxFilled; ++i) {
        const int entry = ascending ? i : count - 1 - i;
        const std::vector<UnicodeString> f = plat::SplitCommaText(sorted[entry]);
        if (f.size() != exact)
            continue;
        GridRow row;
        row.entry = entry;
        row.cells = {plat::IntToStr(static_cast<long long>(rows.size()) + 1), f[1], f[2], f[4], f[11], f[9]};
        rows.push_back(std::move(row));
    }
    return rows;
}

int ShowBookDetail(const plat::TStringList& sorted, int index, BookDetail& detail)
{
    detail = BookDetail{};
    if (index < 0 || index >= sorted.Count())
        return 255;
    const std::vector<UnicodeString> f = plat::SplitCommaText(sorted[index]);
    if (f.size() <= 15)
        return 254;
    detail.accession = f[1];
    for (std::size_t k = 1; k <= 14; ++k)
        detail.fields[k - 1] = f[k + 1];
    return 0;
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
