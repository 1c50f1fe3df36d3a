#pragma once
// HTTP GET over libcurl: TLS verified, http/https only, bounded time and size.
#include <string>
#include "platform/UnicodeString.h"

namespace plat {

struct HttpOptions {
    std::string userAgent = "MyApp";
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 30; // the whole fetch, redirects included
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
    bool followRedirects = true;
    // A redirect only to an address of the request's own scheme (https stays
    // https, http stays http); any other is refused with error -1. A redirect
    // to anything but http or https is refused either way.
    bool redirectsKeepScheme = false;
    long maxRedirects = 5; // hops followed before giving up
    // A head read: above 0, only the first headBytes bytes of the body are
    // wanted. A longer body is cut there and the fetch still succeeds
    // (HttpResult::cut), where maxBodyBytes would make it an error.
    std::size_t headBytes = 0;
    std::string accept;       // the Accept header; empty: curl's own
    bool bypassProxy = false; // never through a proxy from the environment
};

struct HttpResult {
    int error = 0;         // 0 ok; else a curl code, or -1 for a refused address or redirect
    long status = 0;       // HTTP status of the last answer
    std::string body;      // raw bytes; decode as the caller says (empty on any error)
    std::string errorText; // for the log; never holds a key or query string
    bool cut = false;      // a head read stopped before the end of the body
    bool Ok() const { return error == 0 && status >= 200 && status < 300; }
};

// The host rewrite from SHELVIX_HTTP_HOSTS ("https://host=http://127.0.0.1:port,...")
// is applied here and nowhere else, to the address asked for and to every
// redirect; a redirect to the rewritten origin stands for the original one.
HttpResult HttpGet(const std::string& url, const HttpOptions& options = {});
std::string RewriteHost(const std::string& url);

} // namespace plat
