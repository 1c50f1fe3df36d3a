/*
 * Drives the real form with clicks, typed keys and direct handler calls, then checks the labels,
 * message boxes, launches and files that result. The fixture writes a small set of school,
 * settings and day files, and a test adds its own before it calls Start, because the form reads
 * them while it is created and activated. Answers to questions and file dialogs are queued before
 * the click that needs them. Totals in the tests follow from the two day files of the fixture, 2
 * loans on 1 April and 5 on 11 May, unless a test adds more.
 */
#include "MainForm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/forms/testing/ProgramFormTest.h"
#include "common/PrintHandOver.h"
#include "common/RunningMenuRegister.h"
#include "lending/ClassDisplayMode.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "statistics/StatisticsRebuild.h"
#include "statistics/StatisticsStartUp.h"
#include "statistics/StatisticsSwap.h"
#include "vcl/CCalendar.h"
#include "vcl/Vcl.h"
#include "vcl/testing/Driver.h"

namespace {

namespace vt = vcl::testing;

// Four lines in the order width, height, left, top.
constexpr const char16_t* kPlacement = u"C:\\SX41LENV\\SXZ\\sxz_ktoukei_1.txt";

// Today is 10 April 2026: school year 2026, grades 1 to 3 entered 2026, 2025, 2024.
class ToukeiFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        // Has to come first: the tree, the script and the start arguments used below belong to the
        // base fixture.
        ProgramFormTest::SetUp();
        StartAs(sx::statistics::StatisticsIdentity(), {"32"});
        plat::SetLaunchRecorder(&launches);
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n32,貸出統計,11111111,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,2\r\n4,1\r\n9,1\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,123\r\n2,しぇるびっくす中学校\r\n3,3\r\n4,25\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,0,5\r\n7,1\r\n9,1\r\n10,0\r\n");
        plat::ForceDirectories(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\E");
        Day(u"E", 0, 3, 0, 2);
        Day(u"S25", 40, 9, 2, 5); // grade 2, May
    }
    void TearDown() override
    {
        // The recorder points at this object's vector, so it is taken away before the fixture
        // goes.
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }

    // Writes one day file with a single filled cell. The day index counts from 1 April as 0, so 30
    // is 1 May and 40 is 11 May. An existing file of the same group and day is replaced, not added
    // to.
    void Day(UnicodeStringView group, int dayIndex, int classGroup, int classNumber, int count) const
    {
        // 464 bytes are a leading 16-bit count and 11 classification groups of 21 class numbers, 2
        // + 11 * 21 * 2. The leading count stays 0 here, and the totals the tests expect come from
        // the cells.
        std::string b(464, '\0');
        // Group 9, class 2 lands at 2 + (9 * 21 + 2) * 2 = 384. The class number must stay within
        // 0 to 20, or the value falls into the next group's cells.
        plat::PutI16(b, static_cast<std::size_t>(2 + (classGroup * 21 + classNumber) * 2),
                     static_cast<std::int16_t>(count));
        const UnicodeString folder = u"\\SHELVXGYO\\KASITOUKEI41\\2026\\" + UnicodeString(group);
        plat::ForceDirectories(folder);
        tree.Write(folder + u"\\KASI_toukei." + plat::IntToStr(dayIndex), b);
    }

    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        // A refused start has already ended the application. The form is then returned unshown, so
        // that a test can look at it without an activation having run.
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }

    std::vector<plat::LaunchRecord> launches;
};

