#include "platform/Paths.h"
#include "platform/FileIO.h"
#include "platform/PathsForOpen.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace plat {
namespace {

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes beyond ASCII (UTF-8 of Japanese names) must match exactly.
bool SameNameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

std::string EnvValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The on-disk spelling of `name` inside `folder`, matched without regard to
// ASCII case; empty when there is none. `listed` tells whether the folder
// could be looked through at all.
std::string FindEntry(const std::string& folder, std::string_view name, bool* listed = nullptr)
{
    DIR* dir = ::opendir(folder.c_str());
    if (listed)
        *listed = dir != nullptr;
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        // Several spellings of one name: take the same one every time.
        if (SameNameFolded(entryName, name) && (found.empty() || entryName < found))
            found.assign(entryName);
    }
    ::closedir(dir);
    return found;
}

// Names found in no spelling by a look through their folder, with the
// folder's status at that look. A file met missing is looked for by each
// step of one operation (the failed read, the existence checks, the create):
// while the folder's modification and change times, taken before its look,
// are unchanged, no entry came or went there, so the look stands. That holds
// only where a change after the look must move the times on: they have to
// carry fractions of a second and lie before the clock that stamps a change
// read before the look: on a local file system this machine's coarse clock,
// on a share the server's, to which ours comes within kSettledTimesNs.
// Shares that keep whole seconds
// (SFTP, old ext4 inodes, FAT) leave a name made in the second of the last
// change with the folder's times as they were, so there nothing is
// remembered. A file made meanwhile under the spelling asked for is found by
// the stat of that spelling, which always comes first; one this process made
// under a spelling it was handed after a miss is looked for too before a miss
// is trusted. Our own temporary file made in the folder moves its times on
// (NoteOwnTempFile).
constexpr auto kMissingNameTrust = std::chrono::seconds(2);
constexpr std::size_t kMissingNameFolders = 1024;
// Well above the coarsest tick of a server's clock that keeps fractions (a
// kernel jiffy, a Windows server's 15.6 ms).
constexpr long long kSettledTimesNs = 100'000'000;

struct FolderLook {
    struct timespec modified {};
    struct timespec changed {};
    ino_t inode = 0;
    dev_t device = 0;
    std::chrono::steady_clock::time_point at;
    // Folded names found in no spelling, each with the spellings handed out
    // for it since (the names this process may have made meanwhile).
    std::map<std::string, std::set<std::string>> missing;
};
std::mutex g_missingMutex;
std::unordered_map<std::string, FolderLook> g_missingNames;

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStatus(const FolderLook& look, const struct stat& st)
{
    return SameTime(look.modified, st.st_mtim) && SameTime(look.changed, st.st_ctim) && look.inode == st.st_ino &&
           look.device == st.st_dev;
}

