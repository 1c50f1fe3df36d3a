// What every program's forms share: the web-use mark, the gesture zoom and
// the hit list's grid.
#include <gtest/gtest.h>

#include <vector>

#include "common/CalendarCellStyle.h"
#include "common/forms/CalendarGrid.h"
#include "common/forms/HitListGrid.h"
#include "common/forms/WebMark.h"
#include "common/forms/ZoomForm.h"
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

namespace {

namespace vt = vcl::testing;
using SharedFormsTest = vt::FormTest;

TEST_F(SharedFormsTest, TheWebMarkTellsTheSwitchWhileThePointerIsOnIt)
{
    auto& form = Make<vcl::TForm>(u"MainForm");
    form.SetClientSize(400, 300);
    auto* mark = new vcl::TLabel(&form, u"Lidhttp");
    mark->SetBounds(300, 10, 20, 18);
    // Binding touches only the status text: this caption stays until ShowWebMark is called further
    // down.
    mark->SetCaption(u"◇");
    auto* other = new vcl::TLabel(&form, u"Lother");
    // Well apart from the mark, so that hovering here means leaving the mark.
    other->SetBounds(10, 10, 60, 18);
    other->SetCaption(u"他");
    auto* bar = new vcl::TStatusBar(&form, u"SBhelp");
    bool off = false;
    // The switch is captured by reference, so changing `off` later is seen by handlers already
    // bound.
    sx::forms::BindWebMark(*mark, *bar, [&] { return off; });
    vt::Show(form);

    ASSERT_TRUE(vt::Hover(*mark));
    EXPECT_EQ(vt::StatusText(*bar), u"Shelvix-WEB通信許可") << "at once on entry";
    off = true;
    // The pointer stays inside the 20 x 18 mark: no new entry is needed for the changed switch to
    // show.
    ASSERT_TRUE(vt::MouseMove(*mark, {4, 4}));
    EXPECT_EQ(vt::StatusText(*bar), u"Shelvix-WEB通信無効") << "the switch asked at each move";
    ASSERT_TRUE(vt::Hover(*other));
    EXPECT_EQ(vt::StatusText(*bar), u"") << "leaving empties the text";

    sx::forms::ShowWebMark(*mark, false);
    EXPECT_EQ(mark->Caption(), u"◆");
    sx::forms::ShowWebMark(*mark, true);
    EXPECT_EQ(mark->Caption(), u"◇");
    EXPECT_EQ(sx::forms::WebUseText(false), u"Shelvix-WEB通信許可");
}

TEST_F(SharedFormsTest, TheWebMarkCanWriteIntoAPanel)
{
    auto& form = Make<vcl::TForm>(u"MainForm");
    auto* mark = new vcl::TLabel(&form, u"Lidhttp");
    mark->SetBounds(10, 10, 20, 18);
    auto* bar = new vcl::TStatusBar(&form, u"SBhelp");
    bar->Panels().Add();
    // The second panel has a text of its own, so a write to the wrong index would show.
    bar->Panels().Add()->SetText(u"右");
    sx::forms::BindWebMark(*mark, *bar, [] { return true; }, 0);
    // A bar without the panel asked for is left alone.
    auto* bare = new vcl::TStatusBar(&form, u"SBbare");
    auto* mark2 = new vcl::TLabel(&form, u"Lidhttp2");
    mark2->SetBounds(40, 10, 20, 18);
    // Index 3 on a bar with no panels at all: the lookup gives null and the handler does nothing.
    sx::forms::BindWebMark(*mark2, *bare, [] { return false; }, 3);
    vt::Show(form);

    ASSERT_TRUE(vt::MouseMove(*mark, {2, 2}));
    EXPECT_EQ(vt::StatusText(*bar, 0), u"Shelvix-WEB通信無効");
    // The neighbour panel keeps its text, as only index 0 was bound.
    EXPECT_EQ(vt::StatusText(*bar, 1), u"右");
    EXPECT_EQ(vt::StatusText(*bar), u"") << "the simple text is not the panel";
    ASSERT_TRUE(vt::Unhover(*mark));
    EXPECT_EQ(vt::StatusText(*bar, 0), u"");
    ASSERT_TRUE(vt::MouseMove(*mark2, {2, 2}));
    // The handler has not added a panel to make room for its text either.
    EXPECT_EQ(bare->Panels().Count(), 0);
}

TEST_F(SharedFormsTest, TheZoomKeepsTheCentreAndNeverShrinksBelowTheCreatedSize)
{
    // In the second case 601 x 1.2 is 721.2, cut to 721; half of the 120 gained takes the left
    // from 100 to 40. In the third, 600 x 0.8 is 480, raised to the minimum of 500; the width
    // falls by 100, so the left goes from 100 to 150. In the last, both sizes are raised back to
    // where they were and the form does not move.
    struct Case {
        vcl::TRect before;
        bool grow;
        vcl::TRect after;
    } cases[] = {
        {vcl::Bounds(100, 100, 500, 400), true, vcl::Bounds(50, 60, 600, 480)},
        {vcl::Bounds(100, 100, 601, 401), true, vcl::Bounds(40, 60, 721, 481)}, // truncated, half the growth
        {vcl::Bounds(100, 100, 600, 480), false, vcl::Bounds(150, 140, 500, 400)}, // stops at the created size
        {vcl::Bounds(100, 100, 900, 700), false, vcl::Bounds(190, 170, 720, 560)},
        {vcl::Bounds(100, 100, 500, 400), false, vcl::Bounds(100, 100, 500, 400)}, // at the created size
    };
    for (const Case& c : cases) {
        // A new form for each case, so no case starts from the bounds another one left.
        auto& form = Make<vcl::TForm>(u"ItiranDialog");
        form.SetBounds(c.before.Left, c.before.Top, c.before.Width(), c.before.Height());
        // 500 x 400 stands for the size the window was created with; it limits shrinking only.
        sx::forms::ZoomForm(form, c.grow, 500, 400);
        EXPECT_EQ(form.BoundsRect(), c.after) << c.before.Width() << (c.grow ? " grow" : " shrink");
    }
}

TEST_F(SharedFormsTest, TheHitListTintsOddRowsAndScalesToItsDesign)
{
    auto& form = Make<vcl::TForm>(u"ItiranDialog");
    form.SetClientSize(600, 400);
    auto* grid = new vcl::TStringGrid(&form, u"SGitiran");
    grid->SetBounds(0, 0, 400, 200);
    // One column more than the design below has widths for, to see what scaling does with the
    // extra one.
    grid->SetColCount(4);
    grid->SetRowCount(6);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetDefaultRowHeight(20);
    // Rows 4 and 5 stay empty, which lets the test look at the tint of an odd row without text.
    for (int r = 0; r < 4; ++r)
        grid->SetCells(0, r, u"本");
    grid->OnDrawCell = [grid](vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState) {
        sx::forms::DrawHitListCell(*grid, col, row, rect);
    };
    vt::Show(form);
    vt::Focus(*grid);
    // Rows count from 0, so 1 and 5 are odd and tinted while 2 is white.
    EXPECT_EQ(vt::CellColor(*grid, 2, 1), sx::forms::kHitListOddRowColor);
    EXPECT_EQ(vt::CellColor(*grid, 2, 2), vcl::clWhite);
    EXPECT_EQ(vt::CellColor(*grid, 1, 5), sx::forms::kHitListOddRowColor) << "an empty row is tinted too";

    // A width of its own for the column the design does not cover; it must still be 33 after
    // scaling.
    grid->SetColWidths(3, 33);
    const sx::forms::GridDesign design{845, 441, 20, {32, 79, 227}};
    // The first factor is for widths, the second for heights. 845 x 1.5 is 1267.5, cut to 1267;
    // 441 x 0.75 is 330.75, cut to 330; the row height of 20 becomes 15. Columns of 32, 79 and 227
    // become 48, 118 and 340, the last two cut from 118.5 and 340.5.
    sx::forms::ScaleGridToDesign(*grid, design, 1.5, 0.75);
    EXPECT_EQ(grid->Width(), 1267);
    EXPECT_EQ(grid->Height(), 330);
    EXPECT_EQ(grid->DefaultRowHeight(), 15);
    EXPECT_EQ((std::vector<int>{grid->ColWidths(0), grid->ColWidths(1), grid->ColWidths(2), grid->ColWidths(3)}),
              (std::vector<int>{48, 118, 340, 33}))
        << "truncated; a column past the design keeps its width";
}

TEST_F(SharedFormsTest, TheCalendarGridShowsTheWeekdayRowOnItsBackground)
{
    auto& form = Make<vcl::TForm>(u"MainForm");
    auto* grid = new vcl::TStringGrid(&form, u"SGentyouCal");
    grid->SetBounds(0, 0, 260, 190);
    grid->SetColCount(7);
    grid->SetRowCount(7);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetDefaultColWidth(35);
    grid->SetDefaultRowHeight(24);
    // Row 0 holds the weekday names, with Sunday in the last column.
    grid->SetCells(6, 0, u"日");
    // The blank after the digit marks a closed day; the next cell has none and is an open day.
    grid->SetCells(2, 1, u"1 ");
    grid->SetCells(3, 1, u"2");
    grid->OnDrawCell = [grid](vcl::TObject*, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState) {
        sx::forms::DrawCalendarCell(*grid, col, row, rect);
    };
    vt::Show(form);
    vt::Focus(*grid);
    // Only the weekday row has a background of its own; the day cells below are compared with the
    // grid's colour, turned into plain RGB first because it may be a system colour.
    EXPECT_EQ(vt::CellColor(*grid, 6, 0), vcl::RGB(237, 254, 253));
    EXPECT_EQ(vt::CellColor(*grid, 2, 1), vcl::ColorToRGB(grid->Color())) << "a closed day keeps the grid's background";
    EXPECT_EQ(vt::CellColor(*grid, 3, 1), vcl::ColorToRGB(grid->Color()));
    // The style takes row before column, the reverse of SetCells: (0, 6) here is the cell filled
    // as (6, 0) above.
    const sx::CalendarCellStyle sunday = sx::CalendarCellStyleOf(0, 6, u"日");
    EXPECT_TRUE(sunday.bold);
    EXPECT_EQ(sunday.textColour, sx::kCalendarMaroon);
    // The closed day differs in how its text is drawn, which the background colours above cannot
    // show, so the style is asked directly.
    EXPECT_TRUE(sx::CalendarCellStyleOf(1, 2, u"1 ").closedOverdraw);
    EXPECT_FALSE(sx::CalendarCellStyleOf(1, 3, u"2").closedOverdraw);
}

} // namespace
