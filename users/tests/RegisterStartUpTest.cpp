/*
 * Checks the start of the user register without its window. RunRegisterStartUp takes the command
 * line, fills RegisterSettings from the terminal, school and system files and returns whether the
 * program runs, has failed or leaves for an update. The constructor writes a complete set of
 * files, and the tests remove, replace or break single ones. A start that runs enters a line in
 * the register of running menus, which CloseRegister takes out again before the next start. The
 * last tests cover what the window uses beside the start: the explanation flag, the class update
 * marker, the window placement and the custom number format.
 */
#include "users/RegisterStartUp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/BuildCheck.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"

namespace {

using namespace sx::users;

// The three settings files the start cannot do without; the tests remove or replace them through
// these paths.
constexpr const char16_t* kTerminal = u"C:\\SX41LENV\\wtanmatu.txt";
constexpr const char16_t* kSchool = u"\\SHELVXGYO\\SXI\\school41.txt";
constexpr const char16_t* kSystem = u"\\SHELVXGYO\\SXI\\wsysenv41.txt";

class RegisterStartUpTest : public sx::testing::ProgramFixture {
protected:
    // The base state is terminal 2 in a school of number 5 with three grades, and web use off, so
    // no build check gets in the way of tests that do not ask for it.
    RegisterStartUpTest()
    {
        UseIdentity(UserRegisterIdentity());
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n51,簡単利用者登録,11111111,3\r\n");
        tree.WriteCp932(kTerminal, u"1,2\r\n4,1\r\n9,1\r\n");
        tree.WriteCp932(kSchool, u"1,5\r\n2,しぇるびっくす小学校\r\n3,3\r\n4,4\r\n5,35\r\n");
        tree.WriteCp932(kSystem, u"3,2\r\n5,0,10\r\n7,1\r\n9,1\r\n10,1\r\n");
    }

    // Fills the settings member in place, so a test that starts more than once resets it first;
    // otherwise values of the earlier start could satisfy the checks.
    RegisterStartOutcome Start(UnicodeStringView commandLine = u"51 kt")
    {
        return RunRegisterStartUp(sx::ParseStartParams(commandLine), settings, {1280, 1024});
    }
    // The register is kept per terminal; 2 is the number in the terminal file the constructor
    // writes.
    UnicodeString Register() const { return tree.ReadCp932(sx::RunningMenuRegisterPath(2)); }

