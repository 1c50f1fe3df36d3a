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

int WriteAt(UnicodeStringView path, std::int64_t offset, std::string_view bytes, bool create)
{
    int fault = TakeFault();
    if (offset < 0)
        return EINVAL;
    if (fault)
        return fault;
    return OnExisting(path, [&](const fs::path& p, Attempt& at) {
        int fd = -1;
        if (int err = OpenForChange(p, O_WRONLY, create, fd, at))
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
        InPlaceFile file(fd, static_cast<std::int64_t>(st.st_size));
        const int err = work(file);
        const int closeErr = CloseChecked(fd);
        return err ? err : closeErr;
    });
}

} // namespace plat
