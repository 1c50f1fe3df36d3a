/*
 * Exercises the dialog that lists pupils or staff, with its sorting, CSV and print output, row
 * clicks, paging, resizing and stored placement. The dialog takes its rows as comma-separated text
 * from host callbacks, which the fixture answers from its own members. A test therefore sets
 * `shown` and `entryYear` first, then calls Open(), which queues the checks and opens the list;
 * they run while the dialog is up. Printing is judged by the data file and the recorded launches.
 * The last test uses the real main window as host instead.
 */
#include <gtest/gtest.h>

#include "../ItiranDialog.h"
#include "KuserFormFixture.h"
#include "common/PrintHandOver.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

namespace {

namespace vt = vcl::testing;

// Fields are kind, number, grade, class as code:name or code alone, seat, name with an optional
// reading after ／, state, and a flag that shows 無効 when 0. The numbers are out of order on
// purpose: 1012190001 is the second row here but the first in the list.
const std::vector<UnicodeString> kPupils = {
    u"1,1012190002,1,3:A組,12,佐藤　花子／サトウ　ハナコ,通常,1",
    u"1,1012190001,1,12:B組,5,山田　太郎／ヤマダ　タロウ,通常,0",
    u"1,1012190003,10,3,1,伊藤　一郎,*未更新,1",
};
// Staff rows carry a department code and name in place of grade, class and seat. They too stand in
// reverse number order.
const std::vector<UnicodeString> kStaff = {
    u"2,2012000002,3,国語,鈴木　次郎／スズキ　ジロウ,1",
    u"2,2012000001,1,数学,田中　三郎,2",
};

class ItiranDialogTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::users::UserRegisterIdentity(), {"51"});
        // The recorder writes into the fixture's own vector, so a test can see which workbook was
        // to be opened.
        plat::SetLaunchRecorder(&launches);
        const UnicodeString root = plat::FromUtf8(tree.DataRoot().string());
        sx::CurrentStart().dataRoot = root;
        auto& env = sx::users::RegisterEnv();
        env.startFolder = root;
        env.screen = {1280, 1024};
        // A fixed date, because it goes into the heads of the CSV and the print data, which are
        // compared byte for byte.
        env.entryYears.dateText = u"2026/4/10";
        dialog = &Make<TItiranDialog>();
        TItiranDialog::Host host;
        // The callbacks read the members when they are called, so a test may change the rows or
        // the title between two openings of the same dialog.
        host.shownRows = [this] { return shown; };
        host.entryYearText = [this] { return entryYear; };
        host.resetEditor = [this] { ++resets; };
        // Notes which position was asked for and answers with `openResult`: 0 lets the dialog
        // close with mrOk, -1 makes it report a bad row.
        host.openRow = [this](int position) {
            opened.push_back(position);
            return openResult;
        };
        dialog->SetHost(std::move(host));
    }
    void TearDown() override
    {
        // Detached before the fixture goes, since the recorder would otherwise keep a pointer to
        // the destroyed `launches`.
        plat::SetLaunchRecorder(nullptr);
        ProgramFormTest::TearDown();
    }

    // Opens the dialog on the shown rows and runs `act` while it is up.
    void Open(int kind, const std::function<void(TItiranDialog&)>& act)
    {
        // Queued before OpenList(), which comes back only after the dialog has closed.
        script.OnModal<TItiranDialog>(u"ItiranDialog", [act](TItiranDialog& d) {
            act(d);
            // Ends the dialog if `act` left it open, and keeps a result that a click or gesture
            // has already set.
            if (d.ModalResult() == vcl::mrNone)
                d.SetModalResult(vcl::mrClose);
        });
        dialog->OpenList(kind);
    }
    // Starts at row 0, as the grid has no heading row. Asking for one row more than were filled
    // shows that the rest is empty.
    std::vector<UnicodeString> Column(vcl::TStringGrid* grid, int col, int rows) const
    {
        std::vector<UnicodeString> cells;
        for (int r = 0; r < rows; ++r)
            cells.push_back(grid->Cells(col, r));
        return cells;
    }

    TItiranDialog* dialog = nullptr;
    std::vector<UnicodeString> shown;
    UnicodeString entryYear = u"2019,1年生";
    int resets = 0;
    std::vector<int> opened;
    int openResult = 0;
    std::vector<plat::LaunchRecord> launches;
};

