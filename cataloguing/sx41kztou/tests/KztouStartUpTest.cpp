// Start-up, activation and close of the cataloguing window: refusals,
// hand-overs to the settings programs, the build check, the terminal file.
#include "KztouFormFixture.h"

#include <filesystem>

#include "platform/Paths.h"

namespace kztou_form_test {
namespace {

using StartUp = KztouFormTest;

// The refusal comes before the register, the log or the data folder is touched, and closing the
// window afterwards must not add a register or log line either.
TEST_F(StartUp, RefusedWithoutArgumentsTouchesNothing)
{
    SetArguments({});
    TMainForm& form = Make<TMainForm>();
    vt::Show(form);
    EXPECT_TRUE(script.Shown(u"このメニューを単独で起動することはできません！"));
    EXPECT_TRUE(vcl::Application->Terminated());
    vt::CloseByUser(form);
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(kTerminal)));
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(launches.empty());
    // Nothing read, so nothing created either.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\Ebase41"));
    EXPECT_FALSE(script.Shown(sx::cataloguing::kTerminalCreatedNotice));
}

TEST_F(StartUp, RefusedWithAnotherMenuNumber)
{
    // 12 is not the 48 this program registers under, so it is refused like a start without
    // arguments.
    SetArguments({"12"});
    TMainForm& form = Make<TMainForm>();
    vt::Show(form);
    EXPECT_TRUE(script.Shown(u"このメニューを単独で起動することはできません！"));
    vt::CloseByUser(form);
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(kTerminal)));
    EXPECT_EQ(Log(), u"");
}

// The register line for 48 exists while the window is open and is gone after the close. A close by
// the user writes the normal end to the log and calls no other program.
TEST_F(StartUp, NormalStartRegistersLogsAndShowsTheWindow)
{
    TMainForm& form = Start();
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  簡単書誌登録");
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(RunningRegister(), u"48,簡単書誌登録\r\n");
    EXPECT_TRUE(Logged(u"102,002,メニュー起動,48,"));
    EXPECT_EQ(form.Lschname->Caption(), u"テスト小学校");
    EXPECT_EQ(form.Lhaita->Caption(), u"排他有効");
    EXPECT_EQ(form.Lbarmode->Caption(), u"標準10桁モード");
    EXPECT_EQ(form.Lndltype->Caption(), u"可能な全データを取得");
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇");
    EXPECT_TRUE(form.Eznum->Enabled());
    EXPECT_FALSE(form.Psyosi->Enabled());
    EXPECT_TRUE(tree.Exists(u"\\SHELVXDAT\\Ebase41"));

    vt::CloseByUser(form);
    EXPECT_EQ(RunningRegister(), u"");
    EXPECT_TRUE(Logged(u"117,003,メニュー終了,－"));
    EXPECT_FALSE(Logged(u"Shelvixメニューコール"));
    EXPECT_TRUE(launches.empty());
}

struct HandOverCase {
    const char* label;
    const char16_t* systemLines; // nullptr: no system settings file
    bool removeSchool;
    const char16_t* message; // shown first, nullptr none
    const char16_t* logLine;
    const char16_t* program;
    const char16_t* argument;
};

class HandOver : public KztouFormTest {
protected:
    // Expects the whole hand-over: the reason logged, one program started in overlay mode, the
    // menu call and the normal end logged, and the register emptied. The files must be changed
    // before the window is made, because its start already reads them.
    void Expect(const HandOverCase& c)
    {
        if (c.systemLines)
            tree.WriteCp932(kSystemPath, c.systemLines);
        else
            std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "wsysenv41.txt");
        if (c.removeSchool)
            std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "school41.txt");
        TMainForm& form = Make<TMainForm>();
        vt::Show(form);
        if (c.message) {
            EXPECT_TRUE(script.Shown(c.message));
        }
        EXPECT_TRUE(Logged(c.logLine)) << plat::ToUtf8(Log());
        // Fatal, because the next lines read launches[0], which an empty list does not have.
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].what, c.program);
        EXPECT_EQ(launches[0].argument, c.argument);
        EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
        EXPECT_TRUE(Logged(u"118,004,Shelvixメニューコール," + UnicodeString(c.program) + u" " + c.argument));
        EXPECT_TRUE(Logged(u"117,003,メニュー終了"));
        EXPECT_EQ(RunningRegister(), u"");
        EXPECT_TRUE(vcl::Application->Terminated());
    }
};