TEST_F(ToukeiFormTest, StartsShowsTheCountersAndRecomputesAtActivation)
{
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.Lschool->Caption(), u"123：しぇるびっくす中学校");
    // 20 is the highest class number a day file has room for, with 21 slots counted from 0. The 25
    // in school41.txt does not appear.
    EXPECT_EQ(form.Lmaxcl->Caption(), u"20");
    EXPECT_EQ(form.Enkasirui->Text(), u"0"); // the year's file was made of zeros
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"));
    // Four fixed choices come first and then one for each grade, so index 4 is grade 1 and index 6
    // is grade 3.
    EXPECT_EQ(form.CBcuser->Items().Count(), 4 + 3);
    EXPECT_EQ(form.CBcuser->Items()[6], u"3 年");
    EXPECT_EQ(form.CBdnendo->Items().Count(), 3); // 今年度, 通算累計, 2026
    EXPECT_TRUE(form.Images[0]->Visible());      // touch on
    EXPECT_TRUE(Logged(u"メニュー起動"));
    EXPECT_TRUE(Logged(u"32/"));
    // The entry in this register lasts as long as the window: it is there after the start and gone
    // once the user has closed the form.
    EXPECT_NE(tree.ReadCp932(u"\\SHELVXGYO\\KIDOU41\\kidoumenu2.txt").find(u"32,貸出統計"), UnicodeString::npos);

    // All pupils by grade: grade 2 has 5 loans of classification 9.
    EXPECT_EQ(form.SGctoukei->Cells(0, 0), u"全生徒");
    EXPECT_EQ(form.SGctoukei->Cells(0, 2), u"2年生");
    // Cells takes the column first. Column 0 holds the row titles, so classification 9 stands in
    // column 10; the 11 groups fill columns 1 to 11, and column 12 is the row's sum.
    EXPECT_EQ(form.SGctoukei->Cells(10, 2), u"5");
    EXPECT_EQ(form.SGctoukei->Cells(12, 2), u"5");
    EXPECT_EQ(form.LkasiGK->Caption(), u"5");
    EXPECT_EQ(form.SGctoukei->Cells(1, 0), u"0:総記");

    // A new loan seen at the next activation.
    Day(u"S25", 41, 9, 2, 1);
    // Showing a form that is already visible does not activate it again, so the total stays at 5.
    // The direct call to the handler reads the files again and finds 5 + 1 = 6.
    vt::Show(form);
    EXPECT_EQ(form.LkasiGK->Caption(), u"5");
    form.FormActivate(nullptr);
    EXPECT_EQ(form.LkasiGK->Caption(), u"6");

    vt::CloseByUser(form);
    EXPECT_TRUE(Logged(u"メニュー終了"));
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KIDOU41\\kidoumenu2.txt").find(u"32,"), UnicodeString::npos);
}

TEST_F(ToukeiFormTest, RefusesAStartWithoutItsMenuNumber)
{
    // Replaces the argument 32 given in SetUp. The form is made without Start, as nothing is to be
    // shown; the single message and the missing log entry prove that the start stopped early.
    SetArguments({"49"});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"このメニューを単独で起動することはできません！");
    EXPECT_FALSE(Logged(u"メニュー起動"));
}

