/*
 * Drives the log viewer's main window and its settings dialog against a prepared file tree and
 * compares captions, grid cells, log lines and saved files. SetUp writes the settings, the menu
 * list and the logs, and a test that needs other content overwrites it before Start, because the
 * form loads its data while starting. Start builds both forms in the program's own order and shows
 * the main one. Answers, file names and dialog handlers are queued in the script before the click
 * that uses them.
 */
#include "MainForm.h"

#include <gtest/gtest.h>

#include "MenuDialog.h"
#include "common/DailyLog.h"
#include "common/RunningMenuRegister.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "maintenance/LogViewStartUp.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "vcl/CheckLst.h"
#include "vcl/Vcl.h"
#include "vcl/testing/Driver.h"

namespace {

namespace vt = vcl::testing;

// Puts CR LF after the last line as well, so the text equals the whole content of a log file. An
// empty list gives an empty text.
UnicodeString Lines(const std::vector<UnicodeString>& lines)
{
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    return text;
}

// Today is 10 April 2026; the folder holds two earlier day logs and a set-up log.
class LogViewFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::maintenance::LogViewIdentity(), {"42"});
        // The first line holds the general choices: its third field is the chosen log size and its
        // fourth is 1 when the oldest log is to be deleted. The last field of the menu line is
        // that menu's log level, here 3. SettingsDialogSavesTheChoices changes all three.
        tree.WriteCp932(sx::kLogSettingsPath, u"0,0,1,0\r\n42,ログ閲覧,11111111,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"2,0\r\n1,3\r\n4,0\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,0,5\r\n7,1\r\n9,1\r\n");
        // The entry for 50 starts with a plus sign and must not show up when the dialog builds its
        // list from this file.
        tree.WriteCp932(u"\\SX41\\Menu\\sx41menulist.csv",
                        Lines({u"V4.1,release", u",42,ログ閲覧,sx41logeturan.exe,16,,,1",
                               u",49,貸出状況,sx41ktien.exe,1,,,1", u"+,50,隠す,x.exe,1,,,1"}));
        Day(u"20260408.log", {u"08:00:00,49,101,002,メニュー起動,49,PC01,hana"});
        // The times are out of order on purpose, so a test can tell the sorted grid from the file
        // order. The last line has only commas and must give neither a grid row nor an exported
        // line.
        Day(u"20260409.log", {u"10:00:00,42,102,002,メニュー起動,42,PC01,taro",
                              u"09:00:00,49,101,605,端末設定ファイル不在エラー,-1,PC02,jiro",
                              u"11:00:00,0,103,004,call,x,PC01,taro", u",,,,,,,"});
        Day(u"SETUP_install.log", {u"07:00:00,install,ok,PC01,admin"});
        // One line is too short a code list to be accepted: the form then reports the file as not
        // found. Tests that need explanations write a longer one.
        tree.WriteCp932(u"\\SHELVXGYO\\SXLGS41\\logcode.csv", u"605,端末設定ファイルがありません\r\n");
    }

    void Day(UnicodeStringView name, const std::vector<UnicodeString>& lines) const
    {
        tree.WriteCp932(UnicodeString(sx::kLogFolder) + u"\\" + UnicodeString(name), Lines(lines));
    }

    // Stops early when the main form has terminated the application, so the dialog stays null and
    // nothing is shown. Otherwise the dialog must exist before a test clicks N6, which opens it.
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        if (vcl::Application->Terminated())
            return form;
        dialog = &Make<TMenuDialog>();
        vt::Show(form);
        return form;
    }

    std::vector<UnicodeString> ListItems(const TMainForm& form) const { return form.LBlog->Items().Lines(); }

    TMenuDialog* dialog = nullptr;
};

TEST_F(LogViewFormTest, RefusesAnotherMenuNumber)
{
    // The arguments replace the "42" given in SetUp. The form must then terminate with a message
    // and leave no start line in the log.
    SetArguments({"43"});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(script.Shown(u"このメニューを単独で起動することはできません！"));
    EXPECT_FALSE(Logged(u"メニュー起動"));
}

