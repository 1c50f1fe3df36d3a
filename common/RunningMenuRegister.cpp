#include "common/RunningMenuRegister.h"

#include <cerrno>

#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/SharedFileLock.h"
#include "platform/StringList.h"

namespace sx {
namespace {

constexpr UnicodeStringView kRegisterLock = u"kidoumenu";

// A line that does not begin with a number belongs to no menu and stays.
bool IsLineOfMenu(const UnicodeString& line, int menu)
{
    size_t i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    if (i < line.size() && (line[i] == u'-' || line[i] == u'+'))
        ++i;
    if (i >= line.size() || line[i] < u'0' || line[i] > u'9')
        return false;
    return plat::LeadingInt(line) == menu;
}

// Steps between the take and the release; a failure is shown and ends the update.
void UpdateRegister(const UnicodeString& path, int menu, int action)
{
    plat::TStringList lines;
    const int rc = lines.LoadFromFile(path);
    if (rc != 0 && rc != ENOENT) {
        // Rewriting a file we could not read would drop the other menus' lines.
        ShowFileError(path, rc, false);
        return;
    }
    if (rc == ENOENT)
        lines.Clear();
    if (lines.CutAtNul()) {
        // A NUL (a torn write on the share) hides what follows it: a rewrite
        // from the lines before it would drop every other menu's line.
        ShowFileError(path, kErrDamagedFile, false);
        return;
    }
    for (int i = lines.Count() - 1; i >= 0; --i)
        if (IsLineOfMenu(lines[i], menu))
            lines.Delete(i);
    if (action == RegisterAdd)
        lines.Add(plat::IntToStr(menu) + u"," + Identity().title);
    if (const int err = lines.SaveToFile(path); err != 0)
        ShowFileError(path, err, true);
}

} // namespace

UnicodeString RunningMenuRegisterPath(int terminal)
{
    return u"\\SHELVXGYO\\KIDOU41\\kidoumenu" + plat::IntToStr(terminal) + u".txt";
}

int RegisterRunningMenu(int terminal, int menu, int action, const RegisterOptions& options)
{
    if (options.readOnlyDriveAnswers && Locking().readOnlyDrive)
        return -1;
    const int owner = options.lockOwner >= 0 ? options.lockOwner : terminal;
    const bool locking = Locking().mode > 0;
    SharedFileLock lock(kRegisterLock, owner, locking);
    if (!lock.Taken())
        return -999;
    UpdateRegister(RunningMenuRegisterPath(terminal), menu, action);
    // In mode 0 the release clears the owner's lock left behind under an
    // earlier mode; another terminal's lock is never touched.
    if (!locking)
        LockSharedFile(kRegisterLock, owner, 9);
    return 0;
}

} // namespace sx
