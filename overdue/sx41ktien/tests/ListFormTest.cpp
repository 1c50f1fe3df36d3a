/*
 * Drives the list side of the form as a user would: selectors and ticks, printing and saving,
 * stored window state, gestures, rescaling and menu launches. A test adds the records it needs,
 * starts the form, sends input through the driver or straight to a handler, and checks the grid,
 * the files on the drive, the recorded launches or the boxes shown. Answers for file dialogs must
 * be queued before the click that opens them. The boxes add up over a test, so later steps compare
 * with a count taken beforehand or look at the last one.
 */
#include "KtienFormFixture.h"

#include "common/PrintHandOver.h"
#include "common/WindowPlacement.h"
#include "platform/Encoding.h"

using namespace ktien_form_test;

namespace {

class ListFormTest : public KtienFormTest {
protected:
    // Accession numbers of the grid rows from 1 until the first empty one.
    static std::vector<UnicodeString> Listed(TMainForm& form)
    {
        // The number column ends the walk, so a stale row left right below the list would show up
        // here as an extra entry.
        std::vector<UnicodeString> out;
        for (int r = 1; !form.SGdata->Cells(1, r).empty(); ++r)
            out.push_back(form.SGdata->Cells(2, r));
        return out;
    }
    UnicodeString PrintFile(const sx::PrintHandOverMember& member) const
    {
        return tree.ReadCp932(sx::PrintDataPath(member.dataName));
    }
};

TEST_F(ListFormTest, SelectorsRebuildTheListAndTicksGoWithARebuild)
{
    PutSmallTree();
    TMainForm& form = Start();
    EXPECT_EQ(Listed(form), (std::vector<UnicodeString>{u"000005", u"000010", u"000011"}));

    ASSERT_TRUE(vt::Choose(*form.CBssort, u"タイトル順"));
    EXPECT_EQ(Listed(form), (std::vector<UnicodeString>{u"000010", u"000005", u"000011"}));
    // The scan numbers the rows 0001, 0002 and so on; a rebuild numbers them 1, 2, 3, which tells
    // the two apart.
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"1") << "renumbered";
    ASSERT_TRUE(vt::Click(*form.RBdsnd));
    EXPECT_EQ(Listed(form), (std::vector<UnicodeString>{u"000011", u"000005", u"000010"}));
    // "ソートしない" goes back to scan order, ascending.
    ASSERT_TRUE(vt::Choose(*form.CBssort, u"ソートしない"));
    EXPECT_TRUE(form.RBasnd->Checked());
    EXPECT_EQ(Listed(form), (std::vector<UnicodeString>{u"000005", u"000010", u"000011"}));

    ASSERT_TRUE(vt::Choose(*form.CBukubun, u"    3年生"));
    EXPECT_EQ(Listed(form), std::vector<UnicodeString>{u"000010"});
    ASSERT_TRUE(vt::Choose(*form.CBukubun, u"職員"));
    EXPECT_EQ(Listed(form), std::vector<UnicodeString>{u"000011"});
    ASSERT_TRUE(vt::Choose(*form.CBukubun, u"全利用者"));

    // The click lands in column 2, but the tick is kept in column 0 of the same row.
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 2, 2));
    EXPECT_EQ(form.SGdata->Cells(0, 2), u"ﾚ");
    // TColor keeps red in the lowest byte, so the value is red 237, green 254, blue 253.
    EXPECT_EQ(vt::CellColor(*form.SGdata, 2, 2), static_cast<vcl::TColor>(237 | 254 << 8 | 253 << 16))
        << "even rows have their own background";
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 2, 3));
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 2, 3));
    EXPECT_EQ(form.SGdata->Cells(0, 3), u"") << "a second click unticks";
    ASSERT_TRUE(vt::Choose(*form.CBssort, u"資料番号順"));
    EXPECT_EQ(form.SGdata->Cells(0, 2), u"") << "a rebuild clears the ticks";
}

