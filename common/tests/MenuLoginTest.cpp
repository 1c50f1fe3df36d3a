/*
 * Runs the login that guards the menus from its two files to the start of a program: accounts and
 * levels are read, a request opens the panel, Enter checks the fields, and a pass starts the
 * menu's program. The fixture holds one login object, writes the files through a real helper
 * process, then switches to recording launches, so files must be written before that switch. Log
 * lines, message boxes, window calls and recorded launches are what the cases compare. The
 * scrambling of stored passwords, the text comparison and the inter-library argument are checked
 * on their own.
 */
#include "common/MenuLogin.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/DailyLog.h"
#include "common/LoginScramble.h"
#include "common/LostShare.h"
#include "common/MenuIdentity.h"
#include "common/testing/ProgramFixture.h"
#include "common/TerminalSettings.h"
#include "common/PasswordDigest.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Process.h"

namespace {

using Focus = sx::LoginPanel::Focus;

// The account program's stand-in, built beside the tests.
std::string StandInPath()
{
    // An unset variable gives null and a set one may be empty; both fall back to the folder of the
    // running executable. The null test must come first, since the second half reads the first
    // character.
    const char* dir = std::getenv("SHELVIX_BIN_DIR");
    const std::string base = (dir && *dir) ? dir : plat::ExecutableDir();
    return base + "/sx41ninsyou";
}

// Waits for the program to end, so the result is its exit code and the files it writes are
// complete when the caller goes on to read them.
int RunStandIn(UnicodeStringView argument)
{
    // Found beside the tests by its bare name, as the menus start it.
    return plat::StartProgram(u"sx41ninsyou", argument, plat::StartMode::Wait);
}

// Shared state is set up anew for each test: identity, menu number 49 for the log lines, terminal
// settings with the login switch on, and window hooks that note their calls. Launches are real at
// first, because the accounts are written by a running program.
class MenuLoginTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::FileExists(plat::FromUtf8(StandInPath()))) << StandInPath();
        // The account program's stand-in really runs until ReadAndRecord.
        plat::SetLaunchRecorder(nullptr);
        UseIdentity(sx::MakeIdentity(u"sx41kcounter", 80, u"2019/06/27", u"簡単カウンター"));
        sx::CurrentLogState().menuNumberText = u"49";
        sx::TerminalEnv() = {};
        sx::TerminalEnv().loginMode = 1;
        // The number after the colon is how many launches were recorded when the hook ran, which
        // turns the list into a proof of order: "minimise:0" then "restore:1" means the program
        // started between the two.
        login.WindowHooks().minimise = [this] { window.push_back("minimise:" + std::to_string(launches.size())); };
        login.WindowHooks().restore = [this] { window.push_back("restore:" + std::to_string(launches.size())); };
    }

    // The accounts of the usual fixture, written by the account program's stand-in.
    void WriteAccounts()
    {
        // The librarian has level 5 and the helper level 1. Menu 58 asks for 3, menu 51 for 6, and
        // menu 23 carries a 0, which means that no login is asked.
        ASSERT_EQ(RunStandIn(u"59 add 5 librarian abc~"), 0);
        ASSERT_EQ(RunStandIn(u"59 add 1 helper h3lp!Pw"), 0);
        ASSERT_EQ(RunStandIn(u"59 level 58 3"), 0);
        ASSERT_EQ(RunStandIn(u"59 level 23 0"), 0);
        ASSERT_EQ(RunStandIn(u"59 level 51 6"), 0);
    }
    // From here on calls of other programs are recorded, not made.
    void ReadAndRecord()
    {
        login.ReadAtStart();
        plat::SetLaunchRecorder(&launches);
    }

    sx::MenuLogin login;
    std::vector<std::string> window;
};

