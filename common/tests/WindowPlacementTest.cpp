/*
 * Checks how a window's size and position are read from, written to and removed with its placement
 * file, and how a panel is dragged. Load reads the file, Activated or Apply moves the window, Save
 * and KeepAtExit keep its rectangle, and BackToOriginal undoes that. Load comes before Activated,
 * since it sets the restore flag that tells whether there is anything to place. Rectangles are
 * given as left, top, width, height, whereas the file holds width, height, left, top, one to a
 * line.
 */
#include <gtest/gtest.h>

#include "common/UiHooks.h"
#include "common/WindowPlacement.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"

namespace {

using sx::PlacementVariant;
using sx::WindowPlacement;
using sx::WindowRect;

constexpr sx::ScreenLimits kScreen{1280, 1024};
constexpr WindowRect kDesign{100, 80, 800, 600};
const UnicodeString kFile = u"C:\\SX41LENV\\SXZ\\sxz_counter_1.txt";

class WindowPlacementTest : public sx::testing::ProgramFixture {
protected:
    void WriteFile(const char* bytes) { tree.Write(kFile, bytes); }
};

TEST_F(WindowPlacementTest, LoadTakesValuesInRangeAndReplacesTheOthers)
{
    // The window stands at (30, 40) when the file is read.
    const WindowRect current{30, 40, 800, 600};
    // Each value is judged by itself: width is accepted from 500 to 1280, height from 100 to 1024,
    // left from 0 to 1230 and top from 0 to 974, the last two ending 50 short of the screen. A
    // refused size falls back to kDesign, a refused position to the current one.
    struct Case {
        const char* file;
        WindowRect stored;
    } cases[] = {
        {"900\r\n700\r\n10\r\n20\r\n", {10, 20, 900, 700}},
        {"500\r\n100\r\n0\r\n0\r\n", {0, 0, 500, 100}},               // lowest accepted
        {"1280\r\n1024\r\n1230\r\n974\r\n", {1230, 974, 1280, 1024}}, // highest accepted
        {"400\r\n700\r\n10\r\n20\r\n", {10, 20, 800, 700}},           // too narrow: design width
        {"1281\r\n700\r\n10\r\n20\r\n", {10, 20, 800, 700}},          // a larger screen's width
        {"900\r\n99\r\n10\r\n20\r\n", {10, 20, 900, 600}},
        {"900\r\n1025\r\n10\r\n20\r\n", {10, 20, 900, 600}},
        {"900\r\n700\r\n-20\r\n20\r\n", {30, 20, 900, 700}}, // left: where it stands
        {"900\r\n700\r\n1231\r\n20\r\n", {30, 20, 900, 700}},
        {"900\r\n700\r\n10\r\n-1\r\n", {10, 40, 900, 700}},
        {"900\r\n700\r\n10\r\n975\r\n", {10, 40, 900, 700}},
        {"300\r\n600\r\n10\r\n10\r\n", {10, 10, 800, 600}},
        {"0900\n700x\nabc\n 20\n", {0, 20, 900, 700}}, // leading integers, LF lines
    };
    // In the last row "abc" reads as 0, which is a valid left edge, so it is kept and not replaced
    // by 30.
    for (const auto& c : cases) {
        WriteFile(c.file);
        WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen);
        placement.Load(current);
        EXPECT_EQ(placement.Stored(), c.stored) << c.file;
        EXPECT_TRUE(placement.RestoreFlag()) << c.file;
        EXPECT_TRUE(placement.KeepChecked()) << c.file;
    }
}

TEST_F(WindowPlacementTest, MissingOrShortFileLeavesTheWindowAlone)
{
    struct Case {
        PlacementVariant variant;
        // A missing file and a short one differ for the easy-settings variant only: its original
        // box is checked when there is no file, but not when a file is there yet incomplete.
        bool originalChecked;
    } variants[] = {
        {PlacementVariant::MainWindow(), false},
        {PlacementVariant::EasySettings(), true},
    };
    for (const auto& v : variants) {
        WindowPlacement missing(u"sxz_counter_1", kDesign, kScreen, v.variant);
        missing.Load(kDesign);
        EXPECT_FALSE(missing.RestoreFlag());
        EXPECT_FALSE(missing.KeepChecked());
        EXPECT_EQ(missing.OriginalChecked(), v.originalChecked);
        WindowRect window = kDesign;
        EXPECT_FALSE(missing.Activated(window));
        EXPECT_EQ(window, kDesign);
    }

    // With three of the four lines the file is refused as a whole, whereas a bad value in a
    // complete file is replaced singly.
    WriteFile("900\r\n700\r\n10\r\n");
    for (const auto& v : variants) {
        WindowPlacement shortFile(u"sxz_counter_1", kDesign, kScreen, v.variant);
        shortFile.Load(kDesign);
        EXPECT_FALSE(shortFile.RestoreFlag());
        EXPECT_FALSE(shortFile.KeepChecked());
        EXPECT_FALSE(shortFile.OriginalChecked());
    }
}