TEST_F(ListFormTest, PrintingHandsTheListOrTheNoticesToTheWorkbook)
{
    PutSmallTree();
    tree.Write(u"\\SX4fptien.xls", "workbook");
    tree.Write(u"\\SX4fptoku.xls", "workbook");
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    ASSERT_TRUE(form.Pout1->Visible());
    ASSERT_TRUE(vt::Click(*form.Bprint1));
    const UnicodeString list = PrintFile(sx::kOverdueListPrint);
    EXPECT_EQ(list.substr(0, list.find(u"番号")),
              u"0,0,\r\n2026/4/10\r\n貸出累計：,年度内貸出累計：,貸出残：\r\n0,3\r\n全ての貸出状況\r\n全利用者\r\n"
              u"全資料\r\nソートしない 昇順\r\n\r\n");
    // The reading after the slash in the pupil's name is left out, and the state column carries
    // all three marks of the overdue, reserved loan.
    EXPECT_NE(list.find(u"\r\n0001,000005,はらぺこあおむし,1005260001,1年2:さくら組3席,山田太郎,2026/04/01,"
                        u"貸出中/遅延/予約,913\r\n"),
              UnicodeString::npos);
    EXPECT_EQ(Texts().front(), sx::kPrintRunMacroMessage);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].what.find(u"SX4fptien.xls"), UnicodeString::npos);
    EXPECT_FALSE(form.Pout1->Visible());

    // Notices for the ticked rows; the choice disables the file button and ticks "selected only".
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 2, 1));
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    ASSERT_TRUE(vt::Click(*form.CBtokusoku2));
    EXPECT_FALSE(form.Bfile1->Enabled());
    EXPECT_TRUE(form.CBout1SEL->Checked());
    ASSERT_TRUE(vt::Click(*form.Bprint1));
    // The notice goes through its own data file and holds only row 1, the ticked one, with the
    // book's accession number and title after the borrower.
    EXPECT_EQ(PrintFile(sx::kDunningNoticePrint),
              u"1,0,\r\nしぇるびっくす小学校,2026/4/10\r\n\r\n"
              u"0001,1005260001,1年2:さくら組3席,山田太郎,1,1,000005,はらぺこあおむし,913\r\n");
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_NE(launches[1].what.find(u"SX4fptoku.xls"), UnicodeString::npos);
    // The choice is still on when the panel opens again, so this click takes it off and undoes
    // both side effects.
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    ASSERT_TRUE(vt::Click(*form.CBtokusoku2));
    EXPECT_TRUE(form.Bfile1->Enabled());
    EXPECT_FALSE(form.CBout1SEL->Checked());

    // With the notices off again, printing needs the list's workbook, and that is the one removed.
    std::filesystem::remove(tree.DataRoot() / "SX4fptien.xls");
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(vt::Click(*form.Bprint1));
    EXPECT_EQ(launches.size(), 2u);
    // Only that box: no macro to run.
    ASSERT_EQ(Texts().size(), shown + 1);
    // Without its workbook the user is told where it was looked for and that the file output gives the list.
    EXPECT_EQ(Texts().back(), sx::PrintWorkbookFailedMessage(u"SX4fptien", u"ファイル"));
    EXPECT_NE(Texts().back().find(u"印刷書式 SX4fptien.xls が見つかりません！\n探した場所：" +
                                  plat::FromUtf8(tree.DataRoot().string())),
              UnicodeString::npos);
    EXPECT_NE(Texts().back().find(u"「ファイル」でCSV"), UnicodeString::npos);
}

TEST_F(ListFormTest, AHandOverFileThatCannotBeWrittenOpensNothing)
{
    PutSmallTree();
    TMainForm& form = Start();
    // A plain file takes the place of the hand-over folder, so the data file cannot be made. No
    // workbook is set up either, yet the single box speaks of the data: the write comes first and
    // its failure ends the printing.
    std::filesystem::remove_all(tree.DriveC() / "SX4FPTMP");
    tree.Write(u"C:\\SX4FPTMP", "x");
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    ASSERT_TRUE(vt::Click(*form.Bprint1));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{UnicodeString(sx::kPrintDataFailedMessage) + u"-1"});
    EXPECT_TRUE(launches.empty());
}

