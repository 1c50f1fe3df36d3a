#include "StatusFixture.h"

#include <chrono>

#include "common/BuildCheck.h"
#include "common/LockFiles.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/testing/PcProcesses.h"
#include "lending/ClassDisplayMode.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"

using namespace sx::overdue;
using namespace sx::overdue::fixture;

namespace {

class StatusStartUpTest : public StatusFixture {
protected:
    StatusStartUpTest()
    {
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n52,簡単貸出状況,011111000,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,2\r\n4,0\r\n9,1\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,5\r\n2,しぇるびっくす小学校\r\n3,6\r\n");
        SetSystem(u"3,1,4\r\n7,0\r\n9,0\r\n10,1\r\n");
    }
    void SetSystem(UnicodeStringView text) const { tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", text); }
    void Remove(const char* systemRelative) const { std::filesystem::remove(tree.DataRoot() / systemRelative); }

    StatusStart Start(UnicodeStringView commandLine = u"52")
    {
        return RunStatusStartUp(sx::ParseStartParams(commandLine), env, sx::ScreenLimits{1920, 1080});
    }
    UnicodeString Register(int terminal) const { return tree.ReadCp932(sx::RunningMenuRegisterPath(terminal)); }

    StatusSettings env;
};

TEST_F(StatusStartUpTest, AStartReadsTheSettingsRegistersAndLogs)
{
    tree.Write(kCounters, Counters(7, 2, 0, {7}));
    tree.WriteCp932(u"C:\\SX41LENV\\kumihyouzi.txt", u"2\r\n");
    tree.WriteCp932(sx::kClassListPath, u"1,うめ\r\n");
    ASSERT_EQ(Start(u"52 0 "), StatusStart::Run);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(env.terminalNumber, 2);
    EXPECT_EQ(env.officeSuite, 1);
    EXPECT_EQ(env.lockMode, 1);
    EXPECT_EQ(env.lockWait, 4);
    EXPECT_FALSE(env.webOff);
    EXPECT_TRUE(env.localManual);
    EXPECT_EQ(env.schoolName, u"しぇるびっくす小学校");
    EXPECT_EQ(env.loanStem, kStem);
    EXPECT_EQ(env.entryYears, (std::vector<int>{26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15}));
    EXPECT_EQ(env.counters.result, 0);
    EXPECT_EQ(env.rememberedCount, 2);
    EXPECT_EQ(sx::lending::ClassDisplayModeEnv(), sx::lending::kClassNumberOnly);
    EXPECT_EQ(sx::ClassListEnv().names, std::vector<UnicodeString>{u"うめ"});
    EXPECT_EQ(Register(2), u"52,簡単貸出状況\r\n");
    EXPECT_EQ(Log(), u",52,103,002,メニュー起動,52,,\r\n");
    for (const char* folder : {"SHELVXGYO/KASIKIROKU_A/2026", "SHELVXGYO/KASIKIROKU_B/2026",
                               "SHELVXGYO/KASITOUKEI41/2026", "SHELVXDAT/ZLDATA41"})
        EXPECT_TRUE(std::filesystem::is_directory(tree.DataRoot() / folder)) << folder;
    for (const char* folder : {"SX41LENV/SXZ", "SX41TMP", "SX4FPTMP"})
        EXPECT_TRUE(std::filesystem::is_directory(tree.DriveC() / folder)) << folder;

    CloseStatus();
    EXPECT_EQ(Register(2), u"");
    EXPECT_NE(Log().find(u",52,106,003,メニュー終了,－,,"), UnicodeString::npos);
}

TEST_F(StatusStartUpTest, ARefusedArgumentRegistersAndLogsNothing)
{
    for (const char16_t* line : {u"51", u"", u"kt"}) {
        boxes.clear();
        EXPECT_EQ(Start(line), StatusStart::Refused) << plat::ToUtf8(line);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"このメニューを単独で起動することはできません！");
    }
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(2)));
    EXPECT_EQ(Log(), u"");
    for (const char16_t* line : {u"52abc", u" 52", u"052"})
        EXPECT_EQ(Start(line), StatusStart::Run) << plat::ToUtf8(line);
}

// A program of this PC killed while it held the register's lock: this
// start frees it, and the killed one's line, and registers at once.
TEST_F(StatusStartUpTest, AStartFreesWhatThisPcsKilledProgramLeftAndRegistersAtOnce)
{
    SetSystem(u"3,3,2\r\n7,0\r\n9,0\r\n10,1\r\n");
    SetLocking(3, 2); // the killed program's, as its start read it
    ASSERT_TRUE(pc_test::KillProgramHolding({u"sx41kcounter", u"簡単カウンター", 2, {u"kidoumenu"}}));
    ASSERT_EQ(sx::LockFileOwner(u"kidoumenu"), 2);
    ASSERT_EQ(Register(2), u"49,簡単カウンター\r\n");
    ASSERT_EQ(Start(), StatusStart::Run);
    EXPECT_TRUE(boxes.empty()) << plat::ToUtf8(boxes.empty() ? UnicodeString() : boxes[0].text);
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_EQ(Register(2), u"52,簡単貸出状況\r\n");
    EXPECT_TRUE(sx::StandingLocks().empty());
    CloseStatus();
}

