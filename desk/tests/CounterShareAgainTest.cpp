// A desk that keeps running while its shared folder is lost and connected
// again at the same folder: its next loan is written to the share as it is
// now, not to the folder it held before.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/testing/ProgramFixture.h"
#include "common/TerminalSettings.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "desk/tests/StartedDesk.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Process.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

class CounterShareAgainTest : public sx::testing::ProgramFixture {
protected:
    CounterShareAgainTest()
    {
        UseIdentity(CounterIdentity());
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"49,簡単カウンター,011111000,3\r\n");
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        testing::StartDeskOnTree(size);
    }
};

TEST_F(CounterShareAgainTest, TheNextLoanAfterTheShareIsConnectedAgainIsRecorded)
{
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();

    // The folder this desk holds stops answering; the share comes back at its path.
    tree.LoseShare();
    tree.MountShareAgain();
    boxes.clear();
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();

    EXPECT_EQ(plat::LastDataRootLook(), plat::DataRootLook::FoundAgain);
    ASSERT_EQ(desk.view.loans.size(), 1u);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000003,20260410,9,1123260001,1,1,4\r\n"));
    for (const auto& box : boxes)
        EXPECT_EQ(box.text.find(u"共有フォルダーに接続できません"), UnicodeString::npos) << plat::ToUtf8(box.text);
    // The log of the day goes on in the share as it is now.
    EXPECT_NE(Log().find(u",49,"), UnicodeString::npos);
}

TEST_F(CounterShareAgainTest, AFolderWithoutTheTreeAtThePathIsToldWithTheAdviceToStartAgain)
{
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();

    // The held folder stops answering; at its path stands a bare folder.
    tree.LoseShare();
    std::filesystem::rename(tree.DataRoot(), tree.DataRoot().string() + ".lost");
    std::filesystem::create_directory(tree.DataRoot());
    boxes.clear();
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();

    EXPECT_EQ(plat::LastDataRootLook(), plat::DataRootLook::NotFound);
    EXPECT_TRUE(desk.view.loans.empty());
    bool advised = false;
    for (const auto& box : boxes)
        advised = advised || box.text.find(u"起動し直して下さい") != UnicodeString::npos;
    EXPECT_TRUE(advised);
}

} // namespace
} // namespace sx::desk
