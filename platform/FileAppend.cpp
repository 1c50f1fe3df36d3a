// Appends: whole or not at all, under the file's advisory lock; the take-back
// of an append that stands; and the rewrite of a file others append to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"
#include "platform/FileTemp.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

namespace {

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

int AppendToFile(UnicodeStringView path, std::string_view bytes, AppendedBytes* appended, bool foundMissing)
{
    return AsShareCall(path, [&] {
        if (appended)
            *appended = {};
        std::size_t part = 0;
        const int fault = TakeFault(&part);
        if (fault && part == 0)
            return fault;
        return OnExisting(path, [&](const fs::path& p, Attempt& at) {
            int fd = -1;
            struct stat st {};
            if (int err = OpenForChange(p, O_WRONLY | O_APPEND, true, fd, at, &st, foundMissing))
                return err;
            // Exclusive among appenders, so a failed append is cut back before
            // another lands behind it. Where the lock holds on this client alone,
            // another PC's append may land behind a failed one, which is then
            // left as it is rather than cut with the other's bytes (CutBack).
            if (int err = LockExclusive(fd)) {
                ::close(fd);
                return err;
            }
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
    });
}

int TakeBackAppend(UnicodeStringView path, const AppendedBytes& appended)
{
    return AsShareCall(path, [&] {
        const int fault = TakeFault();
        if (appended.offset < 0)
            return EINVAL;
        if (fault)
            return fault;
        return OnExisting(path, [&](const fs::path& p, Attempt& at) {
            int fd = -1;
            struct stat st;
            if (int err = OpenForChange(p, O_WRONLY, false, fd, at, &st))
                return err;
            if (int err = LockExclusive(fd)) {
                ::close(fd);
                return err;
            }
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
    });
}

int AppendRecord(UnicodeStringView path, std::string_view record, std::size_t recordBytes, std::int64_t& tornAt)
{
    return AsShareCall(path, [&] {
        tornAt = -1;
        std::size_t part = 0;
        const int fault = TakeFault(&part);
        if (fault && part == 0)
            return fault;
        return OnExisting(path, [&](const fs::path& p, Attempt& at) {
            for (int retry = 0;; ++retry) {
                int fd = -1;
                struct stat st {}; // a file made by this open is empty
                if (int err = OpenForChange(p, O_WRONLY | O_APPEND, true, fd, at, &st))
                    return err;
                if (int err = LockExclusive(fd)) {
                    ::close(fd);
                    return err;
                }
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
    });
}

int RewriteAppendedFile(UnicodeStringView path, std::size_t recordBytes, std::size_t maxBytes,
                        const std::function<int(std::string& records)>& rebuild, std::int64_t* gained)
{
    return AsShareCall(path, [&] {
        if (gained)
            *gained = 0;
        if (recordBytes == 0)
            return EINVAL;
        const fs::path p = ResolvePath(path);
        if (p.empty())
            return ENOENT;
        int old = -1;
        struct stat st;
        if (int err = OpenExisting(p, O_RDONLY, Use::Change, old, st))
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
        NameFolder folder;
        if (int err = folder.Open(p, true))
            return err;
        std::string temp;
        const mode_t mode = st.st_mode & 07777;
        int fd = OpenTempIn(folder, temp, mode);
        if (fd < 0)
            return Errno();
        Closer closeNew{fd};
        ::fchmod(fd, mode);
        int err = fault ? fault : WriteAll(fd, records);
        if (err == 0 && ::fsync(fd) != 0)
            err = Errno();
        if (err == 0 && ::renameat(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name()) != 0)
            err = Errno();
        if (err != 0) {
            ::unlinkat(folder.Fd(), temp.c_str(), 0);
            return err;
        }
        folder.Sync();

        // Appends under way into the replaced file end before this lock is had;
        // later ones find the new file. What the old file gained past the copied
        // records follows in whole records, a torn one completed with zeros.
        LockExclusiveToTheEnd(old);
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
    });
}

} // namespace plat
