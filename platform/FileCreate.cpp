// Exclusive creates: a name made only where it is free, holding its whole
// content the moment it exists (a whole file linked to it), and the source
// files that lock names are linked from.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "platform/FileBytes.h"
#include "platform/FileFaults.h"
#include "platform/FileIO.h"
#include "platform/FileOpen.h"
#include "platform/FileTemp.h"
#include "platform/NewFile.h"

namespace fs = std::filesystem;

namespace plat {

using namespace fileio;

namespace {

// Folders where link() was refused to an exclusive create; a fact about the
// share, not about any file in it.
std::mutex g_linklessMutex;
std::set<std::string> g_linklessFolders;

void NoteLinkless(const fs::path& folder)
{
    std::lock_guard<std::mutex> lock(g_linklessMutex);
    if (g_linklessFolders.size() > 1024)
        g_linklessFolders.clear();
    g_linklessFolders.insert(folder.native());
}

// The step that may make the name is sent now: told to the caller first.
void Sending(CreateMade* made, const FileIdentity& wouldMake = {})
{
    if (!made)
        return;
    made->tried = true;
    if (made->beforeMaking)
        made->beforeMaking(wouldMake);
}

int CreateExclusiveByOpen(const NameFolder& folder, std::string_view bytes, bool durable, CreateMade* made)
{
    Sending(made);
    int fd = ::openat(folder.Fd(), folder.Name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return TakenOr(folder.Fd(), folder.Name(), SystemErr());
    int err = WriteAndClose(fd, bytes, durable);
    if (err == 0 && made)
        err = IdentityAt(folder.Fd(), folder.Name(), made->file);
    // A name that holds less than its content would read as something else.
    if (err != 0)
        ::unlinkat(folder.Fd(), folder.Name(), 0);
    return err;
}

// Test seam: another PC takes the name right before this create's link().
void LoseRaceIfAsked(const NameFolder& folder)
{
    const std::optional<std::string> rival = TakeRivalBytes();
    if (!rival)
        return;
    const int fd = ::openat(folder.Fd(), folder.Name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)WriteAll(fd, *rival);
        ::close(fd);
    }
}

// The files of this process that lock names are linked from, one per folder
// and content. A source is made by the process that uses it (a forked child
// makes its own: the parent may remove its source at any time).
struct LinkSource {
    fs::path path;
    pid_t maker = 0;
    std::chrono::steady_clock::time_point made;
    FileIdentity identity; // as it stood once written: what a lock linked from it is
};
// A lock linked from a source carries the source's time, as the server
// stamped it at the source's write: a source older than this is made anew at
// a take, so that every lock is born within seconds of the server's clock.
constexpr std::chrono::seconds kSourceFresh{2};
std::mutex g_sourceMutex;
std::map<std::pair<std::string, std::string>, LinkSource>* g_sources = nullptr;
constexpr std::size_t kMostSources = 64;

// Under g_sourceMutex: deletes the sources this process made and forgets all.
void ForgetSources()
{
    for (const auto& [key, source] : *g_sources)
        if (source.maker == OwnPid())
            ::unlink(source.path.c_str());
    g_sources->clear();
}

// The source holding `bytes` in the folder (its name there in `source`), made
// there when this process has none, when it is `gone` (removed by a
// clean-up), when it is a few seconds old, or on `renew`: a fresh one then replaces it, so that a source in
// use never ages into a leftover. `madeAt` receives a made source's
// modification time, `identity` the source's.
int SourceIn(const NameFolder& folder, std::string_view bytes, bool renew, const std::string* gone,
             std::string& source, std::time_t& madeAt, FileIdentity& identity)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // Never destroyed: nothing of it may be gone while the process ends.
    if (!g_sources)
        g_sources = new std::map<std::pair<std::string, std::string>, LinkSource>;
    const fs::path folderPath = folder.Folder();
    const auto key = std::make_pair(folderPath.native(), std::string(bytes));
    auto it = g_sources->find(key);
    const bool own = it != g_sources->end() && it->second.maker == OwnPid();
    const auto now = std::chrono::steady_clock::now();
    if (own && now - it->second.made >= kSourceFresh)
        renew = true;
    if (own && !renew && !(gone && *gone == it->second.path.filename().native())) {
        source = it->second.path.filename().native();
        identity = it->second.identity;
        return 0;
    }
    std::string made;
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        made = SourceName();
        const int fd = folder.Create(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = Errno();
            continue;
        }
        err = WriteAndClose(fd, bytes, false, &madeAt);
        if (err == 0)
            err = IdentityAt(folder.Fd(), made.c_str(), identity);
        if (err)
            ::unlinkat(folder.Fd(), made.c_str(), 0);
    }
    if (err)
        return err;
    if (own)
        // A take linking from it meanwhile finds it gone and asks again.
        ::unlinkat(folder.Fd(), it->second.path.filename().c_str(), 0);
    else if (it == g_sources->end() && g_sources->size() >= kMostSources)
        ForgetSources();
    (*g_sources)[key] = {folderPath / made, OwnPid(), now, identity};
    source = made;
    return 0;
}