TEST_F(LogViewFormTest, StartShowsTheNewestDayLogWithMenuNames)
{
    // The second argument changes the heading of column 1: here it is the short one, while tests
    // started with "42" alone see メニュー番号.
    SetArguments({"42", "mode"});
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    // Today's log holds the start line, so it is the newest.
    EXPECT_EQ(ListItems(form), (std::vector<UnicodeString>{u"20260410.log", u"20260409.log", u"20260408.log"}));
    EXPECT_EQ(form.Llogfile->Caption(), u"20260410.log");
    EXPECT_EQ(form.SGlogs->Cells(1, 0), u"メニュー");
    EXPECT_EQ(form.SGlogs->Cells(1, 1), u"42:ログ閲覧");
    EXPECT_EQ(form.SGlogs->Cells(4, 1), u"メニュー起動");
    EXPECT_EQ(form.SGlogs->Cells(5, 1), u"42");
    // Cells takes the column first, then the row. Column 9 holds menu names, and the row is not
    // simply the menu number: 49 stands in row 49, but 42 stands in row 37.
    EXPECT_EQ(form.SGlogs->Cells(9, 49), u"貸出状況");
    EXPECT_EQ(form.SGlogs->Cells(9, 37), u"ログ閲覧");
    EXPECT_EQ(form.LexpCode->Caption(), u"ログコード一覧ファイルが見つかりません。"); // one line only
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇");                                      // the web is off
    EXPECT_EQ(sx::maintenance::LogEnv().terminalNumber, 3);
    // While the program is open its menu is entered in this register file, and closing the form
    // must take the entry out again, as checked at the end.
    EXPECT_NE(plat::Cp932ToUtf16(tree.Read(u"\\SHELVXGYO\\KIDOU41\\kidoumenu3.txt")).find(u"42,ログ閲覧"),
              UnicodeString::npos);

    // The list runs from newest to oldest, so index 1 is the log of 9 April. Its rows come out by
    // time: 09:00, 10:00, 11:00, although the file starts with 10:00.
    vt::Choose(*form.LBlog, 1);
    EXPECT_TRUE(form.Bdel->Enabled());
    EXPECT_EQ(form.Llogfile->Caption(), u"20260409.log");
    EXPECT_EQ(form.SGlogs->Cells(0, 1), u"09:00:00");
    // Menu number 0 is not in the menu list, yet it gets a name of its own, the start menu.
    EXPECT_EQ(form.SGlogs->Cells(1, 3), u"0:スタートメニュー");
    EXPECT_EQ(form.SGlogs->Cells(0, 4), u"");

    // By code the rows become 002, 004, 605, so 605 moves from row 1 to row 3.
    vt::Choose(*form.CBsort, 3); // コード
    EXPECT_EQ(form.SGlogs->Cells(3, 1), u"002");
    EXPECT_EQ(form.SGlogs->Cells(3, 3), u"605");

    form.Close();
    EXPECT_TRUE(Logged(u"106,003,メニュー終了,ー"));
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(u"\\SHELVXGYO\\KIDOU41\\kidoumenu3.txt")).find(u"42,"), UnicodeString::npos);
}

TEST_F(LogViewFormTest, SwitchesViewsAndHeadings)
{
    TMainForm& form = Start();
    // The label names the view a click leads to, not the one on show, so its caption is the
    // reverse of the current view.
    vt::Click(*form.Llogtype);
    EXPECT_EQ(ListItems(form), std::vector<UnicodeString>{u"SETUP_install.log"});
    EXPECT_EQ(form.Llogtype->Caption(), u"通常ログを表示");
    EXPECT_FALSE(form.CBsort->Enabled());
    EXPECT_EQ(form.SGlogs->Cells(1, 0), u"内容");
    EXPECT_EQ(form.SGlogs->Cells(5, 0), u"端末");
    EXPECT_EQ(form.SGlogs->Cells(1, 1), u"install");
    // Set-up lines have five fields, and they do not all stand in the column of their position:
    // PC01 is the fourth field of the line but is shown in column 5.
    EXPECT_EQ(form.SGlogs->Cells(5, 1), u"PC01");

    vt::Click(*form.Llogtype);
    EXPECT_EQ(form.SGlogs->Cells(1, 0), u"メニュー番号");
    EXPECT_EQ(form.Llogtype->Caption(), u"セットアップログを表示");
    EXPECT_TRUE(form.CBsort->Enabled());
    EXPECT_EQ(ListItems(form).size(), 3u);
}