TEST_F(ToukeiFormTest, ClassChoicesAndTheDateRange)
{
    TMainForm& form = Start();
    // Choice 0 takes in the E folder as well, which the view by grade at the start leaves out: 5 +
    // 2 = 7.
    ASSERT_TRUE(vt::Choose(*form.CBcuser, 0));
    EXPECT_EQ(form.SGctoukei->Cells(0, 0), u"全貸出");
    EXPECT_EQ(form.LkasiGK->Caption(), u"7");
    // Item 0 is the whole year and April is item 1. Only the E file of day 0 falls in April, so 2
    // loans remain.
    ASSERT_TRUE(vt::Choose(*form.CBcmonth, 1)); // ４月
    EXPECT_EQ(form.LkasiGK->Caption(), u"2");
    // Index 5 is the second grade after the four fixed choices. The rows now stand for classes 1
    // to 20 under a row with the grade's sum, so row 2 below is class 2, not grade 2.
    ASSERT_TRUE(vt::Choose(*form.CBcuser, 5)); // 2 年 by class
    EXPECT_EQ(form.SGctoukei->Cells(0, 0), u"2年合計");
    EXPECT_EQ(form.SGctoukei->Cells(0, 20), u"20組");
    ASSERT_TRUE(vt::Choose(*form.CBcmonth, 2)); // ５月
    EXPECT_EQ(form.SGctoukei->Cells(10, 2), u"5");

    ASSERT_TRUE(vt::Click(*form.Bclhani));
    EXPECT_TRUE(form.Pclhani->Visible());
    EXPECT_TRUE(form.Pcal->Visible());
    // Dates are typed as month and day, four digits without a year. The first six rows have one
    // fault each, covering an empty edit, a bad month and a bad day for the start and then for the
    // end. In the last row both dates are valid alone and only the pair is refused.
    const struct {
        const char16_t* start;
        const char16_t* end;
        const char16_t* message;
    } refused[] = {
        {u"", u"0410", u"開始月日を指定して下さい！"},   {u"1305", u"0410", u"開始月が正しくありません！"},
        {u"0432", u"0410", u"開始日が正しくありません！"}, {u"0405", u"", u"終了月日を指定して下さい！"},
        {u"0405", u"0010", u"終了月が正しくありません！"}, {u"0405", u"0400", u"終了日が正しくありません！"},
        {u"0401", u"0401", u"4月１日のみの集計はできません！"},
    };
    for (const auto& c : refused) {
        form.Eclstdate->SetText(c.start);
        form.Ecleddate->SetText(c.end);
        script.ClearMessages();
        ASSERT_TRUE(vt::Click(*form.BclSUM));
        // Exactly one message each time: the check stops at its first fault and does not go on to
        // sum.
        ASSERT_EQ(Texts().size(), 1u) << plat::ToUtf8(c.message);
        EXPECT_EQ(Texts()[0], c.message);
    }
    // A change of user while the range shows is refused.
    script.ClearMessages();
    // While the range panel shows, the summing belongs to its own button, so the choice brings a
    // message that points there.
    ASSERT_TRUE(vt::Choose(*form.CBcuser, 0));
    EXPECT_EQ(Texts().back(), u"期間指定パネルの＜集計＞ボタンをクリックしてください。");
    form.Eclstdate->SetText(u"0510");
    form.Ecleddate->SetText(u"0505");
    ASSERT_TRUE(vt::Click(*form.BclSUM));
    EXPECT_EQ(form.LkasiGK->Caption(), u"5");
    ASSERT_TRUE(vt::Click(*form.Lclkaizyo));
    EXPECT_FALSE(form.Pclhani->Visible());
}

TEST_F(ToukeiFormTest, CalendarFillsTheEditBeingEntered)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.Bclhani));
    ASSERT_TRUE(vt::Focus(*form.Eclstdate));
    // Today is 10 April, and the step to the next month also sets the day to 1. A day such as 31
    // could otherwise be missing in the new month.
    ASSERT_TRUE(vt::Click(*form.BnextMon));
    EXPECT_EQ(form.CALdate->Month(), 5);
    EXPECT_EQ(form.CALdate->Day(), 1);
    form.CALdate->SetDay(3);
    // SetDay only moves the date, so the click handler is called by hand. It writes month and day
    // with leading zeros into the edit entered last.
    form.CALdateClick(form.CALdate);
    EXPECT_EQ(form.Eclstdate->Text(), u"0503");
    // Turns the calendar over to the end date. Once that is filled both dates are known and the
    // calendar panel closes itself.
    form.EcleddateEnter(nullptr);
    form.CALdate->SetDay(9);
    form.CALdateClick(form.CALdate);
    EXPECT_EQ(form.Ecleddate->Text(), u"0509");
    EXPECT_FALSE(form.Pcal->Visible());
    form.CALdate->SetDate(2026, 1, 15);
    // The handler of the forward button is given the backward button as sender, which also covers
    // the step over the turn of the year.
    form.BnextMonClick(form.BbeforMon);
    EXPECT_EQ(form.CALdate->Year(), 2025);
    EXPECT_EQ(form.CALdate->Month(), 12);
}

