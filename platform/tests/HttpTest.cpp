/*
 * Runs plat::HttpGet and plat::RewriteHost against a small HTTP server on loopback, so what a
 * fetch returns can be set beside what really went over the wire. A test starts LocalServer with
 * Canned as its answer function, fetches from Base(), then checks the HttpResult and often the
 * number of requests recorded. The server works on its own thread: it accepts a connection,
 * records the request head, asks Canned for the raw response to the target, sends it and closes.
 * Proxy and host settings come from environment variables, which the tests set through EnvGuard
 * before they fetch.
 */
#include "platform/Http.h"

#include <gtest/gtest.h>

#include "platform/testing/EnvGuard.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using plat::testing::EnvGuard;

// How long the server waits for a client that has gone quiet: only a net
// against a test that would otherwise hang, never a limit a fetch may meet.
constexpr auto kHangNet = std::chrono::seconds(60);

// Whether `fd` has something to read (or its peer closed) before `until`;
// false on the server's stop or the deadline.
bool ReadableBefore(int fd, std::chrono::steady_clock::time_point until, const std::atomic<bool>& stop)
{
    // The wait is cut into polls of 50 ms so that a stop set by the destructor is noticed soon,
    // even with up to 60 s left on the deadline.
    while (!stop && std::chrono::steady_clock::now() < until) {
        pollfd readable{fd, POLLIN, 0};
        // A closed or broken connection also makes poll return a positive count, so true promises
        // only that recv will not block; the caller tells data from an end by what recv returns.
        if (::poll(&readable, 1, 50) > 0)
            return true;
    }
    return false;
}

// A loopback HTTP server on an ephemeral port, one canned answer per
// connection, chosen by the request target. It serves until it is destroyed.
class LocalServer {
public:
    // How long a "/slow-go?" hop keeps its redirect back.
    static constexpr auto kSlowHop = std::chrono::milliseconds(400);

    // An empty answer keeps the connection open without a word.
    using Answer = std::function<std::string(const std::string& target)>;

