#include "platform/FileOpen.h"

#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/FileBytes.h"
#include "platform/FileTemp.h"
#include "platform/PathWithin.h"

namespace fs = std::filesystem;

namespace plat {
namespace fileio {
namespace {

bool NotFoundErrno()
{
    return errno == ENOENT || errno == ENOTDIR;
}

// The canonical form of `p`, or empty when it cannot be had.
std::string RealPath(const char* p)
{
    char* real = ::realpath(p, nullptr);
    if (!real)
        return {};
    std::string path(real);
    std::free(real);
    return path;
}

// Whether the canonical `path` is `folder` or lies below it.
bool Below(std::string_view path, std::string_view folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// A path with "." or ".." components or doubled slashes, which must be made
// plain before it is compared by its text.
bool NeedsNormalizing(std::string_view p)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '/')
            continue;
        if (i + 1 < p.size() && p[i + 1] == '/')
            return true;
        std::size_t dots = 0;
        while (i + 1 + dots < p.size() && p[i + 1 + dots] == '.')
            ++dots;
        if ((dots == 1 || dots == 2) && (i + 1 + dots == p.size() || p[i + 1 + dots] == '/'))
            return true;
    }
    return false;
}

// Where the path `p` lies below the data drive root by its text (the tree's
// own links are what the open then checks): the rest of it below the root
// ("." for the root itself), or nullptr for a path outside the tree (drive
// C, other drives and other folders are this PC's own). `plain` holds the
// path made plain where it had to be.
const char* RelativeInTree(const char* p, const DataTreeFolders& tree, std::string& plain)
{
    std::string_view path(p);
    if (path.empty() || path[0] != '/' || NeedsNormalizing(path)) {
        std::error_code ec;
        plain = fs::absolute(fs::path(path), ec).lexically_normal().native();
        if (plain.size() > 1 && plain.back() == '/')
            plain.pop_back();
        path = plain;
        p = plain.c_str();
    }
    if (!Below(path, tree.root) || (!tree.driveC.empty() && Below(path, tree.driveC)))
        return nullptr;
    if (path.size() == tree.root.size())
        return ".";
    return p + tree.root.size() + (tree.root == "/" ? 0 : 1);
}

bool InsideTree(std::string_view real, const DataTreeFolders& tree)
{
    for (const std::string& folder : tree.real)
        if (Below(real, folder))
            return true;
    return false;
}

// Inside the tree as found, or as found again where a top folder was missing
// (a share mounted since, a folder made since).
bool InsideTreeLookingAgain(std::string_view real, std::shared_ptr<const DataTreeFolders>& tree)
{
    if (InsideTree(real, *tree))
        return true;
    if (tree->complete)
        return false;
    tree = TreeFoldersForOpen(true);
    return InsideTree(real, *tree);
}

// Where the open descriptor lies, as the kernel names it (no look on a
// share). Without /proc: the canonical path of the name it was opened by,
// while that still is the same file.
bool RealPlaceOf(int fd, const char* named, std::string& real)
{
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink(link, buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer && buffer[0] == '/') {
        real.assign(buffer, static_cast<std::size_t>(n));
        return true;
    }
    real = RealPath(named);
    struct stat opened, found;
    return !real.empty() && ::fstat(fd, &opened) == 0 && ::stat(real.c_str(), &found) == 0 &&
           opened.st_dev == found.st_dev && opened.st_ino == found.st_ino;
}

bool Openat2Works()
{
    static const bool works = [] {
        struct open_how how {};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
        if (fd >= 0)
            ::close(static_cast<int>(fd));
        return fd >= 0;
    }();
    return works;
}

int OpenBeneathRoot(const DataTreeFolders& tree, const char* rel, int flags, mode_t mode)
{
    if (HeldRootLost(tree)) {
        errno = ENOTCONN;
        return -1;
    }
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, tree.rootFd, rel, &how, sizeof how));
}

// open(2) of `p`; for a name of the tree, only where what it reaches lies
// inside the tree (else -1 with errno kErrLinkAtName). Beneath the data drive
// root held open, the kernel keeps the walk inside at no cost; a walk that
// leaves the root (a top folder linked to another disk, an absolute link) is
// opened by the path and asked where it lies. A held root that answers
// nothing may be a share's mount lost and made again at its folder: the data
// root is looked for again by its path, once, and the open tried there.
int OpenWithin(const char* p, int flags, mode_t mode = 0)
{
    std::shared_ptr<const DataTreeFolders> tree = TreeFoldersForOpen(false);
    std::string plain;
    const char* rel = RelativeInTree(p, *tree, plain);
    if (!rel)
        return ::open(p, flags, mode);
    if (tree->rootFd >= 0 && Openat2Works()) {
        int fd = OpenBeneathRoot(*tree, rel, flags, mode);
        if (fd < 0 && NoAnswer(errno)) {
            const int err = errno;
            if (FindDataRootAgain() != DataRootLook::FoundAgain) {
                errno = err;
                return -1;
            }
            tree = TreeFoldersForOpen(false);
            if (!(rel = RelativeInTree(p, *tree, plain)))
                return ::open(p, flags, mode);
            fd = tree->rootFd >= 0 ? OpenBeneathRoot(*tree, rel, flags, mode) : -1;
            if (tree->rootFd < 0)
                errno = EXDEV; // no root held there: by the path, as below
        }
        if (fd >= 0 || errno != EXDEV)
            return fd;
    }
    const int fd = ::open(p, flags, mode);
    if (fd < 0)
        return fd;
    std::string real;
    if (RealPlaceOf(fd, p, real) && InsideTreeLookingAgain(real, tree))
        return fd;
    ::close(fd);
    errno = kErrLinkAtName;
    return -1;
}

