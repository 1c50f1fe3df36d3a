#include "common/LockFiles.h"
#include "common/GlobalState.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/DailyLog.h"
#include "common/LockOwnership.h"
#include "common/UiHooks.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

namespace sx {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxWait = 30;
constexpr int kBookLockFailures = 6;
constexpr int kPauseMs = 1000;
// A guard holder that took longer than this gives its step up.
constexpr unsigned long long kGuardLeaseMs = 3000;
// A guard this old (by the folder's clock) was left by a crash.
constexpr std::chrono::seconds kGuardLeftBehind{15};
// An empty lock file younger than this may be a lock being created without link()
// (on a share where the exclusive create falls back to O_CREAT|O_EXCL).
constexpr std::chrono::seconds kEmptyLockSettled{2};

// Lock and guard files are made and looked for with the one spelling their
// names are given in (see the header).
constexpr plat::Spelling kOneSpelling = plat::Spelling::AsGiven;

enum class CheckResult { Taken, Held, FileError };
// Own: this process's take. SameNumber: this terminal's number, but not
// taken by this process (another PC given the number, another program of
// this PC, or a crash's leftover): held, as any other terminal's lock.
enum class LockState { Missing, Empty, Own, SameNumber, Held };

// A lock's file may be as old as its source when taken: this build makes a
// source anew once a few seconds old, earlier builds on other PCs renewed
// theirs once a minute (on sshfs a lock's change time is its modification
// time, so that is all there is to go by). A live take's file is thus at
// most a minute old when taken, and is held at most twice the lock wait.
constexpr std::chrono::seconds kSourceRenewal{60};

std::string LockContent(int owner)
{
    return plat::Utf16ToCp932(plat::IntToStr(owner) + u"\r\n");
}

bool IsUpdateLockName(UnicodeStringView name)
{
    return name.size() > 6 && name.substr(0, 6) == u"kousin";
}

// A unique text among all takers: the temporary name carries the process and a random part.
std::string UniqueTakeId()
{
    return plat::ToUtf8(plat::ExtractFileName(plat::TempNameBeside(u"x")));
}

// The update locks carry, after the number, what tells this take from any
// other (the wider suite reads none of them), so that a holder whose lock
// was broken and taken anew, even by a PC of its own number, can tell.
std::map<UnicodeString, std::string>& UpdateTakes()
{
    static std::map<UnicodeString, std::string> takes;
    static std::map<UnicodeString, std::string>& registered = RegisteredGlobal(takes);
    return registered;
}

// The bytes a take of `name` writes: the number alone, or for an update lock
// the number and a line of its own (remembered once the take is had).
std::string TakeContent(UnicodeStringView name, int owner)
{
    if (!IsUpdateLockName(name))
        return LockContent(owner);
    return LockContent(owner) + UniqueTakeId() + "\r\n";
}

void NoteTakeContent(UnicodeStringView name, const std::string& content)
{
    if (IsUpdateLockName(name))
        UpdateTakes()[UnicodeString(name)] = content;
}

// 0 read, ENOENT when the name does not exist, anything else: cannot be had.
int ReadLockBytes(const UnicodeString& path, std::string& bytes)
{
    return plat::ReadWholeFile(path, bytes, plat::kLockFileBound, kOneSpelling);
}

// The first line of a lock file's bytes, up to a NUL, CR or LF; nothing when
// the file holds no line at all. A lock's number is ASCII digits, so no text
// converter is needed (nor used: a process's end may read a lock after the
// converters of its thread are gone).
std::optional<std::string_view> FirstLockLine(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.empty())
        return std::nullopt;
    return bytes.substr(0, bytes.find_first_of("\r\n"));
}

// The leading integer of a lock's line, as the settings read one: blanks, a
// sign, then digits, clamped where they overflow.
int LeadingNumber(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const bool negative = i < line.size() && line[i] == '-';
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        ++i;
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > 1LL + INT_MAX)
            break;
    }
    if (negative)
        return value > 1LL + INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// What the bytes of a lock file that could be read say.
LockState StateOfBytes(const std::string& bytes, UnicodeStringView name, int owner)
{
    const std::optional<std::string_view> line = FirstLockLine(bytes);
    if (!line)
        return LockState::Empty;
    if (LeadingNumber(*line) != owner)
        return LockState::Held;
    if (!TakenByThisProcess(name, owner))
        return LockState::SameNumber;
    // An update lock is this take's only while it holds this take's bytes.
    if (IsUpdateLockName(name)) {
        const auto take = UpdateTakes().find(UnicodeString(name));
        if (take == UpdateTakes().end() || take->second != bytes)
            return LockState::SameNumber;
    }
    return LockState::Own;
}

