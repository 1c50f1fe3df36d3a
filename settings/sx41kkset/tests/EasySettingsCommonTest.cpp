/*
 * Exercises the parts of the easy settings program that need no window: its identity, the release
 * label, waiting for a lock, the window placement, the reports of missing files and the close.
 * Apart from the identity, the tests run on a fixture with a temporary file tree, recorded message
 * boxes and a log that can be read back. A test puts a file or a lock in place, calls the function
 * and compares its return value, the boxes and the files left behind. Where the log is compared as
 * a whole text, one extra line or changed field fails the test.
 */
#include "settings/sx41kkset/EasySettingsCommon.h"

#include "common/RunningMenuRegister.h"
#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

TEST(EasySettingsCommonTest, IdentityOfTheProgram)
{
    const sx::MenuIdentity id = sx::KksetIdentity();
    EXPECT_EQ(id.programFile, u"sx41kkset");
    EXPECT_EQ(id.buildTag, u"BBLD1024,2019/08/08$");
    EXPECT_EQ(id.menuNumber, 53);
    EXPECT_EQ(id.menuNumberText, u"053");
    EXPECT_EQ(id.buildNumber, 24);
    EXPECT_EQ(id.title, u"簡単環境設定");
    EXPECT_EQ(id.logFieldFlags, u"000000000");
    for (const UnicodeString& name : id.weekdayNames)
        EXPECT_TRUE(name.empty());
    EXPECT_FALSE(sx::KksetStartUpOptions().startDetailWithMode);
}

class EasySettingsCommonFixture : public kkset_test::KksetFixture {};

TEST_F(EasySettingsCommonFixture, ReleaseVersionFromTheMenuList)
{
    // The label changes only with result 0; for -1, -2 and -3 it keeps the text it had before the
    // call. The first line decides, so the empty line ahead of R4.1050 gives -3, while a line of
    // three spaces succeeds and yields L4.1045.
    struct Case {
        const char* bytes; // nullptr: no menu list
        int result;
        const char16_t* label;
    } cases[] = {
        {nullptr, -1, u"R4.1000"},
        {"", -2, u"R4.1000"},
        {"\r\nR4.1050,x\r\n", -3, u"R4.1000"},
        {"R4.1050,2019/08/01\r\n", 0, u"R4.1050"},
        {"   \r\n", 0, u"L4.1045"},
    };
    for (const Case& c : cases) {
        plat::DeleteFile(sx::kMenuListPath);
        if (c.bytes)
            tree.Write(sx::kMenuListPath, c.bytes);
        UnicodeString label = sx::kReleaseDesignText;
        EXPECT_EQ(sx::ReadReleaseVersion(label), c.result) << (c.bytes ? c.bytes : "none");
        EXPECT_EQ(label, c.label);
    }
}

TEST_F(EasySettingsCommonFixture, LockWaitsWithoutMarkOrLogLine)
{
    int marks = 0;
    sx::Ui().lockWaitMark = [&](bool) { ++marks; };
    // The pauses come to the wait plus one, with the wait held to 0 to 30: 3 gives 4, 45 counts as
    // 30 and gives 31, and -2 counts as 0 and gives 1.
    struct Case {
        int wait;
        int pauses;
    } cases[] = {{0, 1}, {3, 4}, {45, 31}, {-2, 1}};
    for (const Case& c : cases) {
        SetLocking(1, c.wait);
        // Another holder has the lock for the whole call, so the wait runs out and the result is
        // -1. The pause counter is reset because it would otherwise add up over the cases.
        HoldLock(u"wsysenv", 8);
        tree.pauses = 0;
        EXPECT_EQ(sx::LockSharedFile(u"wsysenv", 0, 1), -1) << c.wait;
        EXPECT_EQ(tree.pauses, c.pauses) << c.wait;
    }
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(Log(), u"");
}

