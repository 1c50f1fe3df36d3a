/*
 * Starts other programs and hands links, documents and workbooks to desktop helpers, beside which
 * it keeps the single-instance locks and answers for the machine, the user and the command line. A
 * start passes its checks and the refusal hook first, then the recorder, which may answer in its
 * place, and only then becomes a real process, run by its full path. The lock table, the command
 * line and the recorder share one mutex; the refusal hook is atomic and stands outside it.
 * SetCommandLine has to run before ParamCount and ParamStr have anything to give.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Paths.h"

extern char** environ;

namespace plat {
namespace {

// Guards the lock table, the command line and the recorder with its result. Record lets go of it
// before a program is spawned or waited for, so a long wait blocks no other caller.
std::mutex g_mutex;
// The key is the full path, folder included. Each descriptor has to stay open, since closing it is
// what gives the lock up.
std::map<std::string, int> g_instanceLocks; // lock file name -> descriptor holding the flock
std::vector<UnicodeString> g_commandLine;
// Borrowed, not owned: the sink must outlive its use here. Null means that starts are real.
std::vector<LaunchRecord>* g_recorder = nullptr;
int g_recordedResult = 0;
std::atomic<StartRefusal> g_startRefusal{nullptr};


// Separators and control bytes become '_', so the name stays a single component of the runtime
// folder: "A\B" gives "A_B.lock". The cast to unsigned keeps UTF-8 bytes of 0x80 and above from
// comparing as negative and being replaced.
std::string LockFileName(UnicodeStringView name)
{
    std::string utf8 = ToUtf8(name);
    for (char& c : utf8) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return utf8 + ".lock";
}

// A link to a program counts, as stat follows it. The regular-file test is needed because a folder
// with search permission also passes X_OK.
bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Folds A to Z only, whatever the locale, so the bytes of UTF-8 letters pass unchanged.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The spellings to try, in order and without repeats: "Foo.EXE" gives "Foo.EXE", "Foo", "foo",
// while "foo" gives just itself. The given spelling comes first, so an exact match wins within a
// folder. A name that is nothing but ".exe" is not shortened, as nothing would be left.
std::vector<std::string> CandidateNames(std::string name)
{
    std::vector<std::string> names;
    auto add = [&names](const std::string& candidate) {
        if (candidate.empty() || candidate == "." || candidate == "..")
            return;
        for (const std::string& known : names) {
            if (known == candidate)
                return;
        }
        names.push_back(candidate);
    };
    add(name);
    if (name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".exe")
        name.resize(name.size() - 4);
    add(name);
    add(LowerAscii(name));
    return names;
}

// Children started without waiting are reaped here, so none is left a zombie.
void ReapInBackground(pid_t pid)
{
    // Waits for this one pid, so the exit status of a child that StartProgram is waiting for is
    // not taken from it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

// The program is a full path found beforehand: posix_spawnp would also search
// PATH entries that name the current folder.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    // The array only borrows the strings' buffers, which outlive the call. The casts satisfy the
    // signature of posix_spawn, which does not write to them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    ReapInBackground(pid);
    return true;
}

// True means a recorder is set and has taken the start: the caller must return `result` and start
// nothing. Callers ask it after their refusal check, so a refused start leaves no record.
bool Record(UnicodeStringView what, UnicodeStringView argument, StartMode mode, int& result,
            const std::string& program = {}, ProgramLookup lookup = ProgramLookup::OwnFolderThenPath)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_recorder)
        return false;
    g_recorder->push_back({UnicodeString(what), UnicodeString(argument), mode, program, lookup});
    result = g_recordedResult;
    return true;
}

// The absolute folders of PATH in order. An empty or relative entry would mean
// the current folder, which is the data drive: never searched.
std::vector<std::string> PathFolders()
{
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    if (!path)
        return folders;
    const std::string list(path);
    std::size_t start = 0;
    // The bound includes the end of the list, so an empty last entry is seen and dropped like the
    // others. "/usr/bin::bin:/bin" gives "/usr/bin" and "/bin".
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A desktop helper by its exact name on PATH; empty when none.
std::string FindOnPath(const std::string& name)
{
    for (const std::string& folder : PathFolders()) {
        std::string full = InFolder(folder, name);
        if (IsExecutableFile(full))
            return full;
    }
    return {};
}

bool IsWorkbookName(const std::filesystem::path& path)
{
    const std::string ext = LowerAscii(path.extension().string());
    return ext == ".ods" || ext == ".xls" || ext == ".xlsx" || ext == ".xlsm";
}

bool HasWebScheme(UnicodeStringView url)
{
    auto startsWithFolded = [url](std::u16string_view prefix) {
        if (url.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char16_t c = url[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return (startsWithFolded(u"http://") && url.size() > 7) || (startsWithFolded(u"https://") && url.size() > 8);
}

} // namespace

std::string UserTmpRuntimeFolder()
{
    return "/tmp/shelvix-" + std::to_string(::getuid());
}

// Gives $XDG_RUNTIME_DIR when it is an absolute path to a folder, else a folder of this user's
// under /tmp, made on demand. Empty means neither can be used, and callers then treat locking as
// unavailable.
std::string UserRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st;
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
            return runtime;
    }
    std::string folder = UserTmpRuntimeFolder();
    // EEXIST says only that something has the name, so the lstat below must decide what it is.
    // lstat rather than stat, so that a link shows as a link.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // A folder another user planted (or a link to one) is not ours to lock in.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    // Any group or other bit counts: 0755 & 0077 leaves 0055, so the folder is cut back to 0700.
    if ((st.st_mode & 0077) != 0)
        ::chmod(folder.c_str(), 0700);
    return folder;
}

InstanceState AcquireSingleInstance(UnicodeStringView name)
{
    if (name.empty())
        return InstanceState::Unavailable;
    std::string folder = UserRuntimeFolder();
    if (folder.empty())
        return InstanceState::Unavailable;
    std::string path = folder + "/" + LockFileName(name);

    std::lock_guard<std::mutex> lock(g_mutex);
    // Asked before the file is opened: flock belongs to the open file, so a second open in this
    // same process would conflict with its own lock and report AlreadyRunning.
    if (g_instanceLocks.count(path))
        return InstanceState::Acquired;
    // Close-on-exec keeps the descriptor out of started programs, which would otherwise hold the
    // lock after this process has ended. It also means an Overlay start gives the lock up.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return InstanceState::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved because close may change it. Only EWOULDBLOCK means that another holder
        // exists; other errors say nothing about one.
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? InstanceState::AlreadyRunning : InstanceState::Unavailable;
    }
    g_instanceLocks[path] = fd;
    return InstanceState::Acquired;
}

// Tries the lock without keeping it. A lock this process itself holds also counts as running,
// since the probe opens the file anew.
bool InstanceRunning(UnicodeStringView name)
{
    const std::string folder = UserRuntimeFolder();
    if (name.empty() || folder.empty())
        return false;
    const std::string path = folder + "/" + LockFileName(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false; // never started since the folder was made
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops a lock this probe took
    return held;
}

// The files stay on disk. Removing one could let two processes each lock a different file under
// the same name.
void ReleaseSingleInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [path, fd] : g_instanceLocks)
        ::close(fd);
    g_instanceLocks.clear();
}

// Uses the length readlink returns, as it writes no terminating null. "/opt/x/prog" gives
// "/opt/x", and "/prog" gives "/".
std::string ExecutableDir()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Accepts a single path component only, so a lookup cannot leave the folder it is joined to. ".."
// is refused anywhere in the name, so "a..b" fails too.
bool IsBareProgramName(UnicodeStringView fileName)
{
    if (fileName.empty() || fileName == u"." || fileName.find(u"..") != UnicodeStringView::npos)
        return false;
    for (char16_t c : fileName) {
        if (c < 0x20 || c == 0x7f || c == u'/' || c == u'\\' || c == u':')
            return false;
    }
    return true;
}

std::string FindProgram(UnicodeStringView fileName, ProgramLookup lookup)
{
    if (!IsBareProgramName(fileName))
        return {};
    const std::vector<std::string> names = CandidateNames(ToUtf8(fileName));

    std::vector<std::string> folders;
    std::string own = ExecutableDir();
    if (!own.empty())
        folders.push_back(own);
    if (lookup == ProgramLookup::OwnFolderThenPath) {
        for (std::string& folder : PathFolders())
            folders.push_back(std::move(folder));
    }
    // Folders outside, spellings inside: every spelling is tried in the program's own folder
    // before any folder of PATH, so a lower-case match there beats an exact one on PATH.
    for (const std::string& folder : folders) {
        for (const std::string& candidate : names) {
            std::string full = InFolder(folder, candidate);
            if (IsExecutableFile(full))
                return full;
        }
    }
    return {};
}

void SetStartRefusal(StartRefusal refused)
{
    g_startRefusal = refused;
}

// The hook is copied once, so clearing it from another thread between the test and the call cannot
// lead to a call through null.
bool StartsRefused()
{
    const StartRefusal refused = g_startRefusal;
    return refused && refused();
}

// Gives kStartFailed when nothing was started, 0 at once for NoWait, and otherwise the program's
// exit status after waiting for it. A successful Overlay does not return.
int StartProgram(UnicodeStringView fileName, UnicodeStringView argument, StartMode mode, ProgramLookup lookup)
{
    if (!IsBareProgramName(fileName) || StartsRefused())
        return kStartFailed;
    int recorded = 0;
    // Comes before the lookup, so a recorded start does not need the program to be installed.
    if (Record(fileName, argument, mode, recorded, {}, lookup))
        return recorded;

    std::string program = FindProgram(fileName, lookup);
    if (program.empty())
        return kStartFailed;
    std::vector<std::string> arguments;
    for (const UnicodeString& piece : SplitArguments(argument))
        arguments.push_back(ToUtf8(piece));

    // Pointers are taken only once `arguments` is complete; a vector still growing would move its
    // strings and leave earlier pointers dangling.
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& piece : arguments)
        argv.push_back(piece.data());
    argv.push_back(nullptr);

    // The program finds its data from the current folder it is given: after
    // the share was lost and mounted again, this process's own is still the
    // lost mount's, so it is entered again by its path first.
    FindDataRootAgain();
    // execv comes back only on failure; on success this process has become the other program.
    if (mode == StartMode::Overlay) {
        ::execv(program.c_str(), argv.data());
        return kStartFailed;
    }
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return kStartFailed;
    if (mode == StartMode::NoWait) {
        ReapInBackground(pid);
        return 0;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // The program ran, but its end cannot be had (another part of the
        // process reaped it): it has ended all the same.
        if (errno != EINTR)
            return 0;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Follows the shells' convention: a program killed by signal 9 gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

// Takes the first line that begins with the key, even if its value is empty. PRETTY_NAME="A \"B\"
// C" gives A "B" C.
UnicodeString OsReleasePrettyName(std::string_view osRelease)
{
    std::size_t start = 0;
    while (start < osRelease.size()) {
        std::size_t end = osRelease.find('\n', start);
        if (end == std::string_view::npos)
            end = osRelease.size();
        std::string_view line = osRelease.substr(start, end - start);
        start = end + 1;
        constexpr std::string_view key = "PRETTY_NAME=";
        if (line.substr(0, key.size()) != key)
            continue;
        std::string_view value = line.substr(key.size());
        // Trimmed before the quotes are looked at, so the carriage return of a CRLF line does not
        // end up in an unquoted name.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        std::string text;
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            const char quote = value.front();
            // Stops at the matching quote, or at the end of the line when there is none. A
            // backslash escapes only within double quotes; within single quotes it is ordinary
            // text.
            for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
                if (value[i] == '\\' && quote == '"' && i + 1 < value.size())
                    ++i;
                text.push_back(value[i]);
            }
        } else {
            text = std::string(value);
        }
        // Shown in one label: no control characters from the file.
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
        }
        return FromUtf8(text);
    }
    return {};
}

UnicodeString OperatingSystemLabel()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        struct stat st;
        // Anything but a regular file is passed over, as opening a pipe could block; the size
        // limit bounds what is read into memory.
        if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        UnicodeString name = OsReleasePrettyName(content);
        if (!name.empty())
            return name;
    }
    struct utsname kernel;
    if (::uname(&kernel) == 0 && kernel.sysname[0])
        return FromUtf8(std::string(kernel.sysname) + " " + kernel.release);
    return u"Linux";
}

// True means that the helper was started, not that a page was shown.
bool OpenUrl(UnicodeStringView url)
{
    if (!HasWebScheme(url) || StartsRefused())
        return false;
    for (char16_t c : url) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    int recorded = 0;
    // A negative recorded result plays the part of a failed start.
    if (Record(url, u"", StartMode::NoWait, recorded))
        return recorded >= 0;
    const std::string opener = FindOnPath("xdg-open");
    return !opener.empty() && SpawnDetached(opener, {ToUtf8(url)});
}

// Anything that exists will do, a folder included. The helper gets an absolute path, so it need
// not resolve it against a current folder.
bool OpenDocument(UnicodeStringView systemPath)
{
    if (StartsRefused())
        return false;
    std::filesystem::path path = ResolvePath(systemPath);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return false;
    int recorded = 0;
    if (Record(systemPath, u"", StartMode::NoWait, recorded))
        return recorded >= 0;
    const std::string opener = FindOnPath("xdg-open");
    return !opener.empty() && SpawnDetached(opener, {std::filesystem::absolute(path, ec).string()});
}

// Prefers soffice by name; xdg-open would pass the workbook to whichever program the desktop
// associates with it.
std::string SpreadsheetOpener()
{
    std::string opener = FindOnPath("soffice");
    return opener.empty() ? FindOnPath("xdg-open") : opener;
}

// Narrower than OpenDocument: the resolved path must have a workbook extension, in either case,
// and be a regular file.
bool OpenSpreadsheet(UnicodeStringView systemPath)
{
    if (StartsRefused())
        return false;
    std::error_code ec;
    const std::filesystem::path resolved = ResolvePath(systemPath);
    if (resolved.empty() || !IsWorkbookName(resolved))
        return false;
    const std::filesystem::path path = std::filesystem::absolute(resolved, ec);
    struct stat st;
    if (ec || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Looked up before recording, so the record also shows which opener would be used, empty when
    // there is none.
    const std::string opener = SpreadsheetOpener();
    int recorded = 0;
    if (Record(systemPath, FromUtf8(path.string()), StartMode::NoWait, recorded, opener))
        return recorded >= 0;
    // The path is absolute, so it starts with "/" and no opener takes it for an option.
    return !opener.empty() && SpawnDetached(opener, {path.string()});
}

UnicodeString ComputerName()
{
    // Zeroed, with the last byte kept out of the call: a cut-off host name may come without a
    // terminating null.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return FromUtf8(buffer);
}

// Asks the user database by real user id, not the environment. pw_name points into `buffer`, so it
// is converted before returning.
UnicodeString UserName()
{
    struct passwd pw;
    struct passwd* result = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) != 0 || !result)
        return {};
    return FromUtf8(result->pw_name);
}

void SetCommandLine(int argc, char** argv)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_commandLine.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        g_commandLine.push_back(FromUtf8(argv[i]));
}

// Entry 0 is the program itself and is not counted: {"prog", "a", "b"} gives 2, with the arguments
// at ParamStr(1) and ParamStr(2).
int ParamCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_commandLine.empty() ? 0 : static_cast<int>(g_commandLine.size()) - 1;
}

UnicodeString ParamStr(int index)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= g_commandLine.size())
        return {};
    return g_commandLine[static_cast<std::size_t>(index)];
}

// Splits at spaces and tabs, and a run of them yields no empty piece. Quotes have no meaning here:
// "b c" in quotes becomes two pieces, each keeping its quote mark.
std::vector<UnicodeString> SplitArguments(UnicodeStringView argument)
{
    std::vector<UnicodeString> pieces;
    UnicodeString piece;
    for (char16_t c : argument) {
        if (c == u' ' || c == u'\t') {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            // Needed after the move, which leaves the string's content unspecified.
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

// Null ends the recording, and starts are real again. `result` is what each recorded start then
// reports.
void SetLaunchRecorder(std::vector<LaunchRecord>* sink, int result)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recorder = sink;
    g_recordedResult = result;
}

} // namespace plat
