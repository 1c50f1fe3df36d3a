// The lending-rules editor's window through the test driver: start, the
// three change marks, the save button, the close prompt, the window state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SystemSettings.h"
#include "common/UiHooks.h"
#include "common/WindowPlacement.h"
#include "common/forms/testing/ProgramFormTest.h"
#include "lending/ReturnCalendar.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings/LendingRulesPage.h"
#include "vcl/Vcl.h"

namespace {

namespace vt = vcl::testing;

// The rules file a first start must write, byte for byte, one "key,value" line for each key. Tests
// elsewhere in this file change single lines of it: key 5 follows CBseitokikan, key 6 CBsyokukikan
// and key 15 CBopacmode.
constexpr const char* kNewRules = "1,3\r\n2,10\r\n3,0\r\n4,3\r\n5,14\r\n6,14\r\n7,14\r\n8,4\r\n9,7/12,8/31\r\n"
                                  "10,12/12,1/7\r\n11,3/12,4/7\r\n12,0\r\n13,0\r\n14,0\r\n15,0\r\n16,0\r\n17,0\r\n"
                                  "18,0\r\n19,0\r\n";
// The desk file is separate and has its own change mark; CBkasibtn turns its line "3,0" into
// "3,1".
constexpr const char* kNewDesk = "1,4\r\n2,0,0,0,0\r\n3,0\r\n4,0,0,0,0,0,0\r\n";

// Runs the real form on the test file tree. SetUp must finish before Start, because the form reads
// the arguments and settings while it is created and shown.
class KasienvFormTest : public sx::testing::ProgramFormTest {
protected:
    void SetUp() override
    {
        ProgramFormTest::SetUp();
        StartAs(sx::KasienvIdentity(), {"58", "0"});
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt",
                   plat::Utf16ToCp932(u"0,0\r\n58,カウンター環境設定,11111111,3\r\n"));
        tree.Write(u"C:\\SX41LENV\\wtanmatu.txt", "1,0\r\n4,0\r\n");
    }
    TMainForm& Start()
    {
        TMainForm& form = Make<TMainForm>();
        // A refused start ends the application in the form's constructor, and such a form must not
        // be shown, as showing it would go on to load and create files.
        if (!vcl::Application->Terminated())
            vt::Show(form);
        return form;
    }
    std::string Rules() const { return tree.Read(sx::kLendingRulesPath); }
    std::string Desk() const { return tree.Read(sx::kDeskTerminalSettingsPath); }
    std::string Register() const
    {
        return tree.Exists(sx::RunningMenuRegisterPath(0)) ? tree.Read(sx::RunningMenuRegisterPath(0)) : "<none>";
    }
    // The cell of a day of the shown month.
    static std::pair<int, int> CellOf(vcl::TStringGrid& grid, int day)
    {
        for (int r = 1; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                if (plat::LeadingInt(grid.Cells(c, r)) == day)
                    return {c, r};
        // The fallback is a weekday cell, where a click toggles nothing, so a wrong day fails in
        // the caller's checks.
        return {0, 0};
    }
    static int Code(const std::string& bytes, int month, int day)
    {
        return plat::GetI8(bytes, static_cast<std::size_t>(8 + month * 32 + day));
    }
};

TEST_F(KasienvFormTest, ARefusedArgumentEndsBeforeAnythingIsWritten)
{
    // Another menu's number and no argument at all are both refused. Both cases replace the valid
    // "58", "0" set in SetUp.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"57"}, std::vector<std::string>{}}) {
        SetArguments(arguments);
        Make<TMainForm>();
        EXPECT_TRUE(vcl::Application->Terminated());
        EXPECT_EQ(Texts().back(), u"このメニューを単独で起動することはできません！");
        EXPECT_EQ(Register(), "<none>");
        EXPECT_EQ(Log(), u"");
        EXPECT_FALSE(tree.Exists(sx::kLendingRulesPath));
        EXPECT_FALSE(tree.Exists(u"C:\\SX41LENV\\SXZ"));
    }
}