// The shift depends on the place in the text. Counted on a ring of printable characters without
// the comma and the quote, "abc~" moves by 3, 14, 7 and 11: a to d, b to p, c to j, and ~ past the
// end to the hyphen. At the first place ~ moves by 3 through ! and # to $.
TEST(MenuLoginScrambleTest, ShiftsWithinPrintableAsciiWithoutCommaQuoteOrBlank)
{
    struct Case {
        const char16_t* clear;
        const char16_t* stored;
    } cases[] = {
        {u"abc", u"dpj"}, {u"abc~", u"dpj-"}, // '~' wraps past the end of the ring
        {u"~", u"$"},     {u"+", u"/"},       // the ring skips ','
        {u"!", u"%"},     {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sx::ScramblePassword(c.clear), c.stored) << plat::ToUtf8(c.clear);
        EXPECT_EQ(sx::UnscramblePassword(c.stored), c.clear) << plat::ToUtf8(c.stored);
    }

    // Every storable character at every position of the table comes back, and
    // never turns into a character the comma-text split would break at.
    UnicodeString all;
    // From 0x21 to 0x7E there are 94 characters; without the comma and the double quote 92 remain,
    // the count asserted below.
    for (char16_t ch = 0x21; ch <= 0x7E; ++ch)
        if (sx::IsLoginTextChar(ch))
            all += ch;
    ASSERT_EQ(all.size(), 92u);
    // Each turn moves the characters one place to the left, so they meet another entry of the
    // shift table. One text of 92 characters per turn thus covers many pairs of character and
    // shift at once.
    for (size_t rotate = 0; rotate < sx::kLoginScrambleTable.size(); ++rotate) {
        const UnicodeString clear = all.substr(rotate) + all.substr(0, rotate);
        const UnicodeString stored = sx::ScramblePassword(clear);
        EXPECT_TRUE(sx::IsStorableLoginText(stored));
        EXPECT_EQ(sx::UnscramblePassword(stored), clear);
    }

    // What a damaged file holds outside the ring passes unchanged.
    EXPECT_EQ(sx::UnscramblePassword(u"あ\u3000 \t"), u"あ\u3000 \t");
    // A comma, blank or quote would break the field in the comma text, and an empty text counts as
    // not storable as well, although scrambling accepts it.
    EXPECT_FALSE(sx::IsStorableLoginText(u"a,b"));
    EXPECT_FALSE(sx::IsStorableLoginText(u"a b"));
    EXPECT_FALSE(sx::IsStorableLoginText(u"a\"b"));
    EXPECT_FALSE(sx::IsStorableLoginText(u""));
}

// An account line is level, name, scrambled password; a level line is menu, program, level.
// Setting a level again drops the old line and appends the new one, so menu 58 moves from the
// first place to the last. The reader gives the password back in clear.
TEST_F(MenuLoginTest, StandInWritesTheFilesTheReadersTake)
{
    WriteAccounts();
    EXPECT_EQ(tree.Read(sx::kAuthUsersPath),
              "5,librarian,dpj-\r\n1,helper," + plat::ToUtf8(sx::ScramblePassword(u"h3lp!Pw")) + "\r\n");
    EXPECT_EQ(tree.Read(sx::kMenuAuthLevelsPath), "58,sx41kasienv,3\r\n23,sx41skensaku,0\r\n51,sx41kuser,6\r\n");

    // A menu's level is replaced, an account is removed with every line of it.
    ASSERT_EQ(RunStandIn(u"59 level 58 4"), 0);
    ASSERT_EQ(RunStandIn(u"59 remove helper"), 0);
    EXPECT_EQ(tree.Read(sx::kAuthUsersPath), "5,librarian,dpj-\r\n");
    EXPECT_EQ(tree.Read(sx::kMenuAuthLevelsPath), "23,sx41skensaku,0\r\n51,sx41kuser,6\r\n58,sx41kasienv,4\r\n");

    EXPECT_EQ(login.ReadAuthUsers(), 0);
    EXPECT_EQ(login.Users()[0].level, u"5");
    EXPECT_EQ(login.Users()[0].user, u"librarian");
    EXPECT_EQ(login.Users()[0].password, u"abc~");
    // The entry after the last account has an empty name.
    EXPECT_EQ(login.Users()[1].user, u"");
    EXPECT_EQ(login.ReadMenuAuthLevels(), 0);
    EXPECT_EQ(login.Levels().Level(58), 4);
    EXPECT_EQ(login.Levels().Level(51), 6);
    EXPECT_EQ(login.Levels().Level(23), 0);
}

