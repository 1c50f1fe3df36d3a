/*
 * Runs ImportOrderRows over grids held in memory and checks what a run leaves behind: the result
 * lines, the counts, the order book, the date file and the log. The fixture's Run serves cells to
 * the importer through one hook and gathers its result lines through the other. NumberedRows
 * builds larger inputs, and BookLines and DateLines spell out the file contents they should give.
 * The fault tests count the importer's writes in order (start log line, order book, date file,
 * take-back of the order book), so a write added or moved in the importer changes which one they
 * make fail.
 */
#include "import/OrderImport.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "import/ImportPreview.h"
#include "import/InportStartUp.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/FileSizeLimit.h"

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
    // Keeps the rows in a member because the cell hook reads them while the import runs, and
    // clears lines so that they hold the results of the last run alone. The importer counts rows
    // from 1 and columns from 0.
    RunCounts Run(const Grid& rows, bool tagMode, const FieldMapping& mapping = {})
    {
        grid = rows;
        lines.clear();
        OrderHooks hooks;
        hooks.cell = [this](int col, int row) {
            const auto& cells = grid[static_cast<std::size_t>(row - 1)];
            // A column past the end of a short row reads as an empty cell, so a test can leave
            // trailing cells out.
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
    // An order book line has 17 fields, and the mapping index is the place in it: field 3 follows
    // the third comma, field 14 the fourteenth. The blank marker is gone from the first title, and
    // the comma in the second became full-width, so it does not split the field.
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath),
              u"ORD-1,,,本の題,,,,,,,,,,,2019/04/01,,\r\nORD-2,,,a，b,,,,,,,,,,,,,\r\n");
    // The date file repeats the order number and field 14, followed by two empty fields.
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), u"ORD-1,2019/04/01,,\r\nORD-2,,,\r\n");
    EXPECT_NE(Log().find(u",007,055,発注データインポート,開始=1，終了=2,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u",008,056,インポート結果,成功＝2／失敗=0/エラー=0,"), UnicodeString::npos);
}

TEST_F(OrderImportTest, TagCellsNameTheirFieldByALowerCaseLetter)
{
    // The letter picks the field, a being 0 and d being 3, and the character after it is dropped
    // from the value. z lies past q, the last of the 17 fields, A is upper case, and "q" and "p1"
    // carry no value, so none of these four shows in the line.
    Run({{u"a1ORD-1", u"d1タイトル", u"z1x", u"A1ORD-9", u"q", u"p1"}}, true);
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), u"ORD-1,,,タイトル,,,,,,,,,,,,,\r\n");
}

TEST_F(OrderImportTest, LinesAreAppendedAfterWhatTheFilesHoldInTheirEncoding)
{
    // Another PC's line without its line end, and a UTF-8 date file.
    tree.WriteCp932(kOrderBookPath, u"OLD,古い行");
    tree.Write(kOrderDatePath, "\xEF\xBB\xBFOLD,,,\r\n");
    Run({{u"a1N1"}}, true);
    // The same row again: it is appended a second time, not matched against the order number
    // already there.
    Run({{u"a1N1"}}, true);
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath),
              u"OLD,古い行\r\nN1,,,,,,,,,,,,,,,,\r\nN1,,,,,,,,,,,,,,,,\r\n");
    EXPECT_EQ(tree.Read(kOrderDatePath), "\xEF\xBB\xBFOLD,,,\r\nN1,,,\r\nN1,,,\r\n");
}

TEST_F(OrderImportTest, AnOrderBookThatCouldNotBeLookedAtIsNotAppendedToAsANewFile)
{
    // A UTF-8 book without its last line end: a look taken for "missing"
    // would append CP932 bytes and no line end to it.
    const std::string book = "\xEF\xBB\xBFOLD,\xE5\x8F\xA4";
    const std::string dates = "OLD,,,\r\n";
    for (int err : {ENOTCONN, EIO}) {
        SCOPED_TRACE(err);
        tree.Write(kOrderBookPath, book);
        tree.Write(kOrderDatePath, dates);
        plat::SimulateReadFailure(err);
        const RunCounts counts = Run({{u"a1N1"}, {u"a1N2"}}, true);
        plat::ClearFaults();
        EXPECT_EQ(counts.imported, 0);
        EXPECT_EQ(counts.errors, 2);
        // Compared as raw bytes, so even a lone line end added to the book would show.
        EXPECT_EQ(tree.Read(kOrderBookPath), book);
        EXPECT_EQ(tree.Read(kOrderDatePath), dates);
    }
    // Files not there are made, as before.
    std::filesystem::remove(plat::ResolvePath(kOrderBookPath));
    std::filesystem::remove(plat::ResolvePath(kOrderDatePath));
    EXPECT_EQ(Run({{u"a1N1"}}, true).imported, 1);
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), u"N1,,,,,,,,,,,,,,,,\r\n");
}

