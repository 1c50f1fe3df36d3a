#include "platform/ProcessRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".rec";
// A record says what its process holds now: a few lines, rewritten whole by
// its owner once it has grown. More than this is no record of ours.
constexpr std::size_t kRecordBound = std::size_t{1} << 20;

int Errno()
{
    return errno != 0 ? errno : EIO;
}

bool WriteWhole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadWhole(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kRecordBound)
            return false;
    }
}

std::string UniqueStem()
{
    std::random_device device;
    std::mt19937_64 bits((static_cast<std::uint64_t>(device()) << 32) ^ device());
    static const char* const kDigits = "0123456789abcdef";
    std::string stem = std::to_string(::getpid()) + "-";
    std::uint64_t value = bits();
    for (int i = 0; i < 12; ++i, value >>= 4)
        stem += kDigits[value & 15];
    return stem;
}

bool EndsWith(const std::string& name, std::string_view suffix)
{
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What stands in the way of a record place, and where.
struct PlaceFault {
    int error = 0;
    fs::path where;
};

// The first name on the way to `dir` that is missing (ENOENT) or no folder
// (kErrDanglingLink a link that leads nowhere, ENOTDIR anything else).
PlaceFault FirstGapOnTheWay(const fs::path& dir)
{
    std::error_code ec;
    fs::path whole = fs::absolute(dir, ec);
    if (ec)
        whole = dir;
    fs::path at;
    for (const fs::path& name : whole.lexically_normal()) {
        if (name.empty())
            continue;
        at /= name;
        struct stat st;
        errno = 0;
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return {ENOTDIR, at};
            continue;
        }
        const int err = Errno();
        if (err != ENOENT)
            return {err, at};
        return {::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? kErrDanglingLink : ENOENT, at};
    }
    return {0, whole};
}

// What keeps `dir` from being a folder after a failure `err` there: a link
// that leads nowhere, or a name on the way taken by something that is no
// folder; else `err` itself.
int WhyNoFolder(const fs::path& dir, int err)
{
    if (dir.empty())
        return err;
    const int gap = FirstGapOnTheWay(dir).error;
    return gap == ENOTDIR || gap == kErrDanglingLink || gap == ELOOP ? gap : err;
}

// A record in `dir` saying `bytes`: made under a name no look takes for a
// record, locked and written before it is given its own, so a record is
// never seen unlocked while its process lives, nor saying less than it does.
int MakeRecordIn(const fs::path& dir, std::string_view bytes, int& fd, std::string& path)
{
    const std::string stem = UniqueStem();
    const fs::path made = dir / ("." + stem);
    const int made_fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made_fd < 0)
        return Errno();
    const fs::path named = dir / (stem + std::string(kSuffix));
    errno = 0;
    if (::flock(made_fd, LOCK_EX | LOCK_NB) != 0 || !WriteWhole(made_fd, bytes) ||
        ::rename(made.c_str(), named.c_str()) != 0) {
        const int err = Errno();
        ::unlink(made.c_str());
        ::close(made_fd);
        return err;
    }
    fd = made_fd;
    path = named.native();
    return 0;
}

// Whether users other than this one (and root) may put a name into the
// folder `st` describes: others may write it, or its group may and the group
// is not this user's own.
bool OthersMayWriteIn(const struct stat& st)
{
    return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getgid());
}

bool TrustedOwner(uid_t uid)
{
    return uid == ::getuid() || uid == 0;
}

