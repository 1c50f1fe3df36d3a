#include "platform/FileIO.h"
#include "platform/NewFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <unordered_map>

#include "platform/PathWithin.h"
#include "platform/Paths.h"
#include "platform/PathsForOpen.h"
#include "platform/RemovalCheck.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::mutex g_faultMutex;
int g_faultCountdown = 0;
int g_faultErr = EIO;
std::size_t g_faultPart = 0;

// Counts one write-like operation; the error to fail it with, or 0. `part`
// receives how many of its bytes the failing operation still puts in place.
int TakeFault(std::size_t* part = nullptr)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultCountdown <= 0)
        return 0;
    if (--g_faultCountdown > 0)
        return 0;
    if (part)
        *part = g_faultPart;
    return g_faultErr;
}

bool FaultPending()
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_faultCountdown > 0;
}

// Folders where link() was refused to an exclusive create; a fact about the
// share, not about any file in it.
std::mutex g_linklessMutex;
std::set<std::string> g_linklessFolders;
std::atomic<bool> g_simulateNoLinks{false};
// The test seams of a share that answers EPERM for a name that is taken, and
// of a race lost to another PC right before an exclusive create's link().
std::atomic<bool> g_epermForTaken{false};
// The test seam of a share whose client keeps file locks to itself.
std::atomic<bool> g_localFileLocks{false};
std::mutex g_rivalMutex;
std::optional<std::string> g_rivalBytes;

void NoteLinkless(const fs::path& folder)
{
    std::lock_guard<std::mutex> lock(g_linklessMutex);
    if (g_linklessFolders.size() > 1024)
        g_linklessFolders.clear();
    g_linklessFolders.insert(folder.native());
}

constexpr std::string_view kTempPrefix = ".sxtmp-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kSourcePrefix = ".sxtmp-src-";

std::string UniqueName()
{
    static std::atomic<unsigned> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    unsigned serial = counter.fetch_add(1);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, ".sxtmp-%ld-%u-%llx.tmp", static_cast<long>(::getpid()), serial,
                  seed ^ (static_cast<unsigned long long>(serial) * 0x9e3779b97f4a7c15ULL));
    return buffer;
}

// A file this process links lock names from: a temporary file by its name,
// so that the clean-up removes it once its process is gone.
std::string SourceName()
{
    return std::string(kSourcePrefix) + UniqueName().substr(kTempPrefix.size());
}

bool IsTempName(std::string_view name)
{
    return name.size() > kTempPrefix.size() + kTempSuffix.size() && name.substr(0, kTempPrefix.size()) == kTempPrefix &&
           name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

fs::path Resolved(UnicodeStringView path)
{
    return ResolvePath(path);
}

int Errno(int fallback = EIO)
{
    return errno ? errno : fallback;
}

// Descriptors are opened non-blocking so that a FIFO or device cannot stall
// the open; a regular file on a network mount may still answer EAGAIN to a
// non-blocking transfer, so the flag is dropped when that happens.
bool DropNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The bytes of one append as they went into the file. `start` is -1 until a
// write has landed; `joined` turns false when a later write landed elsewhere
// than right after the earlier ones (an appender that takes no lock got in
// between), so the bytes can no longer be cut away without cutting another's.
// A first write that took all the bytes leaves only `pending`, its length:
// where it landed is asked of the descriptor's offset (Settle) when needed,
// as nothing but this append moves that offset.
struct AppendSpan {
    off_t start = -1;
    off_t end = -1;
    bool joined = true;
    ssize_t pending = 0;
};

void Settle(int fd, AppendSpan& span)
{
    if (span.pending == 0)
        return;
    const ssize_t n = span.pending;
    span.pending = 0;
    const off_t after = ::lseek(fd, 0, SEEK_CUR);
    if (after < 0) {
        span.joined = false;
        return;
    }
    span.start = after - n;
    span.end = after;
}

// Notes where a write of `n` bytes with O_APPEND landed.
void NoteLanding(int fd, ssize_t n, AppendSpan& span)
{
    const off_t after = ::lseek(fd, 0, SEEK_CUR);
    if (after < 0) {
        span.joined = false;
        return;
    }
    if (span.start >= 0 && after - n != span.end)
        span.joined = false;
    if (span.start < 0)
        span.start = after - n;
    span.end = after;
}

int WriteAll(int fd, std::string_view bytes, AppendSpan* span = nullptr)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR || (errno == EAGAIN && DropNonBlocking(fd)))
                continue;
            return Errno();
        }
        if (n == 0)
            return EIO;
        if (span && span->start < 0 && static_cast<std::size_t>(n) == bytes.size())
            span->pending = n;
        else if (span)
            NoteLanding(fd, n, *span);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int PWriteAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR || (errno == EAGAIN && DropNonBlocking(fd)))
                continue;
            return Errno();
        }
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return 0;
}

// Reads `fd` to its end in chunks, handing each to `sink` (which returns 0 or an errno).
template <class Sink>
int ReadChunks(int fd, Sink&& sink)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || (errno == EAGAIN && DropNonBlocking(fd)))
                continue;
            return Errno();
        }
        if (n == 0)
            return 0;
        if (int err = sink(std::string_view(buffer, static_cast<std::size_t>(n))))
            return err;
    }
}

// Reads a regular file of `knownSize` bytes (its fstat size) to its end,
// refusing to hold more than `maxBytes`: the file may grow while it is read.
int ReadBounded(int fd, std::int64_t knownSize, std::size_t maxBytes, std::string& bytes)
{
    if (knownSize > 0 && static_cast<std::uint64_t>(knownSize) > maxBytes)
        return kErrTooLarge;
    // One byte more than expected, so that the end is seen without growing;
    // a file that tells no size (some pseudo-files) starts with a page.
    bytes.resize(knownSize > 0 ? static_cast<std::size_t>(knownSize) + 1 : std::min<std::size_t>(4096, maxBytes + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                return kErrTooLarge;
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(got * 2, 4096)));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR || (errno == EAGAIN && DropNonBlocking(fd)))
                continue;
            return Errno();
        }
        if (n == 0)
            break;
        const bool shortRead = got + static_cast<std::size_t>(n) < bytes.size();
        got += static_cast<std::size_t>(n);
        // A regular file that gave all it said it holds, and less than asked,
        // is at its end: no second call to hear so.
        if (shortRead && knownSize > 0 && got >= static_cast<std::size_t>(knownSize))
            break;
    }
    if (got > maxBytes)
        return kErrTooLarge;
    bytes.resize(got);
    return 0;
}

// Reads up to `size` bytes at `offset` of the open file into `bytes`, which
// holds exactly what was read afterwards (nothing on a failure). What the
// string held before is read over, not cleared first: a caller that reads
// file after file into one string pays no clearing of the buffer.
int ReadAtFd(int fd, std::int64_t offset, std::size_t size, std::string& bytes)
{
    if (bytes.size() != size)
        bytes.resize(size);
    std::size_t got = 0;
    int err = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR || (errno == EAGAIN && DropNonBlocking(fd)))
                continue;
            err = Errno();
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(err ? 0 : got);
    return err;
}

// The same, and closes the file.
int ReadAtOpen(int fd, std::int64_t offset, std::size_t size, std::string& bytes)
{
    const int err = ReadAtFd(fd, offset, size, bytes);
    ::close(fd);
    return err;
}

int CloseChecked(int fd)
{
    return ::close(fd) == 0 ? 0 : Errno();
}

bool NotFoundErrno()
{
    return errno == ENOENT || errno == ENOTDIR;
}

