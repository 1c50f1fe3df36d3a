// The per-collection settings window through the test driver: the start by
// argument, the kind list, the grid's edits, save, cancel and close, the
// region list, the check panel and the window's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MainForm.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/WindowPlacement.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vcl/Vcl.h"

namespace {

namespace vt = vcl::testing;

// Common ground of the window's tests: a file tree with the settings a start needs, and helpers
// that start the form, read back its files and type into the grid. A test that needs other
// settings overwrites the files before it calls Start, since the form reads them while it is being
// made.
class KobetuFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::KobetuIdentity(), {"18"});
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt",
                   plat::Utf16ToCp932(u"0,0\r\n18,個別館環境設定,11111111,3\r\n"));
        tree.Write(u"C:\\SX41LENV\\wtanmatu.txt", "1,0\r\n");
        // Key 7 as "1" switches web communication off; the web mark test rewrites it as "0". The
        // foreign lock test replaces the key 3 line to bring the locks into play.
        tree.Write(sx::kSystemSettingsPath, "3,0,5,\r\n7,1,\r\n9,1,\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,1234\r\n2,みなみ小学校\r\n");
    }
    TMainForm& Start(const std::vector<std::string>& arguments = {"18"})
    {
        // The arguments have to be set before the form is made, because its construction already
        // judges them and may terminate the application. A terminated form is not shown.
        SetArguments(arguments);
        TMainForm& form = Make<TMainForm>();
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    std::string Register() const
    {
        return tree.Exists(sx::RunningMenuRegisterPath(0)) ? tree.Read(sx::RunningMenuRegisterPath(0)) : "<none>";
    }
    UnicodeString File(const char16_t* name) const
    {
        return plat::Cp932ToUtf16(tree.Read(UnicodeString(u"\\SHELVXGYO\\SXI\\") + name));
    }
    // A name typed into a cell as a user would: click, type, Enter.
    static void TypeName(TMainForm& form, int row, UnicodeStringView name)
    {
        // Enter is part of the entry, as it also numbers the next row. A failed ASSERT here leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(vt::ClickCell(*form.SGdata, 1, row));
        ASSERT_TRUE(vt::Type(*form.SGdata, name));
        ASSERT_TRUE(vt::PressEnter(*form.SGdata));
    }
};

// One start and the state expected after it. `kind` 0 means that no list is open yet, so the grid
// must be hidden and the kind list is offered instead.
struct ArgumentCase {
    std::vector<std::string> args;
    bool kindList;
    int kind;
    const char16_t* title;
};

// KobetuFormTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class KobetuArgumentTest : public KobetuFormTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(KobetuArgumentTest, ArgumentsDecideWhatOpens)
{
    const ArgumentCase& c = GetParam();
    TMainForm& form = Start(c.args);
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  個別館データ設定");
    EXPECT_EQ(form.CBkoumoku->Visible(), c.kindList);
    EXPECT_EQ(form.Kind(), c.kind);
    EXPECT_EQ(form.Ltitle->Caption(), c.title);
    EXPECT_EQ(form.SGdata->Visible(), c.kind > 0);
    EXPECT_EQ(plat::Cp932ToUtf16(Register()), u"18,個別館環境設定\r\n");
    // The log entry ends with the second argument, which is empty when only "18" was given: "18/"
    // against "18/5".
    EXPECT_TRUE(Logged(u",18,106,002,メニュー起動,18/" + plat::FromUtf8(c.args.size() > 1 ? c.args[1] : "")));
    EXPECT_EQ(form.Lidhttp->Caption(), u"◇") << "web communication is off";
    // Kind 12 lies outside 1 to 9. The grid still appears, but the load fails with -1 and a save
    // is refused with the same number. The typed name therefore stays unsaved, and the close below
    // needs the prepared "no" to its question.
    if (c.kind == 12) {
        EXPECT_TRUE(Logged(u",18,110,705,個別館データロード失敗！,12/-1"));
        TypeName(form, 1, u"なまえ");
        ASSERT_TRUE(vt::Click(*form.Bsave));
        EXPECT_EQ(Texts().back(), u"更新できませんでした！ errno=-1");
        script.Answer(vcl::IDNO, u"変更を保存しますか？");
        EXPECT_TRUE(Logged(u",18,001,704,個別館保存失敗,/項目番号範囲外"));
    }
    vt::CloseByUser(form);
    EXPECT_EQ(Register(), "");
    EXPECT_TRUE(Logged(u",18,111,002,メニュー終了,ー"));
}

