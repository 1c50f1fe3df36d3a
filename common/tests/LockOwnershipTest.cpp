#include "common/LockOwnership.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "common/testing/PcProcesses.h"
#include "platform/Encoding.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/ProcessRecord.h"

namespace {

namespace fs = std::filesystem;
using pc_test::KillProgramHolding;
using pc_test::LiveProgram;
using pc_test::ProgramPlan;

constexpr char kField = '\x1e';

// The lines of a report "key=value", one field each.
std::map<std::string, std::string> Fields(const std::string& report)
{
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find(kField, at);
        if (end == std::string::npos)
            end = report.size();
        const std::string field = report.substr(at, end - at);
        const std::size_t eq = field.find('=');
        if (eq != std::string::npos)
            fields[field.substr(0, eq)] = field.substr(eq + 1);
        at = end + 1;
    }
    return fields;
}

std::string Field(const std::string& key, const std::string& value)
{
    return key + "=" + value + kField;
}

std::string Joined(const std::vector<UnicodeString>& names)
{
    std::string text;
    for (const UnicodeString& name : names)
        text += (text.empty() ? "" : ",") + plat::ToUtf8(name);
    return text;
}

// The locks holding `terminal`'s number that stand now.
std::vector<UnicodeString> LocksOf(int terminal)
{
    std::vector<UnicodeString> locks;
    for (const UnicodeString& lock : sx::StandingLocks())
        if (sx::LockFileOwner(lock) == terminal)
            locks.push_back(lock);
    return locks;
}

