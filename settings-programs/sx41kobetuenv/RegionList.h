#pragma once
// The school regions shared with the school group: the group's web settings,
// the fetch of the group's region file from its server, the group copy in the
// shared folder, and the text handed to the server's upload page.
#include <string>
#include <vector>
#include "platform/UnicodeString.h"
#include "settings-programs/sx41kobetuenv/MasterListEditor.h"

namespace sx {

inline constexpr const char16_t* kWebEnvPath = u"\\SHELVXGYO\\SXI\\webenv41.txt";
inline constexpr const char16_t* kFetchedRegionPath = u"C:\\SX4WEBTMP\\webtiiki.txt";
inline constexpr const char16_t* kUploadRegionPath = u"C:\\SX4WEBTMP\\TIIKI.txt";
// A region file is a few hundred short lines; anything far larger is no region file.
inline constexpr std::size_t kRegionFileBound = 256 * 1024;

struct WebEnv {
    UnicodeString server; // key 3; "" when it names the shared server
    UnicodeString group;  // key 4
    bool preferWeb = false; // key 6 "1"
    bool Available() const { return !server.empty(); }
};
// 0, or -1 when the file is missing (or cannot be read); `env` is reset first.
int ReadWebEnv(WebEnv& env);

enum : int {
    kRegionNoLines = -1,
    kRegionBadGroup = -8, // a group name that cannot be part of a file name
    kRegionNoGroup = -9,
    kRegionRequestFailed = 9,
};
// A group name the program uses in file names and addresses.
bool UsableGroupName(UnicodeStringView group);
// server + "user/" + group + "_TIIKI.txt", the group percent-encoded.
std::string RegionFileAddress(const WebEnv& env);
// server + "upldtiikifile.php?gpname=" + group, the group percent-encoded.
std::string RegionUploadAddress(const WebEnv& env);

// DownloadRegionFile: blanks the rows, fetches the group's file into
// C:\SX4WEBTMP\webtiiki.txt and puts line i into row i + 1 when it has two
// or three fields and a code of digits. 0; kRegionNoLines; kRegionNoGroup;
// kRegionBadGroup; kRegionRequestFailed (no answer, an error status, too
// large). `topRow` gets the row to scroll to. Messages are the caller's.
int DownloadRegionFile(const WebEnv& env, MasterCells& cells, int* topRow = nullptr);

// The group copy \SHELVXGYO\SXI\<group>_TIIKI.txt into the rows of its codes
// (1 to 499). 0 loaded; -1 missing or unreadable; kRegionBadGroup.
// `highest` gets the highest code placed; the row after it is numbered.
int LoadGroupRegionCopy(const WebEnv& env, MasterCells& cells, int& highest);
UnicodeString GroupRegionCopyPath(const WebEnv& env);

// BuildRegionUploadText: rows up to the first without a name, each its cells
// from column 0 to the first blank one (at most columns 0 to 4), each
// followed by a comma.
std::vector<UnicodeString> BuildRegionUploadText(const MasterCells& cells);
// Writes them to C:\SX4WEBTMP\TIIKI.txt: 0 or the errno.
int WriteRegionUploadFile(const std::vector<UnicodeString>& lines);

} // namespace sx
