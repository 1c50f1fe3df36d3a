// The list editor: a file read into the grid, edited and written back, under
// the list's lock, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "settings-programs/sx41kobetuenv/KobetuCommon.h"
#include "settings-programs/sx41kobetuenv/MasterListEditor.h"

namespace {

using sx::MasterCells;

// Cell takes the column before the row, while the grid itself is indexed row first, so an edit
// like {1, 2, text} sets column 1 of row 2. It hands out a reference because the tests type into
// the grid through it. Column 0 holds the code and column 1 the name; the lists start at row 1.
class MasterListEditorTest : public sx::testing::ProgramFixture {
protected:
    MasterListEditorTest() { UseIdentity(sx::KobetuIdentity()); }
    static std::string Sjis(const std::u16string& text) { return plat::Utf16ToCp932(text); }
    static UnicodeString& Cell(MasterCells& cells, int col, int row)
    {
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }
};

// One table: a file as it lies, what the grid shows, an edit, the bytes written.
TEST_F(MasterListEditorTest, AListGoesFromFileToGridAndBackAsWritten)
{
    // The edits are applied in the order given, after the grid has been compared with `shown`, so
    // `shown` describes the list as opened and `written` the file after the save.
    struct Case {
        const char* what;
        int kind;
        std::u16string file; // "" : no file
        std::vector<std::pair<int, std::u16string>> shown; // row: "code|name|..."
        std::vector<std::tuple<int, int, std::u16string>> edits; // col, row, text
        std::u16string written;
    };
    // In the shop case a tax rate of "12.5" is stored as 12, the bare picks "2" and "1" gain their
    // captions, and empty rule cells become 0 and the two "0:" picks. In the second case row 2 has
    // a code but no name, so row 3 is dropped although it has one. In the fifth, a comma, blank
    // and quote inside a name turn into their full-width forms, and only the added line gets the
    // closing comma and CRLF; the lines already there keep a bare LF or a missing comma.
    const std::vector<Case> cases = {
        {"shop rules normalised", 1, u"1,あおば書店,10,0:税と一括計算,0:切り捨て,\r\n",
         {{1, u"1|あおば書店|10|0:税と一括計算|0:切り捨て"}},
         {{0, 2, u"2"}, {1, 2, u"みどり書房"}, {2, 2, u"12.5"}, {3, 2, u"2"}, {4, 2, u"1"},
          {0, 3, u"3"}, {1, 3, u"そら堂"}, {2, 3, u""}, {3, 3, u""}, {4, 3, u""}},
         u"1,あおば書店,10,0:税と一括計算,0:切り捨て,\r\n2,みどり書房,12,2:四捨五入,1:四捨五入,\r\n"
         u"3,そら堂,0,0:税と一括計算,0:切り捨て,\r\n"},
        {"a code without a name ends the list", 3, u"1,図書費\r\n",
         {{1, u"1|図書費"}},
         {{0, 2, u"2"}, {0, 3, u"3"}, {1, 3, u"消耗品費"}},
         u"1,図書費\r\n"},
        {"the first row without a name writes an empty file", 4, u"1,参考図書,\r\n",
         {{1, u"1|参考図書"}}, {{1, 1, u""}}, u""},
        {"unchanged lines keep their form, a name is stored as one field", 5,
         u"1,一の棚\n2,二の棚,\r\n", {{1, u"1|一の棚"}, {2, u"2|二の棚"}},
         {{0, 3, u"3"}, {1, 3, u"絵本, ab\"c"}},
         u"1,一の棚\n2,二の棚,\r\n3,絵本，　ab＂c,\r\n"},
        {"kind 2 created with its fixed entry", 2, u"", {{1, u"1|購入"}}, {{0, 2, u"2"}, {1, 2, u"寄贈"}},
         u"1,購入\r\n2,寄贈,\r\n"},
        {"kind 8 created with its three", 8, u"", {{1, u"1|図書"}, {2, u"2|AV資料"}, {3, u"3|雑誌"}}, {},
         u"1,図書\r\n2,AV資料\r\n3,雑誌\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UnicodeString path = sx::MasterKindOf(c.kind)->path;
        // Without a file the opening itself has to create one, which only works as a test while
        // each such case has a kind of its own: the end of the loop leaves an empty file behind,
        // not a missing one.
        if (!c.file.empty())
            tree.Write(path, Sjis(c.file));
        sx::MasterListEditor editor;
        MasterCells cells = sx::EmptyMasterCells();
        ASSERT_EQ(editor.Open(c.kind, 0, 0, cells), 0);
        for (const auto& [row, text] : c.shown) {
            UnicodeString joined;
            // Joining stops at the first empty cell, so a two-column list gives "1|図書費" without
            // trailing bars, and a value behind a gap would not show up in the comparison.
            for (int col = 0; col < 5 && !Cell(cells, col, row).empty(); ++col)
                joined += (col ? u"|" : u"") + Cell(cells, col, row);
            EXPECT_EQ(joined, text) << "row " << row;
        }
        if (c.file.empty()) {
            // Kind 2 is edited afterwards, so at this point only its fixed entry may be there:
            // "1,購入" with CR and LF is 6 characters. Kind 8 has no edits, so its file must already
            // be complete.
            EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(path)), c.written.substr(0, c.kind == 2 ? 6 : c.written.size()))
                << "created at opening";
        }
        for (const auto& [col, row, text] : c.edits)
            Cell(cells, col, row) = text;
        ASSERT_EQ(editor.Save(cells), 0);
        EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(path)), c.written);
        EXPECT_TRUE(Log().find(u",002,012,個別館保存," + UnicodeString(sx::MasterKindOf(c.kind)->title)) !=
                    UnicodeString::npos);
        tree.Write(path, "");
    }
}

