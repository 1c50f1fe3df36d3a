#include "common/SharedFileLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "common/LockFiles.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"

namespace {

class SharedFileLockTest : public sx::testing::ProgramFixture {
protected:
    SharedFileLockTest()
    {
        SetLocking(3, 0);
        sx::Locking().logTimeOut = false;
    }
    bool Held(UnicodeStringView name) const { return tree.Exists(sx::LockFilePath(name)); }
    std::string LockBytes(UnicodeStringView name) const { return tree.Read(sx::LockFilePath(name)); }
};

// What a writer does: take, bail out early on a condition, or write.
int WriteUnderLock(bool bailOut, bool& heldInside)
{
    sx::SharedFileLock lock(u"tiiki", 1);
    if (!lock.Taken())
        return -999;
    heldInside = true;
    if (bailOut)
        return -1;
    return 0;
}

TEST_F(SharedFileLockTest, ReleasedOnAnEarlyReturnAndAtTheEnd)
{
    for (bool bailOut : {true, false}) {
        bool heldInside = false;
        EXPECT_EQ(WriteUnderLock(bailOut, heldInside), bailOut ? -1 : 0);
        EXPECT_TRUE(heldInside);
        EXPECT_FALSE(Held(u"tiiki")) << (bailOut ? "early return" : "normal end");
    }
}

TEST_F(SharedFileLockTest, ReleasedWhenAnExceptionLeavesTheScope)
{
    try {
        sx::SharedFileLock lock(u"tiiki", 1);
        ASSERT_TRUE(lock.Taken());
        ASSERT_EQ(LockBytes(u"tiiki"), "1\r\n");
        throw std::runtime_error("write failed");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(Held(u"tiiki"));
}

TEST_F(SharedFileLockTest, AForeignLockIsNeverReleased)
{
    HoldLock(u"tiiki", 2);
    {
        sx::SharedFileLock lock(u"tiiki", 1);
        EXPECT_FALSE(lock.Taken());
        EXPECT_EQ(lock.Result(), -1);
        lock.Release();
    }
    EXPECT_EQ(LockBytes(u"tiiki"), "2\r\n");

    // Not needed in this lock mode: nothing taken, and nothing released either.
    {
        sx::SharedFileLock lock(u"tiiki", 1, false);
        EXPECT_TRUE(lock.Taken());
    }
    EXPECT_EQ(LockBytes(u"tiiki"), "2\r\n");

    // A lock taken, then taken over by hand meanwhile (a forced take elsewhere): the release leaves theirs.
    {
        sx::SharedFileLock lock(u"kumi", 1);
        ASSERT_TRUE(lock.Taken());
        HoldLock(u"kumi", 4);
    }
    EXPECT_EQ(LockBytes(u"kumi"), "4\r\n");
}

TEST_F(SharedFileLockTest, ReleaseNowLeavesNothingForTheDestructor)
{
    sx::SharedFileLock lock(u"tiiki", 1);
    ASSERT_TRUE(lock.Taken());
    lock.Release();
    EXPECT_FALSE(Held(u"tiiki"));
    EXPECT_FALSE(lock.Taken());
    // Another terminal takes it now; the guard's end must not touch that.
    HoldLock(u"tiiki", 2);
}

TEST_F(SharedFileLockTest, BookNumberGuardTakesForcesAndReleases)
{
    {
        sx::BookNumberGuard guard(1234, 1);
        EXPECT_TRUE(guard.Taken());
        EXPECT_EQ(LockBytes(u"ZN1234"), "1\r\n");
    }
    EXPECT_FALSE(Held(u"ZN1234"));

    HoldLock(u"ZN77", 2);
    {
        sx::BookNumberGuard guard(77, 1);
        EXPECT_FALSE(guard.Taken());
    }
    EXPECT_EQ(LockBytes(u"ZN77"), "2\r\n") << "a guard that did not take releases nothing";
    {
        sx::BookNumberGuard guard(77, 1);
        ASSERT_FALSE(guard.Taken());
        EXPECT_TRUE(guard.TakeByForce()) << "the operator chose to go on";
        EXPECT_EQ(LockBytes(u"ZN77"), "1\r\n");
    }
    EXPECT_FALSE(Held(u"ZN77"));

    {
        sx::BookNumberGuard guard(5, 1, false);
        EXPECT_TRUE(guard.Taken());
    }
    EXPECT_TRUE(tree.LockFolderEntries().empty());
}

// A lock file's error is shown by the take, or, for a caller that tells it
// in its own words (the lost share in a commit's box), only given.
TEST_F(SharedFileLockTest, ALockFilesErrorIsShownOrGivenToTheCallerToTell)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown by the take" : "given to the caller");
        boxes.clear();
        plat::InjectWriteFault(1, ENOTCONN);
        plat::SimulateReadFailure(ENOTCONN, 1);
        {
            sx::SharedFileLock lock(u"tiiki", 1, true, shown);
            EXPECT_FALSE(lock.Taken());
            EXPECT_TRUE(lock.FileError());
            EXPECT_EQ(lock.Error(), ENOTCONN);
            EXPECT_TRUE(sx::LockShareLost(lock.Error()));
        }
        EXPECT_EQ(boxes.size(), shown ? 1u : 0u);
        plat::ClearFaults();
        sx::ReleaseKeptLocks(); // the share answers: the take made nothing
        EXPECT_TRUE(sx::KeptLocks().empty());
    }
}

} // namespace
