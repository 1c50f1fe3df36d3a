/*
 * Checks button layout edits by round trip: text files are read into an assignment table and a
 * position table, changed there, saved, and compared as whole file contents. One save call writes
 * both tables, the assignment first, so a failure there must leave the position file unwritten.
 * The menu list supplies captions and pictures, so it is filled before an assignment is read or
 * built. The reset and preset tests work on the files alone and leave the tables untouched.
 */
#include "launcher/LayoutEdit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "launcher/MenuStart.h"
#include "launcher/tests/LauncherFixture.h"
#include "platform/FileIO.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
namespace fs = std::filesystem;

class LayoutEditTest : public LauncherFixture {
protected:
    LayoutEditTest()
    {
        // An entry holds the menu number, the caption, two more fields and the program. Menu 1 is
        // listed but gets no image cell below, and it has no row in the usage-order result.
        menus.assignment = {u"1,簡単起動メニュー,1,1,sx41kantan.exe", u"49,簡単カウンター,81,1,sx41kcounter.exe",
                            u"23,蔵書検索,31,2,sx41skensaku.exe", u"52,簡単貸出状況,6,1,sx41ktien.exe"};
        menus.table.SetCell(49, kCellImage, u"sx41kcounter.bmp");
        menus.table.SetCell(23, kCellImage, u"sx41skensaku.bmp");
        menus.table.SetCell(52, kCellImage, u"sx41ktien.bmp");
    }
    MenuList menus;
    AssignmentTable table;
    PositionTable positions;
};

TEST_F(LayoutEditTest, AUsageOrderSaveWritesItsHeaderBack)
{
    // The counts give the order 23 (12), 49 (3), 52 (0), which differs from the list order. A menu
    // with count 0 still gets a button.
    menus.table.SetCell(49, kCellUsage, u"3");
    menus.table.SetCell(23, kCellUsage, u"12");
    menus.table.SetCell(52, kCellUsage, u"0");
    ASSERT_EQ(ReadButtonAssignment(menus, table), 0); // the first start
    ASSERT_EQ(FillAssignmentByUsage(menus, table), 0);
    EXPECT_EQ(SaveButtonAssignment(table, positions), 0);
    // The leading 1 of the header marks usage order; 3 rows and 4 columns follow, as LayoutOf
    // confirms after the second read.
    EXPECT_EQ(tree.Read(kAssignmentPath), Lines({u"1,3,4,", u"1,23,蔵書検索,sx41skensaku",
                                                 u"2,49,簡単カウンター,sx41kcounter", u"3,52,簡単貸出状況,sx41ktien"}));
    // The positions table was never filled, yet row 0 and a row for each of the three buttons are
    // written, with zeros for the blank fields.
    EXPECT_EQ(tree.Read(kPositionPath), Lines({u"0,0,0,0", u"1,0,0,0", u"2,0,0,0", u"3,0,0,0"}));
    ASSERT_EQ(ReadButtonAssignment(menus, table), 0);
    const ButtonLayout layout = LayoutOf(table);
    EXPECT_TRUE(layout.usageOrder);
    EXPECT_EQ(layout.rows, 3);
    EXPECT_EQ(layout.columns, 4);
}

