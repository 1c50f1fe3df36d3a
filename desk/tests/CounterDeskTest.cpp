// The desk's recording rules that need no window: the class group of a
// classification text, and a loan whose day statistics cannot be written.
#include <gtest/gtest.h>

#include "catalogue/BibRecordText.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "desk/CounterDesk.h"
#include "common/LendingRules.h"
#include "common/SchoolSettings.h"
#include "lending/ClassDisplayMode.h"
#include "desk/CounterStartUp.h"
#include "lending/tools/LendingTree.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "users/UserFiles.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

TEST(CounterClassGroupTest, DeskReadsKAsAnUnprefixedNumberTheFullRecordAsTen)
{
    struct Case {
        const char16_t* text;
        int desk;
        int fullRecord;
    };
    for (const Case& c :
         {Case{u"K913.6", 9, 10}, Case{u"E", 7, 7}, Case{u"C1", 7, 7}, Case{u"", 10, 10}, Case{u"4", 0, 0},
          Case{u"913", 9, 9}, Case{u"K", 0, 10}, Case{u"K4", 0, 10}, Case{u"あ", 0, 0}, Case{u"-500", 0, 0}}) {
        SCOPED_TRACE(plat::ToUtf8(c.text));
        EXPECT_EQ(DeskClassGroup(c.text), c.desk);
        EXPECT_EQ(FullRecordClassGroup(c.text), c.fullRecord);
    }
}

class CounterDeskTest : public sx::testing::ProgramFixture {
protected:
    CounterDeskTest()
    {
        UseIdentity(CounterIdentity());
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        // The start-up reads the log settings: the desk's line keeps the usual fields.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"49,簡単カウンター,011111000,3\r\n");
        LendingTreeSize size;
        size.titles = 10;
        size.users = 10;
        EXPECT_EQ(MakeLendingTree(size), 0);
        static char name[] = "sx41kcounter";
        static char menu[] = "49";
        static char* argv[] = {name, menu, nullptr};
        plat::SetCommandLine(2, argv);
        MenuLogin login;
        EXPECT_EQ(CounterStartUp(login, {}).outcome, CounterStartOutcome::Run);
    }
};

TEST_F(CounterDeskTest, FailedDayStatisticsLeaveTheLoanStandingAndAreReported)
{
    // The day's statistics file cannot be written: a folder stands in its place.
    const UnicodeString statistics = DeskLending().files.statisticsFolder + u"\\S26\\KASI_toukei.9";
    ASSERT_EQ(plat::ForceDirectories(statistics), 0);
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    boxes.clear();
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();

    ASSERT_EQ(desk.view.loans.size(), 1u);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000003,20260410,9,1123260001,1,1,4\r\n"));
    const UnicodeString log = Log();
    EXPECT_NE(log.find(u",49,124,905,貸出統計記録エラー：,1/9/4/1/1/"), UnicodeString::npos) << plat::ToUtf8(log);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(u"貸出統計("), UnicodeString::npos);
}

TEST_F(CounterDeskTest, ReturnCountsTheClassByItsNameAsTheFileHoldsItWhateverThisPcShows)
{
    // Class names in use; this PC shows classes as their number only.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,さくら\r\n2,もみじ\r\n");
    tree.WriteCp932(kLendingRulesPath, tree.ReadCp932(kLendingRulesPath) + u"19,1\r\n");
    tree.WriteCp932(kClassDisplayModePath, u"2\r\n");
    ReadLendingRules(LendingRulesOptions::Desk());
    ReadClassList(ClassListOptions::Desk());
    ReadClassDisplayMode();
    ASSERT_TRUE(ClassListEnv().present);
    const UnicodeString pupil = TreePupilNumber(0);
    const UnicodeString file = users::UserFilePath(1, pupil);
    tree.WriteCp932(file, plat::ReplaceAll(tree.ReadCp932(file), u"\r\n5,1\r\n", u"\r\n5,2:もみじ\r\n"));

    CounterDesk desk;
    desk.view.userField = pupil;
    desk.UserFieldEnter();
    EXPECT_EQ(desk.lending.classText, u"2"); // as this PC shows it
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();
    desk.currentPage = kPageReturn;
    desk.view.returnBookField = u"0123000003";
    desk.ReturnBookEnter();

    ASSERT_EQ(desk.view.returns.size(), 1u);
    EXPECT_EQ(desk.returning.classNumber, 2);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000003,20260410,9,1123260001,1,2,4\r\n"
                                   u"0,000003,20260410,9,1123260001,1,2,4\r\n"));
}

} // namespace
} // namespace sx::desk