// This process's own view of the mounts, so that what it mounts is seen by
// it and its children alone.
bool OwnMounts()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool MountReadOnly(const fs::path& dir)
{
    return OwnMounts() && ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool MountSmall(const fs::path& dir)
{
    return OwnMounts() && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// The disk of `dir` filled up: names can still be made there, nothing written into them.
bool Fill(const fs::path& dir)
{
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, '\0');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    return true;
}

class LockOwnershipTest : public sx::testing::ProgramFixture {
protected:
    LockOwnershipTest()
        : runtime(tree.DriveC().parent_path() / "run"), state(tree.DriveC().parent_path() / "state"),
          runtimeEnv("XDG_RUNTIME_DIR", runtime.string()), stateEnv("XDG_STATE_HOME", state.string())
    {
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        SetLocking(3, 1);
        sx::Locking().showWaitMark = false;
    }
    fs::path Haita() const { return tree.DriveC() / "SX41LENV" / "HAITA"; }
    // The records of this PC in both places.
    int RecordsOfThisPc() const
    {
        int n = 0;
        for (const fs::path& dir : {Haita(), plat::FallbackRecordFolder(sx::kLockRecordFolder)}) {
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                n += it->path().extension() == ".rec" ? 1 : 0;
        }
        return n;
    }

    // A logout: the runtime folder comes back empty.
    void EmptyRuntimeFolder() const
    {
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    fs::path runtime, state;
    pc_test::ScopedEnv runtimeEnv, stateEnv;
};

// The first line of the notice of a PC that keeps no record: drive C's
// folder, the real folder in the way and why.
std::string NoRecordNotice(const fs::path& driveCInTheWay, const std::string& reason)
{
    return "このPCでは、排他の記録を残すことができません。\nC:\\SX41LENV\\HAITA（" + driveCInTheWay.string() +
           "）：" + reason + "\n";
}
constexpr const char* kNoFolderReason = "フォルダーの名前に、フォルダーではないもの（ファイルなど）が置かれています。";
constexpr const char* kReadOnlyReason = "読み取り専用のため、書き込めません。";

struct DriveCCase {
    const char* what;
    // Makes drive C's folder unfit, in the process that plays the PC; false: cannot here.
    std::function<bool(const fs::path& haita, const fs::path& state)> spoil;
    const char* place;  // where the record is kept: "drive C", "fallback" or "none"
    const char* reason; // what the notice gives for C:\SX41LENV\HAITA, when no place holds it
    std::function<fs::path(const fs::path& haita)> inTheWay; // and the folder it names
};

// A desk killed while it held a lending lock and another lock, beside a live
// launcher, on a PC whose drive C cannot hold the record: its restart at
// once frees what it left and tells no other PC, as on a drive C that can,
// the records being kept in the fallback place; where no place can hold
// them, the restart says so and why, and names neither its own launcher nor
// its own leftovers as another PC's.
TEST_F(LockOwnershipTest, ARestartAtOnceFreesWhatAKilledProgramLeftWhereverItsRecordCouldBeKept)
{
    const auto makeFile = [](const fs::path& at) {
        fs::create_directories(at.parent_path());
        std::ofstream(at) << "x";
        return true;
    };
    const DriveCCase cases[] = {
        {"drive C that can hold it", [](const fs::path&, const fs::path&) { return true; }, "drive C", nullptr, nullptr},
        {"HAITA a file", [&](const fs::path& haita, const fs::path&) { return makeFile(haita); }, "fallback", nullptr, nullptr},
        {"HAITA a FIFO",
         [](const fs::path& haita, const fs::path&) {
             fs::create_directories(haita.parent_path());
             return ::mkfifo(haita.c_str(), 0600) == 0;
         },
         "fallback", nullptr, nullptr},
        {"HAITA a link that leads nowhere",
         [](const fs::path& haita, const fs::path&) {
             fs::create_directories(haita.parent_path());
             fs::create_symlink(haita.parent_path() / "gone", haita);
             return true;
         },
         "fallback", nullptr, nullptr},
        {"drive C read-only",
         [](const fs::path& haita, const fs::path&) { return MountReadOnly(haita.parent_path().parent_path()); },
         "fallback", nullptr, nullptr},
        {"drive C full",
         [](const fs::path& haita, const fs::path&) {
             const fs::path driveC = haita.parent_path().parent_path();
             return MountSmall(driveC) && Fill(driveC);
         },
         "fallback", nullptr, nullptr},
        {"HAITA a file and no fallback place",
         [&](const fs::path& haita, const fs::path& state) { return makeFile(haita) && makeFile(state / "shelvix"); },
         "none", kNoFolderReason, [](const fs::path& haita) { return haita; }},
        {"drive C read-only and no fallback place",
         [&](const fs::path& haita, const fs::path& state) {
             return makeFile(state / "shelvix") && MountReadOnly(haita.parent_path().parent_path());
         },
         "none", kReadOnlyReason, [](const fs::path& haita) { return haita.parent_path(); }},
    };
    for (const DriveCCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tree.DriveC());
        fs::create_directories(tree.DriveC());
        fs::remove_all(state);
        EmptyRuntimeFolder();
        const fs::path haita = Haita();
        const std::string report = pc_test::InOwnProcess([&] {
            if (!c.spoil(haita, state))
                return std::string("cannot");
            LiveProgram launcher({u"sx41kantan", u"簡単起動メニュー", 1, {}});
            if (!launcher.Started() || !KillProgramHolding({u"sx41kcounter", u"簡単カウンター", 1, {u"BKkasi0", u"wsysenv"}}))
                return std::string("programs did not start");
            // The desk's start at once, as a lending program's start has it.
            sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
            sx::TerminalEnv().terminalNumber = 1;
            sx::FreeEndedProgramsLeftovers();
            std::string out = Field("registered", sx::RegisterRunningMenu(1, 49, sx::RegisterAdd) == 0 ? "yes" : "no");
            const sx::NumberInUse inUse = sx::TerminalNumberInUseElsewhere(1);
            out += Field("notice", inUse.Found() ? plat::ToUtf8(sx::NumberInUseMessage(1, inUse)) : "");
            out += Field("holder", std::to_string(static_cast<int>(sx::DescribeLockHolder(u"BKkasi0", 1).kind)));
            out += Field("freed", Joined(sx::ReleaseOwnLocks(sx::IsLendingLockName, 1)));
            out += Field("standing", Joined(LocksOf(1)));
            out += Field("register", plat::ToUtf8(plat::Cp932ToUtf16(tree.Read(sx::RunningMenuRegisterPath(1)))));
            const sx::LockRecordPlace place = sx::ThisProcessRecord();
            out += Field("place", !place.kept ? "none" : place.inFallback ? "fallback" : "drive C");
            return out;
        });
        if (report == "cannot") {
            std::printf("[  SKIPPED ] %s: no mount of its own can be made here\n", c.what);
            continue;
        }
        auto f = Fields(report);
        ASSERT_EQ(f["registered"], "yes") << report;
        EXPECT_EQ(f["register"], "1,簡単起動メニュー\r\n49,簡単カウンター\r\n") << "the killed desk's line is gone";
        EXPECT_EQ(f["notice"].find("別のPCでも使われています"), std::string::npos) << f["notice"];
        EXPECT_EQ(f["notice"].find("起動中のメニュー：1,"), std::string::npos) << "its own launcher";
        EXPECT_EQ(f["notice"].find("使用中の排他"), std::string::npos) << "its own leftover";
        EXPECT_EQ(f["place"], c.place);
        if (c.reason == nullptr) {
            EXPECT_EQ(f["notice"], "");
            EXPECT_EQ(f["holder"], std::to_string(static_cast<int>(sx::LockHolder::Kind::EndedProgramHere)));
            EXPECT_EQ(f["freed"], "BKkasi0") << "the lending lock, at once";
            EXPECT_EQ(f["standing"], "") << "the other lock went at the start's first step";
        } else {
            EXPECT_EQ(f["notice"].rfind(NoRecordNotice(c.inTheWay(haita), c.reason) + (state / "shelvix").string() +
                                            "：" + kNoFolderReason + "\n",
                                        0),
                      0u)
                << f["notice"];
            EXPECT_EQ(f["holder"], std::to_string(static_cast<int>(sx::LockHolder::Kind::SameNumberNoRecord)));
            EXPECT_EQ(f["freed"], "") << "young and named by no record: the age rule's";
            EXPECT_EQ(f["standing"], "BKkasi0,wsysenv");
        }
        plat::DeleteFile(sx::LockFilePath(u"BKkasi0"));
        plat::DeleteFile(sx::LockFilePath(u"wsysenv"));
        plat::DeleteFile(sx::RunningMenuRegisterPath(1));
    }
}

// A desk killed while it held a lending lock on a PC whose drive C cannot
// hold the record, then a logout (the runtime folder emptied) and a new
// session at once: the record kept in the state folder lets the restart
// free what the desk left, with no notice of another PC.
TEST_F(LockOwnershipTest, ARestartAfterALogoutFreesAtOnceWhatAKilledProgramLeft)
{
    fs::create_directories(Haita().parent_path());
    std::ofstream(Haita()) << "x";
    ASSERT_TRUE(KillProgramHolding({u"sx41kcounter", u"簡単カウンター", 1, {u"BKkasi0", u"wsysenv"}}));
    EXPECT_TRUE(fs::is_directory(state / "shelvix" / "records")) << "kept in the state folder";
    EmptyRuntimeFolder();
    const std::string report = pc_test::InOwnProcess([&] {
        sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
        sx::TerminalEnv().terminalNumber = 1;
        sx::FreeEndedProgramsLeftovers();
        std::string out = Field("registered", sx::RegisterRunningMenu(1, 49, sx::RegisterAdd) == 0 ? "yes" : "no");
        const sx::NumberInUse inUse = sx::TerminalNumberInUseElsewhere(1);
        out += Field("notice", inUse.Found() ? plat::ToUtf8(sx::NumberInUseMessage(1, inUse)) : "");
        out += Field("freed", Joined(sx::ReleaseOwnLocks(sx::IsLendingLockName, 1)));
        out += Field("standing", Joined(LocksOf(1)));
        return out;
    });
    auto f = Fields(report);
    ASSERT_EQ(f["registered"], "yes") << report;
    EXPECT_EQ(f["notice"], "");
    EXPECT_EQ(f["freed"], "BKkasi0") << "the lending lock, at once";
    EXPECT_EQ(f["standing"], "");
}

// A record where earlier builds kept the fallback, in the runtime folder: an
// ended one's locks are this PC's leftovers, and a live one's (a program of
// such a build still running) stay that program's. Such a record names its
// locks without a proof of their takes: each is freed by the age rule, an
// old one at once, a young one left named for a later start.
TEST_F(LockOwnershipTest, ARecordInTheRuntimePlaceOfAnEarlierBuildIsRead)
{
    const fs::path earlier = runtime / "shelvix-records" / plat::FallbackRecordFolder(sx::kLockRecordFolder).filename();
    fs::create_directories(earlier);
    for (const fs::path& dir : {earlier.parent_path(), earlier})
        fs::permissions(dir, fs::perms::owner_all);
    std::ofstream(earlier / "11-ended.rec") << "+BKkasi0\n+BKkasi2\n";
    std::ofstream(earlier / "12-live.rec") << "+BKkasi1\n";
    const int live = ::open((earlier / "12-live.rec").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    for (const char16_t* name : {u"BKkasi0", u"BKkasi1", u"BKkasi2"})
        HoldLock(name, 1);
    tree.Age(sx::LockFilePath(u"BKkasi0"), std::chrono::seconds(70)); // past a minute and twice the wait of 1
    EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi0", 1).kind, sx::LockHolder::Kind::EndedProgramHere);
    EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi2", 1).kind, sx::LockHolder::Kind::EndedProgramHere);
    EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi1", 1).kind, sx::LockHolder::Kind::OtherProgramHere);
    EXPECT_TRUE(sx::SameNumberLocksInUse(1).empty()) << "no other PC";
    EXPECT_EQ(sx::ReleaseOwnLocks(sx::IsLendingLockName, 1), std::vector<UnicodeString>{u"BKkasi0"});
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"BKkasi1")));
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"BKkasi2")));
    EXPECT_EQ(sx::OtherProcessesOfThisPc().endedLocks, std::set<UnicodeString>{u"BKkasi2"}) << "still named";
    ::close(live);
}