LockState ReadLockState(const UnicodeString& path, UnicodeStringView name, int owner, int* readErr = nullptr)
{
    std::string bytes;
    const int rc = ReadLockBytes(path, bytes);
    if (readErr)
        *readErr = rc;
    if (rc == ENOENT)
        return LockState::Missing;
    if (rc != 0)
        return LockState::Held; // unreadable or no lock file at all: we cannot tell it is free
    return StateOfBytes(bytes, name, owner);
}

// A time the file layer gave in nanoseconds, as fs::last_write_time gives it.
fs::file_time_type FileTimeOfNs(std::int64_t ns)
{
    return std::chrono::file_clock::from_sys(
        std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::nanoseconds(ns)));
}

std::optional<fs::file_time_type> ModifiedTime(const UnicodeString& path)
{
    std::error_code ec;
    const fs::path resolved = plat::ResolvePath(path);
    if (resolved.empty())
        return std::nullopt;
    const fs::file_time_type time = fs::last_write_time(resolved, ec);
    if (ec)
        return std::nullopt;
    return time;
}

// How long ago `path` was last written, by the folder's own clock: against a
// file made there now. Unknown when either time cannot be had.
// The clock of the folder of `path` now: the time the server gives a file
// made there (a probe, deleted again).
std::optional<fs::file_time_type> FolderNow(const UnicodeString& path)
{
    const UnicodeString probe = plat::TempNameBeside(path);
    if (plat::AppendToFile(probe, {}) != 0)
        return std::nullopt;
    const std::optional<fs::file_time_type> now = ModifiedTime(probe);
    plat::DeleteFile(probe);
    return now;
}

std::optional<fs::file_time_type::duration> AgeInFolder(const UnicodeString& path)
{
    const std::optional<fs::file_time_type> then = ModifiedTime(path);
    if (!then)
        return std::nullopt;
    const std::optional<fs::file_time_type> now = FolderNow(path);
    if (!now)
        return std::nullopt;
    return *now - *then;
}

std::string GuardId(int owner)
{
    return LockContent(owner) + UniqueTakeId() + "\r\n";
}

bool GuardHolds(const UnicodeString& guard, const std::string& id)
{
    std::string bytes;
    return ReadLockBytes(guard, bytes) == 0 && bytes == id;
}

// A guard whose holder crashed would keep the lock from ever being replaced.
// Only the guard seen is removed: moved aside under a unique name first, and
// put back when the move caught another taker's newer guard.
void ClearGuardLeftBehind(const UnicodeString& guard, bool judgeAge)
{
    if (!judgeAge)
        return;
    std::string seen;
    if (ReadLockBytes(guard, seen) != 0)
        return;
    const auto age = AgeInFolder(guard);
    if (!age || *age < kGuardLeftBehind)
        return;
    const UnicodeString aside = plat::TempNameBeside(guard);
    if (plat::RenameFile(guard, aside) != 0)
        return;
    std::string moved;
    if (ReadLockBytes(aside, moved) == 0 && moved == seen) {
        plat::DeleteFile(aside, kOneSpelling);
        return;
    }
    if (plat::RenameNoReplace(aside, guard) != 0)
        plat::DeleteFile(aside, kOneSpelling);
}

bool EmptyLockSettled(const UnicodeString& lock, const UnicodeString& guard)
{
    const std::optional<fs::file_time_type> lockTime = ModifiedTime(lock);
    const std::optional<fs::file_time_type> now = ModifiedTime(guard);
    return lockTime && now && *now - *lockTime >= kEmptyLockSettled;
}

int BoundedWait()
{
    return std::clamp(Locking().wait, 0, kMaxWait);
}

// The age past which no live take can have made a lock: the source's
// renewal and twice the lock wait. A lock whose time is ahead of the
// folder's clock (a server clock set back) no live take can have made either.
bool LeftoverAge(std::chrono::nanoseconds age)
{
    return age < std::chrono::nanoseconds::zero() || age >= kSourceRenewal + std::chrono::seconds(2 * BoundedWait());
}

// An update lock is made afresh by each take, so the server dates it then. A
// stalled holder (a suspended PC, a hung share, a stopped process) comes back
// and writes, so it is broken only as a leftover is: once no live take can
// have made it.
bool UpdateLockBreakable(const UnicodeString& path)
{
    const auto age = AgeInFolder(path);
    return age && LeftoverAge(*age);
}

// A create or a look whose answer the share lost (its server or the
// connection gone): the create may have made the lock all the same.
bool OutcomeUnknown(int err)
{
    return err == EIO || ShareUnreachable(err);
}

