/*
 * Drives the import dialog through its own controls, as a user would, and checks the grids, result
 * lines, message boxes, log and files that come of it. A test puts its input into the data root,
 * calls Start(), opens the dialog from the main form and works inside the callback while the
 * dialog is modal; what must outlast the dialog is checked after the callback. The controls build
 * on one another: a start row is picked, a mapping is made or CBtaiou ticked in its place, the
 * check is passed, and then Binport runs the rows.
 */
#include "InportFormFixture.h"

#include <cmath>

#include "../../../catalogue/tests/RecordBytes.h"
#include "catalogue/CollectionDefaults.h"
#include "catalogue/HoldingsStatus.h"
#include "common/LockFiles.h"
#include "platform/ByteOrder.h"
#include "platform/testing/FileSizeLimit.h"

using namespace inport_form_test;
namespace rb = sx::testing::records;

namespace {

// The ASSERT macros inside these void helpers leave just the helper, so after a failed click the
// test itself still goes on with its next line.
class DataDialogTest : public InportFormTest {
protected:
    // Maps preview columns to target fields by clicks: "設定開始", one cell per
    // column in order from target column `first`, "設定終了".
    void MapByClicks(TDataDialog& d, const std::vector<int>& columns, int first = 0)
    {
        // Zero means no click: the mapping then begins wherever the mark already stands, which is
        // column 0 in a dialog just opened.
        if (first != 0) {
            ASSERT_TRUE(vt::ClickCell(*d.SGtaiou, first, 1));
        }
        ASSERT_TRUE(vt::Click(*d.Bsttaiou));
        // The column of the clicked cell is what gets mapped; row 3 merely gives the click a
        // place. The target moves on by one after a click, so the order of `columns` is the order
        // of the targets.
        for (int col : columns)
            ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, col, 3));
        ASSERT_TRUE(vt::Click(*d.Bedtaiou));
    }
    // Needs a mapping or a ticked CBtaiou beforehand. Without either the check answers with a box,
    // the step stays where it is and Pset3, the panel of the last step, remains disabled.
    void Check(TDataDialog& d) { ASSERT_TRUE(vt::Click(*d.BkensaKobetu)); }
    // A tag file's first cells are no numbers, so the range is typed.
    void TypeRange(TDataDialog& d, UnicodeStringView start, UnicodeStringView end)
    {
        // The number left by loading is removed first, so that the typed digits are the whole text
        // of the field.
        d.Estnum->SetText(u"");
        ASSERT_TRUE(vt::Type(*d.Estnum, start));
        d.Eednum->SetText(u"");
        ASSERT_TRUE(vt::Type(*d.Eednum, end));
    }
    // A line reads number, colon, outcome. A new run begins the list afresh, so a repeated import
    // shows the second outcome alone.
    std::vector<UnicodeString> Results(TDataDialog& d) const { return d.CBlogs->Items().Lines(); }
    std::string FullSlot(int n) const
    {
        // Slots are 4096 bytes and numbered from 1, so record 101 begins at 100 * 4096 = 409600. A
        // file shorter than that offset makes substr throw, which fails the test instead of
        // comparing nothing.
        return tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0").substr(static_cast<std::size_t>(n - 1) * 4096, 4096);
    }
};

// Row 1 is a heading, rows 2 and 3 hold data, and the blank line at the end counts as row 4. That
// is why the dialog first proposes 4 as the end row and later corrects it to 3.
const char16_t* kBooks = u"番号,題,著者\r\n101,本の題,山田 太郎\r\n102,次の本,鈴木\r\n\r\n";

TEST_F(DataDialogTest, TheFileShowsAsATableAndTheStartRowIsClicked)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        // Grid row 0 carries the column numbers, padded to four places, so row n of the file
        // stands in grid row n: Cells(1, 2) is the second field of the file's second row.
        EXPECT_EQ(d.SGtopdata->Cells(0, 0), u"   0");
        EXPECT_EQ(d.SGtopdata->Cells(1, 2), u"本の題");
        EXPECT_EQ(d.SGtopdata->Cells(2, 2), u"山田\u8140太郎");
        EXPECT_EQ(d.Eednum->Text(), u"4");
        EXPECT_EQ(d.CurrentStep(), 1);
        EXPECT_TRUE(d.StartRowPicking());
        EXPECT_EQ(d.Lline[0]->Caption(), u"1行");
        EXPECT_EQ(d.SGtaiou->Cells(0, 0), u"登録番号");
        EXPECT_EQ(d.SGtaiou->Cells(0, 2), u"*");
        EXPECT_FALSE(d.Pset3->Enabled());

        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 1, 2));
        // The end row is found by going down the number column from the start row while it holds
        // numbers: 101 in row 2, 102 in row 3, nothing in row 4, so 3. The clicked column plays no
        // part in it.
        EXPECT_EQ(d.Estnum->Text(), u"2");
        EXPECT_EQ(d.Lstline->Caption(), u"2");
        EXPECT_EQ(d.Eednum->Text(), u"3");
        EXPECT_EQ(d.CurrentStep(), 2);
        EXPECT_FALSE(d.StartRowPicking());
        // A header start row gives the row before it, as written.
        ASSERT_TRUE(vt::Click(*d.Btopdata));
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        EXPECT_EQ(d.Eednum->Text(), u"0");
        // CBtaiou stands in for a mapping here, which lets the check pass and makes the controls
        // of the last step usable. CBalldata then replaces the 0 by 3, again without the blank
        // fourth row.
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        ASSERT_TRUE(vt::Click(*d.CBalldata));
        EXPECT_EQ(d.Eednum->Text(), u"3");
    });
}

