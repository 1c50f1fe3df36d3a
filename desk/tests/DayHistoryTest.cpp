/*
 * Tests write UTF-16LE history text where the lending settings point, load one day with
 * LoadDayHistory and pass listed lines to DayHistoryLineDetail to be split into fields. The load
 * returns 0 when it has filled the list, even with nothing, -1 for a refused date and -2 for a
 * failed read. On a negative result the caller's list has to stay as it was. Messages collect in
 * the fixture's boxes until a test clears them.
 */
#include "desk/DayHistory.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/LostShare.h"

#include "lending/DeskLending.h"
#include "lending/tests/LendingFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::desk;
using namespace sx::lending;

class DayHistoryTest : public fixture::LendingFixture {
protected:
    void History(UnicodeStringView text) const { tree.Write(DeskLending().files.historyA, plat::Utf16ToUtf16Le(text)); }
};

TEST_F(DayHistoryTest, ListsTheLinesOfTheDayUnchanged)
{
    // Two of the four lines carry 20260410 in the third field: the second line is a day earlier
    // and the third has no date. File order is kept.
    History(u"1,000042,20260410,9,1123190042,3,2,9\r\n"
            u"1,000043,20260409,8,1123190042,3,2,9\r\n"
            u"x\r\n"
            u"0,000042,20260410,9,1123190042,3,2,9\r\n");
    DayHistoryList list;
    ASSERT_EQ(LoadDayHistory(u"20260410", list), 0);
    EXPECT_EQ(list.lines, (std::vector<UnicodeString>{u"1,000042,20260410,9,1123190042,3,2,9",
                                                      u"0,000042,20260410,9,1123190042,3,2,9"}));
    EXPECT_EQ(list.countText, u"2 件の履歴があります。");

    DayHistoryDetail loan, back;
    ASSERT_TRUE(DayHistoryLineDetail(list.lines[0], loan));
    ASSERT_TRUE(DayHistoryLineDetail(list.lines[1], back));
    EXPECT_EQ(loan.mode, u"貸出");
    EXPECT_EQ(back.mode, u"返却");
    EXPECT_EQ(loan.accession, u"000042");
    EXPECT_EQ(loan.user, u"1123190042");
    EXPECT_EQ(loan.grade, u"3");
    EXPECT_EQ(loan.classText, u"2");
    EXPECT_EQ(loan.classGroup, u"9");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DayHistoryTest, DatesOutOfRangeAreRefusedAndTheListKept)
{
    struct Case {
        const char16_t* text;
        int result;
    };
    // Both ends are inclusive: 20170401 and 20501231 load, while a day outside either gives -1.
    // The last text has a letter O among its digits.
    for (const Case c : {Case{u"20170331", -1}, Case{u"20170401", 0}, Case{u"20501231", 0}, Case{u"20510101", -1},
                         Case{u"", -1}, Case{u"2026041Ox", -1}}) {
        boxes.clear();
        // Filled beforehand so that both outcomes show: a refusal leaves these values, an accepted
        // day without events replaces them.
        DayHistoryList list{{u"kept"}, u"old"};
        EXPECT_EQ(LoadDayHistory(c.text, list), c.result) << plat::ToUtf8(c.text);
        if (c.result < 0) {
            EXPECT_EQ(list.lines, std::vector<UnicodeString>{u"kept"});
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, u"不正な日付です！");
        } else {
            EXPECT_TRUE(list.lines.empty());
            EXPECT_EQ(list.countText, u"履歴はありません。");
        }
    }
}

TEST_F(DayHistoryTest, OnlyTheCurrentMonthsFileIsRead)
{
    // March's events are in March's file, which the panel never opens.
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_A\\2025\\kasikirokuA.3",
               plat::Utf16ToUtf16Le(u"1,000042,20260305,9,1123190042,3,2,9\r\n"));
    History(u"1,000042,20260410,9,1123190042,3,2,9\r\n");
    DayHistoryList list;
    ASSERT_EQ(LoadDayHistory(u"20260305", list), 0);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_EQ(list.countText, u"履歴はありません。");
}

TEST_F(DayHistoryTest, MissingFileOrYearFolderGivesAnEmptyList)
{
    DayHistoryList list;
    ASSERT_EQ(LoadDayHistory(u"20260410", list), 0);
    EXPECT_EQ(list.countText, u"履歴はありません。");
    // An empty path stands for the missing year folder. Like the missing file, it gives a valid
    // empty day, not an error.
    DeskLending().files.historyA.clear();
    ASSERT_EQ(LoadDayHistory(u"20260410", list), 0);
    EXPECT_EQ(list.countText, u"履歴はありません。");
}

TEST_F(DayHistoryTest, AHistoryTheShareDidNotGiveIsToldAndLeavesTheListAsItWas)
{
    History(u"1,000042,20260410,9,1123190042,3,2,9\r\n");
    const std::string bytes = tree.Read(DeskLending().files.historyA);
    DayHistoryList list{{u"shown before"}, u"1 件の履歴があります。"};
    // Stays in force until ClearFaults. The load must end in -2, not in the empty list that a
    // missing file gives.
    plat::SimulateReadFailure(ENOTCONN);
    EXPECT_EQ(LoadDayHistory(u"20260410", list), -2);
    plat::ClearFaults();
    EXPECT_EQ(list.lines, std::vector<UnicodeString>{u"shown before"});
    EXPECT_EQ(list.countText, u"1 件の履歴があります。") << "not \"no history\"";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(sx::kLostShareHeading), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA), bytes);
}

TEST_F(DayHistoryTest, ALineOfOtherThanEightFieldsIsListedButRefusedWhenClicked)
{
    // The first line has seven fields, the second has eight but the unknown mode 7. Listing goes
    // by the date, so both appear.
    History(u"1,000042,20260410,9,1123190042,3,2\r\n7,000050,20260410,9,1123190042,3,2,9\r\n");
    DayHistoryList list;
    ASSERT_EQ(LoadDayHistory(u"20260410", list), 0);
    ASSERT_EQ(list.lines.size(), 2u);

    // Old values in the fields make it visible that a refused line blanks the detail.
    DayHistoryDetail detail{u"x", u"x", u"x", u"x", u"x", u"x"};
    EXPECT_FALSE(DayHistoryLineDetail(list.lines[0], detail));
    EXPECT_EQ(detail.mode, u"");
    EXPECT_EQ(detail.accession, u"");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"履歴データが不正です！");

    ASSERT_TRUE(DayHistoryLineDetail(list.lines[1], detail));
    EXPECT_EQ(detail.mode, u"不正");
    // An empty line is refused without a message: the box count stays at the one from the
    // seven-field line.
    EXPECT_FALSE(DayHistoryLineDetail(u"", detail));
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
