#include "platform/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::mutex g_faultMutex;
int g_faultCountdown = 0;
int g_faultErr = EIO;

// Counts one write-like operation; the error to fail it with, or 0.
int TakeFault()
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultCountdown <= 0)
        return 0;
    if (--g_faultCountdown > 0)
        return 0;
    return g_faultErr;
}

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

fs::path Resolved(UnicodeStringView path)
{
    return ResolvePath(path);
}

int Errno(int fallback = EIO)
{
    return errno ? errno : fallback;
}

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Errno();
        }
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int PWriteAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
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
            if (errno == EINTR)
                continue;
            return Errno();
        }
        if (n == 0)
            return 0;
        if (int err = sink(std::string_view(buffer, static_cast<std::size_t>(n))))
            return err;
    }
}

int CloseChecked(int fd)
{
    return ::close(fd) == 0 ? 0 : Errno();
}

// A new file beside `target` (exclusive create, retried on a name clash).
int OpenTempBeside(const fs::path& target, fs::path& temp, mode_t mode)
{
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder / UniqueName();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Writes `bytes` into a fresh temporary file beside `target`, synced and closed.
// `keepMode` (the mode of the file being replaced) is set past the umask.
int WriteTemp(const fs::path& target, std::string_view bytes, const mode_t* keepMode, fs::path& temp)
{
    int fd = OpenTempBeside(target, temp, keepMode ? *keepMode : 0666);
    if (fd < 0)
        return Errno();
    if (keepMode)
        ::fchmod(fd, *keepMode);
    int err = WriteAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0)
        err = Errno();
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

void SyncFolderOf(const fs::path& path)
{
    fs::path folder = path.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int CreateExclusiveByOpen(const fs::path& target, std::string_view bytes)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Errno();
    int err = WriteAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0)
        err = Errno();
    int closeErr = CloseChecked(fd);
    if (err == 0)
        err = closeErr;
    // A name that holds less than its content would read as something else.
    if (err != 0)
        ::unlink(target.c_str());
    return err;
}

int CopyRegularFile(const fs::path& from, const fs::path& to, bool overwrite)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Errno();
    struct stat st;
    if (::fstat(in, &st) != 0) {
        int err = Errno();
        ::close(in);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    if (!overwrite && ::access(to.c_str(), F_OK) == 0) {
        ::close(in);
        return EEXIST;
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
    if (err == 0 && ::fsync(out) != 0)
        err = Errno();
    int closeErr = CloseChecked(out);
    if (err == 0)
        err = closeErr;
    if (err == 0) {
        if (overwrite) {
            if (::rename(temp.c_str(), to.c_str()) != 0)
                err = Errno();
        } else if (::link(temp.c_str(), to.c_str()) != 0) {
            err = Errno();
            if (LinkUnsupported(err))
                err = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0
                          ? 0 : Errno();
        }
    }
    ::unlink(temp.c_str());
    return err;
}

} // namespace

void InjectWriteFault(int nth, int err)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faultCountdown = nth > 0 ? nth : 0;
    g_faultErr = err != 0 ? err : EIO;
}

void ClearFaults()
{
    InjectWriteFault(0);
}

bool FileExists(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> FileSize(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    struct stat st;
    if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

int ReadWholeFile(UnicodeStringView path, std::string& bytes)
{
    bytes.clear();
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Errno();
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    const int err = ReadChunks(fd, [&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return 0;
    });
    ::close(fd);
    if (err)
        bytes.clear();
    return err;
}

int WriteWholeFile(UnicodeStringView path, std::string_view bytes)
{
    int fault = TakeFault();
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    mode_t mode = 0666;
    bool replacing = false;
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        mode = st.st_mode & 07777;
        replacing = true;
    }
    fs::path temp;
    int err = WriteTemp(p, bytes, replacing ? &mode : nullptr, temp);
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
    return 0;
}

int AppendToFile(UnicodeStringView path, std::string_view bytes)
{
    int fault = TakeFault();
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    if (fault)
        return fault;
    int fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Errno();
    int err = WriteAll(fd, bytes);
    int closeErr = CloseChecked(fd);
    return err ? err : closeErr;
}

int ReadAt(UnicodeStringView path, std::int64_t offset, std::size_t size, std::string& bytes)
{
    bytes.clear();
    if (offset < 0)
        return EINVAL;
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Errno();
    bytes.resize(size);
    std::size_t got = 0;
    int err = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = Errno();
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(err ? 0 : got);
    return err;
}

int WriteAt(UnicodeStringView path, std::int64_t offset, std::string_view bytes, bool create)
{
    int fault = TakeFault();
    if (offset < 0)
        return EINVAL;
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    if (fault)
        return fault;
    int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0)
        return Errno();
    int err = PWriteAll(fd, bytes, static_cast<off_t>(offset));
    int closeErr = CloseChecked(fd);
    return err ? err : closeErr;
}

int CreateExclusive(UnicodeStringView path, std::string_view bytes)
{
    int fault = TakeFault();
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    fs::path temp;
    int err = WriteTemp(p, bytes, nullptr, temp);
    if (err)
        return err;
    if (fault) {
        ::unlink(temp.c_str());
        return fault;
    }
    err = ::link(temp.c_str(), p.c_str()) == 0 ? 0 : Errno();
    ::unlink(temp.c_str());
    if (err == 0) {
        SyncFolderOf(p);
        return 0;
    }
    if (LinkUnsupported(err))
        return CreateExclusiveByOpen(p, bytes);
    return err;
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
    if (::link(source.c_str(), target.c_str()) == 0) {
        if (::unlink(source.c_str()) != 0) {
            int err = Errno();
            ::unlink(target.c_str());
            return err;
        }
        return 0;
    }
    int err = Errno();
    // Folders and link-less file systems: the kernel's own no-replace rename.
    if (LinkUnsupported(err) || err == EISDIR)
        return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0
                   ? 0 : Errno();
    return err;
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

int DeleteFile(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    return ::unlink(p.c_str()) == 0 ? 0 : Errno();
}

int CreateDir(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    return ::mkdir(p.c_str(), 0777) == 0 ? 0 : Errno();
}

int ForceDirectories(UnicodeStringView path)
{
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec)
        return ec.value();
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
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

int CopyFile(UnicodeStringView from, UnicodeStringView to, bool overwrite)
{
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    return CopyRegularFile(source, target, overwrite);
}

int CopyTree(UnicodeStringView from, UnicodeStringView to)
{
    fs::path source = Resolved(from);
    fs::path target = Resolved(to);
    if (source.empty() || target.empty())
        return ENOENT;
    struct stat st;
    if (::stat(source.c_str(), &st) != 0)
        return Errno();
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec)
        return ec.value();
    fs::copy(source, target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             ec);
    return ec ? ec.value() : 0;
}

int ListDirectory(UnicodeStringView path, std::vector<UnicodeString>& names, EntryKind kind)
{
    names.clear();
    fs::path p = Resolved(path);
    if (p.empty())
        return ENOENT;
    DIR* dir = ::opendir(p.c_str());
    if (!dir)
        return Errno();
    std::vector<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (kind != EntryKind::Any) {
            struct stat st;
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0)
                continue;
            bool folder = S_ISDIR(st.st_mode);
            if (kind == EntryKind::Folders ? !folder : !S_ISREG(st.st_mode))
                continue;
        }
        found.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    names.reserve(found.size());
    for (const std::string& name : found)
        names.push_back(FromUtf8(name));
    return 0;
}

UnicodeString TempNameBeside(UnicodeStringView path)
{
    return ExtractFilePath(path) + FromUtf8(UniqueName());
}

} // namespace plat