TEST_F(ItiranDialogTest, OpensOnThePupilsInNumberOrderAndResorts)
{
    shown = kPupils;
    Open(1, [&](TItiranDialog& d) {
        // The entry year text 2019,1年生 is turned round for the title: the grade first, then the
        // year.
        EXPECT_EQ(d.Ltitle->Caption(), u"1年生・2019年度入学生");
        EXPECT_FALSE(d.Psyokuin->Visible());
        EXPECT_TRUE(d.Pclassname->Visible());
        EXPECT_EQ(d.Ltourokunum->Caption(), u"3");
        EXPECT_EQ(Column(d.SGsdata, 1, 4),
                  (std::vector<UnicodeString>{u"1012190001", u"1012190002", u"1012190003", u""}));
        EXPECT_EQ(Column(d.SGsdata, 3, 3), (std::vector<UnicodeString>{u"B組", u"A組", u"3"}));
        // The first pupil's flag is 0, so 無効 replaces the stored 通常; the mark *未更新 is shown as it
        // is stored.
        EXPECT_EQ(Column(d.SGsdata, 6, 3), (std::vector<UnicodeString>{u"無効", u"通常", u"*未更新"}));

        vt::Click(*d.Lgcn);
        // Class codes count as numbers, so 3 comes before 12. The grade does not lead as a number,
        // since the pupil with grade 10 stands first.
        EXPECT_EQ(Column(d.SGsdata, 1, 3), (std::vector<UnicodeString>{u"1012190003", u"1012190002", u"1012190001"}));
        // The chosen order is kept in the register's shared settings, outside the dialog.
        EXPECT_EQ(sx::users::RegisterEnv().listSortKey, 1);
        // A new output form keeps the order.
        vt::Choose(*d.CBclassname, 1);
        vt::Choose(*d.CBseimei, 1);
        // Form 1 shows the code before the colon, so 12:B組 gives 12 and a bare 3 stays 3. For
        // names it shows the reading, or the stored name where there is none.
        EXPECT_EQ(Column(d.SGsdata, 3, 3), (std::vector<UnicodeString>{u"3", u"3", u"12"}));
        EXPECT_EQ(Column(d.SGsdata, 5, 3),
                  (std::vector<UnicodeString>{u"伊藤　一郎", u"サトウ　ハナコ", u"ヤマダ　タロウ"}));
        // By name goes by the stored name, whatever form is shown.
        vt::Click(*d.LnmS);
        // Column 0 numbers the rows as they stand, so it runs from 1 again after each sort.
        EXPECT_EQ(Column(d.SGsdata, 0, 3), (std::vector<UnicodeString>{u"1", u"2", u"3"}));
        EXPECT_EQ(Column(d.SGsdata, 1, 3), (std::vector<UnicodeString>{u"1012190003", u"1012190002", u"1012190001"}));
    });
}

TEST_F(ItiranDialogTest, EmptyFolderAfterAFullOneShowsAndWritesNothing)
{
    shown = kStaff;
    // Filling the staff grid first leaves old rows behind, which the later openings must not show.
    Open(2, [](TItiranDialog& d) { EXPECT_EQ(d.SGtdata->Cells(1, 1), u"2012000002"); });
    shown = kPupils;
    Open(1, [](TItiranDialog& d) { EXPECT_EQ(d.SGsdata->Cells(1, 2), u"1012190003"); });
    // The staff grid was emptied by the pupils' filling as well.
    EXPECT_EQ(dialog->SGtdata->Cells(1, 0), u"");

    shown.clear();
    const std::string csv = (tree.DataRoot() / "list.csv").string();
    // Answers the save dialog that the Bfile click below brings up.
    script.QueueFile(plat::FromUtf8(csv));
    Open(1, [&](TItiranDialog& d) {
        EXPECT_EQ(d.Ltourokunum->Caption(), u"0");
        EXPECT_EQ(d.SGsdata->Cells(0, 0), u"");
        EXPECT_EQ(d.SGsdata->Cells(1, 2), u"");
        vt::Click(*d.Bfile);
        vt::Click(*d.Bprint);
    });
    // Without rows the heads are still written. In the CSV the title is a field of its own, while
    // the print data joins it to the list's name.
    EXPECT_EQ(
        tree.Read(plat::FromUtf8(csv)),
        plat::Utf16ToCp932(u"利用者一覧：,1年生・2019年度入学生,2026/4/10\r\n \r\n番号,ID,年,組,席,氏名,状態\r\n"));
    EXPECT_EQ(tree.Read(u"C:\\SX4FPTMP\\sx4fpkuserdata.$$$"),
              plat::Utf16ToCp932(u"0,0,1,利用者一覧：1年生・2019年度入学生,2026/4/10\r\n番号,年組席,氏名,ID,状態\r\n"));
}