// Why a name that could not be opened is not there: ENOENT only when it does
// not exist at all. A link that leads nowhere, at the name or at the nearest
// folder on the way that exists, is "cannot be had". -1: it exists after all
// (made meanwhile), so the open is worth one more try.
int ClassifyOpenFailure(const fs::path& p, int openErr)
{
    if (openErr != ENOENT && openErr != ENOTDIR)
        return openErr;
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && ::stat(p.c_str(), &st) != 0)
            return NotFoundErrno() ? kErrDanglingLink : Errno();
        return -1;
    }
    if (!NotFoundErrno())
        return Errno();
    for (fs::path folder = p.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (::lstat(folder.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode) && ::stat(folder.c_str(), &st) != 0)
                return kErrDanglingLink;
            return ENOENT;
        }
        if (folder == folder.root_path())
            break;
    }
    return ENOENT;
}

int KindError(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : kErrNotRegular;
}

// Returned by a first try on the fast resolution that found nothing: the
// path is then resolved in full and the operation tried once more.
constexpr int kTryResolved = -2;

bool NotFound(int err)
{
    return err == ENOENT || err == ENOTDIR;
}

// One try of an operation on a path (see OnExisting).
struct Attempt {
    bool last = true; // no try follows: a name not found is explained
    int earlier = 0;  // the first try met this on the very same path
    int notFound = 0; // set by a first try that found nothing
};

// Answers a first try that found nothing: kTryResolved, keeping why.
int TryResolved(Attempt& at, int err)
{
    at.notFound = err;
    return kTryResolved;
}

// Runs `op(path, attempt)` on the fast resolution of `path`, then, when it
// answers kTryResolved, on the full one as the last try (told what the first
// met when the full resolution changed nothing, so as not to repeat it).
template <class Op>
int OnExisting(UnicodeStringView path, Op&& op, Spelling spelling = Spelling::AnyCase)
{
    bool settled = false;
    const fs::path fast = ResolvePathForOpen(path, settled);
    if (fast.empty())
        return ENOENT;
    Attempt first;
    first.last = settled;
    const int err = op(fast, first);
    if (err != kTryResolved)
        return err;
    const fs::path full = spelling == Spelling::AsGiven ? ResolvePathNameAsGiven(path) : ResolvePath(path);
    if (full.empty())
        return ENOENT;
    Attempt last;
    if (full == fast)
        last.earlier = first.notFound;
    return op(full, last);
}

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Why an open that does not follow the name `p` met ELOOP: a link at the name
// (kErrLinkAtName, or kErrDanglingLink when it leads nowhere); else a loop of
// folder links on the way (ELOOP). -1: no link there now (replaced meanwhile).
int LinkAtNameError(const char* p)
{
    struct stat st;
    if (::lstat(p, &st) != 0)
        return NotFoundErrno() ? -1 : Errno();
    if (!S_ISLNK(st.st_mode))
        return ELOOP;
    if (::stat(p, &st) == 0)
        return kErrLinkAtName;
    return NotFoundErrno() ? kErrDanglingLink : Errno();
}

// The canonical form of `p`, or empty when it cannot be had.
std::string RealPath(const char* p)
{
    char* real = ::realpath(p, nullptr);
    if (!real)
        return {};
    std::string path(real);
    std::free(real);
    return path;
}

// What a read may do with a link at a file's own name.
enum class LinkAtName {
    ReadInside, // read the file it leads to when that lies inside the tree
    Refuse,     // a writer's read: never through a link
};

// Opens, for a read, the file a link at the name `p` leads to: only one
// inside the data drive's folder or beside the link (see the header). The
// target is opened by its canonical path, so the look and the open agree.
int OpenThroughLink(const char* p, int flags, LinkAtName rule, int& fd)
{
    const int why = LinkAtNameError(p);
    if (why != kErrLinkAtName || rule == LinkAtName::Refuse)
        return why;
    const std::string target = RealPath(p);
    if (target.empty())
        return NotFoundErrno() ? kErrDanglingLink : Errno();
    std::error_code ec;
    const fs::path dataRoot = fs::absolute(DataDriveRoot(), ec);
    const fs::path beside = fs::absolute(fs::path(p), ec).parent_path();
    bool inside = false;
    for (const fs::path& root : {dataRoot, beside}) {
        const std::string canonical = RealPath(root.c_str());
        if (!canonical.empty() && IsWithin(fs::path(target), fs::path(canonical))) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return kErrLinkAtName;
    fd = ::open(target.c_str(), flags | kOpenFlags);
    if (fd >= 0)
        return 0;
    return NotFoundErrno() ? kErrDanglingLink : Errno();
}

// The one opener of existing files: never blocks on a FIFO or device, and
// hands out only regular files (`st` holds the opened file's status). A link
// at the name is met as `rule` says.
int OpenRegular(const char* p, int flags, int& fd, struct stat& st, Attempt& at,
                LinkAtName rule = LinkAtName::ReadInside)
{
    fd = -1;
    if (at.earlier) {
        const int why = ClassifyOpenFailure(p, at.earlier);
        if (why != -1)
            return why;
    }
    for (int attempt = 0;; ++attempt) {
        fd = ::open(p, flags | kOpenFlags);
        if (fd >= 0)
            break;
        int openErr = Errno();
        if (openErr == ELOOP) {
            const int why = OpenThroughLink(p, flags, rule, fd);
            if (why == 0)
                break;
            if (why != -1)
                return why;
            openErr = ENOENT; // the link went meanwhile: as a name not found
        }
        if (!at.last && NotFound(openErr))
            return TryResolved(at, openErr);
        const int err = ClassifyOpenFailure(p, openErr);
        if (err != -1)
            return err;
        if (attempt > 0)
            return openErr;
    }
    if (::fstat(fd, &st) != 0) {
        const int err = Errno();
        ::close(fd);
        fd = -1;
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return KindError(st.st_mode);
    }
    return 0;
}

int OpenRegular(const fs::path& p, int flags, int& fd, struct stat& st, Attempt& at)
{
    return OpenRegular(p.c_str(), flags, fd, st, at);
}

int OpenRegular(const fs::path& p, int flags, int& fd, struct stat& st, LinkAtName rule = LinkAtName::ReadInside)
{
    Attempt only;
    return OpenRegular(p.c_str(), flags, fd, st, only, rule);
}

// An exclusive create of one of our temporary files: a look through its
// folder that found a name missing still stands afterwards.
int OpenOwnTemp(const fs::path& temp, int flags, mode_t mode)
{
    const fs::path folder = temp.parent_path().empty() ? fs::path(".") : temp.parent_path();
    struct stat before;
    const bool noted = RemembersMissingNamesIn(folder) && ::stat(folder.c_str(), &before) == 0;
    const int fd = ::open(temp.c_str(), flags, mode);
    struct stat after;
    if (fd >= 0 && noted && ::stat(folder.c_str(), &after) == 0)
        NoteOwnTempFile(folder, before, after);
    return fd;
}

// Opens for writing in place, making a missing file when `create` (and this
// is the last try). Neither the open nor the create follows a link at the
// name, so a link planted in the shared folder can make us write nowhere but
// under the name itself: it is the file's error. `createFirst` (a name just
// found missing) tries that create before the open; a name taken meanwhile
// is then opened.
int OpenForUpdate(const fs::path& p, int flags, bool create, int& fd, Attempt& at, struct stat* opened = nullptr,
                  bool createFirst = false)
{
    constexpr int kCommon = kOpenFlags;
    create = create && at.last;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int err = attempt == 0 ? (at.earlier ? at.earlier : create && createFirst ? ENOENT : 0) : 0;
        if (err == 0) {
            fd = ::open(p.c_str(), flags | kCommon);
            if (fd >= 0) {
                struct stat local;
                struct stat& st = opened ? *opened : local;
                if (::fstat(fd, &st) != 0)
                    err = Errno();
                else if (!S_ISREG(st.st_mode))
                    err = KindError(st.st_mode);
                if (err == 0)
                    return 0;
                ::close(fd);
                fd = -1;
                return err;
            }
            err = Errno();
            if (err == ELOOP) {
                const int why = LinkAtNameError(p.c_str());
                if (why != -1)
                    return why;
                err = ENOENT; // the link went meanwhile
            }
            if (!at.last && NotFound(err))
                return TryResolved(at, err);
        }
        if (create && err == ENOENT) {
            fd = IsTempName(p.filename().native()) ? OpenOwnTemp(p, flags | O_CREAT | O_EXCL | kCommon, 0666)
                                                   : ::open(p.c_str(), flags | O_CREAT | O_EXCL | kCommon, 0666);
            if (fd >= 0)
                return 0;
            err = Errno();
            // EEXIST: made by another PC meanwhile, or a link that leads nowhere.
            if (err != EEXIST)
                return err;
            err = ENOENT;
        }
        const int why = ClassifyOpenFailure(p, err);
        if (why != -1)
            return why;
    }
    return EAGAIN;
}

