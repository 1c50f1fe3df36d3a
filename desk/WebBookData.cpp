/*
 * Keeps one shared set of book fields and one of page texts, both made on first use. From the
 * fields it judges whether the summary repeats the contents, and builds the subject list, whose
 * lines also go into the page texts.
 */
#include "desk/WebBookData.h"

#include "catalogue/RecordTextHelpers.h"
#include "common/GlobalState.h"
#include "desk/WebCleanup.h"
#include "desk/WebScan.h"

namespace sx::web {

WebBookData& WebData()
{
    static WebBookData data;
    // Static too, so the registration runs once, on the first call.
    static WebBookData& registered = RegisteredGlobal(data);
    return registered;
}

WebPageTexts& WebPages()
{
    static WebPageTexts pages;
    static WebPageTexts& registered = RegisteredGlobal(pages);
    return registered;
}

void ResetWebFields()
{
    WebData() = WebBookData{};
}

int SummaryRepeatsContents()
{
    return SummaryRepeatsContents(WebData());
}

int SummaryRepeatsContents(const WebBookData& data)
{
    if (data.TableOfContents.empty() || data.Summary.empty())
        return 0;
    if (data.TableOfContents.size() == data.Summary.size())
        return 1;
    const int p = Find(data.Summary, Window(data.TableOfContents, 1, 10));
    // A match at 1 to 9 counts as a repeat, one at 10 or later does not.
    return p > 0 && p < 10 ? 1 : 0;
}

UnicodeString BuildSubjectList()
{
    const WebBookData& data = WebData();
    UnicodeString joined;
    for (const UnicodeString* subject : {&data.Subject1, &data.Subject2, &data.Subject3, &data.Subject4}) {
        if (subject->empty())
            continue;
        if (!joined.empty())
            joined += u"--";
        joined += *subject;
    }
    if (joined.empty())
        return {};
    // A "--" inside one subject splits it too: "A--B" and "B" give A, B, B and end as "A／B／".
    joined = ReplaceAllOccurrences(joined, u"--", u",");

    std::vector<UnicodeString>& lines = WebPages().LBkenmei;
    lines.clear();
    for (const UnicodeString& part : plat::Split(joined, u',')) {
        if (!part.empty())
            lines.push_back(part);
    }
    // Only neighbours are compared, so A, B, A stays whole; going backwards keeps the lower
    // indexes valid while erasing.
    for (std::size_t k = lines.size(); k-- > 1;) {
        if (lines[k - 1] == lines[k])
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
    }
    UnicodeString list;
    for (const UnicodeString& line : lines)
        list += line + u"\uFF0F";
    return list;
}

} // namespace sx::web