TEST_F(StatusStartUpTest, TakingTheNewerBuildEndsBeforeTheRegisterIsTouched)
{
    tree.WriteCp932(sx::kBuildListPath, u"52,29\r\n");
    // Menu 52 already runs on terminal 0; this start must not take its line away.
    tree.WriteCp932(sx::RunningMenuRegisterPath(0), u"52,簡単貸出状況\r\n");
    std::filesystem::remove(tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
    Answer({plat::IDYES});
    EXPECT_EQ(Start(), StatusStart::Updating);
    EXPECT_EQ(Register(0), u"52,簡単貸出状況\r\n");
    EXPECT_EQ(Log(), u",52,101,215,メニューアップデート実行,sx41ktien.exe,,\r\n");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].what.find(u"UpdateMenu/SX41ktien.exe"), UnicodeString::npos);

    // No goes on; the check is skipped when key 7 or key 9 says so.
    boxes.clear();
    EXPECT_EQ(Start(), StatusStart::Run);
    // With the newer build's box, the notice that the line written by hand,
    // which no program of this PC made, stands for another PC of the number
    // or for a program that ended abnormally.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind(u"端末番号0の起動中のメニューに、このPCで起動していないものがあります。\n起動中のメニュー：52,", 0),
              0u);
    EXPECT_TRUE(env.newerBuild);
    for (const char16_t* off : {u"3,0\r\n7,1\r\n", u"3,0\r\n9,1\r\n"}) {
        SetSystem(off);
        boxes.clear();
        EXPECT_EQ(Start(), StatusStart::Run);
        EXPECT_TRUE(boxes.empty()) << plat::ToUtf8(off);
        EXPECT_FALSE(env.newerBuild);
    }
}

TEST_F(StatusStartUpTest, EachMissingSettingsFileIsLoggedAndTheStartGoesOn)
{
    std::filesystem::remove(tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
    Remove("SHELVXGYO/SXI/school41.txt");
    Remove("SHELVXGYO/SXI/wsysenv41.txt");
    sx::Locking().mode = 3; // as a previous reading might have left it
    ASSERT_EQ(Start(), StatusStart::Run);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Log(), u",52,105,605,システム設定ファイル不在エラー,-2,,\r\n"
                     u",52,102,605,端末設定ファイル不在エラー,-1,,\r\n"
                     u",52,103,002,メニュー起動,52,,\r\n"
                     u",52,104,605,学校設定ファイル不在エラー,-1,,\r\n");
    EXPECT_EQ(env.terminalNumber, 0);
    EXPECT_EQ(env.officeSuite, 0);
    EXPECT_EQ(Register(0), u"52,簡単貸出状況\r\n");
    EXPECT_EQ(env.userFilter, (std::vector<UnicodeString>{u"全利用者", u"生徒"}));
    EXPECT_EQ(env.counters.result, -1);
}

// A school or system file that is there but cannot be read (a folder in its
// place, the share not answering) is not missing: no lock mode of 0 and no
// empty school stand in for it. Its error is shown, the lost share in its own
// words, and the start ends out of the register before any count is checked.
TEST_F(StatusStartUpTest, ASettingsFileThatCannotBeReadEndsTheStart)
{
    struct Case {
        const char16_t* path;
        bool shareLost;
        const char16_t* box;
        const char16_t* logged; // when the log can be written
    };
    const Case cases[] = {
        {u"\\SHELVXGYO\\SXI\\wsysenv41.txt", false,
         u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",52,105,902,システム設定ファイル読込エラー,-9,"},
        {u"\\SHELVXGYO\\SXI\\school41.txt", false,
         u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",52,104,901,学校設定ファイル読込エラー,-9,"},
        {u"\\SHELVXGYO\\SXI\\wsysenv41.txt", true,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    tree.Write(kCounters, Counters(7, 2, 0, {7}));
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.box));
        const std::string bytes = tree.Read(c.path);
        const std::filesystem::path file = plat::ResolvePath(c.path);
        if (c.shareLost) {
            tree.LoseShare();
        } else {
            std::filesystem::remove(file);
            std::filesystem::create_directories(file);
        }
        boxes.clear();
        env = {};

        EXPECT_EQ(Start(), StatusStart::Unreadable);
        plat::SimulateHeldRootLost(false);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.box);
        if (c.logged)
            EXPECT_NE(Log().find(c.logged), UnicodeString::npos) << plat::ToUtf8(Log());
        EXPECT_EQ(Register(2), u"");
        EXPECT_EQ(env.counters.result, -1) << "the counters, which are there, were checked";
        EXPECT_EQ(tree.Read(kCounters), Counters(7, 2, 0, {7}));
        std::filesystem::remove_all(file);
        tree.Write(c.path, bytes);
    }
}