TEST_F(LogViewFormTest, ActivationInTheSetupViewGoesBackToTheDayView)
{
    TMainForm& form = Start();
    vt::Click(*form.Llogtype);
    // The handler must be queued before the click, because the click runs the dialog and comes
    // back only when the handler has set a modal result. Closing the dialog activates the main
    // window again, and that brings back the day view.
    script.OnModal<TMenuDialog>(u"MenuDialog", [](TMenuDialog& d) { d.SetModalResult(vcl::mrClose); });
    vt::ClickMenu(*form.N6);
    EXPECT_EQ(form.View().mode, sx::maintenance::LogViewMode::Day);
    EXPECT_EQ(form.Llogtype->Caption(), u"セットアップログを表示");
    EXPECT_EQ(form.SGlogs->Cells(1, 0), u"メニュー番号");
    EXPECT_TRUE(form.CBsort->Enabled());
    EXPECT_EQ(ListItems(form).front(), u"20260410.log");
    // A day log chosen now is read with eight fields.
    vt::Choose(*form.LBlog, 1);
    EXPECT_EQ(form.SGlogs->Cells(1, 1), u"49:貸出状況");
    EXPECT_EQ(form.SGlogs->Cells(7, 1), u"jiro");
}

TEST_F(LogViewFormTest, ClickedCellNarrowsAndExplainsItsCode)
{
    // Ten lines are enough for the list to be accepted. The file is replaced before Start because
    // the form has already loaded it when it is shown.
    tree.WriteCp932(u"\\SHELVXGYO\\SXLGS41\\logcode.csv",
                    Lines({u"001,a", u"002,起動", u"003,b", u"004,c", u"005,d", u"006,e", u"007,f", u"008,g",
                           u"009,h", u"605,端末設定ファイルがありません"}));
    TMainForm& form = Start();
    EXPECT_EQ(form.LexpCode->Caption(), u"ログコード一覧ファイルをロードしました。");
    vt::Choose(*form.LBlog, 1);
    vt::ClickCell(*form.SGlogs, 0, 2); // the time narrows nothing
    EXPECT_EQ(form.SGlogs->Cells(0, 3), u"11:00:00");
    // Column 3 is the code. Only the 09:00 line has 605, so it moves up to row 1 and row 2 must be
    // empty.
    vt::ClickCell(*form.SGlogs, 3, 1);
    EXPECT_EQ(form.Lseldata->Caption(), u"605");
    EXPECT_EQ(form.Lcode->Caption(), u"605");
    EXPECT_EQ(form.LexpCode->Caption(), u"端末設定ファイルがありません");
    EXPECT_EQ(form.SGlogs->Cells(0, 1), u"09:00:00");
    EXPECT_EQ(form.SGlogs->Cells(7, 1), u"jiro");
    EXPECT_EQ(form.SGlogs->Cells(0, 2), u"");

    // The highlight makes the row's group bold; another label switches it off.
    vt::Click(*form.Lcodes[6]);
    EXPECT_TRUE(form.Lcodes[6]->Font().Style().Contains(vcl::fsBold));
    EXPECT_TRUE(form.View().RowBold(1));
    // With a highlight on, a click on a different label only clears it. The new group is not
    // highlighted, and -1 means none.
    vt::Click(*form.Lcodes[1]);
    EXPECT_EQ(form.View().highlight, -1);
    EXPECT_FALSE(form.Lcodes[1]->Font().Style().Contains(vcl::fsBold));

    vt::Click(*form.Llogfile); // the whole log again
    EXPECT_EQ(form.SGlogs->Cells(0, 3), u"11:00:00");
}

