/*
 * Checks the terminal settings file on drive C: its creation, the mapping of nine numbered lines
 * to page and state, and what a save writes back. A read also stores the terminal number in the
 * state and calls a given function with the number of a set to load. A save is given the grid,
 * state and page of the preceding read, so a value without a list entry can be written although
 * the page shows position -1.
 */
#include "settings/sx41kkset/TerminalPageStore.h"

#include "settings/sx41kkset/tests/KksetFixture.h"
#include "settings/tests/UnreadableFiles.h"

namespace {

using kkset_test::FileBytes;
using sx::TerminalPage;

class TerminalSettingsStoreTest : public kkset_test::KksetFixture {
protected:
    int Read()
    {
        // Records the set numbers asked for, so a test can tell a load that did not happen from
        // one with the wrong number.
        return sx::ReadTerminalEnv(grid, state, page, [this](int set) { loaded.push_back(set); });
    }
    void WriteFile(const std::vector<UnicodeString>& lines) const
    {
        tree.Write(sx::kTerminalSettingsPath, FileBytes(lines));
    }
    std::string File() const { return tree.Read(sx::kTerminalSettingsPath); }
    TerminalPage page;
    std::vector<int> loaded;
};

TEST_F(TerminalSettingsStoreTest, FirstStartMakesTheFolderAndTheDefaults)
{
    ASSERT_FALSE(std::filesystem::exists(tree.DriveC() / "SX41LENV"));
    ASSERT_EQ(Read(), 0);
    EXPECT_EQ(File(), "1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n");
    EXPECT_EQ(state.terminalNumber, 0);
    EXPECT_EQ(page.tanmatunum, 0);
    EXPECT_EQ(page.startmenu, 1) << "the easy launch menu";
    EXPECT_EQ(page.category, 0);
    EXPECT_FALSE(page.toutch || page.tanninsyou || page.tokei || page.tanbkup);
    EXPECT_FALSE(page.pbksetEnabled);
    EXPECT_EQ(page.bkset, 0);
    EXPECT_EQ(page.calc, 0);
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(Texts().empty());

    ASSERT_EQ(sx::WriteTerminalEnv(grid, state, page), 0);
    EXPECT_EQ(File(), "1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n");
}

// 100 and -1 become terminal 10, which has a list entry. 15 has none, but it stays the terminal
// number and is what the save writes.
TEST_F(TerminalSettingsStoreTest, TerminalNumbersOutsideTheListAreKeptAndWrittenBack)
{
    struct Case {
        const char16_t* line;
        int number;
        int entry;
        const char* written;
    } cases[] = {
        {u"1,100", 10, 10, "1,10\r\n"},
        {u"1,-1", 10, 10, "1,10\r\n"},
        {u"1,15", 15, -1, "1,15\r\n"}, // no entry: the value read goes back, never -1
        {u"1,3", 3, 3, "1,3\r\n"},
    };
    for (const Case& c : cases) {
        WriteFile({c.line});
        TerminalPage shown;
        ASSERT_EQ(sx::ReadTerminalEnv(grid, state, shown), 0);
        EXPECT_EQ(state.terminalNumber, c.number) << plat::ToUtf8(c.line);
        EXPECT_EQ(shown.tanmatunum, c.entry);
        ASSERT_EQ(sx::WriteTerminalEnv(grid, state, shown), 0);
        // The other lists had no line, so they are left out; the boxes always write.
        EXPECT_EQ(File(), std::string(c.written) + "4,0\r\n5,0\r\n6,0\r\n7,0\r\n");
    }
}

TEST_F(TerminalSettingsStoreTest, SwitchesBackupAndRanges)
{
    // Unexpected values are treated in four ways: 2,3 leaves the start menu at -1, 3,9 falls back
    // to category 0, 4,2 does not tick its box, and 8,6 shows set 0 without loading anything.
    WriteFile({u"2,3", u"3,9", u"4,2", u"5,1", u"7,1", u"8,6", u"9,1"});
    ASSERT_EQ(Read(), 0);
    EXPECT_EQ(state.terminalNumber, 0) << "no line 1";
    EXPECT_EQ(page.startmenu, -1);
    EXPECT_EQ(page.category, 0);
    EXPECT_FALSE(page.toutch);
    EXPECT_TRUE(page.tanninsyou);
    EXPECT_TRUE(page.tanbkup);
    EXPECT_TRUE(page.pbksetEnabled);
    EXPECT_TRUE(page.backupListsEnabled);
    EXPECT_EQ(page.bkset, 0);
    EXPECT_TRUE(loaded.empty()) << "set 6 does not exist";
    EXPECT_EQ(page.calc, 1);

    WriteFile({u"8,3"});
    TerminalPage second;
    ASSERT_EQ(sx::ReadTerminalEnv(grid, state, second, [this](int set) { loaded.push_back(set); }), 0);
    EXPECT_EQ(second.bkset, 3);
    EXPECT_EQ(loaded, std::vector<int>{3});
}

TEST_F(TerminalSettingsStoreTest, FailedWriteIsReported)
{
    ASSERT_EQ(Read(), 0);
    const std::string before = File();
    page.toutch = true;
    plat::InjectWriteFault(1, 13);
    EXPECT_EQ(sx::WriteTerminalEnv(grid, state, page), 13);
    EXPECT_EQ(File(), before);
}

TEST_F(TerminalSettingsStoreTest, WithoutAFileToReadTheLocksTakeTheRegistersOwner)
{
    // A pipe exists under the file's name but cannot be read as settings, so neither the read nor
    // the later save may put a file in its place.
    ASSERT_TRUE(settings_test::MakeUnreadable(sx::kTerminalSettingsPath, settings_test::Unreadable::Fifo));
    sx::TerminalEnv().terminalNumber = 0;
    EXPECT_EQ(Read(), sx::kPageFileUnreadable);
    EXPECT_EQ(state.terminalNumber, 0) << "terminal 0, as the running-menu register";
    EXPECT_EQ(sx::TerminalEnv().terminalNumber, 0);
    EXPECT_NE(page.readError, 0);
    ASSERT_EQ(Texts().size(), 1u);

    page.toutch = true;
    EXPECT_EQ(sx::WriteTerminalEnv(grid, state, page), page.readError);
    EXPECT_EQ(settings_test::Snapshot(sx::kTerminalSettingsPath), "fifo");

    // A file that cannot be created either: missing, the same owner.
    std::filesystem::remove(tree.DriveC() / "SX41LENV" / "wtanmatu.txt");
    std::filesystem::remove(tree.DriveC() / "SX41LENV");
    std::filesystem::create_directories(tree.DriveC());
    {
        // SX41LENV made a file, so neither the folder nor the settings can be had.
        std::ofstream(tree.DriveC() / "SX41LENV") << "x";
    }
    TerminalPage fresh;
    EXPECT_EQ(sx::ReadTerminalEnv(grid, state, fresh), -1);
    EXPECT_EQ(state.terminalNumber, 0);
}

} // namespace