long long Nanoseconds(const struct timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// A local file system stamps a change with this machine's coarse clock (or
// a finer reading of it), so a change after a reading of that clock is
// stamped no earlier than it; a share is stamped by the server's clock.
bool LocalFileSystem(const std::string& folder, dev_t device)
{
    return LocalFileSystemOf(device, -1, folder.c_str());
}

struct LookTimes {
    struct timespec wall {};   // CLOCK_REALTIME, before the folder's stat
    struct timespec coarse {}; // CLOCK_REALTIME_COARSE, before the folder's stat
};

// Whether a change to the folder after the look must show in its times.
bool SettledTimes(const std::string& folder, const struct stat& st, const LookTimes& lookAt)
{
    if (st.st_mtim.tv_nsec == 0 || st.st_ctim.tv_nsec == 0)
        return false;
    if (LocalFileSystem(folder, st.st_dev)) {
        const long long tick = Nanoseconds(lookAt.coarse);
        return Nanoseconds(st.st_mtim) < tick && Nanoseconds(st.st_ctim) < tick;
    }
    const long long before = Nanoseconds(lookAt.wall) - kSettledTimesNs;
    return Nanoseconds(st.st_mtim) < before && Nanoseconds(st.st_ctim) < before;
}

std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

std::string Joined(const std::string& folder, std::string_view name)
{
    return (folder == "/" ? "/" : folder + "/") + std::string(name);
}

// A remembered miss of `folded` still stands: the folder is as it was at the
// look, and no spelling handed out for the name since, other than `asked`
// (which the caller looks at itself), has come to exist.
bool MissStands(const std::string& folder, const std::string& folded, std::string_view asked,
                const struct stat& st, std::chrono::steady_clock::time_point now)
{
    std::set<std::string> handedOut;
    {
        std::lock_guard<std::mutex> lock(g_missingMutex);
        auto it = g_missingNames.find(folder);
        if (it == g_missingNames.end() || now - it->second.at >= kMissingNameTrust || !SameStatus(it->second, st))
            return false;
        auto name = it->second.missing.find(folded);
        if (name == it->second.missing.end())
            return false;
        handedOut = name->second;
    }
    struct stat entry;
    for (const std::string& spelling : handedOut) {
        if (spelling != asked && ::lstat(Joined(folder, spelling).c_str(), &entry) == 0) {
            std::lock_guard<std::mutex> lock(g_missingMutex);
            g_missingNames.erase(folder);
            return false;
        }
    }
    return true;
}

// The caller goes on with `spelling` for a name found missing.
void NoteHandedOut(const std::string& folder, const std::string& folded, std::string_view spelling)
{
    std::lock_guard<std::mutex> lock(g_missingMutex);
    auto it = g_missingNames.find(folder);
    if (it == g_missingNames.end())
        return;
    auto name = it->second.missing.find(folded);
    if (name != it->second.missing.end())
        name->second.emplace(spelling);
}

std::atomic<FolderTimes> g_folderTimes{FolderTimes::AsStored};

// The folder's status as the look goes by it (FolderTimes for tests).
bool FolderStatus(const std::string& folder, struct stat& st)
{
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    switch (g_folderTimes.load()) {
    case FolderTimes::AsStored:
        break;
    case FolderTimes::WholeSeconds:
        st.st_mtim.tv_nsec = 0;
        st.st_ctim.tv_nsec = 0;
        break;
    case FolderTimes::Still:
        st.st_mtim = {1'000'000'000, 500'000'000};
        st.st_ctim = st.st_mtim;
        break;
    }
    return true;
}

// FindEntry, with a name found in no spelling remembered while its folder stays as it was.
std::string FindEntryOnce(const std::string& folder, std::string_view name, bool* listed = nullptr)
{
    LookTimes lookAt;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &lookAt.coarse);
    ::clock_gettime(CLOCK_REALTIME, &lookAt.wall);
    struct stat st;
    const bool known = FolderStatus(folder, st);
    const std::string folded = Folded(name);
    const auto now = std::chrono::steady_clock::now();
    if (known && MissStands(folder, folded, name, st, now)) {
        NoteHandedOut(folder, folded, name);
        if (listed)
            *listed = true;
        return {};
    }
    bool looked = false;
    std::string found = FindEntry(folder, name, &looked);
    if (listed)
        *listed = looked;
    if (!known || !looked || !found.empty())
        return found;
    std::lock_guard<std::mutex> lock(g_missingMutex);
    auto it = g_missingNames.find(folder);
    if (!SettledTimes(folder, st, lookAt)) {
        if (it != g_missingNames.end())
            g_missingNames.erase(it);
        return found;
    }
    if (g_missingNames.size() >= kMissingNameFolders && it == g_missingNames.end())
        g_missingNames.clear();
    FolderLook& look = g_missingNames[folder];
    if (!SameStatus(look, st) || now - look.at >= kMissingNameTrust)
        look = {st.st_mtim, st.st_ctim, st.st_ino, st.st_dev, now, {}};
    look.missing[folded].emplace(name);
    return found;
}

bool HasAsciiLetterUtf16(UnicodeStringView name)
{
    return std::any_of(name.begin(), name.end(),
                       [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
}

// Without an ASCII letter a name has one spelling only, so a failed stat settles it.
bool HasAsciiLetter(std::string_view name)
{
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string CurrentDirString()
{
    std::string buffer(4096, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return std::string(buffer.c_str());
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

const char* const kDataMarkers[] = {"SHELVXGYO", "SHELVXDAT", "SX41"};

// The marker folder's on-disk name inside `folder`, or empty.
std::string FindMarker(const std::string& folder)
{
    for (const char* marker : kDataMarkers) {
        std::string exact = folder == "/" ? "/" + std::string(marker) : folder + "/" + marker;
        if (IsDirectory(exact))
            return marker;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view entryName(entry->d_name);
        for (const char* marker : kDataMarkers) {
            if (SameNameFolded(entryName, marker)) {
                std::string full = (folder == "/" ? "/" : folder + "/") + std::string(entryName);
                if (IsDirectory(full))
                    found.assign(entryName);
            }
        }
        if (!found.empty())
            break;
    }
    ::closedir(dir);
    return found;
}

// The programs never change their working folder, so the data root is found
// once; SetCurrentDir and ResetPathCache forget it.
std::mutex g_rootMutex;
std::optional<std::string> g_dataRoot;
// The current folder the data root was found from, and whether the root held
// a data folder then: what a look for it again checks.
std::string g_rootFoundFrom;
bool g_rootMarked = false;

// Room for every folder of the catalogue's index trees.
constexpr std::size_t kFolderCacheSize = std::size_t{1} << 16;
std::mutex g_folderMutex;
std::unordered_map<std::string, std::string> g_folderCache;

std::string WalkForDataRoot(const std::string& cwd)
{
    fs::path folder(cwd);
    for (;;) {
        if (!FindMarker(folder.string()).empty())
            return folder.string();
        fs::path parent = folder.parent_path();
        if (parent == folder || parent.empty())
            break;
        folder = parent;
    }
    return cwd;
}

// Our own temporary files are made and used with the one spelling given.
bool IsOwnTempName(std::string_view name)
{
    return name.substr(0, 7) == ".sxtmp-";
}

std::string UserNameUtf8()
{
    struct passwd pw;
    struct passwd* result = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result)
        return result->pw_name;
    return {};
}

std::string HomeDir()
{
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result)
        return result->pw_dir;
    return "/";
}

void AddVolumes(const fs::path& folder, bool removable, std::vector<DriveInfo>& volumes)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc))
            volumes.push_back({u'\0', it->path(), removable});
    }
}

