#include "platform/ProcessRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What keeps `dir` from being a folder after a failure `err` there: a link
// that leads nowhere, or a name taken by something that is no folder.
int WhyNoFolder(const fs::path& dir, int err)
{
    struct stat st;
    if (dir.empty() || ::lstat(dir.c_str(), &st) != 0)
        return err;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::stat(dir.c_str(), &target) != 0)
            return kErrDanglingLink;
        return S_ISDIR(target.st_mode) ? err : ENOTDIR;
    }
    return S_ISDIR(st.st_mode) ? err : ENOTDIR;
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

// A folder made by this user for itself alone: a world-writable /tmp lets
// another user plant a folder (or a link) under the name, whose records
// would then free this PC's locks.
bool OwnFolder(const fs::path& dir)
{
    struct stat st;
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

int MakeOwnFolder(const fs::path& dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Errno();
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        return Errno();
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return WhyNoFolder(dir, ENOTDIR);
    if (st.st_uid != ::getuid())
        return EACCES;
    if ((st.st_mode & 0077) != 0)
        ::chmod(dir.c_str(), 0700);
    return 0;
}

// The fallback place, made when missing.
int MakeFallbackFolder(const fs::path& dir)
{
    if (dir.empty())
        return ENOENT;
    const fs::path records = dir.parent_path();
    if (const int err = MakeOwnFolder(records))
        return err;
    return MakeOwnFolder(dir);
}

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

} // namespace

fs::path FallbackRecordFolder(UnicodeStringView folder)
{
    std::error_code ec;
    fs::path driveC = fs::absolute(DriveCRoot(), ec);
    if (ec)
        driveC = DriveCRoot();
    const std::string key = driveC.lexically_normal().native() + "\n" + ToUtf8(folder);
    const std::string base = UserRuntimeFolder();
    if (base.empty())
        return {};
    return fs::path(base) / "shelvix-records" / Fingerprint(key);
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

    const fs::path fallback = FallbackRecordFolder(folder);
    m_fallbackError = MakeFallbackFolder(fallback);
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
    const fs::path fallback = FallbackRecordFolder(FromUtf8(m_folder));
    m_fallbackError = MakeFallbackFolder(fallback);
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
    const fs::path fallback = FallbackRecordFolder(folder);
    if (OwnFolder(fallback.parent_path()) && OwnFolder(fallback))
        VisitFolder(fallback, seen, own);
}

} // namespace plat
