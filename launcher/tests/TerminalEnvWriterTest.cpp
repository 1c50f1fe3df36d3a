/*
 * Checks the way of the terminal settings from file to state and back. ReadTerminalEnv loads the
 * file into the LauncherState, ChoicesOf or the test itself supplies the switches, and
 * WriteTerminalEnv merges these with the rows held in state.terminal and writes the keys 1 to 9.
 * The read has to come first, because keys that no choice covers are written from those rows.
 */
#include "launcher/TerminalEnvWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/tests/LauncherFixture.h"
#include "platform/FileIO.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
namespace fs = std::filesystem;

class TerminalEnvWriterTest : public LauncherFixture {
protected:
    LauncherState state;
};

TEST_F(TerminalEnvWriterTest, ARoundTripWritesKeyAndValueOnly)
{
    // Key 5 holds 01, which is not the exact text 1, so login reads as off and goes back to the
    // file as 0.
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,3\r\n2,2\r\n3,4\r\n4,1\r\n5,01\r\n6,0\r\n7,1,x\r\n8,2\r\n9,1\r\n");
    ASSERT_EQ(ReadTerminalEnv(state), 0);
    TerminalChoices choices = ChoicesOf(state);
    EXPECT_TRUE(choices.touch);
    EXPECT_FALSE(choices.login) << "\"01\" is off";
    EXPECT_TRUE(choices.backup);
    EXPECT_EQ(choices.backupSet, 2);
    EXPECT_TRUE(choices.libreOffice);

    ASSERT_EQ(WriteTerminalEnv(state.terminal, choices), 0);
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath),
              Lines({u"1,3", u"2,2", u"3,4", u"4,1", u"5,0", u"6,0", u"7,1", u"8,2", u"9,1"}))
        << "key 7's third field is not written back";
    EXPECT_TRUE(Logged(u",1,001,006,端末設定ファイルを更新しました。,－,"));

    ASSERT_EQ(ReadTerminalEnv(state), 0);
    EXPECT_EQ(state.terminalNumber, 3);
    EXPECT_TRUE(state.backupAtExit);
}

TEST_F(TerminalEnvWriterTest, ListChoicesAndSwitchesGoToTheirRows)
{
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,0\r\n2,1\r\n");
    ASSERT_EQ(ReadTerminalEnv(state), 0);
    // List choices go straight into the rows, the switches come from TerminalChoices: keys 1 and 3
    // become 10 and 5, while key 2 keeps the 1 it was read with.
    SetTerminalListChoice(state.terminal, 1, 10); // "任意設定"
    SetTerminalListChoice(state.terminal, 3, 5);
    TerminalChoices choices;
    choices.login = true;
    choices.clock = true;
    // A negative set is written as 0 in row 8, not as -1.
    choices.backupSet = -1; // no set chosen
    ASSERT_EQ(WriteTerminalEnv(state.terminal, choices), 0);
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath),
              Lines({u"1,10", u"2,1", u"3,5", u"4,0", u"5,1", u"6,1", u"7,0", u"8,0", u"9,0"}));
}

TEST_F(TerminalEnvWriterTest, AFailedWriteReturnsItsErrnoAndLogsNothing)
{
    ASSERT_EQ(ReadTerminalEnv(state), 0); // created with the defaults
    const std::string before = tree.Read(sx::kTerminalSettingsPath);
    // Set after the defaults file has been created, so that the fault meets the write under test.
    plat::InjectWriteFault(1, EIO);
    TerminalChoices choices;
    choices.touch = true;
    EXPECT_EQ(WriteTerminalEnv(state.terminal, choices), EIO);
    plat::InjectWriteFault(0);
    EXPECT_EQ(tree.Read(sx::kTerminalSettingsPath), before);
    EXPECT_FALSE(Logged(u",006,"));
    EXPECT_EQ(TerminalWriteFailedMessage(EIO), u"端末設定ファイルの更新に失敗しました！errno=5");
}

} // namespace
} // namespace launcher_test
