/*
 * Runs the window state files through reading, clamping, applying, saving and deleting, and reads
 * two barcode modes out of the kiosk's system file. The window cases read for a 1280 by 1024
 * screen and then look at the shared KioskWindowStates(), so the read has to come before a
 * placement is applied or written. The expected numbers show the bounds at work: a value outside
 * them turns into 0, and a 0 may later be filled from the window itself.
 */
#include <gtest/gtest.h>

#include "kiosk/WindowStates.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/FileIO.h"

namespace sx::kiosk {
namespace {

class WindowStatesTest : public testing::KioskFixture {
protected:
    // The four lines of a file are width, height, left and top, in the order of Placement's
    // fields.
    void PutLines(int slot, const char16_t* text) const { tree.WriteCp932(WindowStatePath(slot), text); }
};

TEST_F(WindowStatesTest, NothingIsRestoredWithoutTheMarker)
{
    PutLines(kMainWindow, u"1024\r\n768\r\n10\r\n20\r\n");
    // Neither the remember flag nor the main window's file is enough to turn restoring on, so the
    // stored placement stays empty.
    tree.WriteCp932(kRememberFlagPath, u"1\r\n");
    ReadWindowStateFiles(1280, 1024);
    const WindowStates& s = KioskWindowStates();
    EXPECT_TRUE(tree.Exists(kWindowStateFolder) || plat::DirectoryExists(kWindowStateFolder));
    EXPECT_EQ(s.remember, 1);
    EXPECT_FALSE(s.restore);
    EXPECT_EQ(s.stored[kMainWindow], Placement{});
}

TEST_F(WindowStatesTest, ReadsFourLineFilesAndZeroesWhatLiesOutOfBounds)
{
    // With a height of 1024 the highest top allowed is 974, so 980 becomes 0, as does the left of
    // -8.
    PutLines(kEnvWindow, u"800\r\n600\r\n-8\r\n980\r\n");
    PutLines(kMainWindow, u"1024\r\n768\r\n1500\r\n20\r\n");
    PutLines(kListWindow, u"1000\r\n700\r\n"); // three lines or fewer: ignored
    // A height of 2000 exceeds the screen and takes the good width of 400 to 0 with it, while the
    // position 5, 6 is kept.
    PutLines(kDetailWindow, u"400\r\n2000\r\n5\r\n6\r\n");
    ReadWindowStateFiles(1280, 1024);
    const WindowStates& s = KioskWindowStates();
    EXPECT_TRUE(s.restore);
    EXPECT_EQ(s.remember, 0);
    EXPECT_EQ(s.stored[kEnvWindow], (Placement{800, 600, 0, 0})) << "top above height - 50";
    EXPECT_EQ(s.stored[kMainWindow], (Placement{1024, 768, 0, 20}));
    EXPECT_EQ(s.stored[kListWindow], Placement{});
    EXPECT_EQ(s.stored[kDetailWindow], (Placement{0, 0, 5, 6})) << "a bad size waits for the window's own";
}

TEST_F(WindowStatesTest, ActivationTakesTheWindowsOwnSizeAndTheRuleOfItsPosition)
{
    PutLines(kEnvWindow, u"800\r\n600\r\n0\r\n0\r\n");
    PutLines(kListWindow, u"400\r\n700\r\n0\r\n30\r\n");
    ReadWindowStateFiles(1280, 1024);
    Placement own;
    // The list's width of 400 gives way to the window's own 1002 but its height of 700 stays; its
    // left of 0 falls back to 100 under NotZero, and its top of 30 is taken.
    const Placement current{1002, 583, 100, 50};
    // The hit list takes a stored position only when it is not 0.
    EXPECT_EQ(ApplyPlacement(kListWindow, current, true, own, PositionRule::NotZero), (Placement{1002, 700, 100, 30}));
    EXPECT_EQ(own, current);
    EXPECT_EQ(KioskWindowStates().stored[kListWindow], (Placement{1002, 700, 100, 30}));
    // The others take 0 too.
    EXPECT_EQ(ApplyPlacement(kEnvWindow, current, true, own, PositionRule::NotNegative), (Placement{800, 600, 0, 0}));

    // With restoring off the window stays where it is, yet the stored entry still takes its size,
    // with the position left at 0.
    KioskWindowStates().restore = false;
    EXPECT_EQ(ApplyPlacement(kMainWindow, current, true, own, PositionRule::NotNegative), current);
    EXPECT_EQ(KioskWindowStates().stored[kMainWindow], (Placement{1002, 583, 0, 0}));
}

TEST_F(WindowStatesTest, SavesClampedAndReleasesTheWholeSet)
{
    ReadWindowStateFiles(1280, 1024);
    ASSERT_EQ(WriteRememberFlag(1), 0);
    EXPECT_EQ(tree.Read(kRememberFlagPath), "1\r\n");
    // WritePlacement is given no screen size: the 1400 is cut to the 1280 passed to the read
    // above.
    ASSERT_EQ(WritePlacement(kMainWindow, {1400, 700, -8, -8}), 0);
    EXPECT_EQ(tree.Read(WindowStatePath(kMainWindow)), "1280\r\n700\r\n0\r\n0\r\n");
    for (int slot = 0; slot <= 5; ++slot)
        PutLines(slot, u"1\r\n");
    // Set by hand, since the read of an empty tree need not have turned it on; otherwise the last
    // check would prove nothing.
    KioskWindowStates().restore = true;
    ReleaseWindowStates();
    for (int slot = 0; slot <= 5; ++slot)
        EXPECT_FALSE(tree.Exists(WindowStatePath(slot))) << slot;
    EXPECT_FALSE(tree.Exists(kRememberFlagPath));
    EXPECT_FALSE(KioskWindowStates().restore);
}

TEST_F(WindowStatesTest, BarcodeModesFromTheKiosksOwnFile)
{
    BarcodeModes modes;
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"4,3\r\n5,2\r\n");
    ReadBarcodeLayoutEnv(modes);
    EXPECT_EQ(modes.book, 0) << "the system settings file is not this one";
    EXPECT_EQ(modes.user, 0);
    // The first field picks the mode, 4 for book and 5 for user, and the second is its value; a
    // third field does no harm, and a lone 4 leaves the book mode at 2.
    tree.WriteCp932(kKioskSystemFilePath, u"4,2,x\r\n5,2\r\n4\r\n");
    ReadBarcodeLayoutEnv(modes);
    EXPECT_EQ(modes.book, 2);
    EXPECT_EQ(modes.user, 2);
    // The same modes object goes through all the reads, so the 2 kept for book comes from the read
    // before.
    tree.WriteCp932(kKioskSystemFilePath, u"4,\r\n5,abc\r\n");
    ReadBarcodeLayoutEnv(modes);
    EXPECT_EQ(modes.book, 2) << "an empty field keeps the mode";
    EXPECT_EQ(modes.user, 0) << "a text reads as 0";
    tree.WriteCp932(kKioskSystemFilePath, u"4,3\r\n4,1\r\n");
    ReadBarcodeLayoutEnv(modes);
    EXPECT_EQ(modes.book, 1) << "the later line";
}

} // namespace
} // namespace sx::kiosk