// A second argument of "0" acts like none at all. A valid kind opens its list directly and hides
// the kind list, and so does 12, only without a title.
INSTANTIATE_TEST_SUITE_P(Starts, KobetuArgumentTest,
                         ::testing::Values(ArgumentCase{{"18"}, true, 0, u"項目を選択して下さい。"},
                                           ArgumentCase{{"18", "0"}, true, 0, u"項目を選択して下さい。"},
                                           ArgumentCase{{"18", "5"}, false, 5, u"書棚の設定"},
                                           ArgumentCase{{"18", "9"}, false, 9, u"学校地域の設定"},
                                           ArgumentCase{{"18", "12"}, false, 12, u""}));

TEST_F(KobetuFormTest, WebMarkWhenWebCommunicationIsAllowed)
{
    tree.Write(sx::kSystemSettingsPath, "3,0,5,\r\n7,0,\r\n9,1,\r\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.Lidhttp->Caption(), u"◆");
    vt::CloseByUser(form);
}

TEST_F(KobetuFormTest, ARefusedStartLeavesNoTrace)
{
    // Any trace would show up in one of two places, the register or the log. Neither may be
    // written when the first argument is not this program's "18".
    SetArguments({"17"});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Register(), "<none>");
    EXPECT_EQ(Log(), u"");
}

TEST_F(KobetuFormTest, MissingSchoolSettingsEndTheStartBeforeTheRegister)
{
    // Taking away a file that SetUp wrote shows the order of the start: the school settings are
    // checked, reported and logged before the program enters itself in the register.
    std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "school41.txt");
    SetArguments({"18"});
    Make<TMainForm>();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Texts().back(), u"システム設定ファイル初期化失敗！");
    EXPECT_TRUE(Logged(u",18,103,605,学校設定ファイル不在エラー,-1"));
    EXPECT_EQ(Register(), "<none>");
}

// A settings file that is there and cannot be read shows its error and ends
// the start, with no advice meant for a missing file.
class KobetuUnreadableTest : public KobetuFormTest {
protected:
    // Makes the named file unreadable, starts the program and checks what it tells. `box` is
    // compared as a prefix, so further text may follow it. A null `logged` skips the check for the
    // log entry, but not the one that no "missing file" entry was written.
    void Expect(const char16_t* name, bool lost, const char16_t* box, const char16_t* logged)
    {
        const std::filesystem::path file = tree.DataRoot() / "SHELVXGYO" / "SXI" / plat::ToUtf8(name);
        if (lost) {
            tree.LoseShare();
        } else {
            // A folder of the same name makes the path exist without being readable as a file. The
            // file has to go first, since a folder cannot be created over it; removing one that is
            // not there does no harm.
            std::filesystem::remove(file);
            std::filesystem::create_directories(file);
        }
        SetArguments({"18"});
        Make<TMainForm>();
        // Ends the simulated loss before the log and the register are examined. It runs in both
        // modes and changes nothing when the share was not lost.
        plat::SimulateHeldRootLost(false);
        EXPECT_TRUE(vcl::Application->Terminated());
        bool told = false;
        for (const UnicodeString& text : Texts()) {
            told = told || plat::StartsWith(text, box);
            EXPECT_NE(text, sx::kSettingsInitFailed) << "advice for a missing file";
        }
        EXPECT_TRUE(told);
        if (logged)
            EXPECT_TRUE(Logged(logged)) << plat::ToUtf8(Log());
        EXPECT_FALSE(Logged(u"不在エラー"));
        EXPECT_EQ(Register(), "<none>");
    }
};

