#pragma once
#include <sys/types.h>
// The one place where the system's Windows paths become Linux paths.
#include <filesystem>
#include <vector>
#include "platform/UnicodeString.h"

namespace plat {

// Resolves a path as the system writes it:
//  - "\SHELVXGYO\SXI\x.txt": from the data drive root (DataDriveRoot());
//  - "C:\SX41LENV\x.txt" (either case of the letter): under DriveCRoot();
//  - "D:\..." other letters: the mounted volume DriveRoot(letter) (empty path when none);
//  - an absolute Linux path ("/tmp/x") is kept;
//  - anything else is relative to the current directory.
// Backslashes and slashes both separate. Every existing component is found
// without regard to case; components that do not exist keep the given spelling.
// Resolved folders are remembered and trusted while one stat still finds
// them; the exact spelling is tried before a folder is scanned for another.
std::filesystem::path ResolvePath(UnicodeStringView systemPath);

// The nearest folder at or above the current directory that holds SHELVXGYO,
// SHELVXDAT or SX41 (matched without regard to case); else the current directory.
// Found once per process (the programs never change their working folder);
// SetCurrentDir and ResetPathCache make the next call look again.
std::filesystem::path DataDriveRoot();
// Forgets the data root and the remembered folders: for a change of the
// working folder by other means than SetCurrentDir (tests, tools).
void ResetPathCache();

// A share lost and mounted again at the same folder: the data root held open
// for the file layer, and the current folder, are still the lost mount's,
// which answers nothing for good. Looks for the data root again by its path,
// with the checks of the start: the folder the data root was found from is
// entered again (chdir), the walk up from it must give the same data root,
// holding a data folder where it held one. AsHeld: the folders at those
// paths are the ones held (the share itself does not answer, or nothing is
// wrong). FoundAgain: other folders passed the checks and are used from now
// on (the held root, the current folder and the remembered folders). NotFound:
// what stands at the paths now fails the checks (nothing mounted there yet,
// another tree): the program can reach its data again only by a new start.
enum class DataRootLook { AsHeld, FoundAgain, NotFound };
DataRootLook FindDataRootAgain();
// What the latest FindDataRootAgain found.
DataRootLook LastDataRootLook();
// For tests: the data root folder at its path now (as its device and inode)
// answers ENOTCONN to every open beneath it, and to a look for the data root
// again, as a share's mount whose server has gone; a folder put at the path
// since (a share mounted again) answers as any. False switches it off, as
// does ClearFaults.
void SimulateHeldRootLost(bool on);
// For tests: the folder times a look through a folder goes by, as a file
// system keeps them (AsStored), cut to whole seconds as a share over SFTP
// gives them (WholeSeconds), or fixed, with fractions, whatever is made there
// (Still: a client that keeps a folder's status a while). Forgets the names
// remembered missing.
enum class FolderTimes { AsStored, WholeSeconds, Still };
void SetFolderTimesForTests(FolderTimes times);
// Whether the file system of `device` is one of this machine's own disks or
// memory (ext2/3/4, xfs, btrfs, tmpfs), as opposed to a share; asked of `fd`
// when it is open, else of `path`, and kept a minute (a device number freed
// by an unmount may come back for another mount). False when it cannot be told.
bool LocalFileSystemOf(dev_t device, int fd, const char* path);
// $SHELVIX_DRIVE_C, else $XDG_DATA_HOME/shelvix/C, else ~/.local/share/shelvix/C.
std::filesystem::path DriveCRoot();
// This user's state folder, which a logout or a reboot leaves as it is (the
// runtime folder is emptied): $XDG_STATE_HOME, else ~/.local/state. Nothing
// is made or checked here.
std::filesystem::path UserStateFolder();

struct DriveInfo {
    char16_t letter;            // 'C', 'D', ...
    std::filesystem::path root; // where it lives on Linux
    bool removable;             // a mounted volume under /media or /run/media
};
// C first, then the mounted volumes (/media/<user>/*, /run/media/<user>/*, /mnt/*)
// lettered D, E, ... in name order. When $SHELVIX_VOLUMES names a folder, its
// subfolders are the mounted volumes instead (removable, lettered the same way).
std::vector<DriveInfo> DriveList();
std::filesystem::path DriveRoot(char16_t letter);

// The current directory, as the programs note it at start.
UnicodeString GetCurrentDir();
bool SetCurrentDir(UnicodeStringView systemPath);

// Path text helpers on the system's backslash form.
UnicodeString ExtractFileName(UnicodeStringView path); // after the last \ or /
UnicodeString ExtractFilePath(UnicodeStringView path); // up to and including the last \ or /
UnicodeString ChangeFileExt(UnicodeStringView path, UnicodeStringView ext);

} // namespace plat
