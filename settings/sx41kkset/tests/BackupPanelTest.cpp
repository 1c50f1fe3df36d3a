/*
 * Drives the weekly backup schedule through its click functions and checks the row of days, the
 * returned message, the set file and changedMark. page.bkset picks a set and panel.driveText a
 * drive; day clicks and presets then put that drive into panel.schedule, and BackupWriteClick
 * turns the row into セットN.txt. BackupSetClick and ReadBackupSet bring a file back into the row.
 * Order matters: day and preset clicks are refused while the drive text is empty, and a write with
 * set 0 does nothing.
 */
#include "settings/sx41kkset/BackupPanel.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/FileIO.h"
#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

const std::array<UnicodeString, 7> kEmptyRow{};

class BackupSetsTest : public kkset_test::KksetFixture {
protected:
    void SetUp() override
    {
        // Passing the switch through BackupSwitchClick enables the lists the way a user would.
        // That click marks the settings as changed, so the mark is cleared last and a test sees
        // just its own changes.
        page.tanbkup = true;
        sx::BackupSwitchClick(page, state);
        panel.driveItems = {sx::kNoBackupItem, u"C", u"E"};
        state.changedMark = 0;
    }

    // Copies columns 0 (Monday) to 6 (Sunday). The schedule also has an index 7, so it cannot be
    // compared with a seven-entry row directly.
    std::array<UnicodeString, 7> Days() const
    {
        std::array<UnicodeString, 7> days;
        for (int d = 0; d < 7; ++d)
            days[d] = panel.schedule[d];
        return days;
    }

    sx::TerminalPage page;
    sx::BackupPanel panel;
};

TEST_F(BackupSetsTest, PresetsAddDaysAndTheSetFileHoldsSevenLines)
{
    page.bkset = 2;
    EXPECT_EQ(sx::BackupSetClick(page, panel, state), u"セットを作成してください。");
    panel.driveText = u"E";
    // Preset 2 fills columns 0, 2 and 4. Preset 9 then adds column 5 and keeps those three,
    // because a preset does not clear the row first.
    EXPECT_EQ(sx::BackupPresetClick(panel, 2), u""); // 月水金曜日（隔日）
    EXPECT_EQ(sx::BackupPresetClick(panel, 9), u""); // 毎土曜日
    EXPECT_TRUE(panel.writeEnabled);
    EXPECT_EQ(Days(), (std::array<UnicodeString, 7>{u"E", u"", u"E", u"", u"E", u"E", u""}));

    // Cleared again so that the 1 expected below can come only from the write.
    state.changedMark = 0;
    int result = -1;
    EXPECT_EQ(sx::BackupWriteClick(page, panel, state, &result), u"バックアップセットを作成しました。");
    EXPECT_EQ(result, 0);
    // One "day,drive" line per column, with CRLF endings. Days without a backup keep their line
    // with an empty drive, since a file of fewer than seven lines is refused when read.
    EXPECT_EQ(tree.Read(u"C:\\SX41LENV\\セット2.txt"), "0,E\r\n1,\r\n2,E\r\n3,\r\n4,E\r\n5,E\r\n6,\r\n");
    EXPECT_TRUE(std::filesystem::exists(tree.DriveC() / "SX41LENV" / "セット2.txt"));
    EXPECT_FALSE(panel.writeEnabled);
    EXPECT_EQ(state.changedMark, 1);
}