// After a remembered folder proved gone: `path` resolved in full under its
// own spelling into `p`; EEXIST when the name is taken there, ENOENT when it
// cannot be resolved, else 0.
int ResolveFreeNameAsGiven(UnicodeStringView path, fs::path& p)
{
    p = ResolvePathNameAsGiven(path);
    if (p.empty())
        return ENOENT;
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? EEXIST : 0;
}

// Whether the name holds exactly `bytes`, read without following a link at
// it (a FIFO, a device or a folder holds nothing); `identity` receives the
// identity of the file read.
bool NameHolds(const NameFolder& folder, std::string_view bytes, FileIdentity* identity)
{
    std::string read;
    return ReadSmallAt(folder.Fd(), folder.Name(), bytes.size(), read, identity) == 0 && read == bytes;
}

// A create met a fault of the seam: one that acts first (a lost answer) is
// answered once its work is done.
struct Fault {
    int err = 0;
    bool afterActing = false;
    int Before() const { return afterActing ? 0 : err; }
    int After(int result) const { return afterActing && result == 0 ? err : result; }
};


// A non-durable exclusive create of bytes made again and again: one link from
// the source, so the name holds the bytes whole the moment it exists. A source
// gone (removed as a leftover by another PC's clean-up) is made anew. The
// folder is written by every user: a source replaced under its name (an
// empty file, another number, a FIFO, a link) would make the name stand for
// someone else, or for no one, while its taker thinks it holds it. So the
// name counts as made only when it holds the bytes; else it is deleted and
// the create tried again from a fresh source.
int LinkFromSource(const NameFolder& folder, std::string_view bytes, const Fault& fault, CreateMade* made)
{
    const bool lookForLeftovers = LeftoverLookDue(folder.Folder());
    std::time_t madeAt = 0;
    std::string source;
    std::string lost;
    const std::string* gone = nullptr;
    FileIdentity sourceIdentity;
    FileIdentity seen;
    int err = 0;
    for (int round = 0; round < 3; ++round) {
        err = SourceIn(folder, bytes, lookForLeftovers && round == 0, gone, source, madeAt, sourceIdentity);
        if (err != 0)
            break;
        Sending(made, sourceIdentity);
        // The seam's fault stands for the link's answer lost (with nothing made).
        if (fault.Before()) {
            if (made)
                made->file = sourceIdentity; // what a create whose answer is lost may have made
            return fault.Before();
        }
        LoseRaceIfAsked(folder);
        // A source replaced under its name meanwhile is refused by the look below.
        err = LinkTo(folder.Fd(), source.c_str(), folder.Fd(), folder.Name());
        if (err == 0)
            EndIfAskedAfterLink();
        if (err == 0 && fault.afterActing) {
            if (made)
                made->file = sourceIdentity;
            return fault.After(0);
        }
        if (NoAnswer(err) && made)
            made->file = sourceIdentity;
        if (err == 0 && !NameHolds(folder, bytes, &seen)) {
            ::unlinkat(folder.Fd(), folder.Name(), 0);
            err = EEXIST; // not had, unless a fresh source takes it
        } else if (err != ENOENT) {
            break;
        }
        lost = source;
        gone = &lost;
    }
    if (lookForLeftovers && madeAt != 0)
        RemoveLeftovers(folder, madeAt, true);
    // A race lost under an EPERM came back as EEXIST: this name is free.
    if (LinkUnsupported(err)) {
        NoteLinkless(folder.Folder());
        return CreateExclusiveByOpen(folder, bytes, false, made);
    }
    if (err == 0 && made)
        made->file = seen;
    return err;
}

} // namespace