struct FallbackCase {
    const char* what;
    // Makes the fallback place's folder "shelvix" in the state folder unfit; false: cannot here.
    std::function<bool(const fs::path& shelvix)> spoil;
    const char* reason;
};

// Drive C read-only and the fallback place taken by another user's folder,
// a link, a file or a FIFO: the start's notice names each place, as the
// real folder in the way, with its own reason.
TEST_F(LockOwnershipTest, TheNoticeOfARecordNotKeptNamesEachPlaceAndWhy)
{
    const FallbackCase cases[] = {
        {"another user's folder",
         [](const fs::path& shelvix) {
             fs::create_directories(shelvix);
             return ::geteuid() == 0 && ::chown(shelvix.c_str(), 4321, 4321) == 0;
         },
         "別のユーザーのフォルダーです。"},
        {"a link",
         [](const fs::path& shelvix) {
             fs::create_directories(shelvix.parent_path() / "elsewhere");
             fs::create_directory_symlink(shelvix.parent_path() / "elsewhere", shelvix);
             return true;
         },
         "フォルダーの名前にリンクが置かれています。"},
        {"a file",
         [](const fs::path& shelvix) {
             fs::create_directories(shelvix.parent_path());
             std::ofstream(shelvix) << "x";
             return true;
         },
         kNoFolderReason},
        {"a FIFO",
         [](const fs::path& shelvix) {
             fs::create_directories(shelvix.parent_path());
             return ::mkfifo(shelvix.c_str(), 0600) == 0;
         },
         kNoFolderReason},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(state);
        fs::remove_all(tree.DriveC());
        fs::create_directories(tree.DriveC() / "SX41LENV");
        if (!c.spoil(state / "shelvix")) {
            std::printf("[  SKIPPED ] %s: cannot be made here\n", c.what);
            continue;
        }
        const std::string notice = pc_test::InOwnProcess([&] {
            if (!MountReadOnly(tree.DriveC()))
                return std::string("cannot");
            sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
            sx::TerminalEnv().terminalNumber = 1;
            const sx::NumberInUse inUse = sx::TerminalNumberInUseElsewhere(1);
            return inUse.recordNotKept ? plat::ToUtf8(sx::NumberInUseMessage(1, inUse)) : std::string("kept");
        });
        if (notice == "cannot") {
            std::printf("[  SKIPPED ] %s: no mount of its own can be made here\n", c.what);
            continue;
        }
        EXPECT_EQ(notice.rfind(NoRecordNotice(Haita(), kReadOnlyReason) + (state / "shelvix").string() + "：" +
                                   c.reason + "\nこのPCで異常終了したプログラムの排他は、",
                               0),
                  0u)
            << notice;
    }
    fs::remove_all(state);
}

