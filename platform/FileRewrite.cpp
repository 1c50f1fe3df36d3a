// Whole-file rewrites: a temporary file in the target's folder, synced, then
// renamed over the name. The name is replaced, never written through, so a
// link or a second hard link at it leaves the file it led to as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"
#include "platform/FileTemp.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

int WriteWholeFile(UnicodeStringView path, std::string_view bytes)
{
    return AsShareCall(path, [&] {
        int fault = TakeFault();
        fs::path p = ResolvePath(path);
        if (p.empty())
            return ENOENT;
        NameFolder folder;
        if (const int err = folder.Open(p, true))
            return err;
        mode_t mode = 0666;
        struct stat st;
        const int targetErr = folder.TargetStatus(st);
        if (targetErr != 0 && targetErr != ENOENT)
            return targetErr;
        const bool replacing = targetErr == 0;
        if (replacing)
            mode = st.st_mode & 07777;
        const bool lookForLeftovers = LeftoverLookDue(folder.Folder());
        std::time_t writtenAt = 0;
        std::string temp;
        int err = WriteTempIn(folder, bytes, replacing ? &mode : nullptr, temp, lookForLeftovers ? &writtenAt : nullptr,
                              true, fault);
        if (err)
            return err;
        if (const int refused = replacing ? TakeReplaceFault() : 0) {
            ::unlinkat(folder.Fd(), temp.c_str(), 0);
            return refused;
        }
        if (::renameat(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name()) != 0) {
            err = Errno();
            ::unlinkat(folder.Fd(), temp.c_str(), 0);
            return err;
        }
        folder.Sync();
        if (lookForLeftovers && writtenAt != 0)
            RemoveLeftovers(folder, writtenAt);
        return 0;
    });
}

} // namespace plat
