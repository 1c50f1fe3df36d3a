#pragma once
// For the file layer, and for an update that resolves its file once for its
// read and its write: the fast resolution of a path that an operation is
// about to use. Remembered folders are taken without their stat and the last
// component as given; when the operation then finds nothing, the file layer
// resolves the path in full (ResolvePath) and tries once more. So an existing
// file costs no look beyond the operation itself, and a renamed or recreated
// folder is still found.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace plat {

// `settled`: a full resolution would give the same path (a Linux path, or
// folders looked at just now and a last component with one spelling only),
// so the first try is the last.
std::filesystem::path ResolvePathForOpen(UnicodeStringView systemPath, bool& settled);

// The target of an exclusive create: its name may be taken in any spelling,
// so the folder (remembered ones trusted) is looked through once for it; the
// name as given when none is there. `seen`: the look found the name taken. A
// folder that cannot be looked through is resolved in full (ResolvePath).
std::filesystem::path ResolvePathForCreate(UnicodeStringView systemPath, bool& seen);

// The full resolution of a path whose last component is used as given (a
// name every program spells one way): the folders are looked at as
// ResolvePath does, the name itself is never matched in another case.
std::filesystem::path ResolvePathNameAsGiven(UnicodeStringView systemPath);

// A look through a folder that found a name in no spelling stands while the
// folder is as it was then. Our own temporary file, made in `folder` between
// the statuses `before` and `after` (its stat right before and right after),
// leaves such a look standing; a folder changed otherwise drops it.
bool RemembersMissingNamesIn(const std::filesystem::path& folder);
void NoteOwnTempFile(const std::filesystem::path& folder, const struct stat& before, const struct stat& after);

// Where the data drive's shared tree lies, for the file layer's open rule.
struct DataTreeFolders {
    // The data drive root as resolved paths begin with it (DataDriveRoot()).
    std::string root;
    // Drive C when it lies inside `root`: its folders are this PC's own all the same.
    std::string driveC;
    // The real places of the root and of its top folders (SHELVXGYO,
    // SHELVXDAT, SX41 in any spelling), links and mount points there
    // resolved: a school may mount or link its share at any of them.
    std::vector<std::string> real;
    std::vector<std::string> topsFound; // their names, lower case
    // The root held open (a path-only descriptor), so that names of the tree
    // are opened beneath it; -1 when it could not be opened. `rootHeld`
    // closes it with the last copy.
    int rootFd = -1;
    std::shared_ptr<const void> rootHeld;
    // The held root's identity, when it could be had.
    bool rootKnown = false;
    dev_t rootDevice = 0;
    ino_t rootInode = 0;
    // Every top folder was there and could be resolved. One missing, or a
    // link that led nowhere (a share not mounted yet), is looked at again
    // when asked with `lookAgain`.
    bool complete = false;
};
// Found once per data root (ResetPathCache and SetCurrentDir forget them);
// a top folder already found is not looked at again: one that a hostile PC
// turns into a link later leads out of the tree.
std::shared_ptr<const DataTreeFolders> TreeFoldersForOpen(bool lookAgain);
// SimulateHeldRootLost: whether the root `tree` holds is the lost one.
bool HeldRootLost(const DataTreeFolders& tree);

} // namespace plat
