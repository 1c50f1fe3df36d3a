/*
 * Checks the shared log of terminal starts, one line per start with the time, the terminal and a
 * third value. WriteTerminalStartLog takes the log's lock if the lock mode asks for one, adds its
 * line in sorted order and releases the lock. The failure tests look at the return code, the log's
 * content and the lock folder together, since a refused or failed write must change nothing and
 * leave no lock of its own.
 */
#include "launcher/TerminalStartLog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/LockFiles.h"
#include "launcher/tests/LauncherFixture.h"
#include "platform/Paths.h"

namespace launcher_test {
namespace {

using sx::launcher::kTerminalStartLogPath;
namespace fs = std::filesystem;

class TerminalStartLogTest : public LauncherFixture {
protected:
    // The tests start with the launcher's drive writable; the last one switches to 1 for a
    // write-protected drive.
    TerminalStartLogTest() { sx::launcher::UseLauncherLocking(0); }
    bool LockFolderEmpty() const { return tree.LockFolderEntries().empty(); }
};

TEST_F(TerminalStartLogTest, LockModeZeroWritesWithoutALockAndLeavesNone)
{
    SetLocking(0, 5);
    EXPECT_EQ(sx::launcher::WriteTerminalStartLog(2, 1), 0);
    EXPECT_EQ(tree.Read(kTerminalStartLogPath), "090503,2,1\r\n");
    EXPECT_TRUE(LockFolderEmpty());
    EXPECT_EQ(tree.pauses, 0);
}

TEST_F(TerminalStartLogTest, LinesStandInTextOrderWhateverTheFileHeld)
{
    SetLocking(1, 5);
    // The file starts out of order, 23:00 before 08:00, so the result shows that the old lines are
    // sorted along with the new ones.
    tree.WriteCp932(kTerminalStartLogPath, u"230000,1,1\r\n080000,5,1\r\n");
    EXPECT_EQ(sx::launcher::WriteTerminalStartLog(3, 1), 0);
    EXPECT_EQ(sx::launcher::WriteTerminalStartLog(1, 1), 0);
    // Terminal 1's line of the same second stands before terminal 3's.
    EXPECT_EQ(tree.Read(kTerminalStartLogPath), Lines({u"080000,5,1", u"090503,1,1", u"090503,3,1", u"230000,1,1"}));
    EXPECT_TRUE(LockFolderEmpty()) << "released after each line";
}

TEST_F(TerminalStartLogTest, AForeignLockTimesOutAndNothingIsWritten)
{
    SetLocking(1, 5);
    tree.WriteCp932(kTerminalStartLogPath, u"080000,5,1\r\n");
    HoldLock(sx::launcher::kStartLogLock, 5);
    EXPECT_EQ(sx::launcher::WriteTerminalStartLog(2, 1), sx::launcher::kStartLogLockRefused);
    EXPECT_EQ(tree.pauses, 6) << "wait 5: six looks at the lock";
    EXPECT_TRUE(Logged(u",1,003,803,排他制御タイムオーバー,5,"));
    EXPECT_EQ(tree.Read(kTerminalStartLogPath), "080000,5,1\r\n");
    // The lock file still names terminal 5: giving up must not remove a lock that another terminal
    // holds.
    EXPECT_EQ(tree.Read(sx::LockFilePath(sx::launcher::kStartLogLock)), "5\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TerminalStartLogTest, ALogThatCannotBeReadIsLeftAsItIs)
{
    SetLocking(1, 5);
    // A folder with something inside stands at the log's name, so it can neither be read as a file
    // nor removed as an empty folder.
    fs::create_directories(tree.DataRoot() / "SHELVXGYO" / "kidoutanmatu.txt" / "inside");
    EXPECT_EQ(sx::launcher::WriteTerminalStartLog(2, 1), sx::launcher::kStartLogUnreadable);
    EXPECT_TRUE(fs::exists(tree.DataRoot() / "SHELVXGYO" / "kidoutanmatu.txt" / "inside"));
    // The lock is released on the failing path as well; left behind, it would hold up the other
    // terminals.
    EXPECT_TRUE(LockFolderEmpty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TerminalStartLogTest, AWriteProtectedDriveDoesNothing)
{
    SetLocking(3, 5);
    // Comes after SetLocking: even with mode 3 set, the write-protected drive ends the call with
    // no log and no lock file.
    sx::launcher::UseLauncherLocking(1);
    EXPECT_EQ(sx::launcher::WriteTerminalStartLog(2, 1), sx::launcher::kStartLogReadOnly);
    EXPECT_FALSE(tree.Exists(kTerminalStartLogPath));
    EXPECT_TRUE(LockFolderEmpty());
}

} // namespace
} // namespace launcher_test
