/*
 * Checks how the kiosk's desktop shortcuts are made and how pupil year folders are listed, all
 * inside a test tree. The fixture makes the bin folder but neither the program nor the desktop
 * folder, so each test decides which of them exists. The shortcut tests compare four traces of one
 * call with each other: the returned outcome, the file on disk, the boxes shown and the text of
 * the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "kiosk/KioskSetup.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/FileIO.h"
#include "settings/DesktopShortcut.h"

namespace sx::kiosk {
namespace {

namespace fs = std::filesystem;

class KioskSetupTest : public testing::KioskFixture {
protected:
    KioskSetupTest()
    {
        bin = tree.DriveC() / "bin";
        desktop = tree.DriveC() / "Desktop";
        // The desktop folder is left out on purpose: the missing-program test proves that nothing
        // was written by finding the folder still absent.
        fs::create_directories(bin);
    }
    void PutProgram() const
    {
        std::ofstream(bin / "sx41info") << "#!/bin/sh\n";
        fs::permissions(bin / "sx41info", fs::perms::owner_all);
    }
    static std::string Slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path bin, desktop;
};

TEST_F(KioskSetupTest, WritesTheNormalAndJuniorShortcutsAndLogsThem)
{
    PutProgram();
    const ShortcutOutcome junior = MakeKioskShortcut(true, bin.string(), desktop);
    ASSERT_EQ(junior.result, 0);
    EXPECT_EQ(junior.path, desktop / DesktopFileName(kJuniorShortcutName));
    const std::string text = Slurp(junior.path);
    DesktopShortcut expected;
    expected.name = kJuniorShortcutName;
    expected.comment = kJuniorShortcutName;
    expected.program = (bin / "sx41info").string();
    expected.argument = u"43 j";
    expected.workingFolder = bin.string();
    EXPECT_EQ(text, DesktopEntryText(expected));
    // The comparison above takes its expected text from DesktopEntryText, so it could not notice
    // an argument dropped there; this literal search can.
    EXPECT_NE(text.find(" 43 j"), std::string::npos);

    const ShortcutOutcome normal = MakeKioskShortcut(false, bin.string(), desktop);
    ASSERT_EQ(normal.result, 0);
    EXPECT_EQ(normal.path, desktop / DesktopFileName(kNormalShortcutName));
    // One box for each shortcut made, so the second call must not add more than its own.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kShortcutMade);
    const UnicodeString log = Log();
    EXPECT_NE(log.find(u",401,231,起動ショートカット作成,開始,"), UnicodeString::npos);
    EXPECT_NE(log.find(u",402,232,起動ショートカット作成終了," + plat::FromUtf8(normal.path.string())),
              UnicodeString::npos);
}

TEST_F(KioskSetupTest, AMissingProgramWritesNothingAndAFailedWriteSaysSo)
{
    EXPECT_TRUE(MakeKioskShortcut(false, bin.string(), desktop).programMissing);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kShortcutNoProgram);
    EXPECT_FALSE(fs::exists(desktop));
    EXPECT_EQ(Log().find(u"ショートカット"), UnicodeString::npos) << "no log line";

    PutProgram();
    // A desktop "folder" that is a file: the write fails.
    std::ofstream(tree.DriveC() / "notafolder") << "x";
    const ShortcutOutcome failed = MakeKioskShortcut(false, bin.string(), tree.DriveC() / "notafolder");
    EXPECT_NE(failed.result, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kShortcutFailed);
    // The result code is part of the log line, so the logged number and the one returned to the
    // caller must be the same.
    EXPECT_NE(Log().find(u",403,811,起動ショートカット作成失敗," + plat::IntToStr(failed.result) + u","),
              UnicodeString::npos);
    EXPECT_EQ(Log().find(u",402,"), UnicodeString::npos) << "no success line";
}

TEST_F(KioskSetupTest, PupilYearFoldersTwoDigitsFirstAndNoStaffFolders)
{
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIDASI\\S2019");
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIDASI\\S05");
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIDASI\\T05");
    EXPECT_EQ(ListPupilYearFolders(), (std::vector<UnicodeString>{u"S05", u"S2019"}));
}

} // namespace
} // namespace sx::kiosk
