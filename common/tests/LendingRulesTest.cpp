/*
 * Feeds small rule files through ReadLendingRules and checks the numbers, switches, period dates
 * and panel texts that come out. Read writes the bytes into the fixture's tree, and ReadOn parses
 * them for a given day, so no result depends on the real date. Both return the one shared object
 * behind LendingRulesEnv, and a read can change ClassListEnv as well, so state carries over
 * between the reads of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include "common/LendingRules.h"
#include "common/SchoolSettings.h"
#include "common/testing/ProgramFixture.h"

namespace {

class LendingRulesTest : public sx::testing::ProgramFixture {
protected:
    // Reads on a given day; its school year follows from it.
    const sx::LendingRules& ReadOn(int today)
    {
        sx::LendingRulesOptions options;
        options.today = today;
        // A missing file must give 0 too: the defaults test comes through here without writing
        // one.
        EXPECT_EQ(sx::ReadLendingRules(options), 0);
        return sx::LendingRulesEnv();
    }
    // The default day, 10 April, lies three days past the default spring end of 4/7, so cases that
    // don't care about dates meet no special period.
    const sx::LendingRules& Read(const std::string& bytes, int today = 20260410)
    {
        tree.Write(sx::kLendingRulesPath, bytes);
        return ReadOn(today);
    }
};

TEST_F(LendingRulesTest, MissingFileGivesTheDefaultsOnThePanel)
{
    const sx::LendingRules& r = ReadOn(20260410);
    const sx::LendingPanelTexts t = sx::DeskLendingPanel(r, sx::ClassListEnv());
    const std::array<UnicodeString, 18> expected{
        u"5 冊",        u"10 冊",        u"制限しない",   u"3 冊",        u"14 日",
        u"14 日",       u"14 日",        u"4 日",         u"7/12 ～ 9/1", u"12/12 ～ 1/7",
        u"3/12 ～ 4/7", u"7 日",         u"貸し出さない", u"貸し出す",    u"登録する（NDLを検索）",
        u"開館しない",  u"手動起動する", u"使用しない"};
    EXPECT_EQ(t.values, expected);
    EXPECT_EQ(t.className, u"使用しない");
    EXPECT_FALSE(t.classListWarning);
    EXPECT_TRUE(t.registrationEnabled);
    EXPECT_EQ(t.specialPeriod, u"");
    EXPECT_EQ(sx::LendingRuleCaption(1), u"・生徒通常貸出数(1)：");
    EXPECT_EQ(sx::LendingRuleCaption(19), u"・クラス名の利用(19)：");
    EXPECT_EQ(sx::LendingRuleCaption(20), u"");
}

TEST_F(LendingRulesTest, NumberLinesAndSwitches)
{
    struct Case {
        const char* bytes;
        int sx::LendingRules::*field;
        int value;
    } numbers[] = {
        {"3,1\r\n", &sx::LendingRules::pupilHolidayLimit, 10}, // no line 2
        {"2,\r\n", &sx::LendingRules::pupilHolidayLimit, 5},   // empty field: 5, not 10
        {"02,12,\r\n", &sx::LendingRules::pupilHolidayLimit, 12},
        {"1,\r\n", &sx::LendingRules::pupilLimit, 5},
        {"1,x\r\n", &sx::LendingRules::pupilLimit, 0}, // not a number: no limit
        {"3,\r\n", &sx::LendingRules::staffLimit, 0},
        {"4,\r\n", &sx::LendingRules::generalLimit, 3},
        {"5,21\r\n5,28\r\n", &sx::LendingRules::pupilDays, 28}, // the later line wins
        {"8,\r\n", &sx::LendingRules::reservationDays, 4},
        {"12,0\r\n", &sx::LendingRules::magazineDays, 0},
        {"12,\r\n", &sx::LendingRules::magazineDays, 7},
        {"15,4\r\n", &sx::LendingRules::autoRegistration, 1},
        {"15,-1\r\n", &sx::LendingRules::autoRegistration, 1},
        {"15,\r\n", &sx::LendingRules::autoRegistration, 0},
        {"15,0\r\n", &sx::LendingRules::autoRegistration, 0},
        {"20,1\r\n0,1\r\n", &sx::LendingRules::pupilLimit, 5}, // keys outside 1..19
    };
    for (const auto& c : numbers)
        EXPECT_EQ(Read(c.bytes).*(c.field), c.value) << c.bytes;

    struct Switch {
        const char* bytes;
        bool sx::LendingRules::*field;
        bool on;
    } switches[] = {
        {"13,1\r\n", &sx::LendingRules::newestMagazineLent, true},
        {"13,01\r\n", &sx::LendingRules::newestMagazineLent, false},
        {"14,0\r\n", &sx::LendingRules::unregisteredLent, false},
        {"14,\r\n", &sx::LendingRules::unregisteredLent, false},
        {"3,1\r\n", &sx::LendingRules::unregisteredLent, true}, // missing line: lent
        {"16,1\r\n", &sx::LendingRules::saturdayOpen, true},
        {"18,1\r\n", &sx::LendingRules::nameVariants, true},
    };
    for (const auto& c : switches)
        EXPECT_EQ(Read(c.bytes).*(c.field), c.on) << c.bytes;

    Read("1,0\r\n15,0\r\n13,1\r\n16,1\r\n17,1\r\n");
    const sx::LendingPanelTexts t = sx::DeskLendingPanel(sx::LendingRulesEnv(), sx::ClassListEnv());
    EXPECT_EQ(t.values[0], u"制限しない");
    EXPECT_EQ(t.values[12], u"貸し出す");
    EXPECT_EQ(t.values[14], u"登録しない");
    EXPECT_EQ(t.values[15], u"開館する");
    EXPECT_EQ(t.values[16], u"自動起動する");
    EXPECT_FALSE(t.registrationEnabled);
}

TEST_F(LendingRulesTest, PeriodTexts)
{
    // Start and end are judged separately: a half that can't be read or is out of range takes its
    // own default and the other half stands. So 0/5 gives the start 7/12 while the end 12/31 is
    // kept.
    struct Case {
        const char* line;
        const char16_t* summer;
    } cases[] = {
        {"9,7/20\r\n", u"7/20 ～ 9/1"},       // one field: the end stays
        {"9,7-20,8/31\r\n", u"7/12 ～ 8/31"}, // no slash: the default start
        {"9,13/1,8/31\r\n", u"7/12 ～ 8/31"},
        {"9,7/32,9/0\r\n", u"7/12 ～ 9/1"},
        {"9,0/5,12/31\r\n", u"7/12 ～ 12/31"},
        {"9,7/20/1,8/x\r\n", u"7/20 ～ 9/1"}, // the day reads as a leading integer
        {"9,07/05,08/31\r\n", u"7/5 ～ 8/31"},
        {"9,/,/\r\n", u"7/12 ～ 9/1"},
        {"9,7/20,8/20\r\n9,7/25\r\n", u"7/25 ～ 8/20"}, // a later line without an end keeps the earlier end
    };
    for (const auto& c : cases)
        EXPECT_EQ(sx::SpecialPeriodText(Read(c.line).periods[0]), c.summer) << c.line;

    Read("10,12/20,1/10\r\n11,3/20,4/5\r\n");
    EXPECT_EQ(sx::SpecialPeriodText(sx::LendingRulesEnv().periods[1]), u"12/20 ～ 1/10");
    EXPECT_EQ(sx::SpecialPeriodText(sx::LendingRulesEnv().periods[2]), u"3/20 ～ 4/5");

    // Slots count starts and ends in turn, so slot 3 is 2 * 1 + 1, the end of periods[1]. 2/29 is
    // accepted because no year is known here.
    sx::LendingRules r;
    sx::ReadSpecialPeriodText(r, 3, u"2/29");
    EXPECT_EQ(r.periods[1].end, (sx::MonthDay{2, 29}));
    // Unreadable text puts the default 1/7 back; it doesn't keep the 2/29 set just before.
    sx::ReadSpecialPeriodText(r, 3, u"2-29");
    EXPECT_EQ(r.periods[1].end, (sx::MonthDay{1, 7}));
    sx::ReadSpecialPeriodText(r, 6, u"5/5"); // no such slot: nothing happens
    sx::ReadSpecialPeriodText(r, -1, u"5/5");
    EXPECT_EQ(r.periods[2].end, (sx::MonthDay{4, 7}));
}

TEST_F(LendingRulesTest, SpecialPeriodOfTodayAcrossTheYearAndTheSchoolYear)
{
    // First and last days both count as inside. Dates follow the school year, which changes on 1
    // April: on 20200331 spring still runs to 20200407, but a day later it belongs to school year
    // 2020 and the same period starts in March 2021.
    struct Case {
        int today;
        int period;
        int end;
    } cases[] = {
        {20190711, 0, 0},        {20190712, 1, 20190901}, {20190901, 1, 20190901},
        {20190902, 0, 0},        {20191211, 0, 0},        {20191212, 2, 20200107},
        {20191231, 2, 20200107}, {20200101, 2, 20200107}, {20200105, 2, 20200107}, // school year 2019
        {20200107, 2, 20200107}, {20200108, 0, 0},        {20200312, 3, 20200407},
        {20200331, 3, 20200407}, // still school year 2019
        {20200401, 0, 0},        // school year 2020: spring lies in 2021
        {20200403, 0, 0},
    };
    for (const auto& c : cases) {
        const sx::LendingRules& r = ReadOn(c.today);
        EXPECT_EQ(r.specialPeriodToday, c.period) << c.today;
        EXPECT_EQ(r.specialPeriodEnd, c.end) << c.today;
    }

    // r refers to the shared rules, so its checks must come before the ReadOn calls below, which
    // recompute it for other days.
    const sx::LendingRules& r = ReadOn(20200105);
    EXPECT_EQ(r.schoolYear, 2019);
    EXPECT_EQ(r.periods[0].startDate, 20190712);
    EXPECT_EQ(r.periods[0].endDate, 20190901);
    EXPECT_EQ(r.periods[1].startDate, 20191212);
    EXPECT_EQ(r.periods[1].endDate, 20200107);
    EXPECT_EQ(r.periods[2].startDate, 20200312);
    EXPECT_EQ(r.periods[2].endDate, 20200407);
    EXPECT_EQ(sx::DeskLendingPanel(r, sx::ClassListEnv()).specialPeriod, u"冬休み特別貸出期間中");
    EXPECT_EQ(sx::DeskLendingPanel(ReadOn(20190801), sx::ClassListEnv()).specialPeriod, u"夏休み特別貸出期間中");
    EXPECT_EQ(sx::DeskLendingPanel(ReadOn(20200331), sx::ClassListEnv()).specialPeriod, u"春休み特別貸出期間中");

    // Overlapping periods: the later one in summer, winter, spring order wins.
    tree.Write(sx::kLendingRulesPath, "10,8/1,8/31\r\n");
    // 15 August also lies in the default summer period, 7/12 to 9/1, so both match.
    EXPECT_EQ(ReadOn(20190815).specialPeriodToday, 2);
    // The winter end is placed in the year after the school year even when it falls in August:
    // 2019 + 1 gives 20200831.
    EXPECT_EQ(ReadOn(20190815).specialPeriodEnd, 20200831);
}

TEST_F(LendingRulesTest, ClassNameLineActsOnTheClassList)
{
    // Line 19 on without a class list: the warning.
    sx::LendingRules on = Read("19,1\r\n");
    EXPECT_TRUE(on.classNames);
    sx::LendingPanelTexts t = sx::DeskLendingPanel(on, sx::ClassListEnv());
    EXPECT_EQ(t.className, u"使用する");
    EXPECT_TRUE(t.classListWarning);

    struct Case {
        const char* bytes;
        bool present;
    } cases[] = {
        {"19,1\r\n", true},
        {"19,0\r\n", false},
        {"19,2\r\n", false},
        {"19,01\r\n", false},
    };
    for (const auto& c : cases) {
        sx::LendingRulesEnv() = sx::LendingRules{};
        // A read that leaves class names off clears this flag, so each case has to set it again.
        sx::ClassListEnv().present = true;
        Read(c.bytes);
        EXPECT_EQ(sx::ClassListEnv().present, c.present) << c.bytes;
        // The warning needs names switched on and no list present. The off cases lose the list but
        // don't use it, so none warns.
        EXPECT_FALSE(sx::DeskLendingPanel(sx::LendingRulesEnv(), sx::ClassListEnv()).classListWarning);
    }

    // No line 19 at the first reading: off.
    sx::LendingRulesEnv() = sx::LendingRules{};
    sx::ClassListEnv().present = true;
    Read("1,5\r\n");
    EXPECT_FALSE(sx::ClassListEnv().present);
}

TEST_F(LendingRulesTest, LinesSeventeenToNineteenSurviveARereadWithoutThem)
{
    Read("17,1\r\n18,1\r\n19,1\r\n1,7\r\n2,7\r\n");
    Read("3,1\r\n");
    const sx::LendingRules& r = sx::LendingRulesEnv();
    EXPECT_TRUE(r.mutualLendingAutoStart);
    EXPECT_TRUE(r.nameVariants);
    EXPECT_TRUE(r.classNames);
    EXPECT_EQ(r.pupilLimit, 5); // lines 1 to 16 go back to their defaults
    EXPECT_EQ(r.pupilHolidayLimit, 10);
}

TEST_F(LendingRulesTest, KioskVariantTakesLoanPeriodAndSpecialPeriods)
{
    sx::LendingRules r;
    sx::LendingRulesOptions kiosk = sx::LendingRulesOptions::Kiosk();
    kiosk.today = 20200105;
    // Parses the bytes straight into the local r, without a file or the shared rules.
    sx::ReadLendingRules(sx::SettingsLinesFromBytes("1,2\r\n5,21\r\n10,12/20,1/10\r\n19,1\r\n"), r, kiosk);
    EXPECT_EQ(r.pupilLimit, 5);
    EXPECT_EQ(r.pupilDays, 21);
    EXPECT_FALSE(r.classNames);
    EXPECT_EQ(r.specialPeriodToday, 2);
    // 5 January 2020 belongs to school year 2019, so the winter end 1/10 falls in 2020.
    EXPECT_EQ(r.specialPeriodEnd, 20200110);
}

} // namespace