TEST_F(ListFormTest, TheListIsSavedWhereTheUserSays)
{
    PutSmallTree();
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    script.QueueFile(plat::FromUtf8((tree.DataRoot() / "list.csv").string()));
    ASSERT_TRUE(vt::Click(*form.Bfile1));
    const std::string saved = tree.Read(u"\\list.csv");
    EXPECT_EQ(saved.substr(0, plat::Utf16ToCp932(u"貸出・遅延図書一覧\r\n").size()),
              plat::Utf16ToCp932(u"貸出・遅延図書一覧\r\n"));
    ASSERT_FALSE(Texts().empty());
    EXPECT_NE(Texts().back().find(u" に保存しました。"), UnicodeString::npos);

    // A save into a folder that does not exist is told and logged.
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    script.QueueFile(plat::FromUtf8((tree.DataRoot() / "none" / "list.csv").string()));
    ASSERT_TRUE(vt::Click(*form.Bfile1));
    EXPECT_EQ(Texts().back(), u"ファイルを保存できませんでした！ ercode=-1");
    EXPECT_TRUE(Logged(u",52,108,622,ファイル出力失敗,-1,"));
    // Cancelled: nothing happens.
    ASSERT_TRUE(vt::ClickMenu(*form.N8));
    script.QueueFileCancel();
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(vt::Click(*form.Bfile1));
    EXPECT_EQ(Texts().size(), shown);
}

TEST_F(ListFormTest, TheWindowStateIsReadBoundedAndGoesBackToTheOriginal)
{
    // The four lines are width, height, left and top. The left of -5 is refused, while the other
    // three are taken as they are.
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_ktien_1.txt", u"1200\r\n800\r\n-5\r\n30\r\n");
    TMainForm& form = Start();
    const int designLeft = (1280 - form.Width()) / 2;
    EXPECT_EQ(form.Width(), 1200);
    EXPECT_EQ(form.Height(), 800);
    EXPECT_EQ(form.Top(), 30);
    EXPECT_NE(form.Left(), -5);
    EXPECT_TRUE(form.N14->Checked());

    ASSERT_TRUE(vt::ClickMenu(*form.N13));
    // Going back to the original size deletes the state file, and that file's presence is what
    // makes the close save.
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_ktien_1.txt"));
    EXPECT_FALSE(form.N14->Checked());
    EXPECT_NE(form.Width(), 1200);
    (void)designLeft;
    vt::CloseByUser(form);
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_ktien_1.txt")) << "nothing saved once it is gone";
}

TEST_F(ListFormTest, ANarrowStoredWidthKeepsTheDesignWidth)
{
    // Each value is judged by itself: 400 is refused as too narrow, yet the height of 700 from the
    // same file is used.
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_ktien_1.txt", u"400\r\n700\r\n10\r\n20\r\n");
    TMainForm& form = Start();
    EXPECT_NE(form.Width(), 400);
    EXPECT_EQ(form.Height(), 700);
    ASSERT_TRUE(vt::ClickMenu(*form.N14));
    vt::CloseByUser(form);
    EXPECT_TRUE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_ktien_1.txt"));
}

