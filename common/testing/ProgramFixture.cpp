/*
 * Puts a test's program into a known state and catches what it shows or starts. Message boxes land
 * in `boxes` and take their answers from `m_answers`; started programs and opened addresses land
 * in `launches`. The constructor installs both catchers, and the destructor detaches the launch
 * recorder and drops simulated faults before the globals go back. HoldLock fakes another
 * terminal's lock by writing its file, while LeaveLockOfKilledProcess has a forked child take a
 * real one and die.
 */
#include "common/testing/ProgramFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"

namespace sx::testing {

ProgramFixture::ProgramFixture()
{
    Ui().messageBox = [this](UnicodeStringView text, UnicodeStringView caption, int flags) {
        boxes.push_back({UnicodeString(text), UnicodeString(caption), flags});
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        }
        // The low four bits of the flags hold the button set, so an added icon bit does not hide a
        // yes/no box.
        return (flags & 0xF) == plat::MB_YESNO ? int(plat::IDNO) : int(plat::IDOK);
    };
    Ui().lockWaitMark = nullptr;
    plat::SetLaunchRecorder(&launches);
}

ProgramFixture::~ProgramFixture()
{
    plat::SetLaunchRecorder(nullptr);
    plat::ClearFaults();
    m_globals.Restore();
}

void ProgramFixture::UseIdentity(const MenuIdentity& identity)
{
    InitMenuIdentity(identity);
    LogState& log = CurrentLogState();
    log = {};
    log.recordLevel = 3;
    // Flag 1 (time) and flags 7 and 8 (computer, user) are off, so an expected line such as
    // ",49,107,215,...,," is the same on any PC and at any time.
    log.fieldFlags = u"011111000";
    log.menuNumberText = identity.menuNumberText;
    log.logDate = plat::IntToStr(plat::Now().YyyyMmDd());
}

void ProgramFixture::SetLocking(int mode, int wait)
{
    Locking().mode = mode;
    Locking().wait = wait;
}

void ProgramFixture::HoldLock(UnicodeStringView lockName, int owner) const
{
    tree.WriteCp932(LockFilePath(lockName), plat::IntToStr(owner) + u"\r\n");
}

bool LeaveLockOfKilledProcess(UnicodeStringView lockName, int owner)
{
    int taken[2];
    if (::pipe(taken) != 0)
        return false;
    const UnicodeString name(lockName);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(taken[0]);
        const char result = LockSharedFile(name, owner, 1) == 1 ? 'y' : 'n';
        (void)!::write(taken[1], &result, 1);
        // The child must not return, or it would run the rest of the test a second time; it waits
        // here, still holding the lock, until the kill.
        for (;;)
            ::pause();
    }
    ::close(taken[1]);
    // Stays 'n' if the child dies before it reports, because read then returns 0.
    char result = 'n';
    const bool read = ::read(taken[0], &result, 1) == 1;
    ::close(taken[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return read && result == 'y' && LockFileOwner(name) == owner;
}

UnicodeString ProgramFixture::Log() const
{
    return tree.ReadCp932(DailyLogPath(plat::IntToStr(plat::Now().YyyyMmDd())));
}

} // namespace sx::testing
