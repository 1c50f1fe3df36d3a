#include "web/CalilLookup.h"

#include <exception>

#include "common/WebServices.h"
#include "web/WebBookData.h"
#include "web/WebFetch.h"
#include "web/WebScan.h"

namespace sx::web {

int LookupCalilBook(UnicodeStringView isbn)
{
    const UnicodeString key = IsbnKey(isbn);
    if (key.empty())
        return -1;
    try {
        if (HttpGetText(UnicodeString(kCalilBase) + u"/book/" + PercentEncode(key)) != 0)
            return -1;
    } catch (const std::exception&) {
        FetchedText().clear();
        return -8;
    }
    WebPages().CalilPageText = FetchedText();
    return ParseCalilPage();
}

int ParseCalilPage()
{
    const UnicodeString& page = WebPages().CalilPageText;
    const int p = Find(page, u"NDC");
    if (p == 0)
        return -1;
    // The value lies a few units on, after the tag that ends at ">".
    const UnicodeString near = Window(page, p + 8, 20);
    int k = 2;
    int q = Find(near, u"> ");
    if (q == 0) {
        q = Find(near, u">");
        k = 1;
    }
    if (q == 0)
        return -2;
    const UnicodeString value = Window(near, q + k, 10);
    int e = Find(value, u"\t");
    if (e == 0)
        e = Find(value, u" ");
    WebData().ClassNumber = e > 0 ? Window(value, 1, e - 1) : value;
    return 1;
}

} // namespace sx::web