// With no files present, the form writes the defaults and shows the same values, so starting sets
// no change mark and closing asks nothing.
TEST_F(KasienvFormTest, AFirstStartCreatesBothFilesAndShowsTheMonth)
{
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.Caption(), u"ShelvixV4.1  貸出の環境設定");
    EXPECT_EQ(Rules(), kNewRules);
    EXPECT_EQ(Desk(), kNewDesk);
    EXPECT_EQ(form.CBseitokasimax1->Text(), u"3 冊");
    EXPECT_EQ(form.CBseitokikan->Text(), u"14 日");
    EXPECT_EQ(form.CByoyakukikan->Text(), u"4 日");
    EXPECT_EQ(form.CBnatu_st->Text() + u"-" + form.CBnatu_ed->Text(), u"7/12-8/31");
    EXPECT_EQ(form.CBzassikikan->Text(), u"0日（貸出しない）");
    EXPECT_EQ(form.CBopacmode->Text(), u"登録しない");
    EXPECT_TRUE(form.RBclassnameNO->Checked());
    EXPECT_EQ(form.CBtimer->Text(), u"２０秒");
    EXPECT_TRUE(Texts().empty()) << "no box at a first start";

    EXPECT_EQ(form.Lcaldate2->Caption(), u"2026年4月");
    EXPECT_EQ(form.SGentyouCal->Cells(0, 0), u"月");
    EXPECT_EQ(form.SGentyouCal->Cells(2, 1), u"1") << "1 April 2026 is a Wednesday";
    // The blank after the number is the closed mark, already set from the year file made by this
    // start.
    EXPECT_EQ(form.SGentyouCal->Cells(5, 1), u"4 ") << "a closed Saturday";
    EXPECT_TRUE(tree.Exists(sx::lending::ReturnCalendarPath(2026)));
    EXPECT_EQ(form.CBsaisakusei->Items().Count(), 0) << "listed before the first activation made the year";
    EXPECT_FALSE(form.Marks().Any());

    EXPECT_EQ(plat::Cp932ToUtf16(Register()), u"58,カウンター環境設定\r\n");
    EXPECT_TRUE(Logged(u",58,102,002,メニュー起動,58,"));
    ASSERT_TRUE(vt::Click(*form.BBclose));
    EXPECT_TRUE(Texts().empty()) << "nothing changed: no prompt";
    EXPECT_EQ(Register(), "");
    EXPECT_TRUE(Logged(u",58,106,003,メニュー終了,－"));
    // No window file existed at the start, and closing does not create one.
    EXPECT_FALSE(tree.Exists(sx::PlacementFilePath(sx::kKasienvPlacementFile)));
}

// The calendar and the rules have separate marks and buttons: saving the calendar clears its mark
// and keeps the window open, while saving the rules also writes the desk file and closes the
// window.
TEST_F(KasienvFormTest, ATypedRuleAndAToggledDayAreSavedByTheirButtons)
{
    TMainForm& form = Start();
    const std::string year = tree.Read(sx::lending::ReturnCalendarPath(2026));
    const auto [c, r] = CellOf(*form.SGentyouCal, 15);
    ASSERT_TRUE(vt::ClickCell(*form.SGentyouCal, c, r));
    EXPECT_EQ(form.SGentyouCal->Cells(c, r), u"15 ");
    EXPECT_TRUE(form.Marks().calendar);
    ASSERT_TRUE(vt::Click(*form.Bentyousave));
    EXPECT_EQ(Texts().back(), u"保存しました。");
    EXPECT_FALSE(form.Marks().calendar);
    std::string expected = year;
    // 15 April is a Wednesday, code 2, and closing it adds 10. Comparing the whole file shows that
    // byte 151 alone changed.
    plat::PutI8(expected, 8 + 4 * 32 + 15, 12);
    EXPECT_EQ(tree.Read(sx::lending::ReturnCalendarPath(2026)), expected);
    EXPECT_TRUE(Logged(u",58,110,010,貸出延長ファイル記録結果,成功0//2026/4"));

    // Typing without picking sets no mark; a pick does, and both go out.
    ASSERT_TRUE(vt::Type(*form.CBsyokukikan, u"\b\b\b\b21"));
    EXPECT_FALSE(form.Marks().rules);
    ASSERT_TRUE(vt::Choose(*form.CBseitokikan, u"7 日／1週間"));
    EXPECT_TRUE(form.Marks().rules);
    ASSERT_TRUE(vt::Click(*form.CBkasibtn));
    EXPECT_TRUE(form.Marks().terminal);
    ASSERT_TRUE(vt::Click(*form.Bkasisave));
    EXPECT_EQ(Texts().back(), u"貸出条件を保存しました。");
    EXPECT_NE(Rules().find("\r\n5,7\r\n"), std::string::npos) << Rules();
    // The typed 21 is saved although typing set no mark: the mark set by the other box starts the
    // save, which then takes the present text of the boxes.
    EXPECT_NE(Rules().find("\r\n6,21\r\n"), std::string::npos) << Rules();
    EXPECT_EQ(Desk(), "1,4\r\n2,0,0,0,0\r\n3,1\r\n4,0,0,0,0,0,0\r\n");
    EXPECT_TRUE(Logged(u",58,107,029,貸出条件保存：成功,"));
    EXPECT_TRUE(vcl::Application->Terminated()) << "the save closes the window";
    EXPECT_TRUE(Logged(u",58,106,003,メニュー終了,－"));
}

