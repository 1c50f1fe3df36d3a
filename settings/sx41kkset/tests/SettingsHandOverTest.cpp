/*
 * Tests what leaves the settings window: handing over to another settings program, creating the
 * desktop shortcut of the counter program, and the web test. Launches are recorded instead of
 * carried out, and the log and files live in the fixture's tree. Environment variables steer the
 * home folder and the address that is fetched, and guard objects put the old values back when a
 * test ends. The web tests talk to a real socket on the local machine, served by a thread for a
 * single connection.
 */
#include "settings/sx41kkset/SettingsHandOver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "settings/sx41kkset/EasySettingsCommon.h"

namespace {

namespace fs = std::filesystem;

// Serves one connection on 127.0.0.1 with a fixed answer, giving up after a
// few seconds so a broken client never hangs the test.
class OneShotServer {
public:
    // If any step fails, the port stays 0 and no thread is started, which is why a test can check
    // Port() and why the destructor asks whether the thread is joinable.
    explicit OneShotServer(std::string response) : m_response(std::move(response))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        // The order is fixed: the system picks the port when binding to port 0, and getsockname
        // can only then report it.
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~OneShotServer()
    {
        // The thread still uses the listening socket, so it is joined before the socket is closed.
        // With no client at all the join lasts until the five-second poll runs out.
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    int Port() const { return m_port; }
    // Only valid after the client has its answer.
    const std::string& Request() const { return m_request; }

private:
    void Serve()
    {
        pollfd p{m_listen, POLLIN, 0};
        // Only a result of 1 means a client is waiting; 0 is the timeout and a negative value an
        // error, and accept could block in either case.
        if (::poll(&p, 1, 5000) != 1)
            return;
        const int conn = ::accept(m_listen, nullptr, nullptr);
        if (conn < 0)
            return;
        char buffer[4096];
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers. The size limit stops a client that never sends it.
        while (m_request.find("\r\n\r\n") == std::string::npos && m_request.size() < 16384) {
            pollfd c{conn, POLLIN, 0};
            if (::poll(&c, 1, 5000) != 1)
                break;
            const ssize_t n = ::read(conn, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_request.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t sent = 0;
        // A write may take only part of the data, so the rest is sent from where the last one
        // stopped.
        while (sent < m_response.size()) {
            const ssize_t n = ::write(conn, m_response.data() + sent, m_response.size() - sent);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(conn, SHUT_WR);
        ::close(conn);
    }

    std::string m_response;
    std::string m_request;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

std::string HttpAnswer(const std::string& status, const std::string& body)
{
    // The length is counted in bytes and set from the body itself, so an empty body is announced
    // as 0 instead of leaving the client waiting.
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Points the maker's site at a local port for the life of the object.
class MakerSiteAt {
public:
    explicit MakerSiteAt(int port)
    {
        // The text is copied before setenv runs, since that call may invalidate the pointer from
        // getenv. The flag tells a variable that was set but empty from one that was not set.
        if (const char* old = std::getenv("SHELVIX_HTTP_HOSTS"))
            m_old = old, m_had = true;
        std::string origin = plat::ToUtf8(sx::WebTestAddress());
        // Keeps scheme and host only: the search begins behind the two slashes and stops at the
        // slash that starts the path.
        origin = origin.substr(0, origin.find('/', origin.find("//") + 2));
        ::setenv("SHELVIX_HTTP_HOSTS", (origin + "=http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }
    ~MakerSiteAt()
    {
        if (m_had)
            ::setenv("SHELVIX_HTTP_HOSTS", m_old.c_str(), 1);
        else
            ::unsetenv("SHELVIX_HTTP_HOSTS");
    }

private:
    std::string m_old;
    bool m_had = false;
};

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; the string
    // literals used here do.
    EnvVar(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

class SettingsHandOverTest : public sx::testing::ProgramFixture {
protected:
    // The identity, the log's field flags and the terminal number are process state the hand-over
    // works with. Terminal 1 is also the one whose register the tests below fill and read.
    SettingsHandOverTest()
    {
        UseIdentity(sx::KksetIdentity());
        sx::CurrentLogState().fieldFlags = u"111111111";
        sx::TerminalEnv().terminalNumber = 1;
    }

    // Searches the whole log of the test, so a piece written by an earlier step is found as well.
    bool Logged(UnicodeStringView piece) const { return Log().find(piece) != UnicodeString::npos; }
};

TEST_F(SettingsHandOverTest, EachLinkLeavesTheRegisterLogsAndOverlaysItsProgram)
{
    struct Case {
        sx::SettingsLink link;
        const char16_t* file;
        const char16_t* argument;
        const char16_t* logged;
    };
    const Case cases[] = {
        {sx::SettingsLink::Kankyou, u"sx41kset.exe", u"17", u",109,004,Shelvixメニューコール,sx41kset.exe 17,"},
        {sx::SettingsLink::Kobetukan, u"sx41kobetuenv.exe", u"18",
         u",110,004,Shelvixメニューコール,sx41kobetuenv.exe 18,"},
        {sx::SettingsLink::School, u"sx41school.exe", u"14", u",111,004,Shelvixメニューコール,sx41school.exe 14,"},
        {sx::SettingsLink::System, u"sx41system.exe", u"15", u",112,004,Shelvixメニューコール,sx41system.exe 15,"},
        {sx::SettingsLink::Counterenv, u"sx41kasienv.exe", u"58",
         u",113,004,Shelvixメニューコール,sx41kasienv.exe 58,"},
    };
    for (const Case& c : cases) {
        launches.clear();
        // Each hand-over removes the entry of menu 53, so it is added anew for every link. The
        // check after it makes sure that its later absence is the work of the hand-over.
        ASSERT_EQ(sx::RegisterRunningMenu(1, 53, sx::RegisterAdd), 0);
        ASSERT_NE(tree.ReadCp932(sx::RunningMenuRegisterPath(1)).find(u"53,簡単環境設定"), UnicodeString::npos);

        EXPECT_EQ(sx::HandOverToSettingsProgram(c.link), 0);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].what, c.file);
        EXPECT_EQ(launches[0].argument, c.argument);
        EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
        // The log grows over the loop, but each link has its own number from 109 to 113, so a line
        // from an earlier round cannot satisfy this.
        EXPECT_TRUE(Logged(c.logged)) << plat::ToUtf8(Log());
        EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(1)).find(u"53,"), UnicodeString::npos);
    }
    // No close steps: no end line.
    EXPECT_FALSE(Logged(u"メニュー終了"));

    sx::SettingsLink link;
    // The link comes back through the second argument, and the return value tells whether the
    // control name is known.
    ASSERT_TRUE(sx::SettingsLinkOfControl(u"LcallCounterenv", link));
    EXPECT_EQ(link, sx::SettingsLink::Counterenv);
    EXPECT_FALSE(sx::SettingsLinkOfControl(u"LcallNothing", link));
}

TEST_F(SettingsHandOverTest, AProgramThatCannotStartStillEndsTheHandOver)
{
    // The recorder now answers each launch with -1. That result is passed on, and the call is
    // logged although the program did not start.
    plat::SetLaunchRecorder(&launches, -1);
    EXPECT_EQ(sx::HandOverToSettingsProgram(sx::SettingsLink::System), -1);
    EXPECT_TRUE(Logged(u",112,004,Shelvixメニューコール,sx41system.exe 15,"));
}

class DeskShortcutTest : public SettingsHandOverTest {
protected:
    void SetUp() override
    {
        SettingsHandOverTest::SetUp();
        // The home folder lies beside the data root, not in it, so the two paths cannot be
        // mistaken for each other in the results.
        home = tree.DataRoot().parent_path() / "home";
        fs::create_directories(home / ".config");
        // The desktop folder has a localised name that is known only from this file, so a fixed
        // folder name in the code would miss it. The folder itself is not created here.
        std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                           << "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n";
        desk = tree.DataRoot() / "SX41" / "Bin" / "sx41kcounter";
        fs::create_directories(desk.parent_path());
        std::ofstream(desk) << "#!/bin/sh\n";
    }

    fs::path home;
    fs::path desk;
    // Set while the fixture is built, so a test that names no home of its own cannot reach the
    // real user's desktop.
    EnvVar m_home{"HOME", "/nonexistent"};
    EnvVar m_config{"XDG_CONFIG_HOME", "/nonexistent"};
};

TEST_F(DeskShortcutTest, TheShortcutStartsTheDeskAsMenu49FromTheDataRoot)
{
    // These guards end with the test body and bring back the values of the fixture's members,
    // which in turn restore the real ones.
    EnvVar homeVar("HOME", home.string());
    EnvVar configVar("XDG_CONFIG_HOME", (home / ".config").string());
    const UnicodeString dataRoot = plat::FromUtf8(tree.DataRoot().string());
    // With the second field empty, the program is looked for in SX41/Bin below the data root,
    // where SetUp put it.
    const sx::ShortcutOutcome outcome = sx::MakeDeskShortcut({dataRoot, {}, {}});

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, u"デスクトップにショートカットを作成しました。");
    const fs::path file = home / "デスクトップ" / "SX41簡単カウンター.desktop";
    EXPECT_EQ(outcome.path, file);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The entire text is compared, so line order counts too. 49 is passed as the menu number, and
    // the data root becomes the working folder.
    EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nVersion=1.0\nName=SX41簡単カウンター\n"
                    "Comment=SX41簡単カウンター\nExec=" +
                        desk.string() + " 49\nPath=" + tree.DataRoot().string() + "\nTerminal=false\n");
    // The file also needs the execute permission for its owner; correct text alone is not enough.
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(Logged(u",114,231,起動ショートカット作成,開始,"));
    EXPECT_TRUE(Logged(u",115,232,起動ショートカット作成終了," + plat::FromUtf8(file.string()) + u","));

    // Made again: overwritten in place.
    EXPECT_EQ(sx::MakeDeskShortcut({dataRoot, {}, {}}).result, 0);
}

TEST_F(DeskShortcutTest, AMissingDeskProgramStopsBeforeAnythingIsLogged)
{
    EnvVar homeVar("HOME", home.string());
    EnvVar configVar("XDG_CONFIG_HOME", (home / ".config").string());
    // A path in the second field is used in place of the default one, and here it leads to
    // nothing.
    const sx::ShortcutOutcome outcome =
        sx::MakeDeskShortcut({u"/x", (tree.DataRoot() / "nowhere" / "sx41kcounter").string(), {}});
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.message, u"所定の実行プログラムが見つからない為、ショートカットを作成することができません！");
    // The program is checked before anything is touched, so not even the desktop folder has been
    // made.
    EXPECT_FALSE(fs::exists(home / "デスクトップ"));
    EXPECT_TRUE(Log().empty());
}

TEST_F(DeskShortcutTest, AFailedSaveIsReportedAndLogged)
{
    EnvVar homeVar("HOME", home.string());
    EnvVar configVar("XDG_CONFIG_HOME", (home / ".config").string());
    fs::create_directories(home / "デスクトップ");
    // The log's append is not the first write: the start line is written before the entry.
    plat::InjectWriteFault(2, EROFS);
    const sx::ShortcutOutcome outcome = sx::MakeDeskShortcut({u"/x", desk.string(), {}});
    plat::ClearFaults();
    // The result is the system's error number itself. The user sees a general message, and the
    // number goes to the log line only.
    EXPECT_EQ(outcome.result, EROFS);
    EXPECT_EQ(outcome.message, u"ショートカットを作成できませんでした！");
    EXPECT_TRUE(Logged(u",116,811,起動ショートカット作成失敗," + plat::IntToStr(EROFS) + u","));
    EXPECT_FALSE(fs::exists(home / "デスクトップ" / "SX41簡単カウンター.desktop"));
}

TEST_F(DeskShortcutTest, NoHomeFolderRefusesTheShortcut)
{
    // Both sources of the home folder are taken away. The destructor of m_home sets HOME again
    // afterwards.
    EnvVar configVar("XDG_CONFIG_HOME", "");
    ::unsetenv("HOME");
    const sx::ShortcutOutcome outcome = sx::MakeDeskShortcut({u"/x", desk.string(), {}});
    // -2 keeps this case apart from the missing program, which gives -1; here too the log stays
    // empty.
    EXPECT_EQ(outcome.result, -2);
    EXPECT_EQ(outcome.message, u"Windowsのバージョンが不明の為、ショートカットを作成することができません！");
    EXPECT_TRUE(Log().empty());
}

class WebTest : public sx::testing::ProgramFixture {};

TEST_F(WebTest, ANonEmptyAnswerIsAGoodConnection)
{
    OneShotServer server(HttpAnswer("200 OK", "OK\r\n"));
    ASSERT_GT(server.Port(), 0);
    // Declared after the server, so the redirect is undone before the server goes away.
    MakerSiteAt site(server.Port());
    const sx::WebTestOutcome outcome = sx::RunWebTest();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.label, u"通信OK");
    // The body is handed on unchanged, with its line break.
    EXPECT_EQ(outcome.fetched, u"OK\r\n");
    EXPECT_TRUE(outcome.message.empty());
    // A search from the end limited to position 0 tests for a beginning: any other result than 0
    // means the request starts differently.
    EXPECT_EQ(server.Request().rfind("GET /Webdata/webtest.txt HTTP/1.1\r\n", 0), 0u) << server.Request();
    EXPECT_NE(server.Request().find("User-Agent: MyApp\r\n"), std::string::npos);
}

TEST_F(WebTest, AnErrorStatusOrAnEmptyBodyFails)
{
    // Two separate reasons to fail: the first answer has a body but a bad status, the second a
    // good status but no body.
    for (const std::string& answer : {HttpAnswer("404 Not Found", "missing"), HttpAnswer("200 OK", "")}) {
        // A server answers one connection only, so each answer needs its own server and its own
        // redirect.
        OneShotServer server(answer);
        MakerSiteAt site(server.Port());
        const sx::WebTestOutcome outcome = sx::RunWebTest();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.label, u"通信失敗");
        EXPECT_EQ(outcome.message, u"受信できませんでした!");
    }
}

TEST_F(WebTest, NoServerFails)
{
    int port = 0;
    {
        // A port that was free a moment ago and has nobody listening now.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        // The socket was bound but never listened, so after it is closed a connection to this port
        // is refused at once instead of running into a timeout.
        port = ntohs(addr.sin_port);
        ::close(s);
    }
    MakerSiteAt site(port);
    const sx::WebTestOutcome outcome = sx::RunWebTest();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.label, u"通信失敗");
    // The plain fetch reports the failure as an empty text, the same value an empty body gives.
    EXPECT_EQ(sx::HttpGetText(sx::WebTestAddress()), u"");
}

TEST_F(WebTest, TheTestFileIsOnTheMakersSite)
{
    // The real address uses https, while the redirect in the tests above replaces scheme and host
    // together and so leads to plain http.
    EXPECT_TRUE(plat::StartsWith(sx::WebTestAddress(), u"https://"));
    EXPECT_TRUE(plat::EndsWith(sx::WebTestAddress(), u"/Webdata/webtest.txt"));
}

} // namespace
