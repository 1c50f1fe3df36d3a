#pragma once
// The floor of the desk's benchmarks: the file operations of a loan or a
// return done bare (open, fstat, read or write at the offset, close; an
// update in place or an append under the file's own advisory lock, as the
// file layer takes it; lock files taken by a link from a source made once
// and read back, and at the release read back for their owner and removed), on the files the desk would
// touch; a missing file is looked for once in its folder and made whole by
// link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "common/LockFiles.h"
#include "common/TodayDates.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "platform/Paths.h"
#include "users/UserFiles.h"

namespace deskfloor {

inline std::string Resolved(UnicodeStringView systemPath)
{
    return plat::ResolvePath(systemPath).string();
}

inline void BareRead(const std::string& path, off_t at, std::size_t size)
{
    char buffer[2048];
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st;
        (void)::fstat(fd, &st);
        (void)!::pread(fd, buffer, std::min(size, sizeof buffer), at);
        ::close(fd);
    }
}

// A read and write back in place, under the file's advisory lock: another
// process's change between the two must not be lost, whether or not a lock
// file guards the record.
inline void BareUpdate(const std::string& path, off_t at, std::size_t size)
{
    char buffer[1024];
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st;
        (void)::fstat(fd, &st);
        (void)::flock(fd, LOCK_EX);
        (void)!::pread(fd, buffer, std::min(size, sizeof buffer), at);
        (void)!::pwrite(fd, buffer, std::min(size, sizeof buffer), at);
        ::close(fd);
    }
}

inline void BareAppend(const std::string& path, std::size_t size)
{
    const std::string bytes(size, '\0');
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0644);
    if (fd >= 0) {
        // Appenders meet on the file's advisory lock, so no line is torn into another.
        (void)::flock(fd, LOCK_EX);
        (void)!::write(fd, bytes.data(), bytes.size());
        ::close(fd);
    }
}

// The name just linked read back whole, without following a link at it: the
// lock is had only when it holds the taker's own number (the source may
// have been replaced under its name).
inline bool BareHolds(const std::string& lock)
{
    char owner[16];
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t got = ::pread(fd, owner, sizeof owner, 0);
    ::close(fd);
    return regular && got == 3 && owner[0] == '1';
}

// A lock as the lock layer takes it: linked to the lock's name from a file
// of this process that holds the owner's number, made once in the lock
// folder (again when it is gone), and read back. BareUnlock releases it.
inline void BareLock(const std::string& lock)
{
    static std::map<std::string, std::string> sources;
    const std::string folder = lock.substr(0, lock.rfind('/'));
    std::string& source = sources[folder];
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (source.empty() || attempt > 0) {
            source = folder + "/.floor-source-" + std::to_string(::getpid());
            ::unlink(source.c_str());
            const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "1\r\n", 3);
                ::close(fd);
            }
        }
        if (::link(source.c_str(), lock.c_str()) == 0) {
            (void)BareHolds(lock);
            return;
        }
        if (errno != ENOENT)
            return;
    }
}

// A release as the lock layer makes it: the lock read back, and removed
// only when it names this terminal (another's lock stays).
inline void BareUnlock(const std::string& lock)
{
    char owner[16];
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    (void)::fstat(fd, &st);
    const ssize_t got = ::read(fd, owner, sizeof owner);
    ::close(fd);
    if (got >= 1 && owner[0] == '1')
        ::unlink(lock.c_str());
}

inline void BareLocked(bool locked, const std::string& lock, const std::string& path, off_t at, std::size_t size)
{
    if (locked)
        BareLock(lock);
    BareUpdate(path, at, size);
    if (locked)
        BareUnlock(lock);
}

struct FloorPaths {
    std::string user, zan, nendo, holdings, shortRecord, bookLoan, historyA, historyB, counters, day, bookCount;
    std::string lockBook, lockCounters, lockZan, lockNendo;
};