// A settings file that is there and cannot be read shows its error and ends
// the start: no settings program is called, the register line goes.
class Unreadable : public KztouFormTest {
protected:
    // The file is made unreadable either by losing the share or by putting a folder of the same
    // name in its place. Simply removing it would test the missing-file path, which hands over to
    // a settings program instead. A null logged skips the log check.
    void Expect(const char16_t* name, bool lost, const char16_t* box, const char16_t* logged)
    {
        const std::filesystem::path file = tree.DataRoot() / "SHELVXGYO" / "SXI" / plat::ToUtf8(name);
        if (lost) {
            tree.LoseShare();
        } else {
            // The file has to go first, since a folder cannot be created over it.
            std::filesystem::remove(file);
            std::filesystem::create_directories(file);
        }
        TMainForm& form = Make<TMainForm>();
        // The share comes back before the checks, which read the log, and before the window is
        // closed.
        plat::SimulateHeldRootLost(false);
        EXPECT_TRUE(vcl::Application->Terminated());
        bool told = false;
        for (const UnicodeString& text : Texts())
            told = told || plat::StartsWith(text, box);
        EXPECT_TRUE(told) << (Texts().empty() ? std::string() : plat::ToUtf8(Texts().back()));
        if (logged)
            EXPECT_TRUE(Logged(logged)) << plat::ToUtf8(Log());
        // A file that is there but unreadable must not be logged as missing.
        EXPECT_FALSE(Logged(u"不在エラー"));
        // The streamed text is evaluated only on failure, so front() is never called on an empty
        // list.
        EXPECT_TRUE(launches.empty()) << "called " << plat::ToUtf8(launches.front().what);
        if (!lost)
            EXPECT_EQ(RunningRegister(), u"");
        vt::CloseByUser(form);
    }
};

TEST_F(Unreadable, SchoolSettings)
{
    Expect(u"school41.txt", false,
           u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
           u"103,901,学校設定データ読込エラー,-9");
}

TEST_F(Unreadable, SystemSettings)
{
    Expect(u"wsysenv41.txt", false,
           u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
           u"106,902,システム設定データ読込エラー,-9");
}