// Follows one import from the clicks to the disk. The mapping is made in two passes to show that a
// later pass adds to the earlier one.
TEST_F(DataDialogTest, MappingByClicksThenTheRunWritesTheRecords)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 2));
        // 登録番号, タイトル1 from columns 0 and 1; 著者1 (target 8) from column 2.
        MapByClicks(d, {0, 1});
        // A mapping cell holds the number of the preview column, padded to four places. Two clicks
        // filled targets 0 and 1, so the next target is 2.
        EXPECT_EQ(d.SGtaiou->Cells(0, 1), u"   0");
        EXPECT_EQ(d.SGtaiou->Cells(1, 1), u"   1");
        EXPECT_EQ(d.TargetColumn(), 2);
        // Ending a mapping moves the dialog on to the next step, so a step back is needed before
        // the mapping can be started again.
        ASSERT_TRUE(vt::Click(*d.Bback));
        MapByClicks(d, {2}, 8);
        EXPECT_EQ(d.SGtaiou->Cells(8, 1), u"   2");
        EXPECT_EQ(d.SGtaiou->Cells(9, 2), u"*");
        EXPECT_EQ(d.CurrentStep(), 3);
        Check(d);
        EXPECT_EQ(d.CurrentStep(), 4);
        ASSERT_TRUE(vt::Click(*d.Binport));
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"101:登録成功", u"102:登録成功"}));
        EXPECT_EQ(Texts().back(), u"2 件インポートしました。\n0 件のエラーが発生しました。");
        EXPECT_EQ(d.BBcan->Caption(), u"閉じる");
        // Step 0 means that no step is current any more; the cancel button has by then become the
        // close button.
        EXPECT_EQ(d.CurrentStep(), 0);
        EXPECT_FALSE(d.Pprog->Visible());
        // The memo holds the last record alone and in another form than the slot: the title
        // appears as $T without the 1, and the author, which slot 102 does contain, is not shown.
        EXPECT_EQ(d.Mlsyosi->Text(), u"00,000102,$v102,$T次の本,$$");
    });
    // Checked on disk after the dialog has closed. The blank inside the author's name is in the
    // input file but not in the stored record.
    EXPECT_EQ(FullSlot(101), rb::ExpectedWritten(2048, 101, u",$v101,$T1本の題,$A1山田太郎,$$"));
    EXPECT_EQ(FullSlot(102), rb::ExpectedWritten(2048, 102, u",$v102,$T1次の本,$A1鈴木,$$"));
    // The number at byte 4 of the base file has risen to 102, the last number of the run.
    EXPECT_EQ(plat::GetI32(tree.Read(sx::kCatalogueBasePath), 4), 102);
    // The two figures at the end of the log line are the rows imported and the rows failed, as in
    // the closing box.
    EXPECT_TRUE(Logged(u",45,201,057,インポート処理完了,書誌データインポート,2,0,"));
    // Returning to the main form takes the chosen kind back, and the kind's panel disappears with
    // it.
    EXPECT_FALSE(form.Psyosi->Visible());
}

// Starting and ending the mapping with no click between them leaves it empty. The check has to
// stop at that point, with the last step still closed.
TEST_F(DataDialogTest, WithoutAMappingTheCheckRefusesAndNoRunCanStart)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::Click(*d.Bsttaiou));
        ASSERT_TRUE(vt::Click(*d.Bedtaiou));
        // Read before the check, so the comparison below proves that the refusal moved nothing,
        // whatever the step's number is.
        const int step = d.CurrentStep();
        Check(d);
        EXPECT_EQ(Texts().back(), u"データ対応が設定されていません！");
        EXPECT_EQ(d.CurrentStep(), step);
        EXPECT_TRUE(d.BkensaKobetu->Enabled());
        EXPECT_FALSE(d.Pset3->Enabled());
        EXPECT_TRUE(Results(d).empty());
    });
    // The completion line is written at the end of a run, so its absence shows that none took
    // place.
    EXPECT_FALSE(Logged(u"インポート処理完了"));
}