CheckResult CreateLock(const UnicodeString& path, UnicodeStringView name, int owner, int& err)
{
    // A lending lock links from the source of its number; an update lock is
    // a file written for its take, dated by the server's create and holding
    // what tells the take apart.
    const bool update = IsUpdateLockName(name);
    const std::string content = TakeContent(name, owner);
    err = plat::CreateExclusive(path, content, false, kOneSpelling,
                                update ? plat::Content::Once : plat::Content::Repeated);
    if (OutcomeUnknown(err))
        NoteTakeContent(name, content); // made, perhaps: its bytes tell this take
    if (err != 0)
        return err == EEXIST ? CheckResult::Held : CheckResult::FileError;
    NoteTakeContent(name, content);
    return CheckResult::Taken;
}

// A delete that may get through in a moment: a server that has the file
// open for another client (busy), or refuses access while another PC reads it.
bool DeleteRefusedForAMoment(int err)
{
    return err == EBUSY || err == EACCES || err == EPERM || err == ETXTBSY;
}

// The delete of a lock of this take left nothing of it: deleted, gone, or
// the name holds what is no take of this process any more.
bool TakeGone(int err)
{
    return err == 0 || err == ENOENT || err == ENOTDIR || err == plat::kErrHoldsOther || err == plat::kErrNotRegular ||
           err == plat::kErrLinkAtName || err == plat::kErrTooLarge;
}

// Deletes `path` when `holds` accepts it; with `askAgain` a refusal for a
// moment is tried again, within the lock wait, before it is taken as the answer.
int DeleteHolding(const UnicodeString& path, const std::function<bool(const std::string&)>& holds,
                  bool askAgain = true)
{
    const unsigned long long start = plat::TickCountMs();
    const unsigned long long waitMs = static_cast<unsigned long long>(BoundedWait() + 1) * kPauseMs;
    int pause = 2;
    for (;;) {
        const int err = plat::DeleteFileHolding(path, holds, kOneSpelling);
        const unsigned long long waited = plat::TickCountMs() - start;
        if (!askAgain || !DeleteRefusedForAMoment(err) || waited >= waitMs)
            return err;
        plat::Pause(static_cast<int>(std::min<unsigned long long>(pause, waitMs - waited)));
        pause = std::min(pause * 4, 200);
    }
}

// The takes of this process whose delete failed (a share lost, a server
// busy past the lock wait), and the guards so left: still this process's,
// tried again at every release and at the end.
struct KeptTakes {
    std::set<std::pair<UnicodeString, int>> locks;
    std::map<UnicodeString, std::string> guards; // path and the id it holds
};

KeptTakes& Kept()
{
    static KeptTakes kept;
    static KeptTakes& registered = RegisteredGlobal(kept);
    return registered;
}

// The process that kept them: a forked child's end leaves the parent's kept
// locks and guards alone.
pid_t g_keptBy = 0;

void KeepUntilDeleted()
{
    g_keptBy = ::getpid();
}

// The line of this PC's record goes after the delete, and only once the lock
// is gone or no longer this take: a crash between the two, or a delete that
// failed, leaves a record naming the lock, never a lock no record names
// (which would stand until the age rule frees it, its guarded work unmended).
void ReleaseOwnLockOnce(UnicodeStringView lockName, int owner, bool askAgain = true)
{
    const std::pair<UnicodeString, int> take{UnicodeString(lockName), owner};
    if (!TakenByThisProcess(lockName, owner)) {
        Kept().locks.erase(take); // a take forgotten (its process ended as crashed)
        return;
    }
    // An update lock broken and taken anew meanwhile is the new taker's.
    const int err = DeleteHolding(
        LockFilePath(lockName),
        [&](const std::string& bytes) { return StateOfBytes(bytes, lockName, owner) == LockState::Own; }, askAgain);
    if (!TakeGone(err)) {
        if (Kept().locks.insert(take).second)
            KeepUntilDeleted();
        return;
    }
    Kept().locks.erase(take);
    UpdateTakes().erase(take.first);
    NoteLockReleased(lockName, owner);
}

void DeleteGuard(const UnicodeString& guard, const std::string& id, bool askAgain = true)
{
    const int err = DeleteHolding(guard, [&](const std::string& bytes) { return bytes == id; }, askAgain);
    if (TakeGone(err)) {
        Kept().guards.erase(guard);
        return;
    }
    Kept().guards[guard] = id;
    KeepUntilDeleted();
}