// The fallback place is drive C's own: two simulated PCs of one machine keep
// theirs apart, and neither frees what the other's programs hold.
TEST_F(LockOwnershipTest, TheFallbackPlacesOfTwoDriveCsAreApart)
{
    const fs::path otherPc = tree.DriveC().parent_path() / "otherpc";
    const fs::path mine = plat::FallbackRecordFolder(sx::kLockRecordFolder);
    fs::path theirs;
    {
        pc_test::ScopedEnv other("SHELVIX_DRIVE_C", otherPc.string());
        theirs = plat::FallbackRecordFolder(sx::kLockRecordFolder);
    }
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine.parent_path(), state / "shelvix" / "records");
    EXPECT_EQ(theirs.parent_path(), state / "shelvix" / "records");

    // Both PCs of terminal 1 keep their records in the fallback place; the
    // other PC's live lock is its own, not a leftover of this PC.
    fs::create_directories(Haita().parent_path());
    std::ofstream(Haita()) << "x";
    fs::create_directories(otherPc / "SX41LENV");
    std::ofstream(otherPc / "SX41LENV" / "HAITA") << "x";
    LiveProgram other({u"sx41kcounter", u"簡単カウンター", 1, {u"BKkasi0"}, otherPc.string()});
    ASSERT_TRUE(other.Started());
    ASSERT_TRUE(KillProgramHolding({u"sx41info", u"インフォメーション", 1, {u"BKkasi1"}}));
    EXPECT_TRUE(fs::is_directory(theirs));
    EXPECT_EQ(sx::ReleaseOwnLocks(sx::IsLendingLockName, 1), std::vector<UnicodeString>{u"BKkasi1"});
    EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi0", 1).kind, sx::LockHolder::Kind::OtherPcSameNumber);
    other.End();
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi0")));
}