// There are 50 targets, 0 to 49. Beginning at the last one shows both that the user's click is
// obeyed and that the next position, 50, becomes 0.
TEST_F(DataDialogTest, TheMarkFollowsTheUsersChoiceAndWrapsAfterFortyNine)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 2));
        // Clicking a column of the mapping grid chooses the target, even before the mapping is
        // started; the start button must not put it back to 0.
        ASSERT_TRUE(vt::ClickCell(*d.SGtaiou, 49, 0));
        EXPECT_EQ(d.TargetColumn(), 49);
        ASSERT_TRUE(vt::Click(*d.Bsttaiou));
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 2, 3));
        EXPECT_EQ(d.SGtaiou->Cells(49, 1), u"   2");
        EXPECT_EQ(d.TargetColumn(), 0);
        EXPECT_EQ(d.SGtaiou->Cells(49, 2), u"");
        EXPECT_EQ(d.SGtaiou->Cells(0, 2), u"*");
        // The mark's move is not the user's: the next click maps target 0.
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 1, 2));
        EXPECT_EQ(d.SGtaiou->Cells(0, 1), u"   1");
        EXPECT_EQ(d.TargetColumn(), 1);
        // "選択した対応を解除" empties the mapping grid's selected column.
        ASSERT_TRUE(vt::Click(*d.Bedtaiou));
        ASSERT_TRUE(vt::Click(*d.Bback));
        // Brings the selection back to column 49, because the mark has moved on to 1 by now.
        // Target 0 keeps its value, which proves that a single column was emptied.
        ASSERT_TRUE(vt::ClickCell(*d.SGtaiou, 49, 1));
        ASSERT_TRUE(vt::Click(*d.Ldellast));
        EXPECT_EQ(d.SGtaiou->Cells(49, 1), u"");
        EXPECT_EQ(d.SGtaiou->Cells(0, 1), u"   1");
        // Bdeltag empties the whole mapping and also returns the target to 0.
        ASSERT_TRUE(vt::Click(*d.Bdeltag));
        EXPECT_EQ(d.SGtaiou->Cells(0, 1), u"");
        EXPECT_EQ(d.TargetColumn(), 0);
    });
}

TEST_F(DataDialogTest, TheMappingIsSavedAndLoadedThroughTheFileDialog)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 2));
        // Mapped crosswise, target 0 from column 2 and target 1 from column 1, so that a loader
        // that merely counted upwards would be noticed.
        MapByClicks(d, {2, 1});
        ASSERT_TRUE(vt::Click(*d.Bback));
        // The answer has to be queued before the click, since the file dialog opens and is
        // answered while the click is still being handled.
        script.QueueFile(u"\\map.csv");
        ASSERT_TRUE(vt::Click(*d.Lsavetaiou));
        EXPECT_EQ(Texts().back(), u"\\map.csv に保存しました。");
        // Empties the mapping so that the values seen after loading can come from nowhere but the
        // file. It also sets the target to 0, on which the last check in this callback rests.
        ASSERT_TRUE(vt::Click(*d.Bdeltag));
        EXPECT_EQ(d.SGtaiou->Cells(0, 1), u"");
        script.QueueFile(u"\\map.csv");
        ASSERT_TRUE(vt::Click(*d.Lloadtaiou));
        EXPECT_EQ(d.SGtaiou->Cells(0, 1), u"   2");
        EXPECT_EQ(d.SGtaiou->Cells(1, 1), u"   1");
        // Loading moves neither the target nor its mark.
        EXPECT_EQ(d.TargetColumn(), 0);
    });
    // The file has a line for each of the 50 targets in order: two filled ones, then 48 empty
    // ones. The empty lines must be kept, since a value's line is the only thing that tells its
    // target.
    std::string expected = "   2\r\n   1\r\n";
    for (int i = 2; i < 50; ++i)
        expected += "\r\n";
    EXPECT_EQ(tree.Read(u"\\map.csv"), expected);
}

TEST_F(DataDialogTest, DuringARunTheStartReloadMappingAndPanelAreDisabled)
{
    // A cell begins with its tag and the value follows directly: v1101 is tag v1 with the number
    // 101, and T1一 is tag T1 with the title 一. The digit 1 after the letter is not part of the
    // number.
    const UnicodeString path = PutFile(u"tags.csv", u"v1101,T1一\r\nv1102,T1二\r\n");
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        // The cells name their own fields, so no mapping is needed, and ticking this disables the
        // mapping button and its panel.
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        EXPECT_FALSE(d.Bsttaiou->Enabled());
        EXPECT_FALSE(d.Pset2->Enabled());
        Check(d);
        TypeRange(d, u"1", u"2");
        std::vector<bool> seen;
        // The hook is called from inside the run as a row begins, which makes the state of the
        // controls during the run visible to the test.
        d.onRunRow = [&](int) {
            for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{d.Binport, d.BloadFile, d.Pset1, d.Pset2,
                                                                           d.Pkobetukan, d.CBtaiou})
                seen.push_back(c->Enabled());
            EXPECT_TRUE(d.Pprog->Visible());
            EXPECT_TRUE(d.Running());
        };
        ASSERT_TRUE(vt::Click(*d.Binport));
        // Two rows with six controls looked at in each give 12 entries.
        EXPECT_EQ(seen, std::vector<bool>(12, false));
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"101:登録成功", u"102:登録成功"}));
        // Afterwards each control is as before the run.
        EXPECT_TRUE(d.Binport->Enabled());
        EXPECT_TRUE(d.Pset1->Enabled());
        // Pset2 was already disabled by CBtaiou before the run. A run that simply enabled
        // everything at its end would fail here.
        EXPECT_FALSE(d.Pset2->Enabled());
        EXPECT_TRUE(d.CBtaiou->Enabled());
        // A second run over the same rows: overwrite off refuses them.
        ASSERT_TRUE(vt::Click(*d.Binport));
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"101:上書き中止", u"102:上書き中止"}));
        // A refused overwrite is neither an import nor an error, so both counts stay at 0 although
        // two rows were handled.
        EXPECT_EQ(Texts().back(), u"0 件インポートしました。\n0 件のエラーが発生しました。");
    });
}