    // Once the constructor returns the port is known and listening, so a test may fetch at once: a
    // connection made before the thread reaches accept waits in the listen queue.
    explicit LocalServer(Answer answer) : m_answer(std::move(answer))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname below reads back which one, still
        // in network byte order.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        // Started last, because Serve uses m_listen from the new thread without a lock.
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loops, the join waits until the thread has let go of
    // the socket and the members, and only then is the listening socket closed.
    ~LocalServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Port() const { return m_port; }
    std::vector<std::string> Requests() const
    {
        // The caller gets a copy made under the lock, so it can index and search it while the
        // server thread goes on recording.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // Connections are served one after another on this single thread. A client left without an
    // answer holds up later ones until it hangs up, the hang net runs out or the server stops.
    void Serve()
    {
        while (!m_stop) {
            pollfd waiting{m_listen, POLLIN, 0};
            // A timeout (0) and an error (-1) both go back to the loop head, where m_stop is
            // looked at again.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            Reply(client);
            ::close(client);
        }
    }

    // Handles one request and leaves closing the socket to Serve, so the early returns here need
    // no cleanup.
    void Reply(int client)
    {
        std::string head;
        char buffer[4096];
        const auto quietUntil = std::chrono::steady_clock::now() + kHangNet;
        // The head may arrive in several pieces, so reading goes on until the blank line that ends
        // it. The size bound, checked before each read, stops a head that never ends.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            if (!ReadableBefore(client, quietUntil, m_stop))
                return;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the answer is chosen or sent, so a client that has its response can
            // count on its request being in the list. The tests that compare request counts rely
            // on this.
            m_requests.push_back(head);
        }
        std::size_t start = head.find(' ');
        std::size_t end = head.find(' ', start + 1);
        // The target is what stands between the first two spaces: in "GET /ok HTTP/1.1" they are
        // at 3 and 7, which gives 3 characters from position 4, "/ok". A request sent to a proxy
        // has the whole URL there.
        std::string target = start == std::string::npos ? "" : head.substr(start + 1, end - start - 1);
        if (target.rfind("/slow-go?", 0) == 0) {
            // Slower than any loaded machine makes it: the hops' sum is what counts.
            std::this_thread::sleep_for(kSlowHop);
            // "/slow-go?" is 9 characters long, so "/slow-go?/ok" becomes "/go?/ok" and is
            // answered as a plain redirect, only later. The recorded head keeps the original
            // target.
            target = "/go?" + target.substr(9);
        }
        std::string response = m_answer(target);
        if (response.empty()) {
            // Silent until the client gives up: only the client's own limit ends the wait.
            while (ReadableBefore(client, quietUntil, m_stop) && ::recv(client, buffer, sizeof buffer, 0) > 0) {}
            return;
        }
        std::string_view rest(response);
        while (!rest.empty()) {
            // send may take only part of the rest, hence the loop. MSG_NOSIGNAL matters because
            // some tests make the client hang up in the middle of a body: without it the write
            // could raise SIGPIPE and end the whole test process.
            ssize_t n = ::send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        if (target.rfind("/reset", 0) == 0) {
            // Closing with a zero linger resets the connection instead of ending it.
            linger abort{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            // Returns before the shutdown below, which would announce an orderly end first; the
            // close in Serve then does the reset.
            return;
        }
        ::shutdown(client, SHUT_WR);
    }

    Answer m_answer;
    int m_listen = -1;
    int m_port = 0;
    // Written by the destroying thread and read by the server thread, hence atomic.
    std::atomic<bool> m_stop{false};
    // Guards m_requests, the list both threads use; mutable so that the const Requests() can lock
    // it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// Builds a raw response. With withLength false the client learns the end of the body only from the
// connection closing. Header lines in extra must each bring their own "\r\n", since the blank line
// is added straight after them.
std::string Response(const std::string& status, const std::string& body, bool withLength = true,
                     const std::string& extra = "")
{
    // "Connection: close" fits a server that reads one request per connection: the client has to
    // connect again for a redirect's next hop.
    std::string response = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extra;
    if (withLength)
        response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return response + "\r\n" + body;
}

// Maps a request target to its raw response; the first match wins. It runs on the server's thread
// and keeps no state, so the same target gets the same answer in any order of requests.
std::string Canned(const std::string& target)
{
    if (target == "/ok" || target.rfind("/search?", 0) == 0)
        return Response("200 OK", "hello");
    if (target.rfind("/missing", 0) == 0)
        return Response("404 Not Found", "not here");
    if (target == "/japanese")
        return Response("200 OK", "\xE8\x94\xB5\xE6\x9B\xB8");
    if (target == "/exact")
        return Response("200 OK", std::string(1000, 'e'));
    if (target == "/big-length")
        return Response("200 OK", std::string(5000, 'x'));
    if (target == "/big-stream")
        return Response("200 OK", std::string(200000, 'y'), false);
    if (target == "/redirect")
        return Response("302 Found", "", true, "Location: /ok\r\n");
    if (target == "/to-ftp")
        return Response("302 Found", "", true, "Location: ftp://127.0.0.1/x\r\n");
    // The location grows by one letter a hop, "/loop", "/loopx", "/loopxx", so no address repeats,
    // yet the prefix test still matches. Only a limit on the number of redirects ends it.
    if (target.rfind("/loop", 0) == 0)
        return Response("302 Found", "", true, "Location: " + target + "x\r\n");
    // The empty string is Reply's sign to keep the connection open and send nothing.
    if (target == "/silent")
        return "";
    // Announces 1000 bytes and sends 14, then the connection ends in the ordinary way: only the
    // length shows that something is missing.
    if (target == "/cut")
        return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\nonly the start";
    // Carries no length, so an orderly close would make this a complete body. What marks it as
    // broken is the reset that Reply makes for this target.
    if (target == "/reset")
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(3000, 'r');
    if (target == "/page")
        return Response("200 OK", "<html><head><title>t</title></head><body>" + std::string(5000, 'b') + "</body></html>");
    if (target == "/page-stream")
        return Response("200 OK", std::string(200000, 's'), false);
    // Matches only when the client speaks to this server as a proxy, since a direct request
    // carries just the path.
    if (target == "http://proxied.invalid/page")
        return Response("200 OK", "via proxy");
    // Redirects to whatever follows "/go?", taken as it stands. Nested targets lose one layer a
    // hop: "/go?/slow-go?/ok" leads to "/slow-go?/ok". The body "moved" must not turn up in a
    // result that followed the redirect.
    if (target.rfind("/go?", 0) == 0)
        return Response("302 Found", "moved", true, "Location: " + target.substr(4) + "\r\n");
    // A target nobody planned for gets a 500, so a mistyped path fails a test's Ok() check.
    return Response("500 Internal Server Error", "");
}

constexpr int kTimedOut = 28; // curl: operation timed out

// A loopback port with nothing listening on it.
int ClosedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port was bound but never listened on, and its socket is closed by now, so a connection
    // to it is refused at once rather than timing out.
    return ntohs(address.sin_port);
}

} // namespace

TEST(HttpGet, ReturnsBodyAndStatus)
{
    LocalServer server(Canned);
    plat::HttpOptions options;
    options.userAgent = "ShelvixTest/1.0";

    plat::HttpResult ok = plat::HttpGet(server.Base() + "/ok", options);
    EXPECT_EQ(ok.error, 0) << ok.errorText;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hello");
    EXPECT_TRUE(ok.Ok());
    ASSERT_FALSE(server.Requests().empty());
    // The line break in front pins the match to the start of a header line, and the one behind it
    // rules out a longer value.
    EXPECT_NE(server.Requests()[0].find("\r\nUser-Agent: ShelvixTest/1.0\r\n"), std::string::npos);

    plat::HttpResult bytes = plat::HttpGet(server.Base() + "/japanese", options);
    EXPECT_EQ(bytes.body, "\xE8\x94\xB5\xE6\x9B\xB8");

    plat::HttpResult missing = plat::HttpGet(server.Base() + "/missing?appid=SECRET42", options);
    // A 404 is an answer, not a failed transfer: error stays 0 and the body is kept, and only the
    // status makes Ok() false.
    EXPECT_EQ(missing.error, 0);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.body, "not here");
    EXPECT_EQ(missing.errorText.find("SECRET42"), std::string::npos);
}

