/*
 * Tests that a click on the save item writes the window's place at once, though no file existed,
 * and that a later save on closing overwrites it. The form is moved before each save, so the
 * file's text shows which bounds were written.
 */
#include "common/forms/SaveStateItem.h"

#include "common/MenuIdentity.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {

// The file's name is the one given to the placement below; the two must change together.
constexpr const char16_t* kPlacementFile = u"C:\\SX41LENV\\SXZ\\sxz_savestate_1.txt";

class SaveStateItemTest : public sx::testing::ProgramFormTest {};

TEST_F(SaveStateItemTest, SavesAtOnceWithoutFileAndKeepsSavingAtExit)
{
    StartAs(sx::MakeIdentity(u"sx41ktoukei", 42, u"2019/06/27", u"貸出統計"), {"32"});
    auto& form = Make<vcl::TForm>();
    form.SetBounds(30, 40, 800, 600);
    auto* menu = new vcl::TMainMenu(&form, u"MainMenu1");
    auto* item = new vcl::TMenuItem(menu, u"N20");
    item->SetCaption(u"終了時の状態を保存");

    sx::WindowPlacement placement(u"sxz_savestate_1", sx::WindowRect{0, 0, 800, 600}, sx::ScreenLimits{1280, 1024});
    placement.Load(sx::WindowRect{30, 40, 800, 600});
    // Without a file the load leaves restoring off, so the flag seen after the click comes from
    // the click.
    ASSERT_FALSE(placement.RestoreFlag());
    ASSERT_FALSE(tree.Exists(kPlacementFile));

    form.SetBounds(30, 40, 900, 640);
    EXPECT_EQ(sx::forms::SaveStateItemClick(form, placement, *item), 0);

    EXPECT_TRUE(item->Checked());
    EXPECT_TRUE(placement.RestoreFlag());
    // Width and height come before left and top, unlike the order of SetBounds.
    EXPECT_EQ(tree.ReadCp932(kPlacementFile), u"900\r\n640\r\n30\r\n40\r\n");

    // From now on the close's unforced save writes too, since the file exists.
    form.SetBounds(50, 60, 1000, 700);
    EXPECT_EQ(placement.Save(sx::WindowRect{form.Left(), form.Top(), form.Width(), form.Height()}, 0), 0);
    EXPECT_EQ(tree.ReadCp932(kPlacementFile), u"1000\r\n700\r\n50\r\n60\r\n");
}

} // namespace
