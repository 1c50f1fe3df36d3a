#include "platform/Paths.h"

#include <gtest/gtest.h>

#include "platform/testing/EnvGuard.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileIO.h"
#include "platform/testing/TempTree.h"

namespace fs = std::filesystem;
using plat::testing::TempTree;

namespace {

using plat::testing::EnvGuard;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

class ChdirGuard {
public:
    explicit ChdirGuard(const fs::path& to) : m_old(fs::current_path()) { fs::current_path(to); }
    ~ChdirGuard() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

} // namespace

TEST(ResolvePath, MatchesExistingComponentsWithoutRegardToCase)
{
    TempTree tree;
    const fs::path data = tree.DataRoot();
    Touch(data / "SHELVXGYO" / "SXI" / "x.txt");
    Touch(data / "SHELVXGYO" / "SXI" / "Mixed.Dat");

    struct Case {
        const char16_t* system;
        fs::path expected;
    };
    const Case cases[] = {
        {u"\\shelvxgyo\\sxi\\X.TXT", data / "SHELVXGYO" / "SXI" / "x.txt"},
        {u"\\SHELVXGYO\\SXI\\x.txt", data / "SHELVXGYO" / "SXI" / "x.txt"},
        {u"\\ShelvxGyo/sxi/mixed.DAT", data / "SHELVXGYO" / "SXI" / "Mixed.Dat"},
        {u"\\\\SHELVXGYO\\\\.\\SXI\\\\x.txt", data / "SHELVXGYO" / "SXI" / "x.txt"},
        // Missing components keep the spelling given, below the found ones.
        {u"\\shelvxgyo\\NewFolder\\New.TXT", data / "SHELVXGYO" / "NewFolder" / "New.TXT"},
        {u"\\shelvxgyo\\sxi\\nothere.txt", data / "SHELVXGYO" / "SXI" / "nothere.txt"},
        {u"\\", data},
        // A drive path never climbs above its root.
        {u"\\SHELVXGYO\\..\\..\\..\\sxi", data / "sxi"},
        {u"\\shelvxgyo\\sxi\\..\\HAITA41", data / "SHELVXGYO" / "HAITA41"},
        // Relative to the current folder (the data root here).
        {u"shelvxgyo\\sxi\\x.TXT", data / "SHELVXGYO" / "SXI" / "x.txt"},
        {u"", data},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ResolvePath(c.system), c.expected) << plat::ToUtf8(c.system);
}

TEST(ResolvePath, NoticesAFolderReplacedUnderAnotherSpelling)
{
    TempTree tree;
    const fs::path data = tree.DataRoot();
    Touch(data / "SHELVXDAT" / "ZBDATA41" / "BSYOSIn0");
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"), data / "SHELVXDAT" / "ZBDATA41" / "BSYOSIn0");
    // Another PC's tool renamed the folder: the remembered spelling is no longer trusted.
    fs::rename(data / "SHELVXDAT" / "ZBDATA41", data / "SHELVXDAT" / "zbdata41");
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXDAT\\ZBDATA41\\bsyosin0"), data / "SHELVXDAT" / "zbdata41" / "BSYOSIn0");
    // Names without letters need no scan; a missing one keeps its spelling.
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXDAT\\ZBDATA41\\12\\34"), data / "SHELVXDAT" / "zbdata41" / "12" / "34");
}

TEST(ResolvePath, FollowsFoldersThatAnotherPcRemovedAndMadeAgainUnderAnotherSpelling)
{
    TempTree tree;
    const fs::path dat = tree.DataRoot() / "SHELVXDAT";
    fs::create_directories(dat / "ZBDATA41" / "SUB");
    std::ofstream(dat / "ZBDATA41" / "SUB" / "Bsyosin0") << "old";
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(u"\\SHELVXDAT\\ZBDATA41\\SUB\\BSYOSIN0", bytes), 0);
    EXPECT_EQ(bytes, "old");