TEST_F(KobetuUnreadableTest, SchoolSettingsThatCannotBeRead)
{
    // The entry carries -9, while a missing school settings file is logged with -1 under another
    // number, so the log tells the two cases apart.
    Expect(u"school41.txt", false,
           u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
           u",18,103,901,学校設定ファイル読込エラー,-9");
}

TEST_F(KobetuUnreadableTest, SystemSettingsThatCannotBeRead)
{
    Expect(u"wsysenv41.txt", false,
           u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
           u",18,102,902,システム設定ファイル読込エラー,-9");
}

TEST_F(KobetuUnreadableTest, AShareThatDoesNotAnswerIsNamed)
{
    Expect(u"wsysenv41.txt", true, u"共有フォルダーに接続できません！\n", nullptr);
}

TEST_F(KobetuFormTest, OneListEndsAfterItsSave)
{
    // With a kind as second argument the window serves a single list, and a good save closes the
    // program without a user's close. That way out has its own log entry, 114 instead of 111, and
    // it must empty the register too.
    TMainForm& form = Start({"18", "5"});
    TypeName(form, 1, u"えほんのたな");
    EXPECT_EQ(form.SGdata->Cells(0, 2), u"2") << "the next row is numbered";
    EXPECT_TRUE(form.Bsave->Enabled());
    EXPECT_EQ(form.SGdata->ImeMode(), vcl::imHira) << "names with hiragana input";
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 0, 2));
    EXPECT_EQ(form.SGdata->ImeMode(), vcl::imClose) << "codes without";
    ASSERT_TRUE(vt::Click(*form.Bsave));
    EXPECT_EQ(Texts().back(), u"変更を保存しました。");
    // Row 2 already holds the code "2" but no name, so it is not written.
    EXPECT_EQ(File(u"TANA.csv"), u"1,えほんのたな,\r\n");
    EXPECT_TRUE(vcl::Application->Terminated()) << "opened for one list: the save ends it";
    EXPECT_EQ(Register(), "");
    EXPECT_TRUE(Logged(u",18,114,002,メニュー終了,－"));
}

TEST_F(KobetuFormTest, AFailedSaveInOneListModeKeepsTheEdits)
{
    TMainForm& form = Start({"18", "5"});
    TypeName(form, 1, u"たな");
    // A folder in the file's place makes the write fail. It is created only after the start,
    // because the list has to open normally as a missing file first; found at opening, it would
    // already count as unreadable.
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "SXI" / "TANA.csv");
    ASSERT_TRUE(vt::Click(*form.Bsave));
    ASSERT_FALSE(Texts().empty());
    // Only the start of the message is compared, since the errno is not fixed by this test.
    EXPECT_EQ(Texts().back().rfind(u"更新できませんでした！ errno=", 0), 0u) << plat::ToUtf8(Texts().back());
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"たな");
    // The edits survived the failed save, so the close asks about them and needs an answer.
    script.Answer(vcl::IDNO, u"変更を保存しますか？");
    vt::CloseByUser(form);
}

