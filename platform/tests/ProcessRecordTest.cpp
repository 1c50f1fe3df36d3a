/*
 * Checks where a program's records go when their folder on drive C cannot hold them, and which
 * fallback places are refused. The fixture puts a plain file where the record folder should be and
 * points XDG_STATE_HOME and XDG_RUNTIME_DIR into a temporary tree, so opening a ProcessRecord has
 * to go on to the state folder. The tests write or plant records, read them back through Look and
 * compare state and content. The table test builds one spoiled state folder per row, and the last
 * test asks which name blocks drive C's own place.
 */
#include "platform/ProcessRecord.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileIO.h"
#include "platform/testing/EnvGuard.h"
#include "platform/testing/TempTree.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::EnvGuard;

// Resolves to SX41LENV/HAITA below the temporary drive C, the very path the fixture fills with a
// file, so the two spellings have to change together.
constexpr const char16_t* kFolder = u"C:\\SX41LENV\\HAITA";
// A user id no account of the machine has.
constexpr uid_t kOtherUser = 4321;

// Uses lstat, so a link reports its own mode and not its target's. The mask also keeps the setuid,
// setgid and sticky bits. A path that cannot be read gives 0, which never equals the 0700 the
// caller expects.
mode_t ModeOf(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What a look at the records finds: each record's state and content. Ended
// records are answered with `keep` (an empty answer removes them).
struct Seen {
    plat::RecordState state;
    std::string content;
    // Lets whole vectors of findings be compared in one EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> Look(const std::function<std::string(const std::string&)>& keep = {})
{
    std::vector<Seen> seen;
    plat::VisitRecords(
        kFolder,
        [&](plat::RecordState state, const std::string& content) {
            // Noted before the answer is given, so a record that the answer removes still appears
            // in the result.
            seen.push_back({state, content});
            // An empty std::function tests false, so a plain Look() hands the content back
            // unchanged instead of giving the empty answer that removes an ended record.
            return keep ? keep(content) : content;
        },
        nullptr);
    return seen;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file is closed before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Drive C's folder taken by a file: the records go to the fallback place.
class ProcessRecordTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list: base needs tree, and
    // the two guards need the finished paths. Reordering the declarations below would read members
    // that are not built yet.
    ProcessRecordTest()
        : base(tree.DriveC().parent_path()), state(base / "state"), runtime(base / "run"),
          stateEnv("XDG_STATE_HOME", state.string()), runtimeEnv("XDG_RUNTIME_DIR", runtime.string())
    {
        // Only the runtime folder is made here. The state folder is left out, so that opening a
        // record has to create it.
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        // A file where a folder is expected makes drive C's place fail with ENOTDIR, the value the
        // tests look for in FolderError.
        WriteFile(tree.DriveC() / "SX41LENV" / "HAITA", "x");
    }
    // The last part of the fallback path. It depends on kFolder and not on the state folder, which
    // the table test asserts for each row it can build.
    std::string Key() const { return plat::FallbackRecordFolder(kFolder).filename().string(); }

    plat::testing::TempTree tree;
    fs::path base, state, runtime;
    EnvGuard stateEnv, runtimeEnv;
};

// A program killed while its record is in the fallback place, then a logout
// that empties the runtime folder: the next look finds the record, ended,
// in the state folder, whose folders were made for this user alone.
TEST_F(ProcessRecordTest, AFallbackRecordOutlivesTheRuntimeFolder)
{
    // Three levels below XDG_STATE_HOME: two fixed names, then the key for the drive C folder.
    const fs::path place = state / "shelvix" / "records" / Key();
    EXPECT_EQ(plat::FallbackRecordFolder(kFolder), place);
    // A folder of the place made earlier under a looser mask is made the user's alone.
    fs::create_directories(state / "shelvix");
    // Mode 0755. The later check for 0700 therefore shows that an existing folder was tightened,
    // not just that new ones are created narrow.
    fs::permissions(state / "shelvix", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);

    // Carries one byte from the child, which is killed and so cannot report through gtest or an
    // exit code.
    int up[2];
    ASSERT_EQ(::pipe(up), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(up[0]);
        // Lives only in the child. SIGKILL runs no destructor, so the record stays on disk as it
        // would after a crash.
        plat::ProcessRecord record;
        // Open succeeds through the fallback while FolderError still tells why drive C's place
        // failed. The chain stops at the first condition that is false, so Append runs only on a
        // record that lies in the expected place.
        const bool kept = record.Open(kFolder) && record.InFallback() && record.FolderError() == ENOTDIR &&
                          fs::path(record.Path()).parent_path() == place && record.Append("+BKkasi0\n");
        const char answer = kept ? 'y' : 'n';
        (void)!::write(up[1], &answer, 1);
        ::raise(SIGKILL);
    }
    ::close(up[1]);
    // The parent has closed its write end by now, so a child that dies early gives end of file:
    // read returns 0 instead of blocking, and the answer stays 'n'.
    char answer = 'n';
    EXPECT_EQ(::read(up[0], &answer, 1), 1);
    ::close(up[0]);
    int status = 0;
    // The child has to be gone before the records are looked at, because the record of a process
    // still running would not count as ended.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(answer, 'y') << "the record was not kept in the state folder";

    // A logout: the runtime folder comes back empty.
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    for (const fs::path& made : {state / "shelvix", state / "shelvix" / "records", place})
        EXPECT_EQ(ModeOf(made), 0700u) << made;
    // The empty answer removes the record after it was noted, which is why the place is empty
    // afterwards.
    EXPECT_EQ(Look([](const std::string&) { return std::string(); }),
              (std::vector<Seen>{{plat::RecordState::Ended, "+BKkasi0\n"}}));
    EXPECT_TRUE(fs::is_empty(place)) << "an ended record answered with nothing goes";
}

// Where earlier builds kept the fallback, in either runtime folder: a live
// record there (a program of such a build still running) and an ended one
// (a crash of it) are seen as in the state folder's place.
TEST_F(ProcessRecordTest, TheRuntimePlacesOfEarlierBuildsAreStillRead)
{
    // This folder is outside the temporary tree and belongs to the real user, so the test has to
    // clean up after itself with care.
    const fs::path tmpFolder = "/tmp/shelvix-" + std::to_string(::getuid());
    const std::pair<const char*, fs::path> places[] = {{"$XDG_RUNTIME_DIR", runtime}, {"/tmp/shelvix-<uid>", tmpFolder}};
    for (const auto& [what, runtimeFolder] : places) {
        SCOPED_TRACE(what);
        const fs::path records = runtimeFolder / "shelvix-records";
        // Remembered before anything is created: if the records folder was there already, only
        // this test's key folder is removed at the end, otherwise the whole records folder.
        const bool hadRecords = fs::exists(records);
        const fs::path place = records / Key();
        // Each level gets its mode explicitly, because create_directories applies the process's
        // umask to what it makes.
        for (const fs::path& dir : {runtimeFolder, records, place}) {
            fs::create_directories(dir);
            fs::permissions(dir, fs::perms::owner_all);
        }
        WriteFile(place / "111-live.rec", "+BKkasi1\n");
        WriteFile(place / "222-ended.rec", "+BKkasi2\n");
        const int live = ::open((place / "111-live.rec").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(live, 0);
        // The held lock plays the running program. An flock belongs to the open file description,
        // so an attempt through another open of the same file conflicts with it even inside this
        // process.
        ASSERT_EQ(::flock(live, LOCK_EX), 0);

        std::vector<Seen> seen = Look([](const std::string&) { return std::string(); });
        // The order in which a folder lists its files is not fixed, so the findings are sorted by
        // content before they are compared.
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.content < b.content; });
        EXPECT_EQ(seen, (std::vector<Seen>{{plat::RecordState::Live, "+BKkasi1\n"},
                                           {plat::RecordState::Ended, "+BKkasi2\n"}}));
        // Both records were answered with nothing, yet only the ended one may go.
        EXPECT_TRUE(fs::exists(place / "111-live.rec")) << "a live record is left to its process";
        EXPECT_FALSE(fs::exists(place / "222-ended.rec"));
        ::close(live);
        fs::remove_all(hadRecords ? place : records);
    }
}

// One row of the table below. The result of spoil becomes XDG_STATE_HOME, error is what
// FallbackError has to give, and in is compared with RecordPlaceInTheWay.
struct PlaceCase {
    const char* what;
    // Spoils the fallback place of the state folder it returns (made under
    // `root`), leaving a record there to be refused; nullopt: cannot here.
    std::function<std::optional<fs::path>(const fs::path& root, const std::string& key)> spoil;
    int error;                                        // 0: the place is taken
    std::function<fs::path(const fs::path& root)> in; // the folder named as in the way (or the real place)
};

// A fallback place that is not this user's own alone is refused, nothing
// planted in it is read, and what stands in the way is named with its
// reason; a link or a folder that no other user could have placed is taken.
TEST_F(ProcessRecordTest, AFallbackPlaceThatIsNotTheUsersOwnIsRefusedAndNamed)
{
    // Giving a file to another user needs privileges, so the rows that depend on it are built only
    // when the tests run as root.
    const bool root = ::geteuid() == 0;
    const auto plant = [](const fs::path& place) { WriteFile(place / "1-planted.rec", "+BKkasi0\n"); };
    const auto dir = [](const fs::path& path, fs::perms perms) {
        fs::create_directories(path);
        fs::permissions(path, perms);
    };
    const auto key = [](const fs::path& state, const std::string& k) { return state / "shelvix" / "records" / k; };
    // lchown changes a link itself and not its target, which the row with another user's link
    // relies on. It is not recursive either: folders below the path keep their owner.
    const auto other = [&](const fs::path& path) { return root && ::lchown(path.c_str(), kOtherUser, kOtherUser) == 0; };
    const fs::perms open = fs::perms::all;
    // Mode 01777, as /tmp usually has: everyone may create names, but a name can be removed or
    // renamed only by its owner, the folder's owner or root.
    const fs::perms sticky = fs::perms::all | fs::perms::sticky_bit;
    const PlaceCase cases[] = {
        {"shelvix a link to a folder of this user's",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             // Everything the link leads to belongs to this user, and it is still refused: below
             // the state folder a link is not followed, whoever owns its target.
             plant(r / "elsewhere" / "records" / k);
             fs::create_directories(r / "state");
             fs::create_directory_symlink(r / "elsewhere", r / "state" / "shelvix");
             return r / "state";
         },
         plat::kErrLinkAtName, [](const fs::path& r) { return r / "state" / "shelvix"; }},
        {"records a link",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             // The key folder lies directly under elsewhere, because here the link takes the place
             // of records, one level deeper than in the row before.
             plant(r / "elsewhere" / k);
             fs::create_directories(r / "state" / "shelvix");
             fs::create_directory_symlink(r / "elsewhere", r / "state" / "shelvix" / "records");
             return r / "state";
         },
         plat::kErrLinkAtName, [](const fs::path& r) { return r / "state" / "shelvix" / "records"; }},
        {"shelvix another user's folder",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "state", k));
             return other(r / "state" / "shelvix") ? std::optional(r / "state") : std::nullopt;
         },
         plat::kErrOtherUsersFolder, [](const fs::path& r) { return r / "state" / "shelvix"; }},
        {"the place itself another user's folder",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "state", k));
             return other(key(r / "state", k)) ? std::optional(r / "state") : std::nullopt;
         },
         plat::kErrOtherUsersFolder, [&](const fs::path& r) { return key(r / "state", Key()); }},
        {"the state folder another user's",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "state", k));
             return other(r / "state") ? std::optional(r / "state") : std::nullopt;
         },
         plat::kErrOtherUsersFolder, [](const fs::path& r) { return r / "state"; }},
        {"shelvix a file",
         [&](const fs::path& r, const std::string&) -> std::optional<fs::path> {
             WriteFile(r / "state" / "shelvix", "x");
             return r / "state";
         },
         ENOTDIR, [](const fs::path& r) { return r / "state" / "shelvix"; }},
        {"shelvix a FIFO",
         [&](const fs::path& r, const std::string&) -> std::optional<fs::path> {
             fs::create_directories(r / "state");
             // Opening a FIFO in blocking mode for reading waits for a writer, so this row would
             // also hang if the name were opened like a plain file.
             if (::mkfifo((r / "state" / "shelvix").c_str(), 0600) != 0)
                 return std::nullopt;
             return r / "state";
         },
         ENOTDIR, [](const fs::path& r) { return r / "state" / "shelvix"; }},
        {"the state folder in a folder others may write",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "open" / "state", k));
             // Mode 0777 without the sticky bit lets others rename or replace state. The name
             // reported is therefore the folder above it, although state itself is the user's.
             dir(r / "open", open);
             return r / "open" / "state";
         },
         plat::kErrOpenToOthers, [](const fs::path& r) { return r / "open"; }},
        {"the state folder a link another user placed in a sticky folder",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "target", k));
             dir(r / "sticky", sticky);
             // The same layout as the accepted sticky row further down. Only the owner of the link
             // differs, and that decides between refusal and acceptance.
             fs::create_directory_symlink(r / "target", r / "sticky" / "state");
             return other(r / "sticky" / "state") ? std::optional(r / "sticky" / "state") : std::nullopt;
         },
         plat::kErrLinkAtName, [](const fs::path& r) { return r / "sticky" / "state"; }},
        {"the state folder a link in a folder others may write",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "target", k));
             dir(r / "open", open);
             // The link is this user's own, but without the sticky bit anyone could have swapped
             // it, so its owner counts for nothing here.
             fs::create_directory_symlink(r / "target", r / "open" / "state");
             return r / "open" / "state";
         },
         plat::kErrLinkAtName, [](const fs::path& r) { return r / "open" / "state"; }},
        {"the state folder a link of this user's in a sticky folder",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "target", k));
             dir(r / "sticky", sticky);
             // In a sticky folder a link owned by this user cannot have been put there by another.
             // The expected place lies under target, so the path is given with the link resolved.
             fs::create_directory_symlink(r / "target", r / "sticky" / "state");
             return r / "sticky" / "state";
         },
         0, [&](const fs::path& r) { return key(r / "target", Key()); }},
        {"the state folder a link of this user's in a folder of its own",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "target", k));
             dir(r / "home", fs::perms::owner_all);
             fs::create_directory_symlink(r / "target", r / "home" / "state");
             return r / "home" / "state";
         },
         0, [&](const fs::path& r) { return key(r / "target", Key()); }},
        {"the state folder this user's in a sticky folder others may write",
         [&](const fs::path& r, const std::string& k) -> std::optional<fs::path> {
             plant(key(r / "sticky" / "state", k));
             dir(r / "sticky", sticky);
             return r / "sticky" / "state";
         },
         0, [&](const fs::path& r) { return key(r / "sticky" / "state", Key()); }},
    };
    int n = 0;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per row (case1, case2 and so on) keeps what one row plants or spoils out
        // of the next.
        const fs::path r = base / ("case" + std::to_string(++n));
        const std::optional<fs::path> stateFolder = c.spoil(r, Key());
        if (!stateFolder) {
            std::printf("[  SKIPPED ] %s: cannot be made here\n", c.what);
            continue;
        }
        const EnvGuard env("XDG_STATE_HOME", stateFolder->string());
        // The rows planted their records under a key taken before the variable changed. If the key
        // depended on the state folder, they would lie in the wrong place and prove nothing.
        ASSERT_EQ(plat::FallbackRecordFolder(kFolder).filename().string(), Key()) << "one key for one drive C folder";
        // Looks before the record below is opened, otherwise that new record would turn up among
        // the planted ones.
        const std::vector<Seen> seen = Look();
        {
            plat::ProcessRecord record;
            // Drive C's place is blocked in each row, so Open succeeds exactly when the fallback
            // is accepted.
            EXPECT_EQ(record.Open(kFolder), c.error == 0);
            EXPECT_EQ(record.FolderError(), ENOTDIR);
            EXPECT_EQ(record.FallbackError(), c.error);
            EXPECT_EQ(plat::RecordPlaceInTheWay(kFolder, true), c.in(r));
            if (c.error == 0) {
                EXPECT_EQ(fs::path(record.Path()).parent_path(), c.in(r));
            }
            // Also called after a refused Open, where no record was made.
            record.Remove();
        }
        if (c.error == 0) {
            EXPECT_EQ(seen, (std::vector<Seen>{{plat::RecordState::Ended, "+BKkasi0\n"}}));
        } else {
            EXPECT_TRUE(seen.empty()) << "a planted record is not read";
        }
    }
}

