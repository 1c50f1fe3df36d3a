/*
 * Lays out loan-record files, user files and catalogue records, runs ScanCurrentLoans over them
 * for a given day, and compares whole rows of display texts. The scan joins three sources: a lent
 * record gives the accession, dates and state, its user number leads to the borrower, and its
 * accession leads to the book. Position carries meaning, because the accession is worked out from
 * the file number and the slot. A last test checks the date formatting by itself.
 */
#include "StatusFixture.h"

#include "overdue/LoanScan.h"

using namespace sx::overdue;
using namespace sx::overdue::fixture;

namespace {

using Row = std::vector<UnicodeString>;

// Copies the texts into a vector, so that a whole row can be compared in one step with an expected
// list.
Row Texts(const LoanRow& row)
{
    return Row(row.texts.begin(), row.texts.end());
}

class LoanScanTest : public StatusFixture {};

TEST_F(LoanScanTest, EveryLentRecordBecomesARowInFileAndSlotOrder)
{
    PutPupil(u"1005260001", u"3", u"2:さくら", u"15", u"山田太郎／ヤマダタロウ");
    PutUser(u"T00", u"2005000001", u"0,1\r\n1,2005000001\r\n2,0\r\n3,2\r\n4,1,国語\r\n7,佐藤先生\r\n");
    PutUser(u"E00", u"3005000001", u"0,1\r\n1,3005000001\r\n2,0\r\n3,3\r\n4,\r\n7,鈴木\r\n8,町\r\n");
    // An accession is file number * 1000 + slot + 1, so slot 999 of file 0 is 1000 and slot 0 of
    // file 1 is 1001. Slots not named here stay zero and count as not lent.
    PutLoanFile(0, {
                       {0, LoanRecord(1005260001, 1, 1, 20260409)},     // due yesterday
                       {1, LoanRecord(1005260001, 1, 0, 20260409)},     // not lent
                       {2, LoanRecord(2005000001, 2, 2, 20260410, 1)},  // flag 2, due today, reserved
                       {3, LoanRecord(3005000001, 3, 1, 0, -1)},        // due 0, a negative mark
                       {999, LoanRecord(1005260002, 7, 1, 20260420)},   // kind 7: unknown borrower
                   });
    // A short file: one whole record and part of a second.
    std::string file = LoanRecord(1005260001, 1, 1, 20260409, 3) + LoanRecord(1005260001, 1, 1, 0).substr(0, 10);
    // The file is 42 bytes long: the first 32 make a row, and the ten left over are passed over
    // without ending the scan.
    tree.Write(UnicodeString(kStem) + u"1", file);

    PutShortRecord(1, u",$q3:絵本,$b913.6,$C12:A,$c,$dX,$T星の王子さま, 新訳");
    // Accession 3's record is all zeros (no head): read as empty.
    std::string records = tree.Read(sx::TextRecordFilePath(sx::ShortBookRecord, 0));
    // Accession 3 starts at byte 2048. replace throws if the string ends before that, so this
    // relies on the write of record 1 having made the file long enough.
    records.replace(2 * 1024, 1024, std::string(1024, '\0'));
    tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), records);
    // No LSYOSIn1: accession 1001 has no catalogue values at all.

    const LoanScan scan = ScanCurrentLoans(kStem, 20260410);
    EXPECT_EQ(scan.lentRecords, 5);
    // A due date below 20260410 is overdue, so one equal to today is not, while 0 is and is shown
    // as a bare 0. Marks 1 and 3 show a reservation, -1 does not. The unknown kind blanks the
    // borrower's state and dates but keeps its row and book values. An empty catalogue record
    // gives the placeholder title and kind 0; a missing catalogue file leaves both blank. Columns
    // 17 and 18 are the file number and the slot.
    const std::vector<Row> expected{
        {u"0001", u"000001", u"星の王子さま", u"1005260001", u"3年2:さくら組15席", u"山田太郎", u"貸出中/遅延",
         u"2026/04/01", u"2026/04/09", u"", u"", u"1", u"30215", u"1", u"3", u"913.6", u"0", u"0", u"12:A", u"",
         u"X", u""},
        {u"0002", u"000003", u"書誌情報なし", u"2005000001", u"職員", u"佐藤先生", u"貸出中/予約", u"2026/04/01",
         u"2026/04/10", u"", u"", u"1", u"88888", u"2", u"0", u"", u"0", u"2", u"", u"", u"", u""},
        {u"0003", u"000004", u"書誌情報なし", u"3005000001", u"一般", u"鈴木", u"貸出中/遅延", u"2026/04/01", u"0",
         u"", u"", u"1", u"99999", u"3", u"0", u"", u"0", u"3", u"", u"", u"", u""},
        {u"0004", u"001000", u"書誌情報なし", u"不明", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"0", u"",
         u"0", u"999", u"", u"", u"", u""},
        {u"0005", u"001001", u"", u"1005260001", u"3年2:さくら組15席", u"山田太郎", u"貸出中/遅延/予約",
         u"2026/04/01", u"2026/04/09", u"", u"", u"1", u"30215", u"1", u"", u"", u"1", u"0", u"", u"", u"", u""},
    };
    // A fatal check, because the loop below indexes scan.rows by the expected count.
    ASSERT_EQ(scan.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Texts(scan.rows[i]), expected[i]) << "row " << i + 1;
}

TEST_F(LoanScanTest, NoStemOrNoFilesGiveNoRows)
{
    EXPECT_EQ(ScanCurrentLoans(u"", 20260410).lentRecords, 0);
    EXPECT_TRUE(ScanCurrentLoans(kStem, 20260410).rows.empty());
    // Names that are not file numbers of the family are not loan files.
    for (const char16_t* name : {u"Kbook_01", u"Kbook_1000", u"Kbook_x"})
        tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\" + UnicodeString(name), LoanRecord(1005260001, 1, 1, 20260409));
    // Each of the three files holds a properly lent record, so only their names can keep the count
    // at 0.
    EXPECT_EQ(ScanCurrentLoans(kStem, 20260410).lentRecords, 0);

    // File-number order, not the names' text order.
    PutLoanFile(10, {{0, LoanRecord(1005260001, 1, 1, 20260420)}}, 1);
    PutLoanFile(2, {{4, LoanRecord(1005260001, 1, 1, 20260420)}}, 5);
    const LoanScan scan = ScanCurrentLoans(kStem, 20260410);
    ASSERT_EQ(scan.rows.size(), 2u);
    // File 2, slot 4 gives 2 * 1000 + 4 + 1 = 2005. By text, Kbook_10 would come before Kbook_2
    // and the two rows would change places.
    EXPECT_EQ(scan.rows[0].Column(2), u"002005");
    EXPECT_EQ(scan.rows[1].Column(2), u"010001");
    EXPECT_EQ(scan.rows[1].Column(17), u"10");
}

TEST_F(LoanScanTest, DatesOfEightDigitsGetSlashes)
{
    // Length alone decides: eight characters are split 4, 2 and 2 without a check for digits, and
    // other lengths come back unchanged.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"20190705", u"2019/07/05"}, {u"0", u"0"}, {u"2019075", u"2019075"}, {u"", u""}, {u"abcdefgh", u"abcd/ef/gh"}};
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(FormatDateText(text), shown) << plat::ToUtf8(text);
}

} // namespace
