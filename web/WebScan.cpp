/*
 * Converts between the 1-based positions of the look-ups and the 0-based ones of the string type,
 * and settles the edge cases in one place. Since Find answers 0 for "none" and MarkUsed ignores 0,
 * a result can be passed on unchecked.
 */
#include "web/WebScan.h"

namespace sx::web {

int Find(UnicodeStringView text, UnicodeStringView what, int from)
{
    if (from < 1)
        from = 1;
    const std::size_t start = static_cast<std::size_t>(from - 1);
    if (what.empty() || start >= text.size())
        return 0;
    // With "ab<cd<", "<" and from 4, start is 3, the match is at index 5 and the result is 6.
    const std::size_t at = text.find(what, start);
    return at == UnicodeStringView::npos ? 0 : static_cast<int>(at + 1);
}

UnicodeString Window(UnicodeStringView text, int p, int n)
{
    if (p < 1)
        p = 1;
    const std::size_t start = static_cast<std::size_t>(p - 1);
    if (n <= 0 || start >= text.size())
        return {};
    return UnicodeString(text.substr(start, static_cast<std::size_t>(n)));
}

UnicodeString UpTo(UnicodeStringView text, UnicodeStringView what)
{
    // A plain find would match an empty marker at 0 and cut everything away; here it counts as
    // absent.
    const std::size_t at = what.empty() ? UnicodeStringView::npos : text.find(what);
    return UnicodeString(at == UnicodeStringView::npos ? text : text.substr(0, at));
}

bool Holds(UnicodeStringView text, UnicodeStringView what)
{
    return !what.empty() && text.find(what) != UnicodeStringView::npos;
}

void MarkUsed(UnicodeString& text, int p)
{
    if (p >= 1 && static_cast<std::size_t>(p) <= text.size())
        text[static_cast<std::size_t>(p - 1)] = u'_';
}

} // namespace sx::web
