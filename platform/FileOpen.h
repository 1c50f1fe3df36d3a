#pragma once
// The file layer's one open rule (described in FileIO.h), for the layer's own
// files: internal to platform/File*.cpp. Every file the layer opens goes
// through OpenExisting, OpenForChange or OpenFolderToList, and every name it
// makes, replaces or removes is reached through a folder opened here
// (NameFolder). What is decided here and nowhere else:
//  - the kind of file: only regular files are handed out, and no open blocks
//    on a FIFO or a device;
//  - the file's own name: a writer never goes through a link there, a read
//    follows one only into the tree;
//  - the real place: a name of the data drive's tree is used only where the
//    file or folder opened lies inside the tree's real folders. The open
//    itself walks beneath the data drive root held open (openat2 with
//    RESOLVE_BENEATH), so the kernel keeps it inside at no extra call; a walk
//    that leaves the root (a top folder linked to another disk, an absolute
//    link) is opened by its path and the kernel asked where the descriptor
//    lies, which asks a share nothing. Either way what was checked is what is
//    used: a folder that another PC swaps for a link, before or after it was
//    remembered, is met at the open. A look at a name's status (FileExists,
//    FileSize) opens nothing and is not checked;
//  - the second name: a file written in place or appended to has one name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/PathsForOpen.h"

namespace plat::fileio {

inline constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool NotFound(int err); // ENOENT or ENOTDIR
int KindError(mode_t mode);

// Returned by a first try on the fast resolution that found nothing: the
// path is then resolved in full and the operation tried once more.
inline constexpr int kTryResolved = -2;

// One try of an operation on a path (see OnExisting).
struct Attempt {
    bool last = true; // no try follows: a name not found is explained
    int earlier = 0;  // the first try met this on the very same path
    int notFound = 0; // set by a first try that found nothing
};

// Answers a first try that found nothing: kTryResolved, keeping why.
inline int TryResolved(Attempt& at, int err)
{
    at.notFound = err;
    return kTryResolved;
}

// Runs `op(path, attempt)` on the fast resolution of `path`, then, when it
// answers kTryResolved, on the full one as the last try (told what the first
// met when the full resolution changed nothing, so as not to repeat it).
template <class Op>
int OnExisting(UnicodeStringView path, Op&& op, Spelling spelling = Spelling::AnyCase)
{
    bool settled = false;
    const std::filesystem::path fast = ResolvePathForOpen(path, settled);
    if (fast.empty())
        return ENOENT;
    Attempt first;
    first.last = settled;
    const int err = op(fast, first);
    if (err != kTryResolved)
        return err;
    const std::filesystem::path full =
        spelling == Spelling::AsGiven ? ResolvePathNameAsGiven(path) : ResolvePath(path);
    if (full.empty())
        return ENOENT;
    Attempt last;
    if (full == fast)
        last.earlier = first.notFound;
    return op(full, last);
}

// Why a name that could not be opened is not there: ENOENT only when it does
// not exist at all. A link that leads nowhere, at the name or at the nearest
// folder on the way that exists, is "cannot be had". -1: it exists after all
// (made meanwhile), so the open is worth one more try.
int ClassifyOpenFailure(const char* p, int openErr);
// Why an open that does not follow the name `p` met ELOOP: a link at the name
// (kErrLinkAtName, or kErrDanglingLink when it leads nowhere); else a loop of
// folder links on the way (ELOOP). -1: no link there now (replaced meanwhile).
int LinkAtNameError(const char* p);

// What an open of an existing file is for.
enum class Use {
    // A read: a link at the name is followed to a file inside the tree (for
    // a name outside the tree: inside it, or beside the link).
    Read,
    // A write in place, an append, or a read of records about to be replaced:
    // never through a link at the name, never into a file with a second name.
    Change,
};

// The one opener of existing files (`st` holds the opened file's status).
int OpenExisting(const char* p, int flags, Use use, int& fd, struct stat& st, Attempt& at);
int OpenExisting(const std::filesystem::path& p, int flags, Use use, int& fd, struct stat& st);
// Opens for a change (Use::Change), making a missing file when `create` (and
// this is the last try) in its folder as NameFolder has it; a name taken
// meanwhile is then opened. `createFirst` (a name just found missing) tries
// that create before the open. `opened` receives an existing file's status;
// a file made here leaves it as it was.
int OpenForChange(const std::filesystem::path& p, int flags, bool create, int& fd, Attempt& at,
                  struct stat* opened = nullptr, bool createFirst = false);
// A folder opened for a listing of its names (a listing shows what a read
// would): kErrLinkAtName when it lies outside the tree. `dir` is closedir'd
// by the caller.
int OpenFolderToList(const std::filesystem::path& folder, DIR*& dir);

// The folder of a name about to be made, replaced or removed, held open while
// that is done, so that the folder whose place was checked is the one the name
// is made in: every call on the name goes through Fd() (openat, linkat,
// renameat, unlinkat, mkdirat). Links of folders on the way are followed; the
// open walks the path once, where the call on the path would have.
class NameFolder {
public:
    NameFolder() = default;
    ~NameFolder();
    NameFolder(const NameFolder&) = delete;
    NameFolder& operator=(const NameFolder&) = delete;

    // Opens the folder of `p`: 0, or why it cannot be had (kErrLinkAtName:
    // outside the tree; EISDIR: `p` names no entry of a folder). `readable`
    // for a folder that is synced or looked through afterwards.
    int Open(const std::filesystem::path& p, bool readable = false);
    int Fd() const { return m_fd; }
    const char* Name() const { return m_name.c_str(); } // the name's entry in the folder
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Folder() const;
    // An exclusive create of `name` there (open flags and mode as open's):
    // the descriptor, or -1 with errno. Our own temporary file leaves a look
    // that found a name missing in the folder standing (NoteOwnTempFile).
    int Create(const char* name, int flags, mode_t mode) const;
    // The status of the name itself, its link not followed: 0, ENOENT, or
    // why it may not be replaced (a link at the name, a folder, a FIFO).
    int TargetStatus(struct stat& st) const;
    // fsync of the folder, where it was opened readable.
    void Sync() const;

private:
    int m_fd = -1;
    bool m_readable = false;
    std::string m_name;
    std::filesystem::path m_path;
};

// mkdir of every missing level of `p`, from the deepest that exists, each in
// its folder as NameFolder has it; 0 when `p` is a folder already.
int MakeFolders(const std::filesystem::path& p);

} // namespace plat::fileio
