// Copies of files and folders, done on the paths themselves (never through a
// shell). A copy's source is read and its target made as the open rule has
// them (FileOpen.h).
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"
#include "platform/FileTemp.h"
#include "platform/PathWithin.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

namespace {

// The copy is written under a temporary name in the target's folder and gets the real name only
// once its content, times and sync have succeeded, so a failure partway leaves whatever stood at
// `to` untouched. After that point the temporary name is removed on success and failure alike;
// following a rename it is already gone and the unlink finds nothing.
int CopyRegularFile(const fs::path& from, const fs::path& to, bool overwrite)
{
    int in = -1;
    struct stat st;
    if (int err = OpenExisting(from, O_RDONLY, Use::Read, in, st))
        return err;
    NameFolder folder;
    if (int err = folder.Open(to)) {
        ::close(in);
        return err;
    }
    struct stat targetSt;
    const int targetErr = folder.TargetStatus(targetSt);
    // ENOENT means the name is free and the copy goes on. A target that exists gives 0, which is
    // EEXIST unless `overwrite`; another error is returned as it is.
    if (targetErr != ENOENT && (targetErr != 0 || !overwrite)) {
        ::close(in);
        return targetErr != 0 ? targetErr : EEXIST;
    }
    std::string temp;
    // Permission bits without the file type: 0100644 becomes 0644.
    mode_t mode = st.st_mode & 07777;
    int out = OpenTempIn(folder, temp, mode);
    if (out < 0) {
        int err = Errno();
        ::close(in);
        return err;
    }
    ::fchmod(out, mode);
    // An error from WriteAll ends ReadChunks, which hands it back. An empty source never calls the
    // sink and leaves an empty copy with err 0.
    int err = ReadChunks(in, [out](std::string_view chunk) { return WriteAll(out, chunk); });
    ::close(in);
    // The copy keeps its source's time, as copies on the original platform do.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Set after the last write, which would otherwise stamp the file with the current time.
    if (err == 0 && ::futimens(out, times) != 0)
        err = Errno();
    if (err == 0 && ::fsync(out) != 0)
        err = Errno();
    // The descriptor is closed even after a failure, but a close error counts only when nothing
    // failed before it.
    int closeErr = CloseChecked(out);
    if (err == 0)
        err = closeErr;
    if (err == 0) {
        // A rename replaces an existing target in one step. Without `overwrite`, a link is used
        // because it fails on a taken name, even one taken since the look above; where links are
        // refused, RENAME_NOREPLACE keeps the same promise.
        if (overwrite) {
            if (::renameat(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name()) != 0)
                err = Errno();
        } else if ((err = LinkTo(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name())) != 0) {
            if (LinkUnsupported(err))
                err = ::renameat2(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name(), RENAME_NOREPLACE) == 0
                          ? 0
                          : Errno();
        }
    }
    ::unlinkat(folder.Fd(), temp.c_str(), 0);
    return err;
}

bool IsHiddenName(std::string_view name)
{
    return !name.empty() && name[0] == '.';
}

// The entry names of a folder in byte order; every entry but "." and "..".
int ReadFolderNames(const fs::path& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = nullptr;
    if (const int err = OpenFolderToList(folder, dir))
        return err;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes copies and reported failures come in the same order
    // on each run.
    std::sort(names.begin(), names.end());
    return 0;
}

// Walks one tree depth first. Failures go through Fail, whose answer decides whether the walk goes
// on. The options and the report are held by reference and must outlive the copier.
class TreeCopier {
public:
    TreeCopier(const CopyTreeOptions& options, CopyTreeReport& report, UnicodeStringView from)
        : m_options(options), m_report(report), m_from(from)
    {}