TEST_F(ToukeiFormTest, WritesTheVisibleTabToAFileAndHandsItToThePrintMacro)
{
    TMainForm& form = Start();
    const UnicodeString file = plat::FromUtf8((tree.DataRoot() / "out.csv").string());
    script.ClearMessages();
    // The save dialog takes its answer from this queue, so the name has to be there before the
    // menu is clicked.
    script.QueueFile(file);
    ASSERT_TRUE(vt::ClickMenu(*form.N10));
    const std::string written = tree.Read(file);
    // Compared as bytes, since the file is written in code page 932. The length is that of the
    // encoded text, where a Japanese character takes two bytes.
    EXPECT_EQ(written.substr(0, plat::Utf16ToCp932(u"月別分類別貸出統計,2026/4/10\r\n年間,全生徒\r\n").size()),
              plat::Utf16ToCp932(u"月別分類別貸出統計,2026/4/10\r\n年間,全生徒\r\n"));
    EXPECT_EQ(Texts().back(), file + u" に保存しました。");

    ASSERT_TRUE(vt::ClickMenu(*form.N13));
    ASSERT_TRUE(vt::SelectTab(*form.PCtoukei, 2));
    // The workbook has to exist before the print command, which looks for it and otherwise stops
    // with a message.
    tree.Write(u"SX4fpktoukei.ods", "workbook");
    ASSERT_TRUE(vt::ClickMenu(*form.N11));
    // The first field, 2, is the index of the tab selected above. Thirty characters cover the
    // first line of 15, the title and the start of its date.
    EXPECT_EQ(tree.ReadCp932(u"C:\\SX4FPTMP\\sx4ktoukeidata.$$$").substr(0, 30),
              UnicodeString(u"2,1,2026/4/10\r\n月別利用者貸出統計,2026/4/10\r\n").substr(0, 30));
    ASSERT_FALSE(launches.empty());
    EXPECT_NE(launches.back().what.find(u"SX4fpktoukei.ods"), std::u16string::npos);
    EXPECT_EQ(Texts().back(), sx::kPrintRunMacroMessage);

    // Without the workbook the user hears where it was looked for, and of the file output.
    const std::size_t opened = launches.size();
    std::filesystem::remove(tree.DataRoot() / "SX4fpktoukei.ods");
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(vt::ClickMenu(*form.N11));
    // Nothing may be opened when the workbook is missing, so the count of launches has to stand
    // still.
    EXPECT_EQ(launches.size(), opened);
    // Only that box: no macro to run.
    ASSERT_EQ(Texts().size(), shown + 1);
    EXPECT_NE(Texts().back().find(u"印刷書式 SX4fpktoukei.ods が見つかりません！\n探した場所：" +
                                  plat::FromUtf8(tree.DataRoot().string())),
              UnicodeString::npos);
    EXPECT_NE(Texts().back().find(u"「ファイル出力」でCSV"), UnicodeString::npos);

    ASSERT_TRUE(vt::ClickMenu(*form.N15));
    // The search is case-sensitive: the download is named in lower case, unlike the local workbook
    // SX4fpktoukei.ods. It works although the local file was removed above.
    EXPECT_NE(launches.back().what.find(u"sx4fpktoukei.ods"), std::u16string::npos);
}

