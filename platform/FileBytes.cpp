#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/FileFaults.h"
#include "platform/FileIO.h"

namespace plat::fileio {
namespace {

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

} // namespace

int Errno(int fallback)
{
    return errno ? errno : fallback;
}

bool DropNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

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

namespace {

// Writes all of `bytes` at `offset` (pwrite) when `positioned`, else where
// the descriptor stands (write, noting an append's landing in `span`).
int WriteLoop(int fd, std::string_view bytes, bool positioned, off_t offset, AppendSpan* span)
{
    while (!bytes.empty()) {
        const ssize_t n = positioned ? ::pwrite(fd, bytes.data(), bytes.size(), offset)
                                     : ::write(fd, bytes.data(), bytes.size());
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
        offset += n;
    }
    return 0;
}

} // namespace

int WriteAll(int fd, std::string_view bytes, AppendSpan* span)
{
    return WriteLoop(fd, bytes, false, 0, span);
}

int PWriteAll(int fd, std::string_view bytes, off_t offset)
{
    return WriteLoop(fd, bytes, true, offset, nullptr);
}

int WriteAndClose(int fd, std::string_view bytes, bool durable, std::time_t* writtenAt)
{
    int err = WriteAll(fd, bytes);
    if (err == 0 && durable && ::fsync(fd) != 0)
        err = Errno();
    struct stat st;
    if (err == 0 && writtenAt)
        *writtenAt = ::fstat(fd, &st) == 0 ? st.st_mtime : 0;
    const int closeErr = CloseChecked(fd);
    return err ? err : closeErr;
}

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

namespace {

// A FUSE mount (sshfs) numbers the inodes of each name on its client; an SMB
// mount may make its numbers on the client too (noserverino).
bool InodesPerNameOn(unsigned long fsType)
{
    switch (fsType) {
    case 0x65735546UL: // FUSE
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x517BUL:     // SMB
        return true;
    default:
        return false;
    }
}

bool InodesPerName(dev_t device, int fd)
{
    if (SimulatingInodesPerName())
        return true;
    struct Known {
        bool perName = false;
        std::chrono::steady_clock::time_point at;
    };
    // Never destroyed: a lock's last release may run late in the process's end.
    static std::mutex mutex;
    static auto* known = new std::unordered_map<dev_t, Known>;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = known->find(device);
        if (it != known->end() && now - it->second.at < std::chrono::seconds(60))
            return it->second.perName;
    }
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return true; // unknown: the time and size alone, which no mount renumbers
    const bool perName = InodesPerNameOn(static_cast<unsigned long>(fs.f_type));
    std::lock_guard<std::mutex> lock(mutex);
    if (known->size() >= 64)
        known->clear();
    (*known)[device] = {perName, now};
    return perName;
}

} // namespace

FileIdentity IdentityOf(const struct stat& st, int fd)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.size = static_cast<std::int64_t>(st.st_size);
    identity.inodePerName = InodesPerName(st.st_dev, fd);
    return identity;
}

int IdentityAt(int dirFd, const char* name, FileIdentity& identity)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Errno();
    identity = IdentityOf(st, dirFd);
    return 0;
}

int ReadSmallAt(int dirFd, const char* name, std::size_t maxBytes, std::string& bytes, FileIdentity* identity)
{
    bytes.clear();
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Errno();
    bytes.resize(maxBytes + 1);
    ssize_t got;
    while ((got = ::pread(fd, bytes.data(), bytes.size(), 0)) < 0 && errno == EINTR) {
    }
    int err = got < 0 ? (errno == ESPIPE || errno == EAGAIN ? kErrNotRegular : Errno()) : 0;
    if (err == 0 && identity) {
        struct stat st;
        if (::fstat(fd, &st) == 0)
            *identity = IdentityOf(st, fd);
        else
            err = Errno();
    }
    ::close(fd);
    if (err == 0 && static_cast<std::size_t>(got) > maxBytes)
        err = kErrTooLarge;
    bytes.resize(err ? 0 : static_cast<std::size_t>(got));
    return err;
}

namespace {
std::mutex g_fileLockWaitMutex;
std::function<int()> g_fileLockWait;

unsigned long long FileLockWaitMs()
{
    std::function<int()> wait;
    {
        std::lock_guard<std::mutex> lock(g_fileLockWaitMutex);
        wait = g_fileLockWait;
    }
    return wait ? static_cast<unsigned long long>(std::max(wait(), 0)) : 30000;
}
} // namespace

int LockExclusive(int fd)
{
    if (SimulatingClientOnlyFileLocks())
        return 0;
    // Mostly free, or held for the milliseconds of another append: asked
    // again soon, then less often. The holder is a live process of this
    // machine, so the wait is real time, also under a test's fixed clock.
    const auto start = std::chrono::steady_clock::now();
    const auto wait = std::chrono::milliseconds(FileLockWaitMs());
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return 0; // a file system without the lock: as on sshfs, it excludes nothing
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= wait)
            return kErrFileInUse;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, wait - waited));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void LockExclusiveToTheEnd(int fd)
{
    if (SimulatingClientOnlyFileLocks())
        return;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

} // namespace plat::fileio

namespace plat {

void SetFileLockWait(std::function<int()> milliseconds)
{
    std::lock_guard<std::mutex> lock(fileio::g_fileLockWaitMutex);
    fileio::g_fileLockWait = std::move(milliseconds);
}

} // namespace plat