TEST(HttpGet, FollowsRedirectsWithinLimits)
{
    LocalServer server(Canned);
    plat::HttpResult redirected = plat::HttpGet(server.Base() + "/redirect");
    EXPECT_TRUE(redirected.Ok()) << redirected.errorText;
    EXPECT_EQ(redirected.body, "hello");

    plat::HttpOptions noFollow;
    noFollow.followRedirects = false;
    // With following switched off the redirect itself is the result, again without an error.
    plat::HttpResult unfollowed = plat::HttpGet(server.Base() + "/redirect", noFollow);
    EXPECT_EQ(unfollowed.error, 0);
    EXPECT_EQ(unfollowed.status, 302);

    plat::HttpResult toFtp = plat::HttpGet(server.Base() + "/to-ftp");
    EXPECT_NE(toFtp.error, 0);
    EXPECT_FALSE(toFtp.Ok());

    // The server has already recorded the fetches above, so only the difference counts: "/loop"
    // and five longer targets make 6.
    const std::size_t before = server.Requests().size();
    plat::HttpResult loop = plat::HttpGet(server.Base() + "/loop");
    EXPECT_NE(loop.error, 0);
    EXPECT_FALSE(loop.errorText.empty());
    // The first request and five redirects, then no more.
    EXPECT_EQ(server.Requests().size() - before, 6u);
}

TEST(HttpGet, AbortsABodyOverTheCap)
{
    LocalServer server(Canned);
    plat::HttpOptions options;
    options.maxBodyBytes = 1000;

    // The cap is inclusive: exactly 1000 bytes under a cap of 1000 still arrive whole.
    plat::HttpResult exact = plat::HttpGet(server.Base() + "/exact", options);
    EXPECT_TRUE(exact.Ok()) << exact.errorText;
    EXPECT_EQ(exact.body, std::string(1000, 'e'));

    // Announced by its length, and streamed without one.
    for (const char* target : {"/big-length", "/big-stream"}) {
        // The 5000-byte page can be refused from its Content-Length, while the 200000-byte one
        // names no size and can only be caught while it arrives. Both must drop what was received
        // and name the cap in the error text.
        plat::HttpResult big = plat::HttpGet(server.Base() + target, options);
        EXPECT_NE(big.error, 0) << target;
        EXPECT_FALSE(big.Ok()) << target;
        EXPECT_TRUE(big.body.empty()) << target;
        EXPECT_NE(big.errorText.find("1000"), std::string::npos) << big.errorText;
    }
}