inline FloorPaths PathsOf(const UnicodeString& user, int n)
{
    const sx::LendingFileNames& f = sx::lending::DeskLending().files;
    const int k = (n - 1) / 1000;
    FloorPaths p;
    p.user = Resolved(sx::users::UserFilePath(1, user));
    p.zan = Resolved(sx::lending::UserRemainingCountPath(1, user));
    p.nendo = Resolved(sx::lending::UserYearCountPath(1, user));
    p.holdings = Resolved(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn" + plat::IntToStr(k));
    p.shortRecord = Resolved(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn" + plat::IntToStr(k));
    p.bookLoan = Resolved(f.bookLoanPrefix + plat::IntToStr(k));
    p.historyA = Resolved(f.historyA) + ".floor";
    p.historyB = Resolved(f.historyB) + ".floor";
    p.counters = Resolved(f.countersFile);
    p.day = Resolved(f.statisticsFolder + u"\\S" + user.substr(4, 2) + u"\\KASI_toukei." +
                     plat::IntToStr(sx::Today().dayIndex));
    p.bookCount = Resolved(f.bookCountPrefix + plat::IntToStr(k));
    p.lockBook = Resolved(sx::LockFilePath(u"BKkasi" + plat::IntToStr(k)));
    p.lockCounters = Resolved(sx::LockFilePath(sx::lending::LendingCountersLockName()));
    p.lockZan = Resolved(sx::LockFilePath(u"userkasizanS" + user.substr(4, 2)));
    p.lockNendo = Resolved(sx::LockFilePath(u"userkasinenS" + user.substr(4, 2)));
    return p;
}

// A missing file made whole as bare as the job allows: its folder looked
// through once (the name may stand there in another spelling, which is the
// file to use), then the content written into a file of its own beside it
// and linked to the name, so that the name appears only whole (another PC
// may read or write it at once). No program can do with less.
inline void BareCreate(const std::string& path, std::size_t size)
{
    if (DIR* dir = ::opendir(path.substr(0, path.rfind('/')).c_str())) {
        while (::readdir(dir)) {
        }
        ::closedir(dir);
    }
    const std::string bytes(size, '\0');
    const std::string temp = path + ".floortmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0644);
    if (fd >= 0) {
        (void)!::write(fd, bytes.data(), bytes.size());
        ::close(fd);
    }
    (void)::link(temp.c_str(), path.c_str());
    ::unlink(temp.c_str());
}

// The floor of the first pass: the files a loan creates when they are
// missing (the pupil's counts of the year, the day's statistics, the
// book-count and book-loan files of a new thousand) made whole before the
// loan's bare operations use them. Each is made under its own name in a
// fresh folder beside the desk's ("S26" gets "S26.first"), the first time a
// scan meets it, as the first pass did: so the floor's look through a folder
// meets as many entries as the desk's did at the same scan.
class FirstPassFloor {
public:
    // Before the desk's first pass: which of the scan's files are not there
    // yet; their fresh folders are made now, outside any timing.
    void NoteMissing(const FloorPaths& p)
    {
        for (const Created& c : kCreated)
            if (::access((p.*c.path).c_str(), F_OK) != 0 && m_missing.insert(p.*c.path).second)
                MakeFolders(Fresh(p.*c.path).substr(0, Fresh(p.*c.path).rfind('/')));
    }
    // Points the scan's paths at the fresh files and makes those met first.
    void Create(FloorPaths& p)
    {
        for (const Created& c : kCreated) {
            std::string& path = p.*c.path;
            if (m_missing.count(path) == 0)
                continue;
            const std::string fresh = Fresh(path);
            if (m_made.insert(path).second)
                BareCreate(fresh, c.bytes);
            path = fresh;
        }
    }

private:
    static std::string Fresh(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return path.substr(0, slash) + ".first" + path.substr(slash);
    }
    static void MakeFolders(const std::string& folder)
    {
        if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST)
            return;
        MakeFolders(folder.substr(0, folder.rfind('/')));
        ::mkdir(folder.c_str(), 0755);
    }

    struct Created {
        std::string FloorPaths::*path;
        std::size_t bytes;
    };
    static constexpr Created kCreated[] = {{&FloorPaths::zan, 8},
                                           {&FloorPaths::nendo, 32},
                                           {&FloorPaths::day, 464},
                                           {&FloorPaths::bookCount, 28 * 1000},
                                           {&FloorPaths::bookLoan, 32 * 1000}};
    std::set<std::string> m_missing, m_made;
};

} // namespace deskfloor