// The lock was seen empty, this process's own or (`breaking`) an update lock
// old enough to break: replace it, but only as the one holder of its guard,
// which sees it so again.
CheckResult ReplaceUnderGuard(const UnicodeString& path, UnicodeStringView name, int owner, bool breaking,
                              bool judgeAge, int& err)
{
    const UnicodeString guard = LockGuardPath(name);
    const std::string id = GuardId(owner);
    err = plat::CreateExclusive(guard, id, false, kOneSpelling);
    if (err == EEXIST) {
        ClearGuardLeftBehind(guard, judgeAge);
        return CheckResult::Held;
    }
    if (err != 0)
        return CheckResult::FileError;
    const unsigned long long since = plat::TickCountMs();

    CheckResult result = CheckResult::Held;
    bool replace = false;
    switch (ReadLockState(path, name, owner)) {
    case LockState::Missing: result = CreateLock(path, name, owner, err); break;
    case LockState::Empty:
        // Only where the guard's own create found no hard links can an empty
        // lock be another PC's take between its create and its write.
        replace = !plat::ExclusiveCreateFallsBackIn(guard) || EmptyLockSettled(path, guard);
        break;
    case LockState::Own: replace = true; break;
    case LockState::SameNumber:
    case LockState::Held: replace = breaking && UpdateLockBreakable(path); break;
    }
    // A guard cleared as left behind may already stand for another taker.
    if (replace && plat::TickCountMs() - since < kGuardLeaseMs && GuardHolds(guard, id)) {
        const std::string content = TakeContent(name, owner);
        err = plat::WriteWholeFile(path, content);
        result = err == 0 ? CheckResult::Taken : CheckResult::FileError;
        if (result == CheckResult::Taken)
            NoteTakeContent(name, content);
    }
    DeleteGuard(guard, id);
    return result;
}

// `judgeAge`: whether a lock or guard met held may be judged by its age now
// (each judgement costs a probe file in the lock folder). `unknown`: whether
// the create's outcome could not be told (OutcomeUnknown).
CheckResult CheckAndTakeUnnoted(const UnicodeString& lockName, int owner, bool judgeAge, int& err, bool& unknown)
{
    const UnicodeString path = LockFilePath(lockName);
    // Most locks are free: the exclusive create alone takes them (it finds a
    // name that is taken before it writes anything).
    int createErr = 0;
    const CheckResult created = CreateLock(path, lockName, owner, createErr);
    if (created == CheckResult::Taken)
        return created;
    int readErr = 0;
    const LockState state = ReadLockState(path, lockName, owner, &readErr);
    unknown = (created == CheckResult::FileError && OutcomeUnknown(createErr)) || OutcomeUnknown(readErr);
    switch (state) {
    case LockState::Missing:
        if (created == CheckResult::FileError) {
            err = createErr;
            return created;
        }
        return CreateLock(path, lockName, owner, err); // released since the create
    case LockState::Empty:
    case LockState::Own: return ReplaceUnderGuard(path, lockName, owner, false, judgeAge, err);
    case LockState::SameNumber:
    case LockState::Held:
        if (judgeAge && IsUpdateLockName(lockName) && UpdateLockBreakable(path))
            return ReplaceUnderGuard(path, lockName, owner, true, judgeAge, err);
        break;
    }
    return CheckResult::Held;
}

// One check, and the take when the lock is free or this process's. A step
// lost to another taker counts as a failed check, never as a take.
CheckResult CheckAndTake(const UnicodeString& lockName, int owner, bool judgeAge, int& err)
{
    NoteLockTaking(lockName);
    bool unknown = false;
    const CheckResult result = CheckAndTakeUnnoted(lockName, owner, judgeAge, err, unknown);
    // A create the share may have carried out though its answer was lost:
    // the lock may stand as this take. It is kept as this process's, named
    // in the record, until a release finds it gone or deletes it.
    if (result != CheckResult::Taken && unknown) {
        NoteLockTakeResult(lockName, owner, true);
        if (Kept().locks.emplace(lockName, owner).second)
            KeepUntilDeleted();
        return result;
    }
    NoteLockTakeResult(lockName, owner, result == CheckResult::Taken);
    return result;
}

struct TakeRules {
    int allowedFailures; // the check that fails once more times out
    UnicodeStringView place;
};

UnicodeString& LastRefused()
{
    static UnicodeString name;
    static UnicodeString& registered = RegisteredGlobal(name);
    return registered;
}

void RefuseLock(const UnicodeString& name, int wait, UnicodeStringView place)
{
    const LockConfig& cfg = Locking();
    LastRefused() = name;
    if (cfg.logTimeOut) {
        const UnicodeString detail =
            cfg.timeOutDetailWaitOnly ? plat::IntToStr(wait) : name + u"/" + plat::IntToStr(wait);
        WriteLogLine(8, place, u"803", u"排他制御タイムオーバー", detail);
    }
}

// An update lock guards milliseconds of work: one met held is asked for
// again within milliseconds, for as long as the long locks wait in all
// ((failures allowed + 1) seconds).
constexpr int kQuickPauseMs = 2;
constexpr int kQuickPauseMostMs = 25;

