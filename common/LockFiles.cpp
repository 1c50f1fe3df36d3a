#include "common/LockFiles.h"
#include "common/LostShare.h"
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
#include "platform/Process.h"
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
// Own: this process's take, still its file (see TakeNow). SameNumber: this
// terminal's number, but not this process's take (another PC given the
// number, another program of this PC, or a crash's leftover): held, as any
// other terminal's lock. Unreachable: the share did not answer the look.
enum class LockState { Missing, Empty, Own, SameNumber, Held, Unreachable };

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

// What a lock file read says of a take whose proof is `proof`.
enum class ProofSays { Holds, Other, CannotTell };

// The update lock's own line: its bytes after the number's line.
std::string_view OwnLineOf(std::string_view bytes)
{
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos)
        return {};
    std::string_view rest = bytes.substr(end + 2);
    if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "\r\n")
        rest.remove_suffix(2);
    return rest;
}

ProofSays JudgeProof(const TakeProof& proof, const std::string& bytes, const plat::FileIdentity& file)
{
    if (!proof.line.empty())
        return OwnLineOf(bytes) == proof.line ? ProofSays::Holds : ProofSays::Other;
    ProofSays says = proof.files.empty() ? ProofSays::CannotTell : ProofSays::Other;
    for (const plat::FileIdentity& seen : proof.files)
        switch (plat::CompareFiles(seen, file)) {
        case plat::SameFile::Yes: return ProofSays::Holds;
        case plat::SameFile::Unknown: says = ProofSays::CannotTell; break;
        case plat::SameFile::No: break;
        }
    return says;
}

// Whether another record of this PC may stand for the lock read: a live
// program's that names it, or an ended one's that names it without a proof
// or with one the file does not belie.
bool AnotherRecordMayHold(const ThisPcTakes& here, const UnicodeString& name, const std::string& bytes,
                          const plat::FileIdentity& file)
{
    if (here.liveLocks.count(name) || here.endedUnproven.count(name))
        return true;
    const auto [from, to] = here.endedProofs.equal_range(name);
    return std::any_of(from, to, [&](const auto& proof) { return JudgeProof(proof.second, bytes, file) != ProofSays::Other; });
}

bool IsKept(const UnicodeString& name, int owner);

// Whether a lock file read (its bytes and identity) is still this process's
// take of `name` as `owner`. The number alone tells nothing: another PC given
// the number, or another program of this PC, may have made it since. An
// update lock's own line tells its take; a lending lock's file is the take's
// while its identity is the one the take saw. A kept take (whose delete
// failed, or whose create's answer was lost) is this process's besides only
// while no other record of this PC may stand for the lock: on a mount that
// numbers each name, another program's take of the same second and size is
// told from it by nothing else.
enum class TakeNow { Ours, Gone, CannotTell };
TakeNow JudgeOwnTake(const UnicodeString& name, int owner, const std::string& bytes, const plat::FileIdentity& file)
{
    if (StateOfBytes(bytes, name, owner) != LockState::Own)
        return TakeNow::Gone;
    if (IsUpdateLockName(name))
        return TakeNow::Ours;
    const std::optional<TakeProof> proof = LockProof(name);
    if (!proof)
        return TakeNow::CannotTell;
    switch (JudgeProof(*proof, bytes, file)) {
    case ProofSays::Other: return TakeNow::Gone;
    case ProofSays::CannotTell: return TakeNow::CannotTell;
    case ProofSays::Holds: break;
    }
    if (IsKept(name, owner) && AnotherRecordMayHold(OtherProcessesOfThisPc(), name, bytes, file))
        return TakeNow::CannotTell;
    return TakeNow::Ours;
}

// What the bytes and identity of a lock file that could be read say.
LockState StateOf(const std::string& bytes, const plat::FileIdentity& file, const UnicodeString& name, int owner)
{
    const LockState state = StateOfBytes(bytes, name, owner);
    if (state == LockState::Own && JudgeOwnTake(name, owner, bytes, file) != TakeNow::Ours)
        return LockState::SameNumber;
    return state;
}

