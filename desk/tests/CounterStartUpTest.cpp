// The desk's start-up in its fixed order and its close: refusals that write
// nothing, the hand-over when the school or system settings are missing,
// the build list, the catalogue base record, and the close that records a
// pending loan, then a pending return.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/BuildCheck.h"
#include "common/DailyLog.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/MenuLogin.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "lending/BookLoanRecords.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "lending/tools/LendingTree.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"
#include "platform/Process.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

// Each test lays a tree, sets the command line with Arguments(), calls Run(), and then judges the
// start by what it left behind: boxes shown, programs launched, the day log, the running-menu
// register, and `order`. The start gets its words through the platform's command line, so
// Arguments() must come before Run().
class CounterStartUpTest : public sx::testing::ProgramFixture {
protected:
    CounterStartUpTest()
    {
        UseIdentity(CounterIdentity());
        tree.Write(u"\\SHELVXGYO\\SXI\\logenv41.txt", plat::Utf16ToCp932(u"0,0\r\n49,簡単カウンター,011111000,3\r\n"));
        // The second number is the terminal's, so this desk is terminal 1 and Register() reads
        // that terminal's register.
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
    }

    // Puts the program name in front so that the given words begin at argv[1]: {"49", "kt"} gives
    // a count of 3 and four pointers, the last one null.
    void Arguments(std::vector<std::string> words)
    {
        m_words = {"sx41kcounter"};
        m_words.insert(m_words.end(), words.begin(), words.end());
        m_argv.clear();
        // The pointers aim into the strings of m_words, so that vector must be complete first; a
        // later insertion could move the strings. Both vectors are members, which keeps the
        // pointers good after this call, until the next Arguments().
        for (std::string& w : m_words)
            m_argv.push_back(w.data());
        m_argv.push_back(nullptr);
        plat::SetCommandLine(static_cast<int>(m_words.size()), m_argv.data());
    }

    // Returns void because ASSERT_EQ can only stand in a function that returns nothing. Tests that
    // delete or overwrite a settings file do so after this call.
    void Tree(int titles = 20)
    {
        LendingTreeSize size;
        size.titles = titles;
        size.users = 10;
        ASSERT_EQ(MakeLendingTree(size), 0);
    }

    // Runs the real start-up with its three list readers replaced by stubs that note their names.
    // `order` therefore shows how far the start came: empty means it ended before the first list.
    // Only the shop list can be made to fail, through shopResult.
    CounterStartResult Run()
    {
        CounterStartUpSteps steps;
        steps.readShopList = [this] {
            order.push_back("shops");
            return shopResult;
        };
        steps.loadAffiliations = [this] {
            order.push_back("affiliations");
            return 0;
        };
        steps.loadNameVariants = [this] {
            order.push_back("variants");
            return 0;
        };
        return CounterStartUp(login, steps);
    }

    UnicodeString Register() const { return tree.ReadCp932(RunningMenuRegisterPath(1)); }

    MenuLogin login;
    std::vector<std::string> order;
    int shopResult = 0;

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
};

TEST_F(CounterStartUpTest, WrongOrNoMenuNumberIsRefusedBeforeAnythingIsWritten)
{
    Tree();
    // No word at all, and the number of another menu: the desk answers only to 49.
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, std::vector<std::string>{"48"}}) {
        Arguments(words);
        // Boxes pile up over runs, so without this the second pass would count two.
        boxes.clear();
        EXPECT_EQ(Run().outcome, CounterStartOutcome::Refused);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"このメニューを単独で起動することはできません！");
    }
    EXPECT_EQ(Log(), u"");
    // Asks for the file itself, since a register written and then emptied would read as empty text
    // too.
    EXPECT_FALSE(tree.Exists(RunningMenuRegisterPath(1)));
    EXPECT_TRUE(order.empty());
}