TEST_F(WindowPlacementTest, SaveWritesFourLinesWithinTheScreen)
{
    WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen);

    // Without force nothing is written while the file is absent.
    EXPECT_EQ(placement.Save({10, 20, 900, 700}, 0), 0);
    // A return of 0 also covers the case where nothing had to be written; the folder is made even
    // then.
    EXPECT_FALSE(tree.Exists(kFile));
    EXPECT_TRUE(plat::DirectoryExists(sx::kPlacementFolder));

    // The 1 forces the file into being. Size is cut to the screen and a negative position raised
    // to 0, and Stored takes the cut values just as the file does.
    EXPECT_EQ(placement.Save({-5, -7, 1500, 1100}, 1), 0);
    EXPECT_EQ(tree.Read(kFile), "1280\r\n1024\r\n0\r\n0\r\n");
    EXPECT_EQ(placement.Stored(), (WindowRect{0, 0, 1280, 1024}));

    // Once the file exists every close rewrites it.
    EXPECT_EQ(placement.Save({12, 34, 640, 480}, 0), 0);
    EXPECT_EQ(tree.Read(kFile), "640\r\n480\r\n12\r\n34\r\n");

    WindowPlacement reread(u"sxz_counter_1", kDesign, kScreen);
    reread.Load(kDesign);
    EXPECT_EQ(reread.Stored(), (WindowRect{12, 34, 640, 480}));
}

TEST_F(WindowPlacementTest, FailedWriteShowsTheFileErrorAndKeepsTheOldFile)
{
    WriteFile("900\r\n700\r\n10\r\n20\r\n");
    WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen);
    plat::InjectWriteFault(1);
    EXPECT_NE(placement.Save({12, 34, 640, 480}, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kFile), UnicodeString::npos);
    EXPECT_EQ(tree.Read(kFile), "900\r\n700\r\n10\r\n20\r\n");
}

TEST_F(WindowPlacementTest, MainWindowIsPlacedAtItsFirstActivationOnly)
{
    WriteFile("900\r\n700\r\n10\r\n20\r\n");
    WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen, PlacementVariant::MainWindow());
    WindowRect window = kDesign;
    placement.Load(window);

    EXPECT_TRUE(placement.Activated(window));
    EXPECT_EQ(window, (WindowRect{10, 20, 900, 700}));
    // Initial holds the rectangle from before the placing, which BackToOriginal can return to
    // later.
    EXPECT_EQ(placement.Initial(), kDesign);

    window.left = 300; // moved by the user, then a dialog closed
    EXPECT_FALSE(placement.Activated(window));
    EXPECT_EQ(window.left, 300);
}

TEST_F(WindowPlacementTest, DialogsArePlacedAtEveryActivationTheEasySettingsWindowAtTheFirst)
{
    WriteFile("900\r\n700\r\n10\r\n20\r\n");
    const struct {
        PlacementVariant variant;
        // Whether a second activation puts the window back to the file's left of 10, undoing the
        // move to 300.
        bool placedAgain;
    } cases[] = {
        {PlacementVariant::Dialog(), true},
        {PlacementVariant::EasySettings(), false},
    };
    for (const auto& c : cases) {
        WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen, c.variant);
        WindowRect window = kDesign;
        placement.Load(window);
        EXPECT_TRUE(placement.Activated(window));
        window.left = 300;
        EXPECT_EQ(placement.Activated(window), c.placedAgain);
        EXPECT_EQ(window.left, c.placedAgain ? 10 : 300);
    }
}

TEST_F(WindowPlacementTest, NegativeStoredPositionKeepsTheWindowsOwn)
{
    WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen);
    placement.Load(kDesign); // no file: the design size, no position of its own
    WindowRect window{55, 66, 1000, 900};
    // Apply does not depend on the restore flag, which a missing file leaves unset. The size comes
    // from the design, while the window's own 55, 66 fills in for the negative stored position and
    // is then stored.
    placement.Apply(window);
    EXPECT_EQ(window, (WindowRect{55, 66, 800, 600}));
    EXPECT_EQ(placement.Stored(), (WindowRect{55, 66, 800, 600}));
}

