// Names and folders: renames, deletes, folders made and removed. Every name
// is reached through its folder as the open rule has it (FileOpen.h).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"
#include "platform/FileTemp.h"
#include "platform/RemovalCheck.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

namespace {

// The folders of a rename's two names, both as the open rule has them; a
// `fault` taken for the rename fails it once both paths resolve.
int OpenBoth(UnicodeStringView from, UnicodeStringView to, int fault, NameFolder& source, NameFolder& target)
{
    const fs::path s = ResolvePath(from);
    const fs::path t = ResolvePath(to);
    if (s.empty() || t.empty())
        return ENOENT;
    if (fault)
        return fault;
    // The source folder is opened first, so when neither folder opens it is the source's error
    // that is reported.
    if (const int err = source.Open(s))
        return err;
    return target.Open(t);
}

// Needs both folders open already. With RENAME_NOREPLACE the kernel looks for the target and
// renames in one step, and a target that exists gives EEXIST.
int RenameNoReplaceAt(const NameFolder& source, const NameFolder& target)
{
    return ::renameat2(source.Fd(), source.Name(), target.Fd(), target.Name(), RENAME_NOREPLACE) == 0 ? 0 : Errno();
}

} // namespace

// Works in two steps, the new name made by LinkTo and the old one then unlinked, so for a moment
// the file has both names.
int RenameNoReplace(UnicodeStringView from, UnicodeStringView to)
{
    return AsShareCall(from, [&] {
        int fault = TakeFault();
        NameFolder source, target;
        if (const int err = OpenBoth(from, to, fault, source, target))
            return err;
        int err = LinkTo(source.Fd(), source.Name(), target.Fd(), target.Name());
        if (err == 0) {
            // If the old name cannot go, the new one is taken back, so a failed rename does not
            // leave the file under both. The error is saved before the second unlinkat can
            // overwrite errno.
            if (::unlinkat(source.Fd(), source.Name(), 0) != 0) {
                err = Errno();
                ::unlinkat(target.Fd(), target.Name(), 0);
                return err;
            }
            return 0;
        }
        // Folders and link-less file systems: the kernel's own no-replace rename.
        if (LinkUnsupported(err) || err == EISDIR)
            return RenameNoReplaceAt(source, target);
        return err;
    });
}

