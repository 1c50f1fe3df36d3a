// This PC's cataloguing settings file as the cataloguing program reads,
// creates and writes it, and the values it derives from the suite's settings.
#include <gtest/gtest.h>

#include "cataloguing/KztouSettings.h"
#include "common/LockFiles.h"
#include "common/testing/ProgramFixture.h"
#include "settings/TerminalFilesStore.h"

namespace {

namespace cat = sx::cataloguing;

class KztouSettingsTest : public sx::testing::ProgramFixture {
protected:
    KztouSettingsTest()
    {
        UseIdentity(cat::KztouIdentity());
        // As the start-up does before anything is read.
        cat::MakeKztouLocalFolders();
    }
};

TEST_F(KztouSettingsTest, MissingFileGetsTheProgramsDefaultsByteForByte)
{
    cat::TerminalTable table;
    std::vector<std::pair<int, int>> applied;
    EXPECT_EQ(cat::ReadCataloguingTerminalSettings(table, applied), 0);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,11\r\n9,3\r\n10,2\r\n11,1\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, cat::kTerminalCreatedNotice);
    const std::vector<std::pair<int, int>> expected{{1, 1}, {2, 1},  {3, 0}, {4, 1},  {5, 1}, {6, 1},
                                                    {7, 0}, {8, 11}, {9, 3}, {10, 2}, {11, 1}};
    EXPECT_EQ(applied, expected);
    EXPECT_EQ(table[8][1], u"11");
}

TEST_F(KztouSettingsTest, LinesFillTheirRowsAndOnlyRowsOneToNineteenGoBack)
{
    tree.WriteCp932(sx::kCatalogTerminalPath, u"8,10\r\n\r\n12,7,a,,b\r\n20,1\r\n3\r\n 4 ,1\r\n");
    cat::TerminalTable table;
    std::vector<std::pair<int, int>> applied;
    EXPECT_EQ(cat::ReadCataloguingTerminalSettings(table, applied), 0);
    const std::vector<std::pair<int, int>> expected{{8, 10}, {12, 7}, {4, 1}};
    EXPECT_EQ(applied, expected);
    EXPECT_EQ(table[12][1], u"7");
    EXPECT_EQ(table[12][2], u"a");
    EXPECT_EQ(table[12][3], u""); // up to the first empty field
    EXPECT_EQ(table[12][4], u"");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(cat::TerminalTableLines(table).Text(), u"4,1\r\n8,10\r\n12,7\r\n");
}

TEST_F(KztouSettingsTest, ReplacementValueGivesBothForAnythingElse)
{
    const struct {
        int value;
        bool e, c;
    } cases[] = {{11, true, true}, {10, true, false}, {1, false, true}, {0, false, false},
                 {7, true, true},  {-1, true, true},  {100, true, true}};
    for (const auto& c : cases) {
        bool e = false, cc = false;
        sx::SplitTwoDigitFlag(c.value, e, cc, true);
        EXPECT_EQ(e, c.e) << c.value;
        EXPECT_EQ(cc, c.c) << c.value;
    }
    // The settings store's reading is unchanged.
    bool e = true, c = true;
    sx::SplitTwoDigitFlag(7, e, c);
    EXPECT_FALSE(e);
    EXPECT_FALSE(c);
}

TEST_F(KztouSettingsTest, WriteTakesTheLockAndReportsAForeignOne)
{
    SetLocking(1, 1);
    cat::TerminalTable table;
    cat::SetTerminalRow(table, 4, u"1");
    HoldLock(cat::kTerminalLockName, 7);
    EXPECT_EQ(cat::WriteCataloguingTerminalSettings(table), cat::kTerminalLockRefused);
    EXPECT_FALSE(tree.Exists(sx::kCatalogTerminalPath));
    std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "HAITA41" / "wztanmatu_H.txt");
    EXPECT_EQ(cat::WriteCataloguingTerminalSettings(table), 0);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath), "4,1\r\n");
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(cat::kTerminalLockName)));
}

TEST_F(KztouSettingsTest, UnreadableFileIsNeverWrittenOver)
{
    std::filesystem::create_directories(tree.DriveC() / "SX41LENV" / "wtanmatu_zousyo.txt");
    cat::TerminalTable table;
    std::vector<std::pair<int, int>> applied;
    EXPECT_EQ(cat::ReadCataloguingTerminalSettings(table, applied), cat::kTerminalUnreadable);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(std::filesystem::is_directory(tree.DriveC() / "SX41LENV" / "wtanmatu_zousyo.txt"));
    cat::SetTerminalRow(table, 1, u"1");
    EXPECT_LT(cat::WriteCataloguingTerminalSettings(table), 0);
}

TEST_F(KztouSettingsTest, FailedCreationAppliesNothing)
{
    // A folder where the settings folder should be: nothing can be created.
    std::filesystem::remove_all(tree.DriveC() / "SX41LENV");
    tree.Write(u"C:\\SX41LENV", "not a folder");
    cat::TerminalTable table;
    std::vector<std::pair<int, int>> applied;
    EXPECT_EQ(cat::ReadCataloguingTerminalSettings(table, applied), cat::kTerminalCreateFailed);
    EXPECT_TRUE(applied.empty());
}

TEST_F(KztouSettingsTest, DerivedTexts)
{
    EXPECT_EQ(cat::NdlTypeText(u"０,基本データのみ取得"), u"基本データのみ取得");
    EXPECT_EQ(cat::NdlTypeText(u"x"), u"");
    EXPECT_EQ(cat::LockModeText(0), u"");
    EXPECT_EQ(cat::LockModeText(2), u"自動排他");
    EXPECT_EQ(cat::HandOverForSystemResult(-1), cat::kHandOverSystemMissing);
    EXPECT_EQ(cat::HandOverForSystemResult(-2), cat::kHandOverLayout);
    EXPECT_EQ(cat::HandOverForSystemResult(-3), cat::kHandOverCustom);
    EXPECT_EQ(cat::HandOverOf(cat::kHandOverCustom).commandText, u"sx41system.exe 15 kz");
    EXPECT_EQ(cat::HandOverOf(cat::kHandOverSchool).commandText, u"sx41school.exe 14 4");
    const sx::MenuIdentity id = cat::KztouIdentity();
    EXPECT_EQ(id.buildTag, u"BBLD1044,2019/08/08$");
    EXPECT_EQ(id.menuNumberText, u"048");
    EXPECT_EQ(id.title, u"簡単書誌登録");
}

} // namespace
