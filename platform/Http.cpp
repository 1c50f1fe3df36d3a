/*
 * Fetches a web address with curl, following redirects itself and bounding both time and body
 * size. Two addresses travel together through the loop: the logical one the caller or a redirect
 * named, and the target actually contacted after the host rewrite. Each hop sets up the same
 * handle afresh, collects the body through a callback, then maps a redirect back to its logical
 * form, checks its scheme and rewrites it again. Failures come back in the result rather than as
 * exceptions of its own, with query strings cut from the curl error text.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace plat {
namespace {

// Only A to Z change, whatever the locale, so hosts and schemes compare the same everywhere.
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "scheme://authority" of a URL (empty when it has no "://").
std::string_view Origin(std::string_view url)
{
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0)
        return {};
    std::size_t end = url.find_first_of("/?#", schemeEnd + 3);
    return url.substr(0, end == std::string_view::npos ? url.size() : end);
}

bool IsWebUrl(std::string_view url)
{
    std::string lower = LowerAscii(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Addresses on this machine never go through a proxy from the environment.
bool IsLoopbackUrl(std::string_view url)
{
    std::string origin = LowerAscii(Origin(url));
    std::size_t hostStart = origin.find("://");
    if (hostStart == std::string::npos)
        return false;
    std::string host = origin.substr(hostStart + 3);
    std::size_t at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    // Tested before the cut at the first colon, which would leave only "[" of an IPv6 address.
    if (host.rfind("[::1]", 0) == 0)
        return true;
    host = host.substr(0, host.find(':'));
    return host == "localhost" || host.rfind("127.", 0) == 0;
}

// Anything after a "?" up to the next blank may be a key: never logged.
std::string WithoutQueries(std::string text)
{
    std::size_t pos = 0;
    while ((pos = text.find('?', pos)) != std::string::npos) {
        std::size_t end = text.find_first_of(" \t\r\n'\"", pos);
        if (end == std::string::npos)
            end = text.size();
        text.replace(pos, end - pos, "?...");
        // Steps over the four characters just written; otherwise the search would find the same
        // "?" forever.
        pos += 4;
    }
    return text;
}

// The scheme of a URL in lower case ("" when it has none).
std::string SchemeOf(std::string_view url)
{
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string_view scheme = url.substr(0, colon);
    for (char c : scheme) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '-' || c == '.';
        // A colon that comes after some other character, as in "/a:b", does not end a scheme.
        if (!allowed)
            return {};
    }
    return LowerAscii(scheme);
}

// A redirect that points into the rewritten origin (a relative Location
// resolved by curl, say) stands for the same address on the original one,
// so its scheme is judged, and the rewrite applied, as for the request itself.
std::string OriginalAddress(const std::string& location, const std::string& logical, const std::string& target)
{
    if (logical == target)
        return location;
    const std::size_t restLength = logical.size() - Origin(logical).size();
    if (restLength > target.size())
        return location;
    const std::string rewrittenOrigin = target.substr(0, target.size() - restLength);
    if (location.size() < rewrittenOrigin.size() ||
        LowerAscii(std::string_view(location).substr(0, rewrittenOrigin.size())) != LowerAscii(rewrittenOrigin))
        return location;
    const std::string rest = location.substr(rewrittenOrigin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
        return location;
    return std::string(Origin(logical)) + rest;
}

// Tells the two reasons for stopping a transfer apart, since curl reports both as the same write
// error: `overflow` is a failure, `cut` is a head read that got what it wanted.
struct Sink {
    std::string* body;
    std::size_t cap;
    bool head = false; // the cap is a head read's: keep what fits and stop
    bool overflow = false;
    bool cut = false;
};

// Returning fewer bytes than were handed over makes curl end the transfer with CURLE_WRITE_ERROR.
// The body never grows past the cap, so the subtraction below cannot wrap.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    Sink* sink = static_cast<Sink*>(user);
    std::size_t n = size * count;
    if (sink->head && sink->body->size() + n > sink->cap) {
        // With a cap of 10 and 8 bytes held, a block of 5 adds 2 and sets `cut`. A body of exactly
        // 10 is not cut, since nothing was left out.
        sink->body->append(data, sink->cap - sink->body->size());
        sink->cut = true;
        return 0; // ends the transfer; judged a success below
    }
    if (sink->body->size() + n > sink->cap) {
        sink->overflow = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

void InitCurlOnce()
{
    static std::once_flag once;
    // Has to be done before the first handle is made; threads arriving together wait here until it
    // has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::string RewriteHost(const std::string& url)
{
    const char* hosts = std::getenv("SHELVIX_HTTP_HOSTS");
    if (!hosts || !*hosts)
        return url;
    std::string_view origin = Origin(url);
    if (origin.empty())
        return url;
    std::string key = LowerAscii(origin);
    std::string_view list(hosts);
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view entry = TrimBlanks(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view from = TrimBlanks(entry.substr(0, equals));
        std::string_view to = TrimBlanks(entry.substr(equals + 1));
        while (!from.empty() && from.back() == '/')
            from.remove_suffix(1);
        // The rest of the URL brings its own slash, so one kept here would be doubled.
        while (!to.empty() && to.back() == '/')
            to.remove_suffix(1);
        if (to.empty() || LowerAscii(from) != key)
            continue;
        return std::string(to) + url.substr(origin.size());
    }
    return url;
}

HttpResult HttpGet(const std::string& url, const HttpOptions& options)
{
    HttpResult result;
    std::string logical = url;
    std::string target = RewriteHost(url);
    // Both are checked because a rewrite can bring in a scheme of its own. Refusals give the error
    // -1, apart from curl's own codes.
    if (!IsWebUrl(url) || !IsWebUrl(target)) {
        result.error = -1;
        std::size_t schemeEnd = url.find(':');
        result.errorText = "refused address scheme \"" +
                           WithoutQueries(url.substr(0, schemeEnd == std::string::npos ? 0 : schemeEnd)) +
                           "\" (only http and https)";
        return result;
    }

    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = CURLE_FAILED_INIT;
        result.errorText = curl_easy_strerror(CURLE_FAILED_INIT);
        return result;
    }

    // Redirects are followed here rather than by curl, so that each hop's
    // scheme is checked and the host rewrite applies to it too; the time
    // limit covers every hop together.
    using Clock = std::chrono::steady_clock;
    const bool bounded = options.totalTimeoutSeconds > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(options.totalTimeoutSeconds);
    long hops = 0;
    bool overflow = false;
    bool cut = false;
    const bool head = options.headBytes > 0;
    const std::size_t cap = head ? options.headBytes : options.maxBodyBytes;
    curl_slist* headers = nullptr;
    if (!options.accept.empty())
        headers = curl_slist_append(headers, ("Accept: " + options.accept).c_str());
    CURLcode code = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    for (;;) {
        long remainingMs = 0;
        if (bounded) {
            remainingMs = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            // Has to stop here: a limit of 0 would mean no limit to curl, which is what an
            // unbounded request passes on purpose.
            if (remainingMs <= 0) {
                code = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
        long connectMs = options.connectTimeoutSeconds * 1000;
        // Connecting may not outlast the whole request: with 10 s allowed but 4000 ms left, it
        // gets 4000. An unset connect limit also takes the time left.
        if (bounded && (connectMs <= 0 || connectMs > remainingMs))
            connectMs = remainingMs;

        // Drops the body of the redirect just followed, so the cap applies to each response on its
        // own.
        result.body.clear();
        errorBuffer[0] = '\0';
        Sink sink{&result.body, cap, head};
        // Clears the options of the previous hop. Without it the empty proxy set for a loopback
        // address would remain in force for the next host.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMs);
        // Keeps curl from using signals for its timeouts, which would not suit a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
        // Lets curl refuse a body whose announced size is too large before reading it; Collect
        // catches the ones that announce none. A head read skips this, because a body larger than
        // its cap is expected there.
        if (!head)
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        if (headers)
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        // An empty string turns proxies off, including those curl would take from the environment.
        if (options.bypassProxy || IsLoopbackUrl(target))
            curl_easy_setopt(curl, CURLOPT_PROXY, "");

        code = curl_easy_perform(curl);
        result.status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        overflow = sink.overflow;
        cut = sink.cut;
        // The write error was provoked by Collect once the head was full, so it is turned into
        // success here.
        if (cut && code == CURLE_WRITE_ERROR)
            code = CURLE_OK;
        if (code != CURLE_OK || !options.followRedirects || result.status < 300 || result.status > 399)
            break;
        char* location = nullptr;
        // curl hands out an absolute address, already resolved against `target`. The text belongs
        // to the handle, so it is copied into `next` before the handle is reset.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (!location || !*location)
            break;
        // With a limit of 3, three redirects are followed and a fourth ends the request as an
        // error.
        if (hops >= options.maxRedirects) {
            code = CURLE_TOO_MANY_REDIRECTS;
            std::snprintf(errorBuffer, sizeof errorBuffer, "more than %ld redirects", options.maxRedirects);
            break;
        }
        std::string next = OriginalAddress(location, logical, target);
        // The scheme is compared between logical addresses, so a rewrite from https to a local
        // http address does not count as a change of scheme.
        if (!IsWebUrl(next) || (options.redirectsKeepScheme && SchemeOf(next) != SchemeOf(logical))) {
            result.error = -1;
            result.errorText =
                "redirect from " + SchemeOf(logical) + " to \"" + WithoutQueries(SchemeOf(next)) + "\" refused";
            result.body.clear();
            curl_easy_cleanup(curl);
            curl_slist_free_all(headers);
            return result;
        }
        std::string nextTarget = RewriteHost(next);
        if (!IsWebUrl(nextTarget)) {
            result.error = -1;
            result.errorText = "redirect to a rewritten address of another scheme refused";
            result.body.clear();
            curl_easy_cleanup(curl);
            curl_slist_free_all(headers);
            return result;
        }
        // Both move on together: OriginalAddress works out the rewritten origin from the pair and
        // would go wrong if only one were updated.
        logical = std::move(next);
        target = std::move(nextTarget);
        ++hops;
    }
    curl_easy_cleanup(curl);
    // curl does not copy the header list, so it has to live until the last transfer is over.
    curl_slist_free_all(headers);

    result.error = static_cast<int>(code);
    result.cut = cut && code == CURLE_OK;
    if (code != CURLE_OK) {
        // An oversized body shows in two ways: Collect's flag, whose curl code is only a write
        // error, or curl's own refusal by announced size.
        if (overflow || code == CURLE_FILESIZE_EXCEEDED) {
            result.errorText = "response body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
        } else {
            result.errorText = curl_easy_strerror(code);
            if (errorBuffer[0])
                result.errorText += std::string(": ") + errorBuffer;
        }
        result.errorText = WithoutQueries(result.errorText);
        // A curl failure leaves no partial body behind. An HTTP error status below keeps its body
        // and leaves `error` at 0, so callers must look at the status too.
        result.body.clear();
    } else if (result.status < 200 || result.status >= 300) {
        result.errorText = "HTTP status " + std::to_string(result.status);
    }
    return result;
}

} // namespace plat