// The folders of `dir` (absolute), walked from the root: each must be a
// folder of this user or of root, the last `own` of them this user's, and
// none may stand in a folder other users may write unless that folder is
// sticky (no one then removes or replaces a name of another). The last
// `ours` are this code's own: never a link, and with `make` made when
// missing and kept at mode 0700; with `make` a missing folder above them is
// made too (mode 0700, as a state folder is). A link above them is followed
// only where no other user could have put it, and where it leads is walked
// the same way. `real` gets the folder reached.
PlaceFault WalkFolders(const fs::path& dir, std::size_t own, std::size_t ours, bool make, fs::path& real,
                       int depth = 0)
{
    std::vector<fs::path> names;
    for (const fs::path& name : dir.lexically_normal().relative_path())
        if (!name.empty())
            names.push_back(name);
    if (!dir.is_absolute() || depth > 16)
        return {dir.is_absolute() ? ELOOP : ENOENT, dir};
    fs::path at = "/";
    struct stat parent;
    if (::stat(at.c_str(), &parent) != 0)
        return {Errno(), at};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool isOwn = i + own >= names.size();
        const bool isOurs = i + ours >= names.size();
        const fs::path next = at / names[i];
        struct stat st;
        errno = 0;
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT || !make)
                return {Errno(), next};
            if (::mkdir(next.c_str(), 0700) != 0 && errno != EEXIST)
                return {Errno(), next};
            if (::lstat(next.c_str(), &st) != 0)
                return {Errno(), next};
        }
        fs::path reached = next;
        if (S_ISLNK(st.st_mode)) {
            if (isOurs || !TrustedOwner(st.st_uid) || (OthersMayWriteIn(parent) && (parent.st_mode & S_ISVTX) == 0))
                return {kErrLinkAtName, next};
            std::string target(4096, '\0');
            const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
                return {n < 0 ? Errno() : ENAMETOOLONG, next};
            target.resize(static_cast<std::size_t>(n));
            fs::path led = target;
            if (led.is_relative())
                led = at / led;
            PlaceFault fault = WalkFolders(led, isOwn ? 1 : 0, 0, false, reached, depth + 1);
            if (fault.error == ENOENT)
                return {kErrDanglingLink, next};
            if (fault.error != 0)
                return fault;
            if (::stat(reached.c_str(), &st) != 0)
                return {Errno(), next};
        }
        if (!S_ISDIR(st.st_mode))
            return {ENOTDIR, next};
        if (isOwn ? st.st_uid != ::getuid() : !TrustedOwner(st.st_uid))
            return {kErrOtherUsersFolder, next};
        if (OthersMayWriteIn(parent) && (parent.st_mode & S_ISVTX) == 0)
            return {kErrOpenToOthers, at};
        if (isOurs && make && (st.st_mode & 0077) != 0 && ::chmod(reached.c_str(), 0700) == 0)
            st.st_mode &= ~static_cast<mode_t>(0077);
        at = reached;
        parent = st;
    }
    real = at;
    return {};
}

// The state folder's place: the state folder, "shelvix", "records" and the key.
constexpr std::size_t kStateOwn = 4, kStateOurs = 3;
// The runtime folder's place of earlier builds: the runtime folder,
// "shelvix-records" and the key.
constexpr std::size_t kRuntimeOwn = 3, kRuntimeOurs = 2;

// 64-bit FNV-1a, the same on every build: the key of a fallback place.
std::string Fingerprint(std::string_view text)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char* const kDigits = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 15];
    return hex;
}

void VisitFolder(const fs::path& dir, const std::function<std::string(RecordState, const std::string&)>& seen,
                 const ProcessRecord* own)
{
    std::error_code ec;
    std::vector<fs::path> records;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        if (EndsWith(name, kSuffix) && name[0] != '.' && (!own || it->path().native() != own->Path()))
            records.push_back(it->path());
    }
    for (const fs::path& path : records) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        const bool ended = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        std::string content;
        if (ReadWhole(fd, content)) {
            std::string keep = seen(ended ? RecordState::Ended : RecordState::Live, content);
            if (ended && keep.empty())
                ::unlink(path.c_str());
            else if (ended && keep != content && ::ftruncate(fd, 0) == 0)
                (void)!::pwrite(fd, keep.data(), keep.size(), 0);
        }
        ::close(fd); // lets a lock taken here go
    }
}

std::string PlaceKey(UnicodeStringView folder)
{
    std::error_code ec;
    fs::path driveC = fs::absolute(DriveCRoot(), ec);
    if (ec)
        driveC = DriveCRoot();
    return Fingerprint(driveC.lexically_normal().native() + "\n" + ToUtf8(folder));
}

// The fallback place, made when missing; `real` gets where it is.
int MakeFallbackFolder(UnicodeStringView folder, fs::path& real)
{
    return WalkFolders(FallbackRecordFolder(folder), kStateOwn, kStateOurs, true, real).error;
}

// Where builds before this one kept the fallback: in the runtime folder
// ($XDG_RUNTIME_DIR, else /tmp/shelvix-<uid>), under either, as the session
// of the program that made it had the variable or not.
std::vector<fs::path> EarlierFallbackFolders(UnicodeStringView folder)
{
    std::vector<fs::path> places;
    const std::string key = PlaceKey(folder);
    const std::string runtime = UserRuntimeFolder();
    for (const fs::path& base : {fs::path(runtime), fs::path(UserTmpRuntimeFolder())})
        if (!base.empty() && (places.empty() || places[0] != base / "shelvix-records" / key))
            places.push_back(base / "shelvix-records" / key);
    return places;
}

} // namespace

