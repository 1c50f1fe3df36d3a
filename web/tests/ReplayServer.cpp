/*
 * Answers HTTP requests on loopback from recorded case files, on one thread that takes one client
 * at a time. Serve accepts a connection, and Answer reads the request head, records it, looks up
 * the route, loads the case through ParseCase and sends it with the delay, cut or reset the case
 * asks for. Routes, requests and problems are shared with the test's thread under m_mutex. Each
 * wait goes through WaitReadable, which also watches a wake pipe, so the destructor can end the
 * thread at any wait.
 */
#include "ReplayServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace sx::testing {
namespace {

// How long a client may stay quiet in its request: only a net against a hung
// test, as a loaded machine may keep a client from sending for seconds.
constexpr int kQuietClientMs = 60'000;

// Folds ASCII letters only, independent of the locale, which is enough to compare header names
// without regard to case.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Also drops a carriage return at the end, since the callers split at the line feed and "\r\n"
// lines keep theirs. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

struct Header {
    std::string name;
    std::string value;
};

// What one case file asks for. The two cuts use -1 for "not asked for", because 0 is a real
// request: send the head and no body byte at all.
struct RecordedAnswer {
    std::string statusLine;
    std::vector<Header> headers;
    std::string body;
    long delayMs = 0;
    std::size_t padTo = 0;
    long sendOnly = -1;
    long resetAfter = -1;
    bool noLength = false;
};

// Reads the head line by line up to the first blank line and takes the rest as the body. Returns
// false for a missing "HTTP/" line, a header without a colon or a head that never ends; std::stol
// and std::stoul throw on a value without a number, which Answer catches. The answer may be half
// filled in either case.
bool ParseCase(const std::string& bytes, const std::string& base, RecordedAnswer& answer)
{
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        const std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            return false; // no blank line after the head
        std::string_view line = Trim(std::string_view(bytes).substr(pos, end - pos));
        pos = end + 1;
        if (first) {
            if (line.rfind("HTTP/", 0) != 0)
                return false;
            answer.statusLine = std::string(line);
            first = false;
            continue;
        }
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        Header header{std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))};
        // Searches again from the start after each replacement; this ends because the base address
        // does not itself contain "{base}".
        for (std::size_t at; (at = header.value.find("{base}")) != std::string::npos;)
            header.value.replace(at, 6, base);
        const std::string name = Lower(header.name);
        if (name == "x-fixture-delay-ms")
            answer.delayMs = std::stol(header.value);
        else if (name == "x-fixture-pad-to")
            answer.padTo = std::stoul(header.value);
        else if (name == "x-fixture-send-only")
            answer.sendOnly = std::stol(header.value);
        else if (name == "x-fixture-reset-after")
            answer.resetAfter = std::stol(header.value);
        else if (name == "x-fixture-no-length")
            answer.noLength = header.value == "1";
        else
            answer.headers.push_back(std::move(header));
    }
    // Taken by position rather than by line, so line feeds and binary bytes in the body stay as
    // recorded.
    answer.body = bytes.substr(pos);
    if (answer.body.size() < answer.padTo)
        answer.body.resize(answer.padTo, ' ');
    return true;
}

// Repeats because send may take only part of the data. MSG_NOSIGNAL turns a connection closed by
// the client into a false result; without it SIGPIPE could end the whole test program.
bool SendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

ReplayServer::ReplayServer(std::filesystem::path caseFolder) : m_folder(std::move(caseFolder))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so that several servers can run side by side;
    // getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        // The pipe is created last and therefore needs no closing on this path.
        if (m_listen >= 0)
            ::close(m_listen);
        throw std::runtime_error("cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    // Started last: the thread reads m_port through Base() without a lock, so the port has to be
    // set before.
    m_thread = std::thread([this] { Serve(); });
}

ReplayServer::~ReplayServer()
{
    // The flag is set before the byte is written, so a thread woken by the pipe already sees it.
    // The descriptors are closed only after the join, while nothing polls them any more.
    m_stop = true;
    const char wake = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake[1], &wake, 1);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void ReplayServer::Route(const std::string& target, const std::string& caseFile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[target] = caseFile;
}

void ReplayServer::LoadRoutes(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string target, caseFile;
        // Fewer than two fields make the extraction fail, which covers blank lines; anything after
        // the second field is ignored.
        if (!(fields >> target >> caseFile) || target[0] == '#')
            continue;
        Route(target, caseFile);
    }
}

