/*
 * Builds a throwaway directory holding a data folder and a drive C folder, then points the process
 * at it: environment variable, current directory, clock and pause hook. The file helpers turn
 * system paths into real ones with ResolvePath, so they depend on that setup being in force. The
 * destructor leaves the tree and restores the surroundings before it deletes the files. As this
 * state belongs to the whole process, trees whose lifetimes overlap would disturb each other.
 */
#include "platform/testing/TempTree.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace plat::testing {

TempTree::TempTree(bool layOutFolders)
{
    // $TMPDIR puts the tree elsewhere, a share's mount for one (benchmarks).
    const char* tmp = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is taken; a relative one would change its meaning with the chdir
    // below.
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/shelvix-test-XXXXXX";
    // mkdtemp replaces the six X in place, so afterwards the pattern is the real directory name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    m_base = pattern;
    m_data = m_base / "data";
    m_driveC = m_base / "C";
    fs::create_directories(m_data);
    fs::create_directories(m_driveC);
    if (layOutFolders) {
        for (const char* folder : {"SXLGS41", "SXI", "HAITA41", "KIDOU41"})
            fs::create_directories(m_data / "SHELVXGYO" / folder);
    }

    // The flag tells a variable that was unset from one that was set to an empty text; the
    // destructor has to restore either.
    if (const char* old = std::getenv("SHELVIX_DRIVE_C")) {
        m_hadDriveC = true;
        m_oldDriveC = old;
    }
    ::setenv("SHELVIX_DRIVE_C", m_driveC.c_str(), 1);

    std::error_code ec;
    m_oldCwd = fs::current_path(ec);
    if (::chdir(m_data.c_str()) != 0)
        throw std::runtime_error("chdir to the temporary data drive failed");
    ResetPathCache();

    SetFixedNow(MakeDateTime(2026, 4, 10, 9, 5, 3));
    // Pause itself advances the fixed clock; the hook only counts.
    SetPauseHook([this](int ms) {
        // The hook holds this pointer, so it must not run once the tree is gone.
        ++pauses;
        pausedMs += ms;
    });
}

void TempTree::LoseShare() const
{
    SimulateHeldRootLost(true);
}

void TempTree::MountShareAgain() const
{
    // The rename keeps the old folder's inodes, so handles the program holds stay with the lost
    // folder, while the copy at the old path is made of new ones. Once data.lost has entries, a
    // second call throws, because rename cannot replace a folder that is not empty.
    const fs::path lost = m_base / "data.lost";
    fs::rename(m_data, lost);
    fs::copy(lost, m_data, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

TempTree::~TempTree()
{
    ResetClock();
    ClearFaults();
    // The process steps out of the tree before it is deleted, to the root if the earlier directory
    // is gone.
    if (!m_oldCwd.empty() && ::chdir(m_oldCwd.c_str()) != 0)
        ::chdir("/");
    ResetPathCache();
    if (m_hadDriveC)
        ::setenv("SHELVIX_DRIVE_C", m_oldDriveC.c_str(), 1);
    else
        ::unsetenv("SHELVIX_DRIVE_C");
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_base, ec);
}

void TempTree::Write(UnicodeStringView systemPath, std::string_view bytes) const
{
    fs::path path = ResolvePath(systemPath);
    if (path.empty())
        throw std::runtime_error("TempTree::Write: unresolvable path " + ToUtf8(systemPath));
    fs::create_directories(path.parent_path());
    // A lock file shares its inode with its taker's other locks: another PC
    // writing it replaces the name, it never writes into that inode.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
        ::unlink(path.c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches a write error that shows up only
    // then.
    out.close();
    if (!out)
        throw std::runtime_error("TempTree::Write failed: " + path.string());
}

std::vector<std::string> TempTree::LockFolderEntries() const
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing lock folder gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(m_data / "SHELVXGYO" / "HAITA41", ec)) {
        std::string name = entry.path().filename().string();
        // A search from position 0 that returns 0 means the name starts with the prefix.
        if (name.rfind(".sxtmp-src-", 0) != 0)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void TempTree::WriteCp932(UnicodeStringView systemPath, UnicodeStringView text) const
{
    Write(systemPath, Utf16ToCp932(text));
}

std::string TempTree::Read(UnicodeStringView systemPath) const
{
    // A missing, an unresolvable and an empty file all read as ""; Exists tells a missing one from
    // an empty one.
    fs::path path = ResolvePath(systemPath);
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

UnicodeString TempTree::ReadCp932(UnicodeStringView systemPath) const
{
    return Cp932ToUtf16(Read(systemPath));
}

bool TempTree::Exists(UnicodeStringView systemPath) const
{
    fs::path path = ResolvePath(systemPath);
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

void TempTree::Age(UnicodeStringView systemPath, std::chrono::seconds age) const
{
    const fs::path path = ResolvePath(systemPath);
    // Throws when the file does not exist, as these overloads take no error code.
    fs::last_write_time(path, fs::last_write_time(path) - age);
}

DateTime MakeDateTime(int y, int mo, int d, int h, int mi, int s)
{
    DateTime when;
    when.year = y;
    when.month = mo;
    when.day = d;
    when.hour = h;
    when.minute = mi;
    when.second = s;
    // Computed from the date so that the two cannot disagree: 2026-04-10 gives 5, a Friday.
    when.dayOfWeek = DayOfWeek(y, mo, d);
    return when;
}

} // namespace plat::testing
