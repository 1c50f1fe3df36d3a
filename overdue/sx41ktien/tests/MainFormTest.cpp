/*
 * Checks the form from start to close: which menu number it accepts, what it shows after loading,
 * how it reacts to a counters record that disagrees with the loans, and the three ways to show a
 * class. Files are written before the form is made, and the labels, grid, register and log are
 * read after it. In the class test the loan file is also changed while the form is open, to prove
 * that the display items scan again.
 */
#include "KtienFormFixture.h"

#include "common/WindowPlacement.h"
#include "platform/ByteOrder.h"

using namespace ktien_form_test;

namespace {

class MainFormTest : public KtienFormTest {};

TEST_F(MainFormTest, TheStartListsEveryLoanAndTheCloseUnregisters)
{
    PutSmallTree();
    // A counters record of 808 bytes: the yearly total from byte 0, the current loans from byte 4,
    // the day counts from byte 8. One day with 9 adds up to the total of 9, and 3 matches the
    // three loans, so neither check has anything to log.
    std::string counters(808, '\0');
    counters[0] = 9;
    counters[4] = 3;
    counters[8] = 9;
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", counters);
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  簡単貸出状況");
    EXPECT_EQ(form.Ltyear->Caption() + form.Label3->Caption() + form.Ltmonth->Caption() + form.Label4->Caption() +
                  form.Ltday->Caption() + form.Label7->Caption(),
              u"2026年4月10日");
    EXPECT_EQ(form.Lnkasinum->Caption(), u"9");
    EXPECT_EQ(form.Lckasinum->Caption(), u"3");
    EXPECT_EQ(form.Ltoday->Caption(), u"20260410");
    EXPECT_EQ(form.Lkk2fnm->Caption(), kStem);
    EXPECT_EQ(GridRow(form, 0), (std::vector<UnicodeString>{u"", u"番号", u"資料番号", u"タイトル", u"利用者ID", u"所属",
                                                           u"利用者名", u"状態", u"貸出日", u"返却期限", u"貸出回数",
                                                           u"予約回数", u"", u"", u"", u"", u"", u"", u"", u"", u"",
                                                           u"", u"", u"", u""}));
    EXPECT_EQ(form.SGdata->RowCount(), 5010);
    EXPECT_EQ(form.SGdata->ColCount(), 25);
    // Column 13 is the borrower's sort key, grade x 10000 + class x 100 + seat: 1, 2 and 3 give
    // 10203.
    EXPECT_EQ(GridRow(form, 1),
              (std::vector<UnicodeString>{u"", u"0001", u"000005", u"はらぺこあおむし", u"1005260001",
                                          u"1年2:さくら組3席", u"山田太郎", u"貸出中/遅延/予約", u"2026/04/01",
                                          u"2026/04/09", u"", u"", u"1", u"10203", u"1", u"1", u"913", u"0", u"4", u"",
                                          u"", u"", u"", u"", u""}));
    EXPECT_EQ(form.SGdata->Cells(5, 2), u"3年1:うめ組12席");
    EXPECT_EQ(form.SGdata->Cells(7, 2), u"貸出中");
    EXPECT_EQ(form.SGdata->Cells(5, 3), u"職員");
    EXPECT_EQ(form.SGdata->Cells(1, 4), u"") << "three loans";

    EXPECT_EQ(form.CBukubun->Items().Lines(),
              (std::vector<UnicodeString>{u"全利用者", u"生徒", u"    1年生", u"    2年生", u"    3年生", u"    4年生",
                                          u"    5年生", u"    6年生", u"職員", u"一般"}));
    EXPECT_EQ(form.CBukubun->Text(), u"全利用者");
    EXPECT_EQ(form.CBssyubetu->Text(), u"全資料");
    EXPECT_EQ(form.CBssort->Text(), u"ソートしない");
    EXPECT_TRUE(form.RBasnd->Checked());
    // A rebuild would have turned 0001 into 1.
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"0001") << "the first activation rebuilds nothing";
    EXPECT_FALSE(form.Lhaita->Visible()) << "lock mode 0";
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇") << "web use off";
    ASSERT_TRUE(vt::MouseMove(*form.Lidhttp, vcl::TPoint{3, 3}));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"Shelvix-WEB通信無効");
    ASSERT_TRUE(vt::Unhover(*form.Lidhttp));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"");
    EXPECT_TRUE(form.N18->Checked());
    EXPECT_EQ(Register(), u"52,簡単貸出状況\r\n");
    EXPECT_EQ(Log(), u",52,103,002,メニュー起動,52,,\r\n") << "the counters agree with the records";

    ASSERT_TRUE(vt::Click(*form.BBclose));
    EXPECT_EQ(Register(), u"");
    EXPECT_TRUE(Logged(u",52,106,003,メニュー終了,－,,"));
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_ktien_1.txt")) << "no state saved without its file";
}

