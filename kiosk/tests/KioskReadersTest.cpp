/*
 * Checks the kiosk's readers for its settings files, the menu build list, the write-protection
 * marker and the holdings status, and the mapping of mode words to menu numbers. The settings
 * readers fill a KioskSettings and report a missing file by a negative code. Two of them also
 * reach beyond that struct: the system settings set the shared lock mode, and the read-only marker
 * changes how LockSharedFile answers from then on.
 */
#include <gtest/gtest.h>

#include "common/LockFiles.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/tests/KioskFixture.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class KioskReadersTest : public testing::KioskFixture {};

TEST_F(KioskReadersTest, SettingsFilesAsTheKioskKeepsThem)
{
    KioskSettings s;
    EXPECT_EQ(ReadKioskTerminalEnv(s), -1);
    EXPECT_EQ(ReadKioskSchoolEnv(s), -1);
    EXPECT_TRUE(s.schoolNumber3.empty());
    EXPECT_EQ(ReadKioskSystemEnv(s), -2);
    EXPECT_EQ(CheckNewerMenuBuild(s), -1);

    // Lines are found by their leading number, so their order is free and a blank line between
    // them does no harm.
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"4,1\r\n\r\n1,7\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,12\r\n2,ひがし小学校\r\n");
    EXPECT_EQ(ReadKioskTerminalEnv(s), 0);
    EXPECT_EQ(s.terminalNumber, 7);
    EXPECT_TRUE(s.touchAreas);
    EXPECT_EQ(ReadKioskSchoolEnv(s), 0);
    EXPECT_EQ(s.schoolNumberText, u"12");
    EXPECT_EQ(s.schoolNumber3, u"012");
    EXPECT_EQ(s.schoolName, u"ひがし小学校");

    // A wait that is absent or 0 becomes 5 and one of 45 is cut to 30; a mode of -1 becomes 0.
    const struct {
        const char16_t* line3;
        int mode, wait;
    } locks[] = {{u"3,3", 3, 5}, {u"3,2,45", 2, 30}, {u"3,-1,0", 0, 5}};
    for (const auto& c : locks) {
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", UnicodeString(c.line3) + u"\r\n7,1\r\n1,1\r\n");
        // Fresh settings for each case, so that no value is carried over from the one before.
        KioskSettings t;
        EXPECT_EQ(ReadKioskSystemEnv(t), 0);
        EXPECT_EQ(t.lockMode, c.mode) << U8(c.line3);
        EXPECT_EQ(t.lockWait, c.wait) << U8(c.line3);
        EXPECT_EQ(Locking().mode, c.mode);
        EXPECT_TRUE(t.webOff);
        EXPECT_FALSE(t.buildCheckOff);
        EXPECT_EQ(t.menuLogin, 1);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KioskReadersTest, BuildListNamesANewerBuildByTheMenuText)
{
    // The return code only tells that the list was read; the finding is in newerBuild. A line
    // counts when its first field is the menu number 43 written as 043, its build is above 34 and
    // a fourth field follows.
    const struct {
        const char16_t* line;
        bool newer;
    } cases[] = {
        {u"043,a,35,b", true}, {u"043,a,34,b", false}, {u"043,a,35", false},
        {u"43,a,35,b", false}, {u"048,a,99,b", false},
    };
    for (const auto& c : cases) {
        tree.WriteCp932(kMenuBuildListPath, UnicodeString(c.line) + u"\r\n");
        KioskSettings s;
        EXPECT_EQ(CheckNewerMenuBuild(s), 0);
        EXPECT_EQ(s.newerBuild, c.newer) << U8(c.line);
    }
}

