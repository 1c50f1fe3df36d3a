// Reads and looks: whole files within a bound, bytes at an offset, a file's
// status. Each opens through the one open rule (FileOpen.h).
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

namespace {

// The status a stat finds at `path` (links followed), or an errno.
int StatusOf(UnicodeStringView path, struct stat& st)
{
    return AsShareCall(path, [&] {
        if (const int fault = TakeReadFault())
            return fault;
        // The first try stats the quickly resolved path, and a name missing there asks for the
        // full resolution instead of giving up. Only the last try lets ENOENT or ENOTDIR out as
        // the answer.
        return OnExisting(path, [&](const fs::path& p, Attempt& at) {
            // The full resolution led to the very path that was just found missing, so the first
            // errno stands and no second stat is spent on it.
            if (at.earlier)
                return at.earlier;
            if (::stat(p.c_str(), &st) == 0)
                return 0;
            const int err = Errno();
            return !at.last && NotFound(err) ? TryResolved(at, err) : err;
        });
    });
}

} // namespace

// The order of the tests decides the answer. A differing size or time means No even across
// devices, while equal ones on two devices prove nothing and give Unknown. The inode is compared
// last, and only where neither side is marked inodePerName: there, equal size, time and device are
// enough for Yes.
SameFile CompareFiles(const FileIdentity& seen, const FileIdentity& now)
{
    if (!seen.Known() || !now.Known())
        return SameFile::Unknown;
    if (seen.size != now.size || seen.modifiedNs != now.modifiedNs)
        return SameFile::No;
    if (seen.device != now.device)
        return SameFile::Unknown;
    if (seen.inodePerName || now.inodePerName)
        return SameFile::Yes;
    return seen.inode == now.inode ? SameFile::Yes : SameFile::No;
}

// False covers every failure of the look, not just a missing name. A caller that must tell an
// unreachable folder from an absent file needs the errno of LookAtFile.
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

// ENOTDIR is folded into ENOENT, so callers have one value to test for "not there". `size` is
// written only when 0 is returned and keeps its old value otherwise.
int LookAtFile(UnicodeStringView path, std::int64_t* size)
{
    struct stat st;
    if (const int err = StatusOf(path, st))
        return NotFound(err) ? ENOENT : err;
    if (!S_ISREG(st.st_mode))
        return KindError(st.st_mode);
    if (size)
        *size = static_cast<std::int64_t>(st.st_size);
    return 0;
}

std::optional<std::int64_t> FileSize(UnicodeStringView path)
{
    struct stat st;
    if (StatusOf(path, st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

// Whole seconds only, unlike the nanoseconds ReadWholeFile reports. The path is resolved in full
// at once, without the quick first try of the other looks.
std::optional<std::int64_t> ModificationTime(UnicodeStringView path)
{
    return AsShareLook(path, std::optional<std::int64_t>(), [&]() -> std::optional<std::int64_t> {
        if (TakeReadFault())
            return std::nullopt;
        const fs::path resolved = ResolvePath(path);
        struct stat st;
        if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0)
            return std::nullopt;
        return static_cast<std::int64_t>(st.st_mtime);
    });
}

bool FileLockHoldsBetweenPCs(UnicodeStringView path)
{
    if (SimulatingClientOnlyFileLocks())
        return false;
    // Stays false unless a stat succeeds, so a path that cannot be looked at is reported as not
    // holding. The errno of the call is dropped for that reason.
    bool local = false;
    AsShareCall(path, [&] {
        return OnExisting(path, [&](const fs::path& p, Attempt& at) {
            struct stat st;
            if (::stat(p.c_str(), &st) == 0) {
                local = LocalFileSystemOf(st.st_dev, -1, p.c_str());
                return 0;
            }
            const int err = Errno();
            return !at.last && NotFound(err) ? TryResolved(at, err) : err;
        });
    });
    return local;
}

int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling)
{
    // An int64 variable picks the overload that reports the modification time; the value is then
    // thrown away.
    std::int64_t unused = 0;
    return ReadWholeFile(path, bytes, maxBytes, spelling, unused);
}

namespace {

// The whole-file read; `opened` is given the status of the file opened and its descriptor.
template <class Opened>
int ReadWhole(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling, Opened&& opened)
{
    // Cleared before anything can return, since a fault or an unresolved path leaves without
    // reaching the read.
    bytes.clear();
    const int err = AsShareCall(path, [&] {
        if (const int fault = TakeReadFault())
            return fault;
        return OnExisting(
            path,
            [&](const fs::path& p, Attempt& at) {
                int fd = -1;
                struct stat st;
                if (int err = OpenExisting(p.c_str(), O_RDONLY, Use::Read, fd, st, at))
                    return err;
                // Called between the open and the read, while the descriptor is still open, so the
                // status describes the very file whose bytes follow. It has therefore been
                // reported even when the read then fails.
                opened(st, fd);
                const int err = ReadBounded(fd, static_cast<std::int64_t>(st.st_size), maxBytes, bytes);
                ::close(fd);
                return err;
            },
            spelling);
    });
    // A read that fails midway may have left some bytes; callers get either the whole content or
    // an empty string.
    if (err)
        bytes.clear();
    return err;
}

} // namespace

int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling,
                  std::int64_t& modifiedNs)
{
    return ReadWhole(path, bytes, maxBytes, spelling, [&](const struct stat& st, int) {
        // Seconds and nanoseconds joined in one count: 2 s and 5 ns give 2000000005. The caller's
        // variable is left alone when the file could not be opened.
        modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    });
}

int ReadWholeFile(UnicodeStringView path, std::string& bytes, std::size_t maxBytes, Spelling spelling,
                  FileIdentity& identity)
{
    return ReadWhole(path, bytes, maxBytes, spelling,
                     [&](const struct stat& st, int fd) { identity = IdentityOf(st, fd); });
}

int ReadWholeFile(UnicodeStringView path, std::string& bytes)
{
    return ReadWholeFile(path, bytes, kDefaultReadBound);
}

int ReadAt(UnicodeStringView path, std::int64_t offset, std::size_t size, std::string& bytes)
{
    // Refused before the path is touched, so a negative offset costs no call on the share and
    // takes no pending fault.
    if (offset < 0) {
        bytes.clear();
        return EINVAL;
    }
    const int err = AsShareCall(path, [&] {
        if (const int fault = TakeReadFault())
            return fault;
        return OnExisting(path, [&](const fs::path& p, Attempt& at) {
            int fd = -1;
            struct stat st;
            if (int openErr = OpenExisting(p.c_str(), O_RDONLY, Use::Read, fd, st, at))
                return openErr;
            return ReadAtOpen(fd, offset, size, bytes);
        });
    });
    if (err != 0)
        bytes.clear();
    return err;
}

} // namespace plat