int TakeLock(UnicodeStringView lockName, int owner, int wait, const TakeRules& rules)
{
    const UnicodeString name(lockName);
    const LockConfig& cfg = Locking();
    LastRefused().clear();
    const bool quick = IsUpdateLockName(name);
    const unsigned long long start = plat::TickCountMs();
    const unsigned long long waitMs = static_cast<unsigned long long>(rules.allowedFailures + 1) * kPauseMs;
    // A held lock or guard is judged by its age at the first look and then
    // once a second, as each judgement costs a probe file.
    unsigned long long nextAgeLook = start;
    int quickPause = kQuickPauseMs;
    bool markShown = false;
    int failures = 0;
    int err = 0;
    CheckResult result;
    for (;;) {
        const unsigned long long now = plat::TickCountMs();
        const bool judgeAge = now >= nextAgeLook;
        if (judgeAge)
            nextAgeLook = now + kPauseMs;
        result = CheckAndTake(name, owner, judgeAge, err);
        if (result != CheckResult::Held)
            break;
        if (quick) {
            const unsigned long long waited = plat::TickCountMs() - start;
            if (waited >= waitMs)
                break;
            plat::Pause(static_cast<int>(std::min<unsigned long long>(quickPause, waitMs - waited)));
            quickPause = std::min(quickPause * 2, kQuickPauseMostMs);
            if (plat::TickCountMs() - start < static_cast<unsigned long long>(kPauseMs))
                continue;
        } else {
            plat::Pause(kPauseMs);
            if (++failures > rules.allowedFailures)
                break;
        }
        // The window thread is blocked here: the hook repaints the mark itself.
        if (cfg.showWaitMark && Ui().lockWaitMark && !(quick && markShown)) {
            Ui().lockWaitMark(true);
            markShown = true;
        }
    }
    if (markShown)
        Ui().lockWaitMark(false);

    if (result == CheckResult::Taken)
        return 1;
    if (result == CheckResult::FileError) {
        ShowFileError(LockFilePath(name), err, true);
        return kLockFileError;
    }
    RefuseLock(name, wait, rules.place);
    return -1;
}

// The kept locks and guards, each tried once more; with `askAgain` each
// within the lock wait (at the end), else at once (at a release).
void RetryKept(bool askAgain)
{
    if (Kept().locks.empty() && Kept().guards.empty())
        return;
    const KeptTakes kept = Kept();
    for (const auto& [guard, id] : kept.guards)
        DeleteGuard(guard, id, askAgain);
    for (const auto& [name, owner] : kept.locks)
        ReleaseOwnLockOnce(name, owner, askAgain);
}

void ReleaseOwnLock(UnicodeStringView lockName, int owner)
{
    ReleaseOwnLockOnce(lockName, owner);
    RetryKept(false);
}

UnicodeString ErrorReason(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return u"指定されたパスが見つかりません。";
    case EACCES:
    case EPERM:
    case EROFS: return u"アクセスが拒否されました。";
    case ENOSPC: return u"ディスクに十分な空き領域がありません。";
    case kErrDamagedFile: return u"ファイルまたはディレクトリが壊れているため、読み取ることができません。";
    case EISDIR: return u"同じ名前のフォルダーがあります。";
    case plat::kErrNotRegular: return u"通常のファイルではありません。";
    case plat::kErrDanglingLink: return u"リンク先が見つかりません。ネットワークドライブの接続を確認して下さい。";
    case plat::kErrLinkAtName: return u"ファイルの名前にリンクが置かれています。共有フォルダーを確認して下さい。";
    case plat::kErrHardLinked: return u"ファイルに別の名前（ハードリンク）が付いています。共有フォルダーを確認して下さい。";
    case ELOOP: return u"リンクが循環しています。フォルダーのリンクを確認して下さい。";
    case plat::kErrTooLarge: return u"ファイルが大きすぎます。";
    case plat::kErrFileInUse: return u"別のプログラムがファイルを使用中です。しばらくしてから、もう一度やり直して下さい。";
    case EIO: return u"デバイスの I/O エラーです。";
    case ENOTCONN: return u"ネットワークの接続が切れています。";
    case ESTALE: return u"共有フォルダーのファイルが無効になりました。接続し直して下さい。";
    case EHOSTDOWN:
    case EHOSTUNREACH: return u"サーバーに到達できません。";
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET: return u"ネットワークに接続できません。";
    case ECONNABORTED:
    case ECONNRESET: return u"ネットワークの接続が切断されました。";
    case ETIMEDOUT: return u"サーバーが応答しません。";
    case plat::kErrWriteUnanswered: return u"書き込みに共有フォルダーの応答がありませんでした。";
    case EBUSY: return u"ファイルまたはフォルダーが使用中です。しばらくしてから、もう一度やり直して下さい。";
    default: return u"エラー " + plat::IntToStr(err);
    }
}

} // namespace