TEST_F(StatusStartUpTest, TheTerminalAndSystemReadersTakeTheirKeysOnly)
{
    // No key 1: terminal 0, never -1; until every key is seen a later line of a key wins.
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"9,1\r\n4,0\r\n9,0\r\n");
    SetSystem(u"3,3,0\r\n");
    ASSERT_EQ(Start(), StatusStart::Run);
    EXPECT_EQ(env.terminalNumber, 0);
    EXPECT_EQ(env.officeSuite, 0);
    EXPECT_EQ(env.lockMode, 3);
    EXPECT_EQ(env.lockWait, 5);
    EXPECT_EQ(Register(0), u"52,簡単貸出状況\r\n");
    EXPECT_FALSE(tree.Exists(sx::RunningMenuRegisterPath(-1)));

    // Once all three are seen the reading stops.
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"9,1\r\n1,4\r\n4,0\r\n1,7\r\n9,0\r\n");
    SetSystem(u"3,2,45\r\n7,1\r\n");
    ASSERT_EQ(Start(), StatusStart::Run);
    EXPECT_EQ(env.terminalNumber, 4);
    EXPECT_EQ(env.officeSuite, 1);
    EXPECT_EQ(env.lockMode, 2);
    EXPECT_EQ(env.lockWait, 30);
    EXPECT_TRUE(env.webOff);
}

TEST_F(StatusStartUpTest, TheUserFilterHasAGradeEntryPerGradeUpToTwelve)
{
    const std::pair<const char16_t*, int> cases[] = {{u"3,6\r\n", 6}, {u"3,15\r\n", 12}, {u"", 0}, {u"3,0\r\n", 0}};
    for (const auto& [line, grades] : cases) {
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"2,学校\r\n" + UnicodeString(line));
        ASSERT_EQ(Start(), StatusStart::Run);
        std::vector<UnicodeString> expected{u"全利用者", u"生徒"};
        for (int g = 1; g <= grades; ++g)
            expected.push_back(u"    " + plat::IntToStr(g) + u"年生");
        expected.push_back(u"職員");
        expected.push_back(u"一般");
        EXPECT_EQ(env.userFilter, expected) << plat::ToUtf8(line);
    }
}

TEST_F(StatusStartUpTest, WithoutTheLoanFolderTheStemIsEmpty)
{
    std::filesystem::remove_all(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU41");
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU41x");
    // A file in the folder's place: the folder cannot be made.
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41", "x");
    ASSERT_EQ(Start(), StatusStart::Run);
    EXPECT_EQ(env.loanStem, u"");
}

// A counter or update lock a killed program of this PC held is freed at
// once, whatever its age. One no record of this PC names goes by its age:
// older than a minute and twice the lock wait (4 seconds) freed, a
// younger one may be another PC's of the same number. The desk's count locks
// are the desk's start's to free (it mends their counts).
TEST_F(StatusStartUpTest, StartFreesItsPcsCrashLeftoversAtOnceAndByAgeWhatNoRecordNames)
{
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"kasiinfo2023", 2));
    ASSERT_TRUE(LeaveLockOfKilledProcess(update, 2));
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"userkasizanT26", 2));
    struct Case {
        const char16_t* name;
        const char* owner; // nullptr: left by the killed process
        int ageSeconds;
        bool freed;
    };
    const Case cases[] = {{u"kasiinfo2023", nullptr, 0, true},
                          {update.c_str(), nullptr, 0, true},
                          {u"userkasizanT26", nullptr, 0, false},
                          {u"kasiinfo2026", "2\r\n", 75, true},
                          {u"kasiinfo2025", "2\r\n", 60, false},
                          {u"kasiinfo2024", "3\r\n", 600, false},
                          {u"userkasizanS26", "2\r\n", 600, false}};
    for (const Case& c : cases) {
        if (c.owner) {
            tree.Write(sx::LockFilePath(c.name), c.owner);
            tree.Age(sx::LockFilePath(c.name), std::chrono::seconds(c.ageSeconds));
        }
    }
    ASSERT_EQ(Start(), StatusStart::Run);
    for (const Case& c : cases)
        EXPECT_EQ(tree.Exists(sx::LockFilePath(c.name)), !c.freed) << plat::ToUtf8(c.name);
    int err = 0;
    EXPECT_EQ(sx::TryLockSharedFile(u"kasiinfo2025", 2, err), -1) << "a young lock of its number it did not take is held";
}

} // namespace