std::size_t LastSeparator(UnicodeStringView path)
{
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return i - 1;
    }
    return UnicodeStringView::npos;
}

} // namespace

namespace {

std::mutex g_treeMutex;
std::shared_ptr<const DataTreeFolders> g_treeFolders;

std::string RealPathOf(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string resolved(real);
    std::free(real);
    return resolved;
}

std::string DataDriveRootString()
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    if (!g_dataRoot) {
        std::string cwd = CurrentDirString();
        if (cwd.empty())
            return ".";
        g_dataRoot = WalkForDataRoot(cwd);
        g_rootFoundFrom = cwd;
        g_rootMarked = !FindMarker(*g_dataRoot).empty();
    }
    return *g_dataRoot;
}

// SimulateHeldRootLost's folder.
std::atomic<bool> g_rootLostSeam{false};
std::mutex g_seamMutex;
dev_t g_lostDevice = 0;
ino_t g_lostInode = 0;

bool SeamLost(const struct stat& st)
{
    if (!g_rootLostSeam.load())
        return false;
    std::lock_guard<std::mutex> lock(g_seamMutex);
    return st.st_dev == g_lostDevice && st.st_ino == g_lostInode;
}

// stat(2) of a folder of the tree, which the seam may make answer nothing.
int AnsweringStatus(const char* path, struct stat& st)
{
    if (::stat(path, &st) != 0)
        return errno;
    return SeamLost(st) ? ENOTCONN : 0;
}

bool SameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::atomic<DataRootLook> g_lastLook{DataRootLook::AsHeld};

DataRootLook Noted(DataRootLook look)
{
    g_lastLook = look;
    return look;
}

} // namespace

fs::path DataDriveRoot()
{
    return fs::path(DataDriveRootString());
}