// A fallback folder another user made (a world-writable /tmp lets one plant
// it) is not this PC's: its records free nothing.
TEST_F(LockOwnershipTest, AFallbackFolderOfAnotherUserIsNotRead)
{
    const fs::path fallback = plat::FallbackRecordFolder(sx::kLockRecordFolder);
    fs::create_directories(fallback);
    HoldLock(u"BKkasi0", 1);
    // The record proves its take: the lock file as it stands.
    struct stat st;
    ASSERT_EQ(::stat(plat::ResolvePath(sx::LockFilePath(u"BKkasi0")).c_str(), &st), 0);
    std::ofstream(fallback / "1-planted.rec")
        << "+BKkasi0\n=BKkasi0 " << st.st_dev << " " << st.st_ino << " "
        << static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec << " " << st.st_size << " 1\n";
    if (::geteuid() != 0 || ::chown(fallback.c_str(), 4321, 4321) != 0) {
        std::printf("[  SKIPPED ] a folder of another user cannot be made here\n");
        return;
    }
    EXPECT_TRUE(sx::ReleaseOwnLocks(sx::IsLendingLockName, 1).empty());
    EXPECT_EQ(sx::DescribeLockHolder(u"BKkasi0", 1).kind, sx::LockHolder::Kind::OtherPcSameNumber);
    ASSERT_EQ(::chown(fallback.c_str(), ::getuid(), ::getgid()), 0);
    EXPECT_EQ(sx::ReleaseOwnLocks(sx::IsLendingLockName, 1), std::vector<UnicodeString>{u"BKkasi0"})
        << "its own, the planted record reads as an ended process of this PC";
}