TEST_F(OrderImportTest, AFileThatCannotBeHadCountsItsRowsAsErrors)
{
    tree.WriteCp932(kOrderDatePath, u"OLD,,,\r\n");
    // The order book's name is taken by a folder.
    ASSERT_EQ(plat::ForceDirectories(kOrderBookPath), 0);
    const RunCounts counts = Run({{u"a1N1"}, {u"a1N2"}}, true);
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(counts.errors, 2);
    // Must hold before lines[0] is read. The 8 characters compared below stop at the bracket,
    // which leaves the error number open.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 8), u"N1:登録失敗(");
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), u"OLD,,,\r\n");
    EXPECT_NE(Log().find(u",008,651,発注データ保存失敗,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"成功＝0／失敗=2/エラー=0"), UnicodeString::npos);
}

// Row 7, for example, gives the order number N7 and the title 題名7 as tag cells, with no date.
// BookLines and DateLines have to be kept in step with it.
Grid NumberedRows(int count)
{
    Grid rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({u"a1N" + plat::IntToStr(i), u"d1題名" + plat::IntToStr(i)});
    return rows;
}

// Both ends are included. The title stands after three commas, and thirteen more complete the 17
// fields.
UnicodeString BookLines(int from, int to)
{
    UnicodeString lines;
    for (int i = from; i <= to; ++i)
        lines += u"N" + plat::IntToStr(i) + u",,,題名" + plat::IntToStr(i) + u",,,,,,,,,,,,,\r\n";
    return lines;
}

// The date stays empty because NumberedRows sets no field 14.
UnicodeString DateLines(int from, int to)
{
    UnicodeString lines;
    for (int i = from; i <= to; ++i)
        lines += u"N" + plat::IntToStr(i) + u",,,\r\n";
    return lines;
}

// The rows go to the order book in one write, so a disk that fills in the middle of it fails all
// 3000, including the 967 whose lines had fitted. What was written is taken back, and that is why
// the second run can add the rows without doubling any.
TEST_F(OrderImportTest, AnOrderBookThatFillsTheDiskPartWayKeepsNoRowAndARerunAddsEachOnce)
{
    const UnicodeString oldBook = u"OLD,古い行\r\n";
    const UnicodeString oldDates = u"OLD,,,\r\n";
    tree.WriteCp932(kOrderBookPath, oldBook);
    tree.WriteCp932(kOrderDatePath, oldDates);
    const Grid rows = NumberedRows(3000);
    // The disk fills five bytes into the 968th line. Writes: the start log
    // line, then the order book.
    plat::InjectWriteFault(2, ENOSPC, plat::Utf16ToCp932(BookLines(1, 967)).size() + 5);
    RunCounts counts = Run(rows, true);
    plat::ClearFaults();
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(counts.errors, 3000);
    ASSERT_EQ(lines.size(), 3000u);
    // 28 is ENOSPC, the injected error, carried through to the result lines and the log.
    EXPECT_EQ(lines.front(), u"N1:登録失敗(28)");
    EXPECT_EQ(lines.back(), u"N3000:登録失敗(28)");
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), oldBook);
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), oldDates);
    EXPECT_NE(Log().find(u",008,651,発注データ保存失敗,\\SHELVXDAT\\Hat\\hatdata.txt/28,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"成功＝0／失敗=3000/エラー=0"), UnicodeString::npos);

    counts = Run(rows, true);
    EXPECT_EQ(counts.imported, 3000);
    EXPECT_EQ(counts.errors, 0);
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), oldBook + BookLines(1, 3000));
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), oldDates + DateLines(1, 3000));
}