TEST_F(ListFormTest, GesturesScrollZoomAndClose)
{
    TMainForm& form = Start();
    const int width = form.Width(), height = form.Height();
    for (int i = 0; i < 5; ++i)
        form.PCkasidasiGesture(nullptr, vcl::sgiSemiCircleLeft);
    EXPECT_EQ(form.Width(), width) << "never below the size at creation";
    EXPECT_EQ(form.Height(), height);
    const int left = form.Left();
    form.PCkasidasiGesture(nullptr, vcl::sgiSemiCircleRight);
    // The product is cut to a whole number and half of the growth is taken off the left edge, so a
    // width of 1000 would become 1200 and the window would move 100 to the left, keeping its
    // centre.
    EXPECT_EQ(form.Width(), static_cast<int>(width * 1.2));
    EXPECT_EQ(form.Left(), left - (static_cast<int>(width * 1.2) - width) / 2);

    // Six columns or twenty rows a swipe, never before the first.
    form.SGdata->SetLeftCol(2);
    form.PCkasidasiGesture(nullptr, vcl::sgiRight);
    EXPECT_EQ(form.SGdata->LeftCol(), 8);
    // 8 - 6 gives 2, and the second swipe would give -4, which is held at 0.
    form.PCkasidasiGesture(nullptr, vcl::sgiLeft);
    form.PCkasidasiGesture(nullptr, vcl::sgiLeft);
    EXPECT_EQ(form.SGdata->LeftCol(), 0);
    form.SGdata->SetTopRow(100);
    form.PCkasidasiGesture(nullptr, vcl::sgiDown);
    EXPECT_EQ(form.SGdata->TopRow(), 120);
    form.SGdata->SetTopRow(10);
    form.PCkasidasiGesture(nullptr, vcl::sgiUp);
    // 10 - 20 would be -10; the limit is 1, not 0, because row 0 holds the headings.
    EXPECT_EQ(form.SGdata->TopRow(), 1);

    form.PCkasidasiGesture(nullptr, vcl::sgiCheck);
    EXPECT_EQ(Register(), u"") << "the check closes the window";
}

TEST_F(ListFormTest, TheRescaleRoundsHalvesUp)
{
    TMainForm& form = Start();
    // Horizontal sizes take the first factor, vertical ones the second. Rounding halves to even
    // would pass the width, 1309.5 to 1310, but give 210 for the height and 64 for column 1.
    form.ResizeKit1ExitResize(nullptr, 1.5, 0.5);
    EXPECT_EQ(form.SGdata->Width(), 1310);  // 873 x 1.5 = 1309.5
    EXPECT_EQ(form.SGdata->Height(), 211);  // 210.5
    EXPECT_EQ(form.SGdata->ColWidths(0), 69); // 46 x 1.5
    EXPECT_EQ(form.SGdata->ColWidths(1), 65); // 64.5
    EXPECT_EQ(form.SGdata->DefaultRowHeight(), 9);
}

TEST_F(ListFormTest, TheMenuStartsTheDeskAndTheRegisterWithoutWaiting)
{
    PutSmallTree();
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N10));
    ASSERT_TRUE(vt::ClickMenu(*form.N11));
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].what, u"sx41kcounter.exe");
    EXPECT_EQ(launches[0].argument, u"49 kt");
    EXPECT_EQ(launches[0].mode, plat::StartMode::NoWait);
    EXPECT_EQ(launches[1].what, u"sx41kuser.exe");
    EXPECT_EQ(launches[1].argument, u"51 kt");
    EXPECT_TRUE(Logged(u",52,109,207,Shelvixメニューコール,sx41kcounter.exe,"));
    EXPECT_TRUE(Logged(u",52,110,207,Shelvixメニューコール,sx41kuser.exe,"));
    EXPECT_EQ(form.SGdata->Cells(2, 1), u"000005") << "the list is not refreshed";
    ASSERT_TRUE(vt::ClickMenu(*form.N15));
    EXPECT_TRUE(form.Pkousinrireki->Visible());
    ASSERT_TRUE(vt::Click(*form.LclosePrireki));
    EXPECT_FALSE(form.Pkousinrireki->Visible());

    // The version box takes its date from the build tag, whose separator here is a blank.
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(vt::ClickMenu(*form.N9));
    ASSERT_EQ(Texts().size(), shown + 1);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // these lines.
    EXPECT_EQ(Texts().back().rfind(u"Bld.028 2019/07/18\nShelvixV4.1 sx41ktien.exe\n", 0), 0u) << plat::ToUtf8(Texts().back());
}

} // namespace