// The word after the menu number appears behind the slash of the start line, "49/kt"; a start
// without one logs "49/".
TEST_F(CounterStartUpTest, StartDetailCarriesTheModeWord)
{
    Tree();
    Arguments({"49", "kt"});
    ASSERT_EQ(Run().outcome, CounterStartOutcome::Run);
    EXPECT_NE(Log().find(u",49,102,002,メニュー起動,49/kt,,"), UnicodeString::npos);
    // A desk that goes on to run keeps its line here; the starts that hand over or update end with
    // an empty register.
    EXPECT_EQ(Register(), u"49,簡単カウンター\r\n");
    EXPECT_EQ(order, (std::vector<std::string>{"shops", "affiliations", "variants"}));
}

TEST_F(CounterStartUpTest, MissingSchoolFileHandsOverWithoutReadingTheSystemFile)
{
    Tree();
    plat::DeleteFile(kSchoolSettingsPath);
    // A system file that would show its digits message if it were read.
    tree.WriteCp932(kSystemSettingsPath, u"3,0,5,\r\n");
    Arguments({"49"});

    EXPECT_EQ(Run().outcome, CounterStartOutcome::HandedOver);
    // One box in all: had the system file been read, its own message would have made a second.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSchoolFileMissing);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41school.exe");
    EXPECT_EQ(launches[0].argument, u"14 4");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Overlay);
    // The whole log is compared, so a further line, such as one about the system file, would fail
    // the test.
    EXPECT_EQ(Log(), u",49,102,002,メニュー起動,49/,,\r\n"
                     u",49,103,605,学校設定ファイル不在エラー,-1,,\r\n"
                     u",49,104,004,Shelvixメニューコール,sx41school.exe,,\r\n");
    EXPECT_EQ(Register(), u"");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\Ebase41") && order.size() > 0);
    EXPECT_TRUE(order.empty());
}

TEST_F(CounterStartUpTest, MissingSystemFileHandsOverToTheSystemSettings)
{
    Tree();
    plat::DeleteFile(kSystemSettingsPath);
    Arguments({"49"});
    EXPECT_EQ(Run().outcome, CounterStartOutcome::HandedOver);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41system.exe");
    EXPECT_EQ(launches[0].argument, u"15 4");
    // Both lines are sought as one string, which also proves that the menu call follows the error
    // directly.
    EXPECT_NE(
        Log().find(
            u",49,105,605,システム設定ファイル不在エラー,-2,,\r\n,49,106,004,Shelvixメニューコール,sx41system.exe,,"),
        UnicodeString::npos);
    EXPECT_TRUE(boxes.size() >= 1 && boxes.back().text == kSystemFileMissing);
    EXPECT_EQ(Register(), u"");
}

