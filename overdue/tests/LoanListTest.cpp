/*
 * Tests the list without a form: BuildLoanList filters, sorts and renumbers scanned rows, and the
 * writers turn the shown rows and their ticks into the print hand-over file, the saved CSV or the
 * dunning notices. The rows are made by hand in scan order, with ties, blanks and values where
 * text and number order differ. Written files are compared byte for byte, in CP932 with CRLF, so a
 * change in a separator or a blank line shows up too.
 */
#include "StatusFixture.h"

#include "common/DailyLog.h"
#include "common/PrintHandOver.h"
#include "overdue/LoanList.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

using namespace sx::overdue;
using namespace sx::overdue::fixture;

namespace {

// Column counts from 1 while the array starts at 0, so columns[1] is Column(2), the accession
// number. Columns not given stay as LoanRow makes them.
LoanRow MakeRow(std::vector<UnicodeString> columns)
{
    LoanRow row;
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.texts[i] = columns[i];
    return row;
}

// Columns 1 to 16 of six loans in scan order.
std::vector<LoanRow> SixLoans()
{
    // Column 13 is grade x 10000 + class x 100 + seat, so 10年1組5席 gives 100105, with 88888 for
    // staff and 99999 for the general borrower. Column 14 is the borrower's kind, 1 pupil, 2
    // staff, 3 general, and column 15 the material code. Row 4 is a loan without a known borrower
    // or title, so its other keys are blank.
    return {
        MakeRow({u"0001", u"000010", u"ぐりとぐら", u"1005260001", u"1年2組3席", u"山田", u"貸出中", u"2026/04/01",
                 u"2026/04/20", u"", u"", u"1", u"10203", u"1", u"1", u"913"}),
        MakeRow({u"0002", u"000020", u"Zoo", u"1005170002", u"10年1組5席", u"高田", u"貸出中/遅延", u"2026/03/01",
                 u"2026/03/15", u"", u"", u"1", u"100105", u"1", u"2", u"400"}),
        MakeRow({u"0003", u"000030", u"apple", u"2005000001", u"職員", u"鈴木", u"貸出中", u"2026/04/02",
                 u"2026/04/20", u"", u"", u"1", u"88888", u"2", u"1", u"726"}),
        MakeRow({u"0004", u"000040", u"", u"不明", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}),
        MakeRow({u"0005", u"000005", u"ぐりとぐら", u"1005240007", u"3年1組12席", u"佐藤", u"貸出中/遅延/予約",
                 u"2026/04/01", u"2026/04/09", u"", u"", u"1", u"30112", u"1", u"3", u"913"}),
        MakeRow({u"0006", u"000006", u"Bee", u"3005000001", u"一般", u"一般人", u"貸出中", u"2026/04/05",
                 u"2026/04/20", u"", u"", u"1", u"99999", u"3", u"5", u"000"}),
    };
}

std::vector<UnicodeString> Accessions(const std::vector<LoanRow>& rows)
{
    std::vector<UnicodeString> out;
    for (const LoanRow& r : rows)
        out.push_back(r.Column(2));
    return out;
}

class LoanListTest : public StatusFixture {
protected:
    // These entries are only printed. The user entry says 3年生 while the rows hold other grades
    // too, since the writers do not filter by it.
    LoanListHeader Header() const
    {
        LoanListHeader h;
        h.dateText = u"2026/4/10";
        h.yearLoans = u"9";
        h.currentLoans = u"3";
        h.userEntry = u"    3年生";
        h.materialEntry = u"全資料";
        h.sortEntry = u"ソートしない";
        h.schoolName = u"しぇるびっくす小学校";
        return h;
    }
    static std::string Bytes(const std::vector<UnicodeString>& lines)
    {
        UnicodeString text;
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        return plat::Utf16ToCp932(text);
    }
    // The ticks run parallel to the rows; a short or empty list is filled up with unticked.
    static ShownList Shown(std::vector<LoanRow> rows, std::vector<bool> ticked = {})
    {
        ticked.resize(rows.size(), false);
        return {std::move(rows), std::move(ticked)};
    }
};

TEST_F(LoanListTest, FiltersKeysAndDirectionsGiveTheShownRows)
{
    struct Case {
        const char16_t* users;
        const char16_t* material;
        int sort;
        bool descending;
        std::vector<UnicodeString> shown;
    };
    // The sort entries are 0 scan order, 1 accession, 2 due date, 3 class and seat, 4 loan date, 5
    // borrower number, 6 column 16, 7 title. Equal keys stay in scan order: entry 2 lists 000010,
    // 000030 and 000006, all due on 2026/04/20, that way. The row without a due date goes last
    // there, while under 3 to 7 the same row comes first.
    const Case cases[] = {
        {u"全利用者", u"全資料", 0, false, {u"000010", u"000020", u"000030", u"000040", u"000005", u"000006"}},
        {u"全利用者", u"全資料", 0, true, {u"000006", u"000005", u"000040", u"000030", u"000020", u"000010"}},
        {u"生徒", u"全資料", 0, false, {u"000010", u"000020", u"000005"}},
        {u"    1年生", u"全資料", 0, false, {u"000010"}}, // grade 10 is not grade 1
        {u"    10年生", u"全資料", 0, false, {u"000020"}},
        {u"    3年生", u"全資料", 0, false, {u"000005"}},
        {u"    8年生", u"全資料", 0, false, {}}, // a staff key of 88888 is no pupil of grade 8
        {u"職員", u"全資料", 0, false, {u"000030"}},
        {u"一般", u"全資料", 0, false, {u"000006"}},
        {u"全利用者", u"1:図書", 0, false, {u"000010", u"000030"}},
        {u"全利用者", u"3:絵本", 0, false, {u"000005"}},
        {u"全利用者", u"5:雑誌", 0, false, {u"000006"}}, // the fifth entry filters by its code too
        {u"生徒", u"1:図書", 0, false, {u"000010"}},
        {u"全利用者", u"全資料", 1, false, {u"000005", u"000006", u"000010", u"000020", u"000030", u"000040"}},
        {u"全利用者", u"全資料", 2, false, {u"000020", u"000005", u"000010", u"000030", u"000006", u"000040"}},
        // Year, class and seat as a number: grade 10 after grade 3; no key first.
        {u"全利用者", u"全資料", 3, false, {u"000040", u"000010", u"000005", u"000030", u"000006", u"000020"}},
        {u"全利用者", u"全資料", 4, false, {u"000040", u"000020", u"000010", u"000005", u"000030", u"000006"}},
        {u"全利用者", u"全資料", 5, false, {u"000040", u"000020", u"000005", u"000010", u"000030", u"000006"}},
        {u"全利用者", u"全資料", 6, false, {u"000040", u"000006", u"000020", u"000030", u"000010", u"000005"}},
        // Titles without regard to case; equal titles in scan order, reversed with the rest.
        {u"全利用者", u"全資料", 7, false, {u"000040", u"000030", u"000006", u"000020", u"000010", u"000005"}},
        {u"全利用者", u"全資料", 7, true, {u"000005", u"000010", u"000020", u"000006", u"000030", u"000040"}},
    };
    for (const Case& c : cases) {
        LoanListChoice choice;
        ChooseUsers(choice, c.users);
        ChooseMaterial(choice, c.material);
        choice.sortEntry = c.sort;
        choice.descending = c.descending;
        const std::vector<LoanRow> shown = BuildLoanList(SixLoans(), choice);
        EXPECT_EQ(Accessions(shown), c.shown) << plat::ToUtf8(c.users) << " " << plat::ToUtf8(c.material) << " "
                                              << c.sort << (c.descending ? " desc" : "");
        // The numbers are given after filtering and sorting, so they follow the shown order and
        // not the scan.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].Column(1), plat::IntToStr(static_cast<int>(i) + 1)) << "renumbered without zeros";
    }
}

TEST_F(LoanListTest, TheMaterialListGivesTheFilterEntries)
{
    std::vector<UnicodeString> entries;
    // An absent file gives -1 and an empty one -2; both leave 全資料 as the only entry, so there is
    // still something to choose.
    EXPECT_EQ(FillMaterialKinds(entries), -1);
    EXPECT_EQ(entries, std::vector<UnicodeString>{u"全資料"});
    tree.WriteCp932(sx::kMaterialListPath, u"");
    EXPECT_EQ(FillMaterialKinds(entries), -2);
    // The second line has no name and is skipped, and the third field of the last line is ignored.
    tree.WriteCp932(sx::kMaterialListPath, u"1,図書\r\n2\r\n3,絵本,x\r\n");
    EXPECT_EQ(FillMaterialKinds(entries), 0);
    EXPECT_EQ(entries, (std::vector<UnicodeString>{u"全資料", u"1:図書", u"3:絵本"}));
}

TEST_F(LoanListTest, ThePrintAndSavedListsByteForByte)
{
    std::vector<LoanRow> rows = SixLoans();
    rows.resize(3);
    rows[0].Column(3) = u"一二三四五六七八九十一二三四五六七八九十"; // 20 characters
    LoanListHeader h = Header();
    // Nine lines come before the column headings, the last of them blank; 9,3 is the yearly total
    // and the loans now out.
    const std::vector<UnicodeString> head{u"0,0,", u"2026/4/10", u"貸出累計：,年度内貸出累計：,貸出残：", u"9,3",
                                          u"全ての貸出状況", u"    3年生", u"全資料", u"ソートしない 昇順", u""};
    std::vector<UnicodeString> expected = head;
    expected.push_back(u"番号,資料番号,タイトル,利用者ID,所属,利用者名,貸出日,状態,");
    // The title is cut after 16 of its 20 characters. The loan date stands before the state, the
    // reverse of the grid's order.
    expected.push_back(u"0001,000010,一二三四五六七八九十一二三四五六,1005260001,1年2組3席,山田,2026/04/01,貸出中,913");
    expected.push_back(u"0002,000020,Zoo,1005170002,10年1組5席,高田,2026/03/01,貸出中/遅延,400");
    expected.push_back(u"0003,000030,apple,2005000001,職員,鈴木,2026/04/02,貸出中,726");
    const UnicodeString print = sx::PrintDataPath(sx::kOverdueListPrint.dataName);
    ASSERT_EQ(WriteLoanListFile(ListFileMode::Print, print, Shown(rows), h), 0);
    EXPECT_EQ(tree.Read(print), Bytes(expected)) << "13 lines, the title cut to 16";
    EXPECT_NE(Log().find(u",52,003,019,貸出遅延一覧出力,0/C:\\SX4FPTMP\\sx4fptiendata.$$$,"), UnicodeString::npos);

    // Saved: its own first line, the title whole; the preview and direction only change their lines.
    h.preview = true;
    h.descending = true;
    ASSERT_EQ(WriteLoanListFile(ListFileMode::Saved, u"\\list.csv", Shown(rows), h), 0);
    // Index 0 is the first line, 7 the sort line and 10 the first row, after nine header lines and
    // the column headings.
    expected[0] = u"貸出・遅延図書一覧";
    expected[7] = u"ソートしない 降順";
    expected[10] = u"0001,000010,一二三四五六七八九十一二三四五六七八九十,1005260001,1年2組3席,山田,2026/04/01,貸出中,913";
    EXPECT_EQ(tree.Read(u"\\list.csv"), Bytes(expected));
    ASSERT_EQ(WriteLoanListFile(ListFileMode::Print, print, Shown(rows), h), 0);
    EXPECT_EQ(tree.Read(print).substr(0, 6), "0,1,\r\n");

    // Ticked rows only: no heading line; with nothing ticked the nine header lines.
    h.preview = false;
    h.descending = false;
    h.tickedOnly = true;
    ASSERT_EQ(WriteLoanListFile(ListFileMode::Print, print, Shown(rows), h), 0);
    EXPECT_EQ(tree.Read(print), Bytes(head));
    ASSERT_EQ(WriteLoanListFile(ListFileMode::Print, print, Shown(rows, {false, true, false}), h), 0);
    std::vector<UnicodeString> one = head;
    one.push_back(u"0002,000020,Zoo,1005170002,10年1組5席,高田,2026/03/01,貸出中/遅延,400");
    EXPECT_EQ(tree.Read(print), Bytes(one));
}

TEST_F(LoanListTest, NoticesHaveALinePerRunOfOneBorrower)
{
    std::vector<LoanRow> rows = SixLoans();
    // Rows 3 and 5 belong to borrower A, row 4 to B; row 6 is A's again but not ticked.
    for (int i : {2, 4, 5})
        rows[static_cast<std::size_t>(i)].Column(4) = u"1005260001";
    rows[2].Column(3) = u"一二三四五六七八九十一二三四五六七八九十";
    const UnicodeString path = sx::PrintDataPath(sx::kDunningNoticePrint.dataName);
    const std::vector<UnicodeString> head{u"1,0,", u"しぇるびっくす小学校,2026/4/10", u""};

    // The header does not ask for ticked rows only, yet no row is written: notices go by the ticks
    // in any case.
    ASSERT_EQ(WriteDunningNoticeFile(path, Shown(rows), Header()), 0);
    EXPECT_EQ(tree.Read(path), Bytes(head)) << "nothing ticked";
    EXPECT_NE(Log().find(u",52,004,020,督促状個別印刷,C:\\SX4FPTMP\\sx4fptokudata.$$$,"), UnicodeString::npos);

    // A A: one line with two books (an unticked row between does not end the run).
    ASSERT_EQ(WriteDunningNoticeFile(path, Shown(rows, {false, false, true, false, true, false}), Header()), 0);
    std::vector<UnicodeString> expected = head;
    // The number, class and name come from the first row of the run, so row 5's 3年1組12席 does not
    // appear. Each book then adds its accession number, whole title and column 16 to the same
    // line.
    expected.push_back(u"0003,1005260001,職員,鈴木,1,1,000030,一二三四五六七八九十一二三四五六七八九十,726,000005,"
                       u"ぐりとぐら,913");
    EXPECT_EQ(tree.Read(path), Bytes(expected));

    // A B A: three lines.
    ASSERT_EQ(WriteDunningNoticeFile(path, Shown(rows, {false, false, true, true, true, false}), Header()), 0);
    expected = head;
    // Row 4 with another borrower ends the run, so the first borrower gets a new line at row 5
    // instead of being gathered into one.
    expected.push_back(u"0003,1005260001,職員,鈴木,1,1,000030,一二三四五六七八九十一二三四五六七八九十,726");
    expected.push_back(u"0004,不明,,,1,1,000040,,");
    expected.push_back(u"0005,1005260001,3年1組12席,佐藤,1,1,000005,ぐりとぐら,913");
    EXPECT_EQ(tree.Read(path), Bytes(expected));
}

TEST_F(LoanListTest, AFailedSaveKeepsTheOldFileAndAFailedPrintFileIsReported)
{
    tree.WriteCp932(u"\\list.csv", u"old\r\n");
    sx::CurrentLogState().loggingOn = false; // the save's own write is the first
    plat::InjectWriteFault(1);
    EXPECT_EQ(WriteLoanListFile(ListFileMode::Saved, u"\\list.csv", Shown(SixLoans()), Header()), -1);
    // The old content survives, so the save must not touch the target before the new content is
    // written.
    EXPECT_EQ(tree.ReadCp932(u"\\list.csv"), u"old\r\n");
    plat::ClearFaults();

    // The hand-over folder's place is taken by a file: nothing can be written there.
    std::filesystem::remove_all(tree.DriveC() / "SX4FPTMP");
    tree.Write(u"C:\\SX4FPTMP", "x");
    EXPECT_EQ(WriteLoanListFile(ListFileMode::Print, sx::PrintDataPath(sx::kOverdueListPrint.dataName),
                                Shown(SixLoans()), Header()),
              -1);
    // Nothing is ticked, but the notice file would still get its header, so the failed write shows
    // here too.
    EXPECT_EQ(WriteDunningNoticeFile(sx::PrintDataPath(sx::kDunningNoticePrint.dataName), Shown(SixLoans()), Header()),
              -1);
}

} // namespace