// Kind 6 has no file here and opens as missing, yet it can still be saved, and the save creates
// the list. Compare kinds 2 and 8, which are created with their entries at opening and report 0.
TEST_F(MasterListEditorTest, ACommaOrBlankInANameReadsBackAsOneField)
{
    sx::MasterListEditor editor;
    MasterCells cells = sx::EmptyMasterCells();
    ASSERT_EQ(editor.Open(6, 0, 0, cells), sx::kMasterMissing);
    Cell(cells, 0, 1) = u"1";
    Cell(cells, 1, 1) = u"国語,算数";
    Cell(cells, 0, 2) = u"2";
    Cell(cells, 1, 2) = u"理 科";
    Cell(cells, 0, 3) = u"3";
    Cell(cells, 1, 3) = u"社会　科";
    ASSERT_EQ(editor.Save(cells), 0);
    // A second editor with a blank grid makes sure the names come from the file and not from what
    // the first one held.
    sx::MasterListEditor again;
    MasterCells read = sx::EmptyMasterCells();
    ASSERT_EQ(again.Open(6, 0, 0, read), 0);
    EXPECT_EQ(Cell(read, 1, 1), u"国語，算数");
    EXPECT_EQ(Cell(read, 1, 2), u"理　科");
    EXPECT_EQ(Cell(read, 1, 3), u"社会　科");
    // Column 2 must be empty: had the comma been written as typed, 算数 would have been split off
    // into it.
    EXPECT_EQ(Cell(read, 2, 1), u"");
}

TEST_F(MasterListEditorTest, LongFilesKeepTheirLinesPastTheGrid)
{
    for (int lines : {499, 600}) {
        SCOPED_TRACE(lines);
        std::string file;
        for (int i = 1; i <= lines; ++i)
            file += std::to_string(i) + ",name" + std::to_string(i) + ",\r\n";
        tree.Write(u"\\SHELVXGYO\\SXI\\BETU.csv", file);
        sx::MasterListEditor editor;
        MasterCells cells = sx::EmptyMasterCells();
        int top = 0;
        ASSERT_EQ(editor.Open(4, 0, 0, cells, &top), 0);
        // The same top row is expected for both lengths, as the lines past the grid do not move
        // it: 499 - 6 = 493.
        EXPECT_EQ(top, 493);
        EXPECT_EQ(Cell(cells, 1, 499), u"name499");
        Cell(cells, 1, 2) = u"changed";
        ASSERT_EQ(editor.Save(cells), 0);
        std::string expected = file;
        expected.replace(expected.find("2,name2,"), 8, "2,changed,");
        EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\BETU.csv"), expected);
    }
}

TEST_F(MasterListEditorTest, AFileThatCannotBeReadIsNeverSavedOver)
{
    // A directory in the place of the list file makes it exist but fail to read, which has to be
    // told apart from a missing file: a missing list may be created by a save, this one may not.
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXGYO" / "SXI" / "TANA.csv");
    sx::MasterListEditor editor;
    MasterCells cells = sx::EmptyMasterCells();
    EXPECT_EQ(editor.Open(5, 0, 0, cells), sx::kMasterUnreadable);
    EXPECT_FALSE(editor.Saveable());
    // A complete row is typed in, so the refusal below cannot come from an empty grid.
    Cell(cells, 0, 1) = u"1";
    Cell(cells, 1, 1) = u"新しい棚";
    EXPECT_NE(editor.Save(cells), 0);
    EXPECT_TRUE(Log().find(u",003,704,個別館保存失敗,書棚の設定/ファイル保存失敗") != UnicodeString::npos);
}