// Every menu 1 to 99 can carry a level; which are kept is the program's guarded set.
TEST_F(MenuLoginTest, LevelsAreKeptForTheGuardedSetOfMenusOneToNinetyNine)
{
    // Levels run from 1 to 7 and are never 0, so a 0 read back means the line was not taken. Menu
    // 58 gets 58 % 7 + 1 = 3 and menu 99 gets 2.
    UnicodeString file;
    for (int menu = 0; menu <= 101; ++menu)
        file += plat::IntToStr(menu) + u",m," + plat::IntToStr(menu % 7 + 1) + u"\r\n";
    // Lines to be passed over: a negative menu, a menu that is no number, and a line without a
    // level. The last one must not disturb the level 4 that menu 52 got from its full line before.
    file += u"-5,m,4\r\nabc,m,4\r\n52,m\r\n";
    tree.WriteCp932(sx::kMenuAuthLevelsPath, file);

    sx::MenuLogin all(sx::MenuAuthLevels::AllMenus());
    ASSERT_EQ(all.ReadMenuAuthLevels(), 0);
    for (int menu = 1; menu <= 99; ++menu) {
        EXPECT_TRUE(all.Levels().IsGuarded(menu)) << menu;
        EXPECT_EQ(all.Levels().Level(menu), menu % 7 + 1) << menu;
    }
    for (int menu : {0, 100, 101, -5, -1})
        EXPECT_EQ(all.Levels().Level(menu), 0) << menu;
    EXPECT_FALSE(all.Levels().IsGuarded(0));
    EXPECT_FALSE(all.Levels().IsGuarded(100));

    // The numbers 0, 100 and -1 lie outside 1 to 99 and do not become guarded even when they are
    // named in the set.
    sx::MenuLogin some({3, 49, 99, 0, 100, -1});
    ASSERT_EQ(some.ReadMenuAuthLevels(), 0);
    for (int menu = -1; menu <= 101; ++menu) {
        const bool guarded = menu == 3 || menu == 49 || menu == 99;
        EXPECT_EQ(some.Levels().IsGuarded(menu), guarded) << menu;
        EXPECT_EQ(some.Levels().Level(menu), guarded ? menu % 7 + 1 : 0) << menu;
    }
    // Setting a level for a menu outside the guarded set has no effect, so reading it still gives
    // 0; menu 49 is in the set and takes the 9.
    some.Levels().SetLevel(50, 9);
    EXPECT_EQ(some.Levels().Level(50), 0);
    some.Levels().SetLevel(49, 9);
    EXPECT_EQ(some.Levels().Level(49), 9);
    some.Levels().Clear();
    EXPECT_EQ(some.Levels().Level(49), 0);

    // The desk keeps its six by default.
    ASSERT_EQ(login.ReadMenuAuthLevels(), 0);
    for (int menu = 1; menu <= 99; ++menu) {
        const bool desk = menu == 23 || menu == 35 || menu == 47 || menu == 51 || menu == 52 || menu == 58;
        EXPECT_EQ(login.Levels().Level(menu), desk ? menu % 7 + 1 : 0) << menu;
    }
}

