#pragma once
// Programs of the simulated PCs of one tree, each in a process of its own
// (a PC is its drive C, $SHELVIX_DRIVE_C): one killed (SIGKILL) while it
// holds what it took, one that runs until the test lets it go, and any work
// run in a process of its own that answers with a text.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/UnicodeString.h"

namespace pc_test {

struct ProgramPlan {
    ProgramPlan(const char16_t* program, const char16_t* title, int terminal, std::vector<UnicodeString> locks = {},
                std::string driveC = {})
        : program(program), title(title), terminal(terminal), locks(std::move(locks)), driveC(std::move(driveC))
    {
    }
    const char16_t* program; // its identity's program file ("sx41kcounter")
    const char16_t* title;   // its register line's title
    int terminal;
    std::vector<UnicodeString> locks; // taken after its register line
    std::string driveC;               // another PC's drive C; empty: this PC's
};

// In the forked child: the program's register line, then its locks. True when all were had.
inline bool RunPlan(const ProgramPlan& plan)
{
    if (!plan.driveC.empty())
        ::setenv("SHELVIX_DRIVE_C", plan.driveC.c_str(), 1);
    sx::Ui() = {};
    sx::Locking().showWaitMark = false;
    sx::InitMenuIdentity(sx::MakeIdentity(plan.program, 1, u"2026/04/01", plan.title));
    sx::TerminalEnv().terminalNumber = plan.terminal;
    bool ok = sx::RegisterRunningMenu(plan.terminal, sx::Identity().menuNumber, sx::RegisterAdd) == 0;
    for (const UnicodeString& lock : plan.locks)
        ok = sx::LockSharedFile(lock, plan.terminal, 1) == 1 && ok;
    return ok;
}

// The program started as planned and killed while it holds all it took, as
// a crash leaves it. True when it had everything.
inline bool KillProgramHolding(const ProgramPlan& plan)
{
    int up[2];
    if (::pipe(up) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(up[0]);
        const char ok = RunPlan(plan) ? 'y' : 'n';
        (void)!::write(up[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(up[1]);
    char ok = 'n';
    const bool answered = ::read(up[0], &ok, 1) == 1;
    ::close(up[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return answered && ok == 'y';
}

// The program started as planned, running until this object goes: then it
// releases its locks, takes its line out of the register and ends.
class LiveProgram {
public:
    explicit LiveProgram(const ProgramPlan& plan)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const char ok = RunPlan(plan) ? 'y' : 'n';
            (void)!::write(up[1], &ok, 1);
            // A byte, not the pipe's end: a program forked later holds that end too.
            char c;
            (void)!::read(down[0], &c, 1);
            for (const UnicodeString& lock : plan.locks)
                sx::LockSharedFile(lock, plan.terminal, 9);
            sx::RegisterRunningMenu(plan.terminal, sx::Identity().menuNumber, sx::RegisterRemove);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_toChild = down[1];
        char ok = 'n';
        m_started = m_pid > 0 && ::read(up[0], &ok, 1) == 1 && ok == 'y';
        ::close(up[0]);
    }
    ~LiveProgram() { End(); }
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    bool Started() const { return m_started; }
    void End()
    {
        if (m_toChild >= 0) {
            (void)!::write(m_toChild, "e", 1);
            ::close(m_toChild);
        }
        m_toChild = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    bool m_started = false;
};

// `body` run in a forked process; its answer, or "no answer" when the
// process ended without one.
inline std::string InOwnProcess(const std::function<std::string()>& body)
{
    int up[2];
    if (::pipe(up) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0) {
        ::close(up[0]);
        const std::string answer = body();
        std::string_view rest = answer;
        while (!rest.empty()) {
            const ssize_t n = ::write(up[1], rest.data(), rest.size());
            if (n <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::_exit(0);
    }
    ::close(up[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(up[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(up[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "no answer";
}

// An environment variable set for a scope, as it was afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

} // namespace pc_test