TEST_F(KobetuFormTest, AForeignLockKeepsTheListClosedAndItsLockIntact)
{
    tree.Write(sx::kSystemSettingsPath, "3,3,1,\r\n7,1,\r\n9,1,\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\MISE.csv", u"1,あおば書店,10,0:税と一括計算,0:切り捨て,\r\n");
    // The lock file already names another terminal. From here on its content must remain "4"
    // whatever this window does, because a terminal may release only its own lock.
    tree.WriteCp932(sx::LockFilePath(u"mise"), u"4\r\n");
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"受入書店の設定"));
    EXPECT_TRUE(script.Shown(u"排他制御により処理が抑制されました！"));
    // The entry gives kind and result: kind 1 and -999, the refused lock.
    EXPECT_TRUE(Logged(u",18,112,705,個別館データロード失敗！,1/-999"));
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"");
    EXPECT_EQ(form.SGdata->Row(), 1) << "after a failed read the current row is 1";
    // The grid is blank but can still be typed into. If the save went through, this one row would
    // replace the whole shop list.
    TypeName(form, 1, u"にせもの書店");
    ASSERT_TRUE(vt::Click(*form.Bsave));
    EXPECT_EQ(File(u"MISE.csv"), u"1,あおば書店,10,0:税と一括計算,0:切り捨て,\r\n") << "a blank grid never replaces the list";
    // Cancel, a kind change and the close leave the other terminal's lock.
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"受入書店の設定"));
    ASSERT_TRUE(vt::Click(*form.Bcan));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"mise")), "4\r\n");
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"受入書店の設定"));
    // Moving to a list that nobody holds takes that list's lock, while the refused one stays as it
    // was. Moving back then releases "tana", whose lock file must read as empty.
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"書棚の設定"));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"mise")), "4\r\n");
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"tana")));
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"受入書店の設定"));
    vt::CloseByUser(form);
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"mise")), "4\r\n");
    EXPECT_TRUE(tree.Read(sx::LockFilePath(u"tana")).empty()) << "its own lock went with the kind change";
}

TEST_F(KobetuFormTest, KindChangesOfferTheSaveAndTheFixedEntriesStay)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"受入種別の設定"));
    // Opening kind 2 without a file creates it with its fixed entry, before anything is edited.
    EXPECT_EQ(File(u"SYUBETU.csv"), u"1,購入\r\n");
    EXPECT_EQ(form.SGdata->Row(), 2) << "activation moves to the first free row";
    EXPECT_TRUE(Texts().empty()) << "a quiet move: no fixed-entry message";
    EXPECT_TRUE(Logged(u",18,113,013,個別館項目選択,受入種別の設定"));

    // A click on any cell of a fixed row brings the message, here on the code and not the name.
    // The earlier move by the program itself brought none.
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 0, 1));
    EXPECT_EQ(Texts().back(), u"選択項目は、固定値のため変更できません！");
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"購入");
    TypeName(form, 2, u"寄贈");
    script.Answer(vcl::IDYES, u"変更を保存しますか？");
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"資料種別の設定"));
    // Row 1 was not edited and keeps its line as it was read, without a closing comma. The new row
    // 2 is written with one.
    EXPECT_EQ(File(u"SYUBETU.csv"), u"1,購入\r\n2,寄贈,\r\n");
    EXPECT_EQ(File(u"SIRYOU.csv"), u"1,図書\r\n2,AV資料\r\n3,雑誌\r\n");
    EXPECT_FALSE(form.Changed());

    // Activation on the fixed row: no message either.
    script.ClearMessages();
    form.Hide();
    form.Show();
    EXPECT_TRUE(Texts().empty());
    // Kind 8 has fixed entries in rows 1 to 3, so the first free row is 4.
    EXPECT_EQ(form.SGdata->Row(), 4);

    ASSERT_TRUE(vt::Click(*form.Bcan));
    EXPECT_EQ(form.Ltitle->Caption(), u"個別館設定");
    EXPECT_FALSE(form.SGdata->Visible());
    EXPECT_TRUE(Logged(u",18,117,014,変更中止,個別館設定"));
    vt::CloseByUser(form);
    EXPECT_TRUE(Texts().empty()) << "no change: the close asks nothing";
}

