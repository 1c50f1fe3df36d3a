#include "import/OrderImport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "import/ImportPreview.h"
#include "import/InportStartUp.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

using namespace sx::inport;
using Grid = std::vector<std::vector<UnicodeString>>;
const UnicodeString M(1, kBlankMarker);

class OrderImportTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        UseIdentity(InportIdentity());
        sx::Ui() = {};
        MakeLocalFolders();
    }
    RunCounts Run(const Grid& rows, bool tagMode, const FieldMapping& mapping = {})
    {
        grid = rows;
        lines.clear();
        OrderHooks hooks;
        hooks.cell = [this](int col, int row) {
            const auto& cells = grid[static_cast<std::size_t>(row - 1)];
            return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : UnicodeString();
        };
        hooks.result = [this](const UnicodeString& line) { lines.push_back(line); };
        RunCounts counts;
        ImportOrderRows(1, static_cast<int>(rows.size()), tagMode, mapping, hooks, counts);
        return counts;
    }
    Grid grid;
    std::vector<UnicodeString> lines;
};

TEST_F(OrderImportTest, MappedFieldsGoToTheirPositions)
{
    FieldMapping mapping;
    mapping.column[0] = 0;  // a
    mapping.column[3] = 1;  // d
    mapping.column[14] = 2; // o
    const RunCounts counts = Run({{u"ORD-1", u"本の" + M + u"題", u"2019/04/01"}, {u"ORD-2", u"a,b", u""}}, false,
                                 mapping);
    EXPECT_EQ(counts.imported, 2);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"ORD-1:登録成功", u"ORD-2:登録成功"}));
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath),
              u"ORD-1,,,本の題,,,,,,,,,,,2019/04/01,,\r\nORD-2,,,a，b,,,,,,,,,,,,,\r\n");
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), u"ORD-1,2019/04/01,,\r\nORD-2,,,\r\n");
    EXPECT_NE(Log().find(u",007,055,発注データインポート,開始=1，終了=2,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u",008,056,インポート結果,成功＝2／失敗=0/エラー=0,"), UnicodeString::npos);
}

TEST_F(OrderImportTest, TagCellsNameTheirFieldByALowerCaseLetter)
{
    Run({{u"a1ORD-1", u"d1タイトル", u"z1x", u"A1ORD-9", u"q", u"p1"}}, true);
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), u"ORD-1,,,タイトル,,,,,,,,,,,,,\r\n");
}

TEST_F(OrderImportTest, LinesAreAppendedAfterWhatTheFilesHoldInTheirEncoding)
{
    // Another PC's line without its line end, and a UTF-8 date file.
    tree.WriteCp932(kOrderBookPath, u"OLD,古い行");
    tree.Write(kOrderDatePath, "\xEF\xBB\xBFOLD,,,\r\n");
    Run({{u"a1N1"}}, true);
    Run({{u"a1N1"}}, true);
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath),
              u"OLD,古い行\r\nN1,,,,,,,,,,,,,,,,\r\nN1,,,,,,,,,,,,,,,,\r\n");
    EXPECT_EQ(tree.Read(kOrderDatePath), "\xEF\xBB\xBFOLD,,,\r\nN1,,,\r\nN1,,,\r\n");
}

TEST_F(OrderImportTest, AFileThatCannotBeHadCountsItsRowsAsErrors)
{
    tree.WriteCp932(kOrderDatePath, u"OLD,,,\r\n");
    // The order book's name is taken by a folder.
    ASSERT_EQ(plat::ForceDirectories(kOrderBookPath), 0);
    const RunCounts counts = Run({{u"a1N1"}, {u"a1N2"}}, true);
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(counts.errors, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 8), u"N1:登録失敗(");
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), u"OLD,,,\r\n");
    EXPECT_NE(Log().find(u",008,651,発注データ保存失敗,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"成功＝0／失敗=2/エラー=0"), UnicodeString::npos);
}

TEST_F(OrderImportTest, AFailedAppendReportsExactlyWhatStands)
{
    // Writes: the start log line, the order book, the date file.
    plat::InjectWriteFault(2);
    RunCounts counts = Run({{u"a1N1"}}, true);
    plat::ClearFaults();
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(counts.errors, 1);
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"N1:登録失敗(5)"});
    EXPECT_FALSE(tree.Exists(kOrderBookPath));
    EXPECT_FALSE(tree.Exists(kOrderDatePath));

    // The order book took the rows, the date file did not: the rows stand
    // and are reported imported, with the date file's failure beside them.
    plat::InjectWriteFault(3);
    counts = Run({{u"a1N2"}, {u"a1N3"}}, true);
    plat::ClearFaults();
    EXPECT_EQ(counts.imported, 2);
    EXPECT_EQ(counts.errors, 2);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"N2:登録成功", u"N2:hatdate.txt記録失敗(5)", u"N3:登録成功",
                                                 u"N3:hatdate.txt記録失敗(5)"}));
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), u"N2,,,,,,,,,,,,,,,,\r\nN3,,,,,,,,,,,,,,,,\r\n");
    EXPECT_FALSE(tree.Exists(kOrderDatePath));
    EXPECT_NE(Log().find(u",008,651,発注データ保存失敗,\\SHELVXDAT\\Hat\\hatdate.txt/5,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"成功＝2／失敗=0/エラー=2"), UnicodeString::npos);
}

} // namespace