TEST_F(ToukeiFormTest, PlacementAndSaveState)
{
    // The values are judged one by one. The width of 400 is passed over, while the height of 700
    // and the left edge of 30 are still taken.
    tree.WriteCp932(kPlacement, u"400\r\n700\r\n30\r\n5000\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.N20->Checked());
    EXPECT_EQ(form.Height(), 700);
    EXPECT_NE(form.Width(), 400);
    EXPECT_EQ(form.Left(), 30);

    ASSERT_TRUE(vt::ClickMenu(*form.N19));
    EXPECT_FALSE(form.N20->Checked());
    EXPECT_FALSE(tree.Exists(kPlacement));
    form.SetBounds(40, 50, 900, 650);
    ASSERT_TRUE(vt::ClickMenu(*form.N20));
    EXPECT_TRUE(form.N20->Checked());
    EXPECT_EQ(tree.ReadCp932(kPlacement), u"900\r\n650\r\n40\r\n50\r\n");
}

TEST_F(ToukeiFormTest, ThreeLinePlacementIsIgnored)
{
    // The line for the top edge is missing. Such a file is dropped as a whole, so even its usable
    // width of 900 has no effect.
    tree.WriteCp932(kPlacement, u"900\r\n650\r\n40\r\n");
    TMainForm& form = Start();
    EXPECT_FALSE(form.N20->Checked());
    EXPECT_NE(form.Width(), 900);
}

TEST_F(ToukeiFormTest, RescalesTheGridsByTheGivenRatios)
{
    TMainForm& form = Start();
    const int classCol0 = form.SGctoukei->ColWidths(0);
    form.ResizeKit1ExitResize(nullptr, 1.5, 2.0);
    // The design width is 748, and 748 * 1.5 = 1122; the height is 343 * 2.0 = 686. Column widths
    // are rounded to the nearest pixel by adding 0.5, and a row height of 18 becomes 36.
    EXPECT_EQ(form.SGctoukei->Width(), 1122);
    EXPECT_EQ(form.SGctoukei->Height(), 686);
    EXPECT_EQ(form.SGtuusan->Width(), 495);
    EXPECT_EQ(form.SGktoukei->Width(), 546);
    EXPECT_EQ(form.SGktoukei->Height(), 616);
    EXPECT_EQ(form.SGctoukei->ColWidths(0), static_cast<int>(classCol0 * 1.5 + 0.5));
    EXPECT_EQ(form.SGktoukei->DefaultRowHeight(), 36);
}

TEST_F(ToukeiFormTest, GesturesMoveBetweenTabsScrollAndZoom)
{
    TMainForm& form = Start();
    // Swiping goes round in a circle: left leads from tab 0 to 2 and then to 1, right leads from 1
    // to 2 and on to 0.
    form.PCtoukeiGesture(nullptr, vcl::sgiLeft);
    EXPECT_EQ(form.PCtoukei->ActivePageIndex(), 2);
    form.PCtoukeiGesture(nullptr, vcl::sgiLeft);
    EXPECT_EQ(form.PCtoukei->ActivePageIndex(), 1);
    form.PCtoukeiGesture(nullptr, vcl::sgiRight);
    EXPECT_EQ(form.PCtoukei->ActivePageIndex(), 2);
    form.PCtoukeiGesture(nullptr, vcl::sgiRight);
    EXPECT_EQ(form.PCtoukei->ActivePageIndex(), 0);

    form.SGctoukei->SetWidth(200); // so that columns can scroll
    form.SGctoukei->SetLeftCol(3);
    ASSERT_EQ(form.SGctoukei->LeftCol(), 3);
    form.ImageGesture(1, vcl::sgiRight);
    EXPECT_EQ(form.SGctoukei->LeftCol(), 5);
    form.ImageGesture(1, vcl::sgiLeft);
    EXPECT_EQ(form.SGctoukei->LeftCol(), 1);
    form.ImageGesture(3, vcl::sgiDown);
    EXPECT_EQ(form.SGtnendo->TopRow(), 18);
    form.ImageGesture(4, vcl::sgiUp);
    EXPECT_EQ(form.SGktoukei->TopRow(), 1);

    const int width = form.Width();
    const int height = form.Height();
    form.ImageGesture(2, vcl::sgiSemiCircleLeft); // at its design size already
    EXPECT_EQ(form.Width(), width);
    // The return to the design size also centres the window on a screen 1280 pixels wide.
    EXPECT_EQ(form.Left(), (1280 - width) / 2);
    form.ImageGesture(2, vcl::sgiSemiCircleRight);
    // The half circle to the right enlarges both sides by a fifth, cut down to whole pixels.
    EXPECT_EQ(form.Width(), static_cast<int>(width * 1.2));
    EXPECT_EQ(form.Height(), static_cast<int>(height * 1.2));

    form.ImageGesture(1, vcl::sgiCheck);
    EXPECT_TRUE(Logged(u"メニュー終了"));
}

TEST_F(ToukeiFormTest, PanelsDragWithTheLeftButton)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Click(*form.Bclhani));
    const int left = form.Pcal->Left();
    const int top = form.Pcal->Top();
    // Pressed at 5,5 and released at 45,35, the panel moves by 40 and 30. The point in between
    // must not be counted twice, or it would end up 60 to the right.
    ASSERT_TRUE(vt::Drag(*form.Pcal, {5, 5}, {{25, 15}, {45, 35}}));
    EXPECT_EQ(form.Pcal->Left(), left + 40);
    EXPECT_EQ(form.Pcal->Top(), top + 30);
}