std::shared_ptr<const DataTreeFolders> TreeFoldersForOpen(bool lookAgain)
{
    const std::string root = DataDriveRootString();
    std::shared_ptr<const DataTreeFolders> known;
    {
        std::lock_guard<std::mutex> lock(g_treeMutex);
        if (g_treeFolders && g_treeFolders->root == root) {
            if (g_treeFolders->complete || !lookAgain)
                return g_treeFolders;
            known = g_treeFolders;
        }
    }
    auto tree = known ? std::make_shared<DataTreeFolders>(*known) : std::make_shared<DataTreeFolders>();
    if (!known) {
        tree->root = root;
        const std::string realRoot = RealPathOf(root);
        tree->real.push_back(realRoot.empty() ? root : realRoot);
        const int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            tree->rootFd = fd;
            tree->rootHeld = std::shared_ptr<const void>(nullptr, [fd](const void*) { ::close(fd); });
            struct stat st;
            if (::fstat(fd, &st) == 0) {
                tree->rootKnown = true;
                tree->rootDevice = st.st_dev;
                tree->rootInode = st.st_ino;
            }
        }
        const std::string c = DriveCRoot().lexically_normal().native();
        if (c.size() > root.size() && c.compare(0, root.size(), root) == 0 && (root == "/" || c[root.size()] == '/'))
            tree->driveC = c.size() > 1 && c.back() == '/' ? c.substr(0, c.size() - 1) : c;
    }
    // Only top folders not found before are looked for: one found stays
    // where it was found.
    std::set<std::string> found;
    if (DIR* dir = ::opendir(root.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            for (const char* marker : kDataMarkers) {
                const std::string folded = Folded(marker);
                if (!SameNameFolded(entry->d_name, marker) ||
                    std::find(tree->topsFound.begin(), tree->topsFound.end(), folded) != tree->topsFound.end())
                    continue;
                const std::string real = RealPathOf(Joined(root, entry->d_name));
                if (real.empty())
                    continue;
                found.insert(folded);
                if (std::find(tree->real.begin(), tree->real.end(), real) == tree->real.end())
                    tree->real.push_back(real);
            }
        }
        ::closedir(dir);
    }
    tree->topsFound.insert(tree->topsFound.end(), found.begin(), found.end());
    tree->complete = tree->topsFound.size() == std::size(kDataMarkers);
    std::lock_guard<std::mutex> lock(g_treeMutex);
    if (g_treeFolders == known)
        g_treeFolders = tree;
    return tree;
}

void ResetPathCache()
{
    {
        std::lock_guard<std::mutex> lock(g_rootMutex);
        g_dataRoot.reset();
    }
    {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        g_folderCache.clear();
    }
    {
        std::lock_guard<std::mutex> lock(g_missingMutex);
        g_missingNames.clear();
    }
    {
        std::lock_guard<std::mutex> lock(g_treeMutex);
        g_treeFolders.reset();
    }
    g_lastLook = DataRootLook::AsHeld;
}

bool HeldRootLost(const DataTreeFolders& tree)
{
    if (!g_rootLostSeam.load() || !tree.rootKnown)
        return false;
    std::lock_guard<std::mutex> lock(g_seamMutex);
    return tree.rootDevice == g_lostDevice && tree.rootInode == g_lostInode;
}

DataRootLook FindDataRootAgain()
{
    std::string from, root;
    bool marked = false;
    {
        std::lock_guard<std::mutex> lock(g_rootMutex);
        if (!g_dataRoot)
            return Noted(DataRootLook::AsHeld); // nothing found yet, so nothing held
        from = g_rootFoundFrom;
        root = *g_dataRoot;
        marked = g_rootMarked;
    }
    std::shared_ptr<const DataTreeFolders> held;
    {
        std::lock_guard<std::mutex> lock(g_treeMutex);
        held = g_treeFolders;
    }
    // A path that does not answer is the share still lost; one that answers
    // with no folder, a folder of nothing mounted yet or of another tree.
    struct stat there, atRoot;
    if (const int err = AnsweringStatus(from.c_str(), there))
        return Noted(NoAnswer(err) ? DataRootLook::AsHeld : DataRootLook::NotFound);
    if (const int err = AnsweringStatus(root.c_str(), atRoot))
        return Noted(NoAnswer(err) ? DataRootLook::AsHeld : DataRootLook::NotFound);
    struct stat here;
    const bool cwdMoved = AnsweringStatus(".", here) != 0 || !SameFolder(here, there);
    const bool rootMoved = held && held->rootKnown &&
                           (held->rootDevice != atRoot.st_dev || held->rootInode != atRoot.st_ino);
    if (!cwdMoved && !rootMoved)
        return Noted(DataRootLook::AsHeld);
    if (!S_ISDIR(there.st_mode) || WalkForDataRoot(from) != root || (marked && FindMarker(root).empty()))
        return Noted(DataRootLook::NotFound);
    if (cwdMoved && ::chdir(from.c_str()) != 0)
        return Noted(NoAnswer(errno) ? DataRootLook::AsHeld : DataRootLook::NotFound);
    // The same paths from now on, on what stands there now.
    {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        g_folderCache.clear();
    }
    {
        std::lock_guard<std::mutex> lock(g_missingMutex);
        g_missingNames.clear();
    }
    {
        std::lock_guard<std::mutex> lock(g_treeMutex);
        if (g_treeFolders == held)
            g_treeFolders.reset();
    }
    return Noted(DataRootLook::FoundAgain);
}