// A close of the main form has to wait until the run reaches a point between two rows, so that no
// record is left half entered. The close comes as row 4 begins, and row 4 is no longer imported.
TEST_F(DataDialogTest, AProgramCloseDuringARunEndsItAfterTheRowBeforeThenClosesTheProgram)
{
    const UnicodeString path =
        PutFile(u"tags.csv", u"v1998,T1一\r\nv1999,T1二\r\nv11000,T1三\r\nv11001,T1四\r\nv11002,T1五\r\n");
    TMainForm& form = Start();
    // Shows that the program is in the register beforehand; otherwise the empty register at the
    // end would prove nothing.
    ASSERT_EQ(Register(), u"45,インポート\r\n");
    std::vector<int> rowsStarted;
    std::vector<int> baseAtRow;
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        TypeRange(d, u"1", u"5");
        d.onRunRow = [&](int row) {
            rowsStarted.push_back(row);
            // Read as the row begins, so the value is what the rows before it left: 0 for row 1,
            // 998 for row 2, and so on.
            baseAtRow.push_back(plat::GetI32(tree.Read(sx::kCatalogueBasePath), 4));
            // What a termination signal does meanwhile: the main form's close.
            if (row == 4)
                form.Close();
            EXPECT_FALSE(vcl::Application->Terminated()) << "the program closed inside the run";
        };
        ASSERT_TRUE(vt::Click(*d.Binport));
        // Rows 1 to 3 were complete when the close came. The numbers 1001 and 1002 of rows 4 and 5
        // must not show up, not even as errors.
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"998:登録成功", u"999:登録成功", u"1000:登録成功"}));
        EXPECT_EQ(d.ModalResult(), vcl::mrCancel) << "the dialog closes after the run";
        EXPECT_FALSE(d.Lkeizoku->Visible()) << "no one is there to read that the run goes on";
    });
    EXPECT_EQ(rowsStarted, (std::vector<int>{1, 2, 3, 4}));
    // Each row's base raised before the next row began.
    EXPECT_EQ(baseAtRow, (std::vector<int>{0, 998, 999, 1000}));
    EXPECT_EQ(plat::GetI32(tree.Read(sx::kCatalogueBasePath), 8), 0);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Register(), u"");
    // No box waits for a reader; the log tells the run, then the end.
    EXPECT_TRUE(Texts().empty());
    const UnicodeString log = Log();
    // The positions of the three lines are kept so that their order can be compared, not just
    // their presence.
    const auto result = log.find(u",45,005,309,インポート結果,成功＝3／失敗=0/エラー=0,");
    const auto done = log.find(u",45,201,057,インポート処理完了,書誌データインポート,3,0,");
    const UnicodeString endLine = u",45,105,003,メニュー終了,";
    const auto end = log.find(endLine);
    // These come before the comparisons because npos is the largest value of its type: a missing
    // last line would otherwise pass as a late one.
    ASSERT_NE(result, UnicodeString::npos);
    ASSERT_NE(done, UnicodeString::npos);
    ASSERT_NE(end, UnicodeString::npos);
    EXPECT_LT(result, done);
    EXPECT_LT(done, end);
    // The search starts behind the first end line, so whatever it finds would be a second close.
    EXPECT_EQ(log.find(u"メニュー終了", end + endLine.size()), UnicodeString::npos) << "one close";
}

