// Mouse handlers with VCL's signatures: panel drags, clicks on edits, one control per event.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <string>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using MouseTest = vt::FormTest;

// A floating panel moved by the shared drag handlers, as the forms do it:
// the press notes the cursor's screen position, each move shifts the panel
// by the cursor's movement since the last one, the release ends the drag.
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner) : TForm(owner, u"MainForm")
    {
        SetClientSize(600, 400);
        Pcal = new TPanel(this, u"Pcal");
        Pcal->SetBounds(100, 80, 200, 150);
        Lcal = new TLabel(Pcal, u"Lcal");
        Lcal->SetBounds(10, 120, 60, 16);
        Lcal->SetCaption(u"期間");
        Pcal->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            if (button != mbLeft)
                return;
            last = Mouse->CursorPos();
            dragging = true;
        };
        Pcal->OnMouseMove = [this](TObject*, TShiftState shift, int x, int y) {
            log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
            if (!dragging || !shift.Contains(ssLeft))
                return;
            TPoint now = Mouse->CursorPos();
            Pcal->SetBounds(Pcal->Left() + now.X - last.X, Pcal->Top() + now.Y - last.Y, Pcal->Width(), Pcal->Height());
            last = now;
        };
        Pcal->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
            dragging = false;
        };
    }
    TPanel* Pcal;
    TLabel* Lcal;
    bool dragging = false;
    TPoint last;
    std::vector<std::string> log;
};

TEST_F(MouseTest, APanelFollowsThePressMoveAndRelease)
{
    auto& form = Make<TMainForm>();
    vt::Show(form);
    ASSERT_TRUE(vt::Drag(*form.Pcal, {10, 10}, {{20, 15}, {40, 30}}));
    EXPECT_EQ(form.Pcal->BoundsRect(), Bounds(130, 100, 200, 150));
    // The handlers saw the pointer in the panel's coordinates as it moved under it.
    EXPECT_EQ(form.log, (std::vector<std::string>{"down 10,10", "move 20,15", "move 30,25", "up 10,10"}));
    EXPECT_FALSE(form.dragging);
    EXPECT_EQ(form.Pcal->ClientToScreen({10, 10}), Mouse->CursorPos()) << "the pointer ends where the drag let go";
}

TEST_F(MouseTest, APlainMoveEntersOnceAndDragsNothing)
{
    auto& form = Make<TMainForm>();
    int enters = 0;
    form.Pcal->OnMouseEnter = [&](TObject*) { ++enters; };
    form.Pcal->SetHint(u"カレンダー");
    vt::Show(form);
    ASSERT_TRUE(vt::MouseMove(*form.Pcal, {30, 40}));
    ASSERT_TRUE(vt::MouseMove(*form.Pcal, {50, 60}));
    EXPECT_EQ(enters, 1) << "the pointer stayed on the panel";
    EXPECT_EQ(Application->Hint(), u"カレンダー");
    EXPECT_EQ(form.log, (std::vector<std::string>{"move 30,40", "move 50,60"}));
    EXPECT_EQ(form.Pcal->BoundsRect(), Bounds(100, 80, 200, 150)) << "no button held: no drag";
    EXPECT_EQ(form.Pcal->ClientToScreen({50, 60}), Mouse->CursorPos());

    form.Pcal->Hide();
    EXPECT_NONFATAL_FAILURE(vt::MouseMove(*form.Pcal, {1, 1}), "not showing");
    EXPECT_EQ(form.log.size(), 2u);
}

TEST_F(MouseTest, AMouseEventBelongsToTheControlUnderThePointerAlone)
{
    auto& form = Make<TMainForm>();
    int labelClicks = 0;
    form.Lcal->OnClick = [&](TObject*) { ++labelClicks; };
    int panelClicks = 0;
    form.Pcal->OnClick = [&](TObject*) { ++panelClicks; };
    vt::Show(form);
    vt::Click(*form.Lcal);
    EXPECT_EQ(labelClicks, 1);
    EXPECT_EQ(panelClicks, 0);
    EXPECT_TRUE(form.log.empty()) << "the panel's mouse handlers stay quiet";
}

TEST_F(MouseTest, AnEditHearsAMouseClick)
{
    auto& form = Make<TForm>(u"F");
    auto* edit = new TEdit(&form, u"Eznum");
    int clicks = 0;
    edit->OnClick = [&](TObject*) { ++clicks; };
    std::vector<TMouseButton> downs;
    edit->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) { downs.push_back(b); };
    vt::Show(form);
    ASSERT_TRUE(vt::Click(*edit));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, (std::vector<TMouseButton>{mbLeft}));
    EXPECT_TRUE(edit->Focused());
    vt::Type(*edit, u"12");
    EXPECT_EQ(clicks, 1) << "typing is no click";
}

} // namespace
