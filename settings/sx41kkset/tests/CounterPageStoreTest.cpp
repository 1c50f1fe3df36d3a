/*
 * Checks that the counter page goes to and from two files, the lending rules and the desk terminal
 * settings. ReadCounterSettings creates whichever defaults are missing on a first start and turns
 * lines into display texts; WriteLendingRules takes the lock if the mode asks for it, writes the
 * rules, then the desk file, and releases the lock. The page remembers read errors, so a page
 * whose files could not be read refuses to save over them. A page therefore has to be read before
 * it is written.
 */
#include "settings/sx41kkset/CounterPageStore.h"

#include "settings/sx41kkset/tests/KksetFixture.h"
#include "settings/tests/UnreadableFiles.h"

namespace {

using kkset_test::FileBytes;
using sx::CounterPage;

// Lines are keyed 1 to 18 in order, so the entry for key n is at index n - 1. Key 19 is missing on
// purpose: a first start does not write it.
const std::vector<UnicodeString> kRulesDefaults{
    u"1,3",          u"2,10",        u"3,0",  u"4,3",  u"5,14", u"6,14", u"7,14", u"8,4",  u"9,7/12,8/31",
    u"10,12/12,1/7", u"11,3/12,4/7", u"12,3", u"13,0", u"14,0", u"15,4", u"16,0", u"17,0", u"18,0"};
const std::vector<UnicodeString> kDeskDefaults{u"1,4", u"2,0,0,0,0", u"3,0", u"4,0,0,0,0,0,0"};

class LendingRulesStoreTest : public kkset_test::KksetFixture {
protected:
    std::string Rules() const { return tree.Read(sx::kLendingRulesPath); }
    std::string Desk() const { return tree.Read(sx::kDeskTerminalSettingsPath); }
    void WriteRules(const std::vector<UnicodeString>& lines) const
    {
        tree.Write(sx::kLendingRulesPath, FileBytes(lines));
    }
    void WriteDesk(const std::vector<UnicodeString>& lines) const
    {
        tree.Write(sx::kDeskTerminalSettingsPath, FileBytes(lines));
    }
    CounterPage page;
};

TEST_F(LendingRulesStoreTest, FirstStartWritesBothDefaultsAndShowsThem)
{
    // Neither file exists yet, so this one call has to create both and then fill the page from
    // them.
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    EXPECT_EQ(Rules(), FileBytes(kRulesDefaults));
    EXPECT_EQ(Desk(), FileBytes(kDeskDefaults));
    // The desk finds the same file under its own spelling.
    EXPECT_EQ(tree.Read(sx::kLendingRulesPath), FileBytes(kRulesDefaults));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Log(), u"");

    EXPECT_EQ(page.seitokasimax1, u"3 冊");
    EXPECT_EQ(page.seitokasimax2, u"10 冊");
    EXPECT_EQ(page.syokukasimax, u"0 制限しない");
    EXPECT_EQ(page.gaibukasimax, u"3 冊");
    EXPECT_EQ(page.seitokikan, u"14 日");
    EXPECT_EQ(page.syokukikan, u"14 日");
    EXPECT_EQ(page.gaibukikan, u"14 日");
    EXPECT_EQ(page.yoyakukikan, u"4 日");
    EXPECT_EQ(page.natuSt + u"-" + page.natuEd, u"7/12-8/31");
    EXPECT_EQ(page.huyuSt + u"-" + page.huyuEd, u"12/12-1/7");
    EXPECT_EQ(page.haruSt + u"-" + page.haruEd, u"3/12-4/7");
    EXPECT_EQ(page.zassikikan, u"3 日");
    EXPECT_FALSE(page.zassinewOK);
    EXPECT_FALSE(page.mitourokuOK);
    EXPECT_EQ(page.opacmode, 1);
    EXPECT_FALSE(page.satday);
    EXPECT_FALSE(page.sougoOK);
    EXPECT_FALSE(page.izitaiOK);
    EXPECT_FALSE(page.classnameOK) << "no line 19: the design state";
    EXPECT_EQ(page.timer, 4);
    EXPECT_EQ(sx::CounterPageItems::Timer()[4], u"２０秒");
    EXPECT_EQ(page.privacy, (std::array<bool, 4>{}));
    EXPECT_FALSE(page.kozinkasi);
    EXPECT_EQ(page.checks, (std::array<bool, 6>{}));
}

