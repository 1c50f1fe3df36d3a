/*
 * Checks how the menu list file is parsed into a MenuList and how the usage counter files are read
 * and raised. ReadMenuList turns each comma-separated line into a row of the table, adds the menus
 * on offer to the assignment list and fills the usage cell from the counter files. The tests write
 * the files into the fixture's tree first, because both sides work from what is on disk at the
 * time of the call.
 */
#include "launcher/MenuTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/tests/LauncherFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace launcher_test {
namespace {

using namespace sx::launcher;
namespace fs = std::filesystem;

class MenuTableTest : public LauncherFixture {
protected:
    // The counters need this folder: without it CountMenuStart returns -1, as the last test shows.
    MenuTableTest() { plat::ForceDirectories(kUsageFolder); }
    std::string Counter(int menu) const { return tree.Read(UsageCounterPath(menu)); }
    // Builds a 32-byte counter record with the count in the first four bytes, lowest byte first,
    // and rest in the other 28. A count of 300 gives the bytes 2c 01 00 00.
    static std::string Record(int count, char rest = '\0')
    {
        std::string bytes(32, rest);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xff);
        return bytes;
    }
    MenuList list;
};

TEST_F(MenuTableTest, TheListFillsTheTableAndTheAssignmentList)
{
    // The counter must exist before the list is read, since the usage cell is filled during that
    // read.
    tree.Write(UsageCounterPath(49), Record(12));
    // The fields are mark, number, name, program, build, explanation, second build and
    // availability, eight in all. A number out of range or not numeric also ends the carry-over to
    // a following line without a number, so that line is dropped as well.
    tree.WriteCp932(sx::kMenuListPath,
                    u",49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1\r\n" // first line: a menu line too
                    u"+,23,蔵書検索,sx41skensaku.exe,30,探す,31,2\r\n"
                    u"-,38,隠し,sx41hide.exe,10,出さない,11,1\r\n"
                    u",41,使えない,sx41off.exe,10,x,11,0\r\n"
                    u",,続き,,9,後の行,8,1\r\n"                  // field 3 empty: skipped
                    u",,続き,sx41more.exe,,,,\r\n"               // empty number: the row before
                    u",52,大文字,SX41KTIEN.EXE,5,y,6,1\r\n"
                    u",54,名前だけ,../sx41up.exe,5,y,6,0\r\n"       // a name that is more than a name
                    u",100,範囲外,sx41big.exe,1,z,1,1\r\n"
                    u",0,ゼロ,sx41zero.exe,1,z,1,1\r\n"
                    u",abc,文字,sx41abc.exe,1,z,1,1\r\n"
                    u",,その次,sx41after.exe,1,z,1,1\r\n"         // after 100 and "abc": no row
                    u",-3,負,sx41neg.exe,1,z,1,1\r\n"
                    u",60,短い,sx41short.exe,1,z,1\r\n");          // seven fields: no menu line
    ASSERT_EQ(ReadMenuList(list), 0);

    EXPECT_EQ(list.releaseLabel, u"") << "field 0 of the first line is empty";
    // Each entry is put together as number, name, second build, availability and program. Menu 38
    // is missing because of its "-" mark and menu 41 has availability 0, although both have rows
    // in the table.
    EXPECT_EQ(list.assignment, (std::vector<UnicodeString>{u"49,簡単カウンター,81,1,sx41kcounter.exe",
                                                           u"23,蔵書検索,31,2,sx41skensaku.exe",
                                                           u"52,大文字,6,1,SX41KTIEN.EXE"}));

    const MenuTable& t = list.table;
    EXPECT_EQ(t.Cell(49, kCellNumber), u"49");
    EXPECT_EQ(t.Cell(49, kCellName), u"簡単カウンター");
    EXPECT_EQ(t.Cell(49, kCellProgram), u"sx41kcounter.exe");
    // An empty mark field is stored as "*", while "+" and "-" are stored as they are.
    EXPECT_EQ(t.Cell(49, kCellMark), u"*");
    EXPECT_EQ(t.Cell(49, kCellExplanation), u"貸出と返却");
    EXPECT_EQ(t.Cell(49, kCellBuild), u"80");
    EXPECT_EQ(t.Cell(49, kCellAvailability), u"1");
    EXPECT_EQ(t.Cell(49, kCellSecondBuild), u"81");
    // The picture name is the program name with a lower-case ".exe" replaced by ".bmp".
    EXPECT_EQ(t.Cell(49, kCellImage), u"sx41kcounter.bmp");
    EXPECT_EQ(t.Cell(49, kCellUsage), u"12");
    EXPECT_EQ(t.Cell(23, kCellMark), u"+");
    EXPECT_EQ(t.Cell(23, kCellUsage), u"0") << "no counter yet";
    EXPECT_EQ(t.Cell(38, kCellName), u"隠し") << "the \"-\" menu is in the table";
    EXPECT_EQ(t.Cell(38, kCellMark), u"-");
    EXPECT_EQ(t.Cell(41, kCellAvailability), u"0");
    EXPECT_EQ(t.Cell(52, kCellProgram), u"SX41KTIEN.EXE");
    EXPECT_EQ(t.Cell(52, kCellImage), u"") << "\".EXE\" is no \".exe\"";
    // The line without a number went into row 41, over what it gives.
    EXPECT_EQ(t.Cell(41, kCellProgram), u"sx41more.exe");
    EXPECT_EQ(t.Cell(41, kCellName), u"続き");
    EXPECT_EQ(t.Cell(41, kCellExplanation), u"x") << "an empty field leaves its cell";
    EXPECT_EQ(t.Cell(41, kCellImage), u"sx41more.bmp");
    EXPECT_EQ(t.Cell(54, kCellName), u"名前だけ");
    EXPECT_EQ(t.Cell(54, kCellProgram), u"") << "never started";
    EXPECT_EQ(t.Cell(54, kCellImage), u"") << "no picture";
    EXPECT_EQ(t.Cell(60, kCellName), u"");
    // Reading a row outside the table gives an empty cell, so these calls are valid for 100 and
    // -3.
    for (int menu : {0, 100, -3})
        EXPECT_EQ(t.Cell(menu, kCellProgram), u"") << menu;
    // Each row is searched because a number handled wrongly could land in some other row than the
    // one it names.
    for (int menu = 1; menu < kMenuRows; ++menu) {
        const UnicodeString& program = t.Cell(menu, kCellProgram);
        EXPECT_TRUE(program != u"sx41big.exe" && program != u"sx41zero.exe" && program != u"sx41abc.exe" &&
                    program != u"sx41after.exe" && program != u"sx41neg.exe")
            << menu << " " << plat::ToUtf8(program);
    }
}

