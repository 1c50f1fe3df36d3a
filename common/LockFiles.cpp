#include "common/LockFiles.h"
#include "common/GlobalState.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/DailyLog.h"
#include "common/UiHooks.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/StringList.h"

namespace sx {
namespace {

constexpr int kMaxWait = 30;
constexpr int kBookLockFailures = 6;
constexpr int kPauseMs = 1000;

enum class CheckResult { Taken, Held, FileError };

std::string LockContent(int owner)
{
    return plat::Utf16ToCp932(plat::IntToStr(owner) + u"\r\n");
}

bool HoldsOwner(const plat::TStringList& lines, int owner)
{
    return lines.Count() > 0 && plat::LeadingInt(lines[0]) == owner;
}

// One check, and the take when the lock is free or ours. A lost race in
// either step counts as a failed check, never as a take.
CheckResult CheckAndTake(const UnicodeString& path, int owner, int& err)
{
    const std::string content = LockContent(owner);
    plat::TStringList lines;
    const int rc = lines.LoadFromFile(path);
    if (rc == ENOENT) {
        err = plat::CreateExclusive(path, content);
        if (err == 0)
            return CheckResult::Taken;
        return err == EEXIST ? CheckResult::Held : CheckResult::FileError;
    }
    if (rc != 0)
        return CheckResult::Held;      // present but unreadable: we cannot tell it is free
    if (lines.Count() > 0 && !HoldsOwner(lines, owner))
        return CheckResult::Held;

    // Empty or our own leftover: replace it whole, then make sure no other PC
    // replaced it at the same moment.
    err = plat::WriteWholeFile(path, content);
    if (err != 0)
        return CheckResult::FileError;
    plat::TStringList back;
    if (back.LoadFromFile(path) == 0 && HoldsOwner(back, owner))
        return CheckResult::Taken;
    return CheckResult::Held;
}

struct TakeRules {
    int allowedFailures;              // the check that fails once more times out
    const char16_t* place;
};

int TakeLock(UnicodeStringView lockName, int owner, int wait, const TakeRules& rules)
{
    const UnicodeString path = LockFilePath(lockName);
    const LockConfig& cfg = Locking();
    bool markShown = false;
    int failures = 0;
    int err = 0;
    CheckResult result;
    for (;;) {
        result = CheckAndTake(path, owner, err);
        if (result != CheckResult::Held)
            break;
        plat::Pause(kPauseMs);
        if (++failures > rules.allowedFailures)
            break;
        // The window thread is blocked here: the hook repaints the mark itself.
        if (cfg.showWaitMark && Ui().lockWaitMark) {
            Ui().lockWaitMark(true);
            markShown = true;
        }
    }
    if (markShown)
        Ui().lockWaitMark(false);

    if (result == CheckResult::Taken)
        return 1;
    if (result == CheckResult::FileError) {
        ShowFileError(path, err, true);
        return -1;
    }
    if (cfg.logTimeOut)
        WriteLogLine(8, rules.place, u"803", u"排他制御タイムオーバー",
                     UnicodeString(lockName) + u"/" + plat::IntToStr(wait));
    return -1;
}

int BoundedWait()
{
    return std::clamp(Locking().wait, 0, kMaxWait);
}

UnicodeString ErrorReason(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return u"指定されたパスが見つかりません。";
    case EACCES:
    case EPERM:
    case EROFS:
        return u"アクセスが拒否されました。";
    case ENOSPC:
        return u"ディスクに十分な空き領域がありません。";
    default:
        return u"エラー " + plat::IntToStr(err);
    }
}

} // namespace

LockConfig& Locking()
{
    static LockConfig config;
    static LockConfig& registered = RegisteredGlobal(config);
    return registered;
}

UnicodeString LockFilePath(UnicodeStringView lockName)
{
    return u"\\SHELVXGYO\\HAITA41\\" + UnicodeString(lockName) + u"_H.txt";
}

bool IsSafeLockName(UnicodeStringView lockName)
{
    if (lockName.empty() || lockName.find(u"..") != UnicodeStringView::npos)
        return false;
    constexpr UnicodeStringView kRefused = u"\\/:*?\"<>|\u3000";
    return std::none_of(lockName.begin(), lockName.end(), [&](char16_t ch) {
        return ch <= u' ' || ch == 0x7F || kRefused.find(ch) != UnicodeStringView::npos;
    });
}

bool UserNumberLockName(UnicodeStringView scanned, UnicodeString& out)
{
    out.clear();
    if (scanned.size() != 10 || !plat::IsAsciiDigits(scanned))
        return false;
    out = UnicodeString(scanned);
    return true;
}

void ShowFileError(UnicodeStringView systemPath, int err, bool writing)
{
    const UnicodeString text = u"ファイル \"" + UnicodeString(systemPath) +
                               (writing ? u"\" を作成できません。\n" : u"\" を開けません。\n") +
                               ErrorReason(err);
    ShowMessageBox(text, u"エラー", plat::MB_OK | plat::MB_ICONSTOP);
}

int LockSharedFile(UnicodeStringView lockName, int owner, int mode)
{
    if (!IsSafeLockName(lockName))
        return -1;
    const int wait = BoundedWait();
    if (mode == 9) {
        plat::DeleteFile(LockFilePath(lockName));   // already gone: nothing to do
        return 0;
    }
    return TakeLock(lockName, owner, wait, {wait, u"002"});
}

int LockBookNumber(int accessionNumber, int owner, int mode)
{
    if (accessionNumber < 0)
        return -1;
    const UnicodeString name = u"ZN" + plat::IntToStr(accessionNumber);
    const int wait = BoundedWait();
    if (mode == 9 || mode == 2)
        plat::DeleteFile(LockFilePath(name));
    if (mode == 9)
        return 0;
    // A fixed wait of six checks, whatever the setting says.
    return TakeLock(name, owner, wait, {kBookLockFailures - 1, u"001"});
}

} // namespace sx