TEST_F(ItiranDialogTest, CsvOfTheStaffThroughTheSaveDialog)
{
    shown = kStaff;
    const UnicodeString path = plat::FromUtf8((tree.DataRoot() / "staff.csv").string());
    // Queued answers are used in order: the first click on Bfile gets the cancel, the second the
    // path.
    script.QueueFileCancel();
    script.QueueFile(path);
    Open(2, [&](TItiranDialog& d) {
        EXPECT_EQ(d.Ltitle->Caption(), u"職員");
        EXPECT_TRUE(d.Psyokuin->Visible());
        vt::Click(*d.Bfile); // cancelled: nothing happens
        EXPECT_TRUE(script.Texts().empty());
        vt::Click(*d.Bfile);
    });
    ASSERT_EQ(script.FileRequests().size(), 2u);
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{path + u" に保存しました。"}));
    EXPECT_EQ(tree.Read(path), plat::Utf16ToCp932(u"利用者一覧：,職員,2026/4/10\r\n"
                                                  u" \r\n"
                                                  u"番号,ID,所属コード,所属,氏名\r\n"
                                                  u"1,2012000001,1,数学,田中　三郎\r\n"
                                                  u"2,2012000002,3,国語,鈴木　次郎\r\n"));
}

TEST_F(ItiranDialogTest, MenuCommandTitlesStaffByTheBoxAndLeavesTheClassPanel)
{
    shown = kPupils;
    // Leaves the class panel visible, so the next opening can show that the menu command does not
    // touch it.
    Open(1, [](TItiranDialog& d) { EXPECT_TRUE(d.Pclassname->Visible()); });
    shown = kStaff;
    entryYear = u"職員（一覧）";
    // Queued by hand, because Open() calls OpenList() without the second argument, which marks the
    // menu command. The handler must then close the dialog itself.
    script.OnModal<TItiranDialog>(u"ItiranDialog", [](TItiranDialog& d) {
        EXPECT_EQ(d.Ltitle->Caption(), u"職員（一覧）");
        EXPECT_TRUE(d.Psyokuin->Visible());
        EXPECT_TRUE(d.Pclassname->Visible());
        d.SetModalResult(vcl::mrClose);
    });
    dialog->OpenList(2, true);
    // The button hides the panel for staff and titles them 職員.
    Open(2, [](TItiranDialog& d) {
        EXPECT_EQ(d.Ltitle->Caption(), u"職員");
        EXPECT_FALSE(d.Pclassname->Visible());
    });
    // By the menu, pupils are titled as by the button; the panel stays hidden.
    shown = kPupils;
    entryYear = u"2019,1年生";
    script.OnModal<TItiranDialog>(u"ItiranDialog", [](TItiranDialog& d) {
        EXPECT_EQ(d.Ltitle->Caption(), u"1年生・2019年度入学生");
        EXPECT_FALSE(d.Pclassname->Visible());
        d.SetModalResult(vcl::mrClose);
    });
    dialog->OpenList(1, true);
}

TEST_F(ItiranDialogTest, PrintOpensTheWorkbookOfTheOfficeSetting)
{
    // Both workbooks exist, so the one opened depends on the setting alone.
    tree.Write(u"\\SX4fpkuser.ods", "ods");
    tree.Write(u"\\SX4fpkuser.xls", "xls");
    shown = kPupils;
    for (int office : {1, 0}) {
        sx::TerminalEnv().spreadsheetKind = office;
        // Launches and messages add up over the passes, and the checks below expect exactly one of
        // each.
        launches.clear();
        script.ClearMessages();
        Open(1, [](TItiranDialog& d) {
            vt::Click(*d.CBbar);
            vt::Choose(*d.CBclassname, 1);
            vt::Choose(*d.CBseimei, 2);
            vt::Click(*d.Bprint);
            // The cursor has to be back to normal once printing is done.
            EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
        });
        EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{sx::kPrintRunMacroMessage}));
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].what, office == 1 ? u"SX4fpkuser.ods" : u"SX4fpkuser.xls");
        const UnicodeString data = tree.ReadCp932(u"C:\\SX4FPTMP\\sx4fpkuserdata.$$$");
        // The first number of the data tells the workbook's macro side the same setting: 1 with
        // the .ods file, otherwise 0.
        EXPECT_TRUE(plat::StartsWith(data, office == 1 ? u"1,0,1,利用者一覧：" : u"0,0,1,利用者一覧："))
            << plat::ToUtf8(data);
        // Grade, class code and seat are joined into one field, so 1, 12:B組 and 5 give 1年12組5席.
        // Name form 2 keeps the name together with its reading.
        EXPECT_NE(data.find(u"1,1年12組5席,山田　太郎／ヤマダ　タロウ,1012190001,無効\r\n"), UnicodeString::npos);
    }
}