TEST(HttpGet, AHeadReadKeepsTheFirstBytesOfALongerPage)
{
    LocalServer server(Canned);
    plat::HttpOptions options;
    // The head length and the cap are separate options: reaching the first ends the fetch as a
    // success with cut set, going over the second is an error.
    options.headBytes = 16;
    options.maxBodyBytes = 1000; // the page is longer than this too: a head read is no oversize error

    for (const char* target : {"/page", "/page-stream"}) {
        plat::HttpResult head = plat::HttpGet(server.Base() + target, options);
        EXPECT_TRUE(head.Ok()) << target << " " << head.errorText;
        EXPECT_TRUE(head.cut) << target;
        EXPECT_EQ(head.body.size(), 16u) << target;
    }
    // Checks that the 16 bytes kept are the first ones: 6 for "<html>", 6 for "<head>" and 4 of
    // "<title>".
    EXPECT_EQ(plat::HttpGet(server.Base() + "/page", options).body, "<html><head><tit");

    // A page within the head is whole and not cut; a failing status stays one.
    options.headBytes = 5;
    // The edge case: "hello" is exactly 5 bytes long, so nothing was left out and cut must stay
    // false.
    plat::HttpResult whole = plat::HttpGet(server.Base() + "/ok", options);
    EXPECT_TRUE(whole.Ok()) << whole.errorText;
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.body, "hello");
    // Here the body "not here" has 8 bytes, more than the head of 5, and the 404 must still come
    // through.
    plat::HttpResult missing = plat::HttpGet(server.Base() + "/missing", options);
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.status, 404);

    // Without a head read the same page is over the cap.
    options.headBytes = 0;
    // A headBytes of 0 means no head read, so the cap of 1000 applies again to a page of more than
    // 5000 bytes.
    plat::HttpResult capped = plat::HttpGet(server.Base() + "/page", options);
    EXPECT_FALSE(capped.Ok());
    EXPECT_FALSE(capped.cut);
    EXPECT_TRUE(capped.body.empty());
}

TEST(HttpGet, SendsTheAcceptHeaderAskedFor)
{
    LocalServer server(Canned);
    plat::HttpOptions options;
    options.accept = "text/csv";
    ASSERT_TRUE(plat::HttpGet(server.Base() + "/ok", options).Ok());
    // A second fetch with default options shows that the header belongs to one call's options and
    // does not carry over to the next.
    ASSERT_TRUE(plat::HttpGet(server.Base() + "/ok").Ok());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("\r\nAccept: text/csv\r\n"), std::string::npos) << requests[0];
    EXPECT_EQ(requests[1].find("text/csv"), std::string::npos) << requests[1];
}