// A new file beside `target` (exclusive create, retried on a name clash).
int OpenTempBeside(const fs::path& target, fs::path& temp, mode_t mode)
{
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder / UniqueName();
        int fd = OpenOwnTemp(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Leftovers of interrupted rewrites: at most one look per folder a minute,
// and only temporary files of ours older than ten minutes go, measured by the
// file server's clock (a fresh one of another PC may be mid-write).
constexpr std::time_t kLeftoverAge = 10 * 60;
constexpr auto kLeftoverLookInterval = std::chrono::seconds(60);

std::mutex g_leftoverMutex;
std::unordered_map<std::string, std::chrono::steady_clock::time_point> g_leftoverLooks;

bool LeftoverLookDue(const fs::path& folder)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(g_leftoverMutex);
    auto it = g_leftoverLooks.find(folder.native());
    if (it != g_leftoverLooks.end() && now - it->second < kLeftoverLookInterval)
        return false;
    if (g_leftoverLooks.size() > 1024)
        g_leftoverLooks.clear();
    g_leftoverLooks[folder.native()] = now;
    return true;
}

// What a FUSE client (sshfs) makes of a file deleted while it is open on the
// same mount: the file is renamed so and deleted at its last close, but one
// that loses a race with another deletion stays behind.
bool IsClientLeftover(std::string_view name)
{
    constexpr std::string_view kHidden = ".fuse_hidden";
    return name.size() > kHidden.size() && name.substr(0, kHidden.size()) == kHidden;
}

// `now` is the modification time of a file just written in `folder`. Where
// no file stays open for long (the lock folder), `clientLeftovers` removes
// old leftovers of the client too.
void RemoveLeftovers(const fs::path& folder, std::time_t now, bool clientLeftovers = false)
{
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name) && !(clientLeftovers && IsClientLeftover(entry->d_name)))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > kLeftoverAge)
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale)
        ::unlinkat(dirFd, name.c_str(), 0);
    ::closedir(dir);
}

// Writes `bytes` into a fresh temporary file beside `target`, synced and closed.
// `keepMode` (the mode of the file being replaced) is set past the umask.
// `writtenAt`, when given, receives the temporary file's modification time.
int WriteTemp(const fs::path& target, std::string_view bytes, const mode_t* keepMode, fs::path& temp,
              std::time_t* writtenAt = nullptr, bool durable = true)
{
    int fd = OpenTempBeside(target, temp, keepMode ? *keepMode : 0666);
    if (fd < 0)
        return Errno();
    if (keepMode)
        ::fchmod(fd, *keepMode);
    int err = WriteAll(fd, bytes);
    if (err == 0 && durable && ::fsync(fd) != 0)
        err = Errno();
    if (err == 0 && writtenAt) {
        struct stat st;
        *writtenAt = ::fstat(fd, &st) == 0 ? st.st_mtime : 0;
    }
    int closeErr = CloseChecked(fd);
    if (err == 0)
        err = closeErr;
    if (err != 0)
        ::unlink(temp.c_str());
    return err;
}

bool LinkUnsupported(int err)
{
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// The errno of a failed call, as a share that says EPERM for a taken name would give it (test seam).
int SystemErr()
{
    const int err = Errno();
    return err == EEXIST && g_epermForTaken ? EPERM : err;
}

bool NameTaken(const fs::path& p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// A link() or exclusive create refused with EPERM: sshfs answers so, in place
// of EEXIST, when the name is already there (a race lost at the server).
// Only a refusal for a name that does not exist tells that links are missing.
int TakenOr(const fs::path& p, int err)
{
    return err == EPERM && NameTaken(p) ? EEXIST : err;
}

// A link() refused with EPERM for a name not there may still be a race lost
// to a holder that let the name go right after: only a refusal met on every
// try tells that the folder has no links.
constexpr int kLinkTries = 3;

int LinkTo(const fs::path& from, const fs::path& to)
{
    if (g_simulateNoLinks)
        return EPERM;
    for (int attempt = 1;; ++attempt) {
        if (::link(from.c_str(), to.c_str()) == 0)
            return 0;
        const int err = TakenOr(to, SystemErr());
        if (err != EPERM || attempt == kLinkTries)
            return err;
    }
}

void SyncFolderOf(const fs::path& path)
{
    fs::path folder = path.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int CreateExclusiveByOpen(const fs::path& target, std::string_view bytes, bool durable)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return TakenOr(target, SystemErr());
    int err = WriteAll(fd, bytes);
    if (err == 0 && durable && ::fsync(fd) != 0)
        err = Errno();
    int closeErr = CloseChecked(fd);
    if (err == 0)
        err = closeErr;
    // A name that holds less than its content would read as something else.
    if (err != 0)
        ::unlink(target.c_str());
    return err;
}

// Test seam: another PC takes the name right before this create's link().
void LoseRaceIfAsked(const fs::path& target)
{
    std::optional<std::string> rival;
    {
        std::lock_guard<std::mutex> lock(g_rivalMutex);
        rival.swap(g_rivalBytes);
    }
    if (!rival)
        return;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)WriteAll(fd, *rival);
        ::close(fd);
    }
}

// The status of an existing target, or ENOENT; a name that is there but is no
// regular file (a folder, a FIFO, a link) is never written over.
int TargetStatus(const fs::path& target, struct stat& st)
{
    if (::lstat(target.c_str(), &st) != 0)
        return Errno();
    if (S_ISLNK(st.st_mode)) {
        const int why = LinkAtNameError(target.c_str());
        return why == -1 ? ENOENT : why;
    }
    return S_ISREG(st.st_mode) ? 0 : KindError(st.st_mode);
}

int CopyRegularFile(const fs::path& from, const fs::path& to, bool overwrite)
{
    int in = -1;
    struct stat st;
    if (int err = OpenRegular(from, O_RDONLY, in, st))
        return err;
    struct stat targetSt;
    const int targetErr = TargetStatus(to, targetSt);
    if (targetErr != ENOENT && (targetErr != 0 || !overwrite)) {
        ::close(in);
        return targetErr != 0 ? targetErr : EEXIST;
    }
    fs::path temp;
    mode_t mode = st.st_mode & 07777;
    int out = OpenTempBeside(to, temp, mode);
    if (out < 0) {
        int err = Errno();
        ::close(in);
        return err;
    }
    ::fchmod(out, mode);
    int err = ReadChunks(in, [out](std::string_view chunk) { return WriteAll(out, chunk); });
    ::close(in);
    // The copy keeps its source's time, as copies on the original platform do.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (err == 0 && ::futimens(out, times) != 0)
        err = Errno();
    if (err == 0 && ::fsync(out) != 0)
        err = Errno();
    int closeErr = CloseChecked(out);
    if (err == 0)
        err = closeErr;
    if (err == 0) {
        if (overwrite) {
            if (::rename(temp.c_str(), to.c_str()) != 0)
                err = Errno();
        } else if ((err = LinkTo(temp, to)) != 0) {
            if (LinkUnsupported(err))
                err = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : Errno();
        }
    }
    ::unlink(temp.c_str());
    return err;
}