TEST_F(LogViewFormTest, SizeWatchDeletesTheOldestAtEachActivation)
{
    // The fourth field, 1, turns deletion on. The added file has 600 * 1024 = 614400 bytes, enough
    // to pass the size selected by 0, and its date makes it the oldest as well.
    tree.WriteCp932(sx::kLogSettingsPath, u"0,0,0,1\r\n42,ログ閲覧,11111111,3\r\n");
    tree.Write(u"\\SHELVXGYO\\SXLGS41\\20260407.log", std::string(600 * 1024, 'x'));
    TMainForm& form = Start();
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXLGS41\\20260407.log"));
    EXPECT_TRUE(form.LlogsizeExp->Visible());
    EXPECT_EQ(form.LlogsizeExp->Caption(), u"古いログデータを削除しました。");
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\SXLGS41\\20260408.log")); // one file an activation
}

TEST_F(LogViewFormTest, DeletesWithTheBoxAfterAsking)
{
    // A log from the year before shows that the older files are found by the whole date.
    Day(u"20251231.log", {u"10:00:00,42,101,002,a,,,"});
    TMainForm& form = Start();
    vt::Choose(*form.LBlog, 1); // 20260409
    form.CBdelfileIKT->SetChecked(true);
    // Answering no keeps the file but also disables the button, so the log has to be chosen again
    // before the second try.
    script.Answer(vcl::IDNO, u"削除してよろしいか？");
    vt::Click(*form.Bdel);
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\SXLGS41\\20260409.log"));
    EXPECT_FALSE(form.Bdel->Enabled());

    vt::Choose(*form.LBlog, 1);
    script.Answer(vcl::IDYES, u"削除してよろしいか？");
    vt::Click(*form.Bdel);
    // With the box ticked, the chosen log goes together with every older day log: 20260409,
    // 20260408 and 20251231, which makes the three in the log line. The set-up log is not counted.
    EXPECT_EQ(ListItems(form), std::vector<UnicodeString>{u"20260410.log"});
    EXPECT_TRUE(Logged(u"104,071,ログファイル削除,3件"));
}

TEST_F(LogViewFormTest, ExportsTheLoadedLines)
{
    TMainForm& form = Start();
    vt::Choose(*form.LBlog, 1);
    const std::string out = (tree.DataRoot() / "out.txt").string();
    script.QueueFile(plat::FromUtf8(out));
    vt::Click(*form.Bexport);
    ASSERT_FALSE(script.FileRequests().empty());
    EXPECT_EQ(script.FileRequests().back().FileName, u"20260409.log");
    EXPECT_TRUE(script.Shown(plat::FromUtf8(out) + u" に保存しました。"));
    // The export starts with the log's name and keeps the order of the file, not the time order of
    // the grid.
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(plat::FromUtf8(out))),
              Lines({u"20260409.log", u"10:00:00,42,102,002,メニュー起動,42,PC01,taro",
                     u"09:00:00,49,101,605,端末設定ファイル不在エラー,-1,PC02,jiro",
                     u"11:00:00,0,103,004,call,x,PC01,taro"}));

    // The folder does not exist, so the write fails. The messages are cleared first, so that the
    // count below covers this attempt alone.
    script.QueueFile(plat::FromUtf8((tree.DataRoot() / "missing" / "x.txt").string()));
    script.ClearMessages();
    vt::ClickMenu(*form.N7);
    // The menu item proposes the name without its extension, unlike the button.
    EXPECT_EQ(script.FileRequests().back().FileName, u"20260409");
    EXPECT_FALSE(script.Shown(plat::FromUtf8((tree.DataRoot() / "missing" / "x.txt").string()) + u" に保存しました。"));
    EXPECT_EQ(script.Messages().size(), 1u); // the file error
}

