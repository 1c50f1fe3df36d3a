/*
 * Checks how a printed list reaches a spreadsheet workbook: the rows go into a CP932 data file in
 * the hand-over folder, then the workbook is looked up in the data root and started, or its
 * download address is opened. The fixture's temporary tree holds the drives, and program starts
 * and message boxes are recorded in `launches` and `boxes` instead of happening. Both records grow
 * through a test, so a test that checks a later step on its own clears them first. The second
 * argument of SetLaunchRecorder is the result that recorded starts return, which lets a test play
 * a failing office program.
 */
#include <gtest/gtest.h>

#include "common/MakerSite.h"
#include "common/PrintHandOver.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace {

class PrintHandOverTest : public sx::testing::ProgramFixture {
protected:
    // Workbooks are looked for under the start state's data root, so it has to name the temporary
    // tree before a test opens one.
    PrintHandOverTest() { sx::CurrentStart().dataRoot = plat::FromUtf8(tree.DataRoot().string()); }
};

// The old content is longer than the new, so a write that did not cut the file would leave a
// visible tail.
TEST_F(PrintHandOverTest, DataFileReplacesTheOldOneInCp932WithCrLf)
{
    // The path is the hand-over folder, the list's data name and the ending .$$$.
    const UnicodeString path = sx::PrintDataPath(sx::kUserListPrint.dataName);
    EXPECT_EQ(path, u"C:\\SX4FPTMP\\sx4fpkuserdata.$$$");
    tree.Write(path, "an older and much longer print file\r\nwith two lines\r\n");

    ASSERT_EQ(sx::WritePrintDataFile(path, {u"0,1,2,利用者一覧：職員,2026/4/10", u"番号,所属,氏名,ID"}), 0);
    // The expected bytes are written out in CP932, so a data file in UTF-8 would fail here. The
    // last row ends with CR LF too.
    EXPECT_EQ(tree.Read(path), "0,1,2,\x97\x98\x97\x70\x8e\xd2\x88\xea\x97\x97\x81\x46\x90\x45\x88\xf5,2026/4/10\r\n"
                               "\x94\xd4\x8d\x86,\x8f\x8a\x91\xae,\x8e\x81\x96\xbc,ID\r\n");

    // With no rows the file is emptied but not deleted, so rows of the previous print cannot be
    // read again.
    ASSERT_EQ(sx::WritePrintDataFile(path, {}), 0);
    EXPECT_EQ(tree.Read(path), "");
    EXPECT_TRUE(tree.Exists(path));
}

TEST_F(PrintHandOverTest, MakesTheHandOverFolderWhenItIsGone)
{
    // The write has to create the folder itself; nothing else in the test puts it back.
    plat::RemoveTree(sx::kPrintHandOverFolder);
    const UnicodeString path = sx::PrintDataPath(sx::kOverdueListPrint.dataName);
    ASSERT_EQ(sx::WritePrintDataFile(path, {u"x"}), 0);
    EXPECT_EQ(tree.Read(u"C:\\SX4FPTMP\\sx4fptiendata.$$$"), "x\r\n");
}

TEST_F(PrintHandOverTest, UnwritableDataFileReportsMinusOne)
{
    // A folder in the data file's place can be neither deleted nor written over.
    plat::ForceDirectories(u"C:\\SX4FPTMP\\sx4fpkuserdata.$$$");
    EXPECT_EQ(sx::WritePrintDataFile(sx::PrintDataPath(u"sx4fpkuserdata"), {u"x"}), -1);
}

TEST_F(PrintHandOverTest, OfficeSettingChoosesTheWorkbook)
{
    // Both workbooks are present, so the choice can come only from the setting and not from which
    // file exists.
    tree.Write(u"\\SX4fpkuser.ods", "ods");
    tree.Write(u"\\SX4fpkuser.xls", "xls");
    // Only the value 1 under key 9 chooses the .ods workbook. 0, 2, a file without key 9 and no
    // file at all lead to .xls.
    struct Case {
        const char* terminalFile; // nullptr: no settings file
        const char16_t* workbook;
    } cases[] = {
        {"9,1\r\n", u"SX4fpkuser.ods"}, {"9,0\r\n", u"SX4fpkuser.xls"},
        {"9,2\r\n", u"SX4fpkuser.xls"}, {"1,3\r\n", u"SX4fpkuser.xls"}, // no key 9
        {nullptr, u"SX4fpkuser.xls"},
    };
    for (const Case& c : cases) {
        // The settings are process-wide. Without the reset, the 1 read in the first case could
        // last into the cases that have no key 9.
        sx::TerminalEnv() = sx::TerminalSettings{};
        plat::DeleteFile(sx::kTerminalSettingsPath);
        if (c.terminalFile)
            tree.Write(sx::kTerminalSettingsPath, c.terminalFile);
        sx::ReadTerminalEnv(sx::TerminalEnvOptions::UserRegister());
        // Another folder is current, as after a file dialog.
        plat::ForceDirectories(u"\\SHELVXGYO\\SXI");
        // The launch argument must be a full path under the data root; a name relative to the
        // current folder would point into SXI here.
        plat::SetCurrentDir(plat::FromUtf8((tree.DataRoot() / "SHELVXGYO" / "SXI").string()));
        launches.clear();
        EXPECT_TRUE(sx::OpenPrintWorkbook(sx::kUserListPrint.workbookName));
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].what, c.workbook);
        EXPECT_EQ(launches[0].argument, plat::FromUtf8((tree.DataRoot() / plat::ToUtf8(c.workbook)).string()));
    }
}