TEST_F(Unreadable, SchoolSettingsOnAShareThatDoesNotAnswer)
{
    Expect(u"school41.txt", true,
           u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。", nullptr);
}

TEST_F(HandOver, SchoolSettingsMissing)
{
    Expect({"school", kSystemLines, true, nullptr, u"103,605,学校設定データ不在エラー,-1", u"sx41school.exe", u"14 4"});
    // Stopped before the system settings and the terminal file.
    EXPECT_FALSE(script.Shown(sx::cataloguing::kTerminalCreatedNotice));
}

TEST_F(HandOver, SystemSettingsMissing)
{
    Expect({"system", nullptr, false, u"システム設定ファイルが見つかりません！\n｛システム設定｝メニューを起動します。",
            u"106,605,システム設定データ不在エラー,-1", u"sx41system.exe", u"15 kz"});
}

TEST_F(HandOver, BarcodeLayoutIncomplete)
{
    // The line for key 4 stops after 10, without the values a full line goes on with, and the
    // check gives -2.
    Expect({"layout", u"3,3,1\r\n4,0,10\r\n", false, sx::kNoDigitsMessage, u"104,628,蔵書登録番号の形式が不正です！,-2",
            u"sx41system.exe", u"15 kz"});
}

TEST_F(HandOver, CustomModeWithoutItsNumber)
{
    // With 4 as its first value, the line for key 4 also needs what follows the 6. A full line has
    // two more values there; this one ends, and the check gives -3.
    Expect({"custom", u"3,3,1\r\n4,4,10,1,1,2,3,5,6\r\n", false, sx::kNoCustomNumberMessage,
            u"105,628,蔵書登録番号の形式が不正です！,-3", u"sx41system.exe", u"15 kz"});
}

class BuildCheck : public KztouFormTest {
protected:
    // The build list names 48 with 45, which raises the not-newest question unless the settings in
    // keys suppress it. No is scripted just where the question is expected, and after it the
    // window must start and register as usual.
    void Expect(const char16_t* keys, bool asked)
    {
        tree.WriteCp932(u"\\SX41\\Menu\\sx41bldlist.txt", u"48,45\r\n");
        tree.WriteCp932(kSystemPath, u"3,3,1\r\n4,0,10,1,1,2,3,5,6,0,0\r\n" + UnicodeString(keys));
        if (asked)
            script.Answer(vcl::IDNO, sx::kNotNewestQuestion);
        TMainForm& form = Start();
        EXPECT_EQ(script.Shown(sx::kNotNewestQuestion), asked);
        EXPECT_FALSE(vcl::Application->Terminated());
        EXPECT_EQ(RunningRegister(), u"48,簡単書誌登録\r\n");
        (void)form;
    }
};

TEST_F(BuildCheck, SkippedWhenTheWebServiceIsOff)
{
    // Key 7 with 1 is enough to skip the check, even with key 9 at 0; the next test shows the
    // reverse.
    Expect(u"7,1\r\n9,0\r\n", false);
}

TEST_F(BuildCheck, SkippedWhenTheCheckIsOff)
{
    Expect(u"7,0\r\n9,1\r\n", false);
}

TEST_F(BuildCheck, OfferedOtherwise)
{
    Expect(u"7,0\r\n9,0\r\n", true);
}

// Yes ends the program by the normal way out: the update and the end are both logged, and no
// register line for 48 stays behind.
TEST_F(StartUp, AcceptedUpdateLeavesTheRegisterAndEndsTheLog)
{
    tree.WriteCp932(u"\\SX41\\Menu\\sx41bldlist.txt", u"48,45\r\n");
    tree.WriteCp932(kSystemPath, u"3,3,1\r\n4,0,10,1,1,2,3,5,6,0,0\r\n7,0\r\n9,0\r\n");
    script.Answer(vcl::IDYES, sx::kNotNewestQuestion);
    script.SetFallbackAnswer(vcl::IDOK);
    TMainForm& form = Make<TMainForm>();
    vt::Show(form);
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(RunningRegister(), u"");
    EXPECT_TRUE(Logged(u"107,215,メニューアップデート実行"));
    EXPECT_TRUE(Logged(u"117,003,メニュー終了"));
}

TEST_F(StartUp, MissingTerminalFileIsCreatedWithTheProgramsDefaults)
{
    std::filesystem::remove(tree.DriveC() / "SX41LENV" / "wtanmatu_zousyo.txt");
    TMainForm& form = Start();
    EXPECT_TRUE(script.Shown(sx::cataloguing::kTerminalCreatedNotice));
    // Key 8 packs two switches into one value, the first digit for E and the second for C, so 11
    // checks both boxes below.
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,11\r\n9,3\r\n10,2\r\n11,1\r\n");
    // Applied as if read (the auto-load box itself goes off again: there is
    // no stored default set to load).
    EXPECT_EQ(form.CBautoload->ItemIndex(), 1);
    EXPECT_TRUE(form.Popac->Visible());
    EXPECT_TRUE(form.CBsintyakuN->Checked());
    EXPECT_TRUE(form.CBbunE->Checked());
    EXPECT_TRUE(form.CBbunC->Checked());
    EXPECT_TRUE(form.CBchuwagaki->Checked());
    EXPECT_EQ(form.CBtosyoauto->ItemIndex(), 2);
}

// Keys missing from the file leave their boxes at the design values and are not added on saving.
// In the grid the row is the key and the column the position of the value, so 12,7,x fills cells 1
// and 2 of row 12. The saved file has one value for each key, so x is not in it, nor is key 20.
TEST_F(StartUp, TerminalFileLinesApplyAndGoBackAsTheyWere)
{
    // Only key 8 with 10, a key 12 and a key 20.
    tree.WriteCp932(sx::kCatalogTerminalPath, u"8,10\r\n12,7,x\r\n20,1\r\n");
    TMainForm& form = Start();
    EXPECT_TRUE(form.CBbunE->Checked());
    EXPECT_FALSE(form.CBbunC->Checked());
    EXPECT_FALSE(form.CBautokobetuload->Checked()); // design value
    EXPECT_EQ(form.SGtanmatu->Cells(1, 12), u"7");
    EXPECT_EQ(form.SGtanmatu->Cells(2, 12), u"x");
    vt::ClickMenu(*form.N31);
    vt::Click(*form.Bsavetanmatu);
    EXPECT_TRUE(script.Shown(u"端末設定を更新しました。"));
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath), "8,10\r\n12,7\r\n");
    EXPECT_TRUE(Logged(u"124,065,書誌登録の端末設定,変更完了"));
}

