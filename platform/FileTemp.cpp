/*
 * Makes uniquely named temporary files in a folder held open, fills them, links names to one
 * another and clears away old leftovers. Creation, removal and linking go through folder
 * descriptors, so a path changed meanwhile does not redirect them. A whole-file write creates a
 * name, sets its mode, writes and closes, and removes the file again on failure. The clean-up
 * recognises files by the same name pattern the creation uses, so the two must change together.
 * Process-wide state is the cached process id, the name counter and seed, and a mutex-guarded
 * table of when each folder was last looked through.
 */
#include "platform/FileTemp.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileOpen.h"

namespace fs = std::filesystem;

namespace plat {
namespace fileio {
namespace {

constexpr std::string_view kTempPrefix = ".sxtmp-";
constexpr std::string_view kTempSuffix = ".tmp";
// Begins with kTempPrefix, which is what makes IsTempName accept source names too.
constexpr std::string_view kSourcePrefix = ".sxtmp-src-";

constexpr std::time_t kLeftoverAge = 10 * 60;
constexpr auto kLeftoverLookInterval = std::chrono::seconds(60);

// Guards g_leftoverLooks, which is keyed by the folder's path as spelled.
std::mutex g_leftoverMutex;
std::unordered_map<std::string, std::chrono::steady_clock::time_point> g_leftoverLooks;

// What a FUSE client (sshfs) makes of a file deleted while it is open on the
// same mount: the file is renamed so and deleted at its last close, but one
// that loses a race with another deletion stays behind.
bool IsClientLeftover(std::string_view name)
{
    constexpr std::string_view kHidden = ".fuse_hidden";
    return name.size() > kHidden.size() && name.substr(0, kHidden.size()) == kHidden;
}

// A link() refused with EPERM for a name not there may still be a race lost
// to a holder that let the name go right after: only a refusal met on every
// try tells that the folder has no links.
constexpr int kLinkTries = 3;

} // namespace

pid_t OwnPid()
{
    static std::atomic<pid_t> pid{0};
    static std::once_flag registered;
    // A forked child inherits the cached number of its parent, so the child handler sets it back
    // to 0 and the next call asks again. Threads that meet 0 together just store the same id
    // twice.
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, [] { pid.store(0); }); });
    pid_t own = pid.load(std::memory_order_relaxed);
    if (own == 0) {
        own = ::getpid();
        pid.store(own, std::memory_order_relaxed);
    }
    return own;
}

// The serial separates names within the process, and the random seed separates processes that
// share an id on different PCs. The serial is also mixed into the hex part; for serial 0 that part
// is the seed itself.
std::string UniqueName()
{
    static std::atomic<unsigned> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    unsigned serial = counter.fetch_add(1);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, ".sxtmp-%ld-%u-%llx.tmp", static_cast<long>(OwnPid()), serial,
                  seed ^ (static_cast<unsigned long long>(serial) * 0x9e3779b97f4a7c15ULL));
    return buffer;
}

std::string SourceName()
{
    // Swaps the prefix and keeps the rest: ".sxtmp-41-7-ab.tmp" becomes ".sxtmp-src-41-7-ab.tmp".
    return std::string(kSourcePrefix) + UniqueName().substr(kTempPrefix.size());
}

bool IsTempName(std::string_view name)
{
    // The length must exceed 7 + 4, so prefix and suffix cannot overlap and something stands
    // between them: ".sxtmp-.tmp" with its 11 characters is no temporary name.
    return name.size() > kTempPrefix.size() + kTempSuffix.size() && name.substr(0, kTempPrefix.size()) == kTempPrefix &&
           name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

int OpenTempIn(const NameFolder& folder, std::string& temp, mode_t mode, int fault)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = UniqueName();
        int fd = folder.Create(temp.c_str(), kFlags, mode);
        if (fd >= 0 && fault != 0) {
            ::close(fd);
            fd = -1;
            // The exchange sets the fault to 0, so a later round of the loop is not failed by it
            // again.
            errno = std::exchange(fault, 0);
        }
        if (fd >= 0)
            return fd;
        const int err = TakenOr(folder.Fd(), temp.c_str(), Errno());
        // Taken: the name was there before this create, so it is another's.
        if (err == EEXIST)
            continue;
        // Any other refusal may come after the name was made (a share that
        // created it and lost its answer). No one else makes this name, so
        // one there now is this create's own.
        ::unlinkat(folder.Fd(), temp.c_str(), 0);
        // Put back because the unlinkat above may have overwritten errno, and the caller reads the
        // reason from there.
        errno = err;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

int WriteTempIn(const NameFolder& folder, std::string_view bytes, const mode_t* keepMode, std::string& temp,
                std::time_t* writtenAt, bool durable, int fault)
{
    int fd = OpenTempIn(folder, temp, keepMode ? *keepMode : 0666, fault);
    if (fd < 0)
        return Errno();
    // The mode given to the create is reduced by the umask: 0664 under umask 022 arrives as 0644.
    // This sets the bits the replaced file had.
    if (keepMode)
        ::fchmod(fd, *keepMode);
    const int err = WriteAndClose(fd, bytes, durable, writtenAt);
    if (err != 0)
        ::unlinkat(folder.Fd(), temp.c_str(), 0);
    return err;
}

bool LeftoverLookDue(const fs::path& folder)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(g_leftoverMutex);
    auto it = g_leftoverLooks.find(folder.native());
    if (it != g_leftoverLooks.end() && now - it->second < kLeftoverLookInterval)
        return false;
    // Keeps the table from growing without end in a long run. The price is that folders forgotten
    // here may be looked through again before their minute is over.
    if (g_leftoverLooks.size() > 1024)
        g_leftoverLooks.clear();
    // The look is recorded when it is granted, not when it is done, so a write that fails
    // afterwards still uses up the folder's turn.
    g_leftoverLooks[folder.native()] = now;
    return true;
}