// mkdir of every missing level, from the deepest that exists.
int MakeFolders(const fs::path& p)
{
    if (::mkdir(p.c_str(), 0777) == 0)
        return 0;
    int err = Errno();
    if (err == ENOENT) {
        const fs::path parent = p.parent_path();
        if (parent.empty() || parent == p)
            return err;
        if (int parentErr = MakeFolders(parent))
            return parentErr;
        if (::mkdir(p.c_str(), 0777) == 0)
            return 0;
        err = Errno();
    }
    // Present already (or made by another PC meanwhile) is success when it is a folder.
    struct stat st;
    if (::stat(p.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    return err;
}

bool IsHiddenName(std::string_view name)
{
    return !name.empty() && name[0] == '.';
}

// The entry names of a folder in byte order; every entry but "." and "..".
int ReadFolderNames(const fs::path& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return Errno();
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return 0;
}

class TreeCopier {
public:
    TreeCopier(const CopyTreeOptions& options, CopyTreeReport& report, UnicodeStringView from)
        : m_options(options), m_report(report), m_from(from)
    {}

    // Copies the folder `source` (already known to be one, `st`) into `target`.
    // false: stop (a failure without carryOnPastErrors).
    bool CopyFolder(const fs::path& source, const struct stat& st, const fs::path& target,
                    const UnicodeString& relative)
    {
        bool targetReady = false;
        if (!m_options.skipEmptyFolders) {
            if (int err = MakeFolders(target))
                return Fail(relative, err);
            targetReady = true;
        }
        std::vector<std::string> names;
        if (int err = ReadFolderNames(source, names))
            return Fail(relative, err);
        m_ancestors.push_back({st.st_dev, st.st_ino});
        for (const std::string& name : names) {
            if (m_options.skipHidden && IsHiddenName(name))
                continue;
            const fs::path from = source / name;
            const fs::path to = target / name;
            const UnicodeString rel = relative.empty() ? FromUtf8(name) : relative + u"\\" + FromUtf8(name);
            struct stat entry;
            if (::lstat(from.c_str(), &entry) != 0) {
                if (!Fail(rel, Errno()))
                    return Stop();
                continue;
            }
            if (S_ISLNK(entry.st_mode)) {
                // A link to a file is copied as the file; a link to a folder
                // is never followed, so no link planted in the shared folder
                // can pull a whole disk into the copy.
                int err = 0;
                if (::stat(from.c_str(), &entry) != 0)
                    err = NotFoundErrno() ? kErrDanglingLink : Errno();
                else if (!S_ISREG(entry.st_mode))
                    err = kErrNotRegular;
                if (err != 0) {
                    if (!Fail(rel, err))
                        return Stop();
                    continue;
                }
            }
            if (S_ISDIR(entry.st_mode)) {
                if (IsAncestor(entry)) {
                    if (!Fail(rel, ELOOP))
                        return Stop();
                    continue;
                }
                if (!CopyFolder(from, entry, to, rel))
                    return Stop();
                continue;
            }
            if (!S_ISREG(entry.st_mode)) {
                if (!Fail(rel, kErrNotRegular))
                    return Stop();
                continue;
            }
            if (m_options.onlyMissingOrOlder && UpToDate(entry, to)) {
                ++m_report.upToDate;
                continue;
            }
            if (!targetReady) {
                if (int err = MakeFolders(target)) {
                    if (!Fail(rel, err))
                        return Stop();
                    continue;
                }
                targetReady = true;
            }
            if (int err = CopyRegularFile(from, to, true)) {
                if (!Fail(rel, err))
                    return Stop();
                continue;
            }
            ++m_report.copied;
        }
        m_ancestors.pop_back();
        return true;
    }

    int FirstError() const { return m_firstError; }

private:
    bool UpToDate(const struct stat& source, const fs::path& target) const
    {
        struct stat st;
        if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        auto nanoseconds = [](const struct timespec& t) {
            return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
        };
        return nanoseconds(st.st_mtim) + kCopyTimeWindow * 1000000000LL >= nanoseconds(source.st_mtim);
    }

    bool IsAncestor(const struct stat& st) const
    {
        return std::any_of(m_ancestors.begin(), m_ancestors.end(),
                           [&](const auto& a) { return a.first == st.st_dev && a.second == st.st_ino; });
    }

    // Records a failure; true when the copy goes on.
    bool Fail(const UnicodeString& relative, int err)
    {
        if (m_firstError == 0)
            m_firstError = err;
        m_report.failed.push_back({relative.empty() ? m_from : m_from + u"\\" + relative, err});
        return m_options.carryOnPastErrors;
    }

    bool Stop()
    {
        m_ancestors.pop_back();
        return false;
    }

    const CopyTreeOptions& m_options;
    CopyTreeReport& m_report;
    UnicodeString m_from;
    std::vector<std::pair<dev_t, ino_t>> m_ancestors;
    int m_firstError = 0;
};

char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

void InjectWriteFault(int nth, int err, std::size_t partBytes)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faultCountdown = nth > 0 ? nth : 0;
    g_faultErr = err != 0 ? err : EIO;
    g_faultPart = partBytes;
}

void SimulateNoHardLinks(bool on)
{
    g_simulateNoLinks = on;
}

void SimulateEpermForTakenNames(bool on)
{
    g_epermForTaken = on;
}

void SimulateClientOnlyFileLocks(bool on)
{
    g_localFileLocks = on;
}

void LoseNextExclusiveCreate(std::string_view rivalBytes)
{
    std::lock_guard<std::mutex> lock(g_rivalMutex);
    g_rivalBytes = std::string(rivalBytes);
}

void ClearFaults()
{
    InjectWriteFault(0);
    g_simulateNoLinks = false;
    g_epermForTaken = false;
    g_localFileLocks = false;
    {
        std::lock_guard<std::mutex> lock(g_rivalMutex);
        g_rivalBytes.reset();
    }
    std::lock_guard<std::mutex> lock(g_linklessMutex);
    g_linklessFolders.clear();
}

namespace {

// The status a stat finds at `path` (links followed), or an errno.
int StatusOf(UnicodeStringView path, struct stat& st)
{
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        if (at.earlier)
            return at.earlier;
        if (::stat(p.c_str(), &st) == 0)
            return 0;
        const int err = Errno();
        return !at.last && NotFound(err) ? TryResolved(at, err) : err;
    });
}

} // namespace

