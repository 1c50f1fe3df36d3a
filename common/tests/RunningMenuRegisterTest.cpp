#include "common/RunningMenuRegister.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"

namespace {

namespace fs = std::filesystem;

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

class RunningMenuRegisterTest : public sx::testing::ProgramFixture {
protected:
    RunningMenuRegisterTest()
    {
        UseIdentity(sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
        SetLocking(1, 5);
        sx::Ui().lockWaitMark = [](bool) {};
    }

    std::string Register(int terminal) const { return tree.Read(sx::RunningMenuRegisterPath(terminal)); }
    bool LockFolderEmpty() const { return tree.LockFolderEntries().empty(); }
};

TEST_F(RunningMenuRegisterTest, RegisterFileName)
{
    EXPECT_EQ(sx::RunningMenuRegisterPath(0), u"\\SHELVXGYO\\KIDOU41\\kidoumenu0.txt");
    EXPECT_EQ(sx::RunningMenuRegisterPath(12), u"\\SHELVXGYO\\KIDOU41\\kidoumenu12.txt");
}

class RegisterInEveryModeTest : public RunningMenuRegisterTest, public ::testing::WithParamInterface<int> {};

TEST_P(RegisterInEveryModeTest, DeskOnTerminal2AddsItsLineAndRemovesIt)
{
    sx::Locking().mode = GetParam();
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
    EXPECT_TRUE(LockFolderEmpty()) << "released at the end";

    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), 0);
    EXPECT_TRUE(tree.Exists(sx::RunningMenuRegisterPath(2))) << "an empty register stays";
    EXPECT_EQ(Register(2), "");
    EXPECT_TRUE(LockFolderEmpty());
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(RunningMenuLockModes, RegisterInEveryModeTest, ::testing::Values(0, 1, 2, 3));

TEST_F(RunningMenuRegisterTest, CrashLeftoversOfOneMenuBecomeOneLineThenNone)
{
    tree.WriteCp932(sx::RunningMenuRegisterPath(2),
                    u"49,簡単カウンター\r\n17,簡単環境設定\r\nメモ,49\r\n049,簡単カウンター\r\n53,簡単設定\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(Register(2), Cp932(u"17,簡単環境設定\r\nメモ,49\r\n53,簡単設定\r\n49,簡単カウンター\r\n"));
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), 0);
    EXPECT_EQ(Register(2), Cp932(u"17,簡単環境設定\r\nメモ,49\r\n53,簡単設定\r\n"));
}

TEST_F(RunningMenuRegisterTest, ARegisterCutByANulIsReportedAndLeftAsItWas)
{
    const std::string damaged = Cp932(u"49,簡単カウンター\r\n") + std::string("\0\0\0\0", 4) +
                                Cp932(u"17,簡単環境設定\r\n53,簡単設定\r\n");
    tree.Write(sx::RunningMenuRegisterPath(2), damaged);
    for (int action : {sx::RegisterRemove, sx::RegisterAdd}) {
        boxes.clear();
        EXPECT_EQ(sx::RegisterRunningMenu(2, 49, action), 0);
        EXPECT_EQ(Register(2), damaged) << "nothing rewritten from the cut text";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(u"壊れている"), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
        EXPECT_TRUE(LockFolderEmpty());
    }
}

TEST_F(RunningMenuRegisterTest, ForeignRegisterLockLeavesEverythingAsItWas)
{
    tree.WriteCp932(sx::RunningMenuRegisterPath(2), u"17,簡単環境設定\r\n");
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"5\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), -999);
    EXPECT_EQ(tree.pauses, 6);
    EXPECT_EQ(Register(2), Cp932(u"17,簡単環境設定\r\n"));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"kidoumenu")), "5\r\n") << "a lock not taken is not released";
}

TEST_F(RunningMenuRegisterTest, LockModeZeroCreatesNoLockAndTouchesNone)
{
    sx::Locking().mode = 0;
    // This terminal's number, left by an earlier mode: its PC's next start frees it.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"2\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(tree.pauses, 0) << "mode 0 does not wait for the lock";
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"kidoumenu")), "2\r\n");

    // Another terminal's lock (that terminal runs in a locking mode) stays.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"5\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), 0);
    EXPECT_EQ(Register(2), "");
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"kidoumenu")), "5\r\n");
}

TEST_F(RunningMenuRegisterTest, MissingRegisterFolderShowsTheFileErrorAndReleases)
{
    fs::remove_all(tree.DataRoot() / "SHELVXGYO" / "KIDOU41");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"kidoumenu2.txt"), UnicodeString::npos);
    EXPECT_TRUE(LockFolderEmpty());
}

TEST_F(RunningMenuRegisterTest, TheLockOwnerIsTheCallersChoice)
{
    // This process holds the lock as owner 0: taken again as its own, and
    // released; the register written is still terminal 2's.
    ASSERT_EQ(sx::LockSharedFile(u"kidoumenu", 0, 1), 1);
    sx::RegisterOptions options;
    options.lockOwner = 0;
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd, options), 0);
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
    EXPECT_TRUE(LockFolderEmpty());

    // By default the terminal owns the lock, so owner 0's lock is foreign to terminal 2.
    tree.WriteCp932(sx::LockFilePath(u"kidoumenu"), u"0\r\n");
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterRemove), -999);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
}

TEST_F(RunningMenuRegisterTest, AWriteProtectedDriveWritesNothingWhenAsked)
{
    sx::Locking().readOnlyDrive = true;
    sx::RegisterOptions options;
    options.readOnlyDriveAnswers = true;
    for (int mode : {0, 1, 3}) {
        sx::Locking().mode = mode;
        EXPECT_EQ(sx::RegisterRunningMenu(2, 1, sx::RegisterAdd, options), -1) << mode;
        EXPECT_EQ(sx::RegisterRunningMenu(2, 1, sx::RegisterRemove, options), -1) << mode;
    }
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(2)));
    EXPECT_TRUE(LockFolderEmpty());
    EXPECT_TRUE(boxes.empty());

    // Without the option the lock layer's short-cut alone applies and the line is written.
    EXPECT_EQ(sx::RegisterRunningMenu(2, 49, sx::RegisterAdd), 0);
    EXPECT_EQ(Register(2), Cp932(u"49,簡単カウンター\r\n"));
}

TEST_F(RunningMenuRegisterTest, TerminalsKeepSeparateRegisters)
{
    sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kkset", 1, u"2026/04/01", u"簡単設定"));
    EXPECT_EQ(sx::RegisterRunningMenu(1, 53, sx::RegisterAdd), 0);
    EXPECT_EQ(sx::RegisterRunningMenu(2, 53, sx::RegisterAdd), 0);
    EXPECT_EQ(sx::RegisterRunningMenu(1, 53, sx::RegisterRemove), 0);
    EXPECT_EQ(Register(1), "");
    EXPECT_EQ(Register(2), Cp932(u"53,簡単設定\r\n"));
}

} // namespace