TEST_F(MainFormTest, AStartNotAs52EndsAtOnce)
{
    // This replaces the 52 set in SetUp. The form is made without Start, as a refused start is not
    // shown, and it must leave no register entry and no log line.
    SetArguments({"51"});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"このメニューを単独で起動することはできません！"});
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(0)));
    EXPECT_EQ(Log(), u"");
}

TEST_F(MainFormTest, AMismatchedCounterShowsTheScannedCount)
{
    PutSmallTree();
    // Written again before Start so that the form sees lock mode 3 instead of 0.
    SetSystem(u"3,3,5\r\n7,0\r\n9,1\r\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.Lnkasinum->Caption(), u"0") << "no counters record: the design figure";
    EXPECT_EQ(form.Lckasinum->Caption(), u"3");
    // 3/0 is the count found over the count on record. The correction also creates the missing
    // file, with 3 at byte 4.
    EXPECT_TRUE(Logged(u",52,002,714,貸出状況取得：不一致自動修正,3/0,,"));
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), 4), 3);
    EXPECT_TRUE(form.Lhaita->Visible());
    EXPECT_EQ(form.Lhaita->Caption(), u"排他有効");
    EXPECT_EQ(form.Lidhttp->Caption(), u"◆");
    ASSERT_TRUE(vt::MouseMove(*form.Lidhttp, vcl::TPoint{3, 3}));
    EXPECT_EQ(vt::StatusText(*form.SBhelp), u"Shelvix-WEB通信許可");
}

TEST_F(MainFormTest, TheClassDisplayItemsScanAgainAndTheChoiceIsSaved)
{
    PutSmallTree();
    // The stored 2 selects the class number alone, so 2:さくら is shown as 2. N19 shows only the name
    // after the colon and N18 the whole text.
    tree.WriteCp932(u"C:\\SX41LENV\\kumihyouzi.txt", u"2\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.N20->Checked());
    EXPECT_EQ(form.SGdata->Cells(5, 1), u"1年2組3席");

    ASSERT_TRUE(vt::ClickMenu(*form.N19));
    EXPECT_TRUE(form.N19->Checked());
    EXPECT_FALSE(form.N20->Checked());
    EXPECT_EQ(form.SGdata->Cells(5, 1), u"1年さくら組3席");
    EXPECT_EQ(form.SGdata->Cells(5, 2), u"3年うめ組12席");

    // The loan of accession 10 is returned meanwhile: its row goes, no row is left over.
    PutLoans(0, {{4, LoanRecord(1005260001, 1, 20260409, 1)}, {10, LoanRecord(2005000001, 2, 20260410)}});
    ASSERT_TRUE(vt::ClickMenu(*form.N18));
    EXPECT_EQ(form.SGdata->Cells(5, 1), u"1年2:さくら組3席");
    EXPECT_EQ(form.SGdata->Cells(5, 2), u"職員");
    // The list shrank from three rows to two; a row not wiped would still look like a loan.
    EXPECT_EQ(GridRow(form, 3), std::vector<UnicodeString>(25));
    EXPECT_EQ(form.Lckasinum->Caption(), u"2");

    ASSERT_TRUE(vt::ClickMenu(*form.N19));
    ASSERT_TRUE(vt::ClickMenu(*form.N22));
    EXPECT_EQ(Texts().back(), u"設定を保存しました。");
    EXPECT_EQ(tree.ReadCp932(u"C:\\SX41LENV\\kumihyouzi.txt"), u"1\r\n");
}

} // namespace