TEST_F(OrderImportTest, AFailedAppendLeavesBothFilesAsTheyWere)
{
    // Writes: the start log line, the order book, the date file.
    struct Case {
        const char* name;
        int nth;
        // Bytes let through before the write fails. An order book line here takes 25 bytes in
        // CP932, so 30 stops inside the second row; a date line takes 7, so 9 does the same there.
        std::size_t part;
    };
    const Case cases[] = {
        {"the order book, before a byte", 2, 0},
        {"the order book, part-way", 2, 30},
        {"the date file, before a byte", 3, 0},
        {"the date file, part-way", 3, 9},
    };
    for (const Case& c : cases) {
        tree.WriteCp932(kOrderBookPath, u"OLD,古い行\r\n");
        tree.WriteCp932(kOrderDatePath, u"OLD,,,\r\n");
        plat::InjectWriteFault(c.nth, ENOSPC, c.part);
        const RunCounts counts = Run(NumberedRows(3), true);
        plat::ClearFaults();
        EXPECT_EQ(counts.imported, 0) << c.name;
        EXPECT_EQ(counts.errors, 3) << c.name;
        EXPECT_EQ(lines, (std::vector<UnicodeString>{u"N1:登録失敗(28)", u"N2:登録失敗(28)", u"N3:登録失敗(28)"}))
            << c.name;
        // In the date file cases the order book has already been written in full, so its new lines
        // must have been taken out again.
        EXPECT_EQ(tree.ReadCp932(kOrderBookPath), u"OLD,古い行\r\n") << c.name;
        EXPECT_EQ(tree.ReadCp932(kOrderDatePath), u"OLD,,,\r\n") << c.name;
    }
    // New files that could not take the rows hold none.
    ASSERT_EQ(plat::DeleteFile(kOrderBookPath), 0);
    ASSERT_EQ(plat::DeleteFile(kOrderDatePath), 0);
    plat::InjectWriteFault(3, ENOSPC, 9);
    EXPECT_EQ(Run(NumberedRows(2), true).imported, 0);
    plat::ClearFaults();
    EXPECT_EQ(tree.Read(kOrderBookPath), "");
    EXPECT_EQ(tree.Read(kOrderDatePath), "");
}

TEST_F(OrderImportTest, RowsWhoseOrderBookLinesCannotBeTakenBackAreReportedAsTheyStand)
{
    // The date file already lies past the file size limit, so its append is
    // refused by the system; the take-back of the order book then fails too.
    tree.WriteCp932(kOrderDatePath, DateLines(1000, 1999));
    RunCounts counts;
    {
        // The date file holds 1000 lines of 10 bytes, well over this limit, while the two new
        // order book lines come to 50 bytes and fit.
        const plat::testing::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Set());
        // Writes: the start log line, the order book, the date file, the take-back.
        plat::InjectWriteFault(4);
        counts = Run(NumberedRows(2), true);
        plat::ClearFaults();
    }
    // Both rows count twice: as imported, because their lines stand in the order book, and as
    // errors, because their dates were not recorded. The log puts such errors under エラー, whereas
    // rows that reached neither file come under 失敗.
    EXPECT_EQ(counts.imported, 2);
    EXPECT_EQ(counts.errors, 2);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"N1:登録成功", u"N1:hatdate.txt記録失敗(27)", u"N2:登録成功",
                                                 u"N2:hatdate.txt記録失敗(27)"}));
    EXPECT_EQ(tree.ReadCp932(kOrderBookPath), BookLines(1, 2));
    EXPECT_EQ(tree.ReadCp932(kOrderDatePath), DateLines(1000, 1999));
    // 27 is EFBIG, from the size limit on the date file; 5 is EIO, from the fault injected into
    // the take-back.
    EXPECT_NE(Log().find(u",008,651,発注データ保存失敗,\\SHELVXDAT\\Hat\\hatdate.txt/27,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u",008,651,発注データ保存失敗,\\SHELVXDAT\\Hat\\hatdata.txt/5,"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"成功＝2／失敗=0/エラー=2"), UnicodeString::npos);
}

} // namespace