LockConfig& Locking()
{
    static LockConfig config;
    static LockConfig& registered = RegisteredGlobal(config);
    // A file's own lock is waited for as long as a lock file is.
    static const bool fileLockWaitSet = [] {
        plat::SetFileLockWait([] { return (BoundedWait() + 1) * kPauseMs; });
        return true;
    }();
    (void)fileLockWaitSet;
    return registered;
}

bool LockStandsAsTaken(UnicodeStringView lockName, int owner)
{
    if (Locking().readOnlyDrive)
        return true;
    const UnicodeString name(lockName);
    return IsSafeLockName(name) && ReadLockState(LockFilePath(name), name, owner) == LockState::Own;
}

UnicodeString LockFilePath(UnicodeStringView lockName)
{
    return u"\\SHELVXGYO\\HAITA41\\" + UnicodeString(lockName) + u"_H.txt";
}

UnicodeString LockGuardPath(UnicodeStringView lockName)
{
    return u"\\SHELVXGYO\\HAITA41\\." + UnicodeString(lockName) + u"_H.guard";
}

namespace {

bool RefusedInLockName(char16_t ch)
{
    constexpr UnicodeStringView kRefused = u"\\/:*?\"<>|\u3000";
    return ch <= u' ' || ch == 0x7F || kRefused.find(ch) != UnicodeStringView::npos;
}

} // namespace

bool IsSafeLockName(UnicodeStringView lockName)
{
    if (lockName.empty() || lockName.find(u"..") != UnicodeStringView::npos)
        return false;
    return std::none_of(lockName.begin(), lockName.end(), RefusedInLockName);
}

bool IsLendingLockName(UnicodeStringView name)
{
    for (const char16_t* prefix : {u"BKkasi", u"kasiinfo", u"userkasizan", u"userkasinen", u"kousin"}) {
        const UnicodeStringView p(prefix);
        if (name.size() > p.size() && name.substr(0, p.size()) == p)
            return true;
    }
    return false;
}

UnicodeString FileUpdateLockName(UnicodeStringView systemPath)
{
    UnicodeString name = u"kousin";
    for (char16_t ch : systemPath) {
        if (ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - u'a' + u'A');
        else if (RefusedInLockName(ch) || (ch == u'.' && name.back() == u'.'))
            ch = u'_';
        name += ch;
    }
    return name;
}

bool UserNumberLockName(UnicodeStringView scanned, UnicodeString& out)
{
    out.clear();
    if (scanned.size() != 10 || !plat::IsAsciiDigits(scanned))
        return false;
    out = UnicodeString(scanned);
    return true;
}

UnicodeString FileErrorReason(int err)
{
    return ErrorReason(err);
}

bool ShareUnreachable(int err)
{
    switch (err) {
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT: return true;
    default: return false;
    }
}

void ShowFileError(UnicodeStringView systemPath, int err, bool writing)
{
    const UnicodeString text = u"ファイル \"" + UnicodeString(systemPath) +
                               (writing ? u"\" を作成できません。\n" : u"\" を開けません。\n") + ErrorReason(err);
    ShowMessageBox(text, u"エラー", plat::MB_OK | plat::MB_ICONSTOP);
}

int LockSharedFile(UnicodeStringView lockName, int owner, int mode)
{
    if (!IsSafeLockName(lockName))
        return -1;
    if (Locking().readOnlyDrive)
        return 1;
    const int wait = BoundedWait();
    if (mode == 9) {
        ReleaseOwnLock(lockName, owner);
        return 0;
    }
    return TakeLock(lockName, owner, wait, {wait, Locking().timeOutPlace});
}

int TryLockSharedFile(UnicodeStringView lockName, int owner, int& err)
{
    err = 0;
    if (!IsSafeLockName(lockName))
        return -1;
    if (Locking().readOnlyDrive)
        return 1;
    switch (CheckAndTake(UnicodeString(lockName), owner, true, err)) {
    case CheckResult::Taken: return 1;
    case CheckResult::FileError: return kLockFileError;
    case CheckResult::Held: break;
    }
    return -1;
}

int LockFileOwner(UnicodeStringView lockName)
{
    std::string bytes;
    if (!IsSafeLockName(lockName) || ReadLockBytes(LockFilePath(lockName), bytes) != 0)
        return -1;
    const std::optional<std::string_view> line = FirstLockLine(bytes);
    const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!line || line->empty() || !std::all_of(line->begin(), line->end(), digit))
        return -1;
    return LeadingNumber(*line);
}