TEST_F(DataDialogTest, AskedToCloseDuringARunTheDialogSaysTheRunGoesOnAndClosesAtItsEnd)
{
    // 中止 and the window's close button; each road opens the dialog from the
    // main form for a file of its own, the second after the first's run.
    struct Road {
        const char* what;
        // Called from the row hook with the dialog still running, so the request arrives in the
        // middle of the import.
        std::function<void(TDataDialog&)> ask;
        int first; // the file's first number
    };
    const Road roads[] = {
        {"中止", [](TDataDialog& d) { ASSERT_TRUE(vt::Click(*d.BBcan)); }, 101},
        {"the window's close", [](TDataDialog& d) { vt::CloseByUser(d); }, 201},
    };
    // Both roads share one main form and one dialog, so the second pass also shows that nothing of
    // the first is left over when the dialog opens again.
    TMainForm& form = Start();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        UnicodeString text;
        std::vector<UnicodeString> lines;
        for (int n = road.first; n < road.first + 4; ++n) {
            // For n = 101 this makes the row v1101,T1題, whose expected result line is 101 with
            // success.
            text += u"v1" + plat::IntToStr(n) + u",T1題\r\n";
            lines.push_back(plat::IntToStr(n) + u":登録成功");
        }
        const UnicodeString path = PutFile(plat::FromUtf8("tags" + std::to_string(road.first) + ".csv"), text);
        // These stand outside the callback because they are checked once the dialog has closed.
        std::vector<bool> noteShown;
        // If the dialog did not open, the expectations inside the callback would be skipped
        // silently; this flag turns that into a failure.
        bool opened = false;
        const auto inDialog = [&](TDataDialog& d) {
            opened = true;
            EXPECT_TRUE(Results(d).empty()) << "the last run's lines are gone";
            EXPECT_FALSE(d.Lkeizoku->Visible());
            EXPECT_EQ(d.BBcan->Caption(), u"中止");
            ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
            ASSERT_TRUE(vt::Click(*d.CBtaiou));
            Check(d);
            TypeRange(d, u"1", u"4");
            // The recorded boxes include those of the first road, so the difference is what
            // counts, not the total.
            const std::size_t boxesBefore = Texts().size();
            d.onRunRow = [&](int row) {
                // Noted before the request is made. The request comes in row 2, so rows 1 and 2
                // see no note and rows 3 and 4 see it.
                noteShown.push_back(d.Lkeizoku->Visible());
                if (row == 2)
                    road.ask(d);
                EXPECT_TRUE(d.Running());
            };
            ASSERT_TRUE(vt::Click(*d.Binport));
            // The dialog lives on into the next pass of the loop while the variables the hook
            // refers to do not, so the hook is taken off here.
            d.onRunRow = nullptr;
            EXPECT_EQ(Results(d), lines) << "every row ran";
            EXPECT_TRUE(d.Lkeizoku->Visible());
            EXPECT_EQ(d.Lkeizoku->Caption(),
                      u"実行中のインポートは中止できません。最後の行まで処理を続け、終了後にこの画面を閉じます。");
            ASSERT_EQ(Texts().size(), boxesBefore + 1) << "the note is no box";
            EXPECT_EQ(Texts().back(), u"4 件インポートしました。\n0 件のエラーが発生しました。");
            EXPECT_EQ(d.ModalResult(), vcl::mrCancel) << "the dialog closes after the run";
        };
        OpenCatalogueFile(form, path, inDialog);
        ASSERT_TRUE(opened);
        EXPECT_EQ(noteShown, (std::vector<bool>{false, false, true, true}));
        EXPECT_FALSE(DataDialog->Visible());
        EXPECT_FALSE(vcl::Application->Terminated()) << "only the dialog closes";
        for (int n = road.first; n < road.first + 4; ++n)
            EXPECT_EQ(FullSlot(n), rb::ExpectedWritten(2048, n, u",$v" + plat::IntToStr(n) + u",$T1題,$$")) << n;
    }
    // The second file ends with 201 + 3 = 204.
    EXPECT_EQ(plat::GetI32(tree.Read(sx::kCatalogueBasePath), 4), 204);
}

// Another holder's lock file lies in the tree from the start. Record 1001 needs that lock and is
// refused, whereas 999 does not and is written, so one failure must not end the run.
TEST_F(DataDialogTest, ARefusedRecordLockFailsItsRowAndTheRunGoesOn)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,1\r\n");
    const UnicodeString path = PutFile(u"tags.csv", u"v1999,T1一\r\nv11001,T1二\r\n");
    tree.WriteCp932(sx::LockFilePath(u"lsyosi411"), u"9\r\n");
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        // The range is typed backwards on purpose. The rows still run upwards from 1 to 2, as the
        // order of the results shows.
        TypeRange(d, u"2", u"1");
        ASSERT_TRUE(vt::Click(*d.Binport));
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"999:登録成功", u"1001:登録失敗(-4)"}));
        EXPECT_EQ(Texts().back(), u"1 件インポートしました。\n1 件のエラーが発生しました。");
    });
    // The refused row must leave the other holder's lock file as it was, neither removed nor
    // rewritten.
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(u"lsyosi411")), u"9\r\n");
    EXPECT_FALSE(Logged(u"排他制御タイムオーバー"));
}

TEST_F(DataDialogTest, TheOffsetBoxShowsItsFieldAndAddsToEveryNumber)
{
    // The cell gives number 5, and with the offset 2000 the record becomes 5 + 2000 = 2005.
    const UnicodeString path = PutFile(u"tags.csv", u"v15,T1一\r\n");
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        TypeRange(d, u"1", u"1");
        ASSERT_TRUE(vt::Click(*d.CBaddnum));
        EXPECT_TRUE(d.Eaddnum->Visible());
        d.Eaddnum->SetText(u"");
        ASSERT_TRUE(vt::Type(*d.Eaddnum, u"2000"));
        ASSERT_TRUE(vt::Click(*d.Binport));
        EXPECT_EQ(Results(d), std::vector<UnicodeString>{u"2005:登録成功"});
        // Taking the tick away sets the offset back to 0 as well as hiding the field, so a hidden
        // value cannot shift later numbers.
        ASSERT_TRUE(vt::Click(*d.CBaddnum));
        EXPECT_EQ(d.Eaddnum->Text(), u"0");
        EXPECT_FALSE(d.Eaddnum->Visible());
    });
}