TEST_F(LayoutEditTest, ASaveAfterADragAndAListAssignmentReadsBack)
{
    tree.WriteCp932(kAssignmentPath, u"0,2,2,\r\n1,49,カウンター,sx41kcounter\r\n2,23,検索,sx41skensaku\r\n");
    ASSERT_EQ(ReadButtonAssignment(menus, table), 0);
    ASSERT_EQ(ReadButtonPositions(positions), 0);
    // A move sets fields 1 and 2 of its row and a size sets field 3, so the saved lines become
    // 0,40,300, and 1,0,0,5.
    RecordButtonMove(positions, 0, 40, 300);
    RecordButtonSize(positions, 1, 5);
    // Button 3's row was empty: it gets its position, so the save keeps it;
    // a caption with a blank or a comma is quoted.
    ListAssignment assigned;
    // Row 0 of the table is the header, so button index 3 lands in row 4.
    ASSERT_TRUE(AssignMenuFromList(table, 3, u"52,\"貸出 状況,一覧\",6,1,sx41ktien.exe", menus.table, assigned));
    EXPECT_EQ(assigned.menu, 52);
    EXPECT_EQ(assigned.caption, u"貸出 状況,一覧");
    EXPECT_EQ(assigned.picture, u"sx41ktien.bmp");
    EXPECT_FALSE(AssignMenuFromList(table, 2, u"52,x,6,1", menus.table, assigned)) << "four fields";
    EXPECT_FALSE(AssignMenuFromList(table, 2, u"", menus.table, assigned));
    SetLayoutRows(table, 3);
    SetLayoutColumns(table, 4);

    ASSERT_EQ(SaveButtonAssignment(table, positions), 0);
    // Row 3 is kept as a blank line because row 4 behind it is in use.
    EXPECT_EQ(tree.Read(kAssignmentPath),
              Lines({u"0,3,4,", u"1,49,カウンター,sx41kcounter", u"2,23,検索,sx41skensaku", u"3,,,",
                     u"4,52,\"貸出 状況,一覧\",sx41ktien.bmp"}));
    EXPECT_EQ(tree.Read(kPositionPath), Lines({u"0,40,300,", u"1,0,0,5", u"2,0,0,0", u"3,0,0,0", u"4,0,0,0"}));

    ASSERT_EQ(ReadButtonAssignment(menus, table), 0);
    ASSERT_EQ(ReadButtonPositions(positions), 0);
    EXPECT_EQ(table[4][1], u"52");
    EXPECT_EQ(table[4][2], u"貸出 状況,一覧");
    EXPECT_EQ(positions[0][1], u"40");
    EXPECT_EQ(positions[0][2], u"300");
    EXPECT_EQ(positions[1][3], u"5");
    // The stored 5 is a size step and not a length; ButtonSideOf turns it into a side of 240.
    EXPECT_EQ(ButtonSideOf(plat::LeadingInt(positions[1][3])), 240) << "\"2倍\"";
}

TEST(AssignmentListTest, EntriesShowTheMenuNumberAndName)
{
    struct Case {
        const char16_t* entry;
        const char16_t* shown;
    };
    // With a number and a caption, the text is the number, a full-width space and the unquoted
    // caption. If the caption is empty or there are no commas, the entry is shown unchanged.
    for (const Case& c : {Case{u"52,簡単貸出状況,6,1,sx41ktien.exe", u"52　簡単貸出状況"},
                          Case{u"52,\"貸出 状況,一覧\",6,1,sx41ktien.exe", u"52　貸出 状況,一覧"},
                          Case{u"7,,6,1,x.exe", u"7,,6,1,x.exe"}, Case{u"メモ", u"メモ"}})
        EXPECT_EQ(AssignmentEntryText(c.entry), c.shown) << plat::ToUtf8(c.entry);
}

TEST_F(LayoutEditTest, FileInputNeverIndexesPastTheTables)
{
    UnicodeString text = u"0,4,5\r\n";
    // Row numbers run on to 120 to go beyond the table, and six fields per line go beyond its
    // cells: 1,49,x,y fill cells 0 to 3.
    for (int k = 1; k <= 120; ++k)
        text += plat::IntToStr(k) + u",49,x,y,extra,more\r\n";
    tree.WriteCp932(kAssignmentPath, text);
    ASSERT_EQ(ReadButtonAssignment(menus, table), 0);
    EXPECT_EQ(table[99][0], u"99");
    EXPECT_EQ(table[1][4], u"") << "fields past cell 3 are dropped";

    // 500, -1 and 105 must find no row, while 104 is still taken. The blank row 0 checked below
    // shows that a bad number is not redirected there.
    tree.WriteCp932(kPositionPath, u"500,1,1,1\r\n-1,2,2,2\r\n105,3,3,3\r\n104,4,4,4\r\n");
    ASSERT_EQ(ReadButtonPositions(positions), 0);
    EXPECT_EQ(positions[104][1], u"4");
    EXPECT_EQ(positions[0][1], u"");
}

