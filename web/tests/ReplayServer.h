#pragma once
// A loopback HTTP server that replays recorded answers of the outside
// services, so that no test contacts a live one. Each case is a file in the
// case folder: the status line, the headers, a blank line and the body bytes
// as they stand. A few headers steer the server and are not sent:
//   X-Fixture-Delay-Ms: n      wait n ms before answering (or until the client gives up)
//   X-Fixture-Pad-To: n        fill the body up with blanks to n bytes
//   X-Fixture-Send-Only: n     send n bytes of the body, then end the connection
//   X-Fixture-Reset-After: n   send n bytes of the body, then reset the connection
//   X-Fixture-No-Length: 1     send no Content-Length (the connection's end ends the body)
// "{base}" in a header value stands for the server's own "http://127.0.0.1:port".
// Content-Length follows the body unless the file gives one. A target without
// a route gets "404 Not Found" with an empty body.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef SHELVIX_WEB_CASES
#define SHELVIX_WEB_CASES "web/tests/web"
#endif

namespace sx::testing {

struct SeenRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string userAgent;
    std::vector<std::string> headerNames; // in the order sent
};

class ReplayServer {
public:
    explicit ReplayServer(std::filesystem::path caseFolder = SHELVIX_WEB_CASES);
    ~ReplayServer();
    ReplayServer(const ReplayServer&) = delete;
    ReplayServer& operator=(const ReplayServer&) = delete;

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Port() const { return m_port; }

    // The answer to one exact request target.
    void Route(const std::string& target, const std::string& caseFile);
    // Lines "target case-file"; blank lines and lines starting with "#" are skipped.
    void LoadRoutes(const std::filesystem::path& file);

    std::vector<SeenRequest> Requests() const;
    std::vector<std::string> Targets() const;
    // Case files that could not be read or parsed (answered with status 599).
    std::vector<std::string> Problems() const;

private:
    void Serve();
    void Answer(int client);
    bool WaitReadable(int fd, int timeoutMs) const; // false on time-out or stop

    std::filesystem::path m_folder;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_routes;
    std::vector<SeenRequest> m_requests;
    std::vector<std::string> m_problems;
    std::thread m_thread;
};

} // namespace sx::testing