TEST_F(DataDialogTest, AMissingFileIsReportedAndAReloadReplacesTheTable)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    const UnicodeString other = PutFile(u"short.csv", u"9\r\n");
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        // The new file has one row with one cell, less than the table it replaces, so cells left
        // over from the old one would be seen.
        script.QueueFile(other);
        ASSERT_TRUE(vt::Click(*d.BloadFile));
        EXPECT_EQ(Texts().back(), u"新しいファイルを読み込んだ場合は、\nこの画面の設定を再度正しく設定して下さい。");
        EXPECT_EQ(d.SGtopdata->Cells(0, 1), u"9");
        // These two cells held 本の題 and 102 in the first file; a reload has to empty what the new
        // file does not fill.
        EXPECT_EQ(d.SGtopdata->Cells(1, 2), u"");
        EXPECT_EQ(d.SGtopdata->Cells(0, 3), u"");
        EXPECT_EQ(d.Eednum->Text(), u"1");
        // A file that is not there brings a box and leaves the loaded table untouched.
        script.QueueFile(u"\\gone.csv");
        ASSERT_TRUE(vt::Click(*d.BloadFile));
        EXPECT_EQ(Texts().back(), u"ファイルがありません！");
        EXPECT_EQ(d.SGtopdata->Cells(0, 1), u"9");
    });
}

TEST_F(DataDialogTest, OrderRowsGoToTheOrderBook)
{
    const UnicodeString path = PutFile(u"orders.csv", u"a1ORD-1,d1本,o12019/05/01\r\n");
    TMainForm& form = Start();
    // Kind 2 is opened through its own label. The dialog is the same one, but it hides the
    // overwrite box and takes its headings and number label from the order fields.
    OpenFile(form, *form.L2, path, [&](TDataDialog& d) {
        EXPECT_FALSE(d.CBuwagaki->Visible());
        EXPECT_EQ(d.SGtaiou->Cells(0, 0), u"a：発注番号");
        EXPECT_EQ(d.Ldatanumtl->Caption(), u"発注番号");
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        TypeRange(d, u"1", u"1");
        ASSERT_TRUE(vt::Click(*d.Binport));
        EXPECT_EQ(Results(d), std::vector<UnicodeString>{u"ORD-1:登録成功"});
        EXPECT_EQ(Texts().back(), u"1 件インポートしました。\n0 件のエラーが発生しました。");
    });
    // The tag's letter gives the field's place in the line: a is the 1st, d the 4th and o the 15th
    // of 17 fields, and the rest stay empty.
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXDAT\\Hat\\hatdata.txt"), u"ORD-1,,,本,,,,,,,,,,,2019/05/01,,\r\n");
    EXPECT_TRUE(Logged(u",45,201,057,インポート処理完了,発注データインポート,1,0,"));
}

// The order book must come out of a failed write exactly as it was, and the rows must be reported
// as failed rather than as imported.
TEST_F(DataDialogTest, OrderRowsThatTheDiskCannotTakeAreReportedAndLeaveNoLine)
{
    const UnicodeString path = PutFile(u"orders.csv", u"a1ORD-1,d1本\r\na1ORD-2,d1本\r\na1ORD-3,d1本\r\n");
    UnicodeString oldBook;
    for (int i = 0; i < 200; ++i)
        oldBook += u"OLD,古い行\r\n";
    tree.WriteCp932(u"\\SHELVXDAT\\Hat\\hatdata.txt", oldBook);
    // Kept as raw bytes so that the comparison at the end covers the old lines and the length of
    // the file.
    const std::string before = tree.Read(u"\\SHELVXDAT\\Hat\\hatdata.txt");
    TMainForm& form = Start();
    OpenFile(form, *form.L2, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        TypeRange(d, u"1", u"3");
        // The file size limit lets the order book take its first new line
        // and part of the second, as a disk that fills during the write.
        bool clicked = false;
        {
            // A new line takes 5 bytes for the number, 2 for 本, 16 commas and 2 for the line end,
            // 25 in all, so 30 spare bytes end within the second line. The limit is confined to
            // this block, and the click is asserted after it.
            const plat::testing::FileSizeLimit limit(before.size() + 30);
            ASSERT_TRUE(limit.Set());
            clicked = vt::Click(*d.Binport);
        }
        ASSERT_TRUE(clicked);
        // The first line would have fitted, yet its row fails with the others: the three orders
        // are stored together or not at all.
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"ORD-1:登録失敗(27)", u"ORD-2:登録失敗(27)",
                                                         u"ORD-3:登録失敗(27)"}));
        const std::vector<UnicodeString> texts = Texts();
        // The box before the last is read by size() - 2, which would wrap round to a huge index if
        // there were fewer than two.
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2],
                  u"ファイル \"\\SHELVXDAT\\Hat\\hatdata.txt\" を作成できません。\nファイルが大きすぎます。");
        EXPECT_EQ(texts.back(), u"0 件インポートしました。\n3 件のエラーが発生しました。");
    });
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\Hat\\hatdata.txt"), before);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\Hat\\hatdate.txt"), "");
    EXPECT_TRUE(Logged(u",45,201,057,インポート処理完了,発注データインポート,0,3,"));
}