bool FileExists(UnicodeStringView path)
{
    struct stat st;
    return StatusOf(path, st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(UnicodeStringView path)
{
    struct stat st;
    return StatusOf(path, st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> FileSize(UnicodeStringView path)
{
    struct stat st;
    if (StatusOf(path, st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool FileLockHoldsBetweenPCs(UnicodeStringView path)
{
    if (g_localFileLocks)
        return false;
    bool local = false;
    OnExisting(path, [&](const fs::path& p, Attempt& at) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0) {
            local = LocalFileSystemOf(st.st_dev, -1, p.c_str());
            return 0;
        }
        const int err = Errno();
        return !at.last && NotFound(err) ? TryResolved(at, err) : err;
    });
    return local;
}

int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling)
{
    bytes.clear();
    return OnExisting(
        path,
        [&](const fs::path& p, Attempt& at) {
            int fd = -1;
            struct stat st;
            if (int err = OpenRegular(p, O_RDONLY, fd, st, at))
                return err;
            const int err = ReadBounded(fd, static_cast<std::int64_t>(st.st_size), maxBytes, bytes);
            ::close(fd);
            if (err)
                bytes.clear();
            return err;
        },
        spelling);
}

int ReadWholeFile(UnicodeStringView path, std::string& bytes)
{
    return ReadWholeFile(path, bytes, kDefaultReadBound);
}

int WriteWholeFile(UnicodeStringView path, std::string_view bytes)
{
    int fault = TakeFault();
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    mode_t mode = 0666;
    struct stat st;
    const int targetErr = TargetStatus(p, st);
    if (targetErr != 0 && targetErr != ENOENT)
        return targetErr;
    const bool replacing = targetErr == 0;
    if (replacing)
        mode = st.st_mode & 07777;
    const fs::path folder = p.parent_path();
    const bool lookForLeftovers = LeftoverLookDue(folder);
    std::time_t writtenAt = 0;
    fs::path temp;
    int err = WriteTemp(p, bytes, replacing ? &mode : nullptr, temp, lookForLeftovers ? &writtenAt : nullptr);
    if (err)
        return err;
    if (fault) {
        ::unlink(temp.c_str());
        return fault;
    }
    if (::rename(temp.c_str(), p.c_str()) != 0) {
        err = Errno();
        ::unlink(temp.c_str());
        return err;
    }
    SyncFolderOf(p);
    if (lookForLeftovers && writtenAt != 0)
        RemoveLeftovers(folder, writtenAt);
    return 0;
}

namespace {

// A file's own advisory lock. The kernel drops it with the process, so a
// kill leaves nothing standing. It excludes every process of this machine,
// and of every PC where the file system passes it to the file server; a share
// whose client keeps it to itself (sshfs) grants it at once and excludes no
// other PC (see FileLockHoldsBetweenPCs).
void LockExclusive(int fd)
{
    if (g_localFileLocks)
        return;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Writes with O_APPEND, noting where the bytes went. `fault`, when set,
// fails the write after `part` bytes, as a disk that fills part-way.
int WriteAppending(int fd, std::string_view bytes, int fault, std::size_t part, AppendSpan& span)
{
    if (fault)
        bytes = bytes.substr(0, std::min(part, bytes.size()));
    const int err = WriteAll(fd, bytes, &span);
    return err ? err : fault;
}

// Cuts a failed append back to where it began, as long as nothing but its
// own bytes (or fewer, where a share lost some) lies past that point.
void CutBack(int fd, AppendSpan& span)
{
    Settle(fd, span);
    struct stat st;
    if (span.start < 0 || !span.joined || ::fstat(fd, &st) != 0)
        return;
    if (st.st_size > span.start && st.st_size <= span.end)
        while (::ftruncate(fd, span.start) != 0 && errno == EINTR) {
        }
}

// Whether a close of a file on the device of `st` can report a failed write:
// a share may hold writes back until the close (sshfs, NFS); a local disk
// reports them at fsync only.
bool CloseMayFail(const struct stat& st, int fd)
{
    return !LocalFileSystemOf(st.st_dev, fd, nullptr);
}

// The write of an append on its open and locked descriptor, then its close.
// A share may hold the write back and report its failure only when the file
// is closed (sshfs, NFS): the close of a second descriptor shows it while the
// lock and a descriptor to cut back with remain. After that flush the last
// close has nothing left to fail with, unless no second descriptor could be had.
// `opened` (the file's status, when known) spares that second descriptor on
// a local disk. `settle` has the span noted in full before the last close.
int WriteAppendAndClose(int fd, std::string_view bytes, int fault, std::size_t part, AppendSpan& span,
                        const struct stat* opened = nullptr, bool settle = false)
{
    int err = WriteAppending(fd, bytes, fault, part, span);
    const bool flushAtClose = !opened || CloseMayFail(*opened, fd);
    const int spare = flushAtClose ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (settle)
        Settle(fd, span);
    if (spare >= 0) {
        const int flushErr = CloseChecked(fd);
        fd = spare;
        if (err == 0)
            err = flushErr;
    }
    if (err != 0)
        CutBack(fd, span);
    const int closeErr = CloseChecked(fd);
    return err ? err : spare >= 0 ? 0 : closeErr;
}

} // namespace

int AppendToFile(UnicodeStringView path, std::string_view bytes, AppendedBytes* appended, bool foundMissing)
{
    if (appended)
        *appended = {};
    std::size_t part = 0;
    const int fault = TakeFault(&part);
    if (fault && part == 0)
        return fault;
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        struct stat st {};
        if (int err = OpenForUpdate(p, O_WRONLY | O_APPEND, true, fd, at, &st, foundMissing))
            return err;
        // Exclusive among appenders, so a failed append is cut back before
        // another lands behind it. Where the lock holds on this client alone,
        // another PC's append may land behind a failed one, which is then
        // left as it is rather than cut with the other's bytes (CutBack).
        LockExclusive(fd);
        // A file made by the open has no status in `st` yet: its identity,
        // for a take-back, is asked for then.
        const bool known = st.st_ino != 0;
        if (appended && !known && ::fstat(fd, &st) != 0)
            appended = nullptr;
        AppendSpan span;
        const int err =
            WriteAppendAndClose(fd, bytes, fault, part, span, known || appended ? &st : nullptr, appended != nullptr);
        if (err == 0 && appended && span.start >= 0)
            *appended = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                         static_cast<std::int64_t>(span.start), static_cast<std::int64_t>(span.end - span.start)};
        return err;
    });
}

int TakeBackAppend(UnicodeStringView path, const AppendedBytes& appended)
{
    const int fault = TakeFault();
    if (appended.offset < 0)
        return EINVAL;
    if (fault)
        return fault;
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        if (int err = OpenForUpdate(p, O_WRONLY, false, fd, at))
            return err;
        LockExclusive(fd);
        struct stat st;
        int err = ::fstat(fd, &st) != 0 ? Errno() : 0;
        if (err == 0 && (static_cast<std::uint64_t>(st.st_dev) != appended.device ||
                         static_cast<std::uint64_t>(st.st_ino) != appended.inode ||
                         static_cast<std::int64_t>(st.st_size) != appended.offset + appended.size))
            err = ESTALE;
        while (err == 0 && ::ftruncate(fd, static_cast<off_t>(appended.offset)) != 0)
            if (errno != EINTR)
                err = Errno();
        const int closeErr = CloseChecked(fd);
        return err ? err : closeErr;
    });
}

namespace {

// Appenders and a rewrite of an appended file meet on the file's advisory
// lock: an appender holds it around its write (exclusive, as every append
// does, so that a failed one is cut back before another lands behind it),
// once it has seen that the name still leads to the file it opened; the
// rewrite takes it on the replaced file after its successor stands at the
// name. So every append either ends before the rewrite copies the replaced
// file's tail, or finds the successor. Where the lock holds on this client
// alone, that is so only among the processes of this PC: another PC's append
// that opened the replaced file before the rename and writes after its tail
// was copied is missed.
bool StillAtName(int fd, const fs::path& p)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::stat(p.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

constexpr int kReplacedRetries = 16;

} // namespace

int AppendRecord(UnicodeStringView path, std::string_view record, std::size_t recordBytes, std::int64_t& tornAt)
{
    tornAt = -1;
    std::size_t part = 0;
    const int fault = TakeFault(&part);
    if (fault && part == 0)
        return fault;
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        for (int retry = 0;; ++retry) {
            int fd = -1;
            struct stat st {}; // a file made by this open is empty
            if (int err = OpenForUpdate(p, O_WRONLY | O_APPEND, true, fd, at, &st))
                return err;
            LockExclusive(fd);
            // Replaced by a rewrite since the open: the record belongs in the file now at the name.
            if (retry < kReplacedRetries && !StillAtName(fd, p)) {
                ::close(fd);
                continue;
            }
            if (::fstat(fd, &st) != 0)
                st.st_size = 0;
            // A record cut short by an append that could not be cut back
            // (or by a crash) is completed with zeros in the same write.
            const std::size_t torn = recordBytes > 0 ? static_cast<std::size_t>(st.st_size) % recordBytes : 0;
            std::string completed;
            if (torn != 0) {
                completed.assign(recordBytes - torn, '\0');
                completed.append(record);
            }
            AppendSpan span;
            const int err = WriteAppendAndClose(fd, torn != 0 ? std::string_view(completed) : record, fault, part, span);
            if (err == 0 && torn != 0)
                tornAt = static_cast<std::int64_t>(st.st_size);
            return err;
        }
    });
}