TEST_F(MenuTableTest, ReleaseLabelAndAnEmptyNumberAtTheStart)
{
    // The second line has no number and no row before it to continue, so its program must not show
    // up anywhere.
    tree.WriteCp932(sx::kMenuListPath, u"R4.1050,リリース\r\n,,先頭,sx41first.exe,1,a,1,1\r\n,5,五,sx41five.exe,1,b,1,1\r\n");
    ASSERT_EQ(ReadMenuList(list), 0);
    EXPECT_EQ(list.releaseLabel, u"R4.1050");
    EXPECT_EQ(list.table.Cell(5, kCellProgram), u"sx41five.exe");
    EXPECT_EQ(list.assignment, std::vector<UnicodeString>{u"5,五,1,1,sx41five.exe"});
    for (int menu = 1; menu < kMenuRows; ++menu)
        EXPECT_NE(list.table.Cell(menu, kCellProgram), u"sx41first.exe") << menu;

    // A release line of one field leaves the label to the form.
    MenuList other;
    tree.WriteCp932(sx::kMenuListPath, u"R4.1000\r\n");
    ASSERT_EQ(ReadMenuList(other), 0);
    EXPECT_EQ(other.releaseLabel, u"");
}

TEST_F(MenuTableTest, AMissingOrEmptyListIsMinusOne)
{
    // Menu 5 is loaded first so that the two failures can be told apart: both return -1, but only
    // the missing file empties the row.
    tree.WriteCp932(sx::kMenuListPath, u",5,五,sx41five.exe,1,b,1,1\r\n");
    ASSERT_EQ(ReadMenuList(list), 0);
    tree.Write(sx::kMenuListPath, "");
    EXPECT_EQ(ReadMenuList(list), -1);
    EXPECT_EQ(list.table.Cell(5, kCellProgram), u"sx41five.exe") << "an empty list leaves the table";
    fs::remove(plat::ResolvePath(sx::kMenuListPath));
    EXPECT_EQ(ReadMenuList(list), -1);
    EXPECT_EQ(list.table.Cell(5, kCellProgram), u"") << "a missing one clears it";
}

TEST_F(MenuTableTest, UsageCountersAreCreatedCountedAndShortOnesLeftAlone)
{
    // Reading a counter that does not exist gives 0, and the first count creates the file with 1.
    EXPECT_EQ(ReadUsageCount(49), 0);
    EXPECT_EQ(CountMenuStart(49), 0);
    EXPECT_EQ(Counter(49), Record(1));
    EXPECT_EQ(ReadUsageCount(49), 1);

    tree.Write(UsageCounterPath(23), Record(41, '\x7f'));
    EXPECT_EQ(CountMenuStart(23), 0);
    EXPECT_EQ(Counter(23), Record(42, '\x7f')) << "bytes 4 to 31 are kept";
    EXPECT_EQ(ReadUsageCount(23), 42);

    // The length is passed explicitly because the text holds zero bytes, which would otherwise end
    // it after the first byte. A record this short reads as 0, and counting returns -3 without
    // touching the file.
    tree.Write(UsageCounterPath(52), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(ReadUsageCount(52), 0);
    EXPECT_EQ(CountMenuStart(52), -3);
    EXPECT_EQ(Counter(52), std::string("\x05\0\0\0", 4));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(Logged(u",009,"));

    EXPECT_EQ(CountMenuStart(0), 0) << "a blank button counts as menu 0";
    EXPECT_EQ(ReadUsageCount(0), 1);

    fs::remove_all(plat::ResolvePath(kUsageFolder));
    EXPECT_EQ(CountMenuStart(49), -1);
}

} // namespace
} // namespace launcher_test