TEST_F(ToukeiFormTest, ClassDisplayModeIsReadChangedAndSaved)
{
    // Has to be written before Start, because the mode is read while the form comes up.
    tree.WriteCp932(u"C:\\SX41LENV\\kumihyouzi.txt", u"2\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.N39->Checked());
    script.ClearMessages();
    ASSERT_TRUE(vt::ClickMenu(*form.N38));
    EXPECT_TRUE(form.N38->Checked());
    EXPECT_FALSE(form.N39->Checked());
    EXPECT_EQ(Texts().back(), u"＜画面更新＞ボタンをクリックしてください。");
    // Choosing a mode and keeping it are separate steps: the file is checked only after this item,
    // which writes 1 for N38.
    ASSERT_TRUE(vt::ClickMenu(*form.N41));
    EXPECT_EQ(tree.ReadCp932(u"C:\\SX41LENV\\kumihyouzi.txt"), u"1\r\n");
    EXPECT_EQ(Texts().back(), u"設定を保存しました。");
}

TEST_F(ToukeiFormTest, WebLabelAndHints)
{
    TMainForm& form = Start();
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇"); // web communication off
    // The hint lives in the status bar only while the pointer is on the label, and leaving the
    // label empties it again.
    form.LidhttpMouseMove(nullptr);
    EXPECT_EQ(form.SBhelp->SimpleText(), u"Shelvix-WEB通信無効");
    form.LidhttpMouseLeave(nullptr);
    EXPECT_EQ(form.SBhelp->SimpleText(), u"");
}

} // namespace

namespace {

TEST_F(ToukeiFormTest, RebuildsAfterTheQuestionAndShowsTheProvisionalStatistics)
{
    TMainForm& form = Start();
    // A text history with one staff loan on 1 May.
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    // The fourth field, 30, is the day index and names the day file the rebuild makes. The last
    // field, 2, is the classification the rebuild takes over when N7 has been clicked.
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.5",
               plat::Utf16ToUtf16Le(u"1,000003,20260501,30,2123000002,0,0,2\r\n"));

    script.Answer(vcl::IDNO, sx::statistics::kRebuildQuestion);
    ASSERT_TRUE(vt::ClickMenu(*form.N25));
    // Answering No must leave no trace, so not even the provisional folder may exist.
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\k_KASITOUKEI41"));
    EXPECT_FALSE(form.PkirokuSum->Visible());

    script.Answer(vcl::IDYES, sx::statistics::kRebuildQuestion);
    ASSERT_TRUE(vt::ClickMenu(*form.N7)); // the recorded classification
    ASSERT_TRUE(vt::ClickMenu(*form.N25));
    EXPECT_TRUE(form.PkirokuSum->Visible());
    EXPECT_FALSE(form.Pkarisyuukeityuu->Visible());
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\k_KASITOUKEI41\\2026\\T\\KASI_toukei.30"));

    ASSERT_TRUE(vt::Click(*form.BstartKari));
    EXPECT_TRUE(form.Pkarimode->Visible());
    EXPECT_FALSE(form.PkirokuSum->Visible());
    ASSERT_TRUE(vt::Choose(*form.CBcuser, 0));
    // Only the rebuilt loan is counted, none of the 7 live ones. It stands in column 3, because
    // classification 2 is shifted by the title column.
    EXPECT_EQ(form.LkasiGK->Caption(), u"1");
    EXPECT_EQ(form.SGctoukei->Cells(3, 1), u"1");

    ASSERT_TRUE(vt::Click(*form.BstopKari));
    EXPECT_FALSE(form.Pkarimode->Visible());
    // The live figures return with the choice of all loans still set, hence 7 and not the 5 of the
    // first view.
    EXPECT_EQ(form.LkasiGK->Caption(), u"7");