TEST_F(KioskReadersTest, AWriteProtectedDriveAnswersEveryLockAtOnce)
{
    SetLocking(1, 2);
    UseKioskLocking();
    HoldLock(u"kidoumenu", 5);
    tree.WriteCp932(u"C:\\SX41LENV\\readonly.txt", u"1\r\n");
    KioskSettings s;
    ReadKioskReadOnlyMarker(s);
    EXPECT_EQ(s.readOnly, 1);
    // The third argument 1 takes a lock and 9 releases it. On a write-protected drive both answer
    // 1 at once, without creating a lock file or removing the one already held.
    EXPECT_EQ(LockSharedFile(u"kidoumenu", 3, 1), 1);
    EXPECT_EQ(LockSharedFile(u"BKkasi0", 3, 1), 1);
    EXPECT_FALSE(tree.Exists(LockFilePath(u"BKkasi0")));
    EXPECT_EQ(LockSharedFile(u"kidoumenu", 3, 9), 1);
    EXPECT_TRUE(tree.Exists(LockFilePath(u"kidoumenu")));
    EXPECT_EQ(tree.pauses, 0);

    // A writable drive: three tries without a mark or a time-out line.
    tree.WriteCp932(u"C:\\SX41LENV\\readonly.txt", u"0\r\n");
    ReadKioskReadOnlyMarker(s);
    EXPECT_EQ(s.readOnly, 0);
    EXPECT_EQ(LockSharedFile(u"kidoumenu", 3, 1), -1);
    // The count was still 0 before this call, so all three pauses belong to it.
    EXPECT_EQ(tree.pauses, 3);
    EXPECT_EQ(Log().find(u"排他制御タイムオーバー"), UnicodeString::npos);
    EXPECT_EQ(LockSharedFile(u"BKkasi0", 3, 1), 1);
    EXPECT_EQ(LockSharedFile(u"BKkasi0", 3, 9), 0);
    EXPECT_FALSE(tree.Exists(LockFilePath(u"BKkasi0")));
}

TEST_F(KioskReadersTest, HoldingsStatusInUseAndTheSlotOfEachNumber)
{
    PutStatus(1000, kStatusRegistered);
    PutStatus(1001, kStatusWithdrawn);
    PutStatus(1002, kStatusMissing);
    PutStatus(1003, kStatusFreeAgain);
    // Withdrawn and missing books still count as in use; a number freed again answers 0, like one
    // never used, one without a file or one out of range.
    EXPECT_EQ(ReadHoldingsRecord(1000), 1);
    EXPECT_EQ(ReadHoldingsRecord(999), 0) << "never used";
    EXPECT_EQ(ReadHoldingsRecord(1001), 1);
    EXPECT_EQ(ReadHoldingsRecord(1002), 1);
    EXPECT_EQ(ReadHoldingsRecord(1003), 0);
    EXPECT_EQ(ReadHoldingsRecord(5001), 0);
    EXPECT_EQ(ReadHoldingsRecord(0), 0);
    EXPECT_EQ(ReadHoldingsRecord(1000000), 0);
    EXPECT_FALSE(tree.Exists(HoldingsFilePath(5)));

    // Record 1000 is the last of file 0; a record naming another number is refused.
    std::string file0 = NewHoldingsFile(0);
    HoldingsRecord foreign;
    foreign.accessionNumber = 77;
    foreign.status = kStatusRegistered;
    file0.replace(999 * kHoldingsRecordBytes, kHoldingsRecordBytes, EncodeHoldingsRecord(foreign));
    tree.Write(HoldingsFilePath(0), file0);
    EXPECT_EQ(ReadHoldingsRecord(1000), -3);
    // The cut falls 10 bytes into the last record, so record 1000 is incomplete.
    tree.Write(HoldingsFilePath(0), file0.substr(0, 999 * kHoldingsRecordBytes + 10));
    EXPECT_EQ(ReadHoldingsRecord(1000), -2);
}

TEST(KioskModeTest, ModeWordsAndMenuNumbers)
{
    // The words are matched exactly: a capital J is no mode word and falls back to Normal.
    EXPECT_EQ(RunModeOf(u"j"), RunMode::Junior);
    EXPECT_EQ(RunModeOf(u"9"), RunMode::Administrator);
    EXPECT_EQ(RunModeOf(u""), RunMode::Normal);
    EXPECT_EQ(RunModeOf(u"J"), RunMode::Normal);
    EXPECT_EQ(MenuNumberOf(RunMode::Junior), 50);
    EXPECT_EQ(MenuNumberOf(RunMode::Administrator), 43);
    EXPECT_EQ(KioskIdentity().menuNumber, 43);
}

} // namespace
} // namespace sx::kiosk