    // Another PC removes the folder and makes it again in other letters.
    fs::remove_all(dat / "ZBDATA41");
    fs::create_directories(dat / "zbData41" / "sub");
    std::ofstream(dat / "zbData41" / "sub" / "BSYOSIn0") << "new";

    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXDAT\\ZBDATA41\\SUB\\bsyosin0"), dat / "zbData41" / "sub" / "BSYOSIn0");
    ASSERT_EQ(plat::ReadWholeFile(u"\\SHELVXDAT\\ZBDATA41\\SUB\\BSYOSIN0", bytes), 0);
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(plat::FileSize(u"\\SHELVXDAT\\ZBDATA41\\SUB\\BSYOSIN0"), 3);

    // Once more, now that the new spelling is remembered: writes and new
    // folders land in it, and the old spelling never comes back.
    fs::remove_all(dat / "zbData41");
    fs::create_directories(dat / "ZbDaTa41" / "Sub");
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXDAT\\ZBDATA41\\SUB\\log.txt", "a"), 0);
    EXPECT_EQ(plat::WriteAt(u"\\SHELVXDAT\\ZBDATA41\\SUB\\BSYOSIN0", 0, "b", true), 0);
    EXPECT_EQ(plat::ForceDirectories(u"\\SHELVXDAT\\ZBDATA41\\SUB\\12\\34"), 0);
    EXPECT_TRUE(fs::is_regular_file(dat / "ZbDaTa41" / "Sub" / "log.txt"));
    EXPECT_TRUE(fs::is_regular_file(dat / "ZbDaTa41" / "Sub" / "BSYOSIN0"));
    EXPECT_TRUE(fs::is_directory(dat / "ZbDaTa41" / "Sub" / "12" / "34"));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dat))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"ZbDaTa41"});
}

TEST(ResolvePath, FindsAFileRenamedToAnotherSpelling)
{
    TempTree tree;
    Touch(tree.DataRoot() / "SHELVXGYO" / "SXI" / "wsysenv41.txt");
    EXPECT_TRUE(plat::FileExists(u"\\SHELVXGYO\\SXI\\wsysenv41.txt"));
    fs::rename(tree.DataRoot() / "SHELVXGYO" / "SXI" / "wsysenv41.txt",
               tree.DataRoot() / "SHELVXGYO" / "SXI" / "WSYSENV41.TXT");
    std::string bytes;
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", bytes), 0);
    EXPECT_EQ(bytes, "x");
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "y"), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\WSYSENV41.TXT"), "xy");
    EXPECT_FALSE(fs::exists(tree.DataRoot() / "SHELVXGYO" / "SXI" / "wsysenv41.txt"));
}

TEST(ResolvePath, KeepsLinuxPathsAndRefusesBadInput)
{
    TempTree tree;
    EXPECT_EQ(plat::ResolvePath(u"/tmp/Some/Where.txt"), fs::path("/tmp/Some/Where.txt"));
    EXPECT_TRUE(plat::ResolvePath(UnicodeString(u"\\SHELVXGYO\\a\0b", 14)).empty());
    // A relative path may climb out of the current folder as it would anywhere.
    EXPECT_EQ(plat::ResolvePath(u"..\\C"), tree.DriveC());
}

TEST(ResolvePath, FindsJapaneseNamesStoredAsUtf8)
{
    TempTree tree;
    const fs::path onDisk = tree.DataRoot() / "SHELVXGYO" / "SXI" / u8"蔵書データA.txt";
    Touch(onDisk);

    EXPECT_EQ(plat::ResolvePath(u"\\shelvxgyo\\sxi\\蔵書データA.txt"), onDisk);
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXGYO\\SXI\\蔵書データa.TXT"), onDisk);
    EXPECT_TRUE(plat::FileExists(u"\\SHELVXGYO\\SXI\\蔵書データa.txt"));
    // Full-width letters are other characters, not another case.
    EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\SXI\\蔵書データＡ.txt"));

    std::vector<UnicodeString> names;
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\SXI", names), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], u"蔵書データA.txt");
}

TEST(DataDriveRoot, IsFoundFromASubfolder)
{
    TempTree tree;
    const fs::path sub = tree.DataRoot() / "SHELVXGYO" / "SXI" / "deeper";
    fs::create_directories(sub);
    ChdirGuard inSub(sub);
    EXPECT_EQ(plat::DataDriveRoot(), tree.DataRoot());
    EXPECT_EQ(plat::ResolvePath(u"\\shelvxgyo\\sxi\\x.txt"), tree.DataRoot() / "SHELVXGYO" / "SXI" / "x.txt");
}

