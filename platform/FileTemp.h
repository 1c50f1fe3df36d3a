#pragma once
// Whole files made beside their names, for the file layer's own files
// (internal to platform/File*.cpp): our temporary files, their links to the
// names they become, and the leftovers that interrupted writes leave.
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat::fileio {

class NameFolder;

// This process's id, asked of the system once (and again in a forked child).
pid_t OwnPid();
// ".sxtmp-<pid>-<serial>-<hex>.tmp": unique among every process of every PC.
std::string UniqueName();
// A file this process links lock names from: a temporary file by its name,
// so that the clean-up removes it once its process is gone.
std::string SourceName();
bool IsTempName(std::string_view name);

// A new temporary file in the folder (exclusive create, retried on a name
// clash), its name there in `temp`: the descriptor, or -1 with errno. A
// create that fails leaves no name of its own behind; a name met taken is
// never removed. `fault` (a fault taken from the file layer's seam) fails the
// first create as a share whose answer was lost does: the name made, the
// create reported failed with it.
int OpenTempIn(const NameFolder& folder, std::string& temp, mode_t mode, int fault = 0);
// Writes `bytes` into a fresh temporary file in the folder, synced (unless
// not `durable`) and closed; a create or write that fails leaves none.
// `keepMode` (the mode of the file being replaced) is set past the umask.
// `writtenAt`, when given, receives the temporary file's modification time.
int WriteTempIn(const NameFolder& folder, std::string_view bytes, const mode_t* keepMode, std::string& temp,
                std::time_t* writtenAt = nullptr, bool durable = true, int fault = 0);

// Leftovers of interrupted rewrites: at most one look per folder a minute,
// and only temporary files of ours older than ten minutes go, measured by the
// file server's clock (a fresh one of another PC may be mid-write).
bool LeftoverLookDue(const std::filesystem::path& folder);
// `now` is the modification time of a file just written in the folder. Where
// no file stays open for long (the lock folder), `clientLeftovers` removes
// old leftovers of the client too.
void RemoveLeftovers(const NameFolder& folder, std::time_t now, bool clientLeftovers = false);

bool LinkUnsupported(int err);
// The errno of a failed call, as a share that says EPERM for a taken name
// would give it (test seam).
int SystemErr();
// A link() or exclusive create refused with EPERM: sshfs answers so, in place
// of EEXIST, when the name is already there (a race lost at the server).
// Only a refusal for a name that does not exist tells that links are missing.
int TakenOr(int dirFd, const char* name, int err);
// Links the name `fromName` of the folder `fromDir` to `toName` of `toDir`.
int LinkTo(int fromDir, const char* fromName, int toDir, const char* toName);

} // namespace plat::fileio