// Length counts as well as content: a text that is the beginning of the other differs in both
// directions, and a U+0000 inside is a character like the rest, so "a" followed by it is not "a".
TEST(PasswordsEqualTest, ComparesWholeTextsOnly)
{
    struct Case {
        UnicodeString a;
        UnicodeString b;
        bool same;
    };
    const Case cases[] = {
        {u"abc~", u"abc~", true},  {u"", u"", true},   {u"abc", u"abd", false},
        {u"abc", u"abc~", false},  {u"abc~", u"abc", false}, {u"", u"a", false},
        {u"パス", u"パス", true},  {UnicodeString(u"a\0", 2), u"a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sx::PasswordsEqual(c.a, c.b), c.same) << plat::ToUtf8(c.a) << " / " << plat::ToUtf8(c.b);
}

// Exit code 1 stands for a command under number 59 that cannot be carried out, 2 for another
// number or no argument, and 0 for a start with nothing to write. A refused command must not leave
// a file behind, not even an empty one, because an empty file reads differently from a missing
// one.
TEST_F(MenuLoginTest, StandInRefusesWhatTheFilesCannotHold)
{
    struct Case {
        const char16_t* argument;
        int exitCode;
    } cases[] = {
        {u"59 add 5 bad,user pw", 1},
        {u"59 add 5 user pa\"ss", 1},
        {u"59 add x user pw", 1},
        {u"59 add 5 user", 1},
        {u"59 level 58", 1},
        {u"59 level x 3", 1},
        {u"59 frobnicate a b", 1},
        {u"58 add 5 user pw", 2},
        {u"", 2},
        {u"59 0", 0}, // started from a menu: nothing to write
        {u"59", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunStandIn(c.argument), c.exitCode) << plat::ToUtf8(c.argument);
    EXPECT_FALSE(tree.Exists(sx::kAuthUsersPath));
    EXPECT_FALSE(tree.Exists(sx::kMenuAuthLevelsPath));
}

// Follows one request for menu 58 through a refusal and a pass. The refusal leaves the panel open
// for the same menu, keeps the name, empties the password and sets the focus to the name; the pass
// closes the panel and clears its fields.
TEST_F(MenuLoginTest, LoginPassesAndFailsWithTheirLogLines)
{
    WriteAccounts();
    ReadAndRecord();
    EXPECT_EQ(sx::TerminalEnv().loginMode, 1);

    ASSERT_TRUE(login.RequestLogin(58, u"58 co"));
    EXPECT_TRUE(login.Panel().visible);
    EXPECT_EQ(login.Panel().tag, 58);
    EXPECT_EQ(login.Panel().focus, Focus::User);

    // A wrong password from the password field.
    login.Panel().user = u"librarian";
    // One character longer than the stored password, so a comparison that stopped at the shorter
    // length would let it through.
    login.Panel().password = u"abc~x";
    EXPECT_EQ(login.PasswordEnter(), sx::LoginRefused);
    EXPECT_TRUE(login.Panel().visible);
    EXPECT_EQ(login.Panel().password, u"");
    EXPECT_EQ(login.Panel().user, u"librarian");
    EXPECT_EQ(login.Panel().focus, Focus::User);
    EXPECT_EQ(login.Panel().tag, 58);
    EXPECT_TRUE(launches.empty());

    // The right one from the user field.
    login.Panel().password = u"abc~";
    EXPECT_EQ(login.UserEnter(), sx::LoginPassed);
    EXPECT_FALSE(login.Panel().visible);
    EXPECT_EQ(login.Panel().tag, 0);
    EXPECT_EQ(login.Panel().user, u"");
    EXPECT_EQ(login.Panel().password, u"");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41kasienv.exe");
    // The request came with "58 co", yet the program gets "58 0 " with its trailing blank: for
    // this menu the argument is built at the start and not taken from the panel.
    EXPECT_EQ(launches[0].argument, u"58 0 ");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(window, (std::vector<std::string>{"minimise:0", "restore:1"}));

    // The place number tells which field's Enter ran the check and how it ended: here 136 is a
    // refusal from the password field and 133 a pass from the user field.
    EXPECT_EQ(Log(), u",49,136,809,メニュー認証,失敗：err=-3,,\r\n"
                     u",49,133,224,メニュー認証,成功,,\r\n"
                     u",49,021,004,Shelvixメニューコール,sx41kasienv.exe,,\r\n");
    EXPECT_EQ(Log().find(u"abc~"), UnicodeString::npos);
    EXPECT_TRUE(boxes.empty());
}

// Enter looks at its own field and the other one. If its own is filled and the other is empty, the
// focus moves there with result 0; if its own is empty, the check runs and fails with a code.
TEST_F(MenuLoginTest, EmptyFieldsMoveTheFocusOrFailWithTheirCodes)
{
    WriteAccounts();
    ReadAndRecord();
    ASSERT_TRUE(login.RequestLogin(51));

    // Enter with the other field empty only moves the focus: no check, no line.
    login.Panel().user = u"librarian";
    EXPECT_EQ(login.UserEnter(), 0);
    EXPECT_EQ(login.Panel().focus, Focus::Password);
    login.Panel().user.clear();
    login.Panel().password = u"abc~";
    EXPECT_EQ(login.PasswordEnter(), 0);
    EXPECT_EQ(login.Panel().focus, Focus::User);
    EXPECT_EQ(Log(), u"");

    // Enter in the user field that is itself empty runs the check.
    EXPECT_EQ(login.UserEnter(), sx::LoginNoUser);
    EXPECT_EQ(login.Panel().focus, Focus::User);
    EXPECT_EQ(login.Panel().password, u"");
    login.Panel().user = u"librarian";
    // Called directly, the check returns its code but writes no log line; the lines come from the
    // Enter handlers, so the log below holds just the one from UserEnter.
    EXPECT_EQ(login.CheckMenuLogin(), sx::LoginNoPassword);
    EXPECT_EQ(Log(), u",49,134,809,メニュー認証,失敗：err=-1,,\r\n");
    EXPECT_TRUE(launches.empty());

    login.Cancel();
    EXPECT_FALSE(login.Panel().visible);
    EXPECT_EQ(login.Panel().tag, 0);
    EXPECT_EQ(login.Panel().user, u"");
}

// The launcher's rules: packed accounts of full lines, the level the caller
// sets, no log lines of its own and its own step after a pass.
TEST_F(MenuLoginTest, AProgramsOwnRulesTakeTheirPlaces)
{
    // The first line lacks the password field and the third is blank. With fullLinesOnly both are
    // passed over and the rest close up, so "low" and "high" stand at 0 and 1.
    tree.WriteCp932(sx::kAuthUsersPath, u"9,short\r\n2,low," + sx::ScramblePassword(u"pw") + u"\r\n\r\n5,high," +
                                            sx::ScramblePassword(u"pw5") + u"\r\n");
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"52,x,3\r\n1,x,2\r\n");
    std::vector<std::pair<int, bool>> passed;
    sx::MenuLoginRules rules;
    rules.callerSetsLevel = true;
    rules.fullLinesOnly = true;
    rules.logEnter = false;
    rules.afterPass = [&](int menu, bool fromUser) { passed.push_back({menu, fromUser}); };
    sx::MenuLogin launcher(sx::MenuAuthLevels::AllMenus(), rules);
    ASSERT_EQ(launcher.ReadAuthUsers(), 0);
    EXPECT_EQ(launcher.Users()[0].user, u"low");
    EXPECT_EQ(launcher.Users()[1].user, u"high");
    EXPECT_EQ(launcher.Users()[2].user, u"");
    ASSERT_EQ(launcher.ReadMenuAuthLevels(), 0);
    EXPECT_EQ(launcher.Levels().Level(1), 2);

    // Menu 52 asks level 3: the level-2 account fails, the level-5 one passes.
    launcher.SetRequiredLevel(launcher.Levels().Level(52));
    ASSERT_TRUE(launcher.RequestLogin(52));
    launcher.Panel().user = u"low";
    launcher.Panel().password = u"pw";
    EXPECT_EQ(launcher.PasswordEnter(), sx::LoginRefused);
    launcher.Panel().user = u"high";
    launcher.Panel().password = u"pw5";
    EXPECT_EQ(launcher.UserEnter(), sx::LoginPassed);
    // The refused try before it left no entry. The step after a pass gets the menu number 52
    // although the panel's tag is 0 afterwards, and true because Enter came from the user field.
    EXPECT_EQ(passed, (std::vector<std::pair<int, bool>>{{52, true}}));
    EXPECT_FALSE(launcher.Panel().visible);
    EXPECT_EQ(launcher.Panel().tag, 0);

    // A level of 0 keeps the one before: the level-2 account still fails.
    launcher.SetRequiredLevel(0);
    // Menu 1 has level 2 in the file, which the account "low" would meet. Its refusal below shows
    // that the 3 set earlier still applies.
    EXPECT_EQ(launcher.RequiredLevel(), 3);
    launcher.OpenPanel(1);
    launcher.Panel().user = u"low";
    launcher.Panel().password = u"pw";
    EXPECT_EQ(launcher.PasswordEnter(), sx::LoginRefused);
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(launches.empty());
}

// A name may stand on more than one line, and the search must not stop at the first match whose
// level is too low: "twin" has levels 1 and 5 and passes a menu that asks for 3.
TEST_F(MenuLoginTest, LevelsDecideWhoPasses)
{
    ASSERT_EQ(RunStandIn(u"59 add 1 twin same"), 0);
    ASSERT_EQ(RunStandIn(u"59 add 5 twin same"), 0);
    ASSERT_EQ(RunStandIn(u"59 add 2 low pass"), 0);
    ASSERT_EQ(RunStandIn(u"59 level 58 3"), 0);
    ASSERT_EQ(RunStandIn(u"59 level 47 9"), 0);
    ASSERT_EQ(RunStandIn(u"59 level 23 0"), 0);
    ReadAndRecord();

    // False means that no login is asked and the panel stays closed, both for a level of 0 and for
    // a menu without a line.
    EXPECT_FALSE(login.RequestLogin(23, u"23 kc")); // its line says 0
    EXPECT_FALSE(login.RequestLogin(52, u"52 co")); // no line at all
    EXPECT_FALSE(login.Panel().visible);

    struct Case {
        int tag;
        const char16_t* user;
        const char16_t* password;
        int result;
    } cases[] = {
        {58, u"twin", u"same", sx::LoginPassed},  // the second line of the name has the level
        {58, u"low", u"pass", sx::LoginRefused},  // level 2 against 3
        {58, u"Twin", u"same", sx::LoginRefused}, // case counts
        {58, u"twin", u"Same", sx::LoginRefused}, {47, u"twin", u"same", sx::LoginRefused}, // level 5 against 9
        {99, u"low", u"pass", sx::LoginRefused}, // an unknown tag takes the level of 58
        {99, u"twin", u"same", sx::LoginPassed},
    };
    for (const auto& c : cases) {
        // The fields are set directly, so the check can be run with tags for which RequestLogin
        // opened no panel, such as 99.
        login.Panel().tag = c.tag;
        login.Panel().user = c.user;
        login.Panel().password = c.password;
        EXPECT_EQ(login.CheckMenuLogin(), c.result) << c.tag << " " << plat::ToUtf8(c.user);
    }
}

// Accounts beyond the hundredth line are left out without an error: user100 passes with its right
// password, while user101 is refused with its own.
TEST_F(MenuLoginTest, OnlyTheFirstHundredAccountsTakePart)
{
    UnicodeString text;
    for (int i = 1; i <= 150; ++i)
        text += u"5,user" + plat::IntToStr(i) + u"," + sx::ScramblePassword(u"pw" + plat::IntToStr(i)) + u"\r\n";
    tree.WriteCp932(sx::kAuthUsersPath, text);
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"58,sx41kasienv,1\r\n");
    ReadAndRecord();

    struct Case {
        const char16_t* user;
        const char16_t* password;
        int result;
    } cases[] = {
        {u"user1", u"pw1", sx::LoginPassed},
        {u"user100", u"pw100", sx::LoginPassed},
        {u"user101", u"pw101", sx::LoginRefused},
        {u"user150", u"pw150", sx::LoginRefused},
    };
    login.Panel().tag = 58;
    for (const auto& c : cases) {
        login.Panel().user = c.user;
        login.Panel().password = c.password;
        EXPECT_EQ(login.CheckMenuLogin(), c.result) << plat::ToUtf8(c.user);
    }
}

// A missing file gives -1 and an empty one -2, and either clears the login switch. Whether a menu
// asks depends on the levels alone: with the accounts missing, menu 58 still opens the panel
// although the switch is 0, and the check then refuses.
TEST_F(MenuLoginTest, MissingOrEmptyFilesAskNoLoginAndClearTheSwitch)
{
    enum class File { Missing, Empty, Written };
    struct Case {
        File users, levels;
        int usersResult, levelsResult;
        bool asks;
    } cases[] = {
        {File::Written, File::Missing, 0, -1, false}, {File::Written, File::Empty, 0, -2, false},
        {File::Missing, File::Written, -1, 0, true},  {File::Empty, File::Written, -2, 0, true},
        {File::Written, File::Written, 0, 0, true},
    };
    for (const auto& c : cases) {
        const std::pair<File, const char16_t*> files[] = {{c.users, sx::kAuthUsersPath},
                                                          {c.levels, sx::kMenuAuthLevelsPath}};
        for (const auto& [which, path] : files) {
            // Removed first in each round, so that a file from the round before cannot stand in
            // for a missing one.
            plat::DeleteFile(path);
            if (which == File::Empty)
                tree.Write(path, "");
        }
        if (c.users == File::Written)
            tree.WriteCp932(sx::kAuthUsersPath, u"5,librarian," + sx::ScramblePassword(u"abc~") + u"\r\n");
        if (c.levels == File::Written)
            tree.WriteCp932(sx::kMenuAuthLevelsPath, u"58,sx41kasienv,3\r\n");

        // ReadAtStart may have cleared the switch in the round before. The new login object
        // likewise starts without that round's accounts and levels.
        sx::TerminalEnv().loginMode = 1;
        sx::MenuLogin fresh;
        EXPECT_EQ(fresh.ReadAuthUsers(), c.usersResult);
        EXPECT_EQ(fresh.ReadMenuAuthLevels(), c.levelsResult);
        fresh.ReadAtStart();
        EXPECT_EQ(sx::TerminalEnv().loginMode, c.usersResult == 0 && c.levelsResult == 0 ? 1 : 0);
        EXPECT_EQ(fresh.RequestLogin(58), c.asks);
        if (c.asks) {
            // Without accounts nobody passes.
            fresh.Panel().user = u"librarian";
            fresh.Panel().password = u"abc~";
            EXPECT_EQ(fresh.CheckMenuLogin(), c.usersResult == 0 ? sx::LoginPassed : sx::LoginRefused);
        }
    }
}

// An empty scan gives "35 k"; otherwise exactly ten ASCII digits are needed. Refused input of the
// right length, such as "12345 7890" or ten full-width digits, shows that counting characters is
// not enough.
TEST_F(MenuLoginTest, InterLibraryArgumentTakesOnlyTenDigits)
{
    struct Case {
        const char16_t* scanned;
        bool ok;
        const char16_t* argument;
    } cases[] = {
        {u"", true, u"35 k"},
        {u"1234567890", true, u"35 1234567890"},
        {u"0000000001", true, u"35 0000000001"},
        {u"123456789", false, u""},
        {u"12345678901", false, u""},
        {u"12345 7890", false, u""},
        {u"1234567890 ", false, u""},
        {u"12345,7890", false, u""},
        {u"../4567890", false, u""},
        {u"123456789\n", false, u""},
        {u"１２３４５６７８９０", false, u""}, // full-width digits
        {u"-123456789", false, u""},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that a refusal empties the argument, so a caller cannot go on
        // with an old one.
        UnicodeString argument = u"left over";
        EXPECT_EQ(sx::InterLibraryLendArgument(c.scanned, argument), c.ok) << plat::ToUtf8(c.scanned);
        EXPECT_EQ(argument, c.argument) << plat::ToUtf8(c.scanned);
        if (c.ok) {
            EXPECT_TRUE(sx::IsInterLibraryArgument(argument));
        }
    }
    EXPECT_TRUE(sx::IsInterLibraryArgument(sx::kInterLibraryReturnArgument));
    // Ten characters follow the "35 " here, so the content is what fails; in the next line it is
    // the extra text after ten good digits.
    EXPECT_FALSE(sx::IsInterLibraryArgument(u"35 12345678;x"));
    EXPECT_FALSE(sx::IsInterLibraryArgument(u"35 1234567890 9"));
}

TEST_F(MenuLoginTest, InterLibraryLoginStartsWithTheCommandsArgument)
{
    ASSERT_EQ(RunStandIn(u"59 add 5 librarian abc~"), 0);
    ASSERT_EQ(RunStandIn(u"59 level 35 2"), 0);
    ReadAndRecord();

    UnicodeString argument;
    ASSERT_TRUE(sx::InterLibraryLendArgument(u"1234567890", argument));
    ASSERT_TRUE(login.RequestLogin(35, argument));
    login.Panel().user = u"librarian";
    login.Panel().password = u"abc~";
    EXPECT_EQ(login.PasswordEnter(), sx::LoginPassed);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41sougo.exe");
    // Unlike the other guarded menus, 35 hands on the argument kept in the panel since the
    // request, here with the scanned number. The pass then clears it.
    EXPECT_EQ(launches[0].argument, u"35 1234567890");
    EXPECT_EQ(login.Panel().argument, u"");

    // Whatever else reached the panel starts nothing; the window comes back all the same.
    window.clear();
    login.Panel().tag = 35;
    login.Panel().argument = u"35 12345/7890";
    // The argument is checked again at the start itself. The slash makes it invalid, so there is
    // no launch and no second call line in the log, and both window entries carry the same count
    // of 1.
    EXPECT_EQ(login.StartCalledMenu(), 0);
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(window, (std::vector<std::string>{"minimise:1", "restore:1"}));
    EXPECT_EQ(Log(), u",49,135,224,メニュー認証,成功,,\r\n"
                     u",49,019,004,Shelvixメニューコール,sx41sougo.exe,,\r\n");
}

// StartCalledMenu does no check of its own: no accounts were written here, and setting the tag is
// enough. Each menu logs its own place number. Menu 35 has its own test above because it needs an
// argument in the panel.
TEST_F(MenuLoginTest, EachGuardedMenuStartsItsProgram)
{
    ReadAndRecord();
    struct Case {
        int menu;
        const char16_t* program;
        const char16_t* argument;
        const char16_t* place;
    } cases[] = {
        {23, u"sx41skensaku.exe", u"23 0 ", u"016"}, {47, u"sx41barcode.exe", u"47 0 ", u"020"},
        {51, u"sx41kuser.exe", u"51 0 ", u"018"},    {52, u"sx41ktien.exe", u"52 0 ", u"017"},
        {58, u"sx41kasienv.exe", u"58 0 ", u"021"},
    };
    UnicodeString expectedLog;
    for (const auto& c : cases) {
        launches.clear();
        login.Panel().tag = c.menu;
        EXPECT_EQ(login.StartCalledMenu(), 0);
        ASSERT_EQ(launches.size(), 1u) << c.menu;
        EXPECT_EQ(launches[0].what, c.program);
        EXPECT_EQ(launches[0].argument, c.argument);
        expectedLog += u",49," + UnicodeString(c.place) + u",004,Shelvixメニューコール," + c.program + u",,\r\n";
    }
    EXPECT_EQ(Log(), expectedLog);
}

} // namespace