TEST_F(PrintHandOverTest, MissingWorkbookOpensNothing)
{
    // Callers give the name without an ending, and no workbook of that name is in the tree.
    EXPECT_FALSE(sx::OpenPrintWorkbook(u"SX4fptoku"));
    EXPECT_TRUE(launches.empty());
}

TEST_F(PrintHandOverTest, AWorkbookThatCannotBeOpenedIsReportedWithWhereAndTheCsvRoad)
{
    const UnicodeString root = plat::FromUtf8(tree.DataRoot().string());
    // Missing: the folder looked in, that the workbooks come apart, and the CSV output of the window.
    EXPECT_FALSE(sx::OpenPrintWorkbookOrTell(sx::kOverdueListPrint.workbookName, u"ファイル"));
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"印刷書式 SX4fptien.xls が見つかりません！\n探した場所：" + root +
                                 u"\n印刷書式はこのシステムに含まれていません。入手した印刷書式をこのフォルダーに置いて下さい。"
                                 u"\n同じ一覧は「ファイル」でCSVファイルに出力できます。");
    // A list without a file output says nothing of one.
    EXPECT_EQ(sx::PrintWorkbookFailedMessage(sx::kDunningNoticePrint.workbookName, u"").find(u"CSV"),
              UnicodeString::npos);

    // There, but the office program would not start.
    tree.Write(u"\\SX4fpktoukei.xls", "xls");
    // From here each start is recorded but answers -1, as when no office program takes the
    // workbook.
    plat::SetLaunchRecorder(&launches, -1);
    boxes.clear();
    EXPECT_FALSE(sx::OpenPrintWorkbookOrTell(sx::kLendingStatisticsPrint.workbookName, u"ファイル出力"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"印刷書式 SX4fpktoukei.xls を開けませんでした！\n場所：" + root +
                                 u"/SX4fpktoukei.xls\nExcel/LibreOffice が使えるか確かめて下さい。"
                                 u"\n同じ一覧は「ファイル出力」でCSVファイルに出力できます。");
    plat::SetLaunchRecorder(&launches, 0);
    boxes.clear();
    EXPECT_TRUE(sx::OpenPrintWorkbookOrTell(sx::kLendingStatisticsPrint.workbookName, u"ファイル出力"));
    EXPECT_TRUE(boxes.empty());
}

// The run-the-macro message only when there is a workbook to run it in.
TEST_F(PrintHandOverTest, TheHandOverLooksForTheWorkbookBeforeAskingForItsMacro)
{
    // Without the workbook the user sees only the failure message, the same text that
    // PrintWorkbookFailedMessage builds, and is not told to run a macro.
    EXPECT_FALSE(sx::HandOverToPrintWorkbook(sx::kOverdueListPrint.workbookName, u"ファイル"));
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sx::PrintWorkbookFailedMessage(sx::kOverdueListPrint.workbookName, u"ファイル"));

    tree.Write(u"\\SX4fptien.xls", "xls");
    boxes.clear();
    EXPECT_TRUE(sx::HandOverToPrintWorkbook(sx::kOverdueListPrint.workbookName, u"ファイル"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sx::kPrintRunMacroMessage);
    ASSERT_EQ(launches.size(), 1u);

    // There, but the office program would not start: both, in that order.
    plat::SetLaunchRecorder(&launches, -1);
    // `launches` is left as it is, since the checks that follow count only the boxes.
    boxes.clear();
    EXPECT_FALSE(sx::HandOverToPrintWorkbook(sx::kOverdueListPrint.workbookName, u"ファイル"));
    plat::SetLaunchRecorder(&launches, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, sx::kPrintRunMacroMessage);
    EXPECT_NE(boxes[1].text.find(u"を開けませんでした！"), UnicodeString::npos);
}

TEST_F(PrintHandOverTest, DownloadLinkFollowsTheOfficeSetting)
{
    sx::TerminalEnv().spreadsheetKind = 1;
    EXPECT_TRUE(sx::OpenPrintMacroDownload(sx::kLendingStatisticsPrint.downloadName));
    sx::TerminalEnv().spreadsheetKind = 0;
    EXPECT_TRUE(sx::OpenPrintMacroDownload(sx::kUserListPrint.downloadName));
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].what, UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx4fpktoukei.ods");
    EXPECT_EQ(launches[1].what, UnicodeString(sx::kMakerSite) + u"UpdateMenu/sx4fpkuser.xls");
    EXPECT_TRUE(plat::StartsWith(launches[1].what, u"https://"));
}

} // namespace