int RewriteAppendedFile(UnicodeStringView path, std::size_t recordBytes, std::size_t maxBytes,
                        const std::function<int(std::string& records)>& rebuild, std::int64_t* gained)
{
    if (gained)
        *gained = 0;
    if (recordBytes == 0)
        return EINVAL;
    const fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    int old = -1;
    struct stat st;
    if (int err = OpenRegular(p, O_RDONLY, old, st, LinkAtName::Refuse))
        return err;
    struct Closer {
        int& fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closeOld{old};

    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), maxBytes);
    std::string records;
    if (int err = ReadAtFd(old, 0, wanted / recordBytes * recordBytes, records))
        return err;
    // Whole records only: a record still being appended is copied with the tail.
    const std::int64_t copied = static_cast<std::int64_t>(records.size() / recordBytes * recordBytes);
    records.resize(static_cast<std::size_t>(copied));
    if (int err = rebuild(records))
        return err;

    const int fault = TakeFault();
    fs::path temp;
    const mode_t mode = st.st_mode & 07777;
    int fd = OpenTempBeside(p, temp, mode);
    if (fd < 0)
        return Errno();
    Closer closeNew{fd};
    ::fchmod(fd, mode);
    int err = fault ? fault : WriteAll(fd, records);
    if (err == 0 && ::fsync(fd) != 0)
        err = Errno();
    if (err == 0 && ::rename(temp.c_str(), p.c_str()) != 0)
        err = Errno();
    if (err != 0) {
        ::unlink(temp.c_str());
        return err;
    }
    SyncFolderOf(p);

    // Appends under way into the replaced file end before this lock is had;
    // later ones find the new file. What the old file gained past the copied
    // records follows in whole records, a torn one completed with zeros.
    LockExclusive(old);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0)
        return Errno();
    const std::size_t chunk = std::max<std::size_t>(1, 65536 / recordBytes) * recordBytes;
    std::int64_t at = copied;
    std::int64_t added = 0;
    for (;;) {
        std::string tail;
        if (int readErr = ReadAtFd(old, at, chunk, tail))
            return readErr;
        if (tail.empty())
            break;
        at += static_cast<std::int64_t>(tail.size());
        if (tail.size() % recordBytes != 0)
            tail.resize((tail.size() / recordBytes + 1) * recordBytes, '\0');
        if (int writeErr = WriteAll(fd, tail))
            return writeErr;
        added += static_cast<std::int64_t>(tail.size());
        if (gained)
            *gained = added;
    }
    if (added > 0 && ::fsync(fd) != 0)
        return Errno();
    return 0;
}

int ReadAt(UnicodeStringView path, std::int64_t offset, std::size_t size, std::string& bytes)
{
    if (offset < 0) {
        bytes.clear();
        return EINVAL;
    }
    const int err = OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        struct stat st;
        if (int openErr = OpenRegular(p, O_RDONLY, fd, st, at))
            return openErr;
        return ReadAtOpen(fd, offset, size, bytes);
    });
    if (err != 0)
        bytes.clear();
    return err;
}

int WriteAt(UnicodeStringView path, std::int64_t offset, std::string_view bytes, bool create)
{
    int fault = TakeFault();
    if (offset < 0)
        return EINVAL;
    if (fault)
        return fault;
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        if (int err = OpenForUpdate(p, O_WRONLY, create, fd, at))
            return err;
        int err = PWriteAll(fd, bytes, static_cast<off_t>(offset));
        int closeErr = CloseChecked(fd);
        return err ? err : closeErr;
    });
}

int InPlaceFile::ReadAt(std::int64_t offset, std::size_t size, std::string& bytes)
{
    if (offset < 0) {
        bytes.clear();
        return EINVAL;
    }
    return ReadAtFd(m_fd, offset, size, bytes);
}

int InPlaceFile::WriteAt(std::int64_t offset, std::string_view bytes)
{
    if (int fault = TakeFault())
        return fault;
    if (offset < 0)
        return EINVAL;
    return PWriteAll(m_fd, bytes, static_cast<off_t>(offset));
}

int UpdateInPlace(UnicodeStringView path, bool reading, const std::function<int(InPlaceFile&)>& work)
{
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        struct stat st;
        if (int err = OpenForUpdate(p, reading ? O_RDWR : O_WRONLY, false, fd, at, &st))
            return err;
        // A read and write back of a record must not lose another process's
        // change made between them. The file lock sees to that on a local
        // disk; on a share it may hold on this client alone, so there the
        // caller takes a lock file around an update that none guards.
        LockExclusive(fd);
        InPlaceFile file(fd, static_cast<std::int64_t>(st.st_size));
        const int err = work(file);
        const int closeErr = CloseChecked(fd);
        return err ? err : closeErr;
    });
}

namespace {

// The files of this process that lock names are linked from, one per folder
// and content. A source is made by the process that uses it (a forked child
// makes its own: the parent may remove its source at any time).
struct LinkSource {
    fs::path path;
    pid_t maker = 0;
};
std::mutex g_sourceMutex;
std::map<std::pair<std::string, std::string>, LinkSource>* g_sources = nullptr;
constexpr std::size_t kMostSources = 64;

// This process's id, asked of the system once and again only in a forked child.
std::atomic<pid_t> g_ownPid{0};

pid_t OwnPid()
{
    pid_t pid = g_ownPid.load(std::memory_order_relaxed);
    if (pid != 0)
        return pid;
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, [] { g_ownPid.store(0); }); });
    pid = ::getpid();
    g_ownPid.store(pid, std::memory_order_relaxed);
    return pid;
}

// Under g_sourceMutex: deletes the sources this process made and forgets all.
void ForgetSources()
{
    for (const auto& [key, source] : *g_sources)
        if (source.maker == OwnPid())
            ::unlink(source.path.c_str());
    g_sources->clear();
}

void RemoveOwnSources()
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (g_sources)
        ForgetSources();
}

// The source holding `bytes` in `folder`, made there when this process has
// none, when it is `gone` (removed by a clean-up), or on `renew`: a fresh one
// then replaces it, so that a source in use never ages into a leftover.
// `madeAt` receives a made source's modification time.
int SourceIn(const fs::path& folder, std::string_view bytes, bool renew, const fs::path* gone, fs::path& source,
             std::time_t& madeAt)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (!g_sources) {
        g_sources = new std::map<std::pair<std::string, std::string>, LinkSource>;
        std::atexit(RemoveOwnSources);
    }
    const auto key = std::make_pair(folder.native(), std::string(bytes));
    auto it = g_sources->find(key);
    const bool own = it != g_sources->end() && it->second.maker == OwnPid();
    if (own && !renew && !(gone && *gone == it->second.path)) {
        source = it->second.path;
        return 0;
    }
    fs::path made;
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        made = folder / SourceName();
        const int fd = OpenOwnTemp(made, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = Errno();
            continue;
        }
        err = WriteAll(fd, bytes);
        struct stat st;
        if (err == 0 && ::fstat(fd, &st) == 0)
            madeAt = st.st_mtime;
        const int closeErr = CloseChecked(fd);
        err = err ? err : closeErr;
        if (err)
            ::unlink(made.c_str());
    }
    if (err)
        return err;
    if (own)
        ::unlink(it->second.path.c_str()); // a take linking from it meanwhile finds it gone and asks again
    else if (it == g_sources->end() && g_sources->size() >= kMostSources)
        ForgetSources();
    (*g_sources)[key] = {made, OwnPid()};
    source = made;
    return 0;
}