// Only a settings file the file system says is missing hands over to the
// program that makes it anew. One that is there but cannot be read (the share
// not answering, a folder in its place) shows its error, the lost share in
// the lost share's words; nothing is handed over, made or run on defaults,
// and the desk ends out of the register.
TEST_F(CounterStartUpTest, OnlyAMissingSettingsFileHandsOver)
{
    // Missing leaves nothing at the path, Folder puts a directory of the same name there, and
    // ShareLost leaves a good file but cuts the share it lies on.
    enum class Fault { Missing, Folder, ShareLost };
    struct Case {
        const char16_t* path;
        Fault fault;
        CounterStartOutcome outcome;
        const char16_t* program; // handed over to, or none
        const char16_t* box;     // among the boxes shown
        const char16_t* logged;  // in the day log, when it can be written
    };
    // The number at the end of each logged text tells the kinds apart: -1 and -2 stand for a
    // missing school or system file, -9 for one that is there but cannot be opened.
    const Case cases[] = {
        {kSchoolSettingsPath, Fault::Missing, CounterStartOutcome::HandedOver, u"sx41school.exe", kSchoolFileMissing,
         u",49,103,605,学校設定ファイル不在エラー,-1,"},
        {kSchoolSettingsPath, Fault::Folder, CounterStartOutcome::Unreadable, nullptr,
         u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",49,103,901,学校設定ファイル読込エラー,-9,"},
        {kSystemSettingsPath, Fault::Missing, CounterStartOutcome::HandedOver, u"sx41system.exe", kSystemFileMissing,
         u",49,105,605,システム設定ファイル不在エラー,-2,"},
        {kSystemSettingsPath, Fault::Folder, CounterStartOutcome::Unreadable, nullptr,
         u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",49,105,902,システム設定ファイル読込エラー,-9,"},
        {kClassListPath, Fault::Folder, CounterStartOutcome::Unreadable, nullptr,
         u"ファイル \"\\SHELVXGYO\\SXI\\KUMI.csv\" を開けません。\n同じ名前のフォルダーがあります。",
         u",49,103,901,クラス名ファイル読込エラー,-9,"},
        {kLendingRulesPath, Fault::Folder, CounterStartOutcome::Unreadable, nullptr,
         u"ファイル \"\\SHELVXGYO\\SXI\\KASIENV41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",49,122,623,貸出環境設定ファイル読込エラー,-9,"},
        {kSchoolSettingsPath, Fault::ShareLost, CounterStartOutcome::Unreadable, nullptr,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    Tree();
    Arguments({"49"});
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.box));
        // Kept so that the end of the pass can put the file back; the tree is laid only once, and
        // each case must meet its own fault alone.
        const std::string bytes = tree.Read(c.path);
        const std::filesystem::path file = plat::ResolvePath(c.path);
        std::filesystem::remove(file);
        // Register and day log are emptied for every case, or a line of an earlier case could
        // satisfy the checks below.
        tree.Write(RunningMenuRegisterPath(1), "");
        tree.Write(sx::DailyLogPath(u"20260410"), "");
        if (c.fault == Fault::Folder)
            std::filesystem::create_directories(file);
        if (c.fault == Fault::ShareLost) {
            // Written before the share goes, so that the failure comes from the share and not from
            // an absent file.
            tree.WriteCp932(c.path, u"1,7\r\n");
            tree.LoseShare();
        }
        boxes.clear();
        launches.clear();

        EXPECT_EQ(Run().outcome, c.outcome);
        // Ends the simulated loss before the checks, which read the log and the register from the
        // tree.
        plat::SimulateHeldRootLost(false);
        if (c.program) {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0].what, c.program);
        } else {
            // The streamed text is evaluated only when the check fails, so launches[0] is touched
            // only when there is one.
            EXPECT_TRUE(launches.empty()) << "handed over to " << plat::ToUtf8(launches[0].what);
        }
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == c.box; }));
        if (!c.program) {
            // A file that is there must not be reported as not found, in any of the boxes.
            for (const auto& b : boxes)
                EXPECT_EQ(b.text.find(u"見つかりません"), UnicodeString::npos) << plat::ToUtf8(b.text);
        }
        if (c.logged) {
            EXPECT_NE(Log().find(c.logged), UnicodeString::npos) << plat::ToUtf8(Log());
        }
        EXPECT_EQ(Register(), u"") << "the desk left the register";
        if (c.fault != Fault::Missing) {
            EXPECT_TRUE(std::filesystem::exists(file)) << "left as it stood";
        }
        // The path may be a folder by now, hence remove_all before the saved file is written back.
        std::filesystem::remove_all(file);
        if (!bytes.empty())
            tree.Write(c.path, bytes);
    }
}

