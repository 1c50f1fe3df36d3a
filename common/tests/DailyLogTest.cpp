/*
 * Tests how the log settings file decides whether an event reaches the day log and with which
 * fields. A typical test writes settings lines, lets ReadLogEnv take those of one menu into the
 * shared LogState, then calls WriteLogLine and compares the log's raw bytes. A menu's line holds
 * number, name, field flags and record level; a head line starting with 0 switches logging as a
 * whole. The read has to come first, because the writer goes by the state it left.
 */
#include <gtest/gtest.h>

#include "common/DailyLog.h"
#include "common/MenuIdentity.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "common/testing/ProgramFixture.h"

namespace {

const char16_t* kLogEnv = u"\\SHELVXGYO\\SXI\\logenv41.txt";
// The date in this name and the 09:05:03 in the expected lines both come from the fixture's fixed
// clock.
const char16_t* kDayLog = u"\\SHELVXGYO\\SXLGS41\\20260410.log";

class DailyLogTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override { sx::CurrentLogState() = sx::LogState{}; }
    std::string LogBytes() const { return tree.Read(kDayLog); }
    std::string Host() const { return plat::Utf16ToCp932(plat::ComputerName()); }
    std::string User() const { return plat::Utf16ToCp932(plat::UserName()); }
};

TEST_F(DailyLogTest, HeadLineSwitchesLoggingForEveryMenu)
{
    // A head line counts with two or four fields, and a 9 in the second turns logging off. "0,9,1"
    // has three fields and is passed over, so logging stays on.
    struct Case {
        const char16_t* head;
        bool on;
    } cases[] = {
        {u"0,9", false},    {u"0,9,1,0", false}, {u"0,0", true},
        {u"0,0,1,1", true}, {u"0,9,1", true}, // three fields: not a head line
    };
    for (const auto& c : cases) {
        tree.WriteCp932(kLogEnv, UnicodeString(c.head) + u"\r\n49,簡単カウンター,11111111,3\r\n");
        sx::ReadLogEnv(49);
        EXPECT_EQ(sx::CurrentLogState().loggingOn, c.on) << plat::ToUtf8(c.head);
    }
}

TEST_F(DailyLogTest, TimeOnlyFlagsWriteTimeAndSevenCommas)
{
    tree.WriteCp932(kLogEnv, u"0,0\r\n49,簡単カウンター,10000000,3\r\n");
    sx::ReadLogEnv(49);
    sx::WriteLogLine(0, u"102", u"002", u"メニュー起動", u"49/");
    // A field that is switched off loses its text but keeps its comma, so a line has eight fields
    // whatever the flags say.
    EXPECT_EQ(LogBytes(), "09:05:03,,,,,,,\r\n");
}

TEST_F(DailyLogTest, AllFlagsWriteEveryFieldInShiftJis)
{
    tree.WriteCp932(kLogEnv, u"49,簡単カウンター,11111111,3\r\n");
    sx::ReadLogEnv(49);
    sx::WriteLogLine(0, u"102", u"002", u"メニュー起動", u"49/kt");
    EXPECT_EQ(LogBytes(), "09:05:03,49,102,002," + plat::Utf16ToCp932(u"メニュー起動") + ",49/kt," + Host() + "," +
                              User() + "\r\n");
}

TEST_F(DailyLogTest, RecordLevelFiltersEventLevels)
{
    // Level 1 lets events from 6 up through, level 2 from 1 up, and level 3 also 0. Level 0 drops
    // even event 9, and a 7 lets event 0 through as 3 does.
    struct Case {
        const char16_t* level;
        int event;
        bool written;
    } cases[] = {
        {u"1", 6, true},  {u"1", 5, false}, {u"2", 1, true}, {u"2", 0, false},
        {u"0", 9, false}, {u"3", 0, true},  {u"7", 0, true},
    };
    for (const auto& c : cases) {
        // Emptied for each row, since a line left by the row before would pass for this row's.
        tree.Write(kDayLog, "");
        tree.WriteCp932(kLogEnv, u"49,x,10000000," + UnicodeString(c.level) + u"\r\n");
        sx::ReadLogEnv(49);
        sx::WriteLogLine(c.event, u"101", u"605", u"m", u"d");
        EXPECT_EQ(!LogBytes().empty(), c.written) << "level " << plat::ToUtf8(c.level) << " event " << c.event;
    }
}

TEST_F(DailyLogTest, SixFlagsLeaveComputerAndUserEmpty)
{
    // Flags 7 and 8, computer and user, are missing here and count as off.
    tree.WriteCp932(kLogEnv, u"49,簡単カウンター,111111,3\r\n");
    sx::ReadLogEnv(49);
    sx::WriteLogLine(8, u"002", u"803", u"排他制御タイムオーバー", u"kidoumenu/5");
    EXPECT_EQ(LogBytes(),
              "09:05:03,49,002,803," + plat::Utf16ToCp932(u"排他制御タイムオーバー") + ",kidoumenu/5,,\r\n");
}