TEST_F(KobetuFormTest, ShopRowsTakeTheirPicksAndAreNormalisedAtSave)
{
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"受入書店の設定"));
    EXPECT_TRUE(form.PexpMise->Visible());
    EXPECT_EQ(form.SGdata->Width(), 555);
    // Each Enter moves one column on, so the two values typed next land in columns 2 and 3 without
    // a click.
    TypeName(form, 1, u"あおば書店");
    EXPECT_EQ(form.SGdata->Col(), 2);
    ASSERT_TRUE(vt::Type(*form.SGdata, u"12.5"));
    ASSERT_TRUE(vt::PressEnter(*form.SGdata));
    ASSERT_TRUE(vt::Type(*form.SGdata, u"2"));
    ASSERT_TRUE(vt::PressEnter(*form.SGdata));
    // The single digit "2" becomes the full entry of the pick list at Enter, not only at the save.
    EXPECT_EQ(form.SGdata->Cells(3, 1), u"2:四捨五入");
    ASSERT_TRUE(vt::ClickCell(*form.SGdata, 4, 1));
    EXPECT_TRUE(form.LBsiki->Visible());
    ASSERT_TRUE(vt::Choose(*form.LBsiki, u"1:四捨五入"));
    EXPECT_FALSE(form.LBsiki->Visible());
    ASSERT_TRUE(vt::Click(*form.Bsave));
    // "12.5" reaches the file as 12, and both rounding columns are stored with their full text.
    // Opened without a kind, the program goes on after the save and asks for the next choice.
    EXPECT_EQ(File(u"MISE.csv"), u"1,あおば書店,12,2:四捨五入,1:四捨五入,\r\n");
    EXPECT_EQ(form.Lexp->Caption(), sx::kChooseAgainText);
    vt::CloseByUser(form);
}

TEST_F(KobetuFormTest, TheClassListShowsItsFileAndDeletesItWithoutAsking)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,いちくみ,\r\n");
    TMainForm& form = Start({"18", "7"});
    EXPECT_TRUE(form.BdelClass->Visible());
    EXPECT_TRUE(form.Lkumiwarn->Visible());
    EXPECT_EQ(form.SGdata->Cells(0, 0), u"組番号");
    // The button belongs to an existing class file: it is shown at the start, and disappears once
    // the file is deleted and the grid is empty. No question and no message may come up.
    ASSERT_TRUE(vt::Click(*form.BdelClass));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\SXI\\KUMI.csv"));
    EXPECT_FALSE(form.BdelClass->Visible());
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"");
    EXPECT_TRUE(Texts().empty());
    vt::CloseByUser(form);
}

TEST_F(KobetuFormTest, TheRegionUploadOpensThePageOfTheGroup)
{
    std::vector<plat::LaunchRecord> launches;
    // The recorder notes what would be opened, so the test can check the page's address.
    plat::SetLaunchRecorder(&launches);
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\webenv41.txt", u"3,http://127.0.0.1:9/grp/\r\n4,minami\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\TIIKI.txt", u"1,北区,\r\n");
    // The codes 1, 2 and 7 leave a gap on purpose, because the save and the upload treat it
    // differently.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\minami_TIIKI.txt", u"1,北区,\r\n2,南区,\r\n7,西区,\r\n");
    TMainForm& form = Start({"18", "9"});
    EXPECT_TRUE(form.Bloadlocal->Visible());
    EXPECT_TRUE(form.Bloadserver->Visible());
    EXPECT_EQ(form.SGdata->Cells(1, 1), u"北区");
    ASSERT_TRUE(vt::Click(*form.Bloadlocal));
    EXPECT_EQ(form.SGdata->Cells(1, 7), u"西区");
    // The highest code placed is 7, so row 8 gets the next number.
    EXPECT_EQ(form.SGdata->Cells(0, 8), u"8");
    ASSERT_TRUE(vt::Click(*form.Bsave));
    // The region list is saved with every named row, so code 7 survives the gap. The upload text
    // below ends at row 3, the first without a name, and holds two lines.
    EXPECT_EQ(File(u"TIIKI.txt"), u"1,北区,\r\n2,南区,\r\n7,西区,\r\n");
    EXPECT_TRUE(form.SGdata->Visible()) << "the region list stays open";
    ASSERT_TRUE(vt::Click(*form.Bsaveserver));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"http://127.0.0.1:9/grp/upldtiikifile.php?gpname=minami");
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(sx::kUploadRegionPath)), u"1,北区,\r\n2,南区,\r\n");
    EXPECT_FALSE(form.Bsaveserver->Enabled());
    // The recorder points to a local vector and has to be taken out before that goes out of scope.
    plat::SetLaunchRecorder(nullptr);
    vt::CloseByUser(form);
}

