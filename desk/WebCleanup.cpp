#include "desk/WebCleanup.h"

#include <initializer_list>

namespace sx::web {
namespace {

struct Rule {
    UnicodeStringView part;
    UnicodeStringView replacement;
};

// Applies the rules until no part is left, in one pass: the output never holds
// a part, so the first occurrence in what is left of the text is always the
// one that ends first, and it is found the moment its last unit is added. A
// replacement is read again as input, so that an occurrence it forms with the
// text before it is found in turn. For one rule this is exactly "remove the
// first occurrence and search again from the start". Two rules run together
// only where their parts cannot overlap (tags from "<" to ">"), so the order in
// which their occurrences go does not change the result.
UnicodeString Rewrite(UnicodeStringView text, std::initializer_list<Rule> rules)
{
    for (const Rule& rule : rules) {
        if (rule.part.empty() || rule.replacement.find(rule.part) != UnicodeStringView::npos)
            return UnicodeString(text);
    }
    UnicodeString out;
    out.reserve(text.size());
    UnicodeString pending; // replacement units still to read, last first
    std::size_t next = 0;
    while (next < text.size() || !pending.empty()) {
        char16_t unit;
        if (!pending.empty()) {
            unit = pending.back();
            pending.pop_back();
        } else {
            unit = text[next++];
        }
        out.push_back(unit);
        for (const Rule& rule : rules) {
            const std::size_t length = rule.part.size();
            if (rule.part.back() != unit || out.size() < length ||
                UnicodeStringView(out).substr(out.size() - length) != rule.part)
                continue;
            out.resize(out.size() - length);
            pending.append(rule.replacement.rbegin(), rule.replacement.rend());
            break;
        }
    }
    return out;
}

UnicodeString DeleteEach(UnicodeString text, std::initializer_list<UnicodeStringView> parts)
{
    for (UnicodeStringView part : parts)
        text = DeleteEvery(text, part);
    return text;
}

} // namespace

UnicodeString DeleteEvery(UnicodeStringView text, UnicodeStringView part)
{
    return Rewrite(text, {{part, u""}});
}

UnicodeString ReplaceEvery(UnicodeStringView text, UnicodeStringView part, UnicodeStringView replacement)
{
    return Rewrite(text, {{part, replacement}});
}

UnicodeString StripHtmlTags(UnicodeStringView text)
{
    UnicodeString result = ReplaceEvery(text, u"&lt;", u"\uFF1C");
    result = ReplaceEvery(result, u"&gt;", u"\uFF1E");
    result = DeleteEach(std::move(result), {u"&#38;", u" </A>", u"</a>", u"<br />"});
    // Each pair goes as the two alternate: one opening, one closing, again.
    result = Rewrite(result, {{u"<strong>", u""}, {u"</strong>", u""}});
    result = Rewrite(result, {{u"<span>", u""}, {u"</span>", u""}});
    result = Rewrite(result, {{u"</p>", u""}, {u"<p>", u""}});
    result = DeleteEach(std::move(result), {u"&nbsp;", u"&rsquo;"});
    result = DeleteEach(std::move(result), {u"<table>", u"</table>", u"<tr>", u"</tr>", u"<th>", u"</th>", u"<td>",
                                            u"</td>", u"<h2>", u"</h2>"});
    return DeleteEach(std::move(result), {u"<spanclass=st>", u"<strong>", u"</strong>"});
}

UnicodeString CollapseWhitespace(UnicodeStringView text, bool keepBlanks)
{
    UnicodeString result = ReplaceEvery(text, u", ", u"\u3000");
    result = keepBlanks ? ReplaceEvery(result, u" ", u"\u3000") : DeleteEvery(result, u" ");
    return DeleteEach(std::move(result), {u"\n", u"\r", u"\t", u"\f", u"\"", u"'"});
}

UnicodeString RemoveApostropheEntity(UnicodeStringView text)
{
    return DeleteEvery(text, u"&#039");
}

UnicodeString CleanListMarkup(UnicodeStringView text)
{
    UnicodeString result = Rewrite(text, {{u"<li>", u"\uFF0F"}, {u"</li>", u""}});
    result = ReplaceEvery(result, u"&lt;", u"\uFF1C");
    result = ReplaceEvery(result, u"&gt;", u"\uFF1E");
    return DeleteEach(std::move(result), {u"<strong>", u"</strong>", u"&#034"});
}

} // namespace sx::web
