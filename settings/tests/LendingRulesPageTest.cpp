// The lending-rules page as the lending-rules editor reads and writes it;
// the easy settings program's way is pinned by its own counter page tests.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"
#include "settings/LendingRulesPage.h"

namespace {

using sx::CounterPage;
using sx::CounterPageOptions;

// `page` is new for each test, so what it holds comes from a read or from the test's own
// assignments. `editor` selects the lending-rules editor's way; calls without it, or with
// `Kkset()`, go the easy settings program's way.
class LendingRulesPageTest : public sx::testing::ProgramFixture {
protected:
    std::string Rules() const { return tree.Read(sx::kLendingRulesPath); }
    std::string Desk() const { return tree.Read(sx::kDeskTerminalSettingsPath); }
    static std::string Bytes(UnicodeStringView text) { return plat::Utf16ToCp932(text); }
    CounterPage page;
    const CounterPageOptions editor = CounterPageOptions::Kasienv();
};

TEST_F(LendingRulesPageTest, TheEditorsNewFileHoldsAllNineteenKeys)
{
    // There is no file yet, so the read writes one and then fills the page from it. The result is
    // 0, as for a file that was there.
    ASSERT_EQ(sx::ReadLendingRulesPage(page, editor), 0);
    EXPECT_EQ(Rules(), Bytes(u"1,3\r\n2,10\r\n3,0\r\n4,3\r\n5,14\r\n6,14\r\n7,14\r\n8,4\r\n9,7/12,8/31\r\n"
                             u"10,12/12,1/7\r\n11,3/12,4/7\r\n12,0\r\n13,0\r\n14,0\r\n15,0\r\n16,0\r\n17,0\r\n"
                             u"18,0\r\n19,0\r\n"));
    EXPECT_EQ(page.seitokasimax1, u"3 冊");
    EXPECT_EQ(page.seitokikan, u"14 日");
    EXPECT_EQ(page.yoyakukikan, u"4 日");
    EXPECT_EQ(page.natuSt + u"-" + page.natuEd, u"7/12-8/31");
    EXPECT_EQ(page.zassikikan, u"0日（貸出しない）");
    EXPECT_EQ(page.opacmode, 0);

    // Saved unchanged, the file reads back byte for byte.
    const std::string created = Rules();
    // The boxes hold display texts such as "3 冊" and "14 日", and saving has to take the numbers
    // back out of them. Comparing with the created bytes shows that nothing is lost on the way
    // there and back.
    ASSERT_EQ(sx::WriteLendingRules(page, editor, 0, 0), 0);
    EXPECT_EQ(Rules(), created);
}

TEST_F(LendingRulesPageTest, LinesReadAsTheEditorShowsThem)
{
    // `text` points at the box that a line fills, so one loop can check different members. Rows
    // for key 15 have no text box and compare `opacmode` instead; the -1 in the other rows is not
    // looked at.
    struct Case {
        const char* line;
        UnicodeString CounterPage::*text; // nullptr: key 15
        const char16_t* shown;
        int opacmode;
    } cases[] = {
        {"8,", &CounterPage::yoyakukikan, u"4 日", -1},
        {"12,", &CounterPage::zassikikan, u"0日（貸出しない）", -1},
        {"12,0", &CounterPage::zassikikan, u"0日（貸出しない）", -1},
        {"12,5", &CounterPage::zassikikan, u"5 日", -1},
        {"1,0", &CounterPage::seitokasimax1, u"0 制限しない", -1},
        {"1,7", &CounterPage::seitokasimax1, u"7 冊", -1},
        {"15,5", nullptr, nullptr, 1},
        {"15,-1", nullptr, nullptr, 1},
        {"15,0", nullptr, nullptr, 0},
        {"15,1", nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        // A new page for each row, so that a value from the row before cannot make this one pass.
        // An empty value takes the key's default, as 8, shows 4 日, and for key 15 any of the
        // tested values but 0 gives 1.
        CounterPage read;
        sx::ApplyLendingRulesLines(sx::SettingsLinesFromBytes(std::string(c.line) + "\r\n"), read, editor);
        if (c.text)
            EXPECT_EQ(read.*c.text, c.shown) << c.line;
        else
            EXPECT_EQ(read.opacmode, c.opacmode) << c.line;
    }
    // The easy settings program reads the same lines its own way.
    CounterPage kkset;
    // Leaving out the options selects the other reading: 12,0 shows as a plain "0 日", without the
    // words the editor adds to it.
    sx::ApplyLendingRulesLines(sx::SettingsLinesFromBytes("12,0\r\n15,5\r\n"), kkset);
    EXPECT_EQ(kkset.zassikikan, u"0 日");
    EXPECT_EQ(kkset.opacmode, 1);
}

TEST_F(LendingRulesPageTest, AMissingLineIsSavedWithItsDefaultAndAShortPeriodLineKeepsTheBoxes)
{
    tree.Write(sx::kLendingRulesPath, "1,4\r\n9,7/20\r\n16,1\r\n");
    // The boxes as designed before the read.
    page.natuSt = u"7/14";
    page.natuEd = u"9/1";
    // Set to a wrong date on purpose. Key 10 is missing from the file, so its default 1/7 must
    // replace this, whereas the key 9 boxes above stay because their line exists but is one value
    // short.
    page.huyuEd = u"9/1";
    ASSERT_EQ(sx::ReadLendingRulesPage(page, editor), 0);
    EXPECT_EQ(page.natuSt + u"-" + page.natuEd, u"7/14-9/1") << "a key-9 line of one value changes nothing";
    EXPECT_EQ(page.huyuSt + u"-" + page.huyuEd, u"12/12-1/7") << "no key 10: its default";
    // No choice has no form of its own in the file; it is saved as 15,0.
    page.opacmode = -1; // nothing chosen
    ASSERT_EQ(sx::WriteLendingRules(page, editor, 0, 0), 0);
    EXPECT_EQ(Rules(), "1,4\r\n2,10\r\n3,0\r\n4,3\r\n5,14\r\n6,14\r\n7,14\r\n8,4\r\n9,7/14,9/1\r\n"
                       "10,12/12,1/7\r\n11,3/12,4/7\r\n12,0\r\n13,0\r\n14,0\r\n15,0\r\n16,1\r\n17,0\r\n"
                       "18,0\r\n19,0\r\n");
}

TEST_F(LendingRulesPageTest, TheDeskFileKeepsItsKeyFiveLine)
{
    // Key 3 is left out here. The six fields of key 4 are 1,0,0,0,1,1 and fill `checks` in that
    // order, while the 3 of key 1 becomes `timer`.
    tree.Write(sx::kDeskTerminalSettingsPath, "1,3\r\n2,1,0,0,1\r\n4,1,0,0,0,1,1\r\n5,1\r\n");
    ASSERT_EQ(sx::ReadDeskTerminalPage(page), 0);
    EXPECT_TRUE(page.sougoOK) << "key 5 decides the mutual-lending buttons";
    EXPECT_EQ(page.checks, (std::array<bool, 6>{true, false, false, false, true, true}));
    EXPECT_EQ(page.timer, 3);
    page.kozinkasi = true;
    // The editor's options keep the 5,1 line that is in the file, and key 3 is added in its place
    // between 2 and 4.
    ASSERT_EQ(sx::WriteDeskTerminal(page, editor), 0);
    EXPECT_EQ(Desk(), "1,3\r\n2,1,0,0,1\r\n3,1\r\n4,1,0,0,0,1,1\r\n5,1\r\n");
    // The same page saved with the other options drops key 5, so that line's survival hangs on the
    // options and not on the page.
    ASSERT_EQ(sx::WriteDeskTerminal(page, CounterPageOptions::Kkset()), 0);
    EXPECT_EQ(Desk(), "1,3\r\n2,1,0,0,1\r\n3,1\r\n4,1,0,0,0,1,1\r\n");

    // A missing desk file is created with its four lines; nothing to keep.
    plat::DeleteFile(sx::kDeskTerminalSettingsPath);
    CounterPage fresh;
    ASSERT_EQ(sx::ReadDeskTerminalPage(fresh), 0);
    ASSERT_EQ(sx::WriteDeskTerminal(fresh, editor), 0);
    EXPECT_EQ(Desk(), "1,4\r\n2,0,0,0,0\r\n3,0\r\n4,0,0,0,0,0,0\r\n");
}

TEST_F(LendingRulesPageTest, AForeignLockOrAnUnreadFileWritesNothing)
{
    // Creates the file with its defaults, before any lock is held, so there are bytes to compare
    // with after the refusals.
    ASSERT_EQ(sx::ReadLendingRulesPage(page, editor), 0);
    const std::string rules = Rules();
    SetLocking(3, 1);
    HoldLock(sx::kLendingRulesLockName, 4);
    page.satday = true;
    EXPECT_EQ(sx::WriteLendingRules(page, editor, 1, 3), -999);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"排他抑制により、ファイルを更新できませんでした！");
    EXPECT_EQ(Rules(), rules);
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(sx::kLendingRulesLockName)), u"4\r\n");

    // Set by hand to stand for an earlier failed read. The write must hand this 13 back and write
    // nothing, because a page that was not filled from the file would overwrite it with other
    // values.
    page.rulesReadError = 13;
    // With the foreign lock gone, the read error is the only thing left that can stop the write.
    plat::DeleteFile(sx::LockFilePath(sx::kLendingRulesLockName));
    EXPECT_EQ(sx::WriteLendingRules(page, editor, 1, 3), 13);
    EXPECT_EQ(Rules(), rules);
}

} // namespace
