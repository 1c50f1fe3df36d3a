/*
 * Takes the system settings file through reading and saving and compares the resulting bytes, page
 * fields, message boxes and log. A read turns numbered lines into a grid, a running state and a
 * page; a save takes the same three back and rebuilds the file. Most tests therefore read first,
 * change the page or the state, and save with the objects that the read filled. Locks held by a
 * terminal, failed writes and files that cannot be opened are set up through the fixture and its
 * helpers.
 */
#include "settings/sx41kkset/SystemPageStore.h"

#include "settings/sx41kkset/tests/KksetFixture.h"
#include "settings/tests/UnreadableFiles.h"

namespace {

using kkset_test::FileBytes;
using sx::SystemPage;

class SystemSettingsStoreTest : public kkset_test::KksetFixture {
protected:
    // Fills the fixture's grid and state along with page, so a later save in the same test works
    // on what this read found.
    int Read() { return sx::ReadSystemEnv(grid, state, page); }
    void WriteFile(const std::vector<UnicodeString>& lines) const
    {
        tree.Write(sx::kSystemSettingsPath, FileBytes(lines));
    }
    std::string File() const { return tree.Read(sx::kSystemSettingsPath); }
    SystemPage page;
};

const std::vector<UnicodeString> kSavedDefaults{
    u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0,", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"6,3,", u"7,1,",
    u"8,6,", u"9,1,", u"10,0,"};

TEST_F(SystemSettingsStoreTest, FirstStartWritesTheDefaultsAndShowsThem)
{
    ASSERT_EQ(Read(), 0);
    EXPECT_EQ(File(), "1,1,\r\n2,0,\r\n3,0,5,\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n"
                      "5,0,10,1,1,1,1,2,3,5,2,7,4,0,\r\n6,3,\r\n7,1,\r\n8,6,\r\n9,1,\r\n10,0,\r\n");
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"システム設定ファイルを初期化しました。");
    EXPECT_EQ(Log(), u",053,001,069,システム設定ファイルを初期化,－,,\r\n");

    EXPECT_TRUE(page.menuninsyou);
    EXPECT_EQ(page.zyuuhuku, 0);
    EXPECT_EQ(page.haita, 0);
    EXPECT_EQ(page.matizikan, u"5");
    EXPECT_EQ(page.webcomm, 1);
    EXPECT_FALSE(page.btestEnabled);
    EXPECT_EQ(page.bar56, 2);
    EXPECT_EQ(page.automenu, 1);
    EXPECT_EQ(page.lidhttp, u"◇");
    EXPECT_FALSE(page.automenuEnabled);
    EXPECT_EQ(page.refman, 0);
    EXPECT_EQ(page.web1Caption, u"このメニューのマニュアルを参照");
    EXPECT_EQ(page.barcode.zousyobar, 0);
    EXPECT_EQ(page.barcode.userbar, 0);

    EXPECT_EQ(state.lockMode, 0);
    EXPECT_EQ(state.lockWait, 5);
    EXPECT_TRUE(state.webOff);
    EXPECT_TRUE(state.autoCheckOff);
    EXPECT_FALSE(state.localManual);
}

TEST_F(SystemSettingsStoreTest, SavingTheDefaultPageGivesStableLines)
{
    ASSERT_EQ(Read(), 0);
    state.changedMark = 1;
    ASSERT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    EXPECT_EQ(File(), FileBytes(kSavedDefaults));
    EXPECT_EQ(state.changedMark, 0);

    // Read again and saved without a change: the same bytes, lines 4 and 5 do not grow.
    for (int round = 0; round < 2; ++round) {
        // Fresh objects make each round depend on the file alone; reusing the old grid could hide
        // fields that pile up or vanish between reading and saving.
        sx::EnvGrid freshGrid;
        SystemPage freshPage;
        ASSERT_EQ(sx::ReadSystemEnv(freshGrid, state, freshPage), 0);
        ASSERT_EQ(sx::WriteSystemEnv(freshGrid, state, freshPage), 0);
        EXPECT_EQ(File(), FileBytes(kSavedDefaults));
    }
}