std::vector<UnicodeString> StandingLocks()
{
    std::vector<UnicodeString> names, locks;
    if (plat::ListDirectory(u"\\SHELVXGYO\\HAITA41", u"*_H.txt", names, plat::EntryKind::Files) != 0)
        return locks;
    for (const UnicodeString& name : names)
        locks.push_back(name.substr(0, name.size() - 6));
    return locks;
}

namespace {

// A lock file of `owner`'s number that stands now and that this process did not take.
bool StandsAsSameNumber(const UnicodeString& name, int owner)
{
    return ReadLockState(LockFilePath(name), name, owner) == LockState::SameNumber;
}

struct UnrecordedLock {
    UnicodeString name;
    fs::file_time_type time; // as the walk read it
    bool old;                // no live take can have made it (LeftoverAge)
};

// A lending start looks for another PC of its number (SameNumberLocksInUse)
// and frees its leftovers (ReleaseOwnLocks) over one walk of the lock folder,
// which reads every lock file: while a LockLookScope stands, the first walk
// serves the looks that follow. What a release frees is judged again right
// before each delete.
struct StartWalk {
    int depth = 0;   // the scopes standing
    int owner = -1;
    std::vector<UnrecordedLock> locks; // every lock of the number this process did not take
    bool valid = false;
};

StartWalk& LastStartWalk()
{
    static StartWalk walk;
    static StartWalk& registered = RegisteredGlobal(walk);
    return registered;
}

// Every standing lock of `owner`'s number that this process did not take,
// each with its age by the folder's clock (one probe for the walk); none when
// that clock cannot be read, and one whose time cannot be had is left out.
// The walk of a start serves its looks that follow within moments.
std::vector<UnrecordedLock> WalkOwnNumber(int owner, const std::function<bool(UnicodeStringView)>& accepted)
{
    StartWalk& last = LastStartWalk();
    const bool kept = last.depth > 0;
    if (kept && last.valid && last.owner == owner)
        return last.locks;
    std::vector<UnrecordedLock> locks;
    for (const UnicodeString& name : StandingLocks()) {
        // A walk kept for the looks to come reads every lock; one alone only those asked for.
        if (!IsSafeLockName(name) || (!kept && !accepted(name)))
            continue;
        // Its state and its time from one open.
        std::string bytes;
        std::int64_t modifiedNs = 0;
        if (plat::ReadWholeFile(LockFilePath(name), bytes, plat::kLockFileBound, kOneSpelling, modifiedNs) == 0 &&
            StateOfBytes(bytes, name, owner) == LockState::SameNumber)
            locks.push_back({name, FileTimeOfNs(modifiedNs), false});
    }
    if (!locks.empty()) {
        // The lock folder's clock, once for the walk after it read every lock's
        // time (a probe a lock would cost a create, a look and a delete each).
        const std::optional<fs::file_time_type> folderNow = FolderNow(LockFilePath(u"now"));
        if (!folderNow)
            locks.clear();
        else
            for (UnrecordedLock& lock : locks)
                lock.old = LeftoverAge(*folderNow - lock.time);
    }
    if (kept) {
        last.owner = owner;
        last.locks = locks;
        last.valid = true;
    }
    return locks;
}

// The locks of the walk that `accepted` takes and that no record of this PC names (`here`).
std::vector<UnrecordedLock> UnrecordedLocks(int owner, const ThisPcTakes& here,
                                            const std::function<bool(UnicodeStringView)>& accepted)
{
    std::vector<UnrecordedLock> found;
    for (const UnrecordedLock& lock : WalkOwnNumber(owner, accepted))
        if (accepted(lock.name) && !here.liveLocks.count(lock.name) && !here.endedLocks.count(lock.name))
            found.push_back(lock);
    return found;
}

} // namespace