TEST_F(MasterListEditorTest, EmptyFileAndKindsOutOfRange)
{
    tree.Write(u"\\SHELVXGYO\\SXI\\HIMOKU.csv", "");
    sx::MasterListEditor editor;
    MasterCells cells = sx::EmptyMasterCells();
    EXPECT_EQ(editor.Open(3, 0, 0, cells), sx::kMasterEmpty);
    sx::MasterListEditor outside;
    // A kind outside the table opens with the same status as a missing file. The difference shows
    // at the save, which returns -1 and logs the range error instead of creating anything.
    EXPECT_EQ(outside.Open(12, 0, 0, cells), sx::kMasterMissing);
    EXPECT_EQ(outside.Save(cells), -1);
    EXPECT_TRUE(Log().find(u",001,704,個別館保存失敗,/項目番号範囲外") != UnicodeString::npos);
}

TEST_F(MasterListEditorTest, AnotherTerminalsLockRefusesTheListAndStays)
{
    tree.Write(u"\\SHELVXGYO\\SXI\\MISE.csv", "1,abc,0,0:x,0:y,\r\n");
    SetLocking(3, 1);
    HoldLock(u"mise", 4);
    // The lock's content is taken before the editor runs, so the last check can prove that neither
    // the refused opening, the save nor Release touched it.
    const std::string held = tree.Read(sx::LockFilePath(u"mise"));
    sx::MasterListEditor editor;
    MasterCells cells = sx::EmptyMasterCells();
    EXPECT_EQ(editor.Open(1, 2, 3, cells), sx::kMasterLockRefused);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"排他制御により処理が抑制されました！");
    EXPECT_EQ(Cell(cells, 1, 1), u"") << "the grid stays blank";
    Cell(cells, 0, 1) = u"1";
    Cell(cells, 1, 1) = u"blank grid";
    // The grid was left blank by the refusal, so saving it would replace the shop list with the
    // one typed row. The editor therefore has to remember the refusal and return -3.
    EXPECT_EQ(editor.Save(cells), -3);
    editor.Release();
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\SXI\\MISE.csv"), "1,abc,0,0:x,0:y,\r\n");
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"mise")), held) << "another terminal's lock is never freed";
}

TEST_F(MasterListEditorTest, TheOwnLockIsHeldWhileOpenAndReleasedBySaveOrRelease)
{
    SetLocking(2, 1);
    // In the first pass there is no list file yet, in the second the one just saved; the lock is
    // expected in both, so it does not depend on what the opening finds.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        sx::MasterListEditor editor;
        MasterCells cells = sx::EmptyMasterCells();
        editor.Open(5, 2, 2, cells);
        EXPECT_TRUE(editor.HoldsLock());
        EXPECT_TRUE(tree.Exists(sx::LockFilePath(u"tana")));
        if (save) {
            Cell(cells, 0, 1) = u"1";
            Cell(cells, 1, 1) = u"棚";
            EXPECT_EQ(editor.Save(cells), 0);
        } else {
            editor.Release();
        }
        EXPECT_FALSE(editor.HoldsLock());
        // A lock counts as free when its file is gone or when it is empty; either way of releasing
        // passes.
        EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"tana")) && !tree.Read(sx::LockFilePath(u"tana")).empty());
    }
}

// The next code follows the codes in use and not the row: with 7 in row 2 it is 8, not 3.
// NumberNextMasterRow also writes the code it returns into the next row.
TEST_F(MasterListEditorTest, NextCodeAndTheShopPicks)
{
    MasterCells cells = sx::EmptyMasterCells();
    EXPECT_EQ(sx::NextMasterCode(cells), 1);
    Cell(cells, 0, 1) = u"1";
    Cell(cells, 1, 1) = u"あ";
    EXPECT_EQ(sx::NumberNextMasterRow(cells, 0), 2);
    EXPECT_EQ(Cell(cells, 0, 2), u"2");
    Cell(cells, 0, 2) = u"7";
    Cell(cells, 1, 2) = u"い";
    EXPECT_EQ(sx::NextMasterCode(cells), 8);
    EXPECT_EQ(sx::FirstNamelessRow(cells), 3);
    // The two shop columns number their picks differently: 四捨五入 is 2 in column 3 but 1 in column
    // 4. A number without a pick in its column, such as 2 in column 4, comes back unchanged.
    EXPECT_EQ(sx::ShopPickText(3, u"2"), u"2:四捨五入");
    EXPECT_EQ(sx::ShopPickText(4, u"1"), u"1:四捨五入");
    EXPECT_EQ(sx::ShopPickText(4, u"2"), u"2");
    // The fixed rows match the entries the editor creates: three for kind 8, so row 3 is fixed,
    // and one for kind 2, so row 2 is free.
    EXPECT_TRUE(sx::IsFixedMasterRow(8, 3));
    EXPECT_FALSE(sx::IsFixedMasterRow(2, 2));
}

} // namespace
