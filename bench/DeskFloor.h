#pragma once
// The floor of the desk's and the kiosk's benchmarks: the file operations of
// a loan or a return done bare, in the order the programs make them, on the
// files they would touch. Each file is opened, read or written at its offset
// and closed; an update in place or an append goes under the file's own
// advisory lock, as the file layer takes it. In lock mode 3 the locks are
// taken as the lock layer takes them: a lending lock linked from a source
// file made once and read back, at its release read back for its owner and
// removed; an update lock ("kousin...") a file written for its take (under
// a temporary name, linked to the lock's name, the temporary name removed),
// read back right before the write it guards, and at the release read back
// and removed; every take and release one line written to this process's
// record, a file held open. A missing file is looked for once in
// its folder and made whole by link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/LockOwnership.h"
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

// A path on the data drive as the programs open it: from the drive's root,
// the working directory while the tree lives, so that no open walks the
// folders above it again (on a share each of those is a look-up at the
// server). Whole when it lies elsewhere.
inline std::string OnDataDrive(UnicodeStringView systemPath)
{
    const std::filesystem::path path = plat::ResolvePath(systemPath);
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::current_path(ec);
    const std::filesystem::path relative = path.lexically_relative(root);
    if (ec || relative.empty() || *relative.begin() == "..")
        return path.string();
    return relative.string();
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
// file guards the record. `beforeWrite` runs between the two (an update
// lock's look that it still stands).
template <typename BeforeWrite>
void BareUpdateThen(const std::string& path, off_t at, std::size_t size, BeforeWrite beforeWrite)
{
    std::string buffer(size, '\0');
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st;
        (void)::fstat(fd, &st);
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        (void)!::pread(fd, buffer.data(), size, at);
        if (beforeWrite())
            (void)!::pwrite(fd, buffer.data(), size, at);
        ::close(fd);
    }
}

inline void BareUpdate(const std::string& path, off_t at, std::size_t size)
{
    BareUpdateThen(path, at, size, [] { return true; });
}

inline void BareAppend(const std::string& path, std::size_t size)
{
    const std::string bytes(size, '\0');
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0644);
    if (fd >= 0) {
        // Appenders meet on the file's advisory lock, so no line is torn into another.
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        (void)!::write(fd, bytes.data(), bytes.size());
        ::close(fd);
    }
}

// ---- this process's record of the locks it takes --------------------------

// A file of its own in the folder where the lock layer keeps this PC's
// records, opened at the first line (the programs open theirs at their first
// take) and held open: "+name" before a take, "-name" after a release, one
// write each. Grown past 64 KiB it is cut and says again what is held, as a
// record is rewritten. Its name starts with a dot, so no start reads it as a
// record of an ended program.
class Record {
public:
    static Record& Own()
    {
        static Record record;
        return record;
    }
    void Taking(const std::string& name)
    {
        m_held.push_back(name);
        Line('+', name);
    }
    void Released(const std::string& name)
    {
        const auto held = std::find(m_held.begin(), m_held.end(), name);
        if (held != m_held.end())
            m_held.erase(held);
        Line('-', name);
    }

private:
    Record() = default;
    ~Record()
    {
        if (m_fd >= 0) {
            ::unlink(m_path.c_str());
            ::close(m_fd);
        }
    }
    void Line(char kind, const std::string& name)
    {
        if (m_fd < 0 && !m_tried) {
            m_tried = true;
            const std::filesystem::path folder = plat::ResolvePath(sx::kLockRecordFolder);
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            m_path = (folder / (".floor-record-" + std::to_string(::getpid()))).string();
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        }
        if (m_fd < 0)
            return;
        const std::string line = kind + name + "\n";
        if (m_bytes + line.size() > 64 * 1024) {
            std::string held;
            for (const std::string& h : m_held)
                held += "+" + h + "\n";
            if (::ftruncate(m_fd, 0) == 0 && (held.empty() || ::write(m_fd, held.data(), held.size()) > 0))
                m_bytes = held.size();
            return;
        }
        if (::write(m_fd, line.data(), line.size()) > 0)
            m_bytes += line.size();
    }