DataRootLook LastDataRootLook()
{
    return g_lastLook.load();
}

void SimulateHeldRootLost(bool on)
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    g_rootLostSeam = false;
    if (!on)
        return;
    struct stat st;
    if (::stat(DataDriveRootString().c_str(), &st) != 0)
        return;
    g_lostDevice = st.st_dev;
    g_lostInode = st.st_ino;
    g_rootLostSeam = true;
}

void NoteOwnTempFile(const fs::path& folder, const struct stat& before, const struct stat& after)
{
    std::lock_guard<std::mutex> lock(g_missingMutex);
    auto it = g_missingNames.find(folder.string());
    if (it == g_missingNames.end())
        return;
    if (!SameStatus(it->second, before)) {
        g_missingNames.erase(it);
        return;
    }
    it->second.modified = after.st_mtim;
    it->second.changed = after.st_ctim;
}

namespace {

bool LocalFileSystemType(unsigned long fsType)
{
    switch (fsType) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0x01021994UL: // tmpfs
        return true;
    default:
        return false;
    }
}

} // namespace

bool LocalFileSystemOf(dev_t device, int fd, const char* path)
{
    struct Known {
        bool local = false;
        std::chrono::steady_clock::time_point at;
    };
    static std::mutex mutex;
    static std::unordered_map<dev_t, Known> known;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = known.find(device);
        if (it != known.end() && now - it->second.at < std::chrono::seconds(60))
            return it->second.local;
    }
    struct statfs fs {};
    if ((fd >= 0 ? ::fstatfs(fd, &fs) : ::statfs(path, &fs)) != 0)
        return false;
    const bool local = LocalFileSystemType(static_cast<unsigned long>(fs.f_type));
    std::lock_guard<std::mutex> lock(mutex);
    if (known.size() >= 64)
        known.clear();
    known[device] = {local, now};
    return local;
}

void SetFolderTimesForTests(FolderTimes times)
{
    std::lock_guard<std::mutex> lock(g_missingMutex);
    g_folderTimes = times;
    g_missingNames.clear();
}

bool RemembersMissingNamesIn(const fs::path& folder)
{
    std::lock_guard<std::mutex> lock(g_missingMutex);
    return g_missingNames.count(folder.string()) != 0;
}

fs::path DriveCRoot()
{
    std::string drive = EnvValue("SHELVIX_DRIVE_C");
    if (!drive.empty())
        return fs::path(drive);
    std::string dataHome = EnvValue("XDG_DATA_HOME");
    // Relative values are invalid for XDG variables and are ignored.
    if (!dataHome.empty() && dataHome[0] == '/')
        return fs::path(dataHome) / "shelvix" / "C";
    return fs::path(HomeDir()) / ".local" / "share" / "shelvix" / "C";
}

fs::path UserStateFolder()
{
    const std::string stateHome = EnvValue("XDG_STATE_HOME");
    if (!stateHome.empty() && stateHome[0] == '/')
        return fs::path(stateHome);
    return fs::path(HomeDir()) / ".local" / "state";
}

std::vector<DriveInfo> DriveList()
{
    std::vector<DriveInfo> drives;
    drives.push_back({u'C', DriveCRoot(), false});

    std::vector<DriveInfo> volumes;
    // Tests and demos stand in a folder of their own for the mounted volumes.
    const std::string standIn = EnvValue("SHELVIX_VOLUMES");
    if (!standIn.empty()) {
        AddVolumes(fs::path(standIn), true, volumes);
    } else {
        std::string user = UserNameUtf8();
        if (!user.empty()) {
            AddVolumes(fs::path("/media") / user, true, volumes);
            AddVolumes(fs::path("/run/media") / user, true, volumes);
        }
        AddVolumes(fs::path("/mnt"), false, volumes);
    }
    std::sort(volumes.begin(), volumes.end(), [](const DriveInfo& a, const DriveInfo& b) {
        if (a.root.filename() != b.root.filename())
            return a.root.filename() < b.root.filename();
        return a.root < b.root;
    });

    char16_t letter = u'D';
    for (DriveInfo& volume : volumes) {
        if (letter > u'Z')
            break;
        volume.letter = letter++;
        drives.push_back(volume);
    }
    return drives;
}