TEST_F(BackupSetsTest, PresetsSetTheirColumns)
{
    struct Case {
        int preset;
        std::array<bool, 7> days;
    };
    // Presets 4 to 10 stand for single days, column = preset - 4: preset 4 gives column 0, preset
    // 10 gives column 6.
    const Case cases[] = {
        {1, {true, true, true, true, true, true, true}},        {2, {true, false, true, false, true, false, false}},
        {3, {false, true, false, true, false, true, false}},    {4, {true, false, false, false, false, false, false}},
        {10, {false, false, false, false, false, false, true}},
    };
    panel.driveText = u"C";
    for (const Case& c : cases) {
        // Presets add to the row, so without this the days of the previous case would remain.
        sx::ClearBackupSchedule(panel);
        sx::BackupPresetClick(panel, c.preset);
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(panel.schedule[d], c.days[d] ? u"C" : u"") << "preset " << c.preset << " day " << d;
    }
    // "リセット" and an index out of range empty the row.
    sx::BackupPresetClick(panel, 1);
    sx::BackupPresetClick(panel, 11);
    EXPECT_EQ(Days(), kEmptyRow);
}

TEST_F(BackupSetsTest, NoBackupPlacedIntoADayEmptiesIt)
{
    panel.driveText = u"E";
    sx::BackupPresetClick(panel, 1);
    panel.driveText = sx::kNoBackupItem;
    // The arguments are column and then row: day 2 in row 1, the row below the header. With the
    // "no backup" item as drive text, the click stores an empty text, not the item's caption.
    sx::BackupDayClick(panel, 2, 1);
    sx::BackupPresetClick(panel, 8); // 毎金曜日
    EXPECT_EQ(Days(), (std::array<UnicodeString, 7>{u"E", u"E", u"", u"E", u"", u"E", u"E"}));
    page.bkset = 1;
    sx::BackupWriteClick(page, panel, state);
    EXPECT_EQ(tree.Read(u"C:\\SX41LENV\\セット1.txt"), "0,E\r\n1,E\r\n2,\r\n3,E\r\n4,\r\n5,E\r\n6,E\r\n");
}

TEST_F(BackupSetsTest, WithoutADriveNothingChanges)
{
    EXPECT_EQ(sx::BackupDayClick(panel, 0, 1), u"バックアップ先ドライブを指定してください。");
    EXPECT_EQ(sx::BackupPresetClick(panel, 1), u"バックアップ先ドライブを指定してください。");
    EXPECT_EQ(Days(), kEmptyRow);
    EXPECT_FALSE(panel.writeEnabled);
    // The header row takes nothing.
    panel.driveText = u"E";
    sx::BackupDayClick(panel, 0, 0);
    EXPECT_EQ(panel.schedule[0], u"");
}

TEST_F(BackupSetsTest, ASetFileLoadsDayByDay)
{
    // Seven lines are enough for result 0, even when some give no day: "1,D,x" has a field too
    // many, 7 is past the last day and "x" is no number. The "no backup" caption on day 6 is read
    // as empty.
    tree.WriteCp932(u"C:\\SX41LENV\\セット3.txt",
                    u"0,E\r\n1,D,x\r\n2,\r\n7,F\r\n4,F\r\nx,G\r\n6,バックアップしない\r\n");
    EXPECT_EQ(sx::ReadBackupSet(panel, 3), 0);
    EXPECT_EQ(Days(), (std::array<UnicodeString, 7>{u"E", u"", u"", u"", u"F", u"", u""}));

    // Six well-formed lines are still a failure (-2), and the days loaded from set 3 are emptied,
    // not left standing.
    tree.Write(u"C:\\SX41LENV\\セット4.txt", "0,E\r\n1,E\r\n2,E\r\n3,E\r\n4,E\r\n5,E\r\n");
    EXPECT_EQ(sx::ReadBackupSet(panel, 4), -2);
    EXPECT_EQ(Days(), kEmptyRow);
    EXPECT_EQ(sx::ReadBackupSet(panel, 5), -1);
}