TEST(DataDriveRoot, RecognisesEveryMarkerInAnyCase)
{
    for (const char* marker : {"SHELVXGYO", "shelvxdat", "Sx41"}) {
        TempTree tree(false);
        fs::create_directories(tree.DataRoot() / marker / "inner");
        ChdirGuard inner(tree.DataRoot() / marker / "inner");
        EXPECT_EQ(plat::DataDriveRoot(), tree.DataRoot()) << marker;
    }
}

TEST(DataDriveRoot, IsTheCurrentFolderWhenNoMarkerIsAbove)
{
    TempTree tree(false);
    const fs::path sub = tree.DataRoot() / "plain";
    fs::create_directories(sub);
    // A file of a marker's name does not make a data drive.
    Touch(tree.DataRoot() / "SX41");
    ChdirGuard inSub(sub);
    EXPECT_EQ(plat::DataDriveRoot(), sub);
}

TEST(DataDriveRoot, FollowsTheCurrentFolderFromTreeToTree)
{
    fs::path first;
    {
        TempTree tree;
        first = tree.DataRoot();
        EXPECT_EQ(plat::DataDriveRoot(), first);
    }
    TempTree other;
    EXPECT_NE(other.DataRoot(), first);
    EXPECT_EQ(plat::DataDriveRoot(), other.DataRoot());
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXGYO"), other.DataRoot() / "SHELVXGYO");
}

TEST(DataDriveRoot, IsFoundAgainAfterAChangeOfTheWorkingFolder)
{
    TempTree first;
    TempTree second;
    EXPECT_EQ(plat::DataDriveRoot(), second.DataRoot());
    // A change through the path layer looks again by itself ...
    ASSERT_TRUE(plat::SetCurrentDir(plat::FromUtf8((first.DataRoot() / "SHELVXGYO").string())));
    EXPECT_EQ(plat::DataDriveRoot(), first.DataRoot());
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXGYO\\SXI"), first.DataRoot() / "SHELVXGYO" / "SXI");
    // ... any other after a reset of the remembered paths.
    fs::current_path(second.DataRoot());
    plat::ResetPathCache();
    EXPECT_EQ(plat::DataDriveRoot(), second.DataRoot());
    EXPECT_EQ(plat::ResolvePath(u"\\SHELVXGYO\\SXI"), second.DataRoot() / "SHELVXGYO" / "SXI");
}

TEST(DriveC, LivesUnderItsVariable)
{
    TempTree tree;
    EXPECT_EQ(plat::DriveCRoot(), tree.DriveC());
    fs::create_directories(tree.DriveC() / "SX41LENV");
    EXPECT_EQ(plat::ResolvePath(u"C:\\sx41lenv\\wtanmatu.txt"), tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
    EXPECT_EQ(plat::ResolvePath(u"c:/SX41LENV/wtanmatu.txt"), tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
    EXPECT_EQ(plat::ResolvePath(u"C:SX41LENV"), tree.DriveC() / "SX41LENV");
    EXPECT_EQ(plat::ResolvePath(u"C:\\..\\..\\etc"), tree.DriveC() / "etc");
    EXPECT_EQ(plat::DriveRoot(u'c'), tree.DriveC());
}

TEST(DriveC, FallsBackToTheUserDataFolder)
{
    EnvGuard noDrive("SHELVIX_DRIVE_C", std::nullopt);
    {
        EnvGuard xdg("XDG_DATA_HOME", "/srv/xdg");
        EXPECT_EQ(plat::DriveCRoot(), fs::path("/srv/xdg/shelvix/C"));
    }
    {
        EnvGuard relative("XDG_DATA_HOME", "not/absolute");
        EnvGuard home("HOME", "/home/someone");
        EXPECT_EQ(plat::DriveCRoot(), fs::path("/home/someone/.local/share/shelvix/C"));
    }
    EnvGuard noXdg("XDG_DATA_HOME", std::nullopt);
    EnvGuard home("HOME", "/home/other");
    EXPECT_EQ(plat::DriveCRoot(), fs::path("/home/other/.local/share/shelvix/C"));
}

TEST(DriveList, StartsWithCAndLettersTheVolumesInTurn)
{
    TempTree tree;
    const std::vector<plat::DriveInfo> drives = plat::DriveList();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives[0].letter, u'C');
    EXPECT_EQ(drives[0].root, tree.DriveC());
    EXPECT_FALSE(drives[0].removable);
    for (std::size_t i = 1; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].letter, static_cast<char16_t>(u'D' + (i - 1)));
        EXPECT_EQ(plat::DriveRoot(drives[i].letter), drives[i].root);
        EXPECT_EQ(plat::ResolvePath(UnicodeString(1, drives[i].letter) + u":\\"), drives[i].root);
    }
    // The first letter past the list maps to nothing, and so does a path on it.
    const char16_t unused = static_cast<char16_t>(u'D' + (drives.size() - 1));
    if (unused <= u'Z') {
        EXPECT_TRUE(plat::DriveRoot(unused).empty());
        EXPECT_TRUE(plat::ResolvePath(UnicodeString(1, unused) + u":\\BACKUP").empty());
    }
    EXPECT_TRUE(plat::DriveRoot(u'1').empty());
}

