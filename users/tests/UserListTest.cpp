/*
 * Checks the way from folder rows to the user list's output files. BuildListDialogRows filters and
 * reorders the comma-separated fields, FillListDialogTable sorts, numbers and shortens them into
 * cells, and the CSV and print writers turn that table into lines. A change in cell order
 * therefore shows up in both files. The helpers for class, name, state and title texts are also
 * tested alone. File tests compare whole contents in CP932, so column order, blank fields and CRLF
 * endings all count.
 */
#include <gtest/gtest.h>

#include "common/PrintHandOver.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "users/UserList.h"

namespace {

using namespace sx::users;

class UserListTest : public sx::testing::ProgramFixture {
protected:
    // Expected texts are written in Unicode and converted here, because the output files hold
    // CP932 and are compared byte for byte.
    std::string Cp932(UnicodeStringView text) const { return plat::Utf16ToCp932(text); }
};

// Rows of the main window's shown user list, as the folder listing makes them.
const std::vector<UnicodeString> kPupilRows = {
    u"1,1012190002,1,3:A組,12,佐藤　花子／サトウ　ハナコ,通常,1",
    u"1,1012190001,1,12:B組,5,山田　太郎／ヤマダ　タロウ,通常,0",
    u"1,1012190003,10,3,1,伊藤　一郎,*未更新,1",
};
const std::vector<UnicodeString> kStaffRows = {
    u"2,2012000002,3,国語,鈴木　次郎／スズキ　ジロウ,1",
    u"2,2012000001,1,数学,田中　三郎,2",
};

// The staff shape goes by field count and not by the kind in front: pupil rows with seven or eight
// fields pass too, cut to six. Callers have to ask for the kind that matches the folder.
TEST_F(UserListTest, RowsTakeOnlyTheirKindsShape)
{
    const std::vector<UnicodeString> shown = {u"", u"1,1012190001,1,3,5,山田,通常,1", u"1,1012190004,1,3,5,山田,通常",
                                              u"2,2012000001,1,数学,田中,1,extra"};
    // The leading kind moves behind the name, which makes the ID the first field. The empty row
    // and the row one field short are dropped without an error.
    EXPECT_EQ(BuildListDialogRows(shown, kListPupils), (std::vector<UnicodeString>{u"1012190001,1,3,5,山田,1,通常,1"}));
    // Staff rows need six fields or more; a pupil row has eight.
    EXPECT_EQ(BuildListDialogRows(shown, kListStaff),
              (std::vector<UnicodeString>{u"1012190001,1,3,5,1,山田", u"1012190004,1,3,5,1,山田",
                                          u"2012000001,1,数学,田中,2,1"}));
}

TEST_F(UserListTest, OutputFormsOfClassAndName)
{
    // Choice 0 takes the class text after the first colon or the name before the first full-width
    // slash, 1 takes the other half, and 2 keeps the whole. Text without the separator comes back
    // unchanged, so one input can serve both functions.
    struct Case {
        int choice;
        const char16_t *text, *classText, *nameText;
    } cases[] = {
        {0, u"3:A組", u"A組", u"3:A組"},
        {1, u"3:A組", u"3", u"3:A組"},
        {2, u"3:A組", u"3:A組", u"3:A組"},
        {1, u"3", u"3", u"3"},
        {0, u"山田／ヤマダ／x", u"山田／ヤマダ／x", u"山田"},
        {1, u"山田／ヤマダ／x", u"山田／ヤマダ／x", u"ヤマダ／x"},
        {1, u"山田/ヤマダ", u"山田/ヤマダ", u"山田/ヤマダ"}, // the grid splits only at the full-width slash
        {0, u"a:b:c", u"b:c", u"a:b:c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassTextForOutput(c.choice, c.text), c.classText) << c.choice;
        EXPECT_EQ(NameTextForOutput(c.choice, c.text), c.nameText) << c.choice;
    }
    // Only the number before the colon counts. It is filled with zeros up to the width but not cut
    // when longer, and text without a number gives zeros.
    EXPECT_EQ(PadNumberText(u"3:A組", 2), u"03");
    EXPECT_EQ(PadNumberText(u"12:B組", 2), u"12");
    EXPECT_EQ(PadNumberText(u"10", 1), u"10");
    EXPECT_EQ(PadNumberText(u"x", 2), u"00");
}

TEST_F(UserListTest, StateTexts)
{
    // For pupils a mark starting with * wins over the code, otherwise 0 and 2 have their own texts
    // and the unknown code 7 shows the mark. For staff only code 1 is 通常, so 2 means 無効 here but
    // 未更新 for a pupil.
    struct Case {
        int kind;
        const char16_t *code, *mark, *text;
    } cases[] = {
        {kListPupils, u"0", u"通常", u"無効"},
        {kListPupils, u"1", u"通常", u"通常"},
        {kListPupils, u"2", u"通常", u"未更新"},
        {kListPupils, u"7", u"通常", u"通常"},
        {kListPupils, u"0", u"*未更新", u"*未更新"},
        {kListStaff, u"0", u"", u"無効"},
        {kListStaff, u"1", u"", u"通常"},
        {kListStaff, u"2", u"", u"無効"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListStateText(c.kind, c.code, c.mark), c.text) << plat::ToUtf8(c.code);
}

std::vector<UnicodeString> Column(const ListTable& table, std::size_t col)
{
    // at() throws on a row that is too short, so a missing cell fails the test instead of reading
    // past the end.
    std::vector<UnicodeString> cells;
    for (const ListCells& row : table)
        cells.push_back(row.at(col));
    return cells;
}

TEST_F(UserListTest, OrdersByNumberClassAndName)
{
    const std::vector<UnicodeString> rows = BuildListDialogRows(kPupilRows, kListPupils);
    // Cell 0 is the running number given after sorting; the ID follows in cell 1. The last two
    // arguments are the class and name choices.
    const ListTable byNumber = FillListDialogTable(rows, kListPupils, kSortByNumber, 0, 0);
    EXPECT_EQ(Column(byNumber, 0), (std::vector<UnicodeString>{u"1", u"2", u"3"}));
    EXPECT_EQ(Column(byNumber, 1), (std::vector<UnicodeString>{u"1012190001", u"1012190002", u"1012190003"}));
    // Keys 11205, 10312 and 100301: grade 10 sorts among grade 1 as text.
    const ListTable byClass = FillListDialogTable(rows, kListPupils, kSortByClass, 0, 0);
    EXPECT_EQ(Column(byClass, 1), (std::vector<UnicodeString>{u"1012190003", u"1012190002", u"1012190001"}));
    const ListTable byName = FillListDialogTable(rows, kListPupils, kSortByName, 0, 0);
    EXPECT_EQ(Column(byName, 5), (std::vector<UnicodeString>{u"伊藤　一郎", u"佐藤　花子", u"山田　太郎"}));

    // The same name goes by the rest of the row, that is by user number.
    const std::vector<UnicodeString> twins =
        BuildListDialogRows({u"1,1012190009,1,1,1,山田,通常,1", u"1,1012190008,2,1,1,山田,通常,1"}, kListPupils);
    // The twin with the lower ID comes second in the input and is in grade 2, so neither input
    // order nor grade can give this result.
    EXPECT_EQ(Column(FillListDialogTable(twins, kListPupils, kSortByName, 0, 0), 1),
              (std::vector<UnicodeString>{u"1012190008", u"1012190009"}));

    const ListTable staff =
        FillListDialogTable(BuildListDialogRows(kStaffRows, kListStaff), kListStaff, kSortByClass, 2, 2);
    // Stops here on a wrong size, because the next lines index both rows.
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_EQ(staff[0], (ListCells{u"1", u"2012000001", u"1", u"数学", u"田中　三郎", u"無効", u"2"}));
    EXPECT_EQ(staff[1][4], u"鈴木　次郎／スズキ　ジロウ");
}

TEST_F(UserListTest, TitleFromTheEntryYearText)
{
    // The part after the comma goes in front of the year. Without a comma the whole text is used
    // with a space behind it, and staff ignore the text.
    EXPECT_EQ(ListTitle(kListPupils, u"2019,1年生"), u"1年生・2019年度入学生");
    EXPECT_EQ(ListTitle(kListPupils, u"2019"), u"2019 年度入学生");
    EXPECT_EQ(ListTitle(kListStaff, u"2019,1年生"), u"職員");
}

TEST_F(UserListTest, PupilFilesByteForByteInEachNameForm)
{
    const std::vector<UnicodeString> rows = BuildListDialogRows(kPupilRows, kListPupils);
    const UnicodeString title = u"1年生・2019年度入学生";
    struct Case {
        int nameChoice;
        const char16_t *csvName1, *csvName2, *printName1, *printName2;
    } cases[] = {
        {0, u"山田　太郎", u"佐藤　花子", u"山田　太郎", u"佐藤　花子"},
        {1, u"ヤマダ　タロウ", u"サトウ　ハナコ", u"ヤマダ　タロウ", u"サトウ　ハナコ"},
        {2, u"山田　太郎／ヤマダ　タロウ", u"佐藤　花子／サトウ　ハナコ", u"山田　太郎／ヤマダ　タロウ",
         u"佐藤　花子／サトウ　ハナコ"},
    };
    for (const Case& c : cases) {
        // Class choice 1 leaves only the number, so 12:B組 is written as 12. The name is already
        // shortened in the table.
        const ListTable table = FillListDialogTable(rows, kListPupils, kSortByNumber, 1, c.nameChoice);
        ASSERT_EQ(WriteUserListCsv(kListPupils, u"\\list.csv", title, u"2026/4/10", table), 0);
        const UnicodeString csv = UnicodeString(u"利用者一覧：,1年生・2019年度入学生,2026/4/10\r\n"
                                                u" \r\n"
                                                u"番号,ID,年,組,席,氏名,状態\r\n"
                                                u"1,1012190001,1,12,5,") +
                                  c.csvName1 + u",無効\r\n2,1012190002,1,3,12," + c.csvName2 +
                                  u",通常\r\n3,1012190003,10,3,1,伊藤　一郎,*未更新\r\n";
        EXPECT_EQ(tree.Read(u"\\list.csv"), Cp932(csv)) << c.nameChoice;

        const UnicodeString path = sx::PrintDataPath(sx::kUserListPrint.dataName);
        // The two flags open the first print line as 1,0 and the list kind follows. The name
        // choice is not written there; that value stays 1 in all three cases.
        ASSERT_EQ(WriteUserPrintData(kListPupils, path, {true, false, c.nameChoice}, title, u"2026/4/10", table), 0);
        const UnicodeString print = UnicodeString(u"1,0,1,利用者一覧：1年生・2019年度入学生,2026/4/10\r\n"
                                                  u"番号,年組席,氏名,ID,状態\r\n"
                                                  u"1,1年12組5席,") +
                                    c.printName1 + u",1012190001,無効\r\n2,1年3組12席," + c.printName2 +
                                    u",1012190002,通常\r\n3,10年3組1席,伊藤　一郎,1012190003,*未更新\r\n";
        // The path is spelled out to pin down where PrintDataPath puts the data.
        EXPECT_EQ(tree.Read(u"C:\\SX4FPTMP\\sx4fpkuserdata.$$$"), Cp932(print)) << c.nameChoice;
    }
}

TEST_F(UserListTest, StaffFilesByteForByteInEachNameForm)
{
    struct Case {
        int nameChoice;
        const char16_t *shown, *printed;
    } cases[] = {
        {0, u"鈴木　次郎", u"鈴木　次郎"},
        {1, u"スズキ　ジロウ", u"スズキ　ジロウ"},
        {2, u"鈴木　次郎／スズキ　ジロウ", u"鈴木　次郎／スズキ　ジロウ"},
    };
    for (const Case& c : cases) {
        const ListTable table = FillListDialogTable(BuildListDialogRows(kStaffRows, kListStaff), kListStaff,
                                                    kSortByNumber, 0, c.nameChoice);
        // Staff lines have no state column, although the table holds a state cell.
        ASSERT_EQ(WriteUserListCsv(kListStaff, u"\\staff.txt", u"職員", u"2026/4/10", table), 0);
        EXPECT_EQ(tree.Read(u"\\staff.txt"), Cp932(UnicodeString(u"利用者一覧：,職員,2026/4/10\r\n"
                                                                 u" \r\n"
                                                                 u"番号,ID,所属コード,所属,氏名\r\n"
                                                                 u"1,2012000001,1,数学,田中　三郎\r\n"
                                                                 u"2,2012000002,3,国語,") +
                                                   c.shown + u"\r\n"))
            << c.nameChoice;
        const UnicodeString path = sx::PrintDataPath(sx::kUserListPrint.dataName);
        ASSERT_EQ(WriteUserPrintData(kListStaff, path, {false, true, c.nameChoice}, u"職員", u"2026/4/10", table), 0);
        // The print reads the shown name again; 田中　三郎 has no reading, so it stays.
        EXPECT_EQ(tree.Read(path), Cp932(UnicodeString(u"0,1,2,利用者一覧：職員,2026/4/10\r\n"
                                                       u"番号,所属,氏名,ID\r\n"
                                                       u"1,数学,田中　三郎,2012000001, \r\n"
                                                       u"2,国語,") +
                                         c.printed + u",2012000002, \r\n"))
            << c.nameChoice;
    }
}

TEST_F(UserListTest, EmptyFolderAfterAFullOneWritesHeadersOnly)
{
    const UnicodeString path = sx::PrintDataPath(sx::kUserListPrint.dataName);
    const ListTable full = FillListDialogTable(BuildListDialogRows(kPupilRows, kListPupils), kListPupils, 0, 0, 0);
    // Both files are filled first, so rows left over from an earlier, longer output would show up
    // below.
    ASSERT_EQ(WriteUserPrintData(kListPupils, path, {}, u"t", u"d", full), 0);
    ASSERT_EQ(WriteUserListCsv(kListPupils, u"\\a.csv", u"t", u"d", full), 0);

    const ListTable empty = FillListDialogTable(BuildListDialogRows({}, kListPupils), kListPupils, 0, 0, 0);
    EXPECT_TRUE(empty.empty());
    ASSERT_EQ(WriteUserPrintData(kListPupils, path, {}, u"t", u"d", empty), 0);
    EXPECT_EQ(tree.Read(path), Cp932(u"0,0,1,利用者一覧：t,d\r\n番号,年組席,氏名,ID,状態\r\n"));
    ASSERT_EQ(WriteUserListCsv(kListPupils, u"\\a.csv", u"t", u"d", empty), 0);
    EXPECT_EQ(tree.Read(u"\\a.csv"), Cp932(u"利用者一覧：,t,d\r\n \r\n番号,ID,年,組,席,氏名,状態\r\n"));
}

TEST_F(UserListTest, FilesStopAtTheFirstEmptyNumberAndAtAThousand)
{
    ListTable table(1005, ListCells{u"1", u"2012000001", u"1", u"数学", u"田中", u"通常", u"1"});
    // 1000 rows plus two heading lines; the CSV has three, because a line with a single space
    // follows its title.
    EXPECT_EQ(UserPrintDataLines(kListStaff, {}, u"職員", u"d", table).size(), 1002u);
    EXPECT_EQ(UserListCsvLines(kListStaff, u"職員", u"d", table).size(), 1003u);
    // The fifth row loses its number, so four rows and two heading lines remain, although numbered
    // rows follow.
    table[4][0].clear();
    EXPECT_EQ(UserPrintDataLines(kListStaff, {}, u"職員", u"d", table).size(), 6u);
}

TEST_F(UserListTest, NameAndReading)
{
    // Unlike NameTextForOutput, this splits at the half-width slash too. A missing reading comes
    // back empty and a long one is cut to 30 characters.
    EXPECT_EQ(SplitNameReading(u"山田／ヤマダ"), std::make_pair(UnicodeString(u"山田"), UnicodeString(u"ヤマダ")));
    EXPECT_EQ(SplitNameReading(u"山田/ヤマダ"), std::make_pair(UnicodeString(u"山田"), UnicodeString(u"ヤマダ")));
    EXPECT_EQ(SplitNameReading(u"山田"), std::make_pair(UnicodeString(u"山田"), UnicodeString()));
    const UnicodeString longReading(40, u'ア');
    EXPECT_EQ(SplitNameReading(u"山田／" + longReading).second, UnicodeString(30, u'ア'));
}

TEST_F(UserListTest, UnwritableCsvReportsMinusOne)
{
    // A directory under the file's name makes the write fail.
    plat::ForceDirectories(u"\\taken.csv");
    EXPECT_EQ(WriteUserListCsv(kListPupils, u"\\taken.csv", u"t", u"d", {}), -1);
}

} // namespace
