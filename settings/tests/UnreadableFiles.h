#pragma once
// Names that exist but cannot be read as a settings file, put in place of a
// file of the temporary tree: no read rights, a link that leads nowhere, a
// FIFO, a folder. Shared by the tests of the settings store and its programs.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/UnicodeString.h"

namespace settings_test {

enum class Unreadable { NoRights, DanglingLink, Fifo, Folder };

inline const char* NameOf(Unreadable kind)
{
    switch (kind) {
    case Unreadable::NoRights: return "no read rights";
    case Unreadable::DanglingLink: return "dangling link";
    case Unreadable::Fifo: return "FIFO";
    case Unreadable::Folder: return "folder";
    }
    return "?";
}

// The kinds a test can make here: without read rights only as a user whom
// the rights stop (root reads anyway).
inline std::vector<Unreadable> UnreadableKinds()
{
    std::vector<Unreadable> kinds{Unreadable::DanglingLink, Unreadable::Fifo, Unreadable::Folder};
    if (::geteuid() != 0)
        kinds.insert(kinds.begin(), Unreadable::NoRights);
    return kinds;
}

// Replaces whatever stands at `systemPath` by `kind`; a file without rights
// keeps `bytes`. False when it could not be made.
inline bool MakeUnreadable(UnicodeStringView systemPath, Unreadable kind, const std::string& bytes = "1,1\r\n")
{
    namespace fs = std::filesystem;
    const fs::path path = plat::ResolvePath(systemPath);
    if (path.empty())
        return false;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::remove_all(path, ec);
    switch (kind) {
    case Unreadable::NoRights: {
        std::ofstream(path, std::ios::binary) << bytes;
        return ::chmod(path.c_str(), 0) == 0;
    }
    case Unreadable::DanglingLink:
        return ::symlink((path.parent_path() / "not-mounted" / "share.txt").c_str(), path.c_str()) == 0;
    case Unreadable::Fifo: return ::mkfifo(path.c_str(), 0644) == 0;
    case Unreadable::Folder: return fs::create_directory(path, ec);
    }
    return false;
}

// What stands at the name now, to show it was left alone: the kind, or
// the bytes of a regular file without rights.
inline std::string Snapshot(UnicodeStringView systemPath)
{
    namespace fs = std::filesystem;
    const fs::path path = plat::ResolvePath(systemPath);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode))
        return "link to " + fs::read_symlink(path).string();
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISDIR(st.st_mode))
        return "folder";
    ::chmod(path.c_str(), 0600);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::chmod(path.c_str(), st.st_mode & 07777);
    return "file mode " + std::to_string(st.st_mode & 07777) + ": " + bytes;
}

} // namespace settings_test