fs::path DriveRoot(char16_t letter)
{
    if (letter >= u'a' && letter <= u'z')
        letter = static_cast<char16_t>(letter - u'a' + u'A');
    if (letter == u'C')
        return DriveCRoot();
    if (letter < u'A' || letter > u'Z')
        return {};
    for (const DriveInfo& drive : DriveList()) {
        if (drive.letter == letter)
            return drive.root;
    }
    return {};
}

namespace {

// `trustRemembered`: a remembered folder is taken without its stat (the
// caller's operation will notice one that is gone). `leafAsGiven`: the last
// component is neither looked at nor matched without regard to case.
// `settled` is set when a full resolution would give the same path.
fs::path Resolve(UnicodeStringView systemPath, bool trustRemembered, bool leafAsGiven, bool* settled)
{
    if (settled)
        *settled = false;
    if (systemPath.find(u'\0') != UnicodeStringView::npos)
        return {};

    std::string base;
    UnicodeStringView rest = systemPath;
    bool mayClimbAboveBase = false;
    if (!rest.empty() && rest[0] == u'/') {
        if (settled)
            *settled = true;
        return fs::path(ToUtf8(systemPath));
    } else if (!rest.empty() && rest[0] == u'\\') {
        base = DataDriveRootString();
    } else if (rest.size() >= 2 && rest[1] == u':' &&
               ((rest[0] >= u'A' && rest[0] <= u'Z') || (rest[0] >= u'a' && rest[0] <= u'z'))) {
        base = DriveRoot(rest[0]).string();
        if (base.empty())
            return {};
        rest.remove_prefix(2);
    } else {
        std::string cwd = CurrentDirString();
        if (cwd.empty())
            return {};
        base = std::move(cwd);
        mayClimbAboveBase = true;
    }

    std::string current = std::move(base);
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    // A drive path never climbs above its drive root, as on the original platform.
    const std::size_t floor = mayClimbAboveBase ? 1 : current.size();
    bool existing = true;

    auto step = [&](UnicodeStringView piece, bool leaf) {
        if (piece.empty() || piece == u".")
            return;
        if (piece == u"..") {
            std::size_t slash = current.rfind('/');
            std::size_t cut = slash == 0 ? 1 : slash;
            if (slash != std::string::npos && cut >= floor && cut < current.size())
                current.resize(cut);
            existing = IsDirectory(current);
            return;
        }
        std::string name = ToUtf8(piece);
        std::string joined = current == "/" ? "/" + name : current + "/" + name;
        // A leaf with one spelling only needs no look at all: whether it
        // exists is for the operation to find out.
        if (leaf && (leafAsGiven || !HasAsciiLetter(name) || IsOwnTempName(name))) {
            current = std::move(joined);
            return;
        }
        if (existing) {
            // The exact spelling is the common case and costs one stat.
            struct stat st;
            if (::stat(joined.c_str(), &st) == 0) {
                existing = S_ISDIR(st.st_mode);
            } else if (HasAsciiLetter(name)) {
                std::string onDisk = FindEntryOnce(current, name);
                if (!onDisk.empty()) {
                    joined = current == "/" ? "/" + onDisk : current + "/" + onDisk;
                    existing = IsDirectory(joined);
                } else {
                    existing = false;
                }
            } else {
                existing = false;
            }
        }
        current = std::move(joined);
    };

    // Folders are resolved once and remembered, each prefix of the folder
    // part on its own: record and index files are reached thousands of times
    // through the same folders, and a missing folder is then looked for below
    // the deepest one known. A remembered folder is trusted only while it
    // still is a folder (or, with trustRemembered, until an operation fails).
    const std::size_t lastSep = LastSeparator(rest);
    const UnicodeStringView folderPart =
        lastSep == UnicodeStringView::npos ? UnicodeStringView() : rest.substr(0, lastSep);
    const UnicodeStringView leaf = lastSep == UnicodeStringView::npos ? rest : rest.substr(lastSep + 1);
    std::string baseKey = current;
    baseKey += '\0';
    auto keyOf = [&](std::size_t length) { return baseKey + ToUtf8(folderPart.substr(0, length)); };
    std::size_t resumeAt = 0;
    std::string trustedKey; // a remembered folder taken without its stat
    for (std::size_t length = folderPart.size(); length > 0;) {
        std::string remembered;
        {
            std::lock_guard<std::mutex> lock(g_folderMutex);
            auto it = g_folderCache.find(keyOf(length));
            if (it != g_folderCache.end())
                remembered = it->second;
        }
        if (!remembered.empty() && (trustRemembered || IsDirectory(remembered))) {
            if (trustRemembered)
                trustedKey = keyOf(length);
            current = std::move(remembered);
            resumeAt = length + 1;
            break;
        }
        length = LastSeparator(folderPart.substr(0, length));
        if (length == UnicodeStringView::npos)
            break;
    }
    const std::string trustedFolder = trustedKey.empty() ? std::string() : current;
    // The base is not looked at: a missing one fails at its first component.
    for (std::size_t pos = resumeAt; pos < folderPart.size();) {
        std::size_t end = pos;
        while (end < folderPart.size() && !IsSeparator(folderPart[end]))
            ++end;
        const UnicodeStringView piece = folderPart.substr(pos, end - pos);
        step(piece, false);
        if (!trustedKey.empty() && !piece.empty() && piece != u".") {
            // A folder found below the trusted one proves it; a missing one
            // asks whether the trusted one is still there.
            if (!existing && !IsDirectory(trustedFolder)) {
                {
                    std::lock_guard<std::mutex> lock(g_folderMutex);
                    g_folderCache.erase(trustedKey);
                }
                return Resolve(systemPath, false, leafAsGiven, settled);
            }
            trustedKey.clear();
        }
        if (existing && end > pos) {
            std::lock_guard<std::mutex> lock(g_folderMutex);
            if (g_folderCache.size() >= kFolderCacheSize)
                g_folderCache.clear();
            g_folderCache[keyOf(end)] = current;
        }
        pos = end + 1;
    }
    if (settled) {
        const bool oneSpelling =
            leaf.empty() || leaf == u"." || leaf == u".." || !HasAsciiLetterUtf16(leaf) || StartsWith(leaf, u".sxtmp-");
        *settled = trustedKey.empty() && (!existing || oneSpelling);
    }
    step(leaf, true);
    return fs::path(current);
}

} // namespace