// After a remembered folder proved gone: `path` resolved in full under its
// own spelling into `p`; EEXIST when the name is taken there, ENOENT when it
// cannot be resolved, else 0.
int ResolveFreeNameAsGiven(UnicodeStringView path, fs::path& p)
{
    p = ResolvePathNameAsGiven(path);
    if (p.empty())
        return ENOENT;
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? EEXIST : 0;
}

// Whether the name `p` is a regular file holding exactly `bytes`, read
// without following a link at it.
bool NameHolds(const fs::path& p, std::string_view bytes)
{
    const int fd = ::open(p.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0)
        return false;
    struct stat st;
    bool holds = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(bytes.size());
    if (holds) {
        std::string read;
        holds = ReadAtFd(fd, 0, bytes.size() + 1, read) == 0 && read == bytes;
    }
    ::close(fd);
    return holds;
}

// A non-durable exclusive create of bytes made again and again: one link from
// the source, so the name holds the bytes whole the moment it exists. A source
// gone (removed as a leftover by another PC's clean-up) is made anew. The
// folder is written by every user: a source replaced under its name (an
// empty file, another number, a FIFO, a link) would make the name stand for
// someone else, or for no one, while its taker thinks it holds it. So the
// name counts as made only when it holds the bytes; else it is deleted and
// the create tried again from a fresh source.
int LinkFromSource(UnicodeStringView path, fs::path p, bool settled, std::string_view bytes, int fault)
{
    fs::path folder = p.parent_path();
    const bool lookForLeftovers = LeftoverLookDue(folder);
    std::time_t madeAt = 0;
    fs::path source;
    fs::path lost;
    const fs::path* gone = nullptr;
    int err = 0;
    for (int round = 0; round < 3; ++round) {
        err = SourceIn(folder, bytes, lookForLeftovers && round == 0, gone, source, madeAt);
        if (err == 0) {
            if (fault)
                return fault;
            LoseRaceIfAsked(p);
            err = LinkTo(source, p);
            if (err == 0 && !NameHolds(p, bytes)) {
                ::unlink(p.c_str());
                err = EEXIST; // not had, unless a fresh source takes it
            } else if (err != ENOENT) {
                break;
            }
            lost = source;
            gone = &lost;
            continue;
        }
        // A remembered folder gone meanwhile: the path resolved in full.
        if (!NotFound(err) || settled)
            break;
        settled = true;
        if (int taken = ResolveFreeNameAsGiven(path, p))
            return taken;
        folder = p.parent_path();
    }
    if (lookForLeftovers && madeAt != 0)
        RemoveLeftovers(folder, madeAt, true);
    // A race lost under an EPERM came back as EEXIST: this name is free.
    if (LinkUnsupported(err)) {
        NoteLinkless(folder);
        return CreateExclusiveByOpen(p, bytes, false);
    }
    return err;
}

} // namespace

int CreateExclusive(UnicodeStringView path, std::string_view bytes, bool durable, Spelling spelling, Content content)
{
    bool seen = false;
    bool settled = true;
    fs::path p;
    if (spelling == Spelling::AsGiven) {
        // Remembered folders trusted: a folder gone meanwhile fails the
        // temporary file's create, and the path is then resolved in full.
        p = ResolvePathForOpen(path, settled);
        // A link from a source finds a taken name itself, writing nothing;
        // only a pending fault must not be spent on a name that is taken.
        struct stat st;
        seen = !p.empty() && (content == Content::Once || durable || FaultPending()) && ::lstat(p.c_str(), &st) == 0;
    } else {
        p = ResolvePathForCreate(path, seen);
    }
    // Taken already: nothing to write, and no write-like step to count.
    if (seen)
        return EEXIST;
    int fault = TakeFault();
    if (p.empty())
        return ENOENT;
    if (content == Content::Repeated && !durable)
        return LinkFromSource(path, p, settled, bytes, fault);
    std::time_t writtenAt = 0;
    fs::path temp;
    bool lookForLeftovers = LeftoverLookDue(p.parent_path());
    int err = WriteTemp(p, bytes, nullptr, temp, lookForLeftovers ? &writtenAt : nullptr, durable);
    if (err && !settled && NotFound(err)) {
        if (int taken = ResolveFreeNameAsGiven(path, p))
            return taken;
        lookForLeftovers = LeftoverLookDue(p.parent_path());
        err = WriteTemp(p, bytes, nullptr, temp, lookForLeftovers ? &writtenAt : nullptr, durable);
    }
    if (err)
        return err;
    const fs::path folder = p.parent_path();
    if (fault) {
        ::unlink(temp.c_str());
        return fault;
    }
    LoseRaceIfAsked(p);
    err = LinkTo(temp, p);
    ::unlink(temp.c_str());
    if (lookForLeftovers && writtenAt != 0)
        RemoveLeftovers(folder, writtenAt);
    if (err == 0) {
        if (durable)
            SyncFolderOf(p);
        return 0;
    }
    // A race lost under an EPERM came back as EEXIST above: this name is free.
    if (LinkUnsupported(err)) {
        NoteLinkless(folder);
        return CreateExclusiveByOpen(p, bytes, durable);
    }
    return err;
}

int CreateNewFile(UnicodeStringView path, std::string_view bytes)
{
    if (int fault = TakeFault())
        return fault;
    bool settled = true;
    fs::path p = ResolvePathForOpen(path, settled);
    if (p.empty())
        return ENOENT;
    int err = CreateExclusiveByOpen(p, bytes, false);
    if (err && !settled && NotFound(err)) {
        p = ResolvePathNameAsGiven(path);
        if (p.empty())
            return ENOENT;
        err = CreateExclusiveByOpen(p, bytes, false);
    }
    return err;
}

bool ExclusiveCreateFallsBackIn(UnicodeStringView path)
{
    const fs::path folder = Resolved(path).parent_path();
    std::lock_guard<std::mutex> lock(g_linklessMutex);
    return g_linklessFolders.count(folder.native()) != 0;
}

int RenameNoReplace(UnicodeStringView from, UnicodeStringView to)
{
    int fault = TakeFault();
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    if (fault)
        return fault;
    int err = LinkTo(source, target);
    if (err == 0) {
        if (::unlink(source.c_str()) != 0) {
            err = Errno();
            ::unlink(target.c_str());
            return err;
        }
        return 0;
    }
    // Folders and link-less file systems: the kernel's own no-replace rename.
    if (LinkUnsupported(err) || err == EISDIR)
        return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? 0 : Errno();
    return err;
}

int RenameFolderNoReplace(UnicodeStringView from, UnicodeStringView to)
{
    int fault = TakeFault();
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    if (fault)
        return fault;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = Errno();
    if (err != EINVAL && err != ENOSYS)
        return err;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : Errno();
}

std::optional<std::int64_t> ModificationTime(UnicodeStringView path)
{
    const fs::path resolved = Resolved(path);
    struct stat st;
    if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtime);
}

int RenameFile(UnicodeStringView from, UnicodeStringView to)
{
    int fault = TakeFault();
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    if (fault)
        return fault;
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : Errno();
}

int DeleteFile(UnicodeStringView path, Spelling spelling)
{
    // The name as given first: a file that is there costs its unlink alone.
    return OnExisting(
        path,
        [](const fs::path& p, Attempt& at) {
            if (at.earlier)
                return at.earlier;
            if (::unlink(p.c_str()) == 0)
                return 0;
            const int err = Errno();
            return !at.last && NotFound(err) ? TryResolved(at, err) : err;
        },
        spelling);
}