TEST_F(BackupSetsTest, PickingASetWithoutFileThenWritingCreatesIt)
{
    // A leftover day from before the pick; choosing a set that has no file must not carry it into
    // the new set.
    panel.schedule[0] = u"E";
    page.bkset = 5;
    EXPECT_EQ(sx::BackupSetClick(page, panel, state), u"セットを作成してください。");
    EXPECT_EQ(Days(), kEmptyRow);
    EXPECT_EQ(state.changedMark, 1);
    sx::BackupResetClick(panel);
    EXPECT_TRUE(panel.writeEnabled);
    sx::BackupWriteClick(page, panel, state);
    EXPECT_EQ(tree.Read(u"C:\\SX41LENV\\セット5.txt"), "0,\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,\r\n6,\r\n");
}

TEST_F(BackupSetsTest, NoBackupInTheSetListEmptiesTheRowAndDisablesWriting)
{
    tree.Write(u"C:\\SX41LENV\\セット1.txt", "0,E\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,\r\n6,\r\n");
    page.bkset = 1;
    EXPECT_EQ(sx::BackupSetClick(page, panel, state), u"");
    EXPECT_EQ(panel.schedule[0], u"E");
    // Set by hand, so that the false expected below is the work of the click.
    panel.writeEnabled = true;
    // With -1, a list without a selection, the click behaves as for "no backup" and sets the index
    // to 0.
    page.bkset = -1;
    EXPECT_EQ(sx::BackupSetClick(page, panel, state), u"");
    EXPECT_EQ(page.bkset, 0);
    EXPECT_EQ(Days(), kEmptyRow);
    EXPECT_FALSE(panel.writeEnabled);
    EXPECT_TRUE(page.backupListsEnabled);
    // Writing "set 0" writes nothing.
    EXPECT_EQ(sx::BackupWriteClick(page, panel, state), u"");
}

TEST_F(BackupSetsTest, AFailedWriteIsReportedAndWritingStaysPossible)
{
    page.bkset = 2;
    panel.driveText = u"E";
    sx::BackupDayClick(panel, 1, 1);
    state.changedMark = 0;
    int result = 0;
    // Makes the first write fail. The error number comes back in result and in the message, and
    // the row stays writable for another try.
    plat::InjectWriteFault(1, EIO);
    EXPECT_EQ(sx::BackupWriteClick(page, panel, state, &result), u"更新できませんでした！ errno=5");
    plat::ClearFaults();
    EXPECT_EQ(result, EIO);
    EXPECT_TRUE(panel.writeEnabled);
    EXPECT_EQ(state.changedMark, 0);
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\セット2.txt"));
}

TEST_F(BackupSetsTest, TheSwitchEnablesThePanel)
{
    page.tanbkup = false;
    sx::BackupSwitchClick(page, state);
    EXPECT_FALSE(page.pbksetEnabled);
    EXPECT_FALSE(page.backupListsEnabled);
    EXPECT_EQ(state.changedMark, 1);
    page.tanbkup = true;
    sx::BackupSwitchClick(page, state);
    EXPECT_TRUE(page.pbksetEnabled);
    EXPECT_TRUE(page.backupListsEnabled);
}

TEST_F(BackupSetsTest, TheDriveListOffersEachLetterOnceInOrder)
{
    // G has no path and is left out, E appears twice and is offered once, and F before E comes out
    // sorted.
    const std::vector<plat::DriveInfo> drives{{u'C', "/tmp/c", false},
                                              {u'F', "/media/u/usb2", true},
                                              {u'E', "/media/u/usb", true},
                                              {u'G', {}, true},
                                              {u'E', "/media/u/usb", true}};
    EXPECT_EQ(sx::BackupDriveItems(drives, sx::kNoBackupItem), (std::vector<UnicodeString>{sx::kNoBackupItem, u"C", u"E", u"F"}));

    sx::FillBackupDriveList(panel);
    // The drives after C depend on the machine running the test, so only the first two entries are
    // fixed.
    ASSERT_GE(panel.driveItems.size(), 2u);
    EXPECT_EQ(panel.driveItems[0], sx::kNoBackupItem);
    EXPECT_EQ(panel.driveItems[1], u"C"); // drive C is this tree's
}

} // namespace