    form.N27Click(nullptr);
    ASSERT_TRUE(vt::Click(*form.LsizeP));
    EXPECT_EQ(form.Pkarimode->Height(), 35);
    EXPECT_EQ(form.LsizeP->Caption(), u"▽");
    ASSERT_TRUE(vt::Click(*form.LsizeP));
    EXPECT_EQ(form.Pkarimode->Width(), 300);
    EXPECT_EQ(form.LsizeP->Caption(), u"△");
}

} // namespace

namespace {

TEST_F(ToukeiFormTest, TheSwapAsksFirstRefusesALeftoverAndSwapsBothWays)
{
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\0'));
    TMainForm& form = Start();
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.5",
               plat::Utf16ToUtf16Le(u"1,000003,20260501,30,2123000002,0,0,2\r\n"));
    script.Answer(vcl::IDYES, sx::statistics::kRebuildQuestion);
    ASSERT_TRUE(vt::ClickMenu(*form.N25));
    ASSERT_TRUE(vt::Click(*form.BstartKari));
    ASSERT_TRUE(form.BhenkouKariToukei->Visible());
    // Marks the folder that is live now, so that each later step can tell by this file which side
    // it has ended up on.
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt", "live");
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKOZIN41\\T");
    const UnicodeString rebuiltDay = u"\\SHELVXGYO\\KASITOUKEI41\\2026\\T\\KASI_toukei.30";

    // A stopped swap's temporary folder: named, nothing asked, nothing moved.
    plat::ForceDirectories(u"\\SHELVXGYO\\t_KASIKOZIN41");
    script.ClearMessages();
    ASSERT_TRUE(vt::Click(*form.BhenkouKariToukei));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], UnicodeString(sx::statistics::kSwapLeftoverMessage) + u"\\SHELVXGYO\\t_KASIKOZIN41");
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt"));
    plat::RemoveTree(u"\\SHELVXGYO\\t_KASIKOZIN41");

    // A loan since the rebuild: the swap says how many came in and offers a new rebuild; No leaves both sides.
    plat::AppendToFile(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.5",
                       plat::Utf16ToUtf16Le(u"1,000004,20260501,30,2123000002,0,0,2\r\n"));
    // The expected text is built from the same check the form makes, since it contains the number
    // of added loans. The queued answer fits only that exact question.
    const UnicodeString grew = sx::statistics::HistoriesGrewQuestion(sx::statistics::CheckBeforeSwap());
    EXPECT_NE(grew.find(u"貸出記録が 1 件追加されています。"), UnicodeString::npos);
    script.Answer(vcl::IDNO, grew);
    ASSERT_TRUE(vt::Click(*form.BhenkouKariToukei));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt"));
    EXPECT_FALSE(tree.Exists(rebuiltDay));
    // The first 16-bit value of a day file is its number of loans. It is still 1, so refusing the
    // offer has not rebuilt anything.
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\2026\\T\\KASI_toukei.30"), 0), 1);

    // Yes rebuilds at once (the provisional data it replaces is the refused one) and swaps nothing yet.
    script.Answer(vcl::IDYES, grew);
    ASSERT_TRUE(vt::Click(*form.BhenkouKariToukei));
    // Both loans are in the provisional data now. The swap itself needs another click, which the
    // marker still in the live folder confirms.
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\2026\\T\\KASI_toukei.30"), 0), 2);
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt"));
    EXPECT_FALSE(sx::statistics::CheckBeforeSwap().HistoriesGrew());

    // Yes: the counters taken again, both pairs swapped; once more brings the live folders back.
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\x03'));
    script.Answer(vcl::IDYES, sx::statistics::kSwapQuestion);
    ASSERT_TRUE(vt::Click(*form.BhenkouKariToukei));
    EXPECT_EQ(Texts().back(), u"フォルダーを置き換えました。\n再度置き換えると、元に戻ります。");
    EXPECT_TRUE(tree.Exists(rebuiltDay));
    // The counters were changed after the rebuild and still arrive in the new live folder. Without
    // being taken again at the swap they would fall back to the state of the rebuild.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), std::string(808, '\x03'));
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\which.txt"), "live");
    EXPECT_TRUE(Logged(u"貸出統計フォルダー置換成功"));
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\k_KASIKOZIN41\\T"));

    // The former live folders carry no rebuild's marker: the question warns that what they miss is unknown.
    script.Answer(vcl::IDYES, UnicodeString(sx::statistics::kSwapQuestion) + sx::statistics::kSwapHistoryWarning);
    ASSERT_TRUE(vt::Click(*form.BhenkouKariToukei));
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\which.txt"), "live");
    EXPECT_FALSE(tree.Exists(rebuiltDay));
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\k_KASITOUKEI41\\2026\\T\\KASI_toukei.30"));
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\KASIKOZIN41\\T"));

    // The live counters take a correction after the swaps.
    ASSERT_TRUE(vt::Click(*form.BstopKari));
    // Typed keys are added to what the edit holds, so the old number is cleared first.
    form.Eckasinum->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.Eckasinum, u"12\r"));
    EXPECT_EQ(Texts().back(), u"変更しました。");
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), 4), 12);
}

