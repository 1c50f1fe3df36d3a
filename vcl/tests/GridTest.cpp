// The string grid: its own cell memory, geometry, current cell and painting.
#include <gtest/gtest.h>
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using GridTest = vt::FormTest;

TEST_F(GridTest, CellsLiveInTheGridsOwnRows)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGenv");
    grid->SetColCount(20);
    grid->SetRowCount(1000);
    grid->Hide();
    grid->SetCells(3, 999, u"値");
    // The empty field between the two commas counts as a string, so the row holds four and "abc"
    // lands in column 3, not 2.
    grid->Rows(7).SetCommaText(u"7,1,,abc");
    EXPECT_EQ(grid->Cells(3, 999), u"値");
    EXPECT_EQ(grid->Cells(0, 7), u"7");
    EXPECT_EQ(grid->Cells(2, 7), u"");
    EXPECT_EQ(grid->Cells(3, 7), u"abc");
    EXPECT_EQ(grid->Cells(10, 7), u"") << "past the row's strings";
    EXPECT_EQ(grid->Rows(7).Count(), 4);
    // Rows gives access to the live row, not a copy: after Clear, the added string has index 0 and
    // so becomes the cell in column 0.
    grid->Rows(7).Clear();
    grid->Rows(7).Add(u"first");
    EXPECT_EQ(grid->Cells(0, 7), u"first");
    // A column has one string for each shown row, written or not, so its index is the row number.
    EXPECT_EQ(grid->Cols(3).Count(), 1000);
    EXPECT_EQ(grid->Cols(3)[999], u"値");
}

TEST_F(GridTest, CellsBeyondTheShownOnesAreKept)
{
    // An import preview: 100 columns and 5000 rows shown, every record kept.
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGtopdata");
    grid->SetColCount(100);
    grid->SetRowCount(5000);
    grid->SetBounds(0, 0, 400, 200);
    // Shown rows end at index 4999, so the writes from 5000 to 6000 land beyond the grid's visible
    // range and must still be readable.
    for (int r = 1; r <= 6000; ++r)
        grid->Rows(r).SetCommaText(plat::IntToStr(r) + u",a,b");
    grid->SetCells(120, 7000, u"far");
    vt::Show(form);
    EXPECT_EQ(grid->RowCount(), 5000) << "writing beyond does not grow what is shown";
    EXPECT_EQ(grid->Cells(0, 4999), u"4999");
    EXPECT_EQ(grid->Cells(0, 5000), u"5000");
    EXPECT_EQ(grid->Cells(2, 6000), u"b");
    EXPECT_EQ(grid->Rows(5500).CommaText(), u"5500,a,b");
    EXPECT_EQ(grid->Cells(120, 7000), u"far") << "past ColCount too";
    EXPECT_EQ(grid->Cells(0, 6500), u"") << "a row never written";
    grid->SetTopRow(100000);
    EXPECT_LE(grid->TopRow(), 4999) << "the view stops at the last shown row";
    // Fewer rows shown hide the rest without forgetting them, as in VCL.
    grid->SetRowCount(10);
    grid->SetRowCount(5000);
    EXPECT_EQ(grid->Cells(1, 4000), u"a");
    EXPECT_EQ(grid->Cols(0).Count(), 5000) << "a column copies the shown rows";
}

TEST_F(GridTest, NegativeCellsReadEmptyAndWriteNothing)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGuser");
    grid->SetColCount(3);
    grid->SetRowCount(100);
    grid->SetCells(-1, 0, u"x");
    grid->SetCells(0, -1, u"x");
    // Rows count from zero, so kMaxRows is itself the first index out of range.
    grid->SetCells(0, TStringGrid::kMaxRows, u"x");
    EXPECT_EQ(grid->Cells(-1, 0), u"");
    EXPECT_EQ(grid->Cells(0, -1), u"");
    EXPECT_EQ(grid->Cells(0, TStringGrid::kMaxRows), u"");
    // A negative row still yields a usable list, so callers need no check, but what they add must
    // not show up in the next such list.
    plat::TStringList& scratch = grid->Rows(-5);
    scratch.Add(u"lost");
    EXPECT_EQ(grid->Rows(-3).Count(), 0) << "each out-of-range row starts empty";
    // With a single row left, the fixed row gives way, so the remaining row is an ordinary one.
    grid->SetRowCount(0); // a grid keeps one row
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedRows(), 0);
}

