/*
 * Fetches one page at a time into a text shared by all callers, and prepares or checks what goes
 * into the addresses. HttpGetText overwrites that text on each call, so a caller has to use or
 * copy FetchedText before the next fetch. The key functions reduce an identifier to a few
 * characters, PercentEncode makes any text fit into a URL, and the link checks judge a link by its
 * characters alone, without a request.
 */
#include "web/WebFetch.h"

#include "catalogue/RecordTextHelpers.h"
#include "common/GlobalState.h"
#include "common/WebServices.h"

namespace sx::web {
namespace {

plat::HttpOptions DefaultFetchOptions()
{
    plat::HttpOptions options;
    options.userAgent = "MyApp";
    // One registration makes up to six fetches on the desk's only thread.
    options.connectTimeoutSeconds = 4;
    options.totalTimeoutSeconds = 8;
    options.maxBodyBytes = 4 * 1024 * 1024;
    options.followRedirects = true;
    options.redirectsKeepScheme = true;
    options.maxRedirects = 3;
    return options;
}

bool IsAsciiLetterOrDigit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool IsPlainPathUnit(char16_t unit)
{
    return IsAsciiLetterOrDigit(unit) || unit == u'-' || unit == u'_' || unit == u'.' || unit == u'~' || unit == u'/';
}

bool IsPlainPath(UnicodeStringView path)
{
    for (char16_t unit : path) {
        if (!IsPlainPathUnit(unit))
            return false;
    }
    // Single dots pass the loop, so "/a/../b" gets this far and is refused here. An empty path
    // passes.
    return path.find(u"..") == UnicodeStringView::npos;
}

} // namespace

plat::HttpOptions& WebFetchOptions()
{
    // Built on the first call; later calls return the same object, so a change made through the
    // reference holds for the fetches that follow.
    static plat::HttpOptions options = DefaultFetchOptions();
    static plat::HttpOptions& registered = RegisteredGlobal(options);
    return registered;
}

UnicodeString& FetchedText()
{
    static UnicodeString text;
    static UnicodeString& registered = RegisteredGlobal(text);
    return registered;
}

int HttpGetText(UnicodeStringView address)
{
    UnicodeString& fetched = FetchedText();
    // Emptied before the request, so that no return of -1 leaves the previous page behind.
    fetched.clear();
    const plat::HttpResult result = plat::HttpGet(plat::ToUtf8(address), WebFetchOptions());
    // Any answer with a body counts, an error page too; a failed transfer
    // leaves no body, so half a page is never taken for a whole one.
    if (result.error != 0)
        return -1;
    fetched = plat::FromUtf8(result.body);
    return fetched.empty() ? -1 : 0;
}

UnicodeString IsbnKey(UnicodeStringView isbn)
{
    UnicodeString key;
    for (char16_t unit : NormalizeIsbn(isbn)) {
        if ((unit >= u'0' && unit <= u'9') || unit == u'X')
            key.push_back(unit);
    }
    return key;
}

UnicodeString JpNumberKey(UnicodeStringView number)
{
    UnicodeString key;
    for (char16_t unit : number) {
        if (IsAsciiLetterOrDigit(unit))
            key.push_back(unit);
    }
    return key;
}

UnicodeString PercentEncode(UnicodeStringView key)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    UnicodeString encoded;
    // Unsigned bytes keep "byte >> 4" within 0 to 15 above 0x7F too: "あ" is E3 81 82 and gives
    // "%E3%81%82".
    for (unsigned char byte : plat::ToUtf8(key)) {
        const char16_t unit = byte;
        if (IsAsciiLetterOrDigit(unit) || unit == u'-' || unit == u'_' || unit == u'~') {
            encoded.push_back(unit);
        } else {
            encoded.push_back(u'%');
            encoded.push_back(static_cast<char16_t>(kHex[byte >> 4]));
            encoded.push_back(static_cast<char16_t>(kHex[byte & 0xF]));
        }
    }
    return encoded;
}

bool IsNdlRecordLink(UnicodeStringView link)
{
    const UnicodeString prefix = UnicodeString(kNdlBase) + u"/books/R";
    return plat::StartsWith(link, prefix) && IsPlainPath(link.substr(prefix.size()));
}

bool IsNiiPersonPath(UnicodeStringView path)
{
    // The size is tested first because path[1] is read next; a link starting with "//" would name
    // a host of its own.
    return path.size() > 1 && path[0] == u'/' && path[1] != u'/' && IsPlainPath(path);
}

} // namespace sx::web