int CreateDir(UnicodeStringView path)
{
    // Mostly called for a folder that is there already: one stat then. A
    // missing name is looked for in every spelling before one is made.
    bool settled = false;
    struct stat st;
    const fs::path fast = ResolvePathForOpen(path, settled);
    if (!fast.empty() && ::stat(fast.c_str(), &st) == 0)
        return EEXIST;
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    return ::mkdir(p.c_str(), 0777) == 0 ? 0 : Errno();
}

int ForceDirectories(UnicodeStringView path)
{
    // Mostly called for a folder that is there already: one stat then.
    bool settled = false;
    struct stat st;
    const fs::path fast = ResolvePathForOpen(path, settled);
    if (!fast.empty() && ::stat(fast.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    while (p.has_relative_path() && !p.has_filename())
        p = p.parent_path();
    return MakeFolders(p);
}

int RemoveTree(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    std::error_code ec;
    fs::remove_all(p, ec);
    return ec ? ec.value() : 0;
}

namespace {

int CheckInsideBase(UnicodeStringView path, const fs::path& root)
{
    const UnicodeString text(path);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of(u"\\/", start);
        if (end == UnicodeString::npos)
            end = text.size();
        if (text.compare(start, end - start, u"..") == 0)
            return EXDEV;
        start = end + 1;
    }
    const fs::path base = root.lexically_normal();
    const fs::path target = Resolved(path).lexically_normal();
    if (base.empty() || target.empty() || !base.is_absolute() || !target.is_absolute())
        return EXDEV;
    const fs::path rel = target.lexically_relative(base);
    if (rel.empty() || rel == "." || *rel.begin() == "..")
        return EXDEV;
    fs::path walk = base;
    for (const fs::path& part : rel) {
        if (part.empty() || part == ".")
            continue;
        walk /= part;
        struct stat st;
        if (::lstat(walk.c_str(), &st) != 0)
            return 0;
        if (S_ISLNK(st.st_mode))
            return ELOOP;
    }
    return 0;
}

} // namespace

int CheckInsideRoot(UnicodeStringView path, UnicodeStringView root)
{
    return CheckInsideBase(path, Resolved(root));
}

int CheckInsideDataRoot(UnicodeStringView path)
{
    return CheckInsideBase(path, fs::absolute(DataDriveRoot()));
}

int RemoveTreeInDataRoot(UnicodeStringView path)
{
    if (const int refused = CheckInsideDataRoot(path))
        return refused;
    if (const int fault = TakeFault())
        return fault;
    return RemoveTree(path);
}

int DeleteFileInDataRoot(UnicodeStringView path)
{
    if (const int refused = CheckInsideDataRoot(path))
        return refused;
    return DeleteFile(path);
}

int CopyFile(UnicodeStringView from, UnicodeStringView to, bool overwrite)
{
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    return CopyRegularFile(source, target, overwrite);
}

int CopyTree(UnicodeStringView from, UnicodeStringView to, const CopyTreeOptions& options, CopyTreeReport* report)
{
    CopyTreeReport local;
    CopyTreeReport& out = report ? *report : local;
    out = CopyTreeReport();
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    struct stat st;
    if (::stat(source.c_str(), &st) != 0)
        return Errno();
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // A target inside its source would copy itself without end.
    std::error_code ec;
    const fs::path realSource = fs::canonical(source, ec);
    const fs::path realTarget = fs::weakly_canonical(target, ec);
    if (!realSource.empty() && !realTarget.empty() && IsWithin(realTarget, realSource))
        return EINVAL;
    TreeCopier copier(options, out, from);
    copier.CopyFolder(source, st, target, UnicodeString());
    return copier.FirstError();
}

int CopyTree(UnicodeStringView from, UnicodeStringView to)
{
    return CopyTree(from, to, CopyTreeOptions());
}

bool MatchesWildcard(UnicodeStringView name, UnicodeStringView pattern)
{
    if (pattern == u"*.*")
        return true;
    // Greedy match with one back-track point: the last "*" seen.
    std::size_t n = 0, p = 0, starP = UnicodeStringView::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != UnicodeStringView::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

namespace {

// Whether a listed entry is a regular file (Files) or a folder (Folders). The
// kind the listing gives is taken as it stands; only a link (followed, as an
// open would) or a file system that gives no kind costs a look: a folder of
// thousands of day files is then listed without a stat of each.
bool HasKind(int dirFd, const dirent& entry, EntryKind kind)
{
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(dirFd, entry.d_name, &st, 0) != 0)
            return false;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    return type == (kind == EntryKind::Folders ? DT_DIR : DT_REG);
}

// The on-disk names of the entries of the resolved `folder`, sorted by bytes.
int ListOnDisk(UnicodeStringView path, const UnicodeStringView* pattern, EntryKind kind, fs::path& folder,
               std::vector<std::string>& found)
{
    found.clear();
    folder = Resolved(path);
    if (folder.empty())
        return ENOENT;
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dirFd < 0)
        return Errno();
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        const int err = Errno();
        ::close(dirFd);
        return err;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (pattern && !MatchesWildcard(FromUtf8(name), *pattern))
            continue;
        if (kind != EntryKind::Any && !HasKind(dirFd, *entry, kind))
            continue;
        found.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return 0;
}

int ListMatching(UnicodeStringView path, const UnicodeStringView* pattern, std::vector<UnicodeString>& names,
                 EntryKind kind)
{
    names.clear();
    fs::path folder;
    std::vector<std::string> found;
    if (int err = ListOnDisk(path, pattern, kind, folder, found))
        return err;
    names.reserve(found.size());
    for (const std::string& name : found)
        names.push_back(FromUtf8(name));
    return 0;
}

} // namespace

int ListDirectory(UnicodeStringView path, std::vector<UnicodeString>& names, EntryKind kind)
{
    return ListMatching(path, nullptr, names, kind);
}

int ListDirectory(UnicodeStringView path, UnicodeStringView pattern, std::vector<UnicodeString>& names, EntryKind kind)
{
    return ListMatching(path, &pattern, names, kind);
}

int ListedFiles::List(UnicodeStringView folder, UnicodeStringView pattern)
{
    m_folder.assign(folder);
    m_names.clear();
    fs::path resolved;
    const int err = ListOnDisk(folder, &pattern, EntryKind::Files, resolved, m_onDisk);
    m_resolved = resolved.string();
    if (!m_resolved.empty() && m_resolved.back() != '/')
        m_resolved += '/';
    if (err) {
        m_onDisk.clear();
        return err;
    }
    m_names.reserve(m_onDisk.size());
    for (const std::string& name : m_onDisk)
        m_names.push_back(FromUtf8(name));
    return 0;
}

int ListedFiles::ReadAt(std::size_t i, std::int64_t offset, std::size_t size, std::string& bytes) const
{
    if (offset < 0 || i >= m_onDisk.size()) {
        bytes.clear();
        return offset < 0 ? EINVAL : ENOENT;
    }
    m_path.assign(m_resolved).append(m_onDisk[i]);
    Attempt first;
    first.last = false;
    int fd = -1;
    struct stat st;
    int err = OpenRegular(m_path.c_str(), O_RDONLY, fd, st, first);
    if (err == kTryResolved)
        // Gone from the folder listed since (renamed, or the folder made anew): as any path.
        return plat::ReadAt(m_folder + u"\\" + m_names[i], offset, size, bytes);
    if (err == 0)
        err = ReadAtOpen(fd, offset, size, bytes);
    if (err != 0)
        bytes.clear();
    return err;
}

UnicodeString TempNameBeside(UnicodeStringView path)
{
    return ExtractFilePath(path) + FromUtf8(UniqueName());
}

bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

} // namespace plat