TEST_F(KobetuFormTest, TheCheckPanelShowsTheCounters)
{
    std::string bytes = sx::NewTextRecordFile(sx::ShortBookRecord, 0);
    std::string record;
    ASSERT_TRUE(sx::EncodeTextRecord(sx::ShortBookRecord, 2, u",$v2,$F1:えほん,$$", record));
    // Records are 1024 bytes long and number 1 starts at 0, so record 2 starts at 1024. Its text
    // must carry its own number, "$v2", to count as in use.
    bytes.replace(1024, 1024, record);
    tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), bytes);
    TMainForm& form = Start();
    ASSERT_TRUE(vt::Choose(*form.CBkoumoku, u"書棚の設定"));
    EXPECT_TRUE(form.Lchkobetu->Visible());
    ASSERT_TRUE(vt::Click(*form.Lchkobetu));
    EXPECT_TRUE(form.Pchkobetu->Visible());
    EXPECT_EQ(form.Lchall->Caption(), u"1");
    EXPECT_EQ(form.Lchcode->Caption(), u"1");
    // Row 1 collects the records without a code, so code 1 is found in row 2. The button for
    // saving the untagged numbers stays off because there are none.
    EXPECT_EQ(form.SGchkobetu->Cells(1, 2), u"えほん,");
    EXPECT_FALSE(form.Bchsavenotag->Enabled());
    vt::CloseByUser(form);
}

TEST_F(KobetuFormTest, WindowStateAndGestures)
{
    const UnicodeString path = sx::PlacementFilePath(sx::kKobetuPlacementFile);
    // The lines are width, height, left and top. Each is judged on its own: the width of 300 is
    // refused and the left edge of -20 is brought back to the screen, while height and top are
    // taken over.
    tree.Write(path, "300\r\n600\r\n-20\r\n40\r\n");
    TMainForm& form = Start();
    EXPECT_NE(form.Width(), 300) << "too narrow: the current width";
    EXPECT_EQ(form.Height(), 600);
    EXPECT_EQ(form.Top(), 40);
    EXPECT_GE(form.Left(), 0);

    vcl::TGestureEventInfo info;
    bool handled = false;
    info.GestureID = vcl::sgiRight;
    // The handler is called directly, without a real touch gesture. One step right selects index
    // 0, and a step left from there wraps round to index 7.
    form.FormGesture(&form, info, handled);
    EXPECT_EQ(form.CBkoumoku->ItemIndex(), 0);
    info.GestureID = vcl::sgiLeft;
    form.FormGesture(&form, info, handled);
    EXPECT_EQ(form.CBkoumoku->ItemIndex(), 7) << "from the first to the eighth";
    EXPECT_EQ(form.Kind(), 0) << "the selection only: nothing opened";
    info.GestureID = vcl::sgiSemiCircleLeft;
    form.FormGesture(&form, info, handled);
    EXPECT_GE(form.Width(), sx::kKobetuDesignWidth) << "never smaller than at start";

    // Deleting the file is not enough, as the close would write the placement again. The second
    // check, after the close, covers that.
    ASSERT_TRUE(vt::ClickMenu(*form.N4));
    EXPECT_FALSE(tree.Exists(path)) << "オリジナルに戻す deletes the file";
    vt::CloseByUser(form);
    EXPECT_FALSE(tree.Exists(path)) << "and saving at exit is off";
}

TEST_F(KobetuFormTest, GridScalingRoundsDown)
{
    TMainForm& form = Start({"18", "5"});
    // Calling the resize handler directly with fixed factors keeps the expected sizes independent
    // of the real window. Fractions of a pixel must be cut off and not rounded up.
    form.ResizeKit1ExitResize(form.ResizeKit1, 1.5, 1.25);
    EXPECT_EQ(form.SGdata->Width(), 397);
    EXPECT_EQ(form.SGdata->Height(), 411);
    EXPECT_EQ(form.SGdata->ColWidths(0), 70);
    EXPECT_EQ(form.SGdata->DefaultRowHeight(), 30);
    vt::CloseByUser(form);
}

} // namespace