TEST(CurrentDir, ChangesThroughSystemPaths)
{
    TempTree tree;
    EXPECT_EQ(plat::GetCurrentDir(), plat::FromUtf8(tree.DataRoot().string()));
    EXPECT_TRUE(plat::SetCurrentDir(u"\\shelvxgyo\\sxi"));
    EXPECT_EQ(plat::GetCurrentDir(), plat::FromUtf8((tree.DataRoot() / "SHELVXGYO" / "SXI").string()));
    EXPECT_EQ(plat::DataDriveRoot(), tree.DataRoot());
    EXPECT_FALSE(plat::SetCurrentDir(u"\\nowhere"));
    EXPECT_EQ(plat::GetCurrentDir(), plat::FromUtf8((tree.DataRoot() / "SHELVXGYO" / "SXI").string()));
}

TEST(PathText, SplitsAndChangesExtensions)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* folder;
        const char16_t* asBak;
    };
    const Case cases[] = {
        {u"\\SHELVXGYO\\SXI\\a.txt", u"a.txt", u"\\SHELVXGYO\\SXI\\", u"\\SHELVXGYO\\SXI\\a.bak"},
        {u"C:\\SX41LENV\\w.tar.gz", u"w.tar.gz", u"C:\\SX41LENV\\", u"C:\\SX41LENV\\w.tar.bak"},
        {u"dir.x/file", u"file", u"dir.x/", u"dir.x/file.bak"},
        {u"plain", u"plain", u"", u"plain.bak"},
        {u"\\folder\\", u"", u"\\folder\\", u"\\folder\\.bak"},
        {u"蔵書.txt", u"蔵書.txt", u"", u"蔵書.bak"},
        {u"", u"", u"", u".bak"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ExtractFileName(c.path), c.name) << plat::ToUtf8(c.path);
        EXPECT_EQ(plat::ExtractFilePath(c.path), c.folder) << plat::ToUtf8(c.path);
        EXPECT_EQ(plat::ChangeFileExt(c.path, u".bak"), c.asBak) << plat::ToUtf8(c.path);
    }
    EXPECT_EQ(plat::ChangeFileExt(u"a.txt", u""), u"a");
}

TEST(DriveList, TakesTheVolumesFolderOfTheEnvironmentLetteredFromD)
{
    TempTree tree;
    const fs::path volumes = tree.DataRoot().parent_path() / "volumes";
    fs::create_directories(volumes / "stick");
    fs::create_directories(volumes / "backup");
    Touch(volumes / "not-a-volume.txt");
    EnvGuard seam("SHELVIX_VOLUMES", volumes.string());

    const auto drives = plat::DriveList();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, u'C');
    EXPECT_EQ(drives[1].letter, u'D');
    EXPECT_EQ(drives[1].root, volumes / "backup");
    EXPECT_TRUE(drives[1].removable);
    EXPECT_EQ(drives[2].letter, u'E');
    EXPECT_EQ(drives[2].root, volumes / "stick");
    EXPECT_EQ(plat::ResolvePath(u"E:\\SHELVXDBK\\a.txt"), volumes / "stick" / "SHELVXDBK" / "a.txt");
    EXPECT_TRUE(plat::DriveRoot(u'F').empty()) << "a letter without a volume";
    EXPECT_TRUE(plat::ResolvePath(u"F:\\SHELVXDBK").empty());
}