namespace fileio {

void ForgetLinklessFolders()
{
    std::lock_guard<std::mutex> lock(g_linklessMutex);
    g_linklessFolders.clear();
}

} // namespace fileio

int CreateExclusive(UnicodeStringView path, std::string_view bytes, bool durable, Spelling spelling, Content content,
                    CreateMade* made)
{
    return AsShareCall(path, [&] {
        if (made) {
            made->tried = false;
            made->file = {};
        }
        bool seen = false;
        bool settled = true;
        fs::path p;
        if (spelling == Spelling::AsGiven) {
            // Remembered folders trusted: a folder gone meanwhile fails the
            // folder's open, and the path is then resolved in full.
            p = ResolvePathForOpen(path, settled);
            // The create finds a taken name itself (at worst after writing a
            // file of its own that it then removes): a look first would cost
            // every free take a round trip. Only a pending fault must not be
            // spent on a name that is taken, and a durable create is rare.
            struct stat st;
            seen = !p.empty() && (durable || FaultPending()) && ::lstat(p.c_str(), &st) == 0;
        } else {
            p = ResolvePathForCreate(path, seen);
        }
        // Taken already: nothing to write, and no write-like step to count.
        if (seen)
            return EEXIST;
        Fault fault;
        fault.err = TakeFault(nullptr, &fault.afterActing);
        if (p.empty())
            return ENOENT;
        NameFolder folder;
        int err = folder.Open(p, durable);
        if (err && !settled && NotFound(err)) {
            if (int taken = ResolveFreeNameAsGiven(path, p))
                return taken;
            err = folder.Open(p, durable);
        }
        if (err)
            return err;
        if (content == Content::Repeated && !durable)
            return LinkFromSource(folder, bytes, fault, made);
        std::time_t writtenAt = 0;
        std::string temp;
        const bool lookForLeftovers = LeftoverLookDue(folder.Folder());
        err = WriteTempIn(folder, bytes, nullptr, temp, lookForLeftovers ? &writtenAt : nullptr, durable, fault.Before());
        if (err)
            return err;
        LoseRaceIfAsked(folder);
        Sending(made);
        err = LinkTo(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name());
        if (err == 0)
            EndIfAskedAfterLink();
        ::unlinkat(folder.Fd(), temp.c_str(), 0);
        if (lookForLeftovers && writtenAt != 0)
            RemoveLeftovers(folder, writtenAt);
        if (err == 0) {
            if (durable)
                folder.Sync();
            return fault.After(0);
        }
        // A race lost under an EPERM came back as EEXIST above: this name is free.
        if (LinkUnsupported(err)) {
            NoteLinkless(folder.Folder());
            return CreateExclusiveByOpen(folder, bytes, durable, made);
        }
        return err;
    });
}

int CreateNewFile(UnicodeStringView path, std::string_view bytes)
{
    return AsShareCall(path, [&] {
        if (int fault = TakeFault())
            return fault;
        bool settled = true;
        fs::path p = ResolvePathForOpen(path, settled);
        if (p.empty())
            return ENOENT;
        NameFolder folder;
        int err = folder.Open(p);
        if (err == 0)
            err = CreateExclusiveByOpen(folder, bytes, false, nullptr);
        if (err && !settled && NotFound(err)) {
            p = ResolvePathNameAsGiven(path);
            if (p.empty())
                return ENOENT;
            err = folder.Open(p);
            if (err == 0)
                err = CreateExclusiveByOpen(folder, bytes, false, nullptr);
        }
        return err;
    });
}

void RemoveLinkSources()
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (g_sources)
        ForgetSources();
}

void AgeLinkSources(int seconds)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (!g_sources)
        return;
    for (auto& [key, source] : *g_sources) {
        if (source.maker != OwnPid())
            continue;
        source.made -= std::chrono::seconds(seconds);
        struct stat st;
        if (::stat(source.path.c_str(), &st) != 0)
            continue;
        const timespec times[2] = {{st.st_atime - seconds, 0}, {st.st_mtime - seconds, 0}};
        ::utimensat(AT_FDCWD, source.path.c_str(), times, 0);
    }
}

bool ExclusiveCreateFallsBackIn(UnicodeStringView path)
{
    const fs::path folder = ResolvePath(path).parent_path();
    std::lock_guard<std::mutex> lock(g_linklessMutex);
    return g_linklessFolders.count(folder.native()) != 0;
}

} // namespace plat