TEST_F(SystemSettingsStoreTest, RealChangeRewritesTheFileAndDropsUnknownKeys)
{
    WriteFile({u"1,0,", u"2,1,", u"3,2,10,", u"7,0,", u"8,5,", u"9,0,", u"10,1,", u"11,abc,", u"42,7,"});
    ASSERT_EQ(Read(), 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(page.menuninsyou);
    EXPECT_EQ(page.bar56, 1);
    EXPECT_EQ(page.lidhttp, u"◆");
    EXPECT_TRUE(page.automenuEnabled);
    EXPECT_TRUE(page.btestEnabled);
    EXPECT_EQ(page.web1Caption, u"*このメニューのマニュアルを参照");
    EXPECT_EQ(state.lockMode, 2);
    EXPECT_EQ(state.lockWait, 10);

    page.menuninsyou = true;
    page.webcomm = 1;
    ASSERT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    // No line 4 or 5 in the file: the book list (entry 0 by design) writes its index, the
    // user list (nothing chosen) is left out rather than written as -1.
    EXPECT_EQ(File(), FileBytes({u"1,1,", u"2,1,", u"3,2,10,", u"4,0,", u"6,3,", u"7,1,", u"8,5,", u"9,0,", u"10,1,"}));
}

TEST_F(SystemSettingsStoreTest, ListValuesOutsideTheListsAreWrittenBackAsRead)
{
    WriteFile({u"2,9,", u"3,7,", u"8,9,"});
    ASSERT_EQ(Read(), 0);
    EXPECT_EQ(page.zyuuhuku, -1);
    EXPECT_EQ(page.haita, -1);
    EXPECT_EQ(state.lockMode, 7);
    EXPECT_EQ(page.matizikan, u"");
    EXPECT_EQ(state.lockWait, 0);
    EXPECT_EQ(page.bar56, 2);
    EXPECT_EQ(page.lidhttp, u"◇") << "no line 9: never marked";

    SetLocking(0, 0); // not to wait for the lock of mode 7 here
    ASSERT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    EXPECT_EQ(File(), FileBytes({u"1,0,", u"2,9,", u"3,7,", u"4,0,", u"6,3,", u"8,6,"}));
}

TEST_F(SystemSettingsStoreTest, WebMarkFollowsTheLineOrder)
{
    struct Case {
        std::vector<UnicodeString> lines;
        const char16_t* mark;
    } cases[] = {
        {{u"7,1,", u"9,0,"}, u"◇"}, {{u"7,0,", u"9,0,"}, u"◆"}, {{u"9,0,"}, u"◆"},
        {{u"9,0,", u"7,1,"}, u"◆"}, {{u"7,0,"}, u"◇"},
    };
    for (const Case& c : cases) {
        WriteFile(c.lines);
        sx::EnvGrid g;
        sx::EasySettingsState s;
        SystemPage p;
        ASSERT_EQ(sx::ReadSystemEnv(g, s, p), 0);
        EXPECT_EQ(p.lidhttp, c.mark) << plat::ToUtf8(c.lines[0]);
    }
}

TEST_F(SystemSettingsStoreTest, ForeignLockRefusesTheSave)
{
    ASSERT_EQ(Read(), 0);
    const std::string before = File();
    // Drops the box about the new default file, so the count below covers the save alone.
    boxes.clear();
    SetLocking(1, 3);
    HoldLock(sx::kSystemEnvLockName, 4);
    state.changedMark = 1;
    page.menuninsyou = false;

    EXPECT_EQ(sx::WriteSystemEnv(grid, state, page), -1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"他の端末により排他抑制されました！");
    EXPECT_EQ(File(), before);
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(sx::kSystemEnvLockName)), u"4\r\n");
    EXPECT_EQ(tree.pauses, 4) << "wait 3: four checks, a pause after each";
    EXPECT_EQ(Log().find(u"排他制御タイムオーバー"), UnicodeString::npos);
    EXPECT_EQ(state.changedMark, 1);
}