TEST_F(WindowPlacementTest, KeepThenBackToOriginal)
{
    const UnicodeString dialogs[] = {u"C:\\SX41LENV\\SXZ\\sxz_counter_2.txt", u"C:\\SX41LENV\\SXZ\\sxz_counter_3.txt"};
    WriteFile("900\r\n700\r\n10\r\n20\r\n");
    for (const auto& path : dialogs)
        tree.Write(path, "600\r\n400\r\n5\r\n5\r\n");

    // DeskPlacementFiles supplies the dialogs' files, which BackToOriginal deletes along with the
    // window's own.
    WindowPlacement placement(u"sxz_counter_1", kDesign, kScreen, PlacementVariant::MainWindow(),
                              sx::DeskPlacementFiles());
    WindowRect window = kDesign;
    placement.Load(window);
    placement.Activated(window);

    window = {200, 150, 1000, 800};
    EXPECT_EQ(placement.KeepAtExit(window), 0);
    EXPECT_EQ(tree.Read(kFile), "1000\r\n800\r\n200\r\n150\r\n");
    EXPECT_TRUE(placement.RestoreFlag());
    EXPECT_TRUE(placement.KeepChecked());

    placement.BackToOriginal(window);
    EXPECT_EQ(window, kDesign); // where it stood when first placed in this run
    EXPECT_FALSE(placement.RestoreFlag());
    EXPECT_FALSE(placement.KeepChecked());
    EXPECT_FALSE(tree.Exists(kFile));
    for (const auto& path : dialogs)
        EXPECT_FALSE(tree.Exists(path)) << plat::ToUtf8(path);

    // The files are gone, so the next close writes nothing.
    EXPECT_EQ(placement.Save({1, 2, 700, 500}, 0), 0);
    EXPECT_FALSE(tree.Exists(kFile));
}

TEST_F(WindowPlacementTest, BackToOriginalBeforeAnyPlacementGivesTheDesignSizeWhereItStands)
{
    WindowPlacement placement(u"sxz_kkset_1", kDesign, kScreen, PlacementVariant::EasySettings());
    placement.Load(kDesign);
    WindowRect window{70, 90, 1000, 900};
    EXPECT_EQ(placement.KeepAtExit(window), 0);
    EXPECT_TRUE(placement.KeepChecked());
    EXPECT_FALSE(placement.OriginalChecked());

    // Activated was never called, so no earlier rectangle is on record: only the size goes back to
    // 800 by 600 and the window stays at 70, 90.
    placement.BackToOriginal(window);
    EXPECT_EQ(window, (WindowRect{70, 90, 800, 600}));
    EXPECT_FALSE(placement.KeepChecked());
    EXPECT_TRUE(placement.OriginalChecked());
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_kkset_1.txt"));
}

TEST(WindowPanelDragTest, MovesThePanelByTheCursorsTravel)
{
    // MouseMove shifts the panel by the distance from the last noted position, then notes the new
    // one. From 10, 10 to 25, 4 is +15, -6, so 100, 200 becomes 115, 194.
    sx::PanelDrag drag;
    WindowRect panel{100, 200, 300, 150};

    drag.MouseDown(sx::MouseButton::Right, 10, 10);
    EXPECT_FALSE(drag.MouseMove(&panel, 50, 50)); // only the left button drags
    EXPECT_EQ(panel, (WindowRect{100, 200, 300, 150}));

    drag.MouseDown(sx::MouseButton::Left, 10, 10);
    EXPECT_TRUE(drag.MouseMove(&panel, 25, 4));
    EXPECT_EQ(panel, (WindowRect{115, 194, 300, 150}));

    // Another control under the mouse only moves the noted position along.
    EXPECT_FALSE(drag.MouseMove(nullptr, 100, 100));
    // Measured from 100, 100 and not from 25, 4: the step is +1, +3, so the panel does not jump
    // when the mouse returns to it.
    EXPECT_TRUE(drag.MouseMove(&panel, 101, 103));
    EXPECT_EQ(panel, (WindowRect{116, 197, 300, 150}));

    // Releasing a button other than the one that began the drag must not end it.
    drag.MouseUp(sx::MouseButton::Right);
    EXPECT_TRUE(drag.Dragging());
    drag.MouseUp(sx::MouseButton::Left);
    EXPECT_FALSE(drag.MouseMove(&panel, 300, 300));
    EXPECT_EQ(panel, (WindowRect{116, 197, 300, 150}));
}

} // namespace
