#include <gtest/gtest.h>

#include "common/DailyLog.h"
#include "common/ProgramStart.h"
#include "common/UiHooks.h"
#include "platform/testing/TempTree.h"

namespace {

TEST(ProgramStartTest, StartParamsFollowTheLeadingIntegerAndBlanks)
{
    struct Case { const char16_t* line; int number; const char16_t* mode; } cases[] = {
        {u"49", 49, u""}, {u"049", 49, u""}, {u"49kt", 49, u""}, {u"49 kt", 49, u"kt"},
        {u"23 0 ", 23, u"0"}, {u"  53   co", 53, u"co"}, {u"kt", 0, u""}, {u"", 0, u""},
        {u"-1", -1, u""},
    };
    for (const auto& c : cases) {
        const auto p = sx::ParseStartParams(c.line);
        EXPECT_EQ(p.menuArgument, c.number) << plat::ToUtf8(c.line);
        EXPECT_EQ(p.modeWord, c.mode) << plat::ToUtf8(c.line);
    }
}

TEST(ProgramStartTest, WrongMenuNumberIsRefusedWithTheMessage)
{
    std::vector<UnicodeString> shown;
    sx::Ui().messageBox = [&](UnicodeStringView text, UnicodeStringView, int) {
        shown.emplace_back(text);
        return plat::IDOK;
    };
    sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kkset", 1, u"2026/12/01", u"簡単環境設定"));
    EXPECT_TRUE(sx::CheckMenuArgument(sx::ParseStartParams(u"053")));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(sx::CheckMenuArgument(sx::ParseStartParams(u"49")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"このメニューを単独で起動することはできません！");
    sx::Ui().messageBox = nullptr;
    sx::FreeMenuIdentity();
}

TEST(ProgramStartTest, IdentityComesFromTheProgramTable)
{
    const auto id = sx::MakeIdentity(u"sx41kcounter", 80, u"2019/06/27", u"簡単カウンター");
    EXPECT_EQ(id.buildTag, u"BBLD1080,2019/06/27$");
    EXPECT_EQ(id.menuNumber, 49);
    EXPECT_EQ(id.menuNumberText, u"049");
    EXPECT_EQ(id.mutexName, u"sx41counter");
    EXPECT_TRUE(sx::MakeIdentity(u"sx41kensakumenu", 1, u"", u"").silentSecondStart);
    EXPECT_EQ(sx::OutsideProgramFile(14), u"sx41school");
    EXPECT_EQ(sx::OutsideProgramFile(2), u"");
}

TEST(ProgramStartTest, MenuCallLogsTheCalleeAndKeepsTheResult)
{
    plat::testing::TempTree tree;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"53,x,00001100,3\r\n");
    sx::ReadLogEnv(53);
    std::vector<plat::LaunchRecord> launched;
    plat::SetLaunchRecorder(&launched, 7);
    EXPECT_EQ(sx::MenuCall(u"sx41kset", u"17", plat::StartMode::Overlay, {0, u"106", u"004"}), 7);
    plat::SetLaunchRecorder(nullptr);
    EXPECT_EQ(sx::LastMenuCallResult(), 7);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].argument, u"17");
    EXPECT_EQ(tree.ReadCp932(sx::DailyLogPath(u"20260410")), u",,,,Shelvixメニューコール,sx41kset.exe,,\r\n");
}

} // namespace
