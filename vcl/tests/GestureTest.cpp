// Strokes read as gestures with VCL's numbers, and the control that hears them.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using GestureTest = vt::FormTest;
using Stroke = std::vector<TPoint>;

// Points along a circle around (cx, cy), screen coordinates (y grows down),
// from one angle to another in degrees, counter-clockwise as on paper.
Stroke Arc(int cx, int cy, int r, double from, double to, int steps = 12)
{
    Stroke out;
    for (int i = 0; i <= steps; ++i) {
        // The sweep may run either way. Both ends are included, giving steps + 1 points, and steps
        // must be above zero because it divides here.
        double a = (from + (to - from) * i / steps) * M_PI / 180.0;
        // Subtracting the sine turns the y axis over: Arc(100, 100, 60, 180, 0) starts at (40,
        // 100), passes over the top at (100, 40) and ends at (160, 100).
        out.push_back(TPoint{cx + static_cast<int>(std::lround(r * std::cos(a))),
                             cy - static_cast<int>(std::lround(r * std::sin(a)))});
    }
    return out;
}

// Straight segments through the corners, a point every few pixels.
Stroke Path(const std::vector<TPoint>& corners)
{
    // front() needs at least one corner; a single corner gives a stroke of one point.
    Stroke out{corners.front()};
    // Steps start at 1 because the segment's first corner is already in the stroke. Multiplying
    // before the integer division makes step 8 land exactly on the next corner; from (20, 20) to
    // (70, 100) step 1 is (26, 30).
    for (size_t i = 1; i < corners.size(); ++i)
        for (int s = 1; s <= 8; ++s)
            out.push_back(TPoint{corners[i - 1].X + (corners[i].X - corners[i - 1].X) * s / 8,
                                 corners[i - 1].Y + (corners[i].Y - corners[i - 1].Y) * s / 8});
    return out;
}

// Literals pin the values, so renumbering a constant fails here even though code using only the
// names still compiles.
TEST(GestureNumbers, AreVclsNumbers)
{
    EXPECT_EQ(sgiLeft, 1);
    EXPECT_EQ(sgiDown, 4);
    EXPECT_EQ(sgiCheck, 24);
    EXPECT_EQ(sgiSemiCircleLeft, 29);
    EXPECT_EQ(sgiSemiCircleRight, 30);
    EXPECT_EQ(sgiChevronUp, 31);
    EXPECT_EQ(sgiChevronDown, 32);
    EXPECT_EQ(sgiChevronRight, 34);
    EXPECT_EQ(igiPan, 260);
}

TEST(StrokeRecogniser, ReadsTheShapesTheFormsUse)
{
    struct Case {
        const char* what;
        Stroke stroke;
        TGestureID id;
    };
    // A check and a chevron down both fall and then rise: the check ends well above its start (80,
    // 110, 10), the chevron level with it (20, 100, 20). Semicircles are told apart by the
    // direction of travel, so 180 to 0 over the top and 180 to 360 underneath both read as right.
    const Case cases[] = {
        {"left", Path({{200, 50}, {60, 56}}), sgiLeft},
        {"right", Path({{20, 50}, {160, 44}}), sgiRight},
        {"up", Path({{50, 200}, {55, 40}}), sgiUp},
        {"down", Path({{50, 40}, {44, 200}}), sgiDown},
        {"check", Path({{20, 80}, {50, 110}, {130, 10}}), sgiCheck},
        {"small check", Path({{10, 40}, {25, 55}, {70, 5}}), sgiCheck},
        {"chevron down", Path({{20, 20}, {70, 100}, {120, 20}}), sgiChevronDown},
        {"chevron down, drawn back", Path({{120, 20}, {70, 100}, {20, 20}}), sgiChevronDown},
        {"chevron up", Path({{20, 100}, {70, 20}, {120, 100}}), sgiChevronUp},
        {"chevron left", Path({{120, 20}, {40, 70}, {120, 120}}), sgiChevronLeft},
        {"chevron right", Path({{40, 20}, {120, 70}, {40, 120}}), sgiChevronRight},
        {"semicircle right", Arc(100, 100, 60, 180, 0), sgiSemiCircleRight},
        {"semicircle left", Arc(100, 100, 60, 0, 180), sgiSemiCircleLeft},
        {"semicircle right, under", Arc(100, 100, 60, 180, 360), sgiSemiCircleRight},
        {"tap", Path({{50, 50}, {58, 54}}), sgiNoGesture},
        {"diagonal", Path({{10, 10}, {90, 90}}), sgiNoGesture},
        {"down then right", Path({{20, 20}, {20, 120}, {120, 120}}), sgiNoGesture},
        {"full circle", Arc(100, 100, 60, 0, 350, 24), sgiNoGesture},
        {"zigzag", Path({{10, 10}, {60, 80}, {110, 10}, {160, 80}}), sgiNoGesture},
    };
    for (const Case& c : cases)
        EXPECT_EQ(impl::ClassifyStroke(c.stroke), c.id) << c.what;
}

TEST_F(GestureTest, AStrokeOnAPassiveChildGoesToTheFormThatReadsGestures)
{
    auto& form = Make<TForm>(u"TItiranDialog");
    form.SetClientSize(400, 300);
    form.SetGestures(true);
    auto* hint = new TImage(&form, u"IMGresize");
    hint->SetBounds(100, 100, 200, 150);
    auto* key = new TEdit(&form, u"Ekeyword");
    key->SetBounds(10, 10, 300, 24);
    std::vector<TGestureID> seen;
    TPoint at;
    TObject* sender = nullptr;
    form.OnGesture = [&](TObject* s, const TGestureEventInfo& info, bool& handled) {
        seen.push_back(info.GestureID);
        at = info.Location;
        sender = s;
        handled = true;
    };
    vt::Show(form);
    // The points are in the image's own coordinates; its corner at (100, 100) moves the start from
    // (20, 20) to (120, 120) on the form.
    vt::Stroke(*hint, Path({{20, 20}, {70, 100}, {120, 20}}));
    EXPECT_EQ(seen, (std::vector<TGestureID>{sgiChevronDown}));
    EXPECT_EQ(sender, &form);
    EXPECT_EQ(at, Point(120, 120)) << "where the stroke began, in the form's coordinates";
    // Going 280 across and 3 down, this has the shape of a right stroke, so the unchanged count
    // shows that the edit kept it from the form's handler.
    vt::Stroke(*key, Path({{10, 5}, {290, 8}})); // selecting text is no gesture
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
