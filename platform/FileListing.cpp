// Listings of a folder's names, and the reads of the files a listing found.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

namespace {

char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Whether a listed entry is a regular file (Files) or a folder (Folders). The
// kind the listing gives is taken as it stands; only a link (followed, as an
// open would) or a file system that gives no kind costs a look: a folder of
// thousands of day files is then listed without a stat of each.
bool HasKind(int dirFd, const dirent& entry, EntryKind kind)
{
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(dirFd, entry.d_name, &st, 0) != 0)
            return false;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    return type == (kind == EntryKind::Folders ? DT_DIR : DT_REG);
}

// The on-disk names of the entries of the resolved `folder`, sorted by bytes.
int ListOnDisk(UnicodeStringView path, const UnicodeStringView* pattern, EntryKind kind, fs::path& folder,
               std::vector<std::string>& found)
{
    found.clear();
    folder = ResolvePath(path);
    if (folder.empty())
        return ENOENT;
    DIR* dir = nullptr;
    if (const int err = OpenFolderToList(folder, dir))
        return err;
    const int dirFd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (pattern && !MatchesWildcard(FromUtf8(name), *pattern))
            continue;
        if (kind != EntryKind::Any && !HasKind(dirFd, *entry, kind))
            continue;
        found.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return 0;
}

int ListMatching(UnicodeStringView path, const UnicodeStringView* pattern, std::vector<UnicodeString>& names,
                 EntryKind kind)
{
    names.clear();
    fs::path folder;
    std::vector<std::string> found;
    if (int err = ListOnDisk(path, pattern, kind, folder, found))
        return err;
    names.reserve(found.size());
    for (const std::string& name : found)
        names.push_back(FromUtf8(name));
    return 0;
}

} // namespace

bool MatchesWildcard(UnicodeStringView name, UnicodeStringView pattern)
{
    if (pattern == u"*.*")
        return true;
    // Greedy match with one back-track point: the last "*" seen.
    std::size_t n = 0, p = 0, starP = UnicodeStringView::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != UnicodeStringView::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

int ListDirectory(UnicodeStringView path, std::vector<UnicodeString>& names, EntryKind kind)
{
    return AsShareCall(path, [&] {
        return ListMatching(path, nullptr, names, kind);
    });
}

int ListDirectory(UnicodeStringView path, UnicodeStringView pattern, std::vector<UnicodeString>& names, EntryKind kind)
{
    return AsShareCall(path, [&] {
        return ListMatching(path, &pattern, names, kind);
    });
}

int ListedFiles::List(UnicodeStringView folder, UnicodeStringView pattern)
{
    return AsShareCall(folder, [&] {
        m_folder.assign(folder);
        m_names.clear();
        fs::path resolved;
        const int err = ListOnDisk(folder, &pattern, EntryKind::Files, resolved, m_onDisk);
        m_resolved = resolved.string();
        if (!m_resolved.empty() && m_resolved.back() != '/')
            m_resolved += '/';
        if (err) {
            m_onDisk.clear();
            return err;
        }
        m_names.reserve(m_onDisk.size());
        for (const std::string& name : m_onDisk)
            m_names.push_back(FromUtf8(name));
        return 0;
    });
}

int ListedFiles::ReadAt(std::size_t i, std::int64_t offset, std::size_t size, std::string& bytes) const
{
    return AsShareCall(m_folder, [&] {
        if (offset < 0 || i >= m_onDisk.size()) {
            bytes.clear();
            return offset < 0 ? EINVAL : ENOENT;
        }
        m_path.assign(m_resolved).append(m_onDisk[i]);
        Attempt first;
        first.last = false;
        int fd = -1;
        struct stat st;
        int err = OpenExisting(m_path.c_str(), O_RDONLY, Use::Read, fd, st, first);
        if (err == kTryResolved)
            // Gone from the folder listed since (renamed, or the folder made anew): as any path.
            return plat::ReadAt(m_folder + u"\\" + m_names[i], offset, size, bytes);
        if (err == 0)
            err = ReadAtOpen(fd, offset, size, bytes);
        if (err != 0)
            bytes.clear();
        return err;
    });
}

} // namespace plat
