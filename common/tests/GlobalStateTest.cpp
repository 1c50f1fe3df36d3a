/*
 * Checks that changed globals can be put back, first through a GlobalStateSnapshot and then
 * through ProgramFixture. The two fixture tests work as a pair: the first leaves changes behind
 * and the second expects defaults, so the second proves little unless it runs after the first.
 */
#include "common/GlobalState.h"

#include <gtest/gtest.h>

#include "common/LockFiles.h"
#include "common/SystemSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"

namespace {

int& LateGlobal()
{
    static int value = 7;
    // Runs once, at the first call, so RegisteredGlobal sees 7 before the caller can assign 99.
    static int& registered = sx::RegisteredGlobal(value);
    return registered;
}

TEST(GlobalStateTest, RestorePutsBackWhatWasSeenAndFirstStatesOfLaterGlobals)
{
    sx::Locking().mode = 1;
    const sx::GlobalStateSnapshot snapshot;
    sx::Locking().mode = 3;
    sx::Locking().wait = 30;
    LateGlobal() = 99; // registered after the snapshot, with its first value 7
    snapshot.Restore();
    EXPECT_EQ(sx::Locking().mode, 1);
    EXPECT_EQ(sx::Locking().wait, 0);
    EXPECT_EQ(LateGlobal(), 7);
    // This test has no fixture, so it clears the restored mode 1 itself.
    sx::Locking().mode = 0;
}

// Two tests in a row: what the first leaves behind never reaches the second.
class ProgramFixtureTest : public sx::testing::ProgramFixture {};

TEST_F(ProgramFixtureTest, A_ChangesGlobals)
{
    SetLocking(3, 9);
    sx::SystemEnv().lockMode = 3;
    sx::ShowMessage(u"box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"box");
}

TEST_F(ProgramFixtureTest, B_SeesThemAsBefore)
{
    EXPECT_EQ(sx::Locking().mode, 0);
    EXPECT_EQ(sx::Locking().wait, 0);
    EXPECT_EQ(sx::SystemEnv().lockMode, sx::SystemSettings{}.lockMode);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