TEST_F(EasySettingsCommonFixture, PlacementFileMarksAndFirstActivation)
{
    const sx::WindowRect design{0, 0, 800, 600};
    const sx::WindowRect current{40, 30, 800, 600};
    const sx::ScreenLimits screen{1920, 1080};

    sx::WindowPlacement none = sx::LoadWindowPlacement(design, current, screen);
    EXPECT_TRUE(none.OriginalChecked());
    EXPECT_FALSE(none.KeepChecked());
    EXPECT_FALSE(none.RestoreFlag());

    // The lines are width, height, left and top, while a WindowRect starts with left and top. The
    // width of 300 is below 800 and comes out as 800, so the window ends at 10, 10 with 800 by
    // 600.
    tree.WriteCp932(sx::PlacementFilePath(sx::kKksetPlacementFile), u"300\r\n600\r\n10\r\n10\r\n");
    sx::WindowPlacement placement = sx::LoadWindowPlacement(design, current, screen);
    EXPECT_TRUE(placement.KeepChecked());
    EXPECT_FALSE(placement.OriginalChecked());
    sx::WindowRect window = current;
    EXPECT_TRUE(placement.Activated(window));
    EXPECT_EQ(window, (sx::WindowRect{10, 10, 800, 600}));
    window = {200, 200, 900, 700};
    EXPECT_FALSE(placement.Activated(window)) << "placed at the first activation only";
    EXPECT_EQ(window, (sx::WindowRect{200, 200, 900, 700}));

    // Two lines instead of four set neither mark, unlike a missing file, which sets the original
    // mark.
    tree.WriteCp932(sx::PlacementFilePath(sx::kKksetPlacementFile), u"900\r\n700\r\n");
    sx::WindowPlacement shortFile = sx::LoadWindowPlacement(design, current, screen);
    EXPECT_FALSE(shortFile.KeepChecked());
    EXPECT_FALSE(shortFile.OriginalChecked());
}

TEST_F(EasySettingsCommonFixture, MissingSettingsFilesAreReportedAtTheirPlaces)
{
    sx::ReportSchoolFileMissing(-1);
    sx::ReportSystemFileMissing(-1);
    sx::KksetClose();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0], u"学校設定ファイルが見つかりません。");
    EXPECT_EQ(Texts()[1], u"システム設定ファイルが見つかりません。");
    EXPECT_EQ(Log(), u",053,103,605,学校設定データ不在エラー,-1,,\r\n"
                     u",053,104,605,システム設定ファイル不在エラー,-1,,\r\n"
                     u",053,106,003,メニュー終了,－,,\r\n");
}

TEST_F(EasySettingsCommonFixture, AFileThatCannotBeReadEndsTheStartWithoutTheMissingMessage)
{
    // The reader has shown the file error already.
    sx::ReportSchoolFileMissing(sx::kPageFileUnreadable);
    // The value is logged as -2 in place of -1; the rest of the log line is the same as for a
    // missing file.
    sx::ReportSystemFileMissing(sx::kPageFileUnreadable);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Log(), u",053,103,605,学校設定データ不在エラー,-2,,\r\n"
                     u",053,104,605,システム設定ファイル不在エラー,-2,,\r\n");
}

TEST_F(EasySettingsCommonFixture, TheCloseWritesTheEndLineBeforeItLeavesTheRegister)
{
    ASSERT_EQ(sx::RegisterRunningMenu(0, sx::kKksetMenuNumber, 1), 0);
    const std::string registered = tree.Read(sx::RunningMenuRegisterPath(0));
    // Without an entry to remove, the empty register at the end would prove nothing.
    ASSERT_FALSE(registered.empty());
    // The first write of the close fails: it must be the end line, so the
    // register is still emptied after it.
    plat::InjectWriteFault(1);
    sx::KksetClose();
    EXPECT_EQ(Log().find(u"メニュー終了"), UnicodeString::npos);
    EXPECT_EQ(tree.Read(sx::RunningMenuRegisterPath(0)), "");
}

} // namespace
