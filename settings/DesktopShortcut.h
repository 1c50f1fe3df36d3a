#pragma once
// Desktop shortcuts as freedesktop.org desktop entries in the user's desktop
// folder: the suite's one writer of start icons.
#include <filesystem>
#include <string>
#include "platform/UnicodeString.h"

namespace sx {

// $XDG_CONFIG_HOME/user-dirs.dirs (the file `xdg-user-dir DESKTOP` reads)
// names it; else $HOME/Desktop. Empty when there is no home folder.
std::filesystem::path DesktopFolder();

struct DesktopShortcut {
    UnicodeString name;        // the entry's Name and the file name before ".desktop"
    std::string program;       // the program's path (Exec's first word)
    UnicodeString argument;    // split at blanks into Exec's further words
    std::string workingFolder; // Path; empty: none
    UnicodeString comment;     // Comment; empty: none
};

// The entry's text (UTF-8). Exec words are quoted as the desktop entry rules
// ask, so a path with blanks, quotes or "%" starts the right program.
std::string DesktopEntryText(const DesktopShortcut& shortcut);
// The file name for a shortcut name: the name with "/" and control characters
// replaced, and ".desktop".
std::string DesktopFileName(UnicodeStringView name);

// Writes (or overwrites) the entry in `folder` (the desktop folder when empty),
// creating the folder when missing, and marks it executable so the desktop
// starts it. 0, or the errno of the failure; ENOENT when there is no desktop
// folder at all. `written` gets the file's path.
int MakeDesktopShortcut(const DesktopShortcut& shortcut, std::filesystem::path* written = nullptr,
                        const std::filesystem::path& folder = {});

} // namespace sx