fs::path ResolvePath(UnicodeStringView systemPath)
{
    return Resolve(systemPath, false, false, nullptr);
}

fs::path ResolvePathForOpen(UnicodeStringView systemPath, bool& settled)
{
    return Resolve(systemPath, true, true, &settled);
}

fs::path ResolvePathNameAsGiven(UnicodeStringView systemPath)
{
    return Resolve(systemPath, false, true, nullptr);
}

fs::path ResolvePathForCreate(UnicodeStringView systemPath, bool& seen)
{
    seen = false;
    bool settled = false;
    const fs::path fast = Resolve(systemPath, true, true, &settled);
    if (fast.empty() || settled)
        return fast;
    const std::string leaf = fast.filename().string();
    if (leaf.empty() || leaf == "." || leaf == ".." || !HasAsciiLetter(leaf) || IsOwnTempName(leaf))
        return Resolve(systemPath, false, false, nullptr);
    bool listed = false;
    const std::string folder = fast.parent_path().string();
    const std::string onDisk = FindEntryOnce(folder, leaf, &listed);
    if (!listed)
        return Resolve(systemPath, false, false, nullptr);
    seen = !onDisk.empty();
    return seen ? fast.parent_path() / onDisk : fast;
}

UnicodeString GetCurrentDir()
{
    return FromUtf8(CurrentDirString());
}

bool SetCurrentDir(UnicodeStringView systemPath)
{
    fs::path target = ResolvePath(systemPath);
    if (target.empty() || ::chdir(target.c_str()) != 0)
        return false;
    ResetPathCache();
    return true;
}

UnicodeString ExtractFileName(UnicodeStringView path)
{
    std::size_t sep = LastSeparator(path);
    return UnicodeString(sep == UnicodeStringView::npos ? path : path.substr(sep + 1));
}

UnicodeString ExtractFilePath(UnicodeStringView path)
{
    std::size_t sep = LastSeparator(path);
    return sep == UnicodeStringView::npos ? UnicodeString() : UnicodeString(path.substr(0, sep + 1));
}

UnicodeString ChangeFileExt(UnicodeStringView path, UnicodeStringView ext)
{
    std::size_t sep = LastSeparator(path);
    std::size_t nameStart = sep == UnicodeStringView::npos ? 0 : sep + 1;
    std::size_t dot = path.rfind(u'.');
    UnicodeString result;
    if (dot != UnicodeStringView::npos && dot >= nameStart)
        result.assign(path.substr(0, dot));
    else
        result.assign(path);
    result.append(ext);
    return result;
}

} // namespace plat