// A lock of this terminal's number that this program did not take may be
// another PC's given the same number: refused as another terminal's.
TEST_F(SystemSettingsStoreTest, ALockOfItsOwnNumberItDidNotTakeIsRefusedAsAnotherTerminals)
{
    ASSERT_EQ(Read(), 0);
    const std::string before = File();
    boxes.clear();
    // Mode 3 refuses as mode 1 does, and wait 3 again means four checks. The terminal number is
    // set equal to the one in the lock file, so comparing numbers alone would let the save
    // through.
    SetLocking(3, 3);
    state.terminalNumber = 2;
    HoldLock(sx::kSystemEnvLockName, 2);
    page.menuninsyou = false;
    EXPECT_EQ(sx::WriteSystemEnv(grid, state, page), -1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"他の端末により排他抑制されました！");
    EXPECT_EQ(tree.pauses, 4);
    EXPECT_EQ(File(), before);
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(sx::kSystemEnvLockName)), u"2\r\n");
}

TEST_F(SystemSettingsStoreTest, LockModeReadAtStartDecidesNotThePage)
{
    ASSERT_EQ(Read(), 0);
    HoldLock(sx::kSystemEnvLockName, 4);
    page.haita = 3; // shown now; the program still runs in mode 0
    EXPECT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    EXPECT_EQ(tree.pauses, 0);
    EXPECT_NE(File().find("3,3,5,"), std::string::npos);
}

TEST_F(SystemSettingsStoreTest, FailedWriteIsReportedKeepsTheFileAndReleasesTheLock)
{
    ASSERT_EQ(Read(), 0);
    const std::string before = File();
    SetLocking(1, 5);
    state.changedMark = 1;
    page.menuninsyou = false;
    // Armed after the read, because creating the default file is a write too and would shift the
    // count. The injected number comes back as the result of the save.
    plat::InjectWriteFault(2, 28); // the lock is the first write, the file the second
    EXPECT_EQ(sx::WriteSystemEnv(grid, state, page), 28);
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(sx::kSystemEnvLockName)));
    EXPECT_EQ(state.changedMark, 1);
}

TEST_F(SystemSettingsStoreTest, FileThatCannotBeCreatedIsReported)
{
    // Takes away the folder as well, since a missing file alone would just be created. The read
    // does not make this folder; it returns -1 and announces nothing.
    std::filesystem::remove_all(tree.DataRoot() / "SHELVXGYO" / "SXI");
    EXPECT_EQ(Read(), -1);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Log(), u"");
}

TEST_F(SystemSettingsStoreTest, AFileThatCannotBeReadIsNeitherCreatedNorSavedOver)
{
    for (settings_test::Unreadable kind : settings_test::UnreadableKinds()) {
        SCOPED_TRACE(settings_test::NameOf(kind));
        ASSERT_TRUE(settings_test::MakeUnreadable(sx::kSystemSettingsPath, kind, FileBytes(kSavedDefaults)));
        const std::string before = settings_test::Snapshot(sx::kSystemSettingsPath);
        boxes.clear();
        // A new page carries nothing over from the previous kind, so the readError checked below
        // must come from this read.
        page = SystemPage{};

        EXPECT_EQ(Read(), sx::kPageFileUnreadable);
        EXPECT_NE(page.readError, 0);
        ASSERT_EQ(Texts().size(), 1u) << "the file error, and no defaults announced";
        EXPECT_TRUE(plat::StartsWith(Texts()[0], u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n"))
            << plat::ToUtf8(Texts()[0]);

        // The page shows what the window was designed with; saving it is refused.
        page.haita = 0;
        EXPECT_EQ(sx::WriteSystemEnv(grid, state, page), page.readError);
        EXPECT_EQ(Texts().size(), 2u) << "the file error again";
        EXPECT_EQ(settings_test::Snapshot(sx::kSystemSettingsPath), before);
    }
    EXPECT_EQ(Log().find(u"069"), UnicodeString::npos) << "no default file was logged";
}

} // namespace