namespace {

// A folder as one left alone a while: its times set back, so that any
// change to it now shows in them.
void AgeFolder(const fs::path& folder)
{
    fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(1));
}

} // namespace

// A name found in no spelling is not looked for again while its folder stays
// as it was; another PC's file under another spelling changes the folder and
// is found at once, also when one of our temporary files was made there since.
TEST(ResolvePath, ANameFoundMissingIsFoundOnceAnotherSpellingAppears)
{
    TempTree tree;
    const fs::path folder = tree.DataRoot() / "SHELVXGYO" / "KASIKOZIN41";
    fs::create_directories(folder);
    for (const bool ownTempBetween : {false, true}) {
        SCOPED_TRACE(ownTempBetween ? "with a temporary file of ours made after" : "alone");
        fs::remove(folder / "COUNT_zan");
        AgeFolder(folder);
        EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan"));
        EXPECT_EQ(plat::ResolvePath(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan"), folder / "count_zan");
        Touch(folder / "COUNT_zan"); // another PC's spelling
        if (ownTempBetween) {
            ASSERT_EQ(plat::AppendToFile(plat::TempNameBeside(u"\\SHELVXGYO\\KASIKOZIN41\\x"), "t"), 0);
        }
        EXPECT_EQ(plat::ResolvePath(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan"), folder / "COUNT_zan");
        EXPECT_TRUE(plat::FileExists(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan"));
        EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan", "1", false), EEXIST);
    }
}

// A folder changed a moment ago, as a busy count folder is: another PC's
// file made right after a miss, within the same tick of the clock that
// stamps the folder, is found all the same.
TEST(ResolvePath, ANameMadeRightAfterAMissInABusyFolderIsFound)
{
    TempTree tree;
    const fs::path folder = tree.DataRoot() / "SHELVXGYO" / "KASIKOZIN41";
    fs::create_directories(folder);
    for (int round = 0; round < 200; ++round) {
        const std::string other = "BUSY" + std::to_string(round) + "_zan";
        Touch(folder / ("x" + std::to_string(round))); // the folder changes now
        const UnicodeString asked = u"\\SHELVXGYO\\KASIKOZIN41\\busy" + plat::IntToStr(round) + u"_zan";
        ASSERT_FALSE(plat::FileExists(asked)) << round;
        Touch(folder / other); // another PC's spelling, at once
        ASSERT_TRUE(plat::FileExists(asked)) << round;
        ASSERT_EQ(plat::ResolvePath(asked), folder / other) << round;
    }
}

namespace {

using plat::FolderTimes;

const char* NameOf(FolderTimes times)
{
    switch (times) {
    case FolderTimes::AsStored:
        return "folder times as stored";
    case FolderTimes::WholeSeconds:
        return "folder times in whole seconds";
    case FolderTimes::Still:
        return "folder times that do not move";
    }
    return "";
}

class FolderTimesGuard {
public:
    explicit FolderTimesGuard(FolderTimes times) { plat::SetFolderTimesForTests(times); }
    ~FolderTimesGuard() { plat::SetFolderTimesForTests(FolderTimes::AsStored); }
};

// Lets a folder's last change lie further back than any file system's tick,
// so that a look through it may be remembered.
void LetSettle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Waits for the start of a second, so that what follows may fit in it.
void FreshSecond()
{
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_nsec < 300'000'000)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A folder's status as a share that keeps whole seconds gives it.
struct FolderSeconds {
    std::time_t modified = 0;
    std::time_t changed = 0;
    ino_t inode = 0;
    bool operator==(const FolderSeconds&) const = default;
};

FolderSeconds SecondsOf(const fs::path& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {};
    return {st.st_mtim.tv_sec, st.st_ctim.tv_sec, st.st_ino};
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Another PC makes the name we just found missing, in another spelling and in
// the same second: on a share that keeps folder times in whole seconds the
// folder looks as it did, yet the name is found and a write lands in its file.
// A try tells only when the folder's last change, the miss, the other's create
// and the look after it all fall in one second of the folder's times and the
// look comes within a second of the miss; a loaded machine may stretch a try
// over that, so the tries go on until one does, each asserting what it shows.
TEST(ResolvePath, ANameAnotherProcessMakesInTheSecondOfAMissIsFound)
{
    for (const FolderTimes times : {FolderTimes::AsStored, FolderTimes::WholeSeconds}) {
        SCOPED_TRACE(NameOf(times));
        TempTree tree;
        FolderTimesGuard guard(times);
        const fs::path folder = tree.DataRoot() / "SHELVXGYO" / "KASIKOZIN41";
        fs::create_directories(folder);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60); // only a net
        bool oneSecond = false;
        int tries = 0;
        for (; !oneSecond && std::chrono::steady_clock::now() < until; ++tries) {
            Touch(folder / "COUNT_ZAN");
            FreshSecond();
            fs::remove(folder / "COUNT_ZAN"); // the folder's last change, early in a second
            LetSettle();
            const FolderSeconds atMiss = SecondsOf(folder);
            const auto missed = std::chrono::steady_clock::now();
            EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan"));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const int fd = ::open((folder / "COUNT_ZAN").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                const bool written = fd >= 0 && ::write(fd, "1", 1) == 1 && ::close(fd) == 0;
                ::_exit(written ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const FolderSeconds created = SecondsOf(folder);
            EXPECT_TRUE(plat::FileExists(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan"));
            oneSecond = created == atMiss && std::chrono::steady_clock::now() - missed < std::chrono::seconds(1);
        }
        ASSERT_TRUE(oneSecond) << "in " << tries << " tries the miss and the other's create never fell in one second";
        ASSERT_EQ(plat::AppendToFile(u"\\SHELVXGYO\\KASIKOZIN41\\count_zan", "2"), 0);
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"COUNT_ZAN"});
        EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIKOZIN41\\COUNT_ZAN"), "12");
    }
}

// What this process makes after finding its name missing is found under every
// spelling at once, whatever the folder's times show: a folder made by one
// program's spelling and used by another's, and a file likewise.
TEST(ResolvePath, WhatThisProcessMadeAfterAMissIsFoundUnderAnotherSpelling)
{
    for (const FolderTimes times : {FolderTimes::AsStored, FolderTimes::WholeSeconds, FolderTimes::Still}) {
        SCOPED_TRACE(NameOf(times));
        TempTree tree;
        FolderTimesGuard guard(times);
        LetSettle();

        EXPECT_FALSE(plat::FileExists(u"C:\\SX41Lenv\\wtanmatu.txt"));
        ASSERT_EQ(plat::ForceDirectories(u"C:\\SX41LENV"), 0);
        ASSERT_EQ(plat::WriteWholeFile(u"C:\\SX41Lenv\\wtanmatu.txt", "1,1\r\n"), 0);
        EXPECT_EQ(Entries(tree.DriveC()), std::vector<std::string>{"SX41LENV"});
        EXPECT_EQ(tree.Read(u"C:\\SX41LENV\\wtanmatu.txt"), "1,1\r\n");

        EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\SXI\\kasienv41.txt"));
        ASSERT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\KASIENV41.txt", "1,5\r\n", false), 0);
        std::string bytes;
        EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\kasienv41.txt", bytes), 0);
        EXPECT_EQ(bytes, "1,5\r\n");
        EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\kasienv41.txt", "x", false), EEXIST);
        EXPECT_EQ(Entries(tree.DataRoot() / "SHELVXGYO" / "SXI"), std::vector<std::string>{"KASIENV41.txt"});
    }
}

namespace {

std::string ReadBack(UnicodeStringView path, int& err)
{
    std::string bytes;
    err = plat::ReadWholeFile(path, bytes);
    return bytes;
}

struct stat StatusOfFolder(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

bool SameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

TEST(DataRootAgain, AShareThatDoesNotAnswerIsNeitherMissingNorMadeAnew)
{
    TempTree tree;
    tree.Write(u"\\SHELVXGYO\\SXI\\x.txt", "held");
    int err = 0;
    ASSERT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "held");

    tree.LoseShare();
    EXPECT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "");
    EXPECT_EQ(err, ENOTCONN);
    // A name not there is not missing either: nothing is made in its place.
    ReadBack(u"\\SHELVXGYO\\SXI\\none.txt", err);
    EXPECT_EQ(err, ENOTCONN);
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\none.txt", "made"), ENOTCONN);
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\x.txt", "over"), ENOTCONN);
    EXPECT_EQ(plat::LastDataRootLook(), plat::DataRootLook::AsHeld);
    EXPECT_FALSE(fs::exists(tree.DataRoot() / "SHELVXGYO" / "SXI" / "none.txt"));

    // The same share answering again: the same folders serve on.
    plat::SimulateHeldRootLost(false);
    EXPECT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "held");
    EXPECT_EQ(err, 0);
}

TEST(DataRootAgain, AShareMountedAgainAtItsFolderServesTheNextOpenAndTheCurrentFolder)
{
    TempTree tree;
    tree.Write(u"\\SHELVXGYO\\SXI\\x.txt", "before");
    int err = 0;
    ASSERT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "before");

    tree.LoseShare();
    tree.MountShareAgain();
    const struct stat mounted = StatusOfFolder(tree.DataRoot());
    EXPECT_FALSE(SameFolder(StatusOfFolder("."), mounted));

    EXPECT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "before");
    EXPECT_EQ(err, 0);
    EXPECT_EQ(plat::LastDataRootLook(), plat::DataRootLook::FoundAgain);
    // The current folder is the mounted one again, so what the program starts finds its data.
    EXPECT_TRUE(SameFolder(StatusOfFolder("."), mounted));
    EXPECT_EQ(plat::DataDriveRoot(), tree.DataRoot());

    // Writes and new files go to the mounted share, none to the lost one.
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\x.txt", "after"), 0);
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\new.txt", "made"), 0);
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXGYO\\SXLGS41\\day.log", "line\r\n"), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\x.txt"), "after");
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\new.txt"), "made");
    const fs::path lost = tree.DataRoot().parent_path() / "data.lost";
    std::ifstream old(lost / "SHELVXGYO" / "SXI" / "x.txt");
    std::string oldText;
    std::getline(old, oldText);
    EXPECT_EQ(oldText, "before");
    EXPECT_FALSE(fs::exists(lost / "SHELVXGYO" / "SXI" / "new.txt"));
    EXPECT_FALSE(fs::exists(lost / "SHELVXGYO" / "SXLGS41" / "day.log"));
}

TEST(DataRootAgain, WhatStandsAtThePathIsTakenOnlyWhenItHoldsTheTreeAgain)
{
    TempTree tree;
    tree.Write(u"\\SHELVXGYO\\SXI\\x.txt", "tree");
    int err = 0;
    ASSERT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "tree");

    // Unmounted and not mounted yet: the mount point is an empty folder.
    tree.LoseShare();
    const fs::path lost = tree.DataRoot().parent_path() / "data.lost";
    fs::rename(tree.DataRoot(), lost);
    fs::create_directories(tree.DataRoot());
    ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err);
    EXPECT_EQ(err, ENOTCONN) << "an empty mount point must not read as the files gone";
    EXPECT_EQ(plat::LastDataRootLook(), plat::DataRootLook::NotFound);
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\x.txt", "default"), ENOTCONN);
    EXPECT_TRUE(fs::is_empty(tree.DataRoot()));

    // Mounted: the tree is there again.
    fs::remove(tree.DataRoot());
    fs::copy(lost, tree.DataRoot(), fs::copy_options::recursive);
    EXPECT_EQ(ReadBack(u"\\SHELVXGYO\\SXI\\x.txt", err), "tree");
    EXPECT_EQ(plat::LastDataRootLook(), plat::DataRootLook::FoundAgain);
}
