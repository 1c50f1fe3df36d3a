#include "platform/ProcessRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".rec";
// A record says what its process holds now: a few lines, rewritten whole by
// its owner once it has grown. More than this is no record of ours.
constexpr std::size_t kRecordBound = std::size_t{1} << 20;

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

} // namespace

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
    if (ForceDirectories(folder) != 0)
        return false;
    const fs::path dir = ResolvePath(folder);
    if (dir.empty())
        return false;
    // Made under a name no look takes for a record and locked before it is
    // given its own: a record is never seen unlocked while its process lives.
    const std::string stem = UniqueStem();
    const fs::path made = dir / ("." + stem);
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const fs::path named = dir / (stem + std::string(kSuffix));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(made.c_str(), named.c_str()) != 0) {
        ::unlink(made.c_str());
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = named.native();
    return true;
}

bool ProcessRecord::Append(std::string_view bytes)
{
    return m_fd >= 0 && WriteWhole(m_fd, bytes);
}

bool ProcessRecord::Rewrite(std::string_view bytes)
{
    // O_APPEND: after the cut the write lands at the start.
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && WriteWhole(m_fd, bytes);
}

void ProcessRecord::Remove()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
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
    if (dir.empty())
        return;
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

} // namespace plat