// A stored 4 is shown as the "register" choice. Saving after an unrelated edit writes that
// choice's own value 1, so registration stays on though the number changes; falling back to the
// first choice would have turned it off.
TEST_F(KasienvFormTest, AnAutomaticRegistrationValueTheBoxDoesNotOfferStaysOnThroughASave)
{
    // The rules as the easy settings program writes them new: "15,4" is shown
    // there as registration on, and the desk reads it so.
    constexpr const char* kEasyRules = "1,3\r\n2,10\r\n3,0\r\n4,3\r\n5,14\r\n6,14\r\n7,14\r\n8,4\r\n9,7/12,8/31\r\n"
                                       "10,12/12,1/7\r\n11,3/12,4/7\r\n12,3\r\n13,0\r\n14,0\r\n15,4\r\n16,0\r\n17,0\r\n"
                                       "18,0\r\n19,0\r\n";
    tree.Write(sx::kLendingRulesPath, kEasyRules);
    TMainForm& form = Start();
    ASSERT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(form.CBopacmode->Text(), u"登録する（NDLを検索）");
    ASSERT_TRUE(vt::Choose(*form.CBseitokikan, u"7 日／1週間"));
    ASSERT_TRUE(vt::Click(*form.Bkasisave));
    EXPECT_EQ(Texts().back(), u"貸出条件を保存しました。");
    EXPECT_EQ(Rules(), "1,3\r\n2,10\r\n3,0\r\n4,3\r\n5,7\r\n6,14\r\n7,14\r\n8,4\r\n9,7/12,8/31\r\n"
                       "10,12/12,1/7\r\n11,3/12,4/7\r\n12,3\r\n13,0\r\n14,0\r\n15,1\r\n16,0\r\n17,0\r\n"
                       "18,0\r\n19,0\r\n");
}

// A save that cannot get the lock must leave the file and the change mark alone. Without the mark,
// closing would drop the edit without asking.
TEST_F(KasienvFormTest, AForeignLockKeepsTheEditForTheClosePrompt)
{
    tree.Write(sx::kSystemSettingsPath, "3,3,5,\r\n");
    TMainForm& form = Start();
    // The lock is placed after the start, so the refusal tested here is the save's alone.
    tree.WriteCp932(sx::LockFilePath(u"kasienv"), u"6\r\n");
    const std::string rules = Rules();
    int waits = 0;
    // The form's own hook is kept and called from the replacement, so the red mark still goes on
    // and off while the test counts. Only the "on" calls add to waits.
    const auto mark = sx::Ui().lockWaitMark;
    sx::Ui().lockWaitMark = [&](bool on) {
        waits += on;
        if (mark)
            mark(on);
    };
    ASSERT_TRUE(vt::Click(*form.CBsatday));
    ASSERT_TRUE(vt::Click(*form.Bkasisave));
    EXPECT_GT(waits, 0) << "the red mark shows while the lock is waited for";
    EXPECT_FALSE(form.Lhaitawait->Visible()) << "and goes when the wait is over";
    const std::vector<UnicodeString> refused{u"排他抑制により、ファイルを更新できませんでした！",
                                             u"一部の貸出条件を保存できませんでした！ errno=-999"};
    EXPECT_EQ(Texts(), refused);
    EXPECT_TRUE(Logged(u",58,109,632,貸出条件保存：失敗,-999/"));
    EXPECT_TRUE(form.Marks().rules) << "kept for the next save";
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(Rules(), rules);

    // Clearing the earlier messages makes sure that the error checked below comes from the close.
    // Answering yes runs the save again, and the lock is still there, so it fails the same way.
    script.ClearMessages();
    script.Answer(vcl::IDYES, u"変更を保存しますか?");
    form.Close();
    EXPECT_EQ(Texts().back(), u"一部の貸出条件を保存できませんでした！ errno=-999");
    EXPECT_EQ(Rules(), rules);
}

