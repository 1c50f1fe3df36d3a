#include "desk/SidePanels.h"

#include <gtest/gtest.h>

#include "common/LendingRules.h"
#include "common/SystemSettings.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::desk;
using namespace sx::lending;
using Box = ForcedTailBoxes::Box;

class SidePanelsTest : public fixture::LendingFixture {};

TEST_F(SidePanelsTest, AutoRegistrationTogglesForTheRunOnly)
{
    const std::string stored = Cp932(u"15,2\r\n");
    tree.Write(sx::kLendingRulesPath, stored);
    // The toggle works on the loaded rules, so they must be read first.
    sx::ReadLendingRules();
    AutoRegistrationTexts t = ToggleAutoRegistration();
    EXPECT_EQ(sx::LendingRulesEnv().autoRegistration, 0);
    EXPECT_EQ(t.value, u"登録しない");
    EXPECT_EQ(t.status, u"OPAC自動登録=NO");
    EXPECT_FALSE(t.isbnEnabled);
    t = ToggleAutoRegistration();
    EXPECT_EQ(sx::LendingRulesEnv().autoRegistration, 1);
    EXPECT_EQ(t.value, u"登録する（NDLを検索）");
    EXPECT_EQ(t.status, u"OPAC自動登録=OK");
    EXPECT_TRUE(t.isbnEnabled);
    // The stored bytes are unchanged, so reading the rules again brings back the old choice.
    EXPECT_EQ(tree.Read(sx::kLendingRulesPath), stored);
}

TEST_F(SidePanelsTest, BoxRules)
{
    struct Case {
        const char* name;
        int start;
        Box box;
        bool checked;
        bool six, five, always;
        int option;
    };
    // Options are 0 for none, 5 and 6 for a digit box alone, and 8 and 9 for five and six with
    // Always. Five and six exclude each other, and Always needs one of them: from 9, ticking five
    // gives 8, while clearing six clears Always too and gives 0.
    const Case cases[] = {
        {"always with both digits clear ticks six", 0, Box::Always, true, true, false, true, 9},
        {"five over six and always", 9, Box::LastFive, true, false, true, true, 8},
        {"six over five", 5, Box::LastSix, true, true, false, false, 6},
        {"clearing the only digit box clears always", 9, Box::LastSix, false, false, false, false, 0},
        {"clearing five alone", 5, Box::LastFive, false, false, false, false, 0},
        {"always cleared keeps five", 8, Box::Always, false, false, true, false, 5},
        {"always cleared keeps six", 9, Box::Always, false, true, false, false, 6},
        {"always over five", 5, Box::Always, true, false, true, true, 8},
        {"five alone", 0, Box::LastFive, true, false, true, false, 5},
    };
    for (const Case& c : cases) {
        ForcedTailBoxes boxes(c.start);
        // Storing becomes possible after a click, not for a rule just loaded.
        EXPECT_FALSE(boxes.StoreEnabled()) << c.name;
        boxes.Click(c.box, c.checked);
        EXPECT_EQ(boxes.LastSix(), c.six) << c.name;
        EXPECT_EQ(boxes.LastFive(), c.five) << c.name;
        EXPECT_EQ(boxes.Always(), c.always) << c.name;
        EXPECT_EQ(boxes.Option(), c.option) << c.name;
        EXPECT_EQ(sx::SystemEnv().trailingDigitsRule, c.option) << c.name;
        EXPECT_TRUE(boxes.StoreEnabled()) << c.name;
    }
}

TEST_F(SidePanelsTest, Line8IsReplacedOrAppended)
{
    EXPECT_EQ(ReplaceLine8("1,1\r\n8,6,\r\n9,0\r\n", 9), "1,1\r\n8,9\r\n9,0\r\n");
    EXPECT_EQ(ReplaceLine8("1,1\r\n18,5\r\n9,0", 6), "1,1\r\n18,5\r\n9,0\r\n8,6\r\n");
    EXPECT_EQ(ReplaceLine8("8,5\n8,6\r\n", 0), "8,0\r\n8,6\r\n");
    EXPECT_EQ(ReplaceLine8("", 5), "8,5\r\n");
}

TEST_F(SidePanelsTest, StoreRewritesLine8AloneUnderTheLock)
{
    SetLocking(3, 1);
    // CP932 text, a byte no code page maps, and a blank line: all must stay as they are.
    const std::string before =
        "1,1\r\n" + Cp932(u"4,0,10,1,1,2,3,4,6,,資料\r\n") + "5,\x80\xff,x\r\n\r\n8,6,\r\n10,0\r\n";
    tree.Write(sx::kSystemSettingsPath, before);
    EXPECT_EQ(StoreTrailingDigitsRule(9), kLine8Stored);
    EXPECT_EQ(tree.Read(sx::kSystemSettingsPath),
              "1,1\r\n" + Cp932(u"4,0,10,1,1,2,3,4,6,,資料\r\n") + "5,\x80\xff,x\r\n\r\n8,9\r\n10,0\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"システム設定データを更新しました。");
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"wsysenv")));
}

TEST_F(SidePanelsTest, NothingChangesUnderAForeignLock)
{
    const std::string before = "1,1\r\n8,6\r\n";
    tree.Write(sx::kSystemSettingsPath, before);
    SetLocking(3, 1);
    HoldLock(u"wsysenv", 5);
    EXPECT_EQ(StoreTrailingDigitsRule(9), kLine8Locked);
    EXPECT_EQ(tree.Read(sx::kSystemSettingsPath), before);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, kSystemSettingsLockedMessage);
}

TEST_F(SidePanelsTest, MissingOrUnwritableFileIsReported)
{
    EXPECT_EQ(StoreTrailingDigitsRule(6), kLine8NoFile);
    EXPECT_FALSE(tree.Exists(sx::kSystemSettingsPath));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"システム設定ファイルが見つかりません!\n｛システム管理｝メニューで復原して下さい。");

    tree.Write(sx::kSystemSettingsPath, "8,5\r\n");
    plat::InjectWriteFault(1);
    EXPECT_EQ(StoreTrailingDigitsRule(6), kLine8NotWritten);
    plat::ClearFaults();
    // A failed write must not cost the old contents: the stored rule is still 5.
    EXPECT_EQ(tree.Read(sx::kSystemSettingsPath), "8,5\r\n");
}

} // namespace
