// Record files written in place: one pwrite per record at its offset, on a
// file opened for a change (one name, no link at it, inside the tree).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

bool NoAnswer(int err)
{
    switch (err) {
    case EIO:
    case ENOTCONN:
    case ESTALE:
    case ETIMEDOUT:
    case ECONNABORTED:
    case ECONNRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET: return true;
    default: return false;
    }
}

namespace {

// A write's own failure: one the file system did not answer may have been made.
int WriteError(int err)
{
    return NoAnswer(err) ? kErrWriteUnanswered : err;
}

// The close of a file written in place. A share may answer the write only
// here (sshfs): after a write was sent, a close it did not answer leaves the
// write unknown, while a refusal it gives (ENOSPC) is the write's own.
int CloseAfter(int fd, bool onShare, bool wrote)
{
    const ShareCall call(onShare);
    int err = CloseChecked(fd);
    if (call.Before() || call.AnswerLost())
        err = ENOTCONN;
    return err != 0 && wrote && NoAnswer(err) ? kErrWriteUnanswered : err;
}

} // namespace

int WriteAt(UnicodeStringView path, std::int64_t offset, std::string_view bytes, bool create)
{
    int fault = TakeFault();
    if (offset < 0)
        return EINVAL;
    if (fault)
        return fault;
    const ShareCall call(path);
    if (call.Before())
        return call.Before();
    const int result = OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        if (int err = OpenForChange(p, O_WRONLY, create, fd, at))
            return err;
        const int err = PWriteAll(fd, bytes, static_cast<off_t>(offset));
        const int closeErr = CloseAfter(fd, false, err == 0);
        return err ? WriteError(err) : closeErr;
    });
    // Made, and its answer lost.
    return call.AnswerLost() ? kErrWriteUnanswered : result;
}

int InPlaceFile::ReadAt(std::int64_t offset, std::size_t size, std::string& bytes)
{
    if (offset < 0) {
        bytes.clear();
        return EINVAL;
    }
    const ShareCall call(m_onShare);
    if (call.Before() || call.AnswerLost()) {
        bytes.clear();
        return ENOTCONN;
    }
    return ReadAtFd(m_fd, offset, size, bytes);
}

int InPlaceFile::WriteAt(std::int64_t offset, std::string_view bytes)
{
    if (int fault = TakeFault())
        return fault;
    if (offset < 0)
        return EINVAL;
    const ShareCall call(m_onShare);
    if (call.Before())
        return WriteError(call.Before());
    const int err = PWriteAll(m_fd, bytes, static_cast<off_t>(offset));
    m_wrote = true;
    return call.AnswerLost() ? kErrWriteUnanswered : WriteError(err);
}

int UpdateInPlace(UnicodeStringView path, bool reading, const std::function<int(InPlaceFile&)>& work)
{
    const ShareCall call(path);
    if (call.Before())
        return call.Before();
    const int result = OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        struct stat st;
        if (int err = OpenForChange(p, reading ? O_RDWR : O_WRONLY, false, fd, at, &st))
            return err;
        // A read and write back of a record must not lose another process's
        // change made between them. The file lock sees to that on a local
        // disk; on a share it may hold on this client alone, so there the
        // caller takes a lock file around an update that none guards.
        if (int err = LockExclusive(fd)) {
            ::close(fd);
            return err;
        }
        InPlaceFile file(fd, static_cast<std::int64_t>(st.st_size), OnDataDrive(path));
        const int err = work(file);
        const int closeErr = CloseAfter(fd, file.m_onShare, file.m_wrote);
        return err ? err : closeErr;
    });
    // The open's answer lost: nothing was sent after it, the share being gone.
    return call.AnswerLost() && result != kErrWriteUnanswered ? ENOTCONN : result;
}

} // namespace plat
