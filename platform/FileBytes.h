#pragma once
// Bytes in and out of an open descriptor, for the file layer's own files
// (internal to platform/File*.cpp). Descriptors are opened non-blocking (see
// FileOpen.h); a regular file on a network mount may still answer EAGAIN to
// a non-blocking transfer, so the flag is dropped when that happens.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

struct stat;

namespace plat::fileio {

// errno, or `fallback` when a call failed without setting it.
int Errno(int fallback = EIO);
bool DropNonBlocking(int fd);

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
void Settle(int fd, AppendSpan& span);

int WriteAll(int fd, std::string_view bytes, AppendSpan* span = nullptr);
int PWriteAll(int fd, std::string_view bytes, off_t offset);
// Writes all of `bytes` into a file just made, syncs it when `durable` and
// closes it. `writtenAt`, when given, receives its modification time.
int WriteAndClose(int fd, std::string_view bytes, bool durable, std::time_t* writtenAt = nullptr);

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
int ReadBounded(int fd, std::int64_t knownSize, std::size_t maxBytes, std::string& bytes);
// Reads up to `size` bytes at `offset` of the open file into `bytes`, which
// holds exactly what was read afterwards (nothing on a failure). What the
// string held before is read over, not cleared first: a caller that reads
// file after file into one string pays no clearing of the buffer.
int ReadAtFd(int fd, std::int64_t offset, std::size_t size, std::string& bytes);
// The same, and closes the file.
int ReadAtOpen(int fd, std::int64_t offset, std::size_t size, std::string& bytes);
int CloseChecked(int fd);
// The whole of a small file `name` of the folder `dirFd`, opened without
// following a link at the name and read by one pread (a regular file reads
// short only at its end): 0, kErrTooLarge past `maxBytes`, kErrNotRegular
// for a FIFO or device, else the errno of the open or read.
// `identity`, when given, receives the identity of the file read.
int ReadSmallAt(int dirFd, const char* name, std::size_t maxBytes, std::string& bytes,
                FileIdentity* identity = nullptr);

// The identity of the file whose status `st` holds, `fd` open on it or on
// its folder (the kind of file system, asked of it once per device).
FileIdentity IdentityOf(const struct stat& st, int fd);
// The identity of the name `name` of the folder `dirFd`, a link at it not
// followed: 0, or why its status cannot be had.
int IdentityAt(int dirFd, const char* name, FileIdentity& identity);

// A file's own advisory lock. The kernel drops it with the process, so a
// kill leaves nothing standing. It excludes every process of this machine,
// and of every PC where the file system passes it to the file server; a share
// whose client keeps it to itself (sshfs) grants it at once and excludes no
// other PC (see FileLockHoldsBetweenPCs). Waited for within the file lock
// wait (SetFileLockWait): 0, or kErrFileInUse when another process held it
// all that time.
int LockExclusive(int fd);
// For a step that cannot be given up once begun (a rewrite whose new file
// already stands at the name): waits as long as the holder holds it.
void LockExclusiveToTheEnd(int fd);

} // namespace plat::fileio