// Drive C's own place names the folder on the way that is no folder.
TEST_F(ProcessRecordTest, DriveCsPlaceNamesTheNameOnTheWayThatIsNoFolder)
{
    const fs::path haita = tree.DriveC() / "SX41LENV" / "HAITA";
    EXPECT_EQ(plat::RecordPlaceInTheWay(kFolder, false), haita) << "HAITA a file";
    // Moves the obstacle one level up: now SX41LENV is the file, and the answer has to name it and
    // not HAITA below it.
    fs::remove_all(tree.DriveC() / "SX41LENV");
    WriteFile(tree.DriveC() / "SX41LENV", "x");
    EXPECT_EQ(plat::RecordPlaceInTheWay(kFolder, false), tree.DriveC() / "SX41LENV");
    plat::ProcessRecord record;
    EXPECT_TRUE(record.Open(kFolder));
    EXPECT_EQ(record.FolderError(), ENOTDIR);
    fs::remove(tree.DriveC() / "SX41LENV");
    // The target does not exist, so the name is present but leads nowhere. That is reported with
    // an error of its own and not as ENOTDIR.
    fs::create_directory_symlink(tree.DriveC() / "gone", tree.DriveC() / "SX41LENV");
    EXPECT_EQ(plat::RecordPlaceInTheWay(kFolder, false), tree.DriveC() / "SX41LENV");
    // The same object is opened a second time, and FolderError has to reflect this attempt, not
    // the one before.
    EXPECT_TRUE(record.Open(kFolder));
    EXPECT_EQ(record.FolderError(), plat::kErrDanglingLink);
    record.Remove();
}

} // namespace
