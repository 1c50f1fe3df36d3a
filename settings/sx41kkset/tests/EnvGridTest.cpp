/*
 * Checks the grid that keeps settings lines as rows and turns them back into comma text. FillRow
 * stores the split fields of a line under its key within a band of rows, and BuildLine and
 * BuildLines read the rows out again. Cells are addressed by column and then row, and column 0
 * holds the key.
 */
#include "settings/sx41kkset/EnvGrid.h"

#include <gtest/gtest.h>

#include "platform/StringList.h"

namespace {

using sx::EnvGrid;

std::vector<UnicodeString> Split(UnicodeStringView line)
{
    return plat::SplitCommaText(line);
}

TEST(EnvGridTest, FinalCommaStoresNothingButInnerEmptyFieldsAreZero)
{
    struct Case {
        const char16_t* line;
        const char16_t* rebuilt; // BuildLine with a final comma
    } cases[] = {
        {u"3,0,5,", u"3,0,5,"},
        {u"3,0,", u"3,0,"},
        {u"4,0,10,,1", u"4,0,10,0,1,"},
        {u"4,0,,,", u"4,0,0,0,"},
        {u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,"},
    };
    for (const Case& c : cases) {
        EnvGrid grid;
        const auto fields = Split(c.line);
        const int key = plat::LeadingInt(fields[0]);
        ASSERT_TRUE(grid.FillRow(EnvGrid::kSystemBase, key, fields));
        EXPECT_EQ(grid.BuildLine(key, 17, true), c.rebuilt) << plat::ToUtf8(c.line);
        // Read and built again, the line stays as it is.
        EnvGrid again;
        again.FillRow(EnvGrid::kSystemBase, key, Split(grid.BuildLine(key, 17, true)));
        EXPECT_EQ(again.BuildLine(key, 17, true), c.rebuilt);
    }
}

TEST(EnvGridTest, LineEndsAtFirstEmptyCellAndAtTheValueLimit)
{
    EnvGrid grid;
    grid.SetCell(0, 101, u"1");
    grid.SetCell(1, 101, u"001");
    grid.SetCell(2, 101, u"x");
    // The limit counts the values after the key, so 1 gives the key and one value.
    EXPECT_EQ(grid.BuildLine(101, 1, false), u"1,001");
    EXPECT_EQ(grid.BuildLine(101, 17, false), u"1,001,x");
    // Column 3 is still empty, so the line stops there and column 4 is never reached.
    grid.SetCell(4, 101, u"after a gap");
    EXPECT_EQ(grid.BuildLine(101, 17, true), u"1,001,x,");

    grid.SetCell(0, 102, u"2");
    EXPECT_EQ(grid.BuildLine(102, 17, false), u"") << "no value: the row is not written";

    const plat::TStringList lines = grid.BuildLines(100, 110, 1, false);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0], u"1,001");
}

TEST(EnvGridTest, KeysOutsideTheBandAndCellsOutsideTheGridAreRefused)
{
    EnvGrid grid;
    EXPECT_FALSE(grid.FillRow(EnvGrid::kSchoolBase, 100, Split(u"100,9")));
    EXPECT_FALSE(grid.FillRow(EnvGrid::kSchoolBase, -1, Split(u"-1,9")));
    EXPECT_TRUE(grid.Cell(1, 200).empty());
    grid.SetCell(EnvGrid::kColumns, 1, u"x");
    grid.SetCell(0, EnvGrid::kRows, u"x");
    EXPECT_TRUE(grid.Cell(EnvGrid::kColumns, 1).empty());

    // Fields beyond the last column are dropped, not wrapped.
    UnicodeString longLine = u"7";
    // The line has the key and 25 values; columns 1 to 19 take the first 19 and the other six are
    // dropped.
    for (int i = 1; i <= 25; ++i)
        longLine += u"," + plat::IntToStr(i);
    ASSERT_TRUE(grid.FillRow(EnvGrid::kSystemBase, 7, Split(longLine)));
    EXPECT_EQ(grid.Cell(19, 7), u"19");
    EXPECT_EQ(grid.RowValues(7).size(), 19u);

    // The clearing starts at column 1, so the key in column 0 stays.
    grid.ClearRows(7, 7, 1, 19);
    EXPECT_EQ(grid.Cell(0, 7), u"7");
    EXPECT_TRUE(grid.Cell(1, 7).empty());
}

} // namespace