TEST_F(DataDialogTest, ThePanelStartsFromTheHandlingFileAndKeepsItsDefaultFiles)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv",
                    u"1,本屋,0,0:税と一括計算,0:切り捨て\r\n2,駅前書店,10,2:四捨五入,1:四捨五入\r\n");
    tree.WriteCp932(sx::DefaultSetPath(1), u"$w,5\r\n");
    // Set 2 names shop 2 and carries an $R line; the dialog has to open with both already applied.
    tree.WriteCp932(sx::DefaultSetPath(2), u"$M,2,駅前書店,10,2:四捨五入,1:四捨五入\r\n$R,1\r\n");
    // The line that begins with 2 names the default set in use, here set 2, and the same line is
    // rewritten when the panel's settings are saved.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\IPkobetu.txt", u"0,1\r\n1,1\r\n2," + sx::DefaultSetPath(2) + u"\r\n");
    const UnicodeString path = PutFile(u"tags.csv", u"17,v17,T1一,F1新しい棚\r\n");
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        EXPECT_TRUE(d.Pkobetukan->Showing());
        EXPECT_TRUE(d.RBkobetu_list->Checked());
        EXPECT_TRUE(d.Lexpfile->Showing());
        EXPECT_TRUE(d.Pkobetufile->Showing());
        EXPECT_TRUE(d.LkobetukanData->Showing());
        EXPECT_EQ(d.CBmise->ItemIndex(), 1); // code 2, the second line
        EXPECT_TRUE(d.CBsaikeisan->Checked());
        EXPECT_EQ(d.CBkfile->Items().Lines(), (std::vector<UnicodeString>{sx::DefaultSetPath(1), sx::DefaultSetPath(2)}));

        // Choosing a set replaces the panel's values instead of adding to them: set 1 fills in the
        // 5 and, having no shop line, leaves the shop empty.
        ASSERT_TRUE(vt::Choose(*d.CBkfile, 0));
        EXPECT_EQ(d.Ewari->Text(), u"5");
        EXPECT_EQ(d.CBmise->Text(), u"");

        // Clicked twice to show that a new set not yet saved is not numbered a second time: the
        // name stays at 3 and the list at three entries.
        ASSERT_TRUE(vt::Click(*d.BnewKDfile));
        ASSERT_TRUE(vt::Click(*d.BnewKDfile));
        EXPECT_EQ(d.CBkfile->Text(), sx::DefaultSetPath(3));
        EXPECT_EQ(d.CBkfile->Items().Count(), 3);
        ASSERT_TRUE(vt::Click(*d.Breset));
        EXPECT_EQ(d.CBkfile->Text(), u"");
        ASSERT_TRUE(vt::Click(*d.BnewKDfile));
        ASSERT_TRUE(vt::Type(*d.Ewari, u"10"));
        ASSERT_TRUE(vt::Click(*d.BkfileSave));
        EXPECT_EQ(Texts().back(), u"保存しました。");
        // The set contains the one field that was filled in; empty fields get no line.
        EXPECT_EQ(tree.ReadCp932(sx::DefaultSetPath(3)), u"$w,10\r\n");
        ASSERT_TRUE(vt::Click(*d.Bksave));
        EXPECT_EQ(Texts().back(), u"設定を保存しました。");
        EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\IPkobetu.txt"),
                  u"0,1\r\n1,1\r\n2," + sx::DefaultSetPath(3) + u"\r\n");

        // "次へ" uncovers the steps; a check that extends a list shows the panel again.
        ASSERT_TRUE(vt::Click(*d.Bnext));
        EXPECT_FALSE(d.Pkobetukan->Showing());
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        EXPECT_TRUE(d.Pkobetukan->Showing());
        // F1新しい棚 is a shelf the lists do not know yet, so the shelf's mark appears. The row brings
        // no new shop, and that mark stays hidden.
        EXPECT_TRUE(d.Lhen[sx::inport::kListShelf]->Showing());
        EXPECT_FALSE(d.Lhen[sx::inport::kListShop]->Showing());
        ASSERT_TRUE(vt::Click(*d.Bsavekobetukan));
        EXPECT_EQ(Texts().back(), u"個別館データを更新しました。");
        // There was no shelf file before, so the new shelf gets code 1. A list that was not
        // extended is not written, hence no HIMOKU.csv below.
        EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\SXI\\TANA.csv"), u"1,新しい棚\r\n");
        EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\HIMOKU.csv"));
        ASSERT_TRUE(vt::Click(*d.Bnext2));
        EXPECT_FALSE(d.Pkobetukan->Showing());
    });
}