    RegisterSettings settings;
};

TEST_F(RegisterStartUpTest, TheSettingsStateIsFilledByTheRegistersReaders)
{
    // The list is cut after class 20, so 21 is dropped. Line "19,1" of KASIENV41.txt is what puts
    // the names in use.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,A組\r\n20,T組\r\n21,U組\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KASIENV41.txt", u"1,9\r\n19,1\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\kyouka.csv", u"1,国語\r\n2,数学\r\n");
    // One pupil and one staff member are enough to make the folders S26 and T00 appear in the
    // folder list; the entry years are listed whether they have a folder or not.
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\S26\\1005260001", u"3,1\r\n7,x\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\KASIDASI\\T00\\2005000001", u"3,2\r\n7,y\r\n");

    const RegisterStartOutcome outcome = Start();
    ASSERT_EQ(outcome.result, RegisterStart::Run);
    EXPECT_EQ(settings.terminalNumber, 2);
    EXPECT_EQ(settings.touchMode, 1);
    EXPECT_EQ(settings.officeSuite, 1);
    EXPECT_EQ(settings.schoolNumber3, u"005");
    // A prefix is the kind of number, 1 to 3, followed by the school number filled up to three
    // digits.
    EXPECT_EQ(settings.prefixes, (std::array<UnicodeString, 3>{u"1005", u"2005", u"3005"}));
    EXPECT_EQ(settings.schoolName, u"しぇるびっくす小学校");
    EXPECT_EQ(settings.grades, 3);
    EXPECT_EQ(settings.classes, 4);
    EXPECT_EQ(settings.seats, 35);
    EXPECT_EQ(settings.classNames, (std::vector<UnicodeString>{u"1:A組", u"20:T組"}));
    EXPECT_EQ(outcome.classListResult, 1);
    EXPECT_TRUE(settings.classNamesInUse);
    EXPECT_EQ(settings.affiliations, (std::vector<UnicodeString>{kNoAffiliation, u"1,国語", u"2,数学"}));
    EXPECT_EQ(settings.lockMode, 2);
    // The system file has only "3,2", so the wait falls back to 5.
    EXPECT_EQ(settings.lockWait, 5);
    EXPECT_EQ(settings.userBarcode.mode, 0);
    EXPECT_EQ(settings.userBarcode.totalDigits, 10);
    EXPECT_TRUE(settings.webOff);
    EXPECT_TRUE(settings.localManual);
    EXPECT_EQ(settings.entryYears.fourDigit, (std::vector<int>{2026, 2025, 2024}));
    EXPECT_EQ(outcome.folders.folders, (std::vector<UnicodeString>{u"T00,職員", u"S26,1年"}));
    EXPECT_EQ(outcome.folders.entryYears,
              (std::vector<UnicodeString>{u"職員", u"2026,1年生", u"2025,2年生", u"2024,3年生"}));
    // The start itself makes these work folders.
    for (const char16_t* folder : {u"C:\\SX41LENV\\SXZ", u"C:\\SX4FPTMP", u"C:\\SX41TMP"})
        EXPECT_TRUE(plat::DirectoryExists(folder));
    EXPECT_EQ(Register(), u"51,簡単利用者登録\r\n");
    EXPECT_NE(Log().find(u",51,102,002,メニュー起動,51,"), UnicodeString::npos);
    // Web use off: no build check, nothing offered.
    EXPECT_TRUE(boxes.empty());

    CloseRegister();
    EXPECT_EQ(Register(), u"");
    EXPECT_NE(Log().find(u",51,106,002,メニュー終了,－,"), UnicodeString::npos);
}

TEST_F(RegisterStartUpTest, TheSchoolAndSystemSettingsAreReadTheRegistersWay)
{
    struct Case {
        const char* what;
        const char16_t* school;
        const char16_t* system;
        int grades;
        const char16_t* school3;
        int lockMode, lockWait;
    };
    // The values are brought into range: no school number gives 000, 15 grades become 12, a wait
    // of 0 becomes 5 and 45 becomes 30, and lock mode -1 becomes 0. A wait of 9 is within the
    // limits and stays.
    const Case cases[] = {
        {"no school number, no grades", u"2,x\r\n", u"3,2,0\r\n5,0,10\r\n", 0, u"000", 2, 5},
        {"fifteen grades", u"1,123\r\n3,15\r\n", u"3,1,45\r\n5,1,7\r\n", 12, u"123", 1, 30},
        {"a negative lock mode", u"1,5\r\n3,0\r\n", u"3,-1,9\r\n5,0,10,,4\r\n", 0, u"005", 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.WriteCp932(kSchool, c.school);
        tree.WriteCp932(kSystem, c.system);
        settings = {};
        const RegisterStartOutcome outcome = Start();
        ASSERT_EQ(outcome.result, RegisterStart::Run);
        EXPECT_EQ(settings.grades, c.grades);
        // There is one entry year for each grade, so a school without grades has none and the
        // start still runs.
        EXPECT_EQ(static_cast<int>(settings.entryYears.twoDigit.size()), c.grades);
        EXPECT_EQ(settings.schoolNumber3, c.school3);
        EXPECT_EQ(settings.lockMode, c.lockMode);
        EXPECT_EQ(settings.lockWait, c.lockWait);
        CloseRegister();
    }
    EXPECT_EQ(UserBarcodeModeName(0), u"10桁標準");
    EXPECT_EQ(UserBarcodeModeName(3), u"カスタム設定");
    EXPECT_EQ(UserBarcodeModeName(4), u"");
}

TEST_F(RegisterStartUpTest, EveryRefusalAndMissingFileEndsTheStart)
{
    struct Case {
        const char* what;
        const char16_t* commandLine;
        const char16_t* removed; // a file taken away first
        const char16_t* system;  // or the system settings replaced
        const char16_t* message; // the last box shown
        const char16_t* logged;  // "" none
    };
    const Case cases[] = {
        {"started alone", u"", nullptr, nullptr, u"このメニューを単独で起動することはできません！", u""},
        {"started as 52", u"52", nullptr, nullptr, u"このメニューを単独で起動することはできません！", u""},
        {"no terminal file", u"51", kTerminal, nullptr, u"端末設定ファイル初期化失敗！",
         u",51,101,605,端末設定ファイル不在エラー,初期化失敗,"},
        {"no school file", u"51", kSchool, nullptr, u"学校設定ファイル初期化失敗！\n最初に｛学校設定｝を行って下さい。",
         u",51,103,605,学校設定ファイル不在エラー,-1,"},
        {"no system file", u"51", kSystem, nullptr, u"システム設定ファイル初期化失敗！",
         u",51,104,605,システム設定ファイル不在エラー,初期化失敗,"},
        {"line 5 with the mode alone", u"51", nullptr, u"3,0\r\n5,0\r\n", u"システム設定ファイル初期化失敗！",
         u",51,104,605,システム設定ファイル不在エラー,初期化失敗,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removed)
            plat::DeleteFile(c.removed);
        if (c.system)
            tree.WriteCp932(kSystem, c.system);
        boxes.clear();
        settings = {};
        const RegisterStartOutcome outcome = Start(c.commandLine);
        // Only "not Run" is asked for, as the table holds refused starts as well as failed ones.
        EXPECT_NE(outcome.result, RegisterStart::Run);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.message);
        EXPECT_EQ(Register(), u"");
        // An empty text means that the start was refused for its command line; then the log must
        // not show a menu start.
        if (*c.logged)
            EXPECT_NE(Log().find(c.logged), UnicodeString::npos) << plat::ToUtf8(Log());
        else
            EXPECT_EQ(Log().find(u"メニュー起動"), UnicodeString::npos);
        // Puts all three files back, whichever one the case took away or replaced, so that the
        // next case fails for its own reason alone.
        tree.WriteCp932(kTerminal, u"1,2\r\n4,1\r\n9,1\r\n");
        tree.WriteCp932(kSchool, u"1,5\r\n3,3\r\n");
        tree.WriteCp932(kSystem, u"3,2\r\n5,0,10\r\n7,1\r\n9,1\r\n10,1\r\n");
    }
}

// A school or system file that is there but cannot be read is not missing:
// the start ends with its error alone, the lost share in its own words, and
// no advice to make the settings anew.
TEST_F(RegisterStartUpTest, ASettingsFileThatCannotBeReadEndsTheStartWithItsErrorAlone)
{
    struct Case {
        const char16_t* path;
        bool shareLost;
        const char16_t* box;
        const char16_t* logged;
    };
    const Case cases[] = {
        {kSchool, false, u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",51,103,901,学校設定ファイル読込エラー,-9,"},
        {kSystem, false, u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",51,104,902,システム設定ファイル読込エラー,-9,"},
        {kSchool, true,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.box));
        // Kept so that the file can be put back after the case, since the folder made below takes
        // its place.
        const std::string bytes = tree.Read(c.path);
        const std::filesystem::path file = plat::ResolvePath(c.path);
        if (c.shareLost) {
            tree.LoseShare();
        } else {
            // A folder of the same name makes the path exist and yet be impossible to read as a
            // file.
            std::filesystem::remove(file);
            std::filesystem::create_directories(file);
        }
        boxes.clear();
        settings = {};

        EXPECT_EQ(Start(u"51").result, RegisterStart::Failed);
        // The share has to be back before the log and the register are read below.
        plat::SimulateHeldRootLost(false);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.box);
        // The text 初期化失敗 belongs to a missing file; it must not turn up in any box here, the
        // earlier ones included.
        for (const auto& b : boxes)
            EXPECT_EQ(b.text.find(u"初期化失敗"), UnicodeString::npos) << plat::ToUtf8(b.text);
        if (c.logged) {
            EXPECT_NE(Log().find(c.logged), UnicodeString::npos) << plat::ToUtf8(Log());
        }
        EXPECT_EQ(Register(), u"");
        // Removes either form, the file or the folder with its name, before the saved bytes are
        // written back.
        std::filesystem::remove_all(file);
        tree.Write(c.path, bytes);
    }
}