fs::path FallbackRecordFolder(UnicodeStringView folder)
{
    std::error_code ec;
    fs::path state = fs::absolute(UserStateFolder(), ec);
    if (ec)
        state = UserStateFolder();
    return state.lexically_normal() / "shelvix" / "records" / PlaceKey(folder);
}

fs::path RecordPlaceInTheWay(UnicodeStringView folder, bool fallback)
{
    if (fallback) {
        const fs::path place = FallbackRecordFolder(folder);
        fs::path real;
        const PlaceFault fault = WalkFolders(place, kStateOwn, kStateOurs, false, real);
        return fault.error != 0 ? fault.where : real;
    }
    const fs::path dir = ResolvePath(folder);
    if (dir.empty())
        return DriveCRoot();
    return FirstGapOnTheWay(dir).where;
}

ProcessRecord::~ProcessRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProcessRecord::Open(UnicodeStringView folder)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_folder = ToUtf8(folder);
    m_inFallback = false;
    m_folderError = m_fallbackError = 0;
    m_path.clear();

    m_folderError = ForceDirectories(folder);
    const fs::path dir = ResolvePath(folder);
    if (m_folderError == 0)
        m_folderError = dir.empty() ? ENOENT : MakeRecordIn(dir, {}, m_fd, m_path);
    if (m_folderError == 0)
        return true;
    m_folderError = WhyNoFolder(dir, m_folderError);

    fs::path fallback;
    m_fallbackError = MakeFallbackFolder(folder, fallback);
    if (m_fallbackError == 0)
        m_fallbackError = MakeRecordIn(fallback, {}, m_fd, m_path);
    m_inFallback = m_fallbackError == 0;
    return m_inFallback;
}

bool ProcessRecord::Append(std::string_view bytes)
{
    errno = 0;
    if (m_fd >= 0 && WriteWhole(m_fd, bytes))
        return true;
    m_writeError = Errno();
    return false;
}

bool ProcessRecord::Rewrite(std::string_view bytes)
{
    errno = 0;
    // O_APPEND: after the cut the write lands at the start.
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && WriteWhole(m_fd, bytes))
        return true;
    m_writeError = Errno();
    return false;
}

bool ProcessRecord::MoveToFallback(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    if (m_inFallback) {
        m_fallbackError = m_writeError;
        return false;
    }
    m_folderError = m_writeError;
    fs::path fallback;
    m_fallbackError = MakeFallbackFolder(FromUtf8(m_folder), fallback);
    int fd = -1;
    std::string path;
    if (m_fallbackError == 0)
        m_fallbackError = MakeRecordIn(fallback, bytes, fd, path);
    if (m_fallbackError != 0)
        return false;
    // The new record names all before the old one goes: a look meanwhile
    // finds both live.
    Remove();
    m_fd = fd;
    m_path = path;
    m_inFallback = true;
    return true;
}

void ProcessRecord::Remove()
{
    if (m_fd < 0)
        return;
    // A record that cannot be unlinked (a drive gone read-only) says nothing more.
    if (::unlink(m_path.c_str()) != 0)
        (void)!::ftruncate(m_fd, 0);
    ::close(m_fd);
    m_fd = -1;
}

void ProcessRecord::Forget()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void VisitRecords(UnicodeStringView folder, const std::function<std::string(RecordState, const std::string&)>& seen,
                  const ProcessRecord* own)
{
    const fs::path dir = ResolvePath(folder);
    if (!dir.empty())
        VisitFolder(dir, seen, own);
    std::vector<fs::path> visited;
    const auto visit = [&](const fs::path& place, std::size_t ownFolders, std::size_t oursFolders) {
        fs::path real;
        if (WalkFolders(place, ownFolders, oursFolders, false, real).error != 0 ||
            std::find(visited.begin(), visited.end(), real) != visited.end())
            return;
        visited.push_back(real);
        VisitFolder(real, seen, own);
    };
    visit(FallbackRecordFolder(folder), kStateOwn, kStateOurs);
    for (const fs::path& earlier : EarlierFallbackFolders(folder))
        visit(earlier, kRuntimeOwn, kRuntimeOurs);
}

} // namespace plat
