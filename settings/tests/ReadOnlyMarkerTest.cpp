/*
 * Checks how a drive is found to be write-protected and how that is kept for later.
 * `WriteReadOnlyMarker` tries a probe file first and then writes 0 or 1 to a marker, which
 * `ReadReadOnlyMarker` takes up again. Injected write faults stand in for the drive's answers and
 * count writes, so the probe has to be the first write of the call.
 */
#include "settings/ReadOnlyMarker.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

class ReadOnlyMarkerTest : public ::testing::Test {
protected:
    // An injected fault outlives the temporary tree, so a test that stops early would pass it on
    // to the next one.
    void TearDown() override { plat::ClearFaults(); }
    plat::testing::TempTree tree;
};

TEST_F(ReadOnlyMarkerTest, WritableDriveGetsTheProbeAndMarkerZero)
{
    ASSERT_FALSE(std::filesystem::exists(tree.DriveC() / "SX41LENV"));
    EXPECT_EQ(sx::WriteReadOnlyMarker(), 0);
    EXPECT_EQ(tree.Read(sx::kReadOnlyProbePath), "TEST\r\n");
    EXPECT_EQ(tree.Read(sx::kReadOnlyMarkerPath), "0\r\n") << "the folder is made first";
    EXPECT_EQ(sx::ReadReadOnlyMarker(), 0);
}

TEST_F(ReadOnlyMarkerTest, FailedProbeMarksTheDriveWriteProtected)
{
    plat::InjectWriteFault(1, 30); // EROFS on the probe, the marker goes through
    EXPECT_EQ(sx::WriteReadOnlyMarker(), 1);
    EXPECT_FALSE(tree.Exists(sx::kReadOnlyProbePath));
    EXPECT_EQ(tree.Read(sx::kReadOnlyMarkerPath), "1\r\n");
    EXPECT_EQ(sx::ReadReadOnlyMarker(), 1);
}

TEST_F(ReadOnlyMarkerTest, AProbeTheShareDidNotAnswerLeavesTheMarkerAsItWas)
{
    // Tried with both values, since a marker rewritten with either fixed number would go unnoticed
    // for one of them.
    for (const char* before : {"1\r\n", "0\r\n"}) {
        tree.Write(sx::kReadOnlyMarkerPath, before);
        plat::InjectWriteFault(1, 107); // ENOTCONN on the probe
        EXPECT_EQ(sx::WriteReadOnlyMarker(), 0);
        EXPECT_EQ(tree.Read(sx::kReadOnlyMarkerPath), before) << "not marked protected, nor cleared";
        plat::ClearFaults();
    }
}

TEST_F(ReadOnlyMarkerTest, ReadingTakesTheLeadingNumberOrKeepsTheFlag)
{
    EXPECT_EQ(sx::ReadReadOnlyMarker(0), 0) << "no marker";
    EXPECT_EQ(sx::ReadReadOnlyMarker(1), 1) << "no marker keeps the flag";

    struct Case {
        const char* bytes;
        int current;
        int flag;
    };
    // Text without a leading number, even an empty first line, reads as 0. Only a file of no bytes
    // keeps the current flag, so "" with 1 gives 1 but CR LF with 1 gives 0.
    const Case cases[] = {
        {"1\r\n", 0, 1},     {"0\r\n", 1, 0},      {"x\r\n", 1, 0}, {"\r\n", 1, 0},
        {"12ab\r\n", 0, 12}, {"1\r\n0\r\n", 0, 1}, {"", 1, 1},      {"1", 0, 1},
    };
    for (const Case& c : cases) {
        tree.Write(sx::kReadOnlyMarkerPath, c.bytes);
        EXPECT_EQ(sx::ReadReadOnlyMarker(c.current), c.flag) << "marker bytes \"" << c.bytes << "\"";
    }
}

} // namespace