// Showing the form again must not reload the files, or returning from another program would wipe
// edits that are not saved yet.
TEST_F(KasienvFormTest, AReturnFromAnotherProgramKeepsTheEdits)
{
    TMainForm& form = Start();
    const auto [c, r] = CellOf(*form.SGentyouCal, 8);
    ASSERT_TRUE(vt::ClickCell(*form.SGentyouCal, c, r));
    ASSERT_TRUE(vt::Click(*form.RBzassinewOK));
    form.Hide();
    form.Show(); // as after a waiting call of another program
    EXPECT_TRUE(form.Marks().calendar);
    EXPECT_TRUE(form.Marks().rules);
    EXPECT_EQ(form.SGentyouCal->Cells(c, r), u"8 ");

    // A month change drops the unsaved toggles.
    ASSERT_TRUE(vt::Click(*form.Bnextmon));
    EXPECT_EQ(form.Lcaldate2->Caption(), u"2026年5月");
    ASSERT_TRUE(vt::Click(*form.Nbeformon));
    // Going to May and back rebuilds April from the record, which never received the toggle. The
    // same column and row still serve because April's layout has not changed.
    EXPECT_EQ(form.SGentyouCal->Cells(c, r), u"8");
}

// The file needs four lines: width, height, left and top. With the last one missing none of the
// values is used, and closing leaves the file as it was.
TEST_F(KasienvFormTest, AWindowFileOfThreeLinesIsNeitherUsedNorWritten)
{
    const UnicodeString path = sx::PlacementFilePath(sx::kKasienvPlacementFile);
    tree.Write(path, "900\r\n700\r\n20\r\n");
    TMainForm& form = Start();
    EXPECT_NE(form.Height(), 700);
    EXPECT_NE(form.Left(), 20);
    vt::CloseByUser(form);
    EXPECT_EQ(tree.Read(path), "900\r\n700\r\n20\r\n");
}

// Each value is judged by itself: the narrow width is replaced while the height and position from
// the same file are used.
TEST_F(KasienvFormTest, AWholeWindowFileIsAppliedAndWrittenBackAndTheZoomKeepsTheDesign)
{
    const UnicodeString path = sx::PlacementFilePath(sx::kKasienvPlacementFile);
    tree.Write(path, "400\r\n600\r\n10\r\n10\r\n");
    TMainForm& form = Start();
    const int designWidth = form.Width();
    EXPECT_GE(designWidth, sx::kKasienvDesignWidth) << "400 is too narrow: the designed width";
    EXPECT_EQ(form.Height(), 600);
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Top(), 10);
    // A shrink at the designed width keeps it.
    bool handled = false;
    // The handler is called directly with the gesture that shrinks. The designed width is the
    // lower limit, so the gesture counts as handled though nothing changes.
    form.FormGesture(&form, vcl::TGestureEventInfo{vcl::sgiSemiCircleLeft, {}}, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(form.Width(), designWidth);
    form.FormGesture(&form, vcl::TGestureEventInfo{vcl::sgiSemiCircleRight, {}}, handled);
    // Growing multiplies by 12 and then divides by 10 in whole numbers: a width of 1001 would
    // become 1201.
    EXPECT_EQ(form.Width(), designWidth * 12 / 10);
    // SetBounds takes left, top, width, height, while the file lists width and height first, so
    // the four different numbers would reveal a mixed order.
    form.SetBounds(30, 40, 1000, 700);
    vt::CloseByUser(form);
    EXPECT_EQ(tree.Read(path), "1000\r\n700\r\n30\r\n40\r\n");
}

} // namespace