TEST_F(LayoutEditTest, AnUnwritableFileIsReportedWithItsErrno)
{
    // A folder at the assignment path makes opening it for writing fail whatever rights the test
    // runs with.
    fs::create_directories(tree.DriveC() / "SX41WARITUKE" / "sx41warituke.txt"); // a folder in its place
    table[0] = {u"0", u"4", u"5", u"", u""};
    EXPECT_NE(SaveButtonAssignment(table, positions), 0);
    EXPECT_FALSE(tree.Exists(kPositionPath)) << "nothing written after the failure";
}

TEST_F(LayoutEditTest, AResetDeletesTheThreeFiles)
{
    for (const char16_t* path : {kAssignmentPath, kPositionPath, kAssignmentEnvPath})
        tree.Write(path, "x\r\n");
    tree.Write(UsageCounterPath(49), std::string(32, '\0'));
    ResetButtonAssignment();
    for (const char16_t* path : {kAssignmentPath, kPositionPath, kAssignmentEnvPath})
        EXPECT_FALSE(tree.Exists(path)) << plat::ToUtf8(path);
    EXPECT_TRUE(tree.Exists(UsageCounterPath(49))) << "the usage counts stay";
}

TEST_F(LayoutEditTest, PresetsCopyTheirFilesOrGoBackToTheFirstStart)
{
    tree.Write(kAssignmentPath, "old\r\n");
    tree.Write(kPositionPath, "old2\r\n");
    tree.Write(PresetPath(2, false), "0,2,2,\r\n1,49,a,b\r\n");
    tree.Write(PresetPath(2, true), "0,10,10,1\r\n");
    tree.Write(PresetPath(3, false), "1,3,3,\r\n");
    EXPECT_EQ(PresetPath(2, true), u"C:\\SX41WARITUKE\\priset\\sx41warituke2.pr2");

    // The result counts the files copied: 2 for a full preset, 1 when the position file is
    // missing, 0 when both are. The steps share one tree, so each starts from the files the
    // previous one left.
    EXPECT_EQ(ApplyAssignmentPreset(2), 2);
    EXPECT_EQ(tree.Read(kAssignmentPath), "0,2,2,\r\n1,49,a,b\r\n");
    EXPECT_EQ(tree.Read(kPositionPath), "0,10,10,1\r\n");
    EXPECT_TRUE(Logged(u",1,127,608,メニュー割付設定ファイルをコピー,セット 2,"));

    // The missing second file of preset 3 leaves the position file as it was.
    EXPECT_EQ(ApplyAssignmentPreset(3), 1);
    EXPECT_EQ(tree.Read(kAssignmentPath), "1,3,3,\r\n");
    EXPECT_EQ(tree.Read(kPositionPath), "0,10,10,1\r\n");
    // Preset 4 is missing altogether.
    EXPECT_EQ(ApplyAssignmentPreset(4), 0);
    EXPECT_EQ(tree.Read(kAssignmentPath), "1,3,3,\r\n");
    // The attempt is logged even though nothing was copied.
    EXPECT_TRUE(Logged(u",1,127,608,メニュー割付設定ファイルをコピー,セット 4,"));

    // Number 5 copies nothing: it deletes both files and has its own log line. Number 6 is out of
    // range and gives -1.
    EXPECT_EQ(ApplyAssignmentPreset(5), 2);
    EXPECT_FALSE(tree.Exists(kAssignmentPath));
    EXPECT_FALSE(tree.Exists(kPositionPath));
    EXPECT_TRUE(Logged(u",1,126,608,メニュー割付を初期化（設定ファイル削除）,－,"));
    EXPECT_EQ(ApplyAssignmentPreset(6), -1);
}

} // namespace
} // namespace launcher_test