TEST_F(GridTest, ALargeRowCountCostsNothingUntilWritten)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGlogs");
    grid->SetColCount(10);
    grid->SetRowCount(TStringGrid::kMaxRows);
    EXPECT_EQ(grid->RowCount(), TStringGrid::kMaxRows);
    EXPECT_EQ(grid->Cells(3, TStringGrid::kMaxRows - 1), u"");
    // The highest valid index must hold a value and be reachable by a click, not just be counted.
    grid->SetCells(3, TStringGrid::kMaxRows - 1, u"last");
    EXPECT_EQ(grid->Cells(3, TStringGrid::kMaxRows - 1), u"last");
    vt::Show(form);
    ASSERT_TRUE(vt::ClickCell(*grid, 3, TStringGrid::kMaxRows - 1));
    EXPECT_EQ(grid->Row(), TStringGrid::kMaxRows - 1);
}

TEST_F(GridTest, CellRectsFollowWidthsHeightsAndScrolling)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGbkSKJL");
    grid->SetBounds(0, 0, 304, 104); // 300 x 100 inside the frame
    grid->SetColCount(10);
    grid->SetRowCount(50);
    grid->SetDefaultColWidth(50);
    grid->SetDefaultRowHeight(20);
    grid->SetColWidths(0, 30);
    EXPECT_EQ(grid->CellRect(0, 0), Bounds(0, 0, 30, 20));
    // A one-pixel line follows each column and row: column 1 starts at 30 + 1 = 31, column 2 at 31
    // + 50 + 1 = 82, and row 3 at 3 * 21 = 63.
    EXPECT_EQ(grid->CellRect(1, 1), Bounds(31, 21, 50, 20));
    EXPECT_EQ(grid->CellRect(2, 3), Bounds(82, 63, 50, 20));
    // Below the fixed row, rows start at 21, 42 and 63. The next would run from 84 to 104, past
    // the 100 pixels available, so it is not counted.
    EXPECT_EQ(grid->VisibleRowCount(), 3);
    grid->SetTopRow(10);
    EXPECT_EQ(grid->CellRect(1, 10), Bounds(31, 21, 50, 20)) << "row 10 now sits under the fixed row";
    EXPECT_EQ(grid->CellRect(1, 5).Width(), 0) << "scrolled away";
    EXPECT_EQ(grid->CellRect(0, 10).Left, 0) << "fixed columns stay";
    grid->SetTopRow(1000);
    // Three whole rows fit and the last index is 49, so the top row is held at 47 rather than
    // 1000.
    EXPECT_EQ(grid->TopRow(), 47) << "the last rows fill the view";
    // x = 40 falls in column 1 (31 to 81) and y = 30 in the first scrolling row (21 to 41), which
    // is now row 47.
    TGridCoord c = grid->MouseCoord(40, 30);
    EXPECT_EQ(c.X, 1);
    EXPECT_EQ(c.Y, 47);
    // Changing a height also moves the top row again. Row 48 takes neither height nor line, so 46,
    // 47 and 49 start at 21, 42 and 63.
    grid->SetRowHeights(48, 0); // a hidden row: one more row fits at the end
    EXPECT_EQ(grid->TopRow(), 46);
    EXPECT_EQ(grid->CellRect(1, 48).Width(), 0);
    EXPECT_EQ(grid->CellRect(1, 49).Top, 63);
}