    // Copies the folder `source` (already known to be one, `st`) into `target`.
    // false: stop (a failure without carryOnPastErrors).
    bool CopyFolder(const fs::path& source, const struct stat& st, const fs::path& target,
                    const UnicodeString& relative)
    {
        // With skipEmptyFolders the target folder is made only before the first file to be copied
        // into it, so a folder whose entries are all skipped leaves no trace.
        bool targetReady = false;
        if (!m_options.skipEmptyFolders) {
            if (int err = MakeFolders(target))
                return Fail(relative, err);
            targetReady = true;
        }
        std::vector<std::string> names;
        if (int err = ReadFolderNames(source, names))
            return Fail(relative, err);
        // Pushed only now, so the returns above have nothing to pop; from here on each way out
        // must pop once, at the end or through Stop.
        m_ancestors.push_back({st.st_dev, st.st_ino});
        for (const std::string& name : names) {
            if (m_options.skipHidden && IsHiddenName(name))
                continue;
            const fs::path from = source / name;
            const fs::path to = target / name;
            const UnicodeString rel = relative.empty() ? FromUtf8(name) : relative + u"\\" + FromUtf8(name);
            struct stat entry;
            if (::lstat(from.c_str(), &entry) != 0) {
                if (!Fail(rel, Errno()))
                    return Stop();
                continue;
            }
            if (S_ISLNK(entry.st_mode)) {
                // A link to a file is copied as the file; a link to a folder
                // is never followed, so no link planted in the shared folder
                // can pull a whole disk into the copy.
                int err = 0;
                // Overwrites the link's own status with that of the file it leads to, so the time
                // compared further down is that file's.
                if (::stat(from.c_str(), &entry) != 0)
                    err = errno == ENOENT || errno == ENOTDIR ? kErrDanglingLink : Errno();
                else if (!S_ISREG(entry.st_mode))
                    err = kErrNotRegular;
                if (err != 0) {
                    if (!Fail(rel, err))
                        return Stop();
                    continue;
                }
            }
            if (S_ISDIR(entry.st_mode)) {
                // Links to folders are already refused, but a mount can still show a folder inside
                // itself; without this test the recursion would not end.
                if (IsAncestor(entry)) {
                    if (!Fail(rel, ELOOP))
                        return Stop();
                    continue;
                }
                // The inner call has recorded its own failure, so false is only passed up.
                if (!CopyFolder(from, entry, to, rel))
                    return Stop();
                continue;
            }
            if (!S_ISREG(entry.st_mode)) {
                if (!Fail(rel, kErrNotRegular))
                    return Stop();
                continue;
            }
            if (m_options.onlyMissingOrOlder && UpToDate(entry, to)) {
                ++m_report.upToDate;
                continue;
            }
            if (!targetReady) {
                // A failure is charged to this file, and targetReady stays false, so the next file
                // tries again.
                if (int err = MakeFolders(target)) {
                    if (!Fail(rel, err))
                        return Stop();
                    continue;
                }
                targetReady = true;
            }
            if (int err = CopyRegularFile(from, to, true)) {
                if (!Fail(rel, err))
                    return Stop();
                continue;
            }
            ++m_report.copied;
        }
        m_ancestors.pop_back();
        return true;
    }

    int FirstError() const { return m_firstError; }

private:
    bool UpToDate(const struct stat& source, const fs::path& target) const
    {
        struct stat st;
        if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        auto nanoseconds = [](const struct timespec& t) {
            return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
        };
        // A target counts as current when it is at most kCopyTimeWindow seconds older than the
        // source, or newer. With a window of 2, a source at 100 s is skipped for a target at 98 s
        // and copied for one at 97 s. Size is not compared.
        return nanoseconds(st.st_mtim) + kCopyTimeWindow * 1000000000LL >= nanoseconds(source.st_mtim);
    }

    bool IsAncestor(const struct stat& st) const
    {
        // Inode numbers repeat across devices, so both parts must match.
        return std::any_of(m_ancestors.begin(), m_ancestors.end(),
                           [&](const auto& a) { return a.first == st.st_dev && a.second == st.st_ino; });
    }

    // Records a failure; true when the copy goes on.
    bool Fail(const UnicodeString& relative, int err)
    {
        if (m_firstError == 0)
            m_firstError = err;
        // An empty `relative` stands for the top folder. For the source X:\in, a failure at
        // sub\a.txt is reported as X:\in\sub\a.txt.
        m_report.failed.push_back({relative.empty() ? m_from : m_from + u"\\" + relative, err});
        return m_options.carryOnPastErrors;
    }

    bool Stop()
    {
        // Removes this level's entry only; each caller up the recursion does the same for its own.
        m_ancestors.pop_back();
        return false;
    }

    const CopyTreeOptions& m_options;
    CopyTreeReport& m_report;
    UnicodeString m_from;
    std::vector<std::pair<dev_t, ino_t>> m_ancestors;
    int m_firstError = 0;
};

} // namespace

int CopyFile(UnicodeStringView from, UnicodeStringView to, bool overwrite)
{
    return AsShareCall(from, [&] {
        fs::path source = ResolvePath(from);
        fs::path target = ResolvePath(to);
        if (source.empty() || target.empty())
            return ENOENT;
        return CopyRegularFile(source, target, overwrite);
    });
}

int CopyTree(UnicodeStringView from, UnicodeStringView to, const CopyTreeOptions& options, CopyTreeReport* report)
{
    return AsShareCall(from, [&] {
        CopyTreeReport local;
        // Stands in when the caller wants no report, so the copier has one to write to.
        CopyTreeReport& out = report ? *report : local;
        out = CopyTreeReport();
        fs::path source = ResolvePath(from);
        fs::path target = ResolvePath(to);
        if (source.empty() || target.empty())
            return ENOENT;
        struct stat st;
        // Follows a link, so the source itself may be a link to a folder, unlike the entries
        // inside it.
        if (::stat(source.c_str(), &st) != 0)
            return Errno();
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        // A target inside its source would copy itself without end.
        std::error_code ec;
        const fs::path realSource = fs::canonical(source, ec);
        // The target need not exist yet, so only its existing part is resolved and the rest
        // appended.
        const fs::path realTarget = fs::weakly_canonical(target, ec);
        if (!realSource.empty() && !realTarget.empty() && IsWithin(realTarget, realSource))
            return EINVAL;
        TreeCopier copier(options, out, from);
        // The result can be dropped: each failure that stops the walk is also kept in FirstError,
        // which is 0 only when nothing failed.
        copier.CopyFolder(source, st, target, UnicodeString());
        return copier.FirstError();
    });
}

int CopyTree(UnicodeStringView from, UnicodeStringView to)
{
    return CopyTree(from, to, CopyTreeOptions());
}

} // namespace plat