TEST(HttpGet, TheProxySwitchKeepsAFetchOffTheEnvironmentsProxy)
{
    LocalServer proxy(Canned);
    EnvGuard http("http_proxy", proxy.Base());
    // An exemption list in the tester's own environment could keep the fetch off the proxy, so
    // both spellings are taken out of play.
    EnvGuard noProxy("no_proxy", std::nullopt);
    EnvGuard noProxyUpper("NO_PROXY", std::nullopt);
    plat::HttpOptions options; // the usual limits: a loaded machine may be slow to answer through the proxy

    // Names under .invalid are reserved and do not resolve, so this body can only have come
    // through the proxy.
    plat::HttpResult proxied = plat::HttpGet("http://proxied.invalid/page", options);
    EXPECT_TRUE(proxied.Ok()) << proxied.errorText;
    EXPECT_EQ(proxied.body, "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);

    options.bypassProxy = true;
    plat::HttpResult direct = plat::HttpGet("http://proxied.invalid/page", options);
    EXPECT_FALSE(direct.Ok()); // the name resolves nowhere
    // The count is still that of the first fetch: the failure above came without asking the proxy.
    EXPECT_EQ(proxy.Requests().size(), 1u);
}

// A server that never answers ends a fetch only by the fetch's own limit: a
// limit left unset would wait out the usual 30 s, which no loaded machine
// makes of 1 s.
TEST(HttpGet, GivesUpOnASilentServer)
{
    LocalServer server(Canned);
    plat::HttpOptions options;
    options.totalTimeoutSeconds = 1;
    const auto started = std::chrono::steady_clock::now();
    plat::HttpResult silent = plat::HttpGet(server.Base() + "/silent", options);
    EXPECT_EQ(silent.error, kTimedOut) << silent.errorText;
    EXPECT_TRUE(silent.body.empty());
    // The bound is read from default options instead of being written out, so it follows the
    // default if that changes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(plat::HttpOptions{}.totalTimeoutSeconds));
}

TEST(HttpGet, RefusesOtherSchemesWithoutTouchingTheNetwork)
{
    // Besides foreign schemes the list holds one in capitals, an address without a scheme, an
    // empty string, and "httpx", which a check for the bare prefix "http" would let through.
    const char* refused[] = {"ftp://127.0.0.1/file", "file:///etc/passwd", "FILE:///etc/hostname",
                             "gopher://127.0.0.1/",  "127.0.0.1/ok",       "",
                             "httpx://127.0.0.1/"};
    for (const char* url : refused) {
        plat::HttpResult result = plat::HttpGet(url);
        // -1 marks an address refused by HttpGet itself; curl's own error codes are not negative,
        // so the two cannot be confused.
        EXPECT_EQ(result.error, -1) << url;
        EXPECT_EQ(result.status, 0) << url;
        EXPECT_TRUE(result.body.empty()) << url;
        EXPECT_FALSE(result.errorText.empty()) << url;
    }
}

TEST(HttpGet, KeepsQueriesOutOfTheErrorText)
{
    // Nothing listens there, so the fetch fails and has to produce an error text; neither the
    // key's value nor a parameter's name may appear in it.
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api?key=SECRET42&isbn=1";
    plat::HttpResult result = plat::HttpGet(url);
    EXPECT_NE(result.error, 0);
    EXPECT_FALSE(result.errorText.empty());
    EXPECT_EQ(result.errorText.find("SECRET42"), std::string::npos) << result.errorText;
    EXPECT_EQ(result.errorText.find("isbn"), std::string::npos) << result.errorText;
}

TEST(HttpGet, LoopbackBypassesAProxyFromTheEnvironment)
{
    LocalServer server(Canned);
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    // The proxy address refuses connections, so the fetch below can succeed only by going straight
    // to the loopback server.
    EnvGuard http("http_proxy", deadProxy);
    EnvGuard all("ALL_PROXY", deadProxy);
    plat::HttpResult ok = plat::HttpGet(server.Base() + "/ok");
    EXPECT_TRUE(ok.Ok()) << ok.errorText;
}

TEST(HttpGet, RewrittenHostReachesTheLocalServer)
{
    LocalServer server(Canned);
    // The variable holds "origin=replacement" entries separated by commas, with blanks allowed
    // after a comma. The first entry belongs to another host and leads to a port where the fetch
    // would not find this server, so success also shows that the right entry was picked.
    EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://other.example.test=http://127.0.0.1:1, "
                                         "https://books.example.test=" +
                                             server.Base());
    plat::HttpResult result = plat::HttpGet("https://books.example.test/search?key=SECRET42&q=x");
    EXPECT_TRUE(result.Ok()) << result.errorText;
    EXPECT_EQ(result.body, "hello");
    ASSERT_EQ(server.Requests().size(), 1u);
    // rfind with position 0 tests for a prefix: path and query must arrive unchanged, with only
    // the origin replaced.
    EXPECT_EQ(server.Requests()[0].rfind("GET /search?key=SECRET42&q=x HTTP/1.1\r\n", 0), 0u);
}