TEST_F(RegisterStartUpTest, ANewerBuildTakenEndsTheStartWithTheBrowser)
{
    // Line "7,0" turns web use on and "9,0" the build check; both are needed for the question to
    // come. The list then names build 27 for program 51.
    tree.WriteCp932(kSystem, u"3,0\r\n5,0,10\r\n7,0\r\n9,0\r\n");
    tree.WriteCp932(sx::kBuildListPath, u"51,27\r\n");
    Answer({plat::IDYES});
    EXPECT_EQ(Start().result, RegisterStart::Updating);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, sx::kNotNewestQuestion);
    EXPECT_EQ(boxes[1].text, sx::kCannotUpdateRunning);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].what.find(u"sx41kuser"), std::u16string::npos);
    EXPECT_NE(Log().find(u",51,105,215,メニューアップデート実行,sx41kuser.exe,"), UnicodeString::npos);
    EXPECT_EQ(Register(), u"");

    // Declined: the start goes on.
    boxes.clear();
    Answer({plat::IDNO});
    settings = {};
    EXPECT_EQ(Start().result, RegisterStart::Run);
    EXPECT_TRUE(settings.newerBuild);
    CloseRegister();
}

TEST_F(RegisterStartUpTest, TheExplanationFlagFileKeepsThePanelClosed)
{
    EXPECT_FALSE(ExplanationHiddenAtStart());
    ASSERT_EQ(WriteExplanationFlag(true), 0);
    EXPECT_EQ(tree.Read(kExplanationFlagPath), "1\r\n");
    EXPECT_TRUE(ExplanationHiddenAtStart());
    EXPECT_TRUE(Start().explanationHidden);
    CloseRegister();
    // Clearing the flag writes 0 and leaves the file; only DeleteExplanationFlag removes it. Both
    // read as not hidden.
    ASSERT_EQ(WriteExplanationFlag(false), 0);
    EXPECT_EQ(tree.Read(kExplanationFlagPath), "0\r\n");
    EXPECT_FALSE(ExplanationHiddenAtStart());
    tree.Write(kExplanationFlagPath, "1\r\n");
    DeleteExplanationFlag();
    EXPECT_FALSE(tree.Exists(kExplanationFlagPath));
    // A flag that is a folder reads as not set and is not a crash.
    tree.Write(UnicodeString(kExplanationFlagPath) + u"\\x", "1");
    EXPECT_FALSE(ExplanationHiddenAtStart());
}