TEST_F(StartUp, PanelChoicesGoIntoTheTableAndAreSaved)
{
    TMainForm& form = Start();
    vt::ClickMenu(*form.N31);
    vt::Choose(*form.CBsintyaku, 0);
    EXPECT_FALSE(form.CBsintyakuN->Checked());
    vt::Choose(*form.CBsintyaku, 1);
    EXPECT_TRUE(form.CBsintyakuN->Checked());
    // A click turns a checked box off, so key 8 is saved as 10 and key 11 as 0.
    vt::Click(*form.CBbunC);
    vt::Click(*form.CBchuwagaki);
    vt::Choose(*form.CBndlken, 1);
    EXPECT_TRUE(form.Popac->Visible());
    // Closed without saving: in force for this run, the file unchanged.
    vt::Click(*form.Ptanmatuclose);
    EXPECT_FALSE(form.Ptanmatu->Visible());
    EXPECT_EQ(tree.ReadCp932(sx::kCatalogTerminalPath), kTerminalLines);
    vt::ClickMenu(*form.N31);
    // The choices outlived the closed panel, so this save writes them without choosing again.
    vt::Click(*form.Bsavetanmatu);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,0\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,0\r\n8,10\r\n9,3\r\n10,2\r\n11,0\r\n");
}

// A lock held by terminal 5 makes the save fail with -999 and leaves the file as it was. The user
// must get the failure message and not the success one.
TEST_F(StartUp, FailedTerminalSaveIsReportedAndLeavesTheFile)
{
    TMainForm& form = Start();
    // Another terminal holds the file's lock.
    tree.WriteCp932(sx::LockFilePath(sx::cataloguing::kTerminalLockName), u"5\r\n");
    vt::ClickMenu(*form.N31);
    vt::Choose(*form.CBschool, 2);
    vt::Click(*form.Bsavetanmatu);
    EXPECT_TRUE(script.Shown(u"端末設定の更新ができませんでした！"));
    EXPECT_FALSE(script.Shown(u"端末設定を更新しました。"));
    EXPECT_TRUE(Logged(u"125,654,書誌登録の端末設定・更新失敗,-999"));
    EXPECT_EQ(tree.ReadCp932(sx::kCatalogTerminalPath), kTerminalLines);

    // A folder in the file's place: the write fails, nothing is claimed.
    std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "HAITA41" / "wztanmatu_H.txt");
    // The lock file is already gone, so the folder alone makes this save fail.
    std::filesystem::remove(tree.DriveC() / "SX41LENV" / "wtanmatu_zousyo.txt");
    std::filesystem::create_directory(tree.DriveC() / "SX41LENV" / "wtanmatu_zousyo.txt");
    // Otherwise the message of the first failure would satisfy the check below.
    script.ClearMessages();
    script.SetFallbackAnswer(vcl::IDOK);
    vt::ClickMenu(*form.N31);
    vt::Click(*form.Bsavetanmatu);
    EXPECT_TRUE(script.Shown(u"端末設定の更新ができませんでした！"));
    EXPECT_FALSE(script.Shown(u"端末設定を更新しました。"));
}

} // namespace
} // namespace kztou_form_test