TEST(RewriteHost, ReplacesOnlyAMatchingOrigin)
{
    // The entries cover a host in mixed case with a port, a replacement that ends in a slash, an
    // entry without "=" and one with nothing after it. The last two must be passed over without
    // spoiling the others.
    EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://api.example.test=http://127.0.0.1:8081, "
                                         "http://Web.Example.Test:8080=http://127.0.0.1:8082/fixtures/,broken-entry,"
                                         "https://empty.example.test=");
    struct Case {
        const char* url;
        const char* expected;
    };
    // The replacement's closing slash and the path's leading one must merge: ".../fixtures/" and
    // "/a.html" give ".../fixtures/a.html". Text after the origin is kept even when it starts with
    // "?" or is missing altogether.
    const Case cases[] = {
        {"https://api.example.test/v1/items?id=1", "http://127.0.0.1:8081/v1/items?id=1"},
        {"HTTPS://API.EXAMPLE.TEST", "http://127.0.0.1:8081"},
        {"https://api.example.test?x=1", "http://127.0.0.1:8081?x=1"},
        {"http://web.example.test:8080/a.html", "http://127.0.0.1:8082/fixtures/a.html"},
        // Scheme, host and port must all match.
        {"http://api.example.test/v1", "http://api.example.test/v1"},
        {"https://api.example.test:8443/v1", "https://api.example.test:8443/v1"},
        {"http://web.example.test/a.html", "http://web.example.test/a.html"},
        {"https://api.example.test.evil.test/", "https://api.example.test.evil.test/"},
        {"https://empty.example.test/x", "https://empty.example.test/x"},
        {"not a url", "not a url"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::RewriteHost(c.url), c.expected) << c.url;

    // With no value for the variable the address comes back as it was.
    EnvGuard none("SHELVIX_HTTP_HOSTS", std::nullopt);
    EXPECT_EQ(plat::RewriteHost("https://api.example.test/v1"), "https://api.example.test/v1");
}

TEST(HttpGet, ATransferCutOffHalfWayIsAFailure)
{
    LocalServer server(Canned);
    // Shorter than announced, and reset before its end.
    for (const char* target : {"/cut", "/reset"}) {
        plat::HttpResult result = plat::HttpGet(server.Base() + target);
        EXPECT_NE(result.error, 0) << target;
        // Some bytes did arrive in both cases, but a partial body must not be handed out as if it
        // were the page.
        EXPECT_TRUE(result.body.empty()) << target;
        EXPECT_FALSE(result.errorText.empty()) << target;
    }
}