// The same row is imported three times with different options, and the memo shows what the options
// of that moment made of it.
TEST_F(DataDialogTest, EachRunTakesTheListAndPanelOptionsAfresh)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"5,駅前書店,10,2:四捨五入,1:四捨五入\r\n");
    const UnicodeString path = PutFile(u"tags.csv", u"v17,T1一,M1駅前書店\r\n");
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        EXPECT_EQ(d.CBmise->Items().Lines(), std::vector<UnicodeString>{u"5,駅前書店,10,2:四捨五入,1:四捨五入"});
        EXPECT_TRUE(d.RBkobetu_text->Checked());
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        TypeRange(d, u"1", u"1");
        ASSERT_TRUE(vt::Click(*d.Binport));
        // In text mode the shop's name goes into the record as the cell has it, although MISE.csv
        // knows a code for it.
        EXPECT_EQ(d.Mlsyosi->Text(), u"00,000007,$v7,$T一,$M駅前書店,$$");
        ASSERT_TRUE(vt::Click(*d.RBkobetu_list));
        // Record 7 exists after the first run, so without overwriting the next two runs would be
        // refused and the memo could not show the new options.
        ASSERT_TRUE(vt::Click(*d.CBuwagaki));
        ASSERT_TRUE(vt::Click(*d.CBkoteiKobetu));
        ASSERT_TRUE(vt::Type(*d.Egenbo, u"G-9"));
        ASSERT_TRUE(vt::Click(*d.Binport));
        // The panel's start values (可貸, rates 0) fill what the row lacks.
        EXPECT_EQ(d.Mlsyosi->Text(), u"00,000007,$v7,$T一,$M5:駅前書店,$GG-9,$o0:可貸,$w0,$E0,$$");
        ASSERT_TRUE(vt::Click(*d.CBkoteiKobetu));
        ASSERT_TRUE(vt::Click(*d.Binport));
        // List mode is still on, so the shop keeps its code 5, while the panel's values are gone:
        // an overwrite builds the record from the row and keeps nothing of the earlier one.
        EXPECT_EQ(d.Mlsyosi->Text(), u"00,000007,$v7,$T一,$M5:駅前書店,$$");
    });
}

// Two ticks are compared with each other, because the test need not know whether the mark begins
// shown or hidden.
TEST_F(DataDialogTest, TheTimerBlinksTheMarkOfTheCurrentStep)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        ASSERT_TRUE(vt::FireTimer(*d.Ttimer));
        const bool first = d.Lpoint1->Visible();
        ASSERT_TRUE(vt::FireTimer(*d.Ttimer));
        EXPECT_NE(d.Lpoint1->Visible(), first);
        EXPECT_TRUE(d.Lpoint2->Visible());
        EXPECT_TRUE(d.Lpoint4->Visible());
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 2));
        ASSERT_TRUE(vt::FireTimer(*d.Ttimer));
        const bool second = d.Lpoint2->Visible();
        ASSERT_TRUE(vt::FireTimer(*d.Ttimer));
        EXPECT_NE(d.Lpoint2->Visible(), second);
        // The first mark may have been hidden when the step changed; it has to be shown again once
        // it no longer blinks.
        EXPECT_TRUE(d.Lpoint1->Visible());
    });
    // Closing stops the timer at step 0.
    EXPECT_FALSE(DataDialog->Ttimer->Enabled());
    EXPECT_EQ(DataDialog->CurrentStep(), 0);
}

TEST_F(DataDialogTest, RescalingRoundsHalfUp)
{
    const UnicodeString path = PutFile(u"books.csv", kBooks);
    TMainForm& form = Start();
    OpenCatalogueFile(form, path, [&](TDataDialog& d) {
        const int w0 = d.SGtopdata->ColWidths(3);
        // Called directly with 1.5 for the width and 0.5 for the height, chosen so that several
        // sizes end in exactly one half.
        d.ResizeKit1ExitResize(d.ResizeKit1, 1.5, 0.5);
        // This value tells the rounding rules apart: rounding half to the even number would give
        // 1288. With 61.5 and 27.5 both rules lead to the same result.
        EXPECT_EQ(d.SGtopdata->Width(), 1289);      // 1288.5
        EXPECT_EQ(d.SGtopdata->Height(), 62);       // 61.5
        EXPECT_EQ(d.SGtaiou->Height(), 28);         // 27.5
        EXPECT_EQ(d.SGtopdata->DefaultRowHeight(), 8);
        EXPECT_EQ(d.SGtopdata->ColWidths(3), static_cast<int>(std::floor(w0 * 1.5 + 0.5)));
    });
}

TEST_F(DataDialogTest, RowsPastTheShownOnesAreImportedByNumber)
{
    std::string bytes;
    // The rows are plain ASCII, so the bytes are written without conversion, from v11 up to
    // v15002, which is number 5002.
    for (int i = 1; i <= 5002; ++i)
        bytes += "v1" + std::to_string(i) + ",T1t\r\n";
    tree.Write(u"\\many.csv", bytes);
    TMainForm& form = Start();
    OpenCatalogueFile(form, u"\\many.csv", [&](TDataDialog& d) {
        EXPECT_EQ(d.Eednum->Text(), u"5002");
        EXPECT_EQ(d.SGtopdata->Cells(0, 5002), u"v15002");
        ASSERT_TRUE(vt::ClickCell(*d.SGtopdata, 0, 1));
        ASSERT_TRUE(vt::Click(*d.CBtaiou));
        Check(d);
        // Typed from high to low again; the three rows are still imported in ascending order.
        TypeRange(d, u"5002", u"5000");
        ASSERT_TRUE(vt::Click(*d.Binport));
        EXPECT_EQ(Results(d), (std::vector<UnicodeString>{u"5000:登録成功", u"5001:登録成功", u"5002:登録成功"}));
    });
    // This range opens a further record file, while the numbers 101 to 204 of the tests above lie
    // in BSYOSIn0.
    EXPECT_TRUE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn5"));
}

} // namespace