// Opens, for a read, the file a link at the name `p` leads to: only one
// inside the tree or beside the link (see FileIO.h). The target is opened by
// its canonical path, so the look and the open agree.
int OpenThroughLink(const char* p, int flags, Use use, int& fd)
{
    const int why = LinkAtNameError(p);
    if (why != kErrLinkAtName || use == Use::Change)
        return why;
    const std::string target = RealPath(p);
    if (target.empty())
        return NotFoundErrno() ? kErrDanglingLink : Errno();
    std::shared_ptr<const DataTreeFolders> tree = TreeFoldersForOpen(false);
    std::string plain;
    const bool named = RelativeInTree(p, *tree, plain) != nullptr;
    // Beside the link counts for a name outside the tree only: inside it,
    // the link's folder is inside too, or what it leads to is not.
    bool inside = InsideTree(target, *tree);
    if (!inside && !named) {
        std::error_code ec;
        const std::string beside = RealPath(fs::absolute(fs::path(p), ec).parent_path().c_str());
        inside = !beside.empty() && Below(target, beside);
    }
    if (!inside && !InsideTreeLookingAgain(target, tree))
        return kErrLinkAtName;
    fd = ::open(target.c_str(), flags | kOpenFlags);
    if (fd < 0)
        return NotFoundErrno() ? kErrDanglingLink : Errno();
    // A folder on the target's way swapped since the look leads elsewhere.
    std::string real;
    if (named && !(RealPlaceOf(fd, target.c_str(), real) && InsideTreeLookingAgain(real, tree))) {
        ::close(fd);
        fd = -1;
        return kErrLinkAtName;
    }
    return 0;
}

// Takes in the file open on `fd` as `use` allows, or closes it: a regular
// file, with one name where it is changed.
int Admit(int& fd, Use use, struct stat& st)
{
    int err = ::fstat(fd, &st) != 0 ? Errno() : 0;
    if (err == 0 && !S_ISREG(st.st_mode))
        err = KindError(st.st_mode);
    // A second name may lie anywhere on the disk: written through it, a file
    // outside the tree would change.
    if (err == 0 && use == Use::Change && st.st_nlink > 1)
        err = kErrHardLinked;
    if (err != 0) {
        ::close(fd);
        fd = -1;
    }
    return err;
}

} // namespace

bool NotFound(int err)
{
    return err == ENOENT || err == ENOTDIR;
}

int KindError(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : kErrNotRegular;
}

int ClassifyOpenFailure(const char* path, int openErr)
{
    if (openErr != ENOENT && openErr != ENOTDIR)
        return openErr;
    struct stat st;
    if (::lstat(path, &st) == 0) {
        if (S_ISLNK(st.st_mode) && ::stat(path, &st) != 0)
            return NotFoundErrno() ? kErrDanglingLink : Errno();
        return -1;
    }
    if (!NotFoundErrno())
        return Errno();
    const fs::path p(path);
    for (fs::path folder = p.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (::lstat(folder.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode) && ::stat(folder.c_str(), &st) != 0)
                return kErrDanglingLink;
            return ENOENT;
        }
        if (folder == folder.root_path())
            break;
    }
    return ENOENT;
}

int LinkAtNameError(const char* p)
{
    struct stat st;
    if (::lstat(p, &st) != 0)
        return NotFoundErrno() ? -1 : Errno();
    if (!S_ISLNK(st.st_mode))
        return ELOOP;
    if (::stat(p, &st) == 0)
        return kErrLinkAtName;
    return NotFoundErrno() ? kErrDanglingLink : Errno();
}

int OpenExisting(const char* p, int flags, Use use, int& fd, struct stat& st, Attempt& at)
{
    fd = -1;
    if (at.earlier) {
        const int why = ClassifyOpenFailure(p, at.earlier);
        if (why != -1)
            return why;
    }
    for (int attempt = 0;; ++attempt) {
        fd = OpenWithin(p, flags | kOpenFlags);
        if (fd >= 0)
            break;
        int openErr = Errno();
        if (openErr == ELOOP) {
            const int why = OpenThroughLink(p, flags, use, fd);
            if (why == 0)
                break;
            if (why != -1)
                return why;
            openErr = ENOENT; // the link went meanwhile: as a name not found
        }
        if (!at.last && NotFound(openErr))
            return TryResolved(at, openErr);
        const int err = ClassifyOpenFailure(p, openErr);
        if (err != -1)
            return err;
        if (attempt > 0)
            return openErr;
    }
    return Admit(fd, use, st);
}