TEST_F(ToukeiFormTest, CorrectionsOnEnterAndTheRecountsTwoStates)
{
    std::string counters(808, '\0');
    // Offset 0 holds the number shown in Enkasirui and offset 4 the one in Eckasinum, each 16 bits
    // wide.
    plat::PutI16(counters, 0, 40);
    plat::PutI16(counters, 4, 9);
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", counters);
    TMainForm& form = Start();
    EXPECT_EQ(form.Eckasinum->Text(), u"9");

    script.ClearMessages();
    form.Eckasinum->SetText(u"");
    // 40000 does not fit a signed 16-bit value, whose limit is 32767. It must be refused whole,
    // with the file unchanged, and not stored as a negative number.
    ASSERT_TRUE(vt::Type(*form.Eckasinum, u"40000\r"));
    EXPECT_EQ(Texts().back(), u"変更できませんでした！");
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), counters);
    form.Eckasinum->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.Eckasinum, u"12\r"));
    EXPECT_EQ(Texts().back(), u"変更しました。");
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), 4), 12);

    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4",
               plat::Utf16ToUtf16Le(u"1,000002,20260402,1,2123000002,0,0,1\r\n"));
    // The first click only counts: one loan in the history gives 1 on the form, while the file
    // keeps its 40.
    ASSERT_TRUE(vt::Click(*form.Bktk_saisyuukei));
    EXPECT_EQ(form.Bktk_saisyuukei->Caption(), u"修正登録");
    EXPECT_EQ(form.Enkasirui->Text(), u"1");
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), 0), 40); // nothing written yet

    // A recording that cannot be written stays in the recording state.
    const std::string stored = tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026");
    plat::DeleteFile(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026");
    // A folder with the file's name makes the writing fail. The caption must stay as it is, so
    // that the same figures can be recorded once the cause is gone.
    plat::CreateDir(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026");
    ASSERT_TRUE(vt::Click(*form.Bktk_saisyuukei));
    EXPECT_EQ(Texts().back(), u"変更できませんでした！");
    EXPECT_EQ(form.Bktk_saisyuukei->Caption(), u"修正登録");
    plat::RemoveTree(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026");
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", stored);
    ASSERT_TRUE(vt::Click(*form.Bktk_saisyuukei));
    EXPECT_EQ(Texts().back(), u"更新しました。");
    EXPECT_EQ(form.Bktk_saisyuukei->Caption(), u"再集計");
    // The recount replaces the stored 40 and is not added to it.
    EXPECT_EQ(plat::GetI16(tree.Read(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026"), 0), 1);
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KASITOUKEI41\\kasiinfo_nendo.txt"), u"2026年度:,1冊\r\n");
    EXPECT_TRUE(Logged(u"館全体の貸出統計"));
}

TEST_F(ToukeiFormTest, StartsTheLendingRecordCheckerAndWaits)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::ClickMenu(*form.N34));
    ASSERT_FALSE(launches.empty());
    EXPECT_NE(launches.back().what.find(u"sx41chkasikiroku"), std::u16string::npos);
    EXPECT_EQ(launches.back().argument, u"64");
    // Wait holds this window back until the checker has ended.
    EXPECT_EQ(launches.back().mode, plat::StartMode::Wait);
}

} // namespace