// Only a marker truly missing offers the class update; one that cannot be
// looked at is told and offers nothing.
TEST_F(RegisterStartUpTest, TheClassUpdateIsOfferedOnlyWhenItsMarkerIsMissing)
{
    EXPECT_EQ(LookForClassUpdate(), ClassUpdate::Pending);
    EXPECT_TRUE(boxes.empty());
    tree.Write(kClassUpdateMarkerPath, "1\r\n");
    EXPECT_EQ(LookForClassUpdate(), ClassUpdate::Done);
    EXPECT_TRUE(boxes.empty());

    struct Case {
        const char* name;
        bool present;
        void (*fault)();
    };
    // The second case has no marker at all, but with the read failing that cannot be known, so it
    // must not count as pending.
    const Case cases[] = {
        {"marker there, read not answered", true, [] { plat::SimulateReadFailure(ENOTCONN); }},
        {"marker missing, read not answered", false, [] { plat::SimulateReadFailure(ENOTCONN); }},
        {"marker there, share lost", true, [] { plat::SimulateShareLost(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::DeleteFile(kClassUpdateMarkerPath);
        if (c.present)
            tree.Write(kClassUpdateMarkerPath, "1\r\n");
        boxes.clear();
        // The fault is set last, because preparing the marker needs a working drive, and it is
        // cleared before the tree is looked at again.
        c.fault();
        EXPECT_EQ(LookForClassUpdate(), ClassUpdate::Unreadable);
        plat::ClearFaults();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\KASIDASI\\update_seito_kumi.txt\" を開けません。\n"
                  u"ネットワークの接続が切れています。（エラー 107）");
        // Looking for the marker neither creates nor removes it.
        EXPECT_EQ(tree.Exists(kClassUpdateMarkerPath), c.present);
    }
}

TEST_F(RegisterStartUpTest, OneSwitchPlacesEveryWindowOfTheRegister)
{
    const sx::ScreenLimits screen{1280, 1024};
    // Both windows hold a pointer to this one flag, so what one of them reads or resets counts for
    // the other.
    bool keep = false;
    const auto shared = [&keep](sx::PlacementVariant::ApplyAt at) { return sx::PlacementVariant::Shared(at, &keep); };
    sx::WindowPlacement main(u"sxz_kuser_1", {10, 10, 900, 600}, screen,
                             shared(sx::PlacementVariant::ApplyAt::FirstActivation), RegisterPlacementFiles());
    sx::WindowPlacement list(u"sxz_kuser_4", {20, 20, 600, 500}, screen,
                             shared(sx::PlacementVariant::ApplyAt::EveryActivation), RegisterPlacementFiles());

    // Only the list dialog has a file: reading it turns the switch on for the main window too.
    tree.WriteCp932(sx::PlacementFilePath(u"sxz_kuser_4"), u"700\r\n550\r\n100\r\n80\r\n");
    main.Load({10, 10, 900, 600});
    EXPECT_FALSE(keep);
    list.Load({20, 20, 600, 500});
    EXPECT_TRUE(keep);
    // Deliberately another size than at creation: with the switch on and no file of its own, the
    // main window is put back to its 900 by 600.
    sx::WindowRect mainRect{10, 10, 1000, 700};
    EXPECT_TRUE(main.Activated(mainRect));
    EXPECT_EQ(mainRect, (sx::WindowRect{10, 10, 900, 600}));
    sx::WindowRect listRect{20, 20, 600, 500};
    EXPECT_TRUE(list.Activated(listRect));
    // The file gives width, height, left and top, while the rectangle has left and top first, so
    // 700, 550, 100, 80 arrives as 100, 80, 700, 550.
    EXPECT_EQ(listRect, (sx::WindowRect{100, 80, 700, 550}));

    // "終了時の状態を保存" on the main window writes its file; "オリジナルに戻す" deletes all four.
    main.KeepAtExit({30, 40, 950, 640});
    EXPECT_EQ(tree.ReadCp932(sx::PlacementFilePath(u"sxz_kuser_1")), u"950\r\n640\r\n30\r\n40\r\n");
    // A file of a window that has no object here, to show that the reset works from the list of
    // names and not from the open windows.
    tree.WriteCp932(sx::PlacementFilePath(u"sxz_kuser_2"), u"1\r\n");
    sx::WindowRect back{30, 40, 950, 640};
    main.BackToOriginal(back);
    EXPECT_FALSE(keep);
    EXPECT_FALSE(list.RestoreFlag());
    for (const UnicodeString& name : RegisterPlacementFiles())
        EXPECT_FALSE(tree.Exists(sx::PlacementFilePath(name))) << plat::ToUtf8(name);
    listRect = {5, 5, 640, 480};
    // With the switch off an activation reports false and leaves the rectangle as it was passed
    // in.
    EXPECT_FALSE(list.Activated(listRect));
    EXPECT_EQ(listRect, (sx::WindowRect{5, 5, 640, 480}));
}

TEST_F(RegisterStartUpTest, TheCustomIdFormatNeedsFiveLinesWithValues)
{
    tree.WriteCp932(CustomIdFormatPath(u"7"), u"名前\r\n1,2\r\nA\r\nB\r\nC\r\n");
    EXPECT_EQ(ReadCustomIdFormat(u"7").size(), 5u);
    // Five lines, but the fourth is empty, so the whole format is rejected. The next file has only
    // four lines and is rejected as well.
    tree.WriteCp932(CustomIdFormatPath(u"8"), u"名前\r\n1,2\r\nA\r\n\r\nC\r\n");
    EXPECT_TRUE(ReadCustomIdFormat(u"8").empty());
    tree.WriteCp932(CustomIdFormatPath(u"9"), u"名前\r\n1\r\nA\r\nB\r\n");
    EXPECT_TRUE(ReadCustomIdFormat(u"9").empty());
    EXPECT_TRUE(ReadCustomIdFormat(u"..\\x").empty());

    // Barcode mode 3 with its full row of values. Of the three files above only format 7 is
    // complete, so five lines show that the start picked that one.
    tree.WriteCp932(kSystem, u"3,0\r\n5,3,10,1,1,2,3,4,3,7,2,9,2,7\r\n7,1\r\n");
    ASSERT_EQ(Start().result, RegisterStart::Run);
    EXPECT_EQ(settings.customIdFormat.size(), 5u);
    CloseRegister();
}

} // namespace
