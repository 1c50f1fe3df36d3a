// A termination signal under a box of the desk's start that announces a
// hand-over (the school or system settings program in the desk's place, the
// newer build's download page): nothing is started or opened, no call is
// logged, and the start ends as when the hand-over cannot be made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/MenuLogin.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "desk/CounterStartUp.h"
#include "lending/tools/LendingTree.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Process.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

// Set when the box the signal comes under is shown; the forms layer refuses
// every start from the signal on, and so does this stand-in of it.
bool g_signalled = false;

class CounterStartUpSignalTest : public sx::testing::ProgramFixture {
protected:
    CounterStartUpSignalTest()
    {
        UseIdentity(CounterIdentity());
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n49,簡単カウンター,011111000,3\r\n"));
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        g_signalled = false;
        plat::SetStartRefusal([] { return g_signalled; });
        m_shown = Ui().messageBox;
        m_words = {"sx41kcounter", "49"};
        for (std::string& w : m_words)
            m_argv.push_back(w.data());
        m_argv.push_back(nullptr);
        plat::SetCommandLine(static_cast<int>(m_words.size()), m_argv.data());
    }
    ~CounterStartUpSignalTest() override { plat::SetStartRefusal(nullptr); }

    // The signal comes while the box with this text is up.
    void SignalUnder(UnicodeStringView text)
    {
        Ui().messageBox = [shown = m_shown, text = UnicodeString(text)](UnicodeStringView t, UnicodeStringView c,
                                                                        int flags) {
            const int answer = shown(t, c, flags);
            if (t == text)
                g_signalled = true;
            return answer;
        };
    }

    UnicodeString Register() const { return tree.ReadCp932(RunningMenuRegisterPath(1)); }

    MenuLogin login;

private:
    std::function<int(UnicodeStringView, UnicodeStringView, int)> m_shown;
    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
};

TEST_F(CounterStartUpSignalTest, ASignalUnderAHandOverBoxStartsNothingAndEndsTheStart)
{
    struct Case {
        const char* what;
        const char16_t* missingFile; // nullptr: both settings files stand
        const char16_t* box;
        CounterStartOutcome outcome;
        const char16_t* loggedFault; // nullptr: nothing logged for it
    };
    const Case cases[] = {
        {"school settings missing", kSchoolSettingsPath, kSchoolFileMissing, CounterStartOutcome::HandedOver,
         u",49,103,605,学校設定ファイル不在エラー,-1,,\r\n"},
        {"system settings missing", kSystemSettingsPath, kSystemFileMissing, CounterStartOutcome::HandedOver,
         u",49,105,605,システム設定ファイル不在エラー,-2,,\r\n"},
        // The update is not made: its line would say it was.
        {"a newer build taken", nullptr, kCannotUpdateRunning, CounterStartOutcome::Updating, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_signalled = false;
        launches.clear();
        boxes.clear();
        plat::DeleteFile(DailyLogPath(plat::IntToStr(plat::Now().YyyyMmDd())));
        SchoolEnv() = {};
        SystemEnv() = {};
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        ASSERT_EQ(MakeLendingTree(size), 0);
        if (c.missingFile) {
            plat::DeleteFile(c.missingFile);
        } else {
            tree.WriteCp932(kSystemSettingsPath, u"3,0,5,\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n7,0,\r\n9,0,\r\n");
            tree.WriteCp932(kBuildListPath, u"49,999\r\n");
            Answer({plat::IDYES});
        }
        SignalUnder(c.box);

        EXPECT_EQ(CounterStartUp(login, {}).outcome, c.outcome);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.box) << "no box after the one the signal came under";
        EXPECT_TRUE(launches.empty()) << "started " << plat::ToUtf8(launches.front().what);
        const UnicodeString log = Log();
        if (c.loggedFault) {
            EXPECT_NE(log.find(c.loggedFault), UnicodeString::npos) << plat::ToUtf8(log);
        }
        EXPECT_EQ(log.find(u"メニューアップデート実行"), UnicodeString::npos) << plat::ToUtf8(log);
        EXPECT_EQ(log.find(u"Shelvixメニューコール"), UnicodeString::npos) << "a call that was not made is logged";
        EXPECT_EQ(Register(), u"");
    }
}

} // namespace
} // namespace sx::desk