std::vector<UnicodeString> ReleaseOwnLocks(const std::function<bool(UnicodeStringView name)>& which, int owner,
                                           bool mends)
{
    std::vector<UnicodeString> released;
    if (Locking().readOnlyDrive)
        return released;
    const auto accepted = [&](UnicodeStringView name) { return IsSafeLockName(name) && which(name); };
    // What this PC's record says an ended process of it held: freed now,
    // whatever its age. One that no longer holds this number is not its own.
    // A record may name a lock its process was about to take or had just
    // released when it ended: one a live program of this PC holds now is
    // that program's. One whose delete fails now stays named for the next start.
    const ThisPcTakes live = OtherProcessesOfThisPc();
    SettleEndedProcesses(
        accepted,
        [&](const std::set<UnicodeString>& held, const std::set<UnicodeString>& toMend) {
            std::set<UnicodeString> done;
            for (const UnicodeString& name : held) {
                if (live.liveLocks.count(name)) {
                    done.insert(name);
                    continue;
                }
                const int err = DeleteHolding(LockFilePath(name), [&](const std::string& bytes) {
                    return StateOfBytes(bytes, name, owner) == LockState::SameNumber;
                });
                if (err == 0)
                    released.push_back(name);
                if (TakeGone(err))
                    done.insert(name);
            }
            // Work a failed write left unfinished is mended by the caller, as
            // that of a lock freed; a live program's take of the lock waits for its end.
            for (const UnicodeString& name : toMend)
                if (!live.liveLocks.count(name)) {
                    if (std::find(released.begin(), released.end(), name) == released.end())
                        released.push_back(name);
                    done.insert(name);
                }
            return done;
        },
        [](const std::set<int>&) { return false; }, mends);
    // A lock of this number that no record of this PC names (a drive C
    // emptied, a lock left before records were kept, another PC given the
    // number): freed only once no live take can have made it. The records
    // as read before the settling serve: what it freed stands no more. The
    // walk judged each lock as it read it: one taken anew since is not freed.
    for (const UnrecordedLock& lock : UnrecordedLocks(owner, live, accepted))
        if (lock.old && ModifiedTime(LockFilePath(lock.name)) == lock.time && StandsAsSameNumber(lock.name, owner) &&
            plat::DeleteFile(LockFilePath(lock.name), kOneSpelling) == 0)
            released.push_back(lock.name);
    return released;
}

LockHolder DescribeLockHolder(UnicodeStringView lockName, int owner)
{
    LockHolder holder;
    holder.terminal = LockFileOwner(lockName);
    if (holder.terminal < 0)
        return holder;
    const UnicodeString name(lockName);
    const auto age = AgeInFolder(LockFilePath(name));
    holder.leftoverAge = age && LeftoverAge(*age);
    if (holder.terminal != owner) {
        holder.kind = LockHolder::Kind::OtherTerminal;
        return holder;
    }
    const ThisPcTakes others = OtherProcessesOfThisPc();
    if (others.liveLocks.count(name))
        holder.kind = LockHolder::Kind::OtherProgramHere;
    else if (others.endedLocks.count(name))
        holder.kind = LockHolder::Kind::EndedProgramHere;
    else if (!ThisProcessRecord().kept)
        holder.kind = LockHolder::Kind::SameNumberNoRecord;
    else
        holder.kind = LockHolder::Kind::OtherPcSameNumber;
    return holder;
}

LockLookScope::LockLookScope()
{
    ++LastStartWalk().depth;
}

LockLookScope::~LockLookScope()
{
    StartWalk& walk = LastStartWalk();
    if (--walk.depth <= 0)
        walk = {};
}

std::vector<UnicodeString> SameNumberLocksInUse(int owner)
{
    return SameNumberLocksInUse(owner, OtherProcessesOfThisPc());
}

std::vector<UnicodeString> SameNumberLocksInUse(int owner, const ThisPcTakes& here)
{
    std::vector<UnicodeString> found;
    // Without a record of this PC's takes a young lock may be its own.
    if (Locking().readOnlyDrive || !ThisProcessRecord().kept)
        return found;
    for (const UnrecordedLock& lock : UnrecordedLocks(owner, here, [](UnicodeStringView) { return true; }))
        if (!lock.old)
            found.push_back(lock.name);
    return found;
}

void NoteLockRefused(UnicodeStringView lockName)
{
    RefuseLock(UnicodeString(lockName), BoundedWait(), Locking().timeOutPlace);
}

void ReleaseKeptLocks()
{
    RetryKept(true);
}

void EndProcessLockWork()
{
    // A forked child that ends this way leaves what its parent kept alone.
    if (::getpid() == g_keptBy)
        RetryKept(true);
    plat::RemoveLinkSources();
    CloseThisProcessRecord();
}

std::vector<UnicodeString> KeptLocks()
{
    std::vector<UnicodeString> names;
    for (const auto& [name, owner] : Kept().locks)
        if (TakenByThisProcess(name, owner))
            names.push_back(name);
    return names;
}

UnicodeString LastLockRefused()
{
    return LastRefused();
}

int LockBookNumber(int accessionNumber, int owner, int mode)
{
    if (accessionNumber < 0)
        return -1;
    const UnicodeString name = u"ZN" + plat::IntToStr(accessionNumber);
    const int wait = BoundedWait();
    if (mode == 9) {
        ReleaseOwnLock(name, owner);
        return 0;
    }
    // The operator chose to go on over another terminal's lock.
    if (mode == 2)
        plat::DeleteFile(LockFilePath(name), kOneSpelling);
    // A fixed wait of six checks, whatever the setting says.
    return TakeLock(name, owner, wait, {kBookLockFailures - 1, u"001"});
}

} // namespace sx
