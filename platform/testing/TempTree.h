#pragma once
// A fresh data drive and drive C for one test, with a fixed clock whose pauses
// do not sleep. The current directory is the data drive root while it lives;
// the path layer forgets its data root and remembered folders as the tree
// comes and goes (ResetPathCache).
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/Clock.h"
#include "platform/UnicodeString.h"

namespace plat::testing {

class TempTree {
public:
    // Lays out SHELVXGYO (and SHELVXGYO\SXLGS41, SXI, HAITA41, KIDOU41) so the
    // data drive is found; `today` fixes the clock (default 2026-04-10 09:05:03, a Friday).
    explicit TempTree(bool layOutFolders = true);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& DataRoot() const { return m_data; }
    const std::filesystem::path& DriveC() const { return m_driveC; }

    // Whole-file helpers on system paths ("\SHELVXGYO\SXI\x.txt", "C:\SX41LENV\y.txt").
    void Write(UnicodeStringView systemPath, std::string_view bytes) const;
    void WriteCp932(UnicodeStringView systemPath, UnicodeStringView text) const;
    std::string Read(UnicodeStringView systemPath) const; // "" when missing
    UnicodeString ReadCp932(UnicodeStringView systemPath) const;
    bool Exists(UnicodeStringView systemPath) const;
    // A file as a crash leaves it: its modification time put back by `age`.
    void Age(UnicodeStringView systemPath, std::chrono::seconds age) const;
    // The names in the lock folder \SHELVXGYO\HAITA41, sorted: locks, guards
    // and leftovers. The source files lock names are linked from
    // (".sxtmp-src-*"), which stand while their process takes locks, are left out.
    std::vector<std::string> LockFolderEntries() const;

    // The share lost under the running program: the data folder it holds
    // answers ENOTCONN from now on (SimulateHeldRootLost), and so does its
    // path until the share is mounted again.
    void LoseShare() const;
    // The share mounted again at its folder: the lost folder moved aside (what
    // the program holds of it still answers nothing) and one holding the same
    // tree, copied, put at the data root's path.
    void MountShareAgain() const;

    int pauses = 0;   // Pause calls seen
    int pausedMs = 0; // their total

private:
    std::filesystem::path m_base, m_data, m_driveC, m_oldCwd;
    std::string m_oldDriveC;
    bool m_hadDriveC = false;
};

DateTime MakeDateTime(int y, int mo, int d, int h = 9, int mi = 5, int s = 3);

} // namespace plat::testing