int RenameFolderNoReplace(UnicodeStringView from, UnicodeStringView to)
{
    return AsShareCall(from, [&] {
        int fault = TakeFault();
        NameFolder source, target;
        if (const int err = OpenBoth(from, to, fault, source, target))
            return err;
        const int err = RenameNoReplaceAt(source, target);
        // EINVAL comes from a file system that lacks the no-replace flag, ENOSYS from a kernel
        // without renameat2. Any other result, 0 included, is final. A folder moved below itself
        // gives EINVAL too, and the plain rename further down then fails the same way.
        if (err != EINVAL && err != ENOSYS)
            return err;
        struct stat st;
        // Not following links makes a link at the target count as a taken name, even one that
        // leads nowhere.
        if (::fstatat(target.Fd(), target.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return EEXIST;
        return ::renameat(source.Fd(), source.Name(), target.Fd(), target.Name()) == 0 ? 0 : Errno();
    });
}

// Here a file already at the target is replaced, in the one step that rename(2) gives.
int RenameFile(UnicodeStringView from, UnicodeStringView to)
{
    return AsShareCall(from, [&] {
        int fault = TakeFault();
        NameFolder source, target;
        if (const int err = OpenBoth(from, to, fault, source, target))
            return err;
        return ::renameat(source.Fd(), source.Name(), target.Fd(), target.Name()) == 0 ? 0 : Errno();
    });
}

int DeleteFile(UnicodeStringView path, Spelling spelling)
{
    return AsShareCall(path, [&] {
        if (const int fault = TakeDeleteFault())
            return fault;
        // The name as given first: a file that is there costs its unlink alone.
        return OnExisting(
            path,
            [](const fs::path& p, Attempt& at) {
                // A try that carries an earlier error ends with that error and unlinks nothing.
                if (at.earlier)
                    return at.earlier;
                NameFolder folder;
                int err = folder.Open(p);
                if (err == 0 && ::unlinkat(folder.Fd(), folder.Name(), 0) != 0)
                    err = Errno();
                // Only a not-found error, on a try that is not the last, goes on to TryResolved.
                // Others, such as EACCES, are the final answer.
                return !at.last && NotFound(err) ? TryResolved(at, err) : err;
            },
            spelling);
    });
}

int DeleteFileHolding(UnicodeStringView path, const std::function<bool(const std::string& bytes)>& holds,
                      Spelling spelling)
{
    return DeleteFileHolding(
        path, [&](const std::string& bytes, const FileIdentity&) { return holds(bytes); }, spelling);
}

int DeleteFileHolding(UnicodeStringView path,
                      const std::function<bool(const std::string& bytes, const FileIdentity& identity)>& holds,
                      Spelling spelling)
{
    return AsShareCall(path, [&] {
        // Taken up front but applied only after the content check, so a missing file or one with
        // other content is reported ahead of the fault. DeleteFile returns its fault before it
        // looks at all.
        const int fault = TakeDeleteFault();
        return OnExisting(
            path,
            [&](const fs::path& p, Attempt& at) {
                if (at.earlier)
                    return at.earlier;
                // The read and the unlink share this one open folder, so both act in the same
                // place even if the path to it is renamed in between.
                NameFolder folder;
                int err = folder.Open(p);
                if (err == 0) {
                    std::string bytes;
                    FileIdentity identity;
                    err = ReadSmallAt(folder.Fd(), folder.Name(), kLockFileBound, bytes, &identity);
                    if (err == 0 && !holds(bytes, identity))
                        err = kErrHoldsOther;
                    if (err == 0 && fault)
                        err = fault;
                    if (err == 0 && ::unlinkat(folder.Fd(), folder.Name(), 0) != 0)
                        err = Errno();
                }
                return !at.last && NotFound(err) ? TryResolved(at, err) : err;
            },
            spelling);
    });
}

int CreateDir(UnicodeStringView path)
{
    return AsShareCall(path, [&] {
        // Mostly called for a folder that is there already: one stat then. A
        // missing name is looked for in every spelling before one is made.
        bool settled = false;
        struct stat st;
        const fs::path fast = ResolvePathForOpen(path, settled);
        // Anything at the name counts, a plain file too, as it would for mkdir.
        if (!fast.empty() && ::stat(fast.c_str(), &st) == 0)
            return EEXIST;
        fs::path p = ResolvePath(path);
        if (p.empty())
            return ENOENT;
        NameFolder folder;
        if (const int err = folder.Open(p))
            return err;
        // Makes the last folder only: with a missing parent, folder.Open has failed already. A
        // name that appeared since the stat gives EEXIST here.
        return ::mkdirat(folder.Fd(), folder.Name(), 0777) == 0 ? 0 : Errno();
    });
}

int ForceDirectories(UnicodeStringView path)
{
    return AsShareCall(path, [&] {
        // Mostly called for a folder that is there already: one stat then.
        bool settled = false;
        struct stat st;
        const fs::path fast = ResolvePathForOpen(path, settled);
        // A plain file at the name does not end it here; MakeFolders then answers ENOTDIR.
        if (!fast.empty() && ::stat(fast.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return 0;
        fs::path p = ResolvePath(path);
        if (p.empty())
            return ENOENT;
        // Drops trailing slashes, as NameFolder::Open refuses an empty last name: "/data/a/"
        // becomes "/data/a". The first test stops the loop at "/".
        while (p.has_relative_path() && !p.has_filename())
            p = p.parent_path();
        return MakeFolders(p);
    });
}

// A resolved path with nothing there is success, since remove_all reports no error for it. After a
// failure, part of the tree may be gone already.
int RemoveTree(UnicodeStringView path)
{
    return AsShareCall(path, [&] {
        fs::path p = ResolvePath(path);
        if (p.empty())
            return ENOENT;
        std::error_code ec;
        fs::remove_all(p, ec);
        return ec ? ec.value() : 0;
    });
}

namespace {

// Returns 0 for a path below the root, EXDEV for one outside it or the root itself, and ELOOP
// where a link lies on the way down.
int CheckInsideBase(UnicodeStringView path, const fs::path& root)
{
    const UnicodeString text(path);
    // Looks at the raw text, because lexically_normal would fold ".." away. For "a\.." the pieces
    // are "a" and "..", and the second is refused; "a..b" is one piece and passes.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of(u"\\/", start);
        if (end == UnicodeString::npos)
            end = text.size();
        if (text.compare(start, end - start, u"..") == 0)
            return EXDEV;
        start = end + 1;
    }
    const fs::path base = root.lexically_normal();
    const fs::path target = ResolvePath(path).lexically_normal();
    if (base.empty() || target.empty() || !base.is_absolute() || !target.is_absolute())
        return EXDEV;
    // With base "/d", "/d/x/y" gives "x/y", "/e" gives "../e" and "/d" gives "."; the last two are
    // refused.
    const fs::path rel = target.lexically_relative(base);
    if (rel.empty() || rel == "." || *rel.begin() == "..")
        return EXDEV;
    // The walk starts at the base, so links leading to the base itself are not looked at, while
    // one at the last name is refused.
    fs::path walk = base;
    for (const fs::path& part : rel) {
        if (part.empty() || part == ".")
            continue;
        walk /= part;
        struct stat st;
        if (::lstat(walk.c_str(), &st) != 0)
            return 0;
        if (S_ISLNK(st.st_mode))
            return ELOOP;
    }
    return 0;
}

} // namespace

int CheckInsideRoot(UnicodeStringView path, UnicodeStringView root)
{
    return CheckInsideBase(path, ResolvePath(root));
}

int CheckInsideDataRoot(UnicodeStringView path)
{
    // Made absolute because CheckInsideBase refuses a relative base.
    return CheckInsideBase(path, fs::absolute(DataDriveRoot()));
}

int RemoveTreeInDataRoot(UnicodeStringView path)
{
    // The check comes ahead of the fault, so a refused path neither takes a fault nor removes
    // anything.
    if (const int refused = CheckInsideDataRoot(path))
        return refused;
    if (const int fault = TakeFault())
        return fault;
    return RemoveTree(path);
}

int DeleteFileInDataRoot(UnicodeStringView path)
{
    if (const int refused = CheckInsideDataRoot(path))
        return refused;
    // DeleteFile takes its own fault, so none is taken here.
    return DeleteFile(path);
}

} // namespace plat
