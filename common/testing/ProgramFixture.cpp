#include "common/testing/ProgramFixture.h"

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

UnicodeString ProgramFixture::Log() const
{
    return tree.ReadCp932(DailyLogPath(plat::IntToStr(plat::Now().YyyyMmDd())));
}

} // namespace sx::testing