TEST_F(LogViewFormTest, SettingsDialogSavesTheChoices)
{
    TMainForm& form = Start();
    script.OnModal<TMenuDialog>(u"MenuDialog", [this](TMenuDialog& d) {
        ASSERT_EQ(d.CLBmenu->Count(), 1);
        EXPECT_TRUE(d.CLBmenu->Checked(0));
        // The level buttons act on the menus ticked in the list, while choosing an entry loads its
        // present values into the boxes: level 3 shows as RBlogall.
        vt::Choose(*d.CLBmenu, 0);
        EXPECT_TRUE(d.RBlogall->Checked());
        EXPECT_TRUE(d.CBs[4]->Checked());
        vt::Choose(*d.CBlogsize, u"10 MB");
        vt::Click(*d.RBsizedel);
        vt::Click(*d.RBlogzyuu); // the ticked menu takes level 2
        vt::Click(*d.Bsave);
        EXPECT_TRUE(script.Shown(u"ログ設定ファイルを更新しました。"));
        d.SetModalResult(vcl::mrClose);
    });
    vt::ClickMenu(*form.N6);
    EXPECT_EQ(tree.Read(sx::kLogSettingsPath), plat::Utf16ToCp932(u"0,0,4,1\r\n42,ログ閲覧,11111111,2\r\n"));
    EXPECT_TRUE(Logged(u"201,028,ログ設定を変更,成功"));
    // Saving also updates the settings in memory, so they apply without a restart.
    EXPECT_TRUE(sx::CurrentLogState().deleteOldest);
}

TEST_F(LogViewFormTest, SettingsDialogBuildsFromTheMenuListAndStops)
{
    // Without a settings file the dialog takes its entries from the menu list, each with only the
    // first flag set and level 0.
    plat::DeleteFile(sx::kLogSettingsPath);
    TMainForm& form = Start();
    script.OnModal<TMenuDialog>(u"MenuDialog", [this](TMenuDialog& d) {
        EXPECT_EQ(d.CLBmenu->Items().Lines(),
                  (std::vector<UnicodeString>{u"42,ログ閲覧,10000000,0", u"49,貸出状況,10000000,0"}));
        vt::Click(*d.Bsetallmenu);
        EXPECT_EQ(d.CLBmenu->Items()[1], u"49,貸出状況,11111100,1");
        // This click alone writes the file, with 0,9 as its first line; Bsave is not needed. The
        // changes made to the menu list are saved with it.
        vt::Click(*d.CBlogteisi);
        d.SetModalResult(vcl::mrClose);
    });
    vt::ClickMenu(*form.N6);
    EXPECT_EQ(tree.Read(sx::kLogSettingsPath),
              plat::Utf16ToCp932(u"0,9\r\n42,ログ閲覧,11111100,1\r\n49,貸出状況,11111100,1\r\n"));
}

TEST_F(LogViewFormTest, CodeEditorMergesTheGroupFiles)
{
    // The group files replace the old code list rather than add to it: 605 ends with the text
    // given here, not the one from SetUp.
    tree.WriteCp932(u"\\SHELVXGYO\\SXLGS41\\Code\\logcode_601.txt", u"605,端末\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXLGS41\\Code\\logcode_101.txt", u"101,重要\r\n");
    TMainForm& form = Start();
    script.OnModal<TMenuDialog>(u"MenuDialog", [](TMenuDialog& d) {
        vt::DblClick(*d.Lcode);
        EXPECT_TRUE(d.Pmakecode->Visible());
        EXPECT_EQ(d.CBcodefile->Items().Count(), 2);
        // The merge has to come before the new entry is added, and only the last click writes the
        // result.
        vt::Click(*d.BmakeCodeFile);
        vt::Type(*d.Ecodenum, u"5");
        vt::Type(*d.Ecode, u"two words");
        vt::Click(*d.Baddexp);
        vt::Click(*d.BsaveCodeFile);
        d.SetModalResult(vcl::mrClose);
    });
    vt::ClickMenu(*form.N6);
    // The number 5 is padded to 005, its text is quoted because of the space, and the entry is
    // placed first by its code.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXLGS41\\logcode.csv"),
              plat::Utf16ToCp932(u"005,\"two words\"\r\n101,重要\r\n605,端末\r\n"));
}

} // namespace

