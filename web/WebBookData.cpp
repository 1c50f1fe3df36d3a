/*
 * Holds the book data and page texts that the look-ups share, and derives the subject list and the
 * repeat test from them. BuildSubjectList joins the subjects, splits them into WebPages().LBkenmei
 * and lets SubjectListText thin that same list. Resetting the book data leaves the page texts and
 * the list as they were.
 */
#include "web/WebBookData.h"

#include "catalogue/RecordTextHelpers.h"
#include "common/GlobalState.h"
#include "web/WebCleanup.h"
#include "web/WebScan.h"

namespace sx::web {

WebBookData& WebData()
{
    static WebBookData data;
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
    // Equal length alone counts as a repeat; the texts are not compared.
    if (data.TableOfContents.size() == data.Summary.size())
        return 1;
    const int p = Find(data.Summary, Window(data.TableOfContents, 1, 10));
    return p > 0 && p < 10 ? 1 : 0;
}

UnicodeString JoinedSubjects(const WebBookData& data)
{
    UnicodeString joined;
    for (const UnicodeString* subject : {&data.Subject1, &data.Subject2, &data.Subject3, &data.Subject4}) {
        if (subject->empty())
            continue;
        if (!joined.empty())
            joined += u"--";
        joined += *subject;
    }
    // A "--" inside a subject is split too: "A--B" and "C" become "A,B,C".
    return ReplaceAllOccurrences(joined, u"--", u",");
}

UnicodeString SubjectListText(std::vector<UnicodeString>& items)
{
    // Runs from the end so that erasing does not shift items still to be compared; A, A, B, A
    // becomes A, B, A.
    for (std::size_t k = items.size(); k-- > 1;) {
        if (items[k - 1] == items[k])
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
    }
    UnicodeString list;
    for (const UnicodeString& item : items)
        list += item + u"\uFF0F";
    return list;
}

UnicodeString BuildSubjectList()
{
    const UnicodeString joined = JoinedSubjects(WebData());
    if (joined.empty())
        return {};
    std::vector<UnicodeString>& lines = WebPages().LBkenmei;
    lines.clear();
    for (const UnicodeString& part : plat::Split(joined, u',')) {
        if (!part.empty())
            lines.push_back(part);
    }
    return SubjectListText(lines);
}

} // namespace sx::web
