/*
 * Tests the two menus a main window gets from MainFormMenus: the choice of class display and the
 * window's place at start. Each test starts as a program, builds a menu on a bare form and clicks
 * its items through the driver. Counters and a list captured by the callbacks show which click
 * reached which handler.
 */
#include "common/forms/MainFormMenus.h"

#include <vector>
#include "common/MenuIdentity.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/testing/Driver.h"

namespace {

class MainFormMenusTest : public sx::testing::ProgramFormTest {};

TEST_F(MainFormMenusTest, ClassDisplayChoiceMarksOneAndHandsOverItsMode)
{
    StartAs(sx::MakeIdentity(u"sx41ktien", 52, u"2019/06/27", u"貸出状況"), {"52"});
    auto& form = Make<vcl::TForm>();
    auto* menu = new vcl::TMainMenu(&form, u"MainMenu1");
    auto* top = new vcl::TMenuItem(menu, u"N1");
    std::vector<int> chosen;
    int saves = 0;
    // The names go to the group, its three modes, the separator and the save item in that order;
    // here the separator is left out.
    const sx::forms::ClassDisplayItems items = sx::forms::MakeClassDisplayMenu(
        top, {u"N17", {u"N18", u"N19", u"N20"}, {}, u"N22"}, {{u"全部", u"名前", u"番号"}, u"保存"},
        [&](int mode) { chosen.push_back(mode); }, [&] { ++saves; });

    EXPECT_EQ(items.group->Caption(), u"生徒の組表示");
    EXPECT_EQ(items.separator, nullptr);
    // Three modes and the save item; a separator would make it five.
    ASSERT_EQ(items.group->Count(), 4);
    EXPECT_EQ(items.modes[2]->Name(), u"N20");
    EXPECT_EQ(items.modes[2]->Caption(), u"番号");
    EXPECT_TRUE(items.modes[0]->Checked());

    // The last mode is clicked before the middle one, so the list proves both the index handed
    // over and the order of the calls.
    ASSERT_TRUE(vcl::testing::ClickMenu(*items.modes[2]));
    ASSERT_TRUE(vcl::testing::ClickMenu(*items.modes[1]));
    EXPECT_EQ(chosen, (std::vector<int>{2, 1}));
    EXPECT_FALSE(items.modes[0]->Checked());
    EXPECT_TRUE(items.modes[1]->Checked());
    EXPECT_FALSE(items.modes[2]->Checked());
    // Choosing a mode must not save by itself; only the save item's own click counts up.
    EXPECT_EQ(saves, 0);
    ASSERT_TRUE(vcl::testing::ClickMenu(*items.save));
    EXPECT_EQ(saves, 1);

    // A mode read from a damaged file marks the whole class text.
    items.Mark(7);
    // 7 lies outside the modes 0 to 2, so the mark falls back to mode 0 and leaves mode 1, the
    // last one clicked.
    EXPECT_TRUE(items.modes[0]->Checked());
    EXPECT_FALSE(items.modes[1]->Checked());
}

TEST_F(MainFormMenusTest, BackToOriginalPutsTheDesignPlaceBackAndUnchecksSave)
{
    StartAs(sx::MakeIdentity(u"sx41ktien", 52, u"2019/06/27", u"貸出状況"), {"52"});
    auto& form = Make<vcl::TForm>();
    auto* menu = new vcl::TMainMenu(&form, u"MainMenu1");
    auto* top = new vcl::TMenuItem(menu, u"N5");
    int originals = 0;
    const sx::forms::WindowAtStartItems items =
        sx::forms::MakeWindowAtStartMenu(top, {u"N12", u"N13", u"N14"}, [&](vcl::TObject*) { ++originals; });
    EXPECT_EQ(items.group->Caption(), u"起動時のウィンドウ表示");
    EXPECT_EQ(items.original->Caption(), u"オリジナルに戻す");
    EXPECT_EQ(items.save->Caption(), u"終了時の状態を保存");
    // The save item comes without a handler, so the window has to attach its own.
    EXPECT_FALSE(items.save->OnClick);
    ASSERT_TRUE(vcl::testing::ClickMenu(*items.original));
    EXPECT_EQ(originals, 1);

    // The file holds width, height, left and top, one to a line, while WindowRect takes left and
    // top first: these lines are the rectangle {30, 40, 900, 640} loaded below.
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_menus_1.txt", u"900\r\n640\r\n30\r\n40\r\n");
    sx::WindowPlacement placement(u"sxz_menus_1", sx::WindowRect{0, 0, 800, 600}, sx::ScreenLimits{1280, 1024});
    placement.Load(sx::WindowRect{30, 40, 900, 640});
    form.SetBounds(30, 40, 900, 640);
    // Checked by hand, so that the uncheck below is a real change.
    items.save->SetChecked(true);

    sx::forms::BackToOriginalItemClick(form, placement, *items.save);
    // The size comes from the 800 x 600 rectangle given to the placement's constructor, not from
    // the 900 x 640 it loaded.
    EXPECT_EQ(form.Width(), 800);
    EXPECT_EQ(form.Height(), 600);
    EXPECT_FALSE(items.save->Checked());
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_menus_1.txt"));
}

} // namespace