TEST_F(LendingRulesStoreTest, SavingTheDefaultPageWritesEveryKey)
{
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    ASSERT_EQ(sx::WriteLendingRules(state, page), 0);
    std::vector<UnicodeString> expected = kRulesDefaults;
    expected[14] = u"15,1";
    expected.push_back(u"19,0");
    EXPECT_EQ(Rules(), FileBytes(expected));
    EXPECT_EQ(Desk(), FileBytes(kDeskDefaults));
}

TEST_F(LendingRulesStoreTest, TextsAreStoredByTheirLeadingNumber)
{
    WriteRules({u"1,たくさん", u"8,", u"9,7/20", u"13,1", u"19,1"});
    WriteDesk({u"1,12", u"2,1,0,1", u"4,1,0,0,0,1,1", u"5,1"});
    page.natuSt = u"7/1";
    page.natuEd = u"8/20";
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    EXPECT_EQ(page.seitokasimax1, u"たくさん 冊");
    EXPECT_EQ(page.yoyakukikan, u"4 日");
    EXPECT_EQ(page.natuSt + u"-" + page.natuEd, u"7/1-8/20") << "a line 9 of two fields is ignored";
    EXPECT_TRUE(page.zassinewOK);
    EXPECT_TRUE(page.classnameOK);
    EXPECT_EQ(page.timer, 0);
    EXPECT_EQ(page.privacy, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(page.checks, (std::array<bool, 6>{true, false, false, false, true, true}));
    EXPECT_TRUE(page.sougoOK) << "desk line 5 decides";

    page.seitokikan = u"21 日／3週間";
    page.opacmode = -1;
    ASSERT_EQ(sx::WriteLendingRules(state, page), 0);
    const std::string rules = Rules();
    EXPECT_EQ(rules.substr(0, 5), "1,0\r\n");
    EXPECT_NE(rules.find("\r\n5,21\r\n"), std::string::npos);
    EXPECT_NE(rules.find("\r\n9,7/1,8/20\r\n"), std::string::npos);
    EXPECT_EQ(rules.find("\r\n15,"), std::string::npos) << "nothing chosen and no line 15 read";
    EXPECT_NE(rules.find("\r\n17,1\r\n"), std::string::npos);
    EXPECT_EQ(Desk(), "1,0\r\n2,1,0,1,0\r\n3,0\r\n4,1,0,0,0,1,1\r\n");
}

TEST_F(LendingRulesStoreTest, NothingChosenForAutomaticRegistrationWritesBackTheValueRead)
{
    // Value 4 is shown as choice 1, so the page alone cannot tell it from a stored 1. With the
    // choice cleared to -1, the save has to fall back on the value read, 4, and not on 1.
    WriteRules({u"14,0", u"15,4", u"16,1"});
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    EXPECT_EQ(page.opacmode, 1);
    page.opacmode = -1;
    ASSERT_EQ(sx::WriteLendingRules(state, page), 0);
    const std::string rules = Rules();
    EXPECT_NE(rules.find("\r\n14,0\r\n15,4\r\n16,1\r\n"), std::string::npos) << rules;
}

TEST_F(LendingRulesStoreTest, ForeignLockChangesNeitherFile)
{
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    const std::string rules = Rules(), desk = Desk();
    // Mode 3 as terminal 2, while terminal 6 holds the lock for the rules file.
    SetLocking(3, 2);
    HoldLock(sx::kLendingRulesLockName, 6);
    // One change for each file, so unchanged contents prove that neither was written.
    page.satday = true;
    page.kozinkasi = true;
    EXPECT_EQ(sx::WriteLendingRules(state, page), -999);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"排他抑制により、ファイルを更新できませんでした！");
    EXPECT_EQ(Rules(), rules);
    EXPECT_EQ(Desk(), desk);
    // The lock still belongs to terminal 6, so giving up must not delete it.
    EXPECT_TRUE(tree.Exists(sx::LockFilePath(sx::kLendingRulesLockName)));
    EXPECT_EQ(Log(), u"");
}