std::vector<SeenRequest> ReplayServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> ReplayServer::Targets() const
{
    std::vector<std::string> targets;
    // Goes through the copy that Requests() returns, so the lock is not held while the list is
    // built.
    for (const SeenRequest& request : Requests())
        targets.push_back(request.target);
    return targets;
}

std::vector<std::string> ReplayServer::Problems() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

bool ReplayServer::WaitReadable(int fd, int timeoutMs) const
{
    // The wake byte is never read, so the pipe stays readable and every later wait returns at once
    // as well. A timeout of -1 waits without limit.
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    // Hang-up and error count as readable: the caller's next recv or accept4 then reports the end
    // instead of the wait going on.
    return ready > 0 && !m_stop && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void ReplayServer::Serve()
{
    while (!m_stop) {
        if (!WaitReadable(m_listen, -1))
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Answer(client);
        ::close(client);
    }
}

void ReplayServer::Answer(int client)
{
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the head, or until 64 KiB have come in. A client that
    // falls silent, closes or is overtaken by the stop gets no answer and is not recorded.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (!WaitReadable(client, kQuietClientMs))
            return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(n));
    }

    SeenRequest request;
    std::istringstream lines(head.substr(0, head.find("\r\n\r\n")));
    std::string line;
    std::getline(lines, line);
    std::istringstream requestLine(line);
    requestLine >> request.method >> request.target;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name(Trim(std::string_view(line).substr(0, colon)));
        request.headerNames.push_back(name);
        if (Lower(name) == "user-agent")
            request.userAgent = std::string(Trim(std::string_view(line).substr(colon + 1)));
    }

    std::string caseFile;
    {
        // The request is recorded before anything is sent, so a client that has its answer already
        // finds the request in Requests(). The route is copied out, which lets the file be read
        // without the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        const auto route = m_routes.find(request.target);
        if (route != m_routes.end())
            caseFile = route->second;
    }

    RecordedAnswer answer;
    if (caseFile.empty()) {
        answer.statusLine = "HTTP/1.1 404 Not Found";
    } else {
        std::ifstream in(m_folder / caseFile, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        bool parsed = false;
        try {
            parsed = in && ParseCase(bytes.str(), Base(), answer);
        } catch (const std::exception&) { // a steering header without a number
        }
        if (!parsed) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_problems.push_back(caseFile);
            // Starts afresh, because ParseCase may have stored headers, a delay or a cut before it
            // failed.
            answer = RecordedAnswer{};
            answer.statusLine = "HTTP/1.1 599 Unreadable Case";
        }
    }

    if (answer.delayMs > 0) {
        // A client that gives up first ends the wait (its closing reads as end of input).
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
        for (;;) {
            // Computed anew in each round, so a wait that returns early is continued for the
            // remaining time only.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            // Further input from the client ends the wait as well, and then no answer is sent.
            if (WaitReadable(client, static_cast<int>(left)) || m_stop)
                return;
        }
    }

    std::string response = answer.statusLine + "\r\n";
    bool hasLength = false;
    for (const Header& header : answer.headers) {
        hasLength = hasLength || Lower(header.name) == "content-length";
        response += header.name + ": " + header.value + "\r\n";
    }
    // The length is that of the whole body, before the cut below: a 100-byte body with send-only
    // 40 announces 100 and sends 40, which the client sees as a broken transfer.
    if (!hasLength && !answer.noLength)
        response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";

    std::string_view body(answer.body);
    // A reset wins when a case gives both cuts. A cut at or beyond the body's size sends all of
    // it.
    const long cut = answer.resetAfter >= 0 ? answer.resetAfter : answer.sendOnly;
    if (cut >= 0 && static_cast<std::size_t>(cut) < body.size())
        body = body.substr(0, static_cast<std::size_t>(cut));
    if (!SendAll(client, response) || !SendAll(client, body))
        return;
    if (answer.resetAfter >= 0) {
        // A zero linger makes the close a reset rather than an orderly end.
        linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    ::shutdown(client, SHUT_WR);
    // Let the client read to the end before the socket goes.
    while (WaitReadable(client, 1000) && ::recv(client, buffer, sizeof buffer, 0) > 0) {}
}

} // namespace sx::testing
