/*
 * Rewrites page text through chains of literal, case-sensitive replacements. Each step works on
 * the result of the one before, so a removal can join the pieces around it into a tag that a later
 * step still takes out. DeleteEach carries the removals of several fixed parts in a row.
 */
#include "web/WebCleanup.h"

#include <initializer_list>

#include "catalogue/RecordTextHelpers.h"

namespace sx::web {
namespace {

UnicodeString DeleteEach(UnicodeString text, std::initializer_list<UnicodeStringView> parts)
{
    // One part is finished before the next begins, so the order of a list matters: an earlier part
    // that a later removal forms stays.
    for (UnicodeStringView part : parts)
        text = RemoveAllOccurrences(text, part);
    return text;
}

} // namespace

UnicodeString StripHtmlTags(UnicodeStringView text)
{
    UnicodeString result = ReplaceAllOccurrences(text, u"&lt;", u"\uFF1C");
    result = ReplaceAllOccurrences(result, u"&gt;", u"\uFF1E");
    result = DeleteEach(std::move(result), {u"&#38;", u" </A>", u"</a>", u"<br />"});
    // Each pair goes as the two alternate: one opening, one closing, again.
    result = ReplaceAllOccurrences(result, {{u"<strong>", u""}, {u"</strong>", u""}});
    result = ReplaceAllOccurrences(result, {{u"<span>", u""}, {u"</span>", u""}});
    result = ReplaceAllOccurrences(result, {{u"</p>", u""}, {u"<p>", u""}});
    result = DeleteEach(std::move(result), {u"&nbsp;", u"&rsquo;"});
    result = DeleteEach(std::move(result), {u"<table>", u"</table>", u"<tr>", u"</tr>", u"<th>", u"</th>", u"<td>",
                                            u"</td>", u"<h2>", u"</h2>"});
    // The strong tags are tried again because the removals above can form them: "<str<td>ong>" has
    // just become "<strong>".
    return DeleteEach(std::move(result), {u"<spanclass=st>", u"<strong>", u"</strong>"});
}

UnicodeString CollapseWhitespace(UnicodeStringView text, bool keepBlanks)
{
    UnicodeString result = ReplaceAllOccurrences(text, u", ", u"\u3000");
    result = keepBlanks ? ReplaceAllOccurrences(result, u" ", u"\u3000") : RemoveAllOccurrences(result, u" ");
    return DeleteEach(std::move(result), {u"\n", u"\r", u"\t", u"\f", u"\"", u"'"});
}

UnicodeString RemoveApostropheEntity(UnicodeStringView text)
{
    return RemoveAllOccurrences(text, u"&#039");
}

UnicodeString CleanListMarkup(UnicodeStringView text)
{
    UnicodeString result = ReplaceAllOccurrences(text, {{u"<li>", u"\uFF0F"}, {u"</li>", u""}});
    result = ReplaceAllOccurrences(result, u"&lt;", u"\uFF1C");
    result = ReplaceAllOccurrences(result, u"&gt;", u"\uFF1E");
    return DeleteEach(std::move(result), {u"<strong>", u"</strong>", u"&#034"});
}

} // namespace sx::web