TEST_F(CounterStartUpTest, BuildListIsReadOnlyWhenNeitherWebSwitchIsOn)
{
    struct Case {
        const char16_t* line7;
        const char16_t* line9;
        bool asked;
    };
    // Either switch alone keeps the list from being read; only 0 and 0 lead to the question.
    for (const Case& c : {Case{u"7,1,", u"9,0,", false}, Case{u"7,0,", u"9,1,", false}, Case{u"7,0,", u"9,0,", true}}) {
        SCOPED_TRACE(plat::ToUtf8(UnicodeString(c.line7) + c.line9));
        SystemEnv() = {}; // as a fresh start finds it
        Tree();
        tree.WriteCp932(kSystemSettingsPath, u"1,1,\r\n3,0,5,\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n"
                                             u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,\r\n" +
                                                 UnicodeString(c.line7) + u"\r\n8,0,\r\n" + c.line9 + u"\r\n");
        // The list names a newer build of the desk: a read list asks.
        tree.WriteCp932(kBuildListPath, u"49,999\r\n");
        Arguments({"49"});
        boxes.clear();
        // Declining the update lets the start go on, so all three cases end in Run and differ only
        // in the question.
        Answer({plat::IDNO});
        EXPECT_EQ(Run().outcome, CounterStartOutcome::Run);
        bool asked = false;
        for (const sx::testing::ShownBox& b : boxes)
            asked = asked || b.text == kNotNewestQuestion;
        EXPECT_EQ(asked, c.asked);
    }
}

// Both switches are 0 here, so the list is read and build 999 raises the question. Saying yes ends
// the start before the shop list, after the desk has left the register.
TEST_F(CounterStartUpTest, AcceptedUpdateEndsTheDeskOutOfTheRegister)
{
    Tree();
    tree.WriteCp932(kSystemSettingsPath, u"3,0,5,\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n7,0,\r\n9,0,\r\n");
    tree.WriteCp932(kBuildListPath, u"49,999\r\n");
    Arguments({"49"});
    Answer({plat::IDYES});
    EXPECT_EQ(Run().outcome, CounterStartOutcome::Updating);
    EXPECT_EQ(Register(), u"");
    EXPECT_NE(Log().find(u",49,107,215,メニューアップデート実行,sx41kcounter.exe,,"), UnicodeString::npos);
    EXPECT_TRUE(order.empty());
}

TEST_F(CounterStartUpTest, MissingCatalogueBaseIsCreatedAsZerosAndReadsAs999)
{
    Tree();
    plat::DeleteFile(u"\\SHELVXDAT\\Ebase41");
    Arguments({"49"});
    const UnicodeString logBefore = Log();
    const CounterStartResult r = Run();
    // The start reports 999 for a record it has just made, although the field in the new file
    // holds 0.
    EXPECT_EQ(r.catalogueBase, 999);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\Ebase41"), std::string(128, '\0'));
    EXPECT_EQ(Log().find(u"Ebase"), UnicodeString::npos);

    // Read again: the field at offset 8 as it stands.
    std::string base(128, '\0');
    // The low byte of the field comes first, so this one byte makes the value 7.
    base[8] = 7;
    tree.Write(u"\\SHELVXDAT\\Ebase41", base);
    EXPECT_EQ(ReadCounterCatalogueBase(), 7);
    // A record that cannot be read is left alone and reads as 999.
    plat::DeleteFile(u"\\SHELVXDAT\\Ebase41");
    // A folder in the record's place makes it unreadable without being missing; the check below
    // shows that it is not replaced by a new record.
    plat::ForceDirectories(u"\\SHELVXDAT\\Ebase41");
    EXPECT_EQ(ReadCounterCatalogueBase(), 999);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXDAT\\Ebase41"));
}

// The reader's result goes into the log line as it is, "書店/-1", and the outcome is still Run.
TEST_F(CounterStartUpTest, MissingShopListIsLoggedAndTheStartGoesOn)
{
    Tree();
    Arguments({"49"});
    shopResult = -1;
    EXPECT_EQ(Run().outcome, CounterStartOutcome::Run);
    EXPECT_NE(Log().find(u",49,109,705,個別館設定データ不在エラー,書店/-1,,"), UnicodeString::npos);
}