TEST_F(DailyLogTest, HeadLineAfterTheMenusLineHasNoEffect)
{
    tree.WriteCp932(kLogEnv, u"49,簡単カウンター,10000000,3\r\n0,9\r\n");
    sx::ReadLogEnv(49);
    EXPECT_TRUE(sx::CurrentLogState().loggingOn);
    sx::WriteLogLine(0, u"102", u"002", u"m", u"d");
    EXPECT_EQ(LogBytes(), "09:05:03,,,,,,,\r\n");
}

TEST_F(DailyLogTest, MissingSettingsWriteOnlyAbnormalEventsAsBareCommas)
{
    // There is no settings file. Event 5 is dropped; event 6 is written with all its fields off,
    // hence one line of bare commas from two calls.
    sx::ReadLogEnv(53);
    sx::WriteLogLine(5, u"102", u"002", u"m", u"d");
    sx::WriteLogLine(6, u"101", u"605", u"m", u"-1");
    EXPECT_EQ(LogBytes(), ",,,,,,,\r\n");
}

TEST_F(DailyLogTest, WithoutItsLineAMenuKeepsItsIdentitysInitialFlags)
{
    sx::MenuIdentity identity = sx::MakeIdentity(u"sx41kantan", 48, u"2019/07/11", u"簡単起動メニュー");
    identity.logFieldFlags = u"1111000000";
    sx::InitMenuIdentity(identity);
    sx::CurrentLogState().fieldFlags = u"000000011"; // what a read before left
    for (const char16_t* file : {u"", u"0,0\r\n53,簡単環境設定,00000011,3\r\n"}) {
        tree.Write(kDayLog, "");
        if (*file)
            tree.WriteCp932(kLogEnv, file);
        sx::ReadLogEnv(1);
        // A file with a line for menu 53 only gives menu 1 nothing, so the identity's flags
        // replace the leftover ones.
        EXPECT_EQ(sx::CurrentLogState().fieldFlags, u"1111000000");
        sx::WriteLogLine(6, u"102", u"605", u"m", u"d");
        // The four leading 1s let time, menu number and the two codes through; the text and the
        // detail stay out.
        EXPECT_EQ(LogBytes(), "09:05:03,1,102,605,,,,\r\n") << plat::ToUtf8(file);
    }
    // The menu's own line replaces them.
    tree.WriteCp932(kLogEnv, u"1,簡単起動メニュー,00001,3\r\n");
    sx::ReadLogEnv(1);
    EXPECT_EQ(sx::CurrentLogState().fieldFlags, u"00001");
}

TEST_F(DailyLogTest, OtherMenusLinesAndMalformedLinesAreSkipped)
{
    // "049" matches menu 49 as a number. Its flags 01000000 pass the menu number only, and nothing
    // of menu 53's flags is taken over.
    tree.WriteCp932(kLogEnv, u"0,0\r\n53,簡単環境設定,11110000,3\r\n049,簡単カウンター,01000000,3\r\n");
    sx::ReadLogEnv(49);
    sx::WriteLogLine(0, u"1", u"2", u"m", u"d");
    EXPECT_EQ(LogBytes(), ",49,,,,,,\r\n");
}

TEST_F(DailyLogTest, LineBreaksInOutsideTextCannotForgeALine)
{
    tree.WriteCp932(kLogEnv, u"49,x,00001100,3\r\n");
    sx::ReadLogEnv(49);
    sx::WriteLogLine(0, u"1", u"2", u"bad\r\n09:00:00,49", u"a,b\nc");
    // Commas stay field separators; line breaks become blanks.
    EXPECT_EQ(LogBytes(), ",,,,bad  09:00:00,49,a,b c,,\r\n");
}

TEST_F(DailyLogTest, MissingLogFolderDropsTheEventSilently)
{
    tree.WriteCp932(kLogEnv, u"49,x,11111111,3\r\n");
    sx::ReadLogEnv(49);
    // Removed after the settings were read, so the write itself meets the missing folder and must
    // not create it again.
    std::filesystem::remove_all(tree.DataRoot() / "SHELVXGYO" / "SXLGS41");
    sx::WriteLogLine(9, u"1", u"2", u"m", u"d");
    EXPECT_FALSE(tree.Exists(kDayLog));
}

TEST_F(DailyLogTest, LogDateIsFixedAtStart)
{
    tree.WriteCp932(kLogEnv, u"49,x,10000000,3\r\n");
    sx::ReadLogEnv(49);
    // Midnight passes between the read and the write: the line gets the new time, 00:00:01, but
    // goes into the file of 10 April.
    plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 11, 0, 0, 1));
    sx::WriteLogLine(0, u"1", u"2", u"m", u"d");
    EXPECT_EQ(LogBytes(), "00:00:01,,,,,,,\r\n");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXLGS41\\20260411.log"));
}

} // namespace