int OpenExisting(const fs::path& p, int flags, Use use, int& fd, struct stat& st)
{
    Attempt only;
    return OpenExisting(p.c_str(), flags, use, fd, st, only);
}

int OpenForChange(const fs::path& p, int flags, bool create, int& fd, Attempt& at, struct stat* opened,
                  bool createFirst)
{
    create = create && at.last;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int err = attempt == 0 ? (at.earlier ? at.earlier : create && createFirst ? ENOENT : 0) : 0;
        if (err == 0) {
            fd = OpenWithin(p.c_str(), flags | kOpenFlags);
            if (fd >= 0) {
                struct stat local;
                return Admit(fd, Use::Change, opened ? *opened : local);
            }
            err = Errno();
            if (err == ELOOP) {
                const int why = LinkAtNameError(p.c_str());
                if (why != -1)
                    return why;
                err = ENOENT; // the link went meanwhile
            }
            if (!at.last && NotFound(err))
                return TryResolved(at, err);
        }
        if (create && err == ENOENT) {
            NameFolder folder;
            err = folder.Open(p);
            if (err == 0) {
                fd = folder.Create(folder.Name(), flags | O_CREAT | O_EXCL | kOpenFlags, 0666);
                if (fd >= 0)
                    return 0;
                err = Errno();
            }
            // EEXIST: made by another PC meanwhile, or a link that leads nowhere.
            if (err != EEXIST)
                return err;
            err = ENOENT;
        }
        const int why = ClassifyOpenFailure(p.c_str(), err);
        if (why != -1)
            return why;
    }
    return EAGAIN;
}

int OpenFolderToList(const fs::path& folder, DIR*& dir)
{
    dir = nullptr;
    const int fd = OpenWithin(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Errno();
    if (!(dir = ::fdopendir(fd))) {
        const int err = Errno();
        ::close(fd);
        return err;
    }
    return 0;
}

NameFolder::~NameFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int NameFolder::Open(const fs::path& p, bool readable)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path = p;
    m_name = p.filename().native();
    if (m_name.empty() || m_name == "." || m_name == "..")
        return EISDIR;
    const fs::path folder = Folder();
    m_readable = readable;
    if (readable) {
        m_fd = OpenWithin(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        // A folder that may be written but not looked through is still written in, unsynced.
        if (m_fd < 0 && errno == EACCES)
            m_readable = false;
    }
    if (!m_readable)
        m_fd = OpenWithin(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return m_fd < 0 ? Errno() : 0;
}

fs::path NameFolder::Folder() const
{
    const fs::path folder = m_path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

int NameFolder::Create(const char* name, int flags, mode_t mode) const
{
    if (!IsTempName(name))
        return ::openat(m_fd, name, flags, mode);
    const fs::path folder = Folder();
    struct stat before;
    const bool noted = RemembersMissingNamesIn(folder) && ::fstat(m_fd, &before) == 0;
    const int fd = ::openat(m_fd, name, flags, mode);
    const int err = errno;
    struct stat after;
    if (fd >= 0 && noted && ::fstat(m_fd, &after) == 0)
        NoteOwnTempFile(folder, before, after);
    errno = err;
    return fd;
}

int NameFolder::TargetStatus(struct stat& st) const
{
    if (::fstatat(m_fd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Errno();
    if (S_ISLNK(st.st_mode)) {
        const int why = LinkAtNameError(m_path.c_str());
        return why == -1 ? ENOENT : why;
    }
    return S_ISREG(st.st_mode) ? 0 : KindError(st.st_mode);
}

void NameFolder::Sync() const
{
    if (m_fd >= 0 && m_readable)
        ::fsync(m_fd);
}

int MakeFolders(const fs::path& p)
{
    NameFolder folder;
    int err = folder.Open(p);
    if (err == EISDIR) {
        struct stat st;
        if (::stat(p.c_str(), &st) != 0)
            return Errno();
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    if (err == ENOENT) {
        const fs::path parent = p.parent_path();
        if (parent.empty() || parent == p)
            return err;
        if (int parentErr = MakeFolders(parent))
            return parentErr;
        err = folder.Open(p);
    }
    if (err != 0)
        return err;
    if (::mkdirat(folder.Fd(), folder.Name(), 0777) == 0)
        return 0;
    err = Errno();
    // Present already (or made by another PC meanwhile) is success when it is a folder.
    struct stat st;
    if (::fstatat(folder.Fd(), folder.Name(), &st, 0) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    return err;
}

} // namespace fileio

bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

} // namespace plat