TEST_F(GridTest, MovingTheCurrentCellAsksOnSelectCellAndClicks)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGlist");
    grid->SetColCount(4);
    grid->SetRowCount(6);
    std::vector<std::pair<int, int>> asked;
    int clicks = 0;
    grid->OnSelectCell = [&](TObject*, int col, int row, bool& can) {
        asked.emplace_back(col, row);
        // The handler's answer decides the move: row 3 is refused, all others are allowed.
        can = row != 3;
    };
    grid->OnClick = [&](TObject*) { ++clicks; };
    grid->SetRow(2);
    grid->SetRow(3); // refused, yet clicked, as VCL's FocusCell does
    EXPECT_EQ(grid->Row(), 2);
    grid->SetRow(2); // no move, nothing asked
    vt::Show(form);
    ASSERT_TRUE(vt::ClickCell(*grid, 2, 4));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 4);
    // The first two entries have column 1 because SetRow keeps the current column. The repeated
    // SetRow(2) adds neither a question nor a click, so the three clicks come from row 2, the
    // refused row 3 and the mouse.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 4}}));
    EXPECT_EQ(clicks, 3);
    vt::PressKey(*grid, VK_DOWN);
    EXPECT_EQ(grid->Row(), 5);
    // Without range selection the rectangle is just the current cell, with both corners at column
    // 2, row 5.
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 5, 2, 5}));
}

TEST_F(GridTest, OnDrawCellColoursTheCellsItWants)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGkasi");
    grid->SetBounds(0, 0, 330, 130);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetCells(1, 2, u"延滞");
    grid->OnDrawCell = [&](TObject*, int col, int row, const TRect& rect, TGridDrawState state) {
        // Returning early leaves the cell as the grid painted it; only the cell at (1, 2) gets
        // past this test.
        if (state.Contains(gdFixed) || grid->Cells(col, row) != u"延滞")
            return;
        // Both colours must be set before the calls below, which fill and write with them.
        grid->Canvas().Brush().SetColor(clYellow);
        grid->Canvas().Font().SetColor(clRed);
        grid->Canvas().FillRect(rect);
        grid->Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, grid->Cells(col, row));
    };
    vt::Show(form);
    vt::Focus(*grid); // the focused current cell is not highlighted
    EXPECT_EQ(vt::CellColor(*grid, 1, 2), clYellow);
    // The handler never puts the brush back, so a white neighbour also checks that the yellow
    // stays within its own cell.
    EXPECT_EQ(vt::CellColor(*grid, 2, 2), clWhite);
    // clBtnFace names a system colour, so it has to be resolved to RGB before it can be compared
    // with a painted pixel.
    EXPECT_EQ(vt::CellColor(*grid, 0, 2), ColorToRGB(clBtnFace)) << "fixed column";
    grid->SetFixedColor(clAqua);
    EXPECT_EQ(vt::CellColor(*grid, 1, 0), clAqua);
    EXPECT_GT(grid->Canvas().TextWidth(u"延滞"), 0) << "the canvas measures outside a paint";
}

TEST_F(GridTest, EditingCellsAsTheUser)
{
    auto& form = Make<TForm>(u"F");
    auto* grid = new TStringGrid(&form, u"SGbkSKJL");
    grid->SetColCount(7);
    grid->SetRowCount(3);
    // This is a local copy; adding goEditing has no effect on the grid until SetOptions hands it
    // back.
    TGridOptions options = grid->Options();
    options << goEditing;
    grid->SetOptions(options);
    std::vector<UnicodeString> edits;
    grid->OnSetEditText = [&](TObject*, int, int, const UnicodeString& value) { edits.push_back(value); };
    vt::Show(form);
    ASSERT_TRUE(vt::ClickCell(*grid, 2, 1));
    // Typing on the current cell opens the editor by itself. Each key reports the whole text so
    // far, giving "a" and then "ab", and Return adds no third report.
    vt::Type(*grid, u"ab");
    vt::PressKey(form, VK_RETURN);
    EXPECT_EQ(grid->Cells(2, 1), u"ab");
    EXPECT_EQ(edits, (std::vector<UnicodeString>{u"a", u"ab"}));
    EXPECT_FALSE(grid->EditorMode());
    // Esc puts the cell back.
    vt::Type(*grid, u"z");
    vt::PressKey(form, VK_ESCAPE);
    EXPECT_EQ(grid->Cells(2, 1), u"ab");
}

} // namespace