namespace {

TEST_F(LogViewFormTest, DialogPlacementAloneKeepsBothWindows)
{
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_log_2.txt", u"700\r\n500\r\n10\r\n20\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(sx::maintenance::LogEnv().remember);
    EXPECT_FALSE(form.N10->Checked()); // only the main window's file ticks the item
    // Remembering is on because of the dialog's file, so closing writes a placement for the main
    // window too, although it had none.
    form.Close();
    EXPECT_TRUE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_log_1.txt"));
}

TEST_F(LogViewFormTest, BackToOriginalForgetsBothFiles)
{
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_log_1.txt", u"400\r\n500\r\n10\r\n20\r\n");
    tree.WriteCp932(u"C:\\SX41LENV\\SXZ\\sxz_log_2.txt", u"700\r\n500\r\n10\r\n20\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.N10->Checked());
    EXPECT_EQ(form.Width(), 1067); // 400 is below the bound: the design width
    vt::ClickMenu(*form.N9);
    EXPECT_FALSE(form.N10->Checked());
    EXPECT_FALSE(sx::maintenance::LogEnv().remember);
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_log_1.txt"));
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_log_2.txt"));
    // Closing would write the placement again if remembering were still on, so the file must stay
    // away after this too.
    form.Close();
    EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ\\sxz_log_1.txt"));
}

TEST_F(LogViewFormTest, HighlightLabelsAndPagingMarksShowWhole)
{
    // Each code-group label shows its whole caption (none runs into the
    // next, with one in bold too), and the marks at the right stand inside
    // the window's client area.
    TMainForm& form = Start();
    // Two controls overlap only when they meet on both axes. Touching edges do not count: with one
    // at 0, 10 wide, and the next at 10, the test 10 < 10 fails.
    const auto overlap = [](const vcl::TControl* a, const vcl::TControl* b) {
        return a->Left() < b->Left() + b->Width() && b->Left() < a->Left() + a->Width() &&
               a->Top() < b->Top() + b->Height() && b->Top() < a->Top() + a->Height();
    };
    // Positions are read anew at each call, so the same check serves before and after a label
    // turns bold and needs more room.
    const auto check = [&](const char* when) {
        std::vector<const vcl::TControl*> texts(form.Lcodes.begin(), form.Lcodes.end());
        texts.push_back(form.Lseldata);
        texts.push_back(form.Lcode);
        texts.push_back(form.LexpCode);
        texts.push_back(form.SGlogs);
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(texts[i], texts[j]))
                    << when << ": " << plat::ToUtf8(texts[i]->Name()) << " and " << plat::ToUtf8(texts[j]->Name());
        for (const vcl::TControl* c : texts)
            EXPECT_LE(c->Left() + c->Width(), form.ClientWidth()) << when << ": " << plat::ToUtf8(c->Name());
        for (const vcl::TLabel* mark : {form.LpageTop, form.LpageUp, form.LpageDwn, form.LpageBtm, form.Lidhttp}) {
            EXPECT_LE(mark->Left() + mark->Width(), form.ClientWidth()) << when << ": " << plat::ToUtf8(mark->Name());
            EXPECT_FALSE(overlap(mark, form.SGlogs)) << when << ": " << plat::ToUtf8(mark->Name());
        }
    };
    check("at start");
    vt::Click(*form.Lcodes[6]);
    // Without a highlight the second check would only repeat the first, so the test stops here.
    ASSERT_EQ(form.View().highlight, 6);
    check("600 in bold");
}

} // namespace
