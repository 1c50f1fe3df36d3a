/*
 * Checks the launcher's button assignment table and its saved button positions. Each test writes
 * CP932 files into the fixture's tree or fills the table by hand, calls a reader, then looks at
 * cells or at the layout that LayoutOf derives from the header. Row 0 of the table is that header
 * (mode, rows, columns) and the buttons start at row 1.
 */
#include "launcher/ButtonAssignment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/tests/LauncherFixture.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
namespace fs = std::filesystem;

class ButtonAssignmentTest : public LauncherFixture {
protected:
    ButtonAssignmentTest()
    {
        // The launcher's own entry comes first, since the first entry must not become a button.
        // The last has too few fields and must give no line.
        menus.assignment = {u"1,簡単起動メニュー,1,1,sx41kantan.exe", u"49,簡単カウンター,81,1,sx41kcounter.exe",
                            u"23,蔵書検索,31,2,sx41skensaku.exe", u"52,簡単貸出状況,6,1,SX41KTIEN.EXE",
                            u"bad,entry"};
    }
    MenuList menus;
    AssignmentTable table;
    PositionTable positions;
};

TEST_F(ButtonAssignmentTest, AFirstStartWritesUsageOrderFromTheListLessItsFirstEntry)
{
    ASSERT_FALSE(fs::exists(tree.DriveC() / "SX41WARITUKE"));
    EXPECT_EQ(ReadButtonAssignment(menus, table), 0);
    // No usage is recorded, so the list's order stands. A lower-case ".exe" is cut from the
    // program name, while "SX41KTIEN.EXE" keeps its upper-case ending.
    EXPECT_EQ(tree.Read(kAssignmentPath), Lines({u"1,3,4", u"1,49,簡単カウンター,sx41kcounter",
                                                 u"2,23,蔵書検索,sx41skensaku", u"3,52,簡単貸出状況,SX41KTIEN.EXE"}));
    const ButtonLayout layout = LayoutOf(table);
    EXPECT_TRUE(layout.usageOrder);
    EXPECT_EQ(layout.rows, 3);
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(LayoutModeText(layout), u"よく使うメニュー優先");
    EXPECT_EQ(table[2][1], u"23");
}

TEST_F(ButtonAssignmentTest, HeadersNameTheLayout)
{
    struct Case {
        const char16_t* file;
        bool usage;
        int rows, columns;
    };
    // Sizes of 9 by 9 come out as 4 by 5. A header of only two fields gives the free layout at 3
    // by 3, although its first field is 1.
    const Case cases[] = {
        {u"0,2,2,\r\n1,49,x,y\r\n", false, 2, 2}, {u"1,3,3\r\n", false, 4, 5}, // one line: the header stays empty
        {u"1,9,9\r\n1,49,x,y\r\n", true, 4, 5},   {u"1,2\r\n1,49,x,y\r\n", false, 3, 3},
    };
    for (const Case& c : cases) {
        tree.WriteCp932(kAssignmentPath, c.file);
        ASSERT_EQ(ReadButtonAssignment(menus, table), 0);
        const ButtonLayout layout = LayoutOf(table);
        EXPECT_EQ(layout.usageOrder, c.usage) << plat::ToUtf8(c.file);
        EXPECT_EQ(layout.rows, c.rows) << plat::ToUtf8(c.file);
        EXPECT_EQ(layout.columns, c.columns) << plat::ToUtf8(c.file);
    }
    // The free layout takes the lines by their place in the file.
    tree.WriteCp932(kAssignmentPath, u"0,4,5\r\n7,49,カウンター,sx41kcounter,extra\r\n\r\n3,23,検索,sx41skensaku\r\n");
    ASSERT_EQ(ReadButtonAssignment(menus, table), 0);
    EXPECT_EQ(table[1][0], u"7");
    EXPECT_EQ(table[1][2], u"カウンター");
    EXPECT_EQ(table[1][4], u"") << "four fields at most";
    // The blank line uses up row 2, so the line that begins with 3 lands in row 3 by its place,
    // just as the one that begins with 7 landed in row 1.
    EXPECT_EQ(table[3][1], u"23");
}

TEST_F(ButtonAssignmentTest, UsageOrderPutsTheMostUsedFirstAndKeepsTheHeader)
{
    // The counts are text cells: 12 must beat 3 as a number, where a text comparison would put 49
    // first.
    menus.table.SetCell(49, kCellUsage, u"3");
    menus.table.SetCell(23, kCellUsage, u"12");
    menus.table.SetCell(52, kCellUsage, u"0");
    table[0] = {u"1", u"3", u"4", u"", u""};
    // A leftover row beyond the three buttons, which the fill has to clear.
    table[9][1] = u"old";
    EXPECT_EQ(FillAssignmentByUsage(menus, table), 0);
    EXPECT_EQ(table[1][1], u"23");
    EXPECT_EQ(table[1][3], u"sx41skensaku");
    EXPECT_EQ(table[2][1], u"49");
    EXPECT_EQ(table[3][1], u"52");
    EXPECT_EQ(table[3][3], u"SX41KTIEN.EXE");
    EXPECT_EQ(table[4][1], u"");
    EXPECT_EQ(table[9][1], u"");
    EXPECT_EQ(table[0][0], u"1");
    EXPECT_EQ(LayoutOf(table).rows, 3);
}

TEST_F(ButtonAssignmentTest, PositionsComeFromLinesOfFourFields)
{
    // With the folder there but no file, the read succeeds and leaves an empty file behind.
    fs::create_directories(tree.DriveC() / "SX41WARITUKE");
    EXPECT_EQ(ReadButtonPositions(positions), 0);
    EXPECT_TRUE(tree.Exists(kPositionPath));
    EXPECT_EQ(tree.Read(kPositionPath), "");

    // The first field picks the row. "2,5,5" has three fields and is dropped, and the line
    // numbered 200 must not stop the read before 104 is stored.
    tree.WriteCp932(kPositionPath, u"0,40,300,2\r\n1,0,300,7\r\n2,5,5\r\n200,1,1,1\r\n104,9,9,1\r\n");
    EXPECT_EQ(ReadButtonPositions(positions), 0);
    EXPECT_EQ(positions[0][1], u"40");
    EXPECT_EQ(positions[0][2], u"300");
    EXPECT_EQ(positions[1][3], u"7");
    EXPECT_EQ(positions[2][0], u"");
    EXPECT_EQ(positions[104][1], u"9");
}

} // namespace
} // namespace launcher_test
