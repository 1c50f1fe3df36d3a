/*
 * Tests how the counter terminal's settings file becomes a refresh timer and eleven switches.
 * Read() replaces the file, runs ReadCounterTerminalEnv and hands back the shared settings object,
 * so a reference kept from one call shows the values of the next. The first field of a line
 * selects what it sets: 1 the timer, 2 to 4 the switches.
 */
#include <gtest/gtest.h>

#include <array>
#include "common/DeskTerminalSettings.h"
#include "common/testing/ProgramFixture.h"

namespace {

const char16_t* kWrittenPath = sx::kDeskTerminalSettingsPath;

class DeskTerminalSettingsTest : public sx::testing::ProgramFixture {
protected:
    const sx::DeskTerminalSettings& Read(const char* bytes)
    {
        tree.Write(kWrittenPath, bytes);
        EXPECT_EQ(sx::ReadCounterTerminalEnv(), 0);
        return sx::CounterTerminalEnv();
    }
};

TEST_F(DeskTerminalSettingsTest, TimerLine)
{
    struct Case {
        const char* bytes;
        int index, ticks;
        const char16_t* text;
        bool visible;
    } cases[] = {
        {"2,1\r\n", 4, 100, u"20 秒", true}, // no line 1
        {"1,0\r\n", 0, 0, u"タイマー停止", false},  {"1,9\r\n", 0, 0, u"タイマー停止", false},
        {"1,-1\r\n", 0, 0, u"タイマー停止", false}, {"1,\r\n", 0, 0, u"タイマー停止", false},
        {"1,x\r\n", 0, 0, u"タイマー停止", false},  {"1,1\r\n", 1, 25, u"5 秒", true},
        {"01,5\r\n", 5, 150, u"30 秒", true},       {"1,6\r\n", 6, 300, u"60 秒", true},
        {"1,7\r\n", 7, 900, u"180 秒", true},       {"1,8\r\n", 8, 1500, u"300 秒", true},
        {"1,8\r\n1,2\r\n", 2, 50, u"10 秒", true}, // the later line wins
    };
    for (const auto& c : cases) {
        const sx::DeskTerminalSettings& s = Read(c.bytes);
        EXPECT_EQ(s.timerIndex, c.index) << c.bytes;
        EXPECT_EQ(s.timerTicks, c.ticks) << c.bytes;
        EXPECT_EQ(sx::DeskTimerText(s), c.text) << c.bytes;
        EXPECT_EQ(sx::DeskTimerVisible(s), c.visible) << c.bytes;
    }
}

TEST_F(DeskTerminalSettingsTest, MissingFileGivesTwentySecondsAndNoSwitches)
{
    // Leftovers in the shared object; the read has to reset them although there is no file to
    // read.
    sx::CounterTerminalEnv().checkButton = true;
    sx::CounterTerminalEnv().timerIndex = 8;
    EXPECT_EQ(sx::ReadCounterTerminalEnv(), 0);
    const sx::DeskTerminalSettings& s = sx::CounterTerminalEnv();
    EXPECT_EQ(s.timerTicks, 100);
    EXPECT_EQ(s.timerSeconds, 20);
    EXPECT_EQ(sx::DeskTimerText(s), u"20 秒");
    EXPECT_EQ(sx::DeskTerminalSwitches(s), (std::array<bool, 11>{}));
}

TEST_F(DeskTerminalSettingsTest, SwitchLines)
{
    using A = std::array<bool, 11>;
    struct Case {
        const char* bytes;
        A on;
    } cases[] = {
        {"2,1,0,1\r\n", A{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}}, // the fourth field is missing
        {"2,1,1,1,1,1\r\n", A{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"2,01,2,1,\r\n", A{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}}, // exactly "1"
        {"3,1\r\n", A{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"3,01\r\n", A{}},
        {"4,1,1,1,1,1,1\r\n", A{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"4,1,1,1,1,1,1\r\n4,0,1\r\n", A{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}}, // the later line decides all six
        {"4,,,,,,1\r\n", A{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"5,1\r\n", A{}}, // the desk ignores line 5
        {"2\r\n,1\r\n", A{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sx::DeskTerminalSwitches(Read(c.bytes)), c.on) << c.bytes;
    EXPECT_EQ(sx::CounterTerminalEnv().timerTicks, 100);
}

} // namespace
