#pragma once
// One blocking GET of a page of an outside catalogue service, decoded as
// UTF-8 whatever the server declares, and the keys placed in its addresses.
// (The settings store has a fetch of its own for the connection test; this
// one lives in its own namespace so that both link into one program.)
#include "platform/Http.h"
#include "platform/UnicodeString.h"

namespace sx::web {

// The options of every look-up fetch: agent "MyApp", a few seconds to
// connect, a bound on the whole fetch, a body cap, redirects only within the
// request's own scheme. Certificates are checked; nothing is cached.
plat::HttpOptions& WebFetchOptions();

// The body of the most recent fetch; emptied at the start of each.
UnicodeString& FetchedText();

// 0 when the fetch gave a non-empty body, whatever its status (an error page
// counts as fetched), else -1: refused, reset or timed-out connections, a
// body above the cap, a transfer cut off half-way, a refused redirect, an
// empty body. FetchedText holds the decoded body, empty on -1.
int HttpGetText(UnicodeStringView address);

// An ISBN as a key: NormalizeIsbn, then only the digits and "X".
UnicodeString IsbnKey(UnicodeStringView isbn);
// A national bibliography number as a key: only ASCII letters and digits.
UnicodeString JpNumberKey(UnicodeStringView number);
// UTF-8 with every byte but ASCII letters, digits, "-", "_" and "~" as %XX.
UnicodeString PercentEncode(UnicodeStringView key);

// A record link of the national library's result list may be fetched only
// when it is the base address, "/books/R" and plain path characters (ASCII
// letters, digits, "-", "_", ".", "~", "/"), with no "..".
bool IsNdlRecordLink(UnicodeStringView link);
// A person-page link of the university catalogue: a plain site-relative path
// ("/" and plain path characters, not "//", no "..", "?", "#" or scheme).
bool IsNiiPersonPath(UnicodeStringView path);

} // namespace sx::web