TEST_F(ItiranDialogTest, PrintWithoutItsWorkbookSaysWhereItLookedAndOfTheFileOutput)
{
    shown = kPupils;
    Open(1, [](TItiranDialog& d) { vt::Click(*d.Bprint); });
    // Only that box: no macro to run.
    const std::vector<UnicodeString> texts = script.Texts();
    // Stops here if there is no message, as the next lines read texts[0].
    ASSERT_EQ(texts.size(), 1u);
    // The place searched depends on the test's folder, so only the start of the message is
    // compared.
    EXPECT_TRUE(plat::StartsWith(texts[0], u"印刷書式 SX4fpkuser.xls が見つかりません！\n探した場所："))
        << plat::ToUtf8(texts[0]);
    EXPECT_NE(texts[0].find(u"「ファイル出力」"), UnicodeString::npos);
    EXPECT_TRUE(launches.empty());
}

TEST_F(ItiranDialogTest, PrintThatCannotWriteOpensNoWorkbook)
{
    // The workbook is there, so only the failed write can keep it from being opened.
    tree.Write(u"\\SX4fpkuser.xls", "xls");
    // A folder in the place of the data file makes creating that file fail.
    plat::ForceDirectories(u"C:\\SX4FPTMP\\sx4fpkuserdata.$$$");
    shown = kPupils;
    Open(1, [](TItiranDialog& d) { vt::Click(*d.Bprint); });
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"仮ﾌｧｲﾙを作成できませんでした！ ercode=-1"}));
    EXPECT_TRUE(launches.empty());
}

TEST_F(ItiranDialogTest, ClickedRowOpensTheUserOrTellsOfABadRow)
{
    shown = kPupils;
    openResult = 0;
    Open(1, [&](TItiranDialog& d) {
        vt::ClickCell(*d.SGsdata, 2, 5); // below the last row
        EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"指定したデータに問題があります！"}));
        EXPECT_EQ(d.ModalResult(), vcl::mrNone);
        // Row 2 in number order is 1012190003. A row that opens closes the dialog with mrOk.
        vt::ClickCell(*d.SGsdata, 2, 2);
        EXPECT_EQ(d.ModalResult(), vcl::mrOk);
    });
    // 1012190003 is the third row of the main window's list.
    EXPECT_EQ(opened, (std::vector<int>{2}));
    // The editor is reset for the refused click too, although that one never reached openRow.
    EXPECT_EQ(resets, 2);

    // Now the row exists but the host cannot open it. The user gets the same message and the list
    // stays up for another choice.
    openResult = -1;
    script.ClearMessages();
    Open(1, [&](TItiranDialog& d) {
        vt::ClickCell(*d.SGsdata, 1, 0);
        EXPECT_EQ(d.ModalResult(), vcl::mrNone);
    });
    EXPECT_EQ(script.Texts(), (std::vector<UnicodeString>{u"指定したデータに問題があります！"}));
}