TEST_F(CounterStartUpTest, CloseRecordsThePendingLoanThenThePendingReturnThenLeavesTheRegister)
{
    Tree();
    Arguments({"49"});
    ASSERT_EQ(Run().outcome, CounterStartOutcome::Run);
    CounterDesk desk;
    // Pupil 0 borrows book 2, then its return is begun in the user field and waits.
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    desk.view.lendingBookField = u"0123000002";
    desk.LendingBookEnter();
    desk.FinishProcessing(0);
    desk.FinishProcessing(0);
    // A book's code in the user field, 0123 and the six-digit number, begins the return of that
    // book instead of choosing a borrower.
    desk.view.userField = u"0123000002";
    desk.UserFieldEnter();
    ASSERT_TRUE(desk.ReturnPending());
    // Pupil 1's card, and book 3 registered at the desk waits as the loan.
    desk.view.userField = TreePupilNumber(1);
    desk.UserFieldEnter();
    desk.MakeRegisteredLoanPending(3, u"本", u"913", 9);
    ASSERT_TRUE(desk.LoanPending());

    CounterClose(desk);
    // The first line is the loan made before the close. The close adds the other two: the waiting
    // loan of book 3 to pupil 1, then the return of book 2 by pupil 0. A leading 1 marks a loan, 0
    // a return.
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000002,20260410,9,1123260001,1,1,9\r\n"
                                   u"1,000003,20260410,9,1123250001,2,1,9\r\n"
                                   u"0,000002,20260410,9,1123260001,1,1,9\r\n"));
    EXPECT_FALSE(desk.LoanPending());
    EXPECT_FALSE(desk.ReturnPending());
    EXPECT_EQ(Register(), u"");
    const UnicodeString log = Log();
    // The closing line is 24 UTF-16 units long with its line end, so this proves that nothing is
    // logged after it.
    EXPECT_EQ(log.substr(log.size() - 24), u",49,110,003,メニュー終了,－,,\r\n");
}

// The start frees at once the lending locks a killed program of this PC
// left, whatever their age; one of this terminal's number that no record of
// this PC names only once older than any live take: a young one may be
// another PC's (two PCs given one number) and stays, held.
TEST_F(CounterStartUpTest, StartFreesItsPcsCrashLeftoversAtOnceAndByAgeWhatNoRecordNames)
{
    Tree();
    // Lays a lock file holding the owner's terminal number. The age is set last, because writing
    // the file would make it new again.
    const auto put = [&](UnicodeStringView name, const char* owner, std::chrono::seconds age) {
        tree.Write(LockFilePath(name), owner);
        tree.Age(LockFilePath(name), age);
    };
    // These two are left by a killed process of this PC and are given no age: they must go
    // although they are fresh.
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"BKkasi1", 1));
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"userkasizanT26", 1));
    // The number is this terminal's but no record names the lock, so age decides: 20 seconds is
    // too young to free, the ten minutes of the next one are enough.
    put(u"BKkasi0", "1\r\n", std::chrono::seconds(20));
    put(u"userkasizanS26", "1\r\n", std::chrono::minutes(10));
    // Just as old, but it belongs to terminal 2, and this start frees no other terminal's lock.
    put(u"kasiinfo2026", "2\r\n", std::chrono::minutes(10));
    const UnicodeString update = FileUpdateLockName(u"\\SHELVXGYO\\KASIKIROKU41\\KASI_toukei.12");
    put(update, "1\r\n", std::chrono::minutes(10));
    Arguments({"49"});
    const CounterStartResult result = Run();
    ASSERT_EQ(result.outcome, CounterStartOutcome::Run);
    std::vector<UnicodeString> released = result.releasedLocks;
    // Sorted because the order of release is not part of the rule; four of the six locks are
    // expected.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<UnicodeString>{u"BKkasi1", update, u"userkasizanS26", u"userkasizanT26"}));
    EXPECT_TRUE(tree.Exists(LockFilePath(u"BKkasi0"))) << "young: perhaps another PC's live take";
    EXPECT_TRUE(tree.Exists(LockFilePath(u"kasiinfo2026"))) << "another terminal's";
    int err = 0;
    // Asking as terminal 1 does not help: the matching number in the file does not make the lock
    // this process's own.
    EXPECT_EQ(TryLockSharedFile(u"BKkasi0", 1, err), -1) << "held, as another terminal's lock";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace sx::desk