TEST(HttpGet, RedirectsKeepingTheSchemeAreFollowedOthersRefused)
{
    LocalServer server(Canned);
    plat::HttpOptions keep;
    keep.redirectsKeepScheme = true;
    keep.maxRedirects = 2;
    // Points at the plain HTTP server's own port. Following it would fail in the TLS handshake
    // with one of curl's codes, so the -1 expected below shows that the redirect was refused
    // beforehand.
    const std::string https = "https://127.0.0.1:" + std::to_string(server.Port());

    struct Case {
        std::string location;
        bool followed;
    };
    const Case cases[] = {
        {"/ok", true},
        {server.Base() + "/ok", true},
        {https + "/ok", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/x", false},
        {"gopher://127.0.0.1/", false},
    };
    for (const Case& c : cases) {
        const std::size_t before = server.Requests().size();
        plat::HttpResult result = plat::HttpGet(server.Base() + "/go?" + c.location, keep);
        if (c.followed) {
            EXPECT_TRUE(result.Ok()) << c.location << ": " << result.errorText;
            EXPECT_EQ(result.body, "hello") << c.location;
            EXPECT_EQ(server.Requests().size() - before, 2u) << c.location;
        } else {
            EXPECT_EQ(result.error, -1) << c.location;
            EXPECT_TRUE(result.body.empty()) << c.location;
            EXPECT_NE(result.errorText.find("refused"), std::string::npos) << result.errorText;
            // The one request is the redirect itself; the refused address was not asked for.
            EXPECT_EQ(server.Requests().size() - before, 1u) << c.location;
        }
    }

    // The hop limit is the caller's: the first request and two redirects.
    const std::size_t before = server.Requests().size();
    plat::HttpResult loop = plat::HttpGet(server.Base() + "/loop", keep);
    EXPECT_NE(loop.error, 0);
    // Running out of redirects is curl's kind of failure, kept apart from the -1 of a refused
    // address.
    EXPECT_NE(loop.error, -1);
    EXPECT_TRUE(loop.body.empty());
    EXPECT_EQ(server.Requests().size() - before, 3u);

    // Without the option a change between http and https is followed as before.
    plat::HttpOptions loose;
    const std::string closedHttps = "https://127.0.0.1:" + std::to_string(ClosedPort());
    // Error 7 is the proof that the https address was tried: a refusal would have given -1 without
    // connecting.
    plat::HttpResult toHttps = plat::HttpGet(server.Base() + "/go?" + closedHttps + "/ok", loose);
    EXPECT_EQ(toHttps.error, 7) << toHttps.errorText; // curl: could not connect
    // The looser setting lets only http and https through: a file address is refused here too.
    plat::HttpResult toFile = plat::HttpGet(server.Base() + "/go?file:///etc/passwd", loose);
    EXPECT_EQ(toFile.error, -1);
    EXPECT_TRUE(toFile.body.empty());
}

TEST(HttpGet, RedirectsAreJudgedByTheAddressAskedForUnderTheRewrite)
{
    LocalServer server(Canned);
    // The caller asks for https while the fixture answers over plain http, so the address asked
    // for and the one really used differ in scheme. Judging redirects by the latter would turn
    // these expectations round.
    EnvGuard hosts("SHELVIX_HTTP_HOSTS", "https://books.example.test=" + server.Base());
    plat::HttpOptions keep;
    keep.redirectsKeepScheme = true;

    // A relative Location stays on https://books.example.test, so it is kept;
    // so is an absolute one to that origin, which the rewrite sends here too.
    for (const char* location : {"/ok", "https://books.example.test/ok"}) {
        const std::size_t before = server.Requests().size();
        plat::HttpResult result = plat::HttpGet(std::string("https://books.example.test/go?") + location, keep);
        EXPECT_TRUE(result.Ok()) << location << ": " << result.errorText;
        EXPECT_EQ(result.body, "hello") << location;
        EXPECT_EQ(server.Requests().size() - before, 2u) << location;
    }
    // From https to http on the same host: refused, though the fixture speaks http.
    const std::size_t before = server.Requests().size();
    // Its -1 comes from the change of scheme alone, since the host is the same; the single request
    // shows that the second address was not fetched.
    plat::HttpResult down = plat::HttpGet("https://books.example.test/go?http://books.example.test/ok", keep);
    EXPECT_EQ(down.error, -1);
    EXPECT_EQ(server.Requests().size() - before, 1u);
}

TEST(HttpGet, TheTimeLimitCoversEveryHop)
{
    LocalServer server(Canned);
    plat::HttpOptions options;
    options.totalTimeoutSeconds = 1;
    options.connectTimeoutSeconds = 1;

    // A silent second hop: a hop without the limit would wait for the server's
    // hang net and end in an empty reply instead.
    const auto started = std::chrono::steady_clock::now();
    // The first hop redirects at once and the second says nothing, so the time runs out during the
    // second.
    plat::HttpResult silent = plat::HttpGet(server.Base() + "/go?/silent", options);
    EXPECT_EQ(silent.error, kTimedOut) << silent.errorText;
    EXPECT_TRUE(silent.body.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(plat::HttpOptions{}.totalTimeoutSeconds));

    // Four hops, each well inside the limit, together over it however fast the
    // machine: a limit counted afresh for each hop would reach the page.
    static_assert(4 * LocalServer::kSlowHop > std::chrono::seconds(1));
    const std::size_t before = server.Requests().size();
    // Each hop is held back 400 ms, so four need at least 1600 ms against a limit of 1000 ms. The
    // third request can go out after about 800 ms at the earliest, and the time is up before its
    // redirect comes back.
    plat::HttpResult slow = plat::HttpGet(server.Base() + "/slow-go?/slow-go?/slow-go?/slow-go?/ok", options);
    EXPECT_EQ(slow.error, kTimedOut) << slow.errorText;
    EXPECT_TRUE(slow.body.empty());
    EXPECT_LT(server.Requests().size() - before, 5u); // the page itself is never asked for
}