// A file that is there but cannot be read must not count as missing, since that would clear the
// switch and open the guarded menus. The failure is kept per file: with the accounts unreadable,
// the levels still show that menu 23 asks nothing; with the levels unreadable, menu 23 is refused
// too.
TEST_F(MenuLoginTest, AnUnreadableLoginFileRefusesItsMenusAndKeepsTheSwitch)
{
    enum class Bad { Users, Levels };
    enum class Fault { ShareLost, FolderAtName };
    struct Case {
        Bad bad;
        Fault fault;
        bool level0MenuStarts; // menu 23 (its line says 0) asks nothing
    } cases[] = {
        {Bad::Users, Fault::ShareLost, true},
        {Bad::Users, Fault::FolderAtName, true},
        {Bad::Levels, Fault::ShareLost, false},
        {Bad::Levels, Fault::FolderAtName, false},
    };
    const UnicodeString usersText = u"5,librarian," + sx::ScramblePassword(u"abc~") + u"\r\n";
    const UnicodeString levelsText = u"58,sx41kasienv,3\r\n23,sx41skensaku,0\r\n";
    const auto sxi = tree.DataRoot() / "SHELVXGYO" / "SXI";
    for (const auto& c : cases) {
        // The trace number has the file in its tens and the fault in its units, so 11 is the
        // levels file with a folder at its name.
        SCOPED_TRACE(static_cast<int>(c.bad) * 10 + static_cast<int>(c.fault));
        plat::ClearFaults();
        boxes.clear();
        const char16_t* badPath = c.bad == Bad::Users ? sx::kAuthUsersPath : sx::kMenuAuthLevelsPath;
        // A round before may have left a folder at one of these names, which would stop the text
        // files from being written.
        std::filesystem::remove_all(sxi / "scrt.sxi");
        std::filesystem::remove_all(sxi / "ninsyou41.sxi");
        tree.WriteCp932(sx::kAuthUsersPath, usersText);
        tree.WriteCp932(sx::kMenuAuthLevelsPath, levelsText);
        if (c.fault == Fault::FolderAtName) {
            std::filesystem::remove(sxi / (c.bad == Bad::Users ? "scrt.sxi" : "ninsyou41.sxi"));
            std::filesystem::create_directory(sxi / (c.bad == Bad::Users ? "scrt.sxi" : "ninsyou41.sxi"));
        }
        // The folder at a name is no file to compare.
        const bool usersFile = c.bad != Bad::Users || c.fault != Fault::FolderAtName;
        const bool levelsFile = c.bad != Bad::Levels || c.fault != Fault::FolderAtName;
        const std::string users = usersFile ? tree.Read(sx::kAuthUsersPath) : "";
        const std::string levels = levelsFile ? tree.Read(sx::kMenuAuthLevelsPath) : "";

        sx::TerminalEnv().loginMode = 1;
        sx::MenuLogin fresh;
        fresh.WindowHooks() = login.WindowHooks();
        // ReadAtStart reads the accounts first and the levels second. Letting no read or one read
        // through before the single failure therefore picks the file that fails.
        if (c.fault == Fault::ShareLost)
            plat::SimulateReadFailure(ENOTCONN, 1, c.bad == Bad::Users ? 0 : 1);
        fresh.ReadAtStart();
        // The fault ends before the menus are requested, so the refusals below rest on what the
        // login object remembers from its reading.
        plat::ClearFaults();
        plat::SetLaunchRecorder(&launches);
        launches.clear();

        // Not missing: the switch stays on, and the guarded menu does not start.
        EXPECT_EQ(sx::TerminalEnv().loginMode, 1);
        EXPECT_TRUE(fresh.LoginUnreadableFor(58));
        // True tells the caller not to start the menu, although no panel opens; a box takes its
        // place. Exactly one box here also shows that the reading at the start and
        // LoginUnreadableFor told nothing.
        EXPECT_TRUE(fresh.RequestLogin(58, u"58 co"));
        EXPECT_FALSE(fresh.Panel().visible);
        EXPECT_EQ(fresh.Panel().tag, 0);
        ASSERT_EQ(boxes.size(), 1u);
        const std::string text = plat::ToUtf8(boxes[0].text);
        EXPECT_NE(text.find(plat::ToUtf8(badPath)), std::string::npos) << text;
        EXPECT_NE(text.find("このメニューは起動できません"), std::string::npos) << text;
        // The lost-share heading belongs to a share that did not answer; a folder standing at the
        // file's name must not be reported as one.
        EXPECT_EQ(text.find(plat::ToUtf8(sx::kLostShareHeading)) != std::string::npos, c.fault == Fault::ShareLost)
            << text;
        EXPECT_TRUE(boxes[0].flags & plat::MB_ICONSTOP);
        EXPECT_TRUE(launches.empty());

        // A menu the desk does not guard is none of the login's business.
        EXPECT_FALSE(fresh.LoginUnreadableFor(30));
        EXPECT_EQ(fresh.RequestLogin(23), !c.level0MenuStarts);
        // Menu 23 adds a second box just in the rounds where its level could not be read.
        EXPECT_EQ(boxes.size(), c.level0MenuStarts ? 1u : 2u);
        EXPECT_FALSE(fresh.Panel().visible);

        // Nothing of the files changed.
        if (usersFile) {
            EXPECT_EQ(tree.Read(sx::kAuthUsersPath), users);
        }
        if (levelsFile) {
            EXPECT_EQ(tree.Read(sx::kMenuAuthLevelsPath), levels);
        }
        plat::SetLaunchRecorder(nullptr);
    }
}

// The unreadable state lasts until the next successful reading of the files, not for the life of
// the object. Reading alone shows no box even when it fails, so the list is still empty at the
// end.
TEST_F(MenuLoginTest, AFileReadAgainAfterAFailureGuardsAsBefore)
{
    tree.WriteCp932(sx::kAuthUsersPath, u"5,librarian," + sx::ScramblePassword(u"abc~") + u"\r\n");
    tree.WriteCp932(sx::kMenuAuthLevelsPath, u"58,sx41kasienv,3\r\n");
    plat::SimulateReadFailure(ENOTCONN);
    EXPECT_EQ(login.ReadAuthUsers(), sx::kLoginFileUnreadable);
    EXPECT_EQ(login.ReadMenuAuthLevels(), sx::kLoginFileUnreadable);
    plat::ClearFaults();
    EXPECT_TRUE(login.LoginUnreadableFor(58));
    EXPECT_EQ(login.ReadAuthUsers(), 0);
    EXPECT_EQ(login.ReadMenuAuthLevels(), 0);
    EXPECT_FALSE(login.LoginUnreadableFor(58));
    EXPECT_TRUE(login.RequestLogin(58));
    EXPECT_TRUE(login.Panel().visible);
    EXPECT_TRUE(boxes.empty());
}