    int m_fd = -1;
    bool m_tried = false;
    std::string m_path;
    std::size_t m_bytes = 0;
    std::vector<std::string> m_held;
};

// The lock's name as the record says it: its file's name without "_H.txt".
inline std::string LockNameOf(const std::string& lock)
{
    const std::string file = lock.substr(lock.rfind('/') + 1);
    return file.substr(0, file.size() - 6);
}

// ---- lending locks ------------------------------------------------------------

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

// A lending lock as the lock layer takes it: linked to the lock's name from a
// file of this process that holds the owner's number, made once in the lock
// folder (again when it is gone), and read back. BareUnlock releases it.
inline void BareLock(const std::string& lock)
{
    static std::map<std::string, std::string> sources;
    Record::Own().Taking(LockNameOf(lock));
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

// The lock read back whole: whether it holds `bytes`.
inline bool BareHoldsBytes(const std::string& lock, const std::string& bytes)
{
    char read[128];
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    (void)::fstat(fd, &st);
    const ssize_t got = ::read(fd, read, std::min(bytes.size() + 1, sizeof read));
    ::close(fd);
    return got == static_cast<ssize_t>(bytes.size()) && bytes.compare(0, bytes.size(), read, bytes.size()) == 0;
}

// A release as the lock layer makes it: the lock read back, and removed
// only when it holds what this take wrote (another's lock stays).
inline void BareRelease(const std::string& lock, const std::string& bytes)
{
    if (BareHoldsBytes(lock, bytes))
        ::unlink(lock.c_str());
    Record::Own().Released(LockNameOf(lock));
}

inline void BareUnlock(const std::string& lock)
{
    BareRelease(lock, "1\r\n");
}

inline void BareLocked(bool locked, const std::string& lock, const std::string& path, off_t at, std::size_t size)
{
    if (locked)
        BareLock(lock);
    BareUpdate(path, at, size);
    if (locked)
        BareUnlock(lock);
}

// ---- update locks -------------------------------------------------------------

// A new name made whole at once, as the file layer makes it: a file of its
// own written under a temporary name, linked to the name, the temporary removed.
inline void BareLinkNew(const std::string& temp, const std::string& bytes, const std::string& name)
{
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    (void)::link(temp.c_str(), name.c_str());
    ::unlink(temp.c_str());
}

// An update lock as the lock layer takes it: the number and a line no other
// take writes, in a file made for the take under a temporary name, linked to
// the lock's name, the temporary name removed. The bytes written.
inline std::string BareUpdateLock(const std::string& lock)
{
    static unsigned takes = 0;
    static const std::string pid = std::to_string(::getpid());
    Record::Own().Taking(LockNameOf(lock));
    const std::string folder = lock.substr(0, lock.rfind('/'));
    const std::string id = ".floor-" + pid + "-" + std::to_string(++takes) + "-0123456789abcdef.tmp";
    const std::string bytes = "1\r\n" + id + "\r\n";
    BareLinkNew(folder + "/" + id + "x", bytes, lock);
    return bytes;
}

// One update in place that lock mode 3 guards with an update lock: taken,
// the record read, the lock read back to see it still stands as this take,
// the record written, the lock released.
inline void BareUpdateLocked(bool locked, const std::string& lock, const std::string& path, off_t at,
                             std::size_t size)
{
    if (!locked) {
        BareUpdate(path, at, size);
        return;
    }
    const std::string bytes = BareUpdateLock(lock);
    BareUpdateThen(path, at, size, [&] { return BareHoldsBytes(lock, bytes); });
    BareRelease(lock, bytes);
}

// ---- the files of one loan ------------------------------------------------------

struct FloorPaths {
    std::string user, zan, nendo, holdings, shortRecord, bookLoan, historyA, historyB, counters, day, bookCount;
    std::string lockBook, lockCounters, lockZan, lockNendo, lockDay, lockBookCount;
};

// The update lock of the file at `systemPath`.
inline std::string UpdateLockOf(UnicodeStringView systemPath)
{
    return OnDataDrive(sx::LockFilePath(sx::FileUpdateLockName(systemPath)));
}

inline FloorPaths PathsOf(const UnicodeString& user, int n)
{
    const sx::LendingFileNames& f = sx::lending::DeskLending().files;
    const int k = (n - 1) / 1000;
    const UnicodeString day =
        f.statisticsFolder + u"\\S" + user.substr(4, 2) + u"\\KASI_toukei." + plat::IntToStr(sx::Today().dayIndex);
    const UnicodeString bookCount = f.bookCountPrefix + plat::IntToStr(k);
    FloorPaths p;
    p.user = OnDataDrive(sx::users::UserFilePath(1, user));
    p.zan = OnDataDrive(sx::lending::UserRemainingCountPath(1, user));
    p.nendo = OnDataDrive(sx::lending::UserYearCountPath(1, user));
    p.holdings = OnDataDrive(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn" + plat::IntToStr(k));
    p.shortRecord = OnDataDrive(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn" + plat::IntToStr(k));
    p.bookLoan = OnDataDrive(f.bookLoanPrefix + plat::IntToStr(k));
    p.historyA = OnDataDrive(f.historyA) + ".floor";
    p.historyB = OnDataDrive(f.historyB) + ".floor";
    p.counters = OnDataDrive(f.countersFile);
    p.day = OnDataDrive(day);
    p.bookCount = OnDataDrive(bookCount);
    p.lockBook = OnDataDrive(sx::LockFilePath(u"BKkasi" + plat::IntToStr(k)));
    p.lockCounters = OnDataDrive(sx::LockFilePath(sx::lending::LendingCountersLockName()));
    p.lockZan = OnDataDrive(sx::LockFilePath(u"userkasizanS" + user.substr(4, 2)));
    p.lockNendo = OnDataDrive(sx::LockFilePath(u"userkasinenS" + user.substr(4, 2)));
    p.lockDay = UpdateLockOf(day);
    p.lockBookCount = UpdateLockOf(bookCount);
    return p;
}

inline off_t SlotOf(int n)
{
    return (n - 1) % 1000;
}

// ---- loans and returns, one routine each ---------------------------------------

// The locked writes of a loan, as the desk and the kiosk make them: the
// user's count lock around the counter lock around the book's lock; the
// count raised first, the book's record read again and written under its
// lock, then the counters.
inline void BareLoanCommit(const FloorPaths& p, int n, bool locked)
{
    const off_t slot = SlotOf(n);
    if (locked) {
        BareLock(p.lockZan);
        BareLock(p.lockCounters);
    }
    BareUpdate(p.zan, 0, 8);
    if (locked)
        BareLock(p.lockBook);
    BareRead(p.bookLoan, slot * 32, 32);
    BareUpdate(p.bookLoan, slot * 32, 32);
    if (locked)
        BareUnlock(p.lockBook);
    BareUpdate(p.counters, 0, 808);
    if (locked) {
        BareUnlock(p.lockCounters);
        BareUnlock(p.lockZan);
    }
}

// The locked writes of a return: the three locks taken, the book's record
// read and written, the counters, then the borrower's count.
inline void BareReturnCommit(const FloorPaths& p, int n, bool locked)
{
    const off_t slot = SlotOf(n);
    if (locked) {
        BareLock(p.lockZan);
        BareLock(p.lockCounters);
        BareLock(p.lockBook);
    }
    BareRead(p.bookLoan, slot * 32, 32);
    BareUpdate(p.bookLoan, slot * 32, 32);
    if (locked)
        BareUnlock(p.lockBook);
    BareUpdate(p.counters, 0, 808);
    if (locked)
        BareUnlock(p.lockCounters);
    BareUpdate(p.zan, 0, 8);
    if (locked)
        BareUnlock(p.lockZan);
}

// The loan's or return's lines appended to histories A and B.
inline void BareHistories(const FloorPaths& p)
{
    BareAppend(p.historyA, 76);
    BareAppend(p.historyB, 32);
}

// The desk's scan of a user card: the user's file and count read.
inline void DeskCard(const FloorPaths& p)
{
    BareRead(p.user, 0, 256);
    BareRead(p.zan, 0, 8);
}

// The desk from the Enter of a book scan on the lending page: the holdings,
// short and loan records read, the loan's locked writes, the histories, then
// the pupil's year count and, each under its update lock in lock mode 3, the
// day's statistics and the book's loan count.
inline void DeskLoan(const FloorPaths& p, int n, bool locked)
{
    const off_t slot = SlotOf(n);
    BareRead(p.holdings, slot * 40, 40);
    BareRead(p.shortRecord, slot * 1024, 1024);
    BareRead(p.bookLoan, slot * 32, 32);
    BareLoanCommit(p, n, locked);
    BareHistories(p);
    BareLocked(locked, p.lockNendo, p.nendo, 0, 32);
    BareUpdateLocked(locked, p.lockDay, p.day, 0, 464);
    BareUpdateLocked(locked, p.lockBookCount, p.bookCount, slot * 28, 28);
}

// The desk from the Enter of a return scan: the book's records, the
// borrower's file, the loan record again, the return's locked writes and the
// histories.
inline void DeskReturn(const FloorPaths& p, int n, bool locked)
{
    const off_t slot = SlotOf(n);
    BareRead(p.holdings, slot * 40, 40);
    BareRead(p.shortRecord, slot * 1024, 1024);
    BareRead(p.bookLoan, slot * 32, 32);
    BareRead(p.user, 0, 256);
    BareRead(p.bookLoan, slot * 32, 32);
    BareReturnCommit(p, n, locked);
    BareHistories(p);
}

// The kiosk's own day statistics, one file a day for all pupils.
struct KioskDay {
    std::string path, lock;
    std::size_t bytes = 0;
};

// The kiosk's loan of a card and a book (lock mode 3): the pupil's file, the
// book's records, the loan's locked writes, the histories, then each under
// its update lock the kiosk's and the desk's day statistics and the book's
// loan count, and the pupil's year count under its lock.
inline void KioskLoan(const FloorPaths& p, const KioskDay& day, int n)
{
    const off_t slot = SlotOf(n);
    BareRead(p.user, 0, 256);
    BareRead(p.holdings, slot * 40, 40);
    BareRead(p.shortRecord, slot * 1024, 1024);
    BareLoanCommit(p, n, true);
    BareHistories(p);
    BareUpdateLocked(true, day.lock, day.path, 0, day.bytes);
    BareUpdateLocked(true, p.lockDay, p.day, 0, 464);
    BareUpdateLocked(true, p.lockBookCount, p.bookCount, slot * 28, 28);
    BareLocked(true, p.lockNendo, p.nendo, 0, 32);
}

// The kiosk's return of a book scanned alone: its records, the loan record
// twice, the return's locked writes, the borrower's file and the histories.
inline void KioskReturn(const FloorPaths& p, int n)
{
    const off_t slot = SlotOf(n);
    BareRead(p.holdings, slot * 40, 40);
    BareRead(p.shortRecord, slot * 1024, 1024);
    BareRead(p.bookLoan, slot * 32, 32);
    BareRead(p.bookLoan, slot * 32, 32);
    BareReturnCommit(p, n, true);
    BareRead(p.user, 0, 256);
    BareHistories(p);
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
    BareLinkNew(path + ".floortmp", std::string(size, '\0'), path);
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
        if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST || folder.rfind('/') == std::string::npos)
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