TEST_F(LendingRulesStoreTest, LockDependsOnTheModeAndOnlyATakenLockIsReleased)
{
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    struct Case {
        int mode;
        int holder; // -1: no lock file
        bool lockLeft;
    } cases[] = {
        {0, 6, true}, // no lock taken, so terminal 6's lock is not ours to remove
        {1, 6, true},
        {2, -1, false}, // taken and released after the save
        {3, -1, false},
    };
    for (const Case& c : cases) {
        // Modes 0 and 1 leave terminal 6's lock file behind, and without this the mode 2 case
        // would run into it.
        plat::DeleteFile(sx::LockFilePath(sx::kLendingRulesLockName));
        SetLocking(c.mode, 5);
        if (c.holder >= 0)
            HoldLock(sx::kLendingRulesLockName, c.holder);
        tree.pauses = 0;
        EXPECT_EQ(sx::WriteLendingRules(state, page), 0) << c.mode;
        // No case waits: modes 0 and 1 ignore the lock, and modes 2 and 3 find it free.
        EXPECT_EQ(tree.pauses, 0);
        EXPECT_EQ(tree.Exists(sx::LockFilePath(sx::kLendingRulesLockName)), c.lockLeft) << c.mode;
    }
}

TEST_F(LendingRulesStoreTest, FailedWriteIsReportedAndReleasesTheLock)
{
    ASSERT_EQ(sx::ReadCounterSettings(page), 0);
    const std::string rules = Rules(), desk = Desk();
    SetLocking(2, 5);
    page.satday = true;
    page.kozinkasi = true;

    // Writes are counted from this call: the lock file is the first, the rules the second, the
    // desk file the third.
    plat::InjectWriteFault(2, 28); // the rules file, after the lock
    EXPECT_EQ(sx::WriteLendingRules(state, page), 28);
    EXPECT_EQ(Rules(), rules);
    EXPECT_EQ(Desk(), desk) << "the desk file waits for a good save";
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(sx::kLendingRulesLockName)));

    plat::InjectWriteFault(3, 28); // the desk file
    EXPECT_EQ(sx::WriteLendingRules(state, page), 28);
    // The rules were already saved when the desk write failed and are not rolled back, so after
    // this error the two files can come from different saves.
    EXPECT_NE(Rules().find("\r\n16,1\r\n"), std::string::npos);
    EXPECT_EQ(Desk(), desk);
}

TEST_F(LendingRulesStoreTest, EitherFileUnreadableKeepsThePageFromBeingSaved)
{
    // The lending rules cannot be read: the desk file is not even looked at.
    ASSERT_TRUE(settings_test::MakeUnreadable(sx::kLendingRulesPath, settings_test::Unreadable::DanglingLink));
    const std::string rules = settings_test::Snapshot(sx::kLendingRulesPath);
    EXPECT_EQ(sx::ReadCounterSettings(page), sx::kPageFileUnreadable);
    EXPECT_FALSE(tree.Exists(sx::kDeskTerminalSettingsPath));
    page.satday = true;
    // The save returns the error stored by the read and writes nothing, so the unreadable file is
    // not replaced by a page that never saw its contents.
    EXPECT_EQ(sx::WriteLendingRules(state, page), page.rulesReadError);
    EXPECT_EQ(settings_test::Snapshot(sx::kLendingRulesPath), rules);
    EXPECT_FALSE(tree.Exists(sx::kDeskTerminalSettingsPath));

    // The desk file cannot be read: the lending rules are not written either.
    std::filesystem::remove(plat::ResolvePath(sx::kLendingRulesPath));
    WriteRules(kRulesDefaults);
    ASSERT_TRUE(settings_test::MakeUnreadable(sx::kDeskTerminalSettingsPath, settings_test::Unreadable::Folder));
    // A new page is needed, because the first one still carries its read error and would refuse
    // any save.
    CounterPage second;
    EXPECT_EQ(sx::ReadCounterSettings(second), sx::kPageFileUnreadable);
    EXPECT_EQ(second.rulesReadError, 0);
    second.satday = true;
    EXPECT_EQ(sx::WriteLendingRules(state, second), second.deskReadError);
    EXPECT_EQ(Rules(), FileBytes(kRulesDefaults));
    EXPECT_EQ(Texts().size(), 4u) << "each file error at the read and again at the refused save";
}

} // namespace