void RemoveLeftovers(const NameFolder& folder, std::time_t now, bool clientLeftovers)
{
    // Opening "." gives a descriptor of its own: readable even where the folder was not opened so,
    // with its own reading position, and free to be handed over to fdopendir.
    int dirFd = ::openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    // Names are gathered first and removed after the listing, since deleting entries during
    // readdir can disturb what it still returns.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name) && !(clientLeftovers && IsClientLeftover(entry->d_name)))
            continue;
        struct stat st;
        // Exactly ten minutes is not old enough: with `now` at 1000, a file of 400 stays and one
        // of 399 goes. A link with a matching name is not a regular file here and is left.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > kLeftoverAge)
            stale.emplace_back(entry->d_name);
    }
    // Must come before closedir, which closes dirFd along with the listing.
    for (const std::string& name : stale)
        ::unlinkat(dirFd, name.c_str(), 0);
    ::closedir(dir);
}

// EPERM is ambiguous on its own, so pass the error through TakenOr first, as LinkTo does.
bool LinkUnsupported(int err)
{
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

int SystemErr()
{
    const int err = Errno();
    return err == EEXIST && SimulatingEpermForTakenNames() ? EPERM : err;
}

int TakenOr(int dirFd, const char* name, int err)
{
    struct stat st;
    // The look is made only for EPERM; other errors pass through at no extra call. Links are not
    // followed, so a link leading nowhere counts as a taken name.
    return err == EPERM && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : err;
}

int LinkTo(int fromDir, const char* fromName, int toDir, const char* toName)
{
    if (SimulatingNoHardLinks())
        return EPERM;
    for (int attempt = 1;; ++attempt) {
        if (::linkat(fromDir, fromName, toDir, toName, 0) == 0)
            return 0;
        const int err = TakenOr(toDir, toName, SystemErr());
        // EEXIST and other errors return at once. EPERM is believed after the third refusal in a
        // row, each with the target name found absent.
        if (err != EPERM || attempt == kLinkTries)
            return err;
    }
}

} // namespace fileio

// Only composes a name; nothing is created, so the name is not reserved.
UnicodeString TempNameBeside(UnicodeStringView path)
{
    return ExtractFilePath(path) + FromUtf8(fileio::UniqueName());
}

// Learns the time from the clock that stamps files in that folder by creating an empty probe there
// and reading its modification time. `path` is a name inside the folder, not the folder itself.
std::optional<std::int64_t> FolderTimeNs(UnicodeStringView path)
{
    using namespace fileio;
    const int fault = TakeFault();
    bool settled = true;
    fs::path p = ResolvePathForOpen(path, settled);
    if (p.empty())
        return std::nullopt;
    NameFolder folder;
    int err = folder.Open(p);
    // Only a quick resolution that was not final and found nothing earns a second try; other
    // errors would not be changed by resolving again.
    if (err && !settled && NotFound(err)) {
        p = ResolvePathNameAsGiven(path);
        if (p.empty())
            return std::nullopt;
        err = folder.Open(p);
    }
    if (err)
        return std::nullopt;
    std::string probe;
    const int fd = OpenTempIn(folder, probe, 0666, fault);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // The outcome is kept rather than returned at once, because the probe must be closed and
    // removed either way.
    const bool seen = ::fstat(fd, &st) == 0;
    ::close(fd);
    ::unlinkat(folder.Fd(), probe.c_str(), 0);
    if (!seen)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace plat