// A drive C that fills up while a program runs: its record goes on in the
// fallback place, saying all it holds, and the one on drive C goes.
TEST_F(LockOwnershipTest, ARecordWhoseDriveCFillsUpGoesOnInTheFallbackPlace)
{
    const std::string report = pc_test::InOwnProcess([&] {
        sx::Ui() = {};
        if (!MountSmall(tree.DriveC()))
            return std::string("cannot");
        if (sx::LockSharedFile(u"wsysenv", 1, 1) != 1 || !sx::ThisProcessRecord().kept ||
            sx::ThisProcessRecord().inFallback || !Fill(tree.DriveC()))
            return std::string("no record on drive C");
        // The record grows out of the space it had before the disk filled.
        bool taken = true;
        for (int i = 0; i < 300; ++i)
            taken = sx::LockSharedFile(u"kasienv", 1, 1) == 1 && sx::LockSharedFile(u"kasienv", 1, 9) == 0 && taken;
        taken = sx::LockSharedFile(u"school", 1, 1) == 1 && taken;
        const sx::LockRecordPlace place = sx::ThisProcessRecord();
        std::string out = Field("taken", taken ? "yes" : "no");
        out += Field("place", !place.kept ? "none" : place.inFallback ? "fallback" : "drive C");
        out += Field("why", std::to_string(place.folderError));
        // The record as another process of this PC reads it.
        out += Field("seen", pc_test::InOwnProcess([] {
                         const sx::ThisPcTakes here = sx::OtherProcessesOfThisPc();
                         std::string names;
                         for (const UnicodeString& lock : here.liveLocks)
                             names += plat::ToUtf8(lock) + " ";
                         return names;
                     }));
        return out;
    });
    if (report == "cannot") {
        std::printf("[  SKIPPED ] no mount of its own can be made here\n");
        return;
    }
    auto f = Fields(report);
    EXPECT_EQ(f["taken"], "yes") << report;
    EXPECT_EQ(f["place"], "fallback");
    EXPECT_EQ(f["why"], std::to_string(ENOSPC));
    EXPECT_EQ(f["seen"], "school wsysenv ") << "both takes, the one before the disk filled too";
}

// The files made in `dir` while `work` runs.
int FilesMadeDuring(const fs::path& dir, const std::function<void()>& work)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, dir.c_str(), IN_CREATE) < 0)
        return -1;
    work();
    int made = 0;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            ++made;
    ::close(fd);
    return made;
}

// A start's walk over the locks of its number that no record names judges
// each by its age against one probe of the folder's clock for the whole
// walk, not one a lock, with the ages a probe of each would give.
TEST_F(LockOwnershipTest, AWalkOverUnrecordedLocksJudgesThemAllByOneProbe)
{
    std::vector<UnicodeString> young;
    for (int i = 0; i < 40; ++i) {
        const UnicodeString name = u"lock" + plat::IntToStr(i);
        HoldLock(name, 3);
        if (i < 20)
            young.push_back(name);
        else
            tree.Age(sx::LockFilePath(name), i < 35 ? std::chrono::seconds(120) : std::chrono::seconds(-3600));
    }
    HoldLock(u"other", 4);
    const fs::path folder = tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    std::vector<UnicodeString> inUse, released;
    {
        // A lending start frees its leftovers over the walk its look for another PC made.
        const sx::LockLookScope oneWalk;
        EXPECT_EQ(FilesMadeDuring(folder, [&] { inUse = sx::SameNumberLocksInUse(3); }), 1);
        std::sort(inUse.begin(), inUse.end());
        std::sort(young.begin(), young.end());
        EXPECT_EQ(inUse, young) << "the young ones are another PC's at work";
        EXPECT_EQ(
            FilesMadeDuring(folder, [&] { released = sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3); }),
            0);
        EXPECT_EQ(released.size(), 20u) << "the old ones and those ahead of the folder's clock";
    }
    // Outside a start's looks, each walks again, by one probe.
    for (int i = 40; i < 45; ++i) {
        const UnicodeString name = u"lock" + plat::IntToStr(i);
        HoldLock(name, 3);
        tree.Age(sx::LockFilePath(name), std::chrono::seconds(120));
    }
    EXPECT_EQ(FilesMadeDuring(folder, [&] { released = sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3); }),
              1);
    EXPECT_EQ(released.size(), 5u);
    for (const UnicodeString& name : young)
        EXPECT_TRUE(tree.Exists(sx::LockFilePath(name))) << plat::ToUtf8(name);
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"other")));
    EXPECT_EQ(tree.LockFolderEntries().size(), 21u) << "no probe left";
}

} // namespace