TEST_F(ItiranDialogTest, PagingAndGestures)
{
    // The counter is filled to two digits, giving 1012190001 to 1012190060, so number order equals
    // the order of creation.
    for (int i = 1; i <= 60; ++i)
        shown.push_back(u"1,10121900" + plat::IntToStrZ(i, 2) + u",1,1," + plat::IntToStr(i) + u",生徒,通常,1");
    Open(1, [](TItiranDialog& d) {
        vt::Click(*d.Ldown);
        // The button moves by 23 rows; going up twice from there stops at 0 and does not run below
        // it.
        EXPECT_EQ(d.SGsdata->TopRow(), 23);
        vt::Click(*d.Lup);
        vt::Click(*d.Lup);
        EXPECT_EQ(d.SGsdata->TopRow(), 0);
        vt::Click(*d.Lbtm);
        // Row 40 on top leaves the last 20 of the 60 rows in view.
        EXPECT_EQ(d.SGsdata->TopRow(), 40);
        vt::Click(*d.Ltop);
        EXPECT_EQ(d.SGsdata->TopRow(), 0);
        bool handled = false;
        // The handler is called directly and has to report the gesture as handled. It moves by 22
        // rows, one fewer than the button.
        d.FormGesture(&d, {vcl::sgiDown, {}}, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(d.SGsdata->TopRow(), 22);
        const int width = d.Width();
        d.FormGesture(&d, {vcl::sgiSemiCircleLeft, {}}, handled);
        EXPECT_EQ(d.Width(), width); // never below the size at creation
        d.FormGesture(&d, {vcl::sgiCheck, {}}, handled);
        EXPECT_EQ(d.ModalResult(), vcl::mrClose);
    });

    // Twelve rows are fewer than the 20 shown at the bottom of a long list, so the top row stays 0
    // instead of turning negative.
    shown.resize(12);
    Open(1, [](TItiranDialog& d) {
        vt::Click(*d.Lbtm);
        EXPECT_EQ(d.SGsdata->TopRow(), 0);
    });
}

TEST_F(ItiranDialogTest, ResizingScalesTheGridsAndTheirColumns)
{
    shown = kPupils;
    Open(1, [](TItiranDialog& d) {
        const int clientWidth = d.ClientWidth(), clientHeight = d.ClientHeight();
        // Width grows by 1.5 and height by 2, so a mix-up of the two factors would show: the same
        // 461 becomes 692 across and 922 down.
        ASSERT_TRUE(vt::Resize(d, clientWidth * 3 / 2, clientHeight * 2));
        EXPECT_EQ(d.SGsdata->Width(), 692); // floor(461 * 1.5 + 0.5)
        EXPECT_EQ(d.SGsdata->Height(), 922);
        EXPECT_EQ(d.SGsdata->ColWidths(1), 132);
        // The staff grid is scaled as well, although the pupils are on show.
        EXPECT_EQ(d.SGtdata->ColWidths(4), 195); // 130 at design
        EXPECT_EQ(d.SGsdata->DefaultRowHeight(), 36);
    });
}

TEST_F(ItiranDialogTest, ShortPlacementFileIsIgnored)
{
    tree.Write(u"C:\\SX41LENV\\SXZ\\sxz_kuser_4.txt", "700\r\n500\r\n10\r\n");
    // Cleared first, so that only creating a dialog with a complete placement file can set it.
    // Three numbers are too few, and the fourth makes the file count.
    sx::users::RegisterEnv().keepWindowStates = false;
    TItiranDialog& other = Make<TItiranDialog>();
    EXPECT_FALSE(sx::users::RegisterEnv().keepWindowStates);

    tree.Write(u"C:\\SX41LENV\\SXZ\\sxz_kuser_4.txt", "700\r\n500\r\n10\r\n20\r\n");
    TItiranDialog& third = Make<TItiranDialog>();
    EXPECT_TRUE(sx::users::RegisterEnv().keepWindowStates);
    (void)other;
    (void)third;
}

// Through the main window as the program connects them.
class ItiranFromMainFormTest : public kuser_form_test::KuserFormTest {};

TEST_F(ItiranFromMainFormTest, ListButtonOpensTheFolderAndARowOpensTheEditor)
{
    // Written in reverse number order, so the click on row 1 below must find its pupil by the
    // list's order.
    PutPupil(u"S26", u"1005260002", 1, 2, 4, u"佐藤\u3000花子");
    PutPupil(u"S26", u"1005260001", 1, 1, 3, u"山田\u3000太郎");
    TMainForm& form = Start();
    // Made after the main window, as in the program, and before the button that opens it is
    // clicked.
    Make<TItiranDialog>();
    ASSERT_TRUE(ChooseFolder(form, u"S26"));
    vt::Choose(*form.CBnnendo, 1);
    script.OnModal<TItiranDialog>(u"ItiranDialog", [](TItiranDialog& d) {
        EXPECT_EQ(d.Ltitle->Caption(), u"1年生・2026年度入学生");
        EXPECT_EQ(d.Ltourokunum->Caption(), u"2");
        EXPECT_EQ(d.SGsdata->Cells(5, 1), u"佐藤\u3000花子");
        // No result is set here: the opened row itself has to close the dialog.
        vt::ClickCell(*d.SGsdata, 2, 1);
    });
    ASSERT_TRUE(vt::Click(*form.Bitiran));
    EXPECT_EQ(script.ModalForms(), (std::vector<UnicodeString>{u"ItiranDialog"}));
    // The main window's editor now holds the user of the clicked row.
    EXPECT_EQ(form.Eid->Text(), u"1005260002");
    EXPECT_EQ(form.Ename->Text(), u"佐藤\u3000花子");
}

} // namespace