// The state of a lock file whose read answered `rc`.
LockState StateRead(int rc, const std::string& bytes, const plat::FileIdentity& file, const UnicodeString& name,
                    int owner)
{
    if (rc == ENOENT)
        return LockState::Missing;
    // A share that does not answer tells nothing: neither free nor held.
    if (plat::NoAnswer(rc))
        return LockState::Unreachable;
    if (rc != 0)
        return LockState::Held; // unreadable or no lock file at all: we cannot tell it is free
    return StateOf(bytes, file, name, owner);
}

LockState ReadLockState(const UnicodeString& path, UnicodeStringView name, int owner, int* readErr = nullptr)
{
    std::string bytes;
    plat::FileIdentity file;
    const int rc = plat::ReadWholeFile(path, bytes, plat::kLockFileBound, kOneSpelling, file);
    if (readErr)
        *readErr = rc;
    return StateRead(rc, bytes, file, UnicodeString(name), owner);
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
    const std::optional<std::int64_t> ns = plat::FolderTimeNs(path);
    if (!ns)
        return std::nullopt;
    return FileTimeOfNs(*ns);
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
    return plat::NoAnswer(err);
}

// `proof` receives what tells the take: an update lock's own line, a
// lending lock's file as the create saw it (or, with its answer lost, what
// it may have made). `mayHaveMade`: a create whose answer was lost once it
// had sent the name's link, which may have made the lock. Right before that
// link the record names the take with what the link would make (`join`:
// added to what this process's earlier take of the name may be, held or
// kept), so that a crash at any
// moment after leaves the next start a lock it can tell.
CheckResult CreateLock(const UnicodeString& path, UnicodeStringView name, int owner, int& err, TakeProof& proof,
                       bool* mayHaveMade = nullptr, bool join = false)
{
    // A lending lock links from the source of its number; an update lock is
    // a file written for its take, dated by the server's create and holding
    // what tells the take apart.
    const bool update = IsUpdateLockName(name);
    const std::string content = TakeContent(name, owner);
    plat::CreateMade made;
    made.beforeMaking = [&](const plat::FileIdentity& wouldMake) {
        TakeProof would;
        if (update)
            would.line = std::string(OwnLineOf(content));
        else if (wouldMake.Known())
            would.files.push_back(wouldMake);
        NoteLockTaking(name, &would, join);
    };
    err = plat::CreateExclusive(path, content, false, kOneSpelling,
                                update ? plat::Content::Once : plat::Content::Repeated, &made);
    proof = {};
    if (update)
        proof.line = std::string(OwnLineOf(content));
    else if (made.file.Known())
        proof.files.push_back(made.file);
    const bool unknown = OutcomeUnknown(err) && made.tried;
    if (mayHaveMade)
        *mayHaveMade = unknown;
    if (unknown)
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

using Holds = std::function<bool(const std::string& bytes, const plat::FileIdentity& file)>;

// Deletes `path` when `holds` accepts it; with `askAgain` a refusal for a
// moment is tried again, within the lock wait, before it is taken as the
// answer; once the program is asked to end, the try made is the last.
int DeleteHolding(const UnicodeString& path, const Holds& holds, bool askAgain = true)
{
    const unsigned long long start = plat::TickCountMs();
    const unsigned long long waitMs = static_cast<unsigned long long>(BoundedWait() + 1) * kPauseMs;
    int pause = 2;
    for (;;) {
        const bool ending = plat::StartsRefused();
        const int err = plat::DeleteFileHolding(path, holds, kOneSpelling);
        const unsigned long long waited = plat::TickCountMs() - start;
        if (!askAgain || !DeleteRefusedForAMoment(err) || waited >= waitMs || ending)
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

bool IsKept(const UnicodeString& name, int owner)
{
    return Kept().locks.count({name, owner}) > 0;
}

// A kept take found to be no longer this process's: `Gone` (the name holds
// another take, or nothing) is noted as released; one that cannot be told
// is forgotten without a delete, its name left in the record for the next
// start.
void LetGoOfTake(const UnicodeString& name, int owner, TakeNow now)
{
    if (now == TakeNow::Ours)
        return;
    Kept().locks.erase({name, owner});
    UpdateTakes().erase(name);
    if (now == TakeNow::Gone)
        NoteLockReleased(name, owner);
    else
        ForgetLockTake(name, owner);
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
    const UnicodeString name(lockName);
    const std::pair<UnicodeString, int> take{name, owner};
    if (!TakenByThisProcess(lockName, owner)) {
        Kept().locks.erase(take); // a take forgotten (its process ended as crashed)
        return;
    }
    // A lock broken and taken anew meanwhile, even of this number, is the
    // new taker's: deleted only while it is still this take.
    TakeNow now = TakeNow::Gone;
    const int err = DeleteHolding(
        LockFilePath(lockName),
        [&](const std::string& bytes, const plat::FileIdentity& file) {
            now = JudgeOwnTake(name, owner, bytes, file);
            return now == TakeNow::Ours;
        },
        askAgain);
    if (err == plat::kErrHoldsOther && now == TakeNow::CannotTell) {
        LetGoOfTake(name, owner, now);
        return;
    }
    if (!TakeGone(err)) {
        if (Kept().locks.insert(take).second)
            KeepUntilDeleted();
        return;
    }
    LetGoOfTake(name, owner, TakeNow::Gone);
}

// Before a take of a lock this process keeps: the kept take let go of when
// its lock file is no longer it, so that the take neither reuses nor waits
// on a lock that it would take for its own.
void SettleKeptTake(const UnicodeString& name, int owner)
{
    if (!IsKept(name, owner) || !TakenByThisProcess(name, owner))
        return;
    std::string bytes;
    plat::FileIdentity file;
    const int rc = plat::ReadWholeFile(LockFilePath(name), bytes, plat::kLockFileBound, kOneSpelling, file);
    if (rc == 0)
        LetGoOfTake(name, owner, JudgeOwnTake(name, owner, bytes, file));
    else if (TakeGone(rc))
        LetGoOfTake(name, owner, TakeNow::Gone);
}

void DeleteGuard(const UnicodeString& guard, const std::string& id, bool askAgain = true)
{
    const int err = DeleteHolding(
        guard, [&](const std::string& bytes, const plat::FileIdentity&) { return bytes == id; }, askAgain);
    if (TakeGone(err)) {
        Kept().guards.erase(guard);
        return;
    }
    Kept().guards[guard] = id;
    KeepUntilDeleted();
}

// What one check found, beyond its result.
struct Check {
    // Given: this process holds or keeps a take of the lock already, whose
    // proof each step of this take adds to rather than replaces.
    bool takenBefore = false;
    int err = 0;           // of a FileError
    bool unknown = false;  // a create whose answer was lost: it may have made the lock
    TakeProof proof;       // of the take had, or of what such a create may have made
    // This process's own lock, which the server would not let be replaced for
    // now (another client has it open: SMB answers the rename EEXIST).
    bool ownInUse = false;
};

// The lock was seen empty, this process's own or (`breaking`) an update lock
// old enough to break: replace it, but only as the one holder of its guard,
// which sees it so again.
CheckResult ReplaceUnderGuard(const UnicodeString& path, UnicodeStringView name, int owner, bool breaking,
                              bool judgeAge, Check& check)
{
    const UnicodeString guard = LockGuardPath(name);
    const std::string id = GuardId(owner);
    check.err = plat::CreateExclusive(guard, id, false, kOneSpelling);
    if (check.err == EEXIST) {
        ClearGuardLeftBehind(guard, judgeAge);
        return CheckResult::Held;
    }
    if (check.err != 0)
        return CheckResult::FileError;
    const unsigned long long since = plat::TickCountMs();

    CheckResult result = CheckResult::Held;
    bool replace = false;
    int readErr = 0;
    const LockState state = ReadLockState(path, name, owner, &readErr);
    switch (state) {
    case LockState::Missing:
        result = CreateLock(path, name, owner, check.err, check.proof, &check.unknown, check.takenBefore);
        break;
    case LockState::Empty:
        // Only where the guard's own create found no hard links can an empty
        // lock be another PC's take between its create and its write.
        replace = !plat::ExclusiveCreateFallsBackIn(guard) || EmptyLockSettled(path, guard);
        break;
    case LockState::Own: replace = true; break;
    case LockState::SameNumber:
    case LockState::Held: replace = breaking && UpdateLockBreakable(path); break;
    case LockState::Unreachable:
        check.err = readErr;
        result = CheckResult::FileError;
        break;
    }
    // A guard cleared as left behind may already stand for another taker.
    if (replace && plat::TickCountMs() - since < kGuardLeaseMs && GuardHolds(guard, id)) {
        const std::string content = TakeContent(name, owner);
        NoteLockTaking(name);
        check.err = plat::WriteWholeFile(path, content);
        result = check.err == 0 ? CheckResult::Taken : CheckResult::FileError;
        if (check.err == EEXIST && state == LockState::Own) {
            check.ownInUse = true;
            result = CheckResult::Held;
        }
        if (result == CheckResult::Taken) {
            NoteTakeContent(name, content);
            // What the take's file is, seen while the guard still keeps every other taker out.
            check.proof = {};
            if (IsUpdateLockName(name)) {
                check.proof.line = std::string(OwnLineOf(content));
            } else {
                std::string bytes;
                plat::FileIdentity file;
                if (plat::ReadWholeFile(path, bytes, plat::kLockFileBound, kOneSpelling, file) == 0 && bytes == content)
                    check.proof.files.push_back(file);
            }
        }
    }
    DeleteGuard(guard, id);
    return result;
}

// The replace of a check whose create was not had: what the replace found
// stands for the check (the create made nothing there: the name held another file).
CheckResult ReplaceInCheck(const UnicodeString& path, UnicodeStringView name, int owner, bool breaking, bool judgeAge,
                           Check& check)
{
    Check under;
    under.takenBefore = check.takenBefore;
    const CheckResult replaced = ReplaceUnderGuard(path, name, owner, breaking, judgeAge, under);
    check.err = under.err;
    check.unknown = under.unknown;
    check.ownInUse = under.ownInUse;
    check.proof = under.proof;
    return replaced;
}

// `judgeAge`: whether a lock or guard met held may be judged by its age now
// (each judgement costs a probe file in the lock folder).
CheckResult CheckAndTakeUnnoted(const UnicodeString& lockName, int owner, bool judgeAge, Check& check)
{
    const UnicodeString path = LockFilePath(lockName);
    // Most locks are free: the exclusive create alone takes them (it finds a
    // name that is taken before it writes anything).
    int createErr = 0;
    const CheckResult created =
        CreateLock(path, lockName, owner, createErr, check.proof, &check.unknown, check.takenBefore);
    if (created == CheckResult::Taken)
        return created;
    std::string bytes;
    plat::FileIdentity file;
    const int readErr = plat::ReadWholeFile(path, bytes, plat::kLockFileBound, kOneSpelling, file);
    const LockState state = StateRead(readErr, bytes, file, lockName, owner);
    // A create whose answer was lost, whose lock stands as it would have made
    // it: it made it, and the take is had.
    if (check.unknown && state == LockState::SameNumber && JudgeProof(check.proof, bytes, file) == ProofSays::Holds &&
        (IsUpdateLockName(lockName) || !AnotherRecordMayHold(OtherProcessesOfThisPc(), lockName, bytes, file))) {
        if (!IsUpdateLockName(lockName))
            check.proof.files = {file};
        return CheckResult::Taken;
    }
    switch (state) {
    case LockState::Missing:
        if (created == CheckResult::FileError) {
            check.err = createErr;
            return created;
        }
        // released since the create
        return CreateLock(path, lockName, owner, check.err, check.proof, &check.unknown, check.takenBefore);
    case LockState::Unreachable:
        // Neither held nor free: the share did not answer. The take ends at
        // once, with the create's error when its answer was lost too.
        check.err = check.unknown ? createErr : readErr;
        return CheckResult::FileError;
    case LockState::Empty:
    case LockState::Own: return ReplaceInCheck(path, lockName, owner, false, judgeAge, check);
    case LockState::SameNumber:
    case LockState::Held:
        if (judgeAge && IsUpdateLockName(lockName) && UpdateLockBreakable(path))
            return ReplaceInCheck(path, lockName, owner, true, judgeAge, check);
        break;
    }
    return CheckResult::Held;
}

// One check, and the take when the lock is free or this process's. A step
// lost to another taker counts as a failed check, never as a take.
CheckResult CheckAndTake(const UnicodeString& lockName, int owner, bool judgeAge, Check& check)
{
    SettleKeptTake(lockName, owner);
    // A lock held again keeps the file its take made beside what this take
    // would make: its link source may have been renewed since.
    const bool takenBefore = TakenByThisProcess(lockName, owner);
    check.takenBefore = takenBefore;
    const CheckResult result = CheckAndTakeUnnoted(lockName, owner, judgeAge, check);
    // A create the share may have carried out though its answer was lost:
    // the lock may stand as this take. It is kept as this process's, named
    // in the record with what it may have made, until a release finds it
    // gone, or no longer it, or deletes it.
    if (result != CheckResult::Taken && check.unknown) {
        NoteLockTakeResult(lockName, owner, true);
        NoteLockProof(lockName, takenBefore ? JoinProofs(LockProof(lockName).value_or(TakeProof{}), check.proof)
                                           : check.proof);
        if (Kept().locks.emplace(lockName, owner).second)
            KeepUntilDeleted();
        return result;
    }
    NoteLockTakeResult(lockName, owner, result == CheckResult::Taken);
    if (result == CheckResult::Taken) {
        NoteLockProof(lockName, check.proof);
        Kept().locks.erase({lockName, owner}); // taken anew: its own file now
    }
    return result;
}

struct TakeRules {
    int allowedFailures; // the check that fails once more times out
    UnicodeStringView place;
    bool showFileError = true; // else the caller tells it (LastLockError)
};

// How the last waited take (TakeLock) ended, beyond its result.
struct LastTake {
    int err = 0;               // of kLockFileError
    bool endedByClose = false; // refused after its last check, the program being asked to end
};

LastTake& LastTaken()
{
    static LastTake last;
    static LastTake& registered = RegisteredGlobal(last);
    return registered;
}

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
    LastTaken() = {};
    const bool quick = IsUpdateLockName(name);
    const unsigned long long start = plat::TickCountMs();
    const unsigned long long waitMs = static_cast<unsigned long long>(rules.allowedFailures + 1) * kPauseMs;
    // A held lock or guard is judged by its age at the first look and then
    // once a second, as each judgement costs a probe file.
    unsigned long long nextAgeLook = start;
    int quickPause = kQuickPauseMs;
    bool markShown = false;
    int failures = 0;
    bool endedByClose = false;
    Check check;
    CheckResult result;
    for (;;) {
        const unsigned long long now = plat::TickCountMs();
        const bool judgeAge = now >= nextAgeLook;
        if (judgeAge)
            nextAgeLook = now + kPauseMs;
        // A program asked to end waits no more: the check after the signal is its last.
        const bool ending = plat::StartsRefused();
        check = {};
        result = CheckAndTake(name, owner, judgeAge, check);
        if (result != CheckResult::Held)
            break;
        if (ending) {
            endedByClose = true;
            break;
        }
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
    // This process's own lock that the server would not let be replaced all
    // the wait long: refused as a file in use, not as the server's errno.
    if (result == CheckResult::Held && check.ownInUse) {
        result = CheckResult::FileError;
        check.err = plat::kErrFileInUse;
    }
    if (result == CheckResult::FileError) {
        LastTaken().err = check.err;
        if (rules.showFileError)
            ShowFileError(LockFilePath(name), check.err, true);
        return kLockFileError;
    }
    LastRefused() = name;
    LastTaken().endedByClose = endedByClose;
    // A wait cut short by the end is no time-out: the caller tells what it gave up.
    if (!endedByClose)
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
    // An I/O error is no answer either, but it is told as the disk's own.
    return err != EIO && plat::NoAnswer(err);
}

void ShowFileError(UnicodeStringView systemPath, int err, bool writing)
{
    const UnicodeString file =
        u"ファイル \"" + UnicodeString(systemPath) + (writing ? u"\" を作成できません。" : u"\" を開けません。");
    const UnicodeString text = ShareUnreachable(err) ? LostShareText(file, err) : file + u"\n" + ErrorReason(err);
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

int TakeSharedFileLock(UnicodeStringView lockName, int owner, int& err)
{
    err = 0;
    if (!IsSafeLockName(lockName))
        return -1;
    if (Locking().readOnlyDrive)
        return 1;
    const int wait = BoundedWait();
    const int result = TakeLock(lockName, owner, wait, {wait, Locking().timeOutPlace, false});
    if (result == kLockFileError)
        err = LastTaken().err;
    return result;
}

int LastLockError()
{
    return LastTaken().err;
}

bool LockWaitEndedByClose()
{
    return LastTaken().endedByClose;
}

bool LockShareLost(int err)
{
    return plat::NoAnswer(err);
}

int TryLockSharedFile(UnicodeStringView lockName, int owner, int& err)
{
    err = 0;
    if (!IsSafeLockName(lockName))
        return -1;
    if (Locking().readOnlyDrive)
        return 1;
    Check check;
    switch (CheckAndTake(UnicodeString(lockName), owner, true, check)) {
    case CheckResult::Taken: return 1;
    case CheckResult::FileError: err = check.err; return kLockFileError;
    case CheckResult::Held: break;
    }
    if (check.ownInUse)
        err = plat::kErrFileInUse;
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

struct UnrecordedLock {
    UnicodeString name;
    fs::file_time_type time; // as the walk read it
    bool old;                // no live take can have made it (LeftoverAge)
    std::string bytes;       // as the walk read them
    plat::FileIdentity file;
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
        plat::FileIdentity file;
        if (plat::ReadWholeFile(LockFilePath(name), bytes, plat::kLockFileBound, kOneSpelling, file) == 0 &&
            StateOf(bytes, file, name, owner) == LockState::SameNumber)
            locks.push_back({name, FileTimeOfNs(file.modifiedNs), false, bytes, file});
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

// The locks of the walk that `accepted` takes and that no record of this PC
// stands for (`here`): none names them, or an ended one names them with a
// proof of another take.
std::vector<UnrecordedLock> UnrecordedLocks(int owner, const ThisPcTakes& here,
                                            const std::function<bool(UnicodeStringView)>& accepted)
{
    std::vector<UnrecordedLock> found;
    for (const UnrecordedLock& lock : WalkOwnNumber(owner, accepted))
        if (accepted(lock.name) && !AnotherRecordMayHold(here, lock.name, lock.bytes, lock.file))
            found.push_back(lock);
    return found;
}

// A lock of the number read now that the walk found old, and that is still
// the file it read then: freed by the age rule.
int FreeByAge(const UnicodeString& name, int owner, const std::vector<UnrecordedLock>& walked)
{
    const auto lock = std::find_if(walked.begin(), walked.end(), [&](const UnrecordedLock& l) { return l.name == name; });
    if (lock == walked.end() || !lock->old)
        return EAGAIN;
    return DeleteHolding(LockFilePath(name), [&](const std::string& bytes, const plat::FileIdentity& file) {
        return StateOfBytes(bytes, name, owner) == LockState::SameNumber &&
               plat::CompareFiles(lock->file, file) == plat::SameFile::Yes;
    });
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
    // whatever its age, while the lock file is still that take (its proof).
    // One that no longer holds this number, or holds another take of it, is
    // not its own: the record is done with it. A record may name a lock its
    // process was about to take or had just released when it ended: one a
    // live program of this PC holds now is that program's. One without a
    // proof (a crash right after a take made by the replace of the file at
    // its name, an earlier build's record), or one the proof cannot tell, goes by the age rule as a lock
    // no record names. One whose delete fails now stays named for the next start.
    const ThisPcTakes live = OtherProcessesOfThisPc();
    std::optional<std::vector<UnrecordedLock>> walked;
    const auto byAge = [&](const UnicodeString& name) {
        if (!walked)
            walked = WalkOwnNumber(owner, accepted);
        std::string bytes;
        plat::FileIdentity file;
        const int rc = plat::ReadWholeFile(LockFilePath(name), bytes, plat::kLockFileBound, kOneSpelling, file);
        if (rc != 0)
            return TakeGone(rc);
        if (StateOfBytes(bytes, name, owner) != LockState::SameNumber)
            return true;
        if (FreeByAge(name, owner, *walked) != 0)
            return false;
        released.push_back(name);
        return true;
    };
    SettleEndedProcesses(
        accepted,
        [&](const std::set<UnicodeString>& held, const std::map<UnicodeString, TakeProof>& proofs,
            const std::set<UnicodeString>& toMend) {
            std::set<UnicodeString> done;
            for (const UnicodeString& name : held) {
                if (live.liveLocks.count(name)) {
                    done.insert(name);
                    continue;
                }
                const auto proof = proofs.find(name);
                if (proof == proofs.end()) {
                    if (byAge(name))
                        done.insert(name);
                    continue;
                }
                ProofSays says = ProofSays::Other;
                const int err = DeleteHolding(
                    LockFilePath(name), [&](const std::string& bytes, const plat::FileIdentity& file) {
                        says = StateOfBytes(bytes, name, owner) == LockState::SameNumber
                                   ? JudgeProof(proof->second, bytes, file)
                                   : ProofSays::Other;
                        return says == ProofSays::Holds;
                    });
                if (err == 0)
                    released.push_back(name);
                if (err == plat::kErrHoldsOther && says == ProofSays::CannotTell) {
                    if (byAge(name))
                        done.insert(name);
                } else if (TakeGone(err)) {
                    done.insert(name);
                }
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
    // A lock of this number that no record of this PC stands for (a drive C
    // emptied, a lock left before records were kept, another PC given the
    // number): freed only once no live take can have made it. The records
    // as read before the settling serve: what it freed stands no more. The
    // walk judged each lock as it read it: one taken anew since is not freed.
    const std::vector<UnrecordedLock> unrecorded = UnrecordedLocks(owner, live, accepted);
    for (const UnrecordedLock& lock : unrecorded)
        if (std::find(released.begin(), released.end(), lock.name) == released.end() &&
            FreeByAge(lock.name, owner, unrecorded) == 0)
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
    std::string bytes;
    plat::FileIdentity file;
    const bool read =
        others.endedLocks.count(name) &&
        plat::ReadWholeFile(LockFilePath(name), bytes, plat::kLockFileBound, kOneSpelling, file) == 0;
    if (others.liveLocks.count(name))
        holder.kind = LockHolder::Kind::OtherProgramHere;
    // An ended record whose proof the file belies names another take of the name.
    else if (others.endedLocks.count(name) && (!read || AnotherRecordMayHold(others, name, bytes, file)))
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
